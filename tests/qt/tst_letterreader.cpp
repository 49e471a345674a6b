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
Q_DECLARE_METATYPE(Mangle)
Q_DECLARE_METATYPE(ReportFacts)

namespace {

// Settings from words: full, long, short, disk, mac, key.
ReportSettings settingsOf(const QString &words)
{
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
    facts.settings = settingsOf(settings);
    facts.scope = ReportFacts::Scope::Machine;
    facts.hostName = QStringLiteral("BÜRO-PC");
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
    facts.Normalise();
    return facts;
}

// The worked example's machine: no hardware key, so its codes are the texts that hold blanks.
ReportFacts withoutKey(const QString &settings)
{
    ReportFacts facts = machine(settings);
    facts.hardwareKey = {
        QStringLiteral("80"), QStringLiteral("No hardware key "), QStringLiteral("No hardware key"), false};
    return facts;
}

// What the reader should give for the letter composed from facts, field by field.
QStringList expectedReading(const ReportFacts &facts)
{
    const ReportSettings &s = facts.settings;
    QStringList fields;
    auto simple = [](const QString &text) { return LetterReader::Simplified(text); };
    const int items = int(s.diskId) + int(s.macAddress) + int(s.idKey);
    const bool single = !s.fullMode && items == 1 && !(s.longLockingCodes && s.shortLockingCodes);
    fields << QStringLiteral("form=%1").arg(s.fullMode ? 0 : single ? 2 : 1);
    auto item = [&](const char *name, const LockingCodeFacts &codes, bool selected) {
        const bool listed = s.fullMode || selected;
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
    item("hardwareKey", facts.hardwareKey, s.idKey);
    item("diskId", facts.diskId, s.diskId);
    item("macAddressCode", facts.macAddressCode, s.macAddress);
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
    if (full) {
        for (const InstalledProduct &product : facts.products)
            fields << QStringLiteral("product=%1 | %2").arg(simple(product.name), simple(product.version));
    }
    return fields;
}

// The reading in the same shape.
QStringList fieldsOf(const LetterReader::Letter &letter)
{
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
    if (!LetterReader::Read(bytes, letter, error))
        return {QStringLiteral("error: ") + error};
    return fieldsOf(letter);
}

// The letters the mangling rows work on.
QVector<QPair<QString, ReportFacts>> letters()
{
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
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = edit(line);
    return lines.join(QLatin1Char('\n'));
}

QString withoutLineEndBlanks(const QString &text)
{
    return eachLine(text, [](const QString &line) {
        QString result = line;
        while (result.endsWith(QLatin1Char(' ')))
            result.chop(1);
        return result;
    });
}

// As HTML compose sends it: runs of blanks one blank, none at a line's end.
QString collapsed(const QString &text)
{
    QString result = text;
    result.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
    return withoutLineEndBlanks(result);
}

// As HTML compose keeps blanks: every second blank of a run a no-break space.
QString noBreakSpaces(const QString &text)
{
    QString result = text;
    for (int i = 1; i < result.size(); ++i) {
        if (result.at(i) == QLatin1Char(' ') && result.at(i - 1) == QLatin1Char(' '))
            result[i] = QChar(0xA0);
    }
    return result;
}

QString quotedWith(const QString &text, const QString &marker)
{
    return eachLine(text, [&marker](const QString &line) { return marker + line; });
}

QString crlf(const QString &text)
{
    QString result = text;
    return result.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QByteArray encoded(const char *codecName, const QByteArray &byteOrderMark, const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    if (!codec)
        return QByteArray();
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return byteOrderMark + codec->fromUnicode(text.constData(), text.size(), &state);
}

const QString FullLetterFile = QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/letters/full.txt");

QString goldenLetter(const QString &name)
{
    QFile file(QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/letters/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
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
    facts.addressesKnown = false;
    facts.ipv4.clear();
    facts.ipv6.clear();
    facts.productsError = true;
    facts.products.clear();
    QTest::newRow("full, addresses unknown, products file unreadable") << facts;
    facts = machine(QStringLiteral("full"));
    facts.products.clear();
    facts.diskId = {QString(), QString(), QString(), false};
    QTest::newRow("full, no products, disk ID selection failed") << facts;
    facts = machine(QStringLiteral("full"));
    facts.macAddressCode = {
        QStringLiteral("10"), QStringLiteral("Invalid: error 21"), QStringLiteral("Invalid: error 7"), true};
    facts.hostName.clear();
    facts.osVersion = QStringLiteral("Unknown");
    QTest::newRow("full, codes the component refused, empty host name") << facts;
    QTest::newRow("table, every item, both kinds") << machine(QStringLiteral("long short disk mac key"));
    QTest::newRow("table, long codes only") << machine(QStringLiteral("long disk mac"));
    QTest::newRow("table, short codes only, no hardware key") << withoutKey(QStringLiteral("short disk key"));
    QTest::newRow("table, one item, both kinds") << machine(QStringLiteral("long short mac"));
    QTest::newRow("table, hardware key alone, long") << withoutKey(QStringLiteral("long key mac"));
    QTest::newRow("single code, MAC address, long") << machine(QStringLiteral("long mac"));
    QTest::newRow("single code, disk ID, short") << machine(QStringLiteral("short disk"));
    QTest::newRow("single code, no hardware key, long") << withoutKey(QStringLiteral("long key"));
}

void TestLetterReader::roundTrip()
{
    QFETCH(ReportFacts, facts);

    const QString letter = ComposeText(facts);
    QCOMPARE(read(utf8(letter)), expectedReading(facts));
}

void TestLetterReader::mangled_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<Mangle>("mangle");

    QTextCodec *cp1252 = QTextCodec::codecForName("windows-1252");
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
                return utf8(withoutLineEndBlanks(quotedWith(text, QStringLiteral("> "))));
            }},
        {QStringLiteral("mail reply: quoted, collapsed, CR LF, between other text"),
            [](const QString &text) {
                return utf8(crlf(QStringLiteral("Hello,\n\nthe codes changed since spring.\n\nOn Monday you "
                                                "wrote:\n")
                    + quotedWith(collapsed(text), QStringLiteral("> ")) + QStringLiteral("\n\nRegards\n")));
            }},
        {QStringLiteral("collapsed, no-break spaces, saved in windows-1252"),
            [cp1252](
                const QString &text) { return LetterSaver::Encode(noBreakSpaces(collapsed(text)), cp1252); }},
    };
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

    const QStringList clean = read(utf8(letter));
    QVERIFY2(!clean.first().startsWith(QLatin1String("error")), qPrintable(clean.first()));
    const QByteArray bytes = mangle(letter);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(read(bytes), clean);
}

void TestLetterReader::workedExamples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("contains");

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
    QTest::newRow("short table")
        << QStringLiteral("short-table.txt")
        << QStringList {QStringLiteral("form=1"), QStringLiteral("hardwareKey.listed=0"),
               QStringLiteral("diskId.listed=1"), QStringLiteral("diskId.selector=4"),
               QStringLiteral("diskId.long=1 XXXXXXXXXXXXXXXX"), QStringLiteral("diskId.short=0 "),
               QStringLiteral("macAddressCode.listed=1"), QStringLiteral("macAddressCode.short=0 ")};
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
                                  "code for my machine (selector \u2026):\"");
    QTest::newRow("foreign text") << QByteArray("Dear all,\nplease find attached the report.\n")
                                  << QStringLiteral(
                                         "no line opens a letter: expected \"I'm sending you the locking "
                                         "codes for my machine:\", \"The locking codes for my machine:\" "
                                         "or \"The locking code for my machine (selector \u2026):\"");
    QTest::newRow("greeting alone") << firstLines(2)
                                    << QStringLiteral(
                                           "line 1: expected \"I'm sending you the locking codes for my "
                                           "machine:\" after it");
    QTest::newRow("cut after the host name") << firstLines(
        5) << QStringLiteral("the text ends after line 5; expected \"MAC  address       \u2026\"");
    QTest::newRow("cut inside the table")
        << firstLines(12)
        << QStringLiteral("the text ends after line 12; expected \"Disk ID (4)        "
                          "\u2026       \u2026\"");
    QTest::newRow("cut inside the products")
        << firstLines(26)
        << QStringLiteral(
               "the text ends after line 26; expected a product line or \"Please send me the licenses for "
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
    QTest::newRow("single code missing") << QByteArray("The locking code for my machine (selector 4):\n\n\n")
                                         << QStringLiteral("the text ends after line 3; expected the code");
    QTest::newRow("single code, unknown selector")
        << QByteArray("The locking code for my machine (selector 7):\n\nABC\n")
        << QStringLiteral(
               "line 1: expected \"The locking code for my machine (selector 80):\", selector 80, 4 or 10");
    QTest::newRow("configuration error")
        << QByteArray("Configuration error. Please check the KYR Tessra settings")
        << QStringLiteral("line 1: the letter holds no codes, only the configuration error text");
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe\x00", 6)
                            << QStringLiteral(
                                   "no line opens a letter: expected \"I'm sending you the locking codes for "
                                   "my machine:\", \"The locking codes for my machine:\" or \"The locking "
                                   "code for my machine (selector \u2026):\"");
    QByteArray huge = utf8(full);
    huge.append(QByteArray(16 * 1024 * 1024, ' '));
    QTest::newRow("larger than 16 MiB") << huge << QStringLiteral("the text is larger than 16777216 bytes");
}

void TestLetterReader::notALetter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    LetterReader::Letter letter;
    letter.hostName = QStringLiteral("left over");
    QString errorText;
    QVERIFY(!LetterReader::Read(bytes, letter, errorText));
    QCOMPARE(errorText, error);
    QCOMPARE(fieldsOf(letter), fieldsOf(LetterReader::Letter()));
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
    QTest::newRow("no-break spaces and tabs")
        << QStringLiteral("N/A\u00A0\u00A0 \t5") << QStringLiteral("N/A 5");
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
    QTest::newRow("parenthesis alone") << QStringLiteral("(19045)") << QStringLiteral("(19045)");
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
    QTest::newRow("version with blanks") << QStringLiteral("Beta Analyzer 2.0 SP1")
                                         << QStringLiteral("Beta Analyzer") << QStringLiteral("2.0 SP1");
    QTest::newRow("name begins with a digit")
        << QStringLiteral("3D Studio 7") << QStringLiteral("3D Studio") << QStringLiteral("7");
    QTest::newRow("version without digits")
        << QStringLiteral("Gamma Tools beta") << QStringLiteral("Gamma Tools") << QStringLiteral("beta");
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

QTEST_GUILESS_MAIN(TestLetterReader)
#include "tst_letterreader.moc"
