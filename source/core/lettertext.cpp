#include "core/lettertext.h"

namespace LetterText {

bool BecomesBlank(char32_t c)
{
    if (c == U'\n')
        return false;
    // The embeddings, overrides and isolates reorder what follows them on screen; the marks U+200E
    // and U+200F only set a direction, and right-to-left product names need them.
    const bool bidiControl = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0xFDD0
        || c == 0xFDD1 || bidiControl;
}

QString Normalise(const QString &text, LineFeeds lineFeeds)
{
    QString result = text;
    const int size = result.size();
    const QChar *units = text.constData();
    // Copied at the first change only: millions of product texts may need none.
    QChar *changed = nullptr;
    const auto change = [&](int i, QChar value) {
        if (!changed)
            changed = result.data();
        changed[i] = value;
    };
    for (int i = 0; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < size && QChar::isLowSurrogate(units[i + 1].unicode()))
                ++i; // a whole pair: no character above U+FFFF is changed
            else
                change(i, QChar(QChar::ReplacementCharacter));
        } else if (QChar::isLowSurrogate(unit)) {
            change(i, QChar(QChar::ReplacementCharacter));
        } else if (BecomesBlank(unit) || (unit == u'\n' && lineFeeds == LineFeeds::Blanked)) {
            change(i, QLatin1Char(' '));
        }
    }
    return result;
}

} // namespace LetterText
