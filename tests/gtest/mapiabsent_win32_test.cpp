// Simple MAPI hand-over where there is no mail library: this program lies in a folder without
// MAPI32.DLL and runs with WINEDLLOVERRIDES=mapi32=n, so Wine offers no library of its own either.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/platform.h"

TEST(MapiAbsent, NoLibraryGivesFalse)
{
    // Without the library the test would say nothing; make sure it really is absent.
    HMODULE library = LoadLibraryW(L"MAPI32.DLL");
    if (library)
        FreeLibrary(library);
    ASSERT_EQ(library, nullptr) << "MAPI32.DLL is available; run with WINEDLLOVERRIDES=mapi32=n";

    platform::MailMessage message;
    message.recipient = u"support@example.com";
    message.subject = u"Locking code for HOST";
    message.noteText = u"text";
    EXPECT_EQ(platform::SendMapiMail(message), platform::MailOutcome::Failed);
    message.hasAttachment = true;
    EXPECT_EQ(platform::SendMapiMail(message), platform::MailOutcome::Failed);
}
