#include "displaycheck.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace DisplayCheck {

bool CanShowWindows()
{
    // The user's own choice of platform is honoured as it is.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    // Otherwise Qt 5 loads xcb, which needs the X display named by DISPLAY; a Wayland display alone
    // does not help it.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    // Also frees the connection object that xcb_connect hands back on failure.
    xcb_disconnect(connection);
    return connected;
}

const char *NoDisplayText()
{
    return "KYR Tessra: there is no display to show the dialog on; kyrtessra-report prints the same letter "
           "on this terminal.\n";
}

} // namespace DisplayCheck
