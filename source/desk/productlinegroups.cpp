#include "desk/productlinegroups.h"

ProductLineGroups::ProductLineGroups(const LetterProducts &products, Key key, const QBitArray &leave)
    : m_products(products)
    , m_key(key)
    , m_keyLine(16, -1)
    , m_first(16, -1)
    , m_hash(16, 0)
    , m_next(products.size(), -1)
{
    // From the last line to the first, each put before the lines of its key: each key's lines end up
    // in the letter's order.
    for (int line = products.size() - 1; line >= 0; --line) {
        if (leave.testBit(line))
            continue;
        const QStringView text = keyOf(line);
        const quint64 hash = LetterProducts::Hash(text);
        int slot = slotOf(text, hash);
        if (m_keyLine.at(slot) < 0) {
            if (2 * (m_used + 1) > m_keyLine.size()) {
                grow();
                slot = slotOf(text, hash);
            }
            m_keyLine[slot] = line;
            m_hash[slot] = hash;
            ++m_used;
        }
        m_next[line] = m_first.at(slot);
        m_first[slot] = line;
    }
}

int ProductLineGroups::take(QStringView text)
{
    const int slot = slotOf(text, LetterProducts::Hash(text));
    const int line = m_first.at(slot);
    if (line >= 0)
        m_first[slot] = m_next.at(line);
    return line;
}

QStringView ProductLineGroups::keyOf(int line) const
{
    return m_key == Key::Line ? m_products.line(line) : m_products.name(line);
}

int ProductLineGroups::slotOf(QStringView text, quint64 hash) const
{
    const int mask = m_keyLine.size() - 1;
    // The hash's high bits mixed in, since FNV-1a spreads the last units into its low bits poorly.
    for (int slot = int((hash ^ (hash >> 29)) & quint64(mask));; slot = (slot + 1) & mask) {
        const int line = m_keyLine.at(slot);
        if (line < 0 || (m_hash.at(slot) == hash && keyOf(line) == text))
            return slot;
    }
}

void ProductLineGroups::grow()
{
    const QVector<int> keyLine = m_keyLine;
    const QVector<int> first = m_first;
    const QVector<quint64> hashes = m_hash;
    const int size = 2 * keyLine.size();
    m_keyLine = QVector<int>(size, -1);
    m_first = QVector<int>(size, -1);
    m_hash = QVector<quint64>(size, 0);
    const int mask = size - 1;
    for (int old = 0; old < keyLine.size(); ++old) {
        if (keyLine.at(old) < 0)
            continue;
        const quint64 hash = hashes.at(old);
        int slot = int((hash ^ (hash >> 29)) & quint64(mask));
        while (m_keyLine.at(slot) >= 0)
            slot = (slot + 1) & mask;
        m_keyLine[slot] = keyLine.at(old);
        m_first[slot] = first.at(old);
        m_hash[slot] = hashes.at(old);
    }
}
