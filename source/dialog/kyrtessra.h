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
    // Esc, Close and the close box all end here (QDialog's close event rejects the dialog): a letter
    // changed since it was composed, saved or mailed is not dropped without asking.
    void reject() override;

    const ReportSettings &settings() const { return m_settings; }
    const LockingCode &lockingCode() const { return m_lockingCode; }

    // The text box's content as it stands, the whole letter in it: what Save and E-mail take. A long
    // letter goes into the text box in steps after the window shows; this completes it first.
    QString LetterText();
    bool LetterComplete() const { return m_fill.isComplete(); }

    // Gives text the letter's font: a fixed-pitch outline face at 10 points, the platform's first
    // choice that the system has.
    static void SetLetterFont(QWidget &text);

    // Window flags the dialog always adds: title bar, system menu, minimise, maximise and close
    // buttons. The frame can be resized (on Windows too, where a fixed-size dialog cannot be
    // maximised): the layouts give the letter box the room.
    static constexpr Qt::WindowFlags DialogFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

    // Whether the text box holds other text than when the letter was composed, last saved or last
    // handed to the mail program. The text box's modified flag cannot tell: the letter itself is put
    // in after the window shows, and undoing an edit restores the text, not the flag.
    bool LetterChanged() const;

private:
    // The form's part of the settings: the short form hides the instructions and contact blocks.
    void AdaptFormToSettings();
    // Save: true when the letter was written to a file.
    bool SaveLetter();
    // Asked before a mailto: URL of length characters, which a mail program may cut, is handed over:
    // true to hand it over all the same. Offers to save the letter instead.
    bool MayHandOverLong(int length);

    LockingCode m_lockingCode;
    ReportSettings m_settings;

    KyrTessraServices m_services;
    ReportFacts m_facts; // what the letter was composed from
    QString m_kept; // the text box's text as last composed, saved or handed to the mail program
    LetterFill m_fill;
};
