#include "dialog/rundialog.h"

#include "dialog/mapiclient.h"
#include "dialog/translations.h"

#include <QApplication>

void prepareHighDpiScaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

int runReportDialog(QApplication &application, const KyrTessraServices &services)
{
    // The user's language for every text but the letter's, from the first message box on.
    const Translations translations;
    bool showDialog = false;
    auto *dialog = new KyrTessra(showDialog, services);
    int exitCode = -1;
    if (showDialog) {
        dialog->show();
        exitCode = application.exec();
        // Close has hidden the window. A letter pressed on its way just before must still reach the
        // mail program, and a failure meanwhile still gets its warning.
        dialog->hide();
        MapiClient::FinishHandOffs(HandOffWait);
    }
    // The dialog goes before the application object does.
    delete dialog;
    return exitCode;
}
