#include "dialog/messagebox.h"
#include "platform/platform.h"

void MessageBox::showSystemError(const QString &caption, const QString &text)
{
    platform::ShowErrorMessageBox(caption.toStdU16String(), text.toStdU16String());
}
