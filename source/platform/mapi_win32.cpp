// Simple MAPI: hands one message to the registered mail program's compose window.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <mapi.h>

#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

static_assert(
    MAPI_NEW_SESSION == 2 && MAPI_TO == 1 && (MAPI_LOGON_UI | MAPI_DIALOG) == 9, "Simple MAPI flags");

// The ANSI entry points take writable char pointers; the texts stay in buffers owned here.
char *text(std::string &buffer)
{
    return &buffer[0];
}

} // namespace

bool SendMapiMail(const MailMessage &message)
{
    // Bare name, so the usual search order applies; the library stays loaded until the process ends.
    const HMODULE library = LoadLibraryW(L"MAPI32.DLL");
    if (library == nullptr)
        return false;

    const FARPROC sendProcedure = GetProcAddress(library, "MAPISendMail");
    const FARPROC logonProcedure = GetProcAddress(library, "MAPILogon");
    if (sendProcedure == nullptr || logonProcedure == nullptr)
        return false;
    const auto sendMail = reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void (*)()>(sendProcedure));
    const auto logon = reinterpret_cast<LPMAPILOGON>(reinterpret_cast<void (*)()>(logonProcedure));

    // Own zero-terminated UTF-8 copies of every text, released when this function returns.
    std::string recipient = message.recipient;
    std::string subject = message.subject;
    std::string noteText = message.noteText;
    std::string attachmentPath = message.attachmentPath;
    std::string profileName;

    // A failed log-on leaves the session 0; the send then logs on by itself (MAPI_LOGON_UI).
    LHANDLE session = 0;
    logon(0, text(profileName), nullptr, MAPI_NEW_SESSION, 0, &session);

    MapiRecipDesc recipientRecord = {};
    recipientRecord.ulReserved = 0;
    recipientRecord.ulRecipClass = MAPI_TO;
    recipientRecord.lpszName = text(recipient);
    recipientRecord.lpszAddress = nullptr;
    recipientRecord.ulEIDSize = 0;
    recipientRecord.lpEntryID = nullptr;

    MapiFileDesc fileRecord = {};
    fileRecord.ulReserved = 0;
    fileRecord.flFlags = 0;
    fileRecord.nPosition = 0xFFFFFFFF; // not placed within the note text
    fileRecord.lpszPathName = text(attachmentPath);
    fileRecord.lpszFileName = nullptr;
    fileRecord.lpFileType = nullptr;

    MapiMessage mapiMessage = {};
    mapiMessage.ulReserved = 0;
    mapiMessage.lpszSubject = text(subject);
    mapiMessage.lpszNoteText = text(noteText);
    mapiMessage.lpszMessageType = nullptr;
    mapiMessage.lpszDateReceived = nullptr;
    mapiMessage.lpszConversationID = nullptr;
    mapiMessage.flFlags = 0;
    mapiMessage.lpOriginator = nullptr;
    mapiMessage.nRecipCount = 1;
    mapiMessage.lpRecips = &recipientRecord;
    mapiMessage.nFileCount = message.hasAttachment ? 1 : 0;
    mapiMessage.lpFiles = message.hasAttachment ? &fileRecord : nullptr;

    const ULONG status = sendMail(session, 0, &mapiMessage, MAPI_LOGON_UI | MAPI_DIALOG, 0);
    return status == SUCCESS_SUCCESS;
}

} // namespace platform
