// Both programs under a real ISO-8859-1 locale, generated into a temporary folder with localedef:
// the letter printed and saved in that code page, the JSON still UTF-8, and a file name typed on the
// companion's command line getting the same bytes as the same name chosen in the dialog. The dialog
// side is this program started again (--save-in-dialog), so the locale is set up as the program's
// own main sets it up.
#include "core/localecodec.h"
#include "dialog/filedialog.h"
#include "dialog/messagebox.h"
#include "testdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

const char LocaleName[] = "de_DE.ISO-8859-1";

// The dialog's Save in the locale of the environment: folder and name as UTF-8, the text to save as
// UTF-8 on standard input; the warnings the dialog showed go to standard output, in UTF-8.
int saveInDialog(int argc, char *argv[])
{
    LocaleCodec::Install();
    QApplication application(argc, argv);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(input.readAll());
    MessageBox::setRecording(true);
    TestDialog d;
    if (!d.showDialog)
        return 1;
    d.text()->setPlainText(text);
    FileDialog::setNextFileName(QString::fromUtf8(argv[2]) + QLatin1Char('/') + QString::fromUtf8(argv[3]));
    d.pressSave();
    for (const MessageBox::Shown &shown : MessageBox::recorded())
        std::fputs(shown.text.toUtf8().append('\n').constData(), stdout);
    return 0;
}

struct Finished
{
    bool ended = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Finished run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    const QString &folder, const QByteArray &input = QByteArray())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForStarted())
        return finished;
    process.write(input);
    process.closeWriteChannel();
    // A generous bound against a hang only.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return finished;
    }
    finished.ended = process.exitStatus() == QProcess::NormalExit;
    finished.exitCode = process.exitCode();
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

// The first byte a terminal of an ISO-8859 code page would take for a C1 control, or -1.
int firstControlByte(const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        if (byte >= 0x80 && byte <= 0x9F)
            return i;
    }
    return -1;
}

// The names in folder as the system's bytes, which this program's UTF-8 locale would not decode.
QList<QByteArray> namesIn(const QString &folder)
{
    QList<QByteArray> names;
    DIR *directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return names;
    while (const dirent *entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
    ::closedir(directory);
    return names;
}

// Removes the files in folder by their bytes, which QTemporaryDir, decoding them as UTF-8, would miss.
struct RemoveFilesIn
{
    QByteArray folder;
    ~RemoveFilesIn()
    {
        for (const QByteArray &name : namesIn(QFile::decodeName(folder)))
            ::unlink((folder + '/' + name).constData());
    }
};

// The bytes as printf's %b takes them, octal escapes for all but letters and digits: the bytes
// reach bash as they are, not through this program's UTF-8 locale.
QString printfEscaped(const QByteArray &bytes)
{
    QString escaped;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        escaped += byte < 0x80 && std::isalnum(byte)
            ? QString(QLatin1Char(c))
            : QStringLiteral("\\0%1").arg(byte, 3, 8, QLatin1Char('0'));
    }
    return escaped;
}

QByteArray fileBytes(const QByteArray &path)
{
    QByteArray bytes;
    FILE *file = std::fopen(path.constData(), "rb");
    if (!file)
        return QByteArray("<missing>");
    char buffer[4096];
    size_t size = 0;
    while ((size = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, int(size));
    std::fclose(file);
    return bytes;
}

void writeProducts(const QString &dataFolder, const QByteArray &products)
{
    QVERIFY(QDir().mkpath(dataFolder + QStringLiteral("/Varnel Shared")));
    QFile file(dataFolder + QStringLiteral("/Varnel Shared/VarnelProducts.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Products>" + products + "</Products>\n")
        > 0);
}

} // namespace

class LocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void companionInLocale_data();
    void companionInLocale();
    void outputInLocale();
    void namesInLocale_data();
    void namesInLocale();
    void argumentsInLocale_data();
    void argumentsInLocale();

private:
    QProcessEnvironment localeEnvironment(const QString &folder) const;

    QTemporaryDir m_locales;
};

void LocaleTest::initTestCase()
{
    QVERIFY(m_locales.isValid());
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        QSKIP("localedef is missing (Debian's package locales provides it): no ISO-8859-1 locale can "
              "be made, so the programs are not tried in a code page other than UTF-8");
    QProcess process;
    process.start(localedef,
        {QStringLiteral("--no-archive"), QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
            QStringLiteral("ISO-8859-1"), m_locales.filePath(QLatin1String(LocaleName))});
    QVERIFY(process.waitForFinished(120000));
    // localedef ends with 1 for mere warnings; the locale's folder tells whether it was made.
    QVERIFY2(QFileInfo(m_locales.filePath(QLatin1String(LocaleName) + QStringLiteral("/LC_CTYPE"))).isFile(),
        process.readAllStandardError().constData());
}

QProcessEnvironment LocaleTest::localeEnvironment(const QString &folder) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("LANG"));
    environment.remove(QStringLiteral("LC_CTYPE"));
    environment.insert(QStringLiteral("LOCPATH"), m_locales.path());
    environment.insert(QStringLiteral("LC_ALL"), QLatin1String(LocaleName));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), folder + QStringLiteral("/data"));
    return environment;
}

void LocaleTest::companionInLocale_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("holds"); // on standard output
    QTest::addColumn<bool>("codePage"); // standard output is ISO-8859-1 text, no byte of 0x80 to 0x9F

    // The products of the letter that --compare reads are "Pr\u00fcfstand 1.0" and "\u00dcbung 3", so
    // it reports them changed and removed, in the locale's code page.
    QTest::newRow("letter") << QStringList()
                            << QByteArray("Pr\xfc"
                                          "fstand 2.0 ?\n")
                            << true;
    QTest::newRow("--output -") << QStringList {QStringLiteral("--output"), QStringLiteral("-")}
                                << QByteArray("Pr\xfc"
                                              "fstand 2.0 ?\n")
                                << true;
    QTest::newRow("--compare") << QStringList {QStringLiteral("--compare"), QStringLiteral("earlier.txt")}
                               << QByteArray("\xdc"
                                             "bung 3\n")
                               << true;
    QTest::newRow("--json") << QStringList {QStringLiteral("--json")}
                            << QByteArray("\"Pr\xc3\xbc"
                                          "fstand\"")
                            << false;
}

// What the companion prints is in the locale's code page, the JSON excepted: an ISO-8859 terminal
// shows the letter's letters, and no UTF-8 byte reaches it to be taken for a control (0x9B is CSI).
void LocaleTest::companionInLocale()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, holds);
    QFETCH(bool, codePage);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QProcessEnvironment environment = localeEnvironment(folder.path());
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString program = QStringLiteral(KYRTESSRA_REPORT_PROGRAM);
    // The earlier letter, as the companion saved it in this locale.
    writeProducts(data,
        "<a displayName=\"Pr\xc3\xbc"
        "fstand\" version=\"1.0\"/><b displayName=\"\xc3\x9c"
        "bung\" version=\"3\"/>");
    const Finished earlier = run(
        program, {QStringLiteral("--output"), QStringLiteral("earlier.txt")}, environment, folder.path());
    QVERIFY(earlier.ended);
    QCOMPARE(earlier.exitCode, 0);
    // Characters Latin-1 lacks make '?', as Save writes them.
    writeProducts(data,
        "<a displayName=\"Pr\xc3\xbc"
        "fstand\" version=\"2.0 \xe2\x82\xac\"/>");

    const Finished finished = run(program, arguments, environment, folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.err, QByteArray());
    QVERIFY2(finished.out.contains(holds), finished.out.constData());
    if (codePage) {
        QCOMPARE(firstControlByte(finished.out), -1);
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(finished.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject product
            = document.object().value(QStringLiteral("products")).toArray().at(0).toObject();
        QCOMPARE(product.value(QStringLiteral("name")).toString(), QStringLiteral("Pr\u00fcfstand"));
        QCOMPARE(product.value(QStringLiteral("version")).toString(), QStringLiteral("2.0 \u20ac"));
    }
}

// --output writes the code page as Save does, and says what it replaced, naming the code page.
void LocaleTest::outputInLocale()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    writeProducts(folder.filePath(QStringLiteral("data")),
        "<a displayName=\"Pr\xc3\xbc"
        "fstand\" version=\"1.0 \xe2\x82\xac\"/><b displayName=\"\xce\xa9\" version=\"2\"/>");
    const Finished finished = run(QStringLiteral(KYRTESSRA_REPORT_PROGRAM),
        {QStringLiteral("--output"), QStringLiteral("letter.txt")}, localeEnvironment(folder.path()),
        folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(finished.err,
        QByteArray(
            "kyrtessra-report: The letter was saved to letter.txt. 2 characters could not be written in "
            "the code page ISO-8859-1 and were replaced.\n"));
    QFile file(folder.filePath(QStringLiteral("letter.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(saved.contains("\r\nPr\xfc"
                            "fstand 1.0 ?\r\n? 2\r\n"),
        saved.constData());
    QCOMPARE(firstControlByte(saved), -1);
}

void LocaleTest::namesInLocale_data()
{
    QTest::addColumn<QString>("name"); // as the dialog is given it, without the ".txt" it adds
    QTest::addColumn<QByteArray>("bytes"); // the file's name on disk: ISO-8859-1

    QTest::newRow("u with diaeresis") << QStringLiteral("Pr\u00fcfstand")
                                      << QByteArray("Pr\xfc"
                                                    "fstand.txt");
    QTest::newRow("capitals with accents") << QStringLiteral("\u00c9T\u00c9 \u00c0 G\u00d6TEBORG")
                                           << QByteArray("\xc9T\xc9 \xc0 G\xd6TEBORG.txt");
}

// A name typed on the companion's command line, in the terminal's code page, and the same name
// chosen in the dialog make one file: the locale's bytes, which every other program there shows.
void LocaleTest::namesInLocale()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QProcessEnvironment environment = localeEnvironment(folder.path());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("typed")));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("chosen")));
    const RemoveFilesIn typedFiles {QFile::encodeName(folder.filePath(QStringLiteral("typed")))};
    const RemoveFilesIn chosenFiles {QFile::encodeName(folder.filePath(QStringLiteral("chosen")))};

    // bash hands the bytes on exactly as a terminal of that code page would type them.
    const Finished typed = run(QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --output \"$(printf '%b' \"$1\")\""),
            QStringLiteral(KYRTESSRA_REPORT_PROGRAM), printfEscaped(bytes)},
        environment, folder.filePath(QStringLiteral("typed")));
    QVERIFY(typed.ended);
    QCOMPARE(typed.exitCode, 0);

    const Finished chosen = run(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--save-in-dialog"), folder.filePath(QStringLiteral("chosen")), name}, environment,
        folder.path(),
        QByteArray("Gr\xc3\xbc\xc3\x9f"
                   "e \xe2\x82\xac"));
    QVERIFY(chosen.ended);
    QCOMPARE(chosen.exitCode, 0);
    QCOMPARE(namesIn(folder.filePath(QStringLiteral("typed"))), QList<QByteArray> {bytes});
    QCOMPARE(namesIn(folder.filePath(QStringLiteral("chosen"))), QList<QByteArray> {bytes});
    QCOMPARE(chosen.out,
        "The letter was saved to " + folder.filePath(QStringLiteral("chosen/")).toUtf8() + name.toUtf8()
            + ".txt.\n1 character could not be written in the code page ISO-8859-1 and was replaced.\n");

    QCOMPARE(fileBytes(QFile::encodeName(folder.filePath(QStringLiteral("chosen/"))) + bytes),
        QByteArray("Gr\xfc\xdf"
                   "e ?\r\n"));
}

void LocaleTest::argumentsInLocale_data()
{
    QTest::addColumn<QByteArray>("argument"); // as a terminal of the code page types it
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("unknown option") << QByteArray("--Pr\xfc"
                                                  "fstand")
                                    << 2
                                    << QByteArray("kyrtessra-report: Unknown option 'Pr\xfc"
                                                  "fstand'.\n"
                                                  "Try 'kyrtessra-report --help'.\n");
    QTest::newRow("--compare of a missing letter")
        << QByteArray("--compare=Pr\xfc"
                      "fstand.txt")
        << 1
        << QByteArray("kyrtessra-report: cannot read the letter Pr\xfc"
                      "fstand.txt: there is no such file.\n");
}

// The arguments are read in the locale's code page and echoed in it: a terminal shows them as typed.
void LocaleTest::argumentsInLocale()
{
    QFETCH(QByteArray, argument);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Finished finished = run(QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '%b' \"$1\")\""),
            QStringLiteral(KYRTESSRA_REPORT_PROGRAM), printfEscaped(argument)},
        localeEnvironment(folder.path()), folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(finished.err, err);
}

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--save-in-dialog") == 0)
        return saveInDialog(argc, argv);
    QCoreApplication application(argc, argv);
    LocaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale_posix.moc"
