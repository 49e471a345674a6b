// Hostile input and failing disks, through the code the program runs: settings files that are
// garbage, huge, mis-encoded or not files at all; products files built to blow up the XML reader or
// to read other files; os-release texts of every shape; a host name that does not resolve; and a
// disk that stops taking bytes while the letter is saved. Every row states its outcome. Big files
// are generated into temporary folders; times and peak memory are printed for the record, never
// asserted.
#include "core/lettersaver.h"
#include "core/lettertext.h"
#include "core/productslist.h"
#include "core/reportcomposer.h"
#include "core/reportsettings.h"
#include "dialog/filedialog.h"
#include "dialog/kyrtessra.h"
#include "dialog/messagebox.h"
#include "platform/platform.h"
#include "platform/posixsystem.h"
#include "productlines/productlines.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A memory figure of this process from /proc/self/status in KiB ("VmRSS:", "VmHWM:"), -1 elsewhere.
qint64 memoryKiB(const QByteArray &field)
{
    // Gives the first number after the field name on its line, as the kernel prints it. A status
    // text without that line gives -1 too, so where there is no /proc both readings are -1 and
    // their difference prints as 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   12345 kB" loses the field name, then the blanks around the
        // rest, and the part before the next blank, "12345", is the number. The field must be
        // passed with its colon, since it is cut off by its length.
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Times one step and prints its duration and how far the resident memory peaked above where it
// started, for the record.
class Measurement
{
public:
    // The order matters: the peak is reset first, then the starting size is read, and the clock
    // starts last, so the time spent on /proc is not counted in the step.
    Measurement()
    {
        // Restart the peak count at the present size (Linux).
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 here makes the kernel set VmHWM back to the present resident size. If the file
        // cannot be opened the peak stays the highest of the whole run, and an earlier, larger row
        // can show up in the figure of a later one.
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        m_startKiB = memoryKiB("VmRSS:");
        m_timer.start();
    }
    void report(const char *what) const
    {
        // The clock is read before anything else, so that reading /proc for the peak does not
        // lengthen the printed time.
        const qint64 elapsed = m_timer.elapsed();
        qInfo("%s: %s took %lld ms; resident memory peaked %lld KiB above its start", QTest::currentDataTag(),
            what, elapsed, memoryKiB("VmHWM:") - m_startKiB);
    }

private:
    QElapsedTimer m_timer;
    qint64 m_startKiB = 0;
};

// QVERIFY2 and QCOMPARE return from this helper alone: a failed write marks the test as failed,
// but the calling test function still goes on with its next statement.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A file that cannot be opened gives the marker text instead of an empty array, so a comparison
// can tell a lost file from an emptied one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// True when this process can read a file whose permissions forbid it (root can).
bool permissionsIgnored(const QString &path)
{
    // Opening the file is the test itself, instead of asking for the user id, because other
    // privileges than root's can also override the permission bits. Call it after the bits have
    // been taken away.
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

// A byte literal with its NUL bytes.
template <int N> QByteArray raw(const char (&bytes)[N])
{
    // N counts the terminating NUL that the compiler adds, hence N - 1. The length has to be
    // passed: built from the pointer alone, the array would end at the first NUL inside the
    // literal.
    return QByteArray(bytes, N - 1);
}

// The code units are copied as they lie in memory, two bytes each, so the result is little-endian
// on a little-endian host. No byte-order mark is added; rows that want one put it in front
// themselves.
QByteArray utf16le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Deterministic bytes of every value but '=', so no line of them can set anything.
QByteArray garbage(int size)
{
    QByteArray bytes(size, '\0');
    // A fixed start value gives the same bytes in every run, so a failing row can be repeated. It
    // must not be zero: the three shift and XOR steps would turn zero into zero for ever.
    quint32 state = 2463534242u;
    for (char &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state & 0xFF);
        // Line feeds are left in, so the garbage can fall apart into many lines. The settings and
        // os-release rows count on none of those lines holding a key with a value.
        if (byte == '=')
            byte = '-';
    }
    return bytes;
}

// Puts at path what kind names and returns the path to read: a FIFO without a writer, a link to
// /dev/zero, a character device that never ends, or head padded with pad up to the reading bound
// ("at the bound") or one byte past it ("over the bound"). A NUL pad leaves a sparse file.
QString specialFile(const QString &kind, const QString &path, const QByteArray &head, char pad)
{
    // Failures in this function end the whole run through qFatal, because the QVERIFY macros
    // return without a value and cannot be used in a function that returns a path.
    if (kind == QLatin1String("FIFO")) {
        // Opening a FIFO for reading normally blocks until a writer comes, so a reader that opens
        // it like a plain file would hang this test. Mode 0600 lets the owner read, so a refusal
        // is not due to the permissions.
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("mkfifo %s: %s", qPrintable(path), std::strerror(errno));
        return path;
    }
    // The link itself is an ordinary one; what it leads to never ends. A reader has to judge the
    // target and not the name it was given.
    if (kind == QLatin1String("/dev/zero by link")) {
        if (!QFile::link(QStringLiteral("/dev/zero"), path))
            qFatal("cannot link %s", qPrintable(path));
        return path;
    }
    // Nothing is created at path for this kind, and head and pad are not used: the caller gets the
    // path of the device itself.
    if (kind == QLatin1String("character device"))
        return QStringLiteral("/dev/urandom");
    // What is left are the two sized kinds. The size counts head and padding together, so the file
    // is MaxReadFileBytes long or one byte longer, whatever the length of head.
    const qint64 size
        = qint64(platform::MaxReadFileBytes) + (kind == QLatin1String("over the bound") ? 1 : 0);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        qFatal("cannot write %s", qPrintable(path));
    if (pad == '\0') {
        // Growing the file fills the new part with NUL bytes, so a reader sees head and then NULs
        // up to the size.
        if (!file.resize(size))
            qFatal("cannot resize %s", qPrintable(path));
    } else {
        const QByteArray piece(1 << 20, pad);
        // The last piece is cut to what is left. With 2.5 MiB to go the loop writes 1 MiB, 1 MiB
        // and 0.5 MiB; left then falls below zero and the loop ends.
        for (qint64 left = size - head.size(); left > 0; left -= piece.size()) {
            if (file.write(piece.constData(), qMin<qint64>(left, piece.size())) < 0)
                qFatal("cannot write %s", qPrintable(path));
        }
    }
    // Closed before the check, because bytes still in the buffer of QFile are not yet part of the
    // size that the file system reports. A write that fails on this last flush shows up as a wrong
    // size.
    file.close();
    if (QFileInfo(path).size() != size)
        qFatal("%s has the wrong size", qPrintable(path));
    return path;
}

// The rows every reader gets: what is put in the file's place, and whether the reader takes it.
void specialFileRows()
{
    // The tests that call this fetch both columns by these names, and the texts in the kind column
    // must match the ones that specialFile compares, since a kind it does not know is built as a
    // file of exactly the bound.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");

    QTest::newRow("FIFO") << QStringLiteral("FIFO") << false;
    QTest::newRow("/dev/zero by link") << QStringLiteral("/dev/zero by link") << false;
    QTest::newRow("character device") << QStringLiteral("character device") << false;
    // This row and the next pin the bound as inclusive: a file of MaxReadFileBytes is read, a file
    // one byte longer is refused as a whole and not cut off at the bound.
    QTest::newRow("file larger than the bound") << QStringLiteral("over the bound") << false;
    QTest::newRow("file of exactly the bound") << QStringLiteral("at the bound") << true;
}

// A dialog built the way the program builds it, with a working component and fixed system facts.
struct Dialog
{
    // The component and the probes stand before the dialog because members are destroyed in
    // reverse order: the dialog was given their addresses, so it must be gone before they are.
    ScriptedComponent component;
    FakeProbes probes;
    // Starts as false and is handed to the KyrTessra constructor. Nothing in this struct sets it
    // afterwards, so a test that finds it true knows that the constructor decided to show the
    // dialog.
    bool showDialog = false;
    std::unique_ptr<KyrTessra> dialog;

    // The path need not name an existing file: saveOnFullDisk passes one that it never creates and
    // gets a dialog with the shipped values.
    explicit Dialog(const QString &settingsFilePath)
    {
        KyrTessraServices services;
        services.component = &component;
        services.probes = &probes;
        services.loadString = shippedDefaults();
        services.settingsFilePath = settingsFilePath;
        dialog = std::make_unique<KyrTessra>(showDialog, services);
    }

    static Settings::StringLoader shippedDefaults()
    {
        return [](unsigned id, QString &text) {
            if (!ShippedStrings.contains(id))
                return false;
            text = ShippedStrings.value(id);
            return true;
        };
    }

    // Both helpers find the widget by its object name and use the result unchecked, so renaming
    // m_text or m_savePB in the dialog makes these tests crash. A click runs directly connected
    // slots before it returns, so the save is over when pressSave comes back.
    QPlainTextEdit *text() const { return dialog->findChild<QPlainTextEdit *>(QStringLiteral("m_text")); }
    void pressSave() const { dialog->findChild<QPushButton *>(QStringLiteral("m_savePB"))->click(); }
};

// The program's own probes with a host name lookup that fails when asked to.
class FixtureProbes : public SystemProbes
{
public:
    // Ok by default, so a test that does not care about the network sees a lookup that succeeds
    // and finds no address.
    platform::LookupStatus lookup = platform::LookupStatus::Ok;

protected:
    platform::LookupStatus PlatformLocalAddresses(std::vector<platform::HostAddress> &entries) override
    {
        // The list is emptied for Ok as well, so no address of the machine that runs the tests can
        // get into a letter.
        entries.clear();
        return lookup;
    }
    // The host name lookup, as on Windows, on every platform.
    platform::AddressSource PlatformAddressSource() override
    {
        return platform::AddressSource::HostNameLookup;
    }
};

// Points the program's os-release reader at fixture files for one scope.
class OsReleaseFixture
{
public:
    // The paths are tried in the order given; operatingSystemFileNotReadable depends on that.
    // QFile::encodeName turns them into the bytes that the file system uses, as the platform code
    // takes plain strings.
    explicit OsReleaseFixture(const QStringList &paths)
    {
        std::vector<std::string> files;
        for (const QString &path : paths)
            files.push_back(QFile::encodeName(path).toStdString());
        platform::posix::SetOsReleaseFilesForTesting(files);
    }
    // The list is shared by the whole process, so it is emptied again here; otherwise later tests
    // would look for files in a folder that has been deleted.
    ~OsReleaseFixture() { platform::posix::SetOsReleaseFilesForTesting({}); }
    // Copying is forbidden because the destructor of the copy would clear the list while the first
    // fixture is still in use.
    OsReleaseFixture(const OsReleaseFixture &) = delete;
    OsReleaseFixture &operator=(const OsReleaseFixture &) = delete;
};

// A device that hands out limit bytes and then fails, as a file on a pulled stick would.
class FailingReadDevice : public QIODevice
{
public:
    // limit must not exceed the size of content, since readData copies up to limit without
    // checking it against the array. The device opens itself, so it can be read from as soon as it
    // is built.
    FailingReadDevice(const QByteArray &content, qint64 limit)
        : m_content(content)
        , m_limit(limit)
    {
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // A return of -1 tells QIODevice that the read failed; 0 would say that there is no more
        // data, and the reader might take the cut document for a complete one.
        if (m_position >= m_limit) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        // One call may be served in part: with 10 bytes asked for and 4 left before the limit it
        // hands out 4, and the next call fails.
        const qint64 count = qMin(maxSize, m_limit - m_position);
        std::memcpy(data, m_content.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_content;
    qint64 m_limit;
    qint64 m_position = 0;
};

// Limits the size of every file this process writes, as a full quota does, for one scope; the
// signal the kernel sends on the limit is ignored so that the write fails with EFBIG instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Both values of the limit are kept, together with the old signal handler, so the
        // destructor can put the process back as it was.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal is ignored before the limit is set. By default SIGXFSZ ends the process, and
        // a write between the two steps could then end the test run.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // The soft limit alone is lowered. An ordinary process may raise it again up to the hard
        // limit, but could not raise a hard limit once it had been lowered, and the destructor
        // would fail.
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undone in reverse: first the limit goes, then the handler comes back, so the limit is never
    // in force together with a signal that ends the process.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    // False when the system refused the limit, for instance because it is above the hard one. The
    // caller has to ask before it relies on writes failing.
    bool active() const { return m_active; }

private:
    rlimit m_saved {};
    void (*m_savedHandler)(int) = SIG_DFL;
    bool m_active = false;
};

const QString Prompt = QStringLiteral("<enter email address here>");
// Must be the same text as string 1006 in Dialog::shippedDefaults, because rows that leave the
// recipient alone compare with it.
const QString ShippedMailTo = QStringLiteral("support@example.com");

} // namespace

// Qt Test finds the tests through the private slots: a slot with _data at its end fills the table,
// and the slot of the same name without it runs once for each row. The column names and types in
// the table have to match what QFETCH asks for. What the rows share is the folder m_dir, the
// pinned code page and the recorded message boxes.
class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void settingsFile_data();
    void settingsFile();
    void settingsFileNotReadable_data();
    void settingsFileNotReadable();
    void settingsFileSpecial_data();
    void settingsFileSpecial();

    void productsFile_data();
    void productsFile();
    void productsFileGone_data();
    void productsFileGone();
    void productsFileSpecial_data();
    void productsFileSpecial();

    void operatingSystem_data();
    void operatingSystem();
    void operatingSystemSpecial_data();
    void operatingSystemSpecial();
    void operatingSystemFileNotReadable_data();
    void operatingSystemFileNotReadable();
    void unresolvableHostName();

    void saveOnFullDisk_data();
    void saveOnFullDisk();

private:
    // Lives as long as the test object, because rows of the products table hold the paths of
    // secret.txt and evil.dtd in their content.
    QTemporaryDir m_dir;
    QTextCodec *m_localeCodec = nullptr;
};

void TestHostile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The settings file is read in the local code page; pin it so the rows mean the same everywhere.
    m_localeCodec = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // With recording on, saveOnFullDisk can read back which boxes were shown, with their text,
    // icon and caption.
    MessageBox::setRecording(true);
    // The target of the external entities below: nothing of it may reach a product line.
    writeFile(m_dir.filePath(QStringLiteral("secret.txt")), "SECRET-7f3a");
    // Declares the entity x with the secret file as its content. Two rows of the products table
    // refer to this file from their document type, so a reader that follows outside references
    // would arrive at the secret by way of it.
    writeFile(m_dir.filePath(QStringLiteral("evil.dtd")),
        "<!ENTITY x SYSTEM \"file://" + QFile::encodeName(m_dir.filePath(QStringLiteral("secret.txt")))
            + "\">");
}

void TestHostile::cleanupTestCase()
{
    // The codec belongs to the whole process, so the one found at the start is put back.
    QTextCodec::setCodecForLocale(m_localeCodec);
}

void TestHostile::init()
{
    // Runs before every row, so a test that counts the recorded boxes counts its own alone.
    MessageBox::clearRecorded();
}

// --- Settings file --------------------------------------------------------------------------------

void TestHostile::settingsFile_data()
{
    // The file is head, then filler repeated, then tail; what it sets is checked on three settings,
    // the other flags must keep their shipped values.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("filler");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("fullMode");
    QTest::addColumn<bool>("sendMail");
    QTest::addColumn<QString>("mailTo");

    // The x in front keeps the garbage away from the first bytes of the file, where it might be
    // taken for a byte-order mark and change how everything after it is decoded.
    QTest::newRow("binary garbage") << QByteArray("x") << garbage(64 * 1024) << 1 << QByteArray() << true
                                    << false << ShippedMailTo;
    QTest::newRow("binary garbage, then a setting")
        << QByteArray("x") << garbage(64 * 1024) << 1 << QByteArray("\n\nSEND_MAIL=1\n") << true << true
        << ShippedMailTo;
    QTest::newRow("NUL bytes only") << QByteArray() << QByteArray(1, '\0') << 4096 << QByteArray() << true
                                    << false << ShippedMailTo;
    // FULLMODE gets the value "1" with a NUL behind it, which is not "1", so the mode is off.
    // SEND_MAIL with a NUL in the key is another key and sets nothing. The recipient keeps its NUL
    // and all 15 characters.
    QTest::newRow("NUL bytes inside keys and values")
        << raw("FULLMODE=1\0\nSEND\0_MAIL=1\nMAILTO=a\0b@example.com\n") << QByteArray() << 0 << QByteArray()
        << false << false << QString::fromUtf8("a\0b@example.com", 15);
    // 150,000 lines of 100 bytes and a last line of 11 make 15,000,011 bytes, which must be read;
    // the row of 500,000 lines makes 50,000,011 and must be refused. MaxReadFileBytes has to stay
    // between the two for both rows to hold.
    QTest::newRow("15 MB file, setting at its end")
        << QByteArray() << QByteArray(99, 'x').append('\n') << 150 * 1000 << QByteArray("FULLMODE=0\n")
        << false << false << ShippedMailTo;
    // Past the reading bound the file counts as unreadable.
    QTest::newRow("50 MB file, setting at its end")
        << QByteArray() << QByteArray(99, 'x').append('\n') << 500 * 1000 << QByteArray("FULLMODE=0\n")
        << true << false << ShippedMailTo;
    QTest::newRow("one 10 MB line without '='")
        << QByteArray() << QByteArray("0123456789") << 1000 * 1000 << QByteArray("\nSEND_MAIL=1\n") << true
        << true << ShippedMailTo;
    // The recipient is taken at full length, 10,000,000 characters, and the line after it still
    // counts.
    QTest::newRow("one 10 MB recipient")
        << QByteArray("MAILTO=") << QByteArray("a") << 10 * 1000 * 1000 << QByteArray("\nSEND_MAIL=1\n")
        << true << true << QString(10 * 1000 * 1000, QLatin1Char('a'));
    // The stray byte after FULLMODE=1 becomes U+FFFD, so the value is no longer "1" and the mode
    // is off. In the recipient 0xC3 announces a second byte, but "(" is none: 0xC3 alone is
    // replaced and the bracket stays.
    QTest::newRow("invalid UTF-8") << QByteArray("FULLMODE=1\xff\nSEND_MAIL=1\nMAILTO=caf\xc3(x\n")
                                   << QByteArray() << 0 << QByteArray() << false << true
                                   << QString::fromUtf8("caf\xef\xbf\xbd(x");
    QTest::newRow("truncated UTF-8 sequence at the end")
        << QByteArray("SEND_MAIL=1\nMAILTO=x\xe2\x84") << QByteArray() << 0 << QByteArray() << true << true
        << QStringLiteral("x"); // the text stream drops an unfinished sequence at the end
    // With no mark the file is read as UTF-8, where a NUL follows each letter. No key matches
    // then, and the defaults stand.
    QTest::newRow("UTF-16 without byte-order mark")
        << utf16le(QStringLiteral("FULLMODE=0\nSEND_MAIL=1\nMAILTO=x@example.com\n")) << QByteArray() << 0
        << QByteArray() << true << false << ShippedMailTo;
    QTest::newRow("UTF-16 with byte-order mark")
        << QByteArray("\xff\xfe") + utf16le(QStringLiteral("FULLMODE=0\r\nSEND_MAIL=1\r\n")) << QByteArray()
        << 0 << QByteArray() << false << true << ShippedMailTo;
    QTest::newRow("UTF-8 byte-order mark alone")
        << QByteArray("\xef\xbb\xbf") << QByteArray() << 0 << QByteArray() << true << false << ShippedMailTo;
    QTest::newRow("UTF-16 byte-order mark alone")
        << QByteArray("\xff\xfe") << QByteArray() << 0 << QByteArray() << true << false << ShippedMailTo;
    QTest::newRow("UTF-32 byte-order mark alone")
        << raw("\xff\xfe\0\0") << QByteArray() << 0 << QByteArray() << true << false << ShippedMailTo;
    // Big-endian: the mark is FE FF and the high byte comes first. The digit 1 is written after
    // \000 with all three octal digits, because \01 would be a single character. The lone 0x41 at
    // the end is half a code unit and must not harm the setting before it.
    QTest::newRow("odd byte after a UTF-16 byte-order mark")
        << raw("\xfe\xff\0S\0E\0N\0D\0_\0M\0A\0I\0L\0=\0001\0\n\x41") << QByteArray() << 0 << QByteArray()
        << true << true << ShippedMailTo;
    // The whole text is one line with the key SEND_MAIL. Its value begins with 1 but goes on with
    // a carriage return and the second setting, so it is not "1", and FULLMODE is never seen as a
    // key.
    QTest::newRow("carriage returns alone do not end lines")
        << QByteArray("SEND_MAIL=1\rFULLMODE=0\r\r\n") << QByteArray() << 0 << QByteArray() << true << false
        << ShippedMailTo;
}

void TestHostile::settingsFile()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, filler);
    QFETCH(int, repeat);
    QFETCH(QByteArray, tail);
    QFETCH(bool, fullMode);
    QFETCH(bool, sendMail);
    QFETCH(QString, mailTo);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KyrTessra.tcf"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(head), qint64(head.size()));
        // Written in pieces of about a megabyte, so the test never holds the big file twice.
        const int perPiece = filler.isEmpty() ? 1 : qMax(1, (1 << 20) / filler.size());
        // With a filler of 100 bytes a piece holds 10,485 repeats. For 150,000 repeats the loop
        // writes 14 whole pieces, 146,790 repeats, and then one of 3,210. An empty filler comes
        // with repeat 0, so the loop does not run at all.
        const QByteArray piece = filler.repeated(qMin(perPiece, repeat));
        for (int done = 0; done < repeat; done += perPiece)
            QVERIFY(file.write(done + perPiece <= repeat ? piece : filler.repeated(repeat - done)) >= 0);
        QCOMPARE(file.write(tail), qint64(tail.size()));
    }

    // Starts after the block above has closed the file, so writing it is not measured and its last
    // bytes are on disk before the dialog reads them.
    const Measurement measurement;
    Dialog d(path);
    measurement.report(
        qPrintable(QStringLiteral("dialog with a %1-byte settings file").arg(QFileInfo(path).size())));

    const ReportSettings &settings = d.dialog->settings();
    QCOMPARE(settings.fullMode, fullMode);
    QCOMPARE(settings.sendMail, sendMail);
    // Compared by hand, because a failing QCOMPARE would try to print both texts, and one row has
    // ten million characters. The message gives the lengths and the first 40 characters.
    QVERIFY2(settings.mailTo == mailTo,
        qPrintable(QStringLiteral("mailTo has %1 characters, \"%2\"; expected %3, \"%4\"")
                       .arg(settings.mailTo.size())
                       .arg(settings.mailTo.left(40))
                       .arg(mailTo.size())
                       .arg(mailTo.left(40))));
    // No row sets any of these five, so they show that broken input does not spill over into
    // neighbouring settings.
    QCOMPARE(settings.longLockingCodes, true);
    QCOMPARE(settings.shortLockingCodes, false);
    QCOMPARE(settings.diskId, false);
    QCOMPARE(settings.macAddress, true);
    QCOMPARE(settings.idKey, false);
    // Whatever the file held, the letter is there.
    QVERIFY(d.showDialog);
    QVERIFY(!d.text()->toPlainText().isEmpty());
}

void TestHostile::settingsFileNotReadable_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("a folder named KyrTessra.tcf") << QStringLiteral("folder");
    QTest::newRow("a file without read permission") << QStringLiteral("no permission");
    QTest::newRow("a link to itself") << QStringLiteral("link loop");
    QTest::newRow("a link to nowhere") << QStringLiteral("dangling link");
}

void TestHostile::settingsFileNotReadable()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KyrTessra.tcf"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("KyrTessra.tcf")));
        // A file inside it must not be taken for the settings either.
        writeFile(path + QStringLiteral("/KyrTessra.tcf"), "FULLMODE=0\n");
    } else if (kind == QLatin1String("no permission")) {
        writeFile(path, "FULLMODE=0\nSEND_MAIL=1\n");
        // An empty set of permissions takes every bit away, the owner's too. The temporary folder
        // can still be removed later, since deleting a file depends on the folder's permissions
        // and not on the file's.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        // Where the file can be read in spite of its bits the row stops here with a clear message,
        // instead of failing below on settings that were rightly read.
        QVERIFY2(!permissionsIgnored(path), PermissionsNotRefused);
    } else if (kind == QLatin1String("link loop")) {
        // The system follows this link until it gives up with an error, so opening it fails
        // although the name exists.
        QVERIFY(QFile::link(path, path));
    } else {
        // The target is never created; a symbolic link may point to nothing.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
    }

    Dialog d(path);
    const ReportSettings &settings = d.dialog->settings();
    // The shipped defaults stand.
    QCOMPARE(settings.fullMode, true);
    QCOMPARE(settings.longLockingCodes, true);
    QCOMPARE(settings.shortLockingCodes, false);
    QCOMPARE(settings.diskId, false);
    QCOMPARE(settings.macAddress, true);
    QCOMPARE(settings.idKey, false);
    // The readable-looking files of this test set FULLMODE=0 or SEND_MAIL=1, the opposite of the
    // shipped values, so a file that was read after all would show here or in fullMode.
    QCOMPARE(settings.sendMail, false);
    QCOMPARE(settings.mailTo, ShippedMailTo);
    QVERIFY(d.showDialog);
}

void TestHostile::settingsFileSpecial_data()
{
    specialFileRows();
}

void TestHostile::settingsFileSpecial()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);

    QTemporaryDir dir;
    // The padding begins after the last line feed, so the NULs form a line of their own without a
    // key, and both settings keep their values in the file of exactly the bound.
    const QString path
        = specialFile(kind, dir.filePath(QStringLiteral("KyrTessra.tcf")), "FULLMODE=0\nSEND_MAIL=1\n", '\0');
    const Measurement measurement;
    Dialog d(path);
    measurement.report("dialog");
    // Read, both lines count; refused, the shipped defaults stand.
    const ReportSettings &settings = d.dialog->settings();
    QCOMPARE(settings.fullMode, !read);
    QCOMPARE(settings.sendMail, read);
    QCOMPARE(settings.longLockingCodes, true);
    QCOMPARE(settings.macAddress, true);
    QCOMPARE(settings.mailTo, ShippedMailTo);
    QVERIFY(d.showDialog);
    QVERIFY(!d.text()->toPlainText().isEmpty());
}

// --- Products file --------------------------------------------------------------------------------

void TestHostile::productsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // A product line is a line feed, the name, a blank and the version. An element without a
    // version still gets the blank, as in "\nZ ". The lines come back sorted, not in the order of
    // the file.
    QTest::addColumn<QStringList>("expected");

    // A refused file yields this single item. Products that stood before the fault are not listed,
    // so a damaged file cannot pass for a short list.
    const QStringList error {ProductsList::errorItem()};
    const QByteArray secretPath = QFile::encodeName(m_dir.filePath(QStringLiteral("secret.txt")));
    const QByteArray dtdPath = QFile::encodeName(m_dir.filePath(QStringLiteral("evil.dtd")));

    // Each entity holds ten of the one before: l0 has 3 characters, l1 has 30, and l9 would have
    // 3,000,000,000. The file has to be refused without expanding it.
    QTest::newRow("billion laughs") << QByteArray(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n"
        " <!ENTITY l0 \"lol\">\n"
        " <!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">\n"
        " <!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">\n"
        " <!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">\n"
        " <!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\">\n"
        " <!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">\n"
        " <!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\">\n"
        " <!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\">\n"
        " <!ENTITY l8 \"&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;\">\n"
        " <!ENTITY l9 \"&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;\">\n"
        "]>\n<r><p displayName=\"&l9;\" version=\"1\"/></r>\n")
                                    << error;
    // No nesting here: 50,000 references to an entity of 50,000 characters would give
    // 2,500,000,000 characters from a file of about 200 KB. A check on the depth of entities alone
    // would let this one through.
    QTest::newRow("quadratic blow-up") << "<!DOCTYPE r [<!ENTITY a \"" + QByteArray(50000, 'a')
            + "\">]><r><p displayName=\"" + QByteArray("&a;").repeated(50000)
            + "\"/></r>" << error;
    // The harmless second product must not appear either: the reference spoils the file as a
    // whole.
    QTest::newRow("external entity to a local file")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secretPath
            + "\">]>\n<r><p displayName=\"&x;\" version=\"1\"/><q displayName=\"A\" version=\"2\"/></r>\n"
        << error;
    // The parameter entity would pull in evil.dtd, and that would declare x. Refused, although the
    // secret's path does not stand in this file.
    QTest::newRow("external parameter entity") << "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dtdPath
            + "\"> %p;]>\n<r><p displayName=\"&x;\"/></r>\n"
                                               << error;
    // The outside declarations are not read, so the reference stays unresolved and is left out, as
    // a reader that does not fetch outside entities may do.
    QTest::newRow("external document type with an entity")
        << "<!DOCTYPE r SYSTEM \"file://" + dtdPath + "\">\n<r><p displayName=\"&x;\" version=\"1\"/></r>\n"
        << QStringList {QStringLiteral("\n 1")};
    QTest::newRow("external document type, no entity used")
        << "<!DOCTYPE r SYSTEM \"file://" + dtdPath + "\">\n<r><p displayName=\"A\" version=\"1\"/></r>\n"
        << QStringList {QStringLiteral("\nA 1")};
    // Unlike the row with an outside document type, nothing here could have declared x, so XML
    // calls the document not well-formed and the file is refused.
    QTest::newRow("undeclared entity")
        << QByteArray("<r><p displayName=\"&x;\" version=\"1\"/></r>") << error;

    // The DOM reader recurses once per level: a few tens of thousands of them overflow its stack.
    const auto nested = [](int levels) {
        return "<r><p displayName=\"Deep\" version=\"1\">" + QByteArray("<e>").repeated(levels)
            + QByteArray("</e>").repeated(levels) + "</p><q displayName=\"After\" version=\"2\"/></r>";
    };
    // 100 levels are read and, further down, 300 are refused, so the limit on depth lies between
    // them. Deep stands first in the file but After comes first in the result, because the lines
    // are sorted.
    QTest::newRow("100 nested elements inside a product")
        << nested(100) << QStringList {QStringLiteral("\nAfter 2"), QStringLiteral("\nDeep 1")};
    QTest::newRow("100,000 nested elements inside a product") << nested(100000) << error;

    QByteArray many = "<r>";
    QStringList manyLines;
    // Counting down gives a file in the wrong order, so the reader has to sort. The first element
    // is "Product 100000" with version 1.5, as 100000 % 7 is 5.
    for (int i = 100000; i > 0; --i) {
        many += "<p displayName=\"Product " + QByteArray::number(i) + "\" version=\"1."
            + QByteArray::number(i % 7) + "\"/>";
        manyLines << QStringLiteral("\nProduct %1 1.%2").arg(i).arg(i % 7);
    }
    many += "</r>";
    // Sorted by character code and not by number: "Product 10" comes before "Product 2". The
    // reader has to use the same order for the lists to match.
    std::sort(manyLines.begin(), manyLines.end());
    QTest::newRow("100,000 products") << many << manyLines;

    // The place markers %1 and %2 must come out as written, so a name may not be used as a pattern
    // for QString::arg.
    QTest::newRow("every XML escape in attributes")
        << QByteArray("<r><p displayName=\"&lt;&gt;&amp;&quot;&apos; &#65;&#x263A;&#xE9; %1%2\" "
                      "version='&apos;1&quot;'/></r>")
        << QStringList {QString::fromUtf8("\n<>&\"' A\xe2\x98\xba\xc3\xa9 %1%2 '1\"")};
    // Line ends and tabs, written or as references, become blanks: a product stays on one line.
    QTest::newRow("character references for line ends")
        << QByteArray("<r><p displayName=\"a&#10;b\" version=\"&#9;\"/></r>")
        << QStringList {QStringLiteral("\na b  ")};
    QTest::newRow("carriage return reference")
        << QByteArray("<r><p displayName=\"a&#13;b\" version=\"1\"/></r>")
        << QStringList {QStringLiteral("\na b 1")};
    // A CR LF is one line end in XML, and so one blank.
    QTest::newRow("line ends inside an attribute")
        << QByteArray("<r><p displayName=\"a\r\nb\tc\rd\" version=\"1\"/></r>")
        << QStringList {QStringLiteral("\na b c d 1")};
    // Written as references, CR and LF are two characters and give two blanks, whereas the pair
    // written plainly in the row above gives one. The tab and the separator then make two blanks
    // between Name and 1.
    QTest::newRow("line ends and tabs in both texts")
        << QByteArray("<r><p displayName=\"&#13;&#10;Name&#9;\" version=\"1\n2\"/><p displayName=\"Z\"/></r>")
        << QStringList {QStringLiteral("\n  Name  1 2"), QStringLiteral("\nZ ")};
    QTest::newRow("NUL character reference") << QByteArray("<r><p displayName=\"a&#0;b\"/></r>") << error;
    // Characters beyond U+FFFF arrive whole, as a surrogate pair, whether written or as references.
    const QString astral = QString::fromUcs4(U"\U0001F511\U00010000\U0001001B\U0001D800\U0010FFFD");
    // The decimal reference 120832 is U+1D800, so both notations are covered.
    QTest::newRow("astral character references") << QByteArray(
        "<r><p displayName=\"&#x1F511;&#x10000;&#x1001B;&#120832;&#x10FFFD;\" version=\"1\"/></r>")
                                                 << QStringList {"\n" + astral + " 1"};
    // Each character beyond U+FFFF takes two code units in a QString: left(2) is U+1F511 and
    // mid(2, 2) is U+10000.
    QTest::newRow("astral characters written")
        << QByteArray("<r><p displayName=\"\xf0\x9f\x94\x91\" version=\"\xf0\x90\x80\x80\"/></r>")
        << QStringList {"\n" + astral.left(2) + ' ' + astral.mid(2, 2)};
    // References to characters XML forbids, or to halves of a pair, make the file not well-formed.
    for (const char *reference :
        {"&#x1B;", "&#27;", "&#x1;", "&#xD800;", "&#xDFFF;", "&#55357;&#56593;", "&#xFFFE;", "&#xFFFF;",
            "&#x110000;", "&#x11001B;", "&#x100000000;", "&#x1000000000000000001B;"}) {
        // 55357 and 56593 are the two halves of U+1F511; each reference must be a character by
        // itself, so they may not be joined. The last four numbers lie past U+10FFFF, the longest
        // beyond 64 bits, so the value has to be bounded while its digits are read, or it could
        // wrap round to a small number.
        QTest::newRow(qPrintable(QStringLiteral("forbidden reference %1").arg(QLatin1String(reference))))
            << QByteArray("<r><p displayName=\"a") + reference
                + "b\" version=\"1\"/><q displayName=\"B\"/></r>"
            << error;
    }
    QTest::newRow("forbidden character written")
        << QByteArray("<r><p displayName=\"a\x1b\" version=\"1\"/></r>") << error;
    // A UTF-16 file may hold half a pair, which is no character; nor is a byte that is not UTF-8.
    QTest::newRow("lone surrogate in UTF-16")
        << QByteArray("\xff\xfe") + utf16le(QStringLiteral("<r><p displayName=\"a"))
            + QByteArray("\x3d\xd8", 2) + utf16le(QStringLiteral("b\" version=\"1\"/></r>"))
        << error;
    // 0xE9 announces two more bytes in UTF-8, but a quote follows. The same byte is a letter in
    // the row further down that declares a single-byte encoding.
    QTest::newRow("not UTF-8") << QByteArray("<r><p displayName=\"Caf\xe9\" version=\"1\"/></r>") << error;
    QTest::newRow("not UTF-8 after a declaration")
        << QByteArray("<?xml version=\"1.0\"?><r><p displayName=\"Caf\xe9\" version=\"1\"/></r>") << error;
    // The stream reader takes any character in attribute names and the document type's name.
    QTest::newRow("NUL in an attribute name")
        << QByteArray("<r><p displayName=\"A\" version\0=\"1\"/></r>", 40) << error;
    // The bad name is in an element below the product, which gives no line of its own: names are
    // checked throughout the document.
    QTest::newRow("control character in a nested attribute name")
        << QByteArray("<r><p displayName=\"A\"><n a\x01=\"1\"/></p></r>") << error;
    QTest::newRow("attribute name of two colons") << QByteArray("<r><p a:b:c=\"1\"/></r>") << error;
    QTest::newRow("control character in the document type's name")
        << QByteArray("<!DOCTYPE r\x01x><r/>") << error;
    QTest::newRow("control character in an attribute declaration")
        << QByteArray("<!DOCTYPE r [<!ATTLIST r a\x01 CDATA #IMPLIED>]><r/>") << error;
    // The attribute's name is U+1FFF, a dot and U+FEFF. The wider ranges of the fifth edition
    // allow all three, so the file must be read.
    QTest::newRow("names of XML's fifth edition")
        << QByteArray("<r><p \xe1\xbf\xbf.\xef\xbb\xbf=\"1\" displayName=\"A\"/></r>")
        << QStringList {QStringLiteral("\nA ")};
    QTest::newRow("declared single-byte encoding") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><p displayName=\"Caf\xe9\" version=\"1\"/></r>")
                                                   << QStringList {QString::fromUtf8("\nCaf\xc3\xa9 1")};
    QTest::newRow("encoding this system lacks")
        << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such-codec\"?><r><p displayName=\"A\"/></r>")
        << error;
    // The byte-order mark shows UTF-16 while the declaration names a single-byte encoding. The
    // contradiction is refused instead of believing one of the two.
    QTest::newRow("declaration in another encoding than it names") << QByteArray("\xff\xfe")
            + utf16le(QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><p displayName=\"A\"/></r>"))
                                                                   << error;

    // The stream reader compares each attribute with every one before it: quadratic time.
    const auto attributes = [](int count, const QByteArray &last) {
        // The values contain a ">", which XML allows inside quotes, so code that looks for the end
        // of a tag has to skip quoted text.
        QByteArray tag = "<r><p displayName=\"Many\" version=\"1\"";
        for (int i = 0; i < count; ++i)
            tag += " a" + QByteArray::number(i) + "=\"x>y\"";
        return tag + last + "/><q displayName=\"B\" version=\"2\"/></r>";
    };
    QTest::newRow("1,000 attributes") << attributes(1000, "") << QStringList {"\nB 2", "\nMany 1"};
    // The loop writes a0 to a999, so the added a999 repeats the last name: a duplicate has to be
    // found even at the far end of a long tag.
    QTest::newRow("1,000 attributes, the last one twice") << attributes(1000, " a999=\"\"") << error;
    QTest::newRow("64,000 attributes") << attributes(64000, "") << error;
    QTest::newRow("128,000 attributes") << attributes(128000, "") << error;
    const auto tags = [](int count, int perTag) {
        QByteArray many = "<r>";
        for (int i = 0; i < count; ++i) {
            many += "<p displayName=\"P\"";
            for (int k = 0; k < perTag; ++k)
                many += " a" + QByteArray::number(k) + "=''";
            many += "/>";
        }
        return many + "</r>";
    };
    // 301 attributes in each of 3,000 elements make 903,000. A single element with over 1,000 is
    // read further up, so a limit per element would not be enough to refuse this file; the total
    // has to count as well.
    QTest::newRow("3,000 elements of 300 attributes") << tags(3000, 300) << error;
    // ... and every element and attribute with each attribute the document type declares.
    const auto declared = [](int count, int elements) {
        QByteArray doctype = "<!DOCTYPE r [<!ATTLIST p";
        for (int i = 0; i < count; ++i)
            doctype += " a" + QByteArray::number(i) + " CDATA #IMPLIED";
        return doctype + ">]><r>" + QByteArray("<p displayName=\"P\"/>").repeated(elements) + "</r>";
    };
    // Three equal elements give three equal lines: duplicates are kept.
    QTest::newRow("10 declared attributes") << declared(10, 3) << QStringList {"\nP ", "\nP ", "\nP "};
    // 20,000 declarations for each of 100,000 elements would mean 2,000,000,000 steps. The next
    // row has a single element and is refused as well, so a long list of declarations is enough by
    // itself.
    QTest::newRow("20,000 declared attributes, 100,000 elements") << declared(20000, 100000) << error;
    QTest::newRow("200,000 declared attributes") << declared(200000, 1) << error;
    // The document type is not examined: the defaults it declares are not taken.
    QTest::newRow("declared default")
        << QByteArray("<!DOCTYPE r [<!ATTLIST p version CDATA \"9\">]><r><p displayName=\"A\"/></r>")
        << QStringList {QStringLiteral("\nA ")};
    QTest::newRow("binary garbage") << garbage(4096) << error;
    // Product A is complete, but the root element is never closed, and so A is not listed.
    QTest::newRow("truncated document") << QByteArray("<r><p displayName=\"A\" version=\"1\"/>") << error;

    // Names are taken as written, as the DOM reader takes them: prefixes need no declaration.
    QTest::newRow("undeclared element prefix")
        << QByteArray("<r><v:Product displayName=\"A\" version=\"1\"/></r>")
        << QStringList {QStringLiteral("\nA 1")};
    // x:displayName is a different name from displayName, so the name shown is A and not X.
    QTest::newRow("undeclared attribute prefix")
        << QByteArray("<r><p x:displayName=\"X\" displayName=\"A\" version=\"1\"/></r>")
        << QStringList {QStringLiteral("\nA 1")};
    // To a reader that resolves namespaces a:v and b:v are the same attribute given twice, which
    // is an error. Compared as written they differ, and the product is read.
    QTest::newRow("one attribute under two prefixes of one namespace") << QByteArray(
        "<r xmlns:a=\"urn:u\" xmlns:b=\"urn:u\"><p a:v=\"1\" b:v=\"2\" displayName=\"A\" "
        "version=\"1\"/></r>") << QStringList {QStringLiteral("\nA 1")};
    // XML 1.1 (and any 1.x) is read as the DOM reader reads it; the guard still refuses what it refused.
    QTest::newRow("XML 1.1") << QByteArray(
        "<?xml version=\"1.1\"?>\n<r><p displayName=\"A\" version=\"1\"/></r>")
                             << QStringList {QStringLiteral("\nA 1")};
    // Exercises the forms a declaration may take: a byte-order mark before it, a tab as separator,
    // blanks around the equals sign and single quotes. Code that looks for the version by fixed
    // text would miss it here.
    QTest::newRow("XML 1.1, single quotes, blanks and an encoding") << QByteArray(
        "\xef\xbb\xbf<?xml\tversion = '1.1' encoding='UTF-8'?><r><p displayName=\"\xc3\x89\" "
        "version=\"1\"/></r>") << QStringList {QString::fromUtf8("\n\xc3\x89 1")};
    QTest::newRow("XML 1.1 in UTF-16, little-endian") << QByteArray("\xff\xfe")
            + utf16le(QStringLiteral("<?xml version=\"1.1\"?><r><p displayName=\"A\" version=\"1\"/></r>"))
                                                      << QStringList {QStringLiteral("\nA 1")};
    QTest::newRow("XML 1.1 in UTF-16, big-endian") << [] {
        QByteArray bytes
            = utf16le(QStringLiteral("<?xml version='1.1' encoding='UTF-16'?><r><p displayName='B'/></r>"));
        // Swaps the two bytes of each code unit to turn the text big-endian. The mark is put in
        // front afterwards, already in its final order, since the loop would have turned it round
        // as well.
        for (int i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes.data()[i], bytes.data()[i + 1]);
        bytes.prepend("\xfe\xff");
        return bytes;
    }() << QStringList {QStringLiteral("\nB ")};
    QTest::newRow("XML 1.1 declaring an entity") << QByteArray(
        "<?xml version=\"1.1\"?><!DOCTYPE r [<!ENTITY a \"x\">]><r><p displayName=\"&a;\"/></r>")
                                                 << error;
    // The same limit on depth holds for XML 1.1: the version does not open a way around it.
    QTest::newRow("XML 1.1 nested too deep") << "<?xml version=\"1.1\"?>" + nested(300) << error;
    QTest::newRow("XML 1.1 not well-formed")
        << QByteArray("<?xml version=\"1.1\"?><r><p displayName=\"A\"></r>") << error;
    QTest::newRow("XML 2.0") << QByteArray(
        "<?xml version=\"2.0\"?><r><p displayName=\"A\" version=\"1\"/></r>")
                             << error;
}

void TestHostile::productsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VarnelProducts.xml"));
    writeFile(path, content);

    QStringList products;
    const Measurement measurement;
    ProductsList::readFile(path, products);
    measurement.report(qPrintable(QStringLiteral("reading %1 bytes").arg(content.size())));

    // Checked before the comparison, so that text from the secret file is reported as such and not
    // merely as a list that differs.
    for (const QString &line : qAsConst(products))
        QVERIFY2(!line.contains(QLatin1String("SECRET")), "another file's content reached a product line");
    QCOMPARE(products, expected);
}

void TestHostile::productsFileGone_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("removed") << QStringLiteral("removed");
    QTest::newRow("a folder in its place") << QStringLiteral("folder");
    QTest::newRow("no read permission") << QStringLiteral("no permission");
    QTest::newRow("a link to itself") << QStringLiteral("link loop");
    QTest::newRow("read fails halfway") << QStringLiteral("failing device");
}

void TestHostile::productsFileGone()
{
    QFETCH(QString, kind);

    const QByteArray content(
        "<r><p displayName=\"A\" version=\"1\"/><p displayName=\"B\" version=\"2\"/></r>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VarnelProducts.xml"));
    // A line from an earlier file is already in the list, to show that a failing read adds its
    // error item and neither clears nor replaces what is there.
    QStringList products {QStringLiteral("\nEarlier 1")};
    if (kind == QLatin1String("failing device")) {
        // The content has 71 bytes, so the device fails after 35, which is just behind the
        // complete element of product A. A is still not listed: a read error discards the products
        // already seen.
        FailingReadDevice device(content, content.size() / 2);
        ProductsList::read(device, products);
    } else {
        if (kind == QLatin1String("removed")) {
            writeFile(path, content);
            QVERIFY(QFile::remove(path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("VarnelProducts.xml")));
        } else if (kind == QLatin1String("no permission")) {
            writeFile(path, content);
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
            QVERIFY2(!permissionsIgnored(path), PermissionsNotRefused);
        } else {
            QVERIFY(QFile::link(path, path));
        }
        ProductsList::readFile(path, products);
    }
    QCOMPARE(products, QStringList({QStringLiteral("\nEarlier 1"), ProductsList::errorItem()}));
}

void TestHostile::productsFileSpecial_data()
{
    specialFileRows();
}

void TestHostile::productsFileSpecial()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);

    QTemporaryDir dir;
    // Blanks after the root element keep the document well-formed up to the bound.
    const QString path = specialFile(kind, dir.filePath(QStringLiteral("VarnelProducts.xml")),
        "<r><p displayName=\"B\" version=\"2\"/><p displayName=\"A\" version=\"1\"/></r>", ' ');
    // The earlier line checks that new products are added behind it.
    QStringList products {QStringLiteral("\nEarlier 1")};
    const Measurement measurement;
    ProductsList::readFile(path, products);
    measurement.report("reading");
    // The file holds B before A, and the result has A first, so new lines are sorted. "Earlier"
    // stays in front of "A", however, so the sorting covers the lines of this file and leaves the
    // older ones where they were.
    QCOMPARE(products,
        read ? QStringList({QStringLiteral("\nEarlier 1"), QStringLiteral("\nA 1"), QStringLiteral("\nB 2")})
             : QStringList({QStringLiteral("\nEarlier 1"), ProductsList::errorItem()}));
}

// --- Probes ---------------------------------------------------------------------------------------

void TestHostile::operatingSystem_data()
{
    QTest::addColumn<QByteArray>("content"); // "<missing>": no file at all
    QTest::addColumn<QString>("osName");
    QTest::addColumn<QString>("osVersion");

    QTest::newRow("missing") << QByteArray("<missing>") << QStringLiteral("Unknown")
                             << QStringLiteral("Unknown");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("Unknown") << QStringLiteral("Unknown");
    // A name without a version is kept: the two values fall back to Unknown independently of each
    // other.
    QTest::newRow("no VERSION_ID") << QByteArray("NAME=\"Arch Linux\"\nPRETTY_NAME=\"Arch Linux\"\nID=arch\n")
                                   << QStringLiteral("Arch Linux") << QStringLiteral("Unknown");
    QTest::newRow("quotes of both kinds")
        << QByteArray("PRETTY_NAME='Debian GNU/Linux 12 (bookworm)'\nVERSION_ID=\"12\"\n")
        << QStringLiteral("Debian GNU/Linux 12 (bookworm)") << QStringLiteral("12");
    QTest::newRow("escapes") << QByteArray(
        "PRETTY_NAME=\"A \\\"quoted\\\" \\$name \\\\ here\"\nVERSION_ID=1\\ 2\n")
                             << QStringLiteral("A \"quoted\" $name \\ here") << QStringLiteral("1 2");
    QTest::newRow("comments and blank lines")
        << QByteArray("# PRETTY_NAME=\"Commented\"\n\n   \nNAME=Plain\n  # VERSION_ID=9\nVERSION_ID=3.1\n")
        << QStringLiteral("Plain") << QStringLiteral("3.1");
    // A quote has to end on its own line. PRETTY_NAME is dropped as broken and NAME takes its
    // place; VERSION_ID is broken too and has no substitute, so it is Unknown.
    QTest::newRow("unterminated quote") << QByteArray("PRETTY_NAME=\"Broken\nNAME=Fallback\nVERSION_ID=\"7\n")
                                        << QStringLiteral("Fallback") << QStringLiteral("Unknown");
    QTest::newRow("CR LF line ends") << QByteArray("PRETTY_NAME=\"Windows-edited\"\r\nVERSION_ID=5\r\n")
                                     << QStringLiteral("Windows-edited") << QStringLiteral("5");
    QTest::newRow("non-ASCII and invalid UTF-8")
        << QByteArray("PRETTY_NAME=\"Syst\xc3\xa8me \xff\"\nVERSION_ID=\"\xe2\x84\xa2\"\n")
        << QString::fromUtf8("Syst\xc3\xa8me \xef\xbf\xbd") << QString::fromUtf8("\xe2\x84\xa2");
    // The garbage holds no "=", so no line of it can give a name or a version.
    QTest::newRow("binary garbage") << garbage(8192) << QStringLiteral("Unknown")
                                    << QStringLiteral("Unknown");
    // The values look like places for QString::arg and must survive both the probe and the
    // composing of the letter.
    QTest::newRow("place markers") << QByteArray("PRETTY_NAME=\"%1 %2\"\nVERSION_ID=%3\n")
                                   << QStringLiteral("%1 %2") << QStringLiteral("%3");
}

void TestHostile::operatingSystem()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, osName);
    QFETCH(QString, osVersion);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("os-release"));
    if (content != "<missing>")
        writeFile(path, content);
    // Has to exist before the probe is asked, and stays to the end of the function because the
    // letter asks the probe again.
    const OsReleaseFixture fixture({path});
    FixtureProbes probes;

    // Preset to a text that no row expects, so a probe that left one of the two unset would be
    // noticed.
    QString name = QStringLiteral("preset");
    QString version = QStringLiteral("preset");
    probes.GetOperatingSystem(name, version);
    QCOMPARE(name, osName);
    QCOMPARE(version, osVersion);

    // And so in the letter, every character as read.
    ScriptedComponent component;
    LockingCode codes(&component);
    QCOMPARE(codes.Init(), 0);
    ReportSettings settings;
    const QString letter = ComposeFor(settings, codes, probes);
    // The expected text goes through the same LetterText::Normalise as the letter, so rows with
    // unusual characters are compared in the form the letter gives them. The line feeds at both
    // ends make sure that the whole line matches.
    QVERIFY(letter.contains(QStringLiteral("\nOperating system name         ") + LetterText::Normalise(osName)
        + QLatin1Char('\n')));
    QVERIFY(letter.contains(QStringLiteral("\nOperating system version      ")
        + LetterText::Normalise(osVersion) + QLatin1Char('\n')));
}

void TestHostile::operatingSystemSpecial_data()
{
    specialFileRows();
}

void TestHostile::operatingSystemSpecial()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);

    QTemporaryDir dir;
    // The folder is declared before the fixture, so the fixture is cleared first and the folder
    // removed after it. The NUL padding follows the last line feed and therefore adds nothing to
    // the version.
    const OsReleaseFixture fixture({specialFile(
        kind, dir.filePath(QStringLiteral("os-release")), "PRETTY_NAME=\"Plain OS\"\nVERSION_ID=4\n", '\0')});
    FixtureProbes probes;
    QString name;
    QString version;
    const Measurement measurement;
    probes.GetOperatingSystem(name, version);
    measurement.report("operating system probe");
    QCOMPARE(name, read ? QStringLiteral("Plain OS") : QStringLiteral("Unknown"));
    QCOMPARE(version, read ? QStringLiteral("4") : QStringLiteral("Unknown"));
}

void TestHostile::operatingSystemFileNotReadable_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("no read permission") << QStringLiteral("no permission");
    QTest::newRow("a folder in its place") << QStringLiteral("folder");
    QTest::newRow("a link to itself") << QStringLiteral("link loop");
    QTest::newRow("a link to nowhere") << QStringLiteral("dangling link");
}

void TestHostile::operatingSystemFileNotReadable()
{
    QFETCH(QString, kind);

    // The first file cannot be read: the second one, as /usr/lib/os-release after /etc/os-release.
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("etc-os-release"));
    const QString second = dir.filePath(QStringLiteral("lib-os-release"));
    // Its values differ from those in the first file, so the result shows which of the two was
    // used.
    writeFile(second, "PRETTY_NAME=\"Fallback 2\"\nVERSION_ID=2\n");
    if (kind == QLatin1String("no permission")) {
        writeFile(first, "PRETTY_NAME=\"Hidden 1\"\nVERSION_ID=1\n");
        QVERIFY(QFile::setPermissions(first, QFileDevice::Permissions()));
        QVERIFY2(!permissionsIgnored(first), PermissionsNotRefused);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("etc-os-release")));
    } else if (kind == QLatin1String("link loop")) {
        QVERIFY(QFile::link(first, first));
    } else {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), first));
    }

    // The unreadable file comes first. Had the probe stopped there, both values would not be those
    // of the second file.
    const OsReleaseFixture fixture({first, second});
    FixtureProbes probes;
    QString name;
    QString version;
    probes.GetOperatingSystem(name, version);
    QCOMPARE(name, QStringLiteral("Fallback 2"));
    QCOMPARE(version, QStringLiteral("2"));
}

void TestHostile::unresolvableHostName()
{
    // Names a file that does not exist, so the letter does not depend on the system that runs the
    // test.
    const OsReleaseFixture fixture({m_dir.filePath(QStringLiteral("no-such-os-release"))});
    FixtureProbes probes;
    probes.lookup = platform::LookupStatus::LookupFailed;

    QString ipv4;
    QString ipv6;
    // The call returns true although the lookup failed: the failure is told by the text "Error" in
    // both addresses, and the letter is composed with it.
    QVERIFY(probes.GetIpAddresses(ipv4, ipv6, QStringLiteral("XXXXXXXXXXXX")));
    QCOMPARE(ipv4, QStringLiteral("Error"));
    QCOMPARE(ipv6, QStringLiteral("Error"));

    ScriptedComponent component;
    LockingCode codes(&component);
    QCOMPARE(codes.Init(), 0);
    const QString letter = ComposeFor(ReportSettings(), codes, probes);
    // Both lines and the blank line after them are matched as one piece, so the failure may not
    // add or drop a line in this part of the letter.
    QVERIFY(letter.contains(QStringLiteral("\nIPv4 address       Error\nIPv6 address       Error\n\n")));
}

// --- Saving on a disk that stops taking bytes ------------------------------------------------------

void TestHostile::saveOnFullDisk_data()
{
    QTest::addColumn<int>("limit"); // bytes the disk takes

    QTest::newRow("nothing fits") << 0;
    QTest::newRow("fails halfway") << 1000;
    // The size is known only once the letter has been composed, so -1 is a marker that the test
    // replaces: for a letter of 2,500 bytes the limit becomes 2,499.
    QTest::newRow("last byte missing") << -1; // the letter's size less one
}

void TestHostile::saveOnFullDisk()
{
    QFETCH(int, limit);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    // Written while no limit is in force. It has to differ from the new letter, or the check that
    // it survived would prove nothing.
    const QByteArray earlier("the earlier letter\r\nstays as it was\r\n");
    writeFile(path, earlier);

    Dialog d(dir.filePath(QStringLiteral("KyrTessra.tcf")));
    // The letter as a user completed it, longer than the halfway limit.
    d.text()->setPlainText(
        d.text()->toPlainText() + QStringLiteral("\nNotes: ") + QString(2000, QLatin1Char('x')));
    // Read back from the editor instead of kept from the string above, as this is the form in
    // which the save and the later comparison find it.
    const QString letter = d.text()->toPlainText();
    // Encoded as the program is expected to write it. The array gives the size for the smallest
    // shortfall and, at the end, the bytes that the file must hold.
    const QByteArray bytes = LetterSaver::Encode(letter, QTextCodec::codecForLocale());
    // Makes sure that the limit of 1000 really falls inside the letter; with a shorter letter that
    // row would save without an error.
    QVERIFY(bytes.size() > 2000);
    if (limit < 0)
        limit = bytes.size() - 1;

    // Answers the question for a file name that Save would put to the user. It is given again
    // before the second save.
    FileDialog::setNextFileName(path);
    {
        // Kept to the single click, because the limit holds for all files of the process, a test
        // log among them. The end of the block lifts it, also when QSKIP leaves early.
        const FileSizeLimit disk {rlim_t(limit)};
        if (!disk.active())
            QSKIP("The file size limit cannot be set here");
        d.pressSave();
    }

    // Never reported as a success, the reason named, the earlier file and the text as they were.
    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
    QCOMPARE(shown.at(0).caption, QStringLiteral("KYR Tessra"));
    QVERIFY(shown.at(0).hasParent);
    // The reason is EFBIG, as the signal is ignored while the limit is in force. The text comes
    // from the system, so the expected one is built from the same error number.
    QCOMPARE(shown.at(0).text,
        QStringLiteral("The letter could not be saved to %1.\n%2")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EFBIG))));
    // A save that emptied the file before writing would fail here, in the row where nothing fits
    // as well as in the others.
    QCOMPARE(readAll(path), earlier);
    // Hidden files are listed too, so a partly written temporary file left behind under a dotted
    // name would be found.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("letter.txt")));
    QCOMPARE(d.text()->toPlainText(), letter);

    // With room again the same dialog saves.
    MessageBox::clearRecorded();
    // The limit ended with the block above. The failed attempt must leave the dialog able to save
    // again, and this time no box may appear.
    FileDialog::setNextFileName(path);
    d.pressSave();
    QVERIFY(MessageBox::recorded().isEmpty());
    QCOMPARE(readAll(path), bytes);
}

// The tests create widgets, so the main function made here must set up an application object
// before the first slot runs. The include after it brings in the code that moc makes for a class
// with Q_OBJECT defined in a source file.
QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
