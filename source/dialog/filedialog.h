// The program's file dialogs, behind a seam: tests hand in the answer instead of waiting for a user.
#pragma once

#include <QString>

class QWidget;

class FileDialog
{
public:
    // The toolkit's static save-file dialog with these arguments, no request for the chosen filter and
    // no options. Empty when the user cancelled.
    static QString getSaveFileName(
        QWidget *parent, const QString &caption, const QString &dir, const QString &filter);

    // What the last call asked for, so tests can check the dialog they were spared.
    struct Request
    {
        QWidget *parent = nullptr;
        QString caption;
        QString dir;
        QString filter;
    };

    // Test seam: the next call returns fileName (empty: as if cancelled) without showing a dialog.
    static void setNextFileName(const QString &fileName);
    static Request lastRequest();
    static int pendingAnswers();

private:
    FileDialog() = delete;
};
