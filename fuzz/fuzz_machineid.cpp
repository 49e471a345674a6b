// The identification component's Linux file readers: the fuzz input becomes the content of the
// files it reads (an adapter's type, address, address kind, bond address, permanent address, its PCI
// function's firmware index and removable mark, mountinfo, udev's
// device data, USB IDs and serial, the host name, the hardware key ID list) in a temporary machine
// tree. Any content: no crash, and whatever is found is well formed.
#include "machineid.h"
#include "machineid_posix_testing.h"
#include "machineid_testing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char *what, const std::string &value)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, value.c_str());
    std::abort();
}

void writeFile(const fs::path &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

struct Tree
{
    fs::path root;
    fs::path adapter; // the physical adapter's sysfs folder
    fs::path pci; // its PCI function
    fs::path usbDevice;

    Tree()
    {
        // Memory-backed when there is such a folder: the tree is rewritten for every input.
        std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        pattern += "/kyrtessra-fuzz-machineid-XXXXXX";
        if (!mkdtemp(pattern.data()))
            fail("cannot create the machine tree", pattern);
        root = pattern;
        // A PCI Ethernet adapter, reached through /sys/class/net as on a real system.
        pci = root / "sys/devices/pci0000:00/0000:00:1f.6";
        adapter = pci / "net/eth0";
        fs::create_directories(adapter / "bonding_slave");
        fs::create_directories(root / "sys/class/net");
        fs::create_directories(root / "sys/bus/pci");
        fs::create_directories(root / "ethtool/eth0");
        fs::create_symlink("../../../bus/pci", pci / "subsystem");
        fs::create_symlink("../../../../0000:00:1f.6", adapter / "device");
        fs::create_symlink("../../devices/pci0000:00/0000:00:1f.6/net/eth0", root / "sys/class/net/eth0");
        // The root file system's device with its by-uuid link and udev record.
        fs::create_directories(root / "dev/disk/by-uuid");
        fs::create_directories(root / "run/udev/data");
        writeFile(root / "dev/sda1", "");
        fs::create_symlink("../../sda1", root / "dev/disk/by-uuid/0b5e2f6a-90c4-4f8e-a1d2-3c4b5a697887");
        fs::create_directories(root / "proc/self");
        fs::create_directories(root / "proc/sys/kernel");
        usbDevice = root / "sys/bus/usb/devices/1-1";
        fs::create_directories(usbDevice);
        MachineIdSetRootForTesting(root.c_str());
    }

    ~Tree()
    {
        MachineIdSetRootForTesting(nullptr);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// Present with the given content, or absent.
void optionalFile(FuzzedDataProvider &input, const fs::path &path, size_t maxLength)
{
    if (input.ConsumeBool())
        writeFile(path, input.ConsumeRandomLengthString(maxLength));
    else
        fs::remove(path);
}

bool upperHex(const char *text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (!std::strchr("0123456789ABCDEF", text[i]) || text[i] == '\0')
            return false;
    }
    return text[length] == '\0';
}

void checkCodes(IdentificationRecord &record, uint32_t selector)
{
    uint32_t value = 0;
    if (NumericCode(&record, selector, &value) != MID_OK)
        fail("no numeric code for a found item", record.identifier);
    char text[17] = {};
    if (TextCode(&record, selector, text, sizeof text, nullptr) != MID_OK || std::strlen(text) != 16
        || std::strspn(text, "0123456789ABCDEFGHJKMNPQRSTVWXYZ") != 16)
        fail("bad text code", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Tree tree;
    FuzzedDataProvider input(data, size);

    optionalFile(input, tree.adapter / "type", 16);
    optionalFile(input, tree.adapter / "address", 40);
    optionalFile(input, tree.adapter / "addr_assign_type", 8);
    optionalFile(input, tree.adapter / "bonding_slave/perm_hwaddr", 40);
    optionalFile(input, tree.root / "proc/sys/kernel/hostname", 300);
    optionalFile(input, tree.root / "run/udev/data/b8:1", 400);
    optionalFile(input, tree.usbDevice / "idVendor", 8);
    optionalFile(input, tree.usbDevice / "idProduct", 8);
    optionalFile(input, tree.usbDevice / "serial", 300);
    optionalFile(input, tree.root / "ethtool/eth0/permaddr", 40);
    optionalFile(input, tree.pci / "acpi_index", 16);
    optionalFile(input, tree.pci / "removable", 16);
    const std::string keyIds = input.ConsumeRandomLengthString(40);
    MachineIdSetHardwareKeyIdsForTesting(input.ConsumeBool() ? keyIds.c_str() : "fffe:0001");
    writeFile(tree.root / "proc/self/mountinfo", input.ConsumeRemainingBytesAsString());

    IdentificationRecord record;
    uint32_t found = 0;
    PrepareRecord(&record);
    const int status = QueryItems(MID_SELECTOR_ALL, &record, &found);
    if (status == MID_OK) {
        // Under a test root the name comes from a file, where a NUL byte can end it early; the
        // live system's name cannot hold one, so an empty text is not checked here.
        const size_t length = strnlen(record.hostName, sizeof record.hostName);
        if (length == sizeof record.hostName || std::strchr(record.hostName, '\n'))
            fail("bad host name", std::string(record.hostName, length));
    } else if (status != MID_ERROR_HOST_NAME) {
        fail("unexpected status of the full query", std::to_string(status));
    }

    if (QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found) != MID_OK)
        fail("MAC address query failed", "");
    if (found == MID_SELECTOR_MAC_ADDRESS) {
        if (!upperHex(record.adapterAddress, 12) || std::strcmp(record.adapterAddress, "000000000000") == 0)
            fail("bad adapter address", record.adapterAddress);
        checkCodes(record, MID_SELECTOR_MAC_ADDRESS);
    } else if (found != 0 || record.adapterAddress[0] != '\0') {
        fail("adapter address without the item", record.adapterAddress);
    }

    if (QueryItems(MID_SELECTOR_DISK_ID, &record, &found) != MID_OK)
        fail("disk ID query failed", "");
    if (found == MID_SELECTOR_DISK_ID) {
        const std::string uuid = record.identifier;
        if (uuid.empty() || uuid.size() > 64
            || uuid.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz-") != std::string::npos)
            fail("bad disk identifier", uuid);
        checkCodes(record, MID_SELECTOR_DISK_ID);
    }

    for (uint32_t index = 0;; ++index) {
        uint32_t out = 0;
        const int keyStatus = EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 2, index, 0);
        if (keyStatus == MID_NO_KEY_AT_INDEX)
            break;
        if (keyStatus != MID_OK || index > 0)
            fail("more keys than devices", std::to_string(index));
        checkCodes(record, MID_SELECTOR_HARDWARE_KEY);
    }
    return 0;
}
