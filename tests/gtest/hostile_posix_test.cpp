// The Linux identification component on hostile machine trees, built at test time in a temporary
// folder: files that cannot be read (folders, FIFOs, dangling links, no permission), symbolic-link
// loops under the network folder, address files with garbage or without a line end, mountinfo with
// escaped blanks, and a Docker host with thousands of veth interfaces. No crash, no hang, and the
// right adapter or "not found". Times are printed for the record, never asserted.
#include "machineid.h"
#include "machineid_posix_testing.h"
#include "machineid_testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds imitation sysfs, /proc, /dev and udev trees in a temporary folder, points the
// identification library at them and checks which adapter address or root file system UUID it
// reports. HostileTree owns the folder and the redirection; a test first fills the tree through
// its helpers, then spoils one part, and queries last. Most adapter tests add a second, healthy
// adapter, which shows that a bad file makes the search pass on and not give up. The parameterized
// suites put one odd file content per row into an otherwise valid tree.
const char PhysicalAddress[] = "52:54:00:12:34:56";
// The form the query returns: the same digits without colons and in upper case, as SecondText
// shows with 5a becoming 5A.
const char PhysicalText[] = "525400123456";
const char SecondAddress[] = "00:16:3e:5a:01:b2";
const char SecondText[] = "00163E5A01B2";
// Written into the udev record of /dev/sda1 by RootDisk, and so the expected answer wherever that
// disk is found as the root.
const char RootUuid[] = "7c0e55d1-2f4a-4b8e-a1d3-6e9f0b2c4d58";

// A byte literal with its NUL bytes.
template <std::size_t N> std::string Bytes(const char (&bytes)[N])
{
    // N counts the literal's closing NUL, hence N - 1. Bytes("1\0\n") gives three bytes; building
    // the string from a plain pointer would stop at the first NUL and leave "1", a valid index,
    // which would defeat that row.
    return std::string(bytes, N - 1);
}

// Gives each test its own tree and removes it afterwards. Paths passed to the helpers are relative
// to m_root: a leading slash would make the path operator drop m_root and reach the real machine.
class HostileTree : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and afterwards it holds the folder's real name.
        std::string pattern = (fs::temp_directory_path() / "machineid-hostile-XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        m_root = pattern;
        // From here on the library looks below m_root. The pointer stays valid for the whole test
        // because m_root isn't assigned again.
        MachineIdSetRootForTesting(m_root.c_str());
        Write("proc/sys/kernel/hostname", "hostile-host\n");
    }

    void TearDown() override
    {
        // The redirection ends before the folder goes, so the library isn't left pointing at a
        // deleted tree.
        MachineIdSetRootForTesting(nullptr);
        // The overloads with an error code don't throw, so a failed cleanup can't turn into a test
        // failure.
        std::error_code error;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(m_root, error);
    }

    // Creates missing parent folders and replaces existing content, which lets a test overwrite a
    // file that Interface has already written. Binary mode keeps the bytes as given.
    void Write(const std::string &path, const std::string &content)
    {
        fs::create_directories((m_root / path).parent_path());
        std::ofstream(m_root / path, std::ios::binary | std::ios::trunc) << content;
    }

    // Stores the target as plain text without checking it, so loops and dangling links are
    // possible. A relative target counts from the link's own folder. An existing entry makes
    // create_symlink throw, so tests remove the old file first.
    void Link(const std::string &path, const std::string &target)
    {
        fs::create_directories((m_root / path).parent_path());
        fs::create_symlink(target, m_root / path);
    }

    // A network interface as sysfs shows it: physical ones under a PCI device, virtual ones under
    // /sys/devices/virtual/net. Returns its sysfs folder below the root.
    std::string Interface(const std::string &name, bool physical, const std::string &address, int slot = 3)
    {
        char pci[32];
        // Slot 3 becomes 0000:00:03.0 and slot 8 becomes 0000:00:08.0. Two physical interfaces in
        // one test need different slots, or they would share a PCI device.
        std::snprintf(pci, sizeof pci, "0000:00:%02x.0", slot);
        const std::string folder = physical ? "sys/devices/pci0000:00/" + std::string(pci) + "/net/" + name
                                            : "sys/devices/virtual/net/" + name;
        // Type 1 is Ethernet in the kernel's numbering, and addr_assign_type 0 marks a permanent
        // address. Virtual interfaces get the same values, so these two files don't tell them
        // apart from physical ones.
        Write(folder + "/type", "1\n");
        Write(folder + "/addr_assign_type", "0\n");
        Write(folder + "/address", address);
        // Only physical interfaces get a device link. From .../0000:00:03.0/net/enp0s3 three steps
        // up lead to pci0000:00, and the slot's name then leads back to the device.
        if (physical)
            Link(folder + "/device", "../../../" + std::string(pci));
        // Cuts off the leading "sys/", because two steps up from sys/class/net already end in sys.
        Link("sys/class/net/" + name, "../../" + folder.substr(4));
        return folder;
    }

    // An ext4 root on /dev/sda1 whose UUID udev recorded.
    void RootDisk(const std::string &mountinfo)
    {
        Write("proc/self/mountinfo", mountinfo);
        // An empty regular file is enough to stand for the device node.
        Write("dev/sda1", "");
        // udev names its records after the block device's numbers, so 8:1 in mountinfo corresponds
        // to b8:1 here.
        Write("run/udev/data/b8:1", "E:ID_FS_TYPE=ext4\nE:ID_FS_UUID=" + std::string(RootUuid) + "\n");
    }

    // Runs the query and folds its outcome into one string, so that a test can compare addresses
    // and failures alike. The record is prepared first, before each query.
    static std::string AdapterAddress()
    {
        IdentificationRecord record;
        uint32_t found = 0;
        PrepareRecord(&record);
        if (QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found) != MID_OK)
            return "query failed";
        // A missing item must also leave the address empty. The separate text makes a test that
        // expects "not found" fail if an address was filled in without being reported.
        if (found != MID_SELECTOR_MAC_ADDRESS)
            return record.adapterAddress[0] ? "address without the item" : "not found";
        return record.adapterAddress;
    }

    // The same for the disk identifier, which the tests compare with RootUuid.
    static std::string DiskIdentifier()
    {
        IdentificationRecord record;
        uint32_t found = 0;
        PrepareRecord(&record);
        if (QueryItems(MID_SELECTOR_DISK_ID, &record, &found) != MID_OK)
            return "query failed";
        if (found != MID_SELECTOR_DISK_ID)
            return "not found";
        return record.identifier;
    }

    // True when this process reads files whose permissions forbid it (root does).
    bool PermissionsIgnored(const std::string &path) const
    {
        // Asks the system instead of checking for root, so it also holds for other processes that
        // may bypass file permissions.
        return access((m_root / path).c_str(), R_OK) == 0;
    }

    fs::path m_root;
};

// --- Address files ---------------------------------------------------------------------------------

struct AddressCase
{
    const char *name;
    std::string content;
    const char *expected; // the first adapter's address, or the second adapter's when it is passed over
};

// HostileTree already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class AddressFile : public HostileTree, public testing::WithParamInterface<AddressCase>
{
};

// The adapter in slot 3 is expected to win if its file holds a usable address, otherwise the
// healthy one in slot 8. Blanks around an address are tolerated, but an address behind 5000 blanks
// must be passed over. The row with NUL bytes has the right length for an address and still must
// not pass.
TEST_P(AddressFile, FirstAdapterOrTheNext)
{
    const AddressCase &c = GetParam();
    Interface("enp0s3", true, c.content, 3);
    Interface("enp0s8", true, std::string(SecondAddress) + "\n", 8);
    EXPECT_EQ(AdapterAddress(), c.expected);
}

// clang-format off
const AddressCase AddressCases[] = {
    {"plain",                  std::string(PhysicalAddress) + "\n",               PhysicalText},
    {"no_line_end",            PhysicalAddress,                                   PhysicalText},
    {"cr_lf",                  std::string(PhysicalAddress) + "\r\n",             PhysicalText},
    {"blanks_around",          std::string("  ") + PhysicalAddress + " \t\n",     PhysicalText},
    {"upper_case",             "52:54:00:AB:CD:EF\n",                             "525400ABCDEF"},
    {"second_line_ignored",    std::string(PhysicalAddress) + "\ngarbage\n",      PhysicalText},
    {"empty",                  "",                                                SecondText},
    {"only_a_line_end",        "\n",                                              SecondText},
    {"all_zero",               "00:00:00:00:00:00\n",                             SecondText},
    {"not_hex",                "zz:54:00:12:34:56\n",                             SecondText},
    {"dashes",                 "52-54-00-12-34-56\n",                             SecondText},
    {"too_short",              "52:54:00:12:34\n",                                SecondText},
    {"too_long",               "52:54:00:12:34:56:78\n",                          SecondText},
    {"infiniband_length",      "80:00:02:08:fe:80:00:00:00:00:00:00:00:11:22:33:44:55:66:77\n", SecondText},
    {"nul_bytes",              Bytes("52:54:00\0:34:56\n"),             SecondText},
    {"binary_garbage",         Bytes("\xff\xfe\x00\x01\x80\n\x7f"),      SecondText},
    {"ten_kilobytes",          std::string(10240, 'a'),                           SecondText},
    {"address_after_4k_blanks", std::string(5000, ' ') + PhysicalAddress,         SecondText},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Hostile, AddressFile, testing::ValuesIn(AddressCases),
    [](const testing::TestParamInfo<AddressCase> &info) { return info.param.name; });

// --- Files that cannot be read ---------------------------------------------------------------------

TEST_F(HostileTree, AddressFileIsAFolder)
{
    // Interface first writes a regular address file, which is then replaced by a folder of the
    // same name. The rest of the adapter stays valid, so the address file alone decides.
    const std::string folder = Interface("enp0s3", true, "", 3);
    fs::remove(m_root / folder / "address");
    fs::create_directories(m_root / folder / "address");
    Interface("enp0s8", true, SecondAddress, 8);
    EXPECT_EQ(AdapterAddress(), SecondText);
}

TEST_F(HostileTree, AddressFileIsAFifoWithoutWriter)
{
    const std::string folder = Interface("enp0s3", true, "", 3);
    fs::remove(m_root / folder / "address");
    // The mode allows reading, so the missing writer is the sole obstacle.
    ASSERT_EQ(mkfifo((m_root / folder / "address").c_str(), 0644), 0);
    Interface("enp0s8", true, SecondAddress, 8);
    // Would block for ever if the reader waited for a writer.
    EXPECT_EQ(AdapterAddress(), SecondText);
}

TEST_F(HostileTree, AddressFileIsADanglingLink)
{
    const std::string folder = Interface("enp0s3", true, "", 3);
    fs::remove(m_root / folder / "address");
    fs::create_symlink("gone", m_root / folder / "address");
    // There is no second adapter here, so the expected result is a clean "not found" without a
    // leftover address.
    EXPECT_EQ(AdapterAddress(), "not found");
}

TEST_F(HostileTree, AddressFileWithoutReadPermission)
{
    const std::string folder = Interface("enp0s3", true, PhysicalAddress, 3);
    Interface("enp0s8", true, SecondAddress, 8);
    // Taken away after the content was written, so the file holds a good address that merely can't
    // be read.
    fs::permissions(m_root / folder / "address", fs::perms::none);
    // Without this check a privileged process would read the file, return the first adapter and
    // fail below with a misleading message.
    ASSERT_FALSE(PermissionsIgnored(folder + "/address"))
        << "file permissions do not hold for this process (root?): run the test through "
           "scripts/restricted.sh";
    EXPECT_EQ(AdapterAddress(), SecondText);
}

// The address itself is readable and valid. An adapter whose type is unknown must still not be
// reported, even when it is the only one.
TEST_F(HostileTree, TypeFileUnreadableMeansNotEthernet)
{
    const std::string folder = Interface("enp0s3", true, PhysicalAddress, 3);
    fs::remove(m_root / folder / "type");
    fs::create_directories(m_root / folder / "type");
    EXPECT_EQ(AdapterAddress(), "not found");
}

// The first adapter has a good address and comes first on the bus, but without a readable
// assignment kind it must give way to the second, whose file says 0.
TEST_F(HostileTree, AddressKindUnreadableMeansNotPermanent)
{
    const std::string folder = Interface("enp0s3", true, PhysicalAddress, 3);
    fs::remove(m_root / folder / "addr_assign_type");
    fs::create_directories(m_root / folder / "addr_assign_type");
    Interface("enp0s8", true, SecondAddress, 8);
    EXPECT_EQ(AdapterAddress(), SecondText);
}

// --- Files of the adapter policy --------------------------------------------------------------------

struct IndexCase
{
    const char *name;
    std::string content;
    const char *expected; // the second adapter when its firmware index counts, else the first on the bus
};

// Rows with odd contents for the file that holds an adapter's firmware index.
class FirmwareIndexFile : public HostileTree, public testing::WithParamInterface<IndexCase>
{
};

// Without an index, slot 3 wins by its place on the bus, so SecondText proves that the index in
// slot 8 was accepted. Zero counts as a number; a sign, a 0x prefix, trailing text or the ten
// digits of 4294967296 make the file count as absent.
TEST_P(FirmwareIndexFile, CountsOnlyWhenANumber)
{
    Interface("enp0s3", true, std::string(PhysicalAddress) + "\n", 3);
    Interface("enp0s8", true, std::string(SecondAddress) + "\n", 8);
    // Marks both devices as PCI. The target folder sys/bus/pci is not created, so the link's text
    // is all there is to read.
    for (const char *pci : {"0000:00:03.0", "0000:00:08.0"})
        Link(std::string("sys/devices/pci0000:00/") + pci + "/subsystem", "../../../bus/pci");
    Write("sys/devices/pci0000:00/0000:00:08.0/acpi_index", GetParam().content);
    EXPECT_EQ(AdapterAddress(), GetParam().expected);
}

// clang-format off
const IndexCase IndexCases[] = {
    {"number",         "1\n",                  SecondText},
    {"no_line_end",    "7",                    SecondText},
    {"zero",           "0\n",                  SecondText},
    {"empty",          "",                     PhysicalText},
    {"negative",       "-1\n",                 PhysicalText},
    {"hex",            "0x1\n",                PhysicalText},
    {"trailing_text",  "1 onboard\n",          PhysicalText},
    {"ten_digits",     "4294967296\n",         PhysicalText},
    {"nul_bytes",      Bytes("1\0\n"),          PhysicalText},
    {"ten_kilobytes",  std::string(10240, '1'), PhysicalText},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Hostile, FirmwareIndexFile, testing::ValuesIn(IndexCases),
    [](const testing::TestParamInfo<IndexCase> &info) { return info.param.name; });

// FIFOs where the permanent address, the firmware index and the removable mark should be: nothing
// waits for a writer, and none of them counts.
TEST_F(HostileTree, PolicyFilesAreFifos)
{
    const std::string folder = Interface("enp0s3", true, "7a:54:00:12:34:56\n", 3);
    // Replaces the 0 written by Interface with 1, the kernel's mark for a random address. The
    // permanent address would then have to come from permaddr, which is a FIFO, so this adapter
    // drops out.
    Write(folder + "/addr_assign_type", "1\n");
    fs::create_directories(m_root / "ethtool/enp0s3");
    ASSERT_EQ(mkfifo((m_root / "ethtool/enp0s3/permaddr").c_str(), 0644), 0);
    Interface("enp0s8", true, std::string(SecondAddress) + "\n", 8);
    Interface("enp0s9", true, std::string(PhysicalAddress) + "\n", 9);
    for (const char *pci : {"0000:00:08.0", "0000:00:09.0"})
        Link(std::string("sys/devices/pci0000:00/") + pci + "/subsystem", "../../../bus/pci");
    // If this FIFO counted as a removable mark, slot 8 would lose to slot 9 and the result would
    // be PhysicalText.
    ASSERT_EQ(mkfifo((m_root / "sys/devices/pci0000:00/0000:00:08.0/removable").c_str(), 0644), 0);
    // If this one counted as a firmware index, slot 9 would win over slot 8. Either mistake
    // therefore changes the expected address.
    ASSERT_EQ(mkfifo((m_root / "sys/devices/pci0000:00/0000:00:09.0/acpi_index").c_str(), 0644), 0);
    EXPECT_EQ(AdapterAddress(), SecondText);
}

// Subsystem links that loop, dangle or are files; a device a few hundred folders deep. The walk up
// reads each link once and ends at /sys/devices.
TEST_F(HostileTree, OddSubsystemLinksAndDeepDevices)
{
    std::string deep = "sys/devices/pci0000:00/0000:00:03.0";
    // A link to itself at the PCI device, which the walk up from the deep adapter can meet.
    Link(deep + "/subsystem", "subsystem");
    // Adds 300 nested folders, about 600 characters of path, between the PCI device and the
    // network interface.
    for (int level = 0; level < 300; ++level)
        deep += "/d";
    Write(deep + "/net/eth0/type", "1\n");
    Write(deep + "/net/eth0/address", std::string(PhysicalAddress) + "\n");
    // Two steps up from net/eth0 is the deepest folder, which makes that folder the adapter's
    // device.
    Link(deep + "/net/eth0/device", "../..");
    // The target doesn't exist, but its last part is still usb, and that name is what marks the
    // device.
    Link(deep + "/subsystem", "../../../../gone/usb");
    Link("sys/class/net/eth0", "../../" + deep.substr(4) + "/net/eth0");
    Interface("enp0s8", true, std::string(SecondAddress) + "\n", 8);
    // A regular file where a link belongs must not count against this adapter.
    Write("sys/devices/pci0000:00/0000:00:08.0/subsystem", "pci\n");
    // The deep adapter sits below a (dangling) USB link: removable, so the other one wins.
    EXPECT_EQ(AdapterAddress(), SecondText);
}

TEST_F(HostileTree, NetworkFolderIsAFile)
{
    // Write creates sys/class and then a plain file named net, so listing the interfaces fails at
    // the start.
    Write("sys/class/net", "not a folder\n");
    EXPECT_EQ(AdapterAddress(), "not found");
}

TEST_F(HostileTree, MountinfoIsAFolder)
{
    fs::create_directories(m_root / "proc/self/mountinfo");
    EXPECT_EQ(DiskIdentifier(), "not found");
}

TEST_F(HostileTree, MountinfoIsAFifoWithoutWriter)
{
    // mkfifo doesn't create parent folders, unlike Write and Link.
    fs::create_directories(m_root / "proc/self");
    ASSERT_EQ(mkfifo((m_root / "proc/self/mountinfo").c_str(), 0644), 0);
    EXPECT_EQ(DiskIdentifier(), "not found");
}

// mountinfo and the device file are valid, and the tree has no by-uuid links, so the UUID has no
// other source once the record is unreadable.
TEST_F(HostileTree, UdevRecordIsAFolder)
{
    RootDisk("26 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
    fs::remove(m_root / "run/udev/data/b8:1");
    fs::create_directories(m_root / "run/udev/data/b8:1");
    EXPECT_EQ(DiskIdentifier(), "not found");
}

// --- Symbolic-link loops ---------------------------------------------------------------------------

TEST_F(HostileTree, LinkLoopUnderTheNetworkFolder)
{
    // Two links that point at each other and one that points at itself. They appear as interface
    // names when the folder is listed, but resolving them fails; the real adapter beside them must
    // still be found.
    Link("sys/class/net/loop0", "loop1");
    Link("sys/class/net/loop1", "loop0");
    Link("sys/class/net/self", "self");
    Interface("enp0s3", true, PhysicalAddress, 3);
    EXPECT_EQ(AdapterAddress(), PhysicalText);
}

// A device link that can't be resolved doesn't prove a physical adapter, so the healthy second one
// is expected.
TEST_F(HostileTree, DeviceLinkLoop)
{
    const std::string folder = Interface("enp0s3", true, PhysicalAddress, 3);
    fs::remove(m_root / folder / "device");
    fs::create_symlink("device", m_root / folder / "device");
    Interface("enp0s8", true, SecondAddress, 8);
    EXPECT_EQ(AdapterAddress(), SecondText);
}

TEST_F(HostileTree, DeviceLinkLeavesTheTree)
{
    // An absolute link in a fixture must not reach the real machine's devices.
    const std::string folder = Interface("enp0s3", true, PhysicalAddress, 3);
    fs::remove(m_root / folder / "device");
    // This target may well exist on the machine that runs the test. Following it there would make
    // the adapter look physical and return its address.
    fs::create_symlink("/sys/devices/pci0000:00", m_root / folder / "device");
    EXPECT_EQ(AdapterAddress(), "not found");
}

TEST_F(HostileTree, UuidLinkLoop)
{
    RootDisk("26 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
    // A UUID link that points to itself. It must neither stop the search nor be reported, since
    // the udev record still names the right UUID.
    Link("dev/disk/by-uuid/11111111-2222-3333-4444-555555555555", "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(DiskIdentifier(), RootUuid);
}

// --- mountinfo --------------------------------------------------------------------------------------

struct MountCase
{
    const char *name;
    std::string mountinfo;
    const char *expected;
};

// Rows with different mountinfo texts over the same set of disks.
class Mountinfo : public HostileTree, public testing::WithParamInterface<MountCase>
{
};

// The mount at exactly "/" decides, and the last such line wins. In "/\040" the escape is a blank,
// so that mount point is not the root; trimming it would select the later line for sdb1 and return
// the decoy UUID.
TEST_P(Mountinfo, RootFileSystem)
{
    const MountCase &c = GetParam();
    RootDisk(c.mountinfo);
    Write("dev/sdb1", "");
    // The name has a real blank, while mountinfo writes it as My\040Disk. That row gives 0:0 as
    // device numbers, so the disk can be reached only by decoding the source and following this
    // link to sda1.
    Link("dev/disk/by-label/My Disk", "../../sda1");
    Link("dev/disk/by-uuid/" + std::string(RootUuid), "../../sda1");
    // The record for 8:17, which is /dev/sdb1. Picking the wrong mount thus yields a visible wrong
    // UUID and not just "not found".
    Write("run/udev/data/b8:17", "E:ID_FS_UUID=decoy000-0000-0000-0000-000000000000\n");
    EXPECT_EQ(DiskIdentifier(), c.expected);
}

// clang-format off
const MountCase MountCases[] = {
    {"plain",                 "26 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n", RootUuid},
    {"no_line_end",           "26 1 8:1 / / rw - ext4 /dev/sda1 rw", RootUuid},
    {"escaped_blank_mount_point_is_not_root",
                              "26 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                              "40 26 8:17 / /\\040 rw - ext4 /dev/sdb1 rw\n", RootUuid},
    {"escaped_blank_in_a_later_mount",
                              "26 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                              "41 26 8:17 / /mnt/my\\040disk rw - ext4 /dev/sdb1 rw\n", RootUuid},
    {"escaped_blank_in_the_source",
                              "26 1 0:0 / / rw - ext4 /dev/disk/by-label/My\\040Disk rw\n", RootUuid},
    {"escape_cut_short_at_the_end", "26 1 8:1 / /\\04", "not found"},
    {"later_root_mount_wins", "26 1 8:17 / / rw - ext4 /dev/sdb1 rw\n"
                              "27 26 8:1 / / rw - ext4 /dev/sda1 rw\n", RootUuid},
    {"overlay_root",          "500 1 0:52 / / rw - overlay overlay rw,lowerdir=/a\n", "not found"},
    {"tmpfs_root",            "500 1 0:22 / / rw - tmpfs tmpfs rw\n", "not found"},
    {"no_separator",          "26 1 8:1 / / rw ext4 /dev/sda1 rw\n", "not found"},
    {"separator_last",        "26 1 8:1 / / rw -\n", "not found"},
    {"too_few_fields",        "26 1 8:1 /\n", "not found"},
    {"bad_device_numbers",    "26 1 x:y / / rw - ext4 /dev/sdc9 rw\n", "not found"},
    {"empty",                 "", "not found"},
    {"blank_lines_only",      "\n\n\n", "not found"},
    {"binary_garbage",        Bytes("\x00\xff -  - / / \x01\n\x80"), "not found"},
    {"very_long_line",        std::string(100000, 'x') + "\n26 1 8:1 / / rw - ext4 /dev/sda1 rw\n", RootUuid},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Hostile, Mountinfo, testing::ValuesIn(MountCases),
    [](const testing::TestParamInfo<MountCase> &info) { return info.param.name; });

// --- A Docker host ----------------------------------------------------------------------------------

TEST_F(HostileTree, ThousandsOfVethInterfaces)
{
    // Virtual interfaces have no device link and lie under devices/virtual, though their type,
    // assignment kind and address are all acceptable. Those two differences are what must rule
    // them out.
    Interface("docker0", false, "02:42:3c:9a:11:02\n");
    for (int i = 0; i < 5000; ++i) {
        char name[16];
        // Seventeen characters and the closing NUL fill this exactly.
        char address[18];
        std::snprintf(name, sizeof name, "veth%05x", i);
        // Spreads the counter over two bytes, so each address differs: i = 4999 is 0x1387 and
        // gives 0a:13:87:3d:4e:5f.
        std::snprintf(address, sizeof address, "0a:%02x:%02x:3d:4e:5f", (i >> 8) & 0xFF, i & 0xFF);
        Interface(name, false, address);
    }
    // Sorted after every veth by name, so the choice cannot rest on the first entry.
    Interface("zz-uplink", true, std::string(PhysicalAddress) + "\n", 3);

    // The clock starts after the tree is built, so the printed time covers the query and not the
    // creation of thousands of files.
    const auto start = std::chrono::steady_clock::now();
    const std::string address = AdapterAddress();
    const auto elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("[ record   ] 5,001 interfaces: the adapter was chosen in %lld ms\n",
        static_cast<long long>(elapsed.count()));
    EXPECT_EQ(address, PhysicalText);
}

// All interfaces are virtual and share one well-formed address. However many there are, none may
// be returned as a last resort.
TEST_F(HostileTree, ThousandsOfVethInterfacesAndNoAdapter)
{
    for (int i = 0; i < 3000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "veth%05x", i);
        Interface(name, false, "0a:00:00:3d:4e:5f\n");
    }
    EXPECT_EQ(AdapterAddress(), "not found");
}

} // namespace
