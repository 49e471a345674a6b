// The report's facts as one JSON object, for support scripts and fleet inventories. The keys are
// documented in docs/kyrtessra-report.md and stay stable; formatVersion changes only when one changes its meaning.
#pragma once

#include <QJsonObject>

struct ReportFacts;

namespace ReportJson {

constexpr int FormatVersion = 1;

// Everything the full letter shows, from facts of ReportFacts::Scope::Machine.
QJsonObject Build(const ReportFacts &facts);

} // namespace ReportJson
