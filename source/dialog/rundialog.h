// The main routine's work between the application object and the exit code, apart from main() so that
// tests can run it with their own application object and stand-in services.
#pragma once

#include "dialog/kyrtessra.h"

class QApplication;

// How long, in milliseconds, the program waits after Close for mail hand-offs still under way.
constexpr int HandOffWait = 30000;

// Qt's own scaling for screens above 96 DPI, to be called before the application object exists: the
// form's fixed geometry and its fonts grow together by the screen's scale factor, fractional ones
// (125 %, 150 %) as they are, and images are taken from their 2x versions where there are pixels
// for them.
void prepareHighDpiScaling();

// Installs the translations for the user's languages (Translations), builds the report dialog; shows it and
// runs the event loop when it is willing to be shown, then waits for mail hand-offs (HandOffWait). Returns
// the event loop's result after a close, -1 when the dialog refused or could not run.
int runReportDialog(QApplication &application, const KyrTessraServices &services = KyrTessraServices());
