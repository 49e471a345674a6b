// The two views of LetterPair (kyrtessra-report --compare OLD --with NEW): plain text for support
// staff and a JSON object for scripts, whose keys are documented in docs/support-desk.md.
#pragma once

#include "desk/lettersource.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class QIODevice;

struct LetterPair;

namespace LetterPairReport {

QJsonObject Json(const LetterPair &pair, const LetterSource &older, const LetterSource &newer);
// Writes Json() to device as QJsonDocument writes it indented, byte for byte, but a piece at a time:
// each letter may list millions of products. False when the device takes less than it is given.
bool WriteJson(
    const LetterPair &pair, const LetterSource &older, const LetterSource &newer, QIODevice &device);

QString Text(const LetterPair &pair, const LetterSource &older, const LetterSource &newer);
// Hands Text() to print in pieces of a bounded size; false once print returns false.
bool WriteText(const LetterPair &pair, const LetterSource &older, const LetterSource &newer,
    const std::function<bool(const QString &)> &print);

} // namespace LetterPairReport
