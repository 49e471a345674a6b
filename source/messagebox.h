// The program's message boxes, behind a seam: tests make them record instead of waiting for a click.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QWidget;

class MessageBox
{
public:
    // An error box with one OK button and no owner window, shown before any window of the program
    // (the system's own message box on Windows).
    static void systemError(const QString &caption, const QString &text);

    // A warning with one OK button over parent.
    static void warning(QWidget *parent, const QString &caption, const QString &text);

    struct Shown
    {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        bool hasParent;
    };

    // Test seam: while on, boxes are recorded instead of shown.
    static void setRecording(bool on);
    static QList<Shown> recorded();
    static void clearRecorded();

private:
    static void showSystemError(const QString &caption, const QString &text); // one file per platform
};
