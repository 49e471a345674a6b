// The dialog's own images are read without loading a single image-format plugin: a plugin loaded
// for nothing is one more library whose allocations and start-up time the program carries, and one
// unloaded at exit leaves allocations that no leak report can name.
#include "dialog/kyrtessra.h"
#include "testsupport.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QWindow>
#include <QtTest>
#include <memory>

class TestImagePlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // In this order: once the plugin is loaded it stays loaded.
    void dialogLoadsNoImagePlugin();
    void guessedFormatLoadsEveryPlugin();

private:
    static bool pluginLoaded() { return qEnvironmentVariableIsSet("KYRTESSRA_RECORDING_IMAGE_PLUGIN"); }
};

void TestImagePlugins::initTestCase()
{
    QCoreApplication::addLibraryPath(QStringLiteral(KYRTESSRA_TEST_PLUGIN_DIR));
    QVERIFY(!pluginLoaded());
}

void TestImagePlugins::dialogLoadsNoImagePlugin()
{
    TestMachine machine;
    bool show = false;
    auto dialog = std::make_unique<KyrTessra>(show, machine.services());
    QVERIFY(show);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // What a window manager asks of the icon, and the logo as drawn.
    for (int side : {16, 32, 48, 64})
        QVERIFY(!dialog->windowIcon().pixmap(dialog->windowHandle(), QSize(side, side)).isNull());
    QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("label"))->pixmap(Qt::ReturnByValue).isNull());
    dialog->grab();
    QVERIFY2(!pluginLoaded(), "building and drawing the dialog loaded an image plugin");
}

// The test's own check: a read that leaves the format to be guessed loads the recording plugin.
void TestImagePlugins::guessedFormatLoadsEveryPlugin()
{
    QVERIFY(!QImage(QStringLiteral(":/Images/images/VarnelLogo.png")).isNull());
    QVERIFY2(pluginLoaded(), "the recording plugin is not found: the first row proves nothing");
}

QTEST_MAIN(TestImagePlugins)
#include "tst_imageplugins_posix.moc"
