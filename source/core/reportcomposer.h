// Composes the licence request letter from the report's facts.
#pragma once

#include <QString>

struct ReportFacts;

// The full letter, the short letter of the selected codes, or the configuration error text, as
// facts.settings asks. The full letter needs facts of ReportFacts::Scope::Machine. Lines end in a
// single line feed; the texts are copied as the facts hold them (normalised when gathered).
QString ComposeText(const ReportFacts &facts);
