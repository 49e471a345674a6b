// Stand-in for the program the shell starts for a mailto: URL: appends the words of its command line
// after its own name, one "argN=" line each in UTF-8, and a closing "end" line, to the file named by
// KYRTESSRA_URL_RECORD. The mail tests register it for the mailto scheme in the Wine prefix.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
    result.resize(static_cast<size_t>(size - 1));
    return result;
}

} // namespace

int main()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"KYRTESSRA_URL_RECORD", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 2;
    int count = 0;
    LPWSTR *words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words)
        return 2;
    FILE *file = _wfopen(path, L"ab");
    if (!file)
        return 2;
    for (int i = 1; i < count; ++i)
        std::fprintf(file, "arg%d=%s\n", i, utf8(words[i]).c_str());
    std::fputs("end\n", file);
    std::fclose(file);
    LocalFree(words);
    return 0;
}
