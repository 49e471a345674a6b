// The platform layer reads the string table and version block of the running executable. This
// program carries its own resources (tests/wine/testresources_win32_test.rc): a product version
// 1.4.2.0 beside the file version 9.8.7.6, and texts the program's script does not have.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "resource.h"

#include <cstdint>
#include <string>

TEST(TestResources, ProductVersionIsChosenOverFileVersion)
{
    uint16_t version[4] = {0, 0, 0, 0};
    ASSERT_TRUE(platform::ApplicationVersion(version));
    EXPECT_EQ(version[0], 1);
    EXPECT_EQ(version[1], 4);
    EXPECT_EQ(version[2], 2);
    EXPECT_EQ(version[3], 0);
}

TEST(TestResources, LongStringIsCutTo159Units)
{
    std::u16string text;
    ASSERT_TRUE(platform::LoadResourceString(2000, text));
    ASSERT_EQ(text.size(), 159u);
    const std::u16string alphabet = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    EXPECT_EQ(text, (alphabet + alphabet + alphabet).substr(0, 159));
}

TEST(TestResources, TextIsReturnedAsStored)
{
    std::u16string text;
    ASSERT_TRUE(platform::LoadResourceString(2001, text));
    EXPECT_EQ(text, u"no");
    ASSERT_TRUE(platform::LoadResourceString(2002, text));
    EXPECT_EQ(text, u"caf\u00e9 \u2122");
}

TEST(TestResources, MissingStringLeavesTextUntouched)
{
    std::u16string text = u"before";
    // 1000 to 1007 belong to the program's script, which this test program does not carry; 2016
    // starts the block after the one that holds 2000 to 2015.
    EXPECT_FALSE(platform::LoadResourceString(IDS_LONG_LOCKINGCODES, text));
    EXPECT_FALSE(platform::LoadResourceString(2016, text));
    EXPECT_FALSE(platform::LoadResourceString(1999, text));
    EXPECT_EQ(text, u"before");
}

TEST(TestResources, EmptyStringGivesEmptyText)
{
    // LoadStringW answers 0 for it, as for a missing one; the loader still gives the empty text.
    std::u16string text = u"before";
    ASSERT_TRUE(platform::LoadResourceString(2004, text));
    EXPECT_EQ(text, u"");
    // An id without a string of its own in the block of 2000 to 2015 cannot be told from an empty
    // string: the block stores a length of 0 for both.
    text = u"before";
    ASSERT_TRUE(platform::LoadResourceString(2003, text));
    EXPECT_EQ(text, u"");
    // A text after an empty one is read whole, so the empty one did not shift the block.
    ASSERT_TRUE(platform::LoadResourceString(2001, text));
    EXPECT_EQ(text, u"no");
}
