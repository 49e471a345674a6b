// Reading the vendor's products file into sorted product lines, and the error item on every failure.
#include "core/productslist.h"
#include "core/reportfacts.h"
#include "core/systemprobes.h"
#include "productlines/productlines.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <random>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Spelled out here instead of taken from ProductsList::errorItem(), so that errorItemText() checks
// the wording itself. Like every product line, the item starts with a line break.
const QString errorText = QStringLiteral("\n! Error reading VarnelProducts.xml");

// KYRTESSRA_TEST_DATA_DIR has to be defined as a string literal, because it is joined to
// "/products/" at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/products/") + name;
}

// A file that cannot be opened gives the same empty array as an empty file. Callers that must tell
// the two apart have to check, as readDevice() does.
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
    // A sequential device has no size to ask for beforehand, so the failure can only show in the
    // result of a read.
    bool isSequential() const override { return true; }

protected:
    // Gives at most maxSize bytes a call and drops them from m_content. Once nothing is left it
    // returns -1, a read error, where 0 would only mean that no data came.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_content.isEmpty())
            return -1;
        // The explicit type lets qMin take maxSize and size() whatever integer type the
        // container's size has.
        const qint64 count = qMin<qint64>(maxSize, m_content.size());
        memcpy(data, m_content.constData(), size_t(count));
        m_content.remove(0, int(count));
        return count;
    }
    // QIODevice declares this pure virtual, so it has to exist; -1 refuses any write.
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
    void longNames_data();
    void longNames();
    void attributeBudget_data();
    void attributeBudget();
    void documentType_data();
    void documentType();
    void letterOrder();
    void bidirectionalNames_data();
    void bidirectionalNames();
    void sortCost();
    void laterDataFolder_data();
    void laterDataFolder();
};

// Each row names a fixture and the complete list expected from it. readDevice_data() uses the same
// table, so a row added here is checked both by path and through an open device.
void TestProducts::readFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");

    // A failure gives this one item alone, without the products read before it.
    const QStringList error {errorText};
    const QStringList alphaBeta {"\nAlpha Tool 1", "\nBeta Tool 2"};

    QTest::newRow("three out of order")
        << "three.xml" << QStringList {"\nAtlas Viewer 1.0.4", "\nMerlin Toolkit 7", "\nVarnel Studio 3.2"};
    // A line is "\n", name, one space, version, and the space stays when either side is empty.
    // With neither attribute the line is "\n ", which sorts first because it is the beginning of
    // "\n 2.0".
    QTest::newRow("missing attributes read as empty")
        << "attributes.xml" << QStringList {"\n ", "\n 2.0", "\nBoth 1.1", "\nName Only "};
    QTest::newRow("comments, text, PI, CDATA and nested elements give no line")
        << "ignored.xml" << QStringList {"\nOther Tag 5", "\nOuter 1.0"};
    QTest::newRow("any root name with a document type") << "doctype.xml" << alphaBeta;
    QTest::newRow("document type with an internal subset but no entity") << "doctype-subset.xml" << alphaBeta;
    QTest::newRow("any root name without prolog") << "noprolog.xml" << alphaBeta;
    // '1' sorts before '9', so 10.0 precedes 9.0. "Merlin 2" precedes "Merlin Toolkit" because '2'
    // (0x32) is below 'T' (0x54).
    QTest::newRow("versions compare as text: 10.0 before 9.0, duplicates kept")
        << "versions.xml"
        << QStringList {
               "\nMerlin 2", "\nMerlin Toolkit 10.0", "\nMerlin Toolkit 9.0", "\nMerlin Toolkit 9.0"};
    // 'Z' (0x5A) is below 'a' (0x61), so "Zeta" precedes "alpha"; an order that ignores case would
    // put both alpha lines first.
    QTest::newRow("upper case before lower case")
        << "case.xml"
        << QStringList {"\nAlpha Suite 1", "\nZeta Suite 1", "\nalpha suite 1", "\nbeta suite 1"};
    // Chained QString::arg() calls would replace a %1 or %2 that comes from a product's own name
    // or version.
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
    // An empty list differs from the error item: the document is well-formed and simply adds
    // nothing.
    QTest::newRow("root without products is no failure") << "emptyroot.xml" << QStringList();

    QTest::newRow("empty file") << "empty.xml" << error;
    QTest::newRow("not XML") << "notxml.xml" << error;
    QTest::newRow("cut off") << "truncated.xml" << error;
    // Entity declarations are refused: the DOM reader would expand them without a useful bound.
    QTest::newRow("billion laughs") << "billionlaughs.xml" << error;
    QTest::newRow("a thousand times a thousand references") << "wide-entities.xml" << error;
    QTest::newRow("external entity") << "external-entity.xml" << error;
    QTest::newRow("external parameter entity") << "parameter-entity.xml" << error;
    // The declaration itself is refused, however little it would expand to.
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
    // Without this check a fixture that cannot be opened would look like an empty file and pass in
    // every row that expects the error item.
    QVERIFY(!content.isEmpty() || file == QLatin1String("empty.xml"));
    // The buffer works on content without owning it, so content is declared first and outlives it.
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
    // The "Varnel Shared" folder is missing as well, not just the file in it.
    ProductsList::readFile(dir.filePath(QStringLiteral("Varnel Shared/VarnelProducts.xml")), products);
    QCOMPARE(products, QStringList {errorText});
}

void TestProducts::folderInsteadOfFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // mkpath() makes a folder at the very path where the file is expected, so the path exists but
    // holds no readable file.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Varnel Shared/VarnelProducts.xml")));
    QStringList products;
    ProductsList::readFile(dir.filePath(QStringLiteral("Varnel Shared/VarnelProducts.xml")), products);
    QCOMPARE(products, QStringList {errorText});
}

void TestProducts::failingDevice()
{
    // A well-formed prefix must not pass for the whole file.
    FailingDevice device(fixtureContent(QStringLiteral("three.xml")));
    // The device has to be open, otherwise this would only repeat unopenedDevice(). The same
    // content gives three products in readFile(), so the error can come from nothing but the
    // failing read.
    QVERIFY(device.open(QIODevice::ReadOnly));
    QStringList products;
    ProductsList::read(device, products);
    QCOMPARE(products, QStringList {errorText});
}

void TestProducts::unopenedDevice()
{
    QByteArray content = fixtureContent(QStringLiteral("three.xml"));
    // Deliberately left unopened, although its content is valid.
    QBuffer buffer(&content);
    QStringList products;
    ProductsList::read(buffer, products);
    QCOMPARE(products, QStringList {errorText});
}

void TestProducts::appendsAfterExistingItems()
{
    // "zz" sorts after the line break that starts each product line. A sort over the whole list
    // instead of the new lines would move this item to the end.
    QStringList products {QStringLiteral("zz earlier item")};
    ProductsList::read(fixtureContent(QStringLiteral("three.xml")), products);
    QCOMPARE(products,
        (QStringList {
            "zz earlier item", "\nAtlas Viewer 1.0.4", "\nMerlin Toolkit 7", "\nVarnel Studio 3.2"}));

    // A failed read also appends: the four items already there stay, and the error item becomes
    // the fifth.
    ProductsList::read(QByteArray("<x/"), products);
    QCOMPARE(products.size(), 5);
    QCOMPARE(products.last(), errorText);
}

void TestProducts::errorItemText()
{
    QCOMPARE(ProductsList::errorItem(), errorText);
}

// Covers the products before they are sorted and joined into lines: file order, separate name and
// version, and failure as a flag instead of an item.
void TestProducts::pairs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<bool>("error");

    // <q> counts although its tag differs from <p>, while the comment and the nested <n> give
    // nothing. That leaves three items, the middle one without a name.
    QTest::newRow("file order, versions whole, absent attributes empty")
        << QByteArray("<r><p displayName=\"Zeta\" version=\"2.0 SP1\"/><!-- x --><q version=\"1\"/>"
                      "<p displayName=\"Alpha\"><n displayName=\"Inner\" version=\"9\"/></p></r>")
        << QStringList {"Zeta", "", "Alpha"} << QStringList {"2.0 SP1", "1", ""} << false;
    QTest::newRow("duplicates kept, percent signs as written")
        << QByteArray(
               "<r><p displayName=\"%1 A\" version=\"%2\"/><p displayName=\"%1 A\" version=\"%2\"/></r>")
        << QStringList {"%1 A", "%1 A"} << QStringList {"%2", "%2"} << false;
    // XML turns a literal tab or line break in an attribute into a space, but keeps one written as
    // a character reference. The blanks at both ends of the name must survive too.
    QTest::newRow("blanks and references kept, not normalised")
        << QByteArray("<r><p displayName=\"  A&#9;B  \" version=\"1&#10;\"/></r>") << QStringList {"  A\tB  "}
        << QStringList {"1\n"} << false;
    QTest::newRow("root without products") << QByteArray("<r/>") << QStringList() << QStringList() << false;
    // The product A is complete before the missing end tag of the root shows, yet it must not be
    // returned.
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

    // A QByteArray is taken as the document itself; pairsFromFile() passes a QString, which is
    // taken as a path.
    const InstalledProducts found = ProductsList::readProducts(content);
    QCOMPARE(found.error, error);
    QStringList foundNames;
    QStringList foundVersions;
    // Splitting the pairs into two string lists lets QCOMPARE name the differing entry without a
    // comparison operator for InstalledProduct.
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
    // A null path counts as a failed read, not as an empty list of products.
    QVERIFY(ProductsList::readProducts(QString()).error);
}

// The stream reader compares every attribute name of an element with each one before it, character
// by character: names that share a long beginning make each comparison long.
void TestProducts::longNames_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shared");
    QTest::addColumn<bool>("refused");

    QTest::newRow("7,700 names sharing 2,100 characters (16.2 MB)") << 7700 << 2100 << true;
    // About half a million pairs of names (1,002 x 1,001 / 2), fewer than the million
    // attributeBudget() allows, so the number of pairs alone would not refuse this file. The last
    // row has as many names with a short beginning and is read.
    QTest::newRow("1,000 names sharing 16,000 characters") << 1000 << 16000 << true;
    // Long names alone are no reason to refuse a file: these are as long as those of the first
    // row, but few.
    QTest::newRow("100 names sharing 2,100 characters") << 100 << 2100 << false;
    QTest::newRow("7,700 names sharing 10 characters") << 7700 << 10 << true;
    QTest::newRow("1,000 names sharing 10 characters") << 1000 << 10 << false;
}

void TestProducts::longNames()
{
    QFETCH(int, count);
    QFETCH(int, shared);
    QFETCH(bool, refused);

    // The shared beginning is followed by the attribute's number in four digits, such as 0007. The
    // names are therefore distinct, as XML demands, and equally long up to 10,000 of them,
    // differing only at their end.
    const QByteArray prefix(shared, 'n');
    QByteArray content = "<r><p displayName=\"Long\" version=\"1\"";
    for (int i = 0; i < count; ++i)
        content += ' ' + prefix + QByteArray::number(i).rightJustified(4, '0') + "=\"\"";
    content += "/></r>";
    // Keeps the content within the reader's size bound, so that a refusal comes from the names.
    // The largest row has 7,700 x 2,108 bytes, about 16.23 million of the 16.78 million allowed.
    QVERIFY(content.size() <= 16 * 1024 * 1024);

    QStringList products;
    ProductsList::read(content, products);
    QCOMPARE(products, refused ? QStringList {errorText} : QStringList {QStringLiteral("\nLong 1")});
}

// The comparisons the stream reader may make grow with the file, as any reader's time does: a
// million for any file, one per byte beyond that. Short names count as much as long ones.
void TestProducts::attributeBudget_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<bool>("refused");

    // 7,700 attributes are 29.6 million comparisons in a file of 68 KB.
    QTest::newRow("7,700 short names in one element") << 1 << 7700 << true;
    // An element of n attributes takes n x (n - 1) / 2 comparisons: 1,500 x 1,499 / 2 = 1,124,250,
    // just past the million. The next row, with 1,400 x 1,399 / 2 = 979,300, stays just below it.
    QTest::newRow("1,500 names in one element (1.12 million comparisons)") << 1 << 1500 << true;
    QTest::newRow("1,400 names in one element (0.98 million comparisons)") << 1 << 1400 << false;
    // Each element alone takes 604,450 comparisons and would pass, so the row shows that the count
    // runs over the whole document instead of starting again at each element.
    QTest::newRow("two elements of 1,100 names (1.21 million comparisons)") << 2 << 1100 << true;
    // 1.3 million comparisons in a file of 3.7 MB.
    QTest::newRow("20,000 products of 12 attributes") << 20000 << 12 << false;
}

void TestProducts::attributeBudget()
{
    QFETCH(int, products);
    QFETCH(int, attributes);
    QFETCH(bool, refused);

    QByteArray element = "<p displayName=\"Many\" version=\"1\"";
    // Starts at 2 because displayName and version already count: for 1,400 attributes the loop
    // adds a2 to a1399, which are 1,398 more.
    for (int i = 2; i < attributes; ++i)
        element += " a" + QByteArray::number(i) + "=\"" + QByteArray(8, 'v') + '"';
    element += "/>";
    const QByteArray content = "<r>" + element.repeated(products) + "</r>";

    const InstalledProducts found = ProductsList::readProducts(content);
    QCOMPARE(found.error, refused);
    // The repeated elements are identical, and duplicates are kept, so an accepted file gives one
    // item per element.
    QCOMPARE(found.items.size(), refused ? 0 : products);
}

void TestProducts::documentType_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    // The same valid root follows each document type, so only the declarations can decide the
    // result.
    const QByteArray products = "<r><p displayName=\"A\" version=\"1\"/></r>";
    const QStringList read {QStringLiteral("\nA 1")};
    const QStringList error {errorText};
    // What the document type declares decides, not what its text mentions.
    QTest::newRow("comment mentioning an entity declaration")
        << "<!DOCTYPE r [<!-- no <!ENTITY x \"y\"> here -->]>" + products << read;
    QTest::newRow("processing instruction mentioning one")
        << "<!DOCTYPE r [<?note <!ENTITY x \"y\">?>]>" + products << read;
    // The first mention of an entity stands in a comment and the second is a real declaration. A
    // check that stopped at the first would let this one through.
    QTest::newRow("entity declared after such a comment")
        << "<!DOCTYPE r [<!-- <!ENTITY -->\n<!ENTITY x \"y\">]>" + products << error;
    QTest::newRow("entity declared, never used") << "<!DOCTYPE r [<!ENTITY x \"y\">]>" + products << error;
}

void TestProducts::documentType()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    QStringList products;
    ProductsList::read(content, products);
    QCOMPARE(products, expected);
}

// The letter's order is that of QString's own comparison of the lines "name version"; equal lines
// keep the order of their products in the file, which the JSON shows.
void TestProducts::letterOrder()
{
    // The pieces hold spaces so that different pairs can give one line: name "A" with version " A"
    // and name "A " with version "A" both give "A", two spaces, "A". Comparing names first and
    // versions second would fail here. '!' is the character right after the space, and the last
    // non-ASCII two sort differently by code unit and by code point.
    const QStringList pieces {QString(), QStringLiteral(" "), QStringLiteral("A"), QStringLiteral("a"),
        QStringLiteral("!"), QStringLiteral("A "), QStringLiteral(" A"), QStringLiteral("\u00e9"),
        QStringLiteral("\uff37"), QString::fromUcs4(U"\U0001F600"), QStringLiteral("AA")};
    // A fixed seed gives the same sequence of numbers in every run, so a failure can be repeated.
    std::mt19937 random(20);
    ReportFacts facts;
    for (int i = 0; i < 3000; ++i) {
        const auto piece = [&] { return pieces.at(int(random() % unsigned(pieces.size()))); };
        facts.products.append({piece() + piece(), piece() + piece()});
    }
    // Has to be copied before Normalise(), which sorts facts.products in place.
    QVector<InstalledProduct> expected = facts.products;
    // The sort must be stable: it is the reference for products whose lines are equal, which stay
    // in file order.
    std::stable_sort(
        expected.begin(), expected.end(), [](const InstalledProduct &a, const InstalledProduct &b) {
            return a.name + QLatin1Char(' ') + a.version < b.name + QLatin1Char(' ') + b.version;
        });

    facts.Normalise();
    QCOMPARE(facts.products.size(), expected.size());
    // Name and version are compared separately, because two products with equal lines could be
    // swapped without the lines showing it.
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(facts.products.at(i).name, expected.at(i).name);
        QCOMPARE(facts.products.at(i).version, expected.at(i).version);
    }
}

// A products file whose product name would reorder its letter line on screen: the control is a
// blank in the line, written as a character or as a reference; a right-to-left mark stays.
void TestProducts::bidirectionalNames_data()
{
    QTest::addColumn<QByteArray>("displayName");
    QTest::addColumn<QString>("line");
    QTest::newRow("override, as UTF-8")
        << QByteArray("Alpha\xe2\x80\xaeweiVreV") << QStringLiteral("Alpha weiVreV 4.1");
    QTest::newRow("override, as a reference")
        << QByteArray("Alpha&#x202E;weiVreV") << QStringLiteral("Alpha weiVreV 4.1");
    QTest::newRow("isolate and its end")
        << QByteArray("Alpha&#x2067;Viewer&#x2069;") << QStringLiteral("Alpha Viewer  4.1");
    QTest::newRow("right-to-left mark kept")
        << QByteArray("\xd7\x90&#x200F;Viewer") << QStringLiteral("\u05d0\u200fViewer 4.1");
}

void TestProducts::bidirectionalNames()
{
    QFETCH(QByteArray, displayName);
    QFETCH(QString, line);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VarnelProducts.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><p displayName=\""
        + displayName + "\" version=\"4.1\"/></r>\n";
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();

    const InstalledProducts found = ProductsList::readProducts(path);
    QVERIFY(!found.error);
    ReportFacts facts;
    facts.products = found.items;
    facts.Normalise();
    // Each line as the letter writes it, after its line feed.
    QCOMPARE(facts.ProductLines(), QStringList {QLatin1Char('\n') + line});
}

// The sort compares the lines without making them. A million products of one empty line, as a file
// of empty elements <p/> gives them, take less processor time to sort than their lines take to be
// made once and sorted; a comparison that made two strings each time takes several times as long.
void TestProducts::sortCost()
{
    const auto seconds = [](std::clock_t from) { return double(std::clock() - from) / CLOCKS_PER_SEC; };
    ReportFacts facts;
    // All lines are equal, so each comparison has to run to the end of both and none is settled by
    // an early difference.
    facts.products.resize(1000000);

    // The reference time covers making the lines as well as sorting them, and is taken in the same
    // run, so the limit adapts to the speed of the machine.
    std::clock_t start = std::clock();
    QStringList lines = facts.ProductLines();
    std::sort(lines.begin(), lines.end());
    const double reference = seconds(start);
    start = std::clock();
    facts.Normalise();
    const double sorting = seconds(start);
    qInfo("making and sorting the lines: %.3f s; sorting the products: %.3f s", reference, sorting);
    QCOMPARE(facts.ProductLines(), lines);
    QVERIFY2(sorting < reference,
        qPrintable(QStringLiteral("%1 s, against %2 s for the lines made once").arg(sorting).arg(reference)));
}

// The data folders are searched in order for a file the reader would read: one it would refuse
// hides no file in a later folder.
void TestProducts::laterDataFolder_data()
{
    // The word picks the branch in laterDataFolder() that puts an obstacle at the products path of
    // the first folder.
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a device") << "device";
    QTest::newRow("folder") << "folder";
    QTest::newRow("file past the size bound") << "large";
    QTest::newRow("file that cannot be opened") << "unreadable";
}

void TestProducts::laterDataFolder()
{
#ifdef Q_OS_WIN
    QSKIP("The data folders are where POSIX systems keep the products file; Windows has one folder.");
#else
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("first/Varnel Shared"))
        && root.mkpath(QStringLiteral("second/Varnel Shared")));
    const QString suffix = QStringLiteral("/Varnel Shared/VarnelProducts.xml");
    const QString earlier = root.filePath(QStringLiteral("first")) + suffix;
    QFile later(root.filePath(QStringLiteral("second")) + suffix);
    QVERIFY(later.open(QIODevice::WriteOnly));
    // A valid file in the second folder, with a name of its own, so the result tells which folder
    // was read.
    later.write("<r><p displayName=\"Later\" version=\"2\"/></r>");
    later.close();

    if (kind == QLatin1String("fifo")) {
        // Nothing ever writes to this FIFO. Opening it for reading in the usual way would block,
        // so a reader that did not check the file type first would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(earlier).constData(), 0644), 0);
    } else if (kind == QLatin1String("device")) {
        // The link leads to a character device that opens without trouble and reads as empty, so a
        // successful open does not make it a products file.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), earlier));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(root.mkpath(earlier));
    } else {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Well-formed on purpose: if the file were read after all, the product "Earlier" would
        // appear in the result.
        file.write("<r><p displayName=\"Earlier\" version=\"1\"/></r>");
        // One byte more than the 16 MiB that longNames() keeps within.
        if (kind == QLatin1String("large"))
            QVERIFY(file.resize(16 * 1024 * 1024 + 1));
        file.close();
        if (kind == QLatin1String("unreadable")) {
            QVERIFY(QFile::setPermissions(earlier, QFile::WriteOwner));
            // Root can read the file in spite of its permissions, and then the first folder would
            // rightly win. The skip comes before the environment is changed, so nothing has to be
            // put back.
            if (::access(QFile::encodeName(earlier).constData(), R_OK) == 0)
                QSKIP("This user reads files whatever their permissions (root without "
                      "scripts/restricted.sh).");
        }
    }

    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    // qgetenv() gives an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    // The list is searched from left to right, so the folder with the obstacle comes first.
    qputenv("XDG_DATA_DIRS",
        QFile::encodeName(root.filePath(QStringLiteral("first")) + QLatin1Char(':')
            + root.filePath(QStringLiteral("second"))));
    InstalledProducts found;
    SystemProbes::system()->GetInstalledProducts(found);
    // The environment is restored before the checks, because a failing QVERIFY or QCOMPARE returns
    // at once and would leave later code with folders that are about to be deleted.
    if (wasSet)
        qputenv("XDG_DATA_DIRS", saved);
    else
        qunsetenv("XDG_DATA_DIRS");

    // The obstacle in the first folder must not leave the error flag set once a later file has
    // been read.
    QVERIFY(!found.error);
    QCOMPARE(found.items.size(), 1);
    QCOMPARE(found.items.first().name, QStringLiteral("Later"));
#endif
}

// Creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestProducts)
#include "tst_products.moc"
