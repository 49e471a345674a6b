#include "reportjson.h"

#include "lockingcode.h"
#include "productslist.h"
#include "systemprobes.h"

#include <QJsonArray>
#include <QStringList>

namespace ReportJson {

namespace {

QJsonObject item(const QString &selector, const QString &longCode, const QString &shortCode, bool found)
{
    return QJsonObject {{QStringLiteral("selector"), selector}, {QStringLiteral("longCode"), longCode},
        {QStringLiteral("shortCode"), shortCode}, {QStringLiteral("found"), found}};
}

} // namespace

QJsonObject Build(const LockingCode &codes, SystemProbes &probes)
{
    QJsonObject report;
    report.insert(QStringLiteral("hostName"), codes.HostName());
    const QString macAddress = codes.MacAddress();
    report.insert(QStringLiteral("macAddress"), macAddress);

    // null where the letter says "Unknown IP address."
    QString ipv4;
    QString ipv6;
    const bool addressesKnown = probes.GetIpAddresses(ipv4, ipv6, macAddress);
    report.insert(QStringLiteral("ipv4"), addressesKnown ? QJsonValue(ipv4) : QJsonValue());
    report.insert(QStringLiteral("ipv6"), addressesKnown ? QJsonValue(ipv6) : QJsonValue());

    report.insert(QStringLiteral("identification"),
        QJsonObject {{QStringLiteral("hardwareKey"),
                         item(codes.HardwareKeySelector(), codes.HardwareKeyCode(1), codes.HardwareKeyCode(0),
                             codes.HardwareKeyFound())},
            {QStringLiteral("diskId"),
                item(codes.DiskIdSelector(), codes.DiskIdCode(1), codes.DiskIdCode(0), codes.DiskIdFound())},
            {QStringLiteral("macAddress"),
                item(codes.MacAddressSelector(), codes.MacAddressCode(1), codes.MacAddressCode(0),
                    codes.MacAddressFound())}});

    QString osName;
    QString osVersion;
    probes.GetOperatingSystem(osName, osVersion);
    QString archText;
    bool is64Bit = false;
    probes.GetArchitecture(archText, is64Bit);
    report.insert(QStringLiteral("operatingSystem"),
        QJsonObject {{QStringLiteral("name"), osName}, {QStringLiteral("version"), osVersion},
            {QStringLiteral("architecture"), archText}});

    QString appVersion;
    probes.GetApplicationVersion(appVersion);
    report.insert(QStringLiteral("application"),
        QJsonObject {
            {QStringLiteral("name"), QStringLiteral("KYR Tessra")}, {QStringLiteral("version"), appVersion}});

    // The products come as the letter's lines, "\n<name> <version>"; the version is the last word.
    QStringList lines;
    probes.GetInstalledProducts(lines);
    QJsonArray products;
    QJsonValue productsError;
    for (const QString &line : qAsConst(lines)) {
        if (line == ProductsList::errorItem()) {
            productsError = line.mid(1);
            continue;
        }
        const QString text = line.startsWith(QLatin1Char('\n')) ? line.mid(1) : line;
        const int blank = text.lastIndexOf(QLatin1Char(' '));
        products.append(QJsonObject {{QStringLiteral("name"), blank < 0 ? text : text.left(blank)},
            {QStringLiteral("version"), blank < 0 ? QString() : text.mid(blank + 1)}});
    }
    report.insert(QStringLiteral("products"), products);
    report.insert(QStringLiteral("productsError"), productsError);
    return report;
}

} // namespace ReportJson
