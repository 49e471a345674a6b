#include "mail/flowedtext.h"

#include "core/letterlayout.h"

#include <QStringList>
#include <QVector>

namespace FlowedText {

namespace {

struct Line
{
    int depth = 0;
    QString text; // without the quote markers and the stuffed space
    bool flowed = false;
};

Line parse(const QString &raw)
{
    Line line;
    int at = 0;
    while (at < raw.size() && raw.at(at) == QLatin1Char('>'))
        ++at;
    line.depth = at;
    if (at < raw.size() && raw.at(at) == QLatin1Char(' '))
        ++at; // space-stuffing, or the blank after the quote markers
    line.text = raw.mid(at);
    const bool signature = line.text == QLatin1String("-- ");
    // A flowing program leaves one blank, or two with DelSp; a letter's empty code column leaves
    // at least the column gap.
    const bool padded = line.text.endsWith(QLatin1String(LetterLayout::CodeColumnGap));
    line.flowed = !signature && !padded && line.text.endsWith(QLatin1Char(' '));
    return line;
}

QString quoted(int depth, const QString &text)
{
    if (depth == 0)
        return text;
    return QString(depth, QLatin1Char('>')) + (text.isEmpty() ? QString() : QLatin1Char(' ') + text);
}

} // namespace

QString Unflow(const QString &text, bool delSp)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const bool endsInLineFeed = body.endsWith(QLatin1Char('\n'));
    if (endsInLineFeed)
        body.chop(1);
    const QStringList raw = body.split(QLatin1Char('\n'));

    QStringList out;
    QString paragraph;
    int depth = -1; // of the paragraph being joined; -1: none
    for (const QString &rawLine : raw) {
        const Line line = parse(rawLine);
        // A flowed line followed by one of another depth was flowed by mistake: it ends there.
        if (depth >= 0 && line.depth != depth) {
            out << quoted(depth, paragraph);
            depth = -1;
            paragraph.clear();
        }
        QString piece = line.text;
        if (line.flowed && delSp)
            piece.chop(1);
        paragraph += piece;
        depth = line.depth;
        if (!line.flowed) {
            out << quoted(depth, paragraph);
            depth = -1;
            paragraph.clear();
        }
    }
    if (depth >= 0)
        out << quoted(depth, paragraph);
    QString result = out.join(QLatin1Char('\n'));
    if (endsInLineFeed)
        result += QLatin1Char('\n');
    return result;
}

} // namespace FlowedText
