// The steps that both programs take before they show or print the letter: the defaults, the settings
// file, the codes, the surplus-key refusal and the letter itself. One function for both, so the
// dialog and the companion cannot drift apart.
#pragma once

#include "reportsettings.h"

#include <QString>
#include <functional>

class LockingCode;
class MachineIdentification;
class SystemProbes;

// What a run asks of the machine. Tests replace single services; empty ones are the real ones.
struct ReportServices
{
    MachineIdentification *component = nullptr;
    SystemProbes *probes = nullptr;
    Settings::StringLoader loadString;
    QString settingsFilePath; // empty: "KyrTessra.tcf" beside the executable
};

namespace Report {

enum class Outcome
{
    Ready, // the codes are there and at most one hardware key is attached
    CodesUnavailable, // Init of the codes failed: status holds its status
    SurplusKeys // two or more hardware keys: keyCount holds their number
};

struct Prepared
{
    Outcome outcome = Outcome::CodesUnavailable;
    int status = 0;
    int keyCount = 0;
    QString letter; // Ready and asked for only
};

// Where a run stops when it is ready: after the codes (for callers that want the facts as data) or
// after composing the letter.
enum class Until
{
    Codes,
    Letter
};

// The probes a run asks: the services' own, or the machine's.
SystemProbes &Probes(const ReportServices &services);

// The built-in defaults, then the settings file beside the executable (or the services' file).
void LoadDefaults(ReportSettings &settings, const ReportServices &services);
void ReadSettingsFile(ReportSettings &settings, const ReportServices &services);

// Defaults, settings file, settingsRead (if any), the codes, the hardware-key count and, when asked
// for, the letter. codes must ask services.component.
Prepared Prepare(ReportSettings &settings, LockingCode &codes, const ReportServices &services,
    Until until = Until::Letter, const std::function<void()> &settingsRead = {});

// The refusal texts: the message box's text for surplus keys, and the companion's line for codes
// that cannot be read.
QString SurplusKeysText(int keyCount);
QString CodesUnavailableText(int status);

} // namespace Report
