// The products file read straight into the letter's product lines, as the letter shows them: for the
// tests and fuzz targets of the products reader, which compare lines rather than records.
#pragma once

#include <QStringList>

class QByteArray;
class QIODevice;
class QString;

namespace ProductsList {

// The single item that stands for a products file that cannot be read.
QString errorItem();

// Appends the letter's product lines for the file (ReportFacts::ProductLines: one line
// "\n<displayName> <version>" per element directly under the root, normalised by the letter's text
// rule, sorted by UTF-16 code units), or the error item alone.
void readFile(const QString &path, QStringList &products);

// The same, for a file's content already at hand.
void read(QIODevice &device, QStringList &products);
void read(const QByteArray &content, QStringList &products);

} // namespace ProductsList
