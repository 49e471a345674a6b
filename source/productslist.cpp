#include "productslist.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QIODevice>
#include <QXmlStreamReader>

namespace ProductsList {

namespace {

// The DOM reader expands internal entities without a useful bound (a few kilobytes of nested
// declarations grow into gigabytes), so a document whose type declaration declares any entity is
// refused. The products file has no use for them. It also recurses once per nesting level and
// overflows the stack on some tens of thousands of them, so deep nesting is refused as well. A
// document the stream reader cannot read is refused too, so that nothing it failed to look at
// reaches the DOM reader.
bool declaresEntities(const QByteArray &content)
{
    const int maxDepth = 256;
    int depth = 0;
    QXmlStreamReader reader(content);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY")))
                return true;
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return true;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return reader.hasError();
}

bool parse(const QByteArray &content, QStringList &lines)
{
    if (declaresEntities(content))
        return false;
    QDomDocument document(QStringLiteral("varnelProductsDocument"));
    if (!document.setContent(content, false))
        return false;
    const QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QDomElement product = node.toElement();
        // Both texts in one pass, so a "%1" or "%2" inside the name stays as written.
        lines << QStringLiteral("\n%1 %2").arg(
            product.attribute(QStringLiteral("displayName")), product.attribute(QStringLiteral("version")));
    }
    // Code-unit order, not the locale's collation.
    lines.sort(Qt::CaseSensitive);
    return true;
}

} // namespace

QString errorItem()
{
    return QStringLiteral("\n! Error reading VarnelProducts.xml");
}

void read(const QByteArray &content, QStringList &products)
{
    QStringList lines;
    if (parse(content, lines))
        products += lines;
    else
        products << errorItem();
}

void read(QIODevice &device, QStringList &products)
{
    if (!device.isReadable()) {
        products << errorItem();
        return;
    }
    // Read in pieces so that a failing read shows (readAll would hand back a silent prefix).
    QByteArray content;
    char chunk[16384];
    qint64 count;
    while ((count = device.read(chunk, sizeof chunk)) > 0)
        content.append(chunk, int(count));
    if (count < 0) {
        products << errorItem();
        return;
    }
    read(content, products);
}

void readFile(const QString &path, QStringList &products)
{
    // An empty name cannot be opened; asking QFile would only print a warning.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        products << errorItem();
        return;
    }
    read(file, products);
}

} // namespace ProductsList
