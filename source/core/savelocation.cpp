#include "core/savelocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Control characters include the line separators and the invisible format characters here: a
// right-to-left override could make "txt.exe" read as "exe.txt".
bool refusedInName(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return QStringView(u"<>:\"/\\|?*").contains(c);
    }
}

QString trimmed(QString stem)
{
    const auto atEnd = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    int end = stem.size();
    while (end > 0 && atEnd(stem.at(end - 1)))
        --end;
    int start = 0;
    while (start < end && atEnd(stem.at(start)))
        ++start;
    return stem.mid(start, end - start);
}

// Windows opens the device for such a name whatever follows its first full stop ("nul.txt" too),
// and ignores blanks before that full stop.
bool isDeviceName(const QString &stem)
{
    static const QStringList devices = [] {
        QStringList names {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
            QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        for (const QString &port : {QStringLiteral("COM"), QStringLiteral("LPT")}) {
            for (const QString &digit : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                     QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                     QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("\u00b9"),
                     QStringLiteral("\u00b2"), QStringLiteral("\u00b3")})
                names << port + digit;
        }
        return names;
    }();
    const int dot = stem.indexOf(QLatin1Char('.'));
    QString base = dot < 0 ? stem : stem.left(dot);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    return devices.contains(base, Qt::CaseInsensitive);
}

// UTF-8 on Windows too: Wine keeps a Windows name on the Linux file system below it, in UTF-8.
bool fits(const QString &name)
{
    return name.size() <= SaveLocation::MaxNameLength && name.toUtf8().size() <= SaveLocation::MaxNameLength
        && QFile::encodeName(name).size() <= SaveLocation::MaxNameLength;
}

} // namespace

QString SaveLocation::Folder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString SaveLocation::FileName(const QString &stem, const QString &suffix)
{
    QString safe = stem;
    for (QChar &c : safe) {
        if (refusedInName(c))
            c = QLatin1Char('_');
    }
    safe = trimmed(safe);
    if (safe.isEmpty())
        safe = QStringLiteral("_");
    if (isDeviceName(safe)) {
        const int dot = safe.indexOf(QLatin1Char('.'));
        safe.insert(dot < 0 ? safe.size() : dot, QLatin1Char('_'));
    }
    // Cut by whole characters: never half of a surrogate pair.
    while (!fits(safe + suffix) && !safe.isEmpty()) {
        safe.chop(safe.size() >= 2 && safe.at(safe.size() - 1).isLowSurrogate()
                    && safe.at(safe.size() - 2).isHighSurrogate()
                ? 2
                : 1);
        safe = trimmed(safe);
    }
    if (safe.isEmpty())
        safe = QStringLiteral("_");
    return safe + suffix;
}

QString SaveLocation::ProposedPath(const QString &stem, const QString &suffix)
{
    return QDir(Folder()).filePath(FileName(stem, suffix));
}
