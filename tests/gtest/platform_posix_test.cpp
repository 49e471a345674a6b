// The POSIX side of the platform layer: os-release reading, machine names, the products file's
// folder, the string table, the executable's own facts, the interface list and the save's walk.
#include "descriptorsexhausted.h"
#include "platform/platform.h"
#include "platform/posixsystem.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace posix = platform::posix;

namespace {

// The path ends in a slash, so a fixture's name is appended directly; on its own it names a
// folder, which NoFileAtAll uses as something that cannot be read as a file.
const std::string dataDir = std::string(KYRTESSRA_TEST_DATA_DIR) + "/osrelease/";

// --- os-release --------------------------------------------------------------------------------

struct OsReleaseCase
{
    const char *file;
    // False would mean that no name can be had from the file and the caller's text must stay as it
    // was; the name column is then not compared.
    bool hasName;
    std::string name;
    // False for files that yield no version; the version column is then ignored and the caller's
    // text must survive.
    bool hasVersion;
    std::string version;
};

// clang-format off
const OsReleaseCase osReleaseCases[] = {
    {"debian",      true,  "Debian GNU/Linux 12 (bookworm)", true,  "12"},
    {"quoting",     true,  "Escaped \"Quotes\", $HOME, `tick` and \\ backslash", true, "bare word"},
    {"nameonly",    true,  "Minimal",                        false, ""},
    {"emptypretty", true,  "Fallback OS",                    false, ""},
    {"lastwins",    true,  "Second",                         true,  "2.5"},
    {"crlf",        true,  "Carriage OS",                    true,  "7.1"},
};
// clang-format on

class OsReleaseFiles : public testing::TestWithParam<OsReleaseCase>
{
};

TEST_P(OsReleaseFiles, NameAndVersion)
{
    const OsReleaseCase &c = GetParam();
    posix::OsRelease fields;
    ASSERT_TRUE(posix::ReadOsRelease({dataDir + c.file}, fields));
    // A marker no fixture contains: it tells a text left alone on failure apart from one that was
    // cleared or overwritten.
    std::string name = "untouched";
    std::string version = "untouched";
    EXPECT_EQ(posix::OsReleaseName(fields, name), c.hasName);
    EXPECT_EQ(name, c.hasName ? c.name : "untouched");
    EXPECT_EQ(posix::OsReleaseVersion(fields, version), c.hasVersion);
    EXPECT_EQ(version, c.hasVersion ? c.version : "untouched");
}

// GoogleTest builds the test's name from this suffix, so the fixture names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, OsReleaseFiles, testing::ValuesIn(osReleaseCases),
    [](const testing::TestParamInfo<OsReleaseCase> &info) { return info.param.file; });

TEST(OsRelease, CommentsQuotesAndBrokenLines)
{
    posix::OsRelease fields;
    ASSERT_TRUE(posix::ReadOsRelease({dataDir + "quoting"}, fields));
    EXPECT_EQ(fields.at("NAME"), "Single \"Quoted\" $Name");
    EXPECT_EQ(fields.count("BROKEN"), 0u);
    // The exact count also catches lines that were wrongly taken as assignments under some other
    // key, which the check for BROKEN alone would miss.
    EXPECT_EQ(fields.size(), 3u);
}

// One assignment to K and the value it must give. Quoted and bare pieces that touch join into one
// word, an unquoted blank ends the value, and a backslash inside single quotes, or before the n in
// double quotes, stays as it is.
struct ValueCase
{
    const char *line;
    const char *value;
};

// clang-format off
const ValueCase valueCases[] = {
    {"K=plain",                  "plain"},
    {"K=\"double quoted\"",      "double quoted"},
    {"K='single \\ quoted'",     "single \\ quoted"},
    {"K=\"keep \\n as is\"",     "keep \\n as is"},
    {"K=joined\"two\"'parts'",   "joinedtwoparts"},
    {"K=word trailing words",    "word"},
    {"K=value # comment",        "value"},
    {"  K=indented",             "indented"},
    {"K=",                       ""},
    {"K=esc\\$aped",             "esc$aped"},
};
// clang-format on

TEST(OsRelease, ShellValues)
{
    for (const ValueCase &c : valueCases) {
        SCOPED_TRACE(c.line);
        // The line ends in a newline here, while LinesThatAreNoAssignment passes its lines without
        // one, so both endings of a last line are exercised.
        const posix::OsRelease fields = posix::ParseOsRelease(std::string(c.line) + "\n");
        // Asserted before the lookup because at() throws for a missing key. "K=" must pass this
        // too: an empty value is still an entry.
        ASSERT_EQ(fields.count("K"), 1u);
        EXPECT_EQ(fields.at("K"), c.value);
    }
}

TEST(OsRelease, LinesThatAreNoAssignment)
{
    // A quote that is never closed drops the whole line instead of keeping what was read so far,
    // and blanks around the equals sign make it no assignment.
    for (const char *line : {"# K=comment", "K = spaced", "1K=digit", "K", "K=\"open", "K='open", "-K=x"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(posix::ParseOsRelease(line).empty());
    }
}

TEST(OsRelease, MissingFileFallsBackToTheNextOne)
{
    posix::OsRelease fields;
    // The files are tried in order, and one that cannot be read is passed over without failing the
    // call.
    ASSERT_TRUE(posix::ReadOsRelease({dataDir + "does-not-exist", dataDir + "debian"}, fields));
    EXPECT_EQ(fields.at("VERSION_ID"), "12");
}

TEST(OsRelease, NoFileAtAll)
{
    posix::OsRelease fields {{"NAME", "stale"}};
    // The second entry is a folder, which counts as unreadable just as the missing file does. With
    // nothing read the call fails and must not clear the fields the caller already had.
    EXPECT_FALSE(posix::ReadOsRelease({dataDir + "does-not-exist", dataDir}, fields));
    EXPECT_EQ(fields.at("NAME"), "stale");
}

TEST(OsRelease, SystemLooksInEtcFirst)
{
    const std::vector<std::string> expected {"/etc/os-release", "/usr/lib/os-release"};
    // The order matters because ReadOsRelease stops at the first file it can read.
    EXPECT_EQ(posix::OsReleaseFiles(), expected);
}

// --- Probes that could not look ----------------------------------------------------------------

struct ProbeLook
{
    const char *name;
    bool exhausted;
    std::vector<std::string> files;
    bool read;
    bool couldNotLook;
};

class ProbeLooks : public testing::TestWithParam<ProbeLook>
{
};

INSTANTIATE_TEST_SUITE_P(OsRelease, ProbeLooks,
    testing::Values(ProbeLook {"read", false, {dataDir + "debian"}, true, false},
        ProbeLook {"absent", false, {dataDir + "does-not-exist"}, false, false},
        ProbeLook {"out_of_descriptors", true, {dataDir + "debian"}, false, true},
        ProbeLook {"absent_out_of_descriptors", true, {dataDir + "does-not-exist"}, false, false}),
    [](const testing::TestParamInfo<ProbeLook> &info) { return std::string(info.param.name); });

// Out of descriptors, an os-release that is there could not be read: not the same as none at all.
TEST_P(ProbeLooks, OsReleaseTellsAbsenceFromExhaustion)
{
    const ProbeLook &look = GetParam();
    posix::OsRelease fields;
    bool read = false;
    {
        std::unique_ptr<DescriptorsExhausted> full;
        if (look.exhausted) {
            full = std::make_unique<DescriptorsExhausted>();
            ASSERT_TRUE(full->exhausted());
        }
        read = posix::ReadOsRelease(look.files, fields);
    }
    EXPECT_EQ(read, look.read);
    EXPECT_EQ(platform::ProbeCouldNotLook(), look.couldNotLook);
}

TEST(ProbeLook, InterfaceAddressesOutOfDescriptors)
{
    std::vector<platform::InterfaceAddress> entries;
    bool listed = true;
    {
        DescriptorsExhausted full;
        ASSERT_TRUE(full.exhausted());
        listed = platform::ListInterfaceAddresses(entries);
    }
    EXPECT_FALSE(listed);
    EXPECT_TRUE(platform::ProbeCouldNotLook());
    // With descriptors again the same call looks.
    platform::ListInterfaceAddresses(entries);
    EXPECT_FALSE(platform::ProbeCouldNotLook());
}

// --- Machine names -----------------------------------------------------------------------------

TEST(Architecture, MachineNames)
{
    // clang-format off
    const std::pair<const char *, unsigned> table[] = {
        {"x86_64", 9}, {"amd64", 9},
        {"i386", 0}, {"i486", 0}, {"i586", 0}, {"i686", 0},
        {"ia64", 6},
        {"aarch64", 0xFFFF}, {"armv7l", 0xFFFF}, {"i786", 0xFFFF}, {"X86_64", 0xFFFF}, {"", 0xFFFF},
    };
    // clang-format on
    for (const auto &row : table) {
        SCOPED_TRACE(row.first);
        // Names are matched exactly and with their case: "x86_64" gives 9 but "X86_64" gives
        // 0xFFFF, as does "i786", which only resembles the listed i386 to i686.
        EXPECT_EQ(posix::ArchitectureFromMachine(row.first), row.second);
    }
}

// --- Products file folder ----------------------------------------------------------------------

class ProductsFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kyrtessra-folders-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        // TearDown runs even after a failed assertion in SetUp; root is then still empty and there
        // is nothing to remove.
        if (!root.empty())
            std::filesystem::remove_all(root);
    }
    // Creates root + folder + "/Varnel Shared/VarnelProducts.xml".
    void addProductsFile(const std::string &folder)
    {
        const std::string dir = root + folder + "/Varnel Shared";
        // create_directories returns true only if it made something, so a test may add the file to
        // a given folder only once.
        ASSERT_TRUE(std::filesystem::create_directories(dir));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the test searches for it.
        std::ofstream(dir + "/VarnelProducts.xml") << "<products/>";
    }
    // Builds the path a search is expected to return; the file need not exist, since some tests
    // expect a path where nothing lies.
    std::string file(const std::string &folder) const
    {
        return root + folder + "/Varnel Shared/VarnelProducts.xml";
    }

    std::string root;
};

TEST_F(ProductsFolder, UnsetGivesTheFirstDefaultWhenNoneHoldsTheFile)
{
    // A null list stands for an unset variable. When no folder holds the file, the answer is still
    // a usable path, the one under the first folder, and not an empty text.
    EXPECT_EQ(posix::ProductsFileUnder(nullptr, root), file("/usr/local/share"));
}

TEST_F(ProductsFolder, UnsetFindsTheFileInTheSecondDefault)
{
    addProductsFile("/usr/share");
    EXPECT_EQ(posix::ProductsFileUnder(nullptr, root), file("/usr/share"));
}

TEST_F(ProductsFolder, FirstHolderWins)
{
    addProductsFile("/opt/b");
    addProductsFile("/opt/c");
    // /opt/a comes first but lacks the file, so the search goes on; /opt/b then wins over /opt/c
    // by its place in the list.
    EXPECT_EQ(posix::ProductsFileUnder("/opt/a:/opt/b:/opt/c", root), file("/opt/b"));
}

TEST_F(ProductsFolder, EmptyAndRelativeEntriesArePassedOver)
{
    addProductsFile("/opt/b");
    // "opt/b" has no leading slash and is skipped although the folder below root exists. "/opt/a/"
    // is usable but holds no file, so the last entry gives the answer.
    EXPECT_EQ(posix::ProductsFileUnder("::relative:opt/b:/opt/a/:/opt/b", root), file("/opt/b"));
    // Neither usable folder holds the file, so the first of them is returned; its trailing slashes
    // are dropped, turning "/opt/a//" into "/opt/a".
    EXPECT_EQ(posix::ProductsFileUnder("::relative:/opt/a//:/opt/c", root), file("/opt/a"));
}

TEST_F(ProductsFolder, NoUsableEntryMeansTheDefaults)
{
    addProductsFile("/usr/share");
    EXPECT_EQ(posix::ProductsFileUnder("", root), file("/usr/share"));
    // A list with only empty or relative entries is treated like an unset one: the defaults are
    // searched, and the second of them holds the file.
    EXPECT_EQ(posix::ProductsFileUnder(":relative:", root), file("/usr/share"));
}

TEST_F(ProductsFolder, FolderNamedLikeTheFileDoesNotCount)
{
    // Makes a folder whose own name is VarnelProducts.xml, so a search that only asked whether the
    // path exists would stop at /opt/a.
    ASSERT_TRUE(std::filesystem::create_directories(file("/opt/a")));
    addProductsFile("/opt/b");
    EXPECT_EQ(posix::ProductsFileUnder("/opt/a:/opt/b", root), file("/opt/b"));
}

TEST_F(ProductsFolder, RootFolderEntry)
{
    addProductsFile("");
    // Dropping the trailing slash of "/" leaves nothing, so just one slash separates root from the
    // rest of the path.
    EXPECT_EQ(posix::ProductsFileUnder("/", root), root + "/Varnel Shared/VarnelProducts.xml");
}

// --- String table ------------------------------------------------------------------------------

TEST(StringTable, DefaultsFromTheBuildSettings)
{
    // Which setting each string holds, with the values CMake was given (not the generated header).
    const std::pair<unsigned, const char *> table[] = {
        {IDS_LONG_LOCKINGCODES, KYRTESSRA_EXPECTED_LONG_LOCKINGCODES},
        {IDS_SHORT_LOCKINGCODES, KYRTESSRA_EXPECTED_SHORT_LOCKINGCODES},
        {IDS_DISK_ID, KYRTESSRA_EXPECTED_DISK_ID},
        {IDS_MAC_ADDRESS, KYRTESSRA_EXPECTED_MAC_ADDRESS},
        {IDS_IDKEY, KYRTESSRA_EXPECTED_IDKEY},
        {IDS_SEND_MAIL, KYRTESSRA_EXPECTED_SEND_MAIL},
        {IDS_MAILTO, KYRTESSRA_EXPECTED_MAILTO},
        {IDS_FULLMODE, KYRTESSRA_EXPECTED_FULLMODE},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.first);
        std::u16string text = u"stale";
        ASSERT_TRUE(platform::LoadResourceString(row.first, text));
        EXPECT_EQ(text, posix::FromUtf8(row.second));
    }
}

TEST(StringTable, OtherIdsAreMissingAndLeaveTheTextAlone)
{
    // 999 and 1008 lie directly outside the range 1000 to 1007 that the table above covers, so an
    // off-by-one in the bounds shows here.
    for (unsigned id : {0u, 999u, 1008u, 65535u}) {
        SCOPED_TRACE(id);
        std::u16string text = u"stale";
        EXPECT_FALSE(platform::LoadResourceString(id, text));
        EXPECT_EQ(text, u"stale");
    }
}

TEST(StringTable, CutAt159Units)
{
    EXPECT_EQ(posix::StringResourceText(std::string(159, 'a').c_str()), std::u16string(159, u'a'));
    EXPECT_EQ(posix::StringResourceText(std::string(200, 'b').c_str()), std::u16string(159, u'b'));
    // Units, not bytes: 158 letters and a three-byte character fill the buffer exactly.
    EXPECT_EQ(posix::StringResourceText((std::string(158, 'c') + "\xE2\x82\xAC").c_str()),
        std::u16string(158, u'c') + u"\u20AC");
    // A character outside the basic plane takes two units; the cut falls between them as in a
    // 160-unit buffer.
    const std::u16string cut
        = posix::StringResourceText((std::string(158, 'd') + "\xF0\x9F\x98\x80").c_str());
    // 158 letters and a surrogate pair make 160 units. The limit of 159 keeps the high half,
    // 0xD83D, and drops the low one, so the result may end in an unpaired surrogate.
    ASSERT_EQ(cut.size(), 159u);
    EXPECT_EQ(cut.back(), char16_t(0xD83D));
    EXPECT_EQ(posix::StringResourceText(""), u"");
}

TEST(Utf8, DecodesAndReplacesMalformedBytes)
{
    EXPECT_EQ(posix::FromUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"A\u00E9\u20AC\U0001F600");
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // unsplit, the b would become part of the escape.
    EXPECT_EQ(posix::FromUtf8("a\xFF"
                              "b"),
        u"a\uFFFDb");
    EXPECT_EQ(posix::FromUtf8("\xC3"), u"\uFFFD"); // cut short
    // Each byte of a malformed sequence gets its own U+FFFD, so two overlong bytes give two, and
    // the three bytes of an encoded surrogate below give three.
    EXPECT_EQ(posix::FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong
    EXPECT_EQ(posix::FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // surrogate
    // The length is given explicitly, as a text built from the literal alone would end at the null
    // character; conversion must carry it through.
    EXPECT_EQ(posix::FromUtf8(std::string("x\0y", 3)), std::u16string(u"x\0y", 3));
}

TEST(Utf8, EncodesAndReplacesUnpairedSurrogates)
{
    EXPECT_EQ(posix::ToUtf8(u"A\u00E9\u20AC\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(posix::ToUtf8(std::u16string(u"a\xD800"
                                           u"b")),
        "a\xEF\xBF\xBD"
        "b");
    EXPECT_EQ(posix::ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(posix::ToUtf8(std::u16string(u"x\0y", 3)), std::string("x\0y", 3));
}

// File names are bytes: every byte sequence comes back from the text form unchanged, valid UTF-8 reads
// as its characters, and each stray byte as its own lone surrogate.
TEST(PathBytes, EveryNameComesBack)
{
    // A stray byte becomes 0xDC00 plus its value: 0xE9 turns into 0xDCE9. Valid UTF-8 never
    // decodes to such a unit, so the way back is unambiguous.
    EXPECT_EQ(posix::PathFromBytes("caf\xE9.txt"), std::u16string(u"caf") + char16_t(0xDCE9) + u".txt");
    EXPECT_EQ(posix::PathFromBytes("caf\xC3\xA9.txt"), u"caf\u00E9.txt");
    EXPECT_EQ(posix::PathToBytes(u"caf\u00E9.txt"), "caf\xC3\xA9.txt");
    const std::string names[] = {
        "caf\xE9.txt",
        "\xC3", // cut short
        "\xC0\xAF", // overlong
        "\xED\xB2\x80", // an encoded surrogate: three stray bytes
        "\xF4\x90\x80\x80", // past U+10FFFF
        "a\xFF\xFE/b\x80",
        std::string("x\0y", 3),
    };
    for (const std::string &name : names)
        EXPECT_EQ(posix::PathToBytes(posix::PathFromBytes(name)), name);
    // Every byte on its own and after a lead byte.
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, char(byte));
        EXPECT_EQ(posix::PathToBytes(posix::PathFromBytes(one)), one);
        // 0xE2 opens a three-byte sequence, so whatever the second byte is, the sequence is cut
        // short and must not swallow or alter either byte.
        const std::string two = "\xE2" + one;
        EXPECT_EQ(posix::PathToBytes(posix::PathFromBytes(two)), two);
    }
    // A lone surrogate the byte form cannot hold is still U+FFFD.
    EXPECT_EQ(posix::PathToBytes(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // 0xDC20 would stand for byte 0x20, but bytes below 0x80 are valid UTF-8 on their own and are
    // never stored as surrogates, so it is not turned back into a blank.
    EXPECT_EQ(posix::PathToBytes(std::u16string(1, char16_t(0xDC20))), "\xEF\xBF\xBD");
}

// A real locale of another code page, made with localedef in a temporary folder and taken as the
// programs take it at start (AdoptUserLocale, NameFilesInLocaleCodePage); put back when it goes.
class LocaleNames : public ::testing::Test
{
protected:
    // The locale's codeset as AdoptUserLocale names it, or why it could not be made.
    bool adopt(
        const std::string &source, const std::string &charmap, std::string &codeset, std::string &problem)
    {
        if (system("command -v localedef > /dev/null 2>&1") != 0) {
            problem = "localedef is missing (Debian's package locales provides it)";
            return false;
        }
        const std::string name = source + "." + charmap;
        // localedef ends with 1 for mere warnings; the locale's LC_CTYPE tells whether it was made.
        const std::string command = "localedef --no-archive -i " + source + " -f " + charmap + " '" + m_folder
            + "/" + name + "' > /dev/null 2>&1";
        (void)system(command.c_str());
        if (!std::filesystem::exists(m_folder + "/" + name + "/LC_CTYPE")) {
            problem = "localedef could not make " + name;
            return false;
        }
        setenv("LOCPATH", m_folder.c_str(), 1);
        setenv("LC_ALL", name.c_str(), 1);
        codeset = platform::AdoptUserLocale();
        platform::NameFilesInLocaleCodePage(true);
        return true;
    }

    void SetUp() override
    {
        char pattern[] = "/tmp/localenames-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }

    void TearDown() override
    {
        platform::NameFilesInLocaleCodePage(false);
        unsetenv("LOCPATH");
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "C");
        std::filesystem::remove_all(m_folder);
    }

    std::string m_folder;
};

// The C library's C and UTF-8 locales keep UTF-8 for names and text: nothing to adopt.
TEST(LocaleCodePage, UnicodeAndAsciiLocalesAdoptNothing)
{
    for (const char *locale : {"C", "POSIX", "C.UTF-8"}) {
        setenv("LC_ALL", locale, 1);
        EXPECT_EQ(platform::AdoptUserLocale(), "") << locale;
    }
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}

// In a Latin-1 locale a name's bytes are its Latin-1 characters, both ways, and a character Latin-1
// lacks becomes '?'.
TEST_F(LocaleNames, Latin1NamesAreLatin1Bytes)
{
    std::string codeset;
    std::string problem;
    if (!adopt("de_DE", "ISO-8859-1", codeset, problem))
        GTEST_SKIP() << problem;
    EXPECT_EQ(codeset, "ISO-8859-1");
    EXPECT_EQ(posix::PathFromBytes("Pr\xFC"
                                   "fstand.txt"),
        u"Pr\u00FCfstand.txt");
    EXPECT_EQ(posix::PathToBytes(u"Pr\u00FCfstand.txt"),
        "Pr\xFC"
        "fstand.txt");
    EXPECT_EQ(posix::PathToBytes(u"5 \u20AC \u03A9.txt"), "5 ? ?.txt");
    // A name handed on as it came, from the command line, say, keeps its bytes.
    EXPECT_EQ(posix::PathToBytes(std::u16string(u"caf") + char16_t(0xDCE9)), "caf\xE9");
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, char(byte));
        EXPECT_EQ(posix::PathToBytes(posix::PathFromBytes(one)), one);
    }
}

// In a multibyte locale of another code page, a byte that starts no character is kept as itself.
TEST_F(LocaleNames, MultibyteNamesKeepStrayBytes)
{
    std::string codeset;
    std::string problem;
    if (!adopt("ja_JP", "EUC-JP", codeset, problem))
        GTEST_SKIP() << problem;
    EXPECT_EQ(codeset, "EUC-JP");
    EXPECT_EQ(posix::PathFromBytes("\xA4\xA2.txt"), u"\u3042.txt");
    EXPECT_EQ(posix::PathToBytes(u"\u3042.txt"), "\xA4\xA2.txt");
    EXPECT_EQ(posix::PathToBytes(u"\u00E9\U0001F511"), "\x8F\xAB\xB1?");
    const std::string names[] = {"\xA4", "a\xA4/b", "\xA4\xA2\xFF", "\x80x"};
    for (const std::string &name : names)
        EXPECT_EQ(posix::PathToBytes(posix::PathFromBytes(name)), name);
}

// --- Reading a file -------------------------------------------------------------------------------

class RegularFile : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kyrtessra-read-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string root;
};

TEST_F(RegularFile, ReadsEveryByteThroughAUtf8Path)
{
    // The explicit length of 6 keeps the null byte and what follows it; the carriage return and
    // the invalid 0xFF would reveal any text conversion while reading.
    const std::string bytes("A\0B\r\n\xFF", 6);
    std::ofstream(root + "/f\xC3\xA9.txt", std::ios::binary) << bytes;
    std::string content = "stale";
    // This entry point takes the path as UTF-16 and has to turn it back into the bytes of the
    // file's name; the posix one below takes the bytes directly.
    EXPECT_TRUE(platform::ReadRegularFile(posix::FromUtf8(root + "/f\xC3\xA9.txt"), content));
    EXPECT_EQ(content, bytes);
    // Through a link, too.
    ASSERT_EQ(::symlink((root + "/f\xC3\xA9.txt").c_str(), (root + "/link").c_str()), 0);
    EXPECT_TRUE(posix::ReadRegularFile(root + "/link", content));
    EXPECT_EQ(content, bytes);
}

TEST_F(RegularFile, RefusesWhatIsNoRegularFileAndLeavesNothing)
{
    // Nobody writes to this pipe, so a plain blocking open for reading would wait forever; the
    // refusal must come without waiting for a writer.
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
    // A link to an endless device: following links is allowed, so it is the target's kind that has
    // to be checked, not the link's.
    ASSERT_EQ(::symlink("/dev/zero", (root + "/zero").c_str()), 0);
    for (const std::string &path :
        {root, root + "/fifo", root + "/zero", std::string("/dev/null"), root + "/missing", std::string()}) {
        std::string content = "stale";
        EXPECT_FALSE(posix::ReadRegularFile(path, content)) << path;
        // Unlike ReadOsRelease, which leaves the caller's fields alone on failure, this call must
        // clear the stale content.
        EXPECT_TRUE(content.empty()) << path;
    }
}

TEST_F(RegularFile, TakesTheBoundAndNotOneByteMore)
{
    const std::string path = root + "/big";
    std::ofstream(path) << "head";
    // truncate extends the file with zero bytes up to exactly the bound, which spares writing out
    // that much data.
    ASSERT_EQ(::truncate(path.c_str(), off_t(platform::MaxReadFileBytes)), 0);
    std::string content;
    EXPECT_TRUE(posix::ReadRegularFile(path, content));
    EXPECT_EQ(content.size(), platform::MaxReadFileBytes);
    EXPECT_EQ(content.substr(0, 4), "head");
    ASSERT_EQ(::truncate(path.c_str(), off_t(platform::MaxReadFileBytes) + 1), 0);
    // One byte over the bound refuses the whole file: the content is emptied, not cut down to the
    // permitted size.
    EXPECT_FALSE(posix::ReadRegularFile(path, content));
    EXPECT_TRUE(content.empty());
}

// --- Saving: the path as the kernel resolves it ------------------------------------------------

// Two identical trees: the kernel's open() creates files in one, the save in the other, path by path
// in the same order, and both must end alike.
class SavePath : public testing::TestWithParam<const char *>
{
protected:
    // Builds one tree and returns its root, or an empty text if no temporary folder could be made;
    // the test checks for that before using it.
    static std::string Tree(const char *name)
    {
        std::string pattern = std::string("/tmp/kyrtessra-") + name + "-XXXXXX";
        if (!::mkdtemp(&pattern[0]))
            return std::string();
        const std::string root = pattern;
        std::filesystem::create_directories(root + "/d/inner");
        std::ofstream(root + "/f") << "earlier\n";
        // The links are relative, or absolute into their own root, so each tree resolves within
        // itself and the two cannot touch each other.
        std::filesystem::create_symlink("d/inner", root + "/ld");
        std::filesystem::create_symlink("f", root + "/lf");
        // Points to a name that does not exist yet: opening the link with O_CREAT creates
        // "created" beside it, and the save must do the same.
        std::filesystem::create_symlink("created", root + "/dangling");
        std::filesystem::create_symlink("loop", root + "/loop");
        std::filesystem::create_symlink(root + "/d", root + "/abs");
        // Leads from d back to the root, so "d/up/x" must end as x directly under the root.
        std::filesystem::create_symlink("..", root + "/d/up");
        return root;
    }

    // Every name below root with its kind, in order.
    static std::vector<std::string> Listing(const std::string &root)
    {
        std::vector<std::string> names;
        // By default this iterator does not descend into linked folders, so the links "up" and
        // "loop" cannot make the walk endless.
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
            // The link test comes first because is_directory follows links and would report a link
            // to a folder as a folder.
            const char *kind = entry.is_symlink() ? " link" : entry.is_directory() ? " folder" : " file";
            // The root is cut off because the two trees have different random names and could
            // otherwise never compare equal.
            names.push_back(entry.path().string().substr(root.size()) + kind);
        }
        // The order in which a folder's entries are visited is unspecified, so equal trees could
        // otherwise give different lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Shortening ".." in the text would go wrong here: "f/../x" must fail because f is a file, and
// "ld/../x" must create d/x, since ld leads to d/inner and its parent is d.
TEST_P(SavePath, EndsAsTheKernelsOpenEnds)
{
    const std::string kernelTree = Tree("kernel");
    const std::string saveTree = Tree("save");
    ASSERT_FALSE(kernelTree.empty() || saveTree.empty());
    const std::string path = GetParam();

    const int opened = ::open((kernelTree + "/" + path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    // errno is turned into text right after open, before another call can change it.
    const std::string expected = opened >= 0 ? std::string("saved") : std::string(std::strerror(errno));
    if (opened >= 0)
        ::close(opened);
    const platform::SaveResult result = posix::SaveFile(saveTree + "/" + path, "letter\r\n");
    // A failed save must carry the same message strerror gives for the kernel's error, so the
    // reason for the failure is compared too, not just the fact.
    const std::string actual = result.status == platform::SaveStatus::Saved ? std::string("saved")
                                                                            : posix::ToUtf8(result.errorText);
    // Expectations rather than assertions from here on, so that a mismatch still reaches the
    // removal of both trees.
    EXPECT_EQ(actual, expected) << path;
    EXPECT_EQ(Listing(saveTree), Listing(kernelTree)) << path;

    std::filesystem::remove_all(kernelTree);
    std::filesystem::remove_all(saveTree);
}

// clang-format off
const char *const savePaths[] = {
    "x", "d/x", "nosuch/../x", "f/../x", "ld/../x", "ld/../../x", "ld/x", "d/inner/../../x", "d/up/x",
    "abs/x", "abs/../x", "lf", "dangling", "loop", "loop/x", "nosuch/x", "f/x", "f/", "lf/", "nosuch/",
    "d/", "d", "ld", "ld/", ".", "d/.", "d/..", "f/.", "f/..", "x/", "",
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    Walk, SavePath, testing::ValuesIn(savePaths), [](const testing::TestParamInfo<const char *> &info) {
        std::string name;
        for (const char c : std::string(info.param)) {
            // Test names may hold only letters, digits and underscores, so slashes and dots are
            // spelled out: "d/x", at index 1, becomes "1_d_slash_x".
            name += c == '/' ? std::string("_slash_") : c == '.' ? std::string("dot") : std::string(1, c);
        }
        // The index keeps the names unique and gives the empty path, the last in the list, a name
        // at all: "30_".
        return std::to_string(info.index) + "_" + name;
    });

TEST(OsRelease, RefusedFileFallsBackToTheNextOne)
{
    posix::OsRelease fields;
    // /dev/zero exists and can be opened, but it is no regular file; it must be passed over like a
    // missing one instead of being read without end.
    EXPECT_TRUE(posix::ReadOsRelease({"/dev/zero", dataDir + "debian"}, fields));
    EXPECT_EQ(fields["VERSION_ID"], "12");
}

// --- The executable's own facts ----------------------------------------------------------------

TEST(Executable, PathIsAbsoluteAndNamesThisProgram)
{
    const std::u16string path = platform::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), u'/');
    // The leading slash makes the comparison cover the whole last part of the path, so a longer
    // name with the same ending would not pass.
    const std::u16string name = u"/platform_posix_test";
    // Stops the test before the subtraction below could wrap around for a path shorter than the
    // name.
    ASSERT_GE(path.size(), name.size());
    EXPECT_EQ(path.substr(path.size() - name.size()), name);
}

TEST(Executable, VersionIsTheProjectVersion)
{
    // Filled with 0xFFFF so that a part the call does not write shows up in the comparison.
    uint16_t version[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_TRUE(platform::ApplicationVersion(version));
    // Four numbers of up to five digits, three dots and the terminating null need 24 bytes at
    // most.
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(version[0]), unsigned(version[1]),
        unsigned(version[2]), unsigned(version[3]));
    EXPECT_STREQ(text, KYRTESSRA_EXPECTED_VERSION);
}

// --- What the POSIX side has not -----------------------------------------------------------------

TEST(System, NoRegistryAndNoServicePacks)
{
    std::u16string text = u"stale";
    // The key and value are ones a Windows system has, so the failure comes from the platform and
    // not from an odd name.
    EXPECT_FALSE(platform::ReadRegistryString(platform::RegistryRoot::LocalMachine,
        u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", u"ProductName", text));
    EXPECT_EQ(text, u"stale");
    EXPECT_EQ(platform::ServicePackMajor(), -1);
}

} // namespace

namespace {

// --- Interface addresses -----------------------------------------------------------------------

bool isHexAddress(const std::string &text)
{
    // Whole bytes in upper-case digits without separators. An empty text passes as "no address",
    // while "000000000000" is refused by the check below.
    if (text.size() % 2 != 0 || text.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        return false;
    // Zeros say nothing and are left out.
    return text.empty() || text.find_first_not_of('0') != std::string::npos;
}

TEST(Interfaces, AddressesComeFromTheInterfaces)
{
    EXPECT_EQ(platform::LocalAddressSource(), platform::AddressSource::Interfaces);
}

TEST(Interfaces, ListReadsBackAsAddresses)
{
    // Which interfaces and addresses exist is the machine's business; their form is ours.
    std::vector<platform::InterfaceAddress> entries;
    ASSERT_TRUE(platform::ListInterfaceAddresses(entries));
    for (const platform::InterfaceAddress &entry : entries) {
        SCOPED_TRACE(entry.interfaceName + " " + entry.text);
        EXPECT_FALSE(entry.interfaceName.empty());
        EXPECT_TRUE(isHexAddress(entry.linkAddress)) << entry.linkAddress;
        EXPECT_TRUE(isHexAddress(entry.permanentAddress)) << entry.permanentAddress;
        // Sixteen bytes hold an IPv6 address, the larger of the two binary forms; only the return
        // value of inet_pton is used.
        unsigned char binary[16];
        switch (entry.family) {
        case platform::AddressFamily::IPv4:
            EXPECT_EQ(inet_pton(AF_INET, entry.text.c_str(), binary), 1);
            break;
        case platform::AddressFamily::IPv6:
            // inet_pton returns 1 only for a plain address, so a text with an interface suffix
            // such as "%eth0" would fail here.
            EXPECT_EQ(inet_pton(AF_INET6, entry.text.c_str(), binary), 1);
            break;
        case platform::AddressFamily::Other:
            EXPECT_TRUE(entry.text.empty());
            break;
        }
    }
}

TEST(Interfaces, AddressEntriesCarryTheirInterfacesLinkAddresses)
{
    std::vector<platform::InterfaceAddress> entries;
    ASSERT_TRUE(platform::ListInterfaceAddresses(entries));
    for (const platform::InterfaceAddress &link : entries) {
        // Entries of family Other serve as the reference for their interface; one without such an
        // entry is not compared at all.
        if (link.family != platform::AddressFamily::Other)
            continue;
        // Searches the whole list, so the entries of an interface need not lie next to each other;
        // the reference entry also meets itself, which is harmless.
        for (const platform::InterfaceAddress &entry : entries) {
            if (entry.interfaceName != link.interfaceName)
                continue;
            EXPECT_EQ(entry.linkAddress, link.linkAddress) << entry.interfaceName;
            EXPECT_EQ(entry.permanentAddress, link.permanentAddress) << entry.interfaceName;
            EXPECT_EQ(entry.up, link.up) << entry.interfaceName;
        }
    }
}

} // namespace
