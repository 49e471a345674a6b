#include "dialog/filedialog.h"

#include <QFileDialog>
#include <QStringList>

namespace {
QStringList s_nextFileNames;
FileDialog::Request s_lastRequest;
} // namespace

QString FileDialog::getSaveFileName(
    QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // Noted before either return, so a queued answer leaves its request behind too.
    s_lastRequest = {parent, caption, dir, filter};
    if (!s_nextFileNames.isEmpty())
        return s_nextFileNames.takeFirst();
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void FileDialog::setNextFileName(const QString &fileName)
{
    s_nextFileNames.append(fileName);
}

FileDialog::Request FileDialog::lastRequest()
{
    return s_lastRequest;
}

int FileDialog::pendingAnswers()
{
    return s_nextFileNames.size();
}
