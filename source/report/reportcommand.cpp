#include "reportcommand.h"

#include "explainfacts.h"
#include "explainreport.h"
#include "kyrtessraconfig.h"
#include "lettersaver.h"
#include "lockingcode.h"
#include "machineidentification.h"
#include "reportjson.h"
#include "reportsettings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QTextCodec>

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

// Text for a terminal: the locale's code page, as the letter would be typed there.
bool print(QIODevice &device, const QString &text)
{
    return writeAll(device, QTextCodec::codecForLocale()->fromUnicode(text));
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

int usageError(QIODevice &err, const QString &problem, const QString &help)
{
    print(err, QStringLiteral("%1: %2\n\n").arg(QLatin1String(ProgramName), problem) + help);
    return 1;
}

int outputError(QIODevice &err, const QString &problem)
{
    print(err, oneLine(QStringLiteral("%1: %2").arg(QLatin1String(ProgramName), problem)));
    return 1;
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
    parser.addOption(outputOption);
    parser.addOption(jsonOption);
    parser.addOption(explainOption);

    const bool parsed = parser.parse(arguments);
    const QString help = helpText(parser, arguments);
    if (!parsed)
        return usageError(err, parser.errorText(), help);
    if (!parser.positionalArguments().isEmpty())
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
    if (parser.isSet(explainOption)) {
        if (toFile)
            return usageError(err, QStringLiteral("--explain and --output cannot be used together."), help);
        const ExplainFacts facts = ExplainFacts::Gather(
            services.component ? *services.component : *MachineIdentification::system());
        const bool written = json
            ? writeAll(out, QJsonDocument(ExplainReport::Json(facts)).toJson(QJsonDocument::Indented))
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
        if (!ReportJson::Write(prepared.facts, out))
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
