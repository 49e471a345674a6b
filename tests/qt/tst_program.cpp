// The real program on a virtual display: its window appears, Esc closes it, and it ends with 0; so
// too with a settings file or products file that is no regular file. In the user's language
// (LANGUAGE), that language's mnemonic of Close closes it. An edited letter is not lost: Esc and
// Close ask first, and Save from that question writes it into the documents folder. Times to the
// window are printed for the record.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// The real program's environment on the X display, with a runtime folder of the test's own.
QProcessEnvironment displayEnvironment(const QString &display, const QString &runtimeFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    return environment;
}

} // namespace

class ProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void escapeClosesWithZero();
    void specialFilesShowWindow_data();
    void specialFilesShowWindow();
    void windowWithinWorkArea_data();
    void windowWithinWorkArea();
    void userLanguageMnemonic_data();
    void userLanguageMnemonic();
    void changedLetterAsksBeforeClosing();

private:
    // Waits for the program's window while it runs, at most timeoutMs; its id, or empty.
    QByteArray waitForWindow(QProcess &program, int timeoutMs);
    // The same for a window whose name matches pattern (xdotool's regular expression).
    QByteArray waitForWindow(QProcess &program, const QString &pattern, int timeoutMs);
    // Whether a visible window's name matches pattern.
    bool windowShown(const QString &pattern);
    // Presses Esc (or key) on window until the program ends; false when it does not.
    bool closeWithEscape(
        QProcess &program, const QByteArray &window, const QString &key = QStringLiteral("Escape"));

    // Starts Xvfb with one screen of size ("1024x768") in server; its display (":3"), or empty.
    static QString startServer(QProcess &server, const QString &size);
    static void stopServer(QProcess &server);

    // Runs xdotool on the virtual display; its output, or a null array when it failed.
    QByteArray xdotool(const QStringList &arguments);
    // The same for another X client found on the PATH.
    QByteArray tool(const QString &name, const QStringList &arguments);

    QProcess m_server;
    QString m_display;
    QString m_xdotool;
};

void ProgramTest::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed");
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QVERIFY2(!m_xdotool.isEmpty(), "xdotool is not installed");

    m_display = startServer(m_server, QStringLiteral("1024x768"));
    QVERIFY2(!m_display.isEmpty(), m_server.readAllStandardError().constData());
}

QString ProgramTest::startServer(QProcess &server, const QString &size)
{
    // The server picks a free display itself and writes its number once it accepts clients. Without
    // -noreset it resets whenever its last client leaves, and a program started during the reset is
    // refused ("could not connect to display").
    server.setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-dpi"), QStringLiteral("96"),
        QStringLiteral("-screen"), QStringLiteral("0"), size + QStringLiteral("x24")});
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start();
    if (!server.waitForStarted())
        return QString();
    while (!server.canReadLine()) {
        if (server.state() != QProcess::Running)
            return QString();
        server.waitForReadyRead(100);
    }
    bool ok = false;
    const int number = server.readLine().trimmed().toInt(&ok);
    return ok ? QStringLiteral(":%1").arg(number) : QString();
}

void ProgramTest::stopServer(QProcess &server)
{
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(10000))
            server.kill();
        server.waitForFinished();
    }
}

void ProgramTest::cleanupTestCase()
{
    stopServer(m_server);
}

QByteArray ProgramTest::xdotool(const QStringList &arguments)
{
    return tool(m_xdotool, arguments);
}

QByteArray ProgramTest::tool(const QString &name, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return QByteArray();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    const QByteArray output = process.readAllStandardOutput();
    return output.isNull() ? QByteArray("") : output;
}

void ProgramTest::escapeClosesWithZero()
{
    QTemporaryDir workingFolder;
    QVERIFY(workingFolder.isValid());
    QProcessEnvironment environment = displayEnvironment(m_display, workingFolder.path());

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(workingFolder.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    // The toolkit's own options are not read: were they, the window would go elsewhere or be named
    // otherwise.
    program.start(QStringLiteral(KYRTESSRA_PROGRAM),
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-name"),
            QStringLiteral("elsewhere")});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    // Wait for the dialog's window, for as long as the program runs.
    const QByteArray window = waitForWindow(program, -1);
    QVERIFY2(!window.isEmpty(),
        qPrintable(QStringLiteral("no window; the program ended with %1: %2")
                       .arg(program.exitCode())
                       .arg(QString::fromLocal8Bit(program.readAll()))));
    QCOMPARE(xdotool({QStringLiteral("getwindowname"), QString::fromLatin1(window)}).trimmed(),
        QByteArray("KYRTessra"));
    // The window's class names the program, so the desktop matches it with its menu entry.
    QCOMPARE(tool(QStringLiteral("xprop"),
                 {QStringLiteral("-id"), QString::fromLatin1(window), QStringLiteral("WM_CLASS")}),
        QByteArray("WM_CLASS(STRING) = \"kyrtessra\", \"kyrtessra\"\n"));

    // Raster windows: no OpenGL driver is loaded for a dialog that draws nothing with it.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt5Widgets"));
    QVERIFY2(!mapped.contains("/dri/"), "an OpenGL driver is loaded");

    if (!closeWithEscape(program, window))
        QFAIL("Esc did not close the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0,
        qPrintable(QStringLiteral("exit code %1: %2")
                       .arg(program.exitCode())
                       .arg(QString::fromLocal8Bit(program.readAll()))));
}

QByteArray ProgramTest::waitForWindow(QProcess &program, int timeoutMs)
{
    return waitForWindow(program, QStringLiteral("^KYRTessra$"), timeoutMs);
}

QByteArray ProgramTest::waitForWindow(QProcess &program, const QString &pattern, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (program.state() == QProcess::Running && (timeoutMs < 0 || timer.elapsed() < timeoutMs)) {
        const QByteArray found = xdotool(
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
        if (!found.trimmed().isEmpty())
            return found.split('\n').first().trimmed();
        program.waitForFinished(100);
    }
    return QByteArray();
}

bool ProgramTest::windowShown(const QString &pattern)
{
    return !xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern})
                .trimmed()
                .isEmpty();
}

bool ProgramTest::closeWithEscape(QProcess &program, const QByteArray &window, const QString &key)
{
    // Give the window the keyboard and press Esc; again while the first press may have come too early.
    for (int attempt = 0; attempt < 20 && program.state() == QProcess::Running; ++attempt) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
        xdotool({QStringLiteral("key"), key});
        program.waitForFinished(1000);
    }
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
        return false;
    }
    return true;
}

void ProgramTest::specialFilesShowWindow_data()
{
    QTest::addColumn<bool>("fifoSettings");
    QTest::addColumn<bool>("zeroProducts");

    QTest::newRow("regular files, for comparison") << false << false;
    QTest::newRow("FIFO settings file") << true << false;
    QTest::newRow("/dev/zero as products file") << false << true;
    QTest::newRow("both") << true << true;
}

void ProgramTest::specialFilesShowWindow()
{
    QFETCH(bool, fifoSettings);
    QFETCH(bool, zeroProducts);

    // The settings file lies beside the executable, so the program runs from a copy.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("kyrtessra"));
    QVERIFY(QFile::copy(QStringLiteral(KYRTESSRA_PROGRAM), program));
    const QString settings = folder.filePath(QStringLiteral("KyrTessra.tcf"));
    if (fifoSettings) {
        QVERIFY2(::mkfifo(QFile::encodeName(settings).constData(), 0600) == 0, std::strerror(errno));
    } else {
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("FULLMODE=1\n");
    }
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("share/Varnel Shared")));
    const QString products = folder.filePath(QStringLiteral("share/Varnel Shared/VarnelProducts.xml"));
    if (zeroProducts) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), products));
    } else {
        QFile file(products);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<r><p displayName=\"Alpha\" version=\"1\"/></r>");
    }

    QProcessEnvironment environment = displayEnvironment(m_display, folder.path());
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), folder.filePath(QStringLiteral("share")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, QStringList());
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));

    // A guard against a hang, far above the usual start-up time; the time itself is only printed.
    const QByteArray window = waitForWindow(process, 60000);
    const qint64 elapsed = timer.elapsed();
    if (window.isEmpty()) {
        process.kill();
        process.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("no window within 60 s; the program %1: %2")
                             .arg(process.exitStatus() == QProcess::CrashExit
                                     ? QStringLiteral("crashed")
                                     : QStringLiteral("ended with %1").arg(process.exitCode()))
                             .arg(QString::fromLocal8Bit(process.readAll()))));
    }
    qInfo("%s: window after %lld ms", QTest::currentDataTag(), elapsed);
    QVERIFY2(closeWithEscape(process, window), "Esc did not close the program");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void ProgramTest::windowWithinWorkArea_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("panel"); // device pixels a panel takes at the bottom
    QTest::addColumn<QByteArray>("scale");
    QTest::newRow("200 % on 1920 x 1080") << QStringLiteral("1920x1080") << 0 << QByteArray("2");
    QTest::newRow("200 % on 1920 x 1080, a 40-pixel panel")
        << QStringLiteral("1920x1080") << 40 << QByteArray("2");
    QTest::newRow("150 % on 1366 x 768, a 48-pixel panel")
        << QStringLiteral("1366x768") << 48 << QByteArray("1.5");
}

// A scaled form larger than the screen's free area opens smaller, whole within it, with room above
// for a title bar (30 pixels at 100 %): the letter box gives up its height. At 200 % the designed
// 617 x 525 would be 1234 x 1050 device pixels, its buttons under a panel's or the screen's edge.
void ProgramTest::windowWithinWorkArea()
{
    QFETCH(QString, screen);
    QFETCH(int, panel);
    QFETCH(QByteArray, scale);
    QProcess server;
    const QString display = startServer(server, screen);
    const auto stop = qScopeGuard([&] { stopServer(server); });
    QVERIFY2(!display.isEmpty(), server.readAllStandardError().constData());
    const int width = screen.section(QLatin1Char('x'), 0, 0).toInt();
    const int height = screen.section(QLatin1Char('x'), 1, 1).toInt();
    const QRect workArea(0, 0, width, height - panel);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = displayEnvironment(display, folder.path());
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    // What a desktop's panel leaves free, as its window manager announces it on the root window.
    if (panel > 0) {
        QProcess xprop;
        xprop.setProcessEnvironment(environment);
        xprop.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
            {QStringLiteral("-root"), QStringLiteral("-format"), QStringLiteral("_NET_WORKAREA"),
                QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"),
                QStringLiteral("0, 0, %1, %2").arg(workArea.width()).arg(workArea.height())});
        QVERIFY2(xprop.waitForFinished() && xprop.exitCode() == 0, "xprop could not set _NET_WORKAREA");
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KYRTESSRA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const QString saved = m_display;
    m_display = display;
    const auto back = qScopeGuard([&] { m_display = saved; });
    const QByteArray window = waitForWindow(program, 60000);
    QVERIFY2(!window.isEmpty(), qPrintable(QString::fromLocal8Bit(program.readAll())));

    // Where the window is, in device pixels, as the X server has it.
    const QByteArray info
        = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(window)});
    const auto value = [&](const char *key) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s*(-?\\d+)").arg(QString::fromLatin1(key)));
        return pattern.match(QString::fromLatin1(info)).captured(1).toInt();
    };
    const QRect placed(
        value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
    const int titleBar = qRound(30 * scale.toDouble());
    QVERIFY2(workArea.contains(placed) && placed.height() + titleBar <= workArea.height(),
        qPrintable(QStringLiteral("window %1,%2 %3x%4 in a work area of %5x%6")
                       .arg(placed.x())
                       .arg(placed.y())
                       .arg(placed.width())
                       .arg(placed.height())
                       .arg(workArea.width())
                       .arg(workArea.height())));
    QVERIFY2(closeWithEscape(program, window), "Esc did not close the program");
    QCOMPARE(program.exitCode(), 0);
}

// Typed into the letter, Esc asks; Esc in the question cancels it and the program runs on. Close
// (Alt+C) asks again; Enter takes the question's default, Save, whose file dialog opens in the
// documents folder with the proposed name, and Enter there saves the letter with the edit; then the
// program ends with 0.
void ProgramTest::changedLetterAsksBeforeClosing()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
    QProcessEnvironment environment = displayEnvironment(m_display, home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    // Qt's own file dialog, whatever desktop the tests run on.
    environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("DESKTOP_SESSION"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KYRTESSRA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const auto guard = qScopeGuard([&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });
    const QByteArray window = waitForWindow(program, 60000);
    QVERIFY2(!window.isEmpty(), program.readAll().constData());
    const QString id = QString::fromLatin1(window);

    // Into the letter box, the form's largest widget, at its top left.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("60"),
        QStringLiteral("60"), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
        QStringLiteral("Products wanted: Beta ")});
    const QString question = QStringLiteral("^KYR Tessra$");
    QByteArray box;
    // Esc again while the first press came before the typing was in.
    for (int attempt = 0; attempt < 10 && box.isEmpty() && program.state() == QProcess::Running; ++attempt) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        box = waitForWindow(program, question, 3000);
    }
    QVERIFY2(!box.isEmpty(), "Esc on the edited letter asked nothing");
    QCOMPARE(program.state(), QProcess::Running);

    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(box)});
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    for (int wait = 0; wait < 300 && windowShown(question); ++wait)
        program.waitForFinished(100);
    QVERIFY2(!windowShown(question), "Esc did not cancel the question");
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(windowShown(QStringLiteral("^KYRTessra$")));

    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+c")});
    box = waitForWindow(program, question, 30000);
    QVERIFY2(!box.isEmpty(), "Close on the edited letter asked nothing");
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(box)});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const QByteArray fileDialog = waitForWindow(program, QStringLiteral("^Save to file$"), 30000);
    QVERIFY2(!fileDialog.isEmpty(), "Save in the question opened no file dialog");
    // Enter once the proposed name is in; again while the dialog stays.
    for (int attempt = 0; attempt < 20 && program.state() == QProcess::Running; ++attempt) {
        if (windowShown(QStringLiteral("^Save to file$"))) {
            xdotool(
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(fileDialog)});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
        program.waitForFinished(1000);
    }
    QCOMPARE(program.state(), QProcess::NotRunning);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QStringList saved = QDir(home.filePath(QStringLiteral("Documents")))
                                  .entryList({QStringLiteral("Licence request *.txt")}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    QFile file(home.filePath(QStringLiteral("Documents/") + saved.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY2(content.contains("Products wanted: Beta "), content.left(200).constData());
    QVERIFY(content.contains("I'm sending you the locking codes for my machine:\r\n"));
}

void ProgramTest::userLanguageMnemonic_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");

    // Close's letter in each language: only a translated program answers it.
    QTest::newRow("German, Alt+L: Schließen") << "de_DE"
                                              << "alt+l";
    QTest::newRow("Polish, Alt+M: Zamknij") << "pl_PL"
                                            << "alt+m";
    QTest::newRow("French, Alt+F: Fermer") << "fr_FR"
                                           << "alt+f";
}

// The program takes the user's language from the desktop's list (LANGUAGE, here with the C locale):
// the Close button's mnemonic of that language closes it, with exit code 0.
void ProgramTest::userLanguageMnemonic()
{
    QFETCH(QString, language);
    QFETCH(QString, key);

    QTemporaryDir workingFolder;
    QVERIFY(workingFolder.isValid());
    QProcessEnvironment environment = displayEnvironment(m_display, workingFolder.path());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), language);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(workingFolder.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KYRTESSRA_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const QByteArray window = waitForWindow(program, -1);
    QVERIFY2(!window.isEmpty(), qPrintable(QString::fromLocal8Bit(program.readAll())));
    if (!closeWithEscape(program, window, key))
        QFAIL(qPrintable(QStringLiteral("%1 did not close the program").arg(key)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
