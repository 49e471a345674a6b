#include "dialog/mapiclient.h"

#include "core/mailtourl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QVariant>

#include <vector>

namespace {

// Linux takes one command-line argument of at most MAX_ARG_STRLEN bytes, 128 KiB (32 pages of
// 4 KiB), its terminating zero included. A longer URL cannot reach xdg-open at all; a long letter
// grows about three times when encoded.
constexpr int MaxUrlBytes = 128 * 1024 - 1;

// Names each hand-off process among the application's children.
const char *const HandOffName = "kyrtessra-mail-hand-off";
// Each hand-off's start, in milliseconds on the monotonic clock.
const char *const StartedProperty = "kyrtessraStarted";

qint64 monotonicMilliseconds()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

QList<QProcess *> runningHandOffs()
{
    QList<QProcess *> running;
    if (!QCoreApplication::instance())
        return running;
    const auto processes = QCoreApplication::instance()->findChildren<QProcess *>(
        QLatin1String(HandOffName), Qt::FindDirectChildrenOnly);
    for (QProcess *process : processes) {
        if (process->state() != QProcess::NotRunning)
            running << process;
    }
    return running;
}

} // namespace

MapiClient::~MapiClient() = default;

bool MapiClient::SendMail(const QString &recipient, const QString &subject, const QString &noteText,
    const QString &attachmentPath, QObject *context, const std::function<void()> &failed,
    const std::function<bool(int urlLength)> &mayBeCut)
{
    Q_UNUSED(attachmentPath) // a mailto: URL has no way to carry a file
    const QByteArray url = MailToUrl::Build(recipient, subject, noteText).toEncoded();
    if (url.size() > MaxUrlBytes) {
        failed();
        return false;
    }
    if (url.size() > MailToUrl::MayBeCutAbove && mayBeCut && !mayBeCut(url.size()))
        return false;

    // xdg-open hands the URL itself to the desktop's mailto handler (xdg-email would rewrite it for
    // some mail programs into a form they read as HTML, losing "<...>" and runs of blanks). It may
    // run as long as the mail program it starts, which may outlive the dialog: the process belongs to
    // the application, deletes itself when it ends, and reports to context only while context lives.
    // QDesktopServices::openUrl would say yes as soon as xdg-open has started, even when xdg-open
    // then finds no mail program.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setObjectName(QLatin1String(HandOffName));
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({QString::fromLatin1(url)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    QObject::connect(process, &QProcess::errorOccurred, context, [failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed();
    });
    // A crash or any exit status but 0: xdg-open found no mail program, or the one it found failed.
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
    process->setProperty(StartedProperty, monotonicMilliseconds());
    process->start();
    return true;
}

void MapiClient::FinishHandOffs(int msecs, int handedOverMsecs)
{
    // Events only, never the application's quit: a warning box closed meanwhile is the last window
    // closed again, and its quit must not cut the wait short.
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
    deadline.start(msecs);
    // Wakes the wait when the next hand-off counts as handed over.
    QTimer handedOver;
    handedOver.setSingleShot(true);
    handedOver.setTimerType(Qt::PreciseTimer);
    QObject::connect(&handedOver, &QTimer::timeout, [] {});
    while (!expired) {
        qint64 untilHandedOver = -1; // of the hand-off nearest to it; -1: none left to wait for
        const qint64 now = monotonicMilliseconds();
        for (QProcess *process : runningHandOffs()) {
            const qint64 left = handedOverMsecs - (now - process->property(StartedProperty).toLongLong());
            if (left > 0 && (untilHandedOver < 0 || left < untilHandedOver))
                untilHandedOver = left;
        }
        if (untilHandedOver < 0)
            break;
        handedOver.start(static_cast<int>(untilHandedOver));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Destroying a QProcess kills its process, and the application destroys its children: those
    // still under way leave the application and live on, reachable until the program ends.
    static std::vector<QProcess *> leftRunning;
    for (QProcess *process : runningHandOffs()) {
        process->setParent(nullptr);
        leftRunning.push_back(process);
    }
}
