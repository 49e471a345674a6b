// The steps that both programs take before they show or print the letter: the defaults, the settings
// file, the codes, the surplus-key refusal, the facts and the letter itself. One function for both, so the
// dialog and the companion cannot drift apart.
#pragma once

#include "core/reportfacts.h"
#include "core/reportsettings.h"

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
    SurplusKeys, // two or more hardware keys: keyCount holds their number
    CannotLook // the probes could not look at the machine; status is MID_ERROR_CANNOT_LOOK
};

struct Prepared
{
    Outcome outcome = Outcome::CodesUnavailable;
    int status = 0;
    int keyCount = 0;
    ReportFacts facts; // Ready only
    QString letter; // Ready and asked for only
};

// What a ready run gathers: the facts the letter shows, as the settings ask, and the letter; or every
// fact of the full letter, whatever the settings ask, without composing it (the JSON object).
enum class Until
{
    Letter,
    AllFacts
};

// The probes a run asks: the services' own, or the machine's.
SystemProbes &Probes(const ReportServices &services);

// The built-in defaults, then the settings file beside the executable (or the services' file).
void LoadDefaultSettings(ReportSettings &settings, const ReportServices &services);
void ReadSettingsFile(ReportSettings &settings, const ReportServices &services);

// Defaults, settings file, settingsRead (if any), the codes, the hardware-key count, the facts and,
// when asked for, the letter (ComposeText). codes must ask services.component.
Prepared Prepare(ReportSettings &settings, LockingCode &codes, const ReportServices &services,
    Until until = Until::Letter, const std::function<void()> &settingsRead = {});

// The refusal texts: the message box's text for surplus keys, and the companion's line for codes
// that cannot be read.
QString SurplusKeysText(int keyCount);
QString CodesUnavailableText(int status);

// Whether the component's status says that it could not look at the machine (not that it found
// nothing): no letter, explanation or match can be given then, only the reason.
bool CouldNotLook(int status);
QString CannotLookText();
// The line for Outcome::CannotLook.
QString FactsUnavailableText();

} // namespace Report
