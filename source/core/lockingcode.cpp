#include "core/lockingcode.h"

#include "core/letterlayout.h"
#include "core/machineidentification.h"

#include <cstring>

namespace {

const IdentificationItemInfo &HardwareKeyItem = IdentificationItemInfo::of(IdentificationItem::HardwareKey);
const IdentificationItemInfo &DiskIdItem = IdentificationItemInfo::of(IdentificationItem::DiskId);
const IdentificationItemInfo &MacAddressItem = IdentificationItemInfo::of(IdentificationItem::MacAddress);

// A text code is at most 16 characters and its terminating null.
constexpr uint32_t TextCodeLength = 17;

// The component's 8-bit texts are UTF-8; reading stops at the array's end even without a null.
template <size_t N> QString fromComponentText(const char (&text)[N])
{
    return QString::fromUtf8(text, int(qstrnlen(text, N)));
}

QString errorText(int status)
{
    return QLatin1String(LetterLayout::ErrorCodePrefix) + QString::number(uint32_t(status));
}

QString shortCode(MachineIdentification *component, IdentificationRecord &record, uint32_t selector)
{
    uint32_t value = 0;
    const int status = component->NumericCode(&record, selector, &value);
    return status == 0 ? QString::number(value, 16).toUpper() : errorText(status);
}

// Hands the component's status back beside the text, because Init returns the one for the MAC
// address. buffer is read only when that status is 0.
QString longCode(MachineIdentification *component, IdentificationRecord &record, uint32_t selector,
    char (&buffer)[TextCodeLength], int &status)
{
    status = component->TextCode(&record, selector, buffer, TextCodeLength, nullptr);
    return status == 0 ? fromComponentText(buffer).toUpper() : errorText(status);
}

} // namespace

// The component is not owned and must outlive this object; the machine's own is a static.
LockingCode::LockingCode(MachineIdentification *component)
    : m_component(component ? component : MachineIdentification::system())
{ }

LockingCode::~LockingCode() = default;

int LockingCode::Init()
{
    IdentificationRecord record;
    std::memset(&record, 0, sizeof record);
    uint32_t found = 0;
    char buffer[TextCodeLength] = {};
    int textStatus = 0;

    foundItems = 0;
    int status = m_component->PrepareRecord(&record);
    if (status != 0)
        return status;
    status = m_component->QueryItems(MID_SELECTOR_ALL, &record, &found);
    if (status != 0)
        return status;

    hostName = fromComponentText(record.hostName);

    // Each item's codes, once its selection succeeded: the selector, then its codes. An item whose
    // selection fails is left out, unless the component could not look: then no code can be trusted.
    int lookStatus = 0;
    auto select = [&](const IdentificationItemInfo &info) {
        const int selected = m_component->QueryItems(info.selector, &record, &found);
        if (selected == MID_ERROR_CANNOT_LOOK)
            lookStatus = selected;
        if (selected != 0 || found != info.selector)
            return false;
        items[size_t(info.item)].selector = QLatin1String(info.selectorText);
        foundItems |= info.selector;
        return true;
    };
    ItemCodes &key = items[size_t(IdentificationItem::HardwareKey)];
    if (!(found & HardwareKeyItem.selector)) {
        key.selector = QLatin1String(HardwareKeyItem.selectorText);
        key.shortCode = QLatin1String(LetterLayout::NoHardwareKey);
        key.longCode = QLatin1String(LetterLayout::NoHardwareKey) + QLatin1Char(' ');
    } else if (select(HardwareKeyItem)) {
        key.shortCode = shortCode(m_component, record, HardwareKeyItem.selector);
        key.longCode = longCode(m_component, record, HardwareKeyItem.selector, buffer, textStatus);
    }

    // The disk ID is selected anew for each of its two codes.
    ItemCodes &disk = items[size_t(IdentificationItem::DiskId)];
    if (select(DiskIdItem))
        disk.shortCode = shortCode(m_component, record, DiskIdItem.selector);
    if (select(DiskIdItem))
        disk.longCode = longCode(m_component, record, DiskIdItem.selector, buffer, textStatus);

    if (lookStatus != 0)
        return lookStatus;

    status = m_component->QueryItems(MacAddressItem.selector, &record, &found);
    if (status != 0)
        return status;
    if (found != MacAddressItem.selector)
        return 0;
    ItemCodes &mac = items[size_t(IdentificationItem::MacAddress)];
    mac.selector = QLatin1String(MacAddressItem.selectorText);
    foundItems |= MacAddressItem.selector;
    mac.shortCode = shortCode(m_component, record, MacAddressItem.selector);
    mac.longCode = longCode(m_component, record, MacAddressItem.selector, buffer, textStatus);
    return textStatus;
}

void LockingCode::BeginSnapshot() const
{
    m_component->BeginSnapshot();
}

void LockingCode::EndSnapshot() const
{
    m_component->EndSnapshot();
}

int LockingCode::HardwareKeyCount() const
{
    IdentificationRecord record;
    std::memset(&record, 0, sizeof record);
    uint32_t out = 0;
    int count = 0;
    // Bounded, so a component that never reports the end of its keys cannot hang the start.
    while (count < MaxHardwareKeys
        && m_component->EnumerateKeys(HardwareKeyItem.selector, &record, &out, 2, uint32_t(count), 0)
            != MID_NO_KEY_AT_INDEX)
        ++count;
    return count;
}

QString LockingCode::HostName() const
{
    return hostName;
}

QString LockingCode::MacAddress() const
{
    IdentificationRecord record;
    std::memset(&record, 0, sizeof record);
    uint32_t found = 0;
    if (m_component->QueryItems(MacAddressItem.selector, &record, &found) != 0)
        return QStringLiteral("NONE");
    return fromComponentText(record.adapterAddress);
}

QString LockingCode::HardwareKeySelector() const
{
    return Selector(IdentificationItem::HardwareKey);
}

QString LockingCode::DiskIdSelector() const
{
    return Selector(IdentificationItem::DiskId);
}

QString LockingCode::MacAddressSelector() const
{
    return Selector(IdentificationItem::MacAddress);
}

QString LockingCode::HardwareKeyCode(int kind) const
{
    return Code(IdentificationItem::HardwareKey, kind);
}

QString LockingCode::DiskIdCode(int kind) const
{
    return Code(IdentificationItem::DiskId, kind);
}

QString LockingCode::MacAddressCode(int kind) const
{
    return Code(IdentificationItem::MacAddress, kind);
}

bool LockingCode::HardwareKeyFound() const
{
    return Found(IdentificationItem::HardwareKey);
}

bool LockingCode::DiskIdFound() const
{
    return Found(IdentificationItem::DiskId);
}

bool LockingCode::MacAddressFound() const
{
    return Found(IdentificationItem::MacAddress);
}

QString LockingCode::Selector(IdentificationItem item) const
{
    return items[size_t(item)].selector;
}

QString LockingCode::Code(IdentificationItem item, int kind) const
{
    const ItemCodes &codes = items[size_t(item)];
    return kind == 0 ? codes.shortCode : kind == 1 ? codes.longCode : QString();
}

bool LockingCode::Found(IdentificationItem item) const
{
    return foundItems & IdentificationItemInfo::of(item).selector;
}
