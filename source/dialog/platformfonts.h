// The fonts that differ between the platforms: which fixed-pitch families the letter asks for, and
// the dialog's own font made drawable where the toolkit cannot resolve the platform's name for it.
// One implementation file per platform.
#pragma once

#include <QStringList>

namespace PlatformFonts {

// The letter's families, the first choice first: true outline faces of a fixed pitch.
QStringList LetterFamilies();

// Where the toolkit's font list lacks the family of the dialog font or the message-box font (Wine:
// "MS Shell Dlg 2" names Tahoma, and a prefix without Wine's own fonts has no Tahoma), the toolkit
// is told the face the platform itself draws for it; without that it takes the first family it
// knows, a serif face. Changes nothing where the family resolves.
void ResolveDialogFonts();

} // namespace PlatformFonts
