// The dialog in the user's language: for each language the program ships, its own texts and Qt's
// standard buttons are translated, the buttons' mnemonics stay apart and press their buttons, the
// message boxes speak the language; and the letter, the file Save writes and the fallback texts in
// the letter are what they are in English, byte for byte.
#include "core/lettersaver.h"
#include "dialog/filedialog.h"
#include "dialog/kyrtessra.h"
#include "dialog/messagebox.h"
#include "dialog/translations.h"
#include "resource.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// A machine on which every system fact fails: the letter carries each fallback text ("Unknown",
// "N/A"), the texts a translator must never reach. Nothing of this machine is asked.
class FallbackProbes : public SystemProbes
{
protected:
    bool PlatformApplicationVersion(uint16_t[4]) override { return false; }
    platform::LookupStatus PlatformLocalAddresses(std::vector<platform::HostAddress> &entries) override
    {
        entries.clear();
        return platform::LookupStatus::LookupFailed;
    }
    platform::AddressSource PlatformAddressSource() override
    {
        return platform::AddressSource::HostNameLookup;
    }
    bool PlatformInterfaceAddresses(std::vector<platform::InterfaceAddress> &entries) override
    {
        entries.clear();
        return false;
    }
    unsigned PlatformProcessorArchitecture() override { return platform::ArchitectureUnknown; }
    bool PlatformOperatingSystemName(std::u16string &) override { return false; }
    bool PlatformOperatingSystemVersion(std::u16string &) override { return false; }
    platform::WindowsReleaseValues PlatformOperatingSystemRelease() override { return {}; }
    int PlatformServicePackMajor() override { return -1; }
    std::u16string PlatformProductsFilePath(bool) override { return u"/nonexistent/VarnelProducts.xml"; }
    bool PlatformCouldNotLook() override { return false; }
};

// The dialog on that machine with the scripted component, its settings file in a temporary folder.
struct LanguageDialog
{
    QTemporaryDir settingsDir;
    ScriptedComponent component;
    FallbackProbes probes;
    bool showDialog = false;
    std::unique_ptr<KyrTessra> dialog;

    explicit LanguageDialog(const QList<int> &keyStatuses = {})
    {
        if (!keyStatuses.isEmpty())
            component.keyStatuses = keyStatuses;
        KyrTessraServices services;
        services.component = &component;
        services.probes = &probes;
        services.loadString = [](unsigned id, QString &text) {
            text = id == IDS_MAILTO ? QStringLiteral("support@example.com") : QStringLiteral("1");
            return true;
        };
        services.settingsFilePath = settingsDir.filePath(QStringLiteral("KyrTessra.tcf"));
        dialog = std::make_unique<KyrTessra>(showDialog, services);
    }

    // The form's texts a user meets, by object name, and the screen reader's names.
    QMap<QString, QString> texts() const
    {
        QMap<QString, QString> shown;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                shown.insert(label->objectName(), label->text());
        for (const QPushButton *button : dialog->findChildren<QPushButton *>())
            shown.insert(button->objectName(), button->text());
        shown.insert(QStringLiteral("m_text (accessible name)"), dialog->m_text->accessibleName());
        shown.insert(QStringLiteral("label (accessible name)"), dialog->label->accessibleName());
        return shown;
    }

    // Saves through the file dialog's seam to path; the file's bytes.
    QByteArray save(const QString &path) const
    {
        FileDialog::setNextFileName(path);
        dialog->m_savePB->click();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The locale a test row asks for as the default, and the default put back at its end.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_saved;
};

} // namespace

class TranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dialogInLanguage_data();
    void dialogInLanguage();
    void mnemonicsPressTheirButtons_data();
    void mnemonicsPressTheirButtons();
    void messagesInLanguage_data();
    void messagesInLanguage();
    void letterAndFileUnchanged_data();
    void letterAndFileUnchanged();
    void untranslatedLanguages_data();
    void untranslatedLanguages();
    void languageOfTheEnvironment();

private:
    void addLanguages();

    QMap<QString, QString> m_englishTexts;
    QString m_englishLetter;
    QByteArray m_englishFile;
};

void TranslationsTest::initTestCase()
{
    MessageBox::setRecording(true);
    // The source texts as an English user sees them: no translator installed.
    LanguageDialog english;
    QVERIFY(english.showDialog);
    m_englishTexts = english.texts();
    QCOMPARE(m_englishTexts.value(QStringLiteral("m_savePB")), QStringLiteral("&Save"));
    m_englishLetter = english.dialog->LetterText();
    QVERIFY2(m_englishLetter.contains(QStringLiteral("Unknown")), qPrintable(m_englishLetter));
    QTemporaryDir folder;
    m_englishFile = english.save(folder.filePath(QStringLiteral("letter.txt")));
    QVERIFY(!m_englishFile.isEmpty());
}

void TranslationsTest::init()
{
    MessageBox::clearRecorded();
    QCOMPARE(FileDialog::pendingAnswers(), 0);
}

void TranslationsTest::addLanguages()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file"); // the translations' language, as their files are named
    QTest::addColumn<QString>("save"); // the Save button
    QTest::addColumn<QString>("yes"); // Qt's standard Yes and Cancel
    QTest::addColumn<QString>("cancel");

    // clang-format off
    QTest::newRow("German")     << "de_DE" << "de"    << "&Speichern"   << "&Ja"      << "Abbrechen";
    QTest::newRow("French")     << "fr_FR" << "fr"    << "&Enregistrer" << "&Oui"     << "Annuler";
    QTest::newRow("Spanish")    << "es_ES" << "es"    << "&Guardar"     << "&Sí"      << "Cancelar";
    QTest::newRow("Italian")    << "it_IT" << "it"    << "&Salva"       << "&Sì"      << "Annulla";
    QTest::newRow("Polish")     << "pl_PL" << "pl"    << "&Zapisz"      << "&Tak"     << "Anuluj";
    QTest::newRow("Japanese")   << "ja_JP" << "ja"    << "保存(&S)"     << "はい(&Y)" << "キャンセル";
    QTest::newRow("Simplified Chinese") << "zh_CN" << "zh_CN" << "保存(&S)" << "是(&Y)" << "取消";
    // Austria's German is German.
    QTest::newRow("German, Austria") << "de_AT" << "de"  << "&Speichern"   << "&Ja"    << "Abbrechen";
    // clang-format on
}

void TranslationsTest::dialogInLanguage_data()
{
    addLanguages();
}

// Every text of the form in the language, the Save button as written for it, each button with one
// mnemonic of its own; Qt's own buttons in the same language.
void TranslationsTest::dialogInLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, file);
    QFETCH(QString, save);
    QFETCH(QString, yes);
    QFETCH(QString, cancel);

    const DefaultLocale language {QLocale(locale)};
    const Translations translations;
    QVERIFY2(translations.programFile().endsWith(QStringLiteral("/kyrtessra_%1.qm").arg(file)),
        qPrintable(translations.programFile()));
    QVERIFY2(translations.toolkitFile().endsWith(QStringLiteral("/qtbase_%1.qm").arg(file)),
        qPrintable(translations.toolkitFile()));

    LanguageDialog d;
    QVERIFY(d.showDialog);
    const QMap<QString, QString> texts = d.texts();
    QCOMPARE(texts.keys(), m_englishTexts.keys());
    // Each one as the language's file has it (some words are the same in English: "E-mail").
    QTranslator loaded;
    QVERIFY(loaded.load(translations.programFile()));
    for (auto english = m_englishTexts.cbegin(); english != m_englishTexts.cend(); ++english) {
        const QString translation = loaded.translate("KYRTessraBase", english.value().toUtf8().constData());
        QVERIFY2(!translation.isEmpty(),
            qPrintable(QStringLiteral("%1 untranslated: %2").arg(english.key(), english.value())));
        QCOMPARE(texts.value(english.key()), translation);
    }
    QVERIFY(texts.value(QStringLiteral("textLabel1")) != m_englishTexts.value(QStringLiteral("textLabel1")));
    // The product's name is a name.
    QCOMPARE(d.dialog->windowTitle(), QStringLiteral("KYRTessra"));
    QCOMPARE(d.dialog->m_savePB->text(), save);

    // One mnemonic a button, none shared.
    QList<QKeySequence> mnemonics;
    for (const QPushButton *button : {d.dialog->m_savePB, d.dialog->m_copyTextPB, d.dialog->m_OKPB}) {
        QCOMPARE(button->text().count(QLatin1Char('&')), 1);
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        QVERIFY2(!mnemonic.isEmpty(), qPrintable(button->text()));
        QVERIFY2(!mnemonics.contains(mnemonic), qPrintable(button->text()));
        mnemonics << mnemonic;
    }
    // The contact blocks keep the vendor's values the build put in.
    for (const QLabel *block : {d.dialog->textLabel1_2, d.dialog->m_vendorInfo})
        QVERIFY2(
            block->text().contains(QStringLiteral(KYRTESSRA_TEST_SUPPORT_EMAIL)), qPrintable(block->text()));

    // Qt's standard buttons, as the question before losing edits and the replace question show them.
    QMessageBox box(QMessageBox::Question, QString(), QString(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancel);
}

void TranslationsTest::mnemonicsPressTheirButtons_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<char>("save");
    QTest::addColumn<char>("mail");
    QTest::addColumn<char>("close");

    QTest::newRow("German: Speichern, E-Mail, Schließen") << "de_DE" << 'S' << 'E' << 'L';
    QTest::newRow("French: Enregistrer, Courriel, Fermer") << "fr_FR" << 'E' << 'C' << 'F';
    QTest::newRow("Spanish: Guardar, Enviar por correo, Cerrar") << "es_ES" << 'G' << 'E' << 'C';
    QTest::newRow("Italian: Salva, E-mail, Chiudi") << "it_IT" << 'S' << 'E' << 'C';
    QTest::newRow("Polish: Zapisz, E-mail, Zamknij") << "pl_PL" << 'Z' << 'E' << 'M';
    QTest::newRow("Japanese") << "ja_JP" << 'S' << 'E' << 'C';
    QTest::newRow("Simplified Chinese") << "zh_CN" << 'S' << 'E' << 'C';
}

// Alt with the language's letter presses the button: Save opens the file dialog under its
// translated caption, Close closes. Shown, as the keys go to a window that has them.
void TranslationsTest::mnemonicsPressTheirButtons()
{
    QFETCH(QString, locale);
    QFETCH(char, save);
    QFETCH(char, mail);
    QFETCH(char, close);

    const DefaultLocale language {QLocale(locale)};
    const Translations translations;
    LanguageDialog d;
    d.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));
    // Active for the toolkit, whatever the window system says meanwhile: under Wine the first
    // window of a process can lose its activation again just after it got it.
    const auto makeActive = [&d] {
        QApplication::setActiveWindow(d.dialog.get());
        return QTest::qWaitForWindowActive(d.dialog.get());
    };
    QVERIFY(makeActive());

    // Where a user's key goes: to the letter, which has the focus.
    FileDialog::setNextFileName(QString()); // as if cancelled
    QTest::keyClick(d.dialog->m_text, Qt::Key(save), Qt::AltModifier);
    QTRY_COMPARE(FileDialog::pendingAnswers(), 0);
    QCOMPARE(FileDialog::lastRequest().caption, QCoreApplication::translate("KYRTessraBase", "Save to file"));
    QVERIFY(FileDialog::lastRequest().caption != QStringLiteral("Save to file"));
    QVERIFY(d.dialog->isVisible());
    // E-mail's letter, pressed by Alt and the letter the same button's text names.
    QCOMPARE(QKeySequence::mnemonic(d.dialog->m_copyTextPB->text()), QKeySequence(Qt::ALT | Qt::Key(mail)));

    QVERIFY(makeActive());
    QTest::keyClick(d.dialog->m_text, Qt::Key(close), Qt::AltModifier);
    QTRY_VERIFY(!d.dialog->isVisible());
}

void TranslationsTest::messagesInLanguage_data()
{
    addLanguages();
}

// The message boxes of the dialog's own: the failed save, the replace question, the filter names of
// the save dialog, the surplus hardware keys.
void TranslationsTest::messagesInLanguage()
{
    QFETCH(QString, locale);

    QTemporaryDir folder;
    const QString unwritable = folder.filePath(QStringLiteral("missing/letter.txt"));
    const QString existing = folder.filePath(QStringLiteral("letter"));
    QFile plain(existing + QStringLiteral(".txt"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    // What each shows in English first, then in the language.
    QList<MessageBox::Shown> shown[2];
    QString filters[2];
    for (int translated = 0; translated < 2; ++translated) {
        const DefaultLocale language {translated ? QLocale(locale) : QLocale::c()};
        std::unique_ptr<Translations> translations;
        if (translated)
            translations = std::make_unique<Translations>();
        MessageBox::clearRecorded();
        {
            LanguageDialog d;
            FileDialog::setNextFileName(unwritable);
            d.dialog->m_savePB->click();
            filters[translated] = FileDialog::lastRequest().filter;
            MessageBox::setNextAnswer(QMessageBox::No);
            FileDialog::setNextFileName(existing);
            d.dialog->m_savePB->click();
        }
        LanguageDialog surplus({0, 0});
        QVERIFY(!surplus.showDialog);
        shown[translated] = MessageBox::recorded();
    }

    QCOMPARE(shown[1].size(), 3);
    QCOMPARE(shown[0].size(), shown[1].size());
    for (int i = 0; i < shown[1].size(); ++i) {
        QCOMPARE(shown[1][i].icon, shown[0][i].icon);
        QCOMPARE(shown[1][i].buttons, shown[0][i].buttons);
        QVERIFY2(shown[1][i].text != shown[0][i].text, qPrintable(shown[1][i].text));
    }
    QCOMPARE(shown[1][0].caption, QStringLiteral("KYR Tessra"));
    QVERIFY2(shown[1][0].text.contains(QDir::toNativeSeparators(unwritable)), qPrintable(shown[1][0].text));
    QVERIFY2(shown[1][1].text.contains(QStringLiteral("letter.txt")), qPrintable(shown[1][1].text));
    QVERIFY2(shown[1][2].text.contains(QLatin1Char('2')), qPrintable(shown[1][2].text));

    // Two filters still, their patterns as they were: the file dialog filters by them.
    QCOMPARE(filters[0], QStringLiteral("Text (*.txt);;All Files (*.*)"));
    const QStringList names = filters[1].split(QStringLiteral(";;"));
    QCOMPARE(names.size(), 2);
    QVERIFY2(names[0].endsWith(QStringLiteral(" (*.txt)")) && names[0] != QStringLiteral("Text (*.txt)"),
        qPrintable(names[0]));
    QVERIFY2(names[1].endsWith(QStringLiteral(" (*.*)")) && names[1] != QStringLiteral("All Files (*.*)"),
        qPrintable(names[1]));
}

void TranslationsTest::letterAndFileUnchanged_data()
{
    addLanguages();
}

// The letter goes to the vendor's desk, which reads it: in every language it is the English one, its
// fallback texts included, and so is the file Save writes.
void TranslationsTest::letterAndFileUnchanged()
{
    QFETCH(QString, locale);

    const DefaultLocale language {QLocale(locale)};
    const Translations translations;
    QVERIFY(!translations.programFile().isEmpty());
    LanguageDialog d;
    QCOMPARE(d.dialog->LetterText(), m_englishLetter);
    QTemporaryDir folder;
    QCOMPARE(d.save(folder.filePath(QStringLiteral("letter.txt"))), m_englishFile);
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TranslationsTest::untranslatedLanguages_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("programFile");

    // English is the source language: its empty translation ends the search at the source texts.
    QTest::newRow("English, United Kingdom") << "en_GB"
                                             << "kyrtessra_en.qm";
    QTest::newRow("English, United States") << "en_US"
                                            << "kyrtessra_en.qm";
    // Not shipped: the source texts. Traditional Chinese is no Simplified Chinese.
    QTest::newRow("Traditional Chinese, Taiwan") << "zh_TW"
                                                 << "";
    QTest::newRow("Portuguese, Brazil") << "pt_BR"
                                        << "";
    QTest::newRow("C") << "C"
                       << "";
}

void TranslationsTest::untranslatedLanguages()
{
    QFETCH(QString, locale);
    QFETCH(QString, programFile);

    const DefaultLocale language {QLocale(locale)};
    const Translations translations;
    QCOMPARE(QFileInfo(translations.programFile()).fileName(), programFile);
    LanguageDialog d;
    QCOMPARE(d.texts(), m_englishTexts);
}

// The user's languages as a desktop gives them (LANGUAGE before LC_ALL, LC_MESSAGES and LANG, as glibc
// reads them), in a ctest run of its own that names the language expected.
void TranslationsTest::languageOfTheEnvironment()
{
    const QString expected = QString::fromLocal8Bit(qgetenv("KYRTESSRA_EXPECTED_LANGUAGE"));
    if (expected.isEmpty())
        QSKIP("run by ctest with LANGUAGE or LC_ALL set and KYRTESSRA_EXPECTED_LANGUAGE naming the language");
    const Translations translations;
    QCOMPARE(
        QFileInfo(translations.programFile()).fileName(), QStringLiteral("kyrtessra_%1.qm").arg(expected));
    QCOMPARE(QFileInfo(translations.toolkitFile()).fileName(), QStringLiteral("qtbase_%1.qm").arg(expected));
    LanguageDialog d;
    if (expected == QLatin1String("en"))
        QCOMPARE(d.texts(), m_englishTexts);
    else
        QVERIFY(d.dialog->m_savePB->text() != m_englishTexts.value(QStringLiteral("m_savePB")));
    QCOMPARE(d.dialog->LetterText(), m_englishLetter);
}

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
