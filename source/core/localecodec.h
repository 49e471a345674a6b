// The code page the programs write 8-bit text in, file names included, taken from the user's locale
// once at start. Qt built with ICU answers UTF-8 for every locale on its own, so a letter saved or
// printed under an ISO-8859-1 locale would be UTF-8 in a file the system takes for Latin-1.
#pragma once

class LocaleCodec
{
public:
    // Makes the locale's codeset (nl_langinfo(CODESET)) Qt's codec for the locale and the rule for
    // file names' bytes. UTF-8, the C and POSIX locales, a codeset Qt does not know and Windows
    // (where Qt's codec is the ANSI code page already) keep what Qt chose. Call first in main, before
    // the arguments are read.
    static void Install();

private:
    LocaleCodec() = delete;
};
