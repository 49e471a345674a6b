// kyrtessra-report --compare within bounds of memory: a letter as large as a letter may be, of
// millions of short product lines, compared as text and as JSON in a child process whose address
// space may grow by only a few times the letter; and a child whose address space is too small for
// the letter ends with one line and exit 1, not an abort. The limit is the check: nothing here
// measures time.
#include "deskfixture.h"
#include "report/reportcommand.h"
#include "testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KYRTESSRA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYRTESSRA_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

struct ChildRun
{
    bool exited = false; // false: killed by a signal (signal says which), or not started
    int exitCode = -1;
    int signal = 0;
    QByteArray err;
    long peakKib = 0; // the child's peak resident memory
};

// The address space this process has mapped now, in bytes; 0 when it cannot be told.
qulonglong mappedBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
    }
    return 0;
}

// kyrtessra-report with arguments, run in process in a child whose address space may grow by room
// bytes beyond what it holds when it starts: standard output to the null device (a streamed report
// of millions of lines would fill any buffer), standard error brought back.
ChildRun runLimited(const QStringList &arguments, const QString &settingsFile, qulonglong room)
{
    ChildRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return run;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        int code = 125;
        const qulonglong mapped = mappedBytes();
        const rlimit limit {rlim_t(mapped + room), rlim_t(mapped + room)};
        if (mapped != 0 && ::setrlimit(RLIMIT_AS, &limit) == 0) {
            FakeProbes probes;
            probes.products = InstalledProducts {{{QStringLiteral("Alpha Viewer"), QStringLiteral("4.1")}}};
            ReportServices services;
            services.probes = &probes;
            services.settingsFilePath = settingsFile;
            QFile out(QStringLiteral("/dev/null"));
            QBuffer err;
            if (out.open(QIODevice::WriteOnly) && err.open(QIODevice::WriteOnly)) {
                code = RunReportCommand(
                    QStringList {QStringLiteral("kyrtessra-report")} + arguments, out, err, services);
                const QByteArray said = err.data();
                if (::write(pipeEnds[1], said.constData(), size_t(said.size())) != said.size())
                    code = 126;
            }
        }
        ::_exit(code & 0xff);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.err.append(buffer, int(got));
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child)
        return run;
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.peakKib = usage.ru_maxrss;
    return run;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class CompareLimitsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void boundedMemory_data();
    void boundedMemory();
    void memoryExhausted_data();
    void memoryExhausted();

private:
    // This machine's letter with lines in place of its products, written to a file; its size in
    // bytes, or 0 when it could not be written.
    qint64 writeLetter(const QString &path, int lines, const QByteArray &line);

    DeskFixture m_desk;
};

void CompareLimitsTest::initTestCase()
{
#ifdef KYRTESSRA_ADDRESS_SANITIZER
    QSKIP("AddressSanitizer reserves terabytes of shadow memory at start, so no address-space limit "
          "(RLIMIT_AS) can be set under it: these limits are checked in the build without sanitizers");
#endif
}

void CompareLimitsTest::init()
{
    QVERIFY(m_desk.init());
}

void CompareLimitsTest::cleanup()
{
    m_desk.cleanup();
}

qint64 CompareLimitsTest::writeLetter(const QString &path, int lines, const QByteArray &line)
{
    FakeProbes probes;
    probes.products.items.clear();
    const ReportRun run = runReport({}, m_desk.noSettings(), probes);
    if (run.exitCode != 0)
        return 0;
    const QByteArray heading = "Varnel Applications installed on this machine:\n";
    const int at = run.out.indexOf(heading) + heading.size();
    if (at < heading.size())
        return 0;
    QByteArray products;
    products.reserve(lines * (line.size() + 1));
    for (int i = 0; i < lines; ++i)
        products += line + '\n';
    const QByteArray letter = run.out.left(at) + products + run.out.mid(at);
    return writeFile(path, letter) ? letter.size() : 0;
}

void CompareLimitsTest::boundedMemory_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("json");
    // 2 bytes of the letter a line, up to the bound of 16 MiB: within 20 times the letter.
    const int shortLines = (16 * 1024 * 1024 - 4096) / 2;
    QTest::newRow("8 million one-character products, text") << shortLines << QByteArray("a") << 20 << false;
    QTest::newRow("8 million one-character products, JSON") << shortLines << QByteArray("a") << 20 << true;
    // Products as a letter lists them: within 10 times the letter.
    QTest::newRow("300,000 products of 40 bytes, text")
        << 300000 << QByteArray("Varnel Measurement Studio Pro 12.4.1.880") << 10 << false;
    QTest::newRow("300,000 products of 40 bytes, JSON")
        << 300000 << QByteArray("Varnel Measurement Studio Pro 12.4.1.880") << 10 << true;
}

// Every line of the letter is a product this machine lacks, so each is read, kept and written out as
// removed; the child may map only times the letter's size beyond what it held at its start.
void CompareLimitsTest::boundedMemory()
{
    QFETCH(int, lines);
    QFETCH(QByteArray, line);
    QFETCH(int, times);
    QFETCH(bool, json);
    QVERIFY(!m_desk.buildMachine(QStringLiteral("laptop")).isEmpty());
    const QString path = m_desk.filePath(QStringLiteral("letter.txt"));
    const qint64 bytes = writeLetter(path, lines, line);
    QVERIFY(bytes > 0);
    QVERIFY(bytes <= 16 * 1024 * 1024);

    QStringList arguments {QStringLiteral("--compare"), path};
    if (json)
        arguments << QStringLiteral("--json");
    const ChildRun run = runLimited(arguments, m_desk.noSettings(), qulonglong(bytes) * qulonglong(times));
    QVERIFY2(run.exited, qPrintable(QStringLiteral("killed by signal %1").arg(run.signal)));
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    qInfo("letter %lld KiB, peak resident memory of the child %ld KiB", bytes / 1024, run.peakKib);
}

void CompareLimitsTest::memoryExhausted_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("JSON") << true;
}

// Room for less than the letter's text: the allocation that fails ends the run with one line on
// standard error and exit 1.
void CompareLimitsTest::memoryExhausted()
{
    QFETCH(bool, json);
    QVERIFY(!m_desk.buildMachine(QStringLiteral("laptop")).isEmpty());
    const QString path = m_desk.filePath(QStringLiteral("letter.txt"));
    const qint64 bytes = writeLetter(path, 4 * 1024 * 1024, "a");
    QVERIFY(bytes > 0);

    QStringList arguments {QStringLiteral("--compare"), path};
    if (json)
        arguments << QStringLiteral("--json");
    const ChildRun run = runLimited(arguments, m_desk.noSettings(), qulonglong(bytes));
    QVERIFY2(run.exited, qPrintable(QStringLiteral("killed by signal %1").arg(run.signal)));
    QCOMPARE(run.err, QByteArray("kyrtessra-report: there is not enough memory to finish.\n"));
    QCOMPARE(run.exitCode, 1);
}

QTEST_GUILESS_MAIN(CompareLimitsTest)
#include "tst_comparelimits_posix.moc"
