#include "dialog/kyrtessra.h"

#include "core/lettersaver.h"
#include "core/mailtourl.h"
#include "core/savelocation.h"
#include "dialog/filedialog.h"
#include "dialog/mapiclient.h"
#include "dialog/messagebox.h"
#include "dialog/platformfonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextCodec>

#include <cstdio>

KyrTessra::KyrTessra(bool &showDialog, QWidget *parent, Qt::WindowFlags flags)
    : KyrTessra(showDialog, KyrTessraServices(), parent, flags)
{ }

KyrTessra::KyrTessra(
    bool &showDialog, const KyrTessraServices &services, QWidget *parent, Qt::WindowFlags flags)
    : KYRTessraBase(parent, flags | DialogFlags)
    , m_lockingCode(services.component)
    , m_services(services)
    , m_fill(m_text, [this] {
        // The letter as composed, as the text box gives it back; nothing has been saved or mailed
        // before, since both complete the letter first.
        if (m_kept.isNull())
            m_kept = m_text->toPlainText();
    })
{
    // The steps the companion takes too; the form follows the settings before the codes are asked.
    const Report::Prepared prepared = Report::Prepare(
        m_settings, m_lockingCode, m_services, Report::Until::Letter, [this] { AdaptFormToSettings(); });

    switch (prepared.outcome) {
    case Report::Outcome::CodesUnavailable:
        // Silent, the flag as the caller set it; but a machine that could not be looked at shows
        // nothing and says why on standard error, as no letter can.
        if (Report::CouldNotLook(prepared.status)) {
            showDialog = false;
            std::fputs(
                qPrintable(
                    QStringLiteral("kyrtessra: %1\n").arg(Report::CodesUnavailableText(prepared.status))),
                stderr);
        }
        return;
    case Report::Outcome::CannotLook:
        showDialog = false;
        std::fputs(qPrintable(QStringLiteral("kyrtessra: %1\n").arg(Report::FactsUnavailableText())), stderr);
        return;
    case Report::Outcome::SurplusKeys:
        showDialog = false;
        MessageBox::systemError(QCoreApplication::translate("KYRTessraBase", "KYR Tessra"),
            Report::SurplusKeysText(prepared.keyCount));
        return;
    case Report::Outcome::Ready:
        break;
    }

    showDialog = true;
    m_facts = prepared.facts;
    SetLetterFont(*m_text);
    m_fill.start(prepared.letter);
}

KyrTessra::~KyrTessra() = default;

void KyrTessra::SetLetterFont(QWidget &text)
{
    const auto setFont = [&text](const QString &family) {
        QFont font(family, 10, QFont::Normal, false);
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        text.setFont(font);
    };
    // Each family is asked once, on the text box itself: its font info then loads the face that the
    // letter's layout uses, where a QFontInfo of the bare font would match and load another.
    QStringList asked;
    const auto drawsFixed = [&](const QString &family) {
        if (asked.contains(family))
            return false;
        asked << family;
        setFont(family);
        return text.fontInfo().fixedPitch();
    };
    // The first family of the platform's choice that the system has and draws at a fixed pitch, so
    // the letter's columns line up. An only choice needs no looking up: the first fallback below
    // asks for it the same way.
    const QFontDatabase database;
    const QStringList families = PlatformFonts::LetterFamilies();
    for (const QString &family : families) {
        if (families.size() == 1 || database.hasFamily(family)) {
            if (drawsFixed(family))
                return;
        }
    }
    // None there: what the request for the first one gets, where that has a fixed pitch. The hints
    // alone do not always get one (Wine resolves them to a proportional serif face): then the
    // system's own fixed family, and last the first fixed-pitch family installed.
    const QString systemFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    if (drawsFixed(families.value(0)) || drawsFixed(systemFixed))
        return;
    for (const QString &family : database.families()) {
        if (database.isFixedPitch(family) && drawsFixed(family))
            return;
    }
    // Nothing draws at a fixed pitch: the system's fixed family, whatever it draws.
    setFont(systemFixed);
}

QString KyrTessra::LetterText()
{
    m_fill.complete();
    return m_text->toPlainText();
}

void KyrTessra::AdaptFormToSettings()
{
    if (m_settings.fullMode)
        return;
    textLabel1->hide();
    textLabel1_2->hide();
    m_vendorInfo->hide();
    m_copyTextPB->setVisible(m_settings.sendMail);
}

bool KyrTessra::LetterChanged() const
{
    // Until the whole letter is in, no input has reached the text box: it completes the letter first.
    return m_fill.isComplete() && m_text->toPlainText() != m_kept;
}

void KyrTessra::reject()
{
    if (LetterChanged()) {
        const QMessageBox::StandardButton answer = MessageBox::ask(this, QMessageBox::Warning,
            QCoreApplication::translate("KYRTessraBase", "KYR Tessra"),
            QCoreApplication::translate("KYRTessraBase",
                "The letter has changes that have been neither saved nor e-mailed.\n"
                "Do you want to save them?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
            QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !SaveLetter()))
            return;
    }
    KYRTessraBase::reject();
}

void KyrTessra::OnSaveText()
{
    SaveLetter();
}

bool KyrTessra::SaveLetter()
{
    // The texts of the dialog's own are the form's (its context, as KyrTessra has no meta-object of its
    // own). The patterns in parentheses are what the file dialog filters by: each translation keeps them.
    // It opens where the user keeps documents, under a name that says what the file is; the working
    // folder may be the program's own, which a standard user cannot write to.
    const QString proposed = SaveLocation::ProposedPath(
        QCoreApplication::translate("KYRTessraBase", "Licence request %1").arg(m_facts.hostName),
        QStringLiteral(".txt"));
    const QString chosen = FileDialog::getSaveFileName(this,
        QCoreApplication::translate("KYRTessraBase", "Save to file"), proposed,
        QCoreApplication::translate("KYRTessraBase", "Text (*.txt)") + QLatin1String(";;")
            + QCoreApplication::translate("KYRTessraBase", "All Files (*.*)"));
    if (chosen.isEmpty())
        return false;
    const QString path = LetterSaver::TargetPath(chosen);
    // The file dialog asked about the name as typed; the suffix makes another name, so ask again.
    const QFileInfo target(path);
    if (path != chosen && (target.exists() || target.isSymLink()) && !target.isDir()
        && MessageBox::question(this, QCoreApplication::translate("KYRTessraBase", "KYR Tessra"),
               QCoreApplication::translate("KYRTessraBase", "%1 already exists.\nDo you want to replace it?")
                   .arg(target.fileName()))
            != QMessageBox::Yes)
        return false;
    const QString text = LetterText();
    QString reason;
    if (!LetterSaver::Save(path, text, reason)) {
        // A failed save must not pass for one that worked.
        MessageBox::warning(this, QCoreApplication::translate("KYRTessraBase", "KYR Tessra"),
            QCoreApplication::translate("KYRTessraBase", "The letter could not be saved to %1.\n%2")
                .arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    m_kept = text;
    // Nor may characters the code page lacks go missing without a word.
    const int replaced = LetterSaver::UnencodableCount(text, QTextCodec::codecForLocale());
    if (replaced > 0)
        MessageBox::warning(this, QCoreApplication::translate("KYRTessraBase", "KYR Tessra"),
            LetterSaver::ReplacedCharactersText(path, replaced));
    return true;
}

void KyrTessra::OnMailText()
{
    // A letter that reached no mail program must not pass for one on its way; a user who cancels in
    // the mail program gets no message. The subject, like the letter, stays English: the desk reads it.
    // A letter on its way counts as kept, until it turns out not to have got there.
    const QString text = LetterText();
    const QString keptBefore = m_kept;
    MapiClient client;
    const bool handedOver = client.SendMail(
        m_settings.mailTo, QStringLiteral("Locking code for %1").arg(m_facts.hostName), text, QString(), this,
        [this, text, keptBefore] {
            if (m_kept == text)
                m_kept = keptBefore;
            MessageBox::warning(this, QCoreApplication::translate("KYRTessraBase", "KYR Tessra"),
                QCoreApplication::translate("KYRTessraBase",
                    "The letter could not be handed to a mail program.\n"
                    "Save writes it to a file that you can attach to an e-mail."));
        },
        [this](int length) { return MayHandOverLong(length); });
    if (handedOver)
        m_kept = text;
}

bool KyrTessra::MayHandOverLong(int length)
{
    const QMessageBox::StandardButton answer = MessageBox::ask(this, QMessageBox::Warning,
        QCoreApplication::translate("KYRTessraBase", "KYR Tessra"),
        QCoreApplication::translate("KYRTessraBase",
            "The letter may arrive incomplete: handed to the mail program as a link, it takes "
            "%L1 characters, and some mail programs cut links after %L2.\n"
            "Save it to a file instead, to attach to an e-mail?")
            .arg(length)
            .arg(MailToUrl::MayBeCutAbove),
        QMessageBox::Save | QMessageBox::Ignore | QMessageBox::Cancel, QMessageBox::Save, QMessageBox::Cancel,
        {{QMessageBox::Ignore, QCoreApplication::translate("KYRTessraBase", "E-mail Anyway")}});
    if (answer == QMessageBox::Save)
        SaveLetter();
    return answer == QMessageBox::Ignore;
}
