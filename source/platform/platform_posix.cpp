// POSIX side of the platform layer: the same questions as on Windows, answered from the C library,
// procfs, uname and os-release. No registry, service packs, message box or Simple MAPI here.
#include "platform/platform.h"
#include "platform/posixsystem.h"

#include "kyrtessraconfig.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <langinfo.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <map>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace posix {

std::u16string FromUtf8(const std::string &bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        char32_t code = 0;
        size_t length = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1Fu;
            length = 2;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0Fu;
            length = 3;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07u;
            length = 4;
            minimum = 0x10000;
        }
        bool valid = length != 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k) {
            if ((data[i + k] & 0xC0u) != 0x80u)
                valid = false;
            else
                code = (code << 6) | (data[i + k] & 0x3Fu);
        }
        if (valid && length > 1 && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid) {
            text.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            text.push_back(char16_t(0xD800 + (code >> 10)));
            text.push_back(char16_t(0xDC00 + (code & 0x3FFu)));
        } else {
            text.push_back(char16_t(code));
        }
        i += length;
    }
    return text;
}

std::string ToUtf8(const std::u16string &text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            bytes.push_back(char(code));
        } else if (code < 0x800) {
            bytes.push_back(char(0xC0 | (code >> 6)));
            bytes.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            bytes.push_back(char(0xE0 | (code >> 12)));
            bytes.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            bytes.push_back(char(0x80 | (code & 0x3F)));
        } else {
            bytes.push_back(char(0xF0 | (code >> 18)));
            bytes.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            bytes.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            bytes.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return bytes;
}

bool ReadRegularFile(const std::string &path, std::string &content)
{
    content.clear();
    // stat, not lstat: links are followed, and nothing that is not a regular file gets opened.
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)
        || std::uintmax_t(status.st_size) > MaxReadFileBytes)
        return false;
    // Non-blocking and no controlling terminal, in case the name was swapped for something else
    // since the stat; fstat then judges what was really opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && std::uintmax_t(status.st_size) <= MaxReadFileBytes;
    if (ok)
        content.reserve(size_t(status.st_size));
    char buffer[65536];
    while (ok) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 || content.size() + size_t(count) > MaxReadFileBytes)
            ok = false;
        else if (count == 0)
            break;
        else
            content.append(buffer, size_t(count));
    }
    ::close(fd);
    if (!ok)
        std::string().swap(content);
    return ok;
}

std::u16string StringResourceText(const char *text)
{
    static const size_t maxUnits = 159;
    std::u16string units = FromUtf8(text);
    if (units.size() > maxUnits)
        units.resize(maxUnits);
    return units;
}

} // namespace posix

namespace {

bool isKeyStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isKeyChar(char c)
{
    return isKeyStart(c) || (c >= '0' && c <= '9');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// One shell word from value onwards: bare text with backslash escapes, '...' taken literally,
// "..." where a backslash escapes only $ ` " and backslash. Ends at an unquoted blank, after
// which the shell would read a comment or another word; false when a quote is left open.
bool parseShellValue(const std::string &line, size_t pos, std::string &value)
{
    value.clear();
    while (pos < line.size()) {
        const char c = line[pos];
        if (isBlank(c))
            break;
        if (c == '\'') {
            const size_t end = line.find('\'', pos + 1);
            if (end == std::string::npos)
                return false;
            value.append(line, pos + 1, end - pos - 1);
            pos = end + 1;
        } else if (c == '"') {
            ++pos;
            bool closed = false;
            while (pos < line.size()) {
                const char d = line[pos];
                if (d == '"') {
                    closed = true;
                    ++pos;
                    break;
                }
                if (d == '\\' && pos + 1 < line.size() && std::strchr("$`\"\\", line[pos + 1])) {
                    value.push_back(line[pos + 1]);
                    pos += 2;
                } else {
                    value.push_back(d);
                    ++pos;
                }
            }
            if (!closed)
                return false;
        } else if (c == '\\') {
            if (pos + 1 < line.size())
                value.push_back(line[pos + 1]);
            pos += 2;
        } else {
            value.push_back(c);
            ++pos;
        }
    }
    return true;
}

bool nonEmptyField(const posix::OsRelease &fields, const char *key, std::string &value)
{
    const auto it = fields.find(key);
    if (it == fields.end() || it->second.empty())
        return false;
    value = it->second;
    return true;
}

bool isFile(const std::string &path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

} // namespace

// --- Pure rules ------------------------------------------------------------------------------------

namespace posix {

OsRelease ParseOsRelease(const std::string &text)
{
    OsRelease fields;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t pos = 0;
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        if (pos == line.size() || line[pos] == '#' || !isKeyStart(line[pos]))
            continue;
        const size_t keyStart = pos;
        while (pos < line.size() && isKeyChar(line[pos]))
            ++pos;
        if (pos == line.size() || line[pos] != '=')
            continue;
        const std::string key = line.substr(keyStart, pos - keyStart);
        std::string value;
        if (parseShellValue(line, pos + 1, value))
            fields[key] = value;
    }
    return fields;
}

bool ReadOsRelease(const std::vector<std::string> &files, OsRelease &fields)
{
    for (const std::string &file : files) {
        std::string text;
        if (!ReadRegularFile(file, text))
            continue;
        fields = ParseOsRelease(text);
        return true;
    }
    return false;
}

bool OsReleaseName(const OsRelease &fields, std::string &name)
{
    return nonEmptyField(fields, "PRETTY_NAME", name) || nonEmptyField(fields, "NAME", name);
}

bool OsReleaseVersion(const OsRelease &fields, std::string &version)
{
    return nonEmptyField(fields, "VERSION_ID", version);
}

namespace {
std::vector<std::string> osReleaseFilesForTesting;
}

std::vector<std::string> OsReleaseFiles()
{
    if (!osReleaseFilesForTesting.empty())
        return osReleaseFilesForTesting;
    return {"/etc/os-release", "/usr/lib/os-release"};
}

void SetOsReleaseFilesForTesting(const std::vector<std::string> &files)
{
    osReleaseFilesForTesting = files;
}

unsigned ArchitectureFromMachine(const std::string &machine)
{
    if (machine == "x86_64" || machine == "amd64")
        return ArchitectureAmd64;
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686")
        return ArchitectureIntel;
    if (machine == "ia64")
        return ArchitectureIa64;
    return ArchitectureUnknown;
}

std::string ProductsFileUnder(const char *dataDirs, const std::string &root)
{
    static const char suffix[] = "/Varnel Shared/VarnelProducts.xml";

    std::vector<std::string> folders;
    std::istringstream entries(dataDirs ? dataDirs : "");
    std::string entry;
    while (std::getline(entries, entry, ':')) {
        if (entry.empty() || entry[0] != '/')
            continue;
        while (entry.size() > 1 && entry.back() == '/')
            entry.pop_back();
        folders.push_back(entry == "/" ? std::string() : entry);
    }
    if (folders.empty())
        folders = {"/usr/local/share", "/usr/share"};

    for (const std::string &folder : folders) {
        const std::string path = root + folder + suffix;
        if (isFile(path))
            return path;
    }
    return root + folders.front() + suffix;
}

} // namespace posix

// --- Files ---------------------------------------------------------------------------------------

bool ReadRegularFile(const std::u16string &path, std::string &content)
{
    return posix::ReadRegularFile(posix::ToUtf8(path), content);
}

// --- Resources -------------------------------------------------------------------------------------

bool LoadResourceString(unsigned id, std::u16string &text)
{
    // The same defaults the Windows string table is built from.
    static const char *const strings[] = {KYRTESSRA_STR_1000, KYRTESSRA_STR_1001, KYRTESSRA_STR_1002,
        KYRTESSRA_STR_1003, KYRTESSRA_STR_1004, KYRTESSRA_STR_1005, KYRTESSRA_STR_1006, KYRTESSRA_STR_1007};
    static const unsigned first = 1000;

    if (id < first || id - first >= sizeof strings / sizeof strings[0])
        return false;
    text = posix::StringResourceText(strings[id - first]);
    return true;
}

std::u16string ExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return std::u16string();
    return posix::FromUtf8(std::string(buffer, size_t(length)));
}

bool ApplicationVersion(uint16_t version[4])
{
    version[0] = KYRTESSRA_VERSION_MAJOR;
    version[1] = KYRTESSRA_VERSION_MINOR;
    version[2] = KYRTESSRA_VERSION_PATCH;
    version[3] = KYRTESSRA_VERSION_TWEAK;
    return true;
}

// --- Network ---------------------------------------------------------------------------------------

LookupStatus LookupLocalAddresses(std::vector<HostAddress> &entries)
{
    char hostName[255] = {};
    if (::gethostname(hostName, sizeof hostName) != 0)
        return LookupStatus::NotStarted;
    hostName[sizeof hostName - 1] = '\0';

    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = 0;
    addrinfo *list = nullptr;
    if (::getaddrinfo(hostName, nullptr, &hints, &list) != 0)
        return LookupStatus::LookupFailed;

    for (const addrinfo *info = list; info; info = info->ai_next) {
        HostAddress entry;
        if (info->ai_family == AF_INET && info->ai_addr) {
            entry.family = AddressFamily::IPv4;
            char text[22] = {};
            const auto *address = reinterpret_cast<const sockaddr_in *>(info->ai_addr);
            if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
                entry.text = text;
        } else if (info->ai_family == AF_INET6 && info->ai_addr) {
            entry.family = AddressFamily::IPv6;
            char text[65] = {};
            const auto *address = reinterpret_cast<const sockaddr_in6 *>(info->ai_addr);
            if (::inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text))
                entry.text = text;
        }
        entries.push_back(entry);
    }
    ::freeaddrinfo(list);
    return LookupStatus::Ok;
}

AddressSource LocalAddressSource()
{
    return AddressSource::Interfaces;
}

namespace {

std::string hexDigits(const unsigned char *bytes, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    bool allZero = true;
    for (size_t i = 0; i < length; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
        allZero = allZero && bytes[i] == 0;
    }
    // The loopback interface's zeros and an unknown permanent address say nothing.
    return allZero ? std::string() : text;
}

// The hardware's own address as the driver keeps it (ETHTOOL_GPERMADDR, no privilege needed);
// empty when the driver does not know it. A randomised or hand-set current address differs from it.
std::string permanentAddress(int socket, const char *name)
{
    // ethtool_perm_addr with room for the longest link-layer address the kernel keeps (its
    // MAX_ADDR_LEN); the size field says how much of it the answer fills.
    struct
    {
        uint32_t cmd;
        uint32_t size;
        unsigned char bytes[32];
    } query;
    std::memset(&query, 0, sizeof query);
    query.cmd = ETHTOOL_GPERMADDR;
    query.size = sizeof query.bytes;
    ifreq request;
    std::memset(&request, 0, sizeof request);
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    request.ifr_data = reinterpret_cast<char *>(&query);
    if (socket < 0 || ::ioctl(socket, SIOCETHTOOL, &request) != 0 || query.size > sizeof query.bytes)
        return std::string();
    return hexDigits(query.bytes, query.size);
}

} // namespace

bool ListInterfaceAddresses(std::vector<InterfaceAddress> &entries)
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;

    // The link-layer entries carry each interface's current hardware address.
    std::map<std::string, std::string> linkAddresses;
    for (const ifaddrs *item = list; item; item = item->ifa_next) {
        if (item->ifa_name && item->ifa_addr && item->ifa_addr->sa_family == AF_PACKET) {
            const auto *link = reinterpret_cast<const sockaddr_ll *>(item->ifa_addr);
            const size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
            linkAddresses[item->ifa_name] = hexDigits(link->sll_addr, length);
        }
    }

    // Any socket takes the driver query; it sends nothing.
    const int querySocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::map<std::string, std::string> permanentAddresses;
    for (const ifaddrs *item = list; item; item = item->ifa_next) {
        if (!item->ifa_name || !item->ifa_addr)
            continue;
        const int family = item->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6 && family != AF_PACKET)
            continue;
        InterfaceAddress entry;
        entry.interfaceName = item->ifa_name;
        entry.up = (item->ifa_flags & IFF_UP) != 0;
        entry.linkAddress = linkAddresses[entry.interfaceName];
        auto known = permanentAddresses.find(entry.interfaceName);
        if (known == permanentAddresses.end())
            known = permanentAddresses
                        .emplace(entry.interfaceName, permanentAddress(querySocket, item->ifa_name))
                        .first;
        entry.permanentAddress = known->second;
        // A link-layer entry names an interface without an IP address too, such as a bond member
        // whose permanent address the identification component reports.
        if (family == AF_PACKET) {
            entry.family = AddressFamily::Other;
        } else if (family == AF_INET) {
            entry.family = AddressFamily::IPv4;
            char text[INET_ADDRSTRLEN] = {};
            const auto *address = reinterpret_cast<const sockaddr_in *>(item->ifa_addr);
            if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
                entry.text = text;
        } else {
            entry.family = AddressFamily::IPv6;
            char text[INET6_ADDRSTRLEN] = {};
            const auto *address = reinterpret_cast<const sockaddr_in6 *>(item->ifa_addr);
            if (::inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text))
                entry.text = text;
        }
        entries.push_back(entry);
    }
    if (querySocket >= 0)
        ::close(querySocket);
    ::freeifaddrs(list);
    return true;
}

// --- System ----------------------------------------------------------------------------------------

unsigned NativeProcessorArchitecture()
{
    utsname name;
    if (::uname(&name) != 0)
        return ArchitectureUnknown;
    return posix::ArchitectureFromMachine(name.machine);
}

bool ReadRegistryString(RegistryRoot, const std::u16string &, const std::u16string &, std::u16string &)
{
    return false;
}

bool OperatingSystemName(std::u16string &name)
{
    posix::OsRelease fields;
    std::string text;
    if (!posix::ReadOsRelease(posix::OsReleaseFiles(), fields) || !posix::OsReleaseName(fields, text))
        return false;
    name = posix::FromUtf8(text);
    return true;
}

bool OperatingSystemVersion(std::u16string &version)
{
    posix::OsRelease fields;
    std::string text;
    if (!posix::ReadOsRelease(posix::OsReleaseFiles(), fields) || !posix::OsReleaseVersion(fields, text))
        return false;
    version = posix::FromUtf8(text);
    return true;
}

int ServicePackMajor()
{
    return -1;
}

std::string LocaleCodePage()
{
    const char *name = ::nl_langinfo(CODESET);
    return name ? name : "";
}

std::u16string ProductsFilePath(bool)
{
    // One set of data folders serves both word sizes here.
    return posix::FromUtf8(posix::ProductsFileUnder(std::getenv("XDG_DATA_DIRS")));
}

} // namespace platform
