#include "dialog/platformfonts.h"

#include <QFontDatabase>

QStringList PlatformFonts::LetterFamilies()
{
    // The desktop's monospace family (its size is the desktop's, 9 points or so: the letter has its
    // own). Courier would be Nimbus Mono PS, thin and pale.
    return {QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
}

void PlatformFonts::ResolveDialogFonts() { }
