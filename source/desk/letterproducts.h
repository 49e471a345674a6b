// The product lines of a letter read back, in one buffer: a letter of 16 MiB may list eight million
// products of a character each, and a string for each line would take many times the letter.
#pragma once

#include "core/productslist.h"
#include "desk/indexiterator.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

class LetterProducts
{
public:
    using const_iterator = IndexIterator<LetterProducts>;

    int size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }

    // "name version" as the letter lists it, Simplified (LetterReader::Simplified).
    QStringView line(int index) const;
    // The line split where its version seems to begin (LetterReader::SplitProductLine).
    InstalledProduct at(int index) const;
    // The line's name as at() gives it, without a copy.
    QStringView name(int index) const;
    QStringList lines() const;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Room for lines of characters in all, so that a long list is not moved while it grows.
    void reserve(int lines, int characters);
    // line must be Simplified.
    void append(QStringView line);
    // Gives back what reserve() took and the lines did not need.
    void squeeze();

    // A Simplified product line split into name and version (LetterReader::SplitProductLine).
    static InstalledProduct Split(QStringView line);
    // How much of a Simplified product line Split takes for the name.
    static int NameSize(QStringView line);

    // FNV-1a over UTF-16 code units, one at a time, so that a text's every beginning is hashed on
    // the way to its end: Hash(text) is HashStep over its units from HashStart.
    static constexpr quint64 HashStart = 14695981039346656037ull;
    static quint64 HashStep(quint64 hash, QChar c) { return (hash ^ c.unicode()) * 1099511628211ull; }
    static quint64 Hash(QStringView text, quint64 hash = HashStart);

private:
    // Where Split begins the version, or -1 for a line that is all name.
    static int VersionAt(QStringView line);

    QString m_text; // the lines one after the other, nothing between them
    QVector<int> m_ends; // where each line ends in m_text
};
