// Recording stand-in for the Simple MAPI library: writes every field it receives, one "name=value"
// line each, to the file named by KYRTESSRA_MAPI_RECORD, and returns the status given in
// KYRTESSRA_MAPI_STATUS (0 when unset). Texts are written as hexadecimal bytes ("hex:") or, from the
// wide entry point, hexadecimal UTF-16 units ("utf16:") so that the tests see exactly what arrived;
// pointers that carry no text are written as "null" or "set". Each call first names the entry point
// and the file this library was loaded from. Built with KYRTESSRA_RECORDER_ANSI_ONLY, it lacks the
// wide entry point, as libraries before Windows 8 do.
#include <windows.h>

#include <mapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// MAPILogon hands this value out, so a later "send.session=24149" line shows that the caller
// passed its session on.
const LHANDLE SessionHandle = 0x5E55;

std::string environment(const char *name)
{
    char value[1024];
    // On success the length excludes the terminating null; when the buffer is too small it is the
    // size needed. Values over 1023 bytes therefore come back empty, just as unset ones do.
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value)
        return {};
    return std::string(value, length);
}

// Holds the record file open for the length of one call. Without a file name, or when opening
// fails, m_file stays null and each writer does nothing, so the entry points still answer
// normally.
class Record
{
public:
    Record()
    {
        const std::string path = environment("KYRTESSRA_MAPI_RECORD");
        // Appending keeps the lines of earlier calls, so a logon and the send after it end up in
        // one file. Binary mode keeps line ends as a single "\n".
        if (!path.empty())
            m_file = std::fopen(path.c_str(), "ab");
    }
    ~Record()
    {
        if (m_file)
            std::fclose(m_file);
    }
    // A copy would share m_file and close it a second time.
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    void number(const char *name, unsigned long long value)
    {
        if (m_file)
            std::fprintf(m_file, "%s=%llu\n", name, value);
    }
    void text(const char *name, const char *value)
    {
        if (!m_file)
            return;
        std::fprintf(m_file, "%s=", name);
        if (value == nullptr) {
            std::fputs("null", m_file);
        } else {
            std::fputs("hex:", m_file);
            // Going through unsigned char keeps bytes from 0x80 up at two digits; a signed 0xe4
            // would print as ffffffe4. An empty text leaves just "hex:", distinct from "null".
            for (const unsigned char *p = reinterpret_cast<const unsigned char *>(value); *p; ++p)
                std::fprintf(m_file, "%02x", *p);
        }
        std::fputc('\n', m_file);
    }
    void text(const char *name, const wchar_t *value)
    {
        if (!m_file)
            return;
        std::fprintf(m_file, "%s=", name);
        if (value == nullptr) {
            std::fputs("null", m_file);
        } else {
            std::fputs("utf16:", m_file);
            // Each UTF-16 unit takes four digits, and surrogates stay separate: U+1F600 is written
            // as d83dde00.
            for (const wchar_t *p = value; *p; ++p)
                std::fprintf(m_file, "%04x", static_cast<unsigned>(*p));
        }
        std::fputc('\n', m_file);
    }
    // The value is written unencoded, so it must not contain line breaks. Texts from the caller go
    // through text instead.
    void plain(const char *name, const char *value)
    {
        if (m_file)
            std::fprintf(m_file, "%s=%s\n", name, value);
    }
    void pointer(const char *name, const void *value)
    {
        if (m_file)
            std::fprintf(m_file, "%s=%s\n", name, value ? "set" : "null");
    }

private:
    FILE *m_file = nullptr;
};

ULONG status()
{
    const std::string value = environment("KYRTESSRA_MAPI_STATUS");
    // Parsing is decimal and stops at the first other character; a value without leading digits
    // gives 0, the same as unset.
    return value.empty() ? 0 : static_cast<ULONG>(std::strtoul(value.c_str(), nullptr, 10));
}

// The file this library was loaded from.
std::string modulePath()
{
    HMODULE module = nullptr;
    // With the from-address flag the name argument is an address: that of a function in this
    // library, which identifies the module whatever its file is called. The reference count is
    // left alone, so nothing has to be released.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<const char *>(&environment), &module);
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    // A path that was cut off returns the full buffer size, so only a shorter length counts as a
    // complete path.
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string("unknown");
}

// The wide entry point's records: the ANSI layout with UTF-16 texts.
struct RecipientW
{
    // The caller's memory is read through this layout, so the order and types of the fields must
    // stay as they are. The names must match the ANSI record too, because recordSend uses them for
    // both.
    ULONG ulReserved;
    ULONG ulRecipClass;
    wchar_t *lpszName;
    wchar_t *lpszAddress;
    ULONG ulEIDSize;
    void *lpEntryID;
};

struct FileW
{
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    wchar_t *lpszPathName;
    wchar_t *lpszFileName;
    void *lpFileType;
};

// Each count belongs to the array pointer after it, nRecipCount to lpRecips and nFileCount to
// lpFiles.
struct MessageW
{
    ULONG ulReserved;
    wchar_t *lpszSubject;
    wchar_t *lpszNoteText;
    wchar_t *lpszMessageType;
    wchar_t *lpszDateReceived;
    wchar_t *lpszConversationID;
    FLAGS flFlags;
    RecipientW *lpOriginator;
    ULONG nRecipCount;
    RecipientW *lpRecips;
    ULONG nFileCount;
    FileW *lpFiles;
};

// One recording for both entry points: Recipient, File and Message are the ANSI or the wide records.
template <typename Message>
ULONG recordSend(
    const char *entry, LHANDLE session, ULONG_PTR uiParam, Message *message, FLAGS flags, ULONG reserved)
{
    // The destructor closes the file on return, so the lines are written out before the caller
    // sees the status.
    Record record;
    record.plain("send.entry", entry);
    record.plain("send.module", modulePath().c_str());
    record.number("send.session", session);
    record.number("send.uiParam", uiParam);
    record.number("send.flags", flags);
    record.number("send.reserved", reserved);
    record.pointer("send.message", message);
    if (message) {
        record.number("message.ulReserved", message->ulReserved);
        // The pointer type selects the overload: char texts become "hex:", wchar_t texts "utf16:".
        record.text("message.lpszSubject", message->lpszSubject);
        record.text("message.lpszNoteText", message->lpszNoteText);
        record.text("message.lpszMessageType", message->lpszMessageType);
        record.text("message.lpszDateReceived", message->lpszDateReceived);
        record.text("message.lpszConversationID", message->lpszConversationID);
        record.number("message.flFlags", message->flFlags);
        record.pointer("message.lpOriginator", message->lpOriginator);
        record.number("message.nRecipCount", message->nRecipCount);
        record.pointer("message.lpRecips", message->lpRecips);
        // A null array is skipped even when its count is not zero; the count and "null" are
        // already recorded by then.
        for (ULONG i = 0; message->lpRecips && i < message->nRecipCount; ++i) {
            const auto &recipient = message->lpRecips[i];
            // Entries are numbered from zero, so the first recipient's name is written as
            // "recip0.lpszName".
            const std::string prefix = "recip" + std::to_string(i) + ".";
            record.number((prefix + "ulReserved").c_str(), recipient.ulReserved);
            record.number((prefix + "ulRecipClass").c_str(), recipient.ulRecipClass);
            record.text((prefix + "lpszName").c_str(), recipient.lpszName);
            record.text((prefix + "lpszAddress").c_str(), recipient.lpszAddress);
            record.number((prefix + "ulEIDSize").c_str(), recipient.ulEIDSize);
            record.pointer((prefix + "lpEntryID").c_str(), recipient.lpEntryID);
        }
        record.number("message.nFileCount", message->nFileCount);
        record.pointer("message.lpFiles", message->lpFiles);
        for (ULONG i = 0; message->lpFiles && i < message->nFileCount; ++i) {
            const auto &file = message->lpFiles[i];
            const std::string prefix = "file" + std::to_string(i) + ".";
            record.number((prefix + "ulReserved").c_str(), file.ulReserved);
            record.number((prefix + "flFlags").c_str(), file.flFlags);
            record.number((prefix + "nPosition").c_str(), file.nPosition);
            record.text((prefix + "lpszPathName").c_str(), file.lpszPathName);
            record.text((prefix + "lpszFileName").c_str(), file.lpszFileName);
            record.pointer((prefix + "lpFileType").c_str(), file.lpFileType);
        }
    }
    // The status is read after everything is recorded, so a send told to fail still leaves its
    // full record.
    return status();
}

} // namespace

extern "C" {

// Logging on succeeds whatever KYRTESSRA_MAPI_STATUS says; that status applies to the send calls
// alone.
ULONG WINAPI MAPILogon(
    ULONG_PTR uiParam, LPSTR profileName, LPSTR password, FLAGS flags, ULONG reserved, LPLHANDLE session)
{
    Record record;
    record.plain("logon.module", modulePath().c_str());
    record.number("logon.uiParam", uiParam);
    record.text("logon.profileName", profileName);
    record.text("logon.password", password);
    record.number("logon.flags", flags);
    record.number("logon.reserved", reserved);
    record.pointer("logon.session", session);
    // The handle is stored only if the caller gave a place for it; a null pointer is recorded and
    // the call still succeeds.
    if (session)
        *session = SessionHandle;
    return SUCCESS_SUCCESS;
}

ULONG WINAPI MAPISendMail(
    LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags, ULONG reserved)
{
    return recordSend("MAPISendMail", session, uiParam, message, flags, reserved);
}

#ifndef KYRTESSRA_RECORDER_ANSI_ONLY
// MessageW makes recordSend instantiate with the wide records, so the same line names appear with
// UTF-16 values.
ULONG WINAPI MAPISendMailW(LHANDLE session, ULONG_PTR uiParam, MessageW *message, FLAGS flags, ULONG reserved)
{
    return recordSend("MAPISendMailW", session, uiParam, message, flags, reserved);
}
#endif

} // extern "C"
