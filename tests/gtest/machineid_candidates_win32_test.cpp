// Every identifier the Windows component lists for kyrtessra-report --match, on machines described
// through its test seam: each interface's identity and current address, each volume's serial number,
// each key device, with the codes derived from them. Codes computed independently with Python's
// hashlib; the same as the Linux machine trees give for the same identifiers.
#include "machineid.h"
#include "machineid_testing.h"
#include "machineid_win32_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kEthernet = 6;
constexpr uint32_t kWireless = 71;
const char OnBoard[] = "PCI ACPI ACPI_HAL ROOT";
const char OnUsb[] = "USB! USB PCI ACPI ACPI_HAL ROOT";

void ParseAddress(const std::string &text, uint8_t bytes[6])
{
    for (int i = 0; i < 6; ++i)
        bytes[i] = text.empty() ? 0 : uint8_t(std::stoul(text.substr(std::size_t(i) * 2, 2), nullptr, 16));
}

MachineIdWindowsAdapter Adapter(const char *name, uint32_t type, bool hardware, const std::string &current,
    const std::string &permanent, const char *devices, const char *location)
{
    MachineIdWindowsAdapter adapter = {};
    adapter.name = name;
    adapter.interfaceType = type;
    adapter.hardwareInterface = hardware;
    ParseAddress(current, adapter.currentAddress);
    ParseAddress(permanent, adapter.permanentAddress);
    adapter.devices = devices;
    adapter.locationPath = location;
    return adapter;
}

// "name source identifier NUMERIC/TEXT", "*" after the source for the chosen one.
std::vector<std::string> Candidates(uint32_t selector)
{
    uint32_t count = 0;
    const int status = EnumerateCandidates(selector, nullptr, 0, &count);
    if (status != MID_OK && status != MID_ERROR_BUFFER_TOO_SMALL)
        return {"listing failed"};
    std::vector<MachineIdCandidate> records(count);
    if (count > 0 && EnumerateCandidates(selector, records.data(), count, &count) != MID_OK)
        return {"listing failed"};
    std::vector<std::string> lines;
    for (const MachineIdCandidate &record : records) {
        char codes[32];
        std::snprintf(codes, sizeof(codes), "%08X/%s", record.numericCode, record.textCode);
        std::string line = record.selector == MID_SELECTOR_DISK_ID ? std::string(record.mountPoint)
                                                                   : std::string(record.name);
        line += record.source == MID_CANDIDATE_CURRENT_ADDRESS ? " current" : " ";
        line += (record.flags & MID_CANDIDATE_IS_CHOSEN) ? "* " : " ";
        line += std::string(record.identifier) + " " + codes;
        // The listing's codes are the derivation's for its identifier.
        uint32_t numeric = 0;
        char text[17] = {};
        if (DeriveCodes(selector, record.identifier, uint32_t(std::string(record.identifier).size()),
                &numeric, text, sizeof(text))
                != MID_OK
            || numeric != record.numericCode || std::string(text) != record.textCode)
            line += " (not the derivation's)";
        lines.push_back(line);
    }
    return lines;
}

class WindowsCandidates : public testing::Test
{
protected:
    void SetUp() override { MachineIdSetHardwareKeyIdsForTesting("fffe:0001,fffe:0002"); }

    void TearDown() override
    {
        MachineIdSetWindowsAdaptersForTesting(nullptr, 0);
        MachineIdSetWindowsUsbDevicesForTesting(nullptr, 0);
        MachineIdSetWindowsVolumesForTesting(nullptr, 0);
        MachineIdSetHardwareKeyIdsForTesting(nullptr);
    }
};

// Software adapters and passed-over ones count too: an earlier choice, or another program, may have
// taken a code from any of them.
TEST_F(WindowsCandidates, EveryInterfaceAddress)
{
    const MachineIdWindowsAdapter adapters[] = {
        // Hyper-V's virtual switch: software, its current address only.
        Adapter("{A}", kEthernet, false, "00155D010203", "00155D010203", "ROOT", ""),
        // Wi-Fi with a random address over its permanent one: both.
        Adapter("{B}", kWireless, true, "7A3E91C405D6", "3C58C29E4107", OnBoard, "PCIROOT(0)#PCI(0C00)"),
        // A USB adapter, passed over for the built-in one.
        Adapter("{C}", kEthernet, true, "00E04C6801F2", "00E04C6801F2", OnUsb, "PCIROOT(0)#PCI(1400)#USB(3)"),
        Adapter("{D}", kEthernet, true, "525400123456", "525400123456", OnBoard, "PCIROOT(0)#PCI(0300)"),
        // Down, no address at all: nothing.
        Adapter("{E}", kEthernet, true, "", "", OnBoard, "PCIROOT(0)#PCI(0400)"),
    };
    MachineIdSetWindowsAdaptersForTesting(adapters, 5);
    EXPECT_EQ(Candidates(MID_SELECTOR_MAC_ADDRESS),
        (std::vector<std::string> {
            "{A} current 00155D010203 DFFB9A58/8X9G3YDRPKWT405R",
            "{B}  3C58C29E4107 4226CB59/KC3DSX097AP8WFKS",
            "{B} current 7A3E91C405D6 78DD4B25/8ZBM7EV4QYD7XJ6X",
            "{C}  00E04C6801F2 0AD455C3/SDP0ZDXC7X0KE7TD",
            "{D} * 525400123456 C4116A85/090BE06P09RB199V",
        }));
}

// Every volume with a readable serial number, the system's one chosen: the disk ID's own codes.
TEST_F(WindowsCandidates, EveryVolume)
{
    const MachineIdWindowsVolume volumes[] = {
        {"\\\\?\\Volume{00000000-0000-0000-0000-000000000001}\\", "C:\\", 1, 0x1A2B3C4D, "NTFS", 1},
        {"\\\\?\\Volume{00000000-0000-0000-0000-000000000002}\\", "D:\\", 1, 0x5E6F7081, "FAT32", 0},
        // An empty card reader: nothing to read, and no prompt.
        {"\\\\?\\Volume{00000000-0000-0000-0000-000000000003}\\", "E:\\", 0, 0, "", 0},
        // A recovery partition mounted nowhere.
        {"\\\\?\\Volume{00000000-0000-0000-0000-000000000004}\\", nullptr, 1, 0x0000ABCD, "NTFS", 0},
    };
    MachineIdSetWindowsVolumesForTesting(volumes, 4);
    EXPECT_EQ(Candidates(MID_SELECTOR_DISK_ID),
        (std::vector<std::string> {
            "C:\\ * 1A2B3C4D 28DBDFE9/AP7B96YCYV3E14MX",
            "D:\\  5E6F7081 B8E0BFA8/B1F7K61G83Y0VPBG",
            "  0000ABCD FE5CAB92/3WHP0XYT3SBR0PFX",
        }));
    MachineIdCandidate records[3];
    uint32_t count = 0;
    ASSERT_EQ(EnumerateCandidates(MID_SELECTOR_DISK_ID, records, 3, &count), MID_OK);
    EXPECT_STREQ(records[1].fileSystem, "FAT32");
    EXPECT_STREQ(records[1].device, "\\\\?\\Volume{00000000-0000-0000-0000-000000000002}\\");
    EXPECT_EQ(records[1].diskSource, uint32_t(MID_DISK_SOURCE_VOLUME));

    // The letter's disk ID is the chosen one's.
    IdentificationRecord record;
    uint32_t found = 0;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    ASSERT_EQ(QueryItems(MID_SELECTOR_DISK_ID, &record, &found), MID_OK);
    ASSERT_EQ(found, uint32_t(MID_SELECTOR_DISK_ID));
    uint32_t value = 0;
    ASSERT_EQ(NumericCode(&record, MID_SELECTOR_DISK_ID, &value), MID_OK);
    EXPECT_EQ(value, 0x28DBDFE9u);
    MachineIdDisk disk;
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    EXPECT_STREQ(disk.device, "C:\\");
    EXPECT_STREQ(disk.fileSystem, "NTFS");
}

// A system volume whose serial number cannot be read: no disk ID, the others still listed.
TEST_F(WindowsCandidates, UnreadableSystemVolume)
{
    const MachineIdWindowsVolume volumes[] = {
        {"\\\\?\\Volume{00000000-0000-0000-0000-000000000001}\\", "C:\\", 0, 0, "", 1},
        {"\\\\?\\Volume{00000000-0000-0000-0000-000000000002}\\", "D:\\", 1, 0x5E6F7081, "FAT32", 0},
    };
    MachineIdSetWindowsVolumesForTesting(volumes, 2);
    EXPECT_EQ(Candidates(MID_SELECTOR_DISK_ID),
        (std::vector<std::string> {"D:\\  5E6F7081 B8E0BFA8/B1F7K61G83Y0VPBG"}));
    MachineIdDisk disk;
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    EXPECT_EQ(disk.found, 0u);
    EXPECT_EQ(disk.reason, uint32_t(MID_DISK_NO_VOLUME));
}

// With one key it is chosen; with two neither counts, as the letter is then refused.
TEST_F(WindowsCandidates, KeyDevices)
{
    const MachineIdWindowsUsbDevice devices[] = {
        {"USB\\VID_FFFE&PID_0001", "USB\\VID_FFFE&PID_0001\\KEY-A1", 1, 1},
        {"USB\\VID_FFFE&PID_0001", "USB\\VID_FFFE&PID_0001\\5&1A2B3C&0&2", 1, 0},
    };
    MachineIdSetWindowsUsbDevicesForTesting(devices, 1);
    EXPECT_EQ(Candidates(MID_SELECTOR_HARDWARE_KEY),
        (std::vector<std::string> {" * fffe:0001:KEY-A1 1CD64213/CDPBVMY8XZC3VH5K"}));
    MachineIdSetWindowsUsbDevicesForTesting(devices, 2);
    EXPECT_EQ(Candidates(MID_SELECTOR_HARDWARE_KEY),
        (std::vector<std::string> {
            "  fffe:0001: BD78B318/5BAZFGK5KJXSFBJM", "  fffe:0001:KEY-A1 1CD64213/CDPBVMY8XZC3VH5K"}));
}

// The system's own volumes (Wine's, under the tests), enumerated for real: the disk ID, when there
// is one, is exactly one of them.
TEST_F(WindowsCandidates, SystemVolumes)
{
    MachineIdDisk disk;
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    std::vector<MachineIdCandidate> records(64);
    uint32_t count = 0;
    ASSERT_EQ(
        EnumerateCandidates(MID_SELECTOR_DISK_ID, records.data(), uint32_t(records.size()), &count), MID_OK);
    records.resize(count);
    int chosen = 0;
    for (const MachineIdCandidate &record : records) {
        EXPECT_EQ(std::string(record.identifier).size(), 8u) << record.identifier;
        if (record.flags & MID_CANDIDATE_IS_CHOSEN) {
            ++chosen;
            EXPECT_STREQ(record.identifier, disk.identifier);
        }
    }
    EXPECT_EQ(chosen, disk.found ? 1 : 0);
}

TEST(Derivation, RefusesWhatIsNoItem)
{
    uint32_t numeric = 0;
    char text[17] = {};
    EXPECT_EQ(DeriveCodes(0x20, "x", 1, &numeric, text, sizeof(text)), MID_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(DeriveCodes(MID_SELECTOR_DISK_ID, "x", 1, &numeric, text, 16), MID_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(EnumerateCandidates(MID_SELECTOR_ALL, nullptr, 0, &numeric), MID_ERROR_INVALID_ARGUMENT);
}

} // namespace
