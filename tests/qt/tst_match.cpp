// kyrtessra-report --match over the machine trees of the identification tests: the code of every
// identifier a machine has, chosen or passed over, leads back to it; a code of another machine leads
// nowhere.
#include "descriptorsexhausted.h"
#include "desk/candidatecodes.h"
#include "desk/typedcode.h"
#include "deskfixture.h"
#include "machineid_posix_testing.h"
#include "machineid_testing.h"
#include "machinetree.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// One record of the component's listing in Qt types, with the codes already in the spelling the
// command prints. The selector is kept because trees() counts candidates per selector.
struct Candidate
{
    uint32_t selector;
    bool chosen;
    QString identifier;
    QString shortCode;
    QString longCode;
};

// What the component lists, straight from its C contract.
QVector<Candidate> listCandidates()
{
    QVector<Candidate> list;
    // The order of the selectors fixes the order of the list, and so the order of the arguments
    // and of the codes that trees() expects back.
    for (uint32_t selector : {uint32_t(MID_SELECTOR_MAC_ADDRESS), uint32_t(MID_SELECTOR_DISK_ID),
             uint32_t(MID_SELECTOR_HARDWARE_KEY)}) {
        // The component is asked twice for each selector: first without a buffer, for the count
        // alone, then with room for that many records. In the first call "buffer too small" is the
        // normal answer when there is something to list.
        uint32_t count = 0;
        const int status = EnumerateCandidates(selector, nullptr, 0, &count);
        // Any other status gives up the whole list, not just this selector's share.
        if (status != MID_OK && status != MID_ERROR_BUFFER_TOO_SMALL)
            return {};
        std::vector<MachineIdCandidate> records(count);
        if (count > 0 && EnumerateCandidates(selector, records.data(), count, &count) != MID_OK)
            return {};
        // The short code is the number in upper-case hexadecimal without leading zeros: 0x00000A3F
        // becomes "A3F".
        for (const MachineIdCandidate &record : records)
            list.append({selector, (record.flags & MID_CANDIDATE_IS_CHOSEN) != 0,
                QString::fromUtf8(record.identifier), QString::number(record.numericCode, 16).toUpper(),
                QString::fromLatin1(record.textCode)});
    }
    return list;
}

// The codes of the item that the letter shows, through the same calls LockingCode makes.
bool itemCodes(uint32_t selector, QString &shortCode, QString &longCode)
{
    // The record has to be prepared before it is queried, and queried before codes are derived
    // from it. found must equal the selector asked for; otherwise the machine counts as having no
    // such item and false is returned.
    IdentificationRecord record;
    uint32_t found = 0;
    if (PrepareRecord(&record) != MID_OK || QueryItems(selector, &record, &found) != MID_OK
        || found != selector)
        return false;
    uint32_t value = 0;
    // Sixteen characters of long code and the terminating zero.
    char text[17] = {};
    if (NumericCode(&record, selector, &value) != MID_OK
        || TextCode(&record, selector, text, sizeof(text), nullptr) != MID_OK)
        return false;
    shortCode = QString::number(value, 16).toUpper();
    longCode = QString::fromLatin1(text);
    return true;
}

// A long code as people pass it on: lower case, in groups of four, a zero read as the letter O.
QString mangled(const QString &code)
{
    // The separators alternate, so a dash and a blank both get tested: "7K30Q2XW9ZB4HT0R" becomes
    // "7k3o-q2xw 9zb4-htor", with dashes before positions 4 and 12 and a blank before position 8.
    QString text;
    for (int i = 0; i < code.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            text += i == 8 ? QStringLiteral(" ") : QStringLiteral("-");
        text += code[i] == QLatin1Char('0') ? QLatin1Char('o') : code[i].toLower();
    }
    return text;
}

} // namespace

class MatchTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void trees_data();
    void trees();
    void spellings_data();
    void spellings();
    void usage_data();
    void usage();
    void hostileCode_data();
    void hostileCode();
    void componentFails();
    void cannotLook_data();
    void cannotLook();
    void descriptorLimit_data();
    void descriptorLimit();
    void descriptorsExhausted_data();
    void descriptorsExhausted();

private:
    DeskFixture m_desk;
};

void MatchTest::init()
{
    QVERIFY(m_desk.init());
}

void MatchTest::cleanup()
{
    m_desk.cleanup();
}

void MatchTest::trees_data()
{
    DeskFixture::addTreeRows();
}

// Every candidate's codes, long and short, spelt as people do: all found, each by its own identifier,
// and the account whole as committed. The chosen candidate's codes are the letter's.
void MatchTest::trees()
{
    QFETCH(QString, tree);
    m_desk.buildMachine(tree);
    const QVector<Candidate> candidates = listCandidates();

    QStringList arguments {QStringLiteral("--match")};
    for (const Candidate &candidate : candidates) {
        // The listing's codes are the derivation's for its identifier.
        uint32_t numeric = 0;
        char text[17] = {};
        const QByteArray identifier = candidate.identifier.toUtf8();
        QCOMPARE(DeriveCodes(candidate.selector, identifier.constData(), uint32_t(identifier.size()),
                     &numeric, text, sizeof(text)),
            int(MID_OK));
        QCOMPARE(candidate.shortCode, QString::number(numeric, 16).toUpper());
        QCOMPARE(candidate.longCode, QString::fromLatin1(text));
        arguments << mangled(candidate.longCode) << candidate.shortCode.toLower();
    }
    for (uint32_t selector : {uint32_t(MID_SELECTOR_MAC_ADDRESS), uint32_t(MID_SELECTOR_DISK_ID),
             uint32_t(MID_SELECTOR_HARDWARE_KEY)}) {
        QString shortCode;
        QString longCode;
        const bool present = itemCodes(selector, shortCode, longCode);
        int listed = 0;
        int chosen = 0;
        for (const Candidate &candidate : candidates) {
            listed += candidate.selector == selector;
            if (candidate.selector == selector && candidate.chosen) {
                ++chosen;
                QCOMPARE(candidate.shortCode, shortCode);
                QCOMPARE(candidate.longCode, longCode);
            }
        }
        // With two keys none counts: the letter is refused.
        QCOMPARE(chosen, present && (selector != MID_SELECTOR_HARDWARE_KEY || listed == 1) ? 1 : 0);
    }

    // An address no tree has: its codes are another machine's.
    uint32_t numeric = 0;
    char other[17] = {};
    QCOMPARE(DeriveCodes(MID_SELECTOR_MAC_ADDRESS, "9C5A44F00D17", 12, &numeric, other, sizeof(other)),
        int(MID_OK));
    const QString otherShort = QString::number(numeric, 16).toUpper();
    const ReportRun foreignShort
        = runReport({QStringLiteral("--match"), otherShort, QStringLiteral("--json")}, m_desk.noSettings());
    QCOMPARE(foreignShort.exitCode, 3);
    const QJsonObject none = QJsonDocument::fromJson(foreignShort.out).object();
    QCOMPARE(none.value(QStringLiteral("codes")).toArray().first().toObject().value(QStringLiteral("found")),
        QJsonValue(false));
    if (candidates.isEmpty())
        return;
    const ReportRun foreign
        = runReport({QStringLiteral("--match"), candidates.first().longCode, QString::fromLatin1(other)},
            m_desk.noSettings());
    QCOMPARE(foreign.exitCode, 3);
    QCOMPARE(foreign.err, QByteArray());
    QVERIFY(foreign.out.contains(
        QByteArray(other) + " (long code)\n    no item of this machine gives this code\n"));
    QVERIFY(foreign.out.endsWith("\nFound 1 of 2.\n"));

    const ReportRun text = runReport(arguments, m_desk.noSettings());
    QCOMPARE(text.err, QByteArray());
    QCOMPARE(text.exitCode, 0);
    MachineTree::compareWhole(
        text.out, QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/explain/") + tree + QStringLiteral(".match.txt"));
    // "-" names standard output, where --match prints anyway.
    const ReportRun dashed = runReport(
        arguments + QStringList {QStringLiteral("--output"), QStringLiteral("-")}, m_desk.noSettings());
    QCOMPARE(dashed.exitCode, 0);
    QCOMPARE(dashed.err, QByteArray());
    QCOMPARE(dashed.out, text.out);

    const ReportRun json = runReport(arguments + QStringList {QStringLiteral("--json")}, m_desk.noSettings());
    QCOMPARE(json.exitCode, 0);
    const QJsonObject matched = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(matched.value(QStringLiteral("formatVersion")).toInt(), 1);
    const QJsonArray codes = matched.value(QStringLiteral("codes")).toArray();
    QCOMPARE(codes.size(), candidates.size() * 2);
    for (int i = 0; i < codes.size(); ++i) {
        const QJsonObject code = codes[i].toObject();
        const Candidate &candidate = candidates[i / 2];
        QCOMPARE(code.value(QStringLiteral("kind")).toString(),
            i % 2 ? QStringLiteral("short") : QStringLiteral("long"));
        QCOMPARE(
            code.value(QStringLiteral("code")).toString(), i % 2 ? candidate.shortCode : candidate.longCode);
        QVERIFY(code.value(QStringLiteral("found")).toBool());
        bool own = false;
        for (const QJsonValue &item : code.value(QStringLiteral("items")).toArray())
            own = own
                || (item.toObject().value(QStringLiteral("identifier")).toString() == candidate.identifier
                    && item.toObject().value(QStringLiteral("chosenToday")).toBool() == candidate.chosen);
        QVERIFY2(own, qPrintable(candidate.identifier));
    }
}

// Each row gives a spelling, whether it is accepted, and the normalised code with its kind.
// Rejected rows leave the last two empty, since spellings() compares them only for accepted ones.
void MatchTest::spellings_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::newRow("long as written") << "7K3MQ2XW9ZB4HT0R" << true << "7K3MQ2XW9ZB4HT0R"
                                     << "long";
    QTest::newRow("long lower case with dashes") << "7k3m-q2xw-9zb4-ht0r" << true << "7K3MQ2XW9ZB4HT0R"
                                                 << "long";
    QTest::newRow("long with blanks and O for zero") << " 7K3M Q2XW 9ZB4 HTOR " << true << "7K3MQ2XW9ZB4HT0R"
                                                     << "long";
    QTest::newRow("I and L read as one") << "IL3MQ2XW9ZB4HT0R" << true << "113MQ2XW9ZB4HT0R"
                                         << "long";
    // Sixteen characters, so the length is right and the letter U alone is the reason for the
    // refusal.
    QTest::newRow("long with a U") << "7K3MQ2XW9ZB4HTUR" << false << ""
                                   << "";
    // Too short for a long code and too long for a short one, which ends at eight digits.
    QTest::newRow("fifteen characters") << "7K3MQ2XW9ZB4HT0" << false << ""
                                        << "";
    QTest::newRow("seventeen characters") << "7K3MQ2XW9ZB4HT0RR" << false << ""
                                          << "";
    QTest::newRow("short") << "1F" << true << "1F"
                           << "short";
    // Leading zeros are dropped, so the code equals the listing's spelling, which has none.
    QTest::newRow("short lower case, leading zeros") << "000a3f" << true << "A3F"
                                                     << "short";
    QTest::newRow("short of eight digits") << "FFFFFFFF" << true << "FFFFFFFF"
                                           << "short";
    // Dropping leading zeros must still leave one digit for the value zero.
    QTest::newRow("short zero") << "0" << true << "0"
                                << "short";
    QTest::newRow("short with O") << "1O2" << true << "102"
                                  << "short";
    // Eight hexadecimal digits fill 32 bits; a ninth would not fit the numeric code.
    QTest::newRow("nine hex digits") << "123456789" << false << ""
                                     << "";
    QTest::newRow("short with a letter past F") << "12G4" << false << ""
                                                << "";
    // This prefix, and the sign in the next row, are accepted by common number parsers such as
    // strtoul, so handing the text straight to one would let both through.
    QTest::newRow("hex prefix") << "0x1F" << false << ""
                                << "";
    QTest::newRow("sign") << "+1F" << false << ""
                          << "";
    // Once the separators are removed nothing is left, and that is no code.
    QTest::newRow("blanks only") << " - " << false << ""
                                 << "";
    // A full-width digit one: Unicode counts it as a digit, so a test such as QChar::isDigit()
    // would accept it.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("１F") << false << ""
                                     << "";
    QTest::newRow("error text") << "Invalid: error 6" << false << ""
                                << "";
}

void MatchTest::spellings()
{
    QFETCH(QString, given);
    QFETCH(bool, valid);
    QFETCH(QString, code);
    QFETCH(QString, kind);
    TypedCode typed;
    QCOMPARE(TypedCode::Parse(given, typed), valid);
    if (valid) {
        QCOMPARE(typed.code, code);
        QCOMPARE(typed.kindWord(), kind);
        // The text as typed is kept beside the normalised code, with its blanks and dashes.
        QCOMPARE(typed.given, given);
    }
}

void MatchTest::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("no code") << QStringList {QStringLiteral("--match")}
                             << QByteArray("kyrtessra-report: --match needs at least one locking code.\nTry "
                                           "'kyrtessra-report --help'.\n");
    QTest::newRow("a text that is no code")
        << QStringList {QStringLiteral("--match"), QStringLiteral("1F"), QStringLiteral("eth0")}
        << QByteArray(
               "kyrtessra-report: 'eth0' is not a locking code: a long code has 16 letters and digits, a "
               "short code 1 to 8 hexadecimal digits.\nTry 'kyrtessra-report --help'.\n");
    QTest::newRow("with --output") << QStringList {QStringLiteral("--match"), QStringLiteral("1F"),
        QStringLiteral("-o"), QStringLiteral("x")}
                                   << QByteArray("kyrtessra-report: --match takes --json only, not --output "
                                                 "or --explain.\nTry 'kyrtessra-report --help'.\n");
    QTest::newRow("with --explain") << QStringList {QStringLiteral("--explain"), QStringLiteral("--match"),
        QStringLiteral("1F")}
                                    << QByteArray("kyrtessra-report: --match takes --json only, not --output "
                                                  "or --explain.\nTry 'kyrtessra-report --help'.\n");
}

void MatchTest::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);
    m_desk.buildMachine(QStringLiteral("laptop"));
    const ReportRun run = runReport(arguments, m_desk.noSettings());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // The reason and the way to the help, one line each.
    QCOMPARE(run.err, problem);
}

// A code copied from a customer's mail is the customer's text: what is echoed of it reaches the
// desk's terminal with no control it would act on, in the text, the JSON and the usage error.
void MatchTest::hostileCode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    const QString clipboardAndClear = QStringLiteral("KAHAP5K0974Q29HP\x1b]52;c;cHduZWQ=\x07\x1b[2J");
    const QString c1 = QStringLiteral("1F") + QChar(0x9B) + QStringLiteral("2J") + QChar(0x9D)
        + QStringLiteral("0;t") + QChar(0x9C);
    const QString link = QStringLiteral("\x1b]8;;https://example.invalid/\x1b\\1F\x1b]8;;\x1b\\");
    const QString reordered = QStringLiteral("1F") + QChar(0x202E) + QStringLiteral("F1") + QChar(0x2066)
        + QChar(0x2069) + QChar(0x202A);
    for (const bool json : {false, true}) {
        const QStringList mode = json ? QStringList {QStringLiteral("--json"), QStringLiteral("--match")}
                                      : QStringList {QStringLiteral("--match")};
        const char *as = json ? "JSON" : "text";
        QTest::addRow("OSC 52 and a clear screen, %s", as) << mode + QStringList {clipboardAndClear} << 2;
        QTest::addRow("C1 controls, %s", as) << mode + QStringList {c1} << 2;
        QTest::addRow("OSC 8 link, %s", as) << mode + QStringList {link} << 2;
        QTest::addRow("bidirectional override, %s", as) << mode + QStringList {reordered} << 2;
        QTest::addRow("a code, then OSC 52, %s", as)
            << mode + QStringList {QStringLiteral("1F"), clipboardAndClear} << 2;
        // Blanks are no part of a code: one holding a tab is read, and the echo is the code.
        QTest::addRow("a code with a tab, %s", as) << mode + QStringList {QStringLiteral("1\tF")} << 3;
        // U+0085 counts as a blank in a code, but is a C1 control that JSON leaves as it is.
        QTest::addRow("a code with a next line, %s", as)
            << mode + QStringList {QStringLiteral("1F") + QChar(0x85)} << 3;
    }
}

void MatchTest::hostileCode()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    m_desk.buildMachine(QStringLiteral("laptop"));
    const ReportRun run = runReport(arguments, m_desk.noSettings());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(!run.out.isEmpty() || !run.err.isEmpty(), "nothing was written");
    QCOMPARE(terminalControl(run.out), QString());
    QCOMPARE(terminalControl(run.err), QString());
    if (exitCode == 2) {
        // The rejected text stands in the line, its controls blanked.
        QVERIFY2(run.err.startsWith("kyrtessra-report: '"), run.err.constData());
        QCOMPARE(run.err.count('\n'), 2);
    }
}

// A machine whose identifiers cannot be listed answers nothing rather than "not found".
void MatchTest::componentFails()
{
    m_desk.buildMachine(QStringLiteral("laptop"));
    FailingListing component;
    const ReportRun run
        = runReport({QStringLiteral("--match"), QStringLiteral("1F")}, m_desk.noSettings(), &component);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err,
        QByteArray("kyrtessra-report: the identification component answered with error 6: this machine's "
                   "identifiers cannot all be listed.\n"));
}

// A machine the component could not look at gives no letter, no explanation and no match: every mode
// fails with the reason, where a machine without the items would give "not found" or the letter's
// fallbacks.
void MatchTest::cannotLook_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("line");

    const QByteArray reason
        = "this machine could not be looked at, as it ran out of file descriptors or memory "
          "or refused a listing that every program may read.\n";
    const QByteArray codes
        = "kyrtessra-report: The locking codes of this machine could not be read (error 7): ";
    const QByteArray listing = "kyrtessra-report: the identification component answered with error 7: ";
    const QByteArray compare
        = "kyrtessra-report: this machine cannot give its codes now: The locking codes of "
          "this machine could not be read (error 7): ";
    const struct
    {
        const char *name;
        QByteArray path;
        int error;
    } failures[] = {{"out of descriptors", "*", EMFILE}, {"interfaces refused", "/sys/class/net", EACCES},
        {"mounts out of memory", "/proc/self/mountinfo", ENOMEM}};
    for (const auto &failure : failures) {
        const auto row = [&](const char *mode, const QStringList &options, const QByteArray &line) {
            QTest::addRow("%s, %s", failure.name, mode) << failure.path << failure.error << options << line;
        };
        row("letter", {}, codes + reason);
        row("--json", {QStringLiteral("--json")}, codes + reason);
        row("--output", {QStringLiteral("--output")}, codes + reason);
        row("--explain", {QStringLiteral("--explain")}, listing + reason);
        row("--explain --json", {QStringLiteral("--explain"), QStringLiteral("--json")}, listing + reason);
        row("--match", {QStringLiteral("--match"), QStringLiteral("KAHAP5K0974Q29HP")}, listing + reason);
        row("--match --json", {QStringLiteral("--match"), QStringLiteral("1F"), QStringLiteral("--json")},
            listing + reason);
        row("--compare", {QStringLiteral("--compare")}, compare + reason);
    }
}

void MatchTest::cannotLook()
{
    QFETCH(QByteArray, path);
    QFETCH(int, error);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, line);
    m_desk.buildMachine(QStringLiteral("laptop"));
    // The letter the machine gives while it can be looked at, for --compare.
    const QString letter = m_desk.filePath(QStringLiteral("letter.txt"));
    const ReportRun written = runReport({QStringLiteral("--output"), letter}, m_desk.noSettings());
    QCOMPARE(written.exitCode, 0);
    const QString target = m_desk.filePath(QStringLiteral("new.txt"));
    if (options == QStringList {QStringLiteral("--compare")})
        options << letter;
    if (options == QStringList {QStringLiteral("--output")})
        options << target;

    MachineIdFailOpenForTesting(path.constData(), error);
    const ReportRun run = runReport(options, m_desk.noSettings());
    MachineIdFailOpenForTesting(nullptr, 0);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, line);
    QVERIFY(!QFile::exists(target));
}

void MatchTest::descriptorsExhausted_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("line");
    const QByteArray reason
        = "this machine could not be looked at, as it ran out of file descriptors or memory "
          "or refused a listing that every program may read.\n";
    QTest::newRow("letter")
        << QStringList()
        << "kyrtessra-report: The locking codes of this machine could not be read (error 7): " + reason;
    QTest::newRow("--explain") << QStringList {QStringLiteral(
        "--explain")} << "kyrtessra-report: the identification component answered with error 7: " + reason;
    QTest::newRow("--match") << QStringList {QStringLiteral("--match"), QStringLiteral("KAHAP5K0974Q29HP")}
                             << "kyrtessra-report: the identification component answered with error 7: "
            + reason;
}

// The process's own descriptor table filled up to a lowered limit, as a process that leaks them
// would be: the component's opens fail with EMFILE, and the companion says so.
void MatchTest::descriptorsExhausted()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, line);
    m_desk.buildMachine(QStringLiteral("laptop"));
    // Once beforehand, so that nothing the first run sets up (a sanitizer's type checks, which take
    // a pipe) needs a descriptor below.
    QVERIFY2(runReport(options, m_desk.noSettings()).exitCode != 1, "fails with every descriptor free");
    ReportRun run;
    {
        const DescriptorsExhausted full;
        QVERIFY(full.exhausted());
        run = runReport(options, m_desk.noSettings());
    }
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, line);
}

void MatchTest::descriptorLimit_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("letter") << QStringList();
    QTest::newRow("--json") << QStringList {QStringLiteral("--json")};
    QTest::newRow("--explain") << QStringList {QStringLiteral("--explain")};
    QTest::newRow("--match") << QStringList {QStringLiteral("--match"), QStringLiteral("KAHAP5K0974Q29HP")};
}

// The program itself under a limit of open files. The few descriptors it needs to start vary with the
// toolkit and the system, so every limit from none free to plenty is tried: each run either fails to
// start, or fails with the reason, or gives what it gives without a limit; and some limit lets it
// start but not look. Only the runs' agreement is compared, nothing of this machine.
void MatchTest::descriptorLimit()
{
    QFETCH(QStringList, options);
    const auto run = [&](int limit) {
        QProcess process;
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments(
            QStringList {QStringLiteral("-c"), QStringLiteral("ulimit -n \"$1\" && shift && exec \"$@\""),
                QStringLiteral("sh"), QString::number(limit), QStringLiteral(KYRTESSRA_REPORT_PROGRAM)}
            + options);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_desk.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_desk.path());
        process.start();
        ReportRun result;
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
            result.exitCode = -2;
        else
            result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    };
    const ReportRun free = run(1024);
    const QByteArray reason
        = ": this machine could not be looked at, as it ran out of file descriptors or memory "
          "or refused a listing that every program may read.\n";
    bool failedWithReason = false;
    for (int limit = 3; limit <= 24; ++limit) {
        const ReportRun limited = run(limit);
        const QByteArray what = QByteArray::number(limit) + " descriptors: exit "
            + QByteArray::number(limited.exitCode) + ", " + limited.err.left(300);
        if (limited.exitCode == 0 || limited.exitCode == 3) {
            QVERIFY2(limited.exitCode == free.exitCode && limited.out == free.out, what.constData());
            continue;
        }
        if (limited.exitCode == 1 && limited.err.endsWith(reason)) {
            QVERIFY2(limited.out.isEmpty() && limited.err.count('\n') == 1, what.constData());
            failedWithReason = true;
        }
    }
    // A build that needs as many descriptors to start as to look (the sanitizers' does) has no such
    // limit; descriptorsExhausted covers it in the process.
    if (!failedWithReason)
        QSKIP("No limit lets this build of the program start but not look.");
}

QTEST_GUILESS_MAIN(MatchTest)
#include "tst_match.moc"
