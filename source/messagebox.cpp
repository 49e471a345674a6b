/*
 * Shows message boxes or, while recording is on, appends them to one list shared by the whole
 * process. Switching recording off keeps the list; only clearRecorded() empties it.
 */
#include "messagebox.h"

namespace {
bool s_recording = false;
QList<MessageBox::Shown> s_recorded;
} // namespace

void MessageBox::systemError(const QString &caption, const QString &text)
{
    if (s_recording) {
        // The last value is hasParent: this kind of box has no owner.
        s_recorded.append({QMessageBox::Critical, caption, text, false});
        return;
    }
    showSystemError(caption, text);
}

void MessageBox::warning(QWidget *parent, const QString &caption, const QString &text)
{
    if (s_recording) {
        s_recorded.append({QMessageBox::Warning, caption, text, parent != nullptr});
        return;
    }
    QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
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
}
