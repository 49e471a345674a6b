// One dialog with a working component and fixed system facts, its settings file in a temporary folder,
// for the tests that press its buttons.
#pragma once

#include "dialog/kyrtessra.h"
#include "resource.h"
#include "testsupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

struct TestDialog
{
    QTemporaryDir settingsDir;
    ScriptedComponent component;
    FakeProbes probes;
    bool showDialog = false;
    std::unique_ptr<KyrTessra> dialog;

    TestDialog()
    {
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

    QPlainTextEdit *text() const { return dialog->findChild<QPlainTextEdit *>(QStringLiteral("m_text")); }
    void pressSave() const { dialog->findChild<QPushButton *>(QStringLiteral("m_savePB"))->click(); }
    void pressMail() const { dialog->findChild<QPushButton *>(QStringLiteral("m_copyTextPB"))->click(); }
};
