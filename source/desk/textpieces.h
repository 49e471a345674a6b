// A report's text a line at a time, handed on in pieces of a bounded size: a report of millions of
// products is printed without being held whole.
#pragma once

#include <QString>

#include <functional>

class TextPieces
{
public:
    explicit TextPieces(const std::function<bool(const QString &)> &print)
        : m_print(print)
    { }
    TextPieces &operator<<(const QString &line)
    {
        m_pending += line;
        m_pending += QLatin1Char('\n');
        if (m_pending.size() >= PieceSize)
            flush();
        return *this;
    }
    bool finish()
    {
        flush();
        return m_ok;
    }

private:
    static constexpr int PieceSize = 1 << 15;
    void flush()
    {
        if (m_ok && !m_pending.isEmpty())
            m_ok = m_print(m_pending);
        m_pending.clear();
    }

    const std::function<bool(const QString &)> &m_print;
    QString m_pending;
    bool m_ok = true;
};
