// The two views of LetterComparison (kyrtessra-report --compare): plain text for support staff and a
// JSON object for scripts. The JSON keys are documented in docs/support-desk.md and stay stable.
#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QIODevice;

struct LetterComparison;

namespace CompareReport {

QJsonObject Json(const LetterComparison &comparison);
// Writes Json(comparison) to device as QJsonDocument writes it indented, byte for byte, but a piece
// at a time: a letter may list millions of products, whose document would take gigabytes. False
// when the device takes less than it is given.
bool WriteJson(const LetterComparison &comparison, QIODevice &device);

QString Text(const LetterComparison &comparison);
// Hands Text(comparison) to print in pieces of a bounded size; false once print returns false.
bool WriteText(const LetterComparison &comparison, const std::function<bool(const QString &)> &print);

} // namespace CompareReport
