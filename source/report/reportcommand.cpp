#include "report/reportcommand.h"

#include "core/lettersaver.h"
#include "core/lettertext.h"
#include "core/lockingcode.h"
#include "core/machineidentification.h"
#include "core/reportjson.h"
#include "core/reportsettings.h"
#include "desk/candidatecodes.h"
#include "desk/comparereport.h"
#include "desk/explainfacts.h"
#include "desk/explainreport.h"
#include "desk/lettercomparison.h"
#include "desk/letterfinder.h"
#include "desk/letterpair.h"
#include "desk/letterpairreport.h"
#include "desk/letterreader.h"
#include "desk/matchreport.h"
#include "desk/readreport.h"
#include "desk/typedcode.h"
#include "kyrtessraconfig.h"
#include "platform/platform.h"
#include "report/descriptordevice.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QTextCodec>

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Prefix of the error messages, and the name in the usage line when the argument list is empty.
const char ProgramName[] = "kyrtessra-report";

// Every byte or nothing: a terminal or pipe that refuses part of the letter is an output error.
bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // A device may take only part of the bytes, so the rest is offered again from where it
        // stopped. Zero counts as failure too, since a device that takes nothing would keep this
        // loop running forever.
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// The device as a console window, or null. A device of another class, such as a memory buffer,
// fails the cast and is written as bytes.
DescriptorDevice *console(QIODevice &device)
{
    auto *descriptor = qobject_cast<DescriptorDevice *>(&device);
    return descriptor && descriptor->isConsole() ? descriptor : nullptr;
}

// Text for a terminal, file or pipe: the locale's code page, as the letter would be typed there and
// as --output writes it. A console window takes the text as it is, since its own code page (the
// OEM one) is not the locale's; on Windows a pipe of a program with a console gets that console's
// page, which the program reading it there expects.
bool print(QIODevice &device, const QString &text)
{
    if (DescriptorDevice *window = console(device))
        return window->writeText(text);
    if (auto *descriptor = qobject_cast<DescriptorDevice *>(&device))
        return writeAll(device, descriptor->encode(text));
    return writeAll(device, QTextCodec::codecForLocale()->fromUnicode(text));
}

// JSON is UTF-8 wherever it goes but to a console window, which takes it as text.
bool printJson(QIODevice &device, const QJsonDocument &document)
{
    const QByteArray bytes = document.toJson(QJsonDocument::Indented);
    if (DescriptorDevice *window = console(device))
        return window->writeText(QString::fromUtf8(bytes));
    return writeAll(device, bytes);
}

// One line, whatever line ends the text brings.
QString oneLine(QString text)
{
    // The pair goes first, so that "a\r\nb" becomes "a b" with one space; replacing the single
    // characters first would leave two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text + QLatin1Char('\n');
}

// The parser's help, its usage line naming the program as it was started rather than as the
// toolkit's application object knows it.
QString helpText(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString help = parser.helpText();
    const QString program = arguments.isEmpty() ? QString::fromLatin1(ProgramName) : arguments.first();
    // The parser's first line is dropped and the rest kept from its line feed on, so the new usage
    // line needs no line end of its own. A program started as "/opt/bin/tool" shows as "tool".
    return QStringLiteral("Usage: %1 [options]").arg(QFileInfo(program).fileName())
        + help.mid(help.indexOf(QLatin1Char('\n')));
}

// Windows programs answer "/?" with their help, and many "-?" too; elsewhere "/?" names a file.
bool isWindowsHelp(const QString &argument)
{
#ifdef Q_OS_WIN
    return argument == QLatin1String("/?") || argument == QLatin1String("-?");
#else
    Q_UNUSED(argument);
    return false;
#endif
}

// Exit codes. 1 is kept for a failure on the machine (a file, an output, the component, a letter
// that cannot be read or holds no code where a code belongs), so a script tells it from a mistake on
// the command line; 3 is --match's code not found and --compare's changed code; -1 is the dialog
// program's own refusal. --read's source without a letter is a file that cannot be read, as
// --compare's is: 1.
enum ExitCode
{
    Success = 0,
    Failed = 1,
    UsageError = 2,
    NotFound = 3,
    Refused = -1
};

// One line and the way to the help, as GNU tools answer a mistake: the whole help would bury the
// reason. What the line echoes from the arguments is cleaned as every text of the letter is.
int usageError(QIODevice &err, const QString &problem)
{
    print(err,
        QStringLiteral("%1: %2\nTry '%1 --help'.\n")
            .arg(QLatin1String(ProgramName), LetterText::Normalise(problem, LetterText::LineFeeds::Blanked)));
    return UsageError;
}

// The problem may name a file the customer named (an attachment of a mail): cleaned by the letter's
// text rule, so that no control in it reaches the terminal.
int outputError(QIODevice &err, const QString &problem)
{
    QString line = problem;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    print(err,
        QStringLiteral("%1: %2\n")
            .arg(QLatin1String(ProgramName), LetterText::Normalise(line, LetterText::LineFeeds::Blanked)));
    return Failed;
}

// what: "to standard output", "the help", "the version".
int cannotWrite(QIODevice &err, const QIODevice &out, const char *what)
{
    return outputError(
        err, QStringLiteral("cannot write %1: %2").arg(QLatin1String(what), out.errorString()));
}

int componentError(QIODevice &err, int status)
{
    return outputError(err,
        QStringLiteral("the identification component answered with error %1: %2.")
            .arg(uint32_t(status))
            .arg(Report::CouldNotLook(status)
                    ? Report::CannotLookText()
                    : QStringLiteral("this machine's identifiers cannot all be listed")));
}

enum class Mode
{
    Letter,
    Json,
    Explain,
    Match,
    Compare,
    Read, // letters read alone, without this machine
    CompareLetters // --compare OLD --with NEW: two letters, without this machine
};

// What the arguments ask for, read once.
struct Request
{
    Mode mode = Mode::Letter;
    bool json = false; // --explain, --match and --compare as JSON
    QString file; // the letter's --output file; empty for standard output
    QVector<TypedCode> codes; // --match
    QString letter; // --compare
    QString newLetter; // --with
    QStringList sources; // --read: files, folders, "-" for standard input
    bool csv = false; // --read as CSV
};

// The options that choose a mode or send it elsewhere. "--output -" is none of them: standard
// output is where every mode writes anyway.
enum GivenOption : unsigned
{
    ToFile = 1u << 0,
    AsJson = 1u << 1,
    ExplainOption = 1u << 2,
    MatchOption = 1u << 3,
    CompareOption = 1u << 4,
    ReadOption = 1u << 5,
    CsvOption = 1u << 6,
    WithOption = 1u << 7
};

struct ModeRule
{
    Mode mode;
    unsigned chosenBy; // 0: chosen when no earlier row is
    unsigned takes; // the other options it accepts
    bool takesArguments;
    const char *refusal; // when given an option it does not take
};

// The first row whose option is given chooses the mode; every other option given must be one it takes.
// clang-format off
const ModeRule ModeRules[] = {
    {Mode::Read,    ReadOption,    AsJson | CsvOption, true, "--read takes --json or --csv only, not --match, --compare, --output or --explain."},
    {Mode::CompareLetters, WithOption, CompareOption | AsJson, false, "--with takes --compare and --json only, not --match, --output or --explain."},
    {Mode::Compare, CompareOption, AsJson, false, "--compare takes --json only, not --match, --output or --explain."},
    {Mode::Match,   MatchOption,   AsJson, true,  "--match takes --json only, not --output or --explain."},
    {Mode::Explain, ExplainOption, AsJson, false, "--explain and --output cannot be used together."},
    {Mode::Json,    AsJson,        0,      false, "--json and --output cannot be used together."},
    {Mode::Letter,  0,             ToFile, false, ""},
};
// clang-format on

const char StandardOutputName[] = "-";

// The codes, the facts and, unless only the facts are asked for, the letter, as the dialog gathers
// them; false where the dialog refuses, its reason said on err and the exit code in exitCode. A
// machine that could not be looked at is a failure on the machine, not the dialog's refusal.
bool prepare(Report::Until until, QIODevice &err, const ReportServices &services, Report::Prepared &prepared,
    int &exitCode)
{
    ReportSettings settings;
    LockingCode codes(services.component);
    prepared = Report::Prepare(settings, codes, services, until);
    exitCode = Refused;
    switch (prepared.outcome) {
    case Report::Outcome::CodesUnavailable:
        if (Report::CouldNotLook(prepared.status)) {
            exitCode = outputError(err, Report::CodesUnavailableText(prepared.status));
            return false;
        }
        print(err, oneLine(Report::CodesUnavailableText(prepared.status)));
        return false;
    case Report::Outcome::SurplusKeys:
        print(err, oneLine(Report::SurplusKeysText(prepared.keyCount)));
        return false;
    case Report::Outcome::CannotLook:
        exitCode = outputError(err, Report::FactsUnavailableText());
        return false;
    case Report::Outcome::Ready:
        break;
    }
    return true;
}

int runLetter(const Request &request, QIODevice &out, QIODevice &err, const ReportServices &services)
{
    Report::Prepared prepared;
    int refusal = Refused;
    if (!prepare(Report::Until::Letter, err, services, prepared, refusal))
        return refusal;
    if (!request.file.isEmpty()) {
        // The path exactly as given: no extension is added, unlike the dialog's save.
        QString reason;
        if (!LetterSaver::Save(request.file, prepared.letter, reason))
            return outputError(err,
                QStringLiteral("the letter could not be saved to %1: %2")
                    .arg(QDir::toNativeSeparators(request.file), reason));
        // The file stands, but what the code page could not hold is said, as the dialog says it.
        const int replaced = LetterSaver::UnencodableCount(prepared.letter, QTextCodec::codecForLocale());
        if (replaced > 0)
            print(err,
                oneLine(QStringLiteral("%1: %2").arg(QLatin1String(ProgramName),
                    LetterText::Normalise(LetterSaver::ReplacedCharactersText(request.file, replaced),
                        LetterText::LineFeeds::Blanked))));
        return Success;
    }
    // A terminal's last line ends in a line feed; a letter that brings its own gets no second one,
    // so what is printed is what the dialog shows.
    const QString printed
        = prepared.letter.endsWith(QLatin1Char('\n')) ? prepared.letter : prepared.letter + QLatin1Char('\n');
    return print(out, printed) ? Success : cannotWrite(err, out, "to standard output");
}

int runJson(QIODevice &out, QIODevice &err, const ReportServices &services)
{
    Report::Prepared prepared;
    int refusal = Refused;
    if (!prepare(Report::Until::AllFacts, err, services, prepared, refusal))
        return refusal;
    // A console takes text, so it gets the whole document; elsewhere the object is streamed, which
    // keeps a file of millions of products in little memory.
    const bool written = console(out) ? printJson(out, QJsonDocument(ReportJson::Build(prepared.facts)))
                                      : ReportJson::Write(prepared.facts, out);
    return written ? Success : cannotWrite(err, out, "to standard output");
}

int runExplain(const Request &request, QIODevice &out, QIODevice &err, const ReportServices &services)
{
    const ExplainFacts facts = ExplainFacts::Gather(*services.component);
    // What it could not list is said below the facts; a machine it could not look at has none.
    if (Report::CouldNotLook(facts.status))
        return componentError(err, facts.status);
    const bool written = request.json ? printJson(out, QJsonDocument(ExplainReport::Json(facts)))
                                      : print(out, ExplainReport::Text(facts));
    return written ? Success : cannotWrite(err, out, "to standard output");
}

int runMatch(const Request &request, QIODevice &out, QIODevice &err, const ReportServices &services)
{
    const CandidateCodes candidates = CandidateCodes::Gather(*services.component);
    if (candidates.status != MID_OK)
        return componentError(err, candidates.status);
    const bool written = request.json
        ? writeAll(
            out, QJsonDocument(MatchReport::Json(request.codes, candidates)).toJson(QJsonDocument::Indented))
        : print(out, MatchReport::Text(request.codes, candidates));
    if (!written)
        return cannotWrite(err, out, "to standard output");
    for (const TypedCode &code : request.codes)
        if (candidates.find(code).isEmpty())
            return NotFound;
    return Success;
}

int runCompare(const Request &request, QIODevice &out, QIODevice &err, const ReportServices &services)
{
    const QString &path = request.letter;
    const QString shown = QDir::toNativeSeparators(path);
    std::string content;
    if (!platform::ReadRegularFile(path.toStdU16String(), content)) {
        const QFileInfo info(path);
        return outputError(err,
            !info.exists() && !info.isSymLink()
                ? QStringLiteral("cannot read the letter %1: there is no such file.").arg(shown)
                : QStringLiteral("cannot read the letter %1: it is not a regular file, it is larger than %2 "
                                 "bytes, or it cannot be opened.")
                      .arg(shown)
                      .arg(platform::MaxReadFileBytes));
    }
    // Every letter of the text: a mailbox or a thread may hold several, and the account says which
    // one it is of.
    LetterReader::Reading reading;
    QString problem;
    // The bytes read where they lie, and given back once read: the letters keep what they need.
    if (!LetterReader::ReadAll(
            QByteArray::fromRawData(content.data(), int(content.size())), reading, problem))
        return outputError(err, QStringLiteral("%1 is not a KYR Tessra letter: %2.").arg(shown, problem));
    std::string().swap(content);

    // This machine's codes and facts, as a letter written now would show them.
    ReportSettings settings;
    LockingCode codes(services.component);
    const Report::Prepared prepared = Report::Prepare(settings, codes, services, Report::Until::AllFacts);
    if (prepared.outcome != Report::Outcome::Ready)
        return outputError(err,
            QStringLiteral("this machine cannot give its codes now: %1")
                .arg(prepared.outcome == Report::Outcome::SurplusKeys
                        ? Report::SurplusKeysText(prepared.keyCount)
                        : prepared.outcome == Report::Outcome::CannotLook
                        ? Report::FactsUnavailableText()
                        : Report::CodesUnavailableText(prepared.status)));
    const CandidateCodes candidates = CandidateCodes::Gather(*services.component);
    if (candidates.status != MID_OK)
        return componentError(err, candidates.status);
    const LetterComparison comparison = LetterComparison::CompareBest(reading, prepared.facts, candidates);
    // Written as it is made: a letter may list millions of products.
    const bool written = request.json
        ? CompareReport::WriteJson(comparison, out)
        : CompareReport::WriteText(comparison, [&out](const QString &text) { return print(out, text); });
    if (!written)
        return cannotWrite(err, out, "to standard output");
    if (comparison.changedCount() > 0)
        return NotFound;
    // A text in a code's place that is no code: nothing says the codes are the same.
    for (const LetterComparison::Item &item : comparison.items)
        if (item.status == LetterComparison::Status::NotACode)
            return outputError(err, QStringLiteral("%1: %2.").arg(shown, item.problem));
    return Success;
}

// Standard input's bytes, at most as many as a letter file may hold.
bool readInput(QIODevice &in, QByteArray &bytes, QString &problem)
{
    bytes.clear();
    const qint64 limit = qint64(platform::MaxReadFileBytes);
    char chunk[1 << 16];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got < 0) {
            problem = QStringLiteral("it cannot be read: %1").arg(in.errorString());
            return false;
        }
        if (got == 0)
            return true;
        if (bytes.size() + got > limit) {
            problem = QStringLiteral("it holds more than %1 bytes").arg(limit);
            return false;
        }
        bytes.append(chunk, int(got));
    }
}

const char StandardInputName[] = "-";

// One source of --read or --compare --with: a file, a folder or standard input.
bool readSource(LetterFinder &finder, const QString &path, QIODevice &in, QString &problem)
{
    if (path != QLatin1String(StandardInputName))
        return finder.readPath(path, problem);
    QByteArray bytes;
    return readInput(in, bytes, problem)
        && finder.readBytes(QLatin1String(StandardInputName), bytes, problem);
}

QString sourceName(const QString &path)
{
    return path == QLatin1String(StandardInputName) ? QStringLiteral("standard input")
                                                    : QDir::toNativeSeparators(path);
}

int runRead(const Request &request, QIODevice &in, QIODevice &out, QIODevice &err)
{
    // JSON and CSV are UTF-8 wherever they go but to a console window, which gets them whole as
    // text; elsewhere they are written as they are made.
    const bool toConsole = console(out) != nullptr;
    QByteArray forConsole;
    const auto writeUtf8 = [&](const QByteArray &bytes) {
        if (toConsole) {
            forConsole += bytes;
            return true;
        }
        return writeAll(out, bytes);
    };
    ReadReport::JsonWriter json(writeUtf8);
    int letters = 0;
    int skipped = 0;
    LetterFinder finder(
        [&](const LetterFinder::Found &found) {
            ++letters;
            if (request.json)
                return json.letter(found);
            if (request.csv)
                return writeUtf8(
                    (letters == 1 ? ReadReport::CsvHeader() : QByteArray()) + ReadReport::CsvRow(found));
            return ReadReport::Text(found, letters, [&out](const QString &text) { return print(out, text); });
        },
        [&](const LetterFinder::Skipped &entry) {
            ++skipped;
            if (request.json) {
                json.skipped(entry);
                return true;
            }
            // A CSV holds letters only: what held none is said beside it.
            if (request.csv)
                return print(err,
                    QStringLiteral("%1: %2").arg(QLatin1String(ProgramName), ReadReport::SkippedText(entry)));
            return print(out, ReadReport::SkippedText(entry) + QLatin1Char('\n'));
        });
    int status = Success;
    for (const QString &path : request.sources) {
        QString problem;
        if (readSource(finder, path, in, problem))
            continue;
        if (finder.stopped())
            return cannotWrite(err, out, "to standard output");
        status = Failed;
        outputError(err, QStringLiteral("%1: %2.").arg(sourceName(path), problem));
    }
    bool written = true;
    if (request.json)
        written = json.finish();
    else if (request.csv && letters == 0)
        written = writeUtf8(ReadReport::CsvHeader());
    else if (!request.csv)
        written = print(out, ReadReport::SummaryText(letters, skipped));
    if (written && toConsole)
        written = console(out)->writeText(QString::fromUtf8(forConsole));
    if (!written)
        return cannotWrite(err, out, "to standard output");
    return status;
}

// The first letter of a source of --compare --with, or false with the reason said on err.
bool oneLetter(const QString &path, QIODevice &in, QIODevice &err, LetterFinder::Found &letter)
{
    int count = 0;
    LetterFinder finder(
        [&](const LetterFinder::Found &found) {
            if (count++ == 0)
                letter = found;
            return true;
        },
        [](const LetterFinder::Skipped &) { return true; });
    QString problem;
    if (!readSource(finder, path, in, problem)) {
        outputError(err, QStringLiteral("%1: %2.").arg(sourceName(path), problem));
        return false;
    }
    // Several letters (a reply that quotes the earlier one, an mbox): which one counts is said.
    if (count > 1)
        print(err,
            oneLine(QStringLiteral("%1: %2 holds %3 letters; the first, in %4, is compared.")
                        .arg(QLatin1String(ProgramName), LetterSource::Cleaned(sourceName(path)))
                        .arg(count)
                        .arg(letter.source.isMail() && !letter.source.part.isEmpty()
                                ? QStringLiteral("message %1, %2")
                                      .arg(letter.source.message)
                                      .arg(letter.source.part)
                                : letter.source.place())));
    return true;
}

int runCompareLetters(const Request &request, QIODevice &in, QIODevice &out, QIODevice &err)
{
    LetterFinder::Found older;
    LetterFinder::Found newer;
    if (!oneLetter(request.letter, in, err, older) || !oneLetter(request.newLetter, in, err, newer))
        return Failed;
    const LetterPair pair = LetterPair::Compare(older.letter, newer.letter);
    const bool written = request.json
        ? printJson(out, QJsonDocument(LetterPairReport::Json(pair, older.source, newer.source)))
        : print(out, LetterPairReport::Text(pair, older.source, newer.source));
    if (!written)
        return cannotWrite(err, out, "to standard output");
    return pair.codesSame() ? Success : NotFound;
}

int run(const Request &request, QIODevice &out, QIODevice &err, const ReportServices &services)
{
    switch (request.mode) {
    case Mode::Letter:
        return runLetter(request, out, err, services);
    case Mode::Json:
        return runJson(out, err, services);
    case Mode::Explain:
        return runExplain(request, out, err, services);
    case Mode::Match:
        return runMatch(request, out, err, services);
    case Mode::Compare:
        return runCompare(request, out, err, services);
    case Mode::Read:
    case Mode::CompareLetters:
        break;
    }
    return Failed;
}

// The options this program reads, apart from the toolkit's version option.
struct Options
{
    QCommandLineOption help {
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")};
    QCommandLineOption output {{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral(
            "Write the letter to <file> as the dialog saves it (CR LF line ends, the locale's "
            "code page) instead of printing it; a <file> of - is standard output, as without this option."),
        QStringLiteral("file")};
    QCommandLineOption json {QStringLiteral("json"),
        QStringLiteral("Print the letter's facts as one JSON object instead of the letter.")};
    QCommandLineOption explain {QStringLiteral("explain"),
        QStringLiteral("Explain which network adapter, disk and hardware key the codes come from, and why, "
                       "instead of printing the letter (as JSON with --json).")};
    QCommandLineOption match {QStringLiteral("match"),
        QStringLiteral("Say which network adapter, disk or hardware key of this machine gives each locking "
                       "code given as an argument, chosen today or not (as JSON with --json). Exit code 3 "
                       "when one of them is not found.")};
    QCommandLineOption compare {QStringLiteral("compare"),
        QStringLiteral(
            "Compare this machine with an earlier letter in <letter>, saved or as a mail brought it: "
            "which codes changed and which item of this machine gives the letter's code, the host "
            "name, the system lines and the products (as JSON with --json). Exit code 3 when a "
            "code changed."),
        QStringLiteral("letter")};
    QCommandLineOption with {QStringLiteral("with"),
        QStringLiteral("With --compare: compare the earlier letter with the newer letter in <letter> instead "
                       "of with this machine, which is not consulted. Exit code 3 when a code changed."),
        QStringLiteral("letter")};
    QCommandLineOption read {QStringLiteral("read"),
        QStringLiteral(
            "Read the letters in the files named as arguments, without this machine: letter files, "
            "folders, mail messages, mboxes and Maildirs (mail on Linux only), - for standard "
            "input; as JSON with --json, as CSV with --csv.")};
    QCommandLineOption csv {QStringLiteral("csv"),
        QStringLiteral("With --read: one CSV row per letter (UTF-8, every field quoted).")};
};

// The request the parsed options make, or false with the problem: one of the rules' refusals, an
// option given twice, an argument no mode takes, or a text that is not a locking code.
bool readRequest(const QCommandLineParser &parser, const Options &options, Request &request, QString &problem)
{
    const QStringList files = parser.values(options.output);
    unsigned given = 0;
    if (!files.isEmpty() && files.first() != QLatin1String(StandardOutputName))
        given |= ToFile;
    given |= parser.isSet(options.json) ? AsJson : 0u;
    given |= parser.isSet(options.explain) ? ExplainOption : 0u;
    given |= parser.isSet(options.match) ? MatchOption : 0u;
    given |= parser.isSet(options.compare) ? CompareOption : 0u;
    given |= parser.isSet(options.read) ? ReadOption : 0u;
    given |= parser.isSet(options.csv) ? CsvOption : 0u;
    given |= parser.isSet(options.with) ? WithOption : 0u;
    // The options that only go with another say so first.
    if ((given & WithOption) != 0 && (given & CompareOption) == 0) {
        problem = QStringLiteral("--with needs --compare: --compare OLD --with NEW compares two letters.");
        return false;
    }
    if ((given & CsvOption) != 0 && (given & ReadOption) == 0) {
        problem = QStringLiteral("--csv goes with --read only.");
        return false;
    }
    if ((given & CsvOption) != 0 && (given & AsJson) != 0) {
        problem = QStringLiteral("--json and --csv cannot be used together.");
        return false;
    }
    const ModeRule &rule = *std::find_if(std::begin(ModeRules), std::end(ModeRules),
        [given](const ModeRule &row) { return row.chosenBy == 0 || (given & row.chosenBy) != 0; });
    if ((given & ~(rule.chosenBy | rule.takes)) != 0) {
        problem = QLatin1String(rule.refusal);
        return false;
    }
    if (files.size() > 1) {
        problem = QStringLiteral("--output can be given once only.");
        return false;
    }
    if (parser.values(options.compare).size() > 1) {
        problem = QStringLiteral("--compare can be given once only.");
        return false;
    }
    if (parser.values(options.with).size() > 1) {
        problem = QStringLiteral("--with can be given once only.");
        return false;
    }
    const QStringList arguments = parser.positionalArguments();
    if (!rule.takesArguments && !arguments.isEmpty()) {
        problem = QStringLiteral("Unexpected argument '%1'.").arg(arguments.first());
        return false;
    }

    request.mode = rule.mode;
    request.json = (given & AsJson) != 0;
    request.file = (given & ToFile) != 0 ? files.first() : QString();
    request.letter = parser.value(options.compare);
    request.newLetter = parser.value(options.with);
    request.csv = (given & CsvOption) != 0;
    if (rule.mode == Mode::Read) {
        if (arguments.isEmpty()) {
            problem = QStringLiteral("--read needs at least one file or folder, or - for standard input.");
            return false;
        }
        request.sources = arguments;
    }
    if (rule.mode == Mode::Match) {
        if (arguments.isEmpty()) {
            problem = QStringLiteral("--match needs at least one locking code.");
            return false;
        }
        for (const QString &text : arguments) {
            TypedCode code;
            if (!TypedCode::Parse(text, code)) {
                problem
                    = QStringLiteral("'%1' is not a locking code: a long code has 16 letters and digits, a "
                                     "short code 1 to 8 hexadecimal digits.")
                          .arg(text);
                return false;
            }
            request.codes.append(code);
        }
    }
    return true;
}

} // namespace

int RunReportCommand(
    const QStringList &arguments, QIODevice &out, QIODevice &err, const ReportServices &services)
{
    DescriptorDevice in(0, false, QIODevice::ReadOnly);
    return RunReportCommand(arguments, in, out, err, services);
}

int RunReportCommand(const QStringList &arguments, QIODevice &in, QIODevice &out, QIODevice &err,
    const ReportServices &services)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the KYR Tessra licence request letter for this machine: the same letter, with the "
        "same settings file, as the KYR Tessra dialog shows."));
    // Its own help option: the toolkit's adds --help-all for options this program does not read.
    const Options options;
    parser.addOption(options.help);
    const QCommandLineOption versionOption = parser.addVersionOption();
    for (const QCommandLineOption *option : {&options.output, &options.json, &options.explain, &options.match,
             &options.compare, &options.with, &options.read, &options.csv})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("arguments"),
        QStringLiteral("With --match: the locking codes, long or short. With --read: the files and folders "
                       "to read letters from, - for standard input."),
        QStringLiteral("[code or file...]"));

    // The Windows help request is taken out before parsing, so that it is --help's equal: it wins
    // over the other options and arguments, but not over a mistake the parser finds.
    QStringList parsed = arguments;
    const bool windowsHelp
        = parsed.size() > 1 && std::any_of(parsed.begin() + 1, parsed.end(), isWindowsHelp);
    if (windowsHelp)
        parsed.erase(std::remove_if(parsed.begin() + 1, parsed.end(), isWindowsHelp), parsed.end());
    if (!parser.parse(parsed))
        return usageError(err, parser.errorText());
    // Help and version look at no other option.
    if (windowsHelp || parser.isSet(options.help))
        return print(out, helpText(parser, arguments)) ? Success : cannotWrite(err, out, "the help");
    if (parser.isSet(versionOption))
        return print(out,
                   QStringLiteral("%1 %2\n").arg(
                       QLatin1String(ProgramName), QLatin1String(KYRTESSRA_VERSION_TEXT)))
            ? Success
            : cannotWrite(err, out, "the version");
    Request request;
    QString problem;
    if (!readRequest(parser, options, request, problem))
        return usageError(err, problem);
    // Memory that runs out (a process under an address-space limit, a letter or a products file near
    // their bound) is a failure on the machine like any other: one line and exit 1, not an abort.
    // What the mode held is given back as the exception leaves it, so the line can be written.
    try {
        // The letters alone: nothing is asked of this machine.
        if (request.mode == Mode::Read)
            return runRead(request, in, out, err);
        if (request.mode == Mode::CompareLetters)
            return runCompareLetters(request, in, out, err);
        ReportServices machine = services;
        if (!machine.component)
            machine.component = MachineIdentification::system();
        return run(request, out, err, machine);
    } catch (const std::bad_alloc &) {
        return outputError(err, QStringLiteral("there is not enough memory to finish."));
    }
}
