// Simple MAPI hand-over through the wide entry point: the full recorder (tests/wine/) is installed in
// the system folder, and a second copy lies beside this program, planted where a bare-name load
// would find it first. Run with WINEDLLOVERRIDES=mapi32=n,b.
#include "mapirecorder_win32.h"

#include "platform/platform.h"

#include <string>

using mapitest::hex;
using mapitest::utf16;

namespace {

testing::Environment *const installed = testing::AddGlobalTestEnvironment(
    new mapitest::InstalledRecorder(mapitest::programFolder() + L"\\MAPI32.DLL"));

class MapiDelivery : public mapitest::RecordedDelivery
{
protected:
    static platform::MailMessage letter()
    {
        platform::MailMessage message;
        message.recipient = u"support@example.com";
        message.subject = u"Locking code for WORKSTATION-7";
        // A trademark sign, accented letters, a letter no Western code page holds, and a character
        // beyond the basic plane.
        message.noteText = u"Product: Varnel Studio\u2122 2.0\nOS: Microsoft Windows 7 \u00e9dition\n"
                           u"\u0141\u00f3d\u017a \U0001F511\nEnd";
        return message;
    }
};

} // namespace

TEST_F(MapiDelivery, LogonAsSpecified)
{
    ASSERT_EQ(platform::SendMapiMail(letter()), platform::MailOutcome::Sent);
    auto fields = record();
    ASSERT_FALSE(fields.empty()) << "the recording MAPI32.DLL was not loaded";
    EXPECT_EQ(fields["logon.uiParam"], "0");
    EXPECT_EQ(fields["logon.profileName"], "hex:"); // an empty string, not a null pointer
    EXPECT_EQ(fields["logon.password"], "null");
    EXPECT_EQ(fields["logon.flags"], "2"); // MAPI_NEW_SESSION
    EXPECT_EQ(fields["logon.reserved"], "0");
    EXPECT_EQ(fields["logon.session"], "set");
}

TEST_F(MapiDelivery, FromTheSystemFolderOnly)
{
    // The planted copy is really there, and would be found first by a bare-name load.
    ASSERT_TRUE(mapitest::exists(mapitest::programFolder() + L"\\MAPI32.DLL"));
    ASSERT_EQ(platform::SendMapiMail(letter()), platform::MailOutcome::Sent);
    auto fields = record();
    ASSERT_FALSE(fields.empty()) << "the recording MAPI32.DLL was not loaded";
    EXPECT_TRUE(mapitest::inSystemFolder(fields["logon.module"])) << fields["logon.module"];
    EXPECT_TRUE(mapitest::inSystemFolder(fields["send.module"])) << fields["send.module"];
    EXPECT_NE(mapitest::lowerFolderOf(fields["send.module"]), mapitest::lower(mapitest::programFolder()));
}

TEST_F(MapiDelivery, SendCallAndMessage)
{
    const platform::MailMessage message = letter();
    ASSERT_EQ(platform::SendMapiMail(message), platform::MailOutcome::Sent);
    auto fields = record();
    ASSERT_FALSE(fields.empty()) << "the recording MAPI32.DLL was not loaded";

    // The wide entry point; the session the log-on handed out, no parent window,
    // MAPI_LOGON_UI | MAPI_DIALOG.
    EXPECT_EQ(fields["send.entry"], "MAPISendMailW");
    EXPECT_EQ(fields["send.session"], std::to_string(0x5E55));
    EXPECT_EQ(fields["send.uiParam"], "0");
    EXPECT_EQ(fields["send.flags"], "9");
    EXPECT_EQ(fields["send.reserved"], "0");
    EXPECT_EQ(fields["send.message"], "set");

    EXPECT_EQ(fields["message.ulReserved"], "0");
    EXPECT_EQ(fields["message.lpszSubject"],
        "utf16:004c006f0063006b0069006e006700200063006f0064006500200066006f007200200057004f0052004b0053"
        "0054004100540049004f004e002d0037");
    EXPECT_EQ(fields["message.lpszNoteText"], utf16(message.noteText));
    EXPECT_EQ(fields["message.lpszMessageType"], "null");
    EXPECT_EQ(fields["message.lpszDateReceived"], "null");
    EXPECT_EQ(fields["message.lpszConversationID"], "null");
    EXPECT_EQ(fields["message.flFlags"], "0");
    EXPECT_EQ(fields["message.lpOriginator"], "null");

    EXPECT_EQ(fields["message.nRecipCount"], "1");
    EXPECT_EQ(fields["recip0.ulReserved"], "0");
    EXPECT_EQ(fields["recip0.ulRecipClass"], "1"); // MAPI_TO
    EXPECT_EQ(fields["recip0.lpszName"], utf16(u"support@example.com"));
    // The address as well, typed: Wine's provider drops a recipient without one, and a mail program
    // need not look the name up.
    EXPECT_EQ(fields["recip0.lpszAddress"], utf16(u"SMTP:support@example.com"));
    EXPECT_EQ(fields["recip0.ulEIDSize"], "0");
    EXPECT_EQ(fields["recip0.lpEntryID"], "null");
    EXPECT_EQ(fields.count("recip1.ulRecipClass"), 0u);

    // No attachment: no file record at all.
    EXPECT_EQ(fields["message.nFileCount"], "0");
    EXPECT_EQ(fields["message.lpFiles"], "null");
    EXPECT_EQ(fields.count("file0.nPosition"), 0u);
}

TEST_F(MapiDelivery, ExactUtf16)
{
    ASSERT_EQ(platform::SendMapiMail(letter()), platform::MailOutcome::Sent);
    auto fields = record();
    // Written out unit by unit: the note text's last two lines, with the surrogate pair.
    const std::string note = fields["message.lpszNoteText"];
    const std::string tail = "0141"
                             "00f3"
                             "0064"
                             "017a"
                             "0020"
                             "d83d"
                             "dd11"
                             "000a"
                             "0045"
                             "006e"
                             "0064";
    ASSERT_GE(note.size(), tail.size());
    EXPECT_EQ(note.substr(note.size() - tail.size()), tail);
    EXPECT_NE(note.find("2122"), std::string::npos); // the trademark sign
    EXPECT_NE(note.find("00e9"), std::string::npos);
}

// Lines ending in blanks would be joined to the next by a mail program that writes flowed text: the
// note text goes without them. Its columns of blanks go as no-break spaces, which a mail program
// composing in HTML does not fold.
TEST_F(MapiDelivery, NoteLinesLoseTrailingBlanksAndKeepColumns)
{
    platform::MailMessage message = letter();
    message.noteText = u"Disk ID ()   \t\nMAC address (10)   1A2B\n. . . \n\nAlpha 2.0 \t \r\nEnd \t";
    ASSERT_EQ(platform::SendMapiMail(message), platform::MailOutcome::Sent);
    auto fields = record();
    ASSERT_FALSE(fields.empty()) << "the recording MAPI32.DLL was not loaded";
    EXPECT_EQ(fields["message.lpszNoteText"],
        utf16(u"Disk ID ()\nMAC address (10)\u00a0\u00a0\u00a01A2B\n. . .\n\nAlpha 2.0\r\nEnd"));
}

TEST_F(MapiDelivery, EmptyTextsStayStrings)
{
    platform::MailMessage message;
    ASSERT_EQ(platform::SendMapiMail(message), platform::MailOutcome::Sent);
    auto fields = record();
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields["recip0.lpszName"], "utf16:");
    // No recipient, no address: never a bare "SMTP:".
    EXPECT_EQ(fields["recip0.lpszAddress"], "null");
    EXPECT_EQ(fields["message.lpszSubject"], "utf16:");
    EXPECT_EQ(fields["message.lpszNoteText"], "utf16:");
}

TEST_F(MapiDelivery, AttachmentGetsOneFileRecord)
{
    platform::MailMessage message = letter();
    message.hasAttachment = true;
    message.attachmentPath = u"C:\\Users\\Public\\r\u00e9sum\u00e9.txt";
    ASSERT_EQ(platform::SendMapiMail(message), platform::MailOutcome::Sent);
    auto fields = record();
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields["message.nFileCount"], "1");
    EXPECT_EQ(fields["message.lpFiles"], "set");
    EXPECT_EQ(fields["file0.ulReserved"], "0");
    EXPECT_EQ(fields["file0.flFlags"], "0");
    EXPECT_EQ(fields["file0.nPosition"], std::to_string(0xFFFFFFFFu));
    EXPECT_EQ(fields["file0.lpszPathName"], utf16(message.attachmentPath));
    EXPECT_EQ(fields["file0.lpszFileName"], "null");
    EXPECT_EQ(fields["file0.lpFileType"], "null");
    EXPECT_EQ(fields.count("file1.nPosition"), 0u);
}

TEST_F(MapiDelivery, EmptyAttachmentPathStillCounts)
{
    platform::MailMessage message = letter();
    message.hasAttachment = true;
    ASSERT_EQ(platform::SendMapiMail(message), platform::MailOutcome::Sent);
    auto fields = record();
    EXPECT_EQ(fields["message.nFileCount"], "1");
    EXPECT_EQ(fields["file0.lpszPathName"], "utf16:");
}

struct StatusRow
{
    const char *status;
    platform::MailOutcome outcome;
};

class MapiStatus : public MapiDelivery, public testing::WithParamInterface<StatusRow>
{
};

TEST_P(MapiStatus, Outcome)
{
    SetEnvironmentVariableA("KYRTESSRA_MAPI_STATUS", GetParam().status);
    EXPECT_EQ(platform::SendMapiMail(letter()), GetParam().outcome);
    // The message reached the mail program either way.
    EXPECT_EQ(record()["send.flags"], "9");
}

// 0 success, 1 user abort, 2 failure, 3 log-on failure, 14 unknown recipient, and a value above 16
// bits whose low half is the user abort.
INSTANTIATE_TEST_SUITE_P(Statuses, MapiStatus,
    testing::Values(StatusRow {"0", platform::MailOutcome::Sent},
        StatusRow {"1", platform::MailOutcome::Cancelled}, StatusRow {"2", platform::MailOutcome::Failed},
        StatusRow {"3", platform::MailOutcome::Failed}, StatusRow {"14", platform::MailOutcome::Failed},
        StatusRow {"65537", platform::MailOutcome::Failed}));

TEST_F(MapiDelivery, TwoSendsAreIndependent)
{
    ASSERT_EQ(platform::SendMapiMail(letter()), platform::MailOutcome::Sent);
    platform::MailMessage second = letter();
    second.subject = u"second";
    DeleteFileA(m_recordPath.c_str());
    ASSERT_EQ(platform::SendMapiMail(second), platform::MailOutcome::Sent);
    auto fields = record();
    EXPECT_EQ(fields["message.lpszSubject"], "utf16:007300650063006f006e0064");
    EXPECT_EQ(fields["message.lpszNoteText"], utf16(second.noteText));
}
