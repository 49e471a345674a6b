// The two views of LetterComparison (kyrtessra-report --compare): plain text for support staff and a
// JSON object for scripts. The JSON keys are documented in docs/support-desk.md and stay stable.
#pragma once

#include <QJsonObject>
#include <QString>

struct LetterComparison;

namespace CompareReport {

QJsonObject Json(const LetterComparison &comparison);
QString Text(const LetterComparison &comparison);

} // namespace CompareReport
