// Two letters of one customer set side by side, without this machine: which codes are the same in
// the newer letter, and for two full letters the host name, the system lines and the products.
// kyrtessra-report --compare OLD --with NEW shows it.
#pragma once

#include "desk/indexiterator.h"
#include "desk/letterproducts.h"
#include "desk/letterreader.h"

#include <QString>
#include <QVector>

struct LetterPair
{
    enum class Status
    {
        NotInLetters, // neither letter shows this item
        NotInOld,
        NotInNew,
        Same,
        Changed,
        NotACode // a letter's text in a code's place is no code of its kind: not compared
    };

    struct Item
    {
        QString item; // "hardwareKey", "diskId" or "macAddress"
        QString selector; // "80", "4" or "10", as the letters' rows have it
        Status status = Status::NotInLetters;
        LetterReader::Item older;
        LetterReader::Item newer;
        QString problem; // NotACode: which text is no code, and why
    };

    struct Line
    {
        QString older;
        QString newer;
        bool same() const { return older == newer; }
    };

    struct ProductChange
    {
        QString name;
        QString oldVersion; // empty for an added product
        QString newVersion; // empty for a removed one
    };

    // Products added, removed or at another version, kept as indexes into the letters' lines: each
    // letter may list millions.
    class Changes
    {
    public:
        using const_iterator = IndexIterator<Changes>;
        enum class Kind
        {
            Added,
            Removed,
            OtherVersion
        };
        Changes() = default;
        Changes(Kind kind, const LetterProducts &older, const LetterProducts &newer)
            : m_kind(kind)
            , m_older(older)
            , m_newer(newer)
        { }
        // Lines of the old and the new letter; the one a kind has none of is not kept.
        void append(int oldLine, int newLine);
        int size() const { return int(m_kind == Kind::Added ? m_newLines.size() : m_oldLines.size()); }
        bool isEmpty() const { return size() == 0; }
        ProductChange at(int index) const;
        const_iterator begin() const { return const_iterator(this, 0); }
        const_iterator end() const { return const_iterator(this, size()); }

    private:
        Kind m_kind = Kind::Added;
        LetterProducts m_older;
        LetterProducts m_newer;
        QVector<int> m_oldLines;
        QVector<int> m_newLines;
    };

    LetterReader::Form oldForm = LetterReader::Form::Full;
    LetterReader::Form newForm = LetterReader::Form::Full;
    QVector<Item> items; // hardware key, disk ID, MAC address

    // Both letters full only.
    bool bothFull = false;
    Line hostName;
    Line osName;
    Line osVersion; // without an added build number
    Line architecture;
    Line applicationVersion;
    Changes added; // in the new letter's order
    Changes removed; // in the old letter's order
    Changes otherVersion; // in the old letter's order
    bool oldProductsError = false;
    bool newProductsError = false;

    static LetterPair Compare(const LetterReader::Letter &older, const LetterReader::Letter &newer);

    // Whether every code that both letters show is the same, each read as a code.
    bool codesSame() const;
    int changedCount() const;
    int notACodeCount() const;
    int comparedCount() const; // the items both letters show

    static QString statusWord(Status status);
};
