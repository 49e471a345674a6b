// The one rule for every text that enters the letter, wherever it comes from (the identification
// component, the probes, the products file): what the dialog's text box, a saved file and a terminal
// show must be the same characters.
#pragma once

#include <QString>

namespace LetterText {

// Whether a value may keep its line feeds: a product stands on one line of its own.
enum class LineFeeds
{
    Kept,
    Blanked
};

// text with every C0 control but the line feed (tab and a lone CR included), DEL, every C1 control
// (U+0085 included), the line and paragraph separators U+2028 and U+2029, the noncharacters U+FDD0
// and U+FDD1 (which the text box takes for frame marks), the no-break space U+00A0 and the
// bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069) each made a
// blank, and every lone surrogate made U+FFFD. The text box turns the separators and the frame
// marks into line breaks and the no-break space into a blank; a terminal acts on controls; the
// bidirectional controls make a line show in another order than it is read. The marks U+200E and
// U+200F stay. With LineFeeds::Blanked, line feeds become blanks too.
QString Normalise(const QString &text, LineFeeds lineFeeds = LineFeeds::Kept);

// Whether Normalise makes the code point a blank (line feeds kept).
bool BecomesBlank(char32_t codePoint);

} // namespace LetterText
