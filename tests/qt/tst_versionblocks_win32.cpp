// The version blocks of the two built programs, as Explorer and inventory tools read them from the
// files: each names its own program, and both carry the same version numbers.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "kyrtessraconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <vector>

namespace {

// The build's path of a program, as Windows names it under Wine (the root folder is drive Z:).
QString windowsPath(const char *path)
{
    const QString text = QString::fromUtf8(path);
    // A leading slash marks a Unix path, so "/build/a.exe" becomes "Z:\build\a.exe". A path that
    // already has a drive, such as "C:/build/a.exe", only has its separators turned.
    return QDir::toNativeSeparators(text.startsWith(QLatin1Char('/')) ? QStringLiteral("Z:") + text : text);
}

// The constructor loads the whole version resource into data, and both readers look up pointers
// inside that buffer. Empty data stands for a failed load; the readers then return "<missing>",
// which shows up in a failed comparison.
struct VersionBlock
{
    std::vector<unsigned char> data;

    explicit VersionBlock(const QString &path)
    {
        const std::wstring file = path.toStdWString();
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
        data.resize(size);
        // The buffer already has its full size when the read fails, so it is emptied to keep
        // zeroed bytes from passing for a loaded block.
        if (size == 0 || !GetFileVersionInfoW(file.c_str(), handle, size, data.data()))
            data.clear();
    }

    QString text(const char *key)
    {
        // String tables are keyed by language and code page in hexadecimal: 0409 is US English and
        // 04b0 is 1200, Unicode. A text stored under another pair is reported as missing.
        const std::wstring subBlock
            = L"\\StringFileInfo\\040904b0\\" + QString::fromLatin1(key).toStdWString();
        wchar_t *value = nullptr;
        UINT length = 0;
        if (data.empty()
            || !VerQueryValueW(data.data(), subBlock.c_str(), reinterpret_cast<void **>(&value), &length)
            || !value)
            return QStringLiteral("<missing>");
        // value points into data, so the text is copied out, up to its terminating null.
        return QString::fromWCharArray(value);
    }

    QString fixedVersions()
    {
        VS_FIXEDFILEINFO *info = nullptr;
        UINT length = 0;
        // The root block "\" yields the binary version record. Its length is checked before a
        // field is read.
        if (data.empty() || !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&info), &length)
            || length < sizeof(VS_FIXEDFILEINFO))
            return QStringLiteral("<missing>");
        // Each 32-bit field packs two numbers, the high word first: MS 0x00010002 with LS
        // 0x00030004 reads as 1.2.3.4.
        return QStringLiteral("file %1.%2.%3.%4 product %5.%6.%7.%8")
            .arg(HIWORD(info->dwFileVersionMS))
            .arg(LOWORD(info->dwFileVersionMS))
            .arg(HIWORD(info->dwFileVersionLS))
            .arg(LOWORD(info->dwFileVersionLS))
            .arg(HIWORD(info->dwProductVersionMS))
            .arg(LOWORD(info->dwProductVersionMS))
            .arg(HIWORD(info->dwProductVersionLS))
            .arg(LOWORD(info->dwProductVersionLS));
    }
};

} // namespace

class TestVersionBlocksWin32 : public QObject
{
    Q_OBJECT

private slots:
    void eachNamesItsProgram_data();
    void eachNamesItsProgram();
};

void TestVersionBlocksWin32::eachNamesItsProgram_data()
{
    // The column names and types must match the QFETCH lines of the test function, which looks
    // them up by name at run time.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("originalFilename");
    QTest::addColumn<QString>("internalName");
    QTest::addColumn<QString>("fileDescription");

    QTest::newRow("KYRTessra.exe") << windowsPath(KYRTESSRA_PROGRAM) << "KYRTessra.exe"
                                   << "KYRTessra"
                                   << "KYRTessra";
    QTest::newRow("kyrtessra-report.exe") << windowsPath(KYRTESSRA_REPORT_PROGRAM) << "kyrtessra-report.exe"
                                          << "kyrtessra-report"
                                          << "KYR Tessra licence request letter for terminals";
}

void TestVersionBlocksWin32::eachNamesItsProgram()
{
    QFETCH(QString, path);
    QFETCH(QString, originalFilename);
    QFETCH(QString, internalName);
    QFETCH(QString, fileDescription);

    // A program that was not built is reported as such here, before its absence could look like an
    // empty version block.
    QVERIFY2(QFileInfo::exists(path), qPrintable(path + QStringLiteral(" is not built")));
    QCOMPARE(QFileInfo(path).fileName(), originalFilename);
    VersionBlock block(path);
    QVERIFY(!block.data.empty());
    QCOMPARE(block.text("OriginalFilename"), originalFilename);
    QCOMPARE(block.text("InternalName"), internalName);
    QCOMPARE(block.text("FileDescription"), fileDescription);
    QCOMPARE(block.text("ProductName"), QStringLiteral("KYRTessra"));
    QCOMPARE(block.text("ProductVersion"), QStringLiteral(KYRTESSRA_VERSION_TEXT));
    // The preprocessor joins the adjacent literals, so version text "1.2" and build "34" would
    // expect "1.2 (build 34)".
    QCOMPARE(block.text("FileVersion"),
        QStringLiteral(KYRTESSRA_VERSION_TEXT " (build " KYRTESSRA_BUILD_NUMBER_TEXT ")"));
    const QString version = QStringLiteral(KYRTESSRA_EXPECTED_VERSION);
    // One arg call fills both places of %1, so the file and product numbers must each equal the
    // expected version.
    QCOMPARE(block.fixedVersions(), QStringLiteral("file %1 product %1").arg(version));
}

QTEST_GUILESS_MAIN(TestVersionBlocksWin32)
#include "tst_versionblocks_win32.moc"
