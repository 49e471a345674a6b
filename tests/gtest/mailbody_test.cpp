// The letter as a mail body: each line without its trailing blanks and tabs, everything else kept.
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
    {"nothing to drop", u"Host name          WS-0417\nEnd", u"Host name          WS-0417\nEnd"},
    {"disk ID row without a disk ID", u"Disk ID ()         \nMAC address (10)   1A2B       3C\n",
     u"Disk ID ()\nMAC address (10)   1A2B       3C\n"},
    {"ellipsis before an empty line", u"<PRODUCT NAME HERE>\n. . . \n\n<YOUR NAME HERE>\n",
     u"<PRODUCT NAME HERE>\n. . .\n\n<YOUR NAME HERE>\n"},
    {"product whose version ends in blanks", u"Alpha 2.0  \nBeta 1.1\t \t\nGamma 3",
     u"Alpha 2.0\nBeta 1.1\nGamma 3"},
    {"blanks at the end of the text", u"last line \t ", u"last line"},
    {"CR LF and a lone CR end lines too", u"a \r\nb\t\rc  \r\r\n", u"a\r\nb\rc\r\r\n"},
    {"lines of blanks become empty", u" \n\t\t\n   ", u"\n\n"},
    {"inner and leading blanks kept", u"  a \t b\n\tc", u"  a \t b\n\tc"},
    {"other white space kept", u"a\u00a0\nb\u3000\nc\f\nd\v", u"a\u00a0\nb\u3000\nc\f\nd\v"},
    {"characters beyond the basic plane", u"\U0001F511 \n\u00e9\t", u"\U0001F511\n\u00e9"},
};
// clang-format on

class MailBody : public testing::TestWithParam<BodyCase>
{
};

TEST_P(MailBody, DropsTrailingBlanksOfEachLine)
{
    // Compares whole strings, so line ends count too: "b\t\rc" has to come out as "b\rc", its lone
    // CR intact.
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
