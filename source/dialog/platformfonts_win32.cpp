#include "dialog/platformfonts.h"

#include "platform/platform.h"

#include <QApplication>
#include <QFontDatabase>

QStringList PlatformFonts::LetterFamilies()
{
    // Outline faces that stay smooth at 150 and 200 %; the bitmap "Courier" does not.
    return {QStringLiteral("Consolas"), QStringLiteral("Courier New")};
}

void PlatformFonts::ResolveDialogFonts()
{
    const QFontDatabase database;
    for (const QString &family :
        {QApplication::font().family(), QApplication::font("QMessageBox").family()}) {
        // A family the toolkit has faces for is drawn as it is.
        if (!database.styles(family).isEmpty())
            continue;
        const QString face = QString::fromStdU16String(platform::DrawnFontFace(family.toStdU16String()));
        if (!face.isEmpty() && face != family && !database.styles(face).isEmpty())
            QFont::insertSubstitution(family, face);
    }
}
