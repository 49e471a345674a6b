// Win32 side of the platform layer.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_win32_testing.h"

namespace platform {

namespace {

// The returned pointer belongs to text, so it is good only while that string lives unchanged. The
// cast works because wchar_t on Windows is 16 bits wide, the same size as char16_t.
const wchar_t *wide(const std::u16string &text)
{
    return reinterpret_cast<const wchar_t *>(text.c_str());
}

// Takes the length from the caller, so the source needs no terminator and any zero unit inside the
// range is copied too.
std::u16string fromWide(const wchar_t *text, size_t length)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text), length);
}

// For text whose length is not known: it must be non-null and end in a zero unit, since wcslen
// runs until it finds one.
std::u16string fromWide(const wchar_t *text)
{
    return fromWide(text, wcslen(text));
}

// Any value other than CurrentUser maps to the machine-wide root.
HKEY rootKey(RegistryRoot root)
{
    return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

const wchar_t OperatingSystemKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The build stops if the headers disagree with these values. ProductsFilePath passes the folder
// ids and the two registry readers pass KEY_READ.
static_assert(CSIDL_PROGRAM_FILES_COMMON == 0x2B && CSIDL_PROGRAM_FILES_COMMONX86 == 0x2C, "folder ids");
static_assert(KEY_READ == 0x20019, "registry access");
// Five 32-bit fields (20 bytes), 128 UTF-16 units (256), three 16-bit fields (6) and two single
// bytes make 284. ServicePackMajor hands this size to the system, which uses it to recognise the
// record.
static_assert(sizeof(OSVERSIONINFOEXW) == 284, "version record size");

} // namespace

// Returns false just for a missing string and then leaves text alone; an empty string is a
// success. The buffer holds 159 units and a terminator, so longer text arrives cut to 159.
bool LoadResourceString(unsigned id, std::u16string &text)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    wchar_t buffer[160];
    const int length = LoadStringW(module, id, buffer, 160);
    if (length > 0) {
        text = fromWide(buffer, static_cast<size_t>(length));
        return true;
    }
    // LoadStringW gives 0 for an empty string too. Strings are stored sixteen to a block, each
    // with its length, so an empty one is a length of 0 in a block that exists; a string whose
    // block is absent is missing.
    if (FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), MAKEINTRESOURCEW(6) /* RT_STRING */)
        == nullptr)
        return false;
    text.clear();
    return true;
}

// Returns an empty string when the path cannot be had whole, which callers must check for. Short
// 8.3 components are expanded where possible; if that fails, the path is returned as the system
// first gave it.
std::u16string ExecutablePath()
{
    wchar_t modulePath[512] = {};
    const DWORD length = GetModuleFileNameW(nullptr, modulePath, 511);
    // A path cut short names some other file; treat it like no path at all.
    if (length == 0 || length >= 511)
        return {};

    wchar_t longPath[512] = {};
    // On success this is the length without the terminator; when the buffer is too small it is the
    // size needed. The one test against 511 therefore catches both an oversized result and, with
    // 0, a failure.
    const DWORD longLength = GetLongPathNameW(modulePath, longPath, 511);
    if (longLength == 0 || longLength >= 511)
        return fromWide(modulePath, length);
    return fromWide(longPath, longLength);
}

// Reads the product version, not the file version, from the executable's version resource. The
// array is written only after every step has succeeded, so on false it keeps what the caller had.
bool ApplicationVersion(uint16_t version[4])
{
    const std::u16string path = ExecutablePath();
    if (path.empty())
        return false;

    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide(path), &handle);
    if (size == 0)
        return false;

    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(wide(path), handle, size, block.data()))
        return false;

    VS_FIXEDFILEINFO *fixedInfo = nullptr;
    UINT fixedInfoSize = 0;
    // The query copies nothing: fixedInfo points into block, so block must outlive the reads
    // below. The path "\\" selects the fixed record at the root, and the size test guards against
    // a shorter one.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixedInfo), &fixedInfoSize)
        || fixedInfo == nullptr || fixedInfoSize < sizeof(VS_FIXEDFILEINFO))
        return false;

    // Each 32-bit half packs two numbers, the higher one first: 0x00020005 in the MS half gives 2
    // and 5.
    version[0] = HIWORD(fixedInfo->dwProductVersionMS);
    version[1] = LOWORD(fixedInfo->dwProductVersionMS);
    version[2] = HIWORD(fixedInfo->dwProductVersionLS);
    version[3] = LOWORD(fixedInfo->dwProductVersionLS);
    return true;
}

std::u16string FileApiPath(const std::u16string &path)
{
    if (path.compare(0, 4, u"\\\\?\\") == 0 || path.compare(0, 4, u"\\\\.\\") == 0)
        return path;
    const DWORD needed = GetFullPathNameW(wide(path), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::vector<wchar_t> buffer(needed);
    const DWORD length = GetFullPathNameW(wide(path), needed, buffer.data(), nullptr);
    if (length == 0 || length >= needed || length < MAX_PATH - 12)
        return path;
    std::u16string full = fromWide(buffer.data(), length);
    std::replace(full.begin(), full.end(), u'/', u'\\');
    if (full.size() > 2 && full[1] == u':' && full[2] == u'\\')
        return u"\\\\?\\" + full;
    if (full.compare(0, 4, u"\\\\.\\") == 0 || full.compare(0, 4, u"\\\\?\\") == 0)
        return full;
    if (full.compare(0, 2, u"\\\\") == 0)
        return u"\\\\?\\UNC\\" + full.substr(2);
    return path;
}

bool ReadRegularFile(const std::u16string &givenPath, std::string &content)
{
    const std::u16string path = FileApiPath(givenPath);
    content.clear();
    // Looked at before it is opened: folders and devices are refused without touching them.
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (path.empty() || !GetFileAttributesExW(wide(path), GetFileExInfoStandard, &attributes)
        || (attributes.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    const HANDLE file
        = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // What was opened, judged on the handle: a disk file, not a pipe, console or other device.
    BY_HANDLE_FILE_INFORMATION information;
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information)
        && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const unsigned long long size = ok
        ? (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow
        : 0;
    ok = ok && size <= MaxReadFileBytes;
    if (ok)
        content.reserve(static_cast<size_t>(size));
    char buffer[65536];
    while (ok) {
        DWORD count = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)
            || content.size() + count > MaxReadFileBytes)
            ok = false;
        else if (count == 0)
            break;
        else
            content.append(buffer, count);
    }
    CloseHandle(file);
    if (!ok)
        std::string().swap(content);
    return ok;
}

namespace {

// Turns a system error code into one line of text that is never empty. The code comes in as an
// argument, so the caller must fetch it before any call that could replace the last error.
std::u16string systemErrorText(DWORD error)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the
    // pointer argument, hence the cast; LocalFree releases it and accepts null. IGNORE_INSERTS is
    // needed because no values are supplied for markers such as %1.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::u16string text = buffer ? fromWide(buffer, length) : std::u16string();
    LocalFree(buffer);
    // System messages end in a line break, which would spoil text placed inside another message.
    // If nothing remains, the number stands in, as in "Error 1234".
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
        text.pop_back();
    if (text.empty())
        text = u"Error " + fromWide(std::to_wstring(error).c_str());
    return text;
}

SaveResult failedSave(DWORD error)
{
    SaveResult result;
    result.status = SaveStatus::SystemError;
    result.errorText = systemErrorText(error);
    return result;
}

// Returns an error code instead of setting one, and leaves the handle open. Empty input succeeds
// without a write.
DWORD writeHandle(HANDLE handle, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes writes of 1, 1 and 0.5 GiB if each is accepted whole.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr))
            return GetLastError();
        // A write that succeeds but takes nothing would otherwise repeat forever.
        if (written == 0)
            return ERROR_WRITE_FAULT;
        done += written;
    }
    return ERROR_SUCCESS;
}

// Takes over the handle and closes it whatever happens. The first error wins: it is fetched before
// CloseHandle can replace it, and a close error counts only if nothing failed earlier.
DWORD writeAndClose(HANDLE handle, const std::string &bytes, bool flush)
{
    DWORD error = writeHandle(handle, bytes);
    if (error == ERROR_SUCCESS && flush && !FlushFileBuffers(handle))
        error = GetLastError();
    if (!CloseHandle(handle) && error == ERROR_SUCCESS)
        error = GetLastError();
    return error;
}

} // namespace

SaveResult SaveFile(const std::u16string &givenPath, const std::string &bytes)
{
    const std::u16string path = FileApiPath(givenPath);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // A device or pipe ("NUL", "CON", a named pipe) is written in place, never replaced.
    HANDLE existing = CreateFileW(wide(path), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        if (GetFileType(existing) != FILE_TYPE_DISK) {
            const DWORD error = writeAndClose(existing, bytes, false);
            return error == ERROR_SUCCESS ? SaveResult() : failedSave(error);
        }
        CloseHandle(existing);
    }
    const DWORD attributes = GetFileAttributesW(wide(path));
    // Windows refuses to replace a read-only file, but Wine run as root replaces it and drops the
    // attribute: refused here, so that the old file stays wherever the program runs.
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return failedSave(ERROR_ACCESS_DENIED);

    std::u16string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = FileApiPath(givenPath + u"."
            + fromWide(std::to_wstring(GetTickCount() ^ (GetCurrentProcessId() << 8) ^ attempt).c_str()));
        file = CreateFileW(
            wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        // A folder that takes no new file: its writable file of this name is written in place.
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES) {
            file = CreateFileW(wide(path), GENERIC_WRITE, share, nullptr, TRUNCATE_EXISTING, 0, nullptr);
            error = file == INVALID_HANDLE_VALUE ? GetLastError() : writeAndClose(file, bytes, true);
        }
        return error == ERROR_SUCCESS ? SaveResult() : failedSave(error);
    }
    error = writeAndClose(file, bytes, true);
    if (error == ERROR_SUCCESS && attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(wide(temporary), attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    if (error == ERROR_SUCCESS
        && !MoveFileExW(wide(temporary), wide(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        DeleteFileW(wide(temporary));
    return error == ERROR_SUCCESS ? SaveResult() : failedSave(error);
}

// Fills closed descriptors 0 to 2 with NUL, so that a file opened later cannot land on one of them
// and receive output meant for the console. Returns a bit for each one found closed: 0 and 2
// closed give 1 + 4 = 5. The bit is set even if NUL cannot be opened.
unsigned OpenClosedStandardDescriptors()
{
    unsigned closed = 0;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        // Besides -1 for a closed descriptor, the runtime gives -2 for a standard one with no
        // stream behind it; both count as closed.
        if (_get_osfhandle(descriptor) >= 0)
            continue;
        closed |= 1u << descriptor;
        const int opened = _open("NUL", descriptor == 0 ? _O_RDONLY : _O_WRONLY);
        // _open takes the lowest free number, which may not be this one when the slot exists
        // without a stream. It is then copied into place and the spare closed.
        if (opened >= 0 && opened != descriptor) {
            _dup2(opened, descriptor);
            _close(opened);
        }
    }
    return closed;
}

// Writes all bytes or returns false with a message; part of the data may already be out by then.
// errorText is untouched on success.
bool WriteDescriptor(int descriptor, const char *data, std::size_t size, std::u16string &errorText)
{
    std::size_t done = 0;
    while (done < size) {
        // _write reports its count as an int, so a piece must stay below 2^31.
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 30));
        const int written = _write(descriptor, data + done, chunk);
        if (written <= 0) {
            // The C runtime has no error number for a pipe whose reader has gone and says "Invalid
            // argument"; the system's own error says what happened.
            const DWORD systemError = written < 0 ? static_cast<DWORD>(_doserrno) : ERROR_SUCCESS;
            if (systemError == ERROR_NO_DATA || systemError == ERROR_BROKEN_PIPE) {
                errorText = systemErrorText(systemError);
                return false;
            }
            // A write that accepts nothing sets no error number, so it is reported as a full
            // device.
            const int error = written < 0 ? errno : ENOSPC;
            const char *text = std::strerror(error);
            errorText.assign(text, text + std::strlen(text));
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

long long ReadDescriptor(int descriptor, char *data, std::size_t size, std::u16string &errorText)
{
    // The C runtime opens standard input in text mode, which would turn CR LF into LF and stop at
    // a Ctrl+Z: a letter is read as its bytes.
    _setmode(descriptor, _O_BINARY);
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    const int got = _read(descriptor, data, chunk);
    if (got >= 0)
        return got;
    // A pipe whose writer has gone is the end of the input.
    if (static_cast<DWORD>(_doserrno) == ERROR_BROKEN_PIPE)
        return 0;
    const char *text = std::strerror(errno);
    errorText.assign(text, text + std::strlen(text));
    return -1;
}

namespace {

// GetConsoleMode succeeds on console handles alone, so a descriptor redirected to a file, a pipe
// or NUL gives null. The C runtime still owns the handle; callers must not close it.
HANDLE consoleHandle(int descriptor)
{
    const intptr_t handle = _get_osfhandle(descriptor);
    DWORD mode = 0;
    if (handle == -1 || handle == -2 || !GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode))
        return nullptr;
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

bool IsConsole(int descriptor)
{
    return consoleHandle(descriptor) != nullptr;
}

bool WriteConsoleText(int descriptor, const std::u16string &text, std::u16string &errorText)
{
    const HANDLE console = consoleHandle(descriptor);
    if (console == nullptr) {
        errorText = systemErrorText(ERROR_INVALID_HANDLE);
        return false;
    }
    // In pieces a console takes at once, never splitting a surrogate pair.
    std::size_t done = 0;
    while (done < text.size()) {
        // If 8192 units would end on the first half of a pair, that unit waits for the next piece:
        // 8191 are sent and the pair then goes out whole. The range 0xD800 to 0xDBFF holds the
        // first halves.
        std::size_t chunk = std::min<std::size_t>(text.size() - done, 8192);
        if (done + chunk < text.size() && chunk > 1 && text[done + chunk - 1] >= 0xD800
            && text[done + chunk - 1] <= 0xDBFF)
            --chunk;
        DWORD written = 0;
        if (!WriteConsoleW(console, wide(text) + done, static_cast<DWORD>(chunk), &written, nullptr)) {
            errorText = systemErrorText(GetLastError());
            return false;
        }
        if (written == 0) {
            errorText = systemErrorText(ERROR_WRITE_FAULT);
            return false;
        }
        // Advances by what the console reports, which may be less than the piece offered.
        done += written;
    }
    return true;
}

unsigned PipeCodePage(int descriptor)
{
    const intptr_t handle = _get_osfhandle(descriptor);
    if (handle == -1 || handle == -2 || GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_PIPE)
        return 0;
    // 0 without a console: then the pipe's reader has none either, and the ANSI page stays.
    return GetConsoleOutputCP();
}

std::string TextInCodePage(unsigned codePage, const std::u16string &text)
{
    if (text.empty())
        return std::string();
    // No flags and no default character: every code page takes that, UTF-8 too.
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int size = WideCharToMultiByte(codePage, 0, wide(text), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, wide(text), length, &bytes[0], size, nullptr, nullptr);
    return bytes;
}

// Both parameters are ignored. The program name comes first, as in argv; if the line cannot be
// split, the result is empty.
std::vector<std::u16string> CommandLineArguments(int, char **)
{
    // The command line's own UTF-16 text, not argv's ANSI copy.
    std::vector<std::u16string> arguments;
    int count = 0;
    wchar_t **list = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; list && i < count; ++i)
        arguments.push_back(fromWide(list[i]));
    // The list and its strings are one allocation, so a single call frees them all, after they
    // have been copied.
    LocalFree(list);
    return arguments;
}

// Resolves the machine's own host name. NotStarted means the socket library or the host name was
// unavailable, LookupFailed that the name did not resolve; either way entries keeps its old
// content. After a successful WSAStartup, each return is preceded by the matching WSACleanup.
LookupStatus LookupLocalAddresses(std::vector<HostAddress> &entries)
{
    WSADATA wsaData;
    if (WSAStartup(0x0202, &wsaData) != 0)
        return LookupStatus::NotStarted;

    char hostName[255] = {};
    if (gethostname(hostName, sizeof hostName) != 0) {
        WSACleanup();
        return LookupStatus::NotStarted;
    }
    hostName[sizeof hostName - 1] = '\0';

    // The host name arrives as 8-bit text, taken as UTF-8.
    std::wstring wideHostName;
    // A length of -1 makes the count include the terminator, which is dropped afterwards: "pc1"
    // counts as 4 and is resized to 3.
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, hostName, -1, nullptr, 0);
    if (wideLength > 0) {
        wideHostName.resize(static_cast<size_t>(wideLength));
        MultiByteToWideChar(CP_UTF8, 0, hostName, -1, &wideHostName[0], wideLength);
        wideHostName.resize(static_cast<size_t>(wideLength - 1));
    }

    ADDRINFOW hints = {};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = 0;

    ADDRINFOW *result = nullptr;
    if (GetAddrInfoW(wideHostName.c_str(), nullptr, &hints, &result) != 0) {
        WSACleanup();
        return LookupStatus::LookupFailed;
    }

    entries.clear();
    // An entry of another family, or one whose address cannot be turned into text, is still added,
    // with the fields not set here left at their defaults.
    for (const ADDRINFOW *entry = result; entry != nullptr; entry = entry->ai_next) {
        HostAddress address;
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
            address.family = AddressFamily::IPv4;
            char text[22];
            std::memset(text, 0, sizeof text);
            const auto *socketAddress = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
            if (inet_ntop(AF_INET, &socketAddress->sin_addr, text, sizeof text) != nullptr)
                address.text = text;
        } else if (entry->ai_family == AF_INET6 && entry->ai_addr != nullptr) {
            address.family = AddressFamily::IPv6;
            char text[65];
            std::memset(text, 0, sizeof text);
            const auto *socketAddress = reinterpret_cast<const sockaddr_in6 *>(entry->ai_addr);
            if (inet_ntop(AF_INET6, &socketAddress->sin6_addr, text, sizeof text) != nullptr)
                address.text = text;
        }
        entries.push_back(address);
    }

    // The list belongs to the socket library, so it is freed before WSACleanup.
    FreeAddrInfoW(result);
    WSACleanup();
    return LookupStatus::Ok;
}

AddressSource LocalAddressSource()
{
    return AddressSource::HostNameLookup;
}

// Leaves the list untouched and returns false; on this platform addresses come from
// LookupLocalAddresses, as LocalAddressSource tells the caller.
bool ListInterfaceAddresses(std::vector<InterfaceAddress> &)
{
    return false;
}

// Returns a PROCESSOR_ARCHITECTURE_ value. A 32-bit build on 64-bit x86 Windows gets 9 (AMD64),
// where GetSystemInfo would report 0 (Intel).
unsigned NativeProcessorArchitecture()
{
    SYSTEM_INFO info;
    std::memset(&info, 0, sizeof info);

    // Looked up at run time so that a 32-bit build under WOW64 still sees the native processor.
    using GetNativeSystemInfoFunction = void(WINAPI *)(LPSYSTEM_INFO);
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const FARPROC procedure = kernel32 ? GetProcAddress(kernel32, "GetNativeSystemInfo") : nullptr;
    if (procedure != nullptr)
        reinterpret_cast<GetNativeSystemInfoFunction>(reinterpret_cast<void (*)()>(procedure))(&info);
    else
        GetSystemInfo(&info);
    return info.wProcessorArchitecture;
}

// Accepts plain and expandable strings; variables such as %PATH% in the latter are returned
// unexpanded. valueText changes only on success.
bool ReadRegistryString(RegistryRoot root, const std::u16string &subKey, const std::u16string &valueName,
    std::u16string &valueText)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(rootKey(root), wide(subKey), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;

    // 1024 bytes: a value of 512 or more UTF-16 units does not fit and is refused.
    wchar_t buffer[512];
    DWORD type = 0;
    DWORD size = sizeof buffer;
    const LONG status
        = RegQueryValueExW(key, wide(valueName), nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);

    bool ok = false;
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // The size comes back in bytes and the stored text may lack a terminator, so the scan is
        // bounded by the units read. "10.0" with its terminator is 10 bytes, 5 units, and gives
        // length 4.
        const size_t unitsRead = size / sizeof(wchar_t);
        size_t length = 0;
        while (length < unitsRead && buffer[length] != L'\0')
            ++length;
        valueText = fromWide(buffer, length);
        ok = true;
    }

    RegCloseKey(key);
    return ok;
}

// Insists on the exact type and size, so a number stored as text is refused. value is written only
// on success, which lets callers keep a default.
bool ReadRegistryDword(
    RegistryRoot root, const std::u16string &subKey, const std::u16string &valueName, uint32_t &value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(rootKey(root), wide(subKey), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD data = 0;
    DWORD type = 0;
    DWORD size = sizeof data;
    const LONG status
        = RegQueryValueExW(key, wide(valueName), nullptr, &type, reinterpret_cast<BYTE *>(&data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data)
        return false;
    value = data;
    return true;
}

bool ProbeCouldNotLook()
{
    return false;
}

bool OperatingSystemName(std::u16string &name)
{
    return ReadRegistryString(RegistryRoot::LocalMachine, fromWide(OperatingSystemKey), u"ProductName", name);
}

bool OperatingSystemVersion(std::u16string &version)
{
    return ReadRegistryString(
        RegistryRoot::LocalMachine, fromWide(OperatingSystemKey), u"CurrentVersion", version);
}

// Each value is read on its own, and one that is absent keeps the default from
// WindowsReleaseValues. The major and minor numbers, for instance, do not exist before Windows 10.
WindowsReleaseValues OperatingSystemRelease()
{
    const std::u16string key = fromWide(OperatingSystemKey);
    WindowsReleaseValues values;
    uint32_t number = 0;
    if (ReadRegistryDword(RegistryRoot::LocalMachine, key, u"CurrentMajorVersionNumber", number))
        values.majorVersion = number;
    if (ReadRegistryDword(RegistryRoot::LocalMachine, key, u"CurrentMinorVersionNumber", number))
        values.minorVersion = number;
    if (ReadRegistryDword(RegistryRoot::LocalMachine, key, u"UBR", number))
        values.updateRevision = number;
    std::u16string build;
    if (ReadRegistryString(RegistryRoot::LocalMachine, key, u"CurrentBuild", build))
        values.build = build;
    return values;
}

// Finds the number by asking the system whether it equals 0, 1, 2 and so on up to 19. With service
// pack 1 the first question fails and the second returns 1; -1 means none matched.
int ServicePackMajor()
{
    OSVERSIONINFOEXW info;
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    const DWORDLONG conditionMask = VerSetConditionMask(0, VER_SERVICEPACKMAJOR, VER_EQUAL);

    for (WORD number = 0; number < 20; ++number) {
        info.wServicePackMajor = number;
        if (VerifyVersionInfoW(&info, VER_SERVICEPACKMAJOR, conditionMask))
            return number;
    }
    return -1;
}

// The system's ANSI code page as decimal text, for example "1252" for Western European.
std::string LocaleCodePage()
{
    return std::to_string(GetACP());
}

std::string AdoptUserLocale()
{
    // The toolkit's local codec converts through the ANSI code page (CP_ACP) already.
    return std::string();
}

void NameFilesInLocaleCodePage(bool)
{
    // File names are UTF-16 here, never bytes.
}

// COMMONX86 names the 32-bit Common Files folder explicitly, while the plain id follows the
// bitness of the running process. The file itself is not checked for existence.
std::u16string ProductsFilePath(bool is64Bit)
{
    wchar_t folder[MAX_PATH] = {};
    // The status is not examined: on failure the buffer stays empty and the bare suffix is tried.
    SHGetFolderPathW(nullptr, is64Bit ? CSIDL_PROGRAM_FILES_COMMONX86 : CSIDL_PROGRAM_FILES_COMMON, nullptr,
        SHGFP_TYPE_CURRENT, folder);
    folder[MAX_PATH - 1] = L'\0';
    return fromWide(folder) + u"\\Varnel Shared\\VarnelProducts.xml";
}

// Blocks the calling thread until the user closes the box. It has no owner window, so it can be
// shown before any window exists.
void ShowErrorMessageBox(const std::u16string &caption, const std::u16string &text)
{
    MessageBoxW(nullptr, wide(text), wide(caption), MB_OK | MB_ICONERROR);
}

std::u16string DrawnFontFace(const std::u16string &family)
{
    LOGFONTW request {};
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfWeight = FW_NORMAL;
    if (family.size() >= LF_FACESIZE)
        return std::u16string();
    std::copy(family.begin(), family.end(), request.lfFaceName);
    HFONT font = CreateFontIndirectW(&request);
    HDC screen = GetDC(nullptr);
    wchar_t face[LF_FACESIZE] = {};
    int length = 0;
    if (font && screen) {
        HGDIOBJ previous = SelectObject(screen, font);
        length = GetTextFaceW(screen, LF_FACESIZE, face);
        SelectObject(screen, previous);
    }
    if (screen)
        ReleaseDC(nullptr, screen);
    if (font)
        DeleteObject(font);
    // The length counts the terminating null.
    return length > 1 ? std::u16string(reinterpret_cast<const char16_t *>(face), size_t(length - 1))
                      : std::u16string();
}

} // namespace platform
