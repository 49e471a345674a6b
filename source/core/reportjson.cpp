#include "reportjson.h"

#include "reportfacts.h"

#include <QJsonArray>

namespace ReportJson {

namespace {

QJsonObject item(const LockingCodeFacts &facts)
{
    return QJsonObject {{QStringLiteral("selector"), facts.selector},
        {QStringLiteral("longCode"), facts.longCode}, {QStringLiteral("shortCode"), facts.shortCode},
        {QStringLiteral("found"), facts.found}};
}

} // namespace

QJsonObject Build(const ReportFacts &facts)
{
    QJsonObject report;
    report.insert(QStringLiteral("formatVersion"), FormatVersion);
    report.insert(QStringLiteral("hostName"), facts.hostName);
    report.insert(QStringLiteral("macAddress"), facts.macAddress);
    // null where the letter says "Unknown IP address."
    report.insert(QStringLiteral("ipv4"), facts.addressesKnown ? QJsonValue(facts.ipv4) : QJsonValue());
    report.insert(QStringLiteral("ipv6"), facts.addressesKnown ? QJsonValue(facts.ipv6) : QJsonValue());
    report.insert(QStringLiteral("identification"),
        QJsonObject {{QStringLiteral("hardwareKey"), item(facts.hardwareKey)},
            {QStringLiteral("diskId"), item(facts.diskId)},
            {QStringLiteral("macAddress"), item(facts.macAddressCode)}});
    report.insert(QStringLiteral("operatingSystem"),
        QJsonObject {{QStringLiteral("name"), facts.osName}, {QStringLiteral("version"), facts.osVersion},
            {QStringLiteral("architecture"), facts.architecture}});
    report.insert(QStringLiteral("application"),
        QJsonObject {{QStringLiteral("name"), QStringLiteral("KYR Tessra")},
            {QStringLiteral("version"), facts.applicationVersion}});

    QJsonArray products;
    for (const InstalledProduct &product : facts.products)
        products.append(QJsonObject {
            {QStringLiteral("name"), product.name}, {QStringLiteral("version"), product.version}});
    report.insert(QStringLiteral("products"), products);
    // The letter's error line, without its leading line feed.
    report.insert(QStringLiteral("productsError"),
        facts.productsError ? QJsonValue(ReportFacts::ProductsErrorLine().mid(1)) : QJsonValue());
    return report;
}

} // namespace ReportJson
