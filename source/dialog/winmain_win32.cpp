// Windows GUI entry point: hands the process command line, split into words, to the main routine.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

int main(int argc, char *argv[]);

namespace {

// The main routine takes 8-bit words; Windows gives UTF-16 ones.
std::string toUtf8(const wchar_t *word)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, word, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, word, -1, &text[0], size, nullptr, nullptr);
    text.resize(static_cast<size_t>(size - 1));
    return text;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int count = 0;
    LPWSTR *words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words)
        count = 0;

    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        texts.push_back(toUtf8(words[i]));
    std::vector<char *> vector;
    for (std::string &text : texts)
        vector.push_back(&text[0]);
    vector.push_back(nullptr);

    const int exitCode = main(count, vector.data());
    if (words)
        LocalFree(words);
    return exitCode;
}
