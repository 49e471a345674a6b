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
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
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

// Runs probe in a child process, which is ended when it has not answered by deadline; no time left
// is no answer. The child's libraries say why they fail on its standard error, which goes nowhere:
// the program says it in its one line. Called before any thread exists.
bool AnswersBefore(bool (*probe)(), const timespec &deadline)
{
    if (MillisecondsUntil(deadline) <= 0)
        return false;
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0)
        return probe();
    const pid_t child = fork();
    if (child < 0) {
        close(answer[0]);
        close(answer[1]);
        return probe();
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

    char answered = 0;
    for (;;) {
        const long left = MillisecondsUntil(deadline);
        if (left <= 0)
            break;
        pollfd watched {answer[0], POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // The child's one byte, or the end of the pipe when it died without one (no answer).
        if (ready > 0 && read(answer[0], &answered, 1) != 1)
            answered = 0;
        break;
    }
    close(answer[0]);
    // Ends a child still waiting; one that has answered is gone or going anyway.
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    return answered == 1;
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
QSet<QString> InstalledPlatforms()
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
            const QJsonObject metaData = QPluginLoader(dir.filePath(file)).metaData();
            if (metaData.value(QLatin1String("IID")).toString() != QLatin1String(PlatformInterface))
                continue;
            const QJsonArray keys
                = metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            for (const QJsonValue &key : keys)
                names.insert(key.toString().toLower());
        }
    }
    return names;
}

} // namespace

namespace DisplayCheck {

bool CanShowWindows()
{
    const QSet<QString> installed = InstalledPlatforms();
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += BudgetSeconds;

    // Each display is asked once; a name listed twice, or the Wayland plugins' several names, share
    // its answer.
    std::map<bool (*)(), bool> answers;
    const auto answerOf = [&](bool (*probe)()) {
        const auto known = answers.find(probe);
        if (known != answers.end())
            return known->second;
        return answers[probe] = AnswersBefore(probe, deadline);
    };
    for (const QString &name : PlatformsToTry()) {
        // Qt goes on to the next name when a plugin is missing or does not start: an empty name
        // loads nothing.
        if (!installed.contains(name))
            continue;
        if (name == QLatin1String("xcb")) {
            if (answerOf(XcbConnects))
                return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            // A connection handed down by the compositor that started the program cannot be asked
            // without disturbing it: taken as it is.
            if (qEnvironmentVariableIsSet("WAYLAND_SOCKET") || answerOf(CompositorAnswers))
                return true;
        } else {
            // Any other platform is honoured as it is, and its outcome is the user's.
            return true;
        }
    }
    return false;
}

const char *NoDisplayText()
{
    return "KYR Tessra: there is no display to show the dialog on; kyrtessra-report prints the same letter "
           "on this terminal.\n";
}

} // namespace DisplayCheck
