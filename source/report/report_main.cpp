// kyrtessra-report: the licence request letter on a terminal, without a display.
#include "kyrtessraconfig.h"
#include "reportcommand.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kyrtessra-report"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KYRTESSRA_VERSION_TEXT));

    // Unbuffered, so a write that fails is seen where it happens.
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return RunReportCommand(QCoreApplication::arguments(), out, err);
}
