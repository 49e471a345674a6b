// What changed on this machine since an earlier letter: item by item whether the code is the same,
// and where it is not, which identifier of this machine still gives the letter's code; then the host
// name, the system lines and the products. The support desk reads it through kyrtessra-report
// --compare.
#pragma once

#include "core/productslist.h"
#include "core/reportfacts.h"
#include "desk/candidatecodes.h"
#include "desk/indexiterator.h"
#include "desk/letterproducts.h"
#include "desk/letterreader.h"

#include <QString>
#include <QVector>

struct LetterComparison
{
    enum class Status
    {
        NotInLetter, // the letter does not show this item
        Same,
        Changed,
        NotACode // the letter's text in a code's place is no code of its kind: not compared
    };

    struct Item
    {
        QString item; // "hardwareKey", "diskId" or "macAddress"
        QString selector; // "80", "4" or "10"
        Status status = Status::NotInLetter;
        // The letter's codes as it shows them; empty where it shows none (or "N/A").
        QString letterLongCode;
        QString letterShortCode;
        QString letterCode; // a single-code letter's one code, of a kind it does not say
        QString letterNote; // what the sender wrote after the code
        QString problem; // NotACode: which text is no code, and why
        QString todayLongCode;
        QString todayShortCode;
        // Changed only: the letter's code as a locking code, and the identifiers of this machine that
        // give it (indexes into the candidates). oldCodeUsable is false when the letter holds no code
        // there (a "No hardware key" or error text).
        bool oldCodeUsable = false;
        TypedCode oldCode;
        QVector<int> givenBy;
    };

    // One line of the full letter, then and now.
    struct Line
    {
        QString letter;
        QString today;
        bool same() const { return letter == today; }
    };

    struct ProductChange
    {
        QString name;
        QString letterVersion; // empty for an added product
        QString todayVersion; // empty for a removed one
    };

    // A letter of the same text that was not compared in full.
    struct OtherLetter
    {
        int line = 0;
        LetterReader::Form form = LetterReader::Form::Full;
        QString hostName; // Form::Full only
        int shown = 0; // items the letter shows
        int changed = 0;
        int notACode = 0;
    };

    LetterReader::Form form = LetterReader::Form::Full;
    int letterLine = 0; // where the letter opens in its text
    // Where the text holds several letters: the others, in the text's order, and the openings that
    // could not be read ("line N: …").
    QVector<OtherLetter> otherLetters;
    QStringList refusedLetters;
    QVector<Item> items; // hardware key, disk ID, MAC address: the letter's order
    CandidateCodes candidates;

    // Form::Full only.
    Line hostName;
    Line osName;
    Line osVersion; // both without an added build number
    Line architecture;
    Line applicationVersion;
    // The letter's products that no product of today took, in the letter's order, each with its
    // name and letterVersion. Kept as indexes into the letter's lines: a letter may list millions.
    class Removed
    {
    public:
        using const_iterator = IndexIterator<Removed>;
        Removed() = default;
        // lines: indexes into letter.
        Removed(const LetterProducts &letter, QVector<int> lines)
            : m_letter(letter)
            , m_lines(std::move(lines))
        { }
        int size() const { return m_lines.size(); }
        bool isEmpty() const { return m_lines.isEmpty(); }
        ProductChange at(int index) const;
        const_iterator begin() const { return const_iterator(this, 0); }
        const_iterator end() const { return const_iterator(this, size()); }

    private:
        LetterProducts m_letter;
        QVector<int> m_lines;
    };

    QVector<ProductChange> added; // in today's order
    Removed removed;
    QVector<ProductChange> otherVersion; // in today's order
    bool letterProductsError = false;
    bool todayProductsError = false;

    // today: ReportFacts gathered with Scope::Machine.
    static LetterComparison Compare(
        const LetterReader::Letter &letter, const ReportFacts &today, const CandidateCodes &candidates);

    // Each letter of the reading compared, and the one whose codes are most this machine's in full:
    // the fewest changed, then the fewest that are no code, then the most the same, then the first.
    static LetterComparison CompareBest(
        const LetterReader::Reading &reading, const ReportFacts &today, const CandidateCodes &candidates);

    // Whether every code that the letter shows is the same today.
    bool codesSame() const;
    int changedCount() const;
    int notACodeCount() const;
    int shownCount() const;

    static QString formWord(LetterReader::Form form);
    static QString statusWord(Status status);
};
