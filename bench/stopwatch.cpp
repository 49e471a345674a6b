// Starts a program and prints how long it took until a top-level window with the given title was
// mapped on the X display: "milliseconds width height processor-milliseconds", the last being the
// processor time the program used (up to its end, which follows at once). Waits for the map event
// rather than polling, so the watch itself takes no processor time from the program it watches.
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::string propertyText(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return std::string();
    const std::string text(static_cast<const char *>(xcb_get_property_value(reply)),
        size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Ends the program; the processor time it used, in milliseconds.
double stop(pid_t child)
{
    kill(child, SIGTERM);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE TIMEOUT-SECONDS PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const double timeout = std::atof(argv[2]);

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "stopwatch: no X display\n");
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so the server has taken the event mask before the program starts.
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::fprintf(stderr, "stopwatch: cannot watch the root window\n");
        return 2;
    }
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
        std::fprintf(stderr, "stopwatch: cannot start %s\n", argv[3]);
        return 2;
    }

    pollfd watched {xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                const auto mapped = std::chrono::steady_clock::now();
                if (!map->override_redirect
                    && (propertyText(connection, map->window, XCB_ATOM_WM_NAME) == title
                        || propertyText(connection, map->window, netWmName) == title)) {
                    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
                        connection, xcb_get_geometry(connection, map->window), nullptr);
                    const unsigned width = geometry ? geometry->width : 0u;
                    const unsigned height = geometry ? geometry->height : 0u;
                    std::free(geometry);
                    std::free(event);
                    const double processor = stop(child);
                    std::printf("%.1f %u %u %.1f\n",
                        std::chrono::duration<double, std::milli>(mapped - start).count(), width, height,
                        processor);
                    xcb_disconnect(connection);
                    return 0;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "stopwatch: lost the X display\n");
            stop(child);
            return 2;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(
                stderr, "stopwatch: %s ended without a window titled \"%s\"\n", argv[3], title.c_str());
            return 1;
        }
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout) {
            std::fprintf(stderr, "stopwatch: no window titled \"%s\" within %g s\n", title.c_str(), timeout);
            stop(child);
            return 1;
        }
        // Wakes for the next event, or now and then to see whether the program is still there.
        poll(&watched, 1, 50);
    }
}
