#include "core/identificationitem.h"

#include "machineid.h"

namespace {

// clang-format off
const std::array<IdentificationItemInfo, 3> Items {{
    {IdentificationItem::HardwareKey, MID_SELECTOR_HARDWARE_KEY, "80", "Hardware key", 2, "hardwareKey", "hardware key"},
    {IdentificationItem::DiskId,      MID_SELECTOR_DISK_ID,      "4",  "Disk ID",      8, "diskId",      "disk ID"},
    {IdentificationItem::MacAddress,  MID_SELECTOR_MAC_ADDRESS,  "10", "MAC address",  3, "macAddress",  "MAC"},
}};
// clang-format on

} // namespace

QString IdentificationItemInfo::name() const
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(label), QLatin1String(selectorText));
}

QString IdentificationItemInfo::rowLabel(const QString &selector) const
{
    return QLatin1String(label) + QStringLiteral(" (") + selector + QLatin1Char(')')
        + QString(labelBlanks, QLatin1Char(' '));
}

const std::array<IdentificationItemInfo, 3> &IdentificationItemInfo::all()
{
    return Items;
}

const IdentificationItemInfo &IdentificationItemInfo::of(IdentificationItem item)
{
    return Items[size_t(item)];
}

const IdentificationItemInfo *IdentificationItemInfo::bySelectorText(const QString &text)
{
    for (const IdentificationItemInfo &info : Items) {
        if (text == QLatin1String(info.selectorText))
            return &info;
    }
    return nullptr;
}

const IdentificationItemInfo *IdentificationItemInfo::byJsonKey(const QString &key)
{
    for (const IdentificationItemInfo &info : Items) {
        if (key == QLatin1String(info.jsonKey))
            return &info;
    }
    return nullptr;
}
