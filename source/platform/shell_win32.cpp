// The shell's registered program for a URL scheme.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "platform/platform.h"

namespace platform {

bool OpenWithShell(const std::u16string &url)
{
    const std::wstring target(url.begin(), url.end());
    // SEE_MASK_NOASYNC: the call may come from a thread that ends soon after, and the hand-off must
    // have happened when it returns. No error box of the shell's own: the caller tells the user.
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

} // namespace platform
