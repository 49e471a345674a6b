// The Linux identification component on machine trees: each tree (tests/data/machineid/*.tree) is
// built in a temporary folder and the component reads it as its root.
#include "machineid.h"
#include "machineid_posix_testing.h"
#include "machineid_testing.h"
#include "machineidcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cerrno>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Builds a tree from its description (see tests/data/machineid/README) below root.
void BuildTree(const fs::path &root, std::istream &description)
{
    // The file being described is held in these three variables until a line ends it. "open" tells
    // whether a "file" line without a value has been seen, since only such a file can be continued
    // with "| " lines.
    fs::path file;
    std::string content;
    bool open = false;
    // Writes the pending file, if there is one, and forgets it. It runs before each line that is
    // not a continuation, so a "file" line with nothing after it still gives an empty file.
    // Opening the stream truncates, so describing a path again replaces its content.
    const auto flush = [&] {
        if (open) {
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << content;
        }
        open = false;
        content.clear();
    };
    std::string line;
    while (std::getline(description, line)) {
        // A description saved with CRLF line ends builds the same tree as one with plain line
        // feeds.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A bare "|" stands for an empty line of the file, and "| text" for the line "text". The
        // test comes before the flush, because a continuation must leave the file open.
        if (line == "|" || line.compare(0, 2, "| ") == 0) {
            // A continuation needs an open file: after a "file x = value" line, a blank line or a
            // comment, nothing is pending and this fails. The failure ends BuildTree alone, so
            // callers that must stop as well wrap the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(open) << line;
            content += (line.size() > 2 ? line.substr(2) : std::string()) + "\n";
            continue;
        }
        // Any other line, even a blank one or a comment, completes the pending file.
        flush();
        if (line.empty() || line[0] == '#')
            continue;
        if (line.compare(0, 4, "dir ") == 0) {
            fs::create_directories(root / line.substr(4));
        } else if (line.compare(0, 5, "link ") == 0) {
            // The position counts from the start of the line, so the five characters of "link "
            // are taken off again for the length. In "link dev/sda1 -> sda1" the arrow is at 13:
            // the path is the 8 characters from 5, the target starts at 17.
            const std::size_t arrow = line.find(" -> ");
            ASSERT_NE(arrow, std::string::npos) << line;
            const fs::path link = root / line.substr(5, arrow - 5);
            fs::create_directories(link.parent_path());
            // The target is stored as written, not put below root. A relative one resolves from
            // the link's own folder, an absolute one leaves the tree, and one that is missing or
            // loops is allowed; several tests depend on this. A link that exists already makes
            // this throw.
            fs::create_symlink(line.substr(arrow + 4), link);
        } else if (line.compare(0, 5, "file ") == 0) {
            const std::string rest = line.substr(5);
            // The first " =" separates path and value, so a path may hold spaces and a value may
            // hold further equals signs, as in "file run/udev/data/b8:1 = E:ID_FS_UUID=...".
            const std::size_t equals = rest.find(" =");
            open = true;
            if (equals == std::string::npos) {
                file = root / rest;
            } else {
                file = root / rest.substr(0, equals);
                // The value begins three characters after the space, behind " = ". With nothing
                // there, the file holds a lone newline, which is how a blank host name is
                // described. The newline is added because the kernel's own files usually end in
                // one.
                content = (rest.size() > equals + 3 ? rest.substr(equals + 3) : std::string()) + "\n";
                // A file given on one line is complete, so it is written at once and takes no
                // continuation lines.
                flush();
            }
        } else {
            FAIL() << "unknown line: " << line;
        }
    }
    // No further line follows the last file to complete it, so it is written here.
    flush();
}

class MachineTree : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place with a unique suffix, so it needs a writable
        // string and the name is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "machineid-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        m_root = pattern;
        MachineIdSetRootForTesting(m_root.c_str());
        // The trees' key devices carry these made-up IDs. Unless the setting names them, the
        // component does not count them as keys.
        MachineIdSetHardwareKeyIdsForTesting("fffe:0001,fffe:0002");
    }

    void TearDown() override
    {
        MachineIdFailOpenForTesting(nullptr, 0);
        MachineIdSetRootForTesting(nullptr);
        MachineIdSetHardwareKeyIdsForTesting(nullptr);
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    // May be called several times in one test. Each call adds to the same tree and overwrites
    // files described before, which lets a test change one detail of the machine at a time.
    void Build(const std::string &description)
    {
        std::istringstream stream(description);
        BuildTree(m_root, stream);
    }

    void BuildFromFile(const std::string &name)
    {
        // The stream is checked before building, because a missing file would otherwise read as an
        // empty description and the test would go on with an empty machine.
        std::ifstream stream(std::string(KYRTESSRA_TEST_DATA_DIR) + "/machineid/" + name);
        ASSERT_TRUE(stream.is_open()) << name;
        BuildTree(m_root, stream);
    }

    // The item's found mask; on success its two codes as "numeric/text".
    std::string Codes(uint32_t selector)
    {
        // Starts from a fresh record each time, prepared before it is queried, so nothing found by
        // an earlier query can show up in this one.
        IdentificationRecord record;
        uint32_t found = 0;
        if (PrepareRecord(&record) != MID_OK || QueryItems(selector, &record, &found) != MID_OK)
            return "query failed";
        // Meant for a selector of a single item: the mask then either equals it or lacks it. The
        // texts returned here also stand in the tables of expected codes, so they must be changed
        // together.
        if (found != selector)
            return "not found";
        return machineidtest::CodesOfSelection(&record, selector);
    }

    std::string AdapterAddress()
    {
        // Reads the address from the record itself and not from the found mask, so a test sees
        // exactly what the query left in that field.
        IdentificationRecord record;
        uint32_t found = 0;
        PrepareRecord(&record);
        if (QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found) != MID_OK)
            return "query failed";
        return record.adapterAddress;
    }

    std::vector<std::string> Keys()
    {
        std::vector<std::string> keys;
        IdentificationRecord record;
        uint32_t out = 0;
        // Asks for index 0, 1, 2 and so on until the component reports that no key has that index.
        // The bound of 16 turns an enumeration that never ends into a failed comparison instead of
        // a hang.
        for (uint32_t index = 0; index < 16; ++index) {
            const int status = EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 2, index, 0);
            if (status == MID_NO_KEY_AT_INDEX)
                return keys;
            if (status != MID_OK)
                return {"enumeration failed"};
            // One line for each key, "identifier numeric/text". Tests cut it at the first space to
            // get either half, so an identifier in these trees must not contain one.
            keys.push_back(std::string(record.identifier) + " "
                + machineidtest::CodesOfSelection(&record, MID_SELECTOR_HARDWARE_KEY));
        }
        return {"no end"};
    }

    // The temporary folder's path. It keeps its value from SetUp to TearDown, while the component
    // has been given a pointer into it.
    std::string m_root;
};

// What one tree must yield. The codes are "numeric/text", or "not found" as Codes returns it.
struct MachineCase
{
    const char *tree;
    const char *hostName;
    // The mask expected when everything is asked for at once. 0x14 is an adapter (0x10) with a
    // disk (0x04); 0x94 has hardware keys (0x80) as well.
    uint32_t found;
    const char *adapterAddress;
    const char *macCodes;
    const char *diskCodes;
    // In the order of enumeration, as the first one is also what a single query must select.
    std::vector<std::string> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MachineCase. Failures then name the tree instead of dumping the structure's bytes.
void PrintTo(const MachineCase &machine, std::ostream *stream)
{
    *stream << machine.tree;
}

// Adds the parameter to the fixture, so the temporary root is made anew for each tree.
class MachineTrees : public MachineTree, public testing::WithParamInterface<MachineCase>
{
};

// Codes computed independently with Python's hashlib from the identifiers named in the comments.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Trees, MachineTrees, testing::Values(
    // MAC 001B21A4C3D2, disk 3f1c9a2e-5b7d-4e8a-9c01-d2b4f6a8e0c3
    MachineCase{"laptop.tree", "fixture-laptop", 0x14, "001B21A4C3D2", "E2422600/B58X7SPQHKYMBQN1",
                "E987505D/04EV7AYM6NN5QAJ3", {}},
    // MAC 525400123456, disk 7c0e55d1-2f4a-4b8e-a1d3-6e9f0b2c4d58 (udev database)
    MachineCase{"docker.tree", "fixture-docker-host", 0x14, "525400123456", "C4116A85/090BE06P09RB199V",
                "699CAEF4/Y3BZ1TMD9HRYX5CJ", {}},
    // MAC 002590BB0002 (eth1's permanent address)
    MachineCase{"bond.tree", "fixture-bond", 0x10, "002590BB0002", "7FDBFE39/BB4Z6WPQYD6YHY3Z", "not found", {}},
    // MAC 00C0CA123456
    MachineCase{"random-wifi.tree", "fixture-random-wifi", 0x10, "00C0CA123456", "CE377D08/FFXV0TVGRMN0WY49",
                "not found", {}},
    MachineCase{"no-adapter.tree", "fixture-no-adapter", 0x0, "", "not found", "not found", {}},
    MachineCase{"overlay.tree", "3f2a1b9c8d7e", 0x0, "", "not found", "not found", {}},
    // MAC E86A64010203, disk 9b2e41c7-0d5f-4a63-8e1b-7c4d2a9f6e05, keys in device name order
    MachineCase{"two-keys.tree", "fixture-two-keys", 0x94, "E86A64010203", "CB632711/64D2RFZPBWNKHTN6",
                "28EC1710/7JTD7BSY469TQ2T7",
                {"fffe:0002:KEY-B2 4F52327D/KFCAEC2NWRWA6SGA", "fffe:0001:KEY-A1 1CD64213/CDPBVMY8XZC3VH5K"}},
    // The adapter policy's machines. Built-in 54E1AD3F8A01 before the USB dock's 00E04C680001.
    MachineCase{"laptop-dock.tree", "fixture-laptop-dock", 0x10, "54E1AD3F8A01", "DF27BC4C/QWHNDVX7Q2T0C770",
                "not found", {}},
    // Built-in 54E1AD3F8A01 before 6C1FF7002007 behind the dock's removable bridges.
    MachineCase{"thunderbolt-dock.tree", "fixture-thunderbolt-dock", 0x10, "54E1AD3F8A01",
                "DF27BC4C/QWHNDVX7Q2T0C770", "not found", {}},
    // The built-in Wi-Fi under its permanent 3C58C29E4107, not its random current address.
    MachineCase{"wifi-randomised.tree", "fixture-wifi-randomised", 0x10, "3C58C29E4107",
                "4226CB59/KC3DSX097AP8WFKS", "not found", {}},
    // acpi_index 1, 0CC47A030001, before the first adapter on the bus.
    MachineCase{"onboard-index.tree", "fixture-onboard-index", 0x10, "0CC47A030001", "E65650C9/H3Q6D90Q6Y3KBYTT",
                "not found", {}},
    // Wired B827EB000001 on USB before the SDIO Wi-Fi.
    MachineCase{"usb-only.tree", "fixture-usb-only", 0x10, "B827EB000001", "C59D13AE/GYNY17B4PXTYHCN9",
                "not found", {}},
    // virtio2, whose PCI function carries acpi_index 1: 525400ABCD08.
    MachineCase{"virtio-vm.tree", "fixture-virtio-vm", 0x10, "525400ABCD08", "77531078/20KEA2BBDPWH1GWS",
                "not found", {}},
    // "uplink", first on the bus: F0DEF1001900.
    MachineCase{"renamed.tree", "fixture-renamed", 0x10, "F0DEF1001900", "ED10670F/160Y66NAAAG12W1E",
                "not found", {}}),
    [](const testing::TestParamInfo<MachineCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and each must be
        // unique: "laptop-dock.tree" becomes "laptop_dock".
        std::string name = info.param.tree;
        name = name.substr(0, name.find('.'));
        for (char &c : name)
            if (c == '-')
                c = '_';
        return name;
    });
// clang-format on

TEST_P(MachineTrees, ItemsAndCodes)
{
    const MachineCase &machine = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildFromFile(machine.tree));

    // First everything in one query, then each item by a query of its own below. The two ways must
    // agree with the same row, so an item cannot depend on what else was asked for.
    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    uint32_t found = 0;
    ASSERT_EQ(QueryItems(MID_SELECTOR_ALL, &record, &found), MID_OK);
    EXPECT_STREQ(record.hostName, machine.hostName);
    EXPECT_EQ(found, machine.found);

    EXPECT_EQ(AdapterAddress(), machine.adapterAddress);
    EXPECT_EQ(Codes(MID_SELECTOR_MAC_ADDRESS), machine.macCodes);
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), machine.diskCodes);
    EXPECT_EQ(Keys(), machine.keys);
    // The single query takes the first key.
    const std::string firstKey = machine.keys.empty()
        ? "not found"
        : machine.keys.front().substr(machine.keys.front().find(' ') + 1);
    // The expected codes are what follows the space in the first key's line. With two keys
    // present, the query still succeeds and takes the first.
    EXPECT_EQ(Codes(MID_SELECTOR_HARDWARE_KEY), firstKey);
}

// The enumeration explains the very choice that QueryItems makes: every interface of the tree once,
// the chosen one's identity address the record's adapter address; the disk and keys likewise.
TEST_P(MachineTrees, EnumerationMatchesTheQuery)
{
    const MachineCase &machine = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildFromFile(machine.tree));

    // The first call passes no array and only learns the number of records; the second has room
    // for exactly that many. With no interface at all, zero records already fit, so the first call
    // succeeds instead of asking for a larger buffer.
    uint32_t count = 0;
    int status = EnumerateAdapters(nullptr, 0, &count);
    ASSERT_EQ(status, count == 0 ? MID_OK : MID_ERROR_BUFFER_TOO_SMALL);
    std::vector<MachineIdAdapter> adapters(count);
    ASSERT_EQ(EnumerateAdapters(adapters.data(), count, &count), MID_OK);
    ASSERT_EQ(count, adapters.size());
    std::vector<std::string> names;
    std::string chosen;
    std::vector<uint32_t> ranks;
    for (const MachineIdAdapter &adapter : adapters) {
        names.push_back(adapter.name);
        if (adapter.flags & MID_ADAPTER_IS_CHOSEN) {
            // Fails on a second chosen adapter, as the address is then filled already.
            EXPECT_TRUE(chosen.empty()) << adapter.name;
            chosen = adapter.identityAddress;
            EXPECT_EQ(adapter.rank, 1u);
            EXPECT_EQ(adapter.reason, uint32_t(MID_ADAPTER_CHOSEN));
        }
        // Rank, candidate flag and identity address go together: an adapter that cannot be chosen
        // has rank 0 and no address, and each of the others has both.
        EXPECT_EQ(adapter.rank > 0, (adapter.flags & MID_ADAPTER_CANDIDATE) != 0) << adapter.name;
        EXPECT_EQ(adapter.rank > 0, adapter.identityAddress[0] != '\0') << adapter.name;
        if (adapter.rank > 0)
            ranks.push_back(adapter.rank);
    }
    std::vector<std::string> listed;
    // A tree without this folder must enumerate no interface. The check is needed because
    // directory_iterator throws on a missing path.
    if (fs::exists(m_root + "/sys/class/net"))
        for (const auto &entry : fs::directory_iterator(m_root + "/sys/class/net"))
            listed.push_back(entry.path().filename().string());
    std::sort(listed.begin(), listed.end());
    // Only the folder's listing was sorted, the component's names were not, so this also holds the
    // component to returning adapters in name order.
    EXPECT_EQ(names, listed);
    EXPECT_EQ(chosen, machine.adapterAddress);
    // Ranks 1..n, each once.
    std::sort(ranks.begin(), ranks.end());
    // Once sorted, the ranks must read 1, 2, 3 and so on; a gap or a rank given twice shows up as
    // a mismatch at its position.
    for (std::size_t i = 0; i < ranks.size(); ++i)
        EXPECT_EQ(ranks[i], i + 1);

    MachineIdDisk disk;
    // The call succeeds with or without a disk ID. Whether there is one is told by the record,
    // where "found" and the reason must agree.
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    EXPECT_EQ(disk.found != 0, (machine.found & MID_SELECTOR_DISK_ID) != 0);
    EXPECT_EQ(disk.found != 0, disk.reason == MID_DISK_FOUND);

    status = EnumerateKeyDevices(nullptr, 0, &count);
    ASSERT_EQ(status, count == 0 ? MID_OK : MID_ERROR_BUFFER_TOO_SMALL);
    std::vector<MachineIdKeyDevice> keys(count);
    ASSERT_EQ(EnumerateKeyDevices(keys.data(), count, &count), MID_OK);
    // Fatal, because the loop below uses the same index for both lists.
    ASSERT_EQ(keys.size(), machine.keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Vendor and product as four hexadecimal digits each, with two colons, make ten characters
        // and the terminator, as in "fffe:0001:". Adding the serial must give the identifier from
        // the key's expected line.
        char identifier[16];
        std::snprintf(identifier, sizeof(identifier), "%04x:%04x:", keys[i].vendorId, keys[i].productId);
        EXPECT_EQ(
            std::string(identifier) + keys[i].serial, machine.keys[i].substr(0, machine.keys[i].find(' ')));
    }
}

// Why each adapter of a tree was passed over, in the component's own words.
TEST_F(MachineTree, EnumerationGivesTheReasons)
{
    // The values are compared as numbers, so renumbering the component's reasons or steps breaks
    // this test on purpose. "eth1 7 2 2" reads: reason 7, step 2, second in rank. A rank of 0
    // marks an interface that was no candidate, as "lo 1 0 0".
    struct Expected
    {
        const char *tree;
        std::vector<std::string> adapters; // "name reason step rank"
    };
    // clang-format off
    const Expected trees[] = {
        {"docker.tree", {"br-5f1e2d3c4b5a 1 0 0", "docker0 1 0 0", "enp0s3 0 0 1", "veth1a2b3c 1 0 0", "veth9f8e7d 1 0 0"}},
        {"laptop.tree", {"eth1 7 2 2", "lan0 0 0 1", "lo 1 0 0"}},
        {"laptop-dock.tree", {"enp0s31f6 0 0 1", "enx00e04c680001 6 1 2"}},
        {"random-wifi.tree", {"wlan0 4 0 0", "wlan1 0 0 1"}},
        {"onboard-index.tree", {"eno1 0 0 1", "eno2 7 3 2"}},
        {"renamed.tree", {"eth1 7 4 2", "uplink 0 0 1"}},
        {"bond.tree", {"bond0 1 0 0", "eth0 7 4 2", "eth1 0 0 1"}},
    };
    // clang-format on
    for (const Expected &expected : trees) {
        // Replaces the root between trees, which would otherwise pile up in one folder and mix
        // their interfaces. GoogleTest has already run SetUp once and will run TearDown once more,
        // so the pair is called in this order and the last folder is removed too.
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(BuildFromFile(expected.tree));
        MachineIdAdapter adapters[16];
        uint32_t count = 0;
        ASSERT_EQ(EnumerateAdapters(adapters, 16, &count), MID_OK);
        std::vector<std::string> actual;
        for (uint32_t i = 0; i < count; ++i)
            actual.push_back(std::string(adapters[i].name) + " " + std::to_string(adapters[i].reason) + " "
                + std::to_string(adapters[i].step) + " " + std::to_string(adapters[i].rank));
        EXPECT_EQ(actual, expected.adapters) << expected.tree;
    }
}

TEST_F(MachineTree, EnumerationWantsRoomForEveryRecord)
{
    ASSERT_NO_FATAL_FAILURE(BuildFromFile("laptop.tree"));
    // One record too few, as laptop.tree has three interfaces: eth1, lan0 and lo. The call fails
    // but still reports the number needed.
    MachineIdAdapter adapters[2];
    uint32_t count = 0;
    EXPECT_EQ(EnumerateAdapters(adapters, 2, &count), MID_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 3u);
    // No array is accepted only with a capacity of 0, which asks for the count. Together with a
    // capacity it is a mistake of the caller, and so is having nowhere to put the count.
    EXPECT_EQ(EnumerateAdapters(nullptr, 1, &count), MID_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(EnumerateAdapters(adapters, 2, nullptr), MID_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(ExplainDisk(nullptr), MID_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(EnumerateKeyDevices(nullptr, 1, &count), MID_ERROR_INVALID_ARGUMENT);
}

// Why there is no disk ID, for each way of having none.
TEST_F(MachineTree, DiskReasons)
{
    // One machine that grows step by step: each Build adds what the previous reason said was
    // lacking, so the order of the steps matters.
    MachineIdDisk disk;
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    EXPECT_EQ(disk.reason, uint32_t(MID_DISK_NO_ROOT_MOUNT));
    // The root mount now names a device, but the tree has neither udev's database nor
    // /dev/disk/by-uuid to look it up in. File system and device are reported all the same.
    Build("file proc/self/mountinfo = 1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    EXPECT_EQ(disk.reason, uint32_t(MID_DISK_NO_SOURCES));
    EXPECT_STREQ(disk.fileSystem, "ext4");
    EXPECT_STREQ(disk.device, "/dev/sda1");
    // An empty database is a source that was consulted and had no UUID, which is a different
    // reason from having no source.
    Build("dir run/udev/data\n");
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    EXPECT_EQ(disk.reason, uint32_t(MID_DISK_NO_UUID));
    // The entry's name comes from the device number in mountinfo: 8:1 there is b8:1 here.
    Build("file run/udev/data/b8:1 = E:ID_FS_UUID=7c0e55d1-2f4a-4b8e-a1d3-6e9f0b2c4d58\n");
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    EXPECT_EQ(disk.found, 1u);
    EXPECT_EQ(disk.source, uint32_t(MID_DISK_SOURCE_UDEV));
    EXPECT_STREQ(disk.identifier, "7c0e55d1-2f4a-4b8e-a1d3-6e9f0b2c4d58");
    // Overwrites the mount table and leaves the udev entry in place. The root is now an overlay
    // with no block device behind it, so the UUID that was just found must no longer be used.
    Build("file proc/self/mountinfo = 1 0 0:30 / / rw - overlay overlay rw\n");
    ASSERT_EQ(ExplainDisk(&disk), MID_OK);
    EXPECT_EQ(disk.reason, uint32_t(MID_DISK_NOT_BACKED));
}

// Inside a snapshot the machine is read once: a machine that changes (here: another root) is not
// seen until the outermost snapshot ends, and a look that failed stays failed for the letter; outside
// one every call looks anew.
TEST_F(MachineTree, SnapshotReadsTheMachineOnce)
{
    ASSERT_NO_FATAL_FAILURE(BuildFromFile("two-keys.tree"));
    const std::string mac = Codes(MID_SELECTOR_MAC_ADDRESS);
    const std::string disk = Codes(MID_SELECTOR_DISK_ID);
    const std::vector<std::string> keys = Keys();
    ASSERT_EQ(keys.size(), 2u);

    std::string otherPattern = (fs::temp_directory_path() / "machineid-other-XXXXXX").string();
    ASSERT_NE(mkdtemp(&otherPattern[0]), nullptr);
    const fs::path other = otherPattern;
    {
        std::ifstream stream(std::string(KYRTESSRA_TEST_DATA_DIR) + "/machineid/laptop.tree");
        ASSERT_TRUE(stream.is_open());
        ASSERT_NO_FATAL_FAILURE(BuildTree(other, stream));
    }
    const auto backToFirst = [&] { MachineIdSetRootForTesting(m_root.c_str()); };

    BeginSnapshot();
    EXPECT_EQ(Codes(MID_SELECTOR_MAC_ADDRESS), mac);
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), disk);
    EXPECT_EQ(Keys(), keys);
    MachineIdSetRootForTesting(other.c_str());
    BeginSnapshot();
    EndSnapshot();
    EXPECT_EQ(Codes(MID_SELECTOR_MAC_ADDRESS), mac);
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), disk);
    EXPECT_EQ(AdapterAddress(), "E86A64010203");
    EXPECT_EQ(Keys(), keys);
    EndSnapshot();
    // Looked at anew: the other machine.
    EXPECT_EQ(Codes(MID_SELECTOR_MAC_ADDRESS), "E2422600/B58X7SPQHKYMBQN1");
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), "E987505D/04EV7AYM6NN5QAJ3");
    EXPECT_TRUE(Keys().empty());

    // A look that failed inside a snapshot answers so until it ends, then the machine is read again.
    backToFirst();
    BeginSnapshot();
    MachineIdFailOpenForTesting("*", EMFILE);
    IdentificationRecord record;
    uint32_t found = 0;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    EXPECT_EQ(QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found), MID_ERROR_CANNOT_LOOK);
    MachineIdFailOpenForTesting(nullptr, 0);
    EXPECT_EQ(QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found), MID_ERROR_CANNOT_LOOK);
    EndSnapshot();
    EXPECT_EQ(QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found), MID_OK);
    EXPECT_EQ(found, uint32_t(MID_SELECTOR_MAC_ADDRESS));
    // An end without a beginning changes nothing.
    EndSnapshot();
    EXPECT_EQ(Codes(MID_SELECTOR_MAC_ADDRESS), mac);

    std::error_code error;
    fs::remove_all(other, error);
}

// On this machine, whatever its interfaces are called: each of /sys/class/net once.
TEST(ThisMachine, EnumerationListsEveryInterface)
{
    // With no root set, the component reads the real system, so the expectation is taken from the
    // machine at run time and not from a table.
    MachineIdSetRootForTesting(nullptr);
    std::vector<std::string> listed;
    std::error_code error;
    // With the error_code, a machine that lacks the folder gives an empty list instead of an
    // exception.
    for (const auto &entry : fs::directory_iterator("/sys/class/net", error))
        listed.push_back(entry.path().filename().string());
    std::sort(listed.begin(), listed.end());
    uint32_t count = 0;
    // Room for 64 interfaces in a single call; more than that would make the call fail.
    std::vector<MachineIdAdapter> adapters(64);
    ASSERT_EQ(EnumerateAdapters(adapters.data(), uint32_t(adapters.size()), &count), MID_OK);
    adapters.resize(count);
    std::vector<std::string> names;
    for (const MachineIdAdapter &adapter : adapters)
        names.push_back(adapter.name);
    EXPECT_EQ(names, listed);
}

TEST_F(MachineTree, EmptyRootFindsNothingAndHasNoHostName)
{
    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    // Starts with bits set, to prove that the query clears the mask even when it fails.
    uint32_t found = 0xFF;
    // The missing host name fails only the query for everything. The single queries below succeed
    // and merely find nothing, or Codes would return "query failed".
    EXPECT_EQ(QueryItems(MID_SELECTOR_ALL, &record, &found), MID_ERROR_HOST_NAME);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(Codes(MID_SELECTOR_MAC_ADDRESS), "not found");
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), "not found");
    EXPECT_EQ(Codes(MID_SELECTOR_HARDWARE_KEY), "not found");
    EXPECT_TRUE(Keys().empty());
}

TEST_F(MachineTree, BlankHostNameFails)
{
    // The file exists but holds only a newline, which must count the same as having no host name.
    Build("file proc/sys/kernel/hostname = \n");
    IdentificationRecord record;
    uint32_t found = 0;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    EXPECT_EQ(QueryItems(MID_SELECTOR_ALL, &record, &found), MID_ERROR_HOST_NAME);
}

TEST_F(MachineTree, KeyIdsComeFromTheSetting)
{
    ASSERT_NO_FATAL_FAILURE(BuildFromFile("two-keys.tree"));
    // Replaces what SetUp set. The tree still has both devices, so the missing fffe:0002 key shows
    // that the setting decides and not the tree.
    MachineIdSetHardwareKeyIdsForTesting("fffe:0001");
    EXPECT_EQ(Keys(), std::vector<std::string> {"fffe:0001:KEY-A1 1CD64213/CDPBVMY8XZC3VH5K"});
    MachineIdSetHardwareKeyIdsForTesting("");
    EXPECT_TRUE(Keys().empty());
}

TEST_F(MachineTree, KeyWithoutSerial)
{
    // There is no serial file at all. The device still counts as a key, and its identifier ends
    // with the second colon.
    Build("link sys/bus/usb/devices/2-1 -> ../../../devices/usb2/2-1\n"
          "file sys/devices/usb2/2-1/idVendor = fffe\n"
          "file sys/devices/usb2/2-1/idProduct = 0001\n");
    EXPECT_EQ(Keys(), std::vector<std::string> {"fffe:0001: BD78B318/5BAZFGK5KJXSFBJM"});
}

// Serials read whole and hashed whole: two long ones that differ only in their last byte keep
// apart, and the 255-byte identifier keeps the code it always had.
TEST_F(MachineTree, LongSerialsCountWhole)
{
    // The first two identifiers are 301 bytes long and differ in the last one, so cutting them at
    // any shorter length would give both the same codes. The third is the ten characters
    // "fffe:0001:" and 245 more, 255 in all.
    const std::string serials[]
        = {std::string(290, 'S') + "A", std::string(290, 'S') + "B", std::string(245, 'K')};
    std::string tree;
    for (int i = 0; i < 3; ++i) {
        const std::string folder = "sys/devices/usb2/2-" + std::to_string(i + 1);
        tree += "link sys/bus/usb/devices/2-" + std::to_string(i + 1) + " -> ../../../devices/usb2/2-"
            + std::to_string(i + 1) + "\n";
        tree += "file " + folder + "/idVendor = fffe\nfile " + folder + "/idProduct = 0001\n";
        tree += "file " + folder + "/serial = " + serials[i] + "\n";
    }
    Build(tree);
    std::vector<std::string> codes;
    IdentificationRecord record;
    uint32_t out = 0;
    // Stops at the first status other than success, whatever it is. An early error leaves the list
    // short, and the comparison below then fails.
    for (uint32_t index = 0; EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 2, index, 0) == MID_OK;
         ++index)
        codes.push_back(machineidtest::CodesOfSelection(&record, MID_SELECTOR_HARDWARE_KEY));
    EXPECT_EQ(codes,
        (std::vector<std::string> {
            "087603E9/B6H3E3NEEMB9DXG5", "69B68DE6/QDFC5JNC0RYQ0XD0", "1C0DD1FF/V0HQ0VTAP7263CQN"}));
    // The single query selects the first key the same way.
    EXPECT_EQ(Codes(MID_SELECTOR_HARDWARE_KEY), "087603E9/B6H3E3NEEMB9DXG5");
}

TEST_F(MachineTree, EscapedMountSource)
{
    // mountinfo writes a space in a name as the octal escape \040, which must be decoded to reach
    // "dev/disk one". A plain file stands for the device node. The link's name is in upper case,
    // yet the expected codes are those of laptop.tree's lower-case UUID, so case must not count.
    Build("file proc/self/mountinfo = 25 1 8:3 / / rw - ext4 /dev/disk\\040one rw\n"
          "file dev/disk one = stand-in\n"
          "link dev/disk/by-uuid/3F1C9A2E-5B7D-4E8A-9C01-D2B4F6A8E0C3 -> ../../disk one\n");
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), "E987505D/04EV7AYM6NN5QAJ3");
}

TEST_F(MachineTree, LaterRootMountHidesEarlierOne)
{
    // Both lines mount on "/", and the later one covers the earlier. The ext4 volume's UUID is
    // there to be found, so taking the first match would wrongly yield a disk ID.
    Build("file proc/self/mountinfo\n"
          "| 1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "| 2 1 0:40 / / rw - tmpfs tmpfs rw\n"
          "file run/udev/data/b8:1 = E:ID_FS_UUID=7c0e55d1-2f4a-4b8e-a1d3-6e9f0b2c4d58\n");
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), "not found");
}

// One adapter "a" at sys/devices/pci/a described by extra lines; whether it counts.
struct AdapterCase
{
    // Also the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    const char *lines;
    const char *address;
};

// Shows the case by its name in failures; it must share the namespace of AdapterCase to be found.
void PrintTo(const AdapterCase &adapter, std::ostream *stream)
{
    *stream << adapter.name;
}

// One small machine with a single interface for each case, so a wrong result points to one rule.
class Adapters : public MachineTree, public testing::WithParamInterface<AdapterCase>
{
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(OneAdapter, Adapters, testing::Values(
    AdapterCase{"valid", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nlink a/device -> ..\n", "001122AABBCC"},
    AdapterCase{"permanent", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = 0\nlink a/device -> ..\n", "001122AABBCC"},
    AdapterCase{"random", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = 1\nlink a/device -> ..\n", ""},
    AdapterCase{"set", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = 3\nlink a/device -> ..\n", ""},
    AdapterCase{"assign_type_garbage", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = permanent\nlink a/device -> ..\n", ""},
    AdapterCase{"assign_type_unreadable", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\ndir a/addr_assign_type\nlink a/device -> ..\n", ""},
    AdapterCase{"no_device_link", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\n", ""},
    AdapterCase{"virtual_device", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nlink a/device -> ../../virtual/misc/x\ndir sys/devices/virtual/misc/x\n", ""},
    AdapterCase{"device_outside_root", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nlink a/device -> /sys/devices/system/cpu\n", ""},
    AdapterCase{"device_loop", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nlink a/device -> device\n", ""},
    AdapterCase{"no_type", "file a/address = 00:11:22:aa:bb:cc\nlink a/device -> ..\n", ""},
    AdapterCase{"loopback_type", "file a/type = 772\nfile a/address = 00:11:22:aa:bb:cc\nlink a/device -> ..\n", ""},
    AdapterCase{"type_garbage", "file a/type = 1 garbage\nfile a/address = 00:11:22:aa:bb:cc\nlink a/device -> ..\n", ""},
    AdapterCase{"address_not_hex", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:zz\nlink a/device -> ..\n", ""},
    AdapterCase{"address_dashes", "file a/type = 1\nfile a/address = 00-11-22-aa-bb-cc\nlink a/device -> ..\n", ""},
    AdapterCase{"address_long", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc:dd:ee\nlink a/device -> ..\n", ""},
    AdapterCase{"address_zero", "file a/type = 1\nfile a/address = 00:00:00:00:00:00\nlink a/device -> ..\n", ""},
    AdapterCase{"address_missing", "file a/type = 1\nlink a/device -> ..\n", ""},
    AdapterCase{"bond_member", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = 3\nfile a/bonding_slave/perm_hwaddr = 00:11:22:dd:ee:ff\nlink a/device -> ..\n", "001122DDEEFF"},
    AdapterCase{"bond_member_saved_before_permanent", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = 3\nfile a/bonding_slave/perm_hwaddr = 00:11:22:dd:ee:ff\nfile ethtool/a/permaddr = 00:11:22:33:33:33\nlink a/device -> ..\n", "001122DDEEFF"},
    AdapterCase{"bond_member_saved_garbage", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = 3\nfile a/bonding_slave/perm_hwaddr = garbage\nfile ethtool/a/permaddr = 00:11:22:33:33:33\nlink a/device -> ..\n", "001122333333"},
    AdapterCase{"random_with_permanent", "file a/type = 1\nfile a/address = 7a:11:22:aa:bb:cc\nfile a/addr_assign_type = 1\nfile ethtool/a/permaddr = 00:11:22:33:33:33\nlink a/device -> ..\n", "001122333333"},
    AdapterCase{"set_with_permanent", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = 3\nfile ethtool/a/permaddr = 00:11:22:33:33:33\nlink a/device -> ..\n", "001122333333"},
    AdapterCase{"permanent_differs_from_own", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = 0\nfile ethtool/a/permaddr = 00:11:22:33:33:33\nlink a/device -> ..\n", "001122333333"},
    AdapterCase{"random_permanent_zero", "file a/type = 1\nfile a/address = 7a:11:22:aa:bb:cc\nfile a/addr_assign_type = 1\nfile ethtool/a/permaddr = 00:00:00:00:00:00\nlink a/device -> ..\n", ""},
    AdapterCase{"own_permanent_zero", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile a/addr_assign_type = 0\nfile ethtool/a/permaddr = 00:00:00:00:00:00\nlink a/device -> ..\n", "001122AABBCC"},
    AdapterCase{"random_permanent_garbage", "file a/type = 1\nfile a/address = 7a:11:22:aa:bb:cc\nfile a/addr_assign_type = 1\nfile ethtool/a/permaddr = 00:11:22\nlink a/device -> ..\n", ""},
    AdapterCase{"virtual_with_permanent", "file a/type = 1\nfile a/address = 00:11:22:aa:bb:cc\nfile ethtool/a/permaddr = 00:11:22:33:33:33\n", ""}),
    [](const testing::TestParamInfo<AdapterCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_P(Adapters, CountsOnlyPhysicalPermanent)
{
    // The search includes the space before "a/", so "file a/type" becomes "file
    // sys/devices/pci/a/type" while "file ethtool/a/permaddr" keeps its path. The inserted text
    // has no space before its own "a/", so searching on from the same position cannot match it
    // again.
    std::string lines = GetParam().lines;
    // "a/" abbreviates the adapter's folder.
    for (std::size_t at = lines.find(" a/"); at != std::string::npos; at = lines.find(" a/", at))
        lines.replace(at, 3, " sys/devices/pci/a/");
    // In the cases with "link a/device -> ..", the device resolves to sys/devices/pci, a folder
    // inside the tree and not below sys/devices/virtual, which is what makes the adapter physical.
    Build("link sys/class/net/a -> ../../devices/pci/a\n" + lines);
    EXPECT_EQ(AdapterAddress(), GetParam().address);
}

// Malformed content in the files of the disk and the keys: nothing found, nothing crashes.
TEST_F(MachineTree, GarbageIsNotFound)
{
    // Each line breaks in its own way: too few fields, nothing after the separator, a device
    // number that is no number, a missing mount source. The disk's other sources hold a name that
    // is no UUID and an entry without a value. Of the USB devices, one has a vendor ID of five
    // digits, the other a folder where its product ID should be.
    Build("file proc/self/mountinfo\n"
          "| garbage\n"
          "| 1 2 3\n"
          "| 1 0 8:1 / / rw shared:1 -\n"
          "| 1 0 x:y / / rw - ext4 /dev/sda1 rw\n"
          "| 1 0 8:2 / / rw - ext4\n"
          "file dev/sda2 = stand-in\n"
          "link dev/disk/by-uuid/not\\x2fa-uuid! -> ../../sda2\n"
          "file run/udev/data/b8:2 = E:ID_FS_UUID=\n"
          "link sys/bus/usb/devices/1-1 -> ../../../devices/usb1/1-1\n"
          "file sys/devices/usb1/1-1/idVendor = fffe0\n"
          "file sys/devices/usb1/1-1/idProduct = 0001\n"
          "link sys/bus/usb/devices/1-2 -> ../../../devices/usb1/1-2\n"
          "file sys/devices/usb1/1-2/idVendor = fffe\n"
          "dir sys/devices/usb1/1-2/idProduct\n");
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), "not found");
    EXPECT_TRUE(Keys().empty());
}

// Links that loop or leave the tree: realpath gives up or the path is refused; nothing hangs.
TEST_F(MachineTree, LoopsAndEscapesAreNotFollowed)
{
    // Both adapters have a valid type and address, so only their device links can rule them out:
    // a's points to itself, and b's leads to a folder of the real machine outside the root. The
    // USB device, the disk's node and its UUID link each point to themselves.
    Build("link sys/class/net/loop -> loop\n"
          "link sys/class/net/a -> ../../devices/pci/a\n"
          "file sys/devices/pci/a/type = 1\n"
          "file sys/devices/pci/a/address = 00:11:22:33:44:55\n"
          "link sys/devices/pci/a/device -> device\n"
          "link sys/class/net/b -> ../../devices/pci/b\n"
          "file sys/devices/pci/b/type = 1\n"
          "file sys/devices/pci/b/address = 00:11:22:33:44:66\n"
          "link sys/devices/pci/b/device -> /sys/devices/system/cpu\n"
          "link sys/bus/usb/devices/1-1 -> 1-1\n"
          "file proc/self/mountinfo = 1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "link dev/sda1 -> sda1\n"
          "link dev/disk/by-uuid/7c0e55d1-2f4a-4b8e-a1d3-6e9f0b2c4d58 -> "
          "7c0e55d1-2f4a-4b8e-a1d3-6e9f0b2c4d58\n");
    EXPECT_EQ(Codes(MID_SELECTOR_MAC_ADDRESS), "not found");
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), "not found");
    EXPECT_TRUE(Keys().empty());
}

// A FIFO where a sysfs file should be: the read must not wait for a writer.
TEST_F(MachineTree, FifoDoesNotBlock)
{
    // The adapter's type and device are valid, so that the component gets as far as reading the
    // address. proc/self is made here because mkfifo creates no parent folders.
    Build("link sys/class/net/a -> ../../devices/pci/a\n"
          "file sys/devices/pci/a/type = 1\n"
          "link sys/devices/pci/a/device -> ..\n"
          "dir proc/self\n");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. A component that opened it that way would hang this test instead of failing it.
    ASSERT_EQ(mkfifo((m_root + "/sys/devices/pci/a/address").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((m_root + "/proc/self/mountinfo").c_str(), 0600), 0);
    EXPECT_EQ(Codes(MID_SELECTOR_MAC_ADDRESS), "not found");
    EXPECT_EQ(Codes(MID_SELECTOR_DISK_ID), "not found");
}

} // namespace

// An open that fails: exhausted descriptors or memory, and a refused listing that every process may
// read, leave the component unable to look; a missing file, or a refused one of a single device, is
// an absence and the item is simply not there.
struct FailingOpenCase
{
    const char *name;
    const char *path; // machine path, or "*" for every open
    int error;
    int queryAll; // QueryItems with every item
    uint32_t found; // its found mask when MID_OK
    int mac; // QueryItems on the MAC address
    int disk; // QueryItems on the disk ID
    int adapters; // EnumerateAdapters
    int explainDisk; // ExplainDisk
    int candidates; // EnumerateCandidates of the disk ID
};

class FailingOpens : public MachineTree, public testing::WithParamInterface<FailingOpenCase>
{
};

constexpr int kCannot = MID_ERROR_CANNOT_LOOK;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Opens, FailingOpens, testing::Values(
    FailingOpenCase{"every_open_out_of_descriptors", "*", EMFILE, kCannot, 0, kCannot, kCannot, kCannot, kCannot, kCannot},
    FailingOpenCase{"every_open_out_of_memory", "*", ENOMEM, kCannot, 0, kCannot, kCannot, kCannot, kCannot, kCannot},
    FailingOpenCase{"interfaces_system_table_full", "/sys/class/net", ENFILE, kCannot, 0, kCannot, MID_OK, kCannot, MID_OK, MID_OK},
    FailingOpenCase{"interfaces_refused", "/sys/class/net", EACCES, kCannot, 0, kCannot, MID_OK, kCannot, MID_OK, MID_OK},
    FailingOpenCase{"interfaces_absent", "/sys/class/net", ENOENT, MID_OK, 0x4, MID_OK, MID_OK, MID_OK, MID_OK, MID_OK},
    FailingOpenCase{"adapter_file_out_of_descriptors", "/sys/class/net/eth1/address", EMFILE, kCannot, 0, kCannot, MID_OK, kCannot, MID_OK, MID_OK},
    FailingOpenCase{"adapter_file_refused", "/sys/class/net/eth1/address", EACCES, MID_OK, 0x14, MID_OK, MID_OK, MID_OK, MID_OK, MID_OK},
    FailingOpenCase{"mounts_out_of_memory", "/proc/self/mountinfo", ENOMEM, kCannot, 0, MID_OK, kCannot, MID_OK, kCannot, kCannot},
    FailingOpenCase{"mounts_refused", "/proc/self/mountinfo", EPERM, kCannot, 0, MID_OK, kCannot, MID_OK, kCannot, kCannot},
    FailingOpenCase{"mounts_absent", "/proc/self/mountinfo", ENOENT, MID_OK, 0x10, MID_OK, MID_OK, MID_OK, MID_OK, MID_OK},
    FailingOpenCase{"uuid_links_refused", "/dev/disk/by-uuid", EACCES, MID_OK, 0x10, MID_OK, MID_OK, MID_OK, MID_OK, MID_OK}),
    [](const testing::TestParamInfo<FailingOpenCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_P(FailingOpens, CouldNotLookIsNoAbsence)
{
    const FailingOpenCase &step = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildFromFile("laptop.tree"));
    MachineIdFailOpenForTesting(step.path, step.error);

    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    uint32_t found = 0xFF;
    EXPECT_EQ(QueryItems(MID_SELECTOR_ALL, &record, &found), step.queryAll);
    EXPECT_EQ(found, step.queryAll == MID_OK ? step.found : 0u);
    found = 0xFF;
    EXPECT_EQ(QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found), step.mac);
    // A failed look selects nothing, so no code can be had of it.
    uint32_t value = 0;
    if (step.mac != MID_OK) {
        EXPECT_EQ(NumericCode(&record, MID_SELECTOR_MAC_ADDRESS, &value), MID_ERROR_NOT_SELECTED);
    }
    EXPECT_EQ(QueryItems(MID_SELECTOR_DISK_ID, &record, &found), step.disk);

    uint32_t count = 99;
    std::vector<MachineIdAdapter> adapters(16);
    EXPECT_EQ(EnumerateAdapters(adapters.data(), uint32_t(adapters.size()), &count), step.adapters);
    if (step.adapters != MID_OK) {
        EXPECT_EQ(count, 0u);
    }
    MachineIdDisk disk;
    EXPECT_EQ(ExplainDisk(&disk), step.explainDisk);
    std::vector<MachineIdCandidate> candidates(16);
    EXPECT_EQ(
        EnumerateCandidates(MID_SELECTOR_DISK_ID, candidates.data(), uint32_t(candidates.size()), &count),
        step.candidates);

    // The machine is read whole again once the opens succeed.
    MachineIdFailOpenForTesting(nullptr, 0);
    EXPECT_EQ(QueryItems(MID_SELECTOR_ALL, &record, &found), MID_OK);
    EXPECT_EQ(found, 0x14u);
}
