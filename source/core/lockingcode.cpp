#include "core/lockingcode.h"

#include "core/machineidentification.h"

#include <cstring>

namespace {

constexpr uint32_t HardwareKey = MID_SELECTOR_HARDWARE_KEY;
constexpr uint32_t DiskId = MID_SELECTOR_DISK_ID;
constexpr uint32_t MacAddressItem = MID_SELECTOR_MAC_ADDRESS;

// A text code is at most 16 characters and its terminating null.
constexpr uint32_t TextCodeLength = 17;

// The component's 8-bit texts are UTF-8; reading stops at the array's end even without a null.
template <size_t N> QString fromComponentText(const char (&text)[N])
{
    return QString::fromUtf8(text, int(qstrnlen(text, N)));
}

QString selectorText(uint32_t selector)
{
    return QString::number(selector, 16).toUpper();
}

QString errorText(int status)
{
    return QStringLiteral("Invalid: error %1").arg(uint32_t(status));
}

QString shortCode(MachineIdentification *component, IdentificationRecord &record, uint32_t selector)
{
    uint32_t value = 0;
    const int status = component->NumericCode(&record, selector, &value);
    return status == 0 ? QString::number(value, 16).toUpper() : errorText(status);
}

QString longCode(MachineIdentification *component, IdentificationRecord &record, uint32_t selector,
    char (&buffer)[TextCodeLength], int &status)
{
    status = component->TextCode(&record, selector, buffer, TextCodeLength, nullptr);
    return status == 0 ? fromComponentText(buffer).toUpper() : errorText(status);
}

} // namespace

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

    if (!(found & HardwareKey)) {
        hardwareKeySelector = selectorText(HardwareKey);
        hardwareKeyShortCode = QStringLiteral("No hardware key");
        hardwareKeyLongCode = QStringLiteral("No hardware key ");
    } else if (m_component->QueryItems(HardwareKey, &record, &found) == 0 && found == HardwareKey) {
        hardwareKeySelector = selectorText(HardwareKey);
        foundItems |= HardwareKey;
        hardwareKeyShortCode = shortCode(m_component, record, HardwareKey);
        hardwareKeyLongCode = longCode(m_component, record, HardwareKey, buffer, textStatus);
    }

    // The disk ID is selected anew for each of its two codes.
    if (m_component->QueryItems(DiskId, &record, &found) == 0 && found == DiskId) {
        diskIdSelector = selectorText(DiskId);
        foundItems |= DiskId;
        diskIdShortCode = shortCode(m_component, record, DiskId);
    }
    if (m_component->QueryItems(DiskId, &record, &found) == 0 && found == DiskId) {
        diskIdSelector = selectorText(DiskId);
        foundItems |= DiskId;
        diskIdLongCode = longCode(m_component, record, DiskId, buffer, textStatus);
    }

    status = m_component->QueryItems(MacAddressItem, &record, &found);
    if (status != 0)
        return status;
    if (found != MacAddressItem)
        return 0;
    macAddressSelector = selectorText(MacAddressItem);
    foundItems |= MacAddressItem;
    macAddressShortCode = shortCode(m_component, record, MacAddressItem);
    macAddressLongCode = longCode(m_component, record, MacAddressItem, buffer, textStatus);
    return textStatus;
}

int LockingCode::HardwareKeyCount() const
{
    IdentificationRecord record;
    std::memset(&record, 0, sizeof record);
    uint32_t out = 0;
    int count = 0;
    // Bounded, so a component that never reports the end of its keys cannot hang the start.
    while (count < MaxHardwareKeys
        && m_component->EnumerateKeys(HardwareKey, &record, &out, 2, uint32_t(count), 0)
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
    if (m_component->QueryItems(MacAddressItem, &record, &found) != 0)
        return QStringLiteral("NONE");
    return fromComponentText(record.adapterAddress);
}

QString LockingCode::HardwareKeySelector() const
{
    return hardwareKeySelector;
}

QString LockingCode::DiskIdSelector() const
{
    return diskIdSelector;
}

QString LockingCode::MacAddressSelector() const
{
    return macAddressSelector;
}

QString LockingCode::HardwareKeyCode(int kind) const
{
    return kind == 0 ? hardwareKeyShortCode : kind == 1 ? hardwareKeyLongCode : QString();
}

QString LockingCode::DiskIdCode(int kind) const
{
    return kind == 0 ? diskIdShortCode : kind == 1 ? diskIdLongCode : QString();
}

QString LockingCode::MacAddressCode(int kind) const
{
    return kind == 0 ? macAddressShortCode : kind == 1 ? macAddressLongCode : QString();
}

bool LockingCode::HardwareKeyFound() const
{
    return foundItems & HardwareKey;
}

bool LockingCode::DiskIdFound() const
{
    return foundItems & DiskId;
}

bool LockingCode::MacAddressFound() const
{
    return foundItems & MacAddressItem;
}
