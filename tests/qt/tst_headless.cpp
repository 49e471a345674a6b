// Both real programs where there is no display: the dialog program's one line and -1, the companion's
// letter, and the libraries the companion is linked against. DISPLAY and QT_QPA_PLATFORM are taken out
// of every child's environment unless a row sets them.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray noDisplayLine
    = "KYR Tessra: there is no display to show the dialog on; kyrtessra-report prints "
      "the same letter on this terminal.\n";

struct Finished
{
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = 0;
    QByteArray out;
    QByteArray err;
};

QProcessEnvironment headlessEnvironment(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    return environment;
}

// Runs program to its end; a generous bound guards against a hang only.
Finished run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    const QString &folder)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return finished;
    }
    finished.ended = true;
    finished.status = process.exitStatus();
    finished.exitCode = process.exitCode();
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

// An X display number that nothing serves: neither a lock file nor a socket exists for it.
QString deadDisplay()
{
    for (int number = 4000; number < 5000; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
            && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
    return QString();
}

// The shared libraries an executable names in its dynamic section.
QStringList neededLibraries(const QString &executable)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        return {QStringLiteral("<readelf missing>")};
    QProcess process;
    process.start(readelf, {QStringLiteral("-d"), executable});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {QStringLiteral("<readelf failed>")};
    QStringList libraries;
    const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QRegularExpressionMatch match = needed.match(QString::fromUtf8(line));
        if (match.hasMatch())
            libraries << match.captured(1);
    }
    return libraries;
}

bool anyStartsWith(const QStringList &libraries, const QString &prefix)
{
    for (const QString &library : libraries) {
        if (library.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

class HeadlessTest : public QObject
{
    Q_OBJECT

private slots:
    void dialogWithoutDisplay_data();
    void dialogWithoutDisplay();
    void dialogHonoursChosenPlatform();
    void companionWithoutDisplay_data();
    void companionWithoutDisplay();
    void companionJsonMatchesLetter();
    void companionLinksNoGuiLibrary();
};

void HeadlessTest::dialogWithoutDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::newRow("no DISPLAY") << QString() << QString();
    QTest::newRow("DISPLAY that nothing serves") << deadDisplay() << QString();
    QTest::newRow("DISPLAY malformed") << QStringLiteral("no-such-host-name:") << QString();
    QTest::newRow("Wayland display alone") << QString() << QStringLiteral("wayland-0");
}

void HeadlessTest::dialogWithoutDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = headlessEnvironment(folder.path());
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!waylandDisplay.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);

    const Finished finished = run(QStringLiteral(KYRTESSRA_PROGRAM), {}, environment, folder.path());
    QVERIFY(finished.ended);
    // No abort, no core: an ordinary end with the program's -1.
    QCOMPARE(finished.status, QProcess::NormalExit);
    QCOMPARE(finished.exitCode, 255);
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(finished.err, noDisplayLine);
    QVERIFY(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void HeadlessTest::dialogHonoursChosenPlatform()
{
    // With a platform of the user's choice the program does not ask for a display: it starts.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = headlessEnvironment(folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(KYRTESSRA_PROGRAM), QStringList());
    QVERIFY(process.waitForStarted());
    // Running after this bound shows the dialog; an early end must not be the no-display refusal.
    if (process.waitForFinished(3000)) {
        QFAIL(qPrintable(QStringLiteral("ended with %1: %2")
                             .arg(process.exitCode())
                             .arg(QString::fromLocal8Bit(process.readAllStandardError()))));
    }
    process.kill();
    process.waitForFinished();
    QVERIFY(!process.readAllStandardError().contains("no display"));
}

void HeadlessTest::companionWithoutDisplay_data()
{
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("no settings file")
        << QByteArray()
        << QStringLiteral(
               R"(^To support,\n\nI'm sending you the locking codes for my machine:\n\n)"
               R"(Host name          .*\n.*<PRODUCT NAME HERE>\n\. \. \. \n\n<YOUR NAME HERE>\n$)");
    QTest::newRow("short letter, one code")
        << QByteArray(
               "FULLMODE=0\nLONG_LOCKINGCODES=1\nSHORT_LOCKINGCODES=0\nDISK_ID=0\nMAC_ADDRESS=1\nIDKEY=0\n")
        // The letter's own line feed ends it: no second one, no blank line.
        << QStringLiteral(R"(^The locking code for my machine \(selector 10\):\n\n[^\n]+\n$)");
    QTest::newRow("configuration error")
        << QByteArray("FULLMODE=0\r\nDISK_ID=0\r\nMAC_ADDRESS=0\r\nIDKEY=0\r\n")
        << QStringLiteral(R"(^Configuration error\. Please check the KYR Tessra settings\n$)");
}

void HeadlessTest::companionWithoutDisplay()
{
    QFETCH(QByteArray, settingsFile);
    QFETCH(QString, pattern);
    // A copy of the program with its own settings file beside it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("kyrtessra-report"));
    QVERIFY(QFile::copy(QStringLiteral(KYRTESSRA_REPORT_PROGRAM), program));
    if (!settingsFile.isNull()) {
        QFile file(folder.filePath(QStringLiteral("KyrTessra.tcf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settingsFile);
    }
    QTemporaryDir work;
    QVERIFY(work.isValid());

    const Finished finished = run(program, {}, headlessEnvironment(work.path()), work.path());
    QVERIFY(finished.ended);
    QCOMPARE(finished.status, QProcess::NormalExit);
    QVERIFY2(finished.exitCode == 0, finished.err.constData());
    QCOMPARE(finished.err, QByteArray());
    const QRegularExpression expected(pattern, QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(expected.match(QString::fromUtf8(finished.out)).hasMatch(), finished.out.constData());
    QVERIFY(!finished.out.contains('\r'));
}

void HeadlessTest::companionJsonMatchesLetter()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QProcessEnvironment environment = headlessEnvironment(folder.path());
    const Finished letter = run(QStringLiteral(KYRTESSRA_REPORT_PROGRAM), {}, environment, folder.path());
    const Finished json = run(
        QStringLiteral(KYRTESSRA_REPORT_PROGRAM), {QStringLiteral("--json")}, environment, folder.path());
    QVERIFY(letter.ended && json.ended);
    QCOMPARE(letter.exitCode, 0);
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(letter.err, QByteArray());
    QCOMPARE(json.err, QByteArray());

    QJsonParseError error;
    const QJsonObject facts = QJsonDocument::fromJson(json.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    // Each value stands in the letter on its own line, where the letter puts it.
    const QString text = QString::fromUtf8(letter.out);
    const QJsonObject mac = facts.value(QStringLiteral("identification"))
                                .toObject()
                                .value(QStringLiteral("macAddress"))
                                .toObject();
    const QJsonObject system = facts.value(QStringLiteral("operatingSystem")).toObject();
    const QStringList lines {
        QStringLiteral("Host name          ") + facts.value(QStringLiteral("hostName")).toString(),
        QStringLiteral("MAC  address       ") + facts.value(QStringLiteral("macAddress")).toString(),
        QStringLiteral("MAC address (%1)   %2       %3")
            .arg(mac.value(QStringLiteral("selector")).toString(),
                mac.value(QStringLiteral("longCode")).toString(),
                mac.value(QStringLiteral("shortCode")).toString()),
        QStringLiteral("Operating system name         ") + system.value(QStringLiteral("name")).toString(),
        QStringLiteral("Operating system version      ") + system.value(QStringLiteral("version")).toString(),
        QStringLiteral("Operating system architecture ")
            + system.value(QStringLiteral("architecture")).toString(),
        QStringLiteral("Application version           ")
            + facts.value(QStringLiteral("application"))
                  .toObject()
                  .value(QStringLiteral("version"))
                  .toString(),
    };
    for (const QString &line : lines)
        QVERIFY2(text.contains(QLatin1Char('\n') + line + QLatin1Char('\n')), qPrintable(line));
}

void HeadlessTest::companionLinksNoGuiLibrary()
{
    const QStringList companion = neededLibraries(QStringLiteral(KYRTESSRA_REPORT_PROGRAM));
    QVERIFY2(
        companion.contains(QStringLiteral("libQt5Core.so.5")), qPrintable(companion.join(QLatin1Char(' '))));
    for (const QString &forbidden : {QStringLiteral("libQt5Gui"), QStringLiteral("libQt5Widgets"),
             QStringLiteral("libxcb"), QStringLiteral("libX11"), QStringLiteral("libGL")})
        QVERIFY2(!anyStartsWith(companion, forbidden), qPrintable(companion.join(QLatin1Char(' '))));

    // The same reading sees the toolkit in the dialog program.
    const QStringList dialog = neededLibraries(QStringLiteral(KYRTESSRA_PROGRAM));
    QVERIFY2(
        anyStartsWith(dialog, QStringLiteral("libQt5Widgets")), qPrintable(dialog.join(QLatin1Char(' '))));
    QVERIFY2(anyStartsWith(dialog, QStringLiteral("libxcb.so")), qPrintable(dialog.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(HeadlessTest)
#include "tst_headless.moc"
