// Reading the vendor's products file into sorted product lines, and the error item on every failure.
#include "productslist.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString errorText = QStringLiteral("\n! Error reading VarnelProducts.xml");

QString fixture(const QString &name)
{
    return QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/products/") + name;
}

QByteArray fixtureContent(const QString &name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Hands out its content, then fails the next read.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(const QByteArray &content)
        : m_content(content)
    { }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_content.isEmpty())
            return -1;
        const qint64 count = qMin<qint64>(maxSize, m_content.size());
        memcpy(data, m_content.constData(), size_t(count));
        m_content.remove(0, int(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_content;
};

} // namespace

class TestProducts : public QObject
{
    Q_OBJECT

private slots:
    void readFile_data();
    void readFile();
    void readDevice_data();
    void readDevice();
    void missingFile();
    void folderInsteadOfFile();
    void failingDevice();
    void unopenedDevice();
    void appendsAfterExistingItems();
    void errorItemText();
    void pairs_data();
    void pairs();
    void pairsFromFile();
};

void TestProducts::readFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");

    const QStringList error {errorText};
    const QStringList alphaBeta {"\nAlpha Tool 1", "\nBeta Tool 2"};

    QTest::newRow("three out of order")
        << "three.xml" << QStringList {"\nAtlas Viewer 1.0.4", "\nMerlin Toolkit 7", "\nVarnel Studio 3.2"};
    QTest::newRow("missing attributes read as empty")
        << "attributes.xml" << QStringList {"\n ", "\n 2.0", "\nBoth 1.1", "\nName Only "};
    QTest::newRow("comments, text, PI, CDATA and nested elements give no line")
        << "ignored.xml" << QStringList {"\nOther Tag 5", "\nOuter 1.0"};
    QTest::newRow("any root name with a document type") << "doctype.xml" << alphaBeta;
    QTest::newRow("document type with an internal subset but no entity") << "doctype-subset.xml" << alphaBeta;
    QTest::newRow("any root name without prolog") << "noprolog.xml" << alphaBeta;
    QTest::newRow("versions compare as text: 10.0 before 9.0, duplicates kept")
        << "versions.xml"
        << QStringList {
               "\nMerlin 2", "\nMerlin Toolkit 10.0", "\nMerlin Toolkit 9.0", "\nMerlin Toolkit 9.0"};
    QTest::newRow("upper case before lower case")
        << "case.xml"
        << QStringList {"\nAlpha Suite 1", "\nZeta Suite 1", "\nalpha suite 1", "\nbeta suite 1"};
    QTest::newRow("place markers copied unchanged")
        << "percent.xml" << QStringList {"\n%1 Percent 100%2", "\nRate %2 Calculator %1"};
    // Code units: U+1F600 is stored as D83D DE00, which comes before U+FF37 although its code point
    // is higher; a collation or code-point order would differ.
    QTest::newRow("UTF-16 code unit order, references resolved")
        << "unicode.xml"
        << QStringList {QString::fromUtf8("\nCaf\xC3\xA9 & Co A <1>"), "\nZeta 1",
               QString::fromUtf8("\n\xC3\x84rger Analyzer 1"),
               QString::fromUtf8("\n\xF0\x9F\x98\x80 Smile 1"), QString::fromUtf8("\n\xEF\xBC\xB7ide 1")};
    QTest::newRow("no namespace processing: prefixed names stay as written")
        << "namespaced.xml" << QStringList {"\n ", "\nPrefixed Tag 4"};
    QTest::newRow("UTF-16 file with byte order mark") << "utf16.xml"
                                                      << QStringList {"\nWide Chars 2",
                                                             QString::fromUtf8("\n\xC3\x9C"
                                                                               "bersicht 1")};
    QTest::newRow("root without products is no failure") << "emptyroot.xml" << QStringList();

    QTest::newRow("empty file") << "empty.xml" << error;
    QTest::newRow("not XML") << "notxml.xml" << error;
    QTest::newRow("cut off") << "truncated.xml" << error;
    // Entity declarations are refused: the DOM reader would expand them without a useful bound.
    QTest::newRow("billion laughs") << "billionlaughs.xml" << error;
    QTest::newRow("a thousand times a thousand references") << "wide-entities.xml" << error;
    QTest::newRow("external entity") << "external-entity.xml" << error;
    QTest::newRow("external parameter entity") << "parameter-entity.xml" << error;
    QTest::newRow("one harmless entity") << "one-entity.xml" << error;
}

void TestProducts::readFile()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);

    QStringList products;
    ProductsList::readFile(fixture(file), products);
    QCOMPARE(products, expected);
}

void TestProducts::readDevice_data()
{
    readFile_data();
}

void TestProducts::readDevice()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);

    QByteArray content = fixtureContent(file);
    QVERIFY(!content.isEmpty() || file == QLatin1String("empty.xml"));
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QStringList products;
    ProductsList::read(buffer, products);
    QCOMPARE(products, expected);
}

void TestProducts::missingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList products;
    ProductsList::readFile(dir.filePath(QStringLiteral("Varnel Shared/VarnelProducts.xml")), products);
    QCOMPARE(products, QStringList {errorText});
}

void TestProducts::folderInsteadOfFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Varnel Shared/VarnelProducts.xml")));
    QStringList products;
    ProductsList::readFile(dir.filePath(QStringLiteral("Varnel Shared/VarnelProducts.xml")), products);
    QCOMPARE(products, QStringList {errorText});
}

void TestProducts::failingDevice()
{
    // A well-formed prefix must not pass for the whole file.
    FailingDevice device(fixtureContent(QStringLiteral("three.xml")));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QStringList products;
    ProductsList::read(device, products);
    QCOMPARE(products, QStringList {errorText});
}

void TestProducts::unopenedDevice()
{
    QByteArray content = fixtureContent(QStringLiteral("three.xml"));
    QBuffer buffer(&content);
    QStringList products;
    ProductsList::read(buffer, products);
    QCOMPARE(products, QStringList {errorText});
}

void TestProducts::appendsAfterExistingItems()
{
    QStringList products {QStringLiteral("zz earlier item")};
    ProductsList::read(fixtureContent(QStringLiteral("three.xml")), products);
    QCOMPARE(products,
        (QStringList {
            "zz earlier item", "\nAtlas Viewer 1.0.4", "\nMerlin Toolkit 7", "\nVarnel Studio 3.2"}));

    ProductsList::read(QByteArray("<x/"), products);
    QCOMPARE(products.size(), 5);
    QCOMPARE(products.last(), errorText);
}

void TestProducts::errorItemText()
{
    QCOMPARE(ProductsList::errorItem(), errorText);
}

void TestProducts::pairs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<bool>("error");

    QTest::newRow("file order, versions whole, absent attributes empty")
        << QByteArray("<r><p displayName=\"Zeta\" version=\"2.0 SP1\"/><!-- x --><q version=\"1\"/>"
                      "<p displayName=\"Alpha\"><n displayName=\"Inner\" version=\"9\"/></p></r>")
        << QStringList {"Zeta", "", "Alpha"} << QStringList {"2.0 SP1", "1", ""} << false;
    QTest::newRow("duplicates kept, percent signs as written")
        << QByteArray(
               "<r><p displayName=\"%1 A\" version=\"%2\"/><p displayName=\"%1 A\" version=\"%2\"/></r>")
        << QStringList {"%1 A", "%1 A"} << QStringList {"%2", "%2"} << false;
    QTest::newRow("blanks and references kept, not normalised")
        << QByteArray("<r><p displayName=\"  A&#9;B  \" version=\"1&#10;\"/></r>") << QStringList {"  A\tB  "}
        << QStringList {"1\n"} << false;
    QTest::newRow("root without products") << QByteArray("<r/>") << QStringList() << QStringList() << false;
    QTest::newRow("not well-formed: no items")
        << QByteArray("<r><p displayName=\"A\"/>") << QStringList() << QStringList() << true;
    QTest::newRow("empty") << QByteArray() << QStringList() << QStringList() << true;
}

void TestProducts::pairs()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QStringList, versions);
    QFETCH(bool, error);

    const InstalledProducts found = ProductsList::readProducts(content);
    QCOMPARE(found.error, error);
    QStringList foundNames;
    QStringList foundVersions;
    for (const InstalledProduct &product : found.items) {
        foundNames << product.name;
        foundVersions << product.version;
    }
    QCOMPARE(foundNames, names);
    QCOMPARE(foundVersions, versions);
}

void TestProducts::pairsFromFile()
{
    const InstalledProducts three = ProductsList::readProducts(fixture(QStringLiteral("three.xml")));
    QVERIFY(!three.error);
    QCOMPARE(three.items.size(), 3);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const InstalledProducts missing
        = ProductsList::readProducts(dir.filePath(QStringLiteral("VarnelProducts.xml")));
    QVERIFY(missing.error);
    QVERIFY(missing.items.isEmpty());
    QVERIFY(ProductsList::readProducts(QString()).error);
}

QTEST_GUILESS_MAIN(TestProducts)
#include "tst_products.moc"
