#include "dialog/displaycheck.h"

namespace DisplayCheck {

// A Windows session always has its desktop.
bool CanShowWindows()
{
    return true;
}

const char *NoDisplayText()
{
    return "";
}

} // namespace DisplayCheck
