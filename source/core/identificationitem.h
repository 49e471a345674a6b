// The three identification items the letter gives codes for, and every name each one goes by: the
// component's selector, the selector as the letter writes it, the letter's row label and the JSON
// key. The composer, the reader of earlier letters, the JSON and the support desk's reports all
// name an item through this one table.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

enum class IdentificationItem
{
    HardwareKey,
    DiskId,
    MacAddress
};

struct IdentificationItemInfo
{
    IdentificationItem item;
    uint32_t selector; // as the identification component takes it
    const char *selectorText; // as the letter writes it: "80", "4", "10"
    const char *label; // the letter's row label before the selector: "Hardware key"
    int labelBlanks; // the blanks after "(80)" that fill the row's label column
    const char *jsonKey; // "hardwareKey", "diskId", "macAddress"
    const char *word; // as a sentence names it: "the letter's hardware key code"

    // "Hardware key (80)": the item in a sentence.
    QString name() const;
    // "Hardware key (80)  ": how the item's row begins, for selector (empty where its selection
    // failed, "()" then).
    QString rowLabel(const QString &selector) const;

    // In the full letter's order: hardware key, disk ID, MAC address.
    static const std::array<IdentificationItemInfo, 3> &all();
    static const IdentificationItemInfo &of(IdentificationItem item);
    // Null where no item has that selector text, or that key.
    static const IdentificationItemInfo *bySelectorText(const QString &text);
    static const IdentificationItemInfo *byJsonKey(const QString &key);
};

// The one of three values that stands for item, given in the items' order.
template <typename T> T &ofItem(IdentificationItem item, T &hardwareKey, T &diskId, T &macAddress)
{
    return item == IdentificationItem::HardwareKey ? hardwareKey
        : item == IdentificationItem::DiskId       ? diskId
                                                   : macAddress;
}
