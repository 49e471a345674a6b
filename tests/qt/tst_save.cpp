// Saving the letter: the file dialog's answer comes through its seam, the warning through the
// message box's recorder; every file lives in a temporary folder.
#include "core/lettersaver.h"
#include "dialog/filedialog.h"
#include "dialog/kyrtessra.h"
#include "dialog/messagebox.h"
#include "platform/platform.h"
#include "platform/posixsystem.h"
#include "testdialog.h"
#include "testplatform.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened yields the marker "<missing>" instead of an empty array, so a
// comparison against expected bytes can tell an absent file from an empty one and shows which it
// was.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// The checks in here return from this helper only: a failure marks the running test as failed, but
// the caller goes on with its next line. The file is truncated on opening, and its destructor
// flushes and closes it before the caller looks at the path.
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

// A macro and not a function, so that a failed QVERIFY2 returns from the test itself and names the
// test's own line. The do/while makes it one statement, which lets it stand in an unbraced if. The
// arguments are expanded inside the block, so they must not refer to a caller's variable named
// report: the inner one would hide it.
#define COMPARE_BYTES(actual, expected)                                                                      \
    do {                                                                                                     \
        QByteArray report;                                                                                   \
        QVERIFY2(sameBytes(actual, expected, report), report.constData());                                   \
    } while (false)

// Puts a stand-in for write(2) under every save for one scope.
class WriteSeam
{
public:
    // The function stays installed until the destructor hands over an empty one, which also
    // happens when a failed check leaves the test early. The previous function is not remembered,
    // so two of these must not overlap. Whatever the function captures by reference has to be
    // declared before the seam, so that it outlives it.
    explicit WriteSeam(const platform::posix::WriteFunction &write)
    {
        platform::posix::SetWriteForTesting(write);
    }
    ~WriteSeam() { platform::posix::SetWriteForTesting({}); }
    WriteSeam(const WriteSeam &) = delete;
    WriteSeam &operator=(const WriteSeam &) = delete;
};

// Lowers this process's file size limit (the soft one) for one scope, SIGXFSZ at its default, as a
// shell started the program; both come back as they were. The scope holds the save alone, so
// nothing else of the test writes a file under the limit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(SIGXFSZ, &byDefault, &m_action);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::sigaction(SIGXFSZ, &m_action, nullptr);
    }
    bool isSet() const { return m_set; }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved = {};
    struct sigaction m_action = {};
    bool m_set = false;
};

// Whether SIGXFSZ is pending for this thread or process, or blocked: a save must leave neither.
bool fileSizeSignalLeft()
{
    sigset_t pending;
    sigset_t mask;
    sigemptyset(&pending);
    sigemptyset(&mask);
    ::sigpending(&pending);
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&pending, SIGXFSZ) == 1 || sigismember(&mask, SIGXFSZ) == 1;
}

// Sets the file mode creation mask for one scope.
class CreationMask
{
public:
    explicit CreationMask(mode_t mask)
        : m_saved(::umask(mask))
    { }
    ~CreationMask() { ::umask(m_saved); }
    CreationMask(const CreationMask &) = delete;
    CreationMask &operator=(const CreationMask &) = delete;

private:
    mode_t m_saved;
};

// Puts a stand-in for fsync(2) under every save for one scope.
class SyncSeam
{
public:
    explicit SyncSeam(const platform::posix::SyncFunction &sync) { platform::posix::SetSyncForTesting(sync); }
    ~SyncSeam() { platform::posix::SetSyncForTesting({}); }
    SyncSeam(const SyncSeam &) = delete;
    SyncSeam &operator=(const SyncSeam &) = delete;
};

// Watches every temporary file a save creates, for one scope.
class CreatedSeam
{
public:
    explicit CreatedSeam(const platform::posix::TemporaryCreatedFunction &created)
    {
        platform::posix::SetTemporaryCreatedForTesting(created);
    }
    ~CreatedSeam() { platform::posix::SetTemporaryCreatedForTesting({}); }
    CreatedSeam(const CreatedSeam &) = delete;
    CreatedSeam &operator=(const CreatedSeam &) = delete;
};

// Goes through the program's own conversion and not QFile::encodeName, so the raw system calls in
// these tests name a file by the bytes that PathToBytes gives. nameThatIsNotUtf8 depends on this,
// since its name has no UTF-8 reading.
QByteArray bytesOf(const QString &path)
{
    return QByteArray::fromStdString(platform::posix::PathToBytes(path.toStdU16String()));
}

// The kind of file at path, not following a link: "regular", "FIFO", "character device", ...
QString kindOf(const QString &path)
{
    // lstat and not stat: a link to a FIFO has to come out as "link", which is how specialFiles
    // and plantedLinks see that the link itself was not replaced by a file.
    struct stat status;
    if (::lstat(bytesOf(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    if (S_ISREG(status.st_mode))
        return QStringLiteral("regular");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("FIFO");
    if (S_ISCHR(status.st_mode))
        return QStringLiteral("character device");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("socket");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("link");
    return QStringLiteral("other");
}

// Reads what a non-blocking descriptor holds now.
QByteArray drain(int descriptor)
{
    // The loop ends on 0, when no writer has the FIFO open any more, and on -1, when a
    // non-blocking descriptor has nothing to give. A blocking descriptor with a writer still
    // attached would make it wait.
    QByteArray bytes;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, int(count));
    return bytes;
}

// The names in folder as the system spells them.
QList<QByteArray> namesIn(const QString &folder)
{
    // Reads the folder with readdir, so names keep their bytes and hidden files show up as well. A
    // folder that cannot be opened gives an empty list, the same as an empty folder. The order is
    // whatever the system returns, so callers compare with lists of no more than one name or use
    // the size alone.
    QList<QByteArray> names;
    DIR *listing = ::opendir(bytesOf(folder).constData());
    while (listing) {
        const dirent *entry = ::readdir(listing);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    if (listing)
        ::closedir(listing);
    return names;
}

// Why the rows that need root cannot run.
const char NeedsRoot[] = "this row makes device nodes or gives files to a second user, which needs root: "
                         "CI runs it as root";

// The mode bits of path, or -1.
int modeBits(const QString &path)
{
    // Follows links, and masks off the file type, which leaves the permission bits together with
    // setuid, setgid and sticky: a regular file of mode 0640 has st_mode 0100640 and gives 0640.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// True when this process can create a file in a folder without write permission (root can).
bool folderPermissionsIgnored(const QString &folder)
{
    // Tries it out instead of looking at the mode or the user id, because what decides is whether
    // the kernel enforces the bits for this process. The probe is removed again, as callers later
    // compare the folder's listing.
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

    void dialogRequest_data();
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
    void fileSizeLimit_data();
    void fileSizeLimit();
    void dialogUnderFileSizeLimit();
    void privateWhileWritten_data();
    void privateWhileWritten();
    void syncedAroundTheRename_data();
    void syncedAroundTheRename();
    void folderMovedWhileWriting();
    void editedTextIsSaved();
    void replacingKeepsOwner();
    void specialFiles_data();
    void specialFiles();
    void ownDescriptors_data();
    void ownDescriptors();
    void plantedLinks_data();
    void plantedLinks();
    void swappedOnTheWay_data();
    void swappedOnTheWay();
    void swappedInALoop();
    void parentFolders_data();
    void parentFolders();
    void nameThatIsNotUtf8();

private:
    // The locale codec as it was before the first test; not owned here. cleanup puts it back after
    // each row.
    QTextCodec *m_localeCodec = nullptr;
};

void TestSave::initTestCase()
{
    // Switched on once for the whole run; init only empties the record between rows. The codec
    // below is taken here, before a test has had the chance to replace it.
    MessageBox::setRecording(true);
    m_localeCodec = QTextCodec::codecForLocale();
}

// Each row starts with an empty record, so the counts of message boxes in the tests are those of
// that row alone. A file name left in the queue would be taken by the next save in place of its
// own, so it is reported here, before the test begins.
void TestSave::init()
{
    MessageBox::clearRecorded();
    QCOMPARE(FileDialog::pendingAnswers(), 0);
}

void TestSave::cleanup()
{
    // The locale codec is global to the process, so without this a row of localeCodePage would
    // decide the encoding of the rows after it. cleanup also runs after a row that failed or was
    // skipped, which is why the restoring is done here and not at the end of that test.
    QTextCodec::setCodecForLocale(m_localeCodec);
    // A test that stopped early must not hand its answer to the next one.
    while (FileDialog::pendingAnswers() > 0)
        FileDialog::getSaveFileName(nullptr, QString(), QString(), QString());
}

void TestSave::dialogRequest_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // user-dirs.dirs; null: none
    QTest::addColumn<QStringList>("folders"); // made in the home folder
    QTest::addColumn<QString>("expected"); // the folder proposed, in the home folder

    QTest::newRow("Documents") << QByteArray() << QStringList {QStringLiteral("Documents")}
                               << QStringLiteral("Documents");
    QTest::newRow("no Documents folder: home") << QByteArray() << QStringList() << QString();
    QTest::newRow("the desktop's own documents folder")
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n")
        << QStringList {QStringLiteral("Documents"), QStringLiteral("Dokumente")}
        << QStringLiteral("Dokumente");
    QTest::newRow("the desktop's folder missing: home")
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n") << QStringList {QStringLiteral("Documents")}
        << QString();
}

// The file dialog starts where the user keeps documents, never in the working folder, with a name
// that says what the file is.
void TestSave::dialogRequest()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    for (const QString &folder : folders)
        QVERIFY(QDir(home.path()).mkpath(folder));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
    if (!userDirs.isNull())
        writeFile(home.filePath(QStringLiteral(".config/user-dirs.dirs")), userDirs);
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));

    TestDialog d;
    QVERIFY(d.showDialog);
    QTemporaryDir dir;
    FileDialog::setNextFileName(dir.filePath(QStringLiteral("letter.txt")));
    d.pressSave();
    qputenv("HOME", savedHome);
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);

    const FileDialog::Request request = FileDialog::lastRequest();
    QCOMPARE(request.parent, d.dialog.get());
    QCOMPARE(request.caption, QStringLiteral("Save to file"));
    QCOMPARE(request.dir,
        QDir(expected.isEmpty() ? home.path() : home.filePath(expected))
            .filePath(QStringLiteral("Licence request WS-0417.txt")));
    QCOMPARE(request.filter, QStringLiteral("Text (*.txt);;All Files (*.*)"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("letter.txt"))));
}

void TestSave::cancelSavesNothing()
{
    TestDialog d;
    const QString letter = d.text()->toPlainText();
    QVERIFY(!letter.isEmpty());
    QTemporaryDir dir;
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path())); // where a stray relative save would land
    // A null string is what Qt's own getSaveFileName returns when the user cancels.
    FileDialog::setNextFileName(QString());
    d.pressSave();
    // Put back before the checks, since a failed check returns at once and would leave the process
    // in a folder that is deleted with dir.
    QDir::setCurrent(current);
    // Shows that the queued answer was used, so the empty folder below comes from the cancelling
    // and not from a dialog that was never asked.
    QCOMPARE(FileDialog::pendingAnswers(), 0);
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QVERIFY(MessageBox::recorded().isEmpty());
    QCOMPARE(d.text()->toPlainText(), letter);
}

// Each line feed becomes CR LF, and one more CR LF follows the text even when it already ends in a
// line feed. "one\ntwo\n" therefore gives "one", "two" and an empty third line, and an empty text
// box gives a file of two bytes.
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

    TestDialog d;
    d.text()->setPlainText(text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    QVERIFY(MessageBox::recorded().isEmpty());
    COMPARE_BYTES(readAll(path), file);
    // The line ends are converted for the file only; the text box keeps its plain line feeds.
    QCOMPARE(d.text()->toPlainText(), text);
}

// The expected rule looks at the whole chosen path and not just at its last part: ".txt" is added
// when there is no full stop anywhere in it. "letter" becomes "letter.txt", while "v1.2/letter"
// stays as it is because of the folder's name, and "letter." stays because a full stop at the end
// counts too.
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

    // The rule is first checked alone on the relative name, then through a whole save with the
    // temporary folder in front. The second part works only while that folder's path has no full
    // stop, as one there would suppress the suffix in the "no full stop" row.
    QCOMPARE(LetterSaver::TargetPath(chosen), written);

    QTemporaryDir dir;
    // The temporary folder's own name must not bring in a full stop of its own.
    QVERIFY2(!dir.path().contains(QLatin1Char('.')), qPrintable(dir.path()));
    if (!folder.isEmpty())
        QVERIFY(QDir(dir.path()).mkpath(folder));
    TestDialog d;
    d.text()->setPlainText(QStringLiteral("x"));
    FileDialog::setNextFileName(dir.filePath(chosen));
    d.pressSave();
    QVERIFY(MessageBox::recorded().isEmpty());
    COMPARE_BYTES(readAll(dir.filePath(written)), QByteArray("x\r\n"));
    // One entry is expected in the folder, which rules out both a second file under the unsuffixed
    // name and a temporary file left behind. For rows without a folder this lists the temporary
    // folder itself.
    const QStringList files = QDir(dir.filePath(folder)).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, QStringList(TestPlatform::StoredName(QFileInfo(written).fileName())));
}

void TestSave::replacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    // Far longer than either letter, so bytes left over from the old contents would show up after
    // "first\r\n", which has only 7.
    writeFile(path, QByteArray(4000, 'o'));

    TestDialog d;
    d.text()->setPlainText(QStringLiteral("first"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    COMPARE_BYTES(readAll(path), QByteArray("first\r\n"));

    // The second save meets a file that the first one wrote, and the shorter or longer length of
    // the new text must not matter: "second\r\n" is one byte longer than what is there.
    d.text()->setPlainText(QStringLiteral("second"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    COMPARE_BYTES(readAll(path), QByteArray("second\r\n"));
    QVERIFY(MessageBox::recorded().isEmpty());
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("letter.txt")));
}

// The question is expected only when the suffix turned the chosen name into that of a file which
// exists. The file dialog has asked about "letter" and knows nothing of "letter.txt"; when
// "letter.txt" itself was typed, a second question would repeat the dialog's.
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
    // No answer is queued here, and the outcome must be the same as for No: only an explicit Yes
    // replaces the file.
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

    TestDialog d;
    d.text()->setPlainText(QStringLiteral("new letter"));
    FileDialog::setNextFileName(dir.filePath(chosen));
    if (answer != QMessageBox::NoButton)
        MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    d.pressSave();

    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    // The count is compared first: a mismatch ends the test, so at(0) is not reached on an empty
    // list.
    QCOMPARE(shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(shown.at(0).icon, QMessageBox::Question);
        QCOMPARE(shown.at(0).caption, QStringLiteral("KYR Tessra"));
        QCOMPARE(shown.at(0).text, QStringLiteral("letter.txt already exists.\nDo you want to replace it?"));
        QCOMPARE(shown.at(0).parent, d.dialog.get());
        QCOMPARE(shown.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(shown.at(0).defaultButton, QMessageBox::No);
    }
    // The row without an earlier file is one that writes, so the comparison with the earlier bytes
    // is made only where the file was there before the save.
    COMPARE_BYTES(readAll(path), written ? QByteArray("new letter\r\n") : earlier);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("letter.txt")));
    QCOMPARE(d.text()->toPlainText(), QStringLiteral("new letter"));
}

// With the common umask 022 a newly created file would get 0644, and none of these modes is that,
// so a save that just makes a new file and renames it would show. Each mode lets the owner read,
// which the test needs to look at the contents afterwards.
void TestSave::replacingKeepsPermissions_data()
{
    QTest::addColumn<int>("mode");

    QTest::newRow("owner only") << 0600;
    QTest::newRow("group reads") << 0640;
    QTest::newRow("others read, group not") << 0604;
    QTest::newRow("executable") << 0755;
    // Root may write over them; the bits stay as they were all the same.
    QTest::newRow("read-only for the owner") << 0400;
    // Writing to such a file is refused to its owner, but replacing it is not: a rename needs
    // write permission on the folder, which the temporary folder grants.
    QTest::newRow("read-only for owner and group") << 0440;
}

void TestSave::replacingKeepsPermissions()
{
    if (!TestPlatform::ModeBitsApply())
        QSKIP("POSIX mode bits do not decide access on this system");
    QFETCH(int, mode);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    writeFile(path, "earlier\r\n");
    // chmod sets the bits exactly, whereas a mode given when a file is created is cut down by the
    // umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    TestDialog d;
    d.text()->setPlainText(QStringLiteral("new"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    QVERIFY(MessageBox::recorded().isEmpty());
    COMPARE_BYTES(readAll(path), QByteArray("new\r\n"));
    // Compared as octal text, so a failure reads "644" against "640" and not 420 against 416.
    QCOMPARE(QString::number(modeBits(path), 8), QString::number(mode, 8));
}

void TestSave::localeCodePage_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");

    const QString letter = QStringLiteral("Syst\u00e8me \u00e9dition\nAlpha Viewer\u2122 4.1");
    // The literals are split after \xe9 because a hex escape takes in all hex digits that follow,
    // and the "d" of "dition" is one. The three rows save the same letter: the trademark sign
    // becomes "?" in ISO-8859-1, the single byte 99 in windows-1252 and three bytes in UTF-8.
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
    // Has to come before the save, which encodes with the locale's codec. The message boxes are
    // not looked at here, since the first row loses a character; the warning for that is the
    // subject of codePageLoss.
    QTextCodec::setCodecForLocale(localeCodec);

    TestDialog d;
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
    // The path ends up in a message built with QString::arg. Were it inserted first and another
    // argument after it, the "%1" and "%2" in the folder's name would be taken for place markers
    // and the path would be shown wrongly.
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
        // The file must be made before the folder is locked, as the locked folder takes no new
        // entries.
        writeFile(path, earlier);
        earlierFile = true;
        // A writable file here is written in place (see folderRefusingNewFiles); a read-only one not.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        const QString folder = dir.filePath(QStringLiteral("locked"));
        // Mode 555.
        QVERIFY(QFile::setPermissions(folder,
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                | QFile::ExeOther));
        // Creating a file here must fail, or the row proves nothing: a process that overrides mode
        // bits, as root may, could save the letter in spite of them. This ends the test with that
        // explanation instead of a puzzling failure later.
        QFile probe(dir.filePath(QStringLiteral("locked/probe")));
        QVERIFY2(!probe.open(QIODevice::WriteOnly), PermissionsNotRefused);
    } else if (setup == QLatin1String("file as folder")) {
        writeFile(dir.filePath(QStringLiteral("plain")), QByteArray("not a folder"));
    } else if (setup == QLatin1String("folder as file")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.txt")));
    }

    TestDialog d;
    const QString letter = d.text()->toPlainText();
    FileDialog::setNextFileName(path);
    d.pressSave();

    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
    QCOMPARE(shown.at(0).caption, QStringLiteral("KYR Tessra"));
    QVERIFY(shown.at(0).hasParent);
    // A single arg call puts the path in, so markers inside the path are not replaced in the
    // expected text either.
    const QString prefix
        = QStringLiteral("The letter could not be saved to %1.\n").arg(QDir::toNativeSeparators(path));
    QVERIFY2(shown.at(0).text.startsWith(prefix), qPrintable(shown.at(0).text));
    // The rest of the message is the reason. It differs between the rows and with the system's
    // language, so it only has to be more than white space.
    const QString reason = shown.at(0).text.mid(prefix.size());
    QVERIFY2(!reason.trimmed().isEmpty(), qPrintable(shown.at(0).text));

    if (earlierFile) {
        COMPARE_BYTES(readAll(path), earlier);
        // The owner gets write permission back, without which the file could not be unlinked and
        // the temporary folder not be removed when dir goes.
        QFile::setPermissions(
            dir.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        // isFile and not exists: in the row where a folder has the chosen name, something is there
        // before and after, and it must still be a folder.
        QVERIFY(!QFileInfo(path).isFile());
    }

    // The dialog is as it was and still saves.
    QCOMPARE(d.text()->toPlainText(), letter);
    // Clears the warning just checked, so that an empty record after the next save speaks for that
    // save alone.
    MessageBox::clearRecorded();
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    FileDialog::setNextFileName(good);
    d.pressSave();
    QVERIFY(MessageBox::recorded().isEmpty());
    // The expected bytes come from Encode because the composed letter is not spelled out here;
    // that the encoding itself is right is checked with fixed bytes in content and localeCodePage.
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
    // Written in place, the file has to lose its old tail as well: 4000 bytes go in and 10 are
    // expected to remain.
    writeFile(path, QByteArray(4000, 'o'));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // Mode 0500 lets the owner enter the folder and list it but not add or remove names. The file
    // inside keeps its own write permission, and that is all that writing in place needs.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY2(!folderPermissionsIgnored(folder), PermissionsNotRefused);

    TestDialog d;
    d.text()->setPlainText(QStringLiteral("in place"));
    FileDialog::setNextFileName(path);
    d.pressSave();
    // Done before the checks, so that a failed one still leaves a folder that can be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // value(0) and not at(0): the message may be put together even though the check passes, and on
    // an empty list value gives a default entry where at would be out of range.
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

    // Latin-1 has the second and third letters, as F3 and "d", but not the first and the last,
    // hence "?", F3, "d", "?" and a count of 2. The next row has the same word on two lines and
    // counts 4, so repeats are not merged.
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
    // Checked for the UTF-8 row too: the name of the locale's code page is the same throughout,
    // and the row's codec alone makes the difference in the expected bytes.
    QCOMPARE(QByteArray(platform::LocaleCodePage().c_str()), QByteArray("ISO-8859-1"));

    TestDialog d;
    d.text()->setPlainText(text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    FileDialog::setNextFileName(path);
    d.pressSave();

    // The file is written all the same.
    COMPARE_BYTES(readAll(path), file);
    QCOMPARE(LetterSaver::UnencodableCount(text, QTextCodec::codecForName(codec)), replaced);
    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    // A save that lost nothing stays silent; one that did gives a single warning, whatever the
    // number of characters.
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
    // The encoded letter has 2000 line ends of two bytes, 4000 in all. This limit is 3999, so the
    // failure comes with everything but the last line feed already on the disk.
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
    // The limits in the rows are worked out for 4000 bytes; if the encoding ever gave another
    // length, "last byte missing" would no longer mean that, and this check would say so.
    QCOMPARE(LetterSaver::Encode(text, QTextCodec::codecForName("UTF-8")).size(), 2000 * 2);
    // A disk that takes limit bytes and then no more.
    qint64 taken = 0;
    // Behaves like a disk filling up: a write that does not fit is cut short and reports the
    // smaller count, and only the next call fails. With limit 500 and a first call for 4000 bytes
    // it writes 500 and returns 500; the call for the rest finds no room and gets ENOSPC. A save
    // therefore has to carry on after a short count to learn of the error.
    const WriteSeam seam([&taken, limit](int descriptor, const void *data, std::size_t size) -> long {
        const qint64 room = limit - taken;
        if (room <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const long written = long(::write(descriptor, data, size_t(qMin<qint64>(qint64(size), room))));
        taken += written > 0 ? written : 0;
        return written;
    });
    QString reason;
    QVERIFY(!LetterSaver::Save(path, text, QTextCodec::codecForName("UTF-8"), reason));
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    COMPARE_BYTES(readAll(path), earlier);
    // The half-written temporary file must be gone too, not only the earlier letter still there.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("letter.txt")));
}

void TestSave::failedCommitKeepsEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    const QByteArray earlier("the earlier letter\r\n");
    writeFile(path, earlier);

    // The temporary file is taken away while the letter is written, as a cleaner sweeping the folder
    // would: the writing works, the rename cannot put the file in place.
    bool removed = false;
    // Everything but letter.txt is unlinked at the moment of writing. The open descriptor still
    // accepts the data, since a file lives on without a name until it is closed. A further write
    // finds no other name, so removed keeps its value.
    const WriteSeam seam([&](int descriptor, const void *data, std::size_t size) -> long {
        for (const QByteArray &name : namesIn(dir.path())) {
            if (name != "letter.txt")
                removed = ::unlink(QByteArray(bytesOf(dir.path()) + '/' + name).constData()) == 0;
        }
        return long(::write(descriptor, data, size));
    });
    QString reason;
    QVERIFY(
        !LetterSaver::Save(path, QStringLiteral("new letter"), QTextCodec::codecForName("UTF-8"), reason));
    // Confirms that there was a temporary file beside the target to take away; without it the
    // failure above would have had some other cause.
    QVERIFY(removed);
    // The rename finds no source under the temporary name, hence ENOENT, although letter.txt
    // itself exists throughout.
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
    COMPARE_BYTES(readAll(path), earlier);
    QCOMPARE(namesIn(dir.path()), QList<QByteArray> {QByteArray("letter.txt")});
}

void TestSave::fileSizeLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<QList<int>>("writes"); // what each write(2) returned

    QTest::newRow("nothing fits, a file replaced") << qint64(0) << true << QList<int> {-1};
    QTest::newRow("a short write first, a file replaced") << qint64(100) << true << QList<int> {100, -1};
    QTest::newRow("a short write first, a new file") << qint64(100) << false << QList<int> {100, -1};
}

// A file size limit that the letter passes fails the save as a full disk would, "File too large":
// the program lives on, the temporary file goes and an earlier file stays as it was.
void TestSave::fileSizeLimit()
{
    QFETCH(qint64, limit);
    QFETCH(bool, earlierFile);
    QFETCH(QList<int>, writes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    const QByteArray earlier("the earlier letter\r\nstays\r\n");
    if (earlierFile)
        writeFile(path, earlier);
    const QString text = QString(1999, QLatin1Char('\n')); // 4,000 bytes
    QList<int> returned;
    const WriteSeam seam([&returned](int descriptor, const void *data, std::size_t size) -> long {
        const long written = long(::write(descriptor, data, size));
        returned << int(written);
        return written;
    });
    QString reason;
    bool saved = true;
    bool limited = false;
    {
        const FileSizeLimit scope {rlim_t(limit)};
        limited = scope.isSet();
        saved = LetterSaver::Save(path, text, QTextCodec::codecForName("UTF-8"), reason);
    }
    QVERIFY(limited);
    QVERIFY(!saved);
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(returned, writes);
    QVERIFY(!fileSizeSignalLeft());
    if (earlierFile) {
        COMPARE_BYTES(readAll(path), earlier);
        QCOMPARE(namesIn(dir.path()), QList<QByteArray> {QByteArray("letter.txt")});
    } else {
        QCOMPARE(namesIn(dir.path()), QList<QByteArray>());
    }
}

// The dialog's Save under a file size limit: the failure is reported as any failed save, and the
// window stays with the letter as edited.
void TestSave::dialogUnderFileSizeLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    const QByteArray earlier("the earlier letter\r\n");
    writeFile(path, earlier);

    TestDialog d;
    QPlainTextEdit *text = d.text();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("Name: Jo"));
    const QString edited = text->toPlainText();
    QVERIFY(LetterSaver::Encode(edited, QTextCodec::codecForLocale()).size() > 100);
    FileDialog::setNextFileName(path);
    bool limited = false;
    {
        const FileSizeLimit scope(100);
        limited = scope.isSet();
        d.pressSave();
    }
    QVERIFY(limited);
    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
    QCOMPARE(shown.at(0).parent, d.dialog.get());
    QCOMPARE(shown.at(0).text,
        QStringLiteral("The letter could not be saved to %1.\n%2")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EFBIG))));
    QCOMPARE(text->toPlainText(), edited);
    QVERIFY(!fileSizeSignalLeft());
    COMPARE_BYTES(readAll(path), earlier);
    QCOMPARE(namesIn(dir.path()), QList<QByteArray> {QByteArray("letter.txt")});
}

void TestSave::privateWhileWritten_data()
{
    QTest::addColumn<int>("earlierMode"); // -1: no earlier file
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("finalMode");

    QTest::newRow("earlier file the owner's alone") << 0600 << 022 << 0600;
    QTest::newRow("earlier file the group reads") << 0640 << 022 << 0640;
    QTest::newRow("earlier file everyone reads") << 0644 << 022 << 0644;
    QTest::newRow("earlier file read-only") << 0400 << 022 << 0400;
    QTest::newRow("new file, umask 022") << -1 << 022 << 0644;
    QTest::newRow("new file, umask 002") << -1 << 002 << 0664;
    QTest::newRow("new file, umask 077") << -1 << 077 << 0600;
}

// No other user can read the temporary file at any moment: it is created for the owner alone and
// stays so while the letter goes in, also as others see it listed in the folder (a save killed
// halfway leaves it so). The wanted mode comes once the letter is complete.
void TestSave::privateWhileWritten()
{
    if (!TestPlatform::ModeBitsApply())
        QSKIP("POSIX mode bits do not decide access on this system");
    QFETCH(int, earlierMode);
    QFETCH(int, mask);
    QFETCH(int, finalMode);

    const CreationMask creationMask {mode_t(mask)};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    if (earlierMode >= 0) {
        writeFile(path, "earlier\r\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(earlierMode)), 0);
    }
    const auto modeOf = [](int descriptor) {
        struct stat status;
        return ::fstat(descriptor, &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    QList<int> created;
    QList<int> listed;
    QList<int> whileWritten;
    const CreatedSeam createdSeam([&](int descriptor) {
        created << modeOf(descriptor);
        for (const QByteArray &name : namesIn(dir.path())) {
            struct stat status;
            if (name != "letter.txt"
                && ::lstat(QByteArray(bytesOf(dir.path()) + '/' + name).constData(), &status) == 0)
                listed << int(status.st_mode & 07777);
        }
    });
    const WriteSeam writeSeam([&](int descriptor, const void *data, std::size_t size) -> long {
        whileWritten << modeOf(descriptor);
        return long(::write(descriptor, data, size));
    });
    QString reason;
    QVERIFY2(
        LetterSaver::Save(path, QString(1999, QLatin1Char('\n')), QTextCodec::codecForName("UTF-8"), reason),
        qPrintable(reason));

    QCOMPARE(created.size(), 1);
    QCOMPARE(listed.size(), 1);
    QVERIFY(!whileWritten.isEmpty());
    for (const int mode : created + listed + whileWritten)
        QVERIFY2(mode >= 0 && (mode & 077) == 0, qPrintable(QString::number(mode, 8)));
    COMPARE_BYTES(readAll(path), QByteArray(1999, '\n').replace("\n", "\r\n") + "\r\n");
    QCOMPARE(QString::number(modeBits(path), 8), QString::number(finalMode, 8));
    QCOMPARE(namesIn(dir.path()), QList<QByteArray> {QByteArray("letter.txt")});
}

void TestSave::syncedAroundTheRename_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<int>("folderMode"); // -1: as made
    QTest::addColumn<bool>("folderSyncFails");
    QTest::addColumn<bool>("inPlace"); // the folder takes no new file
    QTest::addColumn<bool>("folderSynced");

    QTest::newRow("a file replaced") << true << -1 << false << false << true;
    QTest::newRow("a new file") << false << -1 << false << false << true;
    QTest::newRow("a folder that cannot be read") << true << 0300 << false << false << false;
    QTest::newRow("the folder's sync fails") << true << -1 << true << false << true;
    QTest::newRow("written in place") << true << 0500 << false << true << false;
}

// The letter's bytes are synced before the rename puts them under the name, and the folder after
// it, so a power loss after a save reported as done cannot bring the earlier letter back. The
// folder's sync is the best that can be done: a folder that cannot be read, or whose sync fails,
// does not fail a save that is in place.
void TestSave::syncedAroundTheRename()
{
    if (!TestPlatform::ModeBitsApply())
        QSKIP("POSIX mode bits do not decide access on this system");
    QFETCH(bool, earlierFile);
    QFETCH(int, folderMode);
    QFETCH(bool, folderSyncFails);
    QFETCH(bool, inPlace);
    QFETCH(bool, folderSynced);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("share")));
    const QString folder = dir.filePath(QStringLiteral("share"));
    const QString path = dir.filePath(QStringLiteral("share/letter.txt"));
    const QByteArray earlier("the earlier letter\r\n");
    const QByteArray letter("new letter\r\n");
    struct stat earlierStatus = {};
    if (earlierFile) {
        writeFile(path, earlier);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &earlierStatus), 0);
    }
    struct stat folderStatus;
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &folderStatus), 0);

    struct Synced
    {
        bool isFolder;
        ino_t inode;
        qint64 size;
        QByteArray target; // what the name held then
    };
    QList<Synced> synced;
    const SyncSeam seam([&](int descriptor) {
        struct stat status;
        if (::fstat(descriptor, &status) != 0)
            return -1;
        synced << Synced {S_ISDIR(status.st_mode), status.st_ino, qint64(status.st_size), readAll(path)};
        if (folderSyncFails && S_ISDIR(status.st_mode)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(descriptor);
    });
    if (folderMode >= 0)
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    const int readable = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool refused = folderMode == 0300 ? readable < 0 : !inPlace || !folderPermissionsIgnored(folder);
    if (readable >= 0)
        ::close(readable);
    QString reason;
    const bool saved = refused
        && LetterSaver::Save(
            path, QString::fromLatin1("new letter"), QTextCodec::codecForName("UTF-8"), reason);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    QVERIFY2(refused, PermissionsNotRefused);
    QVERIFY2(saved, qPrintable(reason));
    COMPARE_BYTES(readAll(path), letter);

    QCOMPARE(synced.size(), folderSynced ? 2 : 1);
    const Synced &file = synced.at(0);
    QVERIFY(!file.isFolder);
    QCOMPARE(file.size, qint64(letter.size()));
    if (inPlace) {
        QCOMPARE(file.inode, earlierStatus.st_ino);
    } else {
        // Before the rename: the name still held what was there.
        QVERIFY(!earlierFile || file.inode != earlierStatus.st_ino);
        COMPARE_BYTES(file.target, earlierFile ? earlier : QByteArray("<missing>"));
    }
    if (folderSynced) {
        const Synced &after = synced.at(1);
        QVERIFY(after.isFolder);
        QCOMPARE(after.inode, folderStatus.st_ino);
        COMPARE_BYTES(after.target, letter);
    }
    QCOMPARE(namesIn(folder), QList<QByteArray> {QByteArray("letter.txt")});
}

// The folder is moved away, as when a share is renamed, while the letter is written: the letter goes
// into the folder that was chosen and looked at, under its new name, and nothing appears at the old.
void TestSave::folderMovedWhileWriting()
{
    if (!TestPlatform::FoldersWithOpenFilesMove())
        QSKIP("this system refuses to move a folder that holds an open file");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("share")));
    const QString path = dir.filePath(QStringLiteral("share/letter.txt"));
    const QByteArray earlier("the earlier letter\r\n");
    writeFile(path, earlier);

    bool moved = false;
    const QString folder = dir.filePath(QStringLiteral("share"));
    const QString movedTo = dir.filePath(QStringLiteral("moved"));
    // The folder is moved at the first write only, when the save has opened its files but not yet
    // finished. A later call to the seam must not try again, as the old name is gone and the
    // failed rename would set moved back to false.
    const WriteSeam seam([&](int descriptor, const void *data, std::size_t size) -> long {
        if (!moved)
            moved = QDir().rename(folder, movedTo);
        return long(::write(descriptor, data, size));
    });
    QString reason;
    QVERIFY2(LetterSaver::Save(path, QStringLiteral("new letter"), QTextCodec::codecForName("UTF-8"), reason),
        qPrintable(reason));
    QVERIFY(moved);
    // The old name must not come back: a save that used the path again at the end would have to
    // fail or create the folder anew.
    QVERIFY(!QFileInfo::exists(folder));
    COMPARE_BYTES(readAll(dir.filePath(QStringLiteral("moved/letter.txt"))), QByteArray("new letter\r\n"));
    QCOMPARE(namesIn(movedTo), QList<QByteArray> {QByteArray("letter.txt")});
}

void TestSave::editedTextIsSaved()
{
    TestDialog d;
    QPlainTextEdit *text = d.text();
    const QString composed = text->toPlainText();
    QVERIFY(composed.contains(QLatin1Char('\n')));

    // Typed text goes in at the cursor, so it is moved to the end first; the comparison below
    // expects the typed lines after the composed letter.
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
    // The final line feed is added before the replacement, so it becomes CR LF together with the
    // others. The encoding is that of the current locale, the one the dialog saves in.
    QByteArray expected = edited.toLocal8Bit() + '\n';
    expected.replace("\n", "\r\n");
    COMPARE_BYTES(readAll(path), expected);
}

// Root saving another user's file hands the new file back to that user and group.
void TestSave::replacingKeepsOwner()
{
    // Only root can give a file to another user, so other users skip the test.
    if (::geteuid() != 0)
        QSKIP(NeedsRoot);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    writeFile(path, "earlier\r\n");
    const QByteArray name = bytesOf(path);
    // Others may read it, so this process, without root's override, can check it afterwards.
    QCOMPARE(::chmod(name.constData(), 0604), 0);
    QCOMPARE(::chown(name.constData(), 65534, 65534), 0);

    QString reason;
    QVERIFY2(LetterSaver::Save(path, QStringLiteral("new"), QTextCodec::codecForName("UTF-8"), reason),
        qPrintable(reason));
    COMPARE_BYTES(readAll(path), QByteArray("new\r\n"));
    struct stat status;
    QCOMPARE(::stat(name.constData(), &status), 0);
    QCOMPARE(int(status.st_uid), 65534);
    QCOMPARE(int(status.st_gid), 65534);
    QCOMPARE(QString::number(status.st_mode & 07777, 8), QStringLiteral("604"));
}

void TestSave::specialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("reason"); // when not saved; empty: the system's text for errno
    QTest::addColumn<int>("error");

    QTest::newRow("FIFO with a reader: written in place") << QStringLiteral("FIFO") << true << QString() << 0;
    QTest::newRow("FIFO without a reader: refused at once")
        << QStringLiteral("FIFO without reader") << false
        << QStringLiteral("It is a FIFO that no program is reading.") << 0;
    QTest::newRow("null device node: written in place")
        << QStringLiteral("null device") << true << QString() << 0;
    QTest::newRow("full device node: its error")
        << QStringLiteral("full device") << false << QString() << ENOSPC;
    QTest::newRow("socket: refused") << QStringLiteral("socket") << false
                                     << QStringLiteral("It is a socket, which cannot hold a file.") << 0;
    QTest::newRow("FIFO by a link: written in place")
        << QStringLiteral("FIFO by link") << true << QString() << 0;
}

// Nothing but a regular file is ever replaced: FIFOs and character devices are opened in place,
// without waiting for a reader, and written; a socket is refused. The devices are nodes made in the
// test's own folder, never the system's.
void TestSave::specialFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, saved);
    QFETCH(QString, reason);
    QFETCH(int, error);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    const QByteArray name = bytesOf(path);
    int reader = -1;
    QString expectedKind = QStringLiteral("FIFO");
    if (kind.startsWith(QLatin1String("FIFO"))) {
        // In the row with a link the FIFO gets a name of its own and letter.txt points to it; in
        // the other rows letter.txt is the FIFO.
        const QByteArray fifo = kind == QLatin1String("FIFO by link") ? bytesOf(dir.filePath("fifo")) : name;
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        if (fifo != name) {
            QCOMPARE(::symlink(fifo.constData(), name.constData()), 0);
            expectedKind = QStringLiteral("link");
        }
        if (kind != QLatin1String("FIFO without reader")) {
            // Non-blocking, because opening a FIFO for reading otherwise waits for a writer, and
            // the only writer is the save further down in this same thread. It has to be open
            // before the save: a non-blocking open for writing fails when nobody reads.
            reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(reader >= 0);
        }
    } else if (kind.endsWith(QLatin1String("device"))) {
        const dev_t device = kind == QLatin1String("null device") ? makedev(1, 3) : makedev(1, 7);
        // Making device nodes is a privilege. An ordinary user skips the row, but root being
        // refused is a failure, so that a run as root cannot pass with the device rows silently
        // left out.
        if (::mknod(name.constData(), S_IFCHR | 0666, device) != 0) {
            if (::geteuid() != 0)
                QSKIP(NeedsRoot);
            QFAIL(qPrintable(QStringLiteral("mknod is refused to root here (%1): the device rows cannot run")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        }
        expectedKind = QStringLiteral("character device");
    } else {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(socket >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Strictly smaller, which leaves room for the terminating zero that the empty initialiser
        // has already put there.
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // bind creates the socket's entry in the folder. It remains after the descriptor is
        // closed, so the save meets a socket that nobody serves.
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(socket);
        expectedKind = QStringLiteral("socket");
    }

    QString why;
    const bool result
        = LetterSaver::Save(path, QStringLiteral("letter"), QTextCodec::codecForName("UTF-8"), why);
    QCOMPARE(result, saved);
    if (!saved)
        QCOMPARE(why, reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : reason);
    if (reader >= 0) {
        // The 8 bytes fit into the FIFO's buffer, so the save could finish without anyone reading,
        // and they are still there now that the writing end is closed.
        COMPARE_BYTES(drain(reader), QByteArray("letter\r\n"));
        ::close(reader);
    }
    // Never replaced, and nothing left beside it.
    QCOMPARE(kindOf(path), expectedKind);
    // QDir leaves out FIFOs, sockets and devices unless QDir::System is given. The row with a link
    // has two entries, the link and its FIFO; the others have one.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                 .size(),
        kind == QLatin1String("FIFO by link") ? 2 : 1);
}

void TestSave::ownDescriptors_data()
{
    QTest::addColumn<QString>("name"); // %1: the descriptor's number
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("linked"); // reached through a link in the test's folder

    QTest::newRow("/dev/fd/N, appending") << QStringLiteral("/dev/fd/%1") << true << false;
    QTest::newRow("/proc/self/fd/N, appending") << QStringLiteral("/proc/self/fd/%1") << true << false;
    QTest::newRow("/proc/self/fd/N, at its position") << QStringLiteral("/proc/self/fd/%1") << false << false;
    QTest::newRow("/dev/fd/N through a link") << QStringLiteral("/dev/fd/%1") << true << true;
    QTest::newRow("/proc/PID/fd/N") << QStringLiteral("/proc/PID/fd/%1") << true << false;
    QTest::newRow("/dev/fd/./N") << QStringLiteral("/dev/fd/./%1") << true << false;
}

// A name of one of the program's own descriptors is written through that descriptor as it stands, so
// a log opened for appending keeps its lines; the file behind it is never replaced.
void TestSave::ownDescriptors()
{
    QFETCH(QString, name);
    QFETCH(bool, append);
    QFETCH(bool, linked);

    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    writeFile(log, "earlier line\n");
    // Opened before the save and closed after it, since the name under test means something only
    // while this descriptor is open.
    const int descriptor = ::open(bytesOf(log).constData(), (append ? O_APPEND : 0) | O_WRONLY | O_CLOEXEC);
    QVERIFY(descriptor >= 0);
    // Puts the position behind "earlier ", which is 8 bytes long. The 8 bytes of "letter\r\n" then
    // cover the 5 of "line\n" and run past the old end, giving "earlier letter\r\n". Had the file
    // been truncated or written from the start, the first word would be missing.
    if (!append)
        QCOMPARE(::lseek(descriptor, 8, SEEK_SET), off_t(8));
    struct stat before;
    QCOMPARE(::stat(bytesOf(log).constData(), &before), 0);
    // "%1" becomes the descriptor's number and "PID" the number of this process; names without
    // "PID" are not changed by the second step.
    QString path = name.arg(descriptor).replace(QLatin1String("PID"), QString::number(::getpid()));
    if (linked) {
        const QString link = dir.filePath(QStringLiteral("out"));
        QCOMPARE(::symlink(bytesOf(path).constData(), bytesOf(link).constData()), 0);
        path = link;
    }

    QString reason;
    const bool saved
        = LetterSaver::Save(path, QStringLiteral("letter"), QTextCodec::codecForName("UTF-8"), reason);
    ::close(descriptor);
    QVERIFY2(saved, qPrintable(reason));
    COMPARE_BYTES(
        readAll(log), append ? QByteArray("earlier line\nletter\r\n") : QByteArray("earlier letter\r\n"));
    struct stat after;
    QCOMPARE(::stat(bytesOf(log).constData(), &after), 0);
    // The same inode number means the same file: a new file renamed over the log would have
    // another, even if its contents matched.
    QCOMPARE(after.st_ino, before.st_ino);
}

void TestSave::plantedLinks_data()
{
    QTest::addColumn<QString>("chain"); // what lies between the chosen name and the target
    QTest::addColumn<bool>("followed");

    // clang-format off
    QTest::newRow("another user's link in root's sticky shared folder")   << "planted" << false;
    QTest::newRow("a planted link as the second of a chain")              << "second planted" << false;
    QTest::newRow("the folder owner's link in its sticky shared folder")  << "folder owner's" << true;
    QTest::newRow("our own link in another user's sticky shared folder")  << "own" << true;
    QTest::newRow("another user's link, folder shared but not sticky")    << "not sticky" << true;
    QTest::newRow("another user's link, sticky folder others cannot write") << "not shared" << true;
    // clang-format on
}

// The kernel's protected_symlinks rule, applied whatever the system's setting: a link in a sticky
// folder that anyone may write to is followed only when it belongs to the folder's owner or to the
// user saving. Each link of a chain is judged against the folder that holds it.
void TestSave::plantedLinks()
{
    // The save runs as root and the link leads to a file of root's. What the rows vary is the
    // owner of the folder, the owner of the link, and whether the folder is both sticky and open
    // to everyone.
    QFETCH(QString, chain);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP(NeedsRoot);

    const uid_t other = 65534;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("some.conf"));
    const QByteArray earlier("setting=1\n");
    writeFile(target, earlier);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    // 01777 is sticky and writable by everyone, the one combination in which the rule applies.
    // 0777 lacks the sticky bit, and 01775 lacks write permission for others, so in these two a
    // link of another user is followed.
    const mode_t mode = chain == QLatin1String("not sticky") ? 0777
        : chain == QLatin1String("not shared")               ? 01775
                                                             : 01777;
    QCOMPARE(::chmod(bytesOf(shared).constData(), mode), 0);
    const bool othersFolder = chain == QLatin1String("folder owner's") || chain == QLatin1String("own");
    if (othersFolder)
        QCOMPARE(::chown(bytesOf(shared).constData(), other, other), 0);
    const QString link = shared + QStringLiteral("/letter.txt");
    QCOMPARE(::symlink(bytesOf(target).constData(), bytesOf(link).constData()), 0);
    // lchown changes the link itself, where chown would give away the target. With "own" the link
    // stays root's in a folder of the other user; with "folder owner's" both belong to that user;
    // in the remaining rows the folder is root's and only the link is not.
    if (chain != QLatin1String("own"))
        QCOMPARE(::lchown(bytesOf(link).constData(), other, other), 0);
    QString chosen = link;
    if (chain == QLatin1String("second planted")) {
        // Our own first link, in a folder of ours, leads to the planted one.
        chosen = dir.filePath(QStringLiteral("letter.txt"));
        QCOMPARE(::symlink(bytesOf(link).constData(), bytesOf(chosen).constData()), 0);
    }

    QString reason;
    const bool saved
        = LetterSaver::Save(chosen, QStringLiteral("letter"), QTextCodec::codecForName("UTF-8"), reason);
    // Hand everything back, so the folder can be removed by a root that lacks CAP_FOWNER.
    ::lchown(bytesOf(link).constData(), 0, 0);
    ::chown(bytesOf(shared).constData(), 0, 0);

    QCOMPARE(saved, followed);
    COMPARE_BYTES(readAll(target), followed ? QByteArray("letter\r\n") : earlier);
    // In the rows that save, the letter must have gone through the link to its target, and the
    // link must not have been replaced by a regular file.
    QCOMPARE(kindOf(link), QStringLiteral("link"));
    if (!followed)
        QCOMPARE(reason,
            QStringLiteral("It is reached through a symbolic link that another user owns in a shared "
                           "folder; such a link is not followed."));
}

// The path is walked name by name: shared, then box, then the file. A swap after "box" comes when
// the folder has been entered, so the letter stays with that folder, which by then is called trap.
// A swap after "shared" comes before box is looked up, so the walk finds the link there and judges
// it: followed when it is our own, refused when it is planted.
void TestSave::swappedOnTheWay_data()
{
    QTest::addColumn<bool>("planted"); // the link belongs to another user, who also owns the folder
    QTest::addColumn<QString>("swapAfter"); // the name after whose step the folder and link trade places
    QTest::addColumn<QString>("lands"); // "walked folder", "link's target" or "nowhere"

    // clang-format off
    QTest::newRow("our own link, swapped in after the folder was entered")
        << false << QStringLiteral("box")    << QStringLiteral("walked folder");
    QTest::newRow("our own link, swapped in before the folder is reached")
        << false << QStringLiteral("shared") << QStringLiteral("link's target");
    QTest::newRow("planted link, swapped in after the folder was entered")
        << true  << QStringLiteral("box")    << QStringLiteral("walked folder");
    QTest::newRow("planted link, swapped in before the folder is reached")
        << true  << QStringLiteral("shared") << QStringLiteral("nowhere");
    // clang-format on
}

// A folder in a sticky shared folder trades places with a link to another folder between two steps
// of the save, at a chosen step. The letter lands in the folder that was entered and judged, or goes
// through the link only when the link was there to be judged, and a planted one never.
void TestSave::swappedOnTheWay()
{
    QFETCH(bool, planted);
    QFETCH(QString, swapAfter);
    QFETCH(QString, lands);
    if (planted && ::geteuid() != 0)
        QSKIP(NeedsRoot);

    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    QVERIFY(QDir(shared).mkdir(QStringLiteral("box")));
    const QByteArray box = bytesOf(shared + QStringLiteral("/box"));
    const QByteArray trap = bytesOf(shared + QStringLiteral("/trap"));
    QCOMPARE(::chmod(bytesOf(shared).constData(), 01777), 0);
    QCOMPARE(::chmod(box.constData(), 0777), 0);
    QCOMPARE(::symlink(bytesOf(elsewhere).constData(), trap.constData()), 0);
    // A trial exchange, undone right after, finds out whether the file system supports it, so that
    // a lack of support is a skip and not a failure in the middle of the save. The exchange is a
    // single step: both names exist at every moment.
    if (::renameat2(AT_FDCWD, box.constData(), AT_FDCWD, trap.constData(), RENAME_EXCHANGE) != 0)
        QSKIP(qPrintable(QStringLiteral("this file system cannot exchange two names (renameat2: %1)")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    QCOMPARE(::renameat2(AT_FDCWD, box.constData(), AT_FDCWD, trap.constData(), RENAME_EXCHANGE), 0);
    if (planted) {
        QCOMPARE(::chown(box.constData(), 65534, 65534), 0);
        QCOMPARE(::lchown(trap.constData(), 65534, 65534), 0);
    }
    // The folder is identified by its inode from here on, because its name changes during the
    // save.
    struct stat walked;
    QCOMPARE(::stat(box.constData(), &walked), 0);

    bool swapped = false;
    // Called with the name of each step. Once the exchange has worked it is not repeated, since a
    // second one would put the folder and the link back in their places.
    platform::posix::SetSaveStepForTesting([&](const std::string &name) {
        if (!swapped && QString::fromStdString(name) == swapAfter)
            swapped
                = ::renameat2(AT_FDCWD, box.constData(), AT_FDCWD, trap.constData(), RENAME_EXCHANGE) == 0;
    });
    QString reason;
    const bool saved = LetterSaver::Save(shared + QStringLiteral("/box/letter.txt"), QStringLiteral("letter"),
        QTextCodec::codecForName("UTF-8"), reason);
    // Taken out as soon as the save is over, because the function refers to local variables of
    // this test. Below, each name gets both chown and lchown: which of them is the link depends on
    // whether the exchange took place.
    platform::posix::SetSaveStepForTesting({});
    // The names back to root, so the folder can be removed without CAP_FOWNER.
    ::chown(box.constData(), 0, 0);
    ::lchown(box.constData(), 0, 0);
    ::chown(trap.constData(), 0, 0);
    ::lchown(trap.constData(), 0, 0);

    QVERIFY2(swapped, "the folder and the link did not trade places during the save");
    // The folder that was box now has the link's name.
    struct stat moved;
    QCOMPARE(::lstat(trap.constData(), &moved), 0);
    // Makes sure that the folder prepared at the start is the one now called trap, so the listing
    // taken through that name is of the walked folder and not of the link's target.
    QCOMPARE(moved.st_ino, walked.st_ino);
    const QList<QByteArray> inWalked = namesIn(shared + QStringLiteral("/trap"));
    const QList<QByteArray> inTarget = namesIn(elsewhere);
    const QList<QByteArray> letter {QByteArray("letter.txt")};
    if (lands == QLatin1String("nowhere")) {
        QVERIFY(!saved);
        QCOMPARE(reason,
            QStringLiteral("It is reached through a symbolic link that another user owns in a shared "
                           "folder; such a link is not followed."));
        QCOMPARE(inWalked, QList<QByteArray>());
        QCOMPARE(inTarget, QList<QByteArray>());
    } else {
        QVERIFY2(saved, qPrintable(reason));
        // Both folders are checked in each row, so a letter in the right place does not hide a
        // second copy or a temporary file in the other.
        QCOMPARE(inWalked, lands == QLatin1String("walked folder") ? letter : QList<QByteArray>());
        QCOMPARE(inTarget, lands == QLatin1String("link's target") ? letter : QList<QByteArray>());
    }
}

namespace {

// A child process, as another user, that swaps two names of a folder for ever; killed and reaped
// when this goes.
class Swapper
{
public:
    // The constructor returns only after the child has made its first exchange or reported an
    // error, so a caller that finds problem() empty knows the swapping is under way.
    Swapper(const QByteArray &first, const QByteArray &second, uid_t user)
    {
        int report[2];
        // On failure no child exists and m_child stays -1, so the destructor has nothing to end.
        if (::pipe2(report, O_CLOEXEC) != 0) {
            m_problem = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            // Only calls that are safe after fork() in a program with threads.
            int error = 0;
            // The order matters: the supplementary groups and the group id can be changed only
            // while the process is still root, so the user id goes last.
            if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
                error = errno;
            else if (::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE)
                != 0)
                error = errno;
            // The error number, 0 for success, goes to the waiting parent through the pipe. It is
            // sent after the first exchange, so a file system that cannot exchange names is
            // reported in the same way as a refused change of user.
            const ssize_t written = ::write(report[1], &error, sizeof error);
            static_cast<void>(written);
            // _exit and not exit: the child is a copy of the test program and must not run its
            // exit handlers or flush its buffers a second time.
            if (error != 0)
                ::_exit(1);
            for (;;)
                ::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE);
        }
        ::close(report[1]);
        // The parent has closed its own writing end by now. Should the child die before it
        // reports, no writer is left and the read returns 0 instead of waiting for ever.
        int error = 0;
        if (m_child < 0)
            m_problem = QString::fromLocal8Bit(std::strerror(errno));
        else if (::read(report[0], &error, sizeof error) != ssize_t(sizeof error))
            m_problem = QStringLiteral("the swapping process ended before it began");
        else if (error != 0)
            m_problem = QString::fromLocal8Bit(std::strerror(error));
        ::close(report[0]);
    }
    ~Swapper()
    {
        // The test for a positive number is essential: kill with -1 would signal every process
        // that root may reach. Waiting afterwards reaps the child and guarantees that the names no
        // longer move once the destructor is done.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    Swapper(const Swapper &) = delete;
    Swapper &operator=(const Swapper &) = delete;

    QString problem() const { return m_problem; } // empty when it swaps

private:
    pid_t m_child = -1;
    QString m_problem;
};

} // namespace

// Another user swaps a folder of theirs in root's sticky shared folder, as fast as it can, with a
// link of theirs to a folder only root may write. Root saves into that folder 200 times: each save
// lands in the user's folder or is refused, and not one letter reaches the root-only folder.
void TestSave::swappedInALoop()
{
    // Root is needed to start a process as another user and to give that user the folder and the
    // link.
    if (::geteuid() != 0)
        QSKIP("a second user must swap the names while root saves, which needs root: CI runs it as root");
    const uid_t user = 65534;
    QTemporaryDir dir;
    // The other user must reach the shared folder.
    QCOMPARE(::chmod(bytesOf(dir.path()).constData(), 0755), 0);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString rootOnly = dir.filePath(QStringLiteral("root-only"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("root-only")));
    QCOMPARE(::chmod(bytesOf(shared).constData(), 01777), 0);
    QCOMPARE(::chmod(bytesOf(rootOnly).constData(), 0755), 0);
    QVERIFY(QDir(shared).mkdir(QStringLiteral("box")));
    const QByteArray box = bytesOf(shared + QStringLiteral("/box"));
    const QByteArray trap = bytesOf(shared + QStringLiteral("/trap"));
    QCOMPARE(::chmod(box.constData(), 0777), 0);
    // In a sticky folder a user may rename only entries of their own, so both box and trap must
    // belong to the swapping user; root's folder shared holds them.
    QCOMPARE(::chown(box.constData(), user, user), 0);
    QCOMPARE(::symlink(bytesOf(rootOnly).constData(), trap.constData()), 0);
    QCOMPARE(::lchown(trap.constData(), user, user), 0);
    // The user's folder itself, whichever name it has at the moment.
    const int walked = ::open(box.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(walked >= 0);
    // The checks in the loop return from the test on failure; the deleter closes the descriptor on
    // those ways out too.
    const std::unique_ptr<int, void (*)(int *)> closeWalked(new int(walked), [](int *fd) {
        ::close(*fd);
        delete fd;
    });

    int saved = 0;
    int refused = 0;
    {
        // The block ends the swapping process before the names are inspected and handed back to
        // root below.
        const Swapper swapper(box, trap, user);
        if (!swapper.problem().isEmpty())
            QSKIP(qPrintable(QStringLiteral("the names cannot be swapped by a second user here (%1)")
                                 .arg(swapper.problem())));
        const QString planted
            = QStringLiteral("It is reached through a symbolic link that another user owns in a shared "
                             "folder; such a link is not followed.");
        for (int i = 0; i < 200; ++i) {
            QString reason;
            if (LetterSaver::Save(shared + QStringLiteral("/box/letter.txt"), QStringLiteral("letter"),
                    QTextCodec::codecForName("UTF-8"), reason)) {
                // The removal doubles as the check: it succeeds only if the letter is in the
                // user's folder, whatever name that has now. A letter that went elsewhere makes it
                // fail with the number of the save.
                ++saved;
                // Where it landed: taken away again, so the next save starts as this one did.
                QVERIFY2(::unlinkat(walked, "letter.txt", 0) == 0,
                    qPrintable(QStringLiteral("save %1 said it was saved, but not into the user's folder")
                                   .arg(i + 1)));
            } else {
                // No other reason is accepted. Since the exchange leaves no moment without a box,
                // a save that reports a missing file has mixed up the two states.
                QVERIFY2(reason == planted, qPrintable(QStringLiteral("save %1: %2").arg(i + 1).arg(reason)));
                ++refused;
            }
            // Checked after refused saves as well, so a temporary file made in the root-only
            // folder and left there would be noticed in the same round.
            QVERIFY2(namesIn(rootOnly).isEmpty(),
                qPrintable(QStringLiteral("save %1 wrote into the root-only folder").arg(i + 1)));
        }
    }
    // The two numbers are printed and not checked, because the split depends on timing; together
    // they make 200.
    qInfo("200 saves while the names were swapped: %d into the user's folder, %d refused", saved, refused);
    // One of the two names is the user's folder and the other the link to root's, in an order left
    // to chance. Adding both sizes covers either case: no letter and no temporary file in any of
    // them.
    QCOMPARE(namesIn(box).size() + namesIn(trap).size(), 0);
    ::chown(box.constData(), 0, 0);
    ::lchown(box.constData(), 0, 0);
    ::chown(trap.constData(), 0, 0);
    ::lchown(trap.constData(), 0, 0);
}

void TestSave::parentFolders_data()
{
    QTest::addColumn<QString>("chosen"); // below the temporary folder
    QTest::addColumn<QString>("written"); // where the letter lands; empty: nowhere
    QTest::addColumn<int>("error"); // when nothing is written

    // clang-format off
    QTest::newRow("a missing folder, then ..")   << "nosuchdir/../x.txt" << QString()          << ENOENT;
    // "a.txt/.." would vanish if the path were tidied as text, and x.txt would be written. Looked
    // up for real, a.txt is no folder to go through, hence ENOTDIR.
    QTest::newRow("a file, then ..")             << "a.txt/../x.txt"     << QString()          << ENOTDIR;
    // The link points to real/inner, whose parent is real, so the letter belongs in real/x.txt.
    // Tidying the text would drop "link/.." and give x.txt.
    QTest::newRow("a link to a folder, then ..") << "link/../x.txt"      << "real/x.txt"       << 0;
    QTest::newRow("a folder, then ..")           << "real/../x.txt"      << "x.txt"            << 0;
    QTest::newRow(".. of the root is the root")  << "/../TMP/x.txt"      << "x.txt"            << 0;
    // clang-format on
}

// ".." is the parent of what is really there, as the kernel resolves it: a name that does not exist
// or is no folder cannot be left by "..", and a link's ".." is its target's parent.
void TestSave::parentFolders()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("real/inner")));
    writeFile(dir.filePath(QStringLiteral("a.txt")), "not a folder\n");
    // A relative target is resolved from the folder that holds the link, so "real/inner" means the
    // one inside the temporary folder.
    QCOMPARE(::symlink("real/inner", bytesOf(dir.filePath(QStringLiteral("link"))).constData()), 0);
    // An absolute path: TMP stands for the temporary folder.
    const QString path = chosen.startsWith(QLatin1Char('/'))
        ? QString(chosen).replace(QLatin1String("TMP"), QDir::cleanPath(dir.path()).mid(1))
        : dir.filePath(chosen);
    // Compared again after a refused save, to see that no file, folder or temporary file was made
    // on the way to the error.
    const QStringList before
        = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

    QString reason;
    const bool saved
        = LetterSaver::Save(path, QStringLiteral("letter"), QTextCodec::codecForName("UTF-8"), reason);
    if (written.isEmpty()) {
        QVERIFY(!saved);
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
    } else {
        QVERIFY2(saved, qPrintable(reason));
        COMPARE_BYTES(readAll(dir.filePath(written)), QByteArray("letter\r\n"));
        // In the row where the letter lands in real, x.txt must not exist at the top, which is
        // where a path shortened as text would have put it.
        QVERIFY(
            written == QLatin1String("x.txt") || !QFileInfo::exists(dir.filePath(QStringLiteral("x.txt"))));
    }
    // True for each row: a save that simply ignored ".." after the link would have written here.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("real/inner/x.txt"))));
}

// A name that is not UTF-8 keeps its bytes from the system's argument to the file made.
void TestSave::nameThatIsNotUtf8()
{
    QTemporaryDir dir;
    // E9 followed by a full stop is not a valid UTF-8 sequence, so an ordinary decoding to QString
    // and back would not return this byte.
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
    const QString path = QString::fromStdU16String(platform::posix::PathFromBytes(name.toStdString()));
    // The way there and back must be exact before the save is tried; otherwise a failure below
    // could not be told from one in the conversion.
    QCOMPARE(bytesOf(path), name);
    QString reason;
    QVERIFY2(LetterSaver::Save(path, QStringLiteral("letter"), QTextCodec::codecForName("UTF-8"), reason),
        qPrintable(reason));
    QCOMPARE(kindOf(path), QStringLiteral("regular"));
    // Opened by the raw bytes and not with readAll, since QFile would encode the name in its own
    // way and look for a different file.
    int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(descriptor >= 0);
    char buffer[64];
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    ::close(descriptor);
    // A failed read returns -1, and QByteArray takes a negative length to mean a zero-terminated
    // string, which this buffer is not. With 0 the comparison fails cleanly on empty bytes.
    COMPARE_BYTES(QByteArray(buffer, int(qMax<ssize_t>(count, 0))), QByteArray("letter\r\n"));
    // The one name in the folder, with its bytes; the toolkit cannot remove it, so it goes here.
    QCOMPARE(namesIn(dir.path()), QList<QByteArray> {QByteArray("caf\xe9.txt")});
    QCOMPARE(::unlink(name.constData()), 0);
}

// Supplies main and runs the slots of TestSave. The class with Q_OBJECT is defined in a source
// file and not in a header, so the output of moc has to be included after it.
QTEST_MAIN(TestSave)
#include "tst_save.moc"
