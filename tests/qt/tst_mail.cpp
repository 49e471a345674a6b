// Mailing the letter: on this platform the message leaves as a mailto: URL, the one argument of
// xdg-open. Stand-in xdg-open scripts on PATH record what they get and end as a mail program would;
// the URL is checked against literal expectations and decoded with Qt's own URL classes. Each line of
// the body arrives without its trailing blanks; Close waits for hand-offs still under way, but not for
// the mail program one of them has reached.
#include "core/mailtourl.h"
#include "dialog/filedialog.h"
#include "dialog/kyrtessra.h"
#include "dialog/mapiclient.h"
#include "dialog/messagebox.h"
#include "dialog/rundialog.h"
#include "platform/mailbody.h"
#include "resource.h"
#include "testsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

namespace {

struct Dialog
{
    QTemporaryDir settingsDir;
    ScriptedComponent component;
    FakeProbes probes;
    bool showDialog = false;
    std::unique_ptr<KyrTessra> dialog;

    // defaultRecipient: string 1006; settingsFile: the file's bytes, null for no file.
    Dialog(const QByteArray &hostName = "WS-0417",
        const QString &defaultRecipient = QStringLiteral("support@example.com"),
        const QByteArray &settingsFile = QByteArray())
    {
        component.queryAll.text = hostName;
        KyrTessraServices services;
        services.component = &component;
        services.probes = &probes;
        services.loadString = [defaultRecipient](unsigned id, QString &text) {
            text = id == IDS_MAILTO ? defaultRecipient : QStringLiteral("1");
            return true;
        };
        services.settingsFilePath = settingsDir.filePath(QStringLiteral("KyrTessra.tcf"));
        if (!settingsFile.isNull()) {
            QFile file(services.settingsFilePath);
            if (file.open(QIODevice::WriteOnly))
                file.write(settingsFile);
        }
        this->services = services;
        dialog = std::make_unique<KyrTessra>(showDialog, services);
    }

    KyrTessraServices services;

    QPlainTextEdit *text() const { return dialog->findChild<QPlainTextEdit *>(QStringLiteral("m_text")); }
    void pressMail() const { dialog->findChild<QPushButton *>(QStringLiteral("m_copyTextPB"))->click(); }
};

QString longLetter()
{
    QString letter;
    for (int i = 0; letter.size() < 3000; ++i)
        letter += QStringLiteral("Line %1: code=%2&x; 50% \u00e9\u2122\n")
                      .arg(i)
                      .arg(i * 7919, 8, 16, QLatin1Char('0'));
    letter.truncate(3000);
    return letter;
}

// The longest URL one command-line argument holds on Linux (MAX_ARG_STRLEN, 128 KiB with the
// terminating zero), and what the default dialog's URL holds before the body.
const int LongestUrl = 128 * 1024 - 1;
const QByteArray DialogUrlStart = "mailto:support@example.com?subject=Locking%20code%20for%20WS-0417&body=";

struct Decoded
{
    QString recipient;
    QString subject;
    QString body;
};

// The body a mail program must get for letter: each line without the blanks and tabs at its end, and
// each run of two or more blanks, or a blank that begins a line, as no-break spaces.
QString mailBody(const QString &letter)
{
    QString body = QString(letter).remove(QRegularExpression(QStringLiteral("[ \t]+(?=[\r\n]|$)")));
    const QRegularExpression folded(QStringLiteral("(?:^|(?<=[\r\n])) +| {2,}"));
    QRegularExpressionMatchIterator matches = folded.globalMatch(body);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        body.replace(
            match.capturedStart(), match.capturedLength(), QString(match.capturedLength(), QChar(0x00a0)));
    }
    return body;
}

// Decodes as a mail program does, with Qt's URL classes fully decoding every part, and reads each
// CR LF of the body as one line feed.
Decoded decodeWithQt(const QByteArray &argument)
{
    const QUrl url = QUrl::fromEncoded(argument, QUrl::StrictMode);
    const QUrlQuery query(url);
    Decoded decoded;
    decoded.recipient = url.path(QUrl::FullyDecoded);
    decoded.subject = query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded);
    decoded.body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                       .replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return decoded;
}

// The mail hand-offs still under way: each is an xdg-open process that belongs to the application.
QList<QProcess *> handOffs()
{
    return qApp->findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
}

// The question before a URL of length characters, which a mail program may cut, is handed over.
QString mayBeCutText(int length)
{
    return QStringLiteral("The letter may arrive incomplete: handed to the mail program as a link, it takes "
                          "%L1 characters, and some mail programs cut links after %L2.\n"
                          "Save it to a file instead, to attach to an e-mail?")
        .arg(length)
        .arg(2000);
}

bool isMayBeCutQuestion(const MessageBox::Shown &shown)
{
    return shown.buttons == (QMessageBox::Save | QMessageBox::Ignore | QMessageBox::Cancel);
}

} // namespace

Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void urlRoundTrip_data();
    void urlRoundTrip();
    void literalUrls_data();
    void literalUrls();
    void attachmentNotCarried();
    void sendsMessage_data();
    void sendsMessage();
    void sendsWholeLongLetter();
    void handOffOutcome_data();
    void handOffOutcome();
    void longUrlAsks_data();
    void longUrlAsks();
    void mailedLetterIsKept_data();
    void mailedLetterIsKept();
    void dialogNotBlocked_data();
    void dialogNotBlocked();
    void dialogGoneFirst();
    void warningBoxOverDialog();
    void twoPressesTwoMessages();
    void editedTextIsSent();
    void blanksChangeOnlyInTheMail();
    void realXdgOpenPassesUrlUnchanged();
    void closeWaitsForHandOff_data();
    void closeWaitsForHandOff();
    void everyFailureAfterCloseWarns();
    void handOffOutlivingTheWaitRunsOn();
    void closeEndsOnceHandedOver();
    void handedOverNotWaitedFor_data();
    void handedOverNotWaitedFor();

private:
    // Puts a stand-in xdg-open into the folder first on PATH: it records its argument count and its
    // first argument, then runs commands. Not executable when executable is false.
    void installStandIn(const QByteArray &commands, bool executable = true);
    // Waits until every hand-off has ended and its process is gone.
    bool waitForHandOffs();
    QByteArray argumentCount(int call) const;
    QByteArray argument(int call) const;
    int calls() const;

    QByteArray m_path;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestMail::initTestCase()
{
    MessageBox::setRecording(true);
    m_path = qgetenv("PATH");
}

void TestMail::init()
{
    MessageBox::clearRecorded();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("calls")));
    // Only the stand-in's folder: the machine's own xdg-open must never be found.
    qputenv("PATH", QFile::encodeName(m_folder->filePath(QStringLiteral("bin"))));
}

void TestMail::cleanup()
{
    QVERIFY(waitForHandOffs());
    qputenv("PATH", m_path);
    MessageBox::setRecording(true);
}

void TestMail::installStandIn(const QByteArray &commands, bool executable)
{
    const QByteArray calls = QFile::encodeName(m_folder->filePath(QStringLiteral("calls")));
    QFile file(m_folder->filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Commands such as sleep come from the machine's folders; the program finds only the stand-in.
    QByteArray script = "#!/bin/sh\n";
    script += "PATH='" + m_path + "'\n";
    script += "calls='" + calls + "'\n";
    // Hand-offs started together run side by side: each claims its number with mkdir, which only one
    // can win, and its record appears whole (written aside, then renamed), so the test never counts
    // two calls as one or reads a half-written record.
    script += "n=0\n"
              "while ! mkdir \"$calls/slot$n\" 2>/dev/null; do n=$((n + 1)); done\n"
              "printf '%s' \"$#\" > \"$calls/slot$n/argc\" && mv \"$calls/slot$n/argc\" \"$calls/argc$n\"\n"
              "printf '%s' \"$1\" > \"$calls/slot$n/call\" && mv \"$calls/slot$n/call\" \"$calls/call$n\"\n";
    script += commands + '\n';
    file.write(script);
    file.close();
    QVERIFY(file.setPermissions(executable
            ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

bool TestMail::waitForHandOffs()
{
    // A hang guard only; a stand-in ends within milliseconds.
    QDeadlineTimer deadline(30000);
    while (!handOffs().isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    return handOffs().isEmpty();
}

QByteArray TestMail::argumentCount(int call) const
{
    QFile file(m_folder->filePath(QStringLiteral("calls/argc%1").arg(call)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray TestMail::argument(int call) const
{
    QFile file(m_folder->filePath(QStringLiteral("calls/call%1").arg(call)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int TestMail::calls() const
{
    return QDir(m_folder->filePath(QStringLiteral("calls")))
        .entryList({QStringLiteral("call*")}, QDir::Files)
        .size();
}

void TestMail::urlRoundTrip_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");

    QTest::newRow("plain") << QStringLiteral("support@example.com")
                           << QStringLiteral("Locking code for WS-0417")
                           << QStringLiteral("Dear Sir,\nplease send.");
    QTest::newRow("reserved characters")
        << QStringLiteral("a&b=c@example.com") << QStringLiteral("x&cc=evil@example.com#y")
        << QStringLiteral("a&b=c#d%e+f?g;h/i:j,k'l\"m<n>o[p]q\nbcc=x@y.z\n\r\n%0A%25 +");
    QTest::newRow("header injection") << QStringLiteral("support@example.com?cc=evil@example.com")
                                      << QStringLiteral("s\nBcc: evil@example.com")
                                      << QStringLiteral("&to=evil@example.com&subject=replaced");
    QTest::newRow("non-ASCII") << QStringLiteral("s\u00fcpport@example.com")
                               << QStringLiteral("\u00c9t\u00e9 \u2122")
                               << QStringLiteral("Alpha Viewer\u2122 \U0001F600 \u00e9");
    QTest::newRow("line breaks") << QStringLiteral("support@example.com") << QStringLiteral("s")
                                 << QStringLiteral("\n\nA\r\nB\rC\n\r\r\n%0D%0A\n");
    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("default recipient") << QStringLiteral("<enter email address here>")
                                       << QStringLiteral("Locking code for ") << QStringLiteral("%1 and %2");
}

void TestMail::urlRoundTrip()
{
    QFETCH(QString, recipient);
    QFETCH(QString, subject);
    QFETCH(QString, body);

    const QUrl url = MailToUrl::Build(recipient, subject, body);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));

    // What the handler program gets: printable ASCII only, one field separator per field.
    const QByteArray encoded = url.toEncoded();
    for (const char c : encoded)
        QVERIFY2(c > ' ' && c < 127, encoded.constData());
    QCOMPARE(encoded.count('?'), 1);
    QCOMPARE(encoded.count('&'), 1);
    QCOMPARE(encoded.count('='), 2);
    QCOMPARE(encoded.count('#'), 0);
    QCOMPARE(encoded.count('+'), 0);
    // Every line feed of the body travels as CR LF.
    const QByteArray encodedBody = encoded.mid(encoded.indexOf("&body=") + 6);
    QCOMPARE(encodedBody.count("%0A"), body.count(QLatin1Char('\n')));
    QCOMPARE(encodedBody.count("%0D%0A"), body.count(QLatin1Char('\n')));

    const Decoded decoded = decodeWithQt(encoded);
    QCOMPARE(decoded.recipient, recipient);
    QCOMPARE(decoded.subject, subject);
    QCOMPARE(decoded.body, body);

    const MailToUrl::Message message = MailToUrl::Parse(url);
    QCOMPARE(message.recipient, recipient);
    QCOMPARE(message.subject, subject);
    QCOMPARE(message.body, body);
}

void TestMail::literalUrls_data()
{
    QTest::addColumn<QByteArray>("hostName");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QByteArray>("url");

    // clang-format off
    QTest::newRow("two lines")
        << QByteArray("WS-0417") << QStringLiteral("support@example.com")
        << QStringLiteral("Dear Sir,\nplease send.")
        << QByteArray("mailto:support@example.com?subject=Locking%20code%20for%20WS-0417"
                      "&body=Dear%20Sir%2C%0D%0Aplease%20send.");
    QTest::newRow("reserved characters")
        << QByteArray("WS&cc=x#1") << QStringLiteral("a&b=c@example.com")
        << QStringLiteral("50% + 1;\n%0A&body=x?")
        << QByteArray("mailto:a%26b%3Dc@example.com?subject=Locking%20code%20for%20WS%26cc%3Dx%231"
                      "&body=50%25%20%2B%201%3B%0D%0A%250A%26body%3Dx%3F");
    QTest::newRow("non-ASCII")
        << QByteArray("WS-0417") << QStringLiteral("support@example.com")
        << QStringLiteral("\u00c9dition\nAlpha\u2122")
        << QByteArray("mailto:support@example.com?subject=Locking%20code%20for%20WS-0417"
                      "&body=%C3%89dition%0D%0AAlpha%E2%84%A2");
    QTest::newRow("trailing blanks and tabs")
        << QByteArray("WS-0417") << QStringLiteral("support@example.com")
        << QStringLiteral("Disk ID ()   \t\nMAC address (10)   1A2B\n. . . \n\nAlpha 2.0 \nEnd \t")
        << QByteArray("mailto:support@example.com?subject=Locking%20code%20for%20WS-0417"
                      "&body=Disk%20ID%20%28%29%0D%0AMAC%20address%20%2810%29%C2%A0%C2%A0%C2%A01A2B%0D%0A"
                      ".%20.%20.%0D%0A%0D%0AAlpha%202.0%0D%0AEnd");
    QTest::newRow("runs of blanks and a leading blank")
        << QByteArray("WS-0417") << QStringLiteral("support@example.com")
        << QStringLiteral("Selector  Long code\n indented, once")
        << QByteArray("mailto:support@example.com?subject=Locking%20code%20for%20WS-0417"
                      "&body=Selector%C2%A0%C2%A0Long%20code%0D%0A%C2%A0indented%2C%20once");
    QTest::newRow("empty lines, empty host name")
        << QByteArray("") << QStringLiteral("support@example.com")
        << QStringLiteral("\n\nA\nB\n")
        << QByteArray("mailto:support@example.com?subject=Locking%20code%20for%20"
                      "&body=%0D%0A%0D%0AA%0D%0AB%0D%0A");
    // clang-format on
}

// The one argument xdg-open gets, compared with URLs written out by hand.
void TestMail::literalUrls()
{
    QFETCH(QByteArray, hostName);
    QFETCH(QString, recipient);
    QFETCH(QString, letter);
    QFETCH(QByteArray, url);

    installStandIn("exit 0");
    Dialog d(hostName, recipient);
    d.text()->setPlainText(letter);
    QCOMPARE(d.text()->toPlainText(), letter);
    d.pressMail();
    QVERIFY(waitForHandOffs());
    QCOMPARE(calls(), 1);
    QCOMPARE(argumentCount(0), QByteArray("1"));
    QCOMPARE(argument(0), url);
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestMail::attachmentNotCarried()
{
    installStandIn("exit 0");
    QObject context;
    int failures = 0;
    MapiClient client;
    QVERIFY(client.SendMail(QStringLiteral("support@example.com"), QStringLiteral("s"), QStringLiteral("b"),
        QStringLiteral("/tmp/letter.txt"), &context, [&failures] { ++failures; }));
    QVERIFY(waitForHandOffs());
    QCOMPARE(argument(0), QByteArray("mailto:support@example.com?subject=s&body=b"));
    QCOMPARE(failures, 0);
}
void TestMail::sendsMessage_data()
{
    QTest::addColumn<QByteArray>("hostName");
    QTest::addColumn<QString>("defaultRecipient");
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<QString>("letter"); // null: the composed letter as it is
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("subject");

    const QString support = QStringLiteral("support@example.com");
    QTest::newRow("composed letter") << QByteArray("WS-0417") << support << QByteArray() << QString()
                                     << support << QStringLiteral("Locking code for WS-0417");
    QTest::newRow("reserved characters")
        << QByteArray("WS&0417=#1") << support << QByteArray()
        << QStringLiteral("a&b=c#d%e+f?g;h\nsubject=other&cc=evil@example.com\n%0A\n") << support
        << QStringLiteral("Locking code for WS&0417=#1");
    QTest::newRow("place markers") << QByteArray("WS-%2") << support << QByteArray()
                                   << QStringLiteral("Products wanted: %1 and %2\n") << support
                                   << QStringLiteral("Locking code for WS-%2");
    QTest::newRow("trademark sign") << QByteArray("WS-0417") << support << QByteArray()
                                    << QStringLiteral("\nAlpha Viewer\u2122 4.1\n") << support
                                    << QStringLiteral("Locking code for WS-0417");
    QTest::newRow("accented letter") << QByteArray("WS-0417") << support << QByteArray()
                                     << QStringLiteral("OS: Windows 7 \u00c9dition Int\u00e9grale") << support
                                     << QStringLiteral("Locking code for WS-0417");
    QTest::newRow("3,000-character letter")
        << QByteArray("WS-0417") << support << QByteArray() << longLetter() << support
        << QStringLiteral("Locking code for WS-0417");
    QTest::newRow("empty host name") << QByteArray("") << support << QByteArray() << QString() << support
                                     << QStringLiteral("Locking code for ");
    QTest::newRow("empty mailTo") << QByteArray("WS-0417") << QString(QLatin1String("")) << QByteArray()
                                  << QString() << QString() << QStringLiteral("Locking code for WS-0417");
    QTest::newRow("default recipient")
        << QByteArray("WS-0417") << support << QByteArray("MAILTO=\n") << QString()
        << QStringLiteral("<enter email address here>") << QStringLiteral("Locking code for WS-0417");
    QTest::newRow("recipient from the settings file")
        << QByteArray("WS-0417") << support << QByteArray("MAILTO=desk+licences@example.com\r\n") << QString()
        << QStringLiteral("desk+licences@example.com") << QStringLiteral("Locking code for WS-0417");
}

void TestMail::sendsMessage()
{
    QFETCH(QByteArray, hostName);
    QFETCH(QString, defaultRecipient);
    QFETCH(QByteArray, settingsFile);
    QFETCH(QString, letter);
    QFETCH(QString, recipient);
    QFETCH(QString, subject);

    installStandIn("exit 0");
    Dialog d(hostName, defaultRecipient, settingsFile);
    QVERIFY(d.showDialog);
    QCOMPARE(d.dialog->settings().mailTo, recipient);
    if (!letter.isNull())
        d.text()->setPlainText(letter);
    const QString body = d.text()->toPlainText();
    QVERIFY(!body.isEmpty());
    // A URL a mail program may cut goes only when the user says so.
    const bool long_ = MailToUrl::Build(recipient, subject, body).toEncoded().size() > 2000;
    MessageBox::setNextAnswer(QMessageBox::Ignore);

    d.pressMail();
    QVERIFY(waitForHandOffs());

    QCOMPARE(calls(), 1);
    QCOMPARE(argumentCount(0), QByteArray("1"));
    const Decoded decoded = decodeWithQt(argument(0));
    QCOMPARE(decoded.recipient, recipient);
    QCOMPARE(decoded.subject, subject);
    QCOMPARE(decoded.body, mailBody(body));
    if (!letter.isNull())
        QCOMPARE(decoded.body, mailBody(letter));
    QCOMPARE(MessageBox::recorded().size(), long_ ? 1 : 0);
    if (long_)
        QVERIFY(isMayBeCutQuestion(MessageBox::recorded().at(0)));
    QCOMPARE(d.text()->toPlainText(), body);
}

// A long letter goes into the text box in steps after the window shows; E-mail pressed before the
// rest is in still sends all of it.
void TestMail::sendsWholeLongLetter()
{
    installStandIn("exit 0");
    Dialog d;
    d.probes.products.items.clear();
    for (int i = 0; i < 1500; ++i)
        d.probes.products.items.append({QStringLiteral("Product %1").arg(i), QStringLiteral("2.%1").arg(i)});
    d.dialog = std::make_unique<KyrTessra>(d.showDialog, d.services);
    QVERIFY(d.showDialog);
    QVERIFY(!d.dialog->LetterComplete());
    const QString letter = ComposeFor(d.dialog->settings(), d.dialog->lockingCode(), d.probes);
    QVERIFY(letter.count(QLatin1Char('\n')) > 1500);

    MessageBox::setNextAnswer(QMessageBox::Ignore);
    d.pressMail();
    QVERIFY(waitForHandOffs());
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().at(0).text, mayBeCutText(argument(0).size()));
    QCOMPARE(calls(), 1);
    QCOMPARE(decodeWithQt(argument(0)).body, mailBody(letter));
    QCOMPARE(d.text()->toPlainText(), letter);
}

void TestMail::handOffOutcome_data()
{
    QTest::addColumn<QByteArray>("standIn"); // its commands; null: no xdg-open on PATH
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("letter"); // null: the composed letter
    QTest::addColumn<bool>("reached"); // the stand-in got the URL
    QTest::addColumn<bool>("warned");

    const QString atLongest = QString(LongestUrl - DialogUrlStart.size(), QLatin1Char('a'));
    // clang-format off
    QTest::newRow("handed over")                 << QByteArray("exit 0") << true << QString() << true << false;
    QTest::newRow("cancelled in the mail program")
        << QByteArray("sleep 0.2; exit 0") << true << QString() << true << false;
    QTest::newRow("no xdg-open")                 << QByteArray() << true << QString() << false << true;
    QTest::newRow("xdg-open not executable")     << QByteArray("exit 0") << false << QString() << false << true;
    QTest::newRow("no handler found (3)")        << QByteArray("exit 3") << true << QString() << true << true;
    QTest::newRow("mail program failed (4)")     << QByteArray("exit 4") << true << QString() << true << true;
    QTest::newRow("exit 1")                      << QByteArray("exit 1") << true << QString() << true << true;
    QTest::newRow("killed")                      << QByteArray("kill -KILL $$") << true << QString() << true << true;
    QTest::newRow("URL of the longest argument") << QByteArray("exit 0") << true << atLongest << true << false;
    QTest::newRow("URL one byte too long")
        << QByteArray("exit 0") << true << atLongest + QLatin1Char('a') << false << true;
    // 22,000 characters grow to 132,000 bytes once encoded.
    QTest::newRow("non-ASCII letter grows too long")
        << QByteArray("exit 0") << true << QString(22000, QChar(0x00e9)) << false << true;
    // clang-format on
}

void TestMail::handOffOutcome()
{
    QFETCH(QByteArray, standIn);
    QFETCH(bool, executable);
    QFETCH(QString, letter);
    QFETCH(bool, reached);
    QFETCH(bool, warned);

    if (!standIn.isNull())
        installStandIn(standIn, executable);
    Dialog d;
    if (!letter.isNull())
        d.text()->setPlainText(letter);
    const QString before = d.text()->toPlainText();
    // Asked first when the URL may be cut, and handed over all the same; one that no argument can
    // hold is not asked about.
    const int length = (DialogUrlStart
        + QString::fromStdU16String(platform::MailBodyText(before.toStdU16String()))
              .replace(QLatin1Char('\n'), QLatin1String("\r\n"))
              .toUtf8()
              .toPercentEncoding())
                           .size();
    const bool asked = length > 2000 && length <= LongestUrl;
    MessageBox::setNextAnswer(QMessageBox::Ignore);
    d.pressMail();
    QVERIFY(waitForHandOffs());

    QCOMPARE(calls(), reached ? 1 : 0);
    if (reached) {
        const QByteArray url = argument(0);
        QVERIFY(url.startsWith(DialogUrlStart));
        QVERIFY(url.size() <= LongestUrl);
        QCOMPARE(decodeWithQt(url).body, mailBody(before));
    }
    QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), (warned ? 1 : 0) + (asked ? 1 : 0));
    if (asked) {
        QCOMPARE(shown.at(0).text, mayBeCutText(length));
        shown.removeFirst();
    }
    if (warned) {
        QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
        QCOMPARE(shown.at(0).caption, QStringLiteral("KYR Tessra"));
        QCOMPARE(shown.at(0).text,
            QStringLiteral("The letter could not be handed to a mail program.\n"
                           "Save writes it to a file that you can attach to an e-mail."));
        QVERIFY(shown.at(0).hasParent);
    }
    QCOMPARE(d.text()->toPlainText(), before);
}

void TestMail::longUrlAsks_data()
{
    QTest::addColumn<int>("length"); // of the URL
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("saveAs"); // the file dialog's answer; null: not asked
    QTest::addColumn<bool>("handedOver");

    // clang-format off
    QTest::newRow("2,000 characters: not asked")      << 2000 << QMessageBox::NoButton << QString() << true;
    QTest::newRow("2,001, e-mailed anyway")           << 2001 << QMessageBox::Ignore << QString() << true;
    QTest::newRow("2,001, cancelled")                 << 2001 << QMessageBox::Cancel << QString() << false;
    QTest::newRow("2,001, saved instead")             << 2001 << QMessageBox::Save << QStringLiteral("letter.txt") << false;
    QTest::newRow("2,001, save cancelled")            << 2001 << QMessageBox::Save << QStringLiteral("") << false;
    QTest::newRow("100,000, e-mailed anyway")         << 100000 << QMessageBox::Ignore << QString() << true;
    // clang-format on
}

// A URL a mail program may cut is handed over only when the user wants it so; Save is offered
// instead, and is the default.
void TestMail::longUrlAsks()
{
    QFETCH(int, length);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, handedOver);

    installStandIn("exit 0");
    Dialog d;
    const QString letter(length - DialogUrlStart.size(), QLatin1Char('a'));
    d.text()->setPlainText(letter);
    if (answer != QMessageBox::NoButton)
        MessageBox::setNextAnswer(answer);
    const QString path = saveAs.isEmpty() ? saveAs : m_folder->filePath(saveAs);
    if (!path.isNull())
        FileDialog::setNextFileName(path);
    d.pressMail();
    QVERIFY(waitForHandOffs());
    QCOMPARE(FileDialog::pendingAnswers(), 0);

    QCOMPARE(calls(), handedOver ? 1 : 0);
    if (handedOver)
        QCOMPARE(argument(0).size(), length);
    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), answer == QMessageBox::NoButton ? 0 : 1);
    if (!shown.isEmpty()) {
        QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
        QCOMPARE(shown.at(0).caption, QStringLiteral("KYR Tessra"));
        QCOMPARE(shown.at(0).text, mayBeCutText(length));
        QCOMPARE(shown.at(0).parent, d.dialog.get());
        QCOMPARE(shown.at(0).buttons, QMessageBox::Save | QMessageBox::Ignore | QMessageBox::Cancel);
        QCOMPARE(shown.at(0).defaultButton, QMessageBox::Save);
        QCOMPARE(shown.at(0).escapeButton, QMessageBox::Cancel);
        QCOMPARE(shown.at(0).buttonTexts.value(QMessageBox::Ignore), QStringLiteral("E-mail Anyway"));
        QCOMPARE(shown.at(0).buttonTexts.size(), 1);
    }
    if (!path.isEmpty()) {
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), letter.toUtf8() + "\r\n");
    }
    // Only a letter on its way or saved counts as kept.
    QCOMPARE(d.dialog->LetterChanged(), !handedOver && path.isEmpty());
    QCOMPARE(d.text()->toPlainText(), letter);
}

void TestMail::mailedLetterIsKept_data()
{
    QTest::addColumn<QByteArray>("standIn");
    QTest::addColumn<bool>("editAfter");
    QTest::addColumn<bool>("changed");

    // clang-format off
    QTest::newRow("handed over")                  << QByteArray("exit 0") << false << false;
    QTest::newRow("handed over, edited after")    << QByteArray("exit 0") << true << true;
    QTest::newRow("no handler found (3)")         << QByteArray("exit 3") << false << true;
    QTest::newRow("failed after a while")         << QByteArray("sleep 0.2; exit 4") << false << true;
    // clang-format on
}

// A letter handed to the mail program is kept as far as closing goes, until the hand-off fails.
void TestMail::mailedLetterIsKept()
{
    QFETCH(QByteArray, standIn);
    QFETCH(bool, editAfter);
    QFETCH(bool, changed);

    installStandIn(standIn);
    Dialog d;
    d.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));
    d.text()->appendPlainText(QStringLiteral("Products wanted: Beta"));
    QVERIFY(d.dialog->LetterChanged());
    d.pressMail();
    QVERIFY(waitForHandOffs());
    if (editAfter)
        d.text()->appendPlainText(QStringLiteral("Name: Jo"));
    QCOMPARE(d.dialog->LetterChanged(), changed);

    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    QTest::keyClick(d.text(), Qt::Key_Escape);
    QCOMPARE(MessageBox::recorded().size(), changed ? 1 : 0);
    QCOMPARE(d.dialog->isVisible(), changed);
}

void TestMail::dialogNotBlocked_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("warned");
    QTest::newRow("ends well") << 0 << false;
    QTest::newRow("ends in failure") << 4 << true;
}

// The dialog goes on while xdg-open runs, and hears of its end later.
void TestMail::dialogNotBlocked()
{
    QFETCH(int, exitCode);
    QFETCH(bool, warned);

    const QByteArray release = QFile::encodeName(m_folder->filePath(QStringLiteral("release")));
    installStandIn(
        "while [ ! -e '" + release + "' ]; do sleep 0.05; done\nexit " + QByteArray::number(exitCode));
    Dialog d;
    d.pressMail();
    // The press has returned while the stand-in waits; the text box still takes typing.
    QTRY_VERIFY_WITH_TIMEOUT(calls() == 1, 30000);
    QCOMPARE(handOffs().size(), 1);
    d.text()->setPlainText(QStringLiteral("typed while the mail program runs"));
    QTest::qWait(100);
    QCOMPARE(handOffs().size(), 1);
    QVERIFY(MessageBox::recorded().isEmpty());

    QFile file(QFile::decodeName(release));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(waitForHandOffs());
    QCOMPARE(MessageBox::recorded().size(), warned ? 1 : 0);
}

// A mail program may outlive the dialog: its end then shows nothing and harms nothing.
void TestMail::dialogGoneFirst()
{
    const QByteArray release = QFile::encodeName(m_folder->filePath(QStringLiteral("release")));
    installStandIn("while [ ! -e '" + release + "' ]; do sleep 0.05; done\nexit 4");
    {
        Dialog d;
        d.pressMail();
        QTRY_VERIFY_WITH_TIMEOUT(calls() == 1, 30000);
    }
    QCOMPARE(handOffs().size(), 1);
    QFile file(QFile::decodeName(release));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(waitForHandOffs());
    QVERIFY(MessageBox::recorded().isEmpty());
}

// The real warning: a modal box over the dialog, with one OK button.
void TestMail::warningBoxOverDialog()
{
    MessageBox::setRecording(false);
    Dialog d;
    d.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));

    QMessageBox *seen = nullptr;
    QWidget *seenParent = nullptr;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        seen = box;
        seenParent = box->parentWidget();
        caption = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        icon = box->icon();
        box->accept();
    });
    poll.start();
    d.pressMail(); // no xdg-open on PATH
    QTRY_VERIFY_WITH_TIMEOUT(seen != nullptr, 30000);
    QCOMPARE(seenParent, d.dialog.get());
    QCOMPARE(caption, QStringLiteral("KYR Tessra"));
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(text.startsWith(QStringLiteral("The letter could not be handed to a mail program.")));
}

void TestMail::twoPressesTwoMessages()
{
    installStandIn("exit 0");
    Dialog d;
    d.text()->setPlainText(QStringLiteral("first letter\nproducts: A"));
    d.pressMail();
    QVERIFY(waitForHandOffs());
    d.text()->setPlainText(QStringLiteral("second"));
    d.pressMail();
    QVERIFY(waitForHandOffs());

    QCOMPARE(calls(), 2);
    QCOMPARE(argument(0),
        QByteArray("mailto:support@example.com?subject=Locking%20code%20for%20WS-0417"
                   "&body=first%20letter%0D%0Aproducts%3A%20A"));
    QCOMPARE(argument(1), DialogUrlStart + "second");
}

void TestMail::editedTextIsSent()
{
    installStandIn("exit 0");
    Dialog d;
    QPlainTextEdit *text = d.text();
    const QString composed = text->toPlainText();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("Products wanted: Beta & Gamma"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Name: Jo"));
    QCOMPARE(text->toPlainText(), composed + QStringLiteral("Products wanted: Beta & Gamma\nName: Jo"));

    d.pressMail();
    QVERIFY(waitForHandOffs());
    QCOMPARE(decodeWithQt(argument(0)).body, mailBody(text->toPlainText()));
    QVERIFY(argument(0).endsWith("Products%20wanted%3A%20Beta%20%26%20Gamma%0D%0AName%3A%20Jo"));
}

// The composed letter's lines that end in blanks (". . . ") lose them in the mail only, and its
// columns of blanks go as no-break spaces, which a mail program composing in HTML keeps; the text
// box, and so Save, keep the letter as it stands.
void TestMail::blanksChangeOnlyInTheMail()
{
    installStandIn("exit 0");
    Dialog d;
    d.text()->appendPlainText(QStringLiteral("Alpha 2.0  \t\nBeta 1.1 "));
    const QString letter = d.text()->toPlainText();
    QVERIFY(letter.contains(QStringLiteral(". . . \n")));
    QVERIFY(letter.endsWith(QStringLiteral("Alpha 2.0  \t\nBeta 1.1 ")));
    d.pressMail();
    QVERIFY(waitForHandOffs());

    const QString body = decodeWithQt(argument(0)).body;
    QVERIFY(body.contains(QStringLiteral("\n. . .\n\n")));
    QVERIFY(body.endsWith(QStringLiteral("\nAlpha 2.0\nBeta 1.1")));
    for (const QString &line : body.split(QLatin1Char('\n'))) {
        QVERIFY2(!line.endsWith(QLatin1Char(' ')) && !line.endsWith(QLatin1Char('\t')), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("  ")) && !line.startsWith(QLatin1Char(' ')), qPrintable(line));
    }
    // The table's rows keep their columns, one no-break space for each blank.
    const QChar nbsp(0x00a0);
    QVERIFY(body.contains(QStringLiteral("Selector") + QString(11, nbsp) + QStringLiteral("Long locking code")
        + QString(6, nbsp) + QStringLiteral("Short locking code\n")));
    QVERIFY(body.contains(QStringLiteral("\nDisk ID (4)") + QString(8, nbsp)));
    // Read with those as blanks, nothing but the trailing blanks is missing.
    QCOMPARE(QString(body).replace(nbsp, QLatin1Char(' ')).split(QLatin1Char('\n')).size(),
        letter.split(QLatin1Char('\n')).size());
    QCOMPARE(QString(body).replace(nbsp, QLatin1Char(' ')),
        QString(letter).remove(QRegularExpression(QStringLiteral("[ \t]+(?=\n|$)"))));
    QCOMPARE(d.text()->toPlainText(), letter);
    QVERIFY(!letter.contains(nbsp));
}

// The machine's own xdg-open (xdg-utils), in a throwaway home whose only mailto handler is a desktop
// entry that records its arguments: the handler gets the URL itself, one argument, byte for byte, as
// a mail program started by the desktop would (xdg-email would rewrite it for some).
void TestMail::realXdgOpenPassesUrlUnchanged()
{
    const QString xdgOpen = QStandardPaths::findExecutable(
        QStringLiteral("xdg-open"), {QFile::decodeName(m_path).split(QLatin1Char(':'))});
    QVERIFY2(!xdgOpen.isEmpty(), "xdg-open (xdg-utils) is not installed");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("data/applications")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("config")));
    const QByteArray recorded = QFile::encodeName(home.filePath(QStringLiteral("recorded")));
    const QString handler = home.filePath(QStringLiteral("handler"));
    {
        QFile script(handler);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' \"$#\" > '" + recorded + ".argc'\nprintf '%s' \"$1\" > '"
            + recorded + "'\n");
        script.close();
        QVERIFY(
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QFile entry(home.filePath(QStringLiteral("data/applications/recording-mail.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Recording mail program\nExec="
            + QFile::encodeName(handler) + " %u\nMimeType=x-scheme-handler/mailto;\n");
        entry.close();
        QFile list(home.filePath(QStringLiteral("config/mimeapps.list")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nx-scheme-handler/mailto=recording-mail.desktop\n");
    }

    // A plain X session of no known desktop, so xdg-open asks the mailto handler of the home; the
    // display is never contacted.
    const QByteArrayList names {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS",
        "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
        "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
        "BROWSER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
    QList<QPair<QByteArray, QByteArray>> saved;
    for (const QByteArray &name : names) {
        saved << qMakePair(
            name, qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData()) : QByteArray());
        qunsetenv(name.constData());
    }
    const auto restore = qScopeGuard([&saved] {
        for (const auto &entry : saved) {
            if (entry.second.isNull())
                qunsetenv(entry.first.constData());
            else
                qputenv(entry.first.constData(), entry.second);
        }
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qputenv("DISPLAY", ":4999");
    // The stand-ins' folder holds no xdg-open here: the machine's own is found after it.
    qputenv("PATH", QFile::encodeName(m_folder->filePath(QStringLiteral("bin"))) + ':' + m_path);

    Dialog d;
    d.text()->setPlainText(QStringLiteral("Disk ID ()   \n<PRODUCT NAME HERE>\n. . . \n\n<YOUR NAME HERE>\n"
                                          "50% & 1+1 #\u00e9\u2122 \U0001F511"));
    d.pressMail();
    QVERIFY(waitForHandOffs());
    QVERIFY(MessageBox::recorded().isEmpty());

    QFile got(QFile::decodeName(recorded));
    QVERIFY2(got.open(QIODevice::ReadOnly), "the mailto handler was not started");
    const QByteArray url = got.readAll();
    QCOMPARE(url,
        MailToUrl::Build(QStringLiteral("support@example.com"), QStringLiteral("Locking code for WS-0417"),
            d.text()->toPlainText())
            .toEncoded());
    QFile count(QFile::decodeName(recorded + ".argc"));
    QVERIFY(count.open(QIODevice::ReadOnly));
    QCOMPARE(count.readAll(), QByteArray("1"));
    QCOMPARE(decodeWithQt(url).body,
        QStringLiteral("Disk ID ()\n<PRODUCT NAME HERE>\n. . .\n\n<YOUR NAME HERE>\n"
                       "50% & 1+1 #\u00e9\u2122 \U0001F511"));
}

void TestMail::closeWaitsForHandOff_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("warned");
    QTest::newRow("handed over") << 0 << false;
    QTest::newRow("mail program failed") << 4 << true;
}

// E-mail, then Close at once: the program's run (runReportDialog) hides the window and returns only
// once the hand-off, which takes a second, has ended; its failure still gets the warning.
void TestMail::closeWaitsForHandOff()
{
    QFETCH(int, exitCode);
    QFETCH(bool, warned);

    const QString marker = m_folder->filePath(QStringLiteral("handed-over"));
    installStandIn("sleep 1\n: > '" + QFile::encodeName(marker) + "'\nexit " + QByteArray::number(exitCode));
    Dialog d; // its services; the run builds a dialog of its own from them

    KyrTessra *shown = nullptr;
    bool closed = false;
    bool visibleAfterClose = false;
    int looksAfterClose = 0;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, [&] {
        if (!shown) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = dynamic_cast<KyrTessra *>(widget);
                if (dialog && dialog != d.dialog.get() && dialog->isVisible())
                    shown = dialog;
            }
            if (!shown)
                return;
            shown->findChild<QPushButton *>(QStringLiteral("m_copyTextPB"))->click();
            shown->findChild<QPushButton *>(QStringLiteral("m_OKPB"))->click();
            closed = true;
            return;
        }
        if (closed && handOffs().size() == 1) {
            ++looksAfterClose;
            visibleAfterClose = visibleAfterClose || shown->isVisible();
        }
    });
    look.start();
    const int runResult = runReportDialog(*qApp, d.services);
    look.stop();

    QVERIFY(closed);
    QCOMPARE(runResult, 0);
    // The hand-off reached its end before the run returned.
    QVERIFY(QFile::exists(marker));
    QCOMPARE(calls(), 1);
    QCOMPARE(MessageBox::recorded().size(), warned ? 1 : 0);
    // The wait went on with the window hidden.
    QVERIFY(looksAfterClose > 0);
    QVERIFY(!visibleAfterClose);
}

// Real warning boxes, one after the other, while the closed program waits: the first box's close must
// not end the wait, nor keep the second box from showing.
void TestMail::everyFailureAfterCloseWarns()
{
    MessageBox::setRecording(false);
    const QByteArray release = QFile::encodeName(m_folder->filePath(QStringLiteral("release")));
    // The first hand-off fails after a second, the second once the first warning has been answered.
    installStandIn("if [ $n = 0 ]; then sleep 1; exit 4; fi\nwhile [ ! -e '" + release
        + "' ]; do sleep 0.05; done\nexit 4");
    Dialog d;

    KyrTessra *shown = nullptr;
    int boxes = 0;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, [&] {
        if (!shown) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = dynamic_cast<KyrTessra *>(widget);
                if (dialog && dialog != d.dialog.get() && dialog->isVisible())
                    shown = dialog;
            }
            if (!shown)
                return;
            shown->findChild<QPushButton *>(QStringLiteral("m_copyTextPB"))->click();
            shown->findChild<QPushButton *>(QStringLiteral("m_copyTextPB"))->click();
            shown->findChild<QPushButton *>(QStringLiteral("m_OKPB"))->click();
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        box->accept();
        if (++boxes == 1) {
            QFile file(QFile::decodeName(release));
            file.open(QIODevice::WriteOnly);
        }
    });
    look.start();
    const int runResult = runReportDialog(*qApp, d.services);
    look.stop();

    QCOMPARE(runResult, 0);
    QCOMPARE(calls(), 2);
    QCOMPARE(boxes, 2);
}

// A hand-off still running when the wait is over is left to run: it leaves the application, whose end
// would kill it, and is never ended.
void TestMail::handOffOutlivingTheWaitRunsOn()
{
    const QString release = m_folder->filePath(QStringLiteral("release"));
    const QString marker = m_folder->filePath(QStringLiteral("handed-over"));
    installStandIn("while [ ! -e '" + QFile::encodeName(release) + "' ]; do sleep 0.05; done\n: > '"
        + QFile::encodeName(marker) + "'\nexit 0");
    Dialog d;
    d.pressMail();
    QTRY_VERIFY_WITH_TIMEOUT(calls() == 1, 30000);
    MapiClient::FinishHandOffs(0);
    // No longer the application's: deleting the application would not end it.
    QVERIFY(handOffs().isEmpty());

    QFile file(release);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
    QVERIFY(MessageBox::recorded().isEmpty());
}

// E-mail, then Close at once, with a mail program that was not running: xdg-open stays alive as its
// parent until the user closes it. The run ends once the hand-off has run for MapiClient's
// HandedOverAfter (5 seconds) without failing, never waiting for the mail program, and leaves it
// running. The test releases the stand-in 15 seconds after Close, within the run's longest wait, so
// only a run that went on waiting for it would see it end.
void TestMail::closeEndsOnceHandedOver()
{
    const QString release = m_folder->filePath(QStringLiteral("release"));
    const QString ended = m_folder->filePath(QStringLiteral("ended"));
    installStandIn("while [ ! -e '" + QFile::encodeName(release) + "' ]; do sleep 0.05; done\n: > '"
        + QFile::encodeName(ended) + "'\nexit 0");
    Dialog d; // its services; the run builds a dialog of its own from them

    QTimer releaser;
    releaser.setSingleShot(true);
    connect(&releaser, &QTimer::timeout, [&release] {
        QFile file(release);
        file.open(QIODevice::WriteOnly);
    });
    bool closed = false;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = dynamic_cast<KyrTessra *>(widget);
            if (closed || !dialog || dialog == d.dialog.get() || !dialog->isVisible())
                continue;
            dialog->findChild<QPushButton *>(QStringLiteral("m_copyTextPB"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("m_OKPB"))->click();
            closed = true;
            releaser.start(15000);
        }
    });
    look.start();
    const int runResult = runReportDialog(*qApp, d.services);
    look.stop();
    releaser.stop();

    QVERIFY(closed);
    QCOMPARE(runResult, 0);
    QCOMPARE(calls(), 1);
    // The run did not wait for the mail program, which lives on outside the application.
    QVERIFY(!QFile::exists(release));
    QVERIFY(!QFile::exists(ended));
    QVERIFY(handOffs().isEmpty());
    QVERIFY(MessageBox::recorded().isEmpty());
    QFile file(release);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ended), 30000);
}

void TestMail::handedOverNotWaitedFor_data()
{
    QTest::addColumn<QByteArray>("standIn"); // its commands before it marks its end
    QTest::addColumn<int>("handedOverMsecs");
    QTest::addColumn<bool>("ended"); // within the wait
    QTest::addColumn<bool>("warned");
    // clang-format off
    QTest::newRow("runs on past the hand-over")
        << QByteArray("while [ ! -e \"$release\" ]; do sleep 0.05; done") << 100 << false << false;
    QTest::newRow("hands over within the hand-over")  << QByteArray("sleep 0.3; status=0") << 20000 << true << false;
    QTest::newRow("fails within the hand-over")       << QByteArray("sleep 0.3; status=4") << 20000 << true << true;
    // clang-format on
}

// The wait after Close, with a hand-over time of the test's. The test releases a stand-in that runs
// on only 20 seconds into the wait, so only a wait that went on for the mail program would see it end.
void TestMail::handedOverNotWaitedFor()
{
    QFETCH(QByteArray, standIn);
    QFETCH(int, handedOverMsecs);
    QFETCH(bool, ended);
    QFETCH(bool, warned);

    const QString release = m_folder->filePath(QStringLiteral("release"));
    const QString marker = m_folder->filePath(QStringLiteral("ended"));
    installStandIn("release='" + QFile::encodeName(release) + "'\nstatus=0\n" + standIn + "\n: > '"
        + QFile::encodeName(marker) + "'\nexit $status");
    Dialog d;
    d.pressMail();
    QTRY_VERIFY_WITH_TIMEOUT(calls() == 1, 30000);
    QTimer releaser;
    releaser.setSingleShot(true);
    connect(&releaser, &QTimer::timeout, [&release] {
        QFile file(release);
        file.open(QIODevice::WriteOnly);
    });
    releaser.start(20000);
    MapiClient::FinishHandOffs(60000, handedOverMsecs);

    QCOMPARE(QFile::exists(marker), ended);
    QVERIFY(!QFile::exists(release));
    // One not waited for has left the application, which would end it; none is running in it.
    for (const QProcess *process : handOffs())
        QCOMPARE(process->state(), QProcess::NotRunning);
    QCOMPARE(MessageBox::recorded().size(), warned ? 1 : 0);
    QFile file(release);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
}

QTEST_MAIN(TestMail)
#include "tst_mail.moc"
