#include "desk/readreport.h"

#include "core/identificationitem.h"
#include "core/letterlayout.h"
#include "core/reportfacts.h"
#include "desk/jsontext.h"
#include "desk/lettercomparison.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace ReadReport {

namespace {

using Letter = LetterReader::Letter;
using Item = LetterReader::Item;

QString row(const QString &label, const QString &value)
{
    return QStringLiteral("    %1%2").arg(label, -22).arg(value);
}

QString longText(const Item &item)
{
    return item.longShown ? item.longCode : QString();
}

QString shortText(const Item &item)
{
    return item.shortShown ? item.shortCode : QString();
}

// A column the letter leaves empty (an item it could not select) shows as "(empty)".
QString codeText(bool shown, const QString &code)
{
    if (!shown)
        return QLatin1String(LetterLayout::NotShown);
    return code.isEmpty() ? QStringLiteral("(empty)") : code;
}

QString codesText(const Item &item)
{
    if (!item.singleCode.isEmpty())
        return item.singleCode;
    return QStringLiteral("%1 / %2").arg(
        codeText(item.longShown, item.longCode), codeText(item.shortShown, item.shortCode));
}

// "Disk ID ()": the item as the letter's row names it, with the letter's selector.
QString itemLabel(const IdentificationItemInfo &info, const Item &item)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(info.label), item.selector);
}

QJsonValue itemJson(const Item &item)
{
    if (!item.listed)
        return QJsonValue();
    return QJsonObject {
        {QStringLiteral("selector"), item.selector},
        {QStringLiteral("longCode"), textOrNull(longText(item))},
        {QStringLiteral("shortCode"), textOrNull(shortText(item))},
        {QStringLiteral("code"), textOrNull(item.singleCode)},
    };
}

QString productsErrorText()
{
    return ReportFacts::ProductsErrorLine().mid(1);
}

// The letter's object with its products array empty, where a full letter has one.
QJsonObject withoutProducts(const LetterFinder::Found &found)
{
    const Letter &letter = found.letter;
    QJsonObject identification;
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all())
        identification.insert(QLatin1String(info.jsonKey), itemJson(letter.item(info.item)));
    QJsonObject object {
        {QStringLiteral("source"), found.source.json()},
        {QStringLiteral("form"), LetterComparison::formWord(letter.form)},
        {QStringLiteral("identification"), identification},
    };
    if (letter.form != LetterReader::Form::Full)
        return object;
    object.insert(QStringLiteral("hostName"), letter.hostName);
    object.insert(QStringLiteral("macAddress"), letter.macAddress);
    object.insert(QStringLiteral("ipv4"), letter.addressesKnown ? QJsonValue(letter.ipv4) : QJsonValue());
    object.insert(QStringLiteral("ipv6"), letter.addressesKnown ? QJsonValue(letter.ipv6) : QJsonValue());
    object.insert(QStringLiteral("operatingSystem"),
        QJsonObject {{QStringLiteral("name"), letter.osName}, {QStringLiteral("version"), letter.osVersion},
            {QStringLiteral("architecture"), letter.architecture}});
    object.insert(
        QStringLiteral("application"), QJsonObject {{QStringLiteral("version"), letter.applicationVersion}});
    object.insert(QStringLiteral("products"), QJsonArray());
    object.insert(QStringLiteral("productsError"),
        letter.productsError ? QJsonValue(productsErrorText()) : QJsonValue());
    return object;
}

// text indented by depth more levels of four blanks, its last line feed dropped.
QByteArray indented(QByteArray text, int depth)
{
    const QByteArray blanks(4 * depth, ' ');
    if (text.endsWith('\n'))
        text.chop(1);
    text.replace('\n', "\n" + blanks);
    return blanks + text;
}

} // namespace

bool Text(const LetterFinder::Found &found, int number, const std::function<bool(const QString &)> &write)
{
    const LetterSource &source = found.source;
    const Letter &letter = found.letter;
    QStringList lines;
    lines << QStringLiteral("Letter %1: %2").arg(number).arg(source.place());
    if (source.isMail()) {
        lines << row(QStringLiteral("message ID:"), source.messageId);
        lines << row(QStringLiteral("from:"), source.from);
        lines << row(QStringLiteral("date:"), source.date);
        lines << row(QStringLiteral("subject:"), source.subject);
        lines << row(QStringLiteral("part:"), source.part);
    }
    lines << row(QStringLiteral("form:"), LetterReader::FormText(letter.form));
    if (letter.form == LetterReader::Form::Full) {
        lines << row(QStringLiteral("host name:"), letter.hostName);
        lines << row(QStringLiteral("MAC address:"), letter.macAddress);
        if (letter.addressesKnown) {
            lines << row(QStringLiteral("IPv4 address:"), letter.ipv4);
            lines << row(QStringLiteral("IPv6 address:"), letter.ipv6);
        } else {
            lines << row(QStringLiteral("IP addresses:"), QStringLiteral("unknown"));
        }
    }
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all()) {
        const Item &item = letter.item(info.item);
        if (item.listed)
            lines << row(itemLabel(info, item) + QLatin1Char(':'), codesText(item));
    }
    if (letter.form == LetterReader::Form::Full) {
        lines << row(QStringLiteral("operating system:"),
            QStringLiteral("%1, %2, %3").arg(letter.osName, letter.osVersion, letter.architecture));
        lines << row(QStringLiteral("application:"), letter.applicationVersion);
        if (letter.productsError)
            lines << row(QStringLiteral("products:"), productsErrorText());
        else
            lines << row(QStringLiteral("products:"), QString::number(letter.products.size()));
    }
    // The products a bounded piece at a time: a letter may list millions.
    QString piece = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    for (int i = 0; i < letter.products.size(); ++i) {
        piece += QLatin1String("        ");
        piece += letter.products.line(i);
        piece += QLatin1Char('\n');
        if (piece.size() >= (1 << 15)) {
            if (!write(piece))
                return false;
            piece.clear();
        }
    }
    return write(piece + QLatin1Char('\n'));
}

QString SkippedText(const LetterFinder::Skipped &skipped)
{
    const LetterSource &source = skipped.source;
    const QString where = source.isMail() && !source.part.isEmpty()
        ? QStringLiteral("%1, %2").arg(source.place(), source.part)
        : source.place();
    return QStringLiteral("No letter: %1: %2.\n").arg(where, skipped.reason);
}

QString SummaryText(int letters, int skipped)
{
    const QString found
        = letters == 1 ? QStringLiteral("1 letter found") : QStringLiteral("%1 letters found").arg(letters);
    if (skipped == 0)
        return found + QStringLiteral(".\n");
    return QStringLiteral("%1; %2 without a letter.\n").arg(found).arg(skipped);
}

JsonWriter::JsonWriter(Write write)
    : m_write(std::move(write))
{ }

bool JsonWriter::begin()
{
    if (m_begun)
        return true;
    m_begun = true;
    return m_write(QByteArrayLiteral("{\n    \"formatVersion\": ") + QByteArray::number(FormatVersion)
        + ",\n    \"letters\": [");
}

bool JsonWriter::letter(const LetterFinder::Found &found)
{
    if (!begin())
        return false;
    const QByteArray document = QJsonDocument(withoutProducts(found)).toJson(QJsonDocument::Indented);
    // A string value holds a quote only escaped, so this is the key and nothing else.
    const QByteArray opening = "\"products\": [";
    const int at = document.indexOf(opening);
    QByteArray head = document;
    QByteArray tail;
    if (at >= 0) {
        head = document.left(at + opening.size());
        tail = document.mid(at + opening.size());
    }
    if (!m_write((m_letters++ > 0 ? ",\n" : "\n") + indented(head, 2)))
        return false;
    const LetterProducts &products = found.letter.products;
    if (at >= 0 && !products.isEmpty()) {
        // The products a bounded piece at a time, each as QJsonDocument indents it four levels deep.
        QByteArray piece = "\n";
        QByteArray text;
        for (int i = 0; i < products.size(); ++i) {
            if (i > 0)
                piece += ",\n";
            // Equal products side by side (a letter's repeated lines) share one text.
            if (i == 0 || products.line(i) != products.line(i - 1)) {
                const InstalledProduct product = products.at(i);
                text = indented(QJsonDocument(QJsonObject {{QStringLiteral("name"), product.name},
                                                  {QStringLiteral("version"), product.version}})
                                    .toJson(QJsonDocument::Indented),
                    4);
            }
            piece += text;
            if (piece.size() >= (1 << 16)) {
                if (!m_write(piece))
                    return false;
                piece.clear();
            }
        }
        if (!m_write(piece))
            return false;
    }
    return tail.isEmpty() || m_write(indented(tail, 2).mid(8));
}

void JsonWriter::skipped(const LetterFinder::Skipped &skipped)
{
    m_skipped << skipped;
}

bool JsonWriter::finish()
{
    if (!begin())
        return false;
    QByteArray end = "\n    ],\n";
    QJsonArray skipped;
    for (const LetterFinder::Skipped &entry : m_skipped)
        skipped.append(QJsonObject {
            {QStringLiteral("source"), entry.source.json()},
            {QStringLiteral("reason"), entry.reason},
        });
    QByteArray array = QJsonDocument(skipped).toJson(QJsonDocument::Indented);
    array.chop(1);
    array.replace('\n', "\n    ");
    end += "    \"skipped\": " + array + "\n}\n";
    return m_write(end);
}

QByteArray CsvField(const QString &text)
{
    QString field = text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The usual advice against formula injection: such a field starts with an apostrophe, which
    // a spreadsheet shows as text and does not evaluate.
    if (!field.isEmpty() && formulaStarts.contains(field.at(0)))
        field.prepend(QLatin1Char('\''));
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + field.toUtf8() + '"';
}

namespace {

QByteArray csvLine(const QStringList &fields)
{
    QByteArray line;
    for (const QString &field : fields) {
        if (!line.isEmpty())
            line += ',';
        line += CsvField(field);
    }
    return line + "\r\n";
}

} // namespace

QByteArray CsvHeader()
{
    QStringList names {QStringLiteral("file"), QStringLiteral("message"), QStringLiteral("messageId"),
        QStringLiteral("from"), QStringLiteral("date"), QStringLiteral("subject"), QStringLiteral("part"),
        QStringLiteral("form"), QStringLiteral("hostName"), QStringLiteral("macAddress"),
        QStringLiteral("ipv4"), QStringLiteral("ipv6")};
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all()) {
        const QString key = QLatin1String(info.jsonKey);
        names << key + QStringLiteral("Selector") << key + QStringLiteral("LongCode")
              << key + QStringLiteral("ShortCode") << key + QStringLiteral("Code");
    }
    names << QStringLiteral("operatingSystemName") << QStringLiteral("operatingSystemVersion")
          << QStringLiteral("operatingSystemArchitecture") << QStringLiteral("applicationVersion")
          << QStringLiteral("productCount") << QStringLiteral("productsError");
    return csvLine(names);
}

QByteArray CsvRow(const LetterFinder::Found &found)
{
    const LetterSource &source = found.source;
    const Letter &letter = found.letter;
    const bool full = letter.form == LetterReader::Form::Full;
    QStringList fields {source.file, source.isMail() ? QString::number(source.message) : QString(),
        source.messageId, source.from, source.date, source.subject, source.part,
        LetterComparison::formWord(letter.form), full ? letter.hostName : QString(),
        full ? letter.macAddress : QString(), full && letter.addressesKnown ? letter.ipv4 : QString(),
        full && letter.addressesKnown ? letter.ipv6 : QString()};
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all()) {
        const Item &item = letter.item(info.item);
        fields << (item.listed ? item.selector : QString()) << longText(item) << shortText(item)
               << item.singleCode;
    }
    fields << (full ? letter.osName : QString()) << (full ? letter.osVersion : QString())
           << (full ? letter.architecture : QString()) << (full ? letter.applicationVersion : QString())
           << (full ? QString::number(letter.products.size()) : QString())
           << (full && letter.productsError ? productsErrorText() : QString());
    return csvLine(fields);
}

} // namespace ReadReport
