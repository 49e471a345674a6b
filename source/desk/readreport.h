// The views of the letters LetterFinder finds (kyrtessra-report --read): text for support staff,
// one JSON document for scripts and CSV for spreadsheets and licensing systems. The JSON keys and
// the CSV columns are documented in docs/support-desk.md and stay stable.
#pragma once

#include "desk/letterfinder.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

namespace ReadReport {

constexpr int FormatVersion = 1;

// One letter as text, numbered from 1, ending in a blank line, handed to write a bounded piece at
// a time; false when write is.
bool Text(const LetterFinder::Found &found, int number, const std::function<bool(const QString &)> &write);
// A file, message or part that holds no letter, as one line.
QString SkippedText(const LetterFinder::Skipped &skipped);
// The last line: how many letters were found.
QString SummaryText(int letters, int skipped);

// The JSON document { formatVersion, letters, skipped }, written a piece at a time as QJsonDocument
// would indent it, so a letter of millions of products never stands whole in memory twice.
class JsonWriter
{
public:
    using Write = std::function<bool(const QByteArray &)>;
    explicit JsonWriter(Write write);
    bool letter(const LetterFinder::Found &found);
    void skipped(const LetterFinder::Skipped &skipped);
    bool finish();

private:
    bool begin();
    Write m_write;
    bool m_begun = false;
    int m_letters = 0;
    QVector<LetterFinder::Skipped> m_skipped;
};

// RFC 4180: UTF-8, CR LF, every field in double quotes; a field that would start a formula in a
// spreadsheet (=, +, -, @, tab, CR) gets a leading apostrophe.
QByteArray CsvHeader();
QByteArray CsvRow(const LetterFinder::Found &found);
QByteArray CsvField(const QString &text);

} // namespace ReadReport
