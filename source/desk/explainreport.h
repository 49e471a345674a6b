// The two views of ExplainFacts: plain text for support staff and a JSON object for scripts. The
// JSON keys are documented in docs/support-desk.md and stay stable.
#pragma once

#include <QJsonObject>
#include <QString>

struct AdapterExplanation;
struct ExplainFacts;
struct KeyExplanation;

namespace ExplainReport {

QJsonObject Json(const ExplainFacts &facts);
// One adapter's and one key's object of Json, which --match and --compare show too.
QJsonObject AdapterJson(const AdapterExplanation &adapter);
QJsonObject KeyJson(const KeyExplanation &key);
QString Text(const ExplainFacts &facts);

} // namespace ExplainReport
