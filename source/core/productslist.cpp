#include "productslist.h"

#include "platform/platform.h"

#include <QDomDocument>
#include <QDomElement>
#include <QIODevice>
#include <QXmlStreamReader>

namespace ProductsList {

namespace {

// The XML declaration's version value in content: its first byte and its length in bytes, and how
// the declaration's characters are stored (bytes per character, and which byte of a UTF-16 unit
// holds an ASCII character). Found in one-byte encodings, with or without a UTF-8 byte-order mark,
// and in UTF-16 either way round: the encodings XML recognises from a document's first bytes.
struct VersionValue
{
    int offset = -1;
    int length = 0;
    int unit = 1;
    int low = 0;
};

VersionValue findVersionValue(const QByteArray &content)
{
    VersionValue found;
    int start = 0;
    if (content.startsWith("\xEF\xBB\xBF")) {
        start = 3;
    } else if (content.startsWith("\xFF\xFE") || content.startsWith(QByteArray("<\0?\0", 4))) {
        start = content.startsWith("\xFF\xFE") ? 2 : 0;
        found.unit = 2;
    } else if (content.startsWith("\xFE\xFF") || content.startsWith(QByteArray("\0<\0?", 4))) {
        start = content.startsWith("\xFE\xFF") ? 2 : 0;
        found.unit = 2;
        found.low = 1;
    }
    // The declaration's characters as ASCII, as far as they are ASCII; a declaration is short.
    QByteArray head;
    for (int at = start; at + found.unit <= content.size() && head.size() < 128; at += found.unit) {
        const char c = content.at(at + found.low);
        if (found.unit == 2 && content.at(at + 1 - found.low) != '\0')
            break;
        head.append(c);
        if (c == '>')
            break;
    }
    const auto isSpace
        = [&head](int i) { return i < head.size() && QByteArray(" \t\r\n").contains(head.at(i)); };
    if (!head.startsWith("<?xml") || !isSpace(5))
        return VersionValue();
    int i = 5;
    while (isSpace(i))
        ++i;
    if (head.mid(i, 7) != "version")
        return VersionValue();
    i += 7;
    while (isSpace(i))
        ++i;
    if (i >= head.size() || head.at(i) != '=')
        return VersionValue();
    ++i;
    while (isSpace(i))
        ++i;
    if (i >= head.size() || (head.at(i) != '"' && head.at(i) != '\''))
        return VersionValue();
    const int end = head.indexOf(head.at(i), i + 1);
    if (end < 0)
        return VersionValue();
    found.offset = start + (i + 1) * found.unit;
    found.length = (end - i - 1) * found.unit;
    const QByteArray value = head.mid(i + 1, end - i - 1);
    // Only "1." and digits, the form XML gives a version of the 1 family.
    if (value.size() < 3 || !value.startsWith("1."))
        return VersionValue();
    for (int k = 2; k < value.size(); ++k) {
        if (value.at(k) < '0' || value.at(k) > '9')
            return VersionValue();
    }
    return found;
}

// The stream reader knows XML 1.0 alone and stops at "Unsupported XML version" where the DOM reader
// reads on, so the guard judges a copy that declares 1.0. Content itself when it declares 1.0 or
// no version of the 1 family.
QByteArray declaringVersion10(const QByteArray &content)
{
    const VersionValue version = findVersionValue(content);
    if (version.offset < 0 || content.mid(version.offset, version.length) == QByteArray("1.0"))
        return content;
    QByteArray ten;
    for (const char c : QByteArray("1.0")) {
        if (version.unit == 1)
            ten.append(c);
        else
            ten.append(version.low == 0 ? QByteArray(1, c) + '\0' : '\0' + QByteArray(1, c));
    }
    QByteArray copy = content;
    return copy.replace(version.offset, version.length, ten);
}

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
    // Names are taken as written, as the DOM reader here takes them: an undeclared prefix, or one
    // attribute name under two prefixes of one namespace, is no error.
    reader.setNamespaceProcessing(false);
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

// The DOM reader keeps line ends and tabs inside attribute values, written or as references; as
// blanks they cannot split or skew the product's line.
void appendOneLine(QString &line, const QString &text)
{
    const int from = line.size();
    line += text;
    QChar *c = line.data() + from;
    for (const QChar *end = line.constData() + line.size(); c != end; ++c) {
        if (*c == QLatin1Char('\r') || *c == QLatin1Char('\n') || *c == QLatin1Char('\t'))
            *c = QLatin1Char(' ');
    }
}

bool parse(const QByteArray &content, QVector<InstalledProduct> &items)
{
    if (declaresEntities(declaringVersion10(content)))
        return false;
    QDomDocument document(QStringLiteral("varnelProductsDocument"));
    if (!document.setContent(content, false))
        return false;
    const QString displayName = QStringLiteral("displayName");
    const QString version = QStringLiteral("version");
    const QDomElement root = document.documentElement();
    for (QDomElement product = root.firstChildElement(); !product.isNull();
         product = product.nextSiblingElement())
        items.append({product.attribute(displayName), product.attribute(version)});
    return true;
}

void appendLines(const InstalledProducts &found, QStringList &products)
{
    if (found.error) {
        products << errorItem();
        return;
    }
    QStringList lines;
    lines.reserve(found.items.size());
    for (const InstalledProduct &product : found.items) {
        // Put together piece by piece, so a "%1" or "%2" inside the name stays as written.
        QString line(QLatin1Char('\n'));
        appendOneLine(line, product.name);
        line += QLatin1Char(' ');
        appendOneLine(line, product.version);
        lines << line;
    }
    // Code-unit order, not the locale's collation.
    lines.sort(Qt::CaseSensitive);
    products += lines;
}

} // namespace

QString errorItem()
{
    return QStringLiteral("\n! Error reading VarnelProducts.xml");
}

InstalledProducts readProducts(const QByteArray &content)
{
    InstalledProducts found;
    if (!parse(content, found.items)) {
        found.items.clear();
        found.error = true;
    }
    return found;
}

InstalledProducts readProducts(const QString &path)
{
    // A FIFO, a device, or a file too big to be a products file, counts as unreadable.
    std::string content;
    if (path.isEmpty() || !platform::ReadRegularFile(path.toStdU16String(), content)) {
        InstalledProducts refused;
        refused.error = true;
        return refused;
    }
    return readProducts(QByteArray::fromRawData(content.data(), int(content.size())));
}

void read(const QByteArray &content, QStringList &products)
{
    appendLines(readProducts(content), products);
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
    appendLines(readProducts(path), products);
}

} // namespace ProductsList
