// Whether the toolkit's window system can start, asked before the application object exists: on a
// machine without a display Qt would end in an abort and a core dump instead of an answer.
#pragma once

namespace DisplayCheck {

// True when the dialog can be shown, or when the user chose a platform other than X (QT_QPA_PLATFORM)
// and so takes its outcome. An X display is asked with a time limit, so one that never answers
// counts as none. One implementation file per platform.
bool CanShowWindows();

// The one line for standard error when it cannot.
const char *NoDisplayText();

} // namespace DisplayCheck
