// The release values behind the operating system lines: the real version from Windows 10 on, and
// Windows 11 named as such.
#include "platform/windowsrelease.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using platform::WindowsReleaseValues;

namespace {

// Packs one row's values. std::nullopt stands for an absent value, which the rows keep apart from
// 0: UBR 0 ends the version in ".0", a missing UBR adds nothing. The build stays text, so a
// malformed one such as u"19045a" reaches the platform code unchanged.
WindowsReleaseValues release(std::optional<uint32_t> major, std::optional<uint32_t> minor,
    std::optional<std::u16string> build, std::optional<uint32_t> ubr)
{
    WindowsReleaseValues values;
    values.majorVersion = major;
    values.minorVersion = minor;
    values.build = build;
    values.updateRevision = ubr;
    return values;
}

// One row for WindowsRealVersion. An empty expected text means that no version is given: the rows
// want that for a major version below 10 and when major, minor or build is absent or the build is
// empty. A missing UBR merely shortens the result.
struct VersionCase
{
    const char *name;
    WindowsReleaseValues values;
    std::u16string expected;
};

// clang-format off
const VersionCase versionCases[] = {
    {"Windows 11 23H2", release(10, 0, u"22631", 4602), u"10.0.22631.4602"},
    {"Windows 10 22H2", release(10, 0, u"19045", 5247), u"10.0.19045.5247"},
    {"no UBR leaves it out", release(10, 0, u"19045", std::nullopt), u"10.0.19045"},
    {"UBR 0 is a UBR", release(10, 0, u"22000", 0), u"10.0.22000.0"},
    {"a later major version", release(11, 2, u"30000", 7), u"11.2.30000.7"},
    {"Windows 8.1 writes major 6", release(6, 3, u"9600", 20671), u""},
    {"below 10", release(9, 0, u"9999", 1), u""},
    {"no major version (Windows 7, 8)", release(std::nullopt, std::nullopt, u"7601", std::nullopt), u""},
    {"nothing at all", release(std::nullopt, std::nullopt, std::nullopt, std::nullopt), u""},
    {"no minor version", release(10, std::nullopt, u"19045", 1), u""},
    {"no build", release(10, 0, std::nullopt, 1), u""},
    {"empty build", release(10, 0, u"", 1), u""},
    {"build taken as stored", release(10, 0, u"19045a", std::nullopt), u"10.0.19045a"},
    {"largest numbers", release(4294967295u, 4294967295u, u"1", 4294967295u),
     u"4294967295.4294967295.1.4294967295"},
};

struct NameCase
{
    const char *name;
    std::u16string productName;
    std::optional<std::u16string> build;
    std::u16string expected;
};

// The rows fix the switch at build 22000: 21999 keeps "Windows 10", 22000 turns it into "Windows
// 11". A build that is absent, not purely digits or far too large leaves the name as it came.
// "Windows 10" counts only as a whole word, so "Windows 100" must survive even where a later
// "Windows 10" in the same text is replaced.
const NameCase nameCases[] = {
    {"Windows 11 Pro", u"Windows 10 Pro", u"22631", u"Windows 11 Pro"},
    {"first Windows 11 build", u"Windows 10 Home", u"22000", u"Windows 11 Home"},
    {"last Windows 10 build", u"Windows 10 Home", u"21999", u"Windows 10 Home"},
    {"Windows 10 keeps its name", u"Windows 10 Enterprise LTSC 2021", u"19044", u"Windows 10 Enterprise LTSC 2021"},
    {"edition of several words", u"Windows 10 Pro for Workstations", u"26100", u"Windows 11 Pro for Workstations"},
    {"name without edition", u"Windows 10", u"22631", u"Windows 11"},
    {"a name that says 11 already", u"Windows 11 Pro", u"22631", u"Windows 11 Pro"},
    {"a server's name", u"Windows Server 2025 Datacenter", u"26100", u"Windows Server 2025 Datacenter"},
    {"Windows 100 is not Windows 10", u"Windows 100 Pro", u"22631", u"Windows 100 Pro"},
    {"a later Windows 10 in the name", u"Windows 100 or Windows 10 Pro", u"22631", u"Windows 100 or Windows 11 Pro"},
    {"no build", u"Windows 10 Pro", std::nullopt, u"Windows 10 Pro"},
    {"build not a number", u"Windows 10 Pro", u"22631a", u"Windows 10 Pro"},
    {"build with a blank", u"Windows 10 Pro", u" 22631", u"Windows 10 Pro"},
    {"empty build", u"Windows 10 Pro", u"", u"Windows 10 Pro"},
    {"build too long to be one", u"Windows 10 Pro", u"99999999999999999999", u"Windows 10 Pro"},
    {"Windows 7", u"Windows 7 Professional", u"7601", u"Windows 7 Professional"},
};
// clang-format on

class RealVersion : public testing::TestWithParam<VersionCase>
{
};

// Needs a fixture of its own, since a parameterised fixture has one parameter type and these rows
// are NameCase.
class ProductName : public testing::TestWithParam<NameCase>
{
};

// Turns a row's label into a test name that GoogleTest accepts: "Windows 8.1 writes major 6"
// becomes "Windows_8_1_writes_major_6". Labels within one table must still differ after this,
// because GoogleTest refuses duplicate names.
std::string caseName(const char *name)
{
    std::string text;
    // isalnum is undefined for negative values other than EOF, hence the cast of a char that may
    // be signed.
    for (const char *p = name; *p; ++p)
        text += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return text;
}

} // namespace

TEST_P(RealVersion, FromTheValues)
{
    EXPECT_EQ(platform::WindowsRealVersion(GetParam().values), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, RealVersion, testing::ValuesIn(versionCases),
    [](const testing::TestParamInfo<VersionCase> &info) { return caseName(info.param.name); });

TEST_P(ProductName, ByTheBuild)
{
    // The major version does not decide the name: the build alone does.
    for (const std::optional<uint32_t> major : {std::optional<uint32_t>(10), std::optional<uint32_t>()}) {
        // Minor version and UBR stay fixed, so the two passes differ in the major version alone.
        const WindowsReleaseValues values = release(major, 0, GetParam().build, 1);
        EXPECT_EQ(platform::WindowsProductName(GetParam().productName, values), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ProductName, testing::ValuesIn(nameCases),
    [](const testing::TestParamInfo<NameCase> &info) { return caseName(info.param.name); });
