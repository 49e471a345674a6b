// Composes the licence request letter from the settings, the machine's codes and the system facts.
#pragma once

#include <QString>

struct ReportSettings;
class LockingCode;
class SystemProbes;

// The full letter, the short letter of the selected codes, or the configuration error text.
// Lines end in a single line feed; a carriage return inside a value becomes a blank.
QString ComposeLetter(const ReportSettings &settings, const LockingCode &codes, SystemProbes &probes);
