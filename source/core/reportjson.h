// The report's facts as one JSON object, for support scripts and fleet inventories. The keys are
// documented in docs/kyrtessra-report.md and stay stable; formatVersion changes only when one changes its
// meaning.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>

class QIODevice;
struct ReportFacts;

namespace ReportJson {

constexpr int FormatVersion = 1;

// Everything the full letter shows, from facts of ReportFacts::Scope::Machine.
QJsonObject Build(const ReportFacts &facts);

// Writes Build(facts) to device as QJsonDocument writes it in format, byte for byte, but a piece at a
// time: a products file may list millions of products, whose document would take gigabytes. False
// when the device takes less than it is given.
bool Write(
    const ReportFacts &facts, QIODevice &device, QJsonDocument::JsonFormat format = QJsonDocument::Indented);

} // namespace ReportJson
