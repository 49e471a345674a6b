// The letter: golden files for the worked letters, and the other forms and edge cases, composed from
// a scripted identification component and fixed system facts.
#include "core/lettertext.h"
#include "core/lockingcode.h"
#include "core/productslist.h"
#include "core/reportcomposer.h"
#include "core/reportsettings.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

#include <functional>

using Script = std::function<void(ScriptedComponent &, FakeProbes &)>;
// Lets a data column hold a Script and QFETCH take it out again. It has to stand outside any
// namespace, and the alias keeps the comma of the function type away from the macro.
Q_DECLARE_METATYPE(Script)

namespace {

// Settings from words: full, long, short, disk, mac, key.
ReportSettings settingsOf(const QString &words)
{
    // Whole words are matched after the split, in any order. An empty string gives an empty list
    // and so switches everything off.
    const QStringList on = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ReportSettings settings;
    settings.fullMode = on.contains(QStringLiteral("full"));
    settings.longLockingCodes = on.contains(QStringLiteral("long"));
    settings.shortLockingCodes = on.contains(QStringLiteral("short"));
    settings.diskId = on.contains(QStringLiteral("disk"));
    settings.macAddress = on.contains(QStringLiteral("mac"));
    settings.idKey = on.contains(QStringLiteral("key"));
    return settings;
}

// Status 0 is success, and the scripts below use 3 and 4 for failures. Value and text may be left
// out where a test does not need them.
ScriptedComponent::Answer answer(int status, uint32_t value = 0, const QByteArray &text = {})
{
    ScriptedComponent::Answer a;
    a.status = status;
    a.value = value;
    a.text = text;
    return a;
}

// The worked example's machine: no hardware key, long codes of sixteen X (delivered in lower case).
void workedExample(ScriptedComponent &component)
{
    // Lower case on purpose: the golden letters show capitals, so composing has to convert the
    // codes.
    component.textCodes[0x4] = answer(0, 0, "xxxxxxxxxxxxxxxx");
    component.textCodes[0x10] = answer(0, 0, "xxxxxxxxxxxxxxxx");
}

// The letter together with the traces of how it was made, so a test can also tell which queries
// and probes ran, and in which order.
struct Composed
{
    QString letter;
    QStringList componentCalls; // made while composing, after Init
    QStringList probeCalls;
    QString probeAdapterAddress; // what the address probe was told
};

Composed compose(const ReportSettings &settings, const Script &script = {})
{
    ScriptedComponent component;
    FakeProbes probes;
    workedExample(component);
    // An empty std::function throws when called, and rows without changes pass exactly that. The
    // script runs after workedExample, so it can overwrite those codes, and before Init, so Init
    // already sees its answers.
    if (script)
        script(component, probes);
    // Works on the component by pointer, so the component is declared first and outlives it.
    LockingCode codes(&component);
    Composed result;
    if (codes.Init() != 0)
        return result;
    // Drops what Init asked, so that componentCalls shows just the queries made while composing.
    component.calls.clear();
    result.letter = ComposeFor(settings, codes, probes);
    result.componentCalls = component.calls;
    result.probeCalls = probes.calls;
    result.probeAdapterAddress = probes.adapterAddress;
    return result;
}

// Gives the bytes as they are on disk, without converting line ends. An unreadable file gives an
// empty array, so callers check for that before they compare.
QByteArray golden(const QString &name)
{
    QFile file(QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/letters/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Empty when equal, else the first line that differs, both ways.
QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return QString();
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    // Runs to the end of the longer text, so a letter that stops early or goes on too long is
    // reported at the first line that one side lacks.
    for (int line = 0; line < qMax(a.size(), e.size()); ++line) {
        const QByteArray got = line < a.size() ? a.at(line) : QByteArray("<no line>");
        const QByteArray want = line < e.size() ? e.at(line) : QByteArray("<no line>");
        // The three texts go into one arg() call, which fills all markers in a single pass.
        // Chained calls would replace a "%2" inside the letter's own line, and some rows have such
        // values.
        if (got != want)
            return QStringLiteral("line %1:\n  actual:   \"%2\"\n  expected: \"%3\"")
                .arg(QString::number(line + 1), QString::fromUtf8(got), QString::fromUtf8(want));
    }
    return QStringLiteral("same lines, different bytes");
}

// The order counts: fullForm compares this list as a whole with the calls recorded.
const QStringList FullFormProbes {QStringLiteral("GetIpAddresses"), QStringLiteral("GetOperatingSystem"),
    QStringLiteral("GetArchitecture"), QStringLiteral("GetApplicationVersion"),
    QStringLiteral("GetInstalledProducts")};

// The rule of 60 dashes is as wide as the headings: 19 for the selector column, 23 for the long
// code and 18 for the words "Short locking code".
const QString TableTop = QStringLiteral("The locking codes for my machine:\n\n"
                                        "Selector           Long locking code      Short locking code\n")
    + QString(60, QLatin1Char('-')) + QLatin1Char('\n');
// The whole letter in that case, without a line feed at its end.
const QString ConfigurationError
    = QStringLiteral("Configuration error. Please check the KYR Tessra settings");

} // namespace

class TestComposer : public QObject
{
    Q_OBJECT

private slots:
    void goldenLetters_data();
    void goldenLetters();

    void fullForm_data();
    void fullForm();

    void shortForm_data();
    void shortForm();

    void bidirectionalControls_data();
    void bidirectionalControls();
};

// The words choose the form: "full" gives the full letter. Without it, two items with one kind of
// code give the table, and one item with one kind gives the single code.
void TestComposer::goldenLetters_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("settings");

    QTest::newRow("full form") << QStringLiteral("full.txt") << QStringLiteral("full long mac");
    QTest::newRow("short form, table")
        << QStringLiteral("short-table.txt") << QStringLiteral("long disk mac");
    QTest::newRow("short form, single code")
        << QStringLiteral("single-code.txt") << QStringLiteral("long mac");
}

void TestComposer::goldenLetters()
{
    QFETCH(QString, file);
    QFETCH(QString, settings);

    const QByteArray expected = golden(file);
    // Tells a golden file that cannot be read from a letter that came out wrong.
    QVERIFY2(!expected.isEmpty(), qPrintable(file));
    const Composed composed = compose(settingsOf(settings));
    const QString difference = firstDifference(composed.letter.toUtf8(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestComposer::fullForm_data()
{
    // The worked example's letter with the replacements (from, to, from, to, ...) made.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("replacements");

    const Script none;
    const QString addresses
        = QStringLiteral("IPv4 address       192.0.2.10\nIPv6 address       2001:db8::10\n\nSelector");
    const QString products
        = QStringLiteral("machine:\nAlpha Viewer 4.1\nBeta Analyzer 2.0\n\n\nPlease send me the licenses");
    const QString noKeyRow
        = QStringLiteral("Hardware key (80)  No hardware key        No hardware key\nDisk ID");

    QTest::newRow("code flags all off") << "full" << none << QStringList();
    QTest::newRow("code flags all on") << "full long short disk mac key" << none << QStringList();
    QTest::newRow("addresses unavailable")
        << "full" << Script([](ScriptedComponent &, FakeProbes &p) { p.addressesOk = false; })
        << QStringList {addresses, QStringLiteral("Unknown IP address.\n\nSelector")};
    QTest::newRow("IPv4 only") << "full" << Script([](ScriptedComponent &, FakeProbes &p) {
        p.ipv6 = QStringLiteral("N/A");
    }) << QStringList {QStringLiteral("2001:db8::10"), QStringLiteral("N/A")};
    QTest::newRow("lookup failed") << "full" << Script([](ScriptedComponent &, FakeProbes &p) {
        p.ipv4 = p.ipv6 = QStringLiteral("Error");
    })
                                   << QStringList {QStringLiteral("192.0.2.10"), QStringLiteral("Error"),
                                          QStringLiteral("2001:db8::10"), QStringLiteral("Error")};
    QTest::newRow("empty product list")
        << "full" << Script([](ScriptedComponent &, FakeProbes &p) { p.products.items.clear(); })
        << QStringList {products, QStringLiteral("machine:\n\n\nPlease send me the licenses")};
    QTest::newRow("adapter address query fails")
        << "full" << Script([](ScriptedComponent &c, FakeProbes &) {
               c.queryAnswers[0x10] = {answer(0, 0x10), answer(4)};
           })
        << QStringList {
               QStringLiteral("MAC  address       XXXXXXXXXXXX"), QStringLiteral("MAC  address       NONE")};
    QTest::newRow("hardware key attached") << "full" << Script([](ScriptedComponent &c, FakeProbes &) {
        c.queryAll.value |= MID_SELECTOR_HARDWARE_KEY;
    }) << QStringList {noKeyRow, QStringLiteral("Hardware key (80)  KEYLONGCODE00001       BEEF\nDisk ID")};
    QTest::newRow("hardware key selection failed")
        << "full" << Script([](ScriptedComponent &c, FakeProbes &) {
               c.queryAll.value |= MID_SELECTOR_HARDWARE_KEY;
               c.queryAnswers[0x80] = {answer(3)};
           })
        << QStringList {noKeyRow, QStringLiteral("Hardware key ()         \nDisk ID")};
    QTest::newRow("values holding place markers")
        << "full" << Script([](ScriptedComponent &c, FakeProbes &p) {
               c.queryAll.text = "%3%2%1";
               c.textCodes[0x4] = answer(0, 0, "%3%2%1abcdefghij");
               c.textCodes[0x10] = answer(0, 0, "%1%1%1%2%2%2%3%3");
               p.ipv4 = QStringLiteral("%1");
               p.osName = QStringLiteral("%2 %1");
               p.archText = QStringLiteral("%1");
               p.appVersion = QStringLiteral("%3");
               p.products.items
                   = {{QStringLiteral("%3"), QString()}, {QStringLiteral("%1"), QStringLiteral("%2")}};
           })
        << QStringList {QStringLiteral("WS-0417"), QStringLiteral("%3%2%1"), QStringLiteral("192.0.2.10"),
               QStringLiteral("%1"), QStringLiteral("Disk ID (4)        XXXXXXXXXXXXXXXX"),
               QStringLiteral("Disk ID (4)        %3%2%1ABCDEFGHIJ"),
               QStringLiteral("MAC address (10)   XXXXXXXXXXXXXXXX"),
               QStringLiteral("MAC address (10)   %1%1%1%2%2%2%3%3"),
               QStringLiteral("Windows 7 Professional"), QStringLiteral("%2 %1"), QStringLiteral("64-bit"),
               QStringLiteral("%1"), QStringLiteral("1.4.2.0"), QStringLiteral("%3"),
               QStringLiteral("Alpha Viewer 4.1\nBeta Analyzer 2.0"), QStringLiteral("%1 %2\n%3 ")};
    // Lines end in a line feed alone: a carriage return from any source becomes a blank, one in
    // a product's name (a "&#13;" in the products file) as well.
    QTest::newRow("values holding carriage returns")
        << "full" << Script([](ScriptedComponent &c, FakeProbes &p) {
               c.queryAll.text = "WS-0417\r";
               c.textCodes[0x4] = answer(0, 0, "xxxxxxx\r\nxxxxxxx");
               p.ipv4 = QStringLiteral("\r192.0.2.10");
               p.ipv6 = QStringLiteral("2001:db8::10\r");
               p.osName = QStringLiteral("Windows 7\rProfessional");
               p.osVersion = QStringLiteral("6.11\r\r");
               p.archText = QStringLiteral("64\r-bit");
               p.appVersion = QStringLiteral("1.4.2.0\r");
               // As the products file's reader hands them out.
               p.products = ProductsList::readProducts(
                   QByteArray("<r><p displayName=\"Alpha&#13;Viewer\" version=\"4.1\"/>"
                              "<p displayName=\"Beta Analyzer\" version=\"2.0&#13;\"/></r>"));
           })
        << QStringList {QStringLiteral("WS-0417\n"), QStringLiteral("WS-0417 \n"),
               QStringLiteral("address       192"), QStringLiteral("address        192"),
               QStringLiteral("2001:db8::10\n"), QStringLiteral("2001:db8::10 \n"),
               QStringLiteral("Disk ID (4)        XXXXXXXXXXXXXXXX"),
               QStringLiteral("Disk ID (4)        XXXXXXX \nXXXXXXX"), QStringLiteral("6.11\n"),
               QStringLiteral("6.11  \n"), QStringLiteral("64-bit"), QStringLiteral("64 -bit"),
               QStringLiteral("1.4.2.0\n"), QStringLiteral("1.4.2.0 \n"),
               QStringLiteral("Beta Analyzer 2.0\n"), QStringLiteral("Beta Analyzer 2.0 \n")};
    // A line feed stays a line break in any value but a product's, which stays on one line; an escape
    // never reaches a terminal.
    QTest::newRow("values holding line feeds and escapes")
        << "full" << Script([](ScriptedComponent &c, FakeProbes &p) {
               c.queryAll.text = "WS-\x1b[2J0417";
               p.osName = QStringLiteral("Windows 7\nProfessional");
               p.products.items[1].name = QStringLiteral("Beta\nAnalyzer\x1b");
           })
        << QStringList {QStringLiteral("WS-0417"), QStringLiteral("WS- [2J0417"),
               QStringLiteral("Windows 7 Professional"), QStringLiteral("Windows 7\nProfessional"),
               QStringLiteral("Beta Analyzer 2.0"), QStringLiteral("Beta Analyzer  2.0")};
    // The text box makes line breaks of the separators and the frame marks, and a blank of the
    // no-break space: the letter has blanks there from the start, so every view shows the same.
    QTest::newRow("values holding separators")
        << "full" << Script([](ScriptedComponent &, FakeProbes &p) {
               p.ipv6 = QStringLiteral("2001:db8::10") + QChar(0x2028);
               p.osVersion = QStringLiteral("6.11") + QChar(0x2029) + QChar(0xFDD0) + QChar(0xFDD1);
               p.products.items[0].name = QStringLiteral("Alpha") + QChar(0xA0) + QStringLiteral("Viewer");
               p.appVersion = QStringLiteral("1.4.2.0") + QChar(0x85) + QChar(0xDC00);
           })
        << QStringList {QStringLiteral("2001:db8::10\n"), QStringLiteral("2001:db8::10 \n"),
               QStringLiteral("6.11\n"), QStringLiteral("6.11   \n"), QStringLiteral("1.4.2.0\n"),
               QStringLiteral("1.4.2.0 \ufffd\n")};
    // An override, embedding or isolate would show the line in another order than it is read: a
    // blank. The marks that right-to-left names use stay.
    QTest::newRow("product names holding bidirectional controls")
        << "full" << Script([](ScriptedComponent &, FakeProbes &p) {
               p.products = ProductsList::readProducts(
                   QByteArray("<r><p displayName=\"Alpha&#x202E;Viewer\" version=\"4.1\xe2\x81\xa6\"/>"
                              "<p displayName=\"Beta\xe2\x80\x8f Analyzer\" version=\"2.0\"/></r>"));
           })
        << QStringList {QStringLiteral("Alpha Viewer 4.1\n"), QStringLiteral("Alpha Viewer 4.1 \n"),
               QStringLiteral("Beta Analyzer"), QStringLiteral("Beta\u200f Analyzer")};
}

// The text rule itself: each bidirectional embedding, override and isolate becomes a blank, in a
// value that keeps its line feeds and in one that does not; the direction marks stay.
void TestComposer::bidirectionalControls_data()
{
    QTest::addColumn<int>("character");
    QTest::addColumn<bool>("blanked");
    const QList<QPair<const char *, char16_t>> controls {{"LRE U+202A", 0x202A}, {"RLE U+202B", 0x202B},
        {"PDF U+202C", 0x202C}, {"LRO U+202D", 0x202D}, {"RLO U+202E", 0x202E}, {"LRI U+2066", 0x2066},
        {"RLI U+2067", 0x2067}, {"FSI U+2068", 0x2068}, {"PDI U+2069", 0x2069}};
    for (const auto &control : controls)
        QTest::newRow(control.first) << int(control.second) << true;
    QTest::newRow("LRM U+200E kept") << 0x200E << false;
    QTest::newRow("RLM U+200F kept") << 0x200F << false;
    // Their neighbours are no controls.
    QTest::newRow("U+2029 before them") << 0x2029 << true;
    QTest::newRow("U+202F after them kept") << 0x202F << false;
    QTest::newRow("U+2065 kept") << 0x2065 << false;
    QTest::newRow("U+206A kept") << 0x206A << false;
}

void TestComposer::bidirectionalControls()
{
    QFETCH(int, character);
    QFETCH(bool, blanked);
    const QString value
        = QStringLiteral("\u05d0") + QChar(character) + QStringLiteral("b\n") + QChar(character);
    const QString expected = blanked ? QStringLiteral("\u05d0 b\n ") : value;
    QCOMPARE(LetterText::BecomesBlank(char32_t(character)), blanked);
    QCOMPARE(LetterText::Normalise(value), expected);
    QCOMPARE(LetterText::Normalise(value, LetterText::LineFeeds::Blanked),
        QString(expected).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void TestComposer::fullForm()
{
    QFETCH(QString, settings);
    QFETCH(Script, script);
    QFETCH(QStringList, replacements);
    // The list is read in pairs, and an odd count would make the loop below read past its end.
    QCOMPARE(replacements.size() % 2, 0);

    QString expected = QString::fromUtf8(golden(QStringLiteral("full.txt")));
    QVERIFY(!expected.isEmpty());
    for (int i = 0; i < replacements.size(); i += 2) {
        // A text that does not occur would leave the letter unchanged and the row would test
        // nothing, so it fails here. Replacements work one after another on the result so far,
        // which makes their order matter.
        QVERIFY2(expected.contains(replacements.at(i)), qPrintable(replacements.at(i)));
        expected.replace(replacements.at(i), replacements.at(i + 1));
    }

    const Composed composed = compose(settingsOf(settings), script);
    QVERIFY(!composed.letter.contains(QLatin1Char('\r')));
    // The letter ends with the placeholder itself, with no line feed after it.
    QVERIFY(composed.letter.endsWith(QStringLiteral("<YOUR NAME HERE>")));
    const QString difference = firstDifference(composed.letter.toUtf8(), expected.toUtf8());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // One adapter address query of its own, then the probes in the letter's order.
    QCOMPARE(composed.componentCalls, QStringList {QStringLiteral("QueryItems 0x10")});
    // All five run in every row, also where the addresses are unavailable or the product list is
    // empty.
    QCOMPARE(composed.probeCalls, FullFormProbes);
    // The address probe prefers the adapter the letter's MAC line names.
    const QString macLine = QStringLiteral("MAC  address       ");
    // The address is read out of the expected letter, from behind the label to the line end:
    // XXXXXXXXXXXX as a rule, and NONE in the row where the adapter query fails.
    const int macAt = expected.indexOf(macLine) + macLine.size();
    QCOMPARE(composed.probeAdapterAddress,
        expected.mid(macAt, expected.indexOf(QLatin1Char('\n'), macAt) - macAt));
}

// Here the expected text is the entire letter and not a list of replacements, as these letters are
// short and differ in their structure.
void TestComposer::shortForm_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("expected");

    const Script none;
    const Script withKey
        = [](ScriptedComponent &c, FakeProbes &) { c.queryAll.value |= MID_SELECTOR_HARDWARE_KEY; };
    // Ends where the short code starts: sixteen characters and seven blanks fill the 23 of the
    // long column. The N/A texts below fill the same width.
    const QString diskLong = QStringLiteral("Disk ID (4)        XXXXXXXXXXXXXXXX       ");
    const QString macLong = QStringLiteral("MAC address (10)   XXXXXXXXXXXXXXXX       ");
    const QString diskNoLong = QStringLiteral("Disk ID (4)        N/A                    ");
    const QString macNoLong = QStringLiteral("MAC address (10)   N/A                    ");
    const QString keyNoLong = QStringLiteral("Hardware key (80)  N/A                    ");

    // Four ways to have nothing to print: a letter needs at least one item and at least one kind
    // of code, and either one alone is not enough.
    QTest::newRow("nothing selected") << "" << none << ConfigurationError;
    QTest::newRow("no item") << "long short" << none << ConfigurationError;
    QTest::newRow("items, no kind") << "disk mac key" << none << ConfigurationError;
    QTest::newRow("one item, no kind") << "mac" << none << ConfigurationError;

    // The selector is printed in hexadecimal without a prefix. The long form of this text has a
    // blank at its end, which makes sixteen characters, and the short form in the next row has
    // none.
    QTest::newRow("single: key, long")
        << "key long" << none
        << QStringLiteral("The locking code for my machine (selector 80):\n\nNo hardware key \n");
    QTest::newRow("single: key, short")
        << "key short" << none
        << QStringLiteral("The locking code for my machine (selector 80):\n\nNo hardware key\n");
    QTest::newRow("single: attached key, long")
        << "key long" << withKey
        << QStringLiteral("The locking code for my machine (selector 80):\n\nKEYLONGCODE00001\n");
    QTest::newRow("single: disk, short")
        << "disk short" << none << QStringLiteral("The locking code for my machine (selector 4):\n\nABCDE\n");
    QTest::newRow("single: disk, long") << "disk long" << none
                                        << QStringLiteral("The locking code for my machine (selector 4):\n\n"
                                                          "XXXXXXXXXXXXXXXX\n");
    QTest::newRow("single: mac, short")
        << "mac short" << none
        << QStringLiteral("The locking code for my machine (selector 10):\n\n1234567\n");
    QTest::newRow("single: code holding a place marker")
        << "mac long"
        << Script([](ScriptedComponent &c, FakeProbes &) { c.textCodes[0x10] = answer(0, 0, "%1"); })
        << QStringLiteral("The locking code for my machine (selector 10):\n\n%1\n");
    // Each carriage return becomes a blank, also at the start and the end, and the line feed
    // stays. "\rab\r\ncd\r" gives " AB " and "CD ".
    QTest::newRow("single: code holding carriage returns")
        << "mac long" << Script([](ScriptedComponent &c, FakeProbes &) {
               c.textCodes[0x10] = answer(0, 0, "\rab\r\ncd\r");
           })
        << QStringLiteral("The locking code for my machine (selector 10):\n\n AB \nCD \n");

    // One item is not enough for the single form: with both kinds switched on there are two codes
    // to show, so the table is used.
    QTest::newRow("one item, both kinds")
        << "disk long short" << none << TableTop + diskLong + QStringLiteral("ABCDE\n");
    // A kind that is switched off keeps its column and shows N/A there.
    QTest::newRow("two items, short only")
        << "disk mac short" << none
        << TableTop + diskNoLong + QStringLiteral("ABCDE\n") + macNoLong + QStringLiteral("1234567\n");
    // In the short form the key's row comes last, while the full form has it above the disk. Two
    // more line feeds follow it, and a table without the key ends after its last row.
    QTest::newRow("two items, long only, key last")
        << "mac key long" << none
        << TableTop + macLong + QStringLiteral("N/A\nHardware key (80)  No hardware key        N/A\n\n\n");
    QTest::newRow("two items, short only, key last") << "disk key short" << none
                                                     << TableTop + diskNoLong + QStringLiteral("ABCDE\n")
            + keyNoLong + QStringLiteral("No hardware key\n\n\n");
    QTest::newRow("all items, both kinds") << "disk mac key long short" << withKey
                                           << TableTop + diskLong + QStringLiteral("ABCDE\n") + macLong
            + QStringLiteral("1234567\nHardware key (80)  KEYLONGCODE00001       BEEF\n\n\n");
    // The gap after a long code is seven blanks whatever its length, so short values like these
    // move the last column to the left.
    QTest::newRow("codes holding place markers")
        << "disk mac long short" << Script([](ScriptedComponent &c, FakeProbes &) {
               c.textCodes[0x4] = answer(0, 0, "%2%1");
               c.textCodes[0x10] = answer(0, 0, "%1");
           })
        << TableTop
            + QStringLiteral("Disk ID (4)        %2%1       ABCDE\nMAC address (10)   %1       1234567\n");
    // The MAC code is nothing but a line end here. It leaves one blank, then the break, and the
    // seven blanks of the gap start the next line.
    QTest::newRow("codes holding carriage returns")
        << "disk mac long short" << Script([](ScriptedComponent &c, FakeProbes &) {
               c.textCodes[0x4] = answer(0, 0, "ab\rcd");
               c.textCodes[0x10] = answer(0, 0, "\r\n");
           })
        << TableTop
            + QStringLiteral("Disk ID (4)        AB CD       ABCDE\nMAC address (10)    \n       1234567\n");
    // The row keeps its selector and loses both codes, and the MAC row after it is not affected by
    // the failure.
    QTest::newRow("failed disk selection")
        << "disk mac long short" << Script([](ScriptedComponent &c, FakeProbes &) {
               c.queryAnswers[0x4] = {answer(3), answer(3)};
           })
        << TableTop + QStringLiteral("Disk ID (4)               \n") + macLong + QStringLiteral("1234567\n");
}

void TestComposer::shortForm()
{
    QFETCH(QString, settings);
    QFETCH(Script, script);
    QFETCH(QString, expected);

    const Composed composed = compose(settingsOf(settings), script);
    // Checked apart from the comparison, so a carriage return that slipped into an expected text
    // as well would still be caught.
    QVERIFY(!composed.letter.contains(QLatin1Char('\r')));
    const QString difference = firstDifference(composed.letter.toUtf8(), expected.toUtf8());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Neither the probes nor the component's own address query.
    QCOMPARE(composed.probeCalls, QStringList());
    // The short form has neither a MAC line nor system facts, so composing it has nothing to ask:
    // its codes were all fetched by Init.
    QCOMPARE(composed.componentCalls, QStringList());
}

// A core application is enough, as nothing here opens a window. The moc output below belongs to
// the class declared in this source file.
QTEST_GUILESS_MAIN(TestComposer)
#include "tst_composer.moc"
