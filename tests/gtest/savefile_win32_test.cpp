// The Win32 file calls: the path they are handed (long paths get the extended-length prefix, which
// Windows needs past MAX_PATH and Wine does not, so the path itself is checked) and the refusal to
// replace a read-only file, which Wine run as root would replace.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/platform_win32_testing.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const wchar_t *wide(const std::u16string &text)
{
    return reinterpret_cast<const wchar_t *>(text.c_str());
}

std::u16string fromWide(const wchar_t *text)
{
    return std::u16string(text, text + wcslen(text));
}

std::u16string currentDirectory()
{
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
    return std::u16string(buffer, buffer + length);
}

std::u16string replaceAll(std::u16string text, const std::u16string &from, const std::u16string &to)
{
    for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// head followed by folders of 'x' (at most 100 each, as names may be 255 long) to exactly length units.
std::u16string pathOfLength(const std::u16string &head, std::size_t length, char16_t separator = u'\\')
{
    std::u16string path = head;
    while (path.size() < length) {
        if (!path.empty() && path.back() != u'\\' && path.back() != u'/')
            path += separator;
        path.append(std::min<std::size_t>(length - path.size(), 100), u'x');
    }
    return path;
}

// The same folders as pathOfLength gives, for the rows whose input and result differ in their head.
std::u16string tail(std::size_t length)
{
    return pathOfLength(u"", length);
}

struct PathCase
{
    const char *name;
    std::u16string given;
    // {cwd} is the current directory, {drive} its first two units ("C:").
    std::u16string expected;
};

// clang-format off
const PathCase PathCases[] = {
    {"ShortRelativeUnchanged", u"letter.txt", u"letter.txt"},
    {"ShortDrivePathUnchanged", u"C:\\Users\\ana\\letter.txt", u"C:\\Users\\ana\\letter.txt"},
    {"ShortForwardSlashesUnchanged", u"C:/Users/ana/letter.txt", u"C:/Users/ana/letter.txt"},
    {"ShortUncUnchanged", u"\\\\server\\share\\letter.txt", u"\\\\server\\share\\letter.txt"},
    {"DeviceNameUnchanged", u"NUL", u"NUL"},
    {"JustBelowTheLimitUnchanged", pathOfLength(u"C:\\", 247), pathOfLength(u"C:\\", 247)},
    {"AtTheLimitPrefixed", pathOfLength(u"C:\\", 248), u"\\\\?\\" + pathOfLength(u"C:\\", 248)},
    {"LongDrivePath", pathOfLength(u"C:\\", 400), u"\\\\?\\" + pathOfLength(u"C:\\", 400)},
    {"LongDrivePathNormalised", u"C:\\skip\\..\\.\\" + tail(400), u"\\\\?\\C:\\" + tail(400)},
    {"LongForwardSlashes", pathOfLength(u"C:/", 400, u'/'), u"\\\\?\\" + pathOfLength(u"C:\\", 400)},
    {"LongUnc", u"\\\\server\\share\\" + tail(400), u"\\\\?\\UNC\\server\\share\\" + tail(400)},
    {"LongUncForwardSlashes", pathOfLength(u"//server/share/", 400, u'/'),
        u"\\\\?\\UNC\\" + pathOfLength(u"server\\share\\", 398)},
    {"LongRelativeMadeFull", tail(400), u"\\\\?\\{cwd}\\" + tail(400)},
    {"LongRootRelativeMadeFull", u"\\" + tail(400), u"\\\\?\\{drive}\\" + tail(400)},
    {"ShortPrefixedKept", u"\\\\?\\C:\\letter.txt", u"\\\\?\\C:\\letter.txt"},
    {"LongPrefixedKeptAsGiven", u"\\\\?\\C:\\a\\..\\" + tail(400), u"\\\\?\\C:\\a\\..\\" + tail(400)},
    {"LongUncPrefixedKept", u"\\\\?\\UNC\\server\\share\\" + tail(400),
        u"\\\\?\\UNC\\server\\share\\" + tail(400)},
    {"DeviceNamespaceKept", u"\\\\.\\pipe\\" + tail(400), u"\\\\.\\pipe\\" + tail(400)},
};
// clang-format on

class FileApiPath : public testing::TestWithParam<PathCase>
{
};

} // namespace

TEST_P(FileApiPath, AsTheFileCallsGetIt)
{
    const std::u16string cwd = currentDirectory();
    ASSERT_GE(cwd.size(), 3u);
    ASSERT_EQ(cwd[1], u':') << "the current directory is not on a drive";
    const std::u16string expected
        = replaceAll(replaceAll(GetParam().expected, u"{cwd}", cwd), u"{drive}", cwd.substr(0, 2));
    EXPECT_EQ(platform::FileApiPath(GetParam().given), expected);
}

INSTANTIATE_TEST_SUITE_P(Win32, FileApiPath, testing::ValuesIn(PathCases),
    [](const testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

namespace {

// A folder of this test's own under the system's temporary folder, removed again with its files.
class SaveFileWin32 : public testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
        m_dir
            = fromWide(temp) + u"kyrtessra-save-" + fromWide(std::to_wstring(GetCurrentProcessId()).c_str());
        ASSERT_TRUE(CreateDirectoryW(wide(m_dir), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override
    {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(wide(m_dir + u"\\*"), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::u16string file = m_dir + u"\\" + fromWide(found.cFileName);
                SetFileAttributesW(wide(file), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(wide(file));
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(wide(m_dir));
    }

    static std::string contents(const std::u16string &path)
    {
        const HANDLE file = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "(cannot be opened)";
        std::string bytes(4096, '\0');
        DWORD read = 0;
        ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
        CloseHandle(file);
        bytes.resize(read);
        return bytes;
    }

    // The files in the folder, by name.
    std::u16string listing() const
    {
        std::u16string names;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(wide(m_dir + u"\\*"), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::u16string name = fromWide(found.cFileName);
            if (name != u"." && name != u"..")
                names += name + u";";
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    std::u16string m_dir;
};

std::u16string accessDeniedText()
{
    wchar_t buffer[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        ERROR_ACCESS_DENIED, 0, buffer, 512, nullptr);
    while (length > 0
        && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' '))
        --length;
    return std::u16string(buffer, buffer + length);
}

} // namespace

// Refused with the system's reason, the old file kept with its attribute, no temporary file left.
TEST_F(SaveFileWin32, ReadOnlyTargetIsNotReplaced)
{
    const std::u16string path = m_dir + u"\\letter.txt";
    {
        std::ofstream old(reinterpret_cast<const wchar_t *>(path.c_str()), std::ios::binary);
        old << "old letter\r\n";
    }
    ASSERT_TRUE(SetFileAttributesW(wide(path), FILE_ATTRIBUTE_READONLY));

    const platform::SaveResult result = platform::SaveFile(path, "new letter\r\n");
    EXPECT_EQ(result.status, platform::SaveStatus::SystemError);
    EXPECT_FALSE(accessDeniedText().empty());
    EXPECT_EQ(result.errorText, accessDeniedText());
    EXPECT_EQ(contents(path), "old letter\r\n");
    const DWORD attributes = GetFileAttributesW(wide(path));
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(listing(), u"letter.txt;");
}

// A writable file beside it is replaced as before, and a path past MAX_PATH saves through the prefix.
TEST_F(SaveFileWin32, WritableAndLongPathsAreSaved)
{
    const std::u16string path = m_dir + u"\\letter.txt";
    {
        std::ofstream old(reinterpret_cast<const wchar_t *>(path.c_str()), std::ios::binary);
        old << "old letter\r\n";
    }
    EXPECT_EQ(platform::SaveFile(path, "new letter\r\n").status, platform::SaveStatus::Saved);
    EXPECT_EQ(contents(path), "new letter\r\n");

    const std::u16string folder = m_dir + u"\\" + std::u16string(200, u'y');
    ASSERT_TRUE(CreateDirectoryW(wide(u"\\\\?\\" + folder), nullptr));
    const std::u16string longPath = folder + u"\\" + std::u16string(100, u'z') + u".txt";
    ASSERT_GT(longPath.size(), std::size_t(MAX_PATH));
    const platform::SaveResult saved = platform::SaveFile(longPath, "long letter\r\n");
    EXPECT_EQ(saved.status, platform::SaveStatus::Saved);
    EXPECT_EQ(contents(u"\\\\?\\" + longPath), "long letter\r\n");
    std::string read;
    EXPECT_TRUE(platform::ReadRegularFile(longPath, read));
    EXPECT_EQ(read, "long letter\r\n");
    DeleteFileW(wide(u"\\\\?\\" + longPath));
    RemoveDirectoryW(wide(u"\\\\?\\" + folder));
}
