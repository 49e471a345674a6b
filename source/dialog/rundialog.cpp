#include "rundialog.h"

#include "mapiclient.h"

#include <QApplication>

int runReportDialog(QApplication &application, const KyrTessraServices &services)
{
    bool showDialog = false;
    auto *dialog = new KyrTessra(showDialog, services);
    int exitCode = -1;
    if (showDialog) {
        dialog->show();
        exitCode = application.exec();
        // Close has hidden the window. A letter pressed on its way just before must still reach the
        // mail program, and a failure meanwhile still gets its warning: a warning box that closes must
        // not quit again, which would end the event loop of a second one at once.
        dialog->hide();
        const bool quitOnLastWindowClosed = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        MapiClient::FinishHandOffs(HandOffWait);
        QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    }
    // The dialog goes before the application object does.
    delete dialog;
    return exitCode;
}
