// The two views of ExplainFacts: plain text for support staff and a JSON object for scripts. The
// JSON keys are documented in docs/support-desk.md and stay stable.
#pragma once

#include <QJsonObject>
#include <QString>

struct ExplainFacts;

namespace ExplainReport {

QJsonObject Json(const ExplainFacts &facts);
QString Text(const ExplainFacts &facts);

} // namespace ExplainReport
