#include "core/localecodec.h"

#include "platform/platform.h"

#include <QTextCodec>

void LocaleCodec::Install()
{
    const std::string codeset = platform::AdoptUserLocale();
    if (codeset.empty())
        return;
    QTextCodec *codec = QTextCodec::codecForName(codeset.c_str());
    if (!codec)
        return;
    QTextCodec::setCodecForLocale(codec);
    // Names in the same code page as the toolkit's, or a name chosen in the dialog and one typed on
    // the command line would be different files.
    platform::NameFilesInLocaleCodePage(true);
}
