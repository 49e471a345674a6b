#include "productslist.h"

#include "platform/platform.h"
#include "reportfacts.h"

#include <QIODevice>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <vector>

namespace ProductsList {

namespace {

// A document nested deeper than this is refused: no products file needs it.
const int maxDepth = 256;

// The stream reader compares every attribute of an element with each one before it, and every
// element and attribute with each attribute the document type declares: quadratic time that a
// file within the size bound could push to minutes. A document whose count of such comparisons
// would pass this bound is refused before the reader sees it; realistic files use a tiny part of it.
const qint64 maxComparisons = 30000000;
// The same checks compare names character by character: names that share a long beginning make
// each comparison long. The characters they may read are bounded too.
const qint64 maxCharacters = 1000000000;

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QLatin1Char('\n');
}

// The pseudo-attributes of the XML declaration at the start of text, as far as they follow the
// declaration's grammar; where they do not, the reader judges the declaration itself.
struct Declaration
{
    int end = 0; // just past "?>", or 0 when there is no declaration
    int versionFrom = -1;
    int versionLength = 0;
    QString encoding;
};

Declaration readDeclaration(const QString &text)
{
    Declaration found;
    if (!text.startsWith(QLatin1String("<?xml")) || text.size() < 6 || !isXmlSpace(text.at(5)))
        return found;
    int i = 5;
    const int size = text.size();
    const auto skipSpace = [&] {
        while (i < size && isXmlSpace(text.at(i)))
            ++i;
    };
    while (true) {
        skipSpace();
        if (text.midRef(i, 2) == QLatin1String("?>")) {
            found.end = i + 2;
            return found;
        }
        const int nameFrom = i;
        while (i < size && text.at(i).isLetter() && text.at(i).unicode() < 128)
            ++i;
        const QStringRef name = text.midRef(nameFrom, i - nameFrom);
        skipSpace();
        if (name.isEmpty() || i >= size || text.at(i) != QLatin1Char('='))
            return Declaration();
        ++i;
        skipSpace();
        if (i >= size || (text.at(i) != QLatin1Char('"') && text.at(i) != QLatin1Char('\'')))
            return Declaration();
        const int close = text.indexOf(text.at(i), i + 1);
        if (close < 0)
            return Declaration();
        if (name == QLatin1String("version")) {
            found.versionFrom = i + 1;
            found.versionLength = close - i - 1;
        } else if (name == QLatin1String("encoding")) {
            found.encoding = text.mid(i + 1, close - i - 1);
        }
        i = close + 1;
    }
}

// Decodes content into text as the stream reader does when it reads bytes: UTF-32 or UTF-16 when
// the first bytes say so, UTF-8 otherwise, and then the codec the declaration names. Content that
// is not valid in its encoding is refused, as the reader refuses it; so is half of a surrogate pair,
// which a UTF-16 file may hold, for it is no character. A declaration that reads differently in the
// codec it names, or names one this system lacks, is refused too. A version of the 1 family is
// given as 1.0: the stream reader knows 1.0 alone, and 1.x documents are read the same way.
bool decodeWith(QTextCodec *codec, const QByteArray &content, QString &text)
{
    const std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    text = decoder->toUnicode(content);
    if (decoder->hasFailure())
        return false;
    const QChar *c = text.constData();
    for (const QChar *end = c + text.size(); c != end; ++c) {
        if (!c->isSurrogate())
            continue;
        if (!c->isHighSurrogate() || c + 1 == end || !(c + 1)->isLowSurrogate())
            return false;
        ++c;
    }
    return true;
}

bool decode(const QByteArray &content, QString &text)
{
    if (content.size() < 4)
        return false;
    const auto byte = [&content](int i) { return uchar(content.at(i)); };
    int mib = 106; // UTF-8
    if ((byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF)
        || (byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0))
        mib = 1017; // UTF-32 with byte-order mark
    else if (byte(0) == 0x3C && byte(1) == 0 && byte(2) == 0 && byte(3) == 0)
        mib = 1019; // UTF-32LE
    else if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0 && byte(3) == 0x3C)
        mib = 1018; // UTF-32BE
    else if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE))
        mib = 1015; // UTF-16 with byte-order mark
    else if (byte(0) == 0x3C && byte(1) == 0)
        mib = 1014; // UTF-16LE
    else if (byte(0) == 0 && byte(1) == 0x3C)
        mib = 1013; // UTF-16BE
    QTextCodec *codec = QTextCodec::codecForMib(mib);
    if (!codec)
        return false;
    // Valid or not in this codec, the text shows which codec the declaration names.
    const bool valid = decodeWith(codec, content, text);

    Declaration declaration = readDeclaration(text);
    if (!declaration.encoding.isEmpty()) {
        QTextCodec *named = QTextCodec::codecForName(declaration.encoding.toLatin1());
        if (!named)
            return false;
        if (named != codec) {
            QString again;
            if (!decodeWith(named, content, again) || !again.startsWith(text.leftRef(declaration.end)))
                return false;
            text.swap(again);
        } else if (!valid) {
            return false;
        }
    } else if (!valid) {
        return false;
    }
    if (declaration.versionFrom >= 0) {
        const QStringRef version = text.midRef(declaration.versionFrom, declaration.versionLength);
        bool digits = version.size() > 2 && version.startsWith(QLatin1String("1."));
        for (int k = 2; digits && k < version.size(); ++k)
            digits = version.at(k).isDigit() && version.at(k).unicode() < 128;
        if (digits && version != QLatin1String("1.0"))
            text.replace(declaration.versionFrom, declaration.versionLength, QStringLiteral("1.0"));
    }

    return true;
}

// What the stream reader's quadratic checks would cost on a text: the name comparisons, and the
// characters those comparisons may read (a comparison reads at most the shorter of its two names).
struct Cost
{
    qint64 comparisons = 0;
    qint64 characters = 0;
    bool within() const { return comparisons <= maxComparisons && characters <= maxCharacters; }
};

// Adds comparing every name with each other one, given upper bounds of their lengths.
void addPairs(std::vector<qint64> &lengths, Cost &cost)
{
    const qint64 count = qint64(lengths.size());
    cost.comparisons += count * (count - 1) / 2;
    if (count < 2 || !cost.within())
        return;
    // In ascending order, the k-th name is the shorter one in its pairs with every later name.
    std::sort(lengths.begin(), lengths.end());
    for (qint64 k = 0; k < count; ++k)
        cost.characters += lengths[size_t(k)] * (count - 1 - k);
}

// Whether reading text keeps within maxComparisons and maxCharacters. Counted from the characters
// alone, so that no misreading of the document's structure can hide an element: '<' cannot stand
// inside a tag, so the attributes of any start tag are at most the '=' signs outside quotes between
// its '<' and its '>' (or the next '<'), and each name is no longer than the stretch before its '='
// since the tag's start or the last closing quote. A '<' inside a comment or a section counts as a
// tag too, which only errs on the safe side. The attribute declarations of a document type are
// bounded the same way: each needs either a '#' keyword or a quoted default inside its "<!ATTLIST",
// and its name and its element's name lie in the stretch before that and the declaration's first one.
bool withinBounds(const QString &text)
{
    const QChar *const begin = text.constData();
    const QChar *const end = begin + text.size();
    // More names than this in one tag, or declared, make more comparisons than the bound alone.
    const size_t maxNames = 7746;
    Cost cost;
    qint64 elementsAndAttributes = 0;
    qint64 nameCharacters = 0; // of the elements and attributes, bounded as above
    std::vector<qint64> names; // of the tag at hand
    std::vector<qint64> declared;
    qint64 declaredCharacters = 0;
    const QLatin1String attlist("<!ATTLIST");
    for (const QChar *c = begin; c != end; ++c) {
        if (*c != QLatin1Char('<'))
            continue;
        const bool isDeclaration = text.midRef(int(c - begin), attlist.size()) == attlist;
        const QChar *const tag = c;
        const QChar *stretch = tag; // where the next name's stretch begins
        qint64 firstStretch = -1; // of a declaration: holds its element's name
        names.clear();
        // Adds the name that ends at c; false when its count alone breaks the bound.
        const auto name = [&]() {
            const qint64 length = qint64(c - stretch);
            stretch = c + 1;
            if (!isDeclaration) {
                names.push_back(length);
                return names.size() <= maxNames;
            }
            if (firstStretch < 0)
                firstStretch = length;
            declared.push_back(firstStretch + length);
            declaredCharacters += firstStretch + length;
            return declared.size() <= maxNames;
        };
        QChar quote;
        for (++c; c != end && *c != QLatin1Char('<'); ++c) {
            if (!quote.isNull()) {
                if (*c == quote) {
                    quote = QChar();
                    stretch = c + 1;
                }
            } else if (*c == QLatin1Char('"') || *c == QLatin1Char('\'')) {
                quote = *c;
                if (isDeclaration && !name())
                    return false;
            } else if (*c == QLatin1Char('>')) {
                break;
            } else if (*c == (isDeclaration ? QLatin1Char('#') : QLatin1Char('='))) {
                if (!name())
                    return false;
            }
        }
        if (!isDeclaration && tag + 1 != end && tag[1] != QLatin1Char('/') && tag[1] != QLatin1Char('!')
            && tag[1] != QLatin1Char('?')) {
            const QChar *n = tag + 1;
            while (n != c && !isXmlSpace(*n) && *n != QLatin1Char('/') && *n != QLatin1Char('>')
                && *n != QLatin1Char('='))
                ++n;
            nameCharacters += qint64(n - tag - 1);
            for (const qint64 length : names)
                nameCharacters += length;
            elementsAndAttributes += 1 + qint64(names.size());
            addPairs(names, cost);
            if (!cost.within())
                return false;
        }
        if (c == end)
            break;
        if (*c == QLatin1Char('<'))
            --c;
    }
    // Every element and attribute is compared with each declared attribute, its name with the
    // declared name or element name: at most the shorter of the two characters each time.
    const qint64 declaredCount = qint64(declared.size());
    addPairs(declared, cost);
    cost.comparisons += declaredCount * elementsAndAttributes;
    cost.characters += qMin(declaredCount * nameCharacters, elementsAndAttributes * declaredCharacters);
    return cost.within();
}

// XML's name characters. The stream reader checks the names of elements but takes any characters,
// control characters included, in attribute names and in the document type; those are checked here.
bool isNameStart(uint c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCharacter(uint c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A name without a colon. The text holds whole surrogate pairs only (decode checked it).
bool isPlainName(const QStringRef &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const bool first = i == 0;
        uint c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        if (!(first ? isNameStart(c) : isNameCharacter(c)))
            return false;
    }
    return true;
}

// As the reader judges element names: a prefix, if any, and the rest each a name without a colon.
bool isQualifiedName(const QStringRef &name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? isPlainName(name) : isPlainName(name.left(colon)) && isPlainName(name.mid(colon + 1));
}

// Whether every character of text is one XML allows.
bool isXmlText(const QStringRef &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!(u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xFFFD)))
            return false;
    }
    return true;
}

// A reference to an entity the document does not declare is left out, as a reader that does not
// fetch outside declarations may do, when the document type names outside declarations that could
// hold it; otherwise the reader refuses it.
class UndeclaredEntities : public QXmlStreamEntityResolver
{
public:
    bool outsideDeclarations = false;
    QString resolveUndeclaredEntity(const QString &) override
    {
        return outsideDeclarations ? QStringLiteral("") : QString();
    }
};

// One pass of the stream reader over text. Entity declarations are refused: the products file has no
// use for them, and their expansion has no useful bound. The document type is not examined
// otherwise, so attribute defaults it declares are not taken.
bool walk(QString text, QVector<InstalledProduct> &items)
{
    const QString displayName = QStringLiteral("displayName");
    const QString version = QStringLiteral("version");
    QXmlStreamReader reader(text);
    // The reader holds its own copy.
    text.clear();
    // Names are taken as written: an undeclared prefix, or one attribute name under two prefixes of
    // one namespace, is no error, and a prefixed name never matches.
    reader.setNamespaceProcessing(false);
    UndeclaredEntities undeclared;
    reader.setEntityResolver(&undeclared);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty() || !isQualifiedName(reader.dtdName())
                || !isXmlText(reader.text()))
                return false;
            undeclared.outsideDeclarations = !reader.isStandaloneDocument()
                && (!reader.dtdSystemId().isEmpty() || !reader.dtdPublicId().isEmpty());
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return false;
            {
                InstalledProduct product;
                const QXmlStreamAttributes attributes = reader.attributes();
                for (const QXmlStreamAttribute &attribute : attributes) {
                    if (!isQualifiedName(attribute.qualifiedName()))
                        return false;
                    if (depth != 2 || attribute.isDefault())
                        continue;
                    if (attribute.qualifiedName() == displayName)
                        product.name = attribute.value().toString();
                    else if (attribute.qualifiedName() == version)
                        product.version = attribute.value().toString();
                }
                if (depth == 2)
                    items.append(std::move(product));
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

InstalledProducts fromText(bool decoded, QString text)
{
    InstalledProducts found;
    if (!decoded || !withinBounds(text) || !walk(std::move(text), found.items)) {
        found.items.clear();
        found.error = true;
    }
    return found;
}

// The letter's lines for what the file holds: the one text rule of the letter (a line end or tab
// inside an attribute value becomes a blank, so a product stays on one line) and its order.
void appendLines(const InstalledProducts &found, QStringList &products)
{
    ReportFacts facts;
    facts.products = found.items;
    facts.productsError = found.error;
    facts.Normalise();
    products += facts.ProductLines();
}

} // namespace

QString errorItem()
{
    return ReportFacts::ProductsErrorLine();
}

InstalledProducts readProducts(const QByteArray &content)
{
    QString text;
    const bool decoded = decode(content, text);
    return fromText(decoded, std::move(text));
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
    QString text;
    const bool decoded = decode(QByteArray::fromRawData(content.data(), int(content.size())), text);
    // The bytes are done with once decoded.
    std::string().swap(content);
    return fromText(decoded, std::move(text));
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
