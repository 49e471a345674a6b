// The companion's command line run in the process: its letter against the dialog's for the same
// stand-in services, the file it writes, its JSON object, its refusals and its usage errors. Every
// case checks the exit code, standard output and standard error.
#include "core/productslist.h"
#include "core/reportfacts.h"
#include "core/reportjson.h"
#include "dialog/filedialog.h"
#include "dialog/kyrtessra.h"
#include "dialog/messagebox.h"
#include "kyrtessraconfig.h"
#include "report/descriptordevice.h"
#include "report/reportcommand.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>
#include <algorithm>
#include <functional>

namespace {

using Machine = TestMachine;

// What one call of the command leaves behind. The command runs inside the test process, so the
// exit code is RunReportCommand's plain return value, and -1 arrives as -1 and not as the byte a
// shell would see.
struct Run
{
    int exitCode = 0;
    QByteArray out;
    QByteArray err;
};

Run runCommand(Machine &machine, const QStringList &options)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Run run;
    run.exitCode = RunReportCommand(
        QStringList {QStringLiteral("kyrtessra-report")} + options, out, err, machine.services());
    run.out = out.data();
    run.err = err.data();
    return run;
}

// A device that takes nothing, as a closed pipe or a full disk behind standard output would.
class RefusingDevice : public QIODevice
{
public:
    // Opened at once, because QIODevice::write turns a closed device away before writeData is
    // reached. The error text is set after open(), which clears it; the other way round
    // standardOutputError would not find "No space left on device" in the message.
    RefusingDevice()
    {
        open(QIODevice::WriteOnly);
        setErrorString(QStringLiteral("No space left on device"));
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// A console window as the companion meets it on Windows: it takes text, never bytes. Bytes written
// to it are kept apart, so a test sees which way the program chose.
class ConsoleStandIn : public DescriptorDevice
{
public:
    // The descriptor -1 stands for no real one. Both ways out, writeText and writeData, are
    // overridden here, so the output ends up in the members below. With refuses set, writeText
    // fails as a console with an invalid handle would.
    explicit ConsoleStandIn(bool refuses = false)
        : DescriptorDevice(-1, true)
        , m_refuses(refuses)
    { }
    bool isConsole() const override { return true; }
    bool writeText(const QString &text) override
    {
        // The error text is set before the failure is returned, since the command puts the
        // device's error string into its message; consoleRefusesText compares that message whole.
        // Nothing is added to text in this case.
        if (m_refuses) {
            setErrorString(QStringLiteral("The handle is invalid."));
            return false;
        }
        // The parameter hides the member of the same name, so this-> is needed to reach the
        // member.
        this->text += text;
        return true;
    }

    // What came through writeText and what came through plain writes. Text for a console must
    // leave bytes empty, and consoleTakesText and consoleRefusesText both check that.
    QString text;
    QByteArray bytes;

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        bytes.append(data, int(size));
        return size;
    }

private:
    bool m_refuses;
};

// The locale's code page set to one that lacks characters of the test's letter; put back when it goes.
class CodecForLocale
{
public:
    // The present codec is saved in the initialiser list, before the body replaces it. The codec
    // for the locale is one setting for the whole process, so without the destructor the tests
    // that run later would write in this code page too.
    explicit CodecForLocale(const char *name)
        : m_saved(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(name));
    }
    ~CodecForLocale() { QTextCodec::setCodecForLocale(m_saved); }
    // A copy would put the saved codec back when it went out of scope, while the first object
    // still counted on its own.
    CodecForLocale(const CodecForLocale &) = delete;
    CodecForLocale &operator=(const CodecForLocale &) = delete;

private:
    // Borrowed: QTextCodec objects belong to Qt, so the destructor hands the pointer back and does
    // not delete it.
    QTextCodec *m_saved;
};

// Takes everything and keeps none of it: the bytes and the line feeds it was given, and the largest
// single write.
class CountingDevice : public QIODevice
{
public:
    CountingDevice() { open(QIODevice::WriteOnly); }
    // Running totals over the calls of writeData. manyProducts reads the line feeds, jsonInPieces
    // the largest write, and jsonWriteFails takes the byte total as the exact length of the
    // output.
    qint64 bytes = 0;
    qint64 lineFeeds = 0;
    qint64 largestWrite = 0;
    QByteArray kept; // when keep is set
    // Off unless a test asks for it, because keeping the output takes memory of its own:
    // manyProducts measures this process's memory and leaves it off. It has to be set before the
    // first write, or kept lacks the beginning.
    bool keep = false;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        bytes += size;
        lineFeeds += std::count(data, data + size, '\n');
        largestWrite = qMax(largestWrite, size);
        if (keep)
            kept.append(data, int(size));
        return size;
    }
};

// Takes limit bytes, then fails.
class FailingDevice : public QIODevice
{
public:
    // With a limit of 10, a first write of 25 bytes takes 10 and returns 10, and the next one
    // returns -1. The writer under test thus meets a short write as well as an outright failure,
    // and must report both.
    explicit FailingDevice(qint64 limit)
        : m_left(limit)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        if (m_left <= 0)
            return -1;
        const qint64 taken = qMin(size, m_left);
        m_left -= taken;
        return taken;
    }

private:
    qint64 m_left;
};

// Probes whose products come from a file's content, read as the system's probes read the file.
class ReadingProbes : public FakeProbes
{
public:
    QByteArray productsFile;
    // The content is read when the command asks for the products and not beforehand, so in
    // manyProducts the reading counts towards the measured memory. The QByteArray passed here is
    // the content itself, where longLetterAsDialogSaves passes a path.
    void GetInstalledProducts(InstalledProducts &list) override
    {
        list = ProductsList::readProducts(productsFile);
    }
};

// The resident memory of this process in KiB, now or at its peak (Linux); -1 elsewhere.
qint64 memoryKiB(const char *field)
{
    // Files under /proc report a size of 0, so the text is taken in one readAll and split, without
    // asking for size or end. From a line "VmHWM:     5120 kB" the field name is cut off, the
    // blanks are trimmed, and the first word gives 5120. The field must be passed with its colon.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A file that cannot be opened gives a marker text, so it differs from an empty file and shows up
// in a failed comparison. Two missing files would compare equal; sameFileAsDialogSave therefore
// first looks for "Alpha" in the dialog's file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// The dialog's letter for this machine, as its text box holds it.
QString dialogLetter(Machine &machine)
{
    // The constructor takes show by reference and reports through it whether the dialog is to
    // appear. If not, the result is a null string, which sameLetterAsDialog rules out before it
    // compares. The text is returned by value, since the dialog goes at the end of this function.
    bool show = false;
    KyrTessra dialog(show, machine.services());
    return show ? dialog.LetterText() : QString();
}

// Expected on standard output after --help and on standard error after a usage error, so both
// tests share it.
const QByteArray usageLine = "Usage: kyrtessra-report [options]\n";

} // namespace

using Script = std::function<void(ScriptedComponent &, FakeProbes &)>;
// QtTest keeps the columns of a data table as QVariant values, so addColumn and QFETCH need these
// types known to the meta-type system. The macro has to stand at global scope, hence after the
// unnamed namespace.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(QVector<InstalledProduct>)
Q_DECLARE_METATYPE(QJsonDocument::JsonFormat)

class ReportTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the private slots through the meta-object: this one runs first, and a slot
    // ending in _data fills the table for its namesake, which then runs once per row with new
    // local objects. Renaming a test without its _data slot takes its rows away.
    void initTestCase();

    void sameLetterAsDialog_data();
    void sameLetterAsDialog();
    void sameFileAsDialogSave_data();
    void sameFileAsDialogSave();
    void longLetterAsDialogSaves();
    void outputFile_data();
    void outputFile();
    void outputFileError();
    void outputFileCodePageLoss();
    void standardOutputError_data();
    void standardOutputError();
    void consoleTakesText_data();
    void consoleTakesText();
    void consoleRefusesText();
    void json_data();
    void json();
    void jsonAsQtWritesIt_data();
    void jsonAsQtWritesIt();
    void jsonInPieces();
    void jsonWriteFails();
    void manyProducts_data();
    void manyProducts();
    void refusals_data();
    void refusals();
    void probesCannotLook_data();
    void probesCannotLook();
    void helpAndVersion_data();
    void helpAndVersion();
    void usageErrors_data();
    void usageErrors();
    void outputToStandardOutput_data();
    void outputToStandardOutput();
};

void ReportTest::initTestCase()
{
    // Recording stays on for the whole run; refusals relies on it when it checks that no message
    // box was recorded.
    MessageBox::setRecording(true);
}

void ReportTest::sameLetterAsDialog_data()
{
    // The second column says whether the companion has to add the closing line feed itself. A
    // letter ending in "x" must be printed as "x\n", while one that already ends in "\n" must come
    // out unchanged.
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<bool>("lineFeedAdded");
    // The full letter and the configuration error end without a line feed; the short letters bring
    // their own.
    QTest::newRow("no settings file") << QByteArray() << true;
    QTest::newRow("full letter") << QByteArray("FULLMODE=1\n") << true;
    QTest::newRow("short letter, one code")
        << QByteArray("FULLMODE=0\nMAC_ADDRESS=1\nLONG_LOCKINGCODES=1\n") << false;
    QTest::newRow("short letter, table")
        << QByteArray("FULLMODE=0\nDISK_ID=1\nMAC_ADDRESS=1\nLONG_LOCKINGCODES=1\nSHORT_LOCKINGCODES=1\n")
        << false;
    QTest::newRow("short letter, table ending in blank lines") << QByteArray(
        "FULLMODE=0\nDISK_ID=1\nMAC_ADDRESS=1\nIDKEY=1\nLONG_LOCKINGCODES=1\nSHORT_LOCKINGCODES=1\n")
                                                               << false;
    QTest::newRow("configuration error")
        << QByteArray("FULLMODE=0\nDISK_ID=0\nMAC_ADDRESS=0\nIDKEY=0\n") << true;
}

void ReportTest::sameLetterAsDialog()
{
    QFETCH(QByteArray, settingsFile);
    QFETCH(bool, lineFeedAdded);
    Machine machine;
    machine.settingsFile = settingsFile;
    // The dialog and the command are built from the same machine one after the other, so any
    // difference in the text comes from the program and not from the facts.
    const QString letter = dialogLetter(machine);
    QVERIFY(!letter.isEmpty());
    // Checks the row's own claim against the dialog first. Otherwise a letter whose ending had
    // changed would look like a fault in the command.
    QCOMPARE(letter.endsWith(QLatin1Char('\n')), !lineFeedAdded);

    const Run run = runCommand(machine, {});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // Line feeds only; a line feed at the end as a terminal wants it, never a second one.
    QCOMPARE(QString::fromUtf8(run.out), lineFeedAdded ? letter + QLatin1Char('\n') : letter);
    QVERIFY(!run.out.contains('\r'));
}

void ReportTest::sameFileAsDialogSave_data()
{
    QTest::addColumn<QString>("character");
    const QList<QPair<const char *, char16_t>> characters {{"NUL", 0x00}, {"tab", 0x09}, {"line feed", 0x0A},
        {"vertical tab", 0x0B}, {"form feed", 0x0C}, {"carriage return", 0x0D}, {"escape", 0x1B},
        {"unit separator", 0x1F}, {"DEL", 0x7F}, {"C1 0x80", 0x80}, {"next line U+0085", 0x85},
        {"C1 0x9F", 0x9F}, {"no-break space", 0xA0}, {"line separator", 0x2028},
        {"paragraph separator", 0x2029}, {"U+FDD0", 0xFDD0}, {"U+FDD1", 0xFDD1},
        {"lone high surrogate", 0xD800}, {"lone low surrogate", 0xDC00}};
    // Going through QChar makes a string of exactly one character, for NUL as well, where a C
    // string would end at once and give an empty text. It also lets the lone surrogates in, which
    // no valid UTF-8 literal could carry.
    for (const auto &character : characters)
        QTest::newRow(character.first) << QString(QChar(character.second));
    QTest::newRow("CR LF") << QStringLiteral("\r\n");
    // Four UTF-8 bytes for U+1F511, which a QString holds as the two units D83D and DD11. Next to
    // the two lone surrogates above, this row covers a surrogate that has its partner.
    QTest::newRow("surrogate pair (kept)") << QString::fromUtf8("\xf0\x9f\x94\x91");
}

void ReportTest::sameFileAsDialogSave()
{
    QFETCH(QString, character);
    Machine machine;
    // In a product's name and version, in the middle and at the end, and in the operating system.
    machine.probes.products.items
        = {{QStringLiteral("Alpha") + character + QStringLiteral("Viewer") + character,
            QStringLiteral("4.1") + character}};
    machine.probes.osName = QStringLiteral("Linux") + character + QStringLiteral("Debian");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    bool show = false;
    KyrTessra dialog(show, machine.services());
    QVERIFY(show);
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    // The answer for the file dialog must be in place before OnSaveText asks for it. That none is
    // pending afterwards shows that the save really took this name.
    FileDialog::setNextFileName(saved);
    dialog.OnSaveText();
    QCOMPARE(FileDialog::pendingAnswers(), 0);

    const QString written = folder.filePath(QStringLiteral("written.txt"));
    const Run run = runCommand(machine, {QStringLiteral("--output"), written});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());

    const QByteArray savedBytes = fileBytes(saved);
    QVERIFY(savedBytes.contains("Alpha"));
    // Compared as raw bytes, so encoding, line ends and the replacement of odd characters must all
    // agree between the dialog's save and --output.
    QCOMPARE(fileBytes(written), savedBytes);
    // One line for the product, and no control character but the line ends.
    const QByteArray productLine = savedBytes.mid(savedBytes.indexOf("\r\nAlpha") + 2).split('\r').first();
    // The product's line was cut out from after the CR LF before "Alpha" up to the next CR. Had a
    // line break in the name or version survived, the piece would end early and lack "Viewer" or
    // "4.1".
    QVERIFY2(productLine.contains("Viewer") && productLine.contains("4.1"), productLine.constData());
    // The cast to uchar matters where char is signed: the bytes of a multi-byte character, 0x80
    // and above, would otherwise be negative and be taken for control characters.
    for (const char c : savedBytes)
        QVERIFY2(
            uchar(c) >= 0x20 ? c != 0x7F : (c == '\r' || c == '\n'), qPrintable(QString::number(uchar(c))));
}

// A products file of 30,000 products: the dialog shows the letter's first lines at once and the rest
// in steps. Saved before the rest is in, and once it is, its letter is the companion's.
void ReportTest::longLetterAsDialogSaves()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString products = folder.filePath(QStringLiteral("VarnelProducts.xml"));
    {
        QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VarnelProducts>\r\n";
        // The running number makes each name different, so no two entries are alike. For i = 29999
        // the version is "11.0 SP2", as 29999 % 12 is 11 and 29999 % 3 is 2. The e with an acute
        // accent is given as its two UTF-8 bytes, matching the declared encoding.
        for (int i = 30000; i > 0; --i)
            content += "  <Product displayName=\"Caf\xc3\xa9 Studio " + QByteArray::number(i)
                + "\" version=\"" + QByteArray::number(i % 12) + ".0 SP" + QByteArray::number(i % 3)
                + "\" language=\"de-DE\"/>\r\n";
        content += "</VarnelProducts>\r\n";
        // The file lives in a block of its own: its destructor flushes and closes it at the
        // closing brace, so readProducts below finds the whole content.
        QFile file(products);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    Machine machine;
    machine.probes.products = ProductsList::readProducts(products);
    QCOMPARE(machine.probes.products.items.size(), 30000);

    bool show = false;
    KyrTessra dialog(show, machine.services());
    QVERIFY(show);
    // No event loop has run since the constructor, so the later steps have not had their turn.
    // This makes sure that the save below really starts from an unfinished letter; with a list
    // short enough to be shown at once the test would prove nothing.
    QVERIFY(!dialog.LetterComplete());
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    FileDialog::setNextFileName(saved);
    dialog.OnSaveText();
    QCOMPARE(FileDialog::pendingAnswers(), 0);
    // Saving must not leave the rest of the letter behind: after it the letter is complete,
    // although the test still has not handed control to the event loop itself.
    QVERIFY(dialog.LetterComplete());

    const QString written = folder.filePath(QStringLiteral("written.txt"));
    const Run save = runCommand(machine, {QStringLiteral("--output"), written});
    QCOMPARE(save.exitCode, 0);
    QCOMPARE(save.err, QByteArray());
    const QByteArray savedBytes = fileBytes(saved);
    // The CR LF in the pattern means that a product is counted only at the start of a line, so
    // 30000 hits stand for 30000 product lines. Two equal but shortened files would pass the
    // comparison below and are caught here.
    QVERIFY(savedBytes.count("\r\nCaf\xc3\xa9 Studio ") == 30000);
    QVERIFY(fileBytes(written) == savedBytes);

    const QString letter = dialog.m_text->toPlainText();
    // The text box was filled in pieces, so its content is held against the letter composed for
    // the same settings, locking code and probes. A piece lost, doubled or joined wrongly would
    // show here.
    QCOMPARE(letter, ComposeFor(dialog.settings(), dialog.lockingCode(), machine.probes));
    const Run print = runCommand(machine, {});
    QCOMPARE(print.exitCode, 0);
    QVERIFY(QString::fromUtf8(print.out) == letter + QLatin1Char('\n'));
}

void ReportTest::outputFile_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("relative");
    QTest::newRow("with extension") << "letter.txt" << false;
    QTest::newRow("no extension, none added") << "letter" << false;
    // Resolved against the working folder, which the test sets to its temporary folder, where
    // "sub" is created first.
    QTest::newRow("relative to the working folder") << "sub/letter.asc" << true;
}

void ReportTest::outputFile()
{
    QFETCH(QString, given);
    QFETCH(bool, relative);
    Machine machine;
    const QString letter = dialogLetter(machine);
    QTemporaryDir target;
    QVERIFY(target.isValid());
    QVERIFY(QDir(target.path()).mkpath(QStringLiteral("sub")));
    const QString path = relative ? given : target.filePath(given);
    // The working folder belongs to the whole process. It is put back right after the run and
    // before the results are checked, because a failed check leaves the function, and the later
    // tests would then stand in a temporary folder that is gone.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(target.path()));
    // Written over an earlier file of that name.
    {
        // The inner block closes this file before the command opens the same path. Its content
        // must be gone afterwards, which the comparison of the whole file shows.
        QFile earlier(target.filePath(given));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    const Run run = runCommand(machine, {QStringLiteral("--output"), path});
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray());
    // The dialog's save rules: CR LF after every line, the last one too; the tests' locale is UTF-8.
    QByteArray expected = letter.toUtf8() + "\n";
    // This machine has no settings file, so its letter lacks the last line feed and one is added
    // first. "a\nb" becomes "a\nb\n" and then "a\r\nb\r\n".
    expected.replace("\n", "\r\n");
    QCOMPARE(fileBytes(target.filePath(given)), expected);
    // Shows that no extension was added and no temporary file was left beside the letter. For
    // "sub/letter.asc" the file lies one level down, so the list of the top folder must be empty.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files),
        given.contains(QLatin1Char('/')) ? QStringList() : QStringList {given});
}

void ReportTest::outputFileError()
{
    Machine machine;
    QTemporaryDir target;
    QVERIFY(target.isValid());
    // The folder "missing" is never created, so opening the file fails whatever rights the user
    // running the tests has.
    const QString path = target.filePath(QStringLiteral("missing/letter.txt"));
    const Run run = runCommand(machine, {QStringLiteral("-o"), path});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    const QByteArray start = "kyrtessra-report: the letter could not be saved to " + path.toUtf8() + ": ";
    // The reason comes from the system and differs between platforms, so only its presence is
    // checked: more than one byte must follow the fixed start, since one of them is the line feed.
    QVERIFY2(run.err.startsWith(start) && run.err.size() > start.size() + 1, run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.endsWith('\n'));
    QVERIFY(!QFile::exists(path));
}

// As in the dialog, the file is written and the characters its code page lost are counted aloud.
void ReportTest::outputFileCodePageLoss()
{
    Latin1Locale locale;
    if (!locale.problem().isEmpty())
        QSKIP(qPrintable(locale.problem()));
    Machine machine;
    // Latin-1 has the e with a grave accent and the o with an acute one, but neither the Polish L
    // with stroke nor the z with an acute accent. These two are the 2 characters the message must
    // count.
    machine.probes.osName = QStringLiteral("Syst\u00e8me \u0141\u00f3d\u017a");
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString path = target.filePath(QStringLiteral("letter.txt"));
    const Run run = runCommand(machine, {QStringLiteral("--output"), path});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    // The message itself goes out in the code page as well, so the path is expected in Latin-1.
    // The exit code stays 0: a replaced character is reported but does not make the save fail.
    QCOMPARE(run.err,
        "kyrtessra-report: The letter was saved to " + path.toLatin1()
            + ". 2 characters could not be written in the code page ISO-8859-1 and were replaced.\n");
    const QByteArray saved = fileBytes(path);
    // The literal is split after \xf3 because the following "d" is a hexadecimal digit and would
    // be read as part of the escape. The two lost characters appear as question marks, the two
    // others as their single Latin-1 bytes.
    QVERIFY2(saved.contains("Syst\xe8me ?\xf3"
                            "d?\r\n"),
        saved.constData());
}

void ReportTest::standardOutputError_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("letter") << QStringList();
    QTest::newRow("json") << QStringList {QStringLiteral("--json")};
    QTest::newRow("letter, --output -") << QStringList {QStringLiteral("--output"), QStringLiteral("-")};
    QTest::newRow("json, --output -")
        << QStringList {QStringLiteral("--json"), QStringLiteral("--output"), QStringLiteral("-")};
}

void ReportTest::standardOutputError()
{
    QFETCH(QStringList, options);
    Machine machine;
    RefusingDevice out;
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    // Called directly, since runCommand sets up buffers for both streams and a buffer does not
    // refuse a write. Standard error remains a working buffer, so the complaint about standard
    // output can be read.
    const int exitCode = RunReportCommand(
        QStringList {QStringLiteral("kyrtessra-report")} + options, out, err, machine.services());
    QCOMPARE(exitCode, 1);
    QCOMPARE(err.data(),
        QByteArray("kyrtessra-report: cannot write to standard output: No space left on device\n"));
}

void ReportTest::consoleTakesText_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("onStandardError");
    QTest::newRow("letter") << QStringList() << 0 << false;
    QTest::newRow("json") << QStringList {QStringLiteral("--json")} << 0 << false;
    QTest::newRow("version") << QStringList {QStringLiteral("--version")} << 0 << false;
    QTest::newRow("letter, --output -")
        << QStringList {QStringLiteral("--output"), QStringLiteral("-")} << 0 << false;
    QTest::newRow("usage error") << QStringList {QStringLiteral("--bogus")} << 2 << true;
}

// On a console window every character arrives as it is, whatever the locale's code page holds:
// what the program prints there is what it writes in UTF-8 to a file, decoded.
void ReportTest::consoleTakesText()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(bool, onStandardError);
    Machine machine;
    // Characters outside the locale's code page below: Latin-1 has no Omega and no euro sign.
    machine.probes.products.items.append(
        {QStringLiteral("Pr\u00fcfstand \u03a9 \u20ac"), QStringLiteral("1.0")});
    // The reference run has to come before the codec is changed below, as its bytes are decoded as
    // UTF-8 for the comparison.
    const Run inUtf8 = runCommand(machine, options);
    QCOMPARE(inUtf8.exitCode, exitCode);

    CodecForLocale latin1("ISO-8859-1");
    ConsoleStandIn out;
    ConsoleStandIn err;
    QCOMPARE(RunReportCommand(
                 QStringList {QStringLiteral("kyrtessra-report")} + options, out, err, machine.services()),
        exitCode);
    QCOMPARE(out.bytes, QByteArray());
    QCOMPARE(err.bytes, QByteArray());
    QCOMPARE(out.text, QString::fromUtf8(inUtf8.out));
    QCOMPARE(err.text, QString::fromUtf8(inUtf8.err));
    // Without this, a command that printed nothing in either run would pass, since two empty texts
    // are equal.
    QVERIFY(!(onStandardError ? err.text : out.text).isEmpty());
    if (options.isEmpty() || options.contains(QStringLiteral("--json")))
        QVERIFY(out.text.contains(QStringLiteral("Pr\u00fcfstand \u03a9 \u20ac")));
}

void ReportTest::consoleRefusesText()
{
    Machine machine;
    ConsoleStandIn out(true);
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    const int exitCode
        = RunReportCommand(QStringList {QStringLiteral("kyrtessra-report")}, out, err, machine.services());
    QCOMPARE(exitCode, 1);
    // Text refused by the console must not be tried again as bytes, which could show up garbled in
    // the code page.
    QCOMPARE(out.bytes, QByteArray());
    QCOMPARE(err.data(),
        QByteArray("kyrtessra-report: cannot write to standard output: The handle is invalid.\n"));
}

void ReportTest::json_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<QByteArray>("expected");

    // The stand-ins' facts as data, written out by hand.
    const QByteArray standard = R"({
        "formatVersion": 1,
        "hostName": "WS-0417",
        "macAddress": "XXXXXXXXXXXX",
        "ipv4": "192.0.2.10",
        "ipv6": "2001:db8::10",
        "identification": {
            "hardwareKey": {"selector": "80", "longCode": "No hardware key", "shortCode": "No hardware key",
                            "found": false},
            "diskId": {"selector": "4", "longCode": "DISKLONGCODE0001", "shortCode": "ABCDE", "found": true},
            "macAddress": {"selector": "10", "longCode": "MACLONGCODE00001", "shortCode": "1234567",
                           "found": true}
        },
        "operatingSystem": {"name": "Windows 7 Professional", "version": "6.11", "architecture": "64-bit"},
        "application": {"name": "KYR Tessra", "version": "1.4.2.0"},
        "products": [{"name": "Alpha Viewer", "version": "4.1"}, {"name": "Beta Analyzer", "version": "2.0"}],
        "productsError": null
    })";
    QTest::newRow("stand-in machine") << Script() << QByteArray() << standard;

    QByteArray key = standard;
    key.replace(
        R"("hardwareKey": {"selector": "80", "longCode": "No hardware key", "shortCode": "No hardware key",
                            "found": false})",
        R"("hardwareKey": {"selector": "80", "longCode": "KEYLONGCODE00001", "shortCode": "BEEF", "found": true})");
    QTest::newRow("one hardware key") << Script([](ScriptedComponent &c, FakeProbes &) {
        c.queryAll.value |= MID_SELECTOR_HARDWARE_KEY;
        c.keyStatuses = {0};
    }) << QByteArray() << key;

    QByteArray noDisk = standard;
    noDisk.replace(
        R"("diskId": {"selector": "4", "longCode": "DISKLONGCODE0001", "shortCode": "ABCDE", "found": true})",
        R"("diskId": {"selector": "", "longCode": "", "shortCode": "", "found": false})");
    QTest::newRow("no disk ID") << Script([](ScriptedComponent &c, FakeProbes &) {
        c.queryAnswers[MID_SELECTOR_DISK_ID] << ScriptedComponent::Answer {0, 0, {}}
                                             << ScriptedComponent::Answer {0, 0, {}};
    }) << QByteArray() << noDisk;

    QByteArray noAddresses = standard;
    noAddresses.replace(R"("ipv4": "192.0.2.10")", R"("ipv4": null)");
    noAddresses.replace(R"("ipv6": "2001:db8::10")", R"("ipv6": null)");
    QTest::newRow("addresses unknown")
        << Script([](ScriptedComponent &, FakeProbes &p) { p.addressesOk = false; }) << QByteArray()
        << noAddresses;

    QByteArray productsError = standard;
    productsError.replace(
        R"([{"name": "Alpha Viewer", "version": "4.1"}, {"name": "Beta Analyzer", "version": "2.0"}])", "[]");
    productsError.replace(
        R"("productsError": null)", R"("productsError": "! Error reading VarnelProducts.xml")");
    QTest::newRow("products file unreadable") << Script([](ScriptedComponent &, FakeProbes &p) {
        p.products = InstalledProducts();
        p.products.error = true;
    }) << QByteArray() << productsError;

    // A version is the version attribute, whole, however many blanks the name and version hold;
    // the products come in the letter's order.
    QByteArray wholeVersions = standard;
    wholeVersions.replace(
        R"([{"name": "Alpha Viewer", "version": "4.1"}, {"name": "Beta Analyzer", "version": "2.0"}])",
        R"([{"name": "Beta Analyzer 2.0", "version": "2.0 SP1"}, {"name": "Zeta", "version": ""}])");
    QTest::newRow("versions with blanks") << Script([](ScriptedComponent &, FakeProbes &p) {
        p.products.items = {{QStringLiteral("Zeta"), QString()},
            {QStringLiteral("Beta Analyzer 2.0"), QStringLiteral("2.0 SP1")}};
    }) << QByteArray() << wholeVersions;

    // The same normalised texts as the letter: controls, separators and the no-break space become
    // blanks, a lone surrogate U+FFFD.
    QByteArray normalised = standard;
    normalised.replace(R"("hostName": "WS-0417")", R"("hostName": "WS- [2J0417 ")");
    normalised.replace(R"("name": "Windows 7 Professional")", R"("name": "Windows 7 \ufffd ")");
    normalised.replace(
        R"({"name": "Alpha Viewer", "version": "4.1"})", R"({"name": "Alpha Viewer  ", "version": "4.1  "})");
    QTest::newRow("normalised texts") << Script([](ScriptedComponent &c, FakeProbes &p) {
        c.queryAll.text = "WS-\x1b[2J0417\r";
        p.osName = QStringLiteral("Windows 7 ") + QChar(0xD800) + QChar(0x85);
        p.products.items[0] = {QStringLiteral("Alpha\u2028Viewer\n\t"), QStringLiteral("4.1\u00a0\u2029")};
    }) << QByteArray() << normalised;

    // The JSON holds every fact, also where the settings ask for the short letter.
    QTest::newRow("short letter settings")
        << Script() << QByteArray("FULLMODE=0\nMAC_ADDRESS=1\n") << standard;
}

void ReportTest::json()
{
    QFETCH(Script, script);
    QFETCH(QByteArray, settingsFile);
    QFETCH(QByteArray, expected);
    Machine machine;
    machine.settingsFile = settingsFile;
    if (script)
        script(machine.component, machine.probes);

    const Run run = runCommand(machine, {QStringLiteral("--json")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(document.isObject());
    QVERIFY(run.out.endsWith("}\n"));
    const QJsonDocument wanted = QJsonDocument::fromJson(expected, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    // QJsonObject returns its keys sorted, so the order in which the expected object was written
    // by hand does not matter. Comparing the top-level names first gives a short message when a
    // key is missing or new.
    QCOMPARE(document.object().keys(), wanted.object().keys());
    // Both sides are written anew by the same function, so a difference here lies in the content.
    // One that shows only in the comparison of the raw bytes below lies in layout, key order or
    // escaping.
    QCOMPARE(QString::fromUtf8(document.toJson()), QString::fromUtf8(wanted.toJson()));
    // Byte for byte as QJsonDocument writes it.
    QCOMPARE(run.out, wanted.toJson(QJsonDocument::Indented));
}

// The JSON is written a piece at a time, and reads byte for byte as QJsonDocument writes the whole
// object, in either form.
void ReportTest::jsonAsQtWritesIt_data()
{
    QTest::addColumn<QVector<InstalledProduct>>("products");
    QTest::addColumn<bool>("productsError");
    QTest::addColumn<QJsonDocument::JsonFormat>("format");

    // Holds what a writer working in pieces could stumble over: quotation marks and backslashes to
    // escape, a control character, a lone surrogate, characters outside ASCII, and the very text
    // that opens the products array, which must not be mistaken for the array itself.
    const QString odd = QStringLiteral("\"products\": [\n\\ / </r> \x01\t") + QChar(0x2028)
        + QString::fromUcs4(U"\U0001F511") + QChar(0xD800) + QStringLiteral("\u00e9");
    const QVector<QPair<const char *, QVector<InstalledProduct>>> rows {
        {"no products", {}},
        {"one product", {{QStringLiteral("Alpha Viewer"), QStringLiteral("4.1")}}},
        {"two products",
            {{QStringLiteral("Alpha"), QStringLiteral("1")}, {QStringLiteral("Beta"), QString()}}},
        {"one product three times, then others",
            {{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("A"), QStringLiteral("1")},
                {QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("A"), QStringLiteral("2")},
                {QStringLiteral("B"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("1")}}},
        {"empty texts", QVector<InstalledProduct>(3)},
        {"texts to escape", {{odd, odd}, {QStringLiteral("\"products\":"), odd}}},
    };
    // Each list is written in both forms, as indentation and the separators between pieces differ.
    // The lists of none, one and more products cover the empty array and the comma, which belongs
    // between two products but not after the last; equal neighbours must each be written.
    for (const auto &row : rows) {
        QTest::addRow("%s, indented", row.first) << row.second << false << QJsonDocument::Indented;
        QTest::addRow("%s, compact", row.first) << row.second << false << QJsonDocument::Compact;
    }
    QTest::newRow("products file unreadable")
        << QVector<InstalledProduct>() << true << QJsonDocument::Indented;
}

void ReportTest::jsonAsQtWritesIt()
{
    QFETCH(QVector<InstalledProduct>, products);
    QFETCH(bool, productsError);
    QFETCH(QJsonDocument::JsonFormat, format);

    // The facts are filled in by hand and passed straight to the writer, so the row's texts reach
    // it exactly as given, without a machine or a command line in between.
    ReportFacts facts;
    facts.hostName = QStringLiteral("WS-0417");
    facts.addressesKnown = true;
    facts.ipv4 = QStringLiteral("192.0.2.10");
    facts.products = products;
    facts.productsError = productsError;
    CountingDevice out;
    out.keep = true;
    QVERIFY(ReportJson::Write(facts, out, format));
    // ReportJson::Build makes the same object in one piece, and Qt writes it. Two ways to the same
    // bytes: a field added to one of them but not to the other fails here.
    QCOMPARE(out.kept, QJsonDocument(ReportJson::Build(facts)).toJson(format));
}

// A long list of products goes out in pieces, not as one document built in memory first.
void ReportTest::jsonInPieces()
{
    Machine machine;
    machine.probes.products.items.clear();
    // 5000 names and 7 versions give 35000 different pairs, so entries recur: numbers 0, 35000 and
    // 70000 are all "Product 0" with "1.0". The array must still hold 100000 entries, which means
    // that repeats are kept.
    for (int i = 0; i < 100000; ++i)
        machine.probes.products.items.append(
            {QStringLiteral("Product %1").arg(i % 5000), QStringLiteral("1.%1").arg(i % 7)});
    CountingDevice out;
    out.keep = true;
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    const int exitCode = RunReportCommand(
        {QStringLiteral("kyrtessra-report"), QStringLiteral("--json")}, out, err, machine.services());
    QCOMPARE(exitCode, 0);
    QCOMPARE(err.data(), QByteArray());
    // The limit is 262144 bytes for one write, while the whole output runs to several MB. A
    // document built first and written in one go would exceed it.
    QVERIFY2(out.largestWrite <= 256 * 1024,
        qPrintable(QStringLiteral("one write of %1 bytes out of %2").arg(out.largestWrite).arg(out.bytes)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out.kept, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(document.object().value(QStringLiteral("products")).toArray().size(), 100000);
    QCOMPARE(out.kept, document.toJson(QJsonDocument::Indented));
}

// A device that fails part of the way through: the write says so.
void ReportTest::jsonWriteFails()
{
    ReportFacts facts;
    facts.products = QVector<InstalledProduct>(50000, {QStringLiteral("A"), QStringLiteral("1")});
    // A first run into a device that takes everything gives the exact length, so the limits below
    // follow the format and need no number kept up to date.
    CountingDevice whole;
    QVERIFY(ReportJson::Write(facts, whole));
    // Failure at the first byte, shortly after the start, half way, and with only the last byte
    // missing. The last case is the easiest to overlook, since all the products have gone out by
    // then.
    for (const qint64 limit : {qint64(0), qint64(10), whole.bytes / 2, whole.bytes - 1}) {
        FailingDevice device(limit);
        QVERIFY2(!ReportJson::Write(facts, device), qPrintable(QString::number(limit)));
    }
    // Room for exactly the whole output must be enough. This shows that the failures above come
    // from the limits and not from the device as such.
    FailingDevice enough(whole.bytes);
    QVERIFY(ReportJson::Write(facts, enough));
}

// A million empty elements <p/>, 4 MB, as the companion reads them: the letter and the JSON each
// add less than 10 times the file's size to the resident memory.
void ReportTest::manyProducts_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("letter") << QStringList();
    QTest::newRow("json") << QStringList {QStringLiteral("--json")};
}

void ReportTest::manyProducts()
{
    QFETCH(QStringList, options);
    Machine machine;
    ReadingProbes probes;
    const int count = 1000000;
    // Three bytes, a million times four, and four more: 4000007 bytes. The elements have no
    // attributes, so the smallest possible input yields the greatest number of products.
    probes.productsFile = "<r>" + QByteArray("<p/>").repeated(count) + "</r>";
    ReportServices services = machine.services();
    // The copy of the services points to the local probes, which therefore have to live until the
    // command returns; the rest still comes from the machine.
    services.probes = &probes;
    CountingDevice out;
    QBuffer err;
    err.open(QIODevice::WriteOnly);

    // Restart the peak count at the present size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 to this file sets the process's peak resident size back to its present
    // one. Without that, an earlier test's peak could pass for this run's. The close that follows
    // matters, because QFile buffers the write and the reset has to arrive before the first
    // measurement.
    const bool measured = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 start = memoryKiB("VmRSS:");
    const int exitCode
        = RunReportCommand(QStringList {QStringLiteral("kyrtessra-report")} + options, out, err, services);
    // Peak minus starting size, so memory that the command took and gave back in the meantime
    // counts as well. The input already exists when the start is read and is not part of the sum.
    const qint64 added = memoryKiB("VmHWM:") - start;
    QCOMPARE(exitCode, 0);
    QCOMPARE(err.data(), QByteArray());
    // A line per product in the letter, four in the JSON.
    QVERIFY2(out.lineFeeds > (options.isEmpty() ? 1 : 4) * count, qPrintable(QString::number(out.lineFeeds)));

    // In whole KiB: 10 * 4000007 / 1024 gives 39062.
    const qint64 bound = 10 * probes.productsFile.size() / 1024;
    qInfo("resident memory peaked %lld KiB above its start; bound %lld KiB", added, bound);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory back and adds its own: resident memory says nothing here.");
#endif
    // Skipped only at this point, so exit code, standard error and line count have been checked on
    // every system. Where /proc is missing, memoryKiB gives -1 for both values, and their
    // difference of 0 would otherwise pass as a good result.
    if (!measured || start < 0)
        QSKIP("This system does not show a process's peak resident memory (/proc/self/clear_refs).");
    QVERIFY2(added < bound, qPrintable(QStringLiteral("%1 KiB above its start").arg(added)));
}

void ReportTest::refusals_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("line");

    // Each entry in keyStatuses is one attached key. The three-key script gives the middle one
    // status 7, and the message still says 3.
    const Script twoKeys = [](ScriptedComponent &c, FakeProbes &) { c.keyStatuses = {0, 0}; };
    const Script threeKeys = [](ScriptedComponent &c, FakeProbes &) { c.keyStatuses = {0, 7, 0}; };
    const Script queryFails = [](ScriptedComponent &c, FakeProbes &) { c.queryAll.status = 5; };
    const Script textCodeFails = [](ScriptedComponent &c, FakeProbes &) { c.textCodes[0x10].status = 19; };
    const QByteArray two = "2 hardware keys are attached to this machine. KYR Tessra can work with one only. "
                           "Please remove the others and start KYR Tessra again.\n";
    const QByteArray three
        = "3 hardware keys are attached to this machine. KYR Tessra can work with one only. "
          "Please remove the others and start KYR Tessra again.\n";
    // Each of the four scripts runs in three modes, twelve rows in all, because a refusal must
    // read the same whatever output was asked for. The --output row carries no file name yet: the
    // temporary folder exists only in refusals(), which adds the path.
    for (const QStringList &options :
        {QStringList(), QStringList {QStringLiteral("--json")}, QStringList {QStringLiteral("--output")}}) {
        const QByteArray mode = options.isEmpty() ? "letter" : options.first().toUtf8();
        QTest::addRow("two keys, %s", mode.constData()) << twoKeys << options << two;
        QTest::addRow("three keys, %s", mode.constData()) << threeKeys << options << three;
        QTest::addRow("query fails, %s", mode.constData())
            << queryFails << options
            << QByteArray("The locking codes of this machine could not be read (error 5).\n");
        QTest::addRow("MAC address text code fails, %s", mode.constData())
            << textCodeFails << options
            << QByteArray("The locking codes of this machine could not be read (error 19).\n");
    }
}

void ReportTest::refusals()
{
    QFETCH(Script, script);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, line);
    Machine machine;
    script(machine.component, machine.probes);
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString path = target.filePath(QStringLiteral("letter.txt"));
    if (options == QStringList {QStringLiteral("--output")})
        options << path;

    const Run run = runCommand(machine, options);
    // A refusal ends with -1, apart from the 1 of a usage error or a failed write, so a caller can
    // tell the two kinds of failure from each other.
    QCOMPARE(run.exitCode, -1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, line);
    // The file must not exist, not even empty: the command has to settle the refusal before it
    // opens its output.
    QVERIFY(!QFile::exists(path));
    // No letter and no facts were asked for, and the dialog's message box stayed out of it.
    QVERIFY(machine.probes.calls.isEmpty());
    QVERIFY(MessageBox::recorded().isEmpty());
}

void ReportTest::probesCannotLook_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("letter") << QStringList();
    QTest::newRow("--json") << QStringList {QStringLiteral("--json")};
    QTest::newRow("--output") << QStringList {QStringLiteral("--output")};
}

// Probes that could not look would leave "Unknown IP address." and "Unknown" in the letter, which
// describe a machine without them: the companion fails instead, after its codes were read.
void ReportTest::probesCannotLook()
{
    QFETCH(QStringList, options);
    Machine machine;
    machine.probes.couldNotLook = true;
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString path = target.filePath(QStringLiteral("letter.txt"));
    if (options == QStringList {QStringLiteral("--output")})
        options << path;

    const Run run = runCommand(machine, options);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err,
        QByteArray(
            "kyrtessra-report: The addresses or the operating system of this machine could not be read: "
            "this machine could not be looked at, as it ran out of file descriptors or memory or refused "
            "a listing that every program may read.\n"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(machine.probes.calls.contains(QStringLiteral("GetIpAddresses")));
    QVERIFY(MessageBox::recorded().isEmpty());
}

void ReportTest::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("help");
    QTest::newRow("--help") << QStringList {QStringLiteral("--help")} << true;
    QTest::newRow("-h") << QStringList {QStringLiteral("-h")} << true;
    QTest::newRow("--help wins over --json")
        << QStringList {QStringLiteral("--json"), QStringLiteral("--help")} << true;
    // Help and version look at no other option, so no combination of them is refused.
    QTest::newRow("--help wins over an argument")
        << QStringList {QStringLiteral("letter.txt"), QStringLiteral("--help")} << true;
    QTest::newRow("--help wins over modes that do not go together") << QStringList {
        QStringLiteral("--compare"), QStringLiteral("a.txt"), QStringLiteral("--match"),
        QStringLiteral("--help")} << true;
    QTest::newRow("--help wins over --output given twice") << QStringList {QStringLiteral("-o"),
        QStringLiteral("x.txt"), QStringLiteral("-o"), QStringLiteral("y.txt"), QStringLiteral("-h")}
                                                           << true;
    QTest::newRow("--version wins over --json with --output") << QStringList {QStringLiteral("--json"),
        QStringLiteral("-o"), QStringLiteral("x.txt"), QStringLiteral("--version")}
                                                              << false;
    QTest::newRow("--version") << QStringList {QStringLiteral("--version")} << false;
    QTest::newRow("-v") << QStringList {QStringLiteral("-v")} << false;
}

void ReportTest::helpAndVersion()
{
    QFETCH(QStringList, options);
    QFETCH(bool, help);
    Machine machine;
    const Run run = runCommand(machine, options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    if (help) {
        QVERIFY2(run.out.startsWith(usageLine), run.out.constData());
        for (const char *option : {"-h, --help", "-v, --version", "-o, --output <file>", "--json"})
            QVERIFY2(run.out.contains(option), option);
        // QCommandLineParser can list --help-all beside its own help option; the companion's help
        // must not offer it.
        QVERIFY(!run.out.contains("--help-all"));
    } else {
        // The literals are joined at compile time, so KYRTESSRA_VERSION_TEXT has to be a string
        // literal and not a variable.
        QCOMPARE(run.out, QByteArray("kyrtessra-report " KYRTESSRA_VERSION_TEXT "\n"));
    }
    // Neither looks at the machine.
    QVERIFY(machine.component.calls.isEmpty());
}

void ReportTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("unknown option") << QStringList {QStringLiteral("--bogus")}
                                    << QByteArray("Unknown option 'bogus'.");
    QTest::newRow("toolkit option") << QStringList {QStringLiteral("--platform"), QStringLiteral("xcb")}
                                    << QByteArray("Unknown option 'platform'.");
    QTest::newRow("unknown option before --help") << QStringList {QStringLiteral("--bogus"),
        QStringLiteral("--help")} << QByteArray("Unknown option 'bogus'.");
    QTest::newRow("argument") << QStringList {QStringLiteral("letter.txt")}
                              << QByteArray("Unexpected argument 'letter.txt'.");
    QTest::newRow("argument with --json") << QStringList {QStringLiteral("--json"), QStringLiteral("x.json")}
                                          << QByteArray("Unexpected argument 'x.json'.");
    QTest::newRow("argument with --output -") << QStringList {QStringLiteral("--output"), QStringLiteral("-"),
        QStringLiteral("y.txt")} << QByteArray("Unexpected argument 'y.txt'.");
    // What the line echoes is cleaned as the letter's texts are: no control reaches the terminal.
    QTest::newRow("controls in an option")
        << QStringList {QStringLiteral("--bo\x1b[2Jgus")} << QByteArray("Unknown option 'bo [2Jgus'.");
    QTest::newRow("line feed in an argument")
        << QStringList {QStringLiteral("x.json\nTry")} << QByteArray("Unexpected argument 'x.json Try'.");
    QTest::newRow("--output without a file")
        << QStringList {QStringLiteral("--output")} << QByteArray("Missing value after '--output'.");
    QTest::newRow("--output given twice") << QStringList {QStringLiteral("--output"),
        QStringLiteral("x.json"), QStringLiteral("--output"), QStringLiteral("y.txt")}
                                          << QByteArray("--output can be given once only.");
    QTest::newRow("-o and --output") << QStringList {QStringLiteral("-o"), QStringLiteral("x.json"),
        QStringLiteral("--output=x.json")}
                                     << QByteArray("--output can be given once only.");
    QTest::newRow("--output - given twice") << QStringList {QStringLiteral("-o"), QStringLiteral("-"),
        QStringLiteral("--output=-")} << QByteArray("--output can be given once only.");
    QTest::newRow("--output - and a file") << QStringList {QStringLiteral("-o"), QStringLiteral("-"),
        QStringLiteral("-o"), QStringLiteral("x.json")}
                                           << QByteArray("--output can be given once only.");
    QTest::newRow("--json with --output")
        << QStringList {QStringLiteral("--json"), QStringLiteral("--output"), QStringLiteral("x.json")}
        << QByteArray("--json and --output cannot be used together.");
    QTest::newRow("--explain with --output") << QStringList {QStringLiteral("-o"), QStringLiteral("x.json"),
        QStringLiteral("--explain")} << QByteArray("--explain and --output cannot be used together.");
    QTest::newRow("--match with --explain") << QStringList {QStringLiteral("--match"), QStringLiteral("1F"),
        QStringLiteral("--explain")} << QByteArray("--match takes --json only, not --output or --explain.");
    QTest::newRow("--match without a code")
        << QStringList {QStringLiteral("--match"), QStringLiteral("--output"), QStringLiteral("-")}
        << QByteArray("--match needs at least one locking code.");
    QTest::newRow("--compare with --match")
        << QStringList {QStringLiteral("--match"), QStringLiteral("1F"), QStringLiteral("--compare"),
               QStringLiteral("x.json")}
        << QByteArray("--compare takes --json only, not --match, --output or "
                      "--explain.");
    QTest::newRow("--compare given twice") << QStringList {QStringLiteral("--compare"),
        QStringLiteral("x.json"), QStringLiteral("--compare=y.txt")}
                                           << QByteArray("--compare can be given once only.");
}

// Every usage error: exit code 2, the reason and the way to the help on standard error, nothing on
// standard output, and nothing asked of the machine or written in the working folder.
void ReportTest::usageErrors()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, problem);
    Machine machine;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const Run run = runCommand(machine, options);
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, "kyrtessra-report: " + problem + "\nTry 'kyrtessra-report --help'.\n");
    QVERIFY(machine.component.calls.isEmpty());
    QVERIFY(machine.probes.calls.isEmpty());
    QCOMPARE(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

void ReportTest::outputToStandardOutput_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("plain"); // the same request without --output -
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<bool>("json");

    const QString dash = QStringLiteral("-");
    const QString output = QStringLiteral("--output");
    const QString json = QStringLiteral("--json");
    const QByteArray shortLetter = "FULLMODE=0\nMAC_ADDRESS=1\nLONG_LOCKINGCODES=1\n";
    QTest::newRow("--output -") << QStringList {output, dash} << QStringList() << QByteArray() << false;
    QTest::newRow("-o -") << QStringList {QStringLiteral("-o"), dash} << QStringList() << QByteArray()
                          << false;
    QTest::newRow("--output=-") << QStringList {QStringLiteral("--output=-")} << QStringList() << QByteArray()
                                << false;
    // The short letter brings its own line feed and gets no second one, as on standard output.
    QTest::newRow("--output -, short letter")
        << QStringList {output, dash} << QStringList() << shortLetter << false;
    QTest::newRow("--json --output -")
        << QStringList {json, output, dash} << QStringList {json} << QByteArray() << true;
    QTest::newRow("--output - --json")
        << QStringList {output, dash, json} << QStringList {json} << QByteArray() << true;
    QTest::newRow("--explain --output -")
        << QStringList {QStringLiteral("--explain"), output, dash}
        << QStringList {QStringLiteral("--explain")} << QByteArray() << false;
}

// "-" names standard output, as GNU tools read it: what the request prints without --output, and no
// file of that name in the working folder.
void ReportTest::outputToStandardOutput()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, plain);
    QFETCH(QByteArray, settingsFile);
    QFETCH(bool, json);
    Machine machine;
    machine.settingsFile = settingsFile;
    const QString letter = dialogLetter(machine);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const Run run = runCommand(machine, options);
    const Run expected = runCommand(machine, plain);
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, expected.out);
    QCOMPARE(expected.exitCode, 0);
    QCOMPARE(expected.err, QByteArray());
    if (json) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QCOMPARE(document.object().value(QStringLiteral("formatVersion")).toInt(), 1);
    } else if (plain.isEmpty()) {
        // The printed letter: line feeds only, not the saved file's CR LF.
        QCOMPARE(QString::fromUtf8(run.out),
            letter.endsWith(QLatin1Char('\n')) ? letter : letter + QLatin1Char('\n'));
        QVERIFY(!run.out.contains('\r'));
    } else {
        QVERIFY(!run.out.isEmpty());
    }
    QCOMPARE(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());

    // A file that is named "-" is not written either.
    const QString named = folder.filePath(QStringLiteral("-"));
    {
        QFile file(named);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("earlier\n") == 8);
    }
    QVERIFY(QDir::setCurrent(folder.path()));
    const Run again = runCommand(machine, options);
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.err, QByteArray());
    QCOMPARE(again.out, run.out);
    QCOMPARE(fileBytes(named), QByteArray("earlier\n"));
}

// The dialog is a widget and needs a QApplication, which QTEST_MAIN creates in a program built
// with Qt Widgets. The moc output is included after it because the class with Q_OBJECT is defined
// in this source file and not in a header.
QTEST_MAIN(ReportTest)
#include "tst_report.moc"
