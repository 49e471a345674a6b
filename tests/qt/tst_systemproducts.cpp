// The products file where the running system keeps it: the system probes find it there on their
// own (the 32-bit Common Files folder on 64-bit Windows, the data folders elsewhere) and read it
// into the letter's product lines.
#include "systemprobes.h"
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
                               "  <Product displayName=\"Atlas&#x2122;\" version=\"7\"/>\n"
                               "</VarnelProducts>\n";
    TestPlatform::PlacedProductsFile placed(content);
    QVERIFY2(placed.problem().isEmpty(), qPrintable(placed.problem()));

    QStringList products;
    SystemProbes::system()->GetInstalledProducts(products);
    QCOMPARE(products,
        (QStringList {QStringLiteral("\nAtlas\u2122 7"), QStringLiteral("\nVarnel Studio 3.2"),
            QStringLiteral("\n\u0141\u00f3d\u017a Viewer 1.0")}));
}

QTEST_GUILESS_MAIN(TestSystemProducts)
#include "tst_systemproducts.moc"
