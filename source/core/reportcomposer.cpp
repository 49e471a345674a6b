#include "core/reportcomposer.h"

#include "core/identificationitem.h"
#include "core/letterlayout.h"
#include "core/reportfacts.h"

// Values are appended as they are, never filled into a template, so a value that itself holds "%1"
// is copied as it is. The columns line up through the blanks in the fixed texts alone; values are
// never padded or cut. Every value arrives normalised (LetterText::Normalise): the letter holds no
// control character but the line feed.

namespace {

using namespace LetterLayout;

QString line(const char *text)
{
    return QLatin1String(text) + QLatin1Char('\n');
}

const QString TableHead
    = line(TableHeading) + QString(TableRuleWidth, QLatin1Char(TableRuleCharacter)) + QLatin1Char('\n');
// Stands in the long column for a code kind that is off, as wide as a long code.
const QString LongColumnFiller = QString(QLatin1String(NotShown)).leftJustified(16);

QString codeRow(const QString &label, const QString &longCode, const QString &shortCode)
{
    return label + longCode + QLatin1String(CodeColumnGap) + shortCode + QLatin1Char('\n');
}

QString valueLine(const char *label, const QString &value)
{
    return QLatin1String(label) + value + QLatin1Char('\n');
}

QString composeFullLetter(const ReportFacts &facts)
{
    QString letter;
    letter += line(Greeting) + QLatin1Char('\n');
    letter += line(FullOpening) + QLatin1Char('\n');
    letter += valueLine(HostNameLabel, facts.hostName);
    letter += valueLine(MacAddressLabel, facts.macAddress);
    if (facts.addressesKnown) {
        letter += valueLine(Ipv4Label, facts.ipv4);
        letter += valueLine(Ipv6Label, facts.ipv6) + QLatin1Char('\n');
    } else {
        letter += line(UnknownAddresses) + QLatin1Char('\n');
    }

    letter += TableHead;
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all()) {
        const LockingCodeFacts &item = facts.item(info.item);
        letter += codeRow(info.rowLabel(item.selector), item.longCode, item.shortCode);
    }
    letter += QStringLiteral("\n\n");

    letter += valueLine(OsNameLabel, facts.osName);
    letter += valueLine(OsVersionLabel, facts.osVersion);
    letter += valueLine(ArchitectureLabel, facts.architecture) + QLatin1Char('\n');
    letter += valueLine(ApplicationLabel, QLatin1String(ApplicationName));
    letter += valueLine(VersionLabel, facts.applicationVersion) + QStringLiteral("\n\n");

    letter += QLatin1String(ProductsHeading);
    // Every line brings its own leading line feed.
    facts.AppendProductLines(letter);

    letter += QStringLiteral("\n\n\n") + line(Closing) + QLatin1Char('\n');
    letter += line(ProductPlaceholder);
    letter += line(MorePlaceholder) + QLatin1Char('\n');
    letter += QLatin1String(NamePlaceholder);
    return letter;
}

// One row of the short table: only the kinds that are on are shown. The row names the item by its
// selector whatever the component answered.
QString shortTableRow(
    const IdentificationItemInfo &info, const ReportSettings &settings, const LockingCodeFacts &item)
{
    const QString longCode = settings.longLockingCodes ? item.longCode : LongColumnFiller;
    const QString shortCode = settings.shortLockingCodes ? item.shortCode : QLatin1String(NotShown);
    return codeRow(info.rowLabel(QLatin1String(info.selectorText)), longCode, shortCode);
}

QString composeShortLetter(const ReportFacts &facts)
{
    const ReportSettings &settings = facts.settings;
    const int items = int(settings.diskId) + int(settings.macAddress) + int(settings.idKey);
    if (items == 0 || (!settings.longLockingCodes && !settings.shortLockingCodes))
        return QLatin1String(ConfigurationError);

    if (items == 1 && !(settings.longLockingCodes && settings.shortLockingCodes)) {
        const IdentificationItemInfo &info
            = IdentificationItemInfo::of(settings.idKey ? IdentificationItem::HardwareKey
                    : settings.diskId                   ? IdentificationItem::DiskId
                                                        : IdentificationItem::MacAddress);
        const LockingCodeFacts &item = facts.item(info.item);
        return QLatin1String(SingleOpening) + QLatin1String(info.selectorText)
            + QLatin1String(SingleOpeningEnd) + QStringLiteral("\n\n")
            + (settings.shortLockingCodes ? item.shortCode : item.longCode) + QLatin1Char('\n');
    }

    QString letter = line(TableOpening) + QLatin1Char('\n');
    letter += TableHead;
    // The short table's own order; the hardware key's row, when shown, ends it with two empty lines.
    if (settings.diskId)
        letter
            += shortTableRow(IdentificationItemInfo::of(IdentificationItem::DiskId), settings, facts.diskId);
    if (settings.macAddress)
        letter += shortTableRow(
            IdentificationItemInfo::of(IdentificationItem::MacAddress), settings, facts.macAddressCode);
    if (settings.idKey)
        letter += shortTableRow(IdentificationItemInfo::of(IdentificationItem::HardwareKey), settings,
                      facts.hardwareKey)
            + QStringLiteral("\n\n");
    return letter;
}

} // namespace

QString ComposeText(const ReportFacts &facts)
{
    return facts.settings.fullMode ? composeFullLetter(facts) : composeShortLetter(facts);
}
