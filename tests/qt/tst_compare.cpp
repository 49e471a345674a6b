// kyrtessra-report --compare: a letter written on one machine tree, read back on another, gives the
// account committed beside --explain's; the letter as Save, Notepad or a mail program left it reads the
// same as the clean one; what is no letter, or a machine without codes, is an error.
#include "deskfixture.h"
#include "machineid_posix_testing.h"
#include "machineid_testing.h"
#include "machinetree.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>
#include <QtTest>

#include <functional>
Q_DECLARE_METATYPE(InstalledProducts)

namespace {

// True when the file opened and every byte was taken. There is no Text flag, so line ends and byte
// order marks reach the disk as given. Folders are not created: the caller makes them first, as
// settingsFile does.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const char FullSettings[] = "";
// All three items and both kinds of code with the full form off, which mangled_data runs as the
// "table" form.
const char TableSettings[] = "FULLMODE=0\nDISK_ID=1\nMAC_ADDRESS=1\nIDKEY=1\nLONG_LOCKINGCODES=1\n"
                             "SHORT_LOCKINGCODES=1\n";
// One item and one kind of code, which mangled_data runs as the "single code" form: no table rows,
// just the one code.
const char SingleSettings[] = "FULLMODE=0\nDISK_ID=0\nMAC_ADDRESS=1\nIDKEY=0\nLONG_LOCKINGCODES=1\n"
                              "SHORT_LOCKINGCODES=0\n";

// Products with a letter outside ASCII, so the code page of a saved letter counts.
void letterProducts(FakeProbes &probes)
{
    // The two bytes C3 A9 are one é in UTF-8. In windows-1252 the same letter is the single byte
    // E9, which is not valid UTF-8 where it stands here, so a saved letter cannot be read as UTF-8
    // throughout.
    probes.products = InstalledProducts {{{QStringLiteral("Alpha Viewer"), QStringLiteral("4.1")},
        {QStringLiteral("Beta Analyzer"), QStringLiteral("2.0 SP1")},
        {QString::fromUtf8("Delta R\xc3\xa9sum\xc3\xa9"), QStringLiteral("1.0")}}};
}

} // namespace

class CompareTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pairs_data();
    void pairs();
    void otherFacts();
    void productsFileErrors();
    void productMatching_data();
    void productMatching();
    void streamedJson();
    void mangled_data();
    void mangled();
    void sameCodes_data();
    void sameCodes();
    void notACode_data();
    void notACode();
    void severalLetters_data();
    void severalLetters();
    void errors_data();
    void errors();
    void usage_data();
    void usage();
    void hostileFileName_data();
    void hostileFileName();
    void componentFails();

private:
    // The letter as kyrtessra-report prints it on tree, with the settings file holding settings.
    QByteArray letterOf(const QString &tree, const QByteArray &settings);
    // The full letter of the laptop tree with lines as its products, written to a file; its path.
    QString letterWithProducts(const QByteArrayList &lines);
    QString settingsFile(const QByteArray &content);

    DeskFixture m_desk;
};

void CompareTest::init()
{
    QVERIFY(m_desk.init());
}

void CompareTest::cleanup()
{
    m_desk.cleanup();
}

QString CompareTest::settingsFile(const QByteArray &content)
{
    if (content.isEmpty())
        return m_desk.noSettings();
    const QString path = m_desk.filePath(QStringLiteral("settings-%1/KyrTessra.tcf").arg(qHash(content)));
    QDir().mkpath(QFileInfo(path).path());
    writeFile(path, content);
    return path;
}

QByteArray CompareTest::letterOf(const QString &tree, const QByteArray &settings)
{
    m_desk.buildMachine(tree);
    FakeProbes probes;
    letterProducts(probes);
    const ReportRun run = runReport({}, settingsFile(settings), probes);
    if (run.exitCode != 0)
        qWarning("the letter of %s could not be written: %s", qPrintable(tree), run.err.constData());
    return run.out;
}

QString CompareTest::letterWithProducts(const QByteArrayList &lines)
{
    m_desk.buildMachine(QStringLiteral("laptop"));
    FakeProbes probes;
    probes.products.items.clear();
    const QByteArray letter = runReport({}, m_desk.noSettings(), probes).out;
    const QByteArray heading = "Varnel Applications installed on this machine:\n";
    const int at = letter.indexOf(heading) + heading.size();
    const QString path = m_desk.filePath(QStringLiteral("products-letter.txt"));
    if (at < heading.size() || !writeFile(path, letter.left(at) + lines.join('\n') + '\n' + letter.mid(at)))
        return QString();
    return path;
}

// "from" is the machine that writes the letter and "to" the one that reads it. The exit code is 0
// when every code of the letter is the same today and 3 when one is not.
void CompareTest::pairs_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("the same machine") << "laptop"
                                      << "laptop" << 0;
    // Both directions of the dock are listed, since each has its own pair of committed accounts:
    // laptop-dock.on.laptop-undocked and the reverse.
    QTest::newRow("dock removed") << "laptop-dock"
                                  << "laptop-undocked" << 0;
    QTest::newRow("dock attached") << "laptop-undocked"
                                   << "laptop-dock" << 0;
    QTest::newRow("USB adapter added") << "laptop"
                                       << "laptop-usb-adapter" << 0;
    // The same reading machine as in the row above with the opposite result: 0 for a letter from
    // laptop, 3 for one from usb-adapter-only. What counts is the codes in the letter, not the
    // adapters present today.
    QTest::newRow("built-in adapters back beside the USB adapter") << "usb-adapter-only"
                                                                   << "laptop-usb-adapter" << 3;
    QTest::newRow("adapters renamed") << "renamed-before"
                                      << "renamed" << 0;
    QTest::newRow("disk replaced") << "laptop"
                                   << "laptop-new-disk" << 3;
    QTest::newRow("another machine") << "laptop"
                                     << "docker" << 3;
    // The letter carries the code of a hardware key that the reading machine does not have, and
    // that counts as a changed code.
    QTest::newRow("a key's letter without the key") << "one-key"
                                                    << "laptop" << 3;
}

// The account of each pair as committed, in text and JSON; only the codes decide the exit code.
void CompareTest::pairs()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, exitCode);
    const QByteArray letter = letterOf(from, FullSettings);
    QVERIFY(letter.startsWith("To support,\n"));
    const QString path = m_desk.filePath(QStringLiteral("letter.txt"));
    QVERIFY(writeFile(path, letter));

    m_desk.buildMachine(to);
    FakeProbes probes;
    letterProducts(probes);
    const QString expected
        = QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/explain/") + from + QStringLiteral(".on.") + to;
    const ReportRun text = runReport({QStringLiteral("--compare"), path}, m_desk.noSettings(), probes);
    QCOMPARE(text.err, QByteArray());
    QCOMPARE(text.exitCode, exitCode);
    MachineTree::compareWhole(text.out, expected + QStringLiteral(".compare.txt"));
    // "-" names standard output, where --compare prints anyway: the same text and exit code.
    const ReportRun dashed
        = runReport({QStringLiteral("--compare"), path, QStringLiteral("-o"), QStringLiteral("-")},
            m_desk.noSettings(), probes);
    QCOMPARE(dashed.exitCode, exitCode);
    QCOMPARE(dashed.err, QByteArray());
    QCOMPARE(dashed.out, text.out);
    const ReportRun json = runReport(
        {QStringLiteral("--compare"), path, QStringLiteral("--json")}, m_desk.noSettings(), probes);
    QCOMPARE(json.err, QByteArray());
    QCOMPARE(json.exitCode, exitCode);
    MachineTree::compareWhole(json.out, expected + QStringLiteral(".compare.json"));

    const QJsonObject compared = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(compared.value(QStringLiteral("formatVersion")).toInt(), 1);
    QCOMPARE(compared.value(QStringLiteral("codesSame")).toBool(), exitCode == 0);
    // Read only: the letter is as it was.
    QCOMPARE(MachineTree::fileBytes(path), letter);
}

// The same machine after an update: the same codes, so exit code 0, with the system lines and products
// that changed named; a build number that a newer program adds to the version does not count.
void CompareTest::otherFacts()
{
    FakeProbes before;
    letterProducts(before);
    before.osVersion = QStringLiteral("6.11");
    m_desk.buildMachine(QStringLiteral("laptop"));
    const ReportRun letter = runReport({}, m_desk.noSettings(), before);
    QCOMPARE(letter.exitCode, 0);
    const QString path = m_desk.filePath(QStringLiteral("letter.txt"));
    QVERIFY(writeFile(path, letter.out));

    FakeProbes after;
    after.osVersion = QStringLiteral("6.11 (build 7601)");
    after.appVersion = QStringLiteral("1.5.0.0");
    after.products = InstalledProducts {{{QStringLiteral("Alpha Viewer"), QStringLiteral("4.2")},
        {QStringLiteral("Beta Analyzer"), QStringLiteral("2.0 SP1")},
        {QStringLiteral("Gamma Studio"), QStringLiteral("1.0")}}};
    const ReportRun text = runReport({QStringLiteral("--compare"), path}, m_desk.noSettings(), after);
    QCOMPARE(text.err, QByteArray());
    QCOMPARE(text.exitCode, 0);
    MachineTree::compareWhole(
        text.out, QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/explain/laptop.updated.compare.txt"));

    const ReportRun json = runReport(
        {QStringLiteral("--compare"), path, QStringLiteral("--json")}, m_desk.noSettings(), after);
    const QJsonObject compared = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(
        compared.value(QStringLiteral("operatingSystemVersion")).toObject().value(QStringLiteral("same")),
        QJsonValue(true));
    const QJsonObject products = compared.value(QStringLiteral("products")).toObject();
    QCOMPARE(products.value(QStringLiteral("added")).toArray().size(), 1);
    QCOMPARE(
        products.value(QStringLiteral("removed")).toArray().first().toObject().value(QStringLiteral("name")),
        QJsonValue(QString::fromUtf8("Delta R\xc3\xa9sum\xc3\xa9")));
    QCOMPARE(products.value(QStringLiteral("otherVersion")).toArray().first().toObject(),
        (QJsonObject {{QStringLiteral("name"), QStringLiteral("Alpha Viewer")},
            {QStringLiteral("letterVersion"), QStringLiteral("4.1")},
            {QStringLiteral("todayVersion"), QStringLiteral("4.2")}}));
}

// A products file that could not be read, then and now: said for each side, and not called "no change".
void CompareTest::productsFileErrors()
{
    FakeProbes probes;
    probes.products.items.clear();
    probes.products.error = true;
    m_desk.buildMachine(QStringLiteral("laptop"));
    const ReportRun letter = runReport({}, m_desk.noSettings(), probes);
    QCOMPARE(letter.exitCode, 0);
    const QString path = m_desk.filePath(QStringLiteral("letter.txt"));
    QVERIFY(writeFile(path, letter.out));
    const ReportRun text = runReport({QStringLiteral("--compare"), path}, m_desk.noSettings(), probes);
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.endsWith("\n\nProducts: the letter says its products file could not be read\n"
                               "Products: this machine's products file cannot be read\n\n"
                               "Every code of the letter is the same today.\n"),
        text.out.constData());
    const ReportRun json = runReport(
        {QStringLiteral("--compare"), path, QStringLiteral("--json")}, m_desk.noSettings(), probes);
    const QJsonObject products
        = QJsonDocument::fromJson(json.out).object().value(QStringLiteral("products")).toObject();
    QCOMPARE(products.value(QStringLiteral("letterError")), QJsonValue(true));
    QCOMPARE(products.value(QStringLiteral("todayError")), QJsonValue(true));
}

// Which of today's products each line of a letter is: its "name version" where a line is that, else
// the first line that begins with its name and a blank, each line taken once, in the letter's order;
// what is left was removed. Each list as "name|letterVersion|todayVersion".
void CompareTest::productMatching_data()
{
    QTest::addColumn<QByteArrayList>("letter");
    QTest::addColumn<InstalledProducts>("today");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("otherVersion");
    auto products = [](std::initializer_list<std::pair<const char *, const char *>> list) {
        InstalledProducts result;
        for (const auto &product : list)
            result.items.append({QString::fromUtf8(product.first), QString::fromUtf8(product.second)});
        return result;
    };
    QTest::newRow("unchanged") << QByteArrayList {"Alpha Viewer 4.1", "Beta Analyzer 2.0 SP1"}
                               << products({{"Alpha Viewer", "4.1"}, {"Beta Analyzer", "2.0 SP1"}})
                               << QStringList() << QStringList() << QStringList();
    QTest::newRow("each at another version")
        << QByteArrayList {"Alpha Viewer 4.1", "Beta Analyzer 2.0 SP1"}
        << products({{"Alpha Viewer", "4.2"}, {"Beta Analyzer", "2.0 SP2"}}) << QStringList() << QStringList()
        << QStringList {"Alpha Viewer|4.1|4.2", "Beta Analyzer|2.0 SP1|2.0 SP2"};
    QTest::newRow("a name that begins another name")
        << QByteArrayList {"Alpha 1.0", "Alpha Viewer 2.0"}
        << products({{"Alpha", "1.0"}, {"Alpha Viewer", "2.1"}}) << QStringList() << QStringList()
        << QStringList {"Alpha Viewer|2.0|2.1"};
    QTest::newRow("the same product twice in the letter, once today")
        << QByteArrayList {"Gamma 1", "Gamma 1", "Gamma 1"} << products({{"Gamma", "1"}, {"Gamma", "1"}})
        << QStringList() << QStringList {"Gamma|1|"} << QStringList();
    QTest::newRow("the same name at two versions, one of them changed")
        << QByteArrayList {"Delta 1.0", "Delta 2.0"} << products({{"Delta", "2.0"}, {"Delta", "3.0"}})
        << QStringList() << QStringList() << QStringList {"Delta|1.0|3.0"};
    QTest::newRow("added and removed, the removed line split at its version")
        << QByteArrayList {"Old Tool Suite 3.1 beta", "Lonely"} << products({{"New Tool", "1.0"}})
        << QStringList {"New Tool||1.0"} << QStringList {"Old Tool Suite|3.1 beta|", "Lonely||"}
        << QStringList();
    QTest::newRow("blanks and no-break spaces in today's names")
        << QByteArrayList {"Epsilon Pro 5"} << products({{"  Epsilon\xc2\xa0 Pro ", "5"}}) << QStringList()
        << QStringList() << QStringList();
    QTest::newRow("today's name longer than every line")
        << QByteArrayList {"Zeta 1"} << products({{"Zeta 1 Extended Edition", "1"}})
        << QStringList {"Zeta 1 Extended Edition||1"} << QStringList {"Zeta|1|"} << QStringList();
}

void CompareTest::productMatching()
{
    QFETCH(QByteArrayList, letter);
    QFETCH(InstalledProducts, today);
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, otherVersion);
    const QString path = letterWithProducts(letter);
    QVERIFY(!path.isEmpty());
    FakeProbes probes;
    probes.products = today;
    const ReportRun run = runReport(
        {QStringLiteral("--compare"), path, QStringLiteral("--json")}, m_desk.noSettings(), probes);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QJsonObject products
        = QJsonDocument::fromJson(run.out).object().value(QStringLiteral("products")).toObject();
    auto list = [&products](const char *key) {
        QStringList items;
        for (const QJsonValue &item : products.value(QLatin1String(key)).toArray()) {
            const QJsonObject object = item.toObject();
            items << object.value(QStringLiteral("name")).toString() + QLatin1Char('|')
                    + object.value(QStringLiteral("letterVersion")).toString() + QLatin1Char('|')
                    + object.value(QStringLiteral("todayVersion")).toString();
        }
        return items;
    };
    QCOMPARE(list("added"), added);
    QCOMPARE(list("removed"), removed);
    QCOMPARE(list("otherVersion"), otherVersion);
}

// The JSON of a comparison too long to hold as one document is written a piece at a time: byte for
// byte what the toolkit writes for the same document, across the pieces' seams, and the text names
// every product.
void CompareTest::streamedJson()
{
    QByteArrayList lines;
    InstalledProducts today;
    for (int i = 0; i < 3000; ++i) {
        // Removed, at another version, and names the JSON must escape.
        lines << QByteArray("Product \"") + QByteArray::number(i) + "\\ " + QByteArray::number(i % 7) + ".0";
        if (i % 3 == 0)
            today.items.append({QStringLiteral("Product \"%1\\").arg(i), QStringLiteral("9.0")});
        if (i % 5 == 0)
            today.items.append({QStringLiteral("Added %1").arg(i), QStringLiteral("1.0")});
    }
    const QString path = letterWithProducts(lines);
    QVERIFY(!path.isEmpty());
    FakeProbes probes;
    probes.products = today;
    const ReportRun json = runReport(
        {QStringLiteral("--compare"), path, QStringLiteral("--json")}, m_desk.noSettings(), probes);
    QCOMPARE(json.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.out, &error);
    QCOMPARE(error.errorString(), QJsonParseError().errorString());
    QCOMPARE(json.out, document.toJson(QJsonDocument::Indented));
    const QJsonObject products = document.object().value(QStringLiteral("products")).toObject();
    QCOMPARE(products.value(QStringLiteral("added")).toArray().size(), 600);
    QCOMPARE(products.value(QStringLiteral("otherVersion")).toArray().size(), 1000);
    QCOMPARE(products.value(QStringLiteral("removed")).toArray().size(), 2000);

    const ReportRun text = runReport({QStringLiteral("--compare"), path}, m_desk.noSettings(), probes);
    QCOMPARE(text.exitCode, 0);
    QCOMPARE(text.out.count("\n    removed:        Product \""), 2000);
    QVERIFY(text.out.endsWith("\nEvery code of the letter is the same today.\n"));
}

// Three forms of the letter times seven ways to mangle it make 21 rows.
void CompareTest::mangled_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("variant");
    const struct
    {
        const char *name;
        const char *settings;
    } forms[] = {{"full", FullSettings}, {"table", TableSettings}, {"single code", SingleSettings}};
    // These names are more than labels: mangled() picks its conversion by their beginning or a
    // word in them. A new variant needs a branch ahead of the last else, which takes whatever
    // nothing before it matched.
    const char *const variants[] = {"saved: CR LF, windows-1252", "Notepad: UTF-16 LE with a BOM, CR LF",
        "UTF-16 BE with a BOM", "UTF-8 with a BOM", "mail: quoted, blanks collapsed",
        "mail: quoted twice, in a reply", "mail: no-break spaces, line-end blanks gone, CR LF"};
    for (const auto &form : forms)
        for (const char *variant : variants)
            QTest::addRow("%s, %s", form.name, variant)
                << QByteArray(form.settings) << QString::fromLatin1(variant);
}

// Each letter as it reaches the desk gives the clean letter's account, word for word.
void CompareTest::mangled()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, variant);
    const QString clean = QString::fromUtf8(letterOf(QStringLiteral("laptop"), settings));
    QVERIFY(!clean.isEmpty());

    QByteArray bytes;
    QString text = clean;
    if (variant.startsWith(QLatin1String("saved"))) {
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        bytes = QTextCodec::codecForName("windows-1252")->fromUnicode(text);
    } else if (variant.startsWith(QLatin1String("Notepad"))) {
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        bytes = QByteArray("\xFF\xFE") + QTextCodec::codecForName("UTF-16LE")->fromUnicode(text);
    } else if (variant.startsWith(QLatin1String("UTF-16 BE"))) {
        bytes = QByteArray("\xFE\xFF") + QTextCodec::codecForName("UTF-16BE")->fromUnicode(text);
    } else if (variant.startsWith(QLatin1String("UTF-8"))) {
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
    } else if (variant.contains(QLatin1String("collapsed"))) {
        QStringList lines;
        for (const QString &line : text.split(QLatin1Char('\n')))
            lines << QStringLiteral("> ") + line.simplified();
        bytes = lines.join(QLatin1Char('\n')).toUtf8();
    } else if (variant.contains(QLatin1String("twice"))) {
        QStringList lines {
            QStringLiteral("Thanks, see below."), QString(), QStringLiteral("On Monday the customer wrote:")};
        for (const QString &line : text.split(QLatin1Char('\n')))
            lines << QStringLiteral("> > ") + line;
        lines << QString() << QStringLiteral("-- ") << QStringLiteral("Support");
        bytes = lines.join(QLatin1Char('\n')).toUtf8();
    } else {
        QStringList lines;
        for (QString line : text.split(QLatin1Char('\n'))) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            line.replace(QLatin1String("  "), QString(QChar(0xA0)) + QLatin1Char(' '));
            lines << line;
        }
        bytes = lines.join(QLatin1String("\r\n")).toUtf8();
    }
    const QString cleanPath = m_desk.filePath(QStringLiteral("clean.txt"));
    const QString mangledPath = m_desk.filePath(QStringLiteral("mangled.txt"));
    QVERIFY(writeFile(cleanPath, clean.toUtf8()));
    QVERIFY(writeFile(mangledPath, bytes));

    // Compared where the MAC code differs, so the account has something to say.
    m_desk.buildMachine(QStringLiteral("usb-adapter-only"));
    FakeProbes probes;
    for (const QString &option : {QString(), QStringLiteral("--json")}) {
        QStringList extra;
        if (!option.isEmpty())
            extra << option;
        const ReportRun expected = runReport(
            QStringList {QStringLiteral("--compare"), cleanPath} + extra, m_desk.noSettings(), probes);
        const ReportRun actual = runReport(
            QStringList {QStringLiteral("--compare"), mangledPath} + extra, m_desk.noSettings(), probes);
        QCOMPARE(expected.exitCode, 3);
        QCOMPARE(actual.err, QByteArray());
        QCOMPARE(actual.exitCode, expected.exitCode);
        QCOMPARE(actual.out, expected.out);
    }
}

// Edits the first line of text that begins with start.
QString editLine(QString text, const QString &start, const std::function<QString(const QString &)> &edit)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.startsWith(start)) {
            line = edit(line);
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The codes of a row (what follows the label's column) through edit.
QString editCodes(const QString &row, const std::function<QString(const QString &)> &edit)
{
    return row.left(19) + edit(row.mid(19));
}

void CompareTest::sameCodes_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QByteArray>("expected"); // in the text account, besides the last line
    QTest::newRow("codes in lower case") << "laptop"
                                         << "lower case" << QByteArray();
    QTest::newRow("codes with O for 0") << "laptop"
                                        << "O for 0" << QByteArray();
    QTest::newRow("a note after the MAC short code")
        << "laptop"
        << "note" << QByteArray("\n    note:                 <- new network card\n");
    QTest::newRow("a note after the single code")
        << "laptop"
        << "single note" << QByteArray("\n    note:                 (new disk)\n");
    QTest::newRow("format=flowed joined the empty disk row with the MAC row")
        << "laptop-dock"
        << "flowed"
        << QByteArray("\nDisk ID (4): same\n    code:                 N/A / N/A\n\nMAC address (10): same\n");
    QTest::newRow("quoted-printable blank at the end of the empty disk row")
        << "laptop-dock"
        << "=20" << QByteArray("\nDisk ID (4): same\n    code:                 N/A / N/A\n");
}

// Damage a mail or a person does to the codes: the account says every code is the same, exit code 0.
void CompareTest::sameCodes()
{
    QFETCH(QString, tree);
    QFETCH(QString, damage);
    QFETCH(QByteArray, expected);
    QString letter = QString::fromUtf8(
        letterOf(tree, damage == QLatin1String("single note") ? QByteArray(SingleSettings) : QByteArray()));
    QVERIFY(!letter.isEmpty());
    const QString diskRow = QStringLiteral("Disk ID (");
    const QString macRow = QStringLiteral("MAC address (10)");
    if (damage == QLatin1String("lower case")) {
        for (const QString &row : {QStringLiteral("Disk ID (4)"), macRow})
            letter = editLine(letter, row, [](const QString &line) {
                return editCodes(line, [](const QString &codes) { return codes.toLower(); });
            });
    } else if (damage == QLatin1String("O for 0")) {
        for (const QString &row : {QStringLiteral("Disk ID (4)"), macRow})
            letter = editLine(letter, row, [](const QString &line) {
                return editCodes(
                    line, [](QString codes) { return codes.replace(QLatin1Char('0'), QLatin1Char('O')); });
            });
        QVERIFY(letter.contains(QLatin1Char('O')));
    } else if (damage == QLatin1String("note")) {
        letter = editLine(letter, macRow,
            [](const QString &line) { return line + QStringLiteral(" <- new network card"); });
    } else if (damage == QLatin1String("single note")) {
        QStringList lines = letter.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        lines[2] += QStringLiteral(" (new disk)");
        letter = lines.join(QLatin1Char('\n'));
    } else if (damage == QLatin1String("flowed")) {
        // The empty row ends in blanks, which format=flowed takes for a soft line break.
        const int row = letter.indexOf(QStringLiteral("\nDisk ID ("));
        QVERIFY(row >= 0);
        const int end = letter.indexOf(QLatin1Char('\n'), row + 1);
        QVERIFY(letter.at(end - 1) == QLatin1Char(' '));
        letter.remove(end, 1);
    } else if (damage == QLatin1String("=20")) {
        const int row = letter.indexOf(QStringLiteral("\nDisk ID ("));
        const int end = letter.indexOf(QLatin1Char('\n'), row + 1);
        QVERIFY(letter.at(end - 1) == QLatin1Char(' '));
        letter.replace(end - 1, 1, QStringLiteral("=20"));
    }
    const QString path = m_desk.filePath(QStringLiteral("letter.txt"));
    QVERIFY(writeFile(path, letter.toUtf8()));

    m_desk.buildMachine(tree);
    FakeProbes probes;
    letterProducts(probes);
    const ReportRun text = runReport({QStringLiteral("--compare"), path}, m_desk.noSettings(), probes);
    QCOMPARE(text.err, QByteArray());
    QVERIFY2(text.out.endsWith("\nEvery code of the letter is the same today.\n"), text.out.constData());
    QVERIFY2(text.out.contains(expected), text.out.constData());
    QVERIFY2(!text.out.contains(": changed\n"), text.out.constData());
    QCOMPARE(text.exitCode, 0);
    const ReportRun json = runReport(
        {QStringLiteral("--compare"), path, QStringLiteral("--json")}, m_desk.noSettings(), probes);
    QCOMPARE(json.exitCode, 0);
    const QJsonObject compared = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(compared.value(QStringLiteral("codesSame")), QJsonValue(true));
    if (damage.contains(QLatin1String("note"))) {
        const QJsonArray items = compared.value(QStringLiteral("items")).toArray();
        QStringList notes;
        for (const QJsonValue &item : items)
            notes << item.toObject().value(QStringLiteral("letterNote")).toString();
        QVERIFY2(notes.contains(QStringLiteral("<- new network card"))
                || notes.contains(QStringLiteral("(new disk)")),
            qPrintable(notes.join(QLatin1Char('|'))));
    }
}

void CompareTest::notACode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("a word")
        << "Thanks!"
        << QByteArray("the letter's short code \"Thanks!\" is no locking code: \"!\" is no character of a "
                      "locking code; a short code is 1 to 8 hexadecimal digits.");
    QTest::newRow("a letter past F")
        << "5C0FFEG"
        << QByteArray("the letter's short code \"5C0FFEG\" is no locking code: \"G\" is no "
                      "hexadecimal digit; a short code is 1 to 8 hexadecimal digits.");
    QTest::newRow("nine digits") << "123456789"
                                 << QByteArray(
                                        "the letter's short code \"123456789\" is no locking code: it has 9 "
                                        "characters; a short code is 1 to 8 hexadecimal digits.");
}

// A stray token where the disk ID's short code belongs is refused with its reason, not called changed:
// the account says it was not compared, and the exit code is 1.
void CompareTest::notACode()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, problem);
    QString letter = QString::fromUtf8(letterOf(QStringLiteral("laptop"), FullSettings));
    letter = editLine(letter, QStringLiteral("Disk ID (4)"),
        [&code](const QString &line) { return line.left(line.lastIndexOf(QLatin1Char(' ')) + 1) + code; });
    const QString path = m_desk.filePath(QStringLiteral("letter.txt"));
    QVERIFY(writeFile(path, letter.toUtf8()));
    m_desk.buildMachine(QStringLiteral("laptop"));
    FakeProbes probes;
    letterProducts(probes);
    const ReportRun text = runReport({QStringLiteral("--compare"), path}, m_desk.noSettings(), probes);
    QCOMPARE(text.exitCode, 1);
    QVERIFY2(text.out.contains("\nDisk ID (4): not compared\n"), text.out.constData());
    QVERIFY2(text.out.contains("    " + problem.left(problem.size() - 1) + "\n"), text.out.constData());
    QVERIFY2(
        text.out.endsWith("\nNo code of the letter changed, but 1 of its 3 items could not be compared.\n"),
        text.out.constData());
    QCOMPARE(text.err, "kyrtessra-report: " + path.toUtf8() + ": " + problem + "\n");
    const ReportRun json = runReport(
        {QStringLiteral("--compare"), path, QStringLiteral("--json")}, m_desk.noSettings(), probes);
    QCOMPARE(json.exitCode, 1);
    const QJsonObject compared = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(compared.value(QStringLiteral("codesSame")), QJsonValue(false));
    const QJsonObject disk = compared.value(QStringLiteral("items")).toArray().at(1).toObject();
    QCOMPARE(disk.value(QStringLiteral("status")), QJsonValue(QStringLiteral("notACode")));
    QCOMPARE(disk.value(QStringLiteral("problem")).toString().toUtf8() + '.', problem);
}

void CompareTest::severalLetters_data()
{
    QTest::addColumn<bool>("thisMachineFirst");
    QTest::newRow("this machine's letter second") << false;
    QTest::newRow("this machine's letter first") << true;
}

// A mailbox of two messages, each with a letter: the account is of this machine's, and says so and
// names the other, whichever comes first.
void CompareTest::severalLetters()
{
    QFETCH(bool, thisMachineFirst);
    const QByteArray other = letterOf(QStringLiteral("docker"), FullSettings);
    const QByteArray mine = letterOf(QStringLiteral("laptop"), FullSettings);
    auto message = [](const QByteArray &letter, const char *date) {
        return QByteArray("From customer@example.invalid ") + date + "\nFrom: customer@example.invalid\n"
            + "Subject: licence request\n\n" + letter + "\n\n";
    };
    const QByteArray first = thisMachineFirst ? mine : other;
    const QByteArray second = thisMachineFirst ? other : mine;
    const QByteArray mbox
        = message(first, "Mon Mar  3 10:00:00 2025") + message(second, "Tue Mar  4 10:00:00 2025");
    const QString path = m_desk.filePath(QStringLiteral("inbox.mbox"));
    QVERIFY(writeFile(path, mbox));
    // The lines that open the two letters, from 1.
    const int opening = mbox.indexOf("I'm sending you");
    const int firstLine = mbox.left(opening).count('\n') + 1;
    const int secondLine = mbox.left(mbox.indexOf("I'm sending you", opening + 1)).count('\n') + 1;

    m_desk.buildMachine(QStringLiteral("laptop"));
    FakeProbes probes;
    letterProducts(probes);
    const ReportRun text = runReport({QStringLiteral("--compare"), path}, m_desk.noSettings(), probes);
    QCOMPARE(text.err, QByteArray());
    QCOMPARE(text.exitCode, 0);
    const int mineAt = thisMachineFirst ? firstLine : secondLine;
    const int otherAt = thisMachineFirst ? secondLine : firstLine;
    const QByteArray header
        = QStringLiteral("The letter: the full letter\nThe text holds 2 letters: this account is "
                         "of the one at line %1, its codes all the same today.\n    also at line "
                         "%2: the full letter of fixture-docker-host, 2 of its 3 items changed\n")
              .arg(mineAt)
              .arg(otherAt)
              .toUtf8();
    QVERIFY2(text.out.startsWith(header), text.out.constData());
    QVERIFY2(text.out.endsWith("\nEvery code of the letter is the same today.\n"), text.out.constData());

    const ReportRun json = runReport(
        {QStringLiteral("--compare"), path, QStringLiteral("--json")}, m_desk.noSettings(), probes);
    QCOMPARE(json.exitCode, 0);
    const QJsonObject compared = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(compared.value(QStringLiteral("letterLine")).toInt(), mineAt);
    const QJsonArray others = compared.value(QStringLiteral("otherLetters")).toArray();
    QCOMPARE(others.size(), 1);
    QCOMPARE(others.first().toObject().value(QStringLiteral("line")).toInt(), otherAt);
    QCOMPARE(others.first().toObject().value(QStringLiteral("codesSame")), QJsonValue(false));
}

void CompareTest::errors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("cut in the table")
        << "truncated"
        << QByteArray("is not a KYR Tessra letter: the text ends after line 12, \"Hardware key (80) "
                      "5BAZFGK5KJXSFBJM BD78B318\"; expected \"Disk ID (4)");
    QTest::newRow("a foreign text") << "foreign"
                                    << QByteArray(
                                           "is not a KYR Tessra letter: no line opens a letter: expected");
    QTest::newRow("an empty file") << "empty"
                                   << QByteArray("is not a KYR Tessra letter: no line opens a letter");
    QTest::newRow("no such file") << "missing" << QByteArray("there is no such file.");
    QTest::newRow("a folder") << "folder"
                              << QByteArray("it is not a regular file, it is larger than 16777216 bytes");
    QTest::newRow("larger than 16 MiB")
        << "large" << QByteArray("it is not a regular file, it is larger than 16777216 bytes");
    QTest::newRow("two keys attached")
        << "two keys"
        << QByteArray("kyrtessra-report: this machine cannot give its codes now: 2 "
                      "hardware keys are attached to this machine. KYR Tessra can "
                      "work with one only.");
}

// What cannot be compared is said on one line of standard error, with exit code 1 and nothing printed.
void CompareTest::errors()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, problem);
    const QByteArray letter = letterOf(QStringLiteral("one-key"), FullSettings);
    const QString path = m_desk.filePath(QStringLiteral("letter.txt"));
    if (kind == QLatin1String("truncated")) {
        QVERIFY(writeFile(path, letter.left(letter.indexOf("Disk ID (4)"))));
    } else if (kind == QLatin1String("foreign")) {
        QVERIFY(writeFile(path, "Dear support,\n\nplease send me a licence.\n\nRegards\n"));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(path, QByteArray()));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(letter) == letter.size());
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    } else if (kind == QLatin1String("two keys")) {
        QVERIFY(writeFile(path, letter));
        m_desk.buildMachine(QStringLiteral("two-keys"));
    }
    FakeProbes probes;
    const ReportRun run = runReport({QStringLiteral("--compare"), path}, m_desk.noSettings(), probes);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("kyrtessra-report: "), run.err.constData());
    QVERIFY2(run.err.contains(problem), run.err.constData());
    QVERIFY(run.err.endsWith('\n'));
    QCOMPARE(run.err.count('\n'), 1);
}

void CompareTest::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("with --match") << QStringList {QStringLiteral("--compare"), QStringLiteral("a.txt"),
        QStringLiteral("--match"), QStringLiteral("1F")}
                                  << QByteArray("kyrtessra-report: --compare takes --json only, not --match, "
                                                "--output or --explain.\nTry 'kyrtessra-report --help'.\n");
    QTest::newRow("with --output") << QStringList {QStringLiteral("--compare"), QStringLiteral("a.txt"),
        QStringLiteral("-o"), QStringLiteral("b.txt")}
                                   << QByteArray(
                                          "kyrtessra-report: --compare takes --json only, not --match, "
                                          "--output or --explain.\nTry 'kyrtessra-report --help'.\n");
    QTest::newRow("two letters")
        << QStringList {QStringLiteral("--compare"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}
        << QByteArray("kyrtessra-report: Unexpected argument 'b.txt'.\nTry 'kyrtessra-report --help'.\n");
    QTest::newRow("no letter")
        << QStringList {QStringLiteral("--compare")}
        << QByteArray("kyrtessra-report: Missing value after '--compare'.\nTry 'kyrtessra-report --help'.\n");
}

void CompareTest::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);
    m_desk.buildMachine(QStringLiteral("laptop"));
    FakeProbes probes;
    const ReportRun run = runReport(arguments, m_desk.noSettings(), probes);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // The reason and the way to the help, one line each.
    QCOMPARE(run.err, problem);
}

// The name of a mail's attachment is the customer's text: echoed in an error, it reaches the desk's
// terminal with no control in it (an OSC 8 link, a bell), as text and as JSON.
void CompareTest::hostileFileName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("exitCode");
    for (const bool json : {false, true}) {
        const char *as = json ? "JSON" : "text";
        QTest::addRow("a letter, %s", as) << "letter" << json << 0;
        QTest::addRow("no letter, %s", as) << "foreign" << json << 1;
        QTest::addRow("no such file, %s", as) << "missing" << json << 1;
        QTest::addRow("a folder, %s", as) << "folder" << json << 1;
    }
}

void CompareTest::hostileFileName()
{
    QFETCH(QString, kind);
    QFETCH(bool, json);
    QFETCH(int, exitCode);
    const QByteArray letter = letterOf(QStringLiteral("one-key"), FullSettings);
    const QString name = QStringLiteral("\x1b]8;;mailto:desk@example.invalid\x07letter\x1b]8;;\x07\x1b[2J")
        + QChar(0x202E) + QStringLiteral("txt.exe");
    const QString path = m_desk.filePath(name);
#ifdef Q_OS_WIN
    if (kind != QLatin1String("missing"))
        QSKIP("A Windows file name holds no control character.");
#endif
    if (kind == QLatin1String("letter"))
        QVERIFY(writeFile(path, letter));
    else if (kind == QLatin1String("foreign"))
        QVERIFY(writeFile(path, "Dear support,\n\nplease send me a licence.\n"));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    QCOMPARE(QFileInfo::exists(path), kind != QLatin1String("missing"));
    QStringList arguments {QStringLiteral("--compare"), path};
    if (json)
        arguments << QStringLiteral("--json");
    FakeProbes probes;
    letterProducts(probes);
    const ReportRun run = runReport(arguments, m_desk.noSettings(), probes);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(terminalControl(run.out), QString());
    QCOMPARE(terminalControl(run.err), QString());
    if (exitCode == 0) {
        QVERIFY(!run.out.isEmpty());
        QCOMPARE(run.err, QByteArray());
    } else {
        // The name stands in the line, its controls blanked.
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(" ]8;;mailto:desk@example.invalid letter ]8;;  [2J txt.exe"),
            run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
    }
}

// A machine whose identifiers cannot be listed gives no account rather than a wrong one.
void CompareTest::componentFails()
{
    const QByteArray letter = letterOf(QStringLiteral("laptop"), FullSettings);
    const QString path = m_desk.filePath(QStringLiteral("letter.txt"));
    QVERIFY(writeFile(path, letter));
    FakeProbes probes;
    FailingListing component;
    const ReportRun run
        = runReport({QStringLiteral("--compare"), path}, m_desk.noSettings(), probes, &component);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err,
        QByteArray("kyrtessra-report: the identification component answered with error 6: this machine's "
                   "identifiers cannot all be listed.\n"));
}

// Needs no display. The class is declared in this source file, so the moc output has to be
// included below it for the program to link.
QTEST_GUILESS_MAIN(CompareTest)
#include "tst_compare.moc"
