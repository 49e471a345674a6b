#include "core/productslist.h"

#include "platform/platform.h"

#include <QTextCodec>
#include <QXmlStreamReader>

#include <limits>
#include <memory>

namespace ProductsList {

namespace {

// A document nested deeper than this is refused: no products file needs it.
const int maxDepth = 256;

// The stream reader compares every attribute of an element with each one before it, and every
// element and attribute with each attribute the document type declares: quadratic time that a
// file within the size bound could push to minutes. A document whose count of such comparisons
// would pass a budget is refused before the reader sees it. The budget grows with the file, as the
// time any reader needs for it does: one comparison per byte, and a million for any file. Realistic
// files use a small part of it (a 16 MiB file of 70,000 products with six attributes each uses one
// in sixteen).
const qint64 comparisonsPerByte = 1;
const qint64 minComparisons = 1000000;
// The same checks compare names character by character: names that share a long beginning make
// each comparison long. The characters they may read are bounded too.
const qint64 charactersPerComparison = 32;

// The file is decoded and its cost counted a piece at a time, so that a refused file is given up
// without decoding the rest.
const int pieceBytes = 256 * 1024;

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

// Counts what the stream reader's quadratic checks will cost on a text, read piece by piece ahead
// of the reader, and says when the budget is passed: the name comparisons, and the characters those
// comparisons may read (a comparison reads at most the shorter of its two names). Counted from the
// characters alone, so that no misreading of the document's structure can hide an element: '<'
// cannot stand inside a tag, so the attributes of any start tag are at most the '=' signs outside
// quotes between its '<' and its '>' (or the next '<'), and each name is no longer than the stretch
// before its '=' since the tag's start or the last closing quote. A '<' inside a comment or a
// section counts as a tag too, which only errs on the safe side. The attribute declarations of a
// document type are bounded the same way: each needs either a '#' keyword or a quoted default
// inside its "<!ATTLIST", and its name and its element's name lie in the stretch before that and
// the declaration's first one. Each name is counted against every name before it in its tag and
// every attribute declared before it, at most its own length times their number and at most their
// lengths together.
class CostCounter
{
public:
    explicit CostCounter(qint64 bytes)
        : m_maxComparisons(qMax(minComparisons, bytes * comparisonsPerByte))
        , m_maxCharacters(m_maxComparisons * charactersPerComparison)
    { }

    // False once the text so far passes the budget.
    bool add(const QChar *c, const QChar *end)
    {
        for (; c != end; ++c, ++m_at) {
            if (*c == QLatin1Char('<')) {
                endTag();
                m_tag = Tag::Opened;
                m_tagAt = m_at;
                m_stretch = m_at;
                m_matched = 0;
                m_quote = QChar();
                m_firstStretch = -1;
                m_names = 0;
                m_nameCharacters = 0;
                continue;
            }
            if (m_tag == Tag::None)
                continue;
            if (m_tag == Tag::Opened) {
                const bool other = *c == QLatin1Char('/') || *c == QLatin1Char('!') || *c == QLatin1Char('?');
                m_tag = other ? Tag::Other : Tag::Element;
                m_elementName = m_tag == Tag::Element;
                if (m_elementName)
                    ++m_elements;
            }
            if (m_tag == Tag::Other && m_matched >= 0) {
                static const QLatin1String attlist("!ATTLIST");
                m_matched = *c == QLatin1Char(attlist.at(m_matched)) ? m_matched + 1 : -1;
                if (m_matched == attlist.size()) {
                    m_tag = Tag::Declaration;
                    continue;
                }
            }
            if (m_elementName
                && (isXmlSpace(*c) || *c == QLatin1Char('/') || *c == QLatin1Char('>')
                    || *c == QLatin1Char('=')))
                endElementName();
            if (!m_quote.isNull()) {
                if (*c == m_quote) {
                    m_quote = QChar();
                    m_stretch = m_at + 1;
                }
            } else if (*c == QLatin1Char('"') || *c == QLatin1Char('\'')) {
                m_quote = *c;
                if (m_tag == Tag::Declaration)
                    name();
            } else if (*c == QLatin1Char('>')) {
                endTag();
            } else if (*c == (m_tag == Tag::Declaration ? QLatin1Char('#') : QLatin1Char('='))) {
                name();
            }
            if (!within())
                return false;
        }
        return within();
    }

    // At least as many as the text's elements.
    qint64 elements() const { return m_elements; }

    // False when the whole text passes the budget.
    bool finish()
    {
        endTag();
        return within();
    }

private:
    bool within() const { return m_comparisons <= m_maxComparisons && m_characters <= m_maxCharacters; }

    enum class Tag
    {
        None, // outside any tag
        Opened, // just after its '<'
        Element, // a start tag (or an empty-element tag)
        Other, // an end tag, a comment, a section, a processing instruction, a declaration
        Declaration // an attribute list declaration
    };

    // A name the reader compares with every attribute declared so far.
    void againstDeclared(qint64 length)
    {
        m_comparisons += m_declared;
        m_characters += qMin(length * m_declared, m_declaredCharacters);
    }

    void endElementName()
    {
        m_elementName = false;
        againstDeclared(m_at - m_tagAt - 1);
    }

    void endTag()
    {
        if (m_elementName)
            endElementName();
        m_tag = Tag::None;
    }

    // The name that ends where the text stands.
    void name()
    {
        const qint64 length = m_at - m_stretch;
        m_stretch = m_at + 1;
        if (m_tag == Tag::Element) {
            m_comparisons += m_names;
            m_characters += qMin(length * m_names, m_nameCharacters);
            ++m_names;
            m_nameCharacters += length;
            againstDeclared(length);
        } else if (m_tag == Tag::Declaration) {
            if (m_firstStretch < 0)
                m_firstStretch = length;
            const qint64 declared = m_firstStretch + length;
            m_comparisons += m_declared;
            m_characters += qMin(declared * m_declared, m_declaredCharacters);
            ++m_declared;
            m_declaredCharacters += declared;
        }
    }

    const qint64 m_maxComparisons;
    const qint64 m_maxCharacters;
    qint64 m_comparisons = 0;
    qint64 m_characters = 0;

    qint64 m_elements = 0; // start tags
    qint64 m_at = 0; // the position of the character at hand in the whole text
    Tag m_tag = Tag::None;
    qint64 m_tagAt = 0; // where the tag at hand begins
    int m_matched = 0; // characters of "!ATTLIST" after the tag's '<', or -1 when it is none
    bool m_elementName = false; // within the name of a start tag's element
    QChar m_quote; // the quote that opened the value at hand
    qint64 m_stretch = 0; // where the next name's stretch begins
    qint64 m_firstStretch = -1; // of a declaration: holds its element's name
    qint64 m_names = 0; // of the start tag at hand
    qint64 m_nameCharacters = 0;
    qint64 m_declared = 0; // attributes declared
    qint64 m_declaredCharacters = 0;
};

// Whether a piece of text holds only whole surrogate pairs, given whether the text before it ended
// with half of one; afterwards, whether the piece does.
bool wholeSurrogates(const QStringRef &piece, bool &pendingHigh)
{
    for (const QChar c : piece) {
        if (pendingHigh) {
            if (!c.isLowSurrogate())
                return false;
            pendingHigh = false;
        } else if (c.isHighSurrogate()) {
            pendingHigh = true;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Decodes content into text as the stream reader does when it reads bytes: UTF-32 or UTF-16 when
// the first bytes say so, UTF-8 otherwise, and then the codec the declaration names. Content that
// is not valid in its encoding is refused, as the reader refuses it; so is half of a surrogate pair,
// which a UTF-16 file may hold, for it is no character. A declaration that reads differently in the
// codec it names, or names one this system lacks, is refused too. A version of the 1 family is
// given as 1.0: the stream reader knows 1.0 alone, and 1.x documents are read the same way. The text
// is counted by cost as it is decoded: a document past the budget is refused at once.
bool decode(const QByteArray &content, QString &text, qint64 &elements)
{
    elements = 0;
    text.clear();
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
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    text.reserve(content.size());

    // The beginning, up to the end of the declaration if there is one. Valid or not in this codec,
    // it shows which codec the declaration names.
    int done = 0;
    const auto decodePiece = [&](QString &into) {
        const int size = qMin(pieceBytes, content.size() - done);
        into += decoder->toUnicode(content.constData() + done, size);
        done += size;
    };
    while (done < content.size()) {
        decodePiece(text);
        if (text.size() >= 6 && !text.startsWith(QLatin1String("<?xml")))
            break;
        if (text.indexOf(QLatin1String("?>")) >= 0)
            break;
    }
    const Declaration declaration = readDeclaration(text);
    if (!declaration.encoding.isEmpty()) {
        QTextCodec *named = QTextCodec::codecForName(declaration.encoding.toLatin1());
        if (!named)
            return false;
        if (named != codec) {
            decoder.reset(named->makeDecoder());
            QString again = decoder->toUnicode(content.constData(), done);
            if (!again.startsWith(text.leftRef(declaration.end)))
                return false;
            text.swap(again);
            text.reserve(content.size());
        }
    }
    if (decoder->hasFailure())
        return false;
    if (declaration.versionFrom >= 0) {
        const QStringRef version = text.midRef(declaration.versionFrom, declaration.versionLength);
        bool digits = version.size() > 2 && version.startsWith(QLatin1String("1."));
        for (int k = 2; digits && k < version.size(); ++k)
            digits = version.at(k).isDigit() && version.at(k).unicode() < 128;
        if (digits && version != QLatin1String("1.0"))
            text.replace(declaration.versionFrom, declaration.versionLength, QStringLiteral("1.0"));
    }

    CostCounter cost(content.size());
    bool pendingHigh = false;
    int checked = 0;
    while (true) {
        if (!wholeSurrogates(text.midRef(checked), pendingHigh)
            || !cost.add(text.constData() + checked, text.constData() + text.size()))
            return false;
        checked = text.size();
        if (done == content.size())
            break;
        decodePiece(text);
        if (decoder->hasFailure())
            return false;
    }
    elements = cost.elements();
    return !pendingHigh && cost.finish();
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
bool walk(QString text, qint64 elements, QVector<InstalledProduct> &items)
{
    // Room for every element at once: growing a vector of millions copies it again and again.
    items.reserve(
        int(qMin<qint64>(elements, std::numeric_limits<int>::max() / int(sizeof(InstalledProduct)))));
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

InstalledProducts fromText(bool decoded, QString text, qint64 elements)
{
    InstalledProducts found;
    if (!decoded || !walk(std::move(text), elements, found.items)) {
        found.items.clear();
        found.error = true;
    }
    return found;
}

} // namespace

InstalledProducts readProducts(const QByteArray &content)
{
    QString text;
    qint64 elements = 0;
    const bool decoded = decode(content, text, elements);
    return fromText(decoded, std::move(text), elements);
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
    qint64 elements = 0;
    const bool decoded = decode(QByteArray::fromRawData(content.data(), int(content.size())), text, elements);
    // The bytes are done with once decoded.
    std::string().swap(content);
    return fromText(decoded, std::move(text), elements);
}

} // namespace ProductsList
