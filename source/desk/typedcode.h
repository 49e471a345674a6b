// A locking code as a person passes it on: read from a letter, a mail or a telephone call. Case,
// blanks and dashes do not count, and the letters the code alphabet leaves out are read as the
// digits they are mistaken for (O as 0, I and L as 1). The one reading of a code for --match and
// --compare.
#pragma once

#include <QString>

struct TypedCode
{
    enum class Kind
    {
        Short, // the numeric code: 1 to 8 hex digits
        Long // the text code: 16 characters of the code alphabet
    };

    QString given; // as it was given
    QString code; // as the letter writes it: upper case, a short code without leading zeros
    Kind kind = Kind::Short;
    quint32 numeric = 0; // Short only

    // False when text is no locking code of either kind.
    static bool Parse(const QString &text, TypedCode &code);

    // text as a code of the one kind its place says (a letter's long or short column); false with
    // the reason when its characters or its length are not that kind's, which the identification
    // component's codes always are.
    static bool Read(const QString &text, Kind kind, TypedCode &code, QString &reason);

    // "short" or "long".
    QString kindWord() const;
    static QString kindWord(Kind kind);
};
