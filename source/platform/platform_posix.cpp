// POSIX side of the platform layer: the same questions as on Windows, answered from the C library,
// procfs, uname and os-release. No registry, service packs, message box or Simple MAPI here.
#include "platform/platform.h"
#include "platform/posixsystem.h"

#include "kyrtessraconfig.h"
#include "resource.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <ifaddrs.h>
#include <langinfo.h>
#include <linux/ethtool.h>
#include <linux/magic.h>
#include <linux/sockios.h>
#include <map>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform {

namespace posix {

namespace {

// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD, or with escape the lone
// surrogate U+DC00 plus the byte (always 0x80 or more: every byte below is valid on its own).
std::u16string decodeUtf8(const std::string &bytes, bool escape)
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
            text.push_back(escape ? char16_t(0xDC00 + lead) : u'\uFFFD');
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

// The code point at text[i]: a surrogate pair whole (i then at its second half), any other unit as
// it is, an unpaired surrogate included.
char32_t codePointAt(const std::u16string &text, size_t &i)
{
    const char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
        && text[i + 1] <= 0xDFFF) {
        ++i;
        return 0x10000 + ((code - 0xD800) << 10) + (text[i] - 0xDC00);
    }
    return code;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, or with unescape a lone U+DC80 to U+DCFF
// the byte it stands for.
std::string encodeUtf8(const std::u16string &text, bool unescape)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = codePointAt(text, i);
        if (unescape && code >= 0xDC80 && code <= 0xDCFF) {
            bytes.push_back(char(code - 0xDC00));
            continue;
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

} // namespace

std::u16string FromUtf8(const std::string &bytes)
{
    return decodeUtf8(bytes, false);
}

std::string ToUtf8(const std::u16string &text)
{
    return encodeUtf8(text, false);
}

namespace {

bool namesInLocaleCodePage = false;

// The locale's multibyte text to UTF-16 through the C library, which knows every codeset the
// system's locales use; a byte that starts no valid character is kept as U+DC00 plus the byte, as
// decodeUtf8 keeps it.
std::u16string decodeLocale(const std::string &bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    std::mbstate_t state {};
    size_t i = 0;
    while (i < bytes.size()) {
        wchar_t character = 0;
        size_t length = std::mbrtowc(&character, bytes.data() + i, bytes.size() - i, &state);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (length == size_t(-1) || length == size_t(-2)) {
            text.push_back(byte < 0x80 ? char16_t(byte) : char16_t(0xDC00 + byte));
            state = std::mbstate_t {};
            ++i;
            continue;
        }
        length = std::max<size_t>(length, 1); // the null character
        const auto code = static_cast<char32_t>(character);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            text.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            text.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FFu)));
        } else {
            text.push_back(code > 0xFFFF ? u'\uFFFD' : char16_t(code));
        }
        i += length;
    }
    return text;
}

// UTF-16 to the locale's bytes; a lone U+DC80 to U+DCFF becomes the byte it stands for, and a
// character the code page lacks '?', as the toolkit's QFile::encodeName writes it.
std::string encodeLocale(const std::u16string &text)
{
    std::string bytes;
    bytes.reserve(text.size());
    std::mbstate_t state {};
    char buffer[MB_LEN_MAX];
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = codePointAt(text, i);
        if (code >= 0xDC80 && code <= 0xDCFF) {
            bytes.push_back(char(code - 0xDC00));
            continue;
        }
        const size_t length = std::wcrtomb(buffer, static_cast<wchar_t>(code), &state);
        if (length == size_t(-1)) {
            bytes.push_back('?');
            state = std::mbstate_t {};
        } else {
            bytes.append(buffer, length);
        }
    }
    return bytes;
}

} // namespace

void SetNamesInLocaleCodePage(bool inLocale)
{
    namesInLocaleCodePage = inLocale;
}

std::u16string PathFromBytes(const std::string &bytes)
{
    return namesInLocaleCodePage ? decodeLocale(bytes) : decodeUtf8(bytes, true);
}

std::string PathToBytes(const std::u16string &path)
{
    return namesInLocaleCodePage ? encodeLocale(path) : encodeUtf8(path, true);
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

// Whether ReadRegularFile would read the file: a regular one, within the size bound, that opens for
// reading. Opened without blocking, in case a FIFO took its place since the stat.
bool isReadableFile(const std::string &path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)
        || std::uintmax_t(status.st_size) > MaxReadFileBytes)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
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

namespace {
thread_local bool probeCouldNotLook = false;

// Descriptors or memory ran out: nothing is known of what is there.
void noteProbeFailure(int error)
{
    if (error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS)
        probeCouldNotLook = true;
}
} // namespace

bool ReadOsRelease(const std::vector<std::string> &files, OsRelease &fields)
{
    probeCouldNotLook = false;
    for (const std::string &file : files) {
        std::string text;
        errno = 0;
        if (!ReadRegularFile(file, text)) {
            // A later file would not say what the first one says.
            noteProbeFailure(errno);
            continue;
        }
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
        if (isReadableFile(path))
            return path;
    }
    return root + folders.front() + suffix;
}

} // namespace posix

// --- Files ---------------------------------------------------------------------------------------

bool ReadRegularFile(const std::u16string &path, std::string &content)
{
    return posix::ReadRegularFile(posix::PathToBytes(path), content);
}

// --- Saving and the standard descriptors ----------------------------------------------------------

namespace {

posix::WriteFunction writeForTesting;
posix::SaveStepFunction saveStepForTesting;
posix::SyncFunction syncForTesting;
posix::TemporaryCreatedFunction temporaryCreatedForTesting;

long writeSome(int descriptor, const void *data, size_t size)
{
    return writeForTesting ? writeForTesting(descriptor, data, size) : long(::write(descriptor, data, size));
}

// fsync(2), or the tests' stand-in: 0 or the error number.
int syncOne(int descriptor)
{
    const int result = syncForTesting ? syncForTesting(descriptor) : ::fsync(descriptor);
    return result == 0 ? 0 : errno;
}

// The C library's text for error in the locale's character set, as UTF-16.
std::u16string errorText(int error)
{
    const char *text = std::strerror(error);
    const size_t length = std::mbstowcs(nullptr, text, 0);
    if (length == size_t(-1))
        return posix::FromUtf8(text);
    std::wstring wide(length + 1, L'\0');
    std::mbstowcs(&wide[0], text, length + 1);
    wide.resize(length);
    std::u16string units;
    for (const wchar_t character : wide) {
        const auto code = char32_t(character);
        if (code >= 0x10000) {
            units.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FFu)));
        } else {
            units.push_back(char16_t(code));
        }
    }
    return units;
}

SaveResult failed(SaveStatus status, int error = 0)
{
    SaveResult result;
    result.status = status;
    if (status == SaveStatus::SystemError)
        result.errorText = errorText(error);
    return result;
}

// Every byte or an error number. A descriptor left non-blocking by whoever opened it is waited on.
int writeAll(int descriptor, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const long written = writeSome(descriptor, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait {descriptor, POLLOUT, 0};
            if (::poll(&wait, 1, -1) < 0 && errno != EINTR)
                return errno;
            continue;
        }
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        done += size_t(written);
    }
    return 0;
}

// Two signals that a failed write sends would end the program, dialog and all: SIGPIPE from a pipe
// whose reader has gone, SIGXFSZ from a file that reaches the file size limit (PAM, a systemd unit
// or a batch system sets one). Both are held back while the letter is written, so the write fails
// with EPIPE or EFBIG instead and the save can clean up and say so.
class WriteSignalsHeld
{
public:
    WriteSignalsHeld()
    {
        sigemptyset(&m_held);
        sigset_t pending;
        const bool known = sigpending(&pending) == 0;
        for (int i = 0; i < SignalCount; ++i) {
            m_wasPending[i] = known && sigismember(&pending, Signals[i]) == 1;
            sigaddset(&m_held, Signals[i]);
        }
        pthread_sigmask(SIG_BLOCK, &m_held, &m_saved);
    }
    ~WriteSignalsHeld()
    {
        // Our own signals are taken away before the old mask returns; one that was there stays.
        const timespec now {0, 0};
        for (int i = 0; i < SignalCount; ++i) {
            if (m_wasPending[i])
                continue;
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, Signals[i]);
            while (sigtimedwait(&one, nullptr, &now) == Signals[i]) { }
        }
        pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
    }
    WriteSignalsHeld(const WriteSignalsHeld &) = delete;
    WriteSignalsHeld &operator=(const WriteSignalsHeld &) = delete;

private:
    static constexpr int SignalCount = 2;
    static constexpr int Signals[SignalCount] = {SIGPIPE, SIGXFSZ};
    sigset_t m_held;
    sigset_t m_saved;
    bool m_wasPending[SignalCount] = {};
};

// An open descriptor, closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    { }
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept
        : m_descriptor(other.m_descriptor)
    {
        other.m_descriptor = -1;
    }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            reset(other.m_descriptor);
            other.m_descriptor = -1;
        }
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_descriptor; }
    void reset(int descriptor = -1)
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = descriptor;
    }
    // Closes it now: the error number close() reports, or 0 (also when none was open).
    int close()
    {
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        return descriptor >= 0 && ::close(descriptor) != 0 && errno != EINTR ? errno : 0;
    }

private:
    int m_descriptor;
};

// Where a path leads once each of its names has been opened in turn: the open folder that holds the
// last name, that name and what stood there when it was opened; or one of this program's own
// descriptors.
struct Target
{
    Descriptor folder;
    std::string name;
    bool exists = false;
    // What the last name named, when it exists.
    struct stat status = {};
    int descriptor = -1;
};

// The names of path in order; a final "/" becomes a final ".", since it names a folder.
std::vector<std::string> names(const std::string &path)
{
    std::vector<std::string> list;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            list.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (!path.empty() && path.back() == '/')
        list.push_back(".");
    return list;
}

bool allDigits(const std::string &text)
{
    return !text.empty() && text.size() < 10
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the open folder is this process's descriptor folder in procfs, where /dev/stdout, /dev/fd
// and /proc/self lead: /proc/PID/fd, or /proc/PID/task/TID/fd of one of its threads (which share
// the descriptors). Judged on the folder that was opened, by the path procfs gives it.
bool isOwnDescriptorFolder(int folder)
{
    struct statfs system;
    if (::fstatfs(folder, &system) != 0 || system.f_type != PROC_SUPER_MAGIC)
        return false;
    char buffer[PATH_MAX];
    const ssize_t length
        = ::readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), buffer, sizeof buffer - 1);
    if (length <= 0)
        return false;
    const std::string path(buffer, size_t(length));
    const std::string own = "/proc/" + std::to_string(::getpid());
    if (path == own + "/fd")
        return true;
    const std::string task = own + "/task/";
    if (path.compare(0, task.size(), task) != 0 || path.size() < task.size() + 4
        || path.compare(path.size() - 3, 3, "/fd") != 0)
        return false;
    return allDigits(path.substr(task.size(), path.size() - 3 - task.size()));
}

// The rule the kernel applies to open() where protected_symlinks is on: a link in a sticky folder
// that anyone may write to is followed only when its owner is the folder's owner or the user who
// follows it. Applied whatever the system's setting says.
bool plantedLink(const struct stat &link, const struct stat &folder)
{
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && link.st_uid != folder.st_uid
        && link.st_uid != ::geteuid();
}

// The text of the link open as link (O_PATH | O_NOFOLLOW), which says status.st_size bytes long.
int linkText(int link, const struct stat &status, std::string &text)
{
    // procfs and some other file systems give no size.
    text.assign(std::max<size_t>(size_t(status.st_size) + 1, PATH_MAX), '\0');
    const ssize_t length = ::readlinkat(link, "", &text[0], text.size());
    if (length < 0)
        return errno;
    if (size_t(length) >= text.size())
        return ENAMETOOLONG;
    text.resize(size_t(length));
    return text.empty() ? ENOENT : 0;
}

void step(const std::string &name)
{
    if (saveStepForTesting)
        saveStepForTesting(name);
}

// Follows path one name at a time, as open() would, opening each name without following it: a link
// is judged against the folder that holds it, with the facts of both as they were opened, and its
// text followed from that folder; a folder is entered through its descriptor. No name is looked up a
// second time, so one swapped behind the walk cannot lead it elsewhere.
SaveResult resolve(const std::string &path, Target &target)
{
    // At most as many links as the kernel follows for one open().
    static const int maxLinks = 40;
    if (path.empty())
        return failed(SaveStatus::SystemError, ENOENT);
    Descriptor folder(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat folderStatus;
    if (folder.get() < 0 || ::fstat(folder.get(), &folderStatus) != 0)
        return failed(SaveStatus::SystemError, errno);
    std::vector<std::string> pending = names(path);
    // A final "/" names a folder, which no file can replace: the names before it are walked, the
    // last is not looked at, as open() does when it may create the file.
    const bool namesFolder = path.back() == '/';
    if (namesFolder) {
        pending.pop_back();
        if (!pending.empty())
            pending.pop_back();
    }
    std::reverse(pending.begin(), pending.end()); // the next name at the back
    int links = 0;
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        const bool last = pending.empty() && !namesFolder;
        if (name == ".")
            continue;
        if (allDigits(name) && isOwnDescriptorFolder(folder.get())) {
            if (!last)
                return failed(SaveStatus::SystemError, ENOTDIR);
            target.descriptor = std::stoi(name);
            return SaveResult();
        }
        Descriptor opened(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (opened.get() < 0) {
            if (errno != ENOENT || !last)
                return failed(SaveStatus::SystemError, errno);
            // A new file.
            step(name);
            target.folder = std::move(folder);
            target.name = name;
            return SaveResult();
        }
        struct stat status;
        if (::fstat(opened.get(), &status) != 0)
            return failed(SaveStatus::SystemError, errno);
        if (S_ISLNK(status.st_mode)) {
            if (++links > maxLinks)
                return failed(SaveStatus::SystemError, ELOOP);
            if (plantedLink(status, folderStatus))
                return failed(SaveStatus::PlantedLink);
            std::string text;
            if (const int error = linkText(opened.get(), status, text))
                return failed(SaveStatus::SystemError, error);
            if (text[0] == '/') {
                folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (folder.get() < 0 || ::fstat(folder.get(), &folderStatus) != 0)
                    return failed(SaveStatus::SystemError, errno);
            }
            const std::vector<std::string> inner = names(text);
            pending.insert(pending.end(), inner.rbegin(), inner.rend());
            step(name);
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            // ".." too: the parent of the folder really entered.
            folder = std::move(opened);
            folderStatus = status;
            step(name);
            continue;
        }
        if (!last)
            return failed(SaveStatus::SystemError, ENOTDIR);
        step(name);
        target.folder = std::move(folder);
        target.name = name;
        target.exists = true;
        target.status = status;
        return SaveResult();
    }
    // The path ends in a folder: one named, ".", ".." or a final "/".
    return failed(SaveStatus::SystemError, EISDIR);
}

// Through a descriptor as it stands: its position and O_APPEND are kept, nothing is truncated.
SaveResult writeToDescriptor(int descriptor, const std::string &bytes)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        return failed(SaveStatus::SystemError, EBADF);
    const WriteSignalsHeld held;
    const int error = writeAll(descriptor, bytes.data(), bytes.size());
    return error == 0 ? SaveResult() : failed(SaveStatus::SystemError, error);
}

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Opens name in folder for writing, in place, as the walk found it: without following a link,
// waiting for a reader or becoming the controlling terminal. EAGAIN when something else stands there
// now.
int openFound(int folder, const std::string &name, const struct stat &found, Descriptor &opened)
{
    opened.reset(::openat(folder, name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0)
        return errno;
    struct stat status;
    if (::fstat(opened.get(), &status) != 0)
        return errno;
    return sameFile(status, found) ? 0 : EAGAIN;
}

// A FIFO or character device, written in place.
SaveResult writeSpecialFile(
    int folder, const std::string &name, const struct stat &found, const std::string &bytes)
{
    Descriptor descriptor;
    int error = openFound(folder, name, found, descriptor);
    if (error == ENXIO && S_ISFIFO(found.st_mode))
        return failed(SaveStatus::NoReader);
    if (error == 0
        && ::fcntl(descriptor.get(), F_SETFL, ::fcntl(descriptor.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0) {
        const WriteSignalsHeld held;
        error = writeAll(descriptor.get(), bytes.data(), bytes.size());
    }
    const int closeError = descriptor.close();
    if (error == 0)
        error = closeError;
    return error == 0 ? SaveResult() : failed(SaveStatus::SystemError, error);
}

std::string temporarySuffix()
{
    static unsigned long counter = 0;
    unsigned long long value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value))
        value = (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter ^ std::uintptr_t(&counter);
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix = ".";
    for (int i = 0; i < 8; ++i, value /= 62)
        suffix.push_back(digits[value % 62]);
    return suffix;
}

// The process's file mode creation mask. Linux shows it in procfs; umask() can only read it by
// changing it, which another thread creating a file at that moment would feel.
mode_t creationMask()
{
    std::string status;
    if (posix::ReadRegularFile("/proc/self/status", status)) {
        const size_t line = status.find("\nUmask:");
        if (line != std::string::npos)
            return mode_t(std::strtoul(status.c_str() + line + 8, nullptr, 8) & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Makes the folder's entries durable: after a rename, a power loss must not bring the earlier
// letter back. The walk holds the folder as O_PATH, which cannot be synced, so "." is opened for
// reading; a folder that cannot be read is left as it is, the save being done all the same.
void syncFolder(int folder)
{
    Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC));
    if (readable.get() >= 0)
        static_cast<void>(syncOne(readable.get()));
}

// A regular file, or a new one: a temporary file in the same folder, renamed over it once it is
// complete. Everything happens in the folder's descriptor, so a folder moved meanwhile keeps the
// letter, and one put in its place gets nothing.
SaveResult replaceFile(
    int folder, const std::string &name, const struct stat *earlier, const std::string &bytes)
{
    // Short enough for any file system's name limit.
    const std::string base = name.substr(0, 200);
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = base + temporarySuffix();
        // The owner's alone while the letter goes in, and if the program dies before the rename:
        // the earlier file may be private, and the wanted mode comes once the letter is complete.
        descriptor = ::openat(
            folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    int error = descriptor < 0 ? errno : 0;
    const WriteSignalsHeld held;
    if (descriptor < 0) {
        // A folder that takes no new file: its writable file of this name is written in place, if
        // it is still the file that was found.
        if ((error == EACCES || error == EPERM) && earlier && S_ISREG(earlier->st_mode)) {
            Descriptor file;
            error = openFound(folder, name, *earlier, file);
            if (error == 0 && ::ftruncate(file.get(), 0) != 0)
                error = errno;
            if (error == 0)
                error = writeAll(file.get(), bytes.data(), bytes.size());
            if (error == 0)
                error = syncOne(file.get());
            const int closeError = file.close();
            if (error == 0)
                error = closeError;
        }
        return error == 0 ? SaveResult() : failed(SaveStatus::SystemError, error);
    }
    if (temporaryCreatedForTesting)
        temporaryCreatedForTesting(descriptor);

    error = writeAll(descriptor, bytes.data(), bytes.size());
    if (error == 0 && earlier) {
        // The earlier file's permission bits, then its owner and group where the system lets us
        // (root can; others can hand a file to a group of theirs). The bits first: once the file is
        // another user's, it is no longer ours to change.
        if (::fchmod(descriptor, earlier->st_mode & 0777) != 0)
            error = errno;
        struct stat status;
        if (error == 0 && ::fstat(descriptor, &status) == 0
            && (status.st_uid != earlier->st_uid || status.st_gid != earlier->st_gid)) {
            if (::fchown(descriptor, earlier->st_uid, earlier->st_gid) != 0) {
                // Not allowed to give the file away: its group at least, else it simply stays ours.
                const int groupKept = ::fchown(descriptor, uid_t(-1), earlier->st_gid);
                static_cast<void>(groupKept);
            }
        }
    } else if (error == 0) {
        // A new file gets the mode the umask gives. A file system whose modes are fixed (FAT)
        // refuses the change, and the file simply keeps the mode it has.
        const int modeSet = ::fchmod(descriptor, 0666 & ~creationMask());
        static_cast<void>(modeSet);
    }
    // The letter's bytes reach the disk before the name points at them.
    if (error == 0)
        error = syncOne(descriptor);
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return failed(SaveStatus::SystemError, error);
    }
    syncFolder(folder);
    return SaveResult();
}

// Standard descriptors that were closed when the program started (a bit each, as
// OpenClosedStandardDescriptors returns them): the null device stands in for them, and no save may
// write into it.
unsigned closedAtStart = 0;

} // namespace

namespace posix {

void SetWriteForTesting(const WriteFunction &write)
{
    writeForTesting = write;
}

void SetSaveStepForTesting(const SaveStepFunction &step)
{
    saveStepForTesting = step;
}

void SetSyncForTesting(const SyncFunction &sync)
{
    syncForTesting = sync;
}

void SetTemporaryCreatedForTesting(const TemporaryCreatedFunction &created)
{
    temporaryCreatedForTesting = created;
}

SaveResult SaveFile(const std::string &path, const std::string &bytes)
{
    Target target;
    const SaveResult resolved = resolve(path, target);
    if (resolved.status != SaveStatus::Saved)
        return resolved;
    if (target.descriptor >= 0) {
        if (target.descriptor <= 2 && (closedAtStart & (1u << target.descriptor)) != 0)
            return failed(SaveStatus::SystemError, EBADF);
        return writeToDescriptor(target.descriptor, bytes);
    }
    if (!target.exists)
        return replaceFile(target.folder.get(), target.name, nullptr, bytes);
    const mode_t mode = target.status.st_mode;
    if (S_ISFIFO(mode) || S_ISCHR(mode))
        return writeSpecialFile(target.folder.get(), target.name, target.status, bytes);
    if (S_ISSOCK(mode))
        return failed(SaveStatus::Socket);
    if (S_ISBLK(mode))
        return failed(SaveStatus::BlockDevice);
    return replaceFile(target.folder.get(), target.name, &target.status, bytes);
}

} // namespace posix

SaveResult SaveFile(const std::u16string &path, const std::string &bytes)
{
    return posix::SaveFile(posix::PathToBytes(path), bytes);
}

unsigned OpenClosedStandardDescriptors()
{
    unsigned closed = 0;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed |= 1u << descriptor;
        closedAtStart |= 1u << descriptor;
        // The lowest free number: this one, as the ones below are open by now.
        const int opened = ::open("/dev/null", (descriptor == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
    return closed;
}

bool WriteDescriptor(int descriptor, const char *data, size_t size, std::u16string &text)
{
    const int error = writeAll(descriptor, data, size);
    if (error != 0)
        text = errorText(error);
    return error == 0;
}

long long ReadDescriptor(int descriptor, char *data, size_t size, std::u16string &text)
{
    for (;;) {
        const ssize_t got = read(descriptor, data, size);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            text = errorText(errno);
            return -1;
        }
    }
}

bool IsConsole(int)
{
    return false;
}

bool WriteConsoleText(int, const std::u16string &, std::u16string &errorText)
{
    errorText = u"not a console";
    return false;
}

unsigned PipeCodePage(int)
{
    return 0;
}

std::string TextInCodePage(unsigned, const std::u16string &)
{
    return std::string();
}

std::vector<std::u16string> CommandLineArguments(int argc, char **argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc && argv[i]; ++i)
        arguments.push_back(posix::PathFromBytes(argv[i]));
    return arguments;
}

// --- Resources -------------------------------------------------------------------------------------

bool LoadResourceString(unsigned id, std::u16string &text)
{
    // The same defaults the Windows string table is built from.
    static const char *const strings[] = {KYRTESSRA_STR_1000, KYRTESSRA_STR_1001, KYRTESSRA_STR_1002,
        KYRTESSRA_STR_1003, KYRTESSRA_STR_1004, KYRTESSRA_STR_1005, KYRTESSRA_STR_1006, KYRTESSRA_STR_1007};
    static const unsigned first = IDS_LONG_LOCKINGCODES;
    static_assert(sizeof strings / sizeof strings[0] == IDS_FULLMODE - IDS_LONG_LOCKINGCODES + 1,
        "one default for each string identifier");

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
    return posix::PathFromBytes(std::string(buffer, size_t(length)));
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
    posix::probeCouldNotLook = false;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0) {
        posix::noteProbeFailure(errno);
        return false;
    }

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
    // Without it no permanent address is known, and the chosen adapter's addresses may not come first.
    if (querySocket < 0)
        posix::noteProbeFailure(errno);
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

bool ReadRegistryDword(RegistryRoot, const std::u16string &, const std::u16string &, uint32_t &)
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

bool ProbeCouldNotLook()
{
    return posix::probeCouldNotLook;
}

WindowsReleaseValues OperatingSystemRelease()
{
    return {};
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

std::string AdoptUserLocale()
{
    if (!std::setlocale(LC_ALL, ""))
        return std::string();
    const std::string codeset = LocaleCodePage();
    // The C and POSIX locales say ASCII, which a UTF-8 file or terminal holds as well.
    if (codeset.empty() || codeset == "UTF-8" || codeset == "ANSI_X3.4-1968")
        return std::string();
    return codeset;
}

void NameFilesInLocaleCodePage(bool inLocale)
{
    posix::SetNamesInLocaleCodePage(inLocale);
}

std::u16string ProductsFilePath(bool)
{
    // One set of data folders serves both word sizes here.
    return posix::PathFromBytes(posix::ProductsFileUnder(std::getenv("XDG_DATA_DIRS")));
}

} // namespace platform
