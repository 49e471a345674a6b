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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// The longest wait for the answers of all displays together. A display whose socket accepts but
// never answers would hold the toolkit for ever: libxcb and libwayland wait with poll and no limit.
constexpr auto Budget = std::chrono::seconds(5);

const char *const PlatformInterface = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3";

int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, std::numeric_limits<int>::max()));
}

// A probe asks one display and gives its answer. Its question honours the deadline and a
// descriptor that becomes readable when the answer is no longer awaited, or it does not (libxcb
// waits without a limit): then its thread is left to wait, and ends with the program.
struct Probe
{
    bool (*ask)(Clock::time_point deadline, int stop) = nullptr;
    bool stops = false;
};

bool XcbConnects(Clock::time_point, int)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    // Also frees the connection object that xcb_connect hands back on failure.
    xcb_disconnect(connection);
    return connected;
}

// The Wayland client library, loaded for a compositor's question only: linked into the program it
// would be loaded and relocated at every start (with libffi, most of a millisecond), on X too.
struct WaylandClient
{
    decltype(&wl_display_connect) connect = nullptr;
    decltype(&wl_display_disconnect) disconnect = nullptr;
    decltype(&wl_display_get_fd) fd = nullptr;
    decltype(&wl_display_flush) flush = nullptr;
    decltype(&wl_display_prepare_read) prepareRead = nullptr;
    decltype(&wl_display_cancel_read) cancelRead = nullptr;
    decltype(&wl_display_read_events) readEvents = nullptr;
    decltype(&wl_display_dispatch_pending) dispatchPending = nullptr;
    decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
    decltype(&wl_proxy_get_version) version = nullptr;
    decltype(&wl_proxy_add_listener) addListener = nullptr;
    decltype(&wl_proxy_destroy) destroy = nullptr;
    const wl_interface *callbackInterface = nullptr;

    // Null when the library or one of its symbols is missing; then Qt's Wayland plugin, which
    // needs it too, cannot start either. Kept loaded.
    static const WaylandClient *Load()
    {
        static const WaylandClient loaded = [] {
            WaylandClient client;
            void *library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!library)
                return client;
            const auto find = [library](auto &function, const char *name) {
                function
                    = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
                return function != nullptr;
            };
            const bool complete = find(client.connect, "wl_display_connect")
                && find(client.disconnect, "wl_display_disconnect") && find(client.fd, "wl_display_get_fd")
                && find(client.flush, "wl_display_flush")
                && find(client.prepareRead, "wl_display_prepare_read")
                && find(client.cancelRead, "wl_display_cancel_read")
                && find(client.readEvents, "wl_display_read_events")
                && find(client.dispatchPending, "wl_display_dispatch_pending")
                && find(client.marshalFlags, "wl_proxy_marshal_flags")
                && find(client.version, "wl_proxy_get_version")
                && find(client.addListener, "wl_proxy_add_listener")
                && find(client.destroy, "wl_proxy_destroy")
                && find(client.callbackInterface, "wl_callback_interface");
            if (!complete)
                client.connect = nullptr;
            return client;
        }();
        return loaded.connect ? &loaded : nullptr;
    }
};

// The compositor named by WAYLAND_DISPLAY (or wayland-0) in XDG_RUNTIME_DIR, found as the toolkit's
// own connection finds it, answers a round trip, as it must before the toolkit can start. Asked
// without blocking, so that the connection is closed by the deadline or the stop, answer or none.
bool CompositorAnswers(Clock::time_point deadline, int stop)
{
    const WaylandClient *client = WaylandClient::Load();
    if (!client)
        return false;
    wl_display *display = client->connect(nullptr);
    if (!display)
        return false;
    bool done = false;
    static const wl_callback_listener listener {
        [](void *data, wl_callback *, uint32_t) { *static_cast<bool *>(data) = true; }};
    // wl_display.sync, marshalled as the protocol header's inline wl_display_sync does.
    auto *asDisplay = reinterpret_cast<wl_proxy *>(display);
    wl_proxy *sync = client->marshalFlags(
        asDisplay, WL_DISPLAY_SYNC, client->callbackInterface, client->version(asDisplay), 0, nullptr);
    bool failed = !sync
        || client->addListener(
               sync, reinterpret_cast<void (**)()>(const_cast<wl_callback_listener *>(&listener)), &done)
            != 0;
    while (!done && !failed) {
        if (client->prepareRead(display) != 0) {
            failed = client->dispatchPending(display) < 0;
            continue;
        }
        // The request is a few bytes: a socket that takes none of them is as silent as one that
        // never answers.
        const bool flushed = client->flush(display) >= 0 || errno == EAGAIN;
        pollfd watched[] {{client->fd(display), POLLIN, 0}, {stop, POLLIN, 0}};
        int ready = 0;
        if (flushed) {
            do
                ready = poll(watched, 2, MillisecondsUntil(deadline));
            while (ready < 0 && errno == EINTR);
        }
        if (ready <= 0 || watched[1].revents != 0) {
            client->cancelRead(display);
            failed = true;
        } else {
            failed = client->readEvents(display) < 0 || client->dispatchPending(display) < 0;
        }
    }
    if (sync)
        client->destroy(sync);
    client->disconnect(display);
    return done;
}

// A probe asking in a thread of its own, so that its answer comes while the program goes on (a
// thread costs a fraction of a child process, whose fork copies the toolkit's mappings).
struct PendingProbe
{
    Probe probe;
    std::thread thread;
    std::future<bool> answer;
    int stop = -1; // an eventfd, written when the answer is no longer awaited
    bool answered = false;
    bool finished = false;
};

std::unique_ptr<PendingProbe> StartProbe(Probe probe, Clock::time_point deadline)
{
    auto pending = std::make_unique<PendingProbe>();
    pending->probe = probe;
    pending->stop = eventfd(0, EFD_CLOEXEC);
    auto task = std::make_shared<std::packaged_task<bool()>>(
        [ask = probe.ask, deadline, stop = pending->stop] { return ask(deadline, stop); });
    pending->answer = task->get_future();
    try {
        pending->thread = std::thread([task] { (*task)(); });
    } catch (const std::system_error &) {
        // No thread to be had: asked here, within the same limits where the probe has them.
        (*task)();
    }
    return pending;
}

// The probe's answer, waited for until deadline at most; no time left is no answer. A probe still
// asking is told to stop and joined when it stops, and left to its wait when it cannot.
bool FinishProbe(PendingProbe &pending, Clock::time_point deadline)
{
    if (pending.finished)
        return pending.answered;
    pending.finished = true;
    const bool ready = pending.answer.wait_until(deadline) == std::future_status::ready;
    pending.answered = ready && pending.answer.get();
    if (!ready && pending.stop >= 0) {
        const uint64_t one = 1;
        while (write(pending.stop, &one, sizeof one) < 0 && errno == EINTR) { }
    }
    if (pending.thread.joinable()) {
        if (ready || pending.probe.stops)
            pending.thread.join();
        else
            pending.thread.detach();
    }
    // A thread left waiting never reads its stop.
    if (pending.stop >= 0)
        close(pending.stop);
    pending.stop = -1;
    return pending.answered;
}

// The display or compositor that stands behind a platform's name, or none for a platform that needs
// no asking.
Probe ProbeFor(const QString &name)
{
    if (name == QLatin1String("xcb"))
        return {XcbConnects, false};
    // A connection handed down by the compositor that started the program cannot be asked without
    // disturbing it: taken as it is.
    if (name.startsWith(QLatin1String("wayland")) && !qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return {CompositorAnswers, true};
    return {};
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
    const Clock::time_point deadline = Clock::now() + Budget;

    // The first platform's display is asked at once: its answer comes while the plugins are read.
    const QStringList names = PlatformsToTry();
    std::map<bool (*)(Clock::time_point, int), std::unique_ptr<PendingProbe>> probes;
    if (const Probe first = ProbeFor(names.value(0)); first.ask)
        probes[first.ask] = StartProbe(first, deadline);

    ReleasePlugins();
    keptLoaders = new std::vector<std::unique_ptr<QPluginLoader>>;
    const QSet<QString> installed = InstalledPlatforms(*keptLoaders);

    // Each display is asked once; a name listed twice, or the Wayland plugins' several names, share
    // its answer.
    const auto answerOf = [&](Probe probe) {
        auto known = probes.find(probe.ask);
        if (known == probes.end()) {
            // A display not asked yet when no time is left is not asked at all.
            if (Clock::now() >= deadline)
                return false;
            known = probes.emplace(probe.ask, StartProbe(probe, deadline)).first;
        }
        return FinishProbe(*known->second, deadline);
    };
    bool canShow = false;
    for (const QString &name : names) {
        // Qt goes on to the next name when a plugin is missing or does not start: an empty name
        // loads nothing.
        if (!installed.contains(name))
            continue;
        const Probe probe = ProbeFor(name);
        // Any other platform is honoured as it is, and its outcome is the user's.
        if (!probe.ask || answerOf(probe)) {
            canShow = true;
            break;
        }
    }
    // A display asked early for a platform that is not installed has no say; its probe stops.
    for (auto &entry : probes)
        FinishProbe(*entry.second, Clock::now());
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
