#include "dialog/displaycheck.h"

namespace DisplayCheck {

// A Windows session always has its desktop.
bool CanShowWindows()
{
    return true;
}

void ReleasePlugins() { }

const char *NoDisplayText()
{
    return "";
}

} // namespace DisplayCheck
