#include "desk/letterreader.h"

#include "core/identificationitem.h"
#include "core/letterlayout.h"
#include "core/lettertext.h"
#include "desk/characterreferences.h"
#include "platform/platform.h"

#include <QTextCodec>

#include <algorithm>
#include <climits>

// Every line is matched in its simplified form, so a letter reads the same whether its blanks were
// kept, collapsed or turned into no-break spaces. Only the code rows look at the blanks themselves:
// a saved letter separates its two code columns by at least seven blanks, which keeps a code with
// a blank inside ("No hardware key") whole; where the blanks were collapsed, the codes are told
// apart by the texts that stand in for a code, the only ones that hold blanks.
//
// What mail did to the letter is mended where the letter's own layout says how: a line that a
// client wrapped at 72 or 76 columns is joined again where the break is one such a client makes; a
// line that format=flowed joined with the next one is cut again before the next line's label; what a
// mail program or a ticket form left undecoded (a quoted-printable blank at a line's end, an HTML
// character reference) reads as what it stands for. What cannot be mended is named in the refusal.

namespace {

const QChar Blank = QLatin1Char(' ');

bool isBlank(QChar c)
{
    return c == Blank || c == QLatin1Char('\t') || c.unicode() == 0xA0;
}

// One line of the text: its number in the text (from 1), the quoting markers stripped.
struct Line
{
    int number = 0;
    QString raw; // no-break spaces and tabs made blanks, no blank at either end
    QString simple; // LetterReader::Simplified
    int quoteWidth = 0; // the columns the stripped quoting took
    int depth = 0; // how many quoting markers were stripped
};

// Invisible characters a mail program or an editor puts into a text: the zero-width space, the word
// joiner and the byte-order mark (anywhere, not only at the start).
bool isInvisible(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200B || u == 0x2060 || u == 0xFEFF;
}

bool isApostrophe(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x2018 || u == 0x2019 || u == 0x02BC;
}

// Whether a quoted-printable blank ("=20", "=09") ends text at end.
bool endsInEncodedBlank(QStringView text, int end)
{
    return end >= 3 && text.at(end - 3) == QLatin1Char('=')
        && ((text.at(end - 2) == QLatin1Char('2') && text.at(end - 1) == QLatin1Char('0'))
            || (text.at(end - 2) == QLatin1Char('0') && text.at(end - 1) == QLatin1Char('9')));
}

// A line of the text as the letter wrote it: character references decoded, the invisible characters
// left out, and a quoted-printable blank that a mail left undecoded at the line's end a blank again,
// as the letter had it there. Most lines need none of it and are given back as they are; a line that
// does is cleaned into cleaned, which the answer then views.
QStringView readable(QStringView line, QString &cleaned)
{
    if (!line.contains(QLatin1Char('&')) && std::none_of(line.cbegin(), line.cend(), isInvisible)
        && !endsInEncodedBlank(line, int(line.size())))
        return line;
    QString text = CharacterReferences::Decode(line.toString());
    if (std::any_of(text.cbegin(), text.cend(), isInvisible)) {
        for (const char16_t invisible : {u'\u200B', u'\u2060', u'\uFEFF'})
            text.remove(QChar(invisible));
    }
    int end = text.size();
    int blanks = 0;
    while (endsInEncodedBlank(text, end)) {
        end -= 3;
        ++blanks;
    }
    if (blanks > 0)
        text = text.left(end) + QString(blanks, Blank);
    cleaned = text;
    return cleaned;
}

// The line without up to maxDepth leading quoting markers (">", "> ", "> > ", ">>"); depth gets
// how many were stripped.
QStringView unquoted(QStringView line, int maxDepth, int &depth)
{
    depth = 0;
    int at = 0;
    int end = 0; // after the last marker taken, and the one blank that follows it
    while (depth < maxDepth) {
        int i = at;
        while (i < line.size() && isBlank(line.at(i)))
            ++i;
        if (i >= line.size() || line.at(i) != QLatin1Char('>'))
            break;
        ++depth;
        at = i + 1;
        end = at < line.size() && isBlank(line.at(at)) ? at + 1 : at;
    }
    return depth == 0 ? line : line.mid(end);
}

Line makeLine(int number, QStringView content, int quoteWidth = 0)
{
    Line line;
    line.number = number;
    line.quoteWidth = quoteWidth;
    // The letter's own text rule: a control, a separator or a lone surrogate in a crafted text never
    // reaches a terminal that shows a reading or an error.
    QString raw = LetterText::Normalise(content.toString(), LetterText::LineFeeds::Blanked);
    for (QChar &c : raw) {
        if (isBlank(c))
            c = Blank;
    }
    int begin = 0;
    int end = raw.size();
    while (begin < end && raw.at(begin) == Blank)
        ++begin;
    while (end > begin && raw.at(end - 1) == Blank)
        --end;
    line.raw = raw.mid(begin, end - begin);
    line.simple = LetterReader::Simplified(line.raw);
    return line;
}

// The text's lines, split at CR LF, LF or a lone CR: where each begins, found once, the text itself
// left whole. A letter of 16 MiB may hold eight million lines, for which a string each would take
// many times the letter.
class LineIndex
{
public:
    explicit LineIndex(const QString &text)
        : m_text(text)
    {
        const int size = text.size();
        const QChar *data = text.constData();
        int start = 0;
        for (int i = 0; i < size; ++i) {
            const QChar c = data[i];
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                m_starts.append(start);
                if (c == QLatin1Char('\r') && i + 1 < size && data[i + 1] == QLatin1Char('\n'))
                    ++i;
                start = i + 1;
            }
        }
        if (start < size)
            m_starts.append(start);
        m_starts.squeeze();
    }

    int size() const { return m_starts.size(); }
    int start(int index) const { return m_starts.at(index); }
    const QString &text() const { return m_text; }

    // The line without its line end.
    QStringView at(int index) const
    {
        const int begin = m_starts.at(index);
        int end = index + 1 < m_starts.size() ? m_starts.at(index + 1) : m_text.size();
        // A line holds no line end but the one (CR LF, LF or CR) that closes it.
        if (end > begin && m_text.at(end - 1) == QLatin1Char('\n'))
            --end;
        if (end > begin && m_text.at(end - 1) == QLatin1Char('\r'))
            --end;
        return QStringView(m_text).mid(begin, end - begin);
    }

private:
    const QString &m_text;
    QVector<int> m_starts;
};

// The value after a label ("Host name" and the value, or the label alone for an empty value).
bool labelValue(const QString &simple, const QString &label, QString &value)
{
    if (simple == label) {
        value.clear();
        return true;
    }
    if (simple.size() > label.size() && simple.startsWith(label) && simple.at(label.size()) == Blank) {
        value = simple.mid(label.size() + 1);
        return true;
    }
    return false;
}

const QString NotShown = QLatin1String(LetterLayout::NotShown);

// The texts that stand in a code column and hold blanks, so a collapsed row still splits right.
int standInLength(const QString &rest)
{
    auto wordAt = [&rest](const QString &word) {
        return rest.startsWith(word) && (rest.size() == word.size() || rest.at(word.size()) == Blank);
    };
    for (const QString &text : {QString(QLatin1String(LetterLayout::NoHardwareKey)), NotShown}) {
        if (wordAt(text))
            return text.size();
    }
    const QString error = QLatin1String(LetterLayout::ErrorCodePrefix);
    if (rest.startsWith(error)) {
        int end = error.size();
        while (end < rest.size() && rest.at(end).isDigit())
            ++end;
        if (end > error.size() && (end == rest.size() || rest.at(end) == Blank))
            return end;
    }
    return -1;
}

// How long the code at the start of text is: a stand-in text, or one word. A code the letter writes
// never holds a blank; what follows it is the sender's.
int codeLength(const QString &text)
{
    const int standIn = standInLength(text);
    if (standIn >= 0)
        return standIn;
    const int blank = text.indexOf(Blank);
    return blank < 0 ? text.size() : blank;
}

// The code at the start of text, and the rest of it as a note.
void codeAndNote(const QString &text, QString &code, QString &note)
{
    const QString simple = LetterReader::Simplified(text);
    const int length = codeLength(simple);
    code = simple.left(length);
    note = simple.mid(length + 1);
}

// The row's long and short code, and a note after them, from what follows the label and its blanks.
void splitCodes(const QString &rest, QString &longCode, QString &shortCode, QString &note)
{
    // The columns as saved: the long code, then seven blanks (more where the long code ends in
    // blanks, as its stand-ins do), then the short code.
    const QString gap = QLatin1String(LetterLayout::CodeColumnGap);
    const int run = rest.indexOf(gap);
    if (run >= 0) {
        int runEnd = run;
        while (runEnd < rest.size() && rest.at(runEnd) == Blank)
            ++runEnd;
        longCode = LetterReader::Simplified(rest.left(runEnd - gap.size()));
        codeAndNote(rest.mid(runEnd), shortCode, note);
        return;
    }
    // Collapsed: the long code is one word or a stand-in text.
    const int end = codeLength(rest);
    longCode = LetterReader::Simplified(rest.left(end));
    codeAndNote(rest.mid(end), shortCode, note);
}

// How a code row of the letter begins: "Disk ID (" and the blanks after its ")".
struct RowLabel
{
    QString start;
    int blanks;
    QString selector;
    QString name; // for messages
};

RowLabel rowLabel(IdentificationItem item)
{
    const IdentificationItemInfo &info = IdentificationItemInfo::of(item);
    return {QLatin1String(info.label) + QStringLiteral(" ("), info.labelBlanks,
        QLatin1String(info.selectorText), info.rowLabel(QLatin1String(info.selectorText))};
}

const RowLabel HardwareKeyRow = rowLabel(IdentificationItem::HardwareKey);
const RowLabel DiskIdRow = rowLabel(IdentificationItem::DiskId);
const RowLabel MacAddressRow = rowLabel(IdentificationItem::MacAddress);

QString rowText(const RowLabel &label)
{
    return label.name + QStringLiteral("\u2026") + QLatin1String(LetterLayout::CodeColumnGap)
        + QStringLiteral("\u2026");
}

// Reads a code row; selectorMayBeEmpty for the full letter, where a failed selection leaves "()".
bool readRow(const Line &line, const RowLabel &label, bool selectorMayBeEmpty, LetterReader::Item &item)
{
    const QString &raw = line.raw;
    if (!raw.startsWith(label.start))
        return false;
    const int close = raw.indexOf(QLatin1Char(')'), label.start.size());
    if (close < 0)
        return false;
    const QString selector
        = LetterReader::Simplified(raw.mid(label.start.size(), close - label.start.size()));
    if (selector != label.selector && !(selectorMayBeEmpty && selector.isEmpty()))
        return false;
    int at = close + 1;
    if (at < raw.size() && raw.at(at) != Blank)
        return false;
    int blanks = 0;
    while (at + blanks < raw.size() && raw.at(at + blanks) == Blank)
        ++blanks;
    // As saved the label fills its column; collapsed, one blank is left.
    at += qMin(blanks, label.blanks);

    item.listed = true;
    item.selector = selector;
    splitCodes(raw.mid(at), item.longCode, item.shortCode, item.note);
    item.longShown = true;
    item.shortShown = true;
    return true;
}

QString simplified(const char *text)
{
    return LetterReader::Simplified(QLatin1String(text));
}

const QString FullOpening = simplified(LetterLayout::FullOpening);
const QString TableOpening = simplified(LetterLayout::TableOpening);
const QString SingleOpening = QLatin1String(LetterLayout::SingleOpening);
const QString SingleOpeningEnd = QLatin1String(LetterLayout::SingleOpeningEnd);
const QString ConfigurationError = simplified(LetterLayout::ConfigurationError);
const QString Greeting = simplified(LetterLayout::Greeting);
const QString TableHeading = simplified(LetterLayout::TableHeading);
const QString ProductsHeading = simplified(LetterLayout::ProductsHeading);
const QString Closing = simplified(LetterLayout::Closing);
const QString ProductsError = simplified(LetterLayout::ProductsError);
const QString UnknownAddresses = simplified(LetterLayout::UnknownAddresses);
const QStringList RowStarts = {HardwareKeyRow.start, DiskIdRow.start, MacAddressRow.start};

// How the letter's own lines begin, simplified: a line that begins so is never the rest of a
// wrapped line.
const QStringList LetterLineStarts = {Greeting, FullOpening, TableOpening, SingleOpening, ConfigurationError,
    simplified(LetterLayout::HostNameLabel), simplified(LetterLayout::MacAddressLabel),
    simplified(LetterLayout::Ipv4Label), simplified(LetterLayout::Ipv6Label), UnknownAddresses, TableHeading,
    QString(8, QLatin1Char(LetterLayout::TableRuleCharacter)), HardwareKeyRow.start, DiskIdRow.start,
    MacAddressRow.start, simplified(LetterLayout::OsNameLabel), simplified(LetterLayout::OsVersionLabel),
    simplified(LetterLayout::ArchitectureLabel), simplified(LetterLayout::ApplicationLabel),
    simplified(LetterLayout::VersionLabel), ProductsHeading, ProductsError, Closing,
    simplified(LetterLayout::ProductPlaceholder), simplified(LetterLayout::NamePlaceholder)};

bool beginsLetterLine(const QString &simple)
{
    return std::any_of(LetterLineStarts.cbegin(), LetterLineStarts.cend(),
        [&simple](const QString &start) { return simple.startsWith(start); });
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A found line as a message shows it: at most 60 characters.
QString shortened(const QString &text)
{
    if (text.size() <= 60)
        return text;
    return text.left(text.at(59).isHighSurrogate() ? 59 : 60) + QChar(0x2026);
}

int firstWordLength(const QString &raw)
{
    const int blank = raw.indexOf(Blank);
    return blank < 0 ? raw.size() : blank;
}

// The columns at which a mail program that wraps at a blank, at 72 or at 76 columns and no narrower
// than atLeast, breaks a line of width columns before a word of wordLength characters; 0 when
// neither would.
int wrapColumns(int width, int wordLength, int atLeast = 0)
{
    for (const int columns : {72, 76}) {
        if (columns >= atLeast && width <= columns && width + 1 + wordLength > columns)
            return columns;
    }
    return 0;
}

// The same for a line of the letter. Its quoting does not count: the letter reads the same quoted
// one level deeper, so a line is taken for wrapped by its own width, as it was before quoting.
int wrapColumns(const Line &, int width, int wordLength, int atLeast = 0)
{
    return wrapColumns(width, wordLength, atLeast);
}

// Whether raw continues at at with simple, any run of blanks standing for each of its blanks.
bool continuesWith(const QString &raw, int at, const QString &simple)
{
    int i = at;
    for (const QChar c : simple) {
        if (i >= raw.size())
            return false;
        if (c == Blank) {
            if (raw.at(i) != Blank)
                return false;
            while (i < raw.size() && raw.at(i) == Blank)
                ++i;
            continue;
        }
        if (raw.at(i) != c)
            return false;
        ++i;
    }
    return true;
}

// Where the next line of the letter begins inside raw, after a blank, when format=flowed joined it
// on (a line that ends in blanks, as an empty value or an empty code row does, reads as a soft
// break); -1 when no start follows a blank.
int joinedAt(const QString &raw, const QStringList &starts)
{
    for (int blank = raw.indexOf(Blank); blank >= 0; blank = raw.indexOf(Blank, blank + 1)) {
        const int at = blank + 1;
        if (at >= raw.size() || raw.at(at) == Blank)
            continue;
        for (const QString &start : starts) {
            if (continuesWith(raw, at, start))
                return at;
        }
    }
    return -1;
}

// Whether a product line has a version: a word after the first that begins with a digit.
bool hasVersion(const QString &simple)
{
    for (int blank = simple.indexOf(Blank); blank >= 0; blank = simple.indexOf(Blank, blank + 1)) {
        if (blank + 1 < simple.size() && simple.at(blank + 1).isDigit())
            return true;
    }
    return false;
}

// Why found is not the fixed text the letter has there, where the eye cannot tell: the first
// character that differs, when it is outside ASCII. Empty otherwise.
QString characterCause(const QString &found, const QString &fixed)
{
    const int size = qMin(found.size(), fixed.size());
    for (int i = 0; i < size; ++i) {
        if (found.at(i) == fixed.at(i))
            continue;
        if (found.at(i).unicode() <= 0x7F)
            return QString();
        return QStringLiteral("its character %1 is U+%2 where the letter has \"%3\"")
            .arg(i + 1)
            .arg(QString::number(found.at(i).unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')),
                QString(fixed.at(i)));
    }
    return QString();
}

// Why after may stand on a line of its own: a mail program that wraps at 72 or 76 columns broke the
// line before before it. Empty when no such wrap explains it.
QString wrapCause(const Line &before, const Line &after)
{
    const int columns = before.simple.isEmpty() || after.simple.isEmpty()
        ? 0
        : wrapColumns(before, before.raw.size(), firstWordLength(after.raw));
    return columns ? QStringLiteral("the letter looks wrapped at %1 columns").arg(columns) : QString();
}

// Walks the letter's lines after its opening line, skipping empty ones.
class Cursor
{
public:
    Cursor(const LineIndex &lines, int next, int depth, const Line &opening)
        : m_lines(lines)
        , m_next(next)
        , m_depth(depth)
        , m_end(next)
        , m_current(opening)
    { }

    // The line of the text at index, its quoting stripped as deep as the letter's opening. The last
    // one is kept: a line looked at for the rest of the one before is read next.
    Line lineAt(int index) const
    {
        load(index);
        return m_last;
    }

    // Moves to the next line that is not empty; at the end of the text false, with the error that
    // expected was not found.
    bool advance(const QString &expected)
    {
        if (m_hasPending) {
            m_current = m_pending;
            m_hasPending = false;
            return true;
        }
        while (m_next < m_lines.size()) {
            load(m_next++);
            if (!m_last.simple.isEmpty()) {
                // Moved, not copied: the next line looked at is the one after it.
                m_current = std::move(m_last);
                m_lastIndex = -1;
                return true;
            }
        }
        m_error = QStringLiteral("the text ends after line %1, %2; expected %3")
                      .arg(m_current.number)
                      .arg(quoted(shortened(m_current.simple)), expected);
        m_cause.clear();
        return false;
    }

    // Moves to the next line; false with the error when there is none or accept refuses it. Where
    // the line holds the start of one of nextStarts after a blank, format=flowed joined the next
    // line on, and the line is cut there. fixed: the letter's text that the line begins with, for
    // the message.
    template <typename Accept>
    bool expect(const QString &expected, Accept accept, const QStringList &nextStarts = QStringList(),
        const QString &fixed = QString())
    {
        if (!advance(expected))
            return false;
        if (!acceptCut(accept, nextStarts)) {
            fail(expected, fixed);
            return false;
        }
        return true;
    }

    // accept on the current line, cut before a joined line of nextStarts first; the line whole
    // again when accept refuses it.
    template <typename Accept> bool acceptCut(Accept accept, const QStringList &nextStarts)
    {
        const int at = nextStarts.isEmpty() ? -1 : joinedAt(m_current.raw, nextStarts);
        if (at <= 0)
            return accept(m_current);
        const Line whole = m_current;
        m_pending = makeLine(whole.number, whole.raw.mid(at), whole.quoteWidth);
        m_current = makeLine(whole.number, whole.raw.left(at), whole.quoteWidth);
        m_hasPending = true;
        if (accept(m_current))
            return true;
        m_current = whole;
        m_hasPending = false;
        return false;
    }

    // A line of the letter's label and its value; the message names the label as the letter has it.
    // A value that a mail program wrapped goes on on the next line; nextStarts as for expect.
    bool expectValue(const char *label, QString &value, const QStringList &nextStarts = QStringList())
    {
        const QString simple = simplified(label);
        if (!expect(
                quoted(QLatin1String(label) + QChar(0x2026)),
                [&](const Line &line) { return labelValue(line.simple, simple, value); }, nextStarts, simple))
            return false;
        // As written, the value begins after the label's column; the break of an empty value's line
        // fell on the column's last blank.
        const int column = int(qstrlen(label));
        int width = value.isEmpty() ? column - 1 : column + value.size();
        QString rest;
        while (takeContinuation(
            width, [](const QString &, bool) { return true; }, rest, width))
            value = value.isEmpty() ? rest : value + Blank + rest;
        return true;
    }

    bool expectExactly(const QString &text, const QString &expected)
    {
        return expect(
            quoted(expected), [&](const Line &line) { return line.simple == text; }, QStringList(), text);
    }

    // Takes the line right after the current one when it is the rest of a line of width columns
    // that a mail program wrapped: quoted as deep, not empty, no line of the letter's own, its first
    // word one that would not have fitted, and accept(its simplified text, whether it is wrapped in
    // turn) true. text gets it and nextWidth its width, for a line wrapped more than once.
    template <typename Accept> bool takeContinuation(int width, Accept accept, QString &text, int &nextWidth)
    {
        if (m_hasPending || !continues(m_next, m_current, width))
            return false;
        const Line next = lineAt(m_next);
        if (!accept(next.simple, m_next + 1 < m_lines.size() && continues(m_next + 1, next, next.raw.size())))
            return false;
        ++m_next;
        text = next.simple;
        nextWidth = next.raw.size();
        return true;
    }

    // The letter read so far ends with the line read last.
    void markEnd() { m_end = m_next; }
    // The index of the text's line after the letter.
    int end() const { return m_end; }

    void fail(const QString &expected, const QString &fixed = QString())
    {
        m_error = QStringLiteral("line %1: expected %2, found %3")
                      .arg(m_current.number)
                      .arg(expected, quoted(shortened(m_current.simple)));
        m_cause = fixed.isEmpty() ? QString() : characterCause(m_current.simple, fixed);
        // The line before, when a wrap at 72 or 76 columns explains the break before this one.
        const int before = m_current.number - 2;
        if (m_cause.isEmpty() && before >= 0)
            m_cause = wrapCause(lineAt(before), m_current);
    }

    const Line &current() const { return m_current; }
    QString error() const { return m_error; }
    // The lines after the current one, and their characters.
    int linesLeft() const { return m_lines.size() - m_next; }
    int charactersLeft() const
    {
        return m_next < m_lines.size() ? int(m_lines.text().size() - m_lines.start(m_next)) : 0;
    }
    // What likely made the error's line differ, or empty.
    QString cause() const { return m_cause; }

private:
    // Whether the line at index can be the rest of line, wrapped at width columns.
    bool continues(int index, const Line &line, int width) const
    {
        // No wrap at 72 or 76 columns breaks a wider line, nor one that the next line's whole text
        // would have fitted beside (reading a line only shortens it): most lines go no further.
        if (index >= m_lines.size() || width > 76 || width + 1 + int(m_lines.at(index).size()) <= 72)
            return false;
        const Line next = lineAt(index);
        if (next.simple.isEmpty() || next.depth != line.depth || beginsLetterLine(next.simple))
            return false;
        // A program that wraps at some width wraps every line: a letter with a wider line was not.
        return wrapColumns(line, width, firstWordLength(next.raw), widest()) != 0;
    }

    // The widest line of the letter, its quoting left out: from its opening to its closing request,
    // or to the end of the text.
    int widest() const
    {
        if (m_widest >= 0)
            return m_widest;
        m_widest = 0;
        for (int index = m_current.number > 0 ? m_current.number - 1 : 0; index < m_lines.size(); ++index) {
            const Line line = lineAt(index);
            m_widest = qMax(m_widest, int(line.raw.size()));
            if (line.simple == Closing)
                break;
        }
        return m_widest;
    }

    const LineIndex &m_lines;
    mutable int m_widest = -1;
    // Reads the line at index into m_last, unless it is there already.
    void load(int index) const
    {
        if (index == m_lastIndex)
            return;
        QString cleaned;
        const QStringView text = readable(m_lines.at(index), cleaned);
        int depth = 0;
        const QStringView content = unquoted(text, m_depth, depth);
        m_last = makeLine(index + 1, content, text.size() - content.size());
        m_last.depth = depth;
        m_lastIndex = index;
    }

    mutable int m_lastIndex = -1;
    mutable Line m_last;
    int m_next;
    int m_depth;
    int m_end;
    Line m_current;
    bool m_hasPending = false;
    Line m_pending; // the rest of a line that format=flowed joined
    QString m_error;
    QString m_cause;
};

bool readTableHead(Cursor &cursor)
{
    return cursor.expectExactly(TableHeading, QLatin1String(LetterLayout::TableHeading))
        && cursor.expect(
            quoted(QString(LetterLayout::TableRuleWidth, QLatin1Char(LetterLayout::TableRuleCharacter))),
            [](const Line &line) {
                for (QChar c : line.simple) {
                    if (c != QLatin1Char(LetterLayout::TableRuleCharacter))
                        return false;
                }
                return true;
            });
}

// A row that a mail program wrapped: its codes, or its short code, on the next line, where the
// letter's layout leaves none out (a selected item's row always has both), and a note after them.
void readWrappedRow(Cursor &cursor, const RowLabel &label, LetterReader::Item &item)
{
    const auto any = [](const QString &, bool) { return true; };
    const int column = label.name.size() + label.blanks;
    int width = cursor.current().raw.size();
    QString rest;
    if (item.longCode.isEmpty() && item.shortCode.isEmpty() && !item.selector.isEmpty()) {
        if (cursor.takeContinuation(column - 1, any, rest, width))
            splitCodes(rest, item.longCode, item.shortCode, item.note);
    } else if (item.shortCode.isEmpty()) {
        const int gap = int(qstrlen(LetterLayout::CodeColumnGap));
        if (cursor.takeContinuation(column + item.longCode.size() + gap - 1, any, rest, width))
            codeAndNote(rest, item.shortCode, item.note);
    }
    if (item.note.isEmpty())
        return;
    while (cursor.takeContinuation(width, any, rest, width))
        item.note += Blank + rest;
}

bool readFull(Cursor &cursor, LetterReader::Letter &letter)
{
    const QString macAddressLabel = simplified(LetterLayout::MacAddressLabel);
    const QString ipv4Label = simplified(LetterLayout::Ipv4Label);
    if (!cursor.expectValue(LetterLayout::HostNameLabel, letter.hostName, {macAddressLabel})
        || !cursor.expectValue(
            LetterLayout::MacAddressLabel, letter.macAddress, {ipv4Label, UnknownAddresses}))
        return false;
    if (!cursor.expect(quoted(QLatin1String(LetterLayout::Ipv4Label) + QChar(0x2026)) + QStringLiteral(" or ")
                + quoted(UnknownAddresses),
            [&](const Line &line) {
                return line.simple == UnknownAddresses || labelValue(line.simple, ipv4Label, letter.ipv4);
            },
            {simplified(LetterLayout::Ipv6Label)}))
        return false;
    letter.addressesKnown = cursor.current().simple != UnknownAddresses;
    if (letter.addressesKnown && !cursor.expectValue(LetterLayout::Ipv6Label, letter.ipv6))
        return false;

    if (!readTableHead(cursor))
        return false;
    const std::pair<const RowLabel *, LetterReader::Item *> rows[] = {
        {&HardwareKeyRow, &letter.hardwareKey},
        {&DiskIdRow, &letter.diskId},
        {&MacAddressRow, &letter.macAddressCode},
    };
    for (int i = 0; i < 3; ++i) {
        const auto &row = rows[i];
        if (!cursor.expect(
                quoted(rowText(*row.first)),
                [&](const Line &line) { return readRow(line, *row.first, true, *row.second); },
                RowStarts.mid(i + 1), row.first->start))
            return false;
        readWrappedRow(cursor, *row.first, *row.second);
    }

    QString applicationName;
    if (!cursor.expectValue(
            LetterLayout::OsNameLabel, letter.osName, {simplified(LetterLayout::OsVersionLabel)})
        || !cursor.expectValue(
            LetterLayout::OsVersionLabel, letter.osVersion, {simplified(LetterLayout::ArchitectureLabel)})
        || !cursor.expectValue(LetterLayout::ArchitectureLabel, letter.architecture)
        || !cursor.expectValue(LetterLayout::ApplicationLabel, applicationName)
        || !cursor.expectValue(LetterLayout::VersionLabel, letter.applicationVersion)
        || !cursor.expectExactly(ProductsHeading, ProductsHeading))
        return false;

    // The products, up to the closing request; what follows it is the sender's to change. They take
    // no more room than the rest of the text.
    letter.products.reserve(cursor.linesLeft(), cursor.charactersLeft());
    const QString productExpected = QStringLiteral("a product line or ") + quoted(Closing);
    for (;;) {
        if (!cursor.expect(productExpected, [](const Line &) { return true; }))
            return false;
        QString line = cursor.current().simple;
        if (line == Closing) {
            letter.products.squeeze();
            cursor.markEnd();
            return true;
        }
        if (line == ProductsError && letter.products.isEmpty() && !letter.productsError) {
            letter.productsError = true;
            continue;
        }
        if (letter.productsError) {
            cursor.fail(quoted(Closing), Closing);
            return false;
        }
        // A product line that a mail program wrapped: where the break would have been one, and the
        // line has no version yet, or its rest has none and is no product wrapped in turn, so two
        // products are not taken for one.
        int width = cursor.current().raw.size();
        QString rest;
        while (cursor.takeContinuation(
            width,
            [&line](const QString &next, bool wrappedInTurn) {
                return !hasVersion(line) || (!hasVersion(next) && !wrappedInTurn);
            },
            rest, width))
            line += Blank + rest;
        letter.products.append(line);
    }
}

bool readTable(Cursor &cursor, LetterReader::Letter &letter)
{
    if (!readTableHead(cursor))
        return false;
    // The short table's order, each row at most once; the rows end the letter.
    const std::pair<const RowLabel *, LetterReader::Item *> rows[] = {
        {&DiskIdRow, &letter.diskId},
        {&MacAddressRow, &letter.macAddressCode},
        {&HardwareKeyRow, &letter.hardwareKey},
    };
    const QString firstRow = QStringLiteral("%1, %2 or %3")
                                 .arg(quoted(rowText(DiskIdRow)), quoted(rowText(MacAddressRow)),
                                     quoted(rowText(HardwareKeyRow)));
    cursor.markEnd();
    int nextRow = 0;
    while (nextRow < 3) {
        if (!cursor.advance(firstRow)) {
            if (nextRow == 0)
                return false;
            break;
        }
        int matched = -1;
        for (int i = nextRow; i < 3 && matched < 0; ++i) {
            QStringList later;
            for (int j = i + 1; j < 3; ++j)
                later << rows[j].first->start;
            if (cursor.acceptCut(
                    [&](const Line &line) { return readRow(line, *rows[i].first, false, *rows[i].second); },
                    later))
                matched = i;
        }
        if (matched < 0) {
            if (nextRow == 0) {
                cursor.fail(firstRow);
                return false;
            }
            break; // the letter ended; what follows is the sender's
        }
        readWrappedRow(cursor, *rows[matched].first, *rows[matched].second);
        cursor.markEnd();
        nextRow = matched + 1;
    }
    for (const auto &row : rows) {
        LetterReader::Item &item = *row.second;
        if (!item.listed)
            continue;
        item.longShown = item.longCode != NotShown;
        if (!item.longShown)
            item.longCode.clear();
        item.shortShown = item.shortCode != NotShown;
        if (!item.shortShown)
            item.shortCode.clear();
    }
    return true;
}

bool readSingle(Cursor &cursor, const QString &selector, LetterReader::Letter &letter)
{
    LetterReader::Item *item = &letter.item(IdentificationItemInfo::bySelectorText(selector)->item);
    if (!cursor.expect(QStringLiteral("the code"), [](const Line &) { return true; }))
        return false;
    item->listed = true;
    item->selector = selector;
    codeAndNote(cursor.current().raw, item->singleCode, item->note);
    cursor.markEnd();
    return true;
}

// What the whole text looks like when it is no letter as it stands: a mail's encoded part, or its
// HTML. Empty when nothing says so.
bool isBase64Line(const QString &line)
{
    if (line.size() < 16)
        return false;
    int end = line.size();
    while (end > 0 && line.at(end - 1) == QLatin1Char('='))
        --end;
    if (line.size() - end > 2)
        return false;
    for (int i = 0; i < end; ++i) {
        const char16_t c = line.at(i).unicode();
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
                || c == '/'))
            return false;
    }
    return true;
}

// A run of base64 lines that decodes to a text about locking codes: a letter sent as a mail's
// base64 part, copied without its mail.
bool holdsBase64Letter(const LineIndex &lines)
{
    QByteArray run;
    for (int i = 0; i <= lines.size(); ++i) {
        int depth = 0;
        const QString line = i < lines.size()
            ? LetterReader::Simplified(unquoted(lines.at(i), INT_MAX, depth).toString())
            : QString();
        if (isBase64Line(line) && run.size() < int(platform::MaxReadFileBytes)) {
            run += line.toLatin1();
            continue;
        }
        if (run.size() >= 40) {
            const auto decoded = QByteArray::fromBase64Encoding(run, QByteArray::AbortOnBase64DecodingErrors);
            if (decoded
                && LetterReader::Decode(decoded.decoded)
                       .contains(QLatin1String("locking code"), Qt::CaseInsensitive))
                return true;
        }
        run.clear();
    }
    return false;
}

// Quoted-printable escapes left in the text: a character of UTF-8 ("=C3=9C"), or escapes ("=3D")
// beside a soft line break or on several lines.
bool looksQuotedPrintable(const LineIndex &lines)
{
    auto isHex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    auto escapeAt = [&isHex](const QString &line, int at) {
        return at + 2 < line.size() && line.at(at) == QLatin1Char('=') && isHex(line.at(at + 1))
            && isHex(line.at(at + 2));
    };
    int escapes = 0;
    int softBreaks = 0;
    for (int index = 0; index < lines.size(); ++index) {
        const QString line = lines.at(index).toString();
        if (line.endsWith(QLatin1Char('=')) && !line.endsWith(QLatin1String("==")))
            ++softBreaks;
        bool escaped = false;
        for (int at = line.indexOf(QLatin1Char('=')); at >= 0; at = line.indexOf(QLatin1Char('='), at + 1)) {
            if (!escapeAt(line, at))
                continue;
            if (escapeAt(line, at + 3))
                return true;
            escaped = true;
        }
        escapes += escaped;
        if ((escapes > 0 && softBreaks > 0) || escapes >= 3)
            return true;
    }
    return false;
}

// An HTML tag of a mail's HTML part: "<br>", "<div …>", "</p>".
bool looksHtml(const LineIndex &lines)
{
    static const char *const tags[] = {"br", "div", "p", "html", "body", "span", "table", "td", "font"};
    for (int index = 0; index < lines.size(); ++index) {
        const QString line = lines.at(index).toString();
        for (int at = line.indexOf(QLatin1Char('<')); at >= 0; at = line.indexOf(QLatin1Char('<'), at + 1)) {
            int name = at + 1;
            if (name < line.size() && line.at(name) == QLatin1Char('/'))
                ++name;
            for (const char *tag : tags) {
                const int length = int(qstrlen(tag));
                if (line.midRef(name, length).compare(QLatin1String(tag), Qt::CaseInsensitive) != 0)
                    continue;
                const int after = name + length;
                if (after < line.size()
                    && (line.at(after) == QLatin1Char('>') || line.at(after) == Blank
                        || line.at(after) == QLatin1Char('/')))
                    return true;
            }
        }
    }
    return false;
}

QString textCause(const LineIndex &lines)
{
    if (holdsBase64Letter(lines))
        return QStringLiteral("the text looks like base64: give the whole mail file");
    if (looksQuotedPrintable(lines))
        return QStringLiteral("the text looks like quoted-printable: give the whole mail file");
    if (looksHtml(lines))
        return QStringLiteral("the text looks like HTML: give the whole mail file");
    return QString();
}

QString withCause(const QString &error, const QString &cause)
{
    return cause.isEmpty() ? error : error + QStringLiteral("; ") + cause;
}

enum class Outcome
{
    Read,
    Refused,
    NoLetter
};

// Looks for the next letter from the line at index from on. Read: letter holds it, and from is the
// line after it. Refused: error says why (and cause what likely made it so), and from is the line
// after its opening. NoLetter: no line from there on opens a letter; greeting is the first greeting
// line seen, or stays -1.
Outcome nextLetter(const LineIndex &lines, int &from, LetterReader::Letter &letter, QString &error,
    QString &cause, int &greeting)
{
    // The letter begins at its first line that opens one of its forms, quoted as deep as that line.
    for (int i = from; i < lines.size(); ++i) {
        int depth = 0;
        QString cleaned;
        const QStringView text = readable(lines.at(i), cleaned);
        const QStringView content = unquoted(text, INT_MAX, depth);
        const Line opening = makeLine(i + 1, content);
        const QString &simple = opening.simple;
        if (simple.isEmpty())
            continue;
        LetterReader::Letter read;
        Cursor cursor(lines, i + 1, depth, opening);
        bool ok = false;
        from = i + 1;
        cause.clear();
        if (simple == FullOpening) {
            read.form = LetterReader::Form::Full;
            ok = readFull(cursor, read);
        } else if (simple == TableOpening) {
            read.form = LetterReader::Form::Table;
            ok = readTable(cursor, read);
        } else if (simple.startsWith(SingleOpening) && simple.endsWith(SingleOpeningEnd)) {
            const QString selector = simple.mid(
                SingleOpening.size(), simple.size() - SingleOpening.size() - SingleOpeningEnd.size());
            if (!IdentificationItemInfo::bySelectorText(selector)) {
                QStringList selectors;
                for (const IdentificationItemInfo &info : IdentificationItemInfo::all())
                    selectors << QLatin1String(info.selectorText);
                error
                    = QStringLiteral("line %1: expected %2")
                          .arg(i + 1)
                          .arg(quoted(SingleOpening + selectors.first() + SingleOpeningEnd)
                              + QStringLiteral(", selector ") + selectors.mid(0, 2).join(QStringLiteral(", "))
                              + QStringLiteral(" or ") + selectors.last())
                    + QStringLiteral(", found ") + quoted(shortened(simple));
                return Outcome::Refused;
            }
            read.form = LetterReader::Form::SingleCode;
            ok = readSingle(cursor, selector, read);
        } else if (simple == ConfigurationError) {
            error = QStringLiteral("line %1: the letter holds no codes, only the configuration error text")
                        .arg(i + 1);
            return Outcome::Refused;
        } else {
            if (simple == Greeting && greeting < 0)
                greeting = i;
            continue;
        }
        if (!ok) {
            error = cursor.error();
            cause = cursor.cause();
            return Outcome::Refused;
        }
        read.line = i + 1;
        letter = read;
        from = cursor.end();
        return Outcome::Read;
    }
    from = lines.size();
    return Outcome::NoLetter;
}

// Why no line opens a letter, with the line that stands where the letter should begin; wholeCause:
// what
// the whole text looks like, or empty.
QString noLetterError(const LineIndex &lines, int greeting, const QString &wholeCause)
{
    auto lineAt = [&lines](int index) {
        int depth = 0;
        QString cleaned;
        const QStringView text = readable(lines.at(index), cleaned);
        const QStringView content = unquoted(text, INT_MAX, depth);
        return makeLine(index + 1, content, text.size() - content.size());
    };
    int first = greeting < 0 ? 0 : greeting + 1;
    Line found;
    for (; first < lines.size() && found.simple.isEmpty(); ++first)
        found = lineAt(first);
    const QString what = found.simple.isEmpty()
        ? QStringLiteral("found the end of the text")
        : QStringLiteral("found %1 at line %2").arg(quoted(shortened(found.simple))).arg(found.number);
    // The opening a mail program wrapped, or one that differs where the eye cannot tell.
    const QString cause = !wholeCause.isEmpty() ? wholeCause
        : first < lines.size()                  ? wrapCause(found, lineAt(first))
                                                : QString();
    if (greeting >= 0)
        return withCause(QStringLiteral("line %1: expected %2 after it, %3")
                             .arg(greeting + 1)
                             .arg(quoted(FullOpening), what),
            cause.isEmpty() ? characterCause(found.simple, FullOpening) : cause);
    if (found.simple.isEmpty())
        return QStringLiteral("no line opens a letter: expected %1, %2 or %3; the text is empty")
            .arg(quoted(FullOpening), quoted(TableOpening),
                quoted(SingleOpening + QStringLiteral("\u2026") + SingleOpeningEnd));
    return withCause(QStringLiteral("no line opens a letter: expected %1, %2 or %3, %4")
                         .arg(quoted(FullOpening), quoted(TableOpening),
                             quoted(SingleOpening + QStringLiteral("\u2026") + SingleOpeningEnd), what),
        cause);
}

bool tooLarge(const QByteArray &bytes, QString &errorText)
{
    if (std::size_t(bytes.size()) <= platform::MaxReadFileBytes)
        return false;
    errorText = QStringLiteral("the text is larger than %1 bytes").arg(platform::MaxReadFileBytes);
    return true;
}

} // namespace

const LetterReader::Item &LetterReader::Letter::item(IdentificationItem which) const
{
    return ofItem(which, hardwareKey, diskId, macAddressCode);
}

LetterReader::Item &LetterReader::Letter::item(IdentificationItem which)
{
    return ofItem(which, hardwareKey, diskId, macAddressCode);
}

bool LetterReader::Read(const QByteArray &bytes, Letter &letter, QString &errorText)
{
    letter = Letter();
    errorText.clear();
    if (tooLarge(bytes, errorText))
        return false;
    const QString text = Decode(bytes);
    const LineIndex lines(text);
    int from = 0;
    int greeting = -1;
    QString cause;
    Letter read;
    switch (nextLetter(lines, from, read, errorText, cause, greeting)) {
    case Outcome::Read:
        letter = std::move(read);
        return true;
    case Outcome::Refused: {
        const QString whole = textCause(lines);
        errorText = withCause(errorText, whole.isEmpty() ? cause : whole);
        return false;
    }
    case Outcome::NoLetter:
        break;
    }
    errorText = noLetterError(lines, greeting, textCause(lines));
    return false;
}

bool LetterReader::ReadAll(const QByteArray &bytes, Reading &reading, QString &errorText)
{
    reading = Reading();
    errorText.clear();
    if (tooLarge(bytes, errorText))
        return false;
    const QString text = Decode(bytes);
    const LineIndex lines(text);
    int from = 0;
    int greeting = -1;
    QString firstRefusal;
    QString wholeCause;
    bool wholeCauseKnown = false;
    for (;;) {
        Letter letter;
        QString error;
        QString cause;
        const Outcome outcome = nextLetter(lines, from, letter, error, cause, greeting);
        if (outcome == Outcome::NoLetter)
            break;
        if (outcome == Outcome::Read) {
            reading.letters << letter;
            continue;
        }
        if (!wholeCauseKnown) {
            wholeCause = textCause(lines);
            wholeCauseKnown = true;
        }
        reading.refused << withCause(error, wholeCause.isEmpty() ? cause : wholeCause);
    }
    if (!reading.letters.isEmpty())
        return true;
    errorText = !reading.refused.isEmpty() ? reading.refused.first()
                                           : noLetterError(lines, greeting, textCause(lines));
    reading = Reading();
    return false;
}

QString LetterReader::Decode(const QByteArray &bytes)
{
    auto decode = [&bytes](const char *codecName, int skip) {
        QTextCodec *codec = QTextCodec::codecForName(codecName);
        return codec->toUnicode(bytes.constData() + skip, bytes.size() - skip);
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE"))
        return decode("UTF-16LE", 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decode("UTF-16BE", 2);

    QTextCodec *utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    // As Save writes it: the 8-bit code page. A UTF-8 locale cannot have written invalid UTF-8, so
    // the letter came from a Windows machine, most likely in its Western code page. That page is
    // ISO-8859-1 with letters where Latin-1 has C1 controls, which no letter holds, so it reads
    // a Latin-1 locale's letters as well.
    QTextCodec *codec = QTextCodec::codecForLocale();
    if (!codec || codec->mibEnum() == 106 || codec->mibEnum() == 4)
        codec = QTextCodec::codecForName("windows-1252");
    if (!codec)
        return QString::fromLatin1(bytes);
    return codec->toUnicode(bytes);
}

QString LetterReader::FormText(Form form)
{
    switch (form) {
    case Form::Full:
        return QStringLiteral("the full letter");
    case Form::Table:
        return QStringLiteral("the short letter's table");
    default:
        return QStringLiteral("the short letter's single code");
    }
}

QString LetterReader::Simplified(const QString &text)
{
    // Most texts are so already (a letter's product lines, by the million): those are shared.
    bool blankBefore = true; // a blank here would begin the text or follow another
    bool simple = !text.isEmpty();
    for (const QChar c : text) {
        const bool blank = c == Blank;
        if ((blank && blankBefore) || (!blank && isBlank(c)) || isInvisible(c) || isApostrophe(c)) {
            simple = false;
            break;
        }
        blankBefore = blank;
    }
    if (simple && !blankBefore)
        return text;
    QString result;
    result.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (isBlank(c)) {
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (isInvisible(c))
            continue;
        if (pendingBlank)
            result += Blank;
        pendingBlank = false;
        result += isApostrophe(c) ? QLatin1Char('\'') : c;
    }
    return result;
}

QString LetterReader::VersionWithoutBuild(const QString &version)
{
    const QString simple = Simplified(version);
    const int open = simple.lastIndexOf(QStringLiteral(" ("));
    if (open > 0 && simple.endsWith(QLatin1Char(')')))
        return simple.left(open);
    return simple;
}

InstalledProduct LetterReader::SplitProductLine(const QString &line)
{
    return LetterProducts::Split(Simplified(line));
}
