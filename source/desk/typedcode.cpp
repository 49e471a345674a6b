#include "desk/typedcode.h"

#include <QByteArray>

namespace {

// The text code's alphabet: no I, L, O or U. The component writes its codes from it, 16 characters
// long, and the numeric code in at most 8 hexadecimal digits.
const QByteArray CodeAlphabet = QByteArrayLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ");
const QByteArray HexDigits = QByteArrayLiteral("0123456789ABCDEF");
constexpr int LongCodeLength = 16;
constexpr int ShortCodeDigits = 8;

bool isDash(QChar c)
{
    return c == QLatin1Char('-') || c.category() == QChar::Punctuation_Dash;
}

// The text as the code's characters: without blanks and dashes, upper case, O read as 0 and I and L
// as 1. False, with the first character no code holds in stray, when there is one.
bool cleaned(const QString &text, QString &result, QString &stray)
{
    result.clear();
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || isDash(c))
            continue;
        const char letter = c.unicode() <= 0x7F ? char(c.toUpper().unicode()) : '\0';
        const char read = letter == 'O' ? '0' : letter == 'I' || letter == 'L' ? '1' : letter;
        if (!CodeAlphabet.contains(read) || read == '\0') {
            stray = c.isHighSurrogate() && i + 1 < text.size() ? text.mid(i, 2) : QString(c);
            return false;
        }
        result += QLatin1Char(read);
    }
    return true;
}

bool isHex(const QString &cleanedText)
{
    for (const QChar c : cleanedText)
        if (!HexDigits.contains(char(c.unicode())))
            return false;
    return true;
}

void setShort(const QString &text, const QString &cleanedText, TypedCode &code)
{
    const quint32 value = cleanedText.toUInt(nullptr, 16);
    code.given = text;
    code.kind = TypedCode::Kind::Short;
    code.numeric = value;
    code.code = QString::number(value, 16).toUpper();
}

void setLong(const QString &text, const QString &cleanedText, TypedCode &code)
{
    code.given = text;
    code.kind = TypedCode::Kind::Long;
    code.numeric = 0;
    code.code = cleanedText;
}

} // namespace

bool TypedCode::Parse(const QString &text, TypedCode &code)
{
    QString characters;
    QString stray;
    if (!cleaned(text, characters, stray) || characters.isEmpty())
        return false;
    if (characters.size() <= ShortCodeDigits && isHex(characters)) {
        setShort(text, characters, code);
        return true;
    }
    if (characters.size() != LongCodeLength)
        return false;
    setLong(text, characters, code);
    return true;
}

bool TypedCode::Read(const QString &text, Kind kind, TypedCode &code, QString &reason)
{
    const QString form = kind == Kind::Short ? QStringLiteral("a short code is 1 to 8 hexadecimal digits")
                                             : QStringLiteral("a long code is 16 letters and digits");
    QString characters;
    QString stray;
    if (!cleaned(text, characters, stray)) {
        reason = QStringLiteral("\"%1\" is no character of a locking code; %2").arg(stray, form);
        return false;
    }
    const int length = characters.size();
    if (kind == Kind::Short) {
        for (const QChar c : characters) {
            if (!HexDigits.contains(char(c.unicode()))) {
                reason = QStringLiteral("\"%1\" is no hexadecimal digit; %2").arg(c).arg(form);
                return false;
            }
        }
    }
    const bool lengthFits
        = kind == Kind::Short ? length >= 1 && length <= ShortCodeDigits : length == LongCodeLength;
    if (!lengthFits) {
        reason = length == 0 ? QStringLiteral("it holds no character of a code; %1").arg(form)
                             : QStringLiteral("it has %1 characters; %2").arg(length).arg(form);
        return false;
    }
    if (kind == Kind::Short)
        setShort(text, characters, code);
    else
        setLong(text, characters, code);
    return true;
}

QString TypedCode::kindWord() const
{
    return kindWord(kind);
}

QString TypedCode::kindWord(Kind kind)
{
    return kind == Kind::Long ? QStringLiteral("long") : QStringLiteral("short");
}
