#include "dialog/translations.h"

#include <QCoreApplication>

Translations::Translations(const QLocale &locale)
{
    // The translations live in a static library; naming their bundle here links it into every program
    // that installs them.
    Q_INIT_RESOURCE(translations);
    if (m_program.load(locale, QStringLiteral("kyrtessra"), QStringLiteral("_"), programFolder()))
        QCoreApplication::installTranslator(&m_program);
    if (m_toolkit.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), toolkitFolder()))
        QCoreApplication::installTranslator(&m_toolkit);
}

Translations::~Translations()
{
    QCoreApplication::removeTranslator(&m_toolkit);
    QCoreApplication::removeTranslator(&m_program);
}

QString Translations::programFolder()
{
    return QStringLiteral(":/translations");
}
