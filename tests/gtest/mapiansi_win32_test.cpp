// Simple MAPI hand-over through the ANSI entry point: the recorder installed in the system folder
// lacks MAPISendMailW, as libraries before Windows 8 do, so the texts must arrive in the system's ANSI
// code page, not as UTF-8. The full recorder lies beside this program, planted; loaded from there, it
// would take the wide path. Run with WINEDLLOVERRIDES=mapi32=n,b and a locale whose code page the
// table below knows (LC_ALL=en_US.UTF-8, pl_PL.UTF-8 or ru_RU.UTF-8).
#include "mapirecorder_win32.h"

#include "platform/platform.h"

#include <string>

using mapitest::hex;

namespace {

testing::Environment *const installed = testing::AddGlobalTestEnvironment(
    new mapitest::InstalledRecorder(mapitest::programFolder() + L"\\ansi\\MAPI32.DLL"));

// "Caf\u00e9 \u2122 \u0141\u00f3d\u017a \u0416" in each code page: what the page lacks becomes a
// look-alike or '?'.
struct CodePageRow
{
    UINT codePage;
    const char *bytes;
};

// clang-format off
const CodePageRow CodePages[] = {
    {1252, "hex:436166e92099204cf3647a203f"}, // Western: no Polish letters but look-alikes, no Cyrillic
    {1250, "hex:436166e9209920a3f3649f203f"}, // Central European: Polish exactly
    {1251, "hex:436166652099204c6f647a20c6"}, // Cyrillic
};
// clang-format on

class MapiAnsi : public mapitest::RecordedDelivery
{
protected:
    static platform::MailMessage letter()
    {
        platform::MailMessage message;
        message.recipient = u"support@example.com";
        message.subject = u"Locking code for WS-0417";
        message.noteText = u"Caf\u00e9 \u2122 \u0141\u00f3d\u017a \u0416";
        return message;
    }
};

} // namespace

TEST_F(MapiAnsi, CodePageBytes)
{
    const CodePageRow *row = nullptr;
    for (const CodePageRow &candidate : CodePages)
        if (candidate.codePage == GetACP())
            row = &candidate;
    ASSERT_NE(row, nullptr) << "no expectation for ANSI code page " << GetACP()
                            << "; run with LC_ALL=en_US.UTF-8, pl_PL.UTF-8 or ru_RU.UTF-8";

    platform::MailMessage message = letter();
    message.hasAttachment = true;
    message.attachmentPath = u"C:\\\u0141\u00f3d\u017a.txt";
    ASSERT_EQ(platform::SendMapiMail(message), platform::MailOutcome::Sent);
    auto fields = record();
    ASSERT_FALSE(fields.empty()) << "the recording MAPI32.DLL was not loaded";
    EXPECT_EQ(fields["send.entry"], "MAPISendMail");
    EXPECT_EQ(fields["message.lpszNoteText"], row->bytes);
    // Not UTF-8: the accented letter is one byte.
    EXPECT_EQ(fields["message.lpszNoteText"].find("c3a9"), std::string::npos);
    EXPECT_EQ(fields["message.lpszSubject"], hex("Locking code for WS-0417"));
    EXPECT_EQ(fields["recip0.lpszName"], hex("support@example.com"));
    EXPECT_EQ(fields["recip0.lpszAddress"], hex("SMTP:support@example.com"));
    const std::string path = std::string(row->bytes).substr(std::string("hex:436166e9209920").size(), 8);
    EXPECT_EQ(fields["file0.lpszPathName"], "hex:433a5c" + path + "2e747874");
}

// The ANSI note text, too, goes without the blanks and tabs that end its lines.
TEST_F(MapiAnsi, NoteLinesLoseTrailingBlanks)
{
    platform::MailMessage message = letter();
    message.noteText = u"Disk ID () \t\r\n. . . \n\nEnd ";
    ASSERT_EQ(platform::SendMapiMail(message), platform::MailOutcome::Sent);
    auto fields = record();
    ASSERT_FALSE(fields.empty()) << "the recording MAPI32.DLL was not loaded";
    EXPECT_EQ(fields["send.entry"], "MAPISendMail");
    EXPECT_EQ(fields["message.lpszNoteText"], hex("Disk ID ()\r\n. . .\n\nEnd"));
}

TEST_F(MapiAnsi, EveryFieldFromTheSystemFolder)
{
    ASSERT_TRUE(mapitest::exists(mapitest::programFolder() + L"\\MAPI32.DLL"));
    ASSERT_EQ(platform::SendMapiMail(letter()), platform::MailOutcome::Sent);
    auto fields = record();
    ASSERT_FALSE(fields.empty()) << "the recording MAPI32.DLL was not loaded";
    EXPECT_TRUE(mapitest::inSystemFolder(fields["send.module"])) << fields["send.module"];
    EXPECT_EQ(fields["send.entry"], "MAPISendMail");
    EXPECT_EQ(fields["logon.profileName"], "hex:");
    EXPECT_EQ(fields["logon.password"], "null");
    EXPECT_EQ(fields["logon.flags"], "2");
    EXPECT_EQ(fields["send.session"], std::to_string(0x5E55));
    EXPECT_EQ(fields["send.uiParam"], "0");
    EXPECT_EQ(fields["send.flags"], "9");
    EXPECT_EQ(fields["send.reserved"], "0");
    EXPECT_EQ(fields["message.ulReserved"], "0");
    EXPECT_EQ(fields["message.lpszMessageType"], "null");
    EXPECT_EQ(fields["message.lpszDateReceived"], "null");
    EXPECT_EQ(fields["message.lpszConversationID"], "null");
    EXPECT_EQ(fields["message.flFlags"], "0");
    EXPECT_EQ(fields["message.lpOriginator"], "null");
    EXPECT_EQ(fields["message.nRecipCount"], "1");
    EXPECT_EQ(fields["recip0.ulRecipClass"], "1");
    EXPECT_EQ(fields["recip0.lpszAddress"], hex("SMTP:support@example.com"));
    EXPECT_EQ(fields["recip0.ulEIDSize"], "0");
    EXPECT_EQ(fields["recip0.lpEntryID"], "null");
    EXPECT_EQ(fields["message.nFileCount"], "0");
    EXPECT_EQ(fields["message.lpFiles"], "null");
}
