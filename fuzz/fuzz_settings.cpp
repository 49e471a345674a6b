// Settings file parser: any bytes give eight settings, and each one is what the file's rules say.
// The check reads the same text a second way (all at once, then per key its last line) instead of
// replaying the parser's own loop, so a fault in either the reading or the rules shows.
#include "core/reportsettings.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString EnterEmailAddress = QStringLiteral("<enter email address here>");

// clang-format off
const struct { const char *key; bool ReportSettings::*field; } Flags[] = {
    {"FULLMODE",           &ReportSettings::fullMode},
    {"LONG_LOCKINGCODES",  &ReportSettings::longLockingCodes},
    {"SHORT_LOCKINGCODES", &ReportSettings::shortLockingCodes},
    {"DISK_ID",            &ReportSettings::diskId},
    {"MAC_ADDRESS",        &ReportSettings::macAddress},
    {"IDKEY",              &ReportSettings::idKey},
    {"SEND_MAIL",          &ReportSettings::sendMail},
};
// clang-format on

// The values the file overrides: derived from the input's size, so every start state is reached,
// including an empty recipient (an empty string resource).
ReportSettings startState(size_t size)
{
    ReportSettings settings;
    int bit = 0;
    for (const auto &flag : Flags)
        settings.*flag.field = (size >> bit++) & 1;
    settings.mailTo = ((size >> bit) & 1) ? QString() : QStringLiteral("support@example.com");
    return settings;
}

// The lines as the text stream gives them: split at line feeds, a carriage return before a line
// feed (or at the very end of the text) dropped with it; no empty line after a final line feed.
QStringList linesOf(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QTextStream stream(&buffer);
    const QString text = stream.readAll();

    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')) || text.isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

struct Line
{
    QString key;
    QString value;
};

QList<Line> keyLines(const QStringList &lines)
{
    QList<Line> result;
    for (QString line : lines) {
        line.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
        const int first = line.indexOf(QLatin1Char('='));
        if (first < 0)
            continue;
        const int second = line.indexOf(QLatin1Char('='), first + 1);
        result.append({line.left(first), line.mid(first + 1, second < 0 ? -1 : second - first - 1)});
    }
    return result;
}

ReportSettings expectedSettings(const ReportSettings &start, const QList<Line> &lines)
{
    ReportSettings expected = start;
    // A flag is on exactly when the last line with its key says "1"; untouched without such a line.
    for (const auto &flag : Flags) {
        for (int i = lines.size() - 1; i >= 0; --i) {
            if (lines.at(i).key == QLatin1String(flag.key)) {
                expected.*flag.field = lines.at(i).value == QLatin1String("1");
                break;
            }
        }
    }
    // The recipient: the last MAILTO value; empty, or empty from the start, becomes the prompt text
    // as soon as any line with '=' was read.
    for (int i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).key == QLatin1String("MAILTO")) {
            expected.mailTo = lines.at(i).value;
            break;
        }
    }
    if (expected.mailTo.isEmpty() && !lines.isEmpty())
        expected.mailTo = EnterEmailAddress;
    return expected;
}

[[noreturn]] void fail(const char *what, const QString &got, const QString &expected)
{
    std::fprintf(stderr, "settings mismatch in %s: got \"%s\", expected \"%s\"\n", what,
        qUtf8Printable(got.left(200)), qUtf8Printable(expected.left(200)));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const ReportSettings start = startState(size);

    ReportSettings parsed = start;
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QTextStream stream(&buffer);
        Settings::ParseSettings(parsed, stream);
    }

    const ReportSettings expected = expectedSettings(start, keyLines(linesOf(bytes)));
    for (const auto &flag : Flags) {
        if (parsed.*flag.field != expected.*flag.field)
            fail(flag.key, QString::number(parsed.*flag.field), QString::number(expected.*flag.field));
    }
    if (parsed.mailTo != expected.mailTo)
        fail("MAILTO", parsed.mailTo, expected.mailTo);
    return 0;
}
