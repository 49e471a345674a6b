#include "dialog/messagebox.h"

namespace {
bool s_recording = false;
QList<MessageBox::Shown> s_recorded;
QList<QMessageBox::StandardButton> s_nextAnswers;
} // namespace

void MessageBox::systemError(const QString &caption, const QString &text)
{
    if (s_recording) {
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
    const QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (s_recording) {
        s_recorded.append(
            {QMessageBox::Question, caption, text, parent != nullptr, parent, buttons, QMessageBox::No});
        return s_nextAnswers.isEmpty() ? QMessageBox::No : s_nextAnswers.takeFirst();
    }
    QMessageBox box(QMessageBox::Question, caption, text, buttons, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::No;
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer)
{
    s_nextAnswers.append(answer);
}

void MessageBox::setRecording(bool on)
{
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
