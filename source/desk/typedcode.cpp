#include "desk/typedcode.h"

#include <QByteArray>

namespace {

// The text code's alphabet: no I, L, O or U.
const char CodeAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int LongCodeLength = 16;
constexpr int ShortCodeDigits = 8;

bool isDash(QChar c)
{
    return c == QLatin1Char('-') || c.category() == QChar::Punctuation_Dash;
}

} // namespace

bool TypedCode::Parse(const QString &text, TypedCode &code)
{
    QString cleaned;
    for (const QChar c : text) {
        if (c.isSpace() || isDash(c))
            continue;
        if (c.unicode() > 0x7F)
            return false;
        const char letter = char(c.toUpper().unicode());
        cleaned += QLatin1Char(letter == 'O' ? '0' : letter == 'I' || letter == 'L' ? '1' : letter);
    }
    if (cleaned.isEmpty())
        return false;

    bool hex = cleaned.size() <= ShortCodeDigits;
    quint32 value = 0;
    for (const QChar c : cleaned) {
        const int digit = QByteArrayLiteral("0123456789ABCDEF").indexOf(char(c.unicode()));
        hex = hex && digit >= 0;
        value = value * 16 + quint32(qMax(digit, 0));
    }
    if (hex) {
        code.given = text;
        code.kind = Kind::Short;
        code.numeric = value;
        code.code = QString::number(value, 16).toUpper();
        return true;
    }
    if (cleaned.size() != LongCodeLength)
        return false;
    for (const QChar c : cleaned)
        if (QByteArray::fromRawData(CodeAlphabet, sizeof(CodeAlphabet) - 1).indexOf(char(c.unicode())) < 0)
            return false;
    code.given = text;
    code.kind = Kind::Long;
    code.numeric = 0;
    code.code = cleaned;
    return true;
}

QString TypedCode::kindWord() const
{
    return kind == Kind::Long ? QStringLiteral("long") : QStringLiteral("short");
}
