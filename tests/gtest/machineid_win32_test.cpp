// The Windows identification component on machines described through its test seam: the facts
// that GetAdaptersAddresses, GetIfEntry2 and SetupAPI would report. The same machines as the Linux
// machine trees (tests/data/machineid/*.tree) where Windows has them, and the same expected codes.
#include "machineid.h"
#include "machineid_testing.h"
#include "machineid_win32_testing.h"
#include "machineidcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kEthernet = 6;
constexpr uint32_t kWireless = 71;
constexpr bool kHardware = true;
constexpr bool kSoftware = false;

// A device chain of an on-board PCI function, of one behind a USB hub, and of the root device tree.
const char OnBoard[] = "PCI ACPI ACPI_HAL ROOT";
const char OnUsb[] = "USB! USB PCI ACPI ACPI_HAL ROOT";

void ParseAddress(const std::string &text, uint8_t bytes[6])
{
    for (int i = 0; i < 6; ++i)
        bytes[i] = text.empty() ? 0 : uint8_t(std::stoul(text.substr(std::size_t(i) * 2, 2), nullptr, 16));
}

// One interface; an empty permanent address stands for the zeros of a driver that reports none.
struct Interface
{
    std::string name;
    uint32_t index;
    uint32_t type;
    bool hardware;
    std::string current;
    std::string permanent;
    const char *devices;
    const char *location;
    int firmwareIndex; // -1: none
    bool filter;
};

Interface Wired(const std::string &name, uint32_t index, const std::string &address, const char *devices,
    const char *location, int firmwareIndex = -1)
{
    return Interface {
        name, index, kEthernet, kHardware, address, address, devices, location, firmwareIndex, false};
}

struct WindowsMachine
{
    const char *name; // the Linux machine tree it mirrors, or what it shows
    std::vector<Interface> interfaces;
    const char *adapterAddress;
    const char *macCodes;
};

void PrintTo(const WindowsMachine &machine, std::ostream *stream)
{
    *stream << machine.name;
}

class WindowsSeam : public testing::Test
{
protected:
    void SetUp() override { MachineIdSetHardwareKeyIdsForTesting("fffe:0001,fffe:0002"); }

    void TearDown() override
    {
        MachineIdFailWindowsListingsForTesting(0);
        MachineIdSetWindowsAdaptersForTesting(nullptr, 0);
        MachineIdSetWindowsUsbDevicesForTesting(nullptr, 0);
        MachineIdSetHardwareKeyIdsForTesting(nullptr);
    }

    static void SetInterfaces(const std::vector<Interface> &interfaces)
    {
        std::vector<MachineIdWindowsAdapter> adapters;
        for (const Interface &entry : interfaces) {
            MachineIdWindowsAdapter adapter = {};
            adapter.name = entry.name.c_str();
            adapter.interfaceIndex = entry.index;
            adapter.interfaceType = entry.type;
            adapter.hardwareInterface = entry.hardware;
            adapter.filterInterface = entry.filter;
            ParseAddress(entry.current, adapter.currentAddress);
            ParseAddress(entry.permanent, adapter.permanentAddress);
            adapter.devices = entry.devices;
            adapter.locationPath = entry.location;
            adapter.hasFirmwareIndex = entry.firmwareIndex >= 0;
            adapter.firmwareIndex = entry.firmwareIndex >= 0 ? uint32_t(entry.firmwareIndex) : 0;
            adapters.push_back(adapter);
        }
        MachineIdSetWindowsAdaptersForTesting(adapters.data(), uint32_t(adapters.size()));
    }

    // The adapter's address and codes, "not found" or "query failed".
    static std::string MacAddressItem()
    {
        IdentificationRecord record;
        uint32_t found = 0;
        if (PrepareRecord(&record) != MID_OK
            || QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found) != MID_OK)
            return "query failed";
        if (found != MID_SELECTOR_MAC_ADDRESS)
            return record.adapterAddress[0] ? "address without the item" : "not found";
        return std::string(record.adapterAddress) + " "
            + machineidtest::CodesOfSelection(&record, MID_SELECTOR_MAC_ADDRESS);
    }

    static std::vector<std::string> Keys()
    {
        std::vector<std::string> keys;
        IdentificationRecord record;
        uint32_t out = 0;
        for (uint32_t index = 0; index < 16; ++index) {
            const int status = EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 2, index, 0);
            if (status == MID_NO_KEY_AT_INDEX)
                return keys;
            if (status != MID_OK)
                return {"enumeration failed"};
            keys.push_back(machineidtest::CodesOfSelection(&record, MID_SELECTOR_HARDWARE_KEY));
        }
        return {"no end"};
    }
};

class WindowsMachines : public WindowsSeam, public testing::WithParamInterface<WindowsMachine>
{
};

// Codes computed independently with Python's hashlib from the addresses; the same as the Linux
// machine trees give for the same adapters.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Seam, WindowsMachines, testing::Values(
    // The dock's adapter has the lower interface index and sorts first by location.
    WindowsMachine{"laptop-dock", {
        Wired("{D0C4A4E2-0001-4A4B-9C3D-000000000001}", 12, "54E1AD3F8A01", OnBoard, "PCIROOT(0)#PCI(1F06)"),
        Wired("{D0C4A4E2-0002-4A4B-9C3D-000000000002}", 7, "00E04C680001", OnUsb,
              "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(1)#USB(4)")},
        "54E1AD3F8A01", "DF27BC4C/QWHNDVX7Q2T0C770"},
    WindowsMachine{"thunderbolt-dock", {
        Wired("{D0C4A4E2-0001-4A4B-9C3D-000000000001}", 12, "54E1AD3F8A01", OnBoard, "PCIROOT(0)#PCI(1F06)"),
        Wired("{D0C4A4E2-0003-4A4B-9C3D-000000000003}", 9, "6C1FF7002007", "PCI! PCI! PCI! PCI ACPI ACPI_HAL ROOT",
              "PCIROOT(0)#PCI(0700)#PCI(0000)#PCI(0100)#PCI(0000)")},
        "54E1AD3F8A01", "DF27BC4C/QWHNDVX7Q2T0C770"},
    // A random address (locally administered) over the permanent one the driver reports.
    WindowsMachine{"wifi-randomised", {
        Interface{"{D0C4A4E2-0004-4A4B-9C3D-000000000004}", 18, kWireless, kHardware, "7A3E91C405D6", "3C58C29E4107",
                  OnBoard, "PCIROOT(0)#PCI(0C00)", -1, false},
        Interface{"{D0C4A4E2-0005-4A4B-9C3D-000000000005}", 5, kWireless, kHardware, "00C0CA123456", "00C0CA123456",
                  OnUsb, "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(4)", -1, false}},
        "3C58C29E4107", "4226CB59/KC3DSX097AP8WFKS"},
    // random-wifi: no permanent address reported; the random one is passed over.
    WindowsMachine{"random-wifi", {
        Interface{"{D0C4A4E2-0004-4A4B-9C3D-000000000004}", 18, kWireless, kHardware, "7A3E91C405D6", "",
                  OnBoard, "PCIROOT(0)#PCI(0C00)", -1, false},
        Interface{"{D0C4A4E2-0005-4A4B-9C3D-000000000005}", 5, kWireless, kHardware, "00C0CA123456", "00C0CA123456",
                  OnUsb, "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(4)", -1, false}},
        "00C0CA123456", "CE377D08/FFXV0TVGRMN0WY49"},
    // The firmware's on-board index (its SMBIOS tables) against the bus order.
    WindowsMachine{"onboard-index", {
        Wired("{D0C4A4E2-0006-4A4B-9C3D-000000000006}", 3, "0CC47A001902", OnBoard, "PCIROOT(0)#PCI(1900)", 2),
        Wired("{D0C4A4E2-0007-4A4B-9C3D-000000000007}", 4, "0CC47A030001", "PCI PCI ACPI ACPI_HAL ROOT",
              "PCIROOT(0)#PCI(1C02)#PCI(0000)", 1)},
        "0CC47A030001", "E65650C9/H3Q6D90Q6Y3KBYTT"},
    WindowsMachine{"usb-only", {
        Interface{"{D0C4A4E2-0008-4A4B-9C3D-000000000008}", 2, kWireless, kHardware, "B827EB000002", "B827EB000002",
                  OnUsb, "PCIROOT(0)#PCI(0000)#USBROOT(0)#USB(2)", -1, false},
        Wired("{D0C4A4E2-0009-4A4B-9C3D-000000000009}", 6, "B827EB000001", OnUsb,
              "PCIROOT(0)#PCI(0000)#USBROOT(0)#USB(1)#USB(1)")},
        "B827EB000001", "C59D13AE/GYNY17B4PXTYHCN9"},
    // Windows sees a virtio adapter as its PCI function.
    WindowsMachine{"virtio-vm", {
        Wired("{D0C4A4E2-000A-4A4B-9C3D-00000000000A}", 4, "525400123456", OnBoard, "PCIROOT(0)#PCI(0300)"),
        Wired("{D0C4A4E2-000B-4A4B-9C3D-00000000000B}", 9, "525400ABCD08", OnBoard, "PCIROOT(0)#PCI(0800)", 1)},
        "525400ABCD08", "77531078/20KEA2BBDPWH1GWS"},
    // Hyper-V's virtual switch and WSL's adapter (software), a VPN's TAP adapter (root-enumerated,
    // though it calls itself hardware) with the lowest index, a filter module, and the real adapter.
    WindowsMachine{"docker", {
        Interface{"{D0C4A4E2-000C-4A4B-9C3D-00000000000C}", 21, kEthernet, kSoftware, "00155D010203", "00155D010203",
                  "ROOT", "", -1, false},
        Interface{"{D0C4A4E2-000D-4A4B-9C3D-00000000000D}", 30, kEthernet, kSoftware, "00155DAB0001", "",
                  "SWD", "", -1, false},
        Interface{"{D0C4A4E2-000E-4A4B-9C3D-00000000000E}", 2, kEthernet, kHardware, "00FF1A2B3C4D", "00FF1A2B3C4D",
                  "ROOT", "", -1, false},
        Interface{"{D0C4A4E2-000F-4A4B-9C3D-00000000000F}", 3, kEthernet, kHardware, "525400123456", "525400123456",
                  OnBoard, "PCIROOT(0)#PCI(0300)", -1, true},
        Wired("{D0C4A4E2-0010-4A4B-9C3D-000000000010}", 11, "525400123456", OnBoard, "PCIROOT(0)#PCI(0300)")},
        "525400123456", "C4116A85/090BE06P09RB199V"},
    // An adapter's name and index play no part: first by location.
    WindowsMachine{"renamed", {
        Wired("{FFFFFFFF-0011-4A4B-9C3D-000000000011}", 15, "F0DEF1001900", OnBoard, "PCIROOT(0)#PCI(1900)"),
        Wired("{00000000-0012-4A4B-9C3D-000000000012}", 8, "F0DEF1030000", "PCI PCI ACPI ACPI_HAL ROOT",
              "PCIROOT(0)#PCI(1C00)#PCI(0000)")},
        "F0DEF1001900", "ED10670F/160Y66NAAAG12W1E"},
    // A team: the team's own adapter is software and carries a member's address.
    WindowsMachine{"bond", {
        Interface{"{D0C4A4E2-0013-4A4B-9C3D-000000000013}", 2, kEthernet, kSoftware, "002590AA0001", "002590AA0001",
                  "ROOT", "", -1, false},
        Wired("{D0C4A4E2-0014-4A4B-9C3D-000000000014}", 5, "002590AA0001", "PCI PCI ACPI ACPI_HAL ROOT",
              "PCIROOT(0)#PCI(1C04)#PCI(0000)"),
        Wired("{D0C4A4E2-0015-4A4B-9C3D-000000000015}", 6, "002590BB0002", "PCI PCI ACPI ACPI_HAL ROOT",
              "PCIROOT(0)#PCI(1C00)#PCI(0000)")},
        "002590BB0002", "7FDBFE39/BB4Z6WPQYD6YHY3Z"},
    // A device that SetupAPI did not find still counts, behind every located one.
    WindowsMachine{"device-unknown", {
        Wired("{00000000-0016-4A4B-9C3D-000000000016}", 1, "02FC00000001", nullptr, nullptr),
        Wired("{D0C4A4E2-0017-4A4B-9C3D-000000000017}", 2, "001B21A4C3D2", OnBoard, "PCIROOT(0)#PCI(1900)")},
        "001B21A4C3D2", "E2422600/B58X7SPQHKYMBQN1"},
    WindowsMachine{"device-unknown-alone", {
        Wired("{00000000-0016-4A4B-9C3D-000000000016}", 1, "001B21A4C3D2", nullptr, nullptr)},
        "001B21A4C3D2", "E2422600/B58X7SPQHKYMBQN1"},
    // Not Ethernet or Wi-Fi (a tunnel, type 131), or no device at all: nothing.
    WindowsMachine{"no-adapter", {
        Interface{"{D0C4A4E2-0017-4A4B-9C3D-000000000017}", 1, 131, kHardware, "001B21A4C3D2", "001B21A4C3D2",
                  OnBoard, "PCIROOT(0)#PCI(0300)", -1, false},
        Interface{"{D0C4A4E2-0018-4A4B-9C3D-000000000018}", 2, kEthernet, kHardware, "001B21A4C3D2", "001B21A4C3D2",
                  "", "", -1, false}},
        "not found", ""}),
    [](const testing::TestParamInfo<WindowsMachine> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            if (c == '-')
                c = '_';
        return name;
    });
// clang-format on

TEST_P(WindowsMachines, ChoosesThePolicysAdapter)
{
    ASSERT_NO_FATAL_FAILURE(SetInterfaces(GetParam().interfaces));
    const std::string expected = GetParam().macCodes[0]
        ? std::string(GetParam().adapterAddress) + " " + GetParam().macCodes
        : GetParam().adapterAddress;
    EXPECT_EQ(MacAddressItem(), expected);

    IdentificationRecord record;
    uint32_t found = 0;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    ASSERT_EQ(QueryItems(MID_SELECTOR_ALL, &record, &found), MID_OK);
    EXPECT_EQ((found & MID_SELECTOR_MAC_ADDRESS) != 0, GetParam().macCodes[0] != '\0');
}

// Each interface once, in the system's order, with its kind, reason, deciding rule and rank
// ("kind reason step rank", machineid.h's numbers); the chosen one is the MAC address item's adapter.
TEST_P(WindowsMachines, EnumerationExplainsTheChoice)
{
    // clang-format off
    const std::map<std::string, std::vector<std::string>> expected = {
        {"laptop-dock", {"1 0 0 1", "1 6 1 2"}},
        {"thunderbolt-dock", {"1 0 0 1", "1 6 1 2"}},
        {"wifi-randomised", {"2 0 0 1", "2 6 1 2"}},
        {"random-wifi", {"2 4 0 0", "2 0 0 1"}},
        {"onboard-index", {"1 7 3 2", "1 0 0 1"}},
        {"usb-only", {"2 7 2 2", "1 0 0 1"}},
        {"virtio-vm", {"1 7 3 2", "1 0 0 1"}},
        {"docker", {"9 1 0 0", "9 1 0 0", "9 1 0 0", "8 1 0 0", "1 0 0 1"}},
        {"renamed", {"1 0 0 1", "1 7 4 2"}},
        {"bond", {"9 1 0 0", "1 7 4 2", "1 0 0 1"}},
        {"device-unknown", {"1 7 4 2", "1 0 0 1"}},
        {"device-unknown-alone", {"1 0 0 1"}},
        {"no-adapter", {"7 1 0 0", "9 1 0 0"}},
    };
    // clang-format on
    const WindowsMachine &machine = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetInterfaces(machine.interfaces));
    uint32_t count = 0;
    ASSERT_EQ(EnumerateAdapters(nullptr, 0, &count), MID_ERROR_BUFFER_TOO_SMALL);
    ASSERT_EQ(count, machine.interfaces.size());
    std::vector<MachineIdAdapter> adapters(count);
    ASSERT_EQ(EnumerateAdapters(adapters.data(), count, &count), MID_OK);
    std::vector<std::string> actual;
    std::string chosen;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const MachineIdAdapter &adapter = adapters[i];
        std::string name = machine.interfaces[i].name;
        for (char &c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(adapter.name, name);
        actual.push_back(std::to_string(adapter.kind) + " " + std::to_string(adapter.reason) + " "
            + std::to_string(adapter.step) + " " + std::to_string(adapter.rank));
        if (adapter.flags & MID_ADAPTER_IS_CHOSEN)
            chosen = adapter.identityAddress;
    }
    EXPECT_EQ(actual, expected.at(machine.name));
    EXPECT_EQ(chosen, machine.macCodes[0] ? machine.adapterAddress : "");
}

// The system's own interfaces (Wine's, under the tests): whatever they are, the chosen one is the
// adapter whose address the MAC address item reports.
TEST_F(WindowsSeam, SystemEnumerationMatchesTheQuery)
{
    std::vector<MachineIdAdapter> adapters(64);
    uint32_t count = 0;
    ASSERT_EQ(EnumerateAdapters(adapters.data(), uint32_t(adapters.size()), &count), MID_OK);
    adapters.resize(count);
    std::string chosen;
    for (const MachineIdAdapter &adapter : adapters) {
        EXPECT_NE(adapter.name[0], '\0');
        if (adapter.flags & MID_ADAPTER_IS_CHOSEN)
            chosen = adapter.identityAddress;
    }
    IdentificationRecord record;
    uint32_t found = 0;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    ASSERT_EQ(QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found), MID_OK);
    EXPECT_EQ(chosen, found ? std::string(record.adapterAddress) : std::string());

    MachineIdDisk disk;
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    ASSERT_EQ(QueryItems(MID_SELECTOR_DISK_ID, &record, &found), MID_OK);
    EXPECT_EQ(disk.found != 0, found == MID_SELECTOR_DISK_ID);
    EXPECT_EQ(disk.source, disk.found ? uint32_t(MID_DISK_SOURCE_VOLUME) : uint32_t(MID_DISK_SOURCE_NONE));
}

TEST_F(WindowsSeam, EnumerationNamesWhatMakesAnAdapterRemovable)
{
    SetInterfaces({Wired("{A}", 1, "0CC47A001902", OnUsb, "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(1)"),
        Wired("{B}", 2, "0CC47A030001", "PCI! PCI ACPI ACPI_HAL ROOT", "PCIROOT(0)#PCI(0700)#PCI(0000)")});
    MachineIdAdapter adapters[2];
    uint32_t count = 0;
    ASSERT_EQ(EnumerateAdapters(adapters, 2, &count), MID_OK);
    EXPECT_STREQ(adapters[0].removableBus, "USB");
    EXPECT_STREQ(adapters[0].bus, "usb");
    EXPECT_STREQ(adapters[1].removableBus, "PCI");
    EXPECT_STREQ(adapters[1].bus, "pci");
    EXPECT_STREQ(adapters[1].busLocation, "PCIROOT(0)#PCI(0700)#PCI(0000)");
    EXPECT_EQ(adapters[1].identitySource, uint32_t(MID_IDENTITY_PERMANENT));
}

TEST_F(WindowsSeam, KeyDevicesInKeyOrder)
{
    const MachineIdWindowsUsbDevice devices[] = {
        {"USB\\VID_FFFE&PID_0002", "USB\\VID_FFFE&PID_0002\\KEY-B2", 1, 1},
        {"USB\\VID_046D&PID_C077", "USB\\VID_046D&PID_C077\\5&2C0A4B&0&3", 1, 0},
        {"USB\\VID_FFFE&PID_0001", "USB\\VID_FFFE&PID_0001\\5&1A2B3C&0&2", 1, 0},
    };
    MachineIdSetWindowsUsbDevicesForTesting(devices, 3);
    MachineIdKeyDevice keys[4];
    uint32_t count = 0;
    ASSERT_EQ(EnumerateKeyDevices(keys, 4, &count), MID_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(keys[0].productId, 0x0001);
    EXPECT_STREQ(keys[0].serial, "");
    EXPECT_EQ(keys[1].vendorId, 0xFFFE);
    EXPECT_STREQ(keys[1].serial, "KEY-B2");
    EXPECT_EQ(Keys().size(), 2u);
}

// The list order (the system's interface order) does not change the choice.
TEST_F(WindowsSeam, InterfaceOrderPlaysNoPart)
{
    std::vector<Interface> interfaces = {
        Wired("{A}", 1, "0CC47A001902", OnBoard, "PCIROOT(0)#PCI(1900)"),
        Wired("{B}", 2, "0CC47A030001", OnBoard, "PCIROOT(0)#PCI(1C02)#PCI(0000)"),
        Wired("{C}", 3, "00E04C680001", OnUsb, "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(1)"),
    };
    for (int round = 0; round < 3; ++round) {
        SetInterfaces(interfaces);
        EXPECT_EQ(MacAddressItem(), "0CC47A001902 FA43DB22/4HF0R8ZW764VN98S") << round;
        std::rotate(interfaces.begin(), interfaces.begin() + 1, interfaces.end());
    }
}

// --- Hardware keys -------------------------------------------------------------------------------

TEST_F(WindowsSeam, KeysWithSerialsKeepTheirCodes)
{
    const MachineIdWindowsUsbDevice devices[] = {
        {"USB\\VID_FFFE&PID_0001&REV_0100|USB\\VID_FFFE&PID_0001", "USB\\VID_FFFE&PID_0001\\KEY-A1", 1, 1},
        {"USB\\VID_046D&PID_C077&REV_7200|USB\\VID_046D&PID_C077", "USB\\VID_046D&PID_C077\\5&2C0A4B&0&3", 1,
            0},
        {"USB\\VID_FFFE&PID_0002&MI_00", "USB\\VID_FFFE&PID_0002&MI_00\\6&1F2E3D&0&0000", 1, 0},
    };
    MachineIdSetWindowsUsbDevicesForTesting(devices, 3);
    EXPECT_EQ(Keys(), std::vector<std::string> {"1CD64213/CDPBVMY8XZC3VH5K"});
}

// A key without a serial number: the same code in every port, the code "fffe:0001:" always gave.
TEST_F(WindowsSeam, KeyWithoutSerialKeepsItsCodeAcrossPorts)
{
    for (const char *instance :
        {"USB\\VID_FFFE&PID_0001\\5&1A2B3C&0&2", "USB\\VID_FFFE&PID_0001\\5&77EE01&0&4"}) {
        const MachineIdWindowsUsbDevice device = {"USB\\VID_FFFE&PID_0001", instance, 1, 0};
        MachineIdSetWindowsUsbDevicesForTesting(&device, 1);
        EXPECT_EQ(Keys(), std::vector<std::string> {"BD78B318/5BAZFGK5KJXSFBJM"}) << instance;
    }
    // Capabilities unreadable: the port-made name is still recognised.
    const MachineIdWindowsUsbDevice unknown
        = {"USB\\VID_FFFE&PID_0001", "USB\\VID_FFFE&PID_0001\\5&1A2B3C&0&2", 0, 0};
    MachineIdSetWindowsUsbDevicesForTesting(&unknown, 1);
    EXPECT_EQ(Keys(), std::vector<std::string> {"BD78B318/5BAZFGK5KJXSFBJM"});
}

TEST_F(WindowsSeam, LongSerialsCountWhole)
{
    const std::string a = "USB\\VID_FFFE&PID_0001\\" + std::string(290, 'S') + "A";
    const std::string b = "USB\\VID_FFFE&PID_0001\\" + std::string(290, 'S') + "B";
    const std::string k = "USB\\VID_FFFE&PID_0001\\" + std::string(245, 'K');
    const MachineIdWindowsUsbDevice devices[] = {
        {"USB\\VID_FFFE&PID_0001", k.c_str(), 1, 1},
        {"USB\\VID_FFFE&PID_0001", b.c_str(), 1, 1},
        {"USB\\VID_FFFE&PID_0001", a.c_str(), 1, 1},
    };
    MachineIdSetWindowsUsbDevicesForTesting(devices, 3);
    // In the order of the instance IDs.
    EXPECT_EQ(Keys(),
        (std::vector<std::string> {
            "1C0DD1FF/V0HQ0VTAP7263CQN", "087603E9/B6H3E3NEEMB9DXG5", "69B68DE6/QDFC5JNC0RYQ0XD0"}));
}

} // namespace

// Listings that fail for want of memory or handles leave the component unable to look; one that
// finds nothing (ERROR_NO_DATA, ERROR_NO_MORE_FILES) is an absence.
struct ListingFailure
{
    const char *name;
    uint32_t error;
    int status;
};

class WindowsListings : public WindowsSeam, public testing::WithParamInterface<ListingFailure>
{
};

INSTANTIATE_TEST_SUITE_P(Failures, WindowsListings,
    testing::Values(ListingFailure {"out_of_memory", 8 /* ERROR_NOT_ENOUGH_MEMORY */, MID_ERROR_CANNOT_LOOK},
        ListingFailure {"outofmemory", 14 /* ERROR_OUTOFMEMORY */, MID_ERROR_CANNOT_LOOK},
        ListingFailure {"no_system_resources", 1450 /* ERROR_NO_SYSTEM_RESOURCES */, MID_ERROR_CANNOT_LOOK},
        ListingFailure {"no_data", 232 /* ERROR_NO_DATA */, MID_OK},
        ListingFailure {"no_more_files", 18 /* ERROR_NO_MORE_FILES */, MID_OK}),
    [](const testing::TestParamInfo<ListingFailure> &info) { return std::string(info.param.name); });

TEST_P(WindowsListings, CouldNotLookIsNoAbsence)
{
    const ListingFailure &failure = GetParam();
    MachineIdFailWindowsListingsForTesting(failure.error);
    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    uint32_t found = 0xFF;
    EXPECT_EQ(QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found), failure.status);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(QueryItems(MID_SELECTOR_HARDWARE_KEY, &record, &found), failure.status);
    uint32_t count = 99;
    std::vector<MachineIdAdapter> adapters(64);
    EXPECT_EQ(EnumerateAdapters(adapters.data(), uint32_t(adapters.size()), &count), failure.status);
    EXPECT_EQ(count, 0u);
    std::vector<MachineIdKeyDevice> keys(16);
    EXPECT_EQ(EnumerateKeyDevices(keys.data(), uint32_t(keys.size()), &count), failure.status);
    EXPECT_EQ(count, 0u);
    std::vector<MachineIdCandidate> candidates(64);
    EXPECT_EQ(
        EnumerateCandidates(MID_SELECTOR_DISK_ID, candidates.data(), uint32_t(candidates.size()), &count),
        failure.status);
}
