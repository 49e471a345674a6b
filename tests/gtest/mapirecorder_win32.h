// For the Simple MAPI tests: installs a recording MAPI32.DLL (tests/wine/) into the system folder
// for the test program's run, and reads back what it recorded. Run under Wine with
// WINEDLLOVERRIDES=mapi32=n,b, so that Wine loads the recorder, never its own mapi32.
#pragma once

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace mapitest {

inline std::wstring programFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program(path, length);
    return program.substr(0, program.find_last_of(L'\\'));
}

inline std::wstring systemFolder()
{
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return std::wstring(path, length);
}

inline std::string lowerFolderOf(const std::string &path)
{
    std::string folder = path.substr(0, path.find_last_of('\\'));
    std::transform(
        folder.begin(), folder.end(), folder.begin(), [](unsigned char c) { return std::tolower(c); });
    return folder;
}

inline std::string lower(const std::wstring &text)
{
    std::string result;
    for (wchar_t c : text)
        result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Whether the recorder that wrote a record was the system folder's one: the 32-bit system folder for
// a 32-bit program on 64-bit Windows, where the system folder is redirected there.
inline bool inSystemFolder(const std::string &modulePath)
{
    const std::string folder = lowerFolderOf(modulePath);
    if (folder == lower(systemFolder()))
        return true;
    wchar_t wow[MAX_PATH] = {};
    const UINT length = GetSystemWow64DirectoryW(wow, MAX_PATH);
    return length > 0 && folder == lower(std::wstring(wow, length));
}

inline bool exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Puts the recorder at source into the system folder while the program runs, and puts back whatever
// lay there before (Wine's placeholder) when it ends. A 32-bit program's copy lands in the 32-bit
// system folder (syswow64) by the same redirection that its loading goes through.
class InstalledRecorder : public testing::Environment
{
public:
    explicit InstalledRecorder(std::wstring source)
        : m_source(std::move(source))
    { }

    void SetUp() override
    {
        ASSERT_TRUE(exists(m_source)) << "the recording MAPI32.DLL was not built";
        m_target = systemFolder() + L"\\MAPI32.DLL";
        m_saved = m_target + L".kyrtessra-saved";
        m_hadOriginal = MoveFileExW(m_target.c_str(), m_saved.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
        ASSERT_TRUE(CopyFileW(m_source.c_str(), m_target.c_str(), FALSE))
            << "cannot install the recorder in the system folder, error " << GetLastError();
    }

    void TearDown() override
    {
        // A loaded library can be moved aside though not deleted; the folder then holds what it held.
        const std::wstring used = m_target + L".kyrtessra-used";
        EXPECT_TRUE(MoveFileExW(m_target.c_str(), used.c_str(), MOVEFILE_REPLACE_EXISTING));
        DeleteFileW(used.c_str());
        if (m_hadOriginal) {
            EXPECT_TRUE(MoveFileExW(m_saved.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING));
        }
    }

private:
    std::wstring m_source;
    std::wstring m_target;
    std::wstring m_saved;
    bool m_hadOriginal = false;
};

// "hex:" and the bytes, as the recorder writes 8-bit texts.
inline std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string result = "hex:";
    for (unsigned char c : bytes) {
        result += digits[c >> 4];
        result += digits[c & 15];
    }
    return result;
}

// "utf16:" and four hexadecimal digits per unit, as the recorder writes wide texts.
inline std::string utf16(const std::u16string &text)
{
    std::string result = "utf16:";
    char unit[8];
    for (char16_t c : text) {
        std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(c));
        result += unit;
    }
    return result;
}

// Every call gets a fresh record file in the temporary folder and the status the recorder answers.
class RecordedDelivery : public testing::Test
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

    std::string m_recordPath;
};

} // namespace mapitest
