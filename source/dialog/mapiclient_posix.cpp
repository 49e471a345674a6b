#include "mapiclient.h"

#include "mailtourl.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

// Linux takes one command-line argument of at most MAX_ARG_STRLEN bytes, 128 KiB (32 pages of
// 4 KiB), its terminating zero included. A longer URL cannot reach xdg-email at all; a long letter
// grows about three times when encoded.
constexpr int MaxUrlBytes = 128 * 1024 - 1;

} // namespace

MapiClient::~MapiClient() = default;

bool MapiClient::SendMail(const QString &recipient, const QString &subject, const QString &noteText,
    const QString &attachmentPath, QObject *context, const std::function<void()> &failed)
{
    Q_UNUSED(attachmentPath) // a mailto: URL has no way to carry a file
    const QByteArray url = MailToUrl::Build(recipient, subject, noteText).toEncoded();
    if (url.size() > MaxUrlBytes) {
        failed();
        return false;
    }

    // xdg-email may run as long as the mail program it starts, which may outlive the dialog: the
    // process belongs to the application, deletes itself when it ends, and reports to context only
    // while context lives. QDesktopServices::openUrl would say yes as soon as xdg-open has started,
    // even when xdg-open then finds no mail program.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-email"));
    process->setArguments({QString::fromLatin1(url)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    QObject::connect(process, &QProcess::errorOccurred, context, [failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed();
    });
    // A crash or any exit status but 0: xdg-email found no mail program, or the one it found failed.
    // A compose window the user cancels ends with 0.
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), context,
        [failed](int exitCode, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || exitCode != 0)
                failed();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
        &QObject::deleteLater);
    process->start();
    return true;
}
