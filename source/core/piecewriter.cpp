#include "core/piecewriter.h"

#include <QIODevice>

PieceWriter::PieceWriter(QIODevice &device)
    : m_device(device)
{ }

void PieceWriter::add(const QByteArray &bytes)
{
    m_pending += bytes;
    if (m_pending.size() >= PieceSize)
        flush();
}

bool PieceWriter::finish()
{
    flush();
    return m_ok;
}

void PieceWriter::flush()
{
    qint64 done = 0;
    while (m_ok && done < m_pending.size()) {
        const qint64 written = m_device.write(m_pending.constData() + done, m_pending.size() - done);
        if (written <= 0)
            m_ok = false;
        else
            done += written;
    }
    m_pending.clear();
}

QByteArray PieceWriter::IndentedItems(const QByteArray &array, int depth)
{
    // Between "[\n" and "\n]\n", each line already four blanks deep.
    QByteArray items = array.mid(2, array.size() - 5);
    const QByteArray indent((depth - 1) * 4, ' ');
    items.replace('\n', "\n" + indent);
    return indent + items;
}
