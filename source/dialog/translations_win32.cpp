#include "dialog/translations.h"

// Qt for Windows is linked in statically and brings no translations folder: the build puts Debian's
// qtbase_*.qm of the program's languages into the program (source/dialog/CMakeLists.txt).
QString Translations::toolkitFolder()
{
    return QStringLiteral(":/translations/qt");
}
