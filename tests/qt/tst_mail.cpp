// Mailing the letter: on this platform the message leaves as a mailto: URL, which a recording handler
// catches and decodes as a mail program would.
#include "kyrtessra.h"
#include "mailtourl.h"
#include "mapiclient.h"
#include "messagebox.h"
#include "testsupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <memory>

namespace {

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void record(const QUrl &url) { urls.append(url); }
};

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
            text = id == 1006 ? defaultRecipient : QStringLiteral("1");
            return true;
        };
        services.settingsFilePath = settingsDir.filePath(QStringLiteral("KyrTessra.tcf"));
        if (!settingsFile.isNull()) {
            QFile file(services.settingsFilePath);
            if (file.open(QIODevice::WriteOnly))
                file.write(settingsFile);
        }
        dialog = std::make_unique<KyrTessra>(showDialog, services);
    }

    QTextEdit *text() const { return dialog->findChild<QTextEdit *>(QStringLiteral("m_text")); }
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

} // namespace

class TestMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void urlRoundTrip_data();
    void urlRoundTrip();
    void attachmentNotCarried();
    void sendsMessage_data();
    void sendsMessage();
    void twoPressesTwoMessages();
    void editedTextIsSent();

private:
    UrlRecorder m_recorder;
};

void TestMail::initTestCase()
{
    MessageBox::setRecording(true);
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_recorder, "record");
}

void TestMail::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void TestMail::init()
{
    m_recorder.urls.clear();
    MessageBox::clearRecorded();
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

    const MailToUrl::Message message = MailToUrl::Parse(url);
    QCOMPARE(message.recipient, recipient);
    QCOMPARE(message.subject, subject);
    QCOMPARE(message.body, body);
}

void TestMail::attachmentNotCarried()
{
    MapiClient client;
    QVERIFY(client.SendMail(QStringLiteral("support@example.com"), QStringLiteral("s"), QStringLiteral("b"),
        QStringLiteral("/tmp/letter.txt")));
    QCOMPARE(m_recorder.urls.size(), 1);
    const QByteArray encoded = m_recorder.urls.at(0).toEncoded();
    QCOMPARE(encoded, QByteArray("mailto:support@example.com?subject=s&body=b"));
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

    Dialog d(hostName, defaultRecipient, settingsFile);
    QVERIFY(d.showDialog);
    QCOMPARE(d.dialog->settings().mailTo, recipient);
    if (!letter.isNull())
        d.text()->setPlainText(letter);
    const QString body = d.text()->toPlainText();
    QVERIFY(!body.isEmpty());

    d.pressMail();

    QCOMPARE(m_recorder.urls.size(), 1);
    const MailToUrl::Message message = MailToUrl::Parse(m_recorder.urls.at(0));
    QCOMPARE(message.recipient, recipient);
    QCOMPARE(message.subject, subject);
    QCOMPARE(message.body, body);
    if (!letter.isNull())
        QCOMPARE(message.body, letter);
    QVERIFY(MessageBox::recorded().isEmpty());
    QCOMPARE(d.text()->toPlainText(), body);
}

void TestMail::twoPressesTwoMessages()
{
    Dialog d;
    d.text()->setPlainText(QStringLiteral("first letter\nproducts: A"));
    d.pressMail();
    d.text()->setPlainText(QStringLiteral("second"));
    d.pressMail();

    QCOMPARE(m_recorder.urls.size(), 2);
    const MailToUrl::Message first = MailToUrl::Parse(m_recorder.urls.at(0));
    const MailToUrl::Message second = MailToUrl::Parse(m_recorder.urls.at(1));
    QCOMPARE(first.body, QStringLiteral("first letter\nproducts: A"));
    QCOMPARE(second.body, QStringLiteral("second"));
    QCOMPARE(first.subject, QStringLiteral("Locking code for WS-0417"));
    QCOMPARE(second.subject, first.subject);
    QCOMPARE(second.recipient, QStringLiteral("support@example.com"));
    QCOMPARE(first.recipient, second.recipient);
}

void TestMail::editedTextIsSent()
{
    Dialog d;
    QTextEdit *text = d.text();
    const QString composed = text->toPlainText();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("Products wanted: Beta & Gamma"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Name: Jo"));
    QCOMPARE(text->toPlainText(), composed + QStringLiteral("Products wanted: Beta & Gamma\nName: Jo"));

    d.pressMail();
    QCOMPARE(m_recorder.urls.size(), 1);
    QCOMPARE(MailToUrl::Parse(m_recorder.urls.at(0)).body, text->toPlainText());
}

QTEST_MAIN(TestMail)
#include "tst_mail.moc"
