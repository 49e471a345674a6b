// Linux side of the identification component: everything comes from sysfs, procfs and udev's
// files, read below a root folder ("/" unless a test points it at a fixture tree). Absent,
// unreadable or malformed files mean "not found"; symbolic links are resolved as realpath resolves
// them, giving up on loops. Running out of descriptors or memory, or being refused one of the listings that
// every process may read, is no absence: it is noted as "could not look".
#include "machineid_platform.h"
#include "machineid_posix_testing.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Empty for the real machine.
std::string &TestRoot()
{
    static std::string root;
    return root;
}

// The file system path of a path of the machine.
std::string Path(const std::string &machinePath)
{
    return TestRoot() + machinePath;
}

// A test's failing open: the file system path it fails (empty: none, "*": every one) and its errno.
struct FailingOpen
{
    std::string path;
    int error = 0;
};

FailingOpen &OpenFailure()
{
    static FailingOpen failure;
    return failure;
}

// Whether a test makes the open of path fail; errno is set as the open would have set it.
bool FailsForTesting(const std::string &path)
{
    const FailingOpen &failure = OpenFailure();
    if (failure.path.empty() || (failure.path != "*" && failure.path != path))
        return false;
    errno = failure.error;
    return true;
}

// What a failed open, socket or allocation says about the machine: exhausted descriptors or memory
// say nothing about what is there, and neither does a refusal of what must be readable (required).
// Anything else (ENOENT above all) is an absence.
void NoteFailure(int error, bool required)
{
    if (error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS
        || (required && (error == EACCES || error == EPERM)))
        machineid::NoteCannotLook();
}

bool Exists(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Reads a regular file of at most limit bytes. Non-blocking open so that a stray FIFO cannot hang.
// required: a file every process may read, whose refusal is no absence.
bool ReadFile(
    const std::string &path, std::string *content, std::size_t limit = 1 << 20, bool required = false)
{
    const int fd = FailsForTesting(path) ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        NoteFailure(errno, required);
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    content->clear();
    char buffer[4096];
    while (ok) {
        const ssize_t count = read(fd, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 || content->size() + std::size_t(count) > limit)
            ok = false;
        else if (count == 0)
            break;
        else
            content->append(buffer, std::size_t(count));
    }
    close(fd);
    return ok;
}

// The first line of a file, without surrounding blanks; false when unreadable or empty.
bool ReadLine(const std::string &path, std::string *line)
{
    std::string content;
    if (!ReadFile(path, &content, 4096))
        return false;
    content = content.substr(0, content.find('\n'));
    const std::size_t first = content.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return false;
    *line = content.substr(first, content.find_last_not_of(" \t\r") - first + 1);
    return true;
}

// The path with every symbolic link resolved, as realpath gives it. The kernel resolves it in one
// open, which the descriptor's link in /proc names; realpath reads the link of every component on
// the way (ten calls and more for a device in sysfs). realpath itself where /proc cannot say.
std::string RealPath(const std::string &path)
{
    const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        NoteFailure(errno, false);
        return std::string();
    }
    char buffer[PATH_MAX];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer);
    close(fd);
    std::string result;
    if (length > 0 && std::size_t(length) < sizeof buffer && buffer[0] == '/')
        result.assign(buffer, std::size_t(length));
    // Removed meanwhile, or out of this process's sight: realpath says what is there now.
    if (!result.empty() && result.find(" (deleted)") == std::string::npos)
        return result;
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved) {
        NoteFailure(errno, false);
        return std::string();
    }
    result = resolved;
    free(resolved);
    return result;
}

// Turns a resolved path back into a path of the machine; false when it lies outside the root (an
// absolute link in a fixture tree must not reach the real machine).
bool MachinePath(const std::string &resolved, std::string *machinePath)
{
    if (resolved.empty())
        return false;
    if (TestRoot().empty()) {
        *machinePath = resolved;
        return true;
    }
    const std::string root = RealPath(TestRoot());
    if (root.empty() || resolved.compare(0, root.size() + 1, root + "/") != 0)
        return false;
    *machinePath = resolved.substr(root.size());
    return true;
}

bool StartsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// required: a listing every process may read, whose refusal is no absence.
std::vector<std::string> DirectoryEntries(const std::string &path, bool required = false)
{
    std::vector<std::string> names;
    DIR *dir = FailsForTesting(path) ? nullptr : opendir(path.c_str());
    if (!dir) {
        NoteFailure(errno, required);
        return names;
    }
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// "aa:bb:cc:dd:ee:ff" to "AABBCCDDEEFF"; false for anything else and for the all-zero address.
bool ParseMac(const std::string &text, std::string *address)
{
    static const char digits[] = "0123456789ABCDEF";
    if (text.size() != 17)
        return false;
    std::string result;
    bool zero = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2) {
            if (text[i] != ':')
                return false;
            continue;
        }
        const int value = machineid::HexDigit(text[i]);
        if (value < 0)
            return false;
        zero = zero && value == 0;
        result += digits[value];
    }
    if (zero)
        return false;
    *address = result;
    return true;
}

// The last part of a device's subsystem link ("usb", "pci" ...); empty when it has none.
std::string Subsystem(const std::string &devicePath)
{
    char target[PATH_MAX];
    const ssize_t length = readlink((devicePath + "/subsystem").c_str(), target, sizeof(target) - 1);
    if (length <= 0)
        return std::string();
    const std::string text(target, std::size_t(length));
    return text.substr(text.find_last_of('/') + 1);
}

bool ReadNumber(const std::string &path, uint32_t *value)
{
    std::string text;
    if (!ReadLine(path, &text) || text.size() > 9
        || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = uint32_t(std::stoul(text));
    return true;
}

// Walks up from the adapter's device (a machine path below /sys/devices): a USB, PCMCIA or SDIO
// ancestor or a PCI ancestor marked removable makes it removable (a USB adapter's device is its
// interface, so the USB device is further up). The firmware's on-board index is read from the
// nearest PCI function (a virtio adapter's device sits below it), unless another bus lies between.
// deviceSubsystem: the device's own subsystem, which the caller has read already.
void ReadDeviceFacts(
    const std::string &device, const std::string &deviceSubsystem, machineid::AdapterCandidate *candidate)
{
    bool otherBus = false;
    bool pciSeen = false;
    for (std::string path = device; StartsWith(path, "/sys/devices/");
         path = path.substr(0, path.rfind('/'))) {
        const std::string subsystem = path == device ? deviceSubsystem : Subsystem(Path(path));
        if (subsystem == "usb" || subsystem == "pcmcia" || subsystem == "sdio") {
            candidate->removable = true;
            if (candidate->removableBus.empty())
                candidate->removableBus = subsystem == "usb" ? "USB"
                    : subsystem == "pcmcia"                  ? "PCMCIA"
                                                             : "SDIO";
            otherBus = true;
        } else if (subsystem == "pci") {
            if (!pciSeen && !otherBus)
                candidate->hasFirmwareIndex
                    = ReadNumber(Path(path + "/acpi_index"), &candidate->firmwareIndex)
                    || ReadNumber(Path(path + "/index"), &candidate->firmwareIndex);
            pciSeen = true;
            std::string removable;
            if (ReadLine(Path(path + "/removable"), &removable) && removable == "removable") {
                candidate->removable = true;
                if (candidate->removableBus.empty())
                    candidate->removableBus = "PCI";
            }
        }
    }
}

// The permanent address the driver reports (ETHTOOL_GPERMADDR, which needs no privilege); empty when
// it answers all zeros or nothing. Under a test root it comes from <root>/ethtool/<name>/permaddr.
std::string PermanentAddress(const std::string &name)
{
    std::string text;
    std::string address;
    if (!TestRoot().empty())
        return ReadLine(Path("/ethtool/" + name + "/permaddr"), &text) && ParseMac(text, &address)
            ? address
            : std::string();
    if (name.size() >= IFNAMSIZ)
        return std::string();
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        NoteFailure(errno, false);
        return std::string();
    }
    // The request and room for the longest hardware address a driver may answer with.
    constexpr uint32_t kLongestAddress = 32;
    alignas(ethtool_perm_addr) uint8_t buffer[sizeof(ethtool_perm_addr) + kLongestAddress] = {};
    ethtool_perm_addr *permanent = reinterpret_cast<ethtool_perm_addr *>(buffer);
    permanent->cmd = ETHTOOL_GPERMADDR;
    permanent->size = kLongestAddress;
    ifreq request = {};
    std::memcpy(request.ifr_name, name.c_str(), name.size() + 1);
    request.ifr_data = reinterpret_cast<char *>(buffer);
    const bool ok = ioctl(fd, SIOCETHTOOL, &request) == 0;
    close(fd);
    return ok && permanent->size <= kLongestAddress
        ? machineid::AddressText(buffer + sizeof(ethtool_perm_addr), permanent->size)
        : std::string();
}

// The DEVTYPE line of an interface's uevent file ("vlan", "bridge", "wlan"); empty when none.
std::string DeviceType(const std::string &base)
{
    std::string content;
    if (!ReadFile(base + "/uevent", &content, 16384))
        return std::string();
    static const std::string key = "DEVTYPE=";
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = std::min(content.find('\n', start), content.size());
        if (content.compare(start, key.size(), key) == 0)
            return content.substr(start + key.size(), end - start - key.size());
        start = end + 1;
    }
    return std::string();
}

// What an interface is: a device's link type, or a software interface's kind from the files the
// kernel gives it.
uint32_t KindOf(const std::string &base, const std::string &type, bool device, bool wireless)
{
    if (device)
        return type != "1" ? MID_KIND_OTHER : wireless ? MID_KIND_WIRELESS : MID_KIND_ETHERNET;
    const std::string devType = DeviceType(base);
    if (type == "772")
        return MID_KIND_LOOPBACK;
    if (Exists(base + "/bridge") || devType == "bridge")
        return MID_KIND_BRIDGE;
    if (Exists(base + "/bonding") || devType == "bond")
        return MID_KIND_BOND;
    if (devType == "vlan")
        return MID_KIND_VLAN;
    // tun and tap carry tun_flags; the other tunnels have link types of their own (IP in IP, GRE,
    // SIT ...; 65534 for none, as WireGuard and tun have).
    if (Exists(base + "/tun_flags") || type == "65534" || type == "768" || type == "769" || type == "776"
        || type == "778" || type == "823")
        return MID_KIND_TUNNEL;
    return MID_KIND_VIRTUAL;
}

// One interface with its facts; eligible when it is an Ethernet-type adapter backed by a device.
machineid::NetworkInterface ReadInterface(const std::string &name)
{
    machineid::NetworkInterface entry;
    machineid::AdapterCandidate *candidate = &entry.adapter;
    candidate->name = name;
    const std::string base = Path("/sys/class/net/") + name;
    std::string device;
    std::string self;
    entry.device = MachinePath(RealPath(base + "/device"), &device) && StartsWith(device, "/sys/devices/")
        && !StartsWith(device, "/sys/devices/virtual/");
    if (entry.device && MachinePath(RealPath(base), &self) && StartsWith(self, "/sys/devices/virtual/"))
        entry.device = false;
    std::string type;
    const bool typeRead = ReadLine(base + "/type", &type);
    const bool wireless = Exists(base + "/wireless") || Exists(base + "/phy80211");
    entry.kind = KindOf(base, typeRead ? type : std::string(), entry.device, wireless);
    if (entry.device)
        entry.bus = Subsystem(Path(device));
    // Every interface's address in use, which an earlier choice may have taken its code from.
    std::string text;
    if (ReadLine(base + "/address", &text))
        ParseMac(text, &candidate->currentAddress);
    if (!entry.device || !typeRead || type != "1")
        return entry;
    entry.eligible = true;

    // A bond member carries the bond's address; bonding keeps its own one aside.
    if (ReadLine(base + "/bonding_slave/perm_hwaddr", &text))
        ParseMac(text, &candidate->savedAddress);
    candidate->permanentAddress = PermanentAddress(name);
    // Kernels before 3.2 have no addr_assign_type; their addresses are the hardware's own.
    std::string assignType;
    const bool assignRead = ReadLine(base + "/addr_assign_type", &assignType);
    candidate->currentIsOwn = !Exists(base + "/addr_assign_type") || (assignRead && assignType == "0");
    candidate->currentIsRandom = assignRead && assignType == "1";
    candidate->wireless = wireless;
    candidate->busLocation = device;
    ReadDeviceFacts(device, entry.bus, candidate);
    return entry;
}

// Undoes mountinfo's octal escapes ("\040" for a blank).
std::string Unescape(const std::string &text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3'
            && text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            result += char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

struct Mount
{
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

std::vector<std::string> Fields(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Every mount of /proc/self/mountinfo, in its order; false when it cannot be read.
bool ReadMounts(std::vector<Mount> *mounts)
{
    std::string content;
    if (!ReadFile(Path("/proc/self/mountinfo"), &content, 16 << 20, true))
        return false;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = std::min(content.find('\n', start), content.size());
        const std::vector<std::string> fields = Fields(content.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const auto separator
            = std::find(fields.begin() + std::min<std::size_t>(fields.size(), 6), fields.end(), "-");
        if (fields.size() < 6 || separator == fields.end() || fields.end() - separator < 3)
            continue;
        Mount mount;
        char tail = 0;
        if (std::sscanf(fields[2].c_str(), "%u:%u%c", &mount.major, &mount.minor, &tail) != 2)
            continue;
        mount.mountPoint = Unescape(fields[4]);
        mount.fsType = Unescape(*(separator + 1));
        mount.source = Unescape(*(separator + 2));
        mounts->push_back(mount);
    }
    return true;
}

// The last mount at "/" (a later one hides an earlier one).
bool FindRootMount(Mount *mount)
{
    std::vector<Mount> mounts;
    if (!ReadMounts(&mounts))
        return false;
    bool found = false;
    for (const Mount &entry : mounts) {
        if (entry.mountPoint == "/") {
            *mount = entry;
            found = true;
        }
    }
    return found;
}

bool ValidUuid(const std::string &text)
{
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return c == '-' || machineid::HexDigit(c) >= 0 || (c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z');
    });
}

std::string Lower(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool UuidFromLinks(const std::string &sourcePath, const std::vector<dev_t> &devices, std::string *uuid)
{
    const std::string folder = Path("/dev/disk/by-uuid");
    for (const std::string &name : DirectoryEntries(folder)) {
        if (!ValidUuid(name))
            continue;
        const std::string link = folder + "/" + name;
        bool match = !sourcePath.empty() && RealPath(link) == sourcePath;
        struct stat info;
        if (!match && stat(link.c_str(), &info) == 0 && S_ISBLK(info.st_mode))
            match = std::find(devices.begin(), devices.end(), info.st_rdev) != devices.end();
        if (match) {
            *uuid = Lower(name);
            return true;
        }
    }
    return false;
}

bool UuidFromUdevData(const std::vector<dev_t> &devices, std::string *uuid)
{
    static const std::string key = "E:ID_FS_UUID=";
    for (dev_t device : devices) {
        std::string content;
        if (!ReadFile(Path("/run/udev/data/b") + std::to_string(major(device)) + ":"
                    + std::to_string(minor(device)),
                &content))
            continue;
        std::size_t start = 0;
        while (start < content.size()) {
            const std::size_t end = std::min(content.find('\n', start), content.size());
            const std::string line = content.substr(start, end - start);
            start = end + 1;
            if (line.compare(0, key.size(), key) == 0 && ValidUuid(line.substr(key.size()))) {
                *uuid = Lower(line.substr(key.size()));
                return true;
            }
        }
    }
    return false;
}

// A udev database line's value ("E:ID_FS_UUID=" gives the UUID); empty when the file has none.
std::string UdevValue(const std::string &content, const std::string &key)
{
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = std::min(content.find('\n', start), content.size());
        if (content.compare(start, key.size(), key) == 0)
            return content.substr(start + key.size(), end - start - key.size());
        start = end + 1;
    }
    return std::string();
}

// The mount of a device, found by its resolved path or its numbers: its file system and mount point.
void DescribeMount(const std::vector<Mount> &mounts, const std::string &resolved, bool numbersKnown,
    dev_t device, machineid::DiskFacts *facts)
{
    for (const Mount &mount : mounts) {
        const bool byPath = !resolved.empty() && StartsWith(mount.source, "/dev/")
            && RealPath(Path(mount.source)) == resolved;
        const bool byNumbers
            = numbersKnown && mount.major != 0 && makedev(mount.major, mount.minor) == device;
        if (byPath || byNumbers) {
            if (facts->fileSystem.empty())
                facts->fileSystem = mount.fsType;
            // The root's mount names it best; else the first one.
            if (facts->mountPoint.empty() || mount.mountPoint == "/")
                facts->mountPoint = mount.mountPoint;
        }
    }
}

} // namespace

namespace machineid {

bool HostName(std::string *name)
{
    if (!TestRoot().empty())
        return ReadLine(Path("/proc/sys/kernel/hostname"), name);
    // Room for the longest name Linux allows (HOST_NAME_MAX bytes) and its NUL, plus one byte that
    // gethostname never writes, so the text ends even where a truncated name would not.
    char buffer[HOST_NAME_MAX + 2] = {};
    if (gethostname(buffer, sizeof(buffer) - 1) != 0 || buffer[0] == '\0')
        return false;
    *name = buffer;
    return true;
}

std::vector<NetworkInterface> NetworkInterfaces()
{
    std::vector<NetworkInterface> interfaces;
    for (const std::string &name : DirectoryEntries(Path("/sys/class/net"), true))
        interfaces.push_back(ReadInterface(name));
    return interfaces;
}

bool DiskIdentifier(DiskFacts *facts)
{
    Mount mount;
    if (!FindRootMount(&mount)) {
        facts->reason = MID_DISK_NO_ROOT_MOUNT;
        return false;
    }
    facts->fileSystem = mount.fsType;
    facts->device = mount.source;
    static const char *const unbacked[] = {"overlay", "tmpfs", "ramfs", "rootfs", "aufs"};
    if (std::find(std::begin(unbacked), std::end(unbacked), mount.fsType) != std::end(unbacked)) {
        facts->reason = MID_DISK_NOT_BACKED;
        return false;
    }

    // The mounted device: by its path and by its numbers (btrfs reports an anonymous device number,
    // some systems a source "/dev/root" that does not exist).
    std::string sourcePath;
    std::vector<dev_t> devices;
    if (mount.major != 0)
        devices.push_back(makedev(mount.major, mount.minor));
    if (StartsWith(mount.source, "/dev/")) {
        sourcePath = RealPath(Path(mount.source));
        struct stat info;
        // Mostly the number mountinfo gave: its udev record is read once.
        if (stat(Path(mount.source).c_str(), &info) == 0 && S_ISBLK(info.st_mode)
            && std::find(devices.begin(), devices.end(), info.st_rdev) == devices.end())
            devices.push_back(info.st_rdev);
    }
    if (sourcePath.empty() && devices.empty()) {
        facts->reason = MID_DISK_NO_DEVICE;
        return false;
    }
    if (UuidFromLinks(sourcePath, devices, &facts->identifier)) {
        facts->source = MID_DISK_SOURCE_BY_UUID;
        return true;
    }
    if (UuidFromUdevData(devices, &facts->identifier)) {
        facts->source = MID_DISK_SOURCE_UDEV;
        return true;
    }
    facts->reason = Exists(Path("/dev/disk/by-uuid")) || Exists(Path("/run/udev/data")) ? MID_DISK_NO_UUID
                                                                                        : MID_DISK_NO_SOURCES;
    return false;
}

std::vector<DiskFacts> FileSystems()
{
    std::vector<DiskFacts> systems;
    std::vector<Mount> mounts;
    ReadMounts(&mounts);
    const auto seen = [&](const std::string &uuid) {
        return std::any_of(
            systems.begin(), systems.end(), [&](const DiskFacts &facts) { return facts.identifier == uuid; });
    };
    const std::string folder = Path("/dev/disk/by-uuid");
    for (const std::string &name : DirectoryEntries(folder)) {
        if (!ValidUuid(name) || seen(Lower(name)))
            continue;
        DiskFacts facts;
        facts.identifier = Lower(name);
        facts.source = MID_DISK_SOURCE_BY_UUID;
        facts.reason = MID_DISK_FOUND;
        const std::string link = folder + "/" + name;
        const std::string resolved = RealPath(link);
        MachinePath(resolved, &facts.device);
        struct stat info;
        const bool block = stat(link.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
        DescribeMount(mounts, resolved, block, block ? info.st_rdev : dev_t(0), &facts);
        systems.push_back(facts);
    }
    const std::string udev = Path("/run/udev/data");
    for (const std::string &name : DirectoryEntries(udev)) {
        unsigned major = 0;
        unsigned minor = 0;
        char tail = 0;
        std::string content;
        if (name.empty() || name[0] != 'b'
            || std::sscanf(name.c_str() + 1, "%u:%u%c", &major, &minor, &tail) != 2
            || !ReadFile(udev + "/" + name, &content))
            continue;
        const std::string uuid = UdevValue(content, "E:ID_FS_UUID=");
        if (!ValidUuid(uuid) || seen(Lower(uuid)))
            continue;
        DiskFacts facts;
        facts.identifier = Lower(uuid);
        facts.source = MID_DISK_SOURCE_UDEV;
        facts.reason = MID_DISK_FOUND;
        const std::string node = UdevValue(content, "N:");
        if (!node.empty())
            facts.device = "/dev/" + node;
        DescribeMount(mounts, std::string(), true, makedev(major, minor), &facts);
        if (facts.fileSystem.empty())
            facts.fileSystem = UdevValue(content, "E:ID_FS_TYPE=");
        systems.push_back(facts);
    }
    return systems;
}

std::vector<KeyDevice> KeyDevices()
{
    std::vector<KeyDevice> keys;
    const std::vector<UsbIdPair> &ids = HardwareKeyIds();
    const std::string folder = Path("/sys/bus/usb/devices");
    for (const std::string &name : DirectoryEntries(folder)) {
        const std::string base = folder + "/" + name;
        std::string text;
        UsbIdPair pair;
        if (!ReadLine(base + "/idVendor", &text) || !ParseUsbId(text, &pair.first)
            || !ReadLine(base + "/idProduct", &text) || !ParseUsbId(text, &pair.second)
            || std::find(ids.begin(), ids.end(), pair) == ids.end())
            continue;
        KeyDevice key;
        key.vendor = pair.first;
        key.product = pair.second;
        ReadLine(base + "/serial", &key.serial);
        keys.push_back(key);
    }
    return keys;
}

} // namespace machineid

extern "C" void MachineIdFailOpenForTesting(const char *machinePath, int error)
{
    FailingOpen &failure = OpenFailure();
    failure.path = !machinePath              ? std::string()
        : std::strcmp(machinePath, "*") == 0 ? "*"
                                             : Path(machinePath);
    failure.error = error;
}

extern "C" void MachineIdSetRootForTesting(const char *root)
{
    if (!root || std::strcmp(root, "/") == 0)
        TestRoot().clear();
    else
        TestRoot() = root;
}
