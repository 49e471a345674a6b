#include "kyrtessra.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Q_UNUSED(argv)
    // No option is read: neither ours nor the toolkit's.
    auto *application = new QApplication(argc, nullptr);
    bool showDialog = false;
    auto *dialog = new KyrTessra(showDialog);
    int exitCode = -1;
    if (showDialog) {
        dialog->show();
        exitCode = application->exec();
    }
    delete dialog;
    delete application;
    return exitCode;
}
