// Collects output and hands it to a device in pieces of a bounded size, so that a document of
// millions of items is written without being held whole, and a device that takes less than it is
// given is seen once, at the end.
#pragma once

#include <QByteArray>

class QIODevice;

class PieceWriter
{
public:
    explicit PieceWriter(QIODevice &device);

    void add(const QByteArray &bytes);
    // Writes what is left; false when the device took less than it was given, now or before.
    bool finish();
    bool ok() const { return m_ok; }

    // items, a JSON array's items as QJsonDocument writes the array indented ("[\n", the items,
    // "\n]\n"), made the items of an array depth levels deep: each line four blanks more per level.
    static QByteArray IndentedItems(const QByteArray &array, int depth);

private:
    static constexpr int PieceSize = 1 << 16;
    void flush();

    QIODevice &m_device;
    QByteArray m_pending;
    bool m_ok = true;
};
