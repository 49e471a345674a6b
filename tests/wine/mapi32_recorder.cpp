// Recording stand-in for the Simple MAPI library: writes every field it receives, one "name=value"
// line each, to the file named by KYRTESSRA_MAPI_RECORD, and returns the status given in
// KYRTESSRA_MAPI_STATUS (0 when unset). Texts are written as hexadecimal bytes so that the tests
// see exactly what arrived; pointers that carry no text are written as "null" or "set".
#include <windows.h>

#include <mapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const LHANDLE SessionHandle = 0x5E55;

std::string environment(const char *name)
{
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value)
        return {};
    return std::string(value, length);
}

class Record
{
public:
    Record()
    {
        const std::string path = environment("KYRTESSRA_MAPI_RECORD");
        if (!path.empty())
            m_file = std::fopen(path.c_str(), "ab");
    }
    ~Record()
    {
        if (m_file)
            std::fclose(m_file);
    }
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
            for (const unsigned char *p = reinterpret_cast<const unsigned char *>(value); *p; ++p)
                std::fprintf(m_file, "%02x", *p);
        }
        std::fputc('\n', m_file);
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
    return value.empty() ? 0 : static_cast<ULONG>(std::strtoul(value.c_str(), nullptr, 10));
}

} // namespace

extern "C" {

ULONG WINAPI MAPILogon(
    ULONG_PTR uiParam, LPSTR profileName, LPSTR password, FLAGS flags, ULONG reserved, LPLHANDLE session)
{
    Record record;
    record.number("logon.uiParam", uiParam);
    record.text("logon.profileName", profileName);
    record.text("logon.password", password);
    record.number("logon.flags", flags);
    record.number("logon.reserved", reserved);
    record.pointer("logon.session", session);
    if (session)
        *session = SessionHandle;
    return SUCCESS_SUCCESS;
}

ULONG WINAPI MAPISendMail(
    LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags, ULONG reserved)
{
    Record record;
    record.number("send.session", session);
    record.number("send.uiParam", uiParam);
    record.number("send.flags", flags);
    record.number("send.reserved", reserved);
    record.pointer("send.message", message);
    if (message) {
        record.number("message.ulReserved", message->ulReserved);
        record.text("message.lpszSubject", message->lpszSubject);
        record.text("message.lpszNoteText", message->lpszNoteText);
        record.text("message.lpszMessageType", message->lpszMessageType);
        record.text("message.lpszDateReceived", message->lpszDateReceived);
        record.text("message.lpszConversationID", message->lpszConversationID);
        record.number("message.flFlags", message->flFlags);
        record.pointer("message.lpOriginator", message->lpOriginator);
        record.number("message.nRecipCount", message->nRecipCount);
        record.pointer("message.lpRecips", message->lpRecips);
        for (ULONG i = 0; message->lpRecips && i < message->nRecipCount; ++i) {
            const MapiRecipDesc &recipient = message->lpRecips[i];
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
            const MapiFileDesc &file = message->lpFiles[i];
            const std::string prefix = "file" + std::to_string(i) + ".";
            record.number((prefix + "ulReserved").c_str(), file.ulReserved);
            record.number((prefix + "flFlags").c_str(), file.flFlags);
            record.number((prefix + "nPosition").c_str(), file.nPosition);
            record.text((prefix + "lpszPathName").c_str(), file.lpszPathName);
            record.text((prefix + "lpszFileName").c_str(), file.lpszFileName);
            record.pointer((prefix + "lpFileType").c_str(), file.lpFileType);
        }
    }
    return status();
}

} // extern "C"
