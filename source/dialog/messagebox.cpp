#include "dialog/messagebox.h"

#include <QAbstractButton>

namespace {
bool s_recording = false;
QList<MessageBox::Shown> s_recorded;
QList<QMessageBox::StandardButton> s_nextAnswers;
} // namespace

void MessageBox::systemError(const QString &caption, const QString &text)
{
    if (s_recording) {
        // The fields left out keep their defaults: null parent, OK as the only button.
        s_recorded.append({QMessageBox::Critical, caption, text, false});
        return;
    }
    showSystemError(caption, text);
}

void MessageBox::warning(QWidget *parent, const QString &caption, const QString &text)
{
    if (s_recording) {
        s_recorded.append({QMessageBox::Warning, caption, text, parent != nullptr, parent});
        return;
    }
    QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
}

QMessageBox::StandardButton MessageBox::question(QWidget *parent, const QString &caption, const QString &text)
{
    const QMessageBox::StandardButton answer = ask(parent, QMessageBox::Question, caption, text,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::No;
}

QMessageBox::StandardButton MessageBox::ask(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
    const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
    QMessageBox::StandardButton escapeButton, const QMap<QMessageBox::StandardButton, QString> &buttonTexts)
{
    if (s_recording) {
        s_recorded.append({icon, caption, text, parent != nullptr, parent, buttons, defaultButton,
            escapeButton, buttonTexts});
        return s_nextAnswers.isEmpty() ? defaultButton : s_nextAnswers.takeFirst();
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    for (auto it = buttonTexts.cbegin(); it != buttonTexts.cend(); ++it) {
        if (QAbstractButton *button = box.button(it.key()))
            button->setText(it.value());
    }
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    return pressed == QMessageBox::NoButton ? escapeButton : pressed;
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer)
{
    s_nextAnswers.append(answer);
}

void MessageBox::setRecording(bool on)
{
    // Switching off keeps the recorded boxes and unused answers; clearRecorded() drops both.
    s_recording = on;
}

QList<MessageBox::Shown> MessageBox::recorded()
{
    return s_recorded;
}

void MessageBox::clearRecorded()
{
    s_recorded.clear();
    s_nextAnswers.clear();
}
