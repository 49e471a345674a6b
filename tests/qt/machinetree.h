// Machine trees of the identification tests (tests/data/machineid/README) built in a temporary folder,
// and whole-text comparison against committed expectations.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

namespace MachineTree {

// Builds a machine tree from its description (tests/data/machineid/README) below root.
inline bool buildTree(const QString &root, const QString &descriptionFile, QString &problem)
{
    QFile description(descriptionFile);
    if (!description.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read ") + descriptionFile;
        return false;
    }
    const QDir dir(root);
    QString file;
    QByteArray content;
    bool open = false;
    // Writes the collected content to the file named last, making its folder first; without an
    // open file it just drops the content. It runs at every line that is not content, so a blank
    // line, a comment or the next entry ends a file. A failed write sets problem but does not stop
    // the loop.
    const auto flush = [&] {
        if (open) {
            dir.mkpath(QFileInfo(dir.filePath(file)).path());
            QFile target(dir.filePath(file));
            if (!target.open(QIODevice::WriteOnly) || target.write(content) != content.size())
                problem = QStringLiteral("cannot write ") + file;
        }
        open = false;
        content.clear();
    };
    for (QByteArray line : description.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A bare "|" is an empty content line: mid(2) yields nothing and only the newline is
        // added.
        if (line == "|" || line.startsWith("| ")) {
            content += line.mid(2) + '\n';
            continue;
        }
        flush();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QLatin1String("dir "))) {
            dir.mkpath(text.mid(4));
        } else if (text.startsWith(QLatin1String("link "))) {
            const int arrow = text.indexOf(QLatin1String(" -> "));
            const QString link = dir.filePath(text.mid(5, arrow - 5));
            dir.mkpath(QFileInfo(link).path());
            // The target is passed on as written, not resolved against root.
            if (arrow < 0 || !QFile::link(text.mid(arrow + 4), link)) {
                problem = QStringLiteral("cannot link: ") + text;
                return false;
            }
        } else if (text.startsWith(QLatin1String("file "))) {
            const QString rest = text.mid(5);
            const int equals = rest.indexOf(QLatin1String(" ="));
            open = true;
            file = equals < 0 ? rest : rest.left(equals);
            // One-line form: "a/b = x" has equals 3, so the name is "a/b" and mid(6) gives "x",
            // stored as "x\n". The flush closes the file, so "| " lines below it would not be
            // added.
            if (equals >= 0) {
                content = rest.mid(equals + 3).toUtf8() + '\n';
                flush();
            }
        } else {
            problem = QStringLiteral("unknown line: ") + text;
            return false;
        }
    }
    flush();
    // Callers must pass problem in empty: text left from an earlier call would make a good build
    // return false.
    return problem.isEmpty();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares whole; on a mismatch names the first differing line and keeps the actual text beside.
inline void compareWhole(const QByteArray &actual, const QString &expectedPath)
{
    const QByteArray expected = fileBytes(expectedPath);
    if (actual == expected)
        return;
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    int line = 0;
    while (line < a.size() && line < e.size() && a[line] == e[line])
        ++line;
    const QString kept
        = QDir::temp().filePath(QFileInfo(expectedPath).fileName() + QStringLiteral(".actual"));
    QFile keep(kept);
    if (keep.open(QIODevice::WriteOnly))
        keep.write(actual);
    // QFAIL returns from this function only; the calling test runs on. The last three texts share
    // one arg call, so a "%5" within a compared line is not taken for a placeholder.
    QFAIL(qPrintable(
        QStringLiteral("%1 differs at line %2:\n  expected: %3\n  actual:   %4\n(actual kept in %5)")
            .arg(expectedPath)
            .arg(line + 1)
            .arg(QString::fromUtf8(line < e.size() ? e[line] : "(end)"),
                QString::fromUtf8(line < a.size() ? a[line] : "(end)"), kept)));
}

} // namespace MachineTree
