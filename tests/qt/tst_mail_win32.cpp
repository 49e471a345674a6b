// Mailing the letter on Windows: MapiClient through a recording MAPI32.DLL (tests/wine/) in the
// system folder, and the mailto: URL handed to the shell when Simple MAPI does not get the message
// there. A recording program (tests/wine/urlrecorder.cpp) stands in for the mailto: handler.
//
// Run under Wine with WINEDLLOVERRIDES=mapi32=n (the recorder, never Wine's own library), once for
// each state of the system folder, chosen by KYRTESSRA_MAPI_LIBRARY: "recorder" (the full recording
// library), "logon-only" (a library without the send entry points) or "none" (no library at all). A
// library, once loaded, stays loaded for the process, so one process sees one state.
#include "core/mailtourl.h"
#include "dialog/kyrtessra.h"
#include "dialog/messagebox.h"
#include "testdialog.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The program's message-box seam, not the Windows macro.
#undef MessageBox

#include <memory>

namespace {

enum class Library
{
    Recorder,
    LogonOnly,
    None
};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString systemLibraryPath()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return QString::fromWCharArray(folder, int(length)) + QStringLiteral("\\MAPI32.DLL");
}

// "name=value" lines of a record file.
QMap<QString, QString> readRecord(const QString &path)
{
    QMap<QString, QString> fields;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fields;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            fields.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return fields;
}

// As the recorder writes wide texts: "utf16:" and four hexadecimal digits a unit.
QString utf16(const QString &text)
{
    QString result = QStringLiteral("utf16:");
    for (const QChar c : text)
        result += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return result;
}

// The note text a letter without blanks at its line ends goes as: each run of two or more blanks,
// and a blank that begins a line, as no-break spaces, which mail programs composing in HTML keep.
QString mailBody(const QString &letter)
{
    QString body = letter;
    const QRegularExpression folded(QStringLiteral("(?:^|(?<=[\r\n])) +| {2,}"));
    QRegularExpressionMatchIterator runs = folded.globalMatch(body);
    while (runs.hasNext()) {
        const QRegularExpressionMatch run = runs.next();
        body.replace(run.capturedStart(), run.capturedLength(), QString(run.capturedLength(), QChar(0x00a0)));
    }
    return body;
}

const QString MailToKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\mailto");
const QString ClassesRootKey = QStringLiteral("HKEY_CLASSES_ROOT\\mailto");

} // namespace

Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestMailWin32 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void handOff_data();
    void handOff();
    void literalUrl();

private:
    // Registers command as the mailto: handler for the user and in the classes root.
    void registerHandler(const QString &command);
    QByteArray urlRecord() const;
    // Whether the shell's program has finished its record; it runs on its own, after the press.
    bool urlRecorded() const;

    Library m_library = Library::Recorder;
    QString m_saved; // where the system folder's own MAPI32.DLL was moved
    QString m_classesRootCommand; // the classes root's handler before the test
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_mapiRecord;
    QString m_urlRecord;
};

void TestMailWin32::initTestCase()
{
    MessageBox::setRecording(true);
    const QByteArray mode = qgetenv("KYRTESSRA_MAPI_LIBRARY");
    QString source;
    if (mode.isEmpty() || mode == "recorder") {
        m_library = Library::Recorder;
        source = QStringLiteral(KYRTESSRA_MAPI_RECORDER);
    } else if (mode == "logon-only") {
        m_library = Library::LogonOnly;
        source = QStringLiteral(KYRTESSRA_MAPI_LOGON_ONLY);
    } else if (mode == "none") {
        m_library = Library::None;
    } else {
        QFAIL(qPrintable(QStringLiteral("KYRTESSRA_MAPI_LIBRARY=%1: not recorder, logon-only or none")
                             .arg(QString::fromLocal8Bit(mode))));
    }
    qInfo("system folder's MAPI32.DLL: %s", mode.isEmpty() ? "recorder" : mode.constData());

    // Whatever lies in the system folder (Wine's placeholder) is moved aside and put back at the end.
    const QString target = systemLibraryPath();
    m_saved = target + QStringLiteral(".kyrtessra-saved");
    if (QFile::exists(target)) {
        QFile::remove(m_saved);
        QVERIFY2(QFile::rename(target, m_saved), qPrintable(target));
    }
    if (!source.isEmpty())
        QVERIFY2(
            QFile::copy(nativePath(source), target), qPrintable(source + QStringLiteral(" to ") + target));

    QSettings root(ClassesRootKey, QSettings::NativeFormat);
    m_classesRootCommand = root.value(QStringLiteral("shell/open/command/."), QString()).toString();
}

void TestMailWin32::cleanupTestCase()
{
    // A loaded library can be moved aside though not deleted.
    const QString target = systemLibraryPath();
    if (QFile::exists(target)) {
        const QString used = target + QStringLiteral(".kyrtessra-used");
        QFile::remove(used);
        QFile::rename(target, used);
        QFile::remove(used);
    }
    if (QFile::exists(m_saved))
        QVERIFY(QFile::rename(m_saved, target));
    QSettings(MailToKey, QSettings::NativeFormat).remove(QString());
    QSettings root(ClassesRootKey, QSettings::NativeFormat);
    root.setValue(QStringLiteral("shell/open/command/."), m_classesRootCommand);
}

void TestMailWin32::init()
{
    MessageBox::clearRecorded();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_mapiRecord = nativePath(m_folder->filePath(QStringLiteral("mapi.txt")));
    m_urlRecord = nativePath(m_folder->filePath(QStringLiteral("url.txt")));
    qputenv("KYRTESSRA_MAPI_RECORD", m_mapiRecord.toLocal8Bit());
    qputenv("KYRTESSRA_URL_RECORD", m_urlRecord.toLocal8Bit());
}

void TestMailWin32::cleanup()
{
    qunsetenv("KYRTESSRA_MAPI_STATUS");
}

void TestMailWin32::registerHandler(const QString &command)
{
    for (const QString &key : {MailToKey, ClassesRootKey}) {
        QSettings settings(key, QSettings::NativeFormat);
        settings.setValue(QStringLiteral("."), QStringLiteral("URL:MailTo Protocol"));
        settings.setValue(QStringLiteral("URL Protocol"), QString(QLatin1String("")));
        settings.setValue(QStringLiteral("shell/open/command/."), command);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
}

QByteArray TestMailWin32::urlRecord() const
{
    QFile file(m_urlRecord);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestMailWin32::urlRecorded() const
{
    return urlRecord().endsWith("end\n");
}

void TestMailWin32::handOff_data()
{
    QTest::addColumn<int>("status"); // what the recording library answers
    QTest::addColumn<bool>("handlerWorks"); // the mailto: handler is a program that exists
    QTest::addColumn<int>("letterLength"); // 0: the short letter
    QTest::addColumn<QMessageBox::StandardButton>("answer"); // to a question about a long URL

    const auto none = QMessageBox::NoButton;
    // clang-format off
    QTest::newRow("sent")                           << 0 << true << 0 << none;
    QTest::newRow("cancelled by the user (1)")      << 1 << true << 0 << none;
    QTest::newRow("failure (2)")                    << 2 << true << 0 << none;
    QTest::newRow("log-on failure (3)")             << 3 << true << 0 << none;
    QTest::newRow("unknown recipient (14)")         << 14 << true << 0 << none;
    QTest::newRow("sent, no handler program")       << 0 << false << 0 << none;
    QTest::newRow("failure (2), no handler program") << 2 << false << 0 << none;
    // A URL a handler may cut: through Simple MAPI without a question, to the shell only when the
    // user says so. (Not handed over here: Wine's shell does not come back from a URL this long.)
    QTest::newRow("long letter, sent")              << 0 << true << 3000 << QMessageBox::Cancel;
        QTest::newRow("long letter, failure, cancelled") << 2 << true << 3000 << QMessageBox::Cancel;
    // clang-format on
}

void TestMailWin32::handOff()
{
    QFETCH(int, status);
    QFETCH(bool, handlerWorks);
    QFETCH(int, letterLength);
    QFETCH(QMessageBox::StandardButton, answer);

    registerHandler(handlerWorks
            ? QStringLiteral("\"%1\" \"%2\"")
                  .arg(nativePath(QStringLiteral(KYRTESSRA_URL_RECORDER)), QStringLiteral("%1"))
            : QStringLiteral("\"C:\\no such folder\\nohandler.exe\" \"%1\""));
    qputenv("KYRTESSRA_MAPI_STATUS", QByteArray::number(status));

    // Simple MAPI answers only from the full library; anything but success or a cancel, or no
    // answer at all, sends the letter on to the shell.
    const bool mapiAnswers = m_library == Library::Recorder;
    const bool fallback = !mapiAnswers || (status != 0 && status != 1);

    TestDialog d;
    QVERIFY(d.showDialog);
    QString letter = QStringLiteral("Dear Sir,\nplease send.\n\u00c9dition \u0141\u00f3d\u017a\u2122");
    while (letter.size() < letterLength)
        letter += QStringLiteral("\nDisk ID (4)        1A2B3C4D5E6F7081       ABCDE");
    d.text()->setPlainText(letter);
    const QByteArray url = MailToUrl::Build(
        QStringLiteral("support@example.com"), QStringLiteral("Locking code for WS-0417"), letter)
                               .toEncoded();
    const bool asked = fallback && url.size() > 2000;
    QCOMPARE(letterLength > 0, url.size() > 2000);
    if (answer != QMessageBox::NoButton)
        MessageBox::setNextAnswer(answer);
    d.pressMail();

    const QMap<QString, QString> mapi = readRecord(m_mapiRecord);
    if (mapiAnswers) {
        QCOMPARE(mapi.value(QStringLiteral("send.entry")), QStringLiteral("MAPISendMailW"));
        QCOMPARE(
            mapi.value(QStringLiteral("send.flags")), QStringLiteral("9")); // MAPI_LOGON_UI | MAPI_DIALOG
        QCOMPARE(mapi.value(QStringLiteral("recip0.lpszName")), utf16(QStringLiteral("support@example.com")));
        QCOMPARE(mapi.value(QStringLiteral("recip0.lpszAddress")),
            utf16(QStringLiteral("SMTP:support@example.com")));
        QCOMPARE(mapi.value(QStringLiteral("message.lpszSubject")),
            utf16(QStringLiteral("Locking code for WS-0417")));
        QCOMPARE(mapi.value(QStringLiteral("message.lpszNoteText")), utf16(mailBody(letter)));
    } else {
        // The log-on-only library may have been asked to log on, but nothing was sent through it.
        QVERIFY2(!mapi.contains(QStringLiteral("send.entry")),
            qPrintable(mapi.value(QStringLiteral("send.entry"))));
    }

    const bool handedToShell = fallback && (!asked || answer == QMessageBox::Ignore);
    if (handedToShell && handlerWorks) {
        QTRY_VERIFY_WITH_TIMEOUT(urlRecorded(), 30000);
        QCOMPARE(urlRecord(), QByteArray("arg1=" + url + "\nend\n"));
    } else {
        // Nothing was handed to the shell; a program it had started would have written by now.
        QTest::qWait(500);
        QVERIFY2(!QFile::exists(m_urlRecord), "the shell was handed a URL");
    }

    QList<MessageBox::Shown> shown = MessageBox::recorded();
    const bool warned = handedToShell && !handlerWorks;
    QCOMPARE(shown.size(), (warned ? 1 : 0) + (asked ? 1 : 0));
    if (asked) {
        QCOMPARE(shown.at(0).buttons, QMessageBox::Save | QMessageBox::Ignore | QMessageBox::Cancel);
        QCOMPARE(shown.at(0).text,
            QStringLiteral("The letter may arrive incomplete: handed to the mail program as a link, it "
                           "takes %L1 characters, and some mail programs cut links after %L2.\n"
                           "Save it to a file instead, to attach to an e-mail?")
                .arg(url.size())
                .arg(2000));
        shown.removeFirst();
    }
    if (warned) {
        QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
        QCOMPARE(shown.at(0).text,
            QStringLiteral("The letter could not be handed to a mail program.\n"
                           "Save writes it to a file that you can attach to an e-mail."));
    }
    QCOMPARE(d.text()->toPlainText(), letter);
}

// The URL the shell's program gets, written out by hand: the one the other systems hand to theirs.
void TestMailWin32::literalUrl()
{
    registerHandler(QStringLiteral("\"%1\" \"%2\"")
                        .arg(nativePath(QStringLiteral(KYRTESSRA_URL_RECORDER)), QStringLiteral("%1")));
    qputenv("KYRTESSRA_MAPI_STATUS", "2");
    TestDialog d;
    d.text()->setPlainText(QStringLiteral("50% + 1;\n%0A&body=x? \u00c9"));
    d.pressMail();
    QTRY_VERIFY_WITH_TIMEOUT(urlRecorded(), 30000);
    QCOMPARE(urlRecord(),
        QByteArray("arg1=mailto:support@example.com?subject=Locking%20code%20for%20WS-0417"
                   "&body=50%25%20%2B%201%3B%0D%0A%250A%26body%3Dx%3F%20%C3%89\nend\n"));
    QVERIFY(MessageBox::recorded().isEmpty());
}

QTEST_MAIN(TestMailWin32)
#include "tst_mail_win32.moc"
