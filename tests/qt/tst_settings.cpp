// The settings loaders: the string-table defaults, the settings file's location and its parser.
#include "core/reportsettings.h"
#include "resource.h"
#include "testplatform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>

namespace {

// The settings as one comparable line: the flags that are on, in field order, then the recipient.
QString describe(const ReportSettings &s)
{
    QStringList on;
    // clang-format off
    if (s.fullMode)          on << QStringLiteral("fullMode");
    if (s.longLockingCodes)  on << QStringLiteral("longLockingCodes");
    if (s.shortLockingCodes) on << QStringLiteral("shortLockingCodes");
    if (s.diskId)            on << QStringLiteral("diskId");
    if (s.macAddress)        on << QStringLiteral("macAddress");
    if (s.idKey)             on << QStringLiteral("idKey");
    if (s.sendMail)          on << QStringLiteral("sendMail");
    // clang-format on
    return on.join(QLatin1Char(' ')) + QStringLiteral(" | ") + s.mailTo;
}

QString state(const char *flagsOn, const QString &mailTo)
{
    return QString::fromLatin1(flagsOn) + QStringLiteral(" | ") + mailTo;
}

// The recipient most tests start from. Enter, below, is the placeholder that both a
// default-constructed ReportSettings and the file parser put in place of a recipient.
const QString Support = QStringLiteral("support@example.com");
const QString Enter = QStringLiteral("<enter email address here>");
// The flags shippedDefaults() turns on, spelled as describe() prints them; the two have to be
// changed together.
const char *const Shipped = "fullMode longLockingCodes macAddress";

// The settings as the shipped string table leaves them.
ReportSettings shippedDefaults(const QString &mailTo = Support)
{
    // The four flags not set here rely on ReportSettings starting them as false, which the "all
    // missing" row of loadDefaults_data() checks.
    ReportSettings settings;
    settings.fullMode = true;
    settings.longLockingCodes = true;
    settings.macAddress = true;
    settings.mailTo = mailTo;
    return settings;
}

// Encodes without a byte-order mark; callers put the mark in front. For U+00F6 the little-endian
// bytes are F6 00 and the big-endian ones 00 F6.
QByteArray utf16(const QString &text, QSysInfo::Endian order)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        // The empty QByteArray in front makes each + append a byte. Without it low + high would be
        // an integer addition.
        bytes += order == QSysInfo::LittleEndian ? QByteArray() + low + high : QByteArray() + high + low;
    }
    return bytes;
}

// Like utf16(), adds no byte-order mark. toUcs4() joins surrogate pairs first, so each code point
// becomes one unit of four bytes.
QByteArray utf32(const QString &text, QSysInfo::Endian order)
{
    QByteArray bytes;
    for (const uint c : text.toUcs4()) {
        QByteArray unit;
        // Takes the highest byte first, which is big-endian order: U+00F6 gives 00 00 00 F6. The
        // little-endian case reverses the finished unit to F6 00 00 00.
        for (int shift = 24; shift >= 0; shift -= 8)
            unit += char((c >> shift) & 0xFF);
        if (order == QSysInfo::LittleEndian)
            std::reverse(unit.begin(), unit.end());
        bytes += unit;
    }
    return bytes;
}

// Takes content by value because QBuffer needs a QByteArray it may modify and that outlives it. A
// failed QVERIFY leaves just this helper: the test is marked as failed, but the caller goes on
// with settings unchanged.
void parse(ReportSettings &settings, QByteArray content)
{
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QTextStream stream(&buffer);
    Settings::ParseSettings(settings, stream);
}

} // namespace

// Qt Test runs the slots in the order declared; where a slot has a _data function, that runs first
// and the slot then runs once per row. No settings pass from one slot to the next. The locale
// codec is shared by the whole process, so the slot that changes it has to put it back.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void parseSettings_data();
    void parseSettings();
    void parseSettingsInLocaleCodePage();

    void loadDefaults_data();
    void loadDefaults();
    void loadDefaultsOrder();
    void resourceStrings_data();
    void resourceStrings();

    void settingsFilePath_data();
    void settingsFilePath();
    void settingsFilePathOfThisExecutable();

    void readSettingsFile();
    void readSettingsFileThatCannotBeOpened_data();
    void readSettingsFileThatCannotBeOpened();
    void readSettingsFileThroughLink();

    void shippedSettingsFileChangesNothing_data();
    void shippedSettingsFileChangesNothing();
};

// Each row starts from the shipped flags and the given recipient. Together they pin the parser's
// rules: a line counts once it holds '=', blanks and tabs are dropped wherever they stand, keys
// are case-sensitive, a flag is on for exactly "1", text after a second '=' is ignored, and a
// later line overrides an earlier one.
void TestSettings::parseSettings_data()
{
    QTest::addColumn<QString>("initialMailTo");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    const QString jorg = QStringLiteral("j\u00f6rg@example.com");
    const QString bomText = QStringLiteral("FULLMODE=0\nMAILTO=") + jorg + QStringLiteral("\n");

    // clang-format off
    QTest::newRow("empty file") << Support << QByteArray() << state(Shipped, Support);
    QTest::newRow("no '=' anywhere") << Support << QByteArray("FULLMODE 0\n# comment\n\n") << state(Shipped, Support);
    QTest::newRow("blanks around '='") << Support << QByteArray("FULLMODE = 0\n") << state("longLockingCodes macAddress", Support);
    // Blanks are removed inside the key as well, so "FULL MODE" is read as FULLMODE and turns the
    // flag off.
    QTest::newRow("blank inside key") << Support << QByteArray("FULL MODE=0\n") << state("longLockingCodes macAddress", Support);
    QTest::newRow("tabs everywhere") << Support << QByteArray("\tDISK\t_ID\t=\t1\t\n") << state("fullMode longLockingCodes diskId macAddress", Support);
    QTest::newRow("lower-case key") << Support << QByteArray("fullmode=0\n") << state(Shipped, Support);
    // Near misses of FULLMODE and MAILTO: unknown keys are ignored without an error, so both
    // fields keep their values.
    QTest::newRow("misspelt key") << Support << QByteArray("FULL_MODE=0\nMAIL_TO=x@example.org\n") << state(Shipped, Support);
    QTest::newRow("every flag on") << Support
        << QByteArray("FULLMODE=1\nLONG_LOCKINGCODES=1\nSHORT_LOCKINGCODES=1\nDISK_ID=1\nMAC_ADDRESS=1\nIDKEY=1\nSEND_MAIL=1\n")
        << state("fullMode longLockingCodes shortLockingCodes diskId macAddress idKey sendMail", Support);
    QTest::newRow("every flag off") << Support
        << QByteArray("FULLMODE=0\nLONG_LOCKINGCODES=0\nSHORT_LOCKINGCODES=0\nDISK_ID=0\nMAC_ADDRESS=0\nIDKEY=0\nSEND_MAIL=0\n")
        << state("", Support);
    // This row and the next four show that any value but "1" turns a flag off, even "true" or
    // "01". The string table is read by a different rule, see loadDefaults_data().
    QTest::newRow("value true") << Support << QByteArray("FULLMODE=true\n") << state("longLockingCodes macAddress", Support);
    QTest::newRow("value yes") << Support << QByteArray("FULLMODE=yes\n") << state("longLockingCodes macAddress", Support);
    QTest::newRow("value 01") << Support << QByteArray("FULLMODE=01\n") << state("longLockingCodes macAddress", Support);
    QTest::newRow("value 2") << Support << QByteArray("FULLMODE=2\n") << state("longLockingCodes macAddress", Support);
    QTest::newRow("empty value") << Support << QByteArray("FULLMODE=\n") << state("longLockingCodes macAddress", Support);
    QTest::newRow("value 1 with blanks") << Support << QByteArray("IDKEY =  1 \n") << state("fullMode longLockingCodes macAddress idKey", Support);
    // The first line turns the flag off, so its return shows that "1=0" was taken as "1" and not
    // rejected or read as 0.
    QTest::newRow("second '=' dropped") << Support << QByteArray("FULLMODE=0\nFULLMODE=1=0\n") << state(Shipped, Support);
    QTest::newRow("last occurrence wins") << Support << QByteArray("SEND_MAIL=1\nSEND_MAIL=0\n") << state(Shipped, Support);
    QTest::newRow("last occurrence wins, on") << Support << QByteArray("DISK_ID=0\nDISK_ID=1\n") << state("fullMode longLockingCodes diskId macAddress", Support);
    QTest::newRow("MAILTO") << Support << QByteArray("MAILTO=help@example.org\n") << state(Shipped, "help@example.org");
    QTest::newRow("MAILTO lower case") << Support << QByteArray("mailto=help@example.org\n") << state(Shipped, Support);
    // An empty recipient is replaced by the placeholder. The next row gives the same because its
    // blanks and tab are removed before the check for emptiness.
    QTest::newRow("MAILTO empty") << Support << QByteArray("MAILTO=\n") << state(Shipped, Enter);
    QTest::newRow("MAILTO blanks only") << Support << QByteArray("MAILTO= \t \n") << state(Shipped, Enter);
    // Blanks inside the address go too, so "help desk@" becomes "helpdesk@"; a recipient taken
    // from the string table keeps its blanks.
    QTest::newRow("MAILTO blanks inside") << Support << QByteArray("MAILTO = help desk@example.org\n") << state(Shipped, "helpdesk@example.org");
    QTest::newRow("MAILTO second '='") << Support << QByteArray("MAILTO=a@example.org=b\n") << state(Shipped, "a@example.org");
    QTest::newRow("MAILTO last wins") << Support << QByteArray("MAILTO=a@example.org\nMAILTO=b@example.org\n") << state(Shipped, "b@example.org");
    // Percent signs and angle brackets must come through unchanged, without being treated as place
    // markers or markup.
    QTest::newRow("MAILTO value kept as written") << Support << QByteArray("MAILTO=%1%2<x>\n") << state(Shipped, "%1%2<x>");
    // With an empty recipient to start from, any line holding '=' brings in the placeholder,
    // whatever its key. DISK_ID is already off, so the placeholder is the one visible change.
    QTest::newRow("empty 1006, other key") << QString() << QByteArray("DISK_ID=0\n") << state(Shipped, Enter);
    QTest::newRow("empty 1006, unknown key") << QString() << QByteArray("WHATEVER=\n") << state(Shipped, Enter);
    // The lone '=' has neither key nor value and still counts as a parsed line.
    QTest::newRow("empty 1006, '=' alone") << QString() << QByteArray("=\n") << state(Shipped, Enter);
    // Without '=' the line is skipped whole, so the recipient stays empty; so it does for the
    // empty file below.
    QTest::newRow("empty 1006, no '='") << QString() << QByteArray("DISK_ID 1\n") << state(Shipped, "");
    QTest::newRow("empty 1006, empty file") << QString() << QByteArray() << state(Shipped, "");
    QTest::newRow("CR LF") << Support << QByteArray("FULLMODE=0\r\nSEND_MAIL=1\r\nMAILTO=a@example.org\r\n") << state("longLockingCodes macAddress sendMail", "a@example.org");
    // The first line sets the flag to 0, so the result is right only if the unfinished last line
    // is read too.
    QTest::newRow("last line without line end") << Support << QByteArray("IDKEY=0\nIDKEY=1") << state("fullMode longLockingCodes macAddress idKey", Support);
    QTest::newRow("UTF-8 BOM") << Support << QByteArray("\xEF\xBB\xBF") + bomText.toUtf8() << state("longLockingCodes macAddress", jorg);
    QTest::newRow("UTF-16LE BOM") << Support << QByteArray("\xFF\xFE") + utf16(bomText, QSysInfo::LittleEndian) << state("longLockingCodes macAddress", jorg);
    QTest::newRow("UTF-16BE BOM") << Support << QByteArray("\xFE\xFF") + utf16(bomText, QSysInfo::BigEndian) << state("longLockingCodes macAddress", jorg);
    // The length 4 is needed because the mark contains zero bytes: without it QByteArray would
    // stop at the first one and keep FF FE, which is the UTF-16LE mark. The longer mark begins
    // with the shorter one, so this row also shows that the two are told apart.
    QTest::newRow("UTF-32LE BOM") << Support << QByteArray("\xFF\xFE\x00\x00", 4) + utf32(bomText, QSysInfo::LittleEndian) << state("longLockingCodes macAddress", jorg);
    QTest::newRow("UTF-32BE BOM") << Support << QByteArray("\x00\x00\xFE\xFF", 4) + utf32(bomText, QSysInfo::BigEndian) << state("longLockingCodes macAddress", jorg);
    QTest::newRow("UTF-16LE CR LF") << Support << QByteArray("\xFF\xFE") + utf16(QStringLiteral("SEND_MAIL=1\r\n"), QSysInfo::LittleEndian) << state("fullMode longLockingCodes macAddress sendMail", Support);
    // clang-format on
}

void TestSettings::parseSettings()
{
    QFETCH(QString, initialMailTo);
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);

    ReportSettings settings = shippedDefaults(initialMailTo);
    parse(settings, file);
    QCOMPARE(describe(settings), expected);
}

void TestSettings::parseSettingsInLocaleCodePage()
{
    // Without a byte-order mark the text is in the local 8-bit code page.
    QTextCodec *const previous = QTextCodec::codecForLocale();
    // This changes the codec for the whole process. In ISO-8859-1 the byte F6 is U+00F6, while
    // alone it is not valid UTF-8, so the test does not depend on the machine's own locale.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    ReportSettings settings = shippedDefaults();
    parse(settings, QByteArray("MAILTO=j\xF6rg@example.com\n"));
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the later tests with the wrong codec.
    QTextCodec::setCodecForLocale(previous);

    QCOMPARE(settings.mailTo, QStringLiteral("j\u00f6rg@example.com"));
}

// The position in the list is the id minus 1000. The flags do not follow field order: 1000 is
// longLockingCodes, 1001 shortLockingCodes, 1002 diskId, 1003 macAddress, 1004 idKey, 1005
// sendMail, 1006 the recipient and 1007 fullMode.
void TestSettings::loadDefaults_data()
{
    // Texts of strings 1000 to 1007; a null text is a missing resource.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("expected");

    // Null and empty must stay distinct: the loader in loadDefaults() reports a null text as not
    // found, but hands over an empty one as a string that exists.
    const QString missing;
    const QString empty = QLatin1String("");
    // clang-format off
    QTest::newRow("shipped texts") << QStringList{"1", "0", "0", "1", "0", "0", Support, "1"} << state(Shipped, Support);
    QTest::newRow("all 1") << QStringList{"1", "1", "1", "1", "1", "1", Support, "1"}
        << state("fullMode longLockingCodes shortLockingCodes diskId macAddress idKey sendMail", Support);
    QTest::newRow("all 0") << QStringList{"0", "0", "0", "0", "0", "0", Support, "0"} << state("", Support);
    // In the string table a flag is false when its text begins with '0' and true otherwise, so
    // "2", "no" and an empty text turn it on. The settings file treats those same values as off.
    QTest::newRow("2 gives true") << QStringList{"0", "2", "0", "0", "0", "0", Support, "0"} << state("shortLockingCodes", Support);
    QTest::newRow("no gives true") << QStringList{"0", "0", "no", "0", "0", "0", Support, "0"} << state("diskId", Support);
    QTest::newRow("empty gives true") << QStringList{"0", "0", "0", empty, "0", "0", Support, "0"} << state("macAddress", Support);
    // Only the first character decides: 1004 is "01", so idKey is the one flag missing from the
    // result.
    QTest::newRow("01 gives false") << QStringList{"1", "1", "1", "1", "01", "1", Support, "1"}
        << state("fullMode longLockingCodes shortLockingCodes diskId macAddress sendMail", Support);
    QTest::newRow("0 with more text gives false") << QStringList{"1", "1", "1", "1", "1", "0no", Support, "1"}
        << state("fullMode longLockingCodes shortLockingCodes diskId macAddress idKey", Support);
    // The blank is not skipped, so the first character is not '0' and 1007 turns fullMode on.
    QTest::newRow("blank then 0 gives true") << QStringList{"0", "0", "0", "0", "0", "0", Support, " 0"} << state("fullMode", Support);
    // The string-table loader leaves an empty recipient empty; the placeholder comes in later,
    // when a settings line is parsed.
    QTest::newRow("empty 1006") << QStringList{"1", "0", "0", "1", "0", "0", empty, "1"} << state(Shipped, "");
    QTest::newRow("1006 kept as written") << QStringList{"1", "0", "0", "1", "0", "0", " a b ", "1"} << state(Shipped, " a b ");
    // A missing resource keeps the value the field had: fullMode starts true, the others false.
    QTest::newRow("all missing") << QStringList{missing, missing, missing, missing, missing, missing, missing, missing}
        << state("fullMode", Enter);
    QTest::newRow("1007 missing") << QStringList{"1", "0", "0", "1", "0", "0", Support, missing} << state(Shipped, Support);
    // A missing 1006 keeps the placeholder the field starts with, unlike the empty 1006 above,
    // which overwrites it.
    QTest::newRow("1006 missing") << QStringList{"1", "0", "0", "1", "0", "0", missing, "0"} << state("longLockingCodes macAddress", Enter);
    QTest::newRow("1003 missing") << QStringList{"1", "0", "0", missing, "0", "0", Support, "1"} << state("fullMode longLockingCodes", Support);
    // clang-format on
}

void TestSettings::loadDefaults()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, expected);
    QCOMPARE(texts.size(), 8);

    const Settings::StringLoader loader = [&texts](unsigned id, QString &text) {
        if (id < IDS_LONG_LOCKINGCODES || id > IDS_FULLMODE
            || texts.at(int(id - IDS_LONG_LOCKINGCODES)).isNull())
            return false;
        text = texts.at(int(id - IDS_LONG_LOCKINGCODES));
        return true;
    };
    ReportSettings settings;
    Settings::LoadDefaults(settings, loader);
    QCOMPARE(describe(settings), expected);
}

void TestSettings::loadDefaultsOrder()
{
    QList<unsigned> asked;
    const Settings::StringLoader loader = [&asked](unsigned id, QString &text) {
        asked << id;
        text = QStringLiteral("1");
        return true;
    };
    ReportSettings settings;
    Settings::LoadDefaults(settings, loader);
    QCOMPARE(asked,
        (QList<unsigned> {IDS_FULLMODE, IDS_LONG_LOCKINGCODES, IDS_SHORT_LOCKINGCODES, IDS_DISK_ID,
            IDS_MAC_ADDRESS, IDS_IDKEY, IDS_SEND_MAIL, IDS_MAILTO}));
}

void TestSettings::resourceStrings_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("expected"); // null: no such string

    // clang-format off
    QTest::newRow("991")  << 991u                         << QString();
    QTest::newRow("1000") << uint(IDS_LONG_LOCKINGCODES)  << QStringLiteral(KYRTESSRA_EXPECTED_LONG_LOCKINGCODES);
    QTest::newRow("1001") << uint(IDS_SHORT_LOCKINGCODES) << QStringLiteral(KYRTESSRA_EXPECTED_SHORT_LOCKINGCODES);
    QTest::newRow("1002") << uint(IDS_DISK_ID)            << QStringLiteral(KYRTESSRA_EXPECTED_DISK_ID);
    QTest::newRow("1003") << uint(IDS_MAC_ADDRESS)        << QStringLiteral(KYRTESSRA_EXPECTED_MAC_ADDRESS);
    QTest::newRow("1004") << uint(IDS_IDKEY)              << QStringLiteral(KYRTESSRA_EXPECTED_IDKEY);
    QTest::newRow("1005") << uint(IDS_SEND_MAIL)          << QStringLiteral(KYRTESSRA_EXPECTED_SEND_MAIL);
    QTest::newRow("1006") << uint(IDS_MAILTO)             << QStringLiteral(KYRTESSRA_EXPECTED_MAILTO);
    QTest::newRow("1007") << uint(IDS_FULLMODE)           << QStringLiteral(KYRTESSRA_EXPECTED_FULLMODE);
    QTest::newRow("1008") << 1008u                        << QString();
    // clang-format on
}

// The loader the programs use, on this platform's own resources (the string table linked into this
// program on Windows), against the build settings' values.
void TestSettings::resourceStrings()
{
    QFETCH(uint, id);
    QFETCH(QString, expected);

    // A marker to show that the loader leaves text as it was when it finds no string.
    QString text = QStringLiteral("untouched");
    const bool found = Settings::resourceStringLoader()(id, text);
    QCOMPARE(found, !expected.isNull());
    QCOMPARE(text, found ? expected : QStringLiteral("untouched"));
}

// The settings file lies in the executable's folder under a fixed name, whatever the executable is
// called. The path is made absolute and cleaned by its text: the executables named here need not
// exist.
void TestSettings::settingsFilePath_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected");

    // The root folder as the system names it: "/" here, the current drive ("Z:/") on Windows.
    const QString root = QFileInfo(QStringLiteral("/")).absoluteFilePath();
    // clang-format off
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain") << "/opt/kyr/bin/kyrtessra" << root + "opt/kyr/bin/KyrTessra.tcf";
    // "bin/.." cancels out and "." is dropped, leaving /opt/kyr/lib as the folder.
    QTest::newRow("dot and dot-dot") << "/opt/kyr/bin/.././lib/kyrtessra" << root + "opt/kyr/lib/KyrTessra.tcf";
    QTest::newRow("doubled separators") << "/opt//kyr///kyrtessra" << root + "opt/kyr/KyrTessra.tcf";
    // The folder is the root itself, so joining the name must not double the separator.
    QTest::newRow("in the root folder") << "/kyrtessra" << root + "KyrTessra.tcf";
    // A relative executable is resolved against the current folder, so the expected path is worked
    // out when the test runs.
    QTest::newRow("relative") << "bin/kyrtessra" << QDir::current().absoluteFilePath("bin/KyrTessra.tcf");
    // clang-format on
}

void TestSettings::settingsFilePath()
{
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    QCOMPARE(Settings::SettingsFilePath(executable), QDir::toNativeSeparators(expected));
}

// Uses the real path of the running test program, where the rows above use made-up ones.
void TestSettings::settingsFilePathOfThisExecutable()
{
    QCOMPARE(Settings::SettingsFilePath(QCoreApplication::applicationFilePath()),
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/KyrTessra.tcf")));
}

// Goes the whole way from executable path to settings. The executable itself is never created,
// since its path alone decides where the file is looked for.
void TestSettings::readSettingsFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString executable = folder.filePath(QStringLiteral("kyrtessra"));
    const QString path = Settings::SettingsFilePath(executable);
    QCOMPARE(path, QDir::toNativeSeparators(folder.filePath(QStringLiteral("KyrTessra.tcf"))));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xFF\xFE")
        + utf16(QStringLiteral("FULLMODE = 0\r\nDISK_ID=1\r\nMAILTO=help@example.org\r\n"),
            QSysInfo::LittleEndian));
    // Closing writes out the buffered bytes; ReadSettingsFile() opens the file by its path and
    // could otherwise find it empty.
    file.close();

    ReportSettings settings = shippedDefaults();
    Settings::ReadSettingsFile(settings, path);
    QCOMPARE(describe(settings), state("longLockingCodes diskId macAddress", "help@example.org"));
}

void TestSettings::readSettingsFileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("KyrTessra.tcf");
    // The name exists but belongs to a folder, so opening it fails although the path is there.
    QTest::newRow("folder") << QStringLiteral("folder.tcf");
    QTest::newRow("empty path") << QString();
}

void TestSettings::readSettingsFileThatCannotBeOpened()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.tcf")));
    // The null name stands for an empty path passed straight to the reader, not for a path inside
    // the temporary folder.
    const QString path = name.isEmpty() ? QString() : folder.filePath(name);

    // An empty recipient would become the placeholder if any line were parsed.
    ReportSettings settings = shippedDefaults(QString());
    Settings::ReadSettingsFile(settings, path);
    QCOMPARE(describe(settings), state(Shipped, ""));
}

void TestSettings::readSettingsFileThroughLink()
{
    // The installed program's settings file is a link to a file in another folder.
    if (!TestPlatform::LinksAreFollowed())
        QSKIP("QFile::link makes a shell shortcut here, not a link the file reading follows");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("etc")));
    // The target lies in another folder than the executable, so its values can be found only by
    // following the link made below.
    QFile target(folder.filePath(QStringLiteral("etc/KyrTessra.tcf")));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("FULLMODE=0\nIDKEY=1\n");
    target.close();
    const QString path = Settings::SettingsFilePath(folder.filePath(QStringLiteral("kyrtessra")));
    QVERIFY(QFile::link(target.fileName(), path));

    ReportSettings settings = shippedDefaults();
    Settings::ReadSettingsFile(settings, path);
    QCOMPARE(describe(settings), state("longLockingCodes macAddress idKey", Support));
}

void TestSettings::shippedSettingsFileChangesNothing_data()
{
    QTest::addColumn<bool>("flags");
    QTest::addColumn<QString>("mailTo");
    QTest::newRow("shipped defaults") << false << Support;
    // An empty recipient would become the placeholder if any line held an '='.
    QTest::newRow("every flag on, empty recipient") << true << QString();
}

// Runs from two opposite states: a line turning a flag on would show in the first row, one turning
// a flag off in the second.
void TestSettings::shippedSettingsFileChangesNothing()
{
    QFETCH(bool, flags);
    QFETCH(QString, mailTo);

    QFile file(QStringLiteral(KYRTESSRA_SHIPPED_SETTINGS_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    // Splitting at '\n' leaves an empty last element when the file ends with a line end. More than
    // one element means there is at least one line end, so an empty file fails here.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.size() > 1);
    // Each line has to be empty or a comment, and a line holding just a carriage return is
    // neither. A comment may still contain '=', which the parser would count; the row with the
    // empty recipient catches that.
    for (const QByteArray &line : lines)
        QVERIFY2(line.isEmpty() || line.startsWith('#'), line.constData());

    ReportSettings settings = shippedDefaults(mailTo);
    if (flags) {
        settings.fullMode = settings.longLockingCodes = settings.shortLockingCodes = true;
        settings.diskId = settings.macAddress = settings.idKey = settings.sendMail = true;
    }
    const QString before = describe(settings);
    Settings::ReadSettingsFile(settings, file.fileName());
    QCOMPARE(describe(settings), before);
}

// Creates a QCoreApplication without a GUI, which is enough here and is needed for
// applicationFilePath() and applicationDirPath().
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
