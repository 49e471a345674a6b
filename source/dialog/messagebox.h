// The program's message boxes, behind a seam: tests make them record instead of waiting for a click.
#pragma once

#include <QList>
#include <QMap>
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

    // A question with Yes and No over parent, No the default; the button pressed (No when the box was
    // closed otherwise).
    static QMessageBox::StandardButton question(QWidget *parent, const QString &caption, const QString &text);

    // A question over parent with the standard buttons given, some of them under texts of their own
    // (buttonTexts); the button pressed, escapeButton when the box was closed otherwise.
    static QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
        const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
        QMessageBox::StandardButton escapeButton,
        const QMap<QMessageBox::StandardButton, QString> &buttonTexts = {});

    struct Shown
    {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        bool hasParent;
        QWidget *parent = nullptr;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
        QMap<QMessageBox::StandardButton, QString> buttonTexts {};
    };

    // Test seam: while on, boxes are recorded instead of shown. A recorded question answers with the
    // next answer handed in, or with its default button when none is left.
    static void setRecording(bool on);
    static void setNextAnswer(QMessageBox::StandardButton answer);
    static QList<Shown> recorded();
    static void clearRecorded();

private:
    static void showSystemError(const QString &caption, const QString &text); // one file per platform
};
