// The program's own resource script, linked into this test program: the setting defaults of the
// string table, the version block, the icon group and the manifest, as the platform layer and the
// shell see them.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include "kyrtessraconfig.h"
#include "platform/platform.h"
#include "resource.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each byte goes through unsigned char first, so that 0xE9 becomes U+00E9. Where char is signed, a
// direct cast would extend the sign and give 0xFFE9.
std::u16string utf16(const char *text)
{
    std::u16string result;
    for (const char *p = text; *p; ++p)
        result += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return result;
}

// A null module handle means the executable itself. The buffer starts zeroed, so a failed call
// gives an empty path.
std::wstring modulePath()
{
    wchar_t path[1024] = {};
    GetModuleFileNameW(nullptr, path, 1024);
    return path;
}

// Returns the raw version resource, or an empty vector if there is none or it cannot be read. The
// size call must come first, because it sets the length of the buffer that the second call fills.
std::vector<unsigned char> versionBlock()
{
    const std::wstring path = modulePath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    std::vector<unsigned char> block(size);
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), handle, size, block.data()))
        block.clear();
    return block;
}

// The block must be a non-empty one from versionBlock(). The value found lies inside it and is
// copied on return, so the result outlives the block.
std::wstring versionString(std::vector<unsigned char> &block, const wchar_t *key)
{
    const std::wstring subBlock = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
    wchar_t *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), subBlock.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return L"<missing>";
    return value;
}

std::wstring wideAscii(const char *text)
{
    return std::wstring(text, text + std::strlen(text));
}

} // namespace

// One case of the parameterised test below: a string table id and the text expected for it. The
// text is only pointed to, not owned.
struct StringDefault
{
    unsigned id;
    const char *expected;
};

class StringTable : public testing::TestWithParam<StringDefault>
{
};

// Runs once for each pair listed in the instantiation below. The preset text makes a load that
// reports success without writing fail the comparison.
TEST_P(StringTable, DefaultAsBuilt)
{
    std::u16string text = u"untouched";
    ASSERT_TRUE(platform::LoadResourceString(GetParam().id, text));
    EXPECT_EQ(text, utf16(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Defaults, StringTable,
    testing::Values(StringDefault {IDS_LONG_LOCKINGCODES, KYRTESSRA_STR_1000},
        StringDefault {IDS_SHORT_LOCKINGCODES, KYRTESSRA_STR_1001},
        StringDefault {IDS_DISK_ID, KYRTESSRA_STR_1002}, StringDefault {IDS_MAC_ADDRESS, KYRTESSRA_STR_1003},
        StringDefault {IDS_IDKEY, KYRTESSRA_STR_1004}, StringDefault {IDS_SEND_MAIL, KYRTESSRA_STR_1005},
        StringDefault {IDS_MAILTO, KYRTESSRA_STR_1006}, StringDefault {IDS_FULLMODE, KYRTESSRA_STR_1007}));

TEST(StringTableIds, SymbolicIdsMatchTheSettings)
{
    // The tests load strings by plain number, so these checks tie the symbolic ids to the same
    // numbers. Renumbering an id in the resource header fails here.
    EXPECT_EQ(IDS_LONG_LOCKINGCODES, 1000);
    EXPECT_EQ(IDS_FULLMODE, 1007);
    EXPECT_EQ(IDS_MAILTO, 1006);
}

TEST(StringTableIds, MissingIdReturnsFalseAndLeavesText)
{
    // Outside the block of sixteen (992 to 1007) that holds the defaults.
    std::u16string text = u"untouched";
    // Windows stores strings in blocks of sixteen, numbered id / 16 + 1. Ids 992 to 1007 fall in
    // block 63, while 991 falls in block 62 and 1008 in block 64. Both calls share one text, so a
    // write by either is noticed.
    EXPECT_FALSE(platform::LoadResourceString(991, text));
    EXPECT_FALSE(platform::LoadResourceString(1008, text));
    EXPECT_EQ(text, u"untouched");
}

TEST(VersionBlock, ApplicationVersionIsTheBuildVersion)
{
    // No element starts at a likely version number, so one that is not filled in shows up.
    uint16_t version[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_TRUE(platform::ApplicationVersion(version));
    EXPECT_EQ(version[0], KYRTESSRA_VERSION_MAJOR);
    EXPECT_EQ(version[1], KYRTESSRA_VERSION_MINOR);
    EXPECT_EQ(version[2], KYRTESSRA_VERSION_PATCH);
    EXPECT_EQ(version[3], KYRTESSRA_VERSION_TWEAK);
}

TEST(VersionBlock, FixedPart)
{
    std::vector<unsigned char> block = versionBlock();
    ASSERT_FALSE(block.empty());
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    // The root query returns a pointer into the block, so info is valid only while block lives.
    // The length check below comes before any field is read.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&info), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info->dwFileVersionMS, info->dwProductVersionMS);
    EXPECT_EQ(info->dwFileVersionLS, info->dwProductVersionLS);
    // The mask tells which flag bits are meaningful. With the flags at zero, none of them is set.
    EXPECT_EQ(info->dwFileFlagsMask, 0x17u);
    EXPECT_EQ(info->dwFileFlags, 0u);
    EXPECT_EQ(info->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(info->dwFileSubtype, 0u);
}

TEST(VersionBlock, StringsAndTranslation)
{
    std::vector<unsigned char> block = versionBlock();
    ASSERT_FALSE(block.empty());
    const std::wstring version = wideAscii(KYRTESSRA_VERSION_TEXT);
    EXPECT_EQ(versionString(block, L"CompanyName"), wideAscii(KYRTESSRA_COMPANY_NAME));
    EXPECT_EQ(versionString(block, L"FileDescription"), L"KYRTessra");
    EXPECT_EQ(versionString(block, L"FileVersion"),
        version + L" (build " + wideAscii(KYRTESSRA_BUILD_NUMBER_TEXT) + L")");
    EXPECT_EQ(versionString(block, L"InternalName"), L"KYRTessra");
    EXPECT_EQ(versionString(block, L"LegalCopyright"), wideAscii(KYRTESSRA_LEGAL_COPYRIGHT));
    EXPECT_EQ(versionString(block, L"OriginalFilename"), L"KYRTessra.exe");
    EXPECT_EQ(versionString(block, L"ProductName"), L"KYRTessra");
    EXPECT_EQ(versionString(block, L"ProductVersion"), version);

    WORD *translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(
        block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length));
    // One translation entry is two WORDs, language and code page, hence four bytes. The values
    // 0x0409 and 1200 (0x04B0) are the two halves of the table name 040904b0 that versionString()
    // uses.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

TEST(IconGroup, EightImagesInEnglishUs)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    // FindResourceExW takes the type before the name, the reverse of FindResourceW as used further
    // down. Asking for the language explicitly pins the group to US English.
    const HRSRC resource = FindResourceExW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */,
        MAKEINTRESOURCEW(IDI_KYRTESSRA), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(IDI_KYRTESSRA, 101);
    // LockResource gives a pointer into the loaded module, so there is nothing to free.
    const auto *data = static_cast<const unsigned char *>(LockResource(LoadResource(module, resource)));
    ASSERT_NE(data, nullptr);
    // The header and eight entries need 6 + 8 * 14 = 118 bytes. This check keeps the reads of the
    // header and entries below within the resource.
    ASSERT_GE(SizeofResource(module, resource), 6u + 8u * 14u);

    // Group header: reserved, type 1, count; then 14-byte entries (width, height, colours,
    // reserved, planes, bit count, bytes, id).
    const unsigned count = data[4] | (data[5] << 8);
    ASSERT_EQ(count, 8u);
    std::vector<std::pair<unsigned, unsigned>> images;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char *entry = data + 6 + 14 * i;
        // The width is a single byte and cannot hold 256, which the format writes as 0.
        const unsigned size = entry[0] == 0 ? 256 : entry[0];
        const unsigned bitCount = entry[6] | (entry[7] << 8);
        images.emplace_back(size, bitCount);
    }
    // The comparison includes the order, and the loop below relies on it: the 256-pixel images
    // must be the entries at index 6 and 7.
    const std::vector<std::pair<unsigned, unsigned>> expected
        = {{16, 8}, {32, 8}, {48, 8}, {16, 32}, {32, 32}, {48, 32}, {256, 32}, {256, 32}};
    EXPECT_EQ(images, expected);

    // The two large images are stored as PNG.
    for (unsigned i = 6; i < 8; ++i) {
        const unsigned char *entry = data + 6 + 14 * i;
        // In a group resource the last two bytes of an entry are the id of a separate RT_ICON
        // resource, low byte first. The image itself is fetched through that id.
        const unsigned id = entry[12] | (entry[13] << 8);
        const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */);
        ASSERT_NE(image, nullptr);
        const auto *bytes = static_cast<const unsigned char *>(LockResource(LoadResource(module, image)));
        ASSERT_NE(bytes, nullptr);
        // Compares the first four bytes of the PNG signature. The hex escape ends at 89 because P
        // is not a hexadecimal digit.
        EXPECT_EQ(std::memcmp(bytes, "\x89PNG", 4), 0);
    }
}

// The manifest is embedded as written: tests/qt/tst_manifest.cpp checks the file, element by element.
TEST(Manifest, EmbeddedAsWritten)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    ASSERT_NE(resource, nullptr);
    const auto *data = static_cast<const char *>(LockResource(LoadResource(module, resource)));
    ASSERT_NE(data, nullptr);
    const std::string manifest(data, SizeofResource(module, resource));
    std::ifstream file(KYRTESSRA_MANIFEST_FILE, std::ios::binary);
    ASSERT_TRUE(file.is_open()) << KYRTESSRA_MANIFEST_FILE;
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(manifest, written);
    EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                            "true</longPathAware>"),
        std::string::npos);
}
