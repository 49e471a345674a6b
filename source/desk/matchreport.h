// Which item of this machine gives each code asked about (kyrtessra-report --match): plain text for
// support staff and a JSON object for scripts, both from CandidateCodes. The JSON keys are
// documented in docs/support-desk.md and stay stable.
#pragma once

#include "desk/typedcode.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

struct CandidateCode;
struct CandidateCodes;
struct ExplainFacts;

namespace MatchReport {

QJsonObject Json(const QVector<TypedCode> &codes, const CandidateCodes &candidates);
QString Text(const QVector<TypedCode> &codes, const CandidateCodes &candidates);

// One candidate as the JSON object of a match.
QJsonObject CandidateJson(const CandidateCode &candidate, const ExplainFacts &facts);
// One candidate's indented lines of the text (item, source, facts, chosen today, why).
QStringList CandidateLines(const CandidateCode &candidate, const ExplainFacts &facts);

} // namespace MatchReport
