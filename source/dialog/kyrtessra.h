// The report dialog: builds the licence request letter for this machine in its constructor and
// offers it for saving and mailing.
#pragma once

#include "core/lockingcode.h"
#include "core/preparereport.h"
#include "core/reportsettings.h"
#include "dialog/kyrtessrabase.h"
#include "dialog/letterfill.h"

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

    const ReportSettings &settings() const { return m_settings; }
    const LockingCode &lockingCode() const { return m_lockingCode; }

    // The text box's content as it stands, the whole letter in it: what Save and E-mail take. A long
    // letter goes into the text box in steps after the window shows; this completes it first.
    QString LetterText();
    bool LetterComplete() const { return m_fill.isComplete(); }

    // The letter's font: a fixed-pitch outline face at 10 points, the platform's first choice that
    // the system has.
    static QFont LetterFont();

    // Window flags the dialog always adds: title bar, system menu, minimise, maximise and close
    // buttons. The frame can be resized (on Windows too, where a fixed-size dialog cannot be
    // maximised): the layouts give the letter box the room.
    static constexpr Qt::WindowFlags DialogFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

private:
    // The form's part of the settings: the short form hides the instructions and contact blocks.
    void AdaptFormToSettings();

    LockingCode m_lockingCode;
    ReportSettings m_settings;

    KyrTessraServices m_services;
    ReportFacts m_facts; // what the letter was composed from
    LetterFill m_fill;
};
