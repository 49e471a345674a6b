#include "core/reportjson.h"

#include "core/letterlayout.h"
#include "core/piecewriter.h"
#include "core/reportfacts.h"

#include <QIODevice>
#include <QJsonArray>

namespace ReportJson {

namespace {

const QString ProductsKey = QStringLiteral("products");

// A code as a value, without the blanks that only fill the letter's column: the long code of a
// machine without a hardware key is "No hardware key " in the letter, "No hardware key" here.
QString codeValue(const QString &code)
{
    int end = code.size();
    while (end > 0 && code.at(end - 1) == QLatin1Char(' '))
        --end;
    return code.left(end);
}

QJsonObject item(const LockingCodeFacts &facts)
{
    return QJsonObject {{QStringLiteral("selector"), facts.selector},
        {QStringLiteral("longCode"), codeValue(facts.longCode)},
        {QStringLiteral("shortCode"), codeValue(facts.shortCode)}, {QStringLiteral("found"), facts.found}};
}

QJsonObject product(const InstalledProduct &product)
{
    return QJsonObject {{QStringLiteral("name"), product.name}, {QStringLiteral("version"), product.version}};
}

// Everything but the products, whose array stands empty.
QJsonObject withoutProducts(const ReportFacts &facts)
{
    QJsonObject report;
    report.insert(QStringLiteral("formatVersion"), FormatVersion);
    report.insert(QStringLiteral("hostName"), facts.hostName);
    report.insert(QStringLiteral("macAddress"), facts.macAddress);
    // null where the letter says "Unknown IP address."
    report.insert(QStringLiteral("ipv4"), facts.addressesKnown ? QJsonValue(facts.ipv4) : QJsonValue());
    report.insert(QStringLiteral("ipv6"), facts.addressesKnown ? QJsonValue(facts.ipv6) : QJsonValue());
    QJsonObject identification;
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all())
        identification.insert(QLatin1String(info.jsonKey), item(facts.item(info.item)));
    report.insert(QStringLiteral("identification"), identification);
    report.insert(QStringLiteral("operatingSystem"),
        QJsonObject {{QStringLiteral("name"), facts.osName}, {QStringLiteral("version"), facts.osVersion},
            {QStringLiteral("architecture"), facts.architecture}});
    report.insert(QStringLiteral("application"),
        QJsonObject {{QStringLiteral("name"), QLatin1String(LetterLayout::ApplicationName)},
            {QStringLiteral("version"), facts.applicationVersion}});
    report.insert(ProductsKey, QJsonArray());
    // The letter's error line, without its leading line feed.
    report.insert(QStringLiteral("productsError"),
        facts.productsError ? QJsonValue(ReportFacts::ProductsErrorLine().mid(1)) : QJsonValue());
    return report;
}

} // namespace

QJsonObject Build(const ReportFacts &facts)
{
    QJsonObject report = withoutProducts(facts);
    QJsonArray products;
    for (const InstalledProduct &installed : facts.products)
        products.append(product(installed));
    report.insert(ProductsKey, products);
    return report;
}

bool Write(const ReportFacts &facts, QIODevice &device, QJsonDocument::JsonFormat format)
{
    const bool compact = format == QJsonDocument::Compact;
    const QByteArray document = QJsonDocument(withoutProducts(facts)).toJson(format);
    // A string value holds a quote only escaped, so this is the key and nothing else.
    const QByteArray opening = compact ? "\"products\":[" : "\"products\": [";
    const int products = document.indexOf(opening) + opening.size();
    PieceWriter out(device);
    out.add(document.left(products));
    if (!facts.products.isEmpty()) {
        // The array's items as QJsonDocument writes them: in the indented form a line each, two
        // levels of four blanks deep, followed by the array's own closing line.
        const QByteArray separator = compact ? "," : ",\n";
        const QByteArray indent = compact ? "" : "        ";
        if (!compact)
            out.add("\n");
        QByteArray text;
        const InstalledProduct *previous = nullptr;
        for (const InstalledProduct &installed : facts.products) {
            if (!out.ok())
                return false;
            if (previous)
                out.add(separator);
            // Equal products stand side by side in the letter's order: one text serves them all.
            if (!previous || installed.name != previous->name || installed.version != previous->version) {
                text = QJsonDocument(product(installed)).toJson(format);
                if (!compact) {
                    text.chop(1);
                    text.replace('\n', "\n" + indent);
                }
                text.prepend(indent);
            }
            out.add(text);
            previous = &installed;
        }
    }
    out.add(document.mid(products));
    return out.finish();
}

} // namespace ReportJson
