// The application manifest that both Windows programs carry, read as the XML it is: Windows ignores
// an element in a namespace it does not expect, and Wine runs a program whatever its manifest says,
// so neither would show a mistake here.
#include <QDomDocument>
#include <QFile>
#include <QStringList>
#include <QtTest>

namespace {

// One line per element, in document order: its path of local names, its namespace, its attributes
// sorted by name, and the text of an element without child elements.
QStringList describeElements(const QDomElement &element, const QString &parentPath = QString())
{
    // Local names leave out any prefix, so a manifest may spell its prefixes as it likes; the
    // namespace goes into the line on its own, in braces.
    const QString path = parentPath + QLatin1Char('/') + element.localName();
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes << attribute.localName() + QLatin1Char('=') + attribute.value();
    }
    // A QDomNamedNodeMap keeps its attributes in no particular order, so without the sort the same
    // element could give different lines. Expected therefore has to list attributes sorted too, as
    // in "level=asInvoker uiAccess=false".
    attributes.sort();
    QString line = path + QLatin1String(" {") + element.namespaceURI() + QLatin1Char('}');
    if (!attributes.isEmpty())
        line += QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    // text() also gathers the text of all descendants, so a parent would repeat its children's
    // text; only an element without child elements shows it. The blank test trims but the line
    // does not, so padding around "true/pm" would show as a difference.
    if (element.firstChildElement().isNull() && !element.text().trimmed().isEmpty())
        line += QLatin1String(" \"") + element.text() + QLatin1Char('"');

    // The element comes before its children, and each child gets this element's path as its parent
    // path.
    QStringList lines {line};
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        lines += describeElements(child, path);
    return lines;
}

// Expected is built from these three constants during static initialisation, which follows the
// order of definition within a file, so they have to stay above it.
const QString Asm1 = QStringLiteral("urn:schemas-microsoft-com:asm.v1");
const QString Asm3 = QStringLiteral("urn:schemas-microsoft-com:asm.v3");
const QString Compatibility = QStringLiteral("urn:schemas-microsoft-com:compatibility.v1");

// Builds the same format as describeElements(), since the two are compared as whole strings. The
// caller gives rest ready-made: sorted attributes, or text in its own quotation marks.
// line("/assembly", Asm1, "manifestVersion=1.0") gives "/assembly
// {urn:schemas-microsoft-com:asm.v1} manifestVersion=1.0".
QString line(const QString &path, const QString &ns, const QString &rest = QString())
{
    return path + QLatin1String(" {") + ns + QLatin1Char('}')
        + (rest.isEmpty() ? QString() : QLatin1Char(' ') + rest);
}

// Every element the manifest must hold, with what Windows reads from it.
// clang-format off
const QList<QPair<const char *, QString>> Expected {
    {"root", line("/assembly", Asm1, "manifestVersion=1.0")},
    {"trust information", line("/assembly/trustInfo", Asm3)},
    {"security", line("/assembly/trustInfo/security", Asm3)},
    {"privileges", line("/assembly/trustInfo/security/requestedPrivileges", Asm3)},
    {"runs as the invoker, without UI access",
        line("/assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel", Asm3,
            "level=asInvoker uiAccess=false")},
    {"dependency", line("/assembly/dependency", Asm1)},
    {"dependent assembly", line("/assembly/dependency/dependentAssembly", Asm1)},
    {"Common Controls 6",
        line("/assembly/dependency/dependentAssembly/assemblyIdentity", Asm1,
            "language=* name=Microsoft.Windows.Common-Controls processorArchitecture=* "
            "publicKeyToken=6595b64144ccf1df type=win32 version=6.0.0.0")},
    {"compatibility", line("/assembly/compatibility", Compatibility)},
    {"compatibility application", line("/assembly/compatibility/application", Compatibility)},
    {"Windows 7", line("/assembly/compatibility/application/supportedOS", Compatibility,
        "Id={35138b9a-5d96-4fbd-8e2d-a2440225f93a}")},
    {"Windows 8", line("/assembly/compatibility/application/supportedOS", Compatibility,
        "Id={4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}")},
    {"Windows 8.1", line("/assembly/compatibility/application/supportedOS", Compatibility,
        "Id={1f676c76-80e1-4239-95bb-83d0f6d0da78}")},
    {"Windows 10 and 11", line("/assembly/compatibility/application/supportedOS", Compatibility,
        "Id={8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")},
    {"application settings", line("/assembly/application", Asm3)},
    {"windows settings", line("/assembly/application/windowsSettings", Asm3)},
    {"DPI aware per monitor, before Windows 10 1607",
        line("/assembly/application/windowsSettings/dpiAware",
            QStringLiteral("http://schemas.microsoft.com/SMI/2005/WindowsSettings"), "\"true/pm\"")},
    {"DPI aware per monitor, from Windows 10 1607",
        line("/assembly/application/windowsSettings/dpiAwareness",
            QStringLiteral("http://schemas.microsoft.com/SMI/2016/WindowsSettings"), "\"PerMonitor\"")},
    {"paths past 260 characters, where the system's policy allows them",
        line("/assembly/application/windowsSettings/longPathAware",
            QStringLiteral("http://schemas.microsoft.com/SMI/2016/WindowsSettings"), "\"true\"")},
};
// clang-format on

} // namespace

// The manifest is read and parsed once, in initTestCase(); the tests after it only read the
// members. If that step fails, Qt Test skips them, so they need no check of their own for an empty
// document.
class ManifestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void declaration();
    void element_data();
    void element();
    void nothingElse();

private:
    // Kept beside the parsed document because declaration() checks the exact bytes at the start of
    // the file.
    QByteArray m_bytes;
    QDomDocument m_document;
    QStringList m_elements;
};

void ManifestTest::initTestCase()
{
    QFile file(QStringLiteral(KYRTESSRA_MANIFEST_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    m_bytes = file.readAll();
    QString error;
    int errorLine = 0;
    int errorColumn = 0;
    // The argument true turns on namespace processing. Without it localName() and namespaceURI()
    // come back empty, and no line would match Expected.
    QVERIFY2(m_document.setContent(m_bytes, true, &error, &errorLine, &errorColumn),
        qPrintable(QStringLiteral("not well-formed, line %1, column %2: %3")
                       .arg(errorLine)
                       .arg(errorColumn)
                       .arg(error)));
    m_elements = describeElements(m_document.documentElement());
}

void ManifestTest::declaration()
{
    // Compared as bytes from the very first one: a byte order mark before the declaration, or a
    // carriage return before the line feed, fails here although the XML would still parse.
    QVERIFY(m_bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"));
    // Without a DOCTYPE the document type has an empty name.
    QVERIFY(m_document.doctype().name().isEmpty());
}

void ManifestTest::element_data()
{
    QTest::addColumn<QString>("expected");
    for (const auto &row : Expected)
        QTest::newRow(row.first) << row.second;
}

void ManifestTest::element()
{
    QFETCH(QString, expected);
    // Exactly once: a missing element and a repeated one both fail. The four supportedOS rows
    // share a path and a namespace, and only their Id tells them apart.
    QVERIFY2(m_elements.count(expected) == 1,
        qPrintable(QStringLiteral("%1 times: %2\nthe manifest's elements:\n%3")
                       .arg(m_elements.count(expected))
                       .arg(expected, m_elements.join(QLatin1Char('\n')))));
}

void ManifestTest::nothingElse()
{
    QStringList expected;
    for (const auto &row : Expected)
        expected << row.second;
    QStringList extra = m_elements;
    // removeOne() takes out a single occurrence, so the second copy of a repeated element stays
    // behind in extra and is reported.
    for (const QString &known : expected)
        extra.removeOne(known);
    QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("unexpected: ") + extra.join(QStringLiteral("; "))));
    // An absent element leaves extra empty; only the count shows it, for example 17 elements
    // against the 18 expected.
    QCOMPARE(m_elements.size(), expected.size());
}

// No application object is created; reading a file and walking a DOM tree need none.
QTEST_APPLESS_MAIN(ManifestTest)
#include "tst_manifest.moc"
