#include "dialog/displaycheck.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace {

// The longest wait for the answers of all displays together. A display whose socket accepts but
// never answers would hold the toolkit for ever: libxcb and libwayland wait with poll and no limit.
constexpr int BudgetSeconds = 5;

const char *const PlatformInterface = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3";

bool XcbConnects()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    // Also frees the connection object that xcb_connect hands back on failure.
    xcb_disconnect(connection);
    return connected;
}

// The compositor named by WAYLAND_DISPLAY (or wayland-0) in XDG_RUNTIME_DIR, found as the toolkit's
// own connection finds it, answers a round trip, as it must before the toolkit can start.
bool CompositorAnswers()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return answered;
}

long MillisecondsUntil(const timespec &deadline)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (deadline.tv_sec - now.tv_sec) * 1000L + (deadline.tv_nsec - now.tv_nsec) / 1000000L;
}

// A probe running in a child process, which is ended when it has not answered by its deadline. The
// child's libraries say why they fail on its standard error, which goes nowhere: the program says it
// in its one line. Started before any thread exists.
struct PendingProbe
{
    pid_t child = -1;
    int answer = -1; // the pipe's reading end; -1 once read, or when the probe ran in this process
    bool answered = false;
};

PendingProbe StartProbe(bool (*probe)())
{
    PendingProbe pending;
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0) {
        pending.answered = probe();
        return pending;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(answer[0]);
        close(answer[1]);
        pending.answered = probe();
        return pending;
    }
    if (child == 0) {
        close(answer[0]);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0)
            dup2(nowhere, STDERR_FILENO);
        const char answered = probe() ? 1 : 0;
        const ssize_t written = write(answer[1], &answered, 1);
        _exit(written == 1 ? 0 : 1);
    }
    close(answer[1]);
    pending.child = child;
    pending.answer = answer[0];
    return pending;
}

// The probe's answer, waited for until deadline at most; no time left is no answer. The child is
// ended and reaped either way.
bool FinishProbe(PendingProbe &pending, const timespec &deadline)
{
    if (pending.child < 0)
        return pending.answered;
    char answered = 0;
    for (;;) {
        const long left = MillisecondsUntil(deadline);
        if (left <= 0)
            break;
        pollfd watched {pending.answer, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // The child's one byte, or the end of the pipe when it died without one (no answer).
        if (ready > 0 && read(pending.answer, &answered, 1) != 1)
            answered = 0;
        break;
    }
    close(pending.answer);
    // Ends a child still waiting; one that has answered is gone or going anyway.
    kill(pending.child, SIGKILL);
    while (waitpid(pending.child, nullptr, 0) < 0 && errno == EINTR) { }
    pending.child = -1;
    pending.answer = -1;
    pending.answered = answered == 1;
    return pending.answered;
}

// The display or compositor that stands behind a platform's name, or none for a platform that needs
// no asking.
using Probe = bool (*)();
Probe ProbeFor(const QString &name)
{
    if (name == QLatin1String("xcb"))
        return XcbConnects;
    // A connection handed down by the compositor that started the program cannot be asked without
    // disturbing it: taken as it is.
    if (name.startsWith(QLatin1String("wayland")) && !qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return CompositorAnswers;
    return nullptr;
}

// The platforms Qt 5.15 tries, in its order, each name in lower case without its ':' options:
// QT_QPA_PLATFORM as a ';' list when set and not empty; otherwise xcb, after wayland in a Wayland
// session.
QStringList PlatformsToTry()
{
    QByteArray list = qgetenv("QT_QPA_PLATFORM");
    if (list.isEmpty())
        list = qgetenv("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
    QStringList names;
    for (const QString &entry : QString::fromLatin1(list).split(QLatin1Char(';')))
        names << entry.section(QLatin1Char(':'), 0, 0).toLower();
    return names;
}

// The names of the platform plugins that Qt would find, read from their metadata as Qt reads it,
// without loading them: in the folder "platforms" of each plugin folder (Qt's own, those of
// QT_PLUGIN_PATH, the program's), and with QT_QPA_PLATFORM_PLUGIN_PATH also in that folder, which
// becomes a plugin folder too, and directly in each plugin folder.
QSet<QString> InstalledPlatforms(std::vector<std::unique_ptr<QPluginLoader>> &loaders)
{
    QStringList pluginFolders {QLibraryInfo::location(QLibraryInfo::PluginsPath)};
    pluginFolders
        += QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    pluginFolders << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    QStringList searched;
    const QString platformPluginPath = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH"));
    if (!platformPluginPath.isEmpty()) {
        pluginFolders << platformPluginPath;
        searched = pluginFolders;
    }
    for (const QString &folder : qAsConst(pluginFolders))
        searched << folder + QLatin1String("/platforms");

    QSet<QString> names;
    for (const QString &folder : qAsConst(searched)) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList(QDir::Files)) {
            if (!QLibrary::isLibrary(file))
                continue;
            auto loader = std::make_unique<QPluginLoader>(dir.filePath(file));
            const QJsonObject metaData = loader->metaData();
            if (metaData.value(QLatin1String("IID")).toString() != QLatin1String(PlatformInterface))
                continue;
            loaders.push_back(std::move(loader));
            const QJsonArray keys
                = metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            for (const QJsonValue &key : keys)
                names.insert(key.toString().toLower());
        }
    }
    return names;
}

// The loaders of the platform plugins read, kept while the toolkit starts: it searches the same
// files, and finds their metadata read. Loading nothing, they unload nothing when they go.
std::vector<std::unique_ptr<QPluginLoader>> *keptLoaders = nullptr;

} // namespace

namespace DisplayCheck {

bool CanShowWindows()
{
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += BudgetSeconds;

    // The first platform's display is asked at once: its answer comes while the plugins are read.
    const QStringList names = PlatformsToTry();
    std::map<Probe, PendingProbe> probes;
    if (const Probe first = ProbeFor(names.value(0)))
        probes[first] = StartProbe(first);

    ReleasePlugins();
    keptLoaders = new std::vector<std::unique_ptr<QPluginLoader>>;
    const QSet<QString> installed = InstalledPlatforms(*keptLoaders);

    // Each display is asked once; a name listed twice, or the Wayland plugins' several names, share
    // its answer.
    const auto answerOf = [&](Probe probe) {
        auto known = probes.find(probe);
        if (known == probes.end())
            known = probes.emplace(probe, StartProbe(probe)).first;
        return FinishProbe(known->second, deadline);
    };
    bool canShow = false;
    for (const QString &name : names) {
        // Qt goes on to the next name when a plugin is missing or does not start: an empty name
        // loads nothing.
        if (!installed.contains(name))
            continue;
        const Probe probe = ProbeFor(name);
        // Any other platform is honoured as it is, and its outcome is the user's.
        if (!probe || answerOf(probe)) {
            canShow = true;
            break;
        }
    }
    // A display asked early for a platform that is not installed has no say; its child goes.
    for (auto &[probe, pending] : probes) {
        if (pending.child >= 0) {
            timespec now {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            FinishProbe(pending, now);
        }
    }
    if (!canShow)
        ReleasePlugins();
    return canShow;
}

void ReleasePlugins()
{
    delete keptLoaders;
    keptLoaders = nullptr;
}

const char *NoDisplayText()
{
    return "KYR Tessra: there is no display to show the dialog on; kyrtessra-report prints the same letter "
           "on this terminal.\n";
}

} // namespace DisplayCheck
