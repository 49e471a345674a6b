// The system error box: caught by a thread hook as it opens, read and closed with its OK button,
// so the test never waits for a user. Wine's null graphics driver is enough for the window.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/platform.h"

#include <string>

namespace {

struct SeenBox
{
    bool seen = false;
    std::wstring caption;
    std::wstring text;
    bool hasOk = false;
    bool hasCancel = false;
    bool errorIcon = false;
    bool hasOwner = true;
};

SeenBox seenBox;
HHOOK hook = nullptr;

std::wstring windowText(HWND window)
{
    wchar_t buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    return buffer;
}

// Watches the box's own WM_INITDIALOG: by then its controls exist, and it comes whether or not the
// box gets activated (without a desktop process Wine may never activate it).
LRESULT CALLBACK watchBox(int code, WPARAM wParam, LPARAM lParam)
{
    const auto *message = reinterpret_cast<const CWPRETSTRUCT *>(lParam);
    if (code == HC_ACTION && message->message == WM_INITDIALOG && !seenBox.seen) {
        const HWND box = message->hwnd;
        seenBox.seen = true;
        seenBox.caption = windowText(box);
        seenBox.text = windowText(GetDlgItem(box, 0xFFFF));
        seenBox.hasOk = GetDlgItem(box, IDOK) != nullptr;
        seenBox.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr || GetDlgItem(box, IDNO) != nullptr;
        seenBox.hasOwner = GetWindow(box, GW_OWNER) != nullptr;
        // The error icon is the shared system icon; look for it among the box's static controls.
        const HICON errorIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32513)) /* IDI_ERROR */;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == errorIcon)
                seenBox.errorIcon = true;
        }
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

} // namespace

TEST(ErrorMessageBox, CaptionTextErrorIconAndOneOkButton)
{
    hook = SetWindowsHookExW(WH_CALLWNDPROCRET, watchBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    platform::ShowErrorMessageBox(u"KYR Tessra", u"2 hardware keys \u00e9\u2122");
    UnhookWindowsHookEx(hook);

    ASSERT_TRUE(seenBox.seen) << "no message box opened";
    EXPECT_EQ(seenBox.caption, L"KYR Tessra");
    EXPECT_EQ(seenBox.text, L"2 hardware keys \u00e9\u2122");
    EXPECT_TRUE(seenBox.hasOk);
    EXPECT_FALSE(seenBox.hasCancel);
    EXPECT_TRUE(seenBox.errorIcon);
    EXPECT_FALSE(seenBox.hasOwner);
}
