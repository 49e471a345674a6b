#include "desk/letterproducts.h"

QStringView LetterProducts::line(int index) const
{
    const int begin = index == 0 ? 0 : m_ends.at(index - 1);
    return QStringView(m_text).mid(begin, m_ends.at(index) - begin);
}

InstalledProduct LetterProducts::at(int index) const
{
    return Split(line(index));
}

QStringList LetterProducts::lines() const
{
    QStringList list;
    list.reserve(size());
    for (int i = 0; i < size(); ++i)
        list << line(i).toString();
    return list;
}

void LetterProducts::reserve(int lines, int characters)
{
    m_ends.reserve(lines);
    m_text.reserve(characters);
}

void LetterProducts::append(QStringView line)
{
    m_text.append(line.data(), line.size());
    m_ends.append(m_text.size());
}

void LetterProducts::squeeze()
{
    m_text.squeeze();
    m_ends.squeeze();
}

InstalledProduct LetterProducts::Split(QStringView line)
{
    const QChar blank = QLatin1Char(' ');
    // The version begins at the first word after the first that starts with a digit, else at the
    // last word; a line of one word is all name.
    int version = -1;
    for (int i = int(line.indexOf(blank)); i >= 0 && version < 0; i = int(line.indexOf(blank, i + 1))) {
        if (i + 1 < line.size() && line.at(i + 1).isDigit())
            version = i + 1;
    }
    if (version < 0) {
        const int last = int(line.lastIndexOf(blank));
        if (last < 0)
            return {line.toString(), QString()};
        version = last + 1;
    }
    return {line.left(version - 1).toString(), line.mid(version).toString()};
}
