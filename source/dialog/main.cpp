#include "core/localecodec.h"
#include "dialog/displaycheck.h"
#include "dialog/rundialog.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Save writes the locale's code page, and a name chosen in the file dialog gets the bytes the
    // companion gives the same name typed on its command line.
    LocaleCodec::Install();
    if (!DisplayCheck::CanShowWindows()) {
        std::fputs(DisplayCheck::NoDisplayText(), stderr);
        return -1;
    }
    // No option is read, neither ours nor the toolkit's: it sees the program's name alone, which
    // names the window's class.
    int toolkitArgc = argc > 0 && argv[0] ? 1 : 0;
    char *toolkitArgv[] = {toolkitArgc ? argv[0] : nullptr, nullptr};
    prepareHighDpiScaling();
    // The dialog draws nothing with OpenGL: plain raster windows keep the GL driver from being
    // loaded at all (with a software driver that is LLVM too), which costs start-up time and
    // memory, and which unloads at exit leaving allocations no leak checker can name.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    auto *application = new QApplication(toolkitArgc, toolkitArgc ? toolkitArgv : nullptr);
    DisplayCheck::ReleasePlugins();
    QApplication::setApplicationName(QStringLiteral("kyrtessra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kyrtessra.KyrTessra"));
    const int exitCode = runReportDialog(*application);
    delete application;
    return exitCode;
}
