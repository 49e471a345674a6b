// The Win32 system probes: registry strings, operating system, architecture, the products file's
// folder, the executable's path and the local addresses.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include "platform/addressselection.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// wchar_t and char16_t are both 16 bits wide on Windows, so the text can be viewed without
// conversion. The pointer belongs to the string passed in, which must stay alive and unchanged
// while it is used.
const wchar_t *wide(const std::u16string &text)
{
    return reinterpret_cast<const wchar_t *>(text.c_str());
}

// Copies unit by unit. Both sides are UTF-16 on Windows, so surrogate pairs come through
// unchanged.
std::u16string fromWide(const std::wstring &text)
{
    return std::u16string(text.begin(), text.end());
}

// A key under HKEY_CURRENT_USER of this test's own, removed again with everything in it.
class RegistryStrings : public testing::Test
{
protected:
    // Creates the key with any missing parents and keeps it open for the setters. The process id
    // in its name makes the path particular to this run.
    void SetUp() override
    {
        m_subKey = L"Software\\KyrTessraTest\\" + std::to_wstring(GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &m_key, nullptr),
            ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The handle is closed before the tree is deleted. The deletion starts at the common
        // parent, so the key named after the process goes with it.
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KyrTessraTest");
    }

    // Writes raw bytes under any type, so that tests can store values that are unterminated or
    // carry a type that does not fit their data. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void setValue(const wchar_t *name, DWORD type, const void *data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExW(m_key, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
    }
    void setText(const wchar_t *name, DWORD type, const std::wstring &text)
    {
        // The registry counts bytes and the terminator belongs to the data, so 511 characters are
        // stored as 512 * 2 = 1024 bytes.
        setValue(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    // Reads through the platform function by root and path, not through m_key, so the code under
    // test opens the key itself.
    bool read(const wchar_t *name, std::u16string &text)
    {
        return platform::ReadRegistryString(
            platform::RegistryRoot::CurrentUser, fromWide(m_subKey), fromWide(name), text);
    }

    std::wstring m_subKey;
    HKEY m_key = nullptr;
};

} // namespace

TEST_F(RegistryStrings, PlainString)
{
    setText(L"ProductName", REG_SZ, L"Microsoft Windows 7 \u00e9\u2122");
    std::u16string text = u"Unknown";
    EXPECT_TRUE(read(L"ProductName", text));
    EXPECT_EQ(text, u"Microsoft Windows 7 \u00e9\u2122");
}

TEST_F(RegistryStrings, ExpandableStringIsTakenAsStored)
{
    setText(L"Expand", REG_EXPAND_SZ, L"%SystemRoot%\\system32");
    // The output starts with a value that differs from the stored one, so a successful read must
    // replace it. The percent signs must survive: the variable is not expanded.
    std::u16string text = u"Unknown";
    EXPECT_TRUE(read(L"Expand", text));
    EXPECT_EQ(text, u"%SystemRoot%\\system32");
}

TEST_F(RegistryStrings, TextEndsAtFirstZeroUnit)
{
    // The array holds 13 units including the final terminator, and sizeof passes all 26 bytes.
    // setText() would not do here, since a wstring built from the literal stops at the first zero.
    const wchar_t data[] = L"first\0second";
    setValue(L"Embedded", REG_SZ, data, sizeof data);
    std::u16string text;
    EXPECT_TRUE(read(L"Embedded", text));
    EXPECT_EQ(text, u"first");
}

TEST_F(RegistryStrings, StringWithoutTerminatorIsTakenWhole)
{
    // Three units, six bytes and no terminator. The registry accepts such a value, so the reader
    // has to take the end from the stored size and not search for a zero.
    const wchar_t data[] = {L'6', L'.', L'1'};
    setValue(L"Bare", REG_SZ, data, sizeof data);
    std::u16string text;
    EXPECT_TRUE(read(L"Bare", text));
    EXPECT_EQ(text, u"6.1");
}

TEST_F(RegistryStrings, MultiStringIsRefused)
{
    // The literal's own terminator adds the second zero at the end, which makes this a well-formed
    // list of two strings. It is refused for its type.
    const wchar_t data[] = L"one\0two\0";
    setValue(L"Multi", REG_MULTI_SZ, data, sizeof data);
    std::u16string text = u"Unknown";
    EXPECT_FALSE(read(L"Multi", text));
    EXPECT_EQ(text, u"Unknown");
}

TEST_F(RegistryStrings, BinaryIsRefused)
{
    // The bytes are the same as those of a proper string, so only the value type can cause the
    // refusal.
    const wchar_t data[] = L"looks like text";
    setValue(L"Binary", REG_BINARY, data, sizeof data);
    std::u16string text = u"Unknown";
    EXPECT_FALSE(read(L"Binary", text));
    EXPECT_EQ(text, u"Unknown");
}

TEST_F(RegistryStrings, LongestTextThatFitsTheBuffer)
{
    // 511 units and the terminator: exactly 1024 bytes.
    const std::wstring text511(511, L'x');
    setText(L"Fits", REG_SZ, text511);
    std::u16string text;
    EXPECT_TRUE(read(L"Fits", text));
    EXPECT_EQ(text, std::u16string(511, u'x'));
}

TEST_F(RegistryStrings, TextOf512UnitsIsRefused)
{
    // With the terminator, 512 units take 513 * 2 = 1026 bytes, two more than the 1024 that still
    // fit. Such a text is refused whole and not cut short, and the output keeps its preset.
    setText(L"TooLong", REG_SZ, std::wstring(512, L'x'));
    setText(L"MuchTooLong", REG_SZ, std::wstring(2000, L'y'));
    std::u16string text = u"Unknown";
    EXPECT_FALSE(read(L"TooLong", text));
    EXPECT_FALSE(read(L"MuchTooLong", text));
    EXPECT_EQ(text, u"Unknown");
}

TEST_F(RegistryStrings, MissingValueOrKeyLeavesOutputUntouched)
{
    std::u16string text = u"Unknown";
    EXPECT_FALSE(read(L"NoSuchValue", text));
    // The first read misses a value in an existing key, this one misses the key itself. Both must
    // leave the caller's preset in place.
    EXPECT_FALSE(platform::ReadRegistryString(
        platform::RegistryRoot::CurrentUser, fromWide(m_subKey) + u"\\NoSuchKey", u"ProductName", text));
    EXPECT_EQ(text, u"Unknown");
}

TEST_F(RegistryStrings, RootsAreKeptApart)
{
    // The value is written under HKEY_CURRENT_USER only. Asking for the same path under the
    // machine root must not fall back to the user's.
    setText(L"OnlyForUser", REG_SZ, L"user");
    std::u16string text = u"Unknown";
    EXPECT_FALSE(platform::ReadRegistryString(
        platform::RegistryRoot::LocalMachine, fromWide(m_subKey), u"OnlyForUser", text));
    EXPECT_EQ(text, u"Unknown");
}

TEST_F(RegistryStrings, DwordIsRead)
{
    const DWORD ten = 10;
    setValue(L"Major", REG_DWORD, &ten, sizeof ten);
    // With all bits set, the largest value shows that the full 32 bits come through and that it is
    // not mistaken for an error mark.
    const DWORD large = 0xFFFFFFFFu;
    setValue(L"Large", REG_DWORD, &large, sizeof large);
    uint32_t value = 7;
    EXPECT_TRUE(platform::ReadRegistryDword(
        platform::RegistryRoot::CurrentUser, fromWide(m_subKey), u"Major", value));
    EXPECT_EQ(value, 10u);
    EXPECT_TRUE(platform::ReadRegistryDword(
        platform::RegistryRoot::CurrentUser, fromWide(m_subKey), u"Large", value));
    EXPECT_EQ(value, 0xFFFFFFFFu);
}

// A value of another type is missing, even one that reads as the number.
TEST_F(RegistryStrings, DwordOfAnotherTypeIsRefused)
{
    setText(L"Text", REG_SZ, L"10");
    const unsigned long long quad = 10;
    setValue(L"Quad", REG_QWORD, &quad, sizeof quad);
    const DWORD ten = 10;
    // These four bytes are exactly those of a REG_DWORD of 10, so a check of the size alone would
    // let them pass.
    setValue(L"Binary", REG_BINARY, &ten, sizeof ten);
    // In this byte order the four bytes also mean 10. Read as a plain DWORD on a little-endian
    // machine they would give 0x0A000000.
    const unsigned char bigEndian[4] = {0, 0, 0, 10};
    setValue(L"BigEndian", REG_DWORD_BIG_ENDIAN, bigEndian, sizeof bigEndian);
    for (const char16_t *name : {u"Text", u"Quad", u"Binary", u"BigEndian", u"Missing"}) {
        // Declared inside the loop so that each name starts again from 7, a number that none of
        // the stored values has.
        uint32_t value = 7;
        EXPECT_FALSE(platform::ReadRegistryDword(
            platform::RegistryRoot::CurrentUser, fromWide(m_subKey), name, value));
        EXPECT_EQ(value, 7u);
    }
}

// Wine's default prefix presents itself as Windows 7 with service pack 1.
TEST(OperatingSystem, WinesDefaultWindows7)
{
    // The presets make sure that both texts really come from the calls. The expected values hold
    // for a default Wine prefix and have to change with it.
    std::u16string name = u"Unknown";
    std::u16string version = u"Unknown";
    ASSERT_TRUE(platform::OperatingSystemName(name));
    ASSERT_TRUE(platform::OperatingSystemVersion(version));
    EXPECT_EQ(name, u"Microsoft Windows 7");
    EXPECT_EQ(version, u"6.1");
    EXPECT_EQ(platform::ServicePackMajor(), 1);
}

// The release values agree with the version record: the real version only from Windows 10 on.
TEST(OperatingSystem, ReleaseValuesAgreeWithTheVersionRecord)
{
    OSVERSIONINFOEXW info = {};
    // The size must be set before the call. It tells GetVersionExW that this is the extended
    // record with the service pack fields, and the call fails without a valid size.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&info)));
    const platform::WindowsReleaseValues values = platform::OperatingSystemRelease();
    ASSERT_TRUE(values.build.has_value());
    EXPECT_EQ(*values.build, fromWide(std::to_wstring(info.dwBuildNumber)));
    // The major version is optional, so it is compared only when it was found. The build number is
    // required above.
    if (values.majorVersion) {
        EXPECT_EQ(*values.majorVersion, info.dwMajorVersion);
    }
    // The real version must be empty exactly when the major number is missing or below 10: 6 gives
    // an empty text, 10 a filled one.
    EXPECT_EQ(
        platform::WindowsRealVersion(values).empty(), !values.majorVersion || *values.majorVersion < 10);
}

TEST(OperatingSystem, ServicePackAgreesWithTheVersionRecord)
{
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&info)));
    // Compares with the system's own record instead of a fixed number, so this test does not
    // depend on which Windows version is presented.
    EXPECT_EQ(platform::ServicePackMajor(), static_cast<int>(info.wServicePackMajor));
}

TEST(Architecture, NativeAmd64ForBothBuilds)
{
    // Both the 64-bit and the 32-bit test programs run on 64-bit Wine; the 32-bit one must still
    // report the native processor, not the WOW64 view.
    EXPECT_EQ(platform::NativeProcessorArchitecture(), static_cast<unsigned>(platform::ArchitectureAmd64));
    // GetSystemInfo describes the environment of the calling process, so a 32-bit program sees an
    // Intel processor here. This shows that the native answer above does not simply repeat it.
    SYSTEM_INFO own = {};
    GetSystemInfo(&own);
    if (sizeof(void *) == 4) {
        EXPECT_EQ(own.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
    }
}

namespace {

// Asks the shell for the folder so that the tests need no fixed path. EXPECT is used because
// ASSERT cannot return from a function with a result; a failed call is recorded as a test failure.
std::u16string commonFolder(int csidl)
{
    wchar_t folder[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder), S_OK);
    return fromWide(folder);
}

} // namespace

TEST(ProductsFile, FolderChosenByTheFlag)
{
    const std::u16string suffix = u"\\Varnel Shared\\VarnelProducts.xml";
    // The flag picks the folder: false goes with 0x2B and true with 0x2C, which in a 64-bit
    // process is the one with (x86) in its path, as checked below.
    EXPECT_EQ(platform::ProductsFilePath(false), commonFolder(0x2B) + suffix);
    EXPECT_EQ(platform::ProductsFilePath(true), commonFolder(0x2C) + suffix);
    if (sizeof(void *) == 8) {
        // A 64-bit process sees two different folders, so a swapped flag cannot go unnoticed.
        EXPECT_NE(commonFolder(0x2B), commonFolder(0x2C));
        EXPECT_NE(commonFolder(0x2C).find(u"(x86)"), std::u16string::npos);
    }
}

TEST(ProductsFile, FilePlacedThereIsFound)
{
    for (bool is64Bit : {false, true}) {
        const std::u16string path = platform::ProductsFilePath(is64Bit);
        // Cuts the path at its last backslash to get the folder. CreateDirectoryW makes only that
        // last level, so the common folder above it must exist.
        const std::u16string folder = path.substr(0, path.rfind(u'\\'));
        // The result is not checked, because the folder may already be there. If it could not be
        // made, creating the file below fails and ends the test.
        CreateDirectoryW(wide(folder), nullptr);
        const std::string content = "<products><product displayName=\"A\" version=\"1\"/></products>\n";
        HANDLE file = CreateFileW(
            wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);

        // The file is opened again by the same path through the C library, to show that ordinary
        // file access reaches what was written.
        FILE *reader = _wfopen(wide(path), L"rb");
        ASSERT_NE(reader, nullptr);
        char buffer[256] = {};
        const size_t got = fread(buffer, 1, sizeof buffer - 1, reader);
        fclose(reader);
        EXPECT_EQ(std::string(buffer, got), content);

        DeleteFileW(wide(path));
        // RemoveDirectoryW removes only an empty folder, so the file goes first and a folder that
        // holds anything else stays.
        RemoveDirectoryW(wide(folder));
    }
}

TEST(ExecutablePath, NamesThisProgram)
{
    const std::u16string path = platform::ExecutablePath();
    ASSERT_FALSE(path.empty());
    // The leading backslash makes the comparison cover the whole file name and not just its
    // ending. Renaming the test program means changing this text.
    const std::u16string name = u"\\system_win32_test.exe";
    // Without this check, a shorter path would make the unsigned subtraction below wrap round.
    ASSERT_GT(path.size(), name.size());
    EXPECT_EQ(path.substr(path.size() - name.size()), name);
    EXPECT_NE(GetFileAttributesW(wide(path)), INVALID_FILE_ATTRIBUTES);
    // The long-name form: no 8.3 abbreviation left in it.
    EXPECT_EQ(path.find(u'~'), std::u16string::npos);
}

TEST(Addresses, WindowsResolvesTheHostName)
{
    // On Windows the addresses come from looking up the host name, so listing the interfaces must
    // report false and add no entries.
    EXPECT_EQ(platform::LocalAddressSource(), platform::AddressSource::HostNameLookup);
    std::vector<platform::InterfaceAddress> entries;
    EXPECT_FALSE(platform::ListInterfaceAddresses(entries));
    EXPECT_TRUE(entries.empty());
}

TEST(Addresses, LookupFillsTheOutputsOfEveryFamilyFound)
{
    std::vector<platform::HostAddress> entries;
    const platform::LookupStatus status = platform::LookupLocalAddresses(entries);
    // Under Wine the host name is the Linux machine's, which a machine may not resolve at all.
    if (status == platform::LookupStatus::LookupFailed)
        GTEST_SKIP() << "this machine's host name does not resolve (no entry in /etc/hosts?): nothing to list";
    ASSERT_EQ(status, platform::LookupStatus::Ok);
    ASSERT_FALSE(entries.empty());
    bool hasIpv4 = false;
    bool hasIpv6 = false;
    for (const platform::HostAddress &entry : entries) {
        if (entry.family == platform::AddressFamily::Other)
            continue;
        // Every address of the two families is formatted, and the text reads back as an address.
        ASSERT_FALSE(entry.text.empty());
        unsigned char binary[16];
        const bool isIpv4 = entry.family == platform::AddressFamily::IPv4;
        EXPECT_EQ(inet_pton(isIpv4 ? AF_INET : AF_INET6, entry.text.c_str(), binary), 1) << entry.text;
        (isIpv4 ? hasIpv4 : hasIpv6) = true;
    }
    ASSERT_TRUE(hasIpv4 || hasIpv6);

    // Which families the host's name resolves to is the machine's business; each one found fills
    // its output, a family not found keeps the caller's preset.
    std::string ipv4 = "N/A";
    std::string ipv6 = "N/A";
    platform::SelectAddresses(entries, ipv4, ipv6);
    EXPECT_EQ(ipv4 != "N/A", hasIpv4) << ipv4;
    EXPECT_EQ(ipv6 != "N/A", hasIpv6) << ipv6;
}

// --- Reading a file ------------------------------------------------------------------------------

namespace {

// A folder of this test's own under the temporary folder, removed again with its files.
class RegularFile : public testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH + 1] = {};
        ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
        // GetTempPathW returns a path that ends in a backslash, so the folder name can be added
        // directly.
        m_folder = std::wstring(temp) + L"kyrtessra-read-" + std::to_wstring(GetCurrentProcessId());
        // A folder that already exists is accepted, so one left behind under the same process id
        // does not stop the test.
        ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override
    {
        // A folder can be removed only when empty, so the files go first. Deleting one that a test
        // never wrote simply fails. A test that writes under a new name has to add it here.
        DeleteFileW(path(L"small.txt").c_str());
        DeleteFileW(path(L"big.bin").c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    std::wstring path(const wchar_t *name) const { return m_folder + L"\\" + name; }
    // Writes bytes, then sets the file's size (the rest reads as zeros).
    void write(const std::wstring &file, const std::string &bytes, unsigned long long size)
    {
        // The file is opened without sharing, so it must be closed again before the code under
        // test can read it. CREATE_ALWAYS empties a file left from an earlier call.
        const HANDLE handle = CreateFileW(
            file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr));
        LARGE_INTEGER end;
        end.QuadPart = LONGLONG(size);
        // Moving the file pointer and setting the end there changes the size without writing the
        // bytes between. A large file thus costs only its few leading bytes to write.
        ASSERT_TRUE(SetFilePointerEx(handle, end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(handle));
        CloseHandle(handle);
    }

    std::wstring m_folder;
};

} // namespace

TEST_F(RegularFile, ReadsEveryByte)
{
    // The explicit length keeps the zero byte, at which a plain literal would stop: A, zero, B,
    // CR, LF and 0xFF make six. Text mode would alter the CR LF pair.
    const std::string bytes("A\0B\r\n\xFF", 6);
    write(path(L"small.txt"), bytes, bytes.size());
    std::string content = "stale";
    EXPECT_TRUE(platform::ReadRegularFile(fromWide(path(L"small.txt")), content));
    EXPECT_EQ(content, bytes);
}

TEST_F(RegularFile, RefusesFoldersDevicesAndMissingFiles)
{
    // Covers a folder, the null device in two spellings, a missing file and an empty name.
    for (const std::wstring &name :
        {m_folder, std::wstring(L"NUL"), std::wstring(L"\\\\.\\NUL"), path(L"missing"), std::wstring()}) {
        std::string content = "stale";
        EXPECT_FALSE(platform::ReadRegularFile(fromWide(name), content));
        // A refused file empties the output, unlike the registry readers, which leave the caller's
        // text alone.
        EXPECT_TRUE(content.empty());
    }
}

TEST_F(RegularFile, TakesTheBoundAndNotOneByteMore)
{
    write(path(L"big.bin"), "head", platform::MaxReadFileBytes);
    std::string content;
    EXPECT_TRUE(platform::ReadRegularFile(fromWide(path(L"big.bin")), content));
    EXPECT_EQ(content.size(), platform::MaxReadFileBytes);
    EXPECT_EQ(content.substr(0, 4), "head");
    // Writes the same file again, one byte over the limit. The content still holds the full result
    // of the first read, so the last check shows that a refusal clears it and returns no shortened
    // text.
    write(path(L"big.bin"), "head", platform::MaxReadFileBytes + 1);
    EXPECT_FALSE(platform::ReadRegularFile(fromWide(path(L"big.bin")), content));
    EXPECT_TRUE(content.empty());
}

// A file or pipe is no console window, and text is refused there; the console itself is met by
// scripts/test-windows-program.sh, under a terminal of its own.
TEST(Console, FileAndPipeAreNoConsole)
{
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::wstring path
        = std::wstring(temp) + L"kyrtessra-console-" + std::to_wstring(GetCurrentProcessId());
    const int file = _wopen(path.c_str(), _O_CREAT | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(file, 0);
    int pipe[2] = {-1, -1};
    ASSERT_EQ(_pipe(pipe, 256, _O_BINARY), 0);
    // Only the write end of the pipe is tried, since that is where a program's output would go.
    // Each refusal must also give a reason.
    for (const int descriptor : {file, pipe[1]}) {
        EXPECT_FALSE(platform::IsConsole(descriptor)) << descriptor;
        std::u16string reason;
        EXPECT_FALSE(platform::WriteConsoleText(descriptor, u"Pr\u00fcfstand", reason)) << descriptor;
        EXPECT_FALSE(reason.empty());
    }
    _close(pipe[0]);
    _close(pipe[1]);
    _close(file);
    // The descriptor is closed before this, because Windows does not delete a file that the C
    // library still holds open.
    DeleteFileW(path.c_str());
}

// Windows sends no signal when a pipe's reader goes: the write fails, and the reason says so.
TEST(Descriptor, PipeWithoutReaderSaysSo)
{
    int pipe[2] = {-1, -1};
    ASSERT_EQ(_pipe(pipe, 256, _O_BINARY), 0);
    // Closing the only read end before writing is what makes the write below fail.
    _close(pipe[0]);
    std::u16string reason;
    EXPECT_FALSE(platform::WriteDescriptor(pipe[1], "letter", 6, reason));
    // Keeps only the low byte of each unit, which is enough to search the message for an ASCII
    // word.
    std::string text(reason.begin(), reason.end());
    // Lower case lets the search for the word pipe succeed however the system capitalises its
    // message.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::tolower(c)); });
    EXPECT_NE(text.find("pipe"), std::string::npos) << text;
    EXPECT_EQ(text.find("Invalid argument"), std::string::npos) << text;
    _close(pipe[1]);
}

TEST(CodePage, IsTheAnsiCodePage)
{
    // The expected form is the bare decimal number, such as 1252, without a prefix.
    EXPECT_EQ(platform::LocaleCodePage(), std::to_string(GetACP()));
}
