// Simple MAPI: hands one message to the registered mail program's compose window.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "platform/mailbody.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Simple MAPI's values, records and calls, declared from what this file needs. The ANSI and the
// wide entry points take records of one layout, with 8-bit or UTF-16 texts.
const ULONG MapiNewSession = 2;
const ULONG MapiTo = 1;
const ULONG MapiLogonUi = 1;
const ULONG MapiDialog = 8;
const ULONG MapiSuccess = 0;
const ULONG MapiUserAbort = 1;
const ULONG NotInNoteText = 0xFFFFFFFF;

template <typename Char> struct RecipientRecord
{
    ULONG ulReserved;
    ULONG ulRecipClass;
    Char *lpszName;
    Char *lpszAddress;
    ULONG ulEIDSize;
    void *lpEntryID;
};

template <typename Char> struct FileRecord
{
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    Char *lpszPathName;
    Char *lpszFileName;
    void *lpFileType;
};

template <typename Char> struct MessageRecord
{
    ULONG ulReserved;
    Char *lpszSubject;
    Char *lpszNoteText;
    Char *lpszMessageType;
    Char *lpszDateReceived;
    Char *lpszConversationID;
    ULONG flFlags;
    RecipientRecord<Char> *lpOriginator;
    ULONG nRecipCount;
    RecipientRecord<Char> *lpRecips;
    ULONG nFileCount;
    FileRecord<Char> *lpFiles;
};

// clang-format off
static_assert(sizeof(RecipientRecord<char>) == (sizeof(void *) == 8 ? 40 : 24), "recipient record");
static_assert(sizeof(FileRecord<wchar_t>)   == (sizeof(void *) == 8 ? 40 : 24), "file record");
static_assert(sizeof(MessageRecord<char>)   == (sizeof(void *) == 8 ? 96 : 48), "message record");
// clang-format on

using LogonCall = ULONG(WINAPI *)(
    ULONG_PTR uiParam, char *profileName, char *password, ULONG flags, ULONG reserved, ULONG_PTR *session);
template <typename Char>
using SendMailCall = ULONG(WINAPI *)(
    ULONG_PTR session, ULONG_PTR uiParam, MessageRecord<Char> *message, ULONG flags, ULONG reserved);

template <typename Call> Call entryPoint(HMODULE library, const char *name)
{
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

std::wstring wideText(const std::u16string &text)
{
    return std::wstring(text.begin(), text.end());
}

// The system's ANSI code page, which mail programs read the ANSI entry point's texts in; characters
// the page lacks become its default character.
std::string ansiText(const std::u16string &text)
{
    if (text.empty())
        return {};
    const wchar_t *units = reinterpret_cast<const wchar_t *>(text.data());
    const int count = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, units, count, &result[0], bytes, nullptr, nullptr);
    return result;
}

// Own zero-terminated copies of every text, released when the send has returned. An empty address
// goes as none.
template <typename Char>
ULONG send(SendMailCall<Char> sendMail, ULONG_PTR session, std::basic_string<Char> recipient,
    std::basic_string<Char> address, std::basic_string<Char> subject, std::basic_string<Char> noteText,
    bool hasAttachment, std::basic_string<Char> attachmentPath)
{
    RecipientRecord<Char> recipientRecord = {};
    recipientRecord.ulReserved = 0;
    recipientRecord.ulRecipClass = MapiTo;
    recipientRecord.lpszName = &recipient[0];
    recipientRecord.lpszAddress = address.empty() ? nullptr : &address[0];
    recipientRecord.ulEIDSize = 0;
    recipientRecord.lpEntryID = nullptr;

    FileRecord<Char> fileRecord = {};
    fileRecord.ulReserved = 0;
    fileRecord.flFlags = 0;
    fileRecord.nPosition = NotInNoteText;
    fileRecord.lpszPathName = &attachmentPath[0];
    fileRecord.lpszFileName = nullptr;
    fileRecord.lpFileType = nullptr;

    MessageRecord<Char> message = {};
    message.ulReserved = 0;
    message.lpszSubject = &subject[0];
    message.lpszNoteText = &noteText[0];
    message.lpszMessageType = nullptr;
    message.lpszDateReceived = nullptr;
    message.lpszConversationID = nullptr;
    message.flFlags = 0;
    message.lpOriginator = nullptr;
    message.nRecipCount = 1;
    message.lpRecips = &recipientRecord;
    message.nFileCount = hasAttachment ? 1 : 0;
    message.lpFiles = hasAttachment ? &fileRecord : nullptr;

    return sendMail(session, 0, &message, MapiLogonUi | MapiDialog, 0);
}

} // namespace

MailOutcome SendMapiMail(const MailMessage &message)
{
    // The system folder's library only, by full path: a MAPI32.DLL planted beside the program (in a
    // Downloads folder, say) is never loaded, and LOAD_WITH_ALTERED_SEARCH_PATH looks for the
    // library's own dependencies in its folder, not the program's, on every Windows the program runs
    // on. A 32-bit process on 64-bit Windows is redirected to the 32-bit system folder. The library
    // stays loaded until the process ends.
    const UINT size = GetSystemDirectoryW(nullptr, 0);
    if (size == 0)
        return MailOutcome::Failed;
    std::wstring path(size, L'\0');
    const UINT length = GetSystemDirectoryW(&path[0], size);
    if (length == 0 || length >= size)
        return MailOutcome::Failed;
    path.resize(length);
    path += L"\\MAPI32.DLL";
    const HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr)
        return MailOutcome::Failed;

    // The wide entry point carries every character; the ANSI one only what the code page holds.
    const auto sendWide = entryPoint<SendMailCall<wchar_t>>(library, "MAPISendMailW");
    const auto sendAnsi = sendWide ? nullptr : entryPoint<SendMailCall<char>>(library, "MAPISendMail");
    const auto logon = entryPoint<LogonCall>(library, "MAPILogon");
    if ((sendWide == nullptr && sendAnsi == nullptr) || logon == nullptr)
        return MailOutcome::Failed;

    // A failed log-on leaves the session 0; the send then logs on by itself (MAPI_LOGON_UI).
    std::string profileName;
    ULONG_PTR session = 0;
    logon(0, &profileName[0], nullptr, MapiNewSession, 0, &session);

    // The mail program gets each line without its trailing blanks, which a flowed plain-text mail
    // would read as a soft break.
    const std::u16string noteText = MailBodyText(message.noteText);
    // The recipient as an address too, with its type: a name alone must be resolved against the
    // mail program's address book, and Wine's provider drops a recipient without an address.
    const std::u16string address
        = message.recipient.empty() ? std::u16string() : u"SMTP:" + message.recipient;
    const ULONG status = sendWide
        ? send(sendWide, session, wideText(message.recipient), wideText(address), wideText(message.subject),
            wideText(noteText), message.hasAttachment, wideText(message.attachmentPath))
        : send(sendAnsi, session, ansiText(message.recipient), ansiText(address), ansiText(message.subject),
            ansiText(noteText), message.hasAttachment, ansiText(message.attachmentPath));
    if (status == MapiSuccess)
        return MailOutcome::Sent;
    // The user's own choice in the mail program; anything else means the message did not get there.
    return status == MapiUserAbort ? MailOutcome::Cancelled : MailOutcome::Failed;
}

} // namespace platform
