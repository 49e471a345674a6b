// The lines of a letter's products grouped by a text of each, its whole line or its name, so that the
// first line of a text not taken yet is found in constant time: how two letters' product lists are
// paired. A flat open-addressed table, a slot per text and a link per line, since a letter of 16 MiB
// may list eight million lines, which a hash of strings would hold in many times the letter.
#pragma once

#include "desk/letterproducts.h"

#include <QBitArray>
#include <QStringView>
#include <QVector>

class ProductLineGroups
{
public:
    enum class Key
    {
        Line, // "name version", as the letter lists it
        Name // the name alone (LetterProducts::name)
    };

    // The lines of products that leave has not set, by key; products must outlive the groups.
    ProductLineGroups(const LetterProducts &products, Key key, const QBitArray &leave);

    // The first line in the letter's order whose key is text and that take has not given yet, or -1.
    int take(QStringView text);

private:
    QStringView keyOf(int line) const;
    // The slot of text (its hash given): the one that holds it, else the empty one where it goes.
    int slotOf(QStringView text, quint64 hash) const;
    void grow();

    const LetterProducts &m_products;
    Key m_key;
    int m_used = 0;
    // Per slot: a line whose key the slot stands for (-1 when empty), the first line of that key
    // not taken yet (-1 when none is left), and the key's hash.
    QVector<int> m_keyLine;
    QVector<int> m_first;
    QVector<quint64> m_hash;
    QVector<int> m_next; // per line: the next line of its key, or -1
};
