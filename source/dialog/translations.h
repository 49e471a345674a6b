// The dialog in the user's language: the program's own texts and Qt's (standard buttons, the file
// dialog), both for the UI languages of a locale, installed while the object lives. Built before the
// first widget, so every text the form and the message boxes show comes out translated. The letter
// and the mail stay out of it: their texts never pass through the translator.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

class Translations
{
public:
    // Needs the application object. Loads for locale's UI languages in their order, the first one that
    // has a translation winning: English among them stops at the program's source texts.
    explicit Translations(const QLocale &locale = QLocale());
    ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    // The files that were installed, empty where none was found for the locale's languages.
    QString programFile() const { return m_program.filePath(); }
    QString toolkitFile() const { return m_toolkit.filePath(); }

    // Where the program's own translations are: built into it.
    static QString programFolder();
    // Where Qt's own qtbase_*.qm are: Qt's translations folder (qttranslations5-l10n on Debian), or
    // built into the program where Qt brings none (Windows). One file per platform.
    static QString toolkitFolder();

private:
    QTranslator m_program;
    QTranslator m_toolkit;
};
