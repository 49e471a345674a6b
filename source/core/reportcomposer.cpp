#include "reportcomposer.h"

#include "lockingcode.h"
#include "reportsettings.h"
#include "systemprobes.h"

#include <QStringList>

// Templates with several place markers are filled in one pass (QString::arg with several strings),
// so a value that itself holds "%1", "%2" or "%3" is copied as it is. The columns line up through
// the blanks in the fixed texts alone; values are never padded or cut. The letter's lines end in a
// line feed alone: a carriage return inside a value (a "&#13;" in the products file, a text code,
// an os-release field) becomes a blank, whatever its source.

namespace {

QString crToBlank(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

const QString TableHeading = QStringLiteral("Selector           Long locking code      Short locking code\n");
const QString TableRule = QString(60, QLatin1Char('-')) + QLatin1Char('\n');
// Stands in the long column for a code kind that is off, as wide as a long code.
const QString LongColumnFiller = QStringLiteral("N/A             ");
const QString ShortColumnFiller = QStringLiteral("N/A");

QString composeFullLetter(const LockingCode &codes, SystemProbes &probes)
{
    QString letter;
    letter += QStringLiteral("To support,\n\n");
    letter += QStringLiteral("I'm sending you the locking codes for my machine:\n\n");
    letter += QStringLiteral("Host name          %1\n").arg(crToBlank(codes.HostName()));
    const QString macAddress = codes.MacAddress();
    letter += QStringLiteral("MAC  address       %1\n").arg(crToBlank(macAddress));

    QString ipv4;
    QString ipv6;
    if (probes.GetIpAddresses(ipv4, ipv6, macAddress)) {
        letter += QStringLiteral("IPv4 address       %1\n").arg(crToBlank(ipv4));
        letter += QStringLiteral("IPv6 address       %1\n\n").arg(crToBlank(ipv6));
    } else {
        letter += QStringLiteral("Unknown IP address.\n\n");
    }

    letter += TableHeading;
    letter += TableRule;
    {
        const QString shortCode = crToBlank(codes.HardwareKeyCode(0));
        const QString longCode = crToBlank(codes.HardwareKeyCode(1));
        const QString selector = crToBlank(codes.HardwareKeySelector());
        letter += QStringLiteral("Hardware key (%1)  %2       %3\n").arg(selector, longCode, shortCode);
    }
    {
        const QString shortCode = crToBlank(codes.DiskIdCode(0));
        const QString longCode = crToBlank(codes.DiskIdCode(1));
        const QString selector = crToBlank(codes.DiskIdSelector());
        letter += QStringLiteral("Disk ID (%1)        %2       %3\n").arg(selector, longCode, shortCode);
    }
    {
        const QString shortCode = crToBlank(codes.MacAddressCode(0));
        const QString longCode = crToBlank(codes.MacAddressCode(1));
        const QString selector = crToBlank(codes.MacAddressSelector());
        letter += QStringLiteral("MAC address (%1)   %2       %3\n\n\n").arg(selector, longCode, shortCode);
    }

    QString osName;
    QString osVersion;
    probes.GetOperatingSystem(osName, osVersion);
    letter += QStringLiteral("Operating system name         %1\n").arg(crToBlank(osName));
    letter += QStringLiteral("Operating system version      %1\n").arg(crToBlank(osVersion));

    QString archText;
    bool is64Bit = false;
    probes.GetArchitecture(archText, is64Bit);
    letter += QStringLiteral("Operating system architecture %1\n\n").arg(crToBlank(archText));

    QString appVersion;
    probes.GetApplicationVersion(appVersion);
    letter += QStringLiteral("Application name              KYR Tessra\n");
    letter += QStringLiteral("Application version           %1\n\n\n").arg(crToBlank(appVersion));

    letter += QStringLiteral("Varnel Applications installed on this machine:");
    QStringList products;
    probes.GetInstalledProducts(products);
    // Every item brings its own leading line feed.
    letter += crToBlank(products.join(QString()));

    letter += QStringLiteral("\n\n\nPlease send me the licenses for the following product(s):\n\n");
    letter += QStringLiteral("<PRODUCT NAME HERE>\n");
    letter += QStringLiteral(". . . \n\n");
    letter += QStringLiteral("<YOUR NAME HERE>");
    return letter;
}

// One row of the short table: only the kinds that are on are fetched.
QString shortTableRow(const QString &rowTemplate, const ReportSettings &settings,
    QString (LockingCode::*code)(int) const, const LockingCode &codes)
{
    const QString longCode = settings.longLockingCodes ? crToBlank((codes.*code)(1)) : LongColumnFiller;
    const QString shortCode = settings.shortLockingCodes ? crToBlank((codes.*code)(0)) : ShortColumnFiller;
    return rowTemplate.arg(longCode, shortCode);
}

QString composeShortLetter(const ReportSettings &settings, const LockingCode &codes)
{
    const int items = int(settings.diskId) + int(settings.macAddress) + int(settings.idKey);
    if (items == 0 || (!settings.longLockingCodes && !settings.shortLockingCodes))
        return QStringLiteral("Configuration error. Please check the KYR Tessra settings");

    if (items == 1 && !(settings.longLockingCodes && settings.shortLockingCodes)) {
        const int kind = settings.shortLockingCodes ? 0 : 1;
        QString selector;
        QString code;
        if (settings.idKey) {
            selector = QStringLiteral("80");
            code = codes.HardwareKeyCode(kind);
        } else if (settings.diskId) {
            selector = QStringLiteral("4");
            code = codes.DiskIdCode(kind);
        } else {
            selector = QStringLiteral("10");
            code = codes.MacAddressCode(kind);
        }
        return QStringLiteral("The locking code for my machine (selector %1):\n\n").arg(selector)
            + QStringLiteral("%1\n").arg(crToBlank(code));
    }

    QString letter = QStringLiteral("The locking codes for my machine:\n\n");
    letter += TableHeading;
    letter += TableRule;
    if (settings.diskId)
        letter += shortTableRow(
            QStringLiteral("Disk ID (4)        %1       %2\n"), settings, &LockingCode::DiskIdCode, codes);
    if (settings.macAddress)
        letter += shortTableRow(QStringLiteral("MAC address (10)   %1       %2\n"), settings,
            &LockingCode::MacAddressCode, codes);
    if (settings.idKey)
        letter += shortTableRow(QStringLiteral("Hardware key (80)  %1       %2\n\n\n"), settings,
            &LockingCode::HardwareKeyCode, codes);
    return letter;
}

} // namespace

QString ComposeLetter(const ReportSettings &settings, const LockingCode &codes, SystemProbes &probes)
{
    return settings.fullMode ? composeFullLetter(codes, probes) : composeShortLetter(settings, codes);
}
