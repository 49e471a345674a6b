// Letter reader. Any bytes: a reading holds only simplified one-line texts, a refusal says why and
// leaves nothing behind, and the same text quoted one level deeper with CR LF line ends reads the
// same. Letters composed from random facts of well-formed codes and one-line values, then saved,
// quoted, reflowed, given no-break spaces or stored as UTF-16, read back to those facts. Links no
// widget.
#include "core/lettersaver.h"
#include "core/reportcomposer.h"
#include "core/reportfacts.h"
#include "desk/letterreader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

// Aborting is how a broken rule reaches libFuzzer: it treats the abort as a crash and keeps the
// input that led to it. Callers rely on this not returning.
[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s\n%s\n", what, qUtf8Printable(detail));
    std::abort();
}

// --- What a reading may hold ------------------------------------------------------------------

// A character a terminal could act on: a control, a separator, a lone surrogate.
bool unsafe(const QString &text)
{
    // A high surrogate followed by a low one is a single valid character, so both halves are
    // stepped over together. Any surrogate that gets as far as the test below is therefore
    // unpaired, including a high one at the very end of the text.
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || QChar::isSurrogate(c))
            return true;
    }
    return false;
}

// Simplifying must be idempotent for what the reader hands out: a text that Simplified would still
// change was stored without being simplified. The field name only serves the failure message.
void checkText(const QString &text, const char *field)
{
    if (unsafe(text))
        fail("a text of the reading holds a control",
            QString::fromLatin1(field) + QStringLiteral(": ") + text);
    if (LetterReader::Simplified(text) != text || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')))
        fail("a text of the reading is not simplified",
            QString::fromLatin1(field) + QStringLiteral(": ") + text);
}

void checkItem(const LetterReader::Item &item, const char *field)
{
    for (const QString *text :
        {&item.selector, &item.longCode, &item.shortCode, &item.singleCode, &item.note})
        checkText(*text, field);
    // A code is one word or a stand-in text: what follows it is the note.
    if (!item.note.isEmpty() && !item.listed)
        fail("a note of an item the letter does not list", QString::fromLatin1(field));
    if (!item.listed && (item.longShown || item.shortShown || !item.singleCode.isEmpty()))
        fail("codes of an item the letter does not list", QString::fromLatin1(field));
    if ((!item.longShown && !item.longCode.isEmpty()) || (!item.shortShown && !item.shortCode.isEmpty()))
        fail("a code that is not shown has a text", QString::fromLatin1(field));
}

QStringList fieldsOf(const LetterReader::Letter &letter)
{
    QStringList fields;
    fields << QString::number(int(letter.form));
    for (const LetterReader::Item *item : {&letter.hardwareKey, &letter.diskId, &letter.macAddressCode})
        fields << QString::number(item->listed) << item->selector << QString::number(item->longShown)
               << item->longCode << QString::number(item->shortShown) << item->shortCode << item->singleCode
               << item->note;
    fields << letter.hostName << letter.macAddress << QString::number(letter.addressesKnown) << letter.ipv4
           << letter.ipv6 << letter.osName << letter.osVersion << letter.architecture
           << letter.applicationVersion << QString::number(letter.productsError) << letter.products.lines();
    return fields;
}

// The text's lines as the reader splits them.
QStringList splitLines(const QString &text)
{
    // CR LF stands first among the alternatives so that it counts as one break; otherwise it would
    // split into a CR and a LF with an empty line between them.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A break at the end of the text ends the last line and does not start another: "a\nb\n" gives
    // two lines, not three. Without this, anyBytes would quote a line that was not there.
    if (!text.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList readAndCheck(const QByteArray &bytes)
{
    LetterReader::Letter letter;
    letter.hostName = QStringLiteral("left over");
    QString error;
    if (!LetterReader::Read(bytes, letter, error)) {
        if (error.isEmpty())
            fail("refused without a reason", QString::fromUtf8(bytes.left(200)));
        if (unsafe(error))
            fail("the reason holds a control", error);
        if (fieldsOf(letter) != fieldsOf(LetterReader::Letter()))
            fail("a refusal left a reading behind", error);
        return {QStringLiteral("refused: ") + error};
    }
    for (const QString *text : {&letter.hostName, &letter.macAddress, &letter.ipv4, &letter.ipv6,
             &letter.osName, &letter.osVersion, &letter.architecture, &letter.applicationVersion})
        checkText(*text, "machine");
    const QStringList productLines = letter.products.lines();
    for (const QString &line : productLines)
        checkText(line, "product");
    checkItem(letter.hardwareKey, "hardware key");
    checkItem(letter.diskId, "disk ID");
    checkItem(letter.macAddressCode, "MAC address");
    // Each line is its name and its version, split where the version begins.
    for (int i = 0; i < letter.products.size(); ++i) {
        const InstalledProduct product = letter.products.at(i);
        const QString joined = product.version.isEmpty() ? product.name
            : product.name.isEmpty()                     ? product.version
                                                         : product.name + QLatin1Char(' ') + product.version;
        if (joined != productLines.at(i))
            fail("a product line is not its name and version", productLines.at(i));
    }
    return fieldsOf(letter);
}

void anyBytes(const QByteArray &bytes)
{
    const QStringList reading = readAndCheck(bytes);
    // One level of quoting more and CR LF line ends change nothing, refusals included.
    const QString text = LetterReader::Decode(bytes);
    if (QString::fromUtf8(text.toUtf8()) != text)
        return; // lone surrogates: not the same text in UTF-8
    QStringList lines = splitLines(text);
    for (QString &line : lines)
        line.prepend(QStringLiteral("> "));
    // The quoted copy goes in as UTF-8 whatever encoding the original bytes had, so this also
    // demands that the encoding has no influence on the reading or on the wording of a refusal.
    const QStringList quoted = readAndCheck(lines.join(QStringLiteral("\r\n")).toUtf8());
    if (quoted != reading)
        fail("quoting changed the reading",
            reading.join(QLatin1Char('|')) + QStringLiteral("\n") + quoted.join(QLatin1Char('|')));
}

// --- Composed letters -------------------------------------------------------------------------

// A one-line value: words of letters, digits, punctuation and a few characters beyond ASCII, with
// blanks of any run length between them.
QString fuzzValue(FuzzedDataProvider &input, bool nonEmpty = false)
{
    // The ">" is there so that a value can contain, or begin with, what looks like a quote marker.
    // The size of the array includes the closing null, which is why the highest index drawn below
    // is the size less two.
    static const char16_t letters[] = u"AZaz09.-:/_()%é€Üß\u03A9\u4E2D>";
    QString text;
    const int length = input.ConsumeIntegralInRange<int>(nonEmpty ? 1 : 0, 24);
    for (int i = 0; i < length; ++i) {
        if (input.ConsumeIntegralInRange<int>(0, 4) == 0)
            text += QString(input.ConsumeIntegralInRange<int>(1, 9), QLatin1Char(' '));
        else
            text += QChar(letters[input.ConsumeIntegralInRange<size_t>(0, std::size(letters) - 2)]);
    }
    // Drawing at least one piece is not enough, since the pieces may all be blanks. Once the input
    // is used up, each draw gives its minimum: one piece, one blank, and this line turns it into "
    // x".
    if (nonEmpty && LetterReader::Simplified(text).isEmpty())
        text += QLatin1Char('x');
    return text;
}

// Half of the draws give well-formed codes, the rest the texts that stand in for a code. Both
// codes are empty or neither is, which composedLetter relies on when it lets full letters have
// their blanks collapsed.
LockingCodeFacts fuzzItem(FuzzedDataProvider &input, const QString &selector)
{
    static const char codeAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    switch (input.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        return {QString(), QString(), QString(), false}; // the selection failed
    case 1:
        return {selector, QStringLiteral("No hardware key "), QStringLiteral("No hardware key"), false};
    case 2:
        // The two error numbers are drawn separately, so a reader that swapped the columns would
        // be noticed.
        return {selector, QStringLiteral("Invalid: error %1").arg(input.ConsumeIntegral<uint32_t>()),
            QStringLiteral("Invalid: error %1").arg(input.ConsumeIntegral<uint32_t>()), true};
    default: {
        QString longCode;
        const int length = input.ConsumeIntegralInRange<int>(1, 16);
        for (int i = 0; i < length; ++i)
            longCode += QLatin1Char(codeAlphabet[input.ConsumeIntegralInRange<int>(0, 31)]);
        return {selector, longCode, QString::number(input.ConsumeIntegral<uint32_t>(), 16).toUpper(), true};
    }
    }
}

ReportFacts fuzzFacts(FuzzedDataProvider &input)
{
    ReportFacts facts;
    ReportSettings &settings = facts.settings;
    settings.fullMode = input.ConsumeBool();
    settings.longLockingCodes = input.ConsumeBool();
    settings.shortLockingCodes = input.ConsumeBool();
    settings.diskId = input.ConsumeBool();
    settings.macAddress = input.ConsumeBool();
    settings.idKey = input.ConsumeBool();
    facts.scope = ReportFacts::Scope::Machine;
    facts.hardwareKey = fuzzItem(input, QStringLiteral("80"));
    facts.diskId = fuzzItem(input, QStringLiteral("4"));
    facts.macAddressCode = fuzzItem(input, QStringLiteral("10"));
    facts.hostName = fuzzValue(input);
    facts.macAddress = fuzzValue(input);
    facts.addressesKnown = input.ConsumeBool();
    // Unknown addresses stay empty because expectedFields copies them as they are, and a letter
    // without addresses has none to read back.
    if (facts.addressesKnown) {
        facts.ipv4 = fuzzValue(input);
        facts.ipv6 = fuzzValue(input);
    }
    facts.osName = fuzzValue(input);
    facts.osVersion = fuzzValue(input);
    facts.architecture = fuzzValue(input);
    facts.applicationVersion = fuzzValue(input);
    facts.productsError = input.ConsumeBool();
    // A letter reports a products error in place of the list, so products given along with the
    // error could not be read back.
    const int products = facts.productsError ? 0 : input.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < products; ++i) {
        // The name must not be empty: with an empty version as well, the product's line would
        // simplify to nothing.
        const QString name = fuzzValue(input, true);
        facts.products.append({name, fuzzValue(input)});
    }
    // Has to come before the facts are used: the letter and the expected fields are both made from
    // the normalised facts, so they agree on the values and on the order of the products.
    facts.Normalise();
    return facts;
}

// The short letter's single code is one the reader must find: a selected item whose code is empty
// leaves an empty line.
bool readable(const ReportFacts &facts)
{
    const ReportSettings &s = facts.settings;
    const int items = int(s.diskId) + int(s.macAddress) + int(s.idKey);
    if (s.fullMode)
        return true;
    // With no item or no kind of code selected, the letter is a configuration error message and
    // holds no codes to compare.
    if (items == 0 || (!s.longLockingCodes && !s.shortLockingCodes))
        return false;
    if (items == 1 && !(s.longLockingCodes && s.shortLockingCodes)) {
        const LockingCodeFacts &item = s.idKey ? facts.hardwareKey
            : s.diskId                         ? facts.diskId
                                               : facts.macAddressCode;
        return !(s.shortLockingCodes ? item.shortCode : item.longCode).isEmpty();
    }
    return true;
}

QStringList expectedFields(const ReportFacts &facts)
{
    const ReportSettings &s = facts.settings;
    auto simple = [](const QString &text) { return LetterReader::Simplified(text); };
    const int items = int(s.diskId) + int(s.macAddress) + int(s.idKey);
    const bool single = !s.fullMode && items == 1 && !(s.longLockingCodes && s.shortLockingCodes);
    QStringList fields;
    fields << QString::number(s.fullMode ? 0 : single ? 2 : 1);
    const std::pair<const LockingCodeFacts *, bool> items3[]
        = {{&facts.hardwareKey, s.idKey}, {&facts.diskId, s.diskId}, {&facts.macAddressCode, s.macAddress}};
    const QString fixedSelectors[] = {QStringLiteral("80"), QStringLiteral("4"), QStringLiteral("10")};
    for (int i = 0; i < 3; ++i) {
        const LockingCodeFacts &codes = *items3[i].first;
        const bool listed = s.fullMode || items3[i].second;
        const bool longShown = listed && !single && (s.fullMode || s.longLockingCodes);
        const bool shortShown = listed && !single && (s.fullMode || s.shortLockingCodes);
        // The short forms print the fixed selector whatever the selection gave.
        const QString selector = !listed ? QString() : s.fullMode ? codes.selector : fixedSelectors[i];
        fields << QString::number(listed) << selector << QString::number(longShown)
               << (longShown ? simple(codes.longCode) : QString()) << QString::number(shortShown)
               << (shortShown ? simple(codes.shortCode) : QString())
               << (listed && single ? simple(s.shortLockingCodes ? codes.shortCode : codes.longCode)
                                    : QString())
               << QString();
    }
    const bool full = s.fullMode;
    auto value = [&](const QString &text) { return full ? simple(text) : QString(); };
    QStringList products;
    if (full) {
        for (const InstalledProduct &product : facts.products)
            products << simple(product.name + QLatin1Char(' ') + product.version);
    }
    fields << value(facts.hostName) << value(facts.macAddress)
           << QString::number(full && facts.addressesKnown) << value(facts.ipv4) << value(facts.ipv6)
           << value(facts.osName) << value(facts.osVersion) << value(facts.architecture)
           << value(facts.applicationVersion) << QString::number(full && facts.productsError) << products;
    return fields;
}

QString eachLine(const QString &text, const std::function<QString(const QString &)> &edit)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = edit(line);
    return lines.join(QLatin1Char('\n'));
}

// collapse: whether runs of blanks may be collapsed. Not where a short table shows an empty code
// beside "N/A": one blank between them cannot say which column was empty.
QByteArray mangled(FuzzedDataProvider &input, QString text, bool collapse)
{
    // The draw comes first in the condition, so it uses up input whether or not collapsing is
    // allowed and the later choices do not depend on that.
    if (input.ConsumeBool() && collapse) {
        text.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
        text.replace(QRegularExpression(QStringLiteral(" +\n")), QStringLiteral("\n"));
    }
    if (input.ConsumeBool()) {
        // The text changes while it is scanned, so a blank after a freshly placed no-break space
        // is left alone. Four blanks become blank, no-break, blank, no-break, and no two plain
        // blanks remain side by side.
        for (int i = 1; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char(' ') && text.at(i - 1) == QLatin1Char(' '))
                text[i] = QChar(0xA0);
        }
    }
    const int depth = input.ConsumeIntegralInRange<int>(0, 3);
    if (depth > 0) {
        // Two ways of nesting quotes: at depth 2 the markers are ">> " and "> > ". They go in
        // while line ends are still single line feeds, because eachLine splits on those only.
        const QString marker = input.ConsumeBool() ? QString(depth, QLatin1Char('>')) + QLatin1Char(' ')
                                                   : QStringLiteral("> ").repeated(depth);
        text = eachLine(text, [&marker](const QString &line) { return marker + line; });
    }
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
        QTextCodec *cp1252 = QTextCodec::codecForName("windows-1252");
        // Some letters of fuzzValue, such as the Greek and the Chinese one, have no place in the
        // code page; such a text is stored as UTF-8 instead.
        if (cp1252 && cp1252->canEncode(text)) {
            // Code-page bytes that are also valid UTF-8 ("ß€" is DF 80) are read as UTF-8, as any
            // reader must take them: such a letter cannot tell which it is.
            const QByteArray bytes = LetterSaver::Encode(text, cp1252);
            QTextCodec::ConverterState state;
            QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
            // Both counts matter: a byte that cannot occur in UTF-8 is invalid, whereas a lead
            // byte at the very end, such as E9 for "é", is only left waiting for the rest of its
            // sequence.
            if (state.invalidChars > 0 || state.remainingChars > 0)
                return bytes;
        }
        return text.toUtf8();
    }
    case 1: {
        QTextCodec *utf16 = QTextCodec::codecForName("UTF-16LE");
        // IgnoreHeader keeps the codec from writing a byte order mark of its own, since FF FE is
        // put in front by hand below.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString crlf = QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return QByteArray("\xFF\xFE") + utf16->fromUnicode(crlf.constData(), crlf.size(), &state);
    }
    case 2:
        return QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8();
    default:
        return text.toUtf8();
    }
}

void composedLetter(FuzzedDataProvider &input)
{
    const ReportFacts facts = fuzzFacts(input);
    if (!readable(facts))
        return;
    const QString letter = ComposeText(facts);
    const ReportSettings &s = facts.settings;
    bool emptyCode = false;
    const std::pair<const LockingCodeFacts *, bool> items[]
        = {{&facts.hardwareKey, s.idKey}, {&facts.diskId, s.diskId}, {&facts.macAddressCode, s.macAddress}};
    for (const auto &item : items)
        emptyCode = emptyCode
            || (item.second && (item.first->longCode.isEmpty() || item.first->shortCode.isEmpty()));
    const QByteArray bytes = mangled(input, letter, s.fullMode || !emptyCode);
    QStringList reading = readAndCheck(bytes);
    QStringList expected = expectedFields(facts);
    // A letter whose every line fits 76 columns may be one that a mail program wrapped there: a long
    // product line may then be read joined with the next, as the rest of it. Its other facts still
    // read back.
    int widest = 0;
    for (const QString &line : letter.split(QLatin1Char('\n')))
        widest = qMax(widest, int(LetterReader::Simplified(line).size()));
    if (widest <= 76 && s.fullMode && !facts.products.isEmpty()) {
        const int fixedFields = int(expected.size() - facts.products.size());
        expected = expected.mid(0, fixedFields);
        if (reading.size() >= fixedFields)
            reading = reading.mid(0, fixedFields);
    }
    if (reading != expected)
        fail("a composed letter read back differently",
            letter + QStringLiteral("\n--- read:\n") + reading.join(QLatin1Char('|'))
                + QStringLiteral("\n--- expected:\n") + expected.join(QLatin1Char('|')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses: any bytes, or a letter composed from facts.
    if (data[0] & 1) {
        FuzzedDataProvider input(data + 1, size - 1);
        composedLetter(input);
    } else {
        anyBytes(QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)));
    }
    return 0;
}
