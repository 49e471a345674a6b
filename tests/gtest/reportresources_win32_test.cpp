// The companion's resource script (source/report/kyrtessra-report.rc), linked into this test program:
// the dialog program's resources with a version block that names kyrtessra-report.exe, the version
// numbers and setting defaults unchanged.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include "kyrtessraconfig.h"
#include "platform/platform.h"
#include "resource.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads the version resource of the running program into a buffer. An empty result stands for both
// no version resource and a failed read, so each test asserts that the block is not empty before
// it queries it.
std::vector<unsigned char> versionBlock()
{
    wchar_t path[1024] = {};
    GetModuleFileNameW(nullptr, path, 1024);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    std::vector<unsigned char> block(size);
    if (size == 0 || !GetFileVersionInfoW(path, handle, size, block.data()))
        block.clear();
    return block;
}

// VerQueryValueW hands back a pointer into the block, so the text is copied into the returned
// string. A key that is not there yields a marker text that shows up in the failed comparison. The
// table name joins language 0409 (US English) and code page 04b0, which is 1200 (Unicode).
std::wstring versionString(std::vector<unsigned char> &block, const wchar_t *key)
{
    const std::wstring subBlock = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
    wchar_t *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), subBlock.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return L"<missing>";
    return value;
}

// Widens each char by its value alone, without any code page, which is right for ASCII text only.
std::wstring wideAscii(const char *text)
{
    return std::wstring(text, text + std::strlen(text));
}

} // namespace

TEST(ReportVersionBlock, NamesTheCompanion)
{
    std::vector<unsigned char> block = versionBlock();
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(versionString(block, L"OriginalFilename"), L"kyrtessra-report.exe");
    EXPECT_EQ(versionString(block, L"InternalName"), L"kyrtessra-report");
    EXPECT_EQ(versionString(block, L"FileDescription"), L"KYR Tessra licence request letter for terminals");
}

TEST(ReportVersionBlock, SameProductAndNumbersAsTheDialog)
{
    std::vector<unsigned char> block = versionBlock();
    ASSERT_FALSE(block.empty());
    const std::wstring version = wideAscii(KYRTESSRA_VERSION_TEXT);
    EXPECT_EQ(versionString(block, L"ProductName"), L"KYRTessra");
    EXPECT_EQ(versionString(block, L"ProductVersion"), version);
    EXPECT_EQ(versionString(block, L"FileVersion"),
        version + L" (build " + wideAscii(KYRTESSRA_BUILD_NUMBER_TEXT) + L")");
    EXPECT_EQ(versionString(block, L"CompanyName"), wideAscii(KYRTESSRA_COMPANY_NAME));
    EXPECT_EQ(versionString(block, L"LegalCopyright"), wideAscii(KYRTESSRA_LEGAL_COPYRIGHT));

    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&info), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    // Each DWORD packs two 16-bit numbers, the first in the high half: major 3 and minor 2 would
    // give 0x00030002.
    EXPECT_EQ(info->dwFileVersionMS, DWORD(KYRTESSRA_VERSION_MAJOR << 16 | KYRTESSRA_VERSION_MINOR));
    EXPECT_EQ(info->dwFileVersionLS, DWORD(KYRTESSRA_VERSION_PATCH << 16 | KYRTESSRA_VERSION_TWEAK));
    EXPECT_EQ(info->dwProductVersionMS, info->dwFileVersionMS);
    EXPECT_EQ(info->dwProductVersionLS, info->dwFileVersionLS);

    // The preset lets an element that the call leaves unset show up as a mismatch.
    uint16_t parts[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_TRUE(platform::ApplicationVersion(parts));
    EXPECT_EQ(parts[0], KYRTESSRA_VERSION_MAJOR);
    EXPECT_EQ(parts[3], KYRTESSRA_VERSION_TWEAK);
}

TEST(ReportVersionBlock, SettingDefaultsAndManifestShared)
{
    const char *const defaults[] = {KYRTESSRA_STR_1000, KYRTESSRA_STR_1001, KYRTESSRA_STR_1002,
        KYRTESSRA_STR_1003, KYRTESSRA_STR_1004, KYRTESSRA_STR_1005, KYRTESSRA_STR_1006, KYRTESSRA_STR_1007};
    for (unsigned id = IDS_LONG_LOCKINGCODES; id <= IDS_FULLMODE; ++id) {
        std::u16string text = u"untouched";
        ASSERT_TRUE(platform::LoadResourceString(id, text)) << id;
        const char *expected = defaults[id - IDS_LONG_LOCKINGCODES];
        EXPECT_EQ(text, std::u16string(expected, expected + std::strlen(expected))) << id;
    }
    const HMODULE module = GetModuleHandleW(nullptr);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */), nullptr);
    EXPECT_NE(
        FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr);
}
