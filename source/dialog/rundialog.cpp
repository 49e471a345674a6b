#include "rundialog.h"

#include <QApplication>

int runReportDialog(QApplication &application, const KyrTessraServices &services)
{
    bool showDialog = false;
    auto *dialog = new KyrTessra(showDialog, services);
    int exitCode = -1;
    if (showDialog) {
        dialog->show();
        exitCode = application.exec();
    }
    // The dialog goes before the application object does.
    delete dialog;
    return exitCode;
}
