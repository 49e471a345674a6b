// Both real programs where there is no display: the dialog program's one line and -1 (also for an X
// display or a Wayland compositor that accepts and never answers, and for platforms that are not
// installed), the companion's letter, and the libraries the companion is linked against. The display
// check itself is also asked in this process, against a compositor that answers. The variables that
// choose a display or a platform are taken out of every child's environment unless a row sets them.
#include "dialog/displaycheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray noDisplayLine
    = "KYR Tessra: there is no display to show the dialog on; kyrtessra-report prints "
      "the same letter on this terminal.\n";

struct Finished
{
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = 0;
    QByteArray out;
    QByteArray err;
};

QProcessEnvironment headlessEnvironment(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_SOCKET"));
    environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"));
    environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    return environment;
}

// Runs program to its end; a generous bound guards against a hang only.
Finished run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    const QString &folder)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return finished;
    }
    finished.ended = true;
    finished.status = process.exitStatus();
    finished.exitCode = process.exitCode();
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

// The socket file of a local X display; its abstract name is the same path after a zero byte.
QByteArray displaySocketPath(int number)
{
    return "/tmp/.X11-unix/X" + QByteArray::number(number);
}

// Whether an X server's lock file or socket file says that the display number is in use.
bool displayFilesExist(int number)
{
    return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
        || QFile::exists(QFile::decodeName(displaySocketPath(number)));
}

// Binds socket to the display number's local name, the abstract one (which has no file) or the socket
// file; returns bind's result.
int bindDisplayName(int socket, int number, bool abstract)
{
    const QByteArray path = displaySocketPath(number);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const int offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.constData(), static_cast<size_t>(path.size()));
    // A file's name ends with its zero byte; an abstract name is exactly as long as given.
    const auto length
        = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return bind(socket, reinterpret_cast<const sockaddr *>(&address), length);
}

// Holds an X display number for this process alone by binding its abstract socket name, which libxcb
// tries first: a name bound without listening refuses connections, so libxcb goes on to the socket
// file, and the test processes that run beside this one (which choose numbers the same way) pass over
// the number. Checking for the files alone would let another test's silent display take the number.
class DisplayNumber
{
public:
    DisplayNumber()
    {
        for (int number = 4000; number < 5000 && m_socket < 0; ++number) {
            if (displayFilesExist(number))
                continue;
            const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (socket < 0)
                return;
            if (bindDisplayName(socket, number, true) == 0) {
                m_socket = socket;
                m_number = number;
            } else {
                ::close(socket); // taken: the next number
            }
        }
    }
    ~DisplayNumber()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    DisplayNumber(const DisplayNumber &) = delete;
    DisplayNumber &operator=(const DisplayNumber &) = delete;

    // -1 when no number was free.
    int number() const { return m_number; }

private:
    int m_socket = -1;
    int m_number = -1;
};

// What arrived on the first connection a listening socket took, and whether its other end has closed:
// once the program has ended, a connection still open would mean that a child of it lives on.
struct Arrived
{
    bool connected = false;
    QByteArray request;
    bool closed = false;
};

Arrived firstConnection(int listening)
{
    Arrived arrived;
    const int connection = accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0)
        return arrived;
    arrived.connected = true;
    for (;;) {
        char buffer[256];
        const ssize_t size = recv(connection, buffer, sizeof(buffer), 0);
        if (size < 0 && errno == EINTR)
            continue;
        if (size > 0) {
            arrived.request.append(buffer, static_cast<int>(size));
            continue;
        }
        // 0: the other end closed; -1 with EAGAIN: still open, nothing more to read.
        arrived.closed = size == 0;
        break;
    }
    ::close(connection);
    return arrived;
}

// A listening socket file of the local domain; -1 when it cannot be made.
int listenAt(const QByteArray &path)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (socket < 0 || static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) {
        if (socket >= 0)
            ::close(socket);
        return -1;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    if (bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || listen(socket, 8) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// A Wayland compositor's socket in the runtime folder: it takes connections and never answers, so a
// client's first round trip would wait for ever.
class SilentCompositor
{
public:
    SilentCompositor(const QString &runtimeFolder, const QString &name)
        : m_path(QFile::encodeName(runtimeFolder + QLatin1Char('/') + name))
        , m_socket(listenAt(m_path))
    { }
    ~SilentCompositor()
    {
        if (m_socket >= 0) {
            ::close(m_socket);
            QFile::remove(QFile::decodeName(m_path));
        }
    }
    SilentCompositor(const SilentCompositor &) = delete;
    SilentCompositor &operator=(const SilentCompositor &) = delete;

    bool listening() const { return m_socket >= 0; }
    Arrived firstConnection() const { return ::firstConnection(m_socket); }

private:
    QByteArray m_path;
    int m_socket;
};

// A Wayland compositor that answers the one request of a client's round trip (wl_display.sync) with
// its callback's done event, as every compositor does, and nothing else. It serves from a child
// process, so that the test itself stays one thread while the display check forks.
class AnsweringCompositor
{
public:
    AnsweringCompositor(const QString &runtimeFolder, const QString &name)
        : m_path(QFile::encodeName(runtimeFolder + QLatin1Char('/') + name))
    {
        const int socket = listenAt(m_path);
        if (socket < 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            serve(socket);
            _exit(0);
        }
        ::close(socket);
    }
    ~AnsweringCompositor()
    {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        QFile::remove(QFile::decodeName(m_path));
    }
    AnsweringCompositor(const AnsweringCompositor &) = delete;
    AnsweringCompositor &operator=(const AnsweringCompositor &) = delete;

    bool serving() const { return m_child > 0; }

private:
    // Messages are 32-bit words in the machine's order: the object, then the size in bytes (high half)
    // and the opcode (low half), then the arguments. sync is request 0 of the display, object 1; done
    // is event 0 of the callback that sync names.
    static void serve(int socket)
    {
        for (;;) {
            pollfd waiting {socket, POLLIN, 0};
            poll(&waiting, 1, -1);
            const int connection = accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            uint32_t words[3];
            size_t got = 0;
            while (got < sizeof(words)) {
                const ssize_t size
                    = read(connection, reinterpret_cast<char *>(words) + got, sizeof(words) - got);
                if (size <= 0)
                    break;
                got += static_cast<size_t>(size);
            }
            if (got == sizeof(words) && words[0] == 1 && words[1] == (12u << 16)) {
                const uint32_t done[3] {words[2], 12u << 16, 1};
                if (write(connection, done, sizeof(done)) != sizeof(done))
                    _exit(1);
            }
            char rest[256];
            while (read(connection, rest, sizeof(rest)) > 0) { }
            ::close(connection);
        }
    }

    QByteArray m_path;
    pid_t m_child = -1;
};

// Whether Qt's Wayland platform (qtwayland5) is installed where Qt looks first.
bool waylandPlatformInstalled(const QString &plugin = QStringLiteral("libqwayland-generic.so"))
{
    return QFile::exists(
        QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/") + plugin);
}

// An X display whose socket takes connections and never answers: the kernel completes each connection
// into the listening socket's queue, and nothing reads it until the test looks at what arrived.
class SilentDisplay
{
public:
    enum Kind
    {
        Abstract, // Linux's abstract socket "@/tmp/.X11-unix/X<n>", which libxcb tries first
        SocketFile, // /tmp/.X11-unix/X<n>
        Network // 127.0.0.1, port 6000 + n
    };

    explicit SilentDisplay(Kind kind)
        : m_kind(kind)
    {
        if (kind == SocketFile && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix"))) {
            if (!QDir().mkpath(QStringLiteral("/tmp/.X11-unix"))) {
                m_problem = QStringLiteral("cannot create /tmp/.X11-unix");
                return;
            }
            m_madeFolder = true;
            QFile::setPermissions(QStringLiteral("/tmp/.X11-unix"),
                QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup
                    | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                    | QFileDevice::WriteOther | QFileDevice::ExeOther);
        }
        if (kind == Abstract) {
            // The listening socket holds the abstract name, and so the number, itself.
            for (int number = 4000; number < 5000 && m_socket < 0; ++number) {
                if (!displayFilesExist(number) && listenAs(number))
                    m_display = QStringLiteral(":%1").arg(number);
            }
        } else {
            // Numbers whose file or port is in use elsewhere stay held until one is found.
            std::vector<std::unique_ptr<DisplayNumber>> passedOver;
            while (m_socket < 0) {
                auto held = std::make_unique<DisplayNumber>();
                if (held->number() < 0)
                    break;
                if (listenAs(held->number())) {
                    m_display = (kind == Network ? QStringLiteral("127.0.0.1:%1") : QStringLiteral(":%1"))
                                    .arg(held->number());
                    m_held = std::move(held);
                } else {
                    passedOver.push_back(std::move(held));
                }
            }
        }
        if (m_socket < 0 && m_problem.isEmpty())
            m_problem = QStringLiteral("no free display number between 4000 and 4999");
    }
    ~SilentDisplay()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        if (!m_file.isEmpty())
            QFile::remove(m_file);
        if (m_madeFolder)
            QDir().rmdir(QStringLiteral("/tmp/.X11-unix"));
    }
    SilentDisplay(const SilentDisplay &) = delete;
    SilentDisplay &operator=(const SilentDisplay &) = delete;

    QString display() const { return m_display; }
    QString problem() const { return m_problem; }

    // The first waiting connection: an X client's setup request starts with 'l' or 'B' (its byte
    // order).
    Arrived firstConnection() const { return ::firstConnection(m_socket); }

private:
    bool listenAs(int number)
    {
        const int family = m_kind == Network ? AF_INET : AF_UNIX;
        const int socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0) {
            m_problem = QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        int bound = -1;
        if (m_kind == Network) {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bound = bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
        } else {
            bound = bindDisplayName(socket, number, m_kind == Abstract);
        }
        if (bound != 0 || listen(socket, 8) != 0) {
            ::close(socket);
            return false; // taken: the next number
        }
        m_socket = socket;
        if (m_kind == SocketFile)
            m_file = QFile::decodeName(displaySocketPath(number));
        return true;
    }

    Kind m_kind;
    int m_socket = -1;
    QString m_display;
    QString m_file;
    QString m_problem;
    bool m_madeFolder = false;
    std::unique_ptr<DisplayNumber> m_held;
};

// The shared libraries an executable names in its dynamic section.
QStringList neededLibraries(const QString &executable)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        return {QStringLiteral("<readelf missing>")};
    QProcess process;
    process.start(readelf, {QStringLiteral("-d"), executable});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {QStringLiteral("<readelf failed>")};
    QStringList libraries;
    const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QRegularExpressionMatch match = needed.match(QString::fromUtf8(line));
        if (match.hasMatch())
            libraries << match.captured(1);
    }
    return libraries;
}

bool anyStartsWith(const QStringList &libraries, const QString &prefix)
{
    for (const QString &library : libraries) {
        if (library.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

class HeadlessTest : public QObject
{
    Q_OBJECT

private slots:
    void dialogWithoutDisplay_data();
    void dialogWithoutDisplay();
    void dialogWithSilentDisplay_data();
    void dialogWithSilentDisplay();
    void dialogHonoursChosenPlatform_data();
    void dialogHonoursChosenPlatform();
    void dialogBesideWorkingDisplay_data();
    void dialogBesideWorkingDisplay();
    void checkAsksCompositor_data();
    void checkAsksCompositor();
    void companionLongestHostName_data();
    void companionLongestHostName();
    void companionWithoutDisplay_data();
    void companionWithoutDisplay();
    void companionJsonMatchesLetter();
    void companionLinksNoGuiLibrary();
};

void HeadlessTest::dialogWithoutDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, empty for none
    QTest::addColumn<QString>("sessionType"); // XDG_SESSION_TYPE, empty for none
    const QString none;
    // Replaced by a display number that this test holds and nothing serves.
    const QString dead = QStringLiteral("<dead>");
    const QString wayland = QStringLiteral("wayland");
    // clang-format off
    QTest::newRow("no DISPLAY")                  << none << none << none << none;
    QTest::newRow("DISPLAY that nothing serves") << dead << none << none << none;
    QTest::newRow("DISPLAY malformed")           << QStringLiteral("no-such-host-name:") << none << none << none;
    // Outside a Wayland session Qt 5 takes xcb alone.
    QTest::newRow("Wayland display alone")       << none << QStringLiteral("wayland-0") << none << none;
    QTest::newRow("X session")                   << dead << QStringLiteral("wayland-0") << none << QStringLiteral("x11");
    // X named by the user is asked like the default.
    QTest::newRow("xcb named, no DISPLAY")       << none << none << QStringLiteral("xcb") << none;
    QTest::newRow("xcb named, dead DISPLAY")     << dead << none << QStringLiteral("xcb") << none;
    QTest::newRow("xcb in capitals")             << none << none << QStringLiteral("XCB") << none;
    QTest::newRow("xcb with options")            << none << none << QStringLiteral("xcb:nograb:foo=1") << none;
    QTest::newRow("xcb twice, an empty name")    << none << none << QStringLiteral("xcb;;xcb:foo=1;") << none;
    QTest::newRow("only empty names")            << none << none << QStringLiteral(";:foo;") << none;
    // Wayland needs its compositor: none has a socket in the runtime folder here.
    QTest::newRow("wayland named, no compositor")     << none << none << wayland << none;
    QTest::newRow("wayland-egl named, no compositor") << none << QStringLiteral("wayland-1") << QStringLiteral("wayland-egl") << none;
    QTest::newRow("wayland then xcb, neither")        << dead << none << QStringLiteral("wayland;xcb") << none;
    QTest::newRow("Wayland session, neither")         << dead << QStringLiteral("wayland-0") << none << wayland;
    // A platform whose plugin is not installed cannot start.
    QTest::newRow("plugin not installed")             << none << none << QStringLiteral("bogus") << none;
    QTest::newRow("plugins not installed, then xcb")  << none << none << QStringLiteral("bogus;nosuch:foo=1;xcb") << wayland;
    // clang-format on
}

void HeadlessTest::dialogWithoutDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, platform);
    QFETCH(QString, sessionType);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = headlessEnvironment(folder.path());
    std::unique_ptr<DisplayNumber> held;
    if (display == QLatin1String("<dead>")) {
        held = std::make_unique<DisplayNumber>();
        QVERIFY2(held->number() >= 0, "no free display number between 4000 and 4999");
        display = QStringLiteral(":%1").arg(held->number());
    }
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!waylandDisplay.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!sessionType.isEmpty())
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), sessionType);

    const Finished finished = run(QStringLiteral(KYRTESSRA_PROGRAM), {}, environment, folder.path());
    QVERIFY(finished.ended);
    // No abort, no core: an ordinary end with the program's -1.
    QCOMPARE(finished.status, QProcess::NormalExit);
    QCOMPARE(finished.exitCode, 255);
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(finished.err, noDisplayLine);
    QVERIFY(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void HeadlessTest::dialogWithSilentDisplay_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, empty for none
    QTest::addColumn<QString>("sessionType"); // XDG_SESSION_TYPE, empty for none
    QTest::addColumn<bool>("silentCompositor"); // a compositor's socket that never answers, else none
    QTest::addColumn<bool>("displayAsked");
    QTest::addColumn<bool>("compositorAsked");
    const QString none;
    const QString wayland = QStringLiteral("wayland");
    const int abstract = SilentDisplay::Abstract;
    // clang-format off
    QTest::newRow("abstract socket")                << abstract << none << none << false << true << false;
    QTest::newRow("socket file, xcb named")         << int(SilentDisplay::SocketFile) << QStringLiteral("xcb") << none << false << true << false;
    QTest::newRow("loopback network display")       << int(SilentDisplay::Network) << none << none << false << true << false;
    // Qt goes on to xcb when wayland cannot start.
    QTest::newRow("wayland then xcb, no compositor") << abstract << QStringLiteral("wayland;xcb") << none << false << true << false;
    QTest::newRow("Wayland session, no compositor")  << abstract << none << wayland << false << true << false;
    // One time limit for all: a compositor that never answers leaves no time to the display.
    QTest::newRow("wayland named, silent compositor") << abstract << wayland << none << true << false << true;
    QTest::newRow("Wayland session, both silent")     << abstract << none << wayland << true << false << true;
    QTest::newRow("wayland-egl then xcb, both silent") << abstract << QStringLiteral("wayland-egl:foo;xcb") << none << true << false << true;
    QTest::newRow("xcb then wayland, both silent")    << abstract << QStringLiteral("xcb;wayland") << none << true << true << false;
    // clang-format on
}

// A display or compositor that accepts the connection and never answers counts as none: the program
// ends the wait itself, and never starts the toolkit, whose own connection would hang the same way.
void HeadlessTest::dialogWithSilentDisplay()
{
    QFETCH(int, kind);
    QFETCH(QString, platform);
    QFETCH(QString, sessionType);
    QFETCH(bool, silentCompositor);
    QFETCH(bool, displayAsked);
    QFETCH(bool, compositorAsked);
    if (compositorAsked && !waylandPlatformInstalled(QStringLiteral("libqwayland-egl.so")))
        QSKIP("Qt's Wayland platform (qtwayland5) is not installed: the compositor is never asked");
    const SilentDisplay silent(static_cast<SilentDisplay::Kind>(kind));
    QVERIFY2(!silent.display().isEmpty(), qPrintable(silent.problem()));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = headlessEnvironment(folder.path());
    environment.insert(QStringLiteral("DISPLAY"), silent.display());
    // No authority file: the connection sends its setup request without a cookie.
    environment.insert(QStringLiteral("XAUTHORITY"), folder.filePath(QStringLiteral("no-authority")));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!sessionType.isEmpty())
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), sessionType);
    std::unique_ptr<SilentCompositor> compositor;
    if (silentCompositor) {
        compositor = std::make_unique<SilentCompositor>(folder.path(), QStringLiteral("wayland-silent"));
        QVERIFY(compositor->listening());
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-silent"));
    }

    const Finished finished = run(QStringLiteral(KYRTESSRA_PROGRAM), {}, environment, folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.status, QProcess::NormalExit);
    QCOMPARE(finished.exitCode, 255);
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(finished.err, noDisplayLine);
    // Where the program did wait, its request arrived; and nothing of the program holds a connection
    // open after its end.
    const Arrived atDisplay = silent.firstConnection();
    QCOMPARE(atDisplay.connected, displayAsked);
    if (displayAsked) {
        QVERIFY2(atDisplay.request.startsWith('l') || atDisplay.request.startsWith('B'),
            atDisplay.request.toHex().constData());
        QVERIFY(atDisplay.closed);
    }
    if (compositor) {
        const Arrived atCompositor = compositor->firstConnection();
        QCOMPARE(atCompositor.connected, compositorAsked);
        if (compositorAsked) {
            // wl_display.sync: object 1, request 0, 12 bytes.
            const uint32_t sync[2] {1, 12u << 16};
            QVERIFY2(atCompositor.request.startsWith(
                         QByteArray(reinterpret_cast<const char *>(sync), sizeof(sync))),
                atCompositor.request.toHex().constData());
            QVERIFY(atCompositor.closed);
        }
    }
}

void HeadlessTest::dialogHonoursChosenPlatform_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("offscreen") << QStringLiteral("offscreen");
    QTest::newRow("offscreen in capitals, with an option") << QStringLiteral("OFFSCREEN:foo=1");
    // Qt goes on to the next name when X has no display; so does the check.
    QTest::newRow("xcb without display, then offscreen") << QStringLiteral("xcb:foo=1;offscreen");
    QTest::newRow("offscreen, then xcb") << QStringLiteral("offscreen;xcb");
    // Qt passes over a platform that is not installed, or that has no compositor.
    QTest::newRow("not installed, then offscreen") << QStringLiteral("bogus;offscreen");
    QTest::newRow("wayland without compositor, then offscreen") << QStringLiteral("wayland;offscreen");
}

void HeadlessTest::dialogHonoursChosenPlatform()
{
    QFETCH(QString, platform);
    // With a platform of the user's choice other than X, the program does not ask for a display: it
    // starts.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = headlessEnvironment(folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(KYRTESSRA_PROGRAM), QStringList());
    QVERIFY(process.waitForStarted());
    // Running after this bound shows the dialog; an early end must not be the no-display refusal.
    if (process.waitForFinished(3000)) {
        QFAIL(qPrintable(QStringLiteral("ended with %1: %2")
                             .arg(process.exitCode())
                             .arg(QString::fromLocal8Bit(process.readAllStandardError()))));
    }
    process.kill();
    process.waitForFinished();
    QVERIFY(!process.readAllStandardError().contains("no display"));
}

void HeadlessTest::dialogBesideWorkingDisplay_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, empty for none
    QTest::addColumn<bool>("silentCompositor"); // a compositor's socket that never answers, else none
    QTest::addColumn<bool>("shows");
    // In a Wayland session Qt tries wayland first: a compositor that never answers would hold it for
    // ever before it reaches X, so the program refuses; without a compositor Qt goes on to X.
    QTest::newRow("Wayland session, silent compositor") << QString() << true << false;
    QTest::newRow("Wayland session, no compositor") << QString() << false << true;
    QTest::newRow("xcb, then the silent compositor") << QStringLiteral("xcb;wayland") << true << true;
}

// A real X display (Xvfb) beside a Wayland compositor, in a Wayland session.
void HeadlessTest::dialogBesideWorkingDisplay()
{
    QFETCH(QString, platform);
    QFETCH(bool, silentCompositor);
    QFETCH(bool, shows);
    if (silentCompositor && !waylandPlatformInstalled())
        QSKIP("Qt's Wayland platform (qtwayland5) is not installed: the compositor is never asked");
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    QVERIFY2(!xvfb.isEmpty(), "Xvfb is not installed");
    QProcess server;
    const auto stop = qScopeGuard([&server] {
        server.kill();
        server.waitForFinished();
    });
    // The server picks a free display itself and writes its number once it accepts clients.
    server.start(xvfb,
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("800x600x24")});
    QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
    while (!server.canReadLine()) {
        QVERIFY2(server.state() == QProcess::Running, server.readAllStandardError().constData());
        server.waitForReadyRead(100);
    }
    bool ok = false;
    const int number = server.readLine().trimmed().toInt(&ok);
    QVERIFY(ok);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = headlessEnvironment(folder.path());
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    std::unique_ptr<SilentCompositor> compositor;
    if (silentCompositor) {
        compositor = std::make_unique<SilentCompositor>(folder.path(), QStringLiteral("wayland-silent"));
        QVERIFY(compositor->listening());
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-silent"));
    }

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(KYRTESSRA_PROGRAM), QStringList());
    QVERIFY(process.waitForStarted());
    // A hang guard only: the refusal comes after the one time limit.
    const bool ended = process.waitForFinished(shows ? 8000 : 60000);
    if (shows) {
        // Running after this bound shows the dialog; an early end must not be the no-display refusal.
        if (ended) {
            QFAIL(qPrintable(QStringLiteral("ended with %1: %2")
                                 .arg(process.exitCode())
                                 .arg(QString::fromLocal8Bit(process.readAllStandardError()))));
        }
        process.kill();
        process.waitForFinished();
        QVERIFY(!process.readAllStandardError().contains("no display"));
    } else {
        QVERIFY(ended);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 255);
        QCOMPARE(process.readAllStandardError(), noDisplayLine);
        const Arrived arrived = compositor->firstConnection();
        QVERIFY(arrived.connected);
        QVERIFY(arrived.closed);
    }
}

void HeadlessTest::checkAsksCompositor_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, empty for none
    QTest::addColumn<QString>("sessionType"); // XDG_SESSION_TYPE, empty for none
    QTest::addColumn<int>("compositor"); // 0: none, 1: one that answers, 2: one that never answers
    QTest::addColumn<QString>("waylandSocket"); // WAYLAND_SOCKET, empty for none
    QTest::addColumn<bool>("canShow");
    const QString none;
    const QString wayland = QStringLiteral("wayland");
    // clang-format off
    QTest::newRow("wayland named, compositor answers")      << wayland << none << 1 << none << true;
    QTest::newRow("wayland-egl with options, answers")      << QStringLiteral("WAYLAND-EGL:foo=1") << none << 1 << none << true;
    QTest::newRow("not installed, then wayland")            << QStringLiteral("bogus;wayland") << none << 1 << none << true;
    QTest::newRow("Wayland session, compositor answers")    << none << wayland << 1 << none << true;
    QTest::newRow("X session, compositor answers")          << none << QStringLiteral("x11") << 1 << none << false;
    QTest::newRow("no session type, compositor answers")    << none << none << 1 << none << false;
    QTest::newRow("xcb named, compositor answers")          << QStringLiteral("xcb") << wayland << 1 << none << false;
    QTest::newRow("wayland named, no compositor")           << wayland << none << 0 << none << false;
    QTest::newRow("wayland named, silent compositor")       << wayland << none << 2 << none << false;
    // A connection handed down by a compositor is taken as it is, never used by the check.
    QTest::newRow("connection handed down")                 << wayland << none << 0 << QStringLiteral("99") << true;
    // clang-format on
}

// The display check itself, in this process: a compositor that answers a round trip can show the
// dialog. The program cannot be run against this one, which serves nothing but the round trip.
void HeadlessTest::checkAsksCompositor()
{
    QFETCH(QString, platform);
    QFETCH(QString, sessionType);
    QFETCH(int, compositor);
    QFETCH(QString, waylandSocket);
    QFETCH(bool, canShow);
    if (!waylandPlatformInstalled(QStringLiteral("libqwayland-egl.so")))
        QSKIP("Qt's Wayland platform (qtwayland5) is not installed: the check takes no Wayland platform");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    std::unique_ptr<AnsweringCompositor> answering;
    std::unique_ptr<SilentCompositor> silent;
    if (compositor == 1) {
        answering = std::make_unique<AnsweringCompositor>(folder.path(), QStringLiteral("wayland-test"));
        QVERIFY(answering->serving());
    } else if (compositor == 2) {
        silent = std::make_unique<SilentCompositor>(folder.path(), QStringLiteral("wayland-test"));
        QVERIFY(silent->listening());
    }

    const QByteArrayList names {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR",
        "XDG_SESSION_TYPE", "QT_QPA_PLATFORM", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"};
    QList<QPair<QByteArray, QByteArray>> saved;
    for (const QByteArray &name : names) {
        saved << qMakePair(
            name, qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData()) : QByteArray());
        qunsetenv(name.constData());
    }
    const auto restore = qScopeGuard([&saved] {
        for (const auto &entry : saved) {
            if (entry.second.isNull())
                qunsetenv(entry.first.constData());
            else
                qputenv(entry.first.constData(), entry.second);
        }
    });
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    if (compositor != 0)
        qputenv("WAYLAND_DISPLAY", "wayland-test");
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLatin1());
    if (!sessionType.isEmpty())
        qputenv("XDG_SESSION_TYPE", sessionType.toLatin1());
    if (!waylandSocket.isEmpty())
        qputenv("WAYLAND_SOCKET", waylandSocket.toLatin1());

    QCOMPARE(DisplayCheck::CanShowWindows(), canShow);
    if (silent) {
        const Arrived arrived = silent->firstConnection();
        QVERIFY(arrived.connected);
        QVERIFY(arrived.closed);
    }
}

void HeadlessTest::companionLongestHostName_data()
{
    QTest::addColumn<QByteArray>("hostName");
    const QByteArray name = "kyrtessra-longest-host-name-" + QByteArray("0123456789").repeated(4);
    QTest::newRow("63 characters") << name.left(63);
    QTest::newRow("64 characters, the longest Linux allows") << name.left(64);
}

// The component asks the system itself for the host name, so the name is set for real, in a UTS
// namespace of the test's own: as root (CI) with unshare --uts, otherwise in a user namespace too.
void HeadlessTest::companionLongestHostName()
{
    QFETCH(QByteArray, hostName);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString hostname = QStandardPaths::findExecutable(QStringLiteral("hostname"));
    QVERIFY2(!unshare.isEmpty() && !hostname.isEmpty(), "unshare (util-linux) and hostname are needed");
    QStringList namespaces {QStringLiteral("--uts")};
    if (geteuid() != 0)
        namespaces.prepend(QStringLiteral("--map-root-user"));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QProcessEnvironment environment = headlessEnvironment(folder.path());
    // Sets the name, then runs the rest of the command line under it.
    const auto inNamespace = [&](const QStringList &command) {
        return run(unshare,
            namespaces
                + QStringList {QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("\"$0\" \"$1\" || exit 97; shift; exec \"$@\""), hostname,
                    QString::fromLatin1(hostName)}
                + command,
            environment, folder.path());
    };

    // The namespace itself must work here; a refusal fails the test with its reason.
    const Finished trial = inNamespace({hostname});
    QVERIFY(trial.ended);
    QVERIFY2(trial.exitCode == 0 && trial.out == hostName + '\n',
        qPrintable(QStringLiteral("cannot set the host name in a UTS namespace (exit %1): %2")
                       .arg(trial.exitCode)
                       .arg(QString::fromLocal8Bit(trial.err))));

    const Finished letter = inNamespace({QStringLiteral(KYRTESSRA_REPORT_PROGRAM)});
    QVERIFY(letter.ended);
    QCOMPARE(letter.status, QProcess::NormalExit);
    QVERIFY2(letter.exitCode == 0, letter.err.constData());
    QCOMPARE(letter.err, QByteArray());
    QVERIFY2(letter.out.contains("\nHost name          " + hostName + '\n'), letter.out.constData());

    const Finished json = inNamespace({QStringLiteral(KYRTESSRA_REPORT_PROGRAM), QStringLiteral("--json")});
    QVERIFY(json.ended);
    QVERIFY2(json.exitCode == 0, json.err.constData());
    QCOMPARE(QJsonDocument::fromJson(json.out).object().value(QStringLiteral("hostName")).toString(),
        QString::fromLatin1(hostName));
}

void HeadlessTest::companionWithoutDisplay_data()
{
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("no settings file")
        << QByteArray()
        << QStringLiteral(
               R"(^To support,\n\nI'm sending you the locking codes for my machine:\n\n)"
               R"(Host name          .*\n.*<PRODUCT NAME HERE>\n\. \. \. \n\n<YOUR NAME HERE>\n$)");
    QTest::newRow("short letter, one code")
        << QByteArray(
               "FULLMODE=0\nLONG_LOCKINGCODES=1\nSHORT_LOCKINGCODES=0\nDISK_ID=0\nMAC_ADDRESS=1\nIDKEY=0\n")
        // The letter's own line feed ends it: no second one, no blank line.
        << QStringLiteral(R"(^The locking code for my machine \(selector 10\):\n\n[^\n]+\n$)");
    QTest::newRow("configuration error")
        << QByteArray("FULLMODE=0\r\nDISK_ID=0\r\nMAC_ADDRESS=0\r\nIDKEY=0\r\n")
        << QStringLiteral(R"(^Configuration error\. Please check the KYR Tessra settings\n$)");
}

void HeadlessTest::companionWithoutDisplay()
{
    QFETCH(QByteArray, settingsFile);
    QFETCH(QString, pattern);
    // A copy of the program with its own settings file beside it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("kyrtessra-report"));
    QVERIFY(QFile::copy(QStringLiteral(KYRTESSRA_REPORT_PROGRAM), program));
    if (!settingsFile.isNull()) {
        QFile file(folder.filePath(QStringLiteral("KyrTessra.tcf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settingsFile);
    }
    QTemporaryDir work;
    QVERIFY(work.isValid());

    const Finished finished = run(program, {}, headlessEnvironment(work.path()), work.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.status, QProcess::NormalExit);
    QVERIFY2(finished.exitCode == 0, finished.err.constData());
    QCOMPARE(finished.err, QByteArray());
    const QRegularExpression expected(pattern, QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(expected.match(QString::fromUtf8(finished.out)).hasMatch(), finished.out.constData());
    QVERIFY(!finished.out.contains('\r'));
}

void HeadlessTest::companionJsonMatchesLetter()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QProcessEnvironment environment = headlessEnvironment(folder.path());
    const Finished letter = run(QStringLiteral(KYRTESSRA_REPORT_PROGRAM), {}, environment, folder.path());
    const Finished json = run(
        QStringLiteral(KYRTESSRA_REPORT_PROGRAM), {QStringLiteral("--json")}, environment, folder.path());
    QVERIFY(letter.ended && json.ended);
    QCOMPARE(letter.exitCode, 0);
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(letter.err, QByteArray());
    QCOMPARE(json.err, QByteArray());

    QJsonParseError error;
    const QJsonObject facts = QJsonDocument::fromJson(json.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    // Each value stands in the letter on its own line, where the letter puts it.
    const QString text = QString::fromUtf8(letter.out);
    const QJsonObject mac = facts.value(QStringLiteral("identification"))
                                .toObject()
                                .value(QStringLiteral("macAddress"))
                                .toObject();
    const QJsonObject system = facts.value(QStringLiteral("operatingSystem")).toObject();
    const QStringList lines {
        QStringLiteral("Host name          ") + facts.value(QStringLiteral("hostName")).toString(),
        QStringLiteral("MAC  address       ") + facts.value(QStringLiteral("macAddress")).toString(),
        QStringLiteral("MAC address (%1)   %2       %3")
            .arg(mac.value(QStringLiteral("selector")).toString(),
                mac.value(QStringLiteral("longCode")).toString(),
                mac.value(QStringLiteral("shortCode")).toString()),
        QStringLiteral("Operating system name         ") + system.value(QStringLiteral("name")).toString(),
        QStringLiteral("Operating system version      ") + system.value(QStringLiteral("version")).toString(),
        QStringLiteral("Operating system architecture ")
            + system.value(QStringLiteral("architecture")).toString(),
        QStringLiteral("Application version           ")
            + facts.value(QStringLiteral("application"))
                  .toObject()
                  .value(QStringLiteral("version"))
                  .toString(),
    };
    for (const QString &line : lines)
        QVERIFY2(text.contains(QLatin1Char('\n') + line + QLatin1Char('\n')), qPrintable(line));
}

void HeadlessTest::companionLinksNoGuiLibrary()
{
    const QStringList companion = neededLibraries(QStringLiteral(KYRTESSRA_REPORT_PROGRAM));
    QVERIFY2(
        companion.contains(QStringLiteral("libQt5Core.so.5")), qPrintable(companion.join(QLatin1Char(' '))));
    for (const QString &forbidden : {QStringLiteral("libQt5Gui"), QStringLiteral("libQt5Widgets"),
             QStringLiteral("libxcb"), QStringLiteral("libX11"), QStringLiteral("libGL")})
        QVERIFY2(!anyStartsWith(companion, forbidden), qPrintable(companion.join(QLatin1Char(' '))));

    // The same reading sees the toolkit in the dialog program.
    const QStringList dialog = neededLibraries(QStringLiteral(KYRTESSRA_PROGRAM));
    QVERIFY2(
        anyStartsWith(dialog, QStringLiteral("libQt5Widgets")), qPrintable(dialog.join(QLatin1Char(' '))));
    QVERIFY2(anyStartsWith(dialog, QStringLiteral("libxcb.so")), qPrintable(dialog.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(HeadlessTest)
#include "tst_headless.moc"
