// The letter's facts as one JSON object, for support scripts and fleet inventories. The keys are
// documented in the README and stay stable.
#pragma once

#include <QJsonObject>

class LockingCode;
class SystemProbes;

namespace ReportJson {

// Everything the full letter shows, asked of codes (after a successful Init) and probes the way the
// composer asks them.
QJsonObject Build(const LockingCode &codes, SystemProbes &probes);

} // namespace ReportJson
