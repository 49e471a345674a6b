// Reading an earlier letter back: letters composed from fixed facts read back to those facts, in
// every form; the same letters as Save wrote them, as Notepad saved them and as mail programs
// delivered them read the same; a truncated or foreign text names the line it expected.
#include "core/lettersaver.h"
#include "core/reportcomposer.h"
#include "core/reportfacts.h"
#include "desk/letterreader.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextCodec>

#include <functional>

using Mangle = std::function<QByteArray(const QString &)>;
// QTest::addColumn and QFETCH carry row values in QVariant, which needs both types declared to the
// meta-type system, and at global scope, outside the namespace below. The alias gives the function
// type one name, so the column and the fetch agree on it.
Q_DECLARE_METATYPE(Mangle)
Q_DECLARE_METATYPE(ReportFacts)

namespace {

// Settings from words: full, long, short, disk, mac, key.
ReportSettings settingsOf(const QString &words)
{
    // Whole words count, whatever their order, and a word not looked up below has no effect. "long
    // mac" sets longLockingCodes and macAddress and leaves the other four false; an empty text
    // sets none.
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

// A machine with a hardware key, non-ASCII texts that windows-1252 holds, a build number after the
// version and products whose versions hold blanks.
ReportFacts machine(const QString &settings)
{
    ReportFacts facts;
    // The settings only choose what a letter shows. Every fact below is filled in whatever they
    // say, so expectedReading has to leave out what the chosen form does not carry.
    facts.settings = settingsOf(settings);
    facts.scope = ReportFacts::Scope::Machine;
    // The Ü here and the é in a product name make the UTF-8 and windows-1252 bytes of a full
    // letter differ. With plain ASCII facts the windows-1252 rows would feed the reader the same
    // bytes as the UTF-8 ones and prove nothing.
    facts.hostName = QStringLiteral("BÜRO-PC");
    // The values stand in the order selector, long code, short code, then a flag that
    // expectedReading does not look at.
    facts.hardwareKey
        = {QStringLiteral("80"), QStringLiteral("KEYLONGCODE00001"), QStringLiteral("BEEF"), true};
    facts.diskId = {QStringLiteral("4"), QStringLiteral("7QK2M9XR4TBN8WZA"), QStringLiteral("5C0FFEE"), true};
    facts.macAddressCode
        = {QStringLiteral("10"), QStringLiteral("H3JD8V6P0Q2RS5TC"), QStringLiteral("1234567"), true};
    facts.macAddress = QStringLiteral("00E04C6801F2");
    facts.addressesKnown = true;
    facts.ipv4 = QStringLiteral("192.0.2.10");
    facts.ipv6 = QStringLiteral("2001:db8::10");
    facts.osName = QStringLiteral("Windows 10 Pro");
    facts.osVersion = QStringLiteral("6.3 (19045)");
    facts.architecture = QStringLiteral("64-bit");
    facts.applicationVersion = QStringLiteral("1.4.2.0");
    facts.products = {{QStringLiteral("Café Suite"), QStringLiteral("3.1")},
        {QStringLiteral("Beta Analyzer"), QStringLiteral("2.0 SP1")},
        {QStringLiteral("Alpha Viewer"), QStringLiteral("4.1")}};
    // Normalise runs before the facts are used, so ComposeText and expectedReading start from the
    // same values. Callers that change the facts afterwards do not run it again; what they set
    // goes into the letter as they set it.
    facts.Normalise();
    return facts;
}

// The worked example's machine: no hardware key, so its codes are the texts that hold blanks.
ReportFacts withoutKey(const QString &settings)
{
    ReportFacts facts = machine(settings);
    // The long code ends with a blank and the short one does not. The reader is expected to give
    // "No hardware key" for both, since expectedReading passes codes through Simplified.
    facts.hardwareKey = {
        QStringLiteral("80"), QStringLiteral("No hardware key "), QStringLiteral("No hardware key"), false};
    return facts;
}

// What the reader should give for the letter composed from facts, field by field.
QStringList expectedReading(const ReportFacts &facts)
{
    // Works out the reading from the facts and settings alone, without looking at the composed
    // text, so a mistake in composing or in reading shows as a difference. A list of "name=value"
    // texts makes a failed QCOMPARE print the first field that differs.
    const ReportSettings &s = facts.settings;
    QStringList fields;
    auto simple = [](const QString &text) { return LetterReader::Simplified(text); };
    const int items = int(s.diskId) + int(s.macAddress) + int(s.idKey);
    // A letter is a single code only when one item and one kind of code are chosen. "long mac"
    // gives items = 1 and one kind, so single is true; "long short mac" has one item but both
    // kinds, so it is a table; "short disk mac" has two items, so it is a table as well.
    const bool single = !s.fullMode && items == 1 && !(s.longLockingCodes && s.shortLockingCodes);
    // The numbers are those fieldsOf gets by casting letter.form to int: 0 for the full letter, 1
    // for the table, 2 for the single code. Reordering the reader's enumerators would break this
    // line and the worked examples.
    fields << QStringLiteral("form=%1").arg(s.fullMode ? 0 : single ? 2 : 1);
    auto item = [&](const char *name, const LockingCodeFacts &codes, bool selected) {
        // The full letter lists all three items with both codes, whatever the item settings say.
        // An item that is not listed keeps its fields, with 0 and empty values, so both lists stay
        // the same length up to the products.
        const bool listed = s.fullMode || selected;
        // In the single form the long and short fields stay 0 and empty, and the code goes into
        // the "single" field instead, because such a letter does not say which kind it holds. For
        // "short disk" the disk ID gives long=0, short=0 and single=5C0FFEE.
        const bool longShown = listed && !single && (s.fullMode || s.longLockingCodes);
        const bool shortShown = listed && !single && (s.fullMode || s.shortLockingCodes);
        fields
            << QStringLiteral("%1.listed=%2").arg(QLatin1String(name)).arg(listed)
            << QStringLiteral("%1.selector=%2").arg(QLatin1String(name), listed ? codes.selector : QString())
            << QStringLiteral("%1.long=%2 %3")
                   .arg(QLatin1String(name))
                   .arg(longShown)
                   .arg(longShown ? simple(codes.longCode) : QString())
            << QStringLiteral("%1.short=%2 %3")
                   .arg(QLatin1String(name))
                   .arg(shortShown)
                   .arg(shortShown ? simple(codes.shortCode) : QString())
            << QStringLiteral("%1.single=%2")
                   .arg(QLatin1String(name),
                       listed && single ? simple(s.shortLockingCodes ? codes.shortCode : codes.longCode)
                                        : QString());
    };
    // The order hardware key, disk ID, MAC address has to match fieldsOf, because the lists are
    // compared position by position.
    item("hardwareKey", facts.hardwareKey, s.idKey);
    item("diskId", facts.diskId, s.diskId);
    item("macAddressCode", facts.macAddressCode, s.macAddress);
    // The facts below appear in the full letter alone. In the other forms they are expected empty,
    // or 0 for the flags, although machine() filled them in.
    const bool full = s.fullMode;
    fields << QStringLiteral("hostName=") + (full ? simple(facts.hostName) : QString())
           << QStringLiteral("macAddress=") + (full ? simple(facts.macAddress) : QString())
           << QStringLiteral("addressesKnown=%1").arg(full && facts.addressesKnown)
           << QStringLiteral("ipv4=") + (full ? simple(facts.ipv4) : QString())
           << QStringLiteral("ipv6=") + (full ? simple(facts.ipv6) : QString())
           << QStringLiteral("osName=") + (full ? simple(facts.osName) : QString())
           << QStringLiteral("osVersion=") + (full ? simple(facts.osVersion) : QString())
           << QStringLiteral("architecture=") + (full ? simple(facts.architecture) : QString())
           << QStringLiteral("applicationVersion=") + (full ? simple(facts.applicationVersion) : QString())
           << QStringLiteral("productsError=%1").arg(full && facts.productsError);
    // Products come in the order the facts hold them. Name and version are separate here but share
    // one line in the letter, so a match also shows that the reader divided that line in the right
    // place, as in "Beta Analyzer" and "2.0 SP1".
    if (full) {
        for (const InstalledProduct &product : facts.products)
            fields << QStringLiteral("product=%1 | %2").arg(simple(product.name), simple(product.version));
    }
    return fields;
}

// The reading in the same shape.
QStringList fieldsOf(const LetterReader::Letter &letter)
{
    // The values are taken as the reader left them, without Simplified, so a reader that let stray
    // blanks through would fail the comparison. Field names, order and spacing have to stay the
    // same as in expectedReading; a code that is not shown gives "long=0 " with a blank at the
    // end.
    QStringList fields;
    fields << QStringLiteral("form=%1").arg(int(letter.form));
    auto item = [&](const char *name, const LetterReader::Item &it) {
        fields
            << QStringLiteral("%1.listed=%2").arg(QLatin1String(name)).arg(it.listed)
            << QStringLiteral("%1.selector=%2").arg(QLatin1String(name), it.selector)
            << QStringLiteral("%1.long=%2 %3").arg(QLatin1String(name)).arg(it.longShown).arg(it.longCode)
            << QStringLiteral("%1.short=%2 %3").arg(QLatin1String(name)).arg(it.shortShown).arg(it.shortCode)
            << QStringLiteral("%1.single=%2").arg(QLatin1String(name), it.singleCode);
    };
    item("hardwareKey", letter.hardwareKey);
    item("diskId", letter.diskId);
    item("macAddressCode", letter.macAddressCode);
    fields << QStringLiteral("hostName=") + letter.hostName
           << QStringLiteral("macAddress=") + letter.macAddress
           << QStringLiteral("addressesKnown=%1").arg(letter.addressesKnown)
           << QStringLiteral("ipv4=") + letter.ipv4 << QStringLiteral("ipv6=") + letter.ipv6
           << QStringLiteral("osName=") + letter.osName << QStringLiteral("osVersion=") + letter.osVersion
           << QStringLiteral("architecture=") + letter.architecture
           << QStringLiteral("applicationVersion=") + letter.applicationVersion
           << QStringLiteral("productsError=%1").arg(letter.productsError);
    for (const InstalledProduct &product : letter.products)
        fields << QStringLiteral("product=%1 | %2").arg(product.name, product.version);
    return fields;
}

// Reads bytes; the fields, or one "error: ..." field.
QStringList read(const QByteArray &bytes)
{
    LetterReader::Letter letter;
    QString error;
    // A failed reading becomes a list of one text, so a comparison with real fields fails and
    // prints the reader's message. Real fields start with "form=", which lets mangled() tell the
    // two apart by the first entry.
    if (!LetterReader::Read(bytes, letter, error))
        return {QStringLiteral("error: ") + error};
    return fieldsOf(letter);
}

// The letters the mangling rows work on.
QVector<QPair<QString, ReportFacts>> letters()
{
    // The rows cover all three forms. The letters without a hardware key matter most for mangling,
    // since their codes hold single blanks that must not be mistaken for the gap between two
    // columns once runs of blanks are collapsed.
    return {
        {QStringLiteral("full"), machine(QStringLiteral("full"))},
        {QStringLiteral("full, no hardware key"), withoutKey(QStringLiteral("full"))},
        {QStringLiteral("table"), withoutKey(QStringLiteral("long short disk mac key"))},
        {QStringLiteral("table, short codes only"), machine(QStringLiteral("short disk mac"))},
        {QStringLiteral("single code"), withoutKey(QStringLiteral("short key"))},
    };
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Each line through edit.
QString eachLine(const QString &text, const std::function<QString(const QString &)> &edit)
{
    // Lines are split at line feeds only, so edits have to run before crlf(); a carriage return
    // left at a line's end would hide the blanks before it from withoutLineEndBlanks. A text that
    // ends with a line feed has an empty last piece, and that goes through edit too.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = edit(line);
    return lines.join(QLatin1Char('\n'));
}

QString withoutLineEndBlanks(const QString &text)
{
    return eachLine(text, [](const QString &line) {
        QString result = line;
        // Removes plain blanks only; a no-break space at the end stops the loop. A line made of
        // nothing but blanks becomes empty and stays as a line, so line numbers do not shift.
        while (result.endsWith(QLatin1Char(' ')))
            result.chop(1);
        return result;
    });
}

// As HTML compose sends it: runs of blanks one blank, none at a line's end.
QString collapsed(const QString &text)
{
    QString result = text;
    // The pattern matches plain blanks and not line feeds, so lines stay apart while columns lose
    // their width: "Disk ID (4)        A       B" becomes "Disk ID (4) A B".
    result.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
    return withoutLineEndBlanks(result);
}

// As HTML compose keeps blanks: every second blank of a run a no-break space.
QString noBreakSpaces(const QString &text)
{
    QString result = text;
    // Starts at 1 because each step looks at the character before it. A replaced blank no longer
    // counts as a blank for the next step, so four blanks become blank, no-break space, blank,
    // no-break space, and single blanks between words stay as they are.
    for (int i = 1; i < result.size(); ++i) {
        if (result.at(i) == QLatin1Char(' ') && result.at(i - 1) == QLatin1Char(' '))
            result[i] = QChar(0xA0);
    }
    return result;
}

QString quotedWith(const QString &text, const QString &marker)
{
    // Empty lines get the marker too, so with "> " an empty line becomes "> ", ending in a blank.
    return eachLine(text, [&marker](const QString &line) { return marker + line; });
}

QString crlf(const QString &text)
{
    // Expects bare line feeds: a text that already had CR LF would end up with two carriage
    // returns per line. It is therefore applied after the edits that work on lines.
    QString result = text;
    return result.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QByteArray encoded(const char *codecName, const QByteArray &byteOrderMark, const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    // A codec that Qt does not offer gives an empty array, which mangled() reports as a failure
    // instead of comparing it.
    if (!codec)
        return QByteArray();
    // IgnoreHeader stops the codec from writing a byte-order mark of its own. The caller passes
    // the mark, so it stands in the bytes exactly once.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return byteOrderMark + codec->fromUnicode(text.constData(), text.size(), &state);
}

const QString FullLetterFile = QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/letters/full.txt");

// KYRTESSRA_TEST_DATA_DIR has to be a string literal, because it is joined to the path when
// compiling. The file is opened without text mode, so its line ends reach the reader unchanged,
// and a file that cannot be opened gives an empty text, which workedExamples() reports by name.
QString goldenLetter(const QString &name)
{
    QFile file(QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/letters/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Lines longer than columns broken as a mail program breaks them: at the last blank that leaves at
// most columns characters, the blank dropped (hard) or kept at the line's end (format=flowed, shown
// unjoined).
QString wrapped(const QString &text, int columns, bool flowed)
{
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.size() > columns) {
            const int blank = line.lastIndexOf(QLatin1Char(' '), columns);
            if (blank <= 0)
                break;
            int end = blank;
            while (end > 0 && line.at(end - 1) == QLatin1Char(' '))
                --end;
            out << (flowed ? line.left(end) + QLatin1Char(' ') : line.left(end));
            line = line.mid(blank + 1);
        }
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

// A machine whose long texts a mail program wraps: a long host name, operating system name and
// product lines.
ReportFacts longLines()
{
    ReportFacts facts = machine(QStringLiteral("full"));
    facts.hostName = QStringLiteral("build-agent-0417.eu-central-1.compute.internal.example.invalid");
    facts.osName = QStringLiteral("Microsoft Windows Server 2022 Datacenter: Azure Edition with Hotpatch");
    facts.products
        = {{QStringLiteral("Varnel Process Historian Enterprise Server with Redundancy Option Pack"),
               QStringLiteral("10.2 SP3")},
            {QStringLiteral("Alpha Viewer"), QStringLiteral("4.1")},
            {QStringLiteral("Varnel Batch Analytics"),
                QStringLiteral("7.0 Update 12 for the Process Historian Suite")}};
    facts.Normalise();
    return facts;
}

} // namespace

class TestLetterReader : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();

    void mangled_data();
    void mangled();

    void workedExamples_data();
    void workedExamples();

    void notALetter_data();
    void notALetter();

    void mended_data();
    void mended();

    void causes_data();
    void causes();

    void notes_data();
    void notes();

    void severalLetters();

    void quotingOnlyAsDeepAsTheOpening();
    void controlsBecomeBlanks();

    void decode_data();
    void decode();

    void simplified_data();
    void simplified();

    void versionWithoutBuild_data();
    void versionWithoutBuild();

    void splitProductLine_data();
    void splitProductLine();
};

void TestLetterReader::roundTrip_data()
{
    QTest::addColumn<ReportFacts>("facts");

    QTest::newRow("full, hardware key attached") << machine(QStringLiteral("full"));
    QTest::newRow("full, no hardware key") << withoutKey(QStringLiteral("full"));
    ReportFacts facts = machine(QStringLiteral("full"));
    // Unknown addresses come with empty address texts, and an unreadable products file with an
    // empty list. Both states have to be read back as the flags addressesKnown=0 and
    // productsError=1, not merely as missing values.
    facts.addressesKnown = false;
    facts.ipv4.clear();
    facts.ipv6.clear();
    facts.productsError = true;
    facts.products.clear();
    QTest::newRow("full, addresses unknown, products file unreadable") << facts;
    // Starts again from a fresh machine, so the changes made for the previous row do not carry
    // over.
    facts = machine(QStringLiteral("full"));
    facts.products.clear();
    // Even the selector is empty here. The full letter still lists the item, so the expected
    // reading is listed=1 with an empty selector and two empty codes.
    facts.diskId = {QString(), QString(), QString(), false};
    QTest::newRow("full, no products, disk ID selection failed") << facts;
    facts = machine(QStringLiteral("full"));
    // These codes hold blanks and a colon, and both have to come back whole: "Invalid: error 21"
    // as the long code and "Invalid: error 7" as the short one.
    facts.macAddressCode = {
        QStringLiteral("10"), QStringLiteral("Invalid: error 21"), QStringLiteral("Invalid: error 7"), true};
    // The host name is expected back as an empty text, without the reader taking the next line for
    // its value.
    facts.hostName.clear();
    facts.osVersion = QStringLiteral("Unknown");
    QTest::newRow("full, codes the component refused, empty host name") << facts;
    QTest::newRow("table, every item, both kinds") << machine(QStringLiteral("long short disk mac key"));
    QTest::newRow("table, long codes only") << machine(QStringLiteral("long disk mac"));
    QTest::newRow("table, short codes only, no hardware key") << withoutKey(QStringLiteral("short disk key"));
    // One item alone does not make a single-code letter; with both kinds of code chosen it is
    // still a table, with one row.
    QTest::newRow("table, one item, both kinds") << machine(QStringLiteral("long short mac"));
    QTest::newRow("table, hardware key alone, long") << withoutKey(QStringLiteral("long key mac"));
    // One item and one kind of code: from here on the letters hold a single code and no table.
    QTest::newRow("single code, MAC address, long") << machine(QStringLiteral("long mac"));
    QTest::newRow("single code, disk ID, short") << machine(QStringLiteral("short disk"));
    QTest::newRow("single code, no hardware key, long") << withoutKey(QStringLiteral("long key"));
}

void TestLetterReader::roundTrip()
{
    QFETCH(ReportFacts, facts);

    const QString letter = ComposeText(facts);
    // The letter goes in exactly as composed, in UTF-8 with bare line feeds; mangled() covers
    // changed encodings and layouts.
    QCOMPARE(read(utf8(letter)), expectedReading(facts));
}

void TestLetterReader::mangled_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<Mangle>("mangle");

    // The lambdas capture this pointer by value because they run later, in mangled(), when this
    // function has returned. Qt owns the codec, so the pointer is still good then.
    QTextCodec *cp1252 = QTextCodec::codecForName("windows-1252");
    // Each entry takes the composed text and returns the bytes the reader gets. Changes to the
    // text come first and the encoding last, since blanks and line feeds can only be edited safely
    // before the text becomes bytes.
    const QVector<QPair<QString, Mangle>> mangles = {
        {QStringLiteral("saved in windows-1252"),
            [cp1252](const QString &text) { return LetterSaver::Encode(text, cp1252); }},
        {QStringLiteral("CR LF"), [](const QString &text) { return utf8(crlf(text)); }},
        {QStringLiteral("UTF-8 with byte-order mark"),
            [](const QString &text) { return QByteArray("\xEF\xBB\xBF") + utf8(text); }},
        {QStringLiteral("UTF-16 LE, Notepad"),
            [](const QString &text) { return encoded("UTF-16LE", "\xFF\xFE", crlf(text) + "\r\n"); }},
        {QStringLiteral("UTF-16 BE"),
            [](const QString &text) { return encoded("UTF-16BE", "\xFE\xFF", text); }},
        {QStringLiteral("line-end blanks dropped"),
            [](const QString &text) { return utf8(withoutLineEndBlanks(text)); }},
        {QStringLiteral("blanks collapsed"), [](const QString &text) { return utf8(collapsed(text)); }},
        {QStringLiteral("no-break spaces"), [](const QString &text) { return utf8(noBreakSpaces(text)); }},
        {QStringLiteral("quoted"),
            [](const QString &text) { return utf8(quotedWith(text, QStringLiteral("> "))); }},
        {QStringLiteral("quoted three deep"),
            [](const QString &text) { return utf8(quotedWith(text, QStringLiteral("> >> "))); }},
        {QStringLiteral("quoted, line-end blanks dropped"),
            [](const QString &text) {
                // Quoting comes first, so the blank after the marker on an empty line is dropped
                // as well: the line is ">" here and "> " in the plain quoted row. The reader has
                // to accept both as an empty quoted line.
                return utf8(withoutLineEndBlanks(quotedWith(text, QStringLiteral("> "))));
            }},
        {QStringLiteral("mail reply: quoted, collapsed, CR LF, between other text"),
            [](const QString &text) {
                // The letter is collapsed, then quoted, and the whole message gets CR LF at the
                // end. The text around the letter has no marker, so the reader has to find the
                // opening further down and must not take the closing words for part of the letter.
                return utf8(crlf(QStringLiteral("Hello,\n\nthe codes changed since spring.\n\nOn Monday you "
                                                "wrote:\n")
                    + quotedWith(collapsed(text), QStringLiteral("> ")) + QStringLiteral("\n\nRegards\n")));
            }},
        {QStringLiteral("collapsed, no-break spaces, saved in windows-1252"),
            [cp1252](
                const QString &text) { return LetterSaver::Encode(noBreakSpaces(collapsed(text)), cp1252); }},
    };
    // Every letter meets every mangle, 5 times 13 rows. The text is composed once per letter, and
    // the row name joins both names, so a failure tells which pair broke.
    for (const auto &letter : letters()) {
        const QString text = ComposeText(letter.second);
        for (const auto &mangle : mangles)
            QTest::addRow("%s, %s", qPrintable(letter.first), qPrintable(mangle.first))
                << text << mangle.second;
    }
}

void TestLetterReader::mangled()
{
    QFETCH(QString, letter);
    QFETCH(Mangle, mangle);

    // The reading of the untouched letter is the yardstick, so this test shows only that mangling
    // changes nothing; whether a reading agrees with the facts is for roundTrip().
    const QStringList clean = read(utf8(letter));
    // Without this check a letter that fails to read both before and after mangling, with the same
    // message, would pass as equal.
    QVERIFY2(!clean.first().startsWith(QLatin1String("error")), qPrintable(clean.first()));
    const QByteArray bytes = mangle(letter);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(read(bytes), clean);
}

void TestLetterReader::workedExamples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("contains");

    // The entries are whole fields as fieldsOf writes them, and only these are checked, in no
    // particular order. The hardware key's codes are texts with blanks, and both columns have to
    // give the same one.
    QTest::newRow("full")
        << QStringLiteral("full.txt")
        << QStringList {QStringLiteral("form=0"), QStringLiteral("hardwareKey.listed=1"),
               QStringLiteral("hardwareKey.selector=80"),
               QStringLiteral("hardwareKey.long=1 No hardware key"),
               QStringLiteral("hardwareKey.short=1 No hardware key"),
               QStringLiteral("diskId.long=1 XXXXXXXXXXXXXXXX"), QStringLiteral("diskId.short=1 ABCDE"),
               QStringLiteral("macAddressCode.short=1 1234567"), QStringLiteral("hostName=WS-0417"),
               QStringLiteral("macAddress=XXXXXXXXXXXX"), QStringLiteral("addressesKnown=1"),
               QStringLiteral("ipv4=192.0.2.10"), QStringLiteral("ipv6=2001:db8::10"),
               QStringLiteral("osName=Windows 7 Professional"), QStringLiteral("osVersion=6.11"),
               QStringLiteral("architecture=64-bit"), QStringLiteral("applicationVersion=1.4.2.0"),
               QStringLiteral("product=Alpha Viewer | 4.1"), QStringLiteral("product=Beta Analyzer | 2.0")};
    // This table shows long codes only, so the short fields are "short=0 " with nothing after the
    // blank. That blank belongs to the field; without it the entry would not be found.
    QTest::newRow("short table")
        << QStringLiteral("short-table.txt")
        << QStringList {QStringLiteral("form=1"), QStringLiteral("hardwareKey.listed=0"),
               QStringLiteral("diskId.listed=1"), QStringLiteral("diskId.selector=4"),
               QStringLiteral("diskId.long=1 XXXXXXXXXXXXXXXX"), QStringLiteral("diskId.short=0 "),
               QStringLiteral("macAddressCode.listed=1"), QStringLiteral("macAddressCode.short=0 ")};
    // The single code is expected in the "single" field, while "long" stays 0.
    QTest::newRow("single code") << QStringLiteral("single-code.txt")
                                 << QStringList {QStringLiteral("form=2"),
                                        QStringLiteral("macAddressCode.listed=1"),
                                        QStringLiteral("macAddressCode.selector=10"),
                                        QStringLiteral("macAddressCode.long=0 "),
                                        QStringLiteral("macAddressCode.single=XXXXXXXXXXXXXXXX"),
                                        QStringLiteral("diskId.listed=0")};
}

void TestLetterReader::workedExamples()
{
    QFETCH(QString, file);
    QFETCH(QStringList, contains);

    const QString text = goldenLetter(file);
    QVERIFY2(!text.isEmpty(), qPrintable(file));
    const QStringList fields = read(utf8(text));
    // The search compares whole entries, not parts of them. If the file could not be read as a
    // letter, the list holds just the error text, and the message below prints it next to the
    // field that was looked for.
    for (const QString &field : contains)
        QVERIFY2(fields.contains(field),
            qPrintable(field + QStringLiteral(" not in: ") + fields.join(QStringLiteral("; "))));
}

void TestLetterReader::notALetter_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QString full = ComposeText(machine(QStringLiteral("full")));
    const QStringList lines = full.split(QLatin1Char('\n'));
    auto firstLines = [&lines](int count) { return utf8(lines.mid(0, count).join(QLatin1Char('\n'))); };

    QTest::newRow("empty") << QByteArray()
                           << QStringLiteral(
                                  "no line opens a letter: expected \"I'm sending you the locking codes for "
                                  "my machine:\", \"The locking codes for my machine:\" or \"The locking "
                                  "code for my machine (selector \u2026):\"; the text is empty");
    QTest::newRow("foreign text") << QByteArray("Dear all,\nplease find attached the report.\n")
                                  << QStringLiteral(
                                         "no line opens a letter: expected \"I'm sending you the locking "
                                         "codes for my machine:\", \"The locking codes for my machine:\" "
                                         "or \"The locking code for my machine (selector \u2026):\", found "
                                         "\"Dear all,\" at line 1");
    QTest::newRow("greeting alone") << firstLines(2)
                                    << QStringLiteral(
                                           "line 1: expected \"I'm sending you the locking codes for my "
                                           "machine:\" after it, found the end of the text");
    QTest::newRow("cut after the host name")
        << firstLines(5)
        << QStringLiteral("the text ends after line 5, \"Host name B\u00DCRO-PC\"; expected \"MAC  "
                          "address       \u2026\"");
    QTest::newRow("cut inside the table")
        << firstLines(12)
        << QStringLiteral("the text ends after line 12, \"Hardware key (80) KEYLONGCODE00001 BEEF\"; "
                          "expected \"Disk ID (4)        \u2026       \u2026\"");
    QTest::newRow("cut inside the products")
        << firstLines(26)
        << QStringLiteral("the text ends after line 26, \"Alpha Viewer 4.1\"; expected a product line or "
                          "\"Please send me the licenses for "
                          "the following product(s):\"");
    QString edited = full;
    edited.replace(QStringLiteral("Operating system version      "), QStringLiteral("OS version "));
    QTest::newRow("a line changed") << utf8(edited)
                                    << QStringLiteral(
                                           "line 18: expected \"Operating system version      \u2026\", "
                                           "found \"OS version 6.3 (19045)\"");
    QTest::newRow("table without rows")
        << QByteArray(
               "The locking codes for my machine:\n\nSelector           Long locking code      Short locking "
               "code\n------------------------------------------------------------\nThanks\n")
        << QStringLiteral(
               "line 5: expected \"Disk ID (4)        \u2026       \u2026\", \"MAC address (10)   \u2026    "
               "   \u2026\" or \"Hardware key (80)  \u2026       \u2026\", found \"Thanks\"");
    QTest::newRow("table rule missing")
        << QByteArray(
               "The locking codes for my machine:\n\nSelector           Long locking code      Short locking "
               "code\nDisk ID (4)        A       B\n")
        << QStringLiteral(
               "line 4: expected \"------------------------------------------------------------\", "
               "found \"Disk ID (4) A B\"");
    QTest::newRow("single code missing")
        << QByteArray("The locking code for my machine (selector 4):\n\n\n")
        << QStringLiteral("the text ends after line 1, \"The locking code for my machine "
                          "(selector 4):\"; expected the code");
    QTest::newRow("single code, unknown selector")
        << QByteArray("The locking code for my machine (selector 7):\n\nABC\n")
        << QStringLiteral(
               "line 1: expected \"The locking code for my machine (selector 80):\", selector 80, 4 or 10, "
               "found \"The locking code for my machine (selector 7):\"");
    QTest::newRow("configuration error")
        << QByteArray("Configuration error. Please check the KYR Tessra settings")
        << QStringLiteral("line 1: the letter holds no codes, only the configuration error text");
    QTest::newRow("binary")
        << QByteArray("\x00\x01\x02\xff\xfe\x00", 6)
        << QStringLiteral("no line opens a letter: expected \"I'm sending you the locking codes for "
                          "my machine:\", \"The locking codes for my machine:\" or \"The locking "
                          "code for my machine (selector \u2026):\", found \"\u00FF\u00FE\" at line 1");
    QByteArray huge = utf8(full);
    huge.append(QByteArray(16 * 1024 * 1024, ' '));
    QTest::newRow("larger than 16 MiB") << huge << QStringLiteral("the text is larger than 16777216 bytes");
}

void TestLetterReader::notALetter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    LetterReader::Letter letter;
    // Puts a value into the letter beforehand, so the last comparison shows that a failed Read
    // leaves a letter equal to a new one rather than old or half-read content.
    letter.hostName = QStringLiteral("left over");
    QString errorText;
    QVERIFY(!LetterReader::Read(bytes, letter, errorText));
    // The whole message is compared, so any change to the reader's wording or to the labels it
    // quotes has to be made in the rows as well.
    QCOMPARE(errorText, error);
    QCOMPARE(fieldsOf(letter), fieldsOf(LetterReader::Letter()));
}

void TestLetterReader::mended_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QByteArray>("bytes");

    const QString full = ComposeText(machine(QStringLiteral("full")));
    QString withNotes = ComposeText(machine(QStringLiteral("long short disk mac key")));
    withNotes.replace(QStringLiteral("1234567\n"),
        QStringLiteral("1234567 <- the new network card that we installed last week, see the ticket\n"));
    withNotes.replace(QStringLiteral("5C0FFEE\n"), QStringLiteral("5C0FFEE (unchanged)\n"));
    const QString longer = ComposeText(longLines());
    for (const int columns : {72, 76}) {
        QTest::addRow("wrapped at %d columns", columns) << longer << utf8(wrapped(longer, columns, false));
        QTest::addRow("format=flowed at %d columns, shown unjoined", columns)
            << longer << utf8(wrapped(longer, columns, true));
        QTest::addRow("wrapped at %d columns, quoted", columns)
            << longer << utf8(quotedWith(wrapped(longer, columns, false), QStringLiteral("> ")));
        QTest::addRow("a table with notes, wrapped at %d columns, then quoted", columns)
            << withNotes << utf8(quotedWith(wrapped(withNotes, columns, false), QStringLiteral("> ")));
    }
    QString text = full;
    QTest::newRow("typographic apostrophe")
        << full << utf8(text.replace(QStringLiteral("I'm"), QStringLiteral("I\u2019m")));
    text = full;
    text.replace(QStringLiteral("I'm"), QStringLiteral("I&#39;m"));
    text.replace(QStringLiteral("<PRODUCT NAME HERE>"), QStringLiteral("&lt;PRODUCT NAME HERE&gt;"));
    text.replace(QStringLiteral("Host name   "), QStringLiteral("Host&nbsp;name&#x20;&#160;"));
    text.replace(QStringLiteral("Café"), QStringLiteral("Caf&eacute;"));
    QTest::newRow("HTML character references") << full << utf8(text);
    text = full;
    text.replace(QStringLiteral("Host name"), QStringLiteral("Host\u200B name"));
    text.replace(QStringLiteral("Disk ID"), QStringLiteral("Disk\u2060 ID"));
    text.replace(QStringLiteral("7QK2M9XR"), QStringLiteral("7QK2\u200BM9XR"));
    QTest::newRow("zero-width spaces and word joiners") << full << utf8(text);
    QTest::newRow("byte-order marks inside the text")
        << full
        << utf8(QStringLiteral("Forwarded:\n\uFEFF")
               + QString(full).replace(QStringLiteral("\nDisk"), QStringLiteral("\n\uFEFFDisk")));
    // An empty value's line ends in blanks, which format=flowed takes for a soft break.
    ReportFacts facts = machine(QStringLiteral("full"));
    facts.hostName.clear();
    facts.ipv4.clear();
    const QString emptyValues = ComposeText(facts);
    text = emptyValues;
    text.replace(QStringLiteral("Host name          \n"), QStringLiteral("Host name          "));
    text.replace(QStringLiteral("IPv4 address       \n"), QStringLiteral("IPv4 address       "));
    QTest::newRow("format=flowed joined empty values with the next line") << emptyValues << utf8(text);
    facts = machine(QStringLiteral("full"));
    facts.diskId = {QString(), QString(), QString(), false};
    const QString noDisk = ComposeText(facts);
    text = noDisk;
    QVERIFY(text.contains(QStringLiteral("Disk ID ()               \n")));
    QTest::newRow("format=flowed joined the empty disk row with the MAC row")
        << noDisk
        << utf8(text.replace(
               QStringLiteral("Disk ID ()               \n"), QStringLiteral("Disk ID ()               ")));
    text = noDisk;
    QTest::newRow("quoted-printable blank left at the end of the empty disk row")
        << noDisk
        << utf8(text.replace(QStringLiteral("Disk ID ()               \n"),
               QStringLiteral("Disk ID ()              =20\n")));
    facts = machine(QStringLiteral("long short disk mac"));
    facts.diskId = {QStringLiteral("4"), QString(), QString(), false};
    const QString emptyTableRow = ComposeText(facts);
    text = emptyTableRow;
    QTest::newRow("format=flowed joined an empty table row with the next")
        << emptyTableRow
        << utf8(text.replace(
               QStringLiteral("Disk ID (4)               \n"), QStringLiteral("Disk ID (4)               ")));
}

// What a mail program or a ticket form did to a letter reads as the letter.
void TestLetterReader::mended()
{
    QFETCH(QString, letter);
    QFETCH(QByteArray, bytes);

    const QStringList clean = read(utf8(letter));
    QVERIFY2(!clean.first().startsWith(QLatin1String("error")), qPrintable(clean.first()));
    QVERIFY(bytes != utf8(letter));
    QCOMPARE(read(bytes), clean);
}

void TestLetterReader::causes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QString full = ComposeText(machine(QStringLiteral("full")));
    QTest::newRow("base64 of a mail part")
        << utf8(full).toBase64().insert(76, '\n').insert(153, '\n')
        << QStringLiteral(
               "no line opens a letter: expected \"I'm sending you the locking codes for my machine:\", "
               "\"The locking codes for my machine:\" or \"The locking code for my machine (selector "
               "\u2026):\", found \"VG8gc3VwcG9ydCwKCkknbSBzZW5kaW5nIHlvdSB0aGUgbG9ja2luZyBjb2Rl\u2026\" at "
               "line 1; the text looks like base64: give the whole mail file");
    QString text = full;
    text.replace(QStringLiteral("BÜRO-PC"), QStringLiteral("B=C3=9CRO-PC"));
    text.replace(QStringLiteral("Café Suite"), QStringLiteral("Caf=C3=A9 Suite"));
    QTest::newRow("quoted-printable, cut")
        << utf8(text.left(text.indexOf(QStringLiteral("Operating system name"))))
        << QStringLiteral(
               "the text ends after line 14, \"MAC address (10) H3JD8V6P0Q2RS5TC 1234567\"; expected "
               "\"Operating system name         \u2026\"; the text looks like quoted-printable: give "
               "the whole mail file");
    text = full;
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>\n"));
    text.prepend(QStringLiteral("<div dir=\"ltr\">"));
    QTest::newRow("an HTML part")
        << utf8(text)
        << QStringLiteral(
               "no line opens a letter: expected \"I'm sending you the locking codes for my machine:\", "
               "\"The locking codes for my machine:\" or \"The locking code for my machine (selector "
               "\u2026):\", found \"<div dir=\"ltr\">To support,<br>\" at line 1; the text looks like "
               "HTML: give the whole mail file");
    text = full;
    text.replace(QStringLiteral("I'm"), QStringLiteral("I\u2032m"));
    QTest::newRow("a prime for the apostrophe")
        << utf8(text)
        << QStringLiteral(
               "line 1: expected \"I'm sending you the locking codes for my machine:\" after it, found "
               "\"I\u2032m sending you the locking codes for my machine:\" at line 3; its character 2 is "
               "U+2032 where the letter has \"'\"");
    text = full;
    text.replace(QStringLiteral("Host name"), QStringLiteral("\u041Dost name"));
    QTest::newRow("a Cyrillic letter in a label")
        << utf8(text)
        << QStringLiteral(
               "line 5: expected \"Host name          \u2026\", found \"\u041Dost name B\u00DCRO-PC\"; "
               "its character 1 is U+041D where the letter has \"H\"");
}

// A letter that cannot be read: the message shows the line found, cleaned, and names the likely cause.
void TestLetterReader::causes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    LetterReader::Letter letter;
    QString errorText;
    QVERIFY(!LetterReader::Read(bytes, letter, errorText));
    QVERIFY2(errorText == error, qPrintable(errorText));
}

void TestLetterReader::notes_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("field");

    QTest::newRow("full, after the MAC short code") << "full"
                                                    << "MAC address (10)"
                                                    << "<- new network card"
                                                    << "macAddressCode";
    QTest::newRow("full, after a stand-in") << "full"
                                            << "Hardware key (80)"
                                            << "(the key is at the office)"
                                            << "hardwareKey";
    QTest::newRow("table, collapsed blanks") << "long short disk mac collapsed"
                                             << "Disk ID (4)"
                                             << "new disk since May"
                                             << "diskId";
    QTest::newRow("single code") << "short mac"
                                 << "1234567"
                                 << "<- is this right?"
                                 << "macAddressCode";
}

// A note typed after a code is no part of it.
void TestLetterReader::notes()
{
    QFETCH(QString, settings);
    QFETCH(QString, row);
    QFETCH(QString, note);
    QFETCH(QString, field);

    const bool noKey = row.startsWith(QLatin1String("Hardware"));
    const ReportFacts facts = noKey ? withoutKey(settings) : machine(settings);
    QString letter = ComposeText(facts);
    QStringList lines = letter.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.startsWith(row))
            line += QLatin1Char(' ') + note;
    letter = lines.join(QLatin1Char('\n'));
    if (settings.contains(QLatin1String("collapsed")))
        letter = collapsed(letter);
    LetterReader::Letter read;
    QString error;
    QVERIFY2(LetterReader::Read(utf8(letter), read, error), qPrintable(error));
    QStringList fields = fieldsOf(read);
    const LetterReader::Item &item = field == QLatin1String("hardwareKey") ? read.hardwareKey
        : field == QLatin1String("diskId")                                 ? read.diskId
                                                                           : read.macAddressCode;
    QCOMPARE(item.note, note);
    QCOMPARE(fields, expectedReading(facts));
}

// Two letters in one text, the second quoted in a reply: each read, in order, with its opening line.
void TestLetterReader::severalLetters()
{
    const QString first = ComposeText(machine(QStringLiteral("long short disk mac key")));
    const QString second = ComposeText(withoutKey(QStringLiteral("full")));
    const QString cut = second.left(second.indexOf(QStringLiteral("Disk ID")));
    const QString text = first + QStringLiteral("\nThanks!\n\nOn Monday you wrote:\n")
        + quotedWith(cut, QStringLiteral("> ")) + QStringLiteral("\n\n")
        + quotedWith(second, QStringLiteral("> "));
    LetterReader::Reading reading;
    QString error;
    QVERIFY2(LetterReader::ReadAll(utf8(text), reading, error), qPrintable(error));
    QCOMPARE(reading.letters.size(), 2);
    QCOMPARE(reading.letters.at(0).line, 1);
    QCOMPARE(
        fieldsOf(reading.letters.at(0)), expectedReading(machine(QStringLiteral("long short disk mac key"))));
    QCOMPARE(fieldsOf(reading.letters.at(1)), expectedReading(withoutKey(QStringLiteral("full"))));
    const int secondOpening
        = text.left(text.lastIndexOf(QStringLiteral("I'm sending"))).count(QLatin1Char('\n')) + 1;
    QCOMPARE(reading.letters.at(1).line, secondOpening);
    QCOMPARE(reading.refused.size(), 1);
    QVERIFY2(reading.refused.first().contains(QLatin1String("expected \"Disk ID (4)")),
        qPrintable(reading.refused.first()));

    // Read takes the first letter only, as before.
    LetterReader::Letter letter;
    QVERIFY(LetterReader::Read(utf8(text), letter, error));
    QCOMPARE(fieldsOf(letter), fieldsOf(reading.letters.first()));
}

void TestLetterReader::quotingOnlyAsDeepAsTheOpening()
{
    // An unquoted letter keeps a product that begins with ">"; a quoted one loses only its quoting.
    ReportFacts facts = machine(QStringLiteral("full"));
    facts.products = {{QStringLiteral("> Gamma"), QStringLiteral("1.0")}};
    const QString letter = ComposeText(facts);
    LetterReader::Letter read;
    QString error;
    QVERIFY2(LetterReader::Read(utf8(letter), read, error), qPrintable(error));
    QCOMPARE(read.products.lines(), QStringList {QStringLiteral("> Gamma 1.0")});
    QVERIFY2(
        LetterReader::Read(utf8(quotedWith(letter, QStringLiteral(">> "))), read, error), qPrintable(error));
    QCOMPARE(read.products.lines(), QStringList {QStringLiteral("> Gamma 1.0")});
}

void TestLetterReader::controlsBecomeBlanks()
{
    // A crafted letter cannot put a terminal's controls into a reading or an error.
    QString letter = ComposeText(machine(QStringLiteral("full")));
    letter.replace(QStringLiteral("BÜRO-PC"), QStringLiteral("WS\x1b]0;owned\x07\u2028-0417"));
    LetterReader::Letter read;
    QString error;
    QVERIFY2(LetterReader::Read(utf8(letter), read, error), qPrintable(error));
    QCOMPARE(read.hostName, QStringLiteral("WS ]0;owned -0417"));

    letter.replace(QStringLiteral("Operating system name "),
        QStringLiteral("\x1b[2J") + QChar(0x9B) + QStringLiteral("2J"));
    QVERIFY(!LetterReader::Read(utf8(letter), read, error));
    QCOMPARE(error,
        QStringLiteral(
            "line 17: expected \"Operating system name         \u2026\", found \"[2J 2J Windows 10 Pro\""));
}

void TestLetterReader::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("localeCodec"); // empty: the tests' UTF-8

    const QString text = QStringLiteral("Café – 5 €\r\n");
    const QByteArray cp1252("Caf\xE9 \x96 5 \x80\r\n");
    QTest::newRow("UTF-8") << utf8(text) << text << QByteArray();
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + utf8(text) << text << QByteArray();
    QTest::newRow("windows-1252") << cp1252 << text << QByteArray();
    QTest::newRow("UTF-16 LE") << encoded("UTF-16LE", "\xFF\xFE", text) << text << QByteArray();
    QTest::newRow("UTF-16 BE") << encoded("UTF-16BE", "\xFE\xFF", text) << text << QByteArray();
    QTest::newRow("UTF-16 without byte-order mark is not taken for UTF-16")
        << QByteArray("A\0B\0", 4) << QString::fromLatin1("A\0B\0", 4) << QByteArray();
    // Latin-1's C1 controls are Windows-1252's letters: a Windows letter keeps its dash and euro.
    QTest::newRow("windows-1252 in a Latin-1 locale") << cp1252 << text << QByteArray("ISO-8859-1");
    QTest::newRow("ISO-8859-15 in its own locale")
        << QByteArray("Caf\xE9 5 \xA4\r\n") << QStringLiteral("Café 5 €\r\n") << QByteArray("ISO-8859-15");
}

void TestLetterReader::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, localeCodec);

    QTextCodec *const saved = QTextCodec::codecForLocale();
    if (!localeCodec.isEmpty()) {
        QVERIFY(QTextCodec::codecForName(localeCodec));
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(localeCodec));
    }
    const QString decoded = LetterReader::Decode(bytes);
    QTextCodec::setCodecForLocale(saved);
    QCOMPARE(decoded, text);
}

void TestLetterReader::simplified_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("simplified");

    QTest::newRow("runs and ends") << QStringLiteral("  No hardware   key ")
                                   << QStringLiteral("No hardware key");
    // Two no-break spaces, a blank and a tab form one mixed run and become one plain blank.
    QTest::newRow("no-break spaces and tabs")
        << QStringLiteral("N/A\u00A0\u00A0 \t5") << QStringLiteral("N/A 5");
    // The thin space U+2009 has to survive. QString::simplified() would turn it into a plain
    // blank, so it cannot stand in for LetterReader::Simplified.
    QTest::newRow("other characters kept")
        << QStringLiteral("Büro\u2009PC") << QStringLiteral("Büro\u2009PC");
    QTest::newRow("blanks only") << QStringLiteral(" \u00A0 ") << QString();
}

void TestLetterReader::simplified()
{
    QFETCH(QString, text);
    QFETCH(QString, simplified);

    QCOMPARE(LetterReader::Simplified(text), simplified);
}

void TestLetterReader::versionWithoutBuild_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("withoutBuild");

    QTest::newRow("build number") << QStringLiteral("6.3 (19045)") << QStringLiteral("6.3");
    QTest::newRow("none") << QStringLiteral("6.11") << QStringLiteral("6.11");
    QTest::newRow("service pack") << QStringLiteral("6.12") << QStringLiteral("6.12");
    // With nothing in front of the parenthesis the text is kept whole, since removing it would
    // leave no version at all.
    QTest::newRow("parenthesis alone") << QStringLiteral("(19045)") << QStringLiteral("(19045)");
    // The blanks before the parenthesis and the one after it go too, so the result equals that of
    // the first row.
    QTest::newRow("collapsed blanks") << QStringLiteral("6.3   (19045) ") << QStringLiteral("6.3");
}

void TestLetterReader::versionWithoutBuild()
{
    QFETCH(QString, version);
    QFETCH(QString, withoutBuild);

    QCOMPARE(LetterReader::VersionWithoutBuild(version), withoutBuild);
}

void TestLetterReader::splitProductLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");

    QTest::newRow("simple") << QStringLiteral("Alpha Viewer 4.1") << QStringLiteral("Alpha Viewer")
                            << QStringLiteral("4.1");
    // The version begins at "2.0", the word that starts with a digit, and takes in the rest of the
    // line; splitting at the last blank would give "SP1" alone.
    QTest::newRow("version with blanks") << QStringLiteral("Beta Analyzer 2.0 SP1")
                                         << QStringLiteral("Beta Analyzer") << QStringLiteral("2.0 SP1");
    // A digit at the very start belongs to the name, as a product cannot be without one. The
    // version is therefore "7" and not the whole line.
    QTest::newRow("name begins with a digit")
        << QStringLiteral("3D Studio 7") << QStringLiteral("3D Studio") << QStringLiteral("7");
    // Where no word starts with a digit, the last word is taken as the version.
    QTest::newRow("version without digits")
        << QStringLiteral("Gamma Tools beta") << QStringLiteral("Gamma Tools") << QStringLiteral("beta");
    // A single word is all name, and the version stays empty.
    QTest::newRow("one word") << QStringLiteral("Delta") << QStringLiteral("Delta") << QString();
}

void TestLetterReader::splitProductLine()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, version);

    const InstalledProduct product = LetterReader::SplitProductLine(line);
    QCOMPARE(product.name, name);
    QCOMPARE(product.version, version);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The include
// after it brings in the meta-object code for the class, which is needed because Q_OBJECT stands
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLetterReader)
#include "tst_letterreader.moc"
