#include "core/reportcomposer.h"

#include "core/reportfacts.h"

// Templates with several place markers are filled in one pass (QString::arg with several strings),
// so a value that itself holds "%1", "%2" or "%3" is copied as it is. The columns line up through
// the blanks in the fixed texts alone; values are never padded or cut. Every value arrives
// normalised (LetterText::Normalise): the letter holds no control character but the line feed.

namespace {

const QString TableHeading = QStringLiteral("Selector           Long locking code      Short locking code\n");
const QString TableRule = QString(60, QLatin1Char('-')) + QLatin1Char('\n');
// Stands in the long column for a code kind that is off, as wide as a long code.
const QString LongColumnFiller = QStringLiteral("N/A             ");
const QString ShortColumnFiller = QStringLiteral("N/A");

QString codeRow(const QString &rowTemplate, const LockingCodeFacts &item)
{
    return rowTemplate.arg(item.selector, item.longCode, item.shortCode);
}

QString composeFullLetter(const ReportFacts &facts)
{
    QString letter;
    letter += QStringLiteral("To support,\n\n");
    letter += QStringLiteral("I'm sending you the locking codes for my machine:\n\n");
    letter += QStringLiteral("Host name          %1\n").arg(facts.hostName);
    letter += QStringLiteral("MAC  address       %1\n").arg(facts.macAddress);
    if (facts.addressesKnown) {
        letter += QStringLiteral("IPv4 address       %1\n").arg(facts.ipv4);
        letter += QStringLiteral("IPv6 address       %1\n\n").arg(facts.ipv6);
    } else {
        letter += QStringLiteral("Unknown IP address.\n\n");
    }

    letter += TableHeading;
    letter += TableRule;
    letter += codeRow(QStringLiteral("Hardware key (%1)  %2       %3\n"), facts.hardwareKey);
    letter += codeRow(QStringLiteral("Disk ID (%1)        %2       %3\n"), facts.diskId);
    letter += codeRow(QStringLiteral("MAC address (%1)   %2       %3\n\n\n"), facts.macAddressCode);

    letter += QStringLiteral("Operating system name         %1\n").arg(facts.osName);
    letter += QStringLiteral("Operating system version      %1\n").arg(facts.osVersion);
    letter += QStringLiteral("Operating system architecture %1\n\n").arg(facts.architecture);
    letter += QStringLiteral("Application name              KYR Tessra\n");
    letter += QStringLiteral("Application version           %1\n\n\n").arg(facts.applicationVersion);

    letter += QStringLiteral("Varnel Applications installed on this machine:");
    // Every line brings its own leading line feed.
    facts.AppendProductLines(letter);

    letter += QStringLiteral("\n\n\nPlease send me the licenses for the following product(s):\n\n");
    letter += QStringLiteral("<PRODUCT NAME HERE>\n");
    letter += QStringLiteral(". . . \n\n");
    letter += QStringLiteral("<YOUR NAME HERE>");
    return letter;
}

// One row of the short table: only the kinds that are on are shown.
QString shortTableRow(
    const QString &rowTemplate, const ReportSettings &settings, const LockingCodeFacts &item)
{
    const QString longCode = settings.longLockingCodes ? item.longCode : LongColumnFiller;
    const QString shortCode = settings.shortLockingCodes ? item.shortCode : ShortColumnFiller;
    return rowTemplate.arg(longCode, shortCode);
}

QString composeShortLetter(const ReportFacts &facts)
{
    const ReportSettings &settings = facts.settings;
    const int items = int(settings.diskId) + int(settings.macAddress) + int(settings.idKey);
    if (items == 0 || (!settings.longLockingCodes && !settings.shortLockingCodes))
        return QStringLiteral("Configuration error. Please check the KYR Tessra settings");

    if (items == 1 && !(settings.longLockingCodes && settings.shortLockingCodes)) {
        const LockingCodeFacts &item = settings.idKey ? facts.hardwareKey
            : settings.diskId                         ? facts.diskId
                                                      : facts.macAddressCode;
        const QString selector = settings.idKey ? QStringLiteral("80")
            : settings.diskId                   ? QStringLiteral("4")
                                                : QStringLiteral("10");
        return QStringLiteral("The locking code for my machine (selector %1):\n\n").arg(selector)
            + QStringLiteral("%1\n").arg(settings.shortLockingCodes ? item.shortCode : item.longCode);
    }

    QString letter = QStringLiteral("The locking codes for my machine:\n\n");
    letter += TableHeading;
    letter += TableRule;
    if (settings.diskId)
        letter += shortTableRow(QStringLiteral("Disk ID (4)        %1       %2\n"), settings, facts.diskId);
    if (settings.macAddress)
        letter += shortTableRow(
            QStringLiteral("MAC address (10)   %1       %2\n"), settings, facts.macAddressCode);
    if (settings.idKey)
        letter += shortTableRow(
            QStringLiteral("Hardware key (80)  %1       %2\n\n\n"), settings, facts.hardwareKey);
    return letter;
}

} // namespace

QString ComposeText(const ReportFacts &facts)
{
    return facts.settings.fullMode ? composeFullLetter(facts) : composeShortLetter(facts);
}
