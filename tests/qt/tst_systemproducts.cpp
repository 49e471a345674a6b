// The products file where the running system keeps it: the system probes find it there on their
// own (the 32-bit Common Files folder on 64-bit Windows, the data folders elsewhere) and read its
// name and version pairs.
#include "core/systemprobes.h"
#include "testplatform.h"

#include <QTest>

class TestSystemProducts : public QObject
{
    Q_OBJECT

private slots:
    void readsTheSystemsFile();
};

void TestSystemProducts::readsTheSystemsFile()
{
    // Names outside Latin-1, one written as a reference: the file is read as the XML it is, never in
    // a code page.
    const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnelProducts>\n"
                               "  <Product displayName=\"Varnel Studio\" version=\"3.2\"/>\n"
                               "  <Product displayName=\"\xc5\x81\xc3\xb3"
                               "d\xc5\xba Viewer\" version=\"1.0\"/>\n"
                               "  <Product displayName=\"Atlas&#x2122; &#x1F511;\" version=\"7 SP1\"/>\n"
                               "</VarnelProducts>\n";
    TestPlatform::PlacedProductsFile placed(content);
    QVERIFY2(placed.problem().isEmpty(), qPrintable(placed.problem()));

    InstalledProducts products;
    SystemProbes::system()->GetInstalledProducts(products);
    QVERIFY(!products.error);
    QCOMPARE(products.items.size(), 3);
    const QStringList names {products.items.at(0).name, products.items.at(1).name, products.items.at(2).name};
    const QStringList versions {
        products.items.at(0).version, products.items.at(1).version, products.items.at(2).version};
    QCOMPARE(names,
        (QStringList {QStringLiteral("Varnel Studio"), QStringLiteral("\u0141\u00f3d\u017a Viewer"),
            QStringLiteral("Atlas\u2122 ") + QString::fromUcs4(U"\U0001F511")}));
    QCOMPARE(versions, (QStringList {QStringLiteral("3.2"), QStringLiteral("1.0"), QStringLiteral("7 SP1")}));
}

QTEST_GUILESS_MAIN(TestSystemProducts)
#include "tst_systemproducts.moc"
