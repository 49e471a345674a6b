// The main routine's work between the application object and the exit code, apart from main() so that
// tests can run it with their own application object and stand-in services.
#pragma once

#include "kyrtessra.h"

class QApplication;

// How long, in milliseconds, the program waits after Close for mail hand-offs still under way.
constexpr int HandOffWait = 30000;

// Builds the report dialog; shows it and runs the event loop when it is willing to be shown, then
// waits for mail hand-offs (HandOffWait). Returns the event loop's result after a close, -1 when the
// dialog refused or could not run.
int runReportDialog(QApplication &application, const KyrTessraServices &services = KyrTessraServices());
