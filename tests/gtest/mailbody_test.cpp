// The letter as a mail body: each line without its trailing blanks and tabs, the blanks that HTML
// would fold away as no-break spaces, everything else kept.
#include "platform/mailbody.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Each row of a table pairs a letter with the exact body expected from platform::MailBodyText, and
// GoogleTest runs one test per row. The row's label becomes the test's name through caseName, so a
// new case needs only a new row.
struct BodyCase
{
    // Must stay non-empty and unique even after caseName has replaced its punctuation, since
    // GoogleTest rejects duplicate test names.
    const char *name;
    std::u16string letter;
    std::u16string body;
};

// clang-format off
const BodyCase cases[] = {
    {"empty", u"", u""},
    {"single blanks between words kept", u"Operating system architecture 64-bit\nEnd", u"Operating system architecture 64-bit\nEnd"},
    {"table row keeps its columns",
     u"MAC address (10)   1A2B3C4D5E6F7A8B       6F241E7C",
     u"MAC address (10)\u00a0\u00a0\u00a01A2B3C4D5E6F7A8B\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a06F241E7C"},
    {"heading row: single blanks stay, runs do not",
     u"Selector           Long locking code      Short locking code",
     u"Selector\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0Long locking code"
     u"\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0Short locking code"},
    {"two blanks are a run", u"MAC  address       AB", u"MAC\u00a0\u00a0address\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0AB"},
    {"disk ID row without a disk ID", u"Disk ID ()         \nMAC address (10)   1A2B       3C\n",
     u"Disk ID ()\nMAC address (10)\u00a0\u00a0\u00a01A2B\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a03C\n"},
    {"ellipsis before an empty line", u"<PRODUCT NAME HERE>\n. . . \n\n<YOUR NAME HERE>\n",
     u"<PRODUCT NAME HERE>\n. . .\n\n<YOUR NAME HERE>\n"},
    {"product whose version ends in blanks", u"Alpha 2.0  \nBeta 1.1\t \t\nGamma 3",
     u"Alpha 2.0\nBeta 1.1\nGamma 3"},
    {"blanks at the end of the text", u"last line \t ", u"last line"},
    {"CR LF and a lone CR end lines too", u"a  b \r\n c\t\r  d  \r\r\n",
     u"a\u00a0\u00a0b\r\n\u00a0c\r\u00a0\u00a0d\r\r\n"},
    {"lines of blanks become empty", u" \n\t\t\n   ", u"\n\n"},
    {"leading blanks, tabs and blanks beside tabs",
     u" a\n  b \t c\n\tc \t\td",
     u"\u00a0a\n\u00a0\u00a0b \t c\n\tc \t\td"},
    {"other white space kept", u"a\u00a0\nb\u3000\nc\f\nd\v", u"a\u00a0\nb\u3000\nc\f\nd\v"},
    {"no-break spaces already there stay", u"a\u00a0\u00a0 b  \u00a0c", u"a\u00a0\u00a0 b\u00a0\u00a0\u00a0c"},
    {"characters beyond the basic plane", u"\U0001F511  \U0001F512 \n\u00e9\t",
     u"\U0001F511\u00a0\u00a0\U0001F512\n\u00e9"},
};
// clang-format on

class MailBody : public testing::TestWithParam<BodyCase>
{
};

TEST_P(MailBody, DropsTrailingBlanksAndKeepsRunsAsNoBreakSpaces)
{
    EXPECT_EQ(platform::MailBodyText(GetParam().letter), GetParam().body);
}

std::string caseName(const testing::TestParamInfo<BodyCase> &info)
{
    std::string name = info.param.name;
    // GoogleTest allows only ASCII letters, digits and underscores here: "CR LF and" becomes
    // "CR_LF_and". The cast keeps negative char values out of isalnum, where they are undefined.
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, MailBody, testing::ValuesIn(cases), caseName);

} // namespace
