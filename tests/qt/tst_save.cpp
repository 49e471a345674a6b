// Saving the letter: the file dialog's answer comes through its seam, the warning through the
// message box's recorder; every file lives in a temporary folder.
#include "filedialog.h"
#include "kyrtessra.h"
#include "lettersaver.h"
#include "messagebox.h"
#include "platform/platform.h"
#include "testplatform.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextEdit>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Golden comparison that names the first line that differs.
bool sameBytes(const QByteArray &actual, const QByteArray &expected, QByteArray &report)
{
    if (actual == expected)
        return true;
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (int i = 0; i < qMax(a.size(), e.size()); ++i) {
        const QByteArray al = a.value(i, "<none>");
        const QByteArray el = e.value(i, "<none>");
        if (al != el) {
            report = "line " + QByteArray::number(i + 1) + ": actual \"" + al.toPercentEncoding(" ")
                + "\" expected \"" + el.toPercentEncoding(" ") + "\"";
            return false;
        }
    }
    report = "same lines, different bytes";
    return false;
}

#define COMPARE_BYTES(actual, expected)                                                                      \
    do {                                                                                                     \
        QByteArray report;                                                                                   \
        QVERIFY2(sameBytes(actual, expected, report), report.constData());                                   \
    } while (false)

// A save file that takes only limit bytes and then fails as a full disk would.
class FailingSaveFile : public QSaveFile
{
public:
    FailingSaveFile(const QString &name, qint64 limit)
        : QSaveFile(name)
        , m_limit(limit)
    { }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 room = m_limit - m_taken;
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 written = QSaveFile::writeData(data, qMin(len, room));
        if (written > 0)
            m_taken += written;
        return written;
    }

private:
    qint64 m_limit;
    qint64 m_taken = 0;
};

// A save file whose folder is moved away while it is written, as when a share is renamed or a stick
// pulled: the writing works, the commit cannot put the file in place.
class VanishingFolderSaveFile : public QSaveFile
{
public:
    VanishingFolderSaveFile(const QString &name, const QString &folder, const QString &movedTo)
        : QSaveFile(name)
        , m_folder(folder)
        , m_movedTo(movedTo)
    { }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 written = QSaveFile::writeData(data, len);
        if (!m_moved)
            m_moved = QDir().rename(m_folder, m_movedTo);
        return written;
    }

public:
    bool moved() const { return m_moved; }

private:
    QString m_folder;
    QString m_movedTo;
    bool m_moved = false;
};

// One dialog with a working component and fixed system facts, its settings file in a temporary folder.
struct Dialog
{
    QTemporaryDir settingsDir;
    ScriptedComponent component;
    FakeProbes probes;
    bool showDialog = false;
    std::unique_ptr<KyrTessra> dialog;

    Dialog()
    {
        KyrTessraServices services;
        services.component = &component;
        services.probes = &probes;
        services.loadString = [](unsigned id, QString &text) {
            text = id == 1006 ? QStringLiteral("support@example.com") : QStringLiteral("1");
            return true;
        };
        services.settingsFilePath = settingsDir.filePath(QStringLiteral("KyrTessra.tcf"));
        dialog = std::make_unique<KyrTessra>(showDialog, services);
    }

    QTextEdit *text() const { return dialog->findChild<QTextEdit *>(QStringLiteral("m_text")); }
    void pressSave() const { dialog->findChild<QPushButton *>(QStringLiteral("m_savePB"))->click(); }
};

// The mode bits of path, or -1.
int modeBits(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// True when this process can create a file in a folder without write permission (root can).
bool folderPermissionsIgnored(const QString &folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

class TestSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogRequest();
    void cancelSavesNothing();
    void content_data();
    void content();
    void suffixRule_data();
    void suffixRule();
    void replacesExistingFile();
    void suffixedNameExists_data();
    void suffixedNameExists();
    void replacingKeepsPermissions_data();
    void replacingKeepsPermissions();
    void localeCodePage_data();
    void localeCodePage();
    void unwritableTarget_data();
    void unwritableTarget();
    void folderRefusingNewFiles();
    void codePageLoss_data();
    void codePageLoss();
    void failedWriteKeepsEarlierFile_data();
    void failedWriteKeepsEarlierFile();
    void failedCommitKeepsEarlierFile();
    void editedTextIsSaved();

private:
    QTextCodec *m_localeCodec = nullptr;
};

void TestSave::initTestCase()
{
    MessageBox::setRecording(true);
    m_localeCodec = QTextCodec::codecForLocale();
}

void TestSave::init()
{
    MessageBox::clearRecorded();
    QCOMPARE(FileDialog::pendingAnswers(), 0);
}

void TestSave::cleanup()
{
    QTextCodec::setCodecForLocale(m_localeCodec);
    // A test that stopped early must not hand its answer to the next one.
    while (FileDialog::pendingAnswers() > 0)
        FileDialog::getSaveFileName(nullptr, QString(), QString(), QString());
}

void TestSave::dialogRequest()
{
    Dialog d;
    QVERIFY(d.showDialog);
    QTemporaryDir dir;
    FileDialog::setNextFileName(dir.filePath(QStringLiteral("letter.txt")));
    d.pressSave();
    const FileDialog::Request request = FileDialog::lastRequest();
    QCOMPARE(request.parent, d.dialog.get());
    QCOMPARE(request.caption, QStringLiteral("Save to file"));
    QVERIFY(request.dir.isEmpty());
    QCOMPARE(request.filter, QStringLiteral("Text (*.txt);;All Files (*.*)"));
}

void TestSave::cancelSavesNothing()
{
    Dialog d;
    const QString letter = d.text()->toPlainText();
    QVERIFY(!letter.isEmpty());
    QTemporaryDir dir;
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path())); // where a stray relative save would land
    FileDialog::setNextFileName(QString());
    d.pressSave();
    QDir::setCurrent(current);
    QCOMPARE(FileDialog::pendingAnswers(), 0);
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QVERIFY(MessageBox::recorded().isEmpty());
    QCOMPARE(d.text()->toPlainText(), letter);
}

void TestSave::content_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("three lines without a final line feed")
        << QStringLiteral("Dear Sir,\nplease\nregards") << QByteArray("Dear Sir,\r\nplease\r\nregards\r\n");
    QTest::newRow("text ending in a line feed")
        << QStringLiteral("one\ntwo\n") << QByteArray("one\r\ntwo\r\n\r\n");
    QTest::newRow("empty text box") << QString() << QByteArray("\r\n");
    QTest::newRow("empty lines kept") << QStringLiteral("\n\na") << QByteArray("\r\n\r\na\r\n");
    QTest::newRow("blanks and tabs kept") << QStringLiteral(" a\t b ") << QByteArray(" a\t b \r\n");
}

void TestSave::content()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);

    Dialog d;
    d.text()->setPlainText(text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    QVERIFY(MessageBox::recorded().isEmpty());
    COMPARE_BYTES(readAll(path), file);
    QCOMPARE(d.text()->toPlainText(), text);
}

void TestSave::suffixRule_data()
{
    QTest::addColumn<QString>("folder"); // made inside the temporary folder first
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    QTest::newRow("no full stop") << QString() << QStringLiteral("letter") << QStringLiteral("letter.txt");
    QTest::newRow(".txt") << QString() << QStringLiteral("letter.txt") << QStringLiteral("letter.txt");
    QTest::newRow("other extension") << QString() << QStringLiteral("letter.log")
                                     << QStringLiteral("letter.log");
    QTest::newRow("full stop at the end")
        << QString() << QStringLiteral("letter.") << QStringLiteral("letter.");
    QTest::newRow("full stop only in a folder name")
        << QStringLiteral("v1.2") << QStringLiteral("v1.2/letter") << QStringLiteral("v1.2/letter");
    QTest::newRow("extension in a folder, none in the name") << QStringLiteral(
        "mail.d/out") << QStringLiteral("mail.d/out/letter") << QStringLiteral("mail.d/out/letter");
}

void TestSave::suffixRule()
{
    QFETCH(QString, folder);
    QFETCH(QString, chosen);
    QFETCH(QString, written);

    QCOMPARE(LetterSaver::TargetPath(chosen), written);

    QTemporaryDir dir;
    // The temporary folder's own name must not bring in a full stop of its own.
    QVERIFY2(!dir.path().contains(QLatin1Char('.')), qPrintable(dir.path()));
    if (!folder.isEmpty())
        QVERIFY(QDir(dir.path()).mkpath(folder));
    Dialog d;
    d.text()->setPlainText(QStringLiteral("x"));
    FileDialog::setNextFileName(dir.filePath(chosen));
    d.pressSave();
    QVERIFY(MessageBox::recorded().isEmpty());
    COMPARE_BYTES(readAll(dir.filePath(written)), QByteArray("x\r\n"));
    const QStringList files = QDir(dir.filePath(folder)).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, QStringList(QFileInfo(written).fileName()));
}

void TestSave::replacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    writeFile(path, QByteArray(4000, 'o'));

    Dialog d;
    d.text()->setPlainText(QStringLiteral("first"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    COMPARE_BYTES(readAll(path), QByteArray("first\r\n"));

    d.text()->setPlainText(QStringLiteral("second"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    COMPARE_BYTES(readAll(path), QByteArray("second\r\n"));
    QVERIFY(MessageBox::recorded().isEmpty());
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("letter.txt")));
}

void TestSave::suffixedNameExists_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("exists"); // letter.txt is there before the save
    QTest::addColumn<int>("answer"); // handed to the question box; NoButton: none
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");

    QTest::newRow("suffixed name exists, Yes replaces it")
        << QStringLiteral("letter") << true << int(QMessageBox::Yes) << true << true;
    QTest::newRow("suffixed name exists, No writes nothing")
        << QStringLiteral("letter") << true << int(QMessageBox::No) << true << false;
    QTest::newRow("suffixed name exists, the box closed otherwise")
        << QStringLiteral("letter") << true << int(QMessageBox::NoButton) << true << false;
    QTest::newRow("suffixed name free: no question")
        << QStringLiteral("letter") << false << int(QMessageBox::NoButton) << false << true;
    QTest::newRow("name typed with its suffix: the file dialog asked")
        << QStringLiteral("letter.txt") << true << int(QMessageBox::NoButton) << false << true;
}

void TestSave::suffixedNameExists()
{
    QFETCH(QString, chosen);
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, written);

    QTemporaryDir dir;
    QVERIFY2(!dir.path().contains(QLatin1Char('.')), qPrintable(dir.path()));
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    const QByteArray earlier("the earlier letter\r\n");
    if (exists)
        writeFile(path, earlier);

    Dialog d;
    d.text()->setPlainText(QStringLiteral("new letter"));
    FileDialog::setNextFileName(dir.filePath(chosen));
    if (answer != QMessageBox::NoButton)
        MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    d.pressSave();

    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(shown.at(0).icon, QMessageBox::Question);
        QCOMPARE(shown.at(0).caption, QStringLiteral("KYR Tessra"));
        QCOMPARE(shown.at(0).text, QStringLiteral("letter.txt already exists.\nDo you want to replace it?"));
        QCOMPARE(shown.at(0).parent, d.dialog.get());
        QCOMPARE(shown.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(shown.at(0).defaultButton, QMessageBox::No);
    }
    COMPARE_BYTES(readAll(path), written ? QByteArray("new letter\r\n") : earlier);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("letter.txt")));
    QCOMPARE(d.text()->toPlainText(), QStringLiteral("new letter"));
}

void TestSave::replacingKeepsPermissions_data()
{
    QTest::addColumn<int>("mode");

    QTest::newRow("owner only") << 0600;
    QTest::newRow("group reads") << 0640;
    QTest::newRow("others read, group not") << 0604;
    QTest::newRow("executable") << 0755;
}

void TestSave::replacingKeepsPermissions()
{
    if (!TestPlatform::ModeBitsApply())
        QSKIP("POSIX mode bits do not decide access on this system");
    QFETCH(int, mode);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    writeFile(path, "earlier\r\n");
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    Dialog d;
    d.text()->setPlainText(QStringLiteral("new"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    QVERIFY(MessageBox::recorded().isEmpty());
    COMPARE_BYTES(readAll(path), QByteArray("new\r\n"));
    QCOMPARE(QString::number(modeBits(path), 8), QString::number(mode, 8));
}

void TestSave::localeCodePage_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");

    const QString letter = QStringLiteral("Syst\u00e8me \u00e9dition\nAlpha Viewer\u2122 4.1");
    QTest::newRow("ISO-8859-1, no trademark sign in it") << QByteArray("ISO-8859-1") << letter
                                                         << QByteArray("Syst\xe8me \xe9"
                                                                       "dition\r\nAlpha Viewer? 4.1\r\n");
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << letter
                                  << QByteArray("Syst\xe8me \xe9"
                                                "dition\r\nAlpha Viewer\x99 4.1\r\n");
    QTest::newRow("UTF-8, no byte-order mark") << QByteArray("UTF-8") << letter
                                               << QByteArray("Syst\xc3\xa8me \xc3\xa9"
                                                             "dition\r\nAlpha Viewer\xe2\x84\xa2 4.1\r\n");
}

void TestSave::localeCodePage()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, text);
    QFETCH(QByteArray, file);

    QTextCodec *localeCodec = QTextCodec::codecForName(codec);
    QVERIFY(localeCodec);
    QTextCodec::setCodecForLocale(localeCodec);

    Dialog d;
    d.text()->setPlainText(text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    COMPARE_BYTES(readAll(path), file);
}

void TestSave::unwritableTarget_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("chosen"); // relative to the temporary folder

    QTest::newRow("folder without write access, file read-only")
        << QStringLiteral("read-only folder") << QStringLiteral("locked/letter.txt");
    QTest::newRow("folder is a regular file")
        << QStringLiteral("file as folder") << QStringLiteral("plain/letter.txt");
    QTest::newRow("missing folder with place markers in its name")
        << QString() << QStringLiteral("no%2such%1/letter.txt");
    QTest::newRow("name taken by a folder")
        << QStringLiteral("folder as file") << QStringLiteral("taken.txt");
}

void TestSave::unwritableTarget()
{
    QFETCH(QString, setup);
    QFETCH(QString, chosen);

    QTemporaryDir dir;
    const QString path = dir.filePath(chosen);
    const QByteArray earlier("earlier letter\r\n");
    bool earlierFile = false;
    if (setup == QLatin1String("read-only folder")) {
        if (!TestPlatform::ModeBitsApply())
            QSKIP("POSIX mode bits do not decide access on this system");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        writeFile(path, earlier);
        earlierFile = true;
        // A writable file here is written in place (see folderRefusingNewFiles); a read-only one not.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        const QString folder = dir.filePath(QStringLiteral("locked"));
        // Mode 555.
        QVERIFY(QFile::setPermissions(folder,
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                | QFile::ExeOther));
        QFile probe(dir.filePath(QStringLiteral("locked/probe")));
        QVERIFY2(!probe.open(QIODevice::WriteOnly), PermissionsNotRefused);
    } else if (setup == QLatin1String("file as folder")) {
        writeFile(dir.filePath(QStringLiteral("plain")), QByteArray("not a folder"));
    } else if (setup == QLatin1String("folder as file")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.txt")));
    }

    Dialog d;
    const QString letter = d.text()->toPlainText();
    FileDialog::setNextFileName(path);
    d.pressSave();

    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
    QCOMPARE(shown.at(0).caption, QStringLiteral("KYR Tessra"));
    QVERIFY(shown.at(0).hasParent);
    const QString prefix
        = QStringLiteral("The letter could not be saved to %1.\n").arg(QDir::toNativeSeparators(path));
    QVERIFY2(shown.at(0).text.startsWith(prefix), qPrintable(shown.at(0).text));
    const QString reason = shown.at(0).text.mid(prefix.size());
    QVERIFY2(!reason.trimmed().isEmpty(), qPrintable(shown.at(0).text));

    if (earlierFile) {
        COMPARE_BYTES(readAll(path), earlier);
        QFile::setPermissions(
            dir.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        QVERIFY(!QFileInfo(path).isFile());
    }

    // The dialog is as it was and still saves.
    QCOMPARE(d.text()->toPlainText(), letter);
    MessageBox::clearRecorded();
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    FileDialog::setNextFileName(good);
    d.pressSave();
    QVERIFY(MessageBox::recorded().isEmpty());
    COMPARE_BYTES(readAll(good), LetterSaver::Encode(letter, QTextCodec::codecForLocale()));
}

void TestSave::folderRefusingNewFiles()
{
    if (!TestPlatform::ModeBitsApply())
        QSKIP("POSIX mode bits do not decide access on this system");
    // No temporary file can be made beside the target, but the target itself takes the letter.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString folder = dir.filePath(QStringLiteral("locked"));
    const QString path = dir.filePath(QStringLiteral("locked/letter.txt"));
    writeFile(path, QByteArray(4000, 'o'));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY2(!folderPermissionsIgnored(folder), PermissionsNotRefused);

    Dialog d;
    d.text()->setPlainText(QStringLiteral("in place"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY2(MessageBox::recorded().isEmpty(), qPrintable(MessageBox::recorded().value(0).text));
    COMPARE_BYTES(readAll(path), QByteArray("in place\r\n"));
    QCOMPARE(QString::number(modeBits(path), 8), QStringLiteral("640"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("letter.txt")));
}

void TestSave::codePageLoss_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("replaced");

    QTest::newRow("Latin-1, two of four letters")
        << QByteArray("ISO-8859-1") << QStringLiteral("\u0141\u00f3d\u017a")
        << QByteArray("?\xf3"
                      "d?\r\n")
        << 2;
    QTest::newRow("Latin-1, every occurrence counts")
        << QByteArray("ISO-8859-1") << QStringLiteral("\u0141\u00f3d\u017a\n\u0141\u00f3d\u017a")
        << QByteArray("?\xf3"
                      "d?\r\n?\xf3"
                      "d?\r\n")
        << 4;
    QTest::newRow("Latin-1, one character beyond 16 bits")
        << QByteArray("ISO-8859-1") << QStringLiteral("a\U0001F600b") << QByteArray("a??b\r\n") << 1;
    QTest::newRow("Latin-1, nothing lost")
        << QByteArray("ISO-8859-1") << QStringLiteral("Syst\u00e8me") << QByteArray("Syst\xe8me\r\n") << 0;
    QTest::newRow("UTF-8, nothing lost") << QByteArray("UTF-8") << QStringLiteral("\u0141\u00f3d\u017a")
                                         << QByteArray("\xc5\x81\xc3\xb3"
                                                       "d\xc5\xba\r\n")
                                         << 0;
}

void TestSave::codePageLoss()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    QFETCH(int, replaced);

    Latin1Locale locale(codec);
    if (!locale.problem().isEmpty())
        QSKIP(qPrintable(locale.problem()));
    QCOMPARE(QByteArray(platform::LocaleCodePage().c_str()), QByteArray("ISO-8859-1"));

    Dialog d;
    d.text()->setPlainText(text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    FileDialog::setNextFileName(path);
    d.pressSave();

    // The file is written all the same.
    COMPARE_BYTES(readAll(path), file);
    QCOMPARE(LetterSaver::UnencodableCount(text, QTextCodec::codecForName(codec)), replaced);
    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), replaced > 0 ? 1 : 0);
    if (replaced > 0) {
        QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
        QCOMPARE(shown.at(0).caption, QStringLiteral("KYR Tessra"));
        QCOMPARE(shown.at(0).parent, d.dialog.get());
        QCOMPARE(shown.at(0).text,
            replaced == 1
                ? QStringLiteral("The letter was saved to %1.\n1 character could not be written in the "
                                 "code page ISO-8859-1 and was replaced.")
                      .arg(QDir::toNativeSeparators(path))
                : QStringLiteral("The letter was saved to %1.\n%2 characters could not be written in "
                                 "the code page ISO-8859-1 and were replaced.")
                      .arg(QDir::toNativeSeparators(path))
                      .arg(replaced));
    }
}

void TestSave::failedWriteKeepsEarlierFile_data()
{
    QTest::addColumn<qint64>("limit");

    QTest::newRow("nothing written") << qint64(0);
    QTest::newRow("fails halfway") << qint64(500);
    QTest::newRow("last byte missing") << qint64(1999 * 2 + 1);
}

void TestSave::failedWriteKeepsEarlierFile()
{
    QFETCH(qint64, limit);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    const QByteArray earlier("the earlier letter\r\nstays\r\n");
    writeFile(path, earlier);

    const QString text = QString(1999, QLatin1Char('\n')); // 1999 CR LF pairs and the final one
    QCOMPARE(LetterSaver::Encode(text, QTextCodec::codecForName("UTF-8")).size(), 2000 * 2);
    FailingSaveFile file(path, limit);
    QString reason;
    QVERIFY(!LetterSaver::Save(file, text, QTextCodec::codecForName("UTF-8"), reason));
    QCOMPARE(reason, QStringLiteral("No space left on device"));
    COMPARE_BYTES(readAll(path), earlier);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("letter.txt")));
}

void TestSave::failedCommitKeepsEarlierFile()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("share")));
    const QString path = dir.filePath(QStringLiteral("share/letter.txt"));
    const QByteArray earlier("the earlier letter\r\n");
    writeFile(path, earlier);

    VanishingFolderSaveFile file(
        path, dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("moved")));
    QString reason;
    QVERIFY(
        !LetterSaver::Save(file, QStringLiteral("new letter"), QTextCodec::codecForName("UTF-8"), reason));
    QVERIFY(file.moved());
    QVERIFY2(!reason.isEmpty(), "the commit's reason is missing");
    QVERIFY(!QFileInfo::exists(path));
    COMPARE_BYTES(readAll(dir.filePath(QStringLiteral("moved/letter.txt"))), earlier);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("moved"))).entryList(QDir::Files | QDir::Hidden),
        QStringList(QStringLiteral("letter.txt")));
}

void TestSave::editedTextIsSaved()
{
    Dialog d;
    QTextEdit *text = d.text();
    const QString composed = text->toPlainText();
    QVERIFY(composed.contains(QLatin1Char('\n')));

    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("Products wanted: Alpha Viewer"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Name: Jo"));
    const QString edited = text->toPlainText();
    QCOMPARE(edited, composed + QStringLiteral("Products wanted: Alpha Viewer\nName: Jo"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    QByteArray expected = edited.toLocal8Bit() + '\n';
    expected.replace("\n", "\r\n");
    COMPARE_BYTES(readAll(path), expected);
}

QTEST_MAIN(TestSave)
#include "tst_save.moc"
