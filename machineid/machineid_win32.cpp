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

#include <iphlpapi.h>
#include <netioapi.h>
#include <setupapi.h>

#include "machineid_platform.h"

#include <algorithm>
#include <cwchar>
#include <tuple>

namespace {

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

bool IsZero(const BYTE *bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](BYTE b) { return b == 0; });
}

struct Adapter
{
    bool software;
    IF_INDEX index;
    std::string address;
};

// The permanent address and whether the interface is a hardware one (PCI, USB and the like);
// false when the system cannot say.
bool InterfaceDetails(const IF_LUID &luid, std::string *permanent, bool *hardware)
{
    MIB_IF_ROW2 row;
    ZeroMemory(&row, sizeof(row));
    row.InterfaceLuid = luid;
    if (GetIfEntry2(&row) != NO_ERROR)
        return false;
    *hardware = row.InterfaceAndOperStatusFlags.HardwareInterface;
    if (row.PhysicalAddressLength == 6 && !IsZero(row.PermanentPhysicalAddress, 6))
        *permanent = HexText(row.PermanentPhysicalAddress, 6);
    return true;
}

std::wstring Upper(std::wstring text)
{
    for (wchar_t &c : text)
        if (c >= L'a' && c <= L'z')
            c = wchar_t(c - L'a' + L'A');
    return text;
}

// The hardware IDs of a device (a list of null-terminated texts).
std::vector<std::wstring> HardwareIds(HDEVINFO devices, SP_DEVINFO_DATA *device)
{
    std::vector<std::wstring> ids;
    DWORD type = 0;
    DWORD size = 0;
    SetupDiGetDeviceRegistryPropertyW(devices, device, SPDRP_HARDWAREID, &type, nullptr, 0, &size);
    if (size == 0 || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return ids;
    // Two extra nulls so that a list stored without its final terminator still ends.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    if (!SetupDiGetDeviceRegistryPropertyW(
            devices, device, SPDRP_HARDWAREID, &type, reinterpret_cast<PBYTE>(buffer.data()), size, nullptr)
        || type != REG_MULTI_SZ)
        return ids;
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
    std::vector<wchar_t> buffer(size + 1, L'\0');
    if (!SetupDiGetDeviceInstanceIdW(devices, device, buffer.data(), size, nullptr))
        return std::wstring();
    return std::wstring(buffer.data());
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
    if (!GetComputerNameExW(ComputerNameDnsHostname, buffer.data(), &size) || size == 0)
        return false;
    *name = Utf8(buffer.data(), static_cast<int>(size));
    return !name->empty();
}

bool AdapterAddress(std::string *address)
{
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
    if (status != NO_ERROR)
        return false;

    std::vector<Adapter> adapters;
    for (const IP_ADAPTER_ADDRESSES *entry = reinterpret_cast<const IP_ADAPTER_ADDRESSES *>(buffer.data());
         entry; entry = entry->Next) {
        if (entry->IfType != IF_TYPE_ETHERNET_CSMACD || entry->PhysicalAddressLength != 6
            || IsZero(entry->PhysicalAddress, 6))
            continue;
        // The factory address where the system knows it, else the current one.
        std::string permanent;
        bool hardware = false;
        InterfaceDetails(entry->Luid, &permanent, &hardware);
        Adapter adapter;
        adapter.software = !hardware;
        adapter.index = entry->IfIndex;
        adapter.address = permanent.empty() ? HexText(entry->PhysicalAddress, 6) : permanent;
        adapters.push_back(adapter);
    }
    if (adapters.empty())
        return false;
    // Hardware adapters before virtual switches and other software Ethernet, then by index.
    const auto best
        = std::min_element(adapters.begin(), adapters.end(), [](const Adapter &a, const Adapter &b) {
              return std::tie(a.software, a.index) < std::tie(b.software, b.index);
          });
    *address = best->address;
    return true;
}

bool DiskIdentifier(std::string *identifier)
{
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    wchar_t root[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(windows, root, MAX_PATH))
        return false;
    DWORD serial = 0;
    if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return false;
    const BYTE bytes[4] = {BYTE(serial >> 24), BYTE(serial >> 16), BYTE(serial >> 8), BYTE(serial)};
    *identifier = HexText(bytes, 4);
    return true;
}

std::vector<std::string> HardwareKeys()
{
    std::vector<std::pair<std::wstring, std::string>> keys;
    const std::vector<UsbIdPair> &ids = HardwareKeyIds();
    HDEVINFO devices = SetupDiGetClassDevsW(nullptr, L"USB", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (devices == INVALID_HANDLE_VALUE)
        return {};
    SP_DEVINFO_DATA device;
    for (DWORD i = 0;; ++i) {
        ZeroMemory(&device, sizeof(device));
        device.cbSize = sizeof(device);
        if (!SetupDiEnumDeviceInfo(devices, i, &device))
            break;
        for (const std::wstring &hardwareId : HardwareIds(devices, &device)) {
            UsbIdPair pair;
            if (!ParseUsbHardwareId(Utf8(hardwareId.c_str(), static_cast<int>(hardwareId.size())), &pair)
                || std::find(ids.begin(), ids.end(), pair) == ids.end())
                continue;
            const std::wstring instance = InstanceId(devices, &device);
            const std::string serial
                = InstanceSerial(Utf8(instance.c_str(), static_cast<int>(instance.size())));
            keys.emplace_back(Upper(instance), HardwareKeyIdentifier(pair.first, pair.second, serial));
            break;
        }
    }
    SetupDiDestroyDeviceInfoList(devices);
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> result;
    for (const auto &key : keys)
        result.push_back(key.second);
    return result;
}

} // namespace machineid
