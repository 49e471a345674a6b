// Saving the letter on Windows, in the system's own ANSI code page: nothing sets the codec here, the
// toolkit takes the page Windows names (GetACP). The runner starts this program once per locale
// (Wine derives the page from it); each run checks the rows of the page in force and skips the others.
#include "dialog/filedialog.h"
#include "dialog/kyrtessra.h"
#include "dialog/messagebox.h"
#include "platform/platform.h"
#include "testdialog.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSaveWin32 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ansiCodePage_data();
    void ansiCodePage();
    void startsInDocuments();
};

void TestSaveWin32::initTestCase()
{
    MessageBox::setRecording(true);
    // The runner names the page it chose the locale for: a locale Wine cannot find would leave the
    // default page in force and the rows of the other one unchecked.
    const QByteArray expected = qgetenv("KYRTESSRA_EXPECTED_CODE_PAGE");
    qInfo("ANSI code page %s", platform::LocaleCodePage().c_str());
    if (!expected.isEmpty())
        QCOMPARE(QByteArray(platform::LocaleCodePage().c_str()), expected);
}

void TestSaveWin32::ansiCodePage_data()
{
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("replaced");

    const QString letter
        = QStringLiteral("Syst\u00e8me \u00e9dition\nAlpha Viewer\u2122 4.1\n\u0141\u00f3d\u017a");
    // Characters the page lacks become look-alikes where Windows knows one, '?' elsewhere; either
    // way the user is told how many were replaced.
    // clang-format off
    QTest::newRow("1252") << QByteArray("1252") << letter
        << QByteArray("Syst\xe8me \xe9" "dition\r\nAlpha Viewer\x99 4.1\r\nL\xf3" "dz\r\n") << 2;
    QTest::newRow("1252, every character held") << QByteArray("1252") << QStringLiteral("Alpha\u2122\n\u00e9")
        << QByteArray("Alpha\x99\r\n\xe9\r\n") << 0;
    QTest::newRow("1250") << QByteArray("1250") << letter
        << QByteArray("Systeme \xe9" "dition\r\nAlpha Viewer\x99 4.1\r\n\xa3\xf3" "d\x9f\r\n") << 1;
    // clang-format on
}

void TestSaveWin32::ansiCodePage()
{
    QFETCH(QByteArray, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    QFETCH(int, replaced);

    if (QByteArray(platform::LocaleCodePage().c_str()) != codePage)
        QSKIP("a row for another ANSI code page; the runner starts this program in that one too");

    TestDialog d;
    d.text()->setPlainText(text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    FileDialog::setNextFileName(path);
    MessageBox::clearRecorded();
    d.pressSave();

    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), file);
    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), replaced > 0 ? 1 : 0);
    if (replaced > 0) {
        const QString where = QDir::toNativeSeparators(path);
        QCOMPARE(shown.at(0).text,
            replaced == 1
                ? QStringLiteral("The letter was saved to %1.\n1 character could not be written in the "
                                 "code page %2 and was replaced.")
                      .arg(where, QString::fromLatin1(codePage))
                : QStringLiteral("The letter was saved to %1.\n%2 characters could not be written in "
                                 "the code page %3 and were replaced.")
                      .arg(where, QString::number(replaced), QString::fromLatin1(codePage)));
    }
}

// The file dialog opens in the user's Documents folder (under Wine, the Wine user's), never in the
// working folder, which the Start-menu shortcut makes the program's folder in Program Files.
void TestSaveWin32::startsInDocuments()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY2(QFileInfo(documents).isDir(), qPrintable(documents));
    QCOMPARE(QDir(documents).dirName(), QStringLiteral("Documents"));
    QVERIFY(QFileInfo(documents).isWritable());
    QTemporaryDir working;
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));
    TestDialog d;
    FileDialog::setNextFileName(QString());
    d.pressSave();
    QDir::setCurrent(current);
    const QString proposed = FileDialog::lastRequest().dir;
    QCOMPARE(proposed, QDir(documents).filePath(QStringLiteral("Licence request WS-0417.txt")));
    QVERIFY(!proposed.startsWith(working.path(), Qt::CaseInsensitive));
}

QTEST_MAIN(TestSaveWin32)
#include "tst_save_win32.moc"
