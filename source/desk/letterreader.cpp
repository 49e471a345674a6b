#include "desk/letterreader.h"

#include "core/identificationitem.h"
#include "core/letterlayout.h"
#include "core/lettertext.h"
#include "platform/platform.h"

#include <QTextCodec>

#include <climits>

// Every line is matched in its simplified form, so a letter reads the same whether its blanks were
// kept, collapsed or turned into no-break spaces. Only the code rows look at the blanks themselves:
// a saved letter separates its two code columns by at least seven blanks, which keeps a code with
// a blank inside ("No hardware key") whole; where the blanks were collapsed, the codes are told
// apart by the texts that stand in for a code, the only ones that hold blanks.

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
};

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

Line makeLine(int number, QStringView content)
{
    Line line;
    line.number = number;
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

// The row's long and short code from what follows the label and its blanks.
void splitCodes(const QString &rest, QString &longCode, QString &shortCode)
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
        shortCode = LetterReader::Simplified(rest.mid(runEnd));
        return;
    }
    // Collapsed: the long code is one word or a stand-in text.
    int end = standInLength(rest);
    if (end < 0) {
        end = rest.indexOf(Blank);
        if (end < 0)
            end = rest.size();
    }
    longCode = LetterReader::Simplified(rest.left(end));
    shortCode = LetterReader::Simplified(rest.mid(end));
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
    splitCodes(raw.mid(at), item.longCode, item.shortCode);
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

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Walks the letter's lines after its opening line, skipping empty ones.
class Cursor
{
public:
    Cursor(const LineIndex &lines, int next, int depth)
        : m_lines(lines)
        , m_next(next)
        , m_depth(depth)
    { }

    // Moves to the next line that is not empty; at the end of the text false, with the error that
    // expected was not found.
    bool advance(const QString &expected)
    {
        while (m_next < m_lines.size()) {
            int depth = 0;
            const QStringView content = unquoted(m_lines.at(m_next), m_depth, depth);
            ++m_next;
            m_current = makeLine(m_next, content);
            if (!m_current.simple.isEmpty())
                return true;
        }
        m_error
            = QStringLiteral("the text ends after line %1; expected %2").arg(m_lines.size()).arg(expected);
        return false;
    }

    // Moves to the next line; false with the error when there is none or accept refuses it.
    template <typename Accept> bool expect(const QString &expected, Accept accept)
    {
        if (!advance(expected))
            return false;
        if (!accept(m_current)) {
            fail(expected);
            return false;
        }
        return true;
    }

    // A line of the letter's label and its value; the message names the label as the letter has it.
    bool expectValue(const char *label, QString &value)
    {
        const QString simple = simplified(label);
        return expect(quoted(QLatin1String(label) + QChar(0x2026)),
            [&](const Line &line) { return labelValue(line.simple, simple, value); });
    }

    bool expectExactly(const QString &text, const QString &expected)
    {
        return expect(quoted(expected), [&](const Line &line) { return line.simple == text; });
    }

    void fail(const QString &expected)
    {
        QString found = m_current.simple;
        if (found.size() > 60)
            found = found.left(found.at(59).isHighSurrogate() ? 59 : 60) + QChar(0x2026);
        m_error = QStringLiteral("line %1: expected %2, found %3")
                      .arg(m_current.number)
                      .arg(expected, quoted(found));
    }

    const Line &current() const { return m_current; }
    QString error() const { return m_error; }
    // The lines after the current one, and their characters.
    int linesLeft() const { return m_lines.size() - m_next; }
    int charactersLeft() const
    {
        return m_next < m_lines.size() ? int(m_lines.text().size() - m_lines.start(m_next)) : 0;
    }

private:
    const LineIndex &m_lines;
    int m_next;
    int m_depth;
    Line m_current;
    QString m_error;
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

bool readFull(Cursor &cursor, LetterReader::Letter &letter)
{
    if (!cursor.expectValue(LetterLayout::HostNameLabel, letter.hostName)
        || !cursor.expectValue(LetterLayout::MacAddressLabel, letter.macAddress))
        return false;
    const QString ipv4Label = simplified(LetterLayout::Ipv4Label);
    if (!cursor.expect(quoted(QLatin1String(LetterLayout::Ipv4Label) + QChar(0x2026)) + QStringLiteral(" or ")
                + quoted(UnknownAddresses),
            [&](const Line &line) {
                return line.simple == UnknownAddresses || labelValue(line.simple, ipv4Label, letter.ipv4);
            }))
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
    for (const auto &row : rows) {
        if (!cursor.expect(quoted(rowText(*row.first)),
                [&](const Line &line) { return readRow(line, *row.first, true, *row.second); }))
            return false;
    }

    QString applicationName;
    if (!cursor.expectValue(LetterLayout::OsNameLabel, letter.osName)
        || !cursor.expectValue(LetterLayout::OsVersionLabel, letter.osVersion)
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
        const QString &line = cursor.current().simple;
        if (line == Closing) {
            letter.products.squeeze();
            return true;
        }
        if (line == ProductsError && letter.products.isEmpty() && !letter.productsError) {
            letter.productsError = true;
            continue;
        }
        if (letter.productsError) {
            cursor.fail(quoted(Closing));
            return false;
        }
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
    int nextRow = 0;
    while (nextRow < 3) {
        if (!cursor.advance(firstRow)) {
            if (nextRow == 0)
                return false;
            break;
        }
        int matched = -1;
        for (int i = nextRow; i < 3 && matched < 0; ++i) {
            if (readRow(cursor.current(), *rows[i].first, false, *rows[i].second))
                matched = i;
        }
        if (matched < 0) {
            if (nextRow == 0) {
                cursor.fail(firstRow);
                return false;
            }
            break; // the letter ended; what follows is the sender's
        }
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
    item->singleCode = cursor.current().simple;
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
    if (std::size_t(bytes.size()) > platform::MaxReadFileBytes) {
        errorText = QStringLiteral("the text is larger than %1 bytes").arg(platform::MaxReadFileBytes);
        return false;
    }
    const QString text = Decode(bytes);
    const LineIndex lines(text);

    // The letter begins at its first line that opens one of its forms, quoted as deep as that line.
    int greeting = -1;
    for (int i = 0; i < lines.size(); ++i) {
        int depth = 0;
        const QStringView content = unquoted(lines.at(i), INT_MAX, depth);
        const QString simple = Simplified(content.toString());
        if (simple.isEmpty())
            continue;
        Letter read;
        Cursor cursor(lines, i + 1, depth);
        bool ok = false;
        if (simple == FullOpening) {
            read.form = Form::Full;
            ok = readFull(cursor, read);
        } else if (simple == TableOpening) {
            read.form = Form::Table;
            ok = readTable(cursor, read);
        } else if (simple.startsWith(SingleOpening) && simple.endsWith(SingleOpeningEnd)) {
            const QString selector = simple.mid(
                SingleOpening.size(), simple.size() - SingleOpening.size() - SingleOpeningEnd.size());
            if (!IdentificationItemInfo::bySelectorText(selector)) {
                QStringList selectors;
                for (const IdentificationItemInfo &info : IdentificationItemInfo::all())
                    selectors << QLatin1String(info.selectorText);
                errorText
                    = QStringLiteral("line %1: expected %2")
                          .arg(i + 1)
                          .arg(quoted(SingleOpening + selectors.first() + SingleOpeningEnd)
                              + QStringLiteral(", selector ") + selectors.mid(0, 2).join(QStringLiteral(", "))
                              + QStringLiteral(" or ") + selectors.last());
                return false;
            }
            read.form = Form::SingleCode;
            ok = readSingle(cursor, selector, read);
        } else if (simple == ConfigurationError) {
            errorText
                = QStringLiteral("line %1: the letter holds no codes, only the configuration error text")
                      .arg(i + 1);
            return false;
        } else {
            if (simple == Greeting && greeting < 0)
                greeting = i;
            continue;
        }
        if (!ok) {
            errorText = cursor.error();
            return false;
        }
        letter = std::move(read);
        return true;
    }
    if (greeting >= 0) {
        errorText
            = QStringLiteral("line %1: expected %2 after it").arg(greeting + 1).arg(quoted(FullOpening));
        return false;
    }
    errorText = QStringLiteral("no line opens a letter: expected %1, %2 or %3")
                    .arg(quoted(FullOpening), quoted(TableOpening),
                        quoted(SingleOpening + QStringLiteral("\u2026") + SingleOpeningEnd));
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

QString LetterReader::Simplified(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (isBlank(c)) {
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (pendingBlank)
            result += Blank;
        pendingBlank = false;
        result += c;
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
