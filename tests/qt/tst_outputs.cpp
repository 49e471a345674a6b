// The real kyrtessra-report with its descriptors set up by a shell, as users and scripts start it: a
// standard output that takes nothing, closed standard descriptors, --output naming a FIFO or one of
// its own descriptors, and file names that are not UTF-8. Each row checks the exit code, standard
// error and what reached the files.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Finished
{
    bool ended = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs script in bash inside folder, with "$0" the companion program; a generous bound guards
// against a hang only.
Finished runShell(const QString &script, const QString &folder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(
        QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral(KYRTESSRA_REPORT_PROGRAM)});
    Finished finished;
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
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

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// The letter as the program prints it on a terminal, for comparison.
QByteArray printedLetter(const QString &folder)
{
    const Finished finished = runShell(QStringLiteral("exec \"$0\""), folder);
    return finished.ended && finished.exitCode == 0 ? finished.out : QByteArray("<no letter>");
}

QByteArray savedForm(QByteArray letter)
{
    // The file form of the printed letter: CR LF line ends (the tests' locale is UTF-8).
    letter.replace("\n", "\r\n");
    return letter;
}

} // namespace

class OutputsTest : public QObject
{
    Q_OBJECT

private slots:
    void standardOutputFails_data();
    void standardOutputFails();
    void closedDescriptors_data();
    void closedDescriptors();
    void outputToOwnDescriptor_data();
    void outputToOwnDescriptor();
    void outputToClosedDescriptor_data();
    void outputToClosedDescriptor();
    void readerGone_data();
    void readerGone();
    void outputThroughParentFolders_data();
    void outputThroughParentFolders();
    void outputToFifo();
    void outputUnderFileSizeLimit_data();
    void outputUnderFileSizeLimit();
    void namesThatAreNotUtf8();
    void usageErrors_data();
    void usageErrors();
};

void OutputsTest::standardOutputFails_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QByteArray>("line"); // standard error's one line

    const QByteArray full = "No space left on device";
    const QByteArray closed = "the descriptor was closed when the program started";
    const QString toFull = QStringLiteral(">/dev/full");
    const QString closing = QStringLiteral(">&-");
    // clang-format off
    QTest::newRow("letter, full device")   << QString() << toFull << "cannot write to standard output: " + full;
    QTest::newRow("--json, full device")   << "--json" << toFull << "cannot write to standard output: " + full;
    QTest::newRow("--version, full device") << "--version" << toFull << "cannot write the version: " + full;
    QTest::newRow("--help, full device")   << "--help" << toFull << "cannot write the help: " + full;
    QTest::newRow("letter, closed")        << QString() << closing << "cannot write to standard output: " + closed;
    QTest::newRow("--json, closed")        << "--json" << closing << "cannot write to standard output: " + closed;
    QTest::newRow("--version, closed")     << "--version" << closing << "cannot write the version: " + closed;
    QTest::newRow("--help, closed")        << "--help" << closing << "cannot write the help: " + closed;
    // "-" is standard output itself, under its rules, not a file the save opens.
    QTest::newRow("--output -, full device") << "--output -" << toFull << "cannot write to standard output: " + full;
    QTest::newRow("--output -, closed")      << "--output -" << closing << "cannot write to standard output: " + closed;
    QTest::newRow("--json --output -, closed") << "--json --output -" << closing << "cannot write to standard output: " + closed;
    // A disk that fills: the file size limit, its signal ignored as a full disk sends none.
    QTest::newRow("letter, file on a full disk")
        << QString() << "> letter.txt" << "cannot write to standard output: " + QByteArray(std::strerror(EFBIG));
    // clang-format on
}

// Every write to standard output is checked: a failure is one line on standard error and exit 1.
void OutputsTest::standardOutputFails()
{
    QFETCH(QString, options);
    QFETCH(QString, redirection);
    QFETCH(QByteArray, line);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString limit = redirection.contains(QLatin1String("letter.txt"))
        ? QStringLiteral("trap '' XFSZ; ulimit -f 0; ")
        : QString();
    const Finished finished
        = runShell(limit + QStringLiteral("exec \"$0\" %1 %2").arg(options, redirection), folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.err, "kyrtessra-report: " + line + "\n");
    if (!limit.isEmpty())
        QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("letter.txt"))).size(), qint64(0));
}

void OutputsTest::closedDescriptors_data()
{
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<bool>("toFile"); // --output letter.txt

    QTest::newRow("standard input closed") << QStringLiteral("<&-") << false;
    QTest::newRow("standard error closed") << QStringLiteral("2>&-") << false;
    QTest::newRow("standard error closed, --output") << QStringLiteral("2>&-") << true;
    QTest::newRow("standard output closed, --output") << QStringLiteral(">&-") << true;
    QTest::newRow("all three closed, --output") << QStringLiteral("<&- >&- 2>&-") << true;
}

// A closed standard descriptor is never taken by a file the program opens: the letter goes where it
// was sent, and nothing else lands in the file.
void OutputsTest::closedDescriptors()
{
    QFETCH(QString, redirection);
    QFETCH(bool, toFile);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray letter = printedLetter(folder.path());
    const Finished finished
        = runShell(QStringLiteral("exec \"$0\" %1 %2")
                       .arg(toFile ? QStringLiteral("--output letter.txt") : QString(), redirection),
            folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.err, QByteArray());
    if (toFile) {
        QCOMPARE(finished.out, QByteArray());
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("letter.txt"))), savedForm(letter));
    } else {
        QCOMPARE(finished.out, letter);
    }
}

void OutputsTest::outputToOwnDescriptor_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("--output /dev/stdout >> log.txt")
        << QStringLiteral("exec \"$0\" --output /dev/stdout >> log.txt");
    QTest::newRow("--output /dev/fd/3 3>> log.txt")
        << QStringLiteral("exec \"$0\" --output /dev/fd/3 3>> log.txt");
    QTest::newRow("--output /proc/self/fd/1 >> log.txt")
        << QStringLiteral("exec \"$0\" --output /proc/self/fd/1 >> log.txt");
    QTest::newRow("--output /dev/stderr 2>> log.txt")
        << QStringLiteral("exec \"$0\" --output /dev/stderr 2>> log.txt");
}

// The log's earlier lines stay: the letter is appended through the descriptor, and the log is the
// same file afterwards, never replaced.
void OutputsTest::outputToOwnDescriptor()
{
    QFETCH(QString, command);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray letter = printedLetter(folder.path());
    const QString log = folder.filePath(QStringLiteral("log.txt"));
    {
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier line\n");
    }
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(log).constData(), &before), 0);

    const Finished finished = runShell(command, folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(fileBytes(log), "earlier line\n" + savedForm(letter));
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(log).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
}

void OutputsTest::outputToClosedDescriptor_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("err");

    const QByteArray line
        = "kyrtessra-report: the letter could not be saved to %1: " + QByteArray(std::strerror(EBADF)) + "\n";
    // clang-format off
    QTest::newRow("--output /dev/stdout >&-")
        << QStringLiteral("exec \"$0\" --output /dev/stdout >&-")      << QByteArray(line).replace("%1", "/dev/stdout");
    QTest::newRow("--output /proc/self/fd/1 >&-")
        << QStringLiteral("exec \"$0\" --output /proc/self/fd/1 >&-")  << QByteArray(line).replace("%1", "/proc/self/fd/1");
    QTest::newRow("--output /dev/fd/1 >&-")
        << QStringLiteral("exec \"$0\" --output /dev/fd/1 >&-")        << QByteArray(line).replace("%1", "/dev/fd/1");
    // Its one line goes where standard error went: nowhere.
    QTest::newRow("--output /dev/stderr 2>&-")
        << QStringLiteral("exec \"$0\" --output /dev/stderr 2>&-")     << QByteArray();
    // clang-format on
}

// A standard descriptor that was closed when the program started is closed for --output too, whatever
// name reaches it: the save fails as printing to it does, and the null device put in its place
// receives nothing.
void OutputsTest::outputToClosedDescriptor()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, err);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Finished finished = runShell(command, folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.err, err);
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

void OutputsTest::readerGone_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("disposition"); // of SIGPIPE when the program starts: "default" or "ignore"
    QTest::addColumn<QByteArray>("status"); // as the shell reports it
    QTest::addColumn<QByteArray>("err");

    const QByteArray broken = std::strerror(EPIPE);
    const QByteArray printed = "kyrtessra-report: cannot write to standard output: " + broken + "\n";
    const QByteArray saved
        = "kyrtessra-report: the letter could not be saved to /dev/stdout: " + broken + "\n";
    // clang-format off
    QTest::newRow("letter, SIGPIPE default")  << QString()           << "default" << QByteArray("141") << QByteArray();
    QTest::newRow("letter, SIGPIPE ignored")  << QString()           << "ignore"  << QByteArray("1")   << printed;
    QTest::newRow("--json, SIGPIPE default")  << "--json"            << "default" << QByteArray("141") << QByteArray();
    QTest::newRow("--json, SIGPIPE ignored")  << "--json"            << "ignore"  << QByteArray("1")   << printed;
    QTest::newRow("--output -, SIGPIPE default") << "--output -" << "default" << QByteArray("141") << QByteArray();
    QTest::newRow("--output -, SIGPIPE ignored") << "--output -" << "ignore"  << QByteArray("1")   << printed;
    QTest::newRow("--output /dev/stdout, SIGPIPE default")
                                              << "--output /dev/stdout" << "default" << QByteArray("1") << saved;
    QTest::newRow("--output /dev/stdout, SIGPIPE ignored")
                                              << "--output /dev/stdout" << "ignore"  << QByteArray("1") << saved;
    // clang-format on
}

// A reader that has gone before the first byte: printing follows cat's rule (with SIGPIPE at its
// default the program dies of it, silently; ignored, one line and exit 1), "--output -" too, while
// --output to a file, which the dialog shares, never dies of it. The pipe's read end is closed before the
// program starts: a FIFO opened for reading and writing lends a reader while the writing end is opened, then
// goes.
void OutputsTest::readerGone()
{
    QFETCH(QString, options);
    QFETCH(QString, disposition);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, err);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Finished finished = runShell(
        QStringLiteral(
            "mkfifo p && exec 4<>p 5>p 4<&- && rm p && env --%1-signal=PIPE \"$0\" %2 >&5; echo $?")
            .arg(disposition, options),
        folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.out, status + "\n");
    QCOMPARE(finished.err, err);
}

void OutputsTest::outputThroughParentFolders_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("error"); // 0: saved
    QTest::addColumn<QString>("written");

    QTest::newRow("nosuchdir/../x.txt") << QStringLiteral("nosuchdir/../x.txt") << ENOENT << QString();
    QTest::newRow("a.txt/../x.txt") << QStringLiteral("a.txt/../x.txt") << ENOTDIR << QString();
    QTest::newRow("link/../x.txt") << QStringLiteral("link/../x.txt") << 0 << QStringLiteral("real/x.txt");
}

// ".." is resolved by the file system, as the shell's own redirection resolves it: past a name that
// does not exist or is no folder it fails with the kernel's reason, and after a link it is the
// parent of the link's target.
void OutputsTest::outputThroughParentFolders()
{
    QFETCH(QString, output);
    QFETCH(int, error);
    QFETCH(QString, written);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray letter = printedLetter(folder.path());
    const Finished finished = runShell(
        QStringLiteral(
            "mkdir -p real/inner && echo text > a.txt && ln -s real/inner link && exec \"$0\" --output %1")
            .arg(output),
        folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.out, QByteArray());
    if (error != 0) {
        QCOMPARE(finished.exitCode, 1);
        QCOMPARE(finished.err,
            QStringLiteral("kyrtessra-report: the letter could not be saved to %1: %2\n")
                .arg(output, QString::fromLocal8Bit(std::strerror(error)))
                .toLocal8Bit());
        // The shell's redirection fails there too.
        const Finished shell
            = runShell(QStringLiteral("mkdir -p real/inner && : > %1").arg(output), folder.path());
        QVERIFY(shell.exitCode != 0);
    } else {
        QCOMPARE(finished.err, QByteArray());
        QCOMPARE(finished.exitCode, 0);
        QCOMPARE(fileBytes(folder.filePath(written)), savedForm(letter));
    }
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("x.txt"))));
}

// A FIFO with a reader gets the letter; one without is an error at once, never a hang, and stays.
void OutputsTest::outputToFifo()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray letter = printedLetter(folder.path());
    const QString fifo = folder.filePath(QStringLiteral("letter.fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const Finished alone = runShell(QStringLiteral("exec \"$0\" --output letter.fifo"), folder.path());
    QVERIFY(alone.ended);
    QCOMPARE(alone.exitCode, 1);
    QCOMPARE(alone.err,
        QByteArray("kyrtessra-report: the letter could not be saved to letter.fifo: It is a FIFO that no "
                   "program is reading.\n"));

    // A reader that is there before the program starts, and reads once it has ended.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const Finished read = runShell(QStringLiteral("exec \"$0\" --output letter.fifo"), folder.path());
    QByteArray got;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(reader, buffer, sizeof buffer)) > 0)
        got.append(buffer, int(count));
    ::close(reader);
    QVERIFY(read.ended);
    QCOMPARE(read.err, QByteArray());
    QCOMPARE(read.exitCode, 0);
    QCOMPARE(got, savedForm(letter));
    QVERIFY(QFileInfo(fifo).exists());
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

void OutputsTest::outputUnderFileSizeLimit_data()
{
    QTest::addColumn<QString>("limit"); // bytes
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<QString>("output"); // --output's value; its shell redirection
    QTest::addColumn<QString>("redirection");

    const QString file = QStringLiteral("letter.txt");
    QTest::newRow("nothing fits, a file replaced") << QStringLiteral("0") << true << file << QString();
    QTest::newRow("part fits, a file replaced") << QStringLiteral("100") << true << file << QString();
    QTest::newRow("part fits, a new file") << QStringLiteral("100") << false << file << QString();
    // Standard output named as a file is written as --output writes, never by standard output's rules.
    QTest::newRow("own descriptor appending, nothing fits")
        << QStringLiteral("0") << true << QStringLiteral("/dev/stdout") << QStringLiteral(">> letter.txt");
}

// A file size limit that the letter passes (PAM, a systemd unit or a batch system sets one, SIGXFSZ
// at its default) fails --output as a full disk would: one line, exit 1, the earlier file as it was
// and no temporary file beside it.
void OutputsTest::outputUnderFileSizeLimit()
{
    QFETCH(QString, limit);
    QFETCH(bool, earlierFile);
    QFETCH(QString, output);
    QFETCH(QString, redirection);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(printedLetter(folder.path()).size() > 100);
    const QByteArray earlier("the earlier letter\nstays\n");
    const QString path = folder.filePath(QStringLiteral("letter.txt"));
    if (earlierFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }
    const Finished finished = runShell(
        QStringLiteral("exec env --default-signal=XFSZ prlimit --fsize=%1 -- \"$0\" --output %2 %3")
            .arg(limit, output, redirection),
        folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(finished.err,
        "kyrtessra-report: the letter could not be saved to " + output.toLocal8Bit() + ": "
            + QByteArray(std::strerror(EFBIG)) + "\n");
    const QStringList left
        = QDir(folder.path())
              .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    if (earlierFile) {
        QCOMPARE(fileBytes(path), earlier);
        QCOMPARE(left, QStringList(QStringLiteral("letter.txt")));
    } else {
        QCOMPARE(left, QStringList());
    }
}

// Bytes that are not UTF-8 in --output and in the folder the program runs from stay as they are:
// the file gets the very name given, and a copy in such a folder reads its own settings file.
void OutputsTest::namesThatAreNotUtf8()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray letter = printedLetter(folder.path());

    const Finished saved
        = runShell(QStringLiteral("exec \"$0\" --output \"$(printf 'caf\\351.txt')\""), folder.path());
    QVERIFY(saved.ended);
    QCOMPARE(saved.err, QByteArray());
    QCOMPARE(saved.exitCode, 0);
    // Listed and read back by the shell, byte for byte.
    const Finished listed = runShell(
        QStringLiteral("ls -- caf*; cat \"$(printf 'caf\\351.txt')\" && rm -f \"$(printf 'caf\\351.txt')\""),
        folder.path());
    QCOMPARE(listed.out, "caf\xe9.txt\n" + savedForm(letter));

    // The settings file beside the copy asks for nothing, which only a read settings file can do.
    const Finished copy = runShell(
        QStringLiteral(
            "d=$(printf 'folder\\351') && mkdir \"$d\" && cp \"$0\" \"$d/\" && "
            "printf 'FULLMODE=0\\nDISK_ID=0\\nMAC_ADDRESS=0\\nIDKEY=0\\n' > \"$d/KyrTessra.tcf\" && "
            "\"./$d/kyrtessra-report\"; status=$?; rm -rf \"$d\"; exit $status"),
        folder.path());
    QVERIFY(copy.ended);
    QCOMPARE(copy.err, QByteArray());
    QCOMPARE(copy.exitCode, 0);
    QCOMPARE(copy.out, QByteArray("Configuration error. Please check the KYR Tessra settings\n"));
}

void OutputsTest::usageErrors_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("unknown option") << QStringLiteral("--bogus") << QByteArray("Unknown option 'bogus'.");
    QTest::newRow("--output without a file")
        << QStringLiteral("--output") << QByteArray("Missing value after '--output'.");
    QTest::newRow("extra argument") << QStringLiteral("-o - letter.txt")
                                    << QByteArray("Unexpected argument 'letter.txt'.");
    QTest::newRow("--json with --output") << QStringLiteral("--json -o letter.txt")
                                          << QByteArray("--json and --output cannot be used together.");
}

// The program's exit code, as a shell sees it: 2, apart from 1 for a failure on the machine, with
// nothing on standard output and nothing written in the working folder.
void OutputsTest::usageErrors()
{
    QFETCH(QString, options);
    QFETCH(QByteArray, problem);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Finished finished = runShell(QStringLiteral("exec \"$0\" %1").arg(options), folder.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.exitCode, 2);
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(finished.err, "kyrtessra-report: " + problem + "\nTry 'kyrtessra-report --help'.\n");
    QCOMPARE(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

QTEST_MAIN(OutputsTest)
#include "tst_outputs.moc"
