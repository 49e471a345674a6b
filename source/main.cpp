#include "rundialog.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Q_UNUSED(argv)
    // No option is read: neither ours nor the toolkit's.
    auto *application = new QApplication(argc, nullptr);
    const int exitCode = runReportDialog(*application);
    delete application;
    return exitCode;
}
