// The report dialog: builds the licence request letter for this machine in its constructor and
// offers it for saving and mailing.
#pragma once

#include "kyrtessrabase.h"
#include "lockingcode.h"
#include "platform/platform.h"
#include "preparereport.h"
#include "reportsettings.h"

class SystemProbes;

// What the dialog asks of the machine: the same services as the companion's.
using KyrTessraServices = ReportServices;

class KyrTessra : public KYRTessraBase
{
public:
    explicit KyrTessra(bool &showDialog, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    KyrTessra(bool &showDialog, const KyrTessraServices &services, QWidget *parent = nullptr,
        Qt::WindowFlags flags = {});
    ~KyrTessra() override;

    void OnMailText() override;
    void OnSaveText() override;

    void LoadDefaultSettings();
    void ReadSettingsFile();
    QString ComposeText();

    void GetApplicationVersion(QString &appVersion);
    bool GetIpAddresses(QString &ipv4, QString &ipv6);
    void GetArchitecture(QString &archText, bool &is64Bit);
    bool ReadRegistryString(
        platform::RegistryRoot rootKey, QString subKey, QString valueName, QString &valueText);
    void GetOperatingSystem(QString &osName, QString &osVersion);
    void GetInstalledProducts(QStringList &products);

    const ReportSettings &settings() const { return m_settings; }
    const LockingCode &lockingCode() const { return m_lockingCode; }

    // Window flags the dialog always adds: title bar, system menu, minimise, maximise and close
    // buttons, no resizing frame.
    static constexpr Qt::WindowFlags DialogFlags = Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint;

private:
    // The form's part of the settings: the short form hides the instructions and contact blocks.
    void AdaptFormToSettings();

    LockingCode m_lockingCode;
    ReportSettings m_settings;

    KyrTessraServices m_services;
    SystemProbes *m_probes;
};
