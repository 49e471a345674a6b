// Simple MAPI hand-over, against the recording MAPI32.DLL built beside this program (tests/wine/).
// Run with WINEDLLOVERRIDES=mapi32=n,b so that Wine loads the recorder, never its own mapi32.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/platform.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string result = "hex:";
    for (unsigned char c : bytes) {
        result += digits[c >> 4];
        result += digits[c & 15];
    }
    return result;
}

// Every call gets a fresh record file in the temporary folder and the status the recorder answers.
class MapiDelivery : public testing::Test
{
protected:
    void SetUp() override
    {
        char folder[MAX_PATH] = {};
        ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
        char file[MAX_PATH] = {};
        ASSERT_NE(GetTempFileNameA(folder, "mapi", 0, file), 0u);
        m_recordPath = file;
        DeleteFileA(file);
        SetEnvironmentVariableA("KYRTESSRA_MAPI_RECORD", m_recordPath.c_str());
        SetEnvironmentVariableA("KYRTESSRA_MAPI_STATUS", "0");
    }
    void TearDown() override
    {
        DeleteFileA(m_recordPath.c_str());
        SetEnvironmentVariableA("KYRTESSRA_MAPI_RECORD", nullptr);
        SetEnvironmentVariableA("KYRTESSRA_MAPI_STATUS", nullptr);
    }

    std::map<std::string, std::string> record()
    {
        std::map<std::string, std::string> fields;
        FILE *file = std::fopen(m_recordPath.c_str(), "rb");
        if (!file)
            return fields;
        char line[8192];
        while (std::fgets(line, sizeof line, file)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            const size_t equals = text.find('=');
            if (equals != std::string::npos)
                fields[text.substr(0, equals)] = text.substr(equals + 1);
        }
        std::fclose(file);
        return fields;
    }

    static platform::MailMessage letter()
    {
        platform::MailMessage message;
        message.recipient = "support@example.com";
        message.subject = "Locking code for WORKSTATION-7";
        // A trademark sign and an accented letter, as UTF-8.
        message.noteText = "Product: Varnel Studio\xe2\x84\xa2 2.0\nOS: Microsoft Windows 7 \xc3\xa9"
                           "dition\nEnd";
        return message;
    }

    std::string m_recordPath;
};

} // namespace

TEST_F(MapiDelivery, LogonAsSpecified)
{
    ASSERT_TRUE(platform::SendMapiMail(letter()));
    auto fields = record();
    ASSERT_FALSE(fields.empty()) << "the recording MAPI32.DLL was not loaded";
    EXPECT_EQ(fields["logon.uiParam"], "0");
    EXPECT_EQ(fields["logon.profileName"], "hex:"); // an empty string, not a null pointer
    EXPECT_EQ(fields["logon.password"], "null");
    EXPECT_EQ(fields["logon.flags"], "2"); // MAPI_NEW_SESSION
    EXPECT_EQ(fields["logon.reserved"], "0");
    EXPECT_EQ(fields["logon.session"], "set");
}

TEST_F(MapiDelivery, SendCallAndMessage)
{
    const platform::MailMessage message = letter();
    ASSERT_TRUE(platform::SendMapiMail(message));
    auto fields = record();
    ASSERT_FALSE(fields.empty()) << "the recording MAPI32.DLL was not loaded";

    // The session the log-on handed out, no parent window, MAPI_LOGON_UI | MAPI_DIALOG.
    EXPECT_EQ(fields["send.session"], std::to_string(0x5E55));
    EXPECT_EQ(fields["send.uiParam"], "0");
    EXPECT_EQ(fields["send.flags"], "9");
    EXPECT_EQ(fields["send.reserved"], "0");
    EXPECT_EQ(fields["send.message"], "set");

    EXPECT_EQ(fields["message.ulReserved"], "0");
    EXPECT_EQ(fields["message.lpszSubject"], hex(message.subject));
    EXPECT_EQ(fields["message.lpszNoteText"], hex(message.noteText));
    EXPECT_EQ(fields["message.lpszMessageType"], "null");
    EXPECT_EQ(fields["message.lpszDateReceived"], "null");
    EXPECT_EQ(fields["message.lpszConversationID"], "null");
    EXPECT_EQ(fields["message.flFlags"], "0");
    EXPECT_EQ(fields["message.lpOriginator"], "null");

    EXPECT_EQ(fields["message.nRecipCount"], "1");
    EXPECT_EQ(fields["recip0.ulReserved"], "0");
    EXPECT_EQ(fields["recip0.ulRecipClass"], "1"); // MAPI_TO
    EXPECT_EQ(fields["recip0.lpszName"], hex("support@example.com"));
    EXPECT_EQ(fields["recip0.lpszAddress"], "null");
    EXPECT_EQ(fields["recip0.ulEIDSize"], "0");
    EXPECT_EQ(fields["recip0.lpEntryID"], "null");
    EXPECT_EQ(fields.count("recip1.ulRecipClass"), 0u);

    // No attachment: no file record at all.
    EXPECT_EQ(fields["message.nFileCount"], "0");
    EXPECT_EQ(fields["message.lpFiles"], "null");
    EXPECT_EQ(fields.count("file0.nPosition"), 0u);
}

TEST_F(MapiDelivery, EmptyTextsStayStrings)
{
    platform::MailMessage message;
    ASSERT_TRUE(platform::SendMapiMail(message));
    auto fields = record();
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields["recip0.lpszName"], "hex:");
    EXPECT_EQ(fields["message.lpszSubject"], "hex:");
    EXPECT_EQ(fields["message.lpszNoteText"], "hex:");
}

TEST_F(MapiDelivery, AttachmentGetsOneFileRecord)
{
    platform::MailMessage message = letter();
    message.hasAttachment = true;
    message.attachmentPath = "C:\\Users\\Public\\r\xc3\xa9sum\xc3\xa9.txt";
    ASSERT_TRUE(platform::SendMapiMail(message));
    auto fields = record();
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields["message.nFileCount"], "1");
    EXPECT_EQ(fields["message.lpFiles"], "set");
    EXPECT_EQ(fields["file0.ulReserved"], "0");
    EXPECT_EQ(fields["file0.flFlags"], "0");
    EXPECT_EQ(fields["file0.nPosition"], std::to_string(0xFFFFFFFFu));
    EXPECT_EQ(fields["file0.lpszPathName"], hex(message.attachmentPath));
    EXPECT_EQ(fields["file0.lpszFileName"], "null");
    EXPECT_EQ(fields["file0.lpFileType"], "null");
    EXPECT_EQ(fields.count("file1.nPosition"), 0u);
}

TEST_F(MapiDelivery, EmptyAttachmentPathStillCounts)
{
    platform::MailMessage message = letter();
    message.hasAttachment = true;
    ASSERT_TRUE(platform::SendMapiMail(message));
    auto fields = record();
    EXPECT_EQ(fields["message.nFileCount"], "1");
    EXPECT_EQ(fields["file0.lpszPathName"], "hex:");
}

class MapiStatus : public MapiDelivery, public testing::WithParamInterface<const char *>
{
};

TEST_P(MapiStatus, OnlySuccessIsTrue)
{
    SetEnvironmentVariableA("KYRTESSRA_MAPI_STATUS", GetParam());
    const bool sent = platform::SendMapiMail(letter());
    EXPECT_EQ(sent, std::string(GetParam()) == "0");
    // The message reached the mail program either way.
    EXPECT_EQ(record()["send.flags"], "9");
}

// 0 success, 1 user abort, 2 failure, 14 unknown recipient, and a value above 16 bits.
INSTANTIATE_TEST_SUITE_P(Statuses, MapiStatus, testing::Values("0", "1", "2", "14", "65536"));

TEST_F(MapiDelivery, TwoSendsAreIndependent)
{
    ASSERT_TRUE(platform::SendMapiMail(letter()));
    platform::MailMessage second = letter();
    second.subject = "second";
    DeleteFileA(m_recordPath.c_str());
    ASSERT_TRUE(platform::SendMapiMail(second));
    auto fields = record();
    EXPECT_EQ(fields["message.lpszSubject"], hex("second"));
    EXPECT_EQ(fields["message.lpszNoteText"], hex(second.noteText));
}
