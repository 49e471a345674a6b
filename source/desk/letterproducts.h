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

private:
    QString m_text; // the lines one after the other, nothing between them
    QVector<int> m_ends; // where each line ends in m_text
};
