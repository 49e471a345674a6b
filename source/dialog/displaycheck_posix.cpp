#include "displaycheck.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The longest wait for an X server's answer. A display whose socket accepts but never answers
// would hold xcb_connect for ever: libxcb waits with poll and no time limit.
constexpr int ProbeMilliseconds = 5000;

bool ConnectsHere()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    // Also frees the connection object that xcb_connect hands back on failure.
    xcb_disconnect(connection);
    return connected;
}

long MillisecondsSince(const timespec &start)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

// Connects to the X display named by DISPLAY in a child process, which is ended when it has not
// answered within ProbeMilliseconds. Called before any thread exists.
bool XcbConnects()
{
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0)
        return ConnectsHere();
    const pid_t child = fork();
    if (child < 0) {
        close(answer[0]);
        close(answer[1]);
        return ConnectsHere();
    }
    if (child == 0) {
        close(answer[0]);
        const char connected = ConnectsHere() ? 1 : 0;
        const ssize_t written = write(answer[1], &connected, 1);
        _exit(written == 1 ? 0 : 1);
    }
    close(answer[1]);

    timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    char connected = 0;
    for (;;) {
        const long left = ProbeMilliseconds - MillisecondsSince(start);
        if (left <= 0)
            break;
        pollfd watched {answer[0], POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // The child's one byte, or the end of the pipe when it died without one (no answer).
        if (ready > 0 && read(answer[0], &connected, 1) != 1)
            connected = 0;
        break;
    }
    close(answer[0]);
    // Ends a child still waiting; one that has answered is gone or going anyway.
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    return connected == 1;
}

} // namespace

namespace DisplayCheck {

bool CanShowWindows()
{
    // Qt reads QT_QPA_PLATFORM as a ';' list of platform names, each with its ':' options, tries
    // them in order and takes the first that starts; xcb does not start without its display, and a
    // list where none starts ends in an abort. Unset or empty, Qt 5 takes xcb, which needs the X
    // display named by DISPLAY; a Wayland display alone does not help it.
    const char *chosen = std::getenv("QT_QPA_PLATFORM");
    const std::string platforms = chosen && *chosen ? chosen : "xcb";
    int xcbAnswer = -1; // not asked yet
    size_t start = 0;
    while (start <= platforms.size()) {
        size_t end = platforms.find(';', start);
        if (end == std::string::npos)
            end = platforms.size();
        std::string name = platforms.substr(start, end - start);
        name = name.substr(0, name.find(':'));
        for (char &c : name) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        start = end + 1;
        // An empty name loads nothing; Qt goes on to the next.
        if (name.empty())
            continue;
        // Any other platform the user names is honoured as it is, and its outcome is the user's.
        if (name != "xcb")
            return true;
        if (xcbAnswer < 0)
            xcbAnswer = XcbConnects() ? 1 : 0;
        if (xcbAnswer == 1)
            return true;
    }
    return false;
}

const char *NoDisplayText()
{
    return "KYR Tessra: there is no display to show the dialog on; kyrtessra-report prints the same letter "
           "on this terminal.\n";
}

} // namespace DisplayCheck
