#include "desk/explainreport.h"

#include "desk/explainfacts.h"
#include "desk/jsontext.h"

#include <QJsonArray>
#include <QStringList>

namespace ExplainReport {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString orNone(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("none") : value;
}

QString identitySourceText(const QString &source)
{
    if (source == QLatin1String("bondMember"))
        return QStringLiteral("bond member's own address");
    if (source == QLatin1String("permanent"))
        return QStringLiteral("permanent address");
    if (source == QLatin1String("current"))
        return QStringLiteral("current address, the hardware's own");
    return QString();
}

} // namespace

QJsonObject AdapterJson(const AdapterExplanation &adapter)
{
    return QJsonObject {
        {QStringLiteral("name"), adapter.name},
        {QStringLiteral("kind"), adapter.kind},
        {QStringLiteral("bus"), textOrNull(adapter.bus)},
        {QStringLiteral("removable"), adapter.removable},
        {QStringLiteral("wireless"), adapter.wireless},
        {QStringLiteral("firmwareIndex"),
            adapter.hasFirmwareIndex ? QJsonValue(qint64(adapter.firmwareIndex)) : QJsonValue()},
        {QStringLiteral("busLocation"), textOrNull(adapter.busLocation)},
        {QStringLiteral("identityAddress"), textOrNull(adapter.identityAddress)},
        {QStringLiteral("identitySource"), textOrNull(adapter.identitySource)},
        {QStringLiteral("candidate"), adapter.rank > 0},
        {QStringLiteral("rank"), adapter.rank > 0 ? QJsonValue(adapter.rank) : QJsonValue()},
        {QStringLiteral("chosen"), adapter.chosen},
        {QStringLiteral("reasonCode"), adapter.reasonCode},
        {QStringLiteral("reason"), adapter.reason},
    };
}

QJsonObject KeyJson(const KeyExplanation &key)
{
    return QJsonObject {
        {QStringLiteral("vendorId"), key.vendorId},
        {QStringLiteral("productId"), key.productId},
        {QStringLiteral("serial"), textOrNull(key.serial)},
        {QStringLiteral("counts"), key.counts},
        {QStringLiteral("reasonCode"), key.reasonCode},
        {QStringLiteral("reason"), key.reason},
    };
}

QJsonObject Json(const ExplainFacts &facts)
{
    QJsonArray adapters;
    for (const AdapterExplanation &adapter : facts.adapters)
        adapters.append(AdapterJson(adapter));
    QJsonArray keys;
    for (const KeyExplanation &key : facts.hardwareKeys)
        keys.append(KeyJson(key));
    const DiskExplanation &disk = facts.disk;
    return QJsonObject {
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("adapters"), adapters},
        {QStringLiteral("disk"),
            QJsonObject {
                {QStringLiteral("found"), disk.found},
                {QStringLiteral("identifier"), textOrNull(disk.identifier)},
                {QStringLiteral("source"), textOrNull(disk.source)},
                {QStringLiteral("reasonCode"), disk.reasonCode},
                {QStringLiteral("reason"), disk.reason},
            }},
        {QStringLiteral("hardwareKeys"), keys},
    };
}

QString Text(const ExplainFacts &facts)
{
    QStringList lines;
    if (facts.status != 0)
        lines << QStringLiteral("The identification component answered with error %1; what it could not "
                                "list is missing below.")
                     .arg(uint32_t(facts.status))
              << QString();

    lines << QStringLiteral("Network interfaces (the MAC address item): %1, candidates: %2")
                 .arg(facts.adapters.size())
                 .arg(facts.candidates);
    for (const AdapterExplanation &adapter : facts.adapters) {
        lines << QString();
        lines << QStringLiteral("%1 %2").arg(
                     adapter.chosen ? QStringLiteral("*") : QStringLiteral("-"), adapter.name)
                + (adapter.chosen ? QStringLiteral("  (chosen)") : QString());
        if (!adapter.device) {
            // Nothing of a device to tell.
            lines << QStringLiteral("    kind:             %1, software adapter").arg(adapter.kind);
            lines << QStringLiteral("    candidate:        no");
            lines << QStringLiteral("    why:              %1").arg(adapter.reason);
            continue;
        }
        lines << QStringLiteral("    kind:             %1, backed by a device").arg(adapter.kind);
        lines << QStringLiteral("    bus:              %1, %2")
                     .arg(orNone(adapter.bus),
                         adapter.removable ? QStringLiteral("removable (%1)").arg(adapter.removableBus)
                                           : QStringLiteral("built in"));
        lines << QStringLiteral("    link:             %1")
                     .arg(adapter.wireless ? QStringLiteral("wireless") : QStringLiteral("wired"));
        lines << QStringLiteral("    identity address: %1")
                     .arg(adapter.identityAddress.isEmpty()
                             ? QStringLiteral("none")
                             : QStringLiteral("%1 (%2)").arg(
                                 adapter.identityAddress, identitySourceText(adapter.identitySource)));
        lines << QStringLiteral("    firmware index:   %1")
                     .arg(adapter.hasFirmwareIndex ? QString::number(adapter.firmwareIndex)
                                                   : QStringLiteral("none"));
        lines << QStringLiteral("    bus location:     %1").arg(orNone(adapter.busLocation));
        lines << QStringLiteral("    candidate:        %1")
                     .arg(adapter.rank > 0
                             ? QStringLiteral("yes, rank %1 of %2").arg(adapter.rank).arg(facts.candidates)
                             : QStringLiteral("no"));
        lines << QStringLiteral("    why:              %1").arg(adapter.reason);
    }
    lines << QString();
    lines << (facts.macAddress.isEmpty()
            ? QStringLiteral("No adapter was chosen: the letter has no MAC address code.")
            : QStringLiteral("The letter's MAC line: %1").arg(facts.macAddress));

    const DiskExplanation &disk = facts.disk;
    lines << QString() << QStringLiteral("Disk ID");
    lines << QStringLiteral("    found:            %1").arg(yesNo(disk.found));
    if (disk.found) {
        lines << QStringLiteral("    identifier:       %1").arg(disk.identifier);
        lines << QStringLiteral("    source:           %1").arg(disk.source);
    }
    lines << QStringLiteral("    why:              %1").arg(disk.reason);

    lines << QString()
          << (facts.hardwareKeys.isEmpty()
                     ? QStringLiteral("Hardware keys: none attached")
                     : QStringLiteral("Hardware keys: %1 attached").arg(facts.hardwareKeys.size()));
    for (const KeyExplanation &key : facts.hardwareKeys) {
        lines << QString();
        lines << QStringLiteral("%1 USB %2:%3")
                     .arg(
                         key.counts ? QStringLiteral("*") : QStringLiteral("-"), key.vendorId, key.productId);
        lines << QStringLiteral("    vendor:           %1").arg(key.vendorId);
        lines << QStringLiteral("    product:          %1").arg(key.productId);
        lines << QStringLiteral("    serial:           %1").arg(orNone(key.serial));
        lines << QStringLiteral("    counts:           %1").arg(yesNo(key.counts));
        lines << QStringLiteral("    why:              %1").arg(key.reason);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ExplainReport
