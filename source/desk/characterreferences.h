// HTML character references left in a text that a ticket form or a mail program's HTML-to-text step
// did not decode ("I&#39;m", "&lt;YOUR NAME HERE&gt;", "&nbsp;"): read back as the characters they
// stand for, so an escaped letter reads as the letter. Numeric references and the named ones of
// HTML 4 (and "&apos;"), each ended by its semicolon; anything else is left as it stands.
#pragma once

#include <QString>

namespace CharacterReferences {

// text with every reference replaced by its character, in one pass: "&amp;lt;" gives "&lt;". A
// numeric reference to no character (0, a surrogate, beyond U+10FFFF) gives U+FFFD; one in 0x80 to
// 0x9F gives the windows-1252 character there, as browsers read it.
QString Decode(const QString &text);

} // namespace CharacterReferences
