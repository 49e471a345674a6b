// kyrtessra-report --read and --compare OLD --with NEW: letters read alone, from letter files,
// standard input, folders and (where the build reads mail) mail messages, mboxes and Maildirs, as
// text, JSON and CSV, and two letters compared, without this machine. Runs natively and under Wine,
// where the mail rows say why they cannot run.
#include "desk/readreport.h"
#include "mail/flowedtext.h"
#include "mail/mailfile.h"
#include "report/reportcommand.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <tuple>

namespace {

const QString DataDir = QStringLiteral(KYRTESSRA_TEST_DATA_DIR);

QString letterPath(const char *name)
{
    return DataDir + QStringLiteral("/letters/") + QLatin1String(name);
}

QString mailPath(const char *name)
{
    return DataDir + QStringLiteral("/mail/") + QLatin1String(name);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture %s", qPrintable(path));
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The full letter with its host name and MAC codes replaced, as a customer's other machine or
// later letter would show them.
QByteArray fullLetter(const QByteArray &host, const QByteArray &macLong = "SDP0ZDXC7X0KE7TD",
    const QByteArray &macShort = "AD455C3")
{
    QByteArray text = fileBytes(letterPath("full.txt"));
    text.replace("WS-0417", host);
    text.replace("MAC address (10)   XXXXXXXXXXXXXXXX       1234567",
        "MAC address (10)   " + macLong + "       " + macShort);
    return text;
}

struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
    QStringList machineCalls; // what was asked of the machine's component
};

// The companion's whole work in this process, with input as standard input and a component that
// records every call, so a test sees that the letters were read without this machine.
Run run(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    ScriptedComponent component;
    ReportServices services;
    services.component = &component;
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Run result;
    result.code = RunReportCommand(
        QStringList {QStringLiteral("kyrtessra-report")} + arguments, in, out, err, services);
    result.out = out.data();
    result.err = err.data();
    result.machineCalls = component.calls;
    return result;
}

QJsonObject json(const Run &result)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning(
            "not a JSON object (%s): %s", qPrintable(error.errorString()), result.out.left(400).constData());
    return document.object();
}

QJsonArray letters(const Run &result)
{
    return json(result).value(QStringLiteral("letters")).toArray();
}

QString macLongCode(const QJsonValue &letter)
{
    return letter[QStringLiteral("identification")][QStringLiteral("macAddress")][QStringLiteral("longCode")]
        .toString();
}

// RFC 4180 fields of a CSV whose every field is quoted; false when one is not.
bool parseCsv(const QByteArray &bytes, QList<QStringList> &rows)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList row;
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char('"'))
            return false;
        QString field;
        ++i;
        for (;;) {
            if (i >= text.size())
                return false;
            if (text.at(i) == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            field += text.at(i++);
        }
        row << field;
        if (text.mid(i, 1) == QLatin1String(",")) {
            ++i;
            continue;
        }
        if (text.mid(i, 2) != QLatin1String("\r\n"))
            return false;
        i += 2;
        rows << row;
        row.clear();
    }
    return row.isEmpty();
}

// A macro, since QSKIP returns from the test function itself.
#define SKIP_WITHOUT_MAIL()                                                                                  \
    do {                                                                                                     \
        if (!MailFile::Supported())                                                                          \
            QSKIP("This build reads no mail files (no GMime and libxml2, as in the Windows build); "         \
                  "mailOnlyOnLinux checks what it says instead.");                                           \
    } while (false)

bool hasTerminalControl(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\n' && u != '\r') || u == 0x7F || (u >= 0x80 && u < 0xA0)
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

} // namespace

class ReadTest : public QObject
{
    Q_OBJECT

private slots:
    void letterFiles_data();
    void letterFiles();
    void standardInput();
    void folder();
    void failedSources();
    void usageErrors_data();
    void usageErrors();
    void mailFiles_data();
    void mailFiles();
    void mailboxes();
    void mailOnlyOnLinux();
    void flowed_data();
    void flowed();
    void csvOutput();
    void csvInjection_data();
    void csvInjection();
    void jsonProductsStreamed();
    void echoesCleaned();
    void compareLetters_data();
    void compareLetters();
    void compareLettersJson();
    void programReadsStandardInput();
    void programLoadsMailReaderForMailOnly();
};

void ReadTest::letterFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("macLong");

    const QByteArray full = fileBytes(letterPath("full.txt"));
    QTest::newRow("full letter") << full << "full"
                                 << "WS-0417"
                                 << "XXXXXXXXXXXXXXXX";
    QTest::newRow("short table") << fileBytes(letterPath("short-table.txt")) << "table"
                                 << ""
                                 << "XXXXXXXXXXXXXXXX";
    QTest::newRow("single code") << fileBytes(letterPath("single-code.txt")) << "singleCode"
                                 << ""
                                 << "";
    // As Save writes it on Windows: CR LF and windows-1252.
    QByteArray saved
        = QTextCodec::codecForName("windows-1252")
              ->fromUnicode(QString::fromUtf8(fullLetter("WS-SAVED"))
                                .replace(QStringLiteral("Beta Analyzer"), QStringLiteral("Maß Prüfstand")));
    saved.replace("\n", "\r\n");
    QTest::newRow("saved, CR LF, windows-1252") << saved << "full"
                                                << "WS-SAVED"
                                                << "SDP0ZDXC7X0KE7TD";
    // As Notepad writes it: UTF-16 with its byte-order mark.
    QByteArray utf16("\xFF\xFE");
    const QString text = QString::fromUtf8(fullLetter("WS-NOTEPAD"));
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with byte-order mark") << utf16 << "full"
                                                 << "WS-NOTEPAD"
                                                 << "SDP0ZDXC7X0KE7TD";
}

void ReadTest::letterFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, form);
    QFETCH(QString, hostName);
    QFETCH(QString, macLong);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    writeFile(path, bytes);

    const Run result = run({QStringLiteral("--read"), QStringLiteral("--json"), path});
    QCOMPARE(result.code, 0);
    QCOMPARE(result.err, QByteArray());
    QVERIFY(result.machineCalls.isEmpty());
    const QJsonObject document = json(result);
    QCOMPARE(document.value(QStringLiteral("formatVersion")).toInt(), ReadReport::FormatVersion);
    const QJsonArray found = document.value(QStringLiteral("letters")).toArray();
    QCOMPARE(found.size(), 1);
    const QJsonValue letter = found.first();
    QCOMPARE(letter[QStringLiteral("form")].toString(), form);
    QCOMPARE(
        letter[QStringLiteral("source")][QStringLiteral("file")].toString(), QDir::toNativeSeparators(path));
    QVERIFY(letter[QStringLiteral("source")][QStringLiteral("message")].isNull());
    QCOMPARE(letter[QStringLiteral("hostName")].toString(), hostName);
    if (form == QLatin1String("singleCode"))
        QCOMPARE(
            letter[QStringLiteral("identification")][QStringLiteral("macAddress")][QStringLiteral("code")]
                .toString(),
            QStringLiteral("XXXXXXXXXXXXXXXX"));
    else
        QCOMPARE(macLongCode(letter), macLong);
    if (form == QLatin1String("full")) {
        const QJsonArray products = letter[QStringLiteral("products")].toArray();
        QCOMPARE(products.size(), 2);
        QVERIFY(products.at(1)[QStringLiteral("name")].toString() == QLatin1String("Beta Analyzer")
            || products.at(1)[QStringLiteral("name")].toString() == QStringLiteral("Maß Prüfstand"));
    }

    // The text names the file and the form; its last line counts the letters.
    const Run text = run({QStringLiteral("--read"), path});
    QCOMPARE(text.code, 0);
    QCOMPARE(text.err, QByteArray());
    QVERIFY2(
        text.out.startsWith("Letter 1: " + QDir::toNativeSeparators(path).toLocal8Bit() + "\n"), text.out);
    QVERIFY2(text.out.endsWith("\n1 letter found.\n"), text.out);
}

void ReadTest::standardInput()
{
    const QByteArray letter = fullLetter("WS-STDIN");
    const Run result = run({QStringLiteral("--read"), QStringLiteral("--json"), QStringLiteral("-")}, letter);
    QCOMPARE(result.code, 0);
    QCOMPARE(result.err, QByteArray());
    const QJsonArray found = letters(result);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first()[QStringLiteral("source")][QStringLiteral("file")].toString(), QStringLiteral("-"));
    QCOMPARE(found.first()[QStringLiteral("hostName")].toString(), QStringLiteral("WS-STDIN"));

    const Run text = run({QStringLiteral("--read"), QStringLiteral("-")}, letter);
    QCOMPARE(text.code, 0);
    QVERIFY2(text.out.startsWith("Letter 1: standard input\n"), text.out);

    // Nothing on standard input is no letter: exit code 1, the reason on standard error.
    const Run empty = run({QStringLiteral("--read"), QStringLiteral("-")});
    QCOMPARE(empty.code, 1);
    QVERIFY2(empty.err.startsWith("kyrtessra-report: standard input: not a KYR Tessra letter: "), empty.err);
}

void ReadTest::folder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("a-first.txt")), fullLetter("WS-A"));
    writeFile(dir.filePath(QStringLiteral("b-notes.txt")), "Call the customer back on Monday.\n");
    writeFile(dir.filePath(QStringLiteral("c-sub/d-second.txt")), fullLetter("WS-D"));
    writeFile(dir.filePath(QStringLiteral("e-third.txt")), fileBytes(letterPath("short-table.txt")));

    const Run result = run({QStringLiteral("--read"), QStringLiteral("--json"), dir.path()});
    QCOMPARE(result.code, 0);
    QCOMPARE(result.err, QByteArray());
    const QJsonObject document = json(result);
    const QJsonArray found = document.value(QStringLiteral("letters")).toArray();
    QStringList files;
    for (const QJsonValue &letter : found)
        files << QFileInfo(letter[QStringLiteral("source")][QStringLiteral("file")].toString()).fileName();
    // Every file, subfolders too, in the order of their names.
    QCOMPARE(files, QStringList({"a-first.txt", "d-second.txt", "e-third.txt"}));
    const QJsonArray skipped = document.value(QStringLiteral("skipped")).toArray();
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(
        QFileInfo(skipped.first()[QStringLiteral("source")][QStringLiteral("file")].toString()).fileName(),
        QStringLiteral("b-notes.txt"));
    QVERIFY(skipped.first()[QStringLiteral("reason")].toString().startsWith(
        QStringLiteral("not a KYR Tessra letter: ")));

    // The text lists the file without a letter in its place and counts both.
    const Run text = run({QStringLiteral("--read"), dir.path()});
    QCOMPARE(text.code, 0);
    QVERIFY2(
        text.out.contains("No letter: " + QDir::toNativeSeparators(dir.filePath("b-notes.txt")).toLocal8Bit()
            + ": not a KYR Tessra letter: "),
        text.out);
    QVERIFY2(text.out.endsWith("\n3 letters found; 1 without a letter.\n"), text.out);

    // A folder without any letter is a source without a letter.
    QTemporaryDir empty;
    writeFile(empty.filePath(QStringLiteral("notes.txt")), "nothing here\n");
    const Run none = run({QStringLiteral("--read"), empty.path()});
    QCOMPARE(none.code, 1);
    QVERIFY2(none.err.contains(": no letter in any of its files.\n"), none.err);
}

void ReadTest::failedSources()
{
    // A source that cannot be read or holds no letter fails the run, and is named; the letters of
    // the others are still reported.
    QTemporaryDir dir;
    const QString letter = dir.filePath(QStringLiteral("letter.txt"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    writeFile(letter, fullLetter("WS-GOOD"));
    writeFile(notes, "To support,\n\nplease call me.\n");
    const Run result = run({QStringLiteral("--read"), QStringLiteral("--json"), missing, letter, notes});
    QCOMPARE(result.code, 1);
    QCOMPARE(letters(result).size(), 1);
    const QList<QByteArray> lines = result.err.split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0),
        "kyrtessra-report: " + QDir::toNativeSeparators(missing).toLocal8Bit() + ": there is no such file.");
    QVERIFY2(lines.at(1).startsWith("kyrtessra-report: " + QDir::toNativeSeparators(notes).toLocal8Bit()
                 + ": not a KYR Tessra letter: "),
        lines.at(1));
    QVERIFY(result.machineCalls.isEmpty());
}

void ReadTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("--read without a file") << QStringList {
        "--read"} << QByteArray("--read needs at least one file or folder, or - for standard input.");
    QTest::newRow("--csv alone") << QStringList {"--csv"} << QByteArray("--csv goes with --read only.");
    QTest::newRow("--csv and --json") << QStringList {"--read", "--csv", "--json", "x"}
                                      << QByteArray("--json and --csv cannot be used together.");
    QTest::newRow("--read with --output file")
        << QStringList {"--read", "--output", "f.txt", "x"}
        << QByteArray("--read takes --json or --csv only, not --match, --compare, --output or --explain.");
    QTest::newRow("--read with --compare")
        << QStringList {"--read", "--compare", "a", "x"}
        << QByteArray("--read takes --json or --csv only, not --match, --compare, --output or --explain.");
    QTest::newRow("--with without --compare") << QStringList {"--with",
        "b"} << QByteArray("--with needs --compare: --compare OLD --with NEW compares two letters.");
    QTest::newRow("--with and --explain")
        << QStringList {"--compare", "a", "--with", "b", "--explain"}
        << QByteArray("--with takes --compare and --json only, not --match, --output or --explain.");
    QTest::newRow("--with twice") << QStringList {"--compare", "a", "--with", "b", "--with", "c"}
                                  << QByteArray("--with can be given once only.");
    QTest::newRow("--with and an argument")
        << QStringList {"--compare", "a", "--with", "b", "c"} << QByteArray("Unexpected argument 'c'.");
}

void ReadTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Run result = run(arguments);
    QCOMPARE(result.code, 2);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, "kyrtessra-report: " + message + "\nTry 'kyrtessra-report --help'.\n");
    QVERIFY(result.machineCalls.isEmpty());
}

void ReadTest::mailFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("hosts"); // every letter's, in order
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("messageId");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("macLong"); // the first letter's
    QTest::addColumn<QString>("product"); // one of the first letter's products, whole

    const QString text = QStringLiteral("the message's text");
    const QString mac = QStringLiteral("SDP0ZDXC7X0KE7TD");
    QTest::newRow("plain text") << mailPath("plain.eml") << QStringList {"WS-PLAIN"} << QStringList {text}
                                << "plain-1@customer.example"
                                << "Jane Roe <jane@customer.example>"
                                << "2024-05-02T09:14:00+02:00" << mac << "Beta Analyzer 2.0";
    // The empty disk row's =20 is its last blank, not a code; the sender's name is an encoded word.
    QTest::newRow("quoted-printable")
        << mailPath("quoted-printable.eml") << QStringList {"WS-QP"} << QStringList {text}
        << "qp-1@customer.example" << QStringLiteral("Jürgen Müller <jm@customer.example>")
        << "2024-05-03T09:14:00+02:00" << mac << QStringLiteral("Maß Prüfstand € 3.0");
    QTest::newRow("base64, windows-1252, CR LF")
        << mailPath("base64.eml") << QStringList {"WS-BASE64"} << QStringList {text}
        << "base64-1@customer.example"
        << "ops@customer.example"
        << "2024-05-04T09:14:00+02:00" << mac << QStringLiteral("Maß Prüfstand 2.1");
    // The long product line joined again; the padded disk row neither joined nor read as a code.
    QTest::newRow("format=flowed, DelSp=yes")
        << mailPath("flowed.eml") << QStringList {"WS-FLOWED"} << QStringList {text}
        << "flowed-1@customer.example"
        << "flow@customer.example"
        << "2024-05-05T09:14:00+02:00" << mac
        << "Gamma Simulation Suite for Structural Analysis and Thermal Coupling 12.4 SP2";
    QTest::newRow("HTML only") << mailPath("html.eml") << QStringList {"WS-HTML"}
                               << QStringList {"its HTML part as text"} << "html-1@customer.example"
                               << "web@customer.example"
                               << "2024-05-06T09:14:00+02:00" << mac << "Alpha Viewer 4.1";
    // One letter in two forms is one letter, read from the plain text.
    QTest::newRow("plain text and HTML") << mailPath("alternative.eml") << QStringList {"WS-ALT"}
                                         << QStringList {text} << "alternative-1@customer.example"
                                         << "both@customer.example"
                                         << "2024-05-07T09:14:00+02:00" << mac << "Alpha Viewer 4.1";
    QTest::newRow("letter attached as a file")
        << mailPath("attached.eml") << QStringList {"WS-ATTACHED"}
        << QStringList {"the attached file \"licence request.txt\""} << "attached-1@customer.example"
        << "attach@customer.example"
        << "2024-05-08T09:14:00+02:00" << mac << QStringLiteral("Maß Prüfstand 2.1");
    QTest::newRow("forwarded message")
        << mailPath("forwarded.eml") << QStringList {"WS-PLAIN"}
        << QStringList {"the attached message \"Licence request\": the message's text"}
        << "forward-1@customer.example"
        << "colleague@customer.example"
        << "2024-05-09T09:14:00+02:00" << mac << "Beta Analyzer 2.0";
    QTest::newRow("two letters in one mail")
        << mailPath("two-letters.eml") << QStringList {"WS-FIRST", "WS-SECOND"}
        << QStringList {text, "the attached file \"second.txt\""} << "two-1@customer.example"
        << "two@customer.example"
        << "2024-05-10T09:14:00+02:00" << mac << "Alpha Viewer 4.1";
}

void ReadTest::mailFiles()
{
    SKIP_WITHOUT_MAIL();
    QFETCH(QString, file);
    QFETCH(QStringList, hosts);
    QFETCH(QStringList, parts);
    QFETCH(QString, messageId);
    QFETCH(QString, from);
    QFETCH(QString, date);
    QFETCH(QString, macLong);
    QFETCH(QString, product);

    const Run result = run({QStringLiteral("--read"), QStringLiteral("--json"), file});
    QCOMPARE(result.code, 0);
    QCOMPARE(result.err, QByteArray());
    const QJsonArray found = letters(result);
    QStringList foundHosts;
    QStringList foundParts;
    for (const QJsonValue &letter : found) {
        foundHosts << letter[QStringLiteral("hostName")].toString();
        foundParts << letter[QStringLiteral("source")][QStringLiteral("part")].toString();
        const QJsonValue source = letter[QStringLiteral("source")];
        QCOMPARE(source[QStringLiteral("message")].toInt(), 1);
        QCOMPARE(source[QStringLiteral("messageId")].toString(), messageId);
        QCOMPARE(source[QStringLiteral("from")].toString(), from);
        QCOMPARE(source[QStringLiteral("date")].toString(), date);
    }
    QCOMPARE(foundHosts, hosts);
    QCOMPARE(foundParts, parts);
    const QJsonValue first = found.first();
    QCOMPARE(macLongCode(first), macLong);
    QCOMPARE(
        first[QStringLiteral("identification")][QStringLiteral("macAddress")][QStringLiteral("shortCode")]
            .toString(),
        QStringLiteral("AD455C3"));
    QStringList products;
    for (const QJsonValue &entry : first[QStringLiteral("products")].toArray())
        products << entry[QStringLiteral("name")].toString() + QLatin1Char(' ')
                + entry[QStringLiteral("version")].toString();
    QVERIFY2(products.contains(product), qPrintable(products.join(QStringLiteral(" | "))));
    // A machine without a disk ID: the row shows nothing in either column.
    if (hosts.first() == QLatin1String("WS-QP") || hosts.first() == QLatin1String("WS-FLOWED")) {
        const QJsonValue disk = first[QStringLiteral("identification")][QStringLiteral("diskId")];
        QCOMPARE(disk[QStringLiteral("selector")].toString(), QString());
        QVERIFY(disk[QStringLiteral("longCode")].isNull());
        QVERIFY(disk[QStringLiteral("shortCode")].isNull());
    }
}

void ReadTest::mailboxes()
{
    SKIP_WITHOUT_MAIL();
    // An mbox: each message by its number; the one without a letter is listed as skipped.
    const Run mbox = run({QStringLiteral("--read"), QStringLiteral("--json"), mailPath("inbox.mbox")});
    QCOMPARE(mbox.code, 0);
    QCOMPARE(mbox.err, QByteArray());
    const QJsonObject document = json(mbox);
    const QJsonArray found = document.value(QStringLiteral("letters")).toArray();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0)[QStringLiteral("source")][QStringLiteral("message")].toInt(), 1);
    QCOMPARE(found.at(0)[QStringLiteral("hostName")].toString(), QStringLiteral("WS-PLAIN"));
    QCOMPARE(found.at(1)[QStringLiteral("source")][QStringLiteral("message")].toInt(), 3);
    QCOMPARE(found.at(1)[QStringLiteral("source")][QStringLiteral("messageId")].toString(),
        QStringLiteral("mbox-3@customer.example"));
    QCOMPARE(found.at(1)[QStringLiteral("hostName")].toString(), QStringLiteral("WS-MBOX"));
    QCOMPARE(macLongCode(found.at(1)), QStringLiteral("B58X7SPQHKYMBQN1"));
    const QJsonArray skipped = document.value(QStringLiteral("skipped")).toArray();
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(skipped.first()[QStringLiteral("source")][QStringLiteral("message")].toInt(), 2);
    QCOMPARE(skipped.first()[QStringLiteral("source")][QStringLiteral("subject")].toString(),
        QStringLiteral("Re: Licence request"));

    // A Maildir, as a copy with its empty tmp folder: new mail first, then the mail already seen.
    QTemporaryDir dir;
    const QString maildir = dir.filePath(QStringLiteral("Maildir"));
    for (const QString &sub : {QStringLiteral("cur"), QStringLiteral("new"), QStringLiteral("tmp")}) {
        QVERIFY(QDir().mkpath(maildir + QLatin1Char('/') + sub));
        const QDir source(mailPath("Maildir/") + sub);
        for (const QString &name : source.entryList(QDir::Files))
            QVERIFY(QFile::copy(
                source.filePath(name), maildir + QLatin1Char('/') + sub + QLatin1Char('/') + name));
    }
    const Run box = run({QStringLiteral("--read"), QStringLiteral("--json"), maildir});
    QCOMPARE(box.code, 0);
    const QJsonObject boxDocument = json(box);
    const QJsonArray boxLetters = boxDocument.value(QStringLiteral("letters")).toArray();
    QCOMPARE(boxLetters.size(), 1);
    QCOMPARE(boxLetters.first()[QStringLiteral("source")][QStringLiteral("message")].toInt(), 1);
    QVERIFY(boxLetters.first()[QStringLiteral("source")][QStringLiteral("file")].toString().contains(
        QDir::toNativeSeparators(QStringLiteral("/new/"))));
    const QJsonArray boxSkipped = boxDocument.value(QStringLiteral("skipped")).toArray();
    QCOMPARE(boxSkipped.size(), 1);
    QCOMPARE(boxSkipped.first()[QStringLiteral("source")][QStringLiteral("message")].toInt(), 2);

    // The mbox's message that holds none says why in the text too.
    const Run text = run({QStringLiteral("--read"), mailPath("inbox.mbox")});
    QVERIFY2(text.out.contains("No letter: " + QDir::toNativeSeparators(mailPath("inbox.mbox")).toLocal8Bit()
                 + ", message 2: no letter in this mail; the message's text: "),
        text.out);
}

void ReadTest::mailOnlyOnLinux()
{
    if (MailFile::Supported())
        QSKIP("This build reads mail files; mailFiles and mailboxes check them.");
    // Without a mail library a mail is named as one, never read as a letter with its encoding
    // left on it.
    const Run result = run({QStringLiteral("--read"), mailPath("quoted-printable.eml")});
    QCOMPARE(result.code, 1);
    QVERIFY2(result.err.contains("a mail file, which this build cannot read (mail files are read on Linux)"),
        result.err);
    QVERIFY(!result.out.contains("Letter 1"));
}

void ReadTest::flowed_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<bool>("delSp");
    QTest::addColumn<QString>("read");
    QTest::newRow("soft break joined") << "Gamma Suite for \r\nThermal 12.4\r\n"
                                       << false << "Gamma Suite for Thermal 12.4\n";
    QTest::newRow("DelSp: the added blank goes") << "Gamma Suite for  \nThermal\n"
                                                 << true << "Gamma Suite for Thermal\n";
    QTest::newRow("DelSp: a break inside a word") << "Analy \nzer\n" << true << "Analyzer\n";
    QTest::newRow("fixed lines stay") << "Host name WS\nMAC address\n"
                                      << false << "Host name WS\nMAC address\n";
    QTest::newRow("space-stuffing undone") << " From here\n >not a quote\n"
                                           << false << "From here\n>not a quote\n";
    QTest::newRow("quoted lines join at their depth") << "> Gamma Suite \n> Thermal\n>> deeper \n>> still\n"
                                                      << false << "> Gamma Suite Thermal\n>> deeper still\n";
    QTest::newRow("a new depth ends the paragraph") << "> flowed \nplain\n" << false << "> flowed \nplain\n";
    QTest::newRow("signature separator is fixed") << "-- \nJane\n" << false << "-- \nJane\n";
    // A letter row with empty code columns keeps its blanks and its line.
    QTest::newRow("padded row is fixed") << "Disk ID ()                \nMAC address (10)   SDP0\n"
                                         << true << "Disk ID ()                \nMAC address (10)   SDP0\n";
    QTest::newRow("flowed last line") << "end \n" << false << "end \n";
}

void ReadTest::flowed()
{
    QFETCH(QString, sent);
    QFETCH(bool, delSp);
    QFETCH(QString, read);
    QCOMPARE(FlowedText::Unflow(sent, delSp), read);
}

void ReadTest::csvOutput()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    // A short code that a spreadsheet would take for a number (6E241000 is 6×10^241000).
    writeFile(first, fullLetter("WS-CSV", "B58X7SPQHKYMBQN1", "6E241000"));
    writeFile(second, fileBytes(letterPath("short-table.txt")));
    const Run result = run({QStringLiteral("--read"), QStringLiteral("--csv"), first, second});
    QCOMPARE(result.code, 0);
    QCOMPARE(result.err, QByteArray());
    QList<QStringList> rows;
    QVERIFY2(parseCsv(result.out, rows), result.out);
    QCOMPARE(rows.size(), 3);
    const QStringList header = rows.first();
    QCOMPARE(header.first(), QStringLiteral("file"));
    for (const QStringList &row : rows)
        QCOMPARE(row.size(), header.size());
    const auto cell = [&header](const QStringList &row, const char *column) {
        return row.value(header.indexOf(QLatin1String(column)));
    };
    QCOMPARE(cell(rows.at(1), "file"), QDir::toNativeSeparators(first));
    QCOMPARE(cell(rows.at(1), "form"), QStringLiteral("full"));
    QCOMPARE(cell(rows.at(1), "hostName"), QStringLiteral("WS-CSV"));
    QCOMPARE(cell(rows.at(1), "macAddressLongCode"), QStringLiteral("B58X7SPQHKYMBQN1"));
    QCOMPARE(cell(rows.at(1), "macAddressShortCode"), QStringLiteral("6E241000"));
    QCOMPARE(cell(rows.at(1), "hardwareKeyLongCode"), QStringLiteral("No hardware key"));
    QCOMPARE(cell(rows.at(1), "productCount"), QStringLiteral("2"));
    QCOMPARE(cell(rows.at(2), "form"), QStringLiteral("table"));
    QCOMPARE(cell(rows.at(2), "hostName"), QString());
    QCOMPARE(cell(rows.at(2), "diskIdLongCode"), QStringLiteral("XXXXXXXXXXXXXXXX"));
    QCOMPARE(cell(rows.at(2), "diskIdShortCode"), QString());

    // No letter: the header alone, and the file's reason on standard error.
    const Run none = run({QStringLiteral("--read"), QStringLiteral("--csv"), QStringLiteral("-")}, "hello\n");
    QCOMPARE(none.code, 1);
    QCOMPARE(none.out, ReadReport::CsvHeader());
}

void ReadTest::csvInjection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\")" << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"");
    QTest::newRow("plus") << "+1+2" << QByteArray("\"'+1+2\"");
    QTest::newRow("minus") << "-2+3" << QByteArray("\"'-2+3\"");
    QTest::newRow("at") << "@SUM(A1)" << QByteArray("\"'@SUM(A1)\"");
    QTest::newRow("tab") << "\tx" << QByteArray("\"'\tx\"");
    QTest::newRow("carriage return") << "\rx" << QByteArray("\"'\rx\"");
    QTest::newRow("inside is harmless") << "a=b-c" << QByteArray("\"a=b-c\"");
    QTest::newRow("code") << "6E241000" << QByteArray("\"6E241000\"");
    QTest::newRow("empty") << "" << QByteArray("\"\"");
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("Maß") << QByteArray("\"Ma\xC3\x9F\"");
}

void ReadTest::csvInjection()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QCOMPARE(ReadReport::CsvField(text), field);
}

void ReadTest::jsonProductsStreamed()
{
    // Enough products that the array is written in several pieces; the document still parses
    // whole, every product in the letter's order, and the keys after the products are kept.
    QByteArray products;
    for (int i = 0; i < 3000; ++i)
        products += "Product \"" + QByteArray::number(i) + "\" Suite " + QByteArray::number(i % 7) + ".0\n";
    QByteArray letter = fullLetter("WS-MANY");
    letter.replace("Alpha Viewer 4.1\nBeta Analyzer 2.0\n", products);
    const Run result
        = run({QStringLiteral("--read"), QStringLiteral("--json"), QStringLiteral("-"), QStringLiteral("-")},
            letter);
    // The second "-" finds standard input used up: no letter there.
    QCOMPARE(result.code, 1);
    const QJsonObject document = json(result);
    const QJsonArray found = document.value(QStringLiteral("letters")).toArray();
    QCOMPARE(found.size(), 1);
    const QJsonArray list = found.first()[QStringLiteral("products")].toArray();
    QCOMPARE(list.size(), 3000);
    QCOMPARE(list.at(0)[QStringLiteral("name")].toString(), QStringLiteral("Product \"0\" Suite"));
    QCOMPARE(list.at(2999)[QStringLiteral("version")].toString(), QStringLiteral("3.0"));
    QVERIFY(found.first()[QStringLiteral("productsError")].isNull());
    QCOMPARE(found.first()[QStringLiteral("application")][QStringLiteral("version")].toString(),
        QStringLiteral("1.4.2.0"));
    // Written as QJsonDocument indents it.
    QCOMPARE(result.out, QJsonDocument(document).toJson(QJsonDocument::Indented));
}

void ReadTest::echoesCleaned()
{
    // A name typed by the customer never reaches the terminal with its controls.
    const QString hostileName = QStringLiteral("nothere\x1b]52;c;cHduZWQ=\a\x1b[2J.txt");
    const Run missing = run({QStringLiteral("--read"), hostileName});
    QCOMPARE(missing.code, 1);
    QVERIFY2(!hasTerminalControl(missing.err), missing.err);
    QVERIFY2(missing.err.contains("nothere ]52;c;cHduZWQ=  [2J.txt: there is no such file."), missing.err);

    SKIP_WITHOUT_MAIL();
    // The subject's escape sequence, the sender's bidirectional override and the attachment's OSC 8
    // hyperlink, in every output.
    for (const QStringList &format : {QStringList(), QStringList {"--json"}, QStringList {"--csv"}}) {
        const Run result
            = run(QStringList {QStringLiteral("--read")} + format + QStringList {mailPath("hostile.eml")});
        QCOMPARE(result.code, 0);
        QVERIFY2(!hasTerminalControl(result.out), result.out);
        QVERIFY2(result.out.contains("WS-HOSTILE"), result.out);
        QVERIFY2(result.out.contains("letter ]8;;http://evil.example/ .txt"), result.out);
    }
}

void ReadTest::compareLetters_data()
{
    QTest::addColumn<QByteArray>("older");
    QTest::addColumn<QByteArray>("newer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected"); // lines the text holds
    QTest::addColumn<QByteArray>("error"); // standard error

    const QByteArray old = fullLetter("WS-0417");
    QTest::newRow("the same letter") << old << old << 0
                                     << QStringList {"MAC address (10): same", "Host name: same (WS-0417)",
                                            "Products: no change",
                                            "Every code the two letters show is the same."}
                                     << QByteArray();
    QTest::newRow("a new network card") << old << fullLetter("WS-0417", "B58X7SPQHKYMBQN1", "E2422600") << 3
                                        << QStringList {"MAC address (10): changed",
                                               "    the old letter's code:    SDP0ZDXC7X0KE7TD / AD455C3",
                                               "    the new letter's code:    B58X7SPQHKYMBQN1 / E2422600",
                                               "1 of the 3 items both letters show changed."}
                                        << QByteArray();
    // Codes as a person passes them on: lower case, O for 0.
    QTest::newRow("codes retyped") << old << fullLetter("WS-0417", "sdpOzdxc7xOke7td", "ad455c3") << 0
                                   << QStringList {"MAC address (10): same"} << QByteArray();
    QByteArray products = old;
    products.replace("Alpha Viewer 4.1\nBeta Analyzer 2.0\n", "Alpha Viewer 4.2\nGamma Tool 1.0\n");
    QTest::newRow("products changed")
        << old << products << 0
        << QStringList {"Products:", "    added:          Gamma Tool 1.0",
               "    removed:        Beta Analyzer 2.0", "    other version:  Alpha Viewer 4.2, was 4.1"}
        << QByteArray();
    // A product twice, and again in the new letter at another version: equal lines pair first,
    // whatever their order, then the lines whose names agree.
    QByteArray twice = old;
    twice.replace(
        "Alpha Viewer 4.1\nBeta Analyzer 2.0\n", "Alpha Viewer 4.1\nAlpha Viewer 4.1\nBeta Analyzer 2.0\n");
    QByteArray reordered = old;
    reordered.replace(
        "Alpha Viewer 4.1\nBeta Analyzer 2.0\n", "Beta Analyzer 2.0\nAlpha Viewer 4.1\nAlpha Viewer 5.0\n");
    QTest::newRow("a product twice, once at another version")
        << twice << reordered << 0
        << QStringList {"Products:", "    other version:  Alpha Viewer 5.0, was 4.1"} << QByteArray();
    // The short table shows the disk's long code alone, which is the same; its MAC code is another.
    QTest::newRow("a short letter after the full one")
        << old << fileBytes(letterPath("short-table.txt")) << 3
        << QStringList {"The new letter: the short letter's table (standard input)",
               "Hardware key (80): only in the old letter", "Disk ID (4): same", "MAC address (10): changed",
               "1 of the 2 items both letters show changed."}
        << QByteArray();
    // Dashes between the groups, L for 1 and O for 0; a note after the codes.
    const QByteArray card = fullLetter("WS-0417", "B58X7SPQHKYMBQN1", "E2422600");
    QByteArray noted = fullLetter("WS-0417", "b58x-7spq-hkym-bqnl", "e24226oo");
    noted.replace("e24226oo", "e24226oo <- new network card");
    QTest::newRow("codes retyped with dashes, and a note")
        << card << noted << 0
        << QStringList {"MAC address (10): same", "    code:                     B58X7SPQHKYMBQN1 / E2422600",
               "    the new letter's note:    <- new network card",
               "Every code the two letters show is the same."}
        << QByteArray();
    // A word where a short code belongs is no code: not compared, and nothing says the codes are the
    // same.
    const QByteArray problem = "the new letter's short code \"Thanks!\" is no locking code: \"!\" is no "
                               "character of a locking code; a short code is 1 to 8 hexadecimal digits";
    QTest::newRow("a word in a code's place")
        << old << fullLetter("WS-0417", "SDP0ZDXC7X0KE7TD", "Thanks!") << 1
        << QStringList {"MAC address (10): not compared", "    " + QString::fromUtf8(problem),
               "No code changed, but 1 of the 3 items both letters show could not be compared."}
        << "kyrtessra-report: " + problem + ".\n";
    // A short code's digits in the long column are no long code, though they would be a short one.
    QTest::newRow("a short code in the long column")
        << fullLetter("WS-0417", "AD455C3") << fullLetter("WS-0417", "ad455c3") << 1
        << QStringList {"MAC address (10): not compared",
               "    the old letter's long code \"AD455C3\" is no locking code: it has 7 characters; a long "
               "code is 16 letters and digits"}
        << QByteArray("kyrtessra-report: the old letter's long code \"AD455C3\" is no locking code: it has 7 "
                      "characters; a long code is 16 letters and digits.\n");
}

void ReadTest::compareLetters()
{
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, newer);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, error);
    QTemporaryDir dir;
    const QString oldPath = dir.filePath(QStringLiteral("old.txt"));
    writeFile(oldPath, older);
    // The new letter from standard input, as a mail program pipes it.
    const Run result
        = run({QStringLiteral("--compare"), oldPath, QStringLiteral("--with"), QStringLiteral("-")}, newer);
    QCOMPARE(result.code, exitCode);
    QCOMPARE(result.err, error);
    QVERIFY(result.machineCalls.isEmpty());
    const QStringList lines = QString::fromLocal8Bit(result.out).split(QLatin1Char('\n'));
    QVERIFY2(lines.first().startsWith(QStringLiteral("The old letter: the full letter (")), result.out);
    for (const QString &line : expected)
        QVERIFY2(lines.contains(line),
            qPrintable(
                QStringLiteral("no line \"%1\" in:\n%2").arg(line, QString::fromLocal8Bit(result.out))));
}

void ReadTest::compareLettersJson()
{
    QTemporaryDir dir;
    const QString oldPath = dir.filePath(QStringLiteral("old.txt"));
    const QString newPath = dir.filePath(QStringLiteral("new.txt"));
    writeFile(oldPath, fullLetter("WS-OLD"));
    writeFile(newPath, fullLetter("WS-NEW", "B58X7SPQHKYMBQN1", "E2422600"));
    const Run result = run(
        {QStringLiteral("--compare"), oldPath, QStringLiteral("--with"), newPath, QStringLiteral("--json")});
    QCOMPARE(result.code, 3);
    QCOMPARE(result.err, QByteArray());
    const QJsonObject object = json(result);
    QCOMPARE(object.value(QStringLiteral("formatVersion")).toInt(), 1);
    QCOMPARE(object.value(QStringLiteral("codesSame")).toBool(), false);
    QCOMPARE(object.value(QStringLiteral("old"))[QStringLiteral("source")][QStringLiteral("file")].toString(),
        QDir::toNativeSeparators(oldPath));
    QCOMPARE(object.value(QStringLiteral("new"))[QStringLiteral("form")].toString(), QStringLiteral("full"));
    const QJsonArray items = object.value(QStringLiteral("items")).toArray();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(1)[QStringLiteral("status")].toString(), QStringLiteral("same"));
    const QJsonValue mac = items.at(2);
    QCOMPARE(mac[QStringLiteral("item")].toString(), QStringLiteral("macAddress"));
    QCOMPARE(mac[QStringLiteral("status")].toString(), QStringLiteral("changed"));
    QCOMPARE(mac[QStringLiteral("oldLongCode")].toString(), QStringLiteral("SDP0ZDXC7X0KE7TD"));
    QCOMPARE(mac[QStringLiteral("newShortCode")].toString(), QStringLiteral("E2422600"));
    QCOMPARE(object.value(QStringLiteral("hostName"))[QStringLiteral("same")].toBool(), false);
    QCOMPARE(
        object.value(QStringLiteral("hostName"))[QStringLiteral("new")].toString(), QStringLiteral("WS-NEW"));

    // A word where the short code belongs, with a note after it: not compared, the reason and the
    // note given, and nothing says the codes are the same.
    QByteArray stray = fullLetter("WS-NEW", "SDP0ZDXC7X0KE7TD", "Thanks!");
    stray.replace("Thanks!", "Thanks! <- see below");
    writeFile(newPath, stray);
    const Run notACode = run(
        {QStringLiteral("--compare"), oldPath, QStringLiteral("--with"), newPath, QStringLiteral("--json")});
    QCOMPARE(notACode.code, 1);
    const QJsonObject strayObject = json(notACode);
    QCOMPARE(strayObject.value(QStringLiteral("codesSame")).toBool(true), false);
    const QJsonValue strayMac = strayObject.value(QStringLiteral("items")).toArray().at(2);
    QCOMPARE(strayMac[QStringLiteral("status")].toString(), QStringLiteral("notACode"));
    QVERIFY2(strayMac[QStringLiteral("problem")].toString().startsWith(
                 QStringLiteral("the new letter's short code \"Thanks!\" is no locking code")),
        notACode.out);
    QCOMPARE(strayMac[QStringLiteral("newNote")].toString(), QStringLiteral("<- see below"));
    QVERIFY(!strayMac.toObject().contains(QStringLiteral("oldNote")));

    // A source without a letter ends the comparison with exit code 1 and its reason.
    const Run missing
        = run({QStringLiteral("--compare"), oldPath, QStringLiteral("--with"), dir.filePath("gone.txt")});
    QCOMPARE(missing.code, 1);
    QCOMPARE(missing.out, QByteArray());
    QVERIFY2(missing.err.endsWith("gone.txt: there is no such file.\n"), missing.err);
}

void ReadTest::programReadsStandardInput()
{
    // The program itself, its standard input a pipe: the bytes arrive as they are (CR LF and the
    // code page of a letter that Save wrote), on Windows too.
    QByteArray saved
        = QTextCodec::codecForName("windows-1252")
              ->fromUnicode(QString::fromUtf8(fullLetter("WS-PIPE"))
                                .replace(QStringLiteral("Beta Analyzer"), QStringLiteral("Maß Prüfstand")));
    saved.replace("\n", "\r\n");
    QProcess program;
    program.start(QStringLiteral(KYRTESSRA_REPORT_PROGRAM),
        {QStringLiteral("--read"), QStringLiteral("--json"), QStringLiteral("-")});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    program.write(saved);
    program.closeWriteChannel();
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QByteArray err = program.readAllStandardError();
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(err, QByteArray());
    const QJsonArray found = QJsonDocument::fromJson(program.readAllStandardOutput())
                                 .object()
                                 .value(QStringLiteral("letters"))
                                 .toArray();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first()[QStringLiteral("hostName")].toString(), QStringLiteral("WS-PIPE"));
    QCOMPARE(found.first()[QStringLiteral("products")].toArray().at(1)[QStringLiteral("name")].toString(),
        QStringLiteral("Maß Prüfstand"));
}

// The program itself loads GMime and libxml2 (in its module, beside it) for a mail file only: an
// ordinary start loads neither. glibc's loader names every library it loads under LD_DEBUG=libs.
void ReadTest::programLoadsMailReaderForMailOnly()
{
    SKIP_WITHOUT_MAIL();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString letter = dir.filePath(QStringLiteral("letter.txt"));
    writeFile(letter, fullLetter("WS-PLAIN-FILE"));
    const auto start = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForFinished(120000);
        return std::make_tuple(
            process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError());
    };
    const QString program = QStringLiteral(KYRTESSRA_REPORT_PROGRAM);
    const QStringList mail {
        QStringLiteral("--read"), QStringLiteral("--json"), mailPath("quoted-printable.eml")};

    // A letter of this machine, and a letter file read: neither library.
    for (const QStringList &arguments : {QStringList(), QStringList {QStringLiteral("--read"), letter}}) {
        const auto [code, out, err] = start(program, arguments);
        QCOMPARE(code, 0);
        QVERIFY2(!err.contains("libgmime") && !err.contains("libxml2") && !err.contains("kyrtessra-mail"),
            qPrintable(arguments.join(QLatin1Char(' '))));
    }
    // A mail file: the module, and through it both libraries; the letter in it read.
    {
        const auto [code, out, err] = start(program, mail);
        QCOMPARE(code, 0);
        QVERIFY(err.contains("kyrtessra-mail.so") && err.contains("libgmime"));
        QCOMPARE(
            QJsonDocument::fromJson(out)[QStringLiteral("letters")][0][QStringLiteral("hostName")].toString(),
            QStringLiteral("WS-QP"));
    }
    // The program alone, without its module: the mail is refused with the reason, the letter file
    // still read.
    const QString alone = dir.filePath(QStringLiteral("kyrtessra-report"));
    QVERIFY(QFile::copy(program, alone));
    {
        const auto [code, out, err] = start(alone, mail);
        QCOMPARE(code, 1);
        QVERIFY2(err.contains("whose reader " + QFile::encodeName(dir.path())
                     + "/kyrtessra-mail.so could not be loaded"),
            err.right(400).constData());
        QVERIFY(!out.contains("WS-QP"));
    }
    {
        const auto [code, out, err] = start(alone, {QStringLiteral("--read"), letter});
        QCOMPARE(code, 0);
        QVERIFY(out.contains("WS-PLAIN-FILE"));
    }
}

QTEST_GUILESS_MAIN(ReadTest)
#include "tst_read.moc"
