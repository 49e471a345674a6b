/*
 * Builds the report dialog and serves its buttons. The constructor settles the settings, readies
 * the locking code, counts the hardware keys and only then composes the letter into the text
 * field, so an earlier return leaves the field unfilled. Saving and mailing both take the field's
 * text at the moment of the click and do not compose it again. The queries about the machine pass
 * on to m_probes, which comes from the caller's services or, failing that, from the system.
 */
#include "kyrtessra.h"

#include "filedialog.h"
#include "lettersaver.h"
#include "machineidentification.h"
#include "mapiclient.h"
#include "messagebox.h"
#include "reportcomposer.h"
#include "systemprobes.h"

#include <QDir>
#include <QFont>

KyrTessra::KyrTessra(bool &showDialog, QWidget *parent, Qt::WindowFlags flags)
    : KyrTessra(showDialog, KyrTessraServices(), parent, flags)
{ }

// showDialog stays as the caller set it when Init() fails, is cleared for two or more hardware
// keys and is set otherwise.
KyrTessra::KyrTessra(
    bool &showDialog, const KyrTessraServices &services, QWidget *parent, Qt::WindowFlags flags)
    : KYRTessraBase(parent, flags | DialogFlags)
    , m_lockingCode(services.component)
    , m_services(services)
    , m_probes(services.probes ? services.probes : SystemProbes::system())
{
    // Both calls fill m_settings, so the defaults go first; the other way round they would
    // overwrite what the file gave.
    LoadDefaultSettings();
    ReadSettingsFile();

    // Outside full mode the mail button follows sendMail; in full mode sendMail is not looked at
    // here.
    if (!m_settings.fullMode) {
        textLabel1->hide();
        textLabel1_2->hide();
        m_vendorInfo->hide();
        m_copyTextPB->setVisible(m_settings.sendMail);
    }

    if (m_lockingCode.Init() != 0)
        return;

    const int keys = m_lockingCode.HardwareKeyCount();
    if (keys >= 2) {
        showDialog = false;
        MessageBox::systemError(QStringLiteral("KYR Tessra"),
            QStringLiteral("%1 hardware keys are attached to this machine.\nKYR Tessra can "
                           "work with one only. Please remove the others and start KYR "
                           "Tessra again.")
                .arg(keys));
        return;
    }

    showDialog = true;
    // Courier where it exists; any fixed-pitch face elsewhere, so the letter's columns line up.
    QFont font(QStringLiteral("Courier"), 10, QFont::Normal, false);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    m_text->setFont(font);
    m_text->setText(ComposeText());
}

KyrTessra::~KyrTessra() = default;

void KyrTessra::LoadDefaultSettings()
{
    Settings::LoadDefaults(
        m_settings, m_services.loadString ? m_services.loadString : Settings::resourceStringLoader());
}

void KyrTessra::ReadSettingsFile()
{
    const QString path = m_services.settingsFilePath.isEmpty()
        ? Settings::SettingsFilePath(QString::fromStdU16String(platform::ExecutablePath()))
        : m_services.settingsFilePath;
    Settings::ReadSettingsFile(m_settings, path);
}

QString KyrTessra::ComposeText()
{
    return ComposeLetter(m_settings, m_lockingCode, *m_probes);
}

void KyrTessra::GetApplicationVersion(QString &appVersion)
{
    m_probes->GetApplicationVersion(appVersion);
}

bool KyrTessra::GetIpAddresses(QString &ipv4, QString &ipv6)
{
    // The locking code's MAC address goes along so that the answer can favour the adapter the
    // letter names.
    return m_probes->GetIpAddresses(ipv4, ipv6, m_lockingCode.MacAddress());
}

void KyrTessra::GetArchitecture(QString &archText, bool &is64Bit)
{
    m_probes->GetArchitecture(archText, is64Bit);
}

bool KyrTessra::ReadRegistryString(
    platform::RegistryRoot rootKey, QString subKey, QString valueName, QString &valueText)
{
    return m_probes->ReadRegistryString(rootKey, subKey, valueName, valueText);
}

void KyrTessra::GetOperatingSystem(QString &osName, QString &osVersion)
{
    m_probes->GetOperatingSystem(osName, osVersion);
}

void KyrTessra::GetInstalledProducts(QStringList &products)
{
    m_probes->GetInstalledProducts(products);
}

void KyrTessra::OnSaveText()
{
    const QString chosen = FileDialog::getSaveFileName(
        this, QStringLiteral("Save to file"), QString(), QStringLiteral("Text (*.txt);;All Files (*.*)"));
    if (chosen.isEmpty())
        return;
    // A name without a dot gains an ending ("report" becomes "report.txt"), so the warning below
    // names path, not chosen.
    const QString path = LetterSaver::TargetPath(chosen);
    QString reason;
    // One arg() call fills both places at once, so a "%2" inside the path is not taken for the
    // reason's place.
    if (!LetterSaver::Save(path, m_text->toPlainText(), reason)) {
        // A failed save must not pass for one that worked.
        MessageBox::warning(this, QStringLiteral("KYR Tessra"),
            QStringLiteral("The letter could not be saved to %1.\n%2")
                .arg(QDir::toNativeSeparators(path), reason));
    }
}

void KyrTessra::OnMailText()
{
    // The outcome is not shown: a user who cancels in the mail program must not get an error.
    MapiClient client;
    // The null QString means no attachment: the Windows client tests isNull(), so an empty but
    // non-null string would count as a file.
    client.SendMail(m_settings.mailTo, QStringLiteral("Locking code for %1").arg(m_lockingCode.HostName()),
        m_text->toPlainText(), QString());
}
