// Reads the vendor's shared products file into the letter's product lines, one per installed product.
#pragma once

#include <QStringList>

class QByteArray;
class QIODevice;
class QString;

namespace ProductsList {

// The single item that stands for a products file that cannot be read.
QString errorItem();

// Appends one line "\n<displayName> <version>" per element directly under the root, sorted by
// UTF-16 code units, every CR, LF and tab of both texts turned into a blank; when the file is
// refused by platform::ReadRegularFile, is not well-formed XML, declares entities or nests too deep,
// appends the error item alone.
void readFile(const QString &path, QStringList &products);

// The same, for a file's content already at hand.
void read(QIODevice &device, QStringList &products);
void read(const QByteArray &content, QStringList &products);

} // namespace ProductsList
