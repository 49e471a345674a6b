// Whether the toolkit's window system can start, asked before the application object exists: on a
// machine without a display Qt would end in an abort and a core dump instead of an answer, or wait
// for ever on a display that never answers.
#pragma once

namespace DisplayCheck {

// True when one of the platforms the toolkit would try, in its order, can show the dialog. A platform
// whose plugin is not installed cannot; an X display or a Wayland compositor must answer, all of them
// together within one time limit; any other installed platform is taken as it is. One
// implementation file per platform.
bool CanShowWindows();

// Drops what the check kept for the toolkit's own start (the platform plugins' metadata, read once);
// called once the application object exists.
void ReleasePlugins();

// The one line for standard error when it cannot.
const char *NoDisplayText();

} // namespace DisplayCheck
