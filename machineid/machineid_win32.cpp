// Windows side of the identification component: host name, adapter address, system volume serial
// number and hardware keys, asked of the system. Anything that cannot be read means "not found".
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winsock2.h>
#include <ws2ipdef.h>

#include <cfgmgr32.h>
#include <iphlpapi.h>
#include <netioapi.h>
#include <setupapi.h>

#include "machineid_platform.h"
#include "machineid_win32_testing.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The length counts characters without a terminator, so the result carries no trailing null. The
// first conversion only measures, the second writes. Zero or negative lengths stop here: the API
// rejects 0 and reads -1 as "up to the null", which would count the terminator into the text.
std::string Utf8(const wchar_t *text, int length)
{
    if (length <= 0)
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &result[0], size, nullptr, nullptr);
    return result;
}

// Two upper-case digits for each byte, high half first, without separators: the bytes 0A F3 give
// "0AF3".
std::string HexText(const BYTE *bytes, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

// What the system says about one network interface and the device behind it.
struct DeviceNode
{
    std::string enumerator; // upper case: "PCI", "USB" ...
    bool removable = false;
};

// SystemInterfaces fills this from the system and the test setter fills it from its arguments;
// InterfaceOf only reads it. The classification therefore runs the same way on both sources.
struct InterfaceFacts
{
    // Upper case, because it is the key looked up in the map that NetworkDevices builds.
    std::string name;
    IF_INDEX index = 0;
    uint32_t type = 0;
    // Both flags stay false when the system has no row for the interface, which is enough to keep
    // it from becoming a candidate.
    bool hardware = false;
    bool filter = false;
    std::string current;
    std::string permanent;
    // Kept apart from an empty device list: an interface without a known device node can still be
    // a candidate, while one whose node was found but whose list is empty cannot.
    bool deviceFound = false;
    std::vector<DeviceNode> devices; // the device, then its ancestors
    std::string locationPath;
    bool hasFirmwareIndex = false;
    uint32_t firmwareIndex = 0;
};

constexpr uint32_t kEthernet = 6;
constexpr uint32_t kWireless = 71;

// The candidate for the adapter policy, or false when the interface is none: not Ethernet or Wi-Fi,
// not hardware (virtual switches, tunnels, teams, VPN adapters), a filter, or a device that the
// system itself created (root or software enumerated).
bool CandidateOf(const InterfaceFacts &facts, machineid::AdapterCandidate *candidate)
{
    // Nothing is written to the candidate until both rejections are passed. After a false return
    // it is as the caller left it, which is why InterfaceOf fills in the name and current address
    // itself.
    if ((facts.type != kEthernet && facts.type != kWireless) || !facts.hardware || facts.filter)
        return false;
    if (facts.deviceFound
        && (facts.devices.empty() || facts.devices.front().enumerator == "ROOT"
            || facts.devices.front().enumerator == "SWD"))
        return false;
    candidate->name = facts.name;
    candidate->permanentAddress = facts.permanent;
    candidate->currentAddress = facts.current;
    // Windows keeps no record of how the current address came about. With no permanent address
    // reported, it counts as the hardware's own unless it is locally administered, as random and
    // hand-set addresses are.
    candidate->currentIsOwn = !facts.current.empty() && (machineid::HexDigit(facts.current[1]) & 0x2) == 0;
    // The character at position 1 is the low digit of the first byte, whose bit of value 2 marks a
    // locally administered address. An address starting 08 gives 8 & 2 = 0 and is the hardware's
    // own; one starting 02 gives 2 and counts as random. An empty address is neither.
    candidate->currentIsRandom = !facts.current.empty() && !candidate->currentIsOwn;
    candidate->wireless = facts.type == kWireless;
    // The whole chain counts, not just the device: a plain PCI network chip behind a removable PCI
    // bridge is removable too. The bus name comes from the first match, the one nearest the
    // device, so a chain of PCI, USB, PCI without removable flags yields "USB".
    for (const DeviceNode &node : facts.devices) {
        if (node.enumerator == "USB" || node.enumerator == "PCMCIA" || node.enumerator == "SD"
            || (node.enumerator == "PCI" && node.removable)) {
            candidate->removable = true;
            if (candidate->removableBus.empty())
                candidate->removableBus = node.enumerator == "SD" ? "SDIO" : node.enumerator;
        }
    }
    candidate->hasFirmwareIndex = facts.hasFirmwareIndex;
    candidate->firmwareIndex = facts.firmwareIndex;
    candidate->busLocation = facts.locationPath;
    return true;
}

constexpr uint32_t kLoopback = 24;
constexpr uint32_t kTunnel = 131;

// Changes ASCII letters only, so the result does not depend on the process locale.
std::string LowerText(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Every interface, the policy's candidates eligible; the others with what they are.
machineid::NetworkInterface InterfaceOf(const InterfaceFacts &facts)
{
    machineid::NetworkInterface entry;
    entry.eligible = CandidateOf(facts, &entry.adapter);
    entry.adapter.name = facts.name;
    // Every interface's address in use, which an earlier choice may have taken its code from.
    entry.adapter.currentAddress = facts.current;
    // The same test as in CandidateOf, repeated because a false result there does not say which
    // condition failed.
    const bool systemMade = facts.deviceFound
        && (facts.devices.empty() || facts.devices.front().enumerator == "ROOT"
            || facts.devices.front().enumerator == "SWD");
    // An eligible interface counts as a device even when no device node was found. One that is not
    // eligible must prove it: hardware, no filter, and a node that the system did not create
    // itself.
    entry.device = entry.eligible || (facts.hardware && !facts.filter && facts.deviceFound && !systemMade);
    if (entry.device && !facts.devices.empty())
        entry.bus = LowerText(facts.devices.front().enumerator);
    // The first match wins, so the order matters. An Ethernet interface enumerated by ROOT is not
    // eligible, fits none of the later tests and ends as virtual; a filter on an Ethernet card is
    // named a filter before the device test is reached.
    if (entry.eligible)
        entry.kind = facts.type == kWireless ? MID_KIND_WIRELESS : MID_KIND_ETHERNET;
    else if (facts.type == kLoopback)
        entry.kind = MID_KIND_LOOPBACK;
    else if (facts.type == kTunnel)
        entry.kind = MID_KIND_TUNNEL;
    else if (facts.filter)
        entry.kind = MID_KIND_FILTER;
    else if (entry.device)
        entry.kind = MID_KIND_OTHER;
    else
        entry.kind = MID_KIND_VIRTUAL;
    // A tunnel or loopback interface is software, whatever flags it carries.
    if (entry.kind == MID_KIND_LOOPBACK || entry.kind == MID_KIND_TUNNEL)
        entry.device = false;
    return entry;
}

// What the test seam set in place of the system's adapters; empty: the system's own.
std::optional<std::vector<InterfaceFacts>> &AdaptersOverride()
{
    // The optional itself says whether an override is active. One that holds an empty list is
    // still active and means a machine without adapters, not a return to the system's own. Nothing
    // locks it, so set it before other threads ask for interfaces.
    static std::optional<std::vector<InterfaceFacts>> adapters;
    return adapters;
}

// ASCII only, like LowerText. Enumerator names and interface GUIDs pass through here before they
// are compared, since those comparisons are case-sensitive.
std::string UpperText(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Reads words separated by spaces, the device first and its ancestors after it; a trailing "!"
// marks a node as removable. "pci! pci acpi" gives a removable PCI node, a fixed PCI node and an
// ACPI node. Repeated spaces add no nodes.
std::vector<DeviceNode> ParseDeviceChain(const std::string &chain)
{
    std::vector<DeviceNode> nodes;
    std::size_t start = 0;
    while (start < chain.size()) {
        std::size_t end = chain.find(' ', start);
        if (end == std::string::npos)
            end = chain.size();
        std::string word = chain.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        DeviceNode node;
        // The word is not empty here, which back() requires.
        node.removable = word.back() == '!';
        if (node.removable)
            word.pop_back();
        node.enumerator = UpperText(word);
        nodes.push_back(node);
    }
    return nodes;
}

// The hardware IDs of a device (a list of null-terminated texts).
std::vector<std::wstring> HardwareIds(HDEVINFO devices, SP_DEVINFO_DATA *device)
{
    std::vector<std::wstring> ids;
    DWORD type = 0;
    DWORD size = 0;
    // A call without a buffer is meant to fail: it reports the size needed, in bytes. Any error
    // other than the insufficient buffer means that the device has no such property or cannot be
    // read.
    SetupDiGetDeviceRegistryPropertyW(devices, device, SPDRP_HARDWAREID, &type, nullptr, 0, &size);
    if (size == 0 || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return ids;
    // Two extra nulls so that a list stored without its final terminator still ends.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    if (!SetupDiGetDeviceRegistryPropertyW(
            devices, device, SPDRP_HARDWAREID, &type, reinterpret_cast<PBYTE>(buffer.data()), size, nullptr)
        || type != REG_MULTI_SZ)
        return ids;
    // Each step jumps over one text and its terminator. An empty text marks the end of the list,
    // which the extra nulls in the buffer guarantee.
    for (const wchar_t *p = buffer.data(); *p; p += wcslen(p) + 1)
        ids.emplace_back(p);
    return ids;
}

std::wstring InstanceId(HDEVINFO devices, SP_DEVINFO_DATA *device)
{
    DWORD size = 0;
    SetupDiGetDeviceInstanceIdW(devices, device, nullptr, 0, &size);
    if (size == 0)
        return std::wstring();
    // This API counts in characters, unlike the property calls that count in bytes, so the size is
    // not divided.
    std::vector<wchar_t> buffer(size + 1, L'\0');
    if (!SetupDiGetDeviceInstanceIdW(devices, device, buffer.data(), size, nullptr))
        return std::wstring();
    return std::wstring(buffer.data());
}

// A text property of a device node (the first entry of a list); empty when it has none.
std::string NodeText(DEVINST node, ULONG property)
{
    ULONG type = 0;
    ULONG size = 0;
    // CR_BUFFER_SMALL is the expected answer to the size query; anything else means that there is
    // no text to fetch.
    if (CM_Get_DevNode_Registry_PropertyW(node, property, &type, nullptr, &size, 0) != CR_BUFFER_SMALL
        || size == 0)
        return std::string();
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    if (CM_Get_DevNode_Registry_PropertyW(node, property, &type, buffer.data(), &size, 0) != CR_SUCCESS
        || (type != REG_SZ && type != REG_MULTI_SZ))
        return std::string();
    // wcslen stops at the first null, which is what picks the first entry when the property is a
    // list. The two spare nulls end a value stored without a terminator.
    return Utf8(buffer.data(), static_cast<int>(wcslen(buffer.data())));
}

// The value may be used only when this returns true: the property has to exist, fit a DWORD and be
// stored as one.
bool NodeNumber(DEVINST node, ULONG property, DWORD *value)
{
    ULONG type = 0;
    ULONG size = sizeof(*value);
    return CM_Get_DevNode_Registry_PropertyW(node, property, &type, value, &size, 0) == CR_SUCCESS
        && type == REG_DWORD;
}

// A test's error for the system listings; 0: none.
DWORD &ListingErrorForTesting()
{
    static DWORD error = 0;
    return error;
}

// Exhausted memory or handles say nothing about what is there: the component could not look.
// Any other failure (ERROR_NO_DATA above all) is an absence.
void NoteListingError(DWORD error)
{
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY || error == ERROR_NO_SYSTEM_RESOURCES
        || error == ERROR_TOO_MANY_OPEN_FILES)
        machineid::NoteCannotLook();
}

// Whether a test fails the listing; its error noted as the system's would be.
bool ListingFailsForTesting()
{
    if (ListingErrorForTesting() == 0)
        return false;
    NoteListingError(ListingErrorForTesting());
    return true;
}

// The devices of the network class by the GUID name of their interface (upper case).
std::map<std::string, DEVINST> NetworkDevices()
{
    static const GUID netClass
        = {0x4d36e972, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
    std::map<std::string, DEVINST> result;
    HDEVINFO devices = SetupDiGetClassDevsW(&netClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        NoteListingError(GetLastError());
        return result;
    }
    SP_DEVINFO_DATA device;
    for (DWORD i = 0;; ++i) {
        ZeroMemory(&device, sizeof(device));
        device.cbSize = sizeof(device);
        if (!SetupDiEnumDeviceInfo(devices, i, &device))
            break;
        HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t value[64] = {};
        DWORD type = 0;
        DWORD size = sizeof(value) - sizeof(wchar_t);
        if (RegQueryValueExW(key, L"NetCfgInstanceId", nullptr, &type, reinterpret_cast<BYTE *>(value), &size)
                == ERROR_SUCCESS
            && type == REG_SZ)
            result[UpperText(Utf8(value, static_cast<int>(wcslen(value))))] = device.DevInst;
        RegCloseKey(key);
    }
    SetupDiDestroyDeviceInfoList(devices);
    return result;
}

// The on-board devices that the firmware's SMBIOS tables list.
std::vector<machineid::OnboardDevice> FirmwareOnboardDevices()
{
    const DWORD provider = (DWORD('R') << 24) | (DWORD('S') << 16) | (DWORD('M') << 8) | DWORD('B');
    // Asks for the size only. A failure gives 0, and 8 bytes or fewer would be a header without
    // any structures, so both end here.
    const UINT size = GetSystemFirmwareTable(provider, 0, nullptr, 0);
    if (size <= 8)
        return {};
    std::vector<BYTE> buffer(size);
    if (GetSystemFirmwareTable(provider, 0, buffer.data(), size) != size)
        return {};
    // Eight bytes of header, the last four the length of the structure table that follows.
    DWORD length = 0;
    // Copied rather than read through a cast pointer, which keeps the access free of alignment and
    // aliasing rules. The length is then capped by the bytes really received: with 2008 bytes read
    // and a stated length of 3000, only 2000 are parsed.
    std::memcpy(&length, &buffer[4], sizeof(length));
    return machineid::OnboardDevices(buffer.data() + 8, std::min<std::size_t>(length, size - 8));
}

// The device behind an interface and its ancestors, up to the root of the device tree.
void ReadDevice(DEVINST device, const std::vector<machineid::OnboardDevice> &onboard, InterfaceFacts *facts)
{
    facts->deviceFound = true;
    // Taken from the device itself, before the walk, so it never describes an ancestor.
    facts->locationPath = NodeText(device, CM_DRP_LOCATION_PATHS);
    // These two flags limit the firmware lookup to the first PCI node, and only when no USB,
    // PCMCIA or SD node lies below it. The PCI node above a USB adapter is the USB controller,
    // whose on-board index must not be credited to the adapter.
    bool otherBus = false;
    bool pciSeen = false;
    DEVINST node = device;
    // The walk normally ends when a node has no parent; the limit bounds it in any case.
    for (int depth = 0; depth < 64; ++depth) {
        DeviceNode entry;
        entry.enumerator = UpperText(NodeText(node, CM_DRP_ENUMERATOR_NAME));
        DWORD capabilities = 0;
        entry.removable
            = NodeNumber(node, CM_DRP_CAPABILITIES, &capabilities) && (capabilities & CM_DEVCAP_REMOVABLE);
        if (entry.enumerator == "USB" || entry.enumerator == "PCMCIA" || entry.enumerator == "SD") {
            otherBus = true;
        } else if (entry.enumerator == "PCI") {
            DWORD bus = 0;
            DWORD address = 0;
            // The address holds the PCI device number in its high word and the function in its low
            // word, packed here into one byte of five and three bits. Address 0x001F0006 is device
            // 31, function 6: (31 << 3) | 6 = 0xFE.
            if (!pciSeen && !otherBus && NodeNumber(node, CM_DRP_BUSNUMBER, &bus)
                && NodeNumber(node, CM_DRP_ADDRESS, &address))
                facts->hasFirmwareIndex = machineid::OnboardIndex(
                    onboard, bus, ((address >> 16) << 3) | (address & 0x7), &facts->firmwareIndex);
            // Set even when the lookup finds nothing, so that a bridge further up is not tried in
            // the card's place.
            pciSeen = true;
        }
        // Appending in walking order keeps the device at the front, where CandidateOf and
        // InterfaceOf look for its own enumerator.
        facts->devices.push_back(entry);
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, node, 0) != CR_SUCCESS)
            break;
        node = parent;
    }
}

std::vector<InterfaceFacts> SystemInterfaces()
{
    if (ListingFailsForTesting())
        return {};
    const ULONG flags = GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST
        | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;
    std::vector<unsigned char> buffer(16 * 1024);
    ULONG size = static_cast<ULONG>(buffer.size());
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the calls; a few rounds settle it.
    for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        status = GetAdaptersAddresses(
            AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()), &size);
    }
    if (status != NO_ERROR) {
        NoteListingError(status);
        return {};
    }

    const std::map<std::string, DEVINST> devices = NetworkDevices();
    const std::vector<machineid::OnboardDevice> onboard = FirmwareOnboardDevices();
    std::vector<InterfaceFacts> interfaces;
    for (const IP_ADAPTER_ADDRESSES *entry = reinterpret_cast<const IP_ADAPTER_ADDRESSES *>(buffer.data());
         entry; entry = entry->Next) {
        InterfaceFacts facts;
        facts.name = UpperText(entry->AdapterName ? entry->AdapterName : "");
        facts.index = entry->IfIndex;
        facts.type = entry->IfType;
        facts.current = machineid::AddressText(entry->PhysicalAddress, entry->PhysicalAddressLength);
        MIB_IF_ROW2 row;
        ZeroMemory(&row, sizeof(row));
        row.InterfaceLuid = entry->Luid;
        if (GetIfEntry2(&row) == NO_ERROR) {
            facts.hardware = row.InterfaceAndOperStatusFlags.HardwareInterface;
            facts.filter = row.InterfaceAndOperStatusFlags.FilterInterface;
            facts.permanent = machineid::AddressText(row.PermanentPhysicalAddress, row.PhysicalAddressLength);
        }
        const auto device = devices.find(facts.name);
        if (device != devices.end())
            ReadDevice(device->second, onboard, &facts);
        interfaces.push_back(facts);
    }
    return interfaces;
}

// Plain facts about one USB device, from the system or the test setter, so that KeyDevices treats
// both alike.
struct UsbDeviceFacts
{
    std::vector<std::string> hardwareIds;
    std::string instanceId;
    bool capabilitiesKnown = false;
    // Windows sets this capability when the device supplies an ID of its own, such as a serial
    // number. Otherwise the last part of the instance ID is made up by the system, so KeySerial is
    // given this flag together with the ID.
    bool uniqueId = false;
};

// What the test seam set in place of the system's USB devices; empty: the system's own.
std::optional<std::vector<UsbDeviceFacts>> &UsbDevicesOverride()
{
    static std::optional<std::vector<UsbDeviceFacts>> devices;
    return devices;
}

std::vector<UsbDeviceFacts> SystemUsbDevices()
{
    std::vector<UsbDeviceFacts> result;
    if (ListingFailsForTesting())
        return result;
    HDEVINFO devices = SetupDiGetClassDevsW(nullptr, L"USB", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (devices == INVALID_HANDLE_VALUE) {
        NoteListingError(GetLastError());
        return result;
    }
    SP_DEVINFO_DATA device;
    for (DWORD i = 0;; ++i) {
        ZeroMemory(&device, sizeof(device));
        device.cbSize = sizeof(device);
        if (!SetupDiEnumDeviceInfo(devices, i, &device))
            break;
        UsbDeviceFacts facts;
        for (const std::wstring &id : HardwareIds(devices, &device))
            facts.hardwareIds.push_back(Utf8(id.c_str(), static_cast<int>(id.size())));
        const std::wstring instance = InstanceId(devices, &device);
        facts.instanceId = Utf8(instance.c_str(), static_cast<int>(instance.size()));
        DWORD capabilities = 0;
        DWORD type = 0;
        facts.capabilitiesKnown
            = SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_CAPABILITIES, &type,
                  reinterpret_cast<PBYTE>(&capabilities), sizeof(capabilities), nullptr)
            && type == REG_DWORD;
        facts.uniqueId = facts.capabilitiesKnown && (capabilities & CM_DEVCAP_UNIQUEID);
        result.push_back(facts);
    }
    SetupDiDestroyDeviceInfoList(devices);
    return result;
}

// One volume with what the disk ID needs of it.
struct VolumeFacts
{
    std::string volumeName;
    std::string mountPath; // empty when it has none
    // The serial number and file system mean something only when this is true; DiskIdentifier and
    // FileSystems check it before using them.
    bool readable = false;
    uint32_t serial = 0;
    std::string fileSystem;
    bool system = false; // only set by the test seam
};

// What the test seam set in place of the system's volumes; empty: the system's own.
std::optional<std::vector<VolumeFacts>> &VolumesOverride()
{
    static std::optional<std::vector<VolumeFacts>> volumes;
    return volumes;
}

// Splits the number by shifts, highest byte first, so the text reads like the number whatever the
// byte order in memory. Leading zeros stay: 0x00000FA0 gives "00000FA0", always eight digits.
std::string SerialText(uint32_t serial)
{
    const BYTE bytes[4] = {BYTE(serial >> 24), BYTE(serial >> 16), BYTE(serial >> 8), BYTE(serial)};
    return HexText(bytes, 4);
}

// The first path name of a volume ("D:\\"); empty when it is mounted nowhere.
std::string FirstPathName(const wchar_t *volume)
{
    DWORD size = 0;
    // As a size query this call is expected to fail with ERROR_MORE_DATA. The size is in
    // characters and covers the whole list of paths, of which only the first is used.
    if (GetVolumePathNamesForVolumeNameW(volume, nullptr, 0, &size) || GetLastError() != ERROR_MORE_DATA
        || size == 0)
        return std::string();
    std::vector<wchar_t> buffer(size + 2, L'\0');
    if (!GetVolumePathNamesForVolumeNameW(volume, buffer.data(), size, &size))
        return std::string();
    return Utf8(buffer.data(), static_cast<int>(wcslen(buffer.data())));
}

// Every volume of the machine. A drive without a medium (a card reader, an optical drive) would ask
// the user to insert one; failing critical errors quietly instead makes it merely unreadable.
std::vector<VolumeFacts> SystemVolumes()
{
    std::vector<VolumeFacts> volumes;
    if (ListingFailsForTesting())
        return volumes;
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    SetErrorMode(previous | SEM_FAILCRITICALERRORS);
    wchar_t name[MAX_PATH + 1] = {};
    const HANDLE find = FindFirstVolumeW(name, MAX_PATH);
    if (find == INVALID_HANDLE_VALUE)
        NoteListingError(GetLastError());
    if (find != INVALID_HANDLE_VALUE) {
        do {
            VolumeFacts volume;
            volume.volumeName = Utf8(name, static_cast<int>(wcslen(name)));
            volume.mountPath = FirstPathName(name);
            DWORD serial = 0;
            wchar_t fileSystem[MAX_PATH + 1] = {};
            volume.readable
                = GetVolumeInformationW(name, nullptr, 0, &serial, nullptr, nullptr, fileSystem, MAX_PATH)
                != 0;
            volume.serial = serial;
            volume.fileSystem = Utf8(fileSystem, static_cast<int>(wcslen(fileSystem)));
            volumes.push_back(volume);
        } while (FindNextVolumeW(find, name, MAX_PATH));
        FindVolumeClose(find);
    }
    SetErrorMode(previous);
    return volumes;
}
} // namespace

namespace machineid {

bool HostName(std::string *name)
{
    DWORD size = 0;
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    if (size == 0)
        return false;
    std::vector<wchar_t> buffer(size + 1, L'\0');
    // On success the size no longer counts the terminator, unlike the size from the query, so it
    // is the exact length to convert.
    if (!GetComputerNameExW(ComputerNameDnsHostname, buffer.data(), &size) || size == 0)
        return false;
    *name = Utf8(buffer.data(), static_cast<int>(size));
    return !name->empty();
}

std::vector<NetworkInterface> NetworkInterfaces()
{
    std::vector<NetworkInterface> interfaces;
    // One branch is an existing list and the other a temporary, so the expression yields a
    // temporary either way: an override is copied, and the loop keeps the copy alive until it
    // ends.
    for (const InterfaceFacts &facts : AdaptersOverride() ? *AdaptersOverride() : SystemInterfaces())
        interfaces.push_back(InterfaceOf(facts));
    return interfaces;
}

bool DiskIdentifier(DiskFacts *facts)
{
    // Set first so that every early return reports it; only the two successful paths replace it.
    // The device may already be filled in when the result is false, naming the volume that could
    // not be read.
    facts->reason = MID_DISK_NO_VOLUME;
    if (VolumesOverride()) {
        for (const VolumeFacts &volume : *VolumesOverride()) {
            // The first volume marked as system decides. If it is unreadable the search ends there
            // and does not go on to another one.
            if (!volume.system)
                continue;
            facts->device = volume.mountPath;
            if (!volume.readable)
                return false;
            facts->fileSystem = volume.fileSystem;
            facts->identifier = SerialText(volume.serial);
            facts->source = MID_DISK_SOURCE_VOLUME;
            facts->reason = MID_DISK_FOUND;
            return true;
        }
        return false;
    }
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length written, so the buffer holds
    // no usable path then.
    if (length == 0 || length >= MAX_PATH)
        return false;
    wchar_t root[MAX_PATH + 1] = {};
    // Cuts the directory down to the root of its volume, "C:\Windows" to "C:\", with the trailing
    // backslash that GetVolumeInformationW requires.
    if (!GetVolumePathNameW(windows, root, MAX_PATH))
        return false;
    facts->device = Utf8(root, static_cast<int>(wcslen(root)));
    DWORD serial = 0;
    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, fileSystem, MAX_PATH))
        return false;
    facts->fileSystem = Utf8(fileSystem, static_cast<int>(wcslen(fileSystem)));
    // Windows assigns this number when the volume is formatted, so formatting it again changes the
    // identifier.
    facts->identifier = SerialText(serial);
    facts->source = MID_DISK_SOURCE_VOLUME;
    facts->reason = MID_DISK_FOUND;
    return true;
}

std::vector<DiskFacts> FileSystems()
{
    std::vector<DiskFacts> systems;
    for (const VolumeFacts &volume : VolumesOverride() ? *VolumesOverride() : SystemVolumes()) {
        if (!volume.readable)
            continue;
        DiskFacts facts;
        facts.identifier = SerialText(volume.serial);
        facts.fileSystem = volume.fileSystem;
        // The volume's own name here, with the path in the mount point; DiskIdentifier puts the
        // path in this field. The identifiers are built alike in both and can be compared.
        facts.device = volume.volumeName;
        facts.mountPoint = volume.mountPath;
        facts.source = MID_DISK_SOURCE_VOLUME;
        facts.reason = MID_DISK_FOUND;
        systems.push_back(facts);
    }
    return systems;
}

std::vector<KeyDevice> KeyDevices()
{
    std::vector<std::pair<std::string, KeyDevice>> keys;
    const std::vector<UsbIdPair> &ids = HardwareKeyIds();
    for (const UsbDeviceFacts &device : UsbDevicesOverride() ? *UsbDevicesOverride() : SystemUsbDevices()) {
        // A device lists several hardware IDs, usually from the most specific to the more general,
        // and more than one may hold the same vendor and product. Stopping at the first match
        // yields one key per device.
        for (const std::string &hardwareId : device.hardwareIds) {
            UsbIdPair pair;
            if (!ParseUsbHardwareId(hardwareId, &pair)
                || std::find(ids.begin(), ids.end(), pair) == ids.end())
                continue;
            KeyDevice key;
            key.vendor = pair.first;
            key.product = pair.second;
            key.serial = KeySerial(device.instanceId, device.capabilitiesKnown, device.uniqueId);
            keys.emplace_back(UpperText(device.instanceId), key);
            break;
        }
    }
    // By instance ID, then by identifier.
    std::sort(keys.begin(), keys.end(),
        [](const std::pair<std::string, KeyDevice> &a, const std::pair<std::string, KeyDevice> &b) {
            // Ordering by both parts makes the result independent of the order in which the system
            // lists the devices. The instance ID was put in upper case so that its spelling does
            // not matter.
            return std::make_pair(
                       a.first, HardwareKeyIdentifier(a.second.vendor, a.second.product, a.second.serial))
                < std::make_pair(
                    b.first, HardwareKeyIdentifier(b.second.vendor, b.second.product, b.second.serial));
        });
    std::vector<KeyDevice> result;
    for (const auto &key : keys)
        result.push_back(key.second);
    return result;
}

} // namespace machineid

extern "C" {

void MachineIdFailWindowsListingsForTesting(uint32_t error)
{
    ListingErrorForTesting() = error;
}

// Null brings back the system's adapters; a valid pointer with a count of 0 simulates a machine
// without any. The texts are copied, so the caller may release its arrays afterwards.
void MachineIdSetWindowsAdaptersForTesting(const MachineIdWindowsAdapter *adapters, uint32_t count)
{
    AdaptersOverride().reset();
    if (!adapters)
        return;
    std::vector<InterfaceFacts> list;
    for (uint32_t i = 0; i < count; ++i) {
        const MachineIdWindowsAdapter &adapter = adapters[i];
        InterfaceFacts facts;
        facts.name = UpperText(adapter.name ? adapter.name : "");
        facts.index = adapter.interfaceIndex;
        facts.type = adapter.interfaceType;
        facts.hardware = adapter.hardwareInterface != 0;
        facts.filter = adapter.filterInterface != 0;
        facts.current = machineid::AddressText(adapter.currentAddress, 6);
        facts.permanent = machineid::AddressText(adapter.permanentAddress, 6);
        // A null chain means that no device node was found, which alone does not rule the
        // interface out. An empty text means a node without any enumerator, which CandidateOf
        // rejects.
        facts.deviceFound = adapter.devices != nullptr;
        facts.devices = ParseDeviceChain(adapter.devices ? adapter.devices : "");
        facts.locationPath = adapter.locationPath ? adapter.locationPath : "";
        facts.hasFirmwareIndex = adapter.hasFirmwareIndex != 0;
        facts.firmwareIndex = adapter.firmwareIndex;
        list.push_back(facts);
    }
    // Assigned only once the list is complete.
    AdaptersOverride() = std::move(list);
}

void MachineIdSetWindowsUsbDevicesForTesting(const MachineIdWindowsUsbDevice *devices, uint32_t count)
{
    UsbDevicesOverride().reset();
    if (!devices)
        return;
    std::vector<UsbDeviceFacts> list;
    for (uint32_t i = 0; i < count; ++i) {
        UsbDeviceFacts facts;
        const std::string ids = devices[i].hardwareIds ? devices[i].hardwareIds : "";
        std::size_t start = 0;
        // The minimum turns "not found" into the end of the text, so the last ID needs no
        // separator. For "ab|c" the ranges are 0 to 2 and 3 to 4, then start becomes 5 and the
        // loop ends. Empty parts are dropped.
        while (start <= ids.size()) {
            const std::size_t end = std::min(ids.find('|', start), ids.size());
            if (end > start)
                facts.hardwareIds.push_back(ids.substr(start, end - start));
            start = end + 1;
        }
        facts.instanceId = devices[i].instanceId ? devices[i].instanceId : "";
        facts.capabilitiesKnown = devices[i].capabilitiesKnown != 0;
        facts.uniqueId = devices[i].uniqueId != 0;
        list.push_back(facts);
    }
    UsbDevicesOverride() = std::move(list);
}

// Follows the same null and zero-count rules as the adapter setter. It feeds both DiskIdentifier
// and FileSystems.
void MachineIdSetWindowsVolumesForTesting(const MachineIdWindowsVolume *volumes, uint32_t count)
{
    VolumesOverride().reset();
    if (!volumes)
        return;
    std::vector<VolumeFacts> list;
    for (uint32_t i = 0; i < count; ++i) {
        VolumeFacts facts;
        facts.volumeName = volumes[i].volumeName ? volumes[i].volumeName : "";
        facts.mountPath = volumes[i].mountPath ? volumes[i].mountPath : "";
        facts.readable = volumes[i].readable != 0;
        facts.serial = volumes[i].serial;
        facts.fileSystem = volumes[i].fileSystem ? volumes[i].fileSystem : "";
        // Marks the volume that DiskIdentifier is to report; if none is marked, it finds no
        // volume. FileSystems ignores the mark.
        facts.system = volumes[i].system != 0;
        list.push_back(facts);
    }
    VolumesOverride() = std::move(list);
}

} // extern "C"
