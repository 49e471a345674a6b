// The two views of LetterPair (kyrtessra-report --compare OLD --with NEW): plain text for support
// staff and a JSON object for scripts, whose keys are documented in docs/support-desk.md.
#pragma once

#include "desk/lettersource.h"

#include <QJsonObject>
#include <QString>

struct LetterPair;

namespace LetterPairReport {

QJsonObject Json(const LetterPair &pair, const LetterSource &older, const LetterSource &newer);
QString Text(const LetterPair &pair, const LetterSource &older, const LetterSource &newer);

} // namespace LetterPairReport
