#include "report/reportcommand.h"

#include "core/lettersaver.h"
#include "core/lockingcode.h"
#include "core/machineidentification.h"
#include "core/reportjson.h"
#include "core/reportsettings.h"
#include "desk/candidatecodes.h"
#include "desk/comparereport.h"
#include "desk/explainfacts.h"
#include "desk/explainreport.h"
#include "desk/lettercomparison.h"
#include "desk/letterreader.h"
#include "desk/matchreport.h"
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

namespace {

const char ProgramName[] = "kyrtessra-report";

// Every byte or nothing: a terminal or pipe that refuses part of the letter is an output error.
bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

DescriptorDevice *console(QIODevice &device)
{
    auto *descriptor = qobject_cast<DescriptorDevice *>(&device);
    return descriptor && descriptor->isConsole() ? descriptor : nullptr;
}

// Text for a terminal, file or pipe: the locale's code page, as the letter would be typed there and
// as --output writes it. A console window takes the text as it is, since its own code page (the
// OEM one) is not the locale's.
bool print(QIODevice &device, const QString &text)
{
    if (DescriptorDevice *window = console(device))
        return window->writeText(text);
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
    return QStringLiteral("Usage: %1 [options]").arg(QFileInfo(program).fileName())
        + help.mid(help.indexOf(QLatin1Char('\n')));
}

int usageError(QIODevice &err, const QString &problem, const QString &help, int exitCode = 1)
{
    print(err, QStringLiteral("%1: %2\n\n").arg(QLatin1String(ProgramName), problem) + help);
    return exitCode;
}

int outputError(QIODevice &err, const QString &problem)
{
    print(err, oneLine(QStringLiteral("%1: %2").arg(QLatin1String(ProgramName), problem)));
    return 1;
}

// Exit codes of --match and --compare: every code found (the same), one not found (changed), an
// error, a usage error.
enum MatchExit
{
    AllFound = 0,
    Failed = 1,
    UsageError = 2,
    NotFound = 3
};

int runMatch(const QStringList &texts, bool json, bool otherMode, QIODevice &out, QIODevice &err,
    const QString &help, const ReportServices &services)
{
    if (otherMode)
        return usageError(
            err, QStringLiteral("--match takes --json only, not --output or --explain."), help, UsageError);
    if (texts.isEmpty())
        return usageError(err, QStringLiteral("--match needs at least one locking code."), help, UsageError);
    QVector<TypedCode> codes;
    for (const QString &text : texts) {
        TypedCode code;
        if (!TypedCode::Parse(text, code))
            return usageError(err,
                QStringLiteral("'%1' is not a locking code: a long code has 16 letters and digits, a short "
                               "code 1 to 8 hexadecimal digits.")
                    .arg(text),
                help, UsageError);
        codes.append(code);
    }
    const CandidateCodes candidates
        = CandidateCodes::Gather(services.component ? *services.component : *MachineIdentification::system());
    if (candidates.status != MID_OK) {
        outputError(err,
            QStringLiteral("the identification component answered with error %1: this machine's "
                           "identifiers cannot all be listed.")
                .arg(uint32_t(candidates.status)));
        return Failed;
    }
    const bool written = json
        ? writeAll(out, QJsonDocument(MatchReport::Json(codes, candidates)).toJson(QJsonDocument::Indented))
        : print(out, MatchReport::Text(codes, candidates));
    if (!written)
        return outputError(err, QStringLiteral("cannot write to standard output: %1").arg(out.errorString()));
    for (const TypedCode &code : codes)
        if (candidates.find(code).isEmpty())
            return NotFound;
    return AllFound;
}

int runCompare(const QString &path, bool json, QIODevice &out, QIODevice &err, const ReportServices &services)
{
    const QString shown = QDir::toNativeSeparators(path);
    std::string content;
    if (!platform::ReadRegularFile(path.toStdU16String(), content)) {
        const QFileInfo info(path);
        outputError(err,
            !info.exists() && !info.isSymLink()
                ? QStringLiteral("cannot read the letter %1: there is no such file.").arg(shown)
                : QStringLiteral("cannot read the letter %1: it is not a regular file, it is larger than %2 "
                                 "bytes, or it cannot be opened.")
                      .arg(shown)
                      .arg(platform::MaxReadFileBytes));
        return Failed;
    }
    LetterReader::Letter letter;
    QString problem;
    if (!LetterReader::Read(QByteArray::fromStdString(content), letter, problem)) {
        outputError(err, QStringLiteral("%1 is not a KYR Tessra letter: %2.").arg(shown, problem));
        return Failed;
    }

    // This machine's codes and facts, as a letter written now would show them.
    ReportSettings settings;
    LockingCode codes(services.component);
    const Report::Prepared prepared = Report::Prepare(settings, codes, services, Report::Until::AllFacts);
    if (prepared.outcome != Report::Outcome::Ready) {
        outputError(err,
            QStringLiteral("this machine cannot give its codes now: %1")
                .arg(prepared.outcome == Report::Outcome::SurplusKeys
                        ? Report::SurplusKeysText(prepared.keyCount)
                        : Report::CodesUnavailableText(prepared.status)));
        return Failed;
    }
    const CandidateCodes candidates
        = CandidateCodes::Gather(services.component ? *services.component : *MachineIdentification::system());
    if (candidates.status != MID_OK) {
        outputError(err,
            QStringLiteral("the identification component answered with error %1: this machine's "
                           "identifiers cannot all be listed.")
                .arg(uint32_t(candidates.status)));
        return Failed;
    }
    const LetterComparison comparison = LetterComparison::Compare(letter, prepared.facts, candidates);
    const bool written = json
        ? writeAll(out, QJsonDocument(CompareReport::Json(comparison)).toJson(QJsonDocument::Indented))
        : print(out, CompareReport::Text(comparison));
    if (!written)
        return outputError(err, QStringLiteral("cannot write to standard output: %1").arg(out.errorString()));
    return comparison.codesSame() ? AllFound : NotFound;
}

} // namespace

int RunReportCommand(
    const QStringList &arguments, QIODevice &out, QIODevice &err, const ReportServices &services)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the KYR Tessra licence request letter for this machine: the same letter, with the "
        "same settings file, as the KYR Tessra dialog shows."));
    // Its own help option: the toolkit's adds --help-all for options this program does not read.
    const QCommandLineOption helpOption(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Write the letter to <file> as the dialog saves it (CR LF line ends, the locale's "
                       "code page) instead of printing it."),
        QStringLiteral("file"));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
        QStringLiteral("Print the letter's facts as one JSON object instead of the letter."));
    const QCommandLineOption explainOption(QStringLiteral("explain"),
        QStringLiteral("Explain which network adapter, disk and hardware key the codes come from, and why, "
                       "instead of printing the letter (as JSON with --json)."));
    const QCommandLineOption matchOption(QStringLiteral("match"),
        QStringLiteral("Say which network adapter, disk or hardware key of this machine gives each locking "
                       "code given as an argument, chosen today or not (as JSON with --json). Exit code 3 "
                       "when one of them is not found."));
    parser.addOption(outputOption);
    parser.addOption(jsonOption);
    parser.addOption(explainOption);
    const QCommandLineOption compareOption(QStringLiteral("compare"),
        QStringLiteral(
            "Compare this machine with an earlier letter in <letter>, saved or as a mail brought it: "
            "which codes changed and which item of this machine gives the letter's code, the host "
            "name, the system lines and the products (as JSON with --json). Exit code 3 when a "
            "code changed."),
        QStringLiteral("letter"));
    parser.addOption(matchOption);
    parser.addOption(compareOption);
    parser.addPositionalArgument(QStringLiteral("codes"),
        QStringLiteral("With --match: the locking codes, long or short."), QStringLiteral("[code...]"));

    const bool parsed = parser.parse(arguments);
    const QString help = helpText(parser, arguments);
    if (!parsed) {
        // --match and --compare tell a usage error from an error of the machine by the exit code.
        const bool newMode = std::any_of(arguments.begin(), arguments.end(), [](const QString &argument) {
            return argument == QLatin1String("--match") || argument.startsWith(QLatin1String("--compare"));
        });
        return usageError(err, parser.errorText(), help, newMode ? UsageError : 1);
    }
    const bool match = parser.isSet(matchOption);
    const bool compare = parser.isSet(compareOption);
    if (compare && (match || parser.isSet(outputOption) || parser.isSet(explainOption)))
        return usageError(err,
            QStringLiteral("--compare takes --json only, not --match, --output or --explain."), help,
            UsageError);
    if (compare && parser.values(compareOption).size() > 1)
        return usageError(err, QStringLiteral("--compare can be given once only."), help, UsageError);
    if (compare && !parser.positionalArguments().isEmpty())
        return usageError(err,
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()), help,
            UsageError);
    if (!match && !parser.positionalArguments().isEmpty())
        return usageError(
            err, QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()), help);
    if (parser.isSet(helpOption))
        return print(out, help)
            ? 0
            : outputError(err, QStringLiteral("cannot write the help: %1").arg(out.errorString()));
    if (parser.isSet(versionOption))
        return print(out,
                   QStringLiteral("%1 %2\n").arg(
                       QLatin1String(ProgramName), QLatin1String(KYRTESSRA_VERSION_TEXT)))
            ? 0
            : outputError(err, QStringLiteral("cannot write the version: %1").arg(out.errorString()));
    if (parser.values(outputOption).size() > 1)
        return usageError(err, QStringLiteral("--output can be given once only."), help);
    const bool json = parser.isSet(jsonOption);
    const bool toFile = parser.isSet(outputOption);
    if (compare)
        return runCompare(parser.value(compareOption), json, out, err, services);
    if (match)
        return runMatch(parser.positionalArguments(), json, toFile || parser.isSet(explainOption), out, err,
            help, services);
    if (parser.isSet(explainOption)) {
        if (toFile)
            return usageError(err, QStringLiteral("--explain and --output cannot be used together."), help);
        const ExplainFacts facts = ExplainFacts::Gather(
            services.component ? *services.component : *MachineIdentification::system());
        const bool written = json ? printJson(out, QJsonDocument(ExplainReport::Json(facts)))
                                  : print(out, ExplainReport::Text(facts));
        return written
            ? 0
            : outputError(err, QStringLiteral("cannot write to standard output: %1").arg(out.errorString()));
    }
    if (json && toFile)
        return usageError(err, QStringLiteral("--json and --output cannot be used together."), help);

    ReportSettings settings;
    LockingCode codes(services.component);
    const Report::Prepared prepared
        = Report::Prepare(settings, codes, services, json ? Report::Until::AllFacts : Report::Until::Letter);
    switch (prepared.outcome) {
    case Report::Outcome::CodesUnavailable:
        print(err, oneLine(Report::CodesUnavailableText(prepared.status)));
        return -1;
    case Report::Outcome::SurplusKeys:
        print(err, oneLine(Report::SurplusKeysText(prepared.keyCount)));
        return -1;
    case Report::Outcome::Ready:
        break;
    }

    if (json) {
        // A console takes text, so it gets the whole document; elsewhere the object is streamed,
        // which keeps a file of millions of products in little memory.
        const bool written = console(out) ? printJson(out, QJsonDocument(ReportJson::Build(prepared.facts)))
                                          : ReportJson::Write(prepared.facts, out);
        if (!written)
            return outputError(
                err, QStringLiteral("cannot write to standard output: %1").arg(out.errorString()));
        return 0;
    }
    if (toFile) {
        // The path exactly as given: no extension is added, unlike the dialog's save.
        const QString path = parser.value(outputOption);
        QString reason;
        if (!LetterSaver::Save(path, prepared.letter, reason))
            return outputError(err,
                QStringLiteral("the letter could not be saved to %1: %2")
                    .arg(QDir::toNativeSeparators(path), reason));
        // The file stands, but what the code page could not hold is said, as the dialog says it.
        const int replaced = LetterSaver::UnencodableCount(prepared.letter, QTextCodec::codecForLocale());
        if (replaced > 0)
            print(err,
                oneLine(QStringLiteral("%1: %2").arg(
                    QLatin1String(ProgramName), LetterSaver::ReplacedCharactersText(path, replaced))));
        return 0;
    }
    // A terminal's last line ends in a line feed; a letter that brings its own gets no second one,
    // so what is printed is what the dialog shows.
    const QString printed
        = prepared.letter.endsWith(QLatin1Char('\n')) ? prepared.letter : prepared.letter + QLatin1Char('\n');
    if (!print(out, printed))
        return outputError(err, QStringLiteral("cannot write to standard output: %1").arg(out.errorString()));
    return 0;
}
