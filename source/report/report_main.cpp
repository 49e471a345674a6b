// kyrtessra-report: the licence request letter on a terminal, without a display.
#include "core/localecodec.h"
#include "kyrtessraconfig.h"
#include "platform/platform.h"
#include "report/descriptordevice.h"
#include "report/reportcommand.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    // Before anything is opened: a closed standard descriptor would otherwise be taken by the first
    // file the program opens, and the letter written into it.
    const unsigned closed = platform::OpenClosedStandardDescriptors();
    // The locale's code page for the letter and for file names, before the arguments become names.
    LocaleCodec::Install();
    // The arguments as the system gave them, before the toolkit sees them: file names that are not
    // UTF-8 keep their bytes.
    QStringList arguments;
    for (const std::u16string &argument : platform::CommandLineArguments(argc, argv))
        arguments << QString::fromStdU16String(argument);

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kyrtessra-report"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KYRTESSRA_VERSION_TEXT));

    DescriptorDevice in(0, (closed & 1u) != 0, QIODevice::ReadOnly);
    DescriptorDevice out(1, (closed & 2u) != 0);
    DescriptorDevice err(2, (closed & 4u) != 0);
    return RunReportCommand(arguments, in, out, err);
}
