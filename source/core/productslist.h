// Reads the vendor's shared products file into the letter's product lines, one per installed product.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QByteArray;

// One product element of the products file.
struct InstalledProduct
{
    QString name; // the element's displayName attribute, exactly as the file holds it
    QString version; // the version attribute, whole ("2.0 SP1" stays one value)
};
// Millions of them may be read: a vector that grows moves them as bytes.
Q_DECLARE_TYPEINFO(InstalledProduct, Q_MOVABLE_TYPE);

// What a products file holds.
struct InstalledProducts
{
    QVector<InstalledProduct> items; // in file order, not sorted, not normalised
    bool error = false; // the file could not be read or was refused: items is empty
};

namespace ProductsList {

// The products of the file at path (read through platform::ReadRegularFile), or of content at hand;
// an attribute that is absent reads as empty text. A file that is refused by
// platform::ReadRegularFile, is not well-formed XML, declares entities or nests too deep, is an
// error.
InstalledProducts readProducts(const QString &path);
InstalledProducts readProducts(const QByteArray &content);

} // namespace ProductsList
