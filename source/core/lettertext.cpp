#include "lettertext.h"

namespace LetterText {

bool BecomesBlank(char32_t c)
{
    if (c == U'\n')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0xFDD0
        || c == 0xFDD1;
}

QString Normalise(const QString &text, LineFeeds lineFeeds)
{
    QString result = text;
    const int size = result.size();
    QChar *c = result.data();
    for (int i = 0; i < size; ++i) {
        const char16_t unit = c[i].unicode();
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < size && QChar::isLowSurrogate(c[i + 1].unicode()))
                ++i; // a whole pair: no character above U+FFFF is changed
            else
                c[i] = QChar(QChar::ReplacementCharacter);
        } else if (QChar::isLowSurrogate(unit)) {
            c[i] = QChar(QChar::ReplacementCharacter);
        } else if (BecomesBlank(unit) || (unit == u'\n' && lineFeeds == LineFeeds::Blanked)) {
            c[i] = QLatin1Char(' ');
        }
    }
    return result;
}

} // namespace LetterText
