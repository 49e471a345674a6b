#include "dialog/translations.h"

#include <QLibraryInfo>

QString Translations::toolkitFolder()
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}
