// The report dialog offscreen: its form, what the settings hide, the start-up paths and how it closes.
#include "dialog/filedialog.h"
#include "dialog/kyrtessra.h"
#include "dialog/letterfill.h"
#include "dialog/messagebox.h"
#include "dialog/rundialog.h"
#include "kyrtessraconfig.h"
#include "testplatform.h"
#include "testsupport.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResource>
#include <QScopeGuard>
#include <QScreen>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#include <functional>
#include <memory>

namespace {

// Object names of the form's widgets in creation order. objectNamesAndCreationOrder pairs this
// list by index with its own array of pointers, so both must change together.
// maximisingMovesNothing looks the names up with findChild and uses the result directly, so a name
// here has to belong to a widget of the dialog.
const char *const widgetNames[] = {"textLabel1", "m_text", "pixmapLabel1", "layoutWidget1", "label",
    "textLabel1_2", "m_vendorInfo", "layoutWidget2", "m_savePB", "m_copyTextPB", "m_OKPB"};

// A desktop's dialog font: DejaVu Sans (installed with the program's run set) at a size. The
// offscreen platform's own has 12 points, more than any desktop gives by default.
QFont desktopFont(int points)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(points);
    return font;
}

// Each widget of the form with its rectangle in the dialog's coordinates.
QMap<QString, QRect> rectangles(const QWidget *dialog)
{
    QMap<QString, QRect> found;
    for (const char *name : widgetNames) {
        const auto *widget = dialog->findChild<QWidget *>(QString::fromLatin1(name));
        found.insert(QString::fromLatin1(name), QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()));
    }
    return found;
}

// Reads a configuration value as UTF-8 and escapes it the way the expected label texts need it: an
// ampersand or angle bracket in a vendor name becomes an entity, so it is compared as text and not
// as markup.
QString html(const char *value)
{
    return QString::fromUtf8(value).toHtmlEscaped();
}

// A machine whose dialog a test builds itself.
struct Machine : TestMachine
{
    // The constructor answers through showDialog, so the caller's variable must exist before the
    // call and its starting value matters to the tests. Anything scripted on the machine has to be
    // set before this call. Tests declare the machine ahead of the dialog, which destroys the
    // dialog first.
    std::unique_ptr<KyrTessra> dialog(bool &showDialog)
    {
        return std::make_unique<KyrTessra>(showDialog, services());
    }
};

// Shown and active, so that keys reach the dialog as a user's do.
bool showActive(QWidget *dialog)
{
    dialog->show();
    QApplication::setActiveWindow(dialog);
    return QTest::qWaitForWindowActive(dialog);
}

// Save's file dialog answered with a cancel and E-mail cut from the mail program, so that a key
// pressing either starts nothing.
void spareButtons(KyrTessra *dialog)
{
    FileDialog::setNextFileName(QString());
    QObject::disconnect(dialog->m_copyTextPB, nullptr, dialog, nullptr);
}

// The answer no Save took is not left for a later test.
void dropUnusedAnswers()
{
    while (FileDialog::pendingAnswers() > 0)
        FileDialog::getSaveFileName(nullptr, QString(), QString(), QString());
}

// The visible report dialog among the top-level widgets, if there is one.
KYRTessraBase *shownDialog()
{
    // The cast goes by meta-object, which a KyrTessra shares with KYRTessraBase (see metaObject),
    // so the dialog the main routine builds is found too. A dialog that exists but is hidden does
    // not count, hence null also means "closed" to the tests that check after the loop.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<KYRTessraBase *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Runs the main routine; once its dialog is up, hands it to act. A watchdog ends a loop that a
// broken close would leave running, with a result no close gives.
int runAndAct(Machine &machine, const std::function<void(KYRTessraBase *)> &act)
{
    // runReportDialog blocks in the event loop, so the test can only reach the dialog from inside
    // that loop. Both timers are started before the call and fire once the loop runs; they live on
    // this stack frame until the loop has ended.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (KYRTessraBase *dialog = shownDialog()) {
            // Stopped before act runs: act may process events itself, and a timer still ticking
            // would then call it a second time on the same dialog.
            poll.stop();
            act(dialog);
        }
    });
    poll.start();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // 99 differs from the 0 of a normal close and the -1 of a failed start, so a caller comparing
    // the exit code sees that the close did not end the loop.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(60000);
    return runReportDialog(*qApp, machine.services());
}

// What act writes to standard error, caught in the file at path (a temporary folder's).
QByteArray standardError(const QString &path, const std::function<void()> &act)
{
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || file < 0 || dup2(file, 2) < 0)
        qFatal("standard error cannot be caught");
    close(file);
    act();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    QFile caught(path);
    return caught.open(QIODevice::ReadOnly) ? caught.readAll() : QByteArray("(not caught)");
}

// The three ways a user ends the dialog: the Close button, Esc (QDialog's reject, no close event) and
// the window's close box (a close event from the window system).
using CloseWay = std::function<void(KYRTessraBase *)>;
QList<QPair<QByteArray, CloseWay>> closeWays()
{
    return {
        {"Close button", [](KYRTessraBase *d) { QTest::mouseClick(d->m_OKPB, Qt::LeftButton); }},
        {"Esc in the text box",
            [](KYRTessraBase *d) {
                d->m_text->setFocus();
                QTest::keyClick(d->m_text, Qt::Key_Escape);
            }},
        {"close box",
            [](KYRTessraBase *d) {
                QVERIFY(d->windowHandle());
                QCloseEvent event;
                QCoreApplication::sendEvent(d->windowHandle(), &event);
            }},
    };
}

const QString ChangedQuestion = QStringLiteral(
    "The letter has changes that have been neither saved nor e-mailed.\nDo you want to save them?");

// The question before a changed letter is dropped: the platform's standard one, Save the default and
// Cancel for Esc.
void verifyChangedQuestion(const MessageBox::Shown &shown, QWidget *dialog)
{
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QCOMPARE(shown.caption, QStringLiteral("KYR Tessra"));
    QCOMPARE(shown.text, ChangedQuestion);
    QCOMPARE(shown.parent, dialog);
    QCOMPARE(shown.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(shown.defaultButton, QMessageBox::Save);
    QCOMPARE(shown.escapeButton, QMessageBox::Cancel);
}

// Products of names and versions that sort apart from their order here.
QVector<InstalledProduct> numberedProducts(int count)
{
    // Counts down, so the list arrives in reverse: for a count of 8 the first entry is number 8
    // with version 1.1 (8 % 7 is 1), the next number 7 with version 1.0. The accented letter keeps
    // the names outside ASCII.
    QVector<InstalledProduct> products;
    products.reserve(count);
    for (int i = count; i > 0; --i)
        products.append({QStringLiteral("Product \u00e9 %1").arg(i), QStringLiteral("1.%1").arg(i % 7)});
    return products;
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(ScriptedComponent &)>)
Q_DECLARE_METATYPE(std::function<void(QPlainTextEdit *)>)
Q_DECLARE_METATYPE(std::function<void(KYRTessraBase *)>)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(std::function<void(KyrTessra *)>)

class DialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in the order declared here. initTestCase runs once
    // at the start and init before each test function, again for each data row. A slot ending in
    // _data supplies the rows for the slot of the same name without the suffix.
    void initTestCase();
    void init();

    void metaObject();
    void membersInDeclarationOrder();
    void objectNamesAndCreationOrder();
    void geometry_data();
    void geometry();
    void layouts();
    void widgetProperties();
    void texts();
    void languageChangeRestoresTexts();
    void windowFlags();
    void images();
    void hiddenWidgets_data();
    void hiddenWidgets();
    void fixedPitchFont();
    void letterSetOnce();
    void letterSurvivesTextBox_data();
    void letterSurvivesTextBox();
    void initFailure_data();
    void initFailure();
    void cannotLook_data();
    void cannotLook();
    void probesCannotLook();
    void surplusKeys_data();
    void surplusKeys();
    void keyCountShown_data();
    void keyCountShown();
    void closeEndsLoop_data();
    void closeEndsLoop();
    void changedLetterAsks_data();
    void changedLetterAsks();
    void keptLetterClosesAtOnce_data();
    void keptLetterClosesAtOnce();
    void realQuestionBox();
    void enterInTextBoxAddsLine();
    void tabLeavesLetter_data();
    void tabLeavesLetter();
    void tabOrder_data();
    void tabOrder();
    void mnemonicsPressButtons_data();
    void mnemonicsPressButtons();
    void keysPressFocusedButton_data();
    void keysPressFocusedButton();
    void image1FromWorkingDirectory();
    void noImage1LeavesLabelEmpty();
    void extraRoomToLetter_data();
    void extraRoomToLetter();
    void largeFont_data();
    void largeFont();
    void accessibleNames_data();
    void accessibleNames();
    void manyProducts();
    void longLetterInSteps();
    void inputDuringFill_data();
    void inputDuringFill();
};

void DialogTest::initTestCase()
{
    MessageBox::setRecording(true);
    QApplication::setFont(desktopFont(9));
}

// The recorded list is shared by all tests of the process. Without this reset a box from
// surplusKeys would still be there when keyCountShown checks that none was raised.
void DialogTest::init()
{
    MessageBox::clearRecorded();
}

// The object is a KyrTessra, yet its meta-object names KYRTessraBase: the derived class has no
// meta-object of its own. The slots are part of the checked surface, by signature, order and
// access.
void DialogTest::metaObject()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    const QMetaObject *meta = dialog->metaObject();
    QCOMPARE(meta->className(), "KYRTessraBase");
    QCOMPARE(meta->superClass(), &QDialog::staticMetaObject);
    // methodOffset is where the class's own methods begin after the inherited ones, so the
    // difference counts only what the class itself declares. A further slot or signal there
    // changes the 3.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 3);
    const QByteArray expectedSlots[] = {"OnMailText()", "OnSaveText()", "languageChange()"};
    for (int i = 0; i < 3; ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        QCOMPARE(method.methodSignature(), expectedSlots[i]);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), i < 2 ? QMetaMethod::Public : QMetaMethod::Protected);
    }
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());
    // The dialog inherits the Ui class beside QDialog, so that base may sit at another address
    // than the object. The cast by name must return the adjusted pointer, which is why it is
    // compared with a static_cast and not with the dialog pointer.
    QVERIFY(dialog->qt_metacast("Ui::KYRTessraBase"));
    QCOMPARE(dialog->qt_metacast("Ui::KYRTessraBase"),
        static_cast<void *>(static_cast<Ui::KYRTessraBase *>(dialog.get())));
}

void DialogTest::membersInDeclarationOrder()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    const Ui_KYRTessraBase *ui = dialog.get();
    // Addresses of the form's members grow with their declaration order; the two layouts that put
    // the form together (the dialog's and the one that holds image1 beside the logo) come among them.
    const void *members[]
        = {&ui->textLabel1, &ui->m_text, &ui->pixmapLabel1, &ui->layoutWidget1, &ui->horizontalLayout,
            &ui->label, &ui->verticalSpacer, &ui->textLabel1_2, &ui->m_vendorInfo, &ui->layoutWidget2,
            &ui->horizontalLayout_2, &ui->horizontalSpacer, &ui->m_savePB, &ui->m_copyTextPB, &ui->m_OKPB};
    for (size_t i = 1; i < std::size(members); ++i)
        QVERIFY2(static_cast<const char *>(members[i - 1]) < static_cast<const char *>(members[i]),
            qPrintable(QStringLiteral("member %1 before %2").arg(i - 1).arg(i)));
    QCOMPARE(dialog->layout(), dialog->dialogLayout);
    QCOMPARE(dialog->pixmapLabel1->parentWidget(), dialog.get());
    QCOMPARE(sizeof(Ui_KYRTessraBase), (std::size(members) + 2) * sizeof(void *));
}

void DialogTest::objectNamesAndCreationOrder()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    QCOMPARE(dialog->objectName(), QStringLiteral("KYRTessraBase"));
    // Same order as widgetNames; the loop below compares index by index.
    const QObject *objects[] = {dialog->textLabel1, dialog->m_text, dialog->pixmapLabel1,
        dialog->layoutWidget1, dialog->label, dialog->textLabel1_2, dialog->m_vendorInfo,
        dialog->layoutWidget2, dialog->m_savePB, dialog->m_copyTextPB, dialog->m_OKPB};
    for (size_t i = 0; i < std::size(objects); ++i)
        QCOMPARE(objects[i]->objectName(), QString::fromLatin1(widgetNames[i]));
    QCOMPARE(dialog->horizontalLayout->objectName(), QStringLiteral("horizontalLayout"));
    QCOMPARE(dialog->horizontalLayout_2->objectName(), QStringLiteral("horizontalLayout_2"));
    QCOMPARE(dialog->layoutWidget1->layout(), dialog->horizontalLayout);
    QCOMPARE(dialog->layoutWidget2->layout(), dialog->horizontalLayout_2);

    // Creation order is the stacking order: the dialog's own children, then each layout widget's.
    QObjectList expectedTop {dialog->textLabel1, dialog->m_text, dialog->pixmapLabel1, dialog->layoutWidget1,
        dialog->layoutWidget2};
    QObjectList top;
    // children() can also hold objects that are not widgets, which have no place in the stacking
    // order, so they are filtered out before the comparison.
    for (QObject *child : dialog->children()) {
        if (child->isWidgetType())
            top << child;
    }
    QCOMPARE(top, expectedTop);
    // The layout comes first in the list because it was given this parent before the labels were.
    // The spacer does not appear: a QSpacerItem is not a QObject.
    QCOMPARE(dialog->layoutWidget1->children(),
        (QObjectList {dialog->horizontalLayout, dialog->label, dialog->textLabel1_2, dialog->m_vendorInfo}));
    QCOMPARE(dialog->layoutWidget2->children(),
        (QObjectList {dialog->horizontalLayout_2, dialog->m_savePB, dialog->m_copyTextPB, dialog->m_OKPB}));

    // No tab order of its own: focus moves in creation order over the widgets that take it, the
    // buttons included (Tab reaches them, not only a click).
    QList<QWidget *> chain;
    // The focus chain is a ring through all widgets of the window, including those that take no
    // focus. The walk starts at the text box and ends when it comes round to it again; testing the
    // condition after the first step keeps the loop from ending at once.
    QWidget *widget = dialog->m_text;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != dialog->m_text);
    QCOMPARE(
        chain, (QList<QWidget *> {dialog->m_text, dialog->m_savePB, dialog->m_copyTextPB, dialog->m_OKPB}));
}

void DialogTest::geometry_data()
{
    // At 96 DPI and a desktop's default font the form looks as the fixed form of old did: each
    // rectangle, in the dialog's coordinates, within two pixels of the old one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("instruction line") << "textLabel1" << QRect(9, 9, 381, 16);
    QTest::newRow("text box") << "m_text" << QRect(9, 29, 591, 301);
    QTest::newRow("image1 label") << "pixmapLabel1" << QRect(10, 391, 16, 16);
    QTest::newRow("logo and contacts") << "layoutWidget1" << QRect(11, 334, 591, 151);
    // The logo keeps its image's size and sits centred in the row's 151 pixels.
    QTest::newRow("logo") << "label" << QRect(11, 366, 120, 86);
    QTest::newRow("first contact block") << "textLabel1_2" << QRect(157, 334, 220, 151);
    QTest::newRow("second contact block") << "m_vendorInfo" << QRect(383, 334, 219, 151);
    QTest::newRow("buttons") << "layoutWidget2" << QRect(10, 490, 591, 25);
}

void DialogTest::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, expected);
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->size(), QSize(617, 525));
    const QRect actual = rectangles(dialog.get()).value(name);
    QVERIFY2(WithinPixels(actual, expected, 2),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(actual.x())
                       .arg(actual.y())
                       .arg(actual.width())
                       .arg(actual.height())));
}

void DialogTest::layouts()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // One column: the instruction line, the letter box (which takes any extra height), the logo
    // and contact row with image1 in its cell, the buttons.
    QGridLayout *form = dialog->dialogLayout;
    QCOMPARE(dialog->layout(), form);
    QCOMPARE(form->columnCount(), 1);
    QCOMPARE(form->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(form->rowStretch(row), row == 1 ? 1 : 0);
    QCOMPARE(form->itemAtPosition(1, 0)->widget(), dialog->m_text);
    QCOMPARE(form->itemAtPosition(3, 0)->widget(), dialog->layoutWidget2);
    QCOMPARE(dialog->m_text->lineWrapMode(), QPlainTextEdit::NoWrap);

    for (QHBoxLayout *layout : {dialog->horizontalLayout, dialog->horizontalLayout_2}) {
        QCOMPARE(layout->spacing(), 6);
        QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(layout->count(), 4);
        for (int i = 0; i < layout->count(); ++i) {
            QCOMPARE(layout->stretch(i), 0);
            QCOMPARE(layout->itemAt(i)->alignment(), Qt::Alignment());
        }
    }

    QHBoxLayout *top = dialog->horizontalLayout;
    QCOMPARE(top->itemAt(0)->widget(), dialog->label);
    QCOMPARE(top->itemAt(1)->spacerItem(), dialog->verticalSpacer);
    QCOMPARE(top->itemAt(2)->widget(), dialog->textLabel1_2);
    QCOMPARE(top->itemAt(3)->widget(), dialog->m_vendorInfo);
    QCOMPARE(dialog->verticalSpacer->sizeHint(), QSize(20, 40));
    QCOMPARE(dialog->verticalSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(dialog->verticalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // At least 20 pixels between the logo and the contact blocks.
    const int gap = dialog->textLabel1_2->x() - (dialog->label->x() + dialog->label->width());
    QVERIFY2(gap >= 20, qPrintable(QString::number(gap)));

    QHBoxLayout *bottom = dialog->horizontalLayout_2;
    QCOMPARE(bottom->itemAt(0)->spacerItem(), dialog->horizontalSpacer);
    QCOMPARE(bottom->itemAt(1)->widget(), dialog->m_savePB);
    QCOMPARE(bottom->itemAt(2)->widget(), dialog->m_copyTextPB);
    QCOMPARE(bottom->itemAt(3)->widget(), dialog->m_OKPB);
    QCOMPARE(dialog->horizontalSpacer->sizeHint(), QSize(306, 20));
    QCOMPARE(dialog->horizontalSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(dialog->horizontalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    // The spacer pushes the buttons to the right edge, six pixels apart.
    QCOMPARE(dialog->m_OKPB->geometry().right(), 590);
    QCOMPARE(dialog->m_copyTextPB->geometry().right() + 1 + 6, dialog->m_OKPB->x());
    QCOMPARE(dialog->m_savePB->geometry().right() + 1 + 6, dialog->m_copyTextPB->x());
}

void DialogTest::widgetProperties()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    for (QLabel *label : {dialog->pixmapLabel1, dialog->label}) {
        const QSizePolicy policy = label->sizePolicy();
        QCOMPARE(policy.horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(policy.verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(policy.horizontalStretch(), 0);
        QCOMPARE(policy.verticalStretch(), 0);
        QVERIFY(!policy.hasHeightForWidth());
    }
    QVERIFY(dialog->pixmapLabel1->hasScaledContents());
    QVERIFY(!dialog->label->hasScaledContents());
    QCOMPARE(dialog->m_text->tabStopDistance(), 40.0);
    QVERIFY(!dialog->m_text->isReadOnly());
    for (QLabel *block : {dialog->textLabel1_2, dialog->m_vendorInfo}) {
        QCOMPARE(block->alignment(), Qt::Alignment(Qt::AlignTop));
        QVERIFY(block->wordWrap());
        QCOMPARE(block->textFormat(), Qt::AutoText);
        QVERIFY(Qt::mightBeRichText(block->text()));
    }
    QVERIFY(dialog->m_OKPB->isDefault());
    QVERIFY(!dialog->m_savePB->isDefault());
    QVERIFY(!dialog->m_copyTextPB->isDefault());
    // Resized, not fixed: the window may be made larger without bound and smaller than designed,
    // the letter box giving up its height.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY2(dialog->minimumWidth() < 617 && dialog->minimumHeight() < 525,
        qPrintable(QStringLiteral("%1x%2").arg(dialog->minimumWidth()).arg(dialog->minimumHeight())));
    QCOMPARE(dialog->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(dialog->pixmapLabel1->minimumSize(), QSize(16, 16));
    QCOMPARE(dialog->pixmapLabel1->maximumSize(), QSize(16, 16));
}

void DialogTest::texts()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("KYRTessra"));
    QCOMPARE(dialog->textLabel1->text(), QStringLiteral("Please send the following text to  your vendor:"));
    QCOMPARE(dialog->label->text(), QString());
    QCOMPARE(dialog->pixmapLabel1->text(), QString());
    // Each button's mnemonic; what users see, and screen readers read, is the text without the "&".
    QCOMPARE(dialog->m_savePB->text(), QStringLiteral("&Save"));
    QCOMPARE(dialog->m_copyTextPB->text(), QStringLiteral("&E-mail"));
    QCOMPARE(dialog->m_OKPB->text(), QStringLiteral("&Close"));

    const QString america
        = QStringLiteral("<b>North America and Mexico</b><br>\n"
                         "<b>%1</b><br>\n"
                         "E-mail: <u>%2</u> <br>\n"
                         "Fax: %3<br><br>   \n"
                         "Telephone: %4<br>\n"
                         " (%5)")
              .arg(html(KYRTESSRA_VENDOR_NAME_AMERICA), html(KYRTESSRA_SUPPORT_EMAIL),
                  html(KYRTESSRA_SUPPORT_FAX), html(KYRTESSRA_SUPPORT_PHONE), html(KYRTESSRA_SUPPORT_HOURS));
    QCOMPARE(dialog->textLabel1_2->text(), america);

    const QString other = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "</style></head><body style=\" font-weight:400; font-style:normal;\">\n"
        "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-weight:600;\">Other Countries</span><br "
        "/><span style=\" font-weight:600;\">%1</span><br />E-mail: <span style=\" text-decoration: "
        "underline;\">%2</span><br />Fax: %3<br /><br />Telephone: %4<br />(%5)</p></body></html>")
                              .arg(html(KYRTESSRA_VENDOR_NAME_OTHER), html(KYRTESSRA_SUPPORT_EMAIL),
                                  html(KYRTESSRA_SUPPORT_FAX), html(KYRTESSRA_SUPPORT_PHONE),
                                  html(KYRTESSRA_SUPPORT_HOURS));
    QCOMPARE(dialog->m_vendorInfo->text(), other);

    // As the labels render them: the values arrive as written, whatever markup characters they hold.
    QTextDocument document;
    document.setHtml(dialog->m_vendorInfo->text());
    const QString shown = document.toPlainText();
    for (const char *value : {KYRTESSRA_VENDOR_NAME_OTHER, KYRTESSRA_SUPPORT_EMAIL, KYRTESSRA_SUPPORT_FAX,
             KYRTESSRA_SUPPORT_PHONE, KYRTESSRA_SUPPORT_HOURS})
        QVERIFY2(shown.contains(QString::fromUtf8(value)), value);
    document.setHtml(dialog->textLabel1_2->text());
    QVERIFY(document.toPlainText().contains(QString::fromUtf8(KYRTESSRA_VENDOR_NAME_AMERICA)));
}

void DialogTest::languageChangeRestoresTexts()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    const QString america = dialog->textLabel1_2->text();
    dialog->setWindowTitle(QStringLiteral("changed"));
    dialog->textLabel1->setText(QStringLiteral("changed"));
    dialog->textLabel1_2->setText(QStringLiteral("changed"));
    dialog->m_OKPB->setText(QStringLiteral("changed"));
    QVERIFY(QMetaObject::invokeMethod(dialog.get(), "languageChange"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("KYRTessra"));
    QCOMPARE(dialog->textLabel1->text(), QStringLiteral("Please send the following text to  your vendor:"));
    QCOMPARE(dialog->textLabel1_2->text(), america);
    QCOMPARE(dialog->m_OKPB->text(), QStringLiteral("&Close"));
    // The logo survives its label's text being set again.
    QVERIFY(!dialog->label->pixmap(Qt::ReturnByValue).isNull());
}

void DialogTest::windowFlags()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    const Qt::WindowFlags flags = dialog->windowFlags();
    // Title bar, system menu, minimise, maximise and close buttons; and a frame that can be resized,
    // so that Windows offers maximise too.
    QCOMPARE(int(flags & Qt::WindowFlags(0x0800F000)), 0x0800F000);
    QVERIFY(!(flags & Qt::MSWindowsFixedSizeDialogHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog->parentWidget());
    QVERIFY(!dialog->isModal());
}

void DialogTest::images()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);

    const QImage icon(QStringLiteral(":/Icons/images/KyrTessra.png"));
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(icon.hasAlphaChannel());
    QVERIFY(!dialog->windowIcon().isNull());
    // QImage comparison takes the format into account, and a picture that has been through a
    // pixmap may come back in another one. Both sides are converted to the same format so that
    // only the pixels decide.
    QCOMPARE(dialog->windowIcon()
                 .pixmap(QSize(32, 32))
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied),
        icon.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    const QImage logo(QStringLiteral(":/Images/images/VarnelLogo.png"));
    QCOMPARE(logo.size(), QSize(120, 86));
    // An indexed image with transparency: its alpha lies in the colour table, so both checks
    // together pin how the file is stored.
    QCOMPARE(logo.format(), QImage::Format_Indexed8);
    QVERIFY(logo.hasAlphaChannel());
    QCOMPARE(dialog->label->pixmap(Qt::ReturnByValue)
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied),
        logo.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    // Stored as they are, not compressed.
    for (const QString &path :
        {QStringLiteral(":/Icons/images/KyrTessra.png"), QStringLiteral(":/Images/images/VarnelLogo.png"),
            QStringLiteral(":/Images/images/VarnelLogo@2x.png")}) {
        // QResource looks at the stored entry itself; loading the image would succeed with or
        // without compression and show no difference.
        const QResource resource(path);
        QVERIFY2(resource.isValid(), qPrintable(path));
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    }
    // The listings are compared whole, so a file added to one of these resource folders or dropped
    // from it fails the test.
    QCOMPARE(QDir(QStringLiteral(":/Icons")).entryList(), QStringList {"images"});
    QCOMPARE(QDir(QStringLiteral(":/Icons/images")).entryList(), QStringList {"KyrTessra.png"});
    QCOMPARE(QDir(QStringLiteral(":/Images")).entryList(), QStringList {"images"});
    // The logo also at twice the resolution, for screens scaled above 100 %.
    QCOMPARE(QDir(QStringLiteral(":/Images/images")).entryList(),
        (QStringList {"VarnelLogo.png", "VarnelLogo@2x.png"}));
    const QImage logo2x(QStringLiteral(":/Images/images/VarnelLogo@2x.png"));
    // Twice 120 x 86.
    QCOMPARE(logo2x.size(), QSize(240, 172));
    QVERIFY(logo2x.hasAlphaChannel());
}

// FULLMODE decides about the instruction line and both contact blocks. The E-mail button stays in
// the full form whatever SEND_MAIL says, as the first row shows with 0; only in the short form
// does SEND_MAIL decide.
void DialogTest::hiddenWidgets_data()
{
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<bool>("instructionsShown");
    QTest::addColumn<bool>("mailShown");
    QTest::newRow("full form, no mail setting") << QByteArray("FULLMODE=1\nSEND_MAIL=0\n") << true << true;
    QTest::newRow("full form, mail on") << QByteArray("FULLMODE=1\nSEND_MAIL=1\n") << true << true;
    QTest::newRow("short form, mail off") << QByteArray("FULLMODE=0\nSEND_MAIL=0\n") << false << false;
    QTest::newRow("short form, mail on") << QByteArray("FULLMODE=0\nSEND_MAIL=1\n") << false << true;
}

void DialogTest::hiddenWidgets()
{
    QFETCH(QByteArray, settingsFile);
    QFETCH(bool, instructionsShown);
    QFETCH(bool, mailShown);
    Machine machine;
    machine.settingsFile = settingsFile;
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(show);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    QCOMPARE(dialog->textLabel1->isVisible(), instructionsShown);
    QCOMPARE(dialog->textLabel1_2->isVisible(), instructionsShown);
    QCOMPARE(dialog->m_vendorInfo->isVisible(), instructionsShown);
    QCOMPARE(dialog->m_copyTextPB->isVisible(), mailShown);
    for (QWidget *kept : {static_cast<QWidget *>(dialog->label), static_cast<QWidget *>(dialog->m_text),
             static_cast<QWidget *>(dialog->m_savePB), static_cast<QWidget *>(dialog->m_OKPB),
             static_cast<QWidget *>(dialog->pixmapLabel1)})
        QVERIFY2(!kept->isHidden(), qPrintable(kept->objectName()));

    // Hiding leaves holes: every widget, hidden or not, has the place it has in the full form.
    Machine full;
    bool fullShown = false;
    auto fullForm = full.dialog(fullShown);
    fullForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(fullForm.get()));
    QCOMPARE(dialog->size(), fullForm->size());
    QCOMPARE(rectangles(dialog.get()), rectangles(fullForm.get()));
}

void DialogTest::fixedPitchFont()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    const QFont font = dialog->m_text->font();
    QCOMPARE(font.weight(), int(QFont::Normal));
    QVERIFY(!font.italic());
    // 10 points, whatever size the system's own fixed font has (9 points or the message-box size).
    QCOMPARE(font.pointSize(), 10);
    // Whatever face the system picks, the letter's columns line up.
    QVERIFY2(QFontInfo(font).fixedPitch(), qPrintable(QFontInfo(font).family()));
    const QFontMetrics metrics(font);
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char(' ')), metrics.horizontalAdvance(QLatin1Char('M')));
    // An outline face of the platform's choice where the system has one (Consolas, then Courier New on
    // Windows; the desktop's monospace family on Linux), never the bitmap or thin "Courier".
    const QFontDatabase database;
    const QStringList wanted = TestPlatform::LetterFamilies();
    const auto first = std::find_if(wanted.begin(), wanted.end(),
        [&](const QString &family) { return database.hasFamily(family) && database.isFixedPitch(family); });
    if (first != wanted.end())
        QCOMPARE(font.family(), *first);
    QVERIFY(font.family().compare(QLatin1String("Courier"), Qt::CaseInsensitive) != 0);
}

void DialogTest::letterSetOnce()
{
    // The worked example's machine (long codes delivered in lower case) under the shipped settings:
    // its letter is the golden full letter.
    Machine machine;
    machine.component.textCodes[0x4] = {0, 0, "xxxxxxxxxxxxxxxx"};
    machine.component.textCodes[0x10] = {0, 0, "xxxxxxxxxxxxxxxx"};
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(show);
    // Composed once and shown as plain text.
    QCOMPARE(machine.probes.calls.count(QStringLiteral("GetApplicationVersion")), 1);
    // Opened without text mode and decoded as UTF-8, so line ends are compared exactly as stored.
    QFile golden(QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/letters/full.txt"));
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.errorString()));
    const QString letter = QString::fromUtf8(golden.readAll());
    QVERIFY(letter.startsWith(QStringLiteral("To support,\n")));
    QCOMPARE(dialog->m_text->toPlainText(), letter);
    // Filling the box must not be an undo step; otherwise Ctrl+Z in an untouched dialog would
    // empty the letter.
    QVERIFY(!dialog->m_text->document()->isUndoAvailable());
    // A text block is one line: "a\nb" has one line feed and two blocks. A line feed at the end
    // adds an empty last block.
    QCOMPARE(dialog->m_text->document()->blockCount(), letter.count(QLatin1Char('\n')) + 1);
}

void DialogTest::letterSurvivesTextBox_data()
{
    QTest::addColumn<QString>("value");

    // Every character the letter's texts are cleaned of, alone and twice in a value.
    QList<char16_t> characters;
    for (char16_t c = 0x00; c < 0x20; ++c)
        characters << c;
    for (char16_t c = 0x7F; c <= 0xA0; ++c)
        characters << c;
    characters << 0x2028 << 0x2029 << 0xFDD0 << 0xFDD1 << 0xD800 << 0xDBFF << 0xDC00 << 0xDFFF;
    for (char16_t c = 0x202A; c <= 0x202E; ++c)
        characters << c;
    for (char16_t c = 0x2066; c <= 0x2069; ++c)
        characters << c;
    for (const char16_t c : characters)
        QTest::addRow("U+%04X", unsigned(c))
            << QStringLiteral("a") + QChar(c) + QStringLiteral("b") + QChar(c);
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("surrogate pair, then a lone one")
        << QString::fromUtf8("\xf0\x9f\x94\x91") + QChar(0xD83D) + QStringLiteral("x");

    // The composer's fuzz corpus, its bytes read as UTF-16 code units: random controls, separators
    // and surrogates, halved and whole.
    const QDir corpus(QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/../../fuzz/corpus/fuzz_composer"));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!seeds.isEmpty(), qPrintable(corpus.path()));
    for (const QString &seed : seeds) {
        QFile file(corpus.filePath(seed));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        const QByteArray bytes = file.readAll();
        const QString units(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
        QTest::addRow("corpus %s", qPrintable(seed)) << units;
        QTest::addRow("corpus %s, as Latin-1", qPrintable(seed)) << QString::fromLatin1(bytes);
    }
}

// The letter holds nothing the text box would change: what the dialog shows, saves and mails is the
// letter as composed, and as the companion prints it.
void DialogTest::letterSurvivesTextBox()
{
    QFETCH(QString, value);

    Machine machine;
    machine.component.queryAll.text = value.toUtf8();
    machine.probes.ipv4 = value;
    machine.probes.ipv6 = value;
    machine.probes.osName = value;
    machine.probes.osVersion = value;
    machine.probes.archText = value;
    machine.probes.appVersion = value;
    machine.probes.products.items
        = {{value, value}, {QStringLiteral("Alpha") + value, QStringLiteral("4.1")}};
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(show);
    const QString letter = ComposeFor(dialog->settings(), dialog->lockingCode(), machine.probes);
    QVERIFY(letter.contains(QStringLiteral("\nOperating system name         ")));

    // No control character but the line feed, no separator, frame mark, no-break space or
    // bidirectional control, no lone surrogate.
    for (int i = 0; i < letter.size(); ++i) {
        const char16_t c = letter.at(i).unicode();
        const QByteArray where = QByteArray::number(i) + ": U+" + QByteArray::number(c, 16);
        QVERIFY2(c >= 0x20 || c == 0x0A, where);
        QVERIFY2(c < 0x7F || c > 0xA0, where);
        QVERIFY2(c != 0x2028 && c != 0x2029 && c != 0xFDD0 && c != 0xFDD1, where);
        // Nor a control that would show a line in another order than it is read.
        QVERIFY2((c < 0x202A || c > 0x202E) && (c < 0x2066 || c > 0x2069), where);
        QVERIFY2(!QChar::isLowSurrogate(c), where);
        if (QChar::isHighSurrogate(c)) {
            QVERIFY2(i + 1 < letter.size() && QChar::isLowSurrogate(letter.at(i + 1).unicode()), where);
            ++i;
        }
    }

    // Through the dialog's own text box, and through a fresh one.
    QCOMPARE(dialog->m_text->toPlainText(), letter);
    QPlainTextEdit box;
    box.setPlainText(letter);
    QCOMPARE(box.toPlainText(), letter);
}

void DialogTest::initFailure_data()
{
    // A row is a function that spoils a single answer of the scripted component before the dialog
    // is built. The lambdas are wrapped in Script because a row's value must have exactly the
    // column's type.
    QTest::addColumn<std::function<void(ScriptedComponent &)>>("script");
    using Script = std::function<void(ScriptedComponent &)>;
    QTest::newRow("record not prepared") << Script([](ScriptedComponent &c) { c.prepareStatus = 2; });
    QTest::newRow("query of all items fails") << Script([](ScriptedComponent &c) { c.queryAll.status = 5; });
    QTest::newRow("MAC address query fails") << Script([](ScriptedComponent &c) {
        c.queryAnswers[0x10] << ScriptedComponent::Answer {3, 0, {}};
    });
    QTest::newRow("MAC address text code fails")
        << Script([](ScriptedComponent &c) { c.textCodes[0x10].status = 19; });
}

void DialogTest::initFailure()
{
    QFETCH(std::function<void(ScriptedComponent &)>, script);

    // The flag is left as it was; the key count is not asked for and no letter is composed.
    for (bool before : {false, true}) {
        // A new machine for both passes, so the call logs start empty and the scripted answers are
        // unused.
        Machine machine;
        script(machine.component);
        // Two keys would raise the message box if they were counted. They make sure that a failed
        // start ends before that point.
        machine.component.keyStatuses = {0, 0};
        bool show = before;
        auto dialog = machine.dialog(show);
        QCOMPARE(show, before);
        QVERIFY(dialog->m_text->toPlainText().isEmpty());
        QVERIFY(machine.probes.calls.isEmpty());
        // Shows that the component was really asked; with an empty log the loop below would pass
        // without checking anything.
        QVERIFY(!machine.component.calls.isEmpty());
        for (const QString &call : qAsConst(machine.component.calls))
            QVERIFY2(!call.startsWith(QLatin1String("EnumerateKeys")), qPrintable(call));
    }
    QVERIFY(MessageBox::recorded().isEmpty());

    // The same failure through the main routine: it returns -1 without a dialog or a message. It
    // is called directly and not through runAndAct, because no dialog may appear and so there is
    // no loop to end.
    Machine machine;
    script(machine.component);
    QCOMPARE(runReportDialog(*qApp, machine.services()), -1);
    QVERIFY(!shownDialog());
    QVERIFY(MessageBox::recorded().isEmpty());
}

void DialogTest::cannotLook_data()
{
    QTest::addColumn<std::function<void(ScriptedComponent &)>>("script");
    using Script = std::function<void(ScriptedComponent &)>;
    const ScriptedComponent::Answer cannot {MID_ERROR_CANNOT_LOOK, 0, {}};
    QTest::newRow("query of all items") << Script([=](ScriptedComponent &c) { c.queryAll = cannot; });
    QTest::newRow("hardware key query") << Script([=](ScriptedComponent &c) {
        c.queryAll.value |= MID_SELECTOR_HARDWARE_KEY;
        c.queryAnswers[0x80] << cannot;
    });
    QTest::newRow("disk ID query, first")
        << Script([=](ScriptedComponent &c) { c.queryAnswers[0x4] << cannot; });
    QTest::newRow("disk ID query, second") << Script([=](ScriptedComponent &c) {
        c.queryAnswers[0x4] << ScriptedComponent::Answer {0, 0x4, {}} << cannot;
    });
    QTest::newRow("MAC address query")
        << Script([=](ScriptedComponent &c) { c.queryAnswers[0x10] << cannot; });
}

// A machine the component could not look at shows no dialog, whatever the caller set, and says why in
// one line on standard error; no message box, no letter.
void DialogTest::cannotLook()
{
    QFETCH(std::function<void(ScriptedComponent &)>, script);
    const QByteArray line = "kyrtessra: The locking codes of this machine could not be read (error 7): this "
                            "machine could not be looked at, as it ran out of file descriptors or memory or "
                            "refused a listing that every program may read."
        + TestPlatform::StandardErrorLineEnd();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (bool before : {false, true}) {
        Machine machine;
        script(machine.component);
        bool show = before;
        std::unique_ptr<KyrTessra> dialog;
        const QByteArray err = standardError(
            folder.filePath(QStringLiteral("err-%1").arg(before)), [&] { dialog = machine.dialog(show); });
        QVERIFY(!show);
        QCOMPARE(err, line);
        QVERIFY(dialog->m_text->toPlainText().isEmpty());
        QVERIFY(machine.probes.calls.isEmpty());
    }
    QVERIFY(MessageBox::recorded().isEmpty());

    Machine machine;
    script(machine.component);
    int exitCode = 0;
    const QByteArray err = standardError(folder.filePath(QStringLiteral("err-run")),
        [&] { exitCode = runReportDialog(*qApp, machine.services()); });
    QCOMPARE(exitCode, -1);
    QCOMPARE(err, line);
    QVERIFY(!shownDialog());
    QVERIFY(MessageBox::recorded().isEmpty());
}

// The probes of the full letter could not look: no dialog, the reason on standard error.
void DialogTest::probesCannotLook()
{
    const QByteArray line
        = "kyrtessra: The addresses or the operating system of this machine could not be read: "
          "this machine could not be looked at, as it ran out of file descriptors or memory or "
          "refused a listing that every program may read."
        + TestPlatform::StandardErrorLineEnd();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Machine machine;
    machine.probes.couldNotLook = true;
    bool show = true;
    std::unique_ptr<KyrTessra> dialog;
    QCOMPARE(
        standardError(folder.filePath(QStringLiteral("err")), [&] { dialog = machine.dialog(show); }), line);
    QVERIFY(!show);
    QVERIFY(dialog->m_text->toPlainText().isEmpty());

    int exitCode = 0;
    QCOMPARE(standardError(folder.filePath(QStringLiteral("err-run")),
                 [&] { exitCode = runReportDialog(*qApp, machine.services()); }),
        line);
    QCOMPARE(exitCode, -1);
    QVERIFY(!shownDialog());
    QVERIFY(MessageBox::recorded().isEmpty());
}

void DialogTest::surplusKeys_data()
{
    QTest::addColumn<QList<int>>("keyStatuses");
    QTest::addColumn<QString>("count");
    QTest::newRow("two keys") << QList<int> {0, 0} << "2";
    // A key whose status is a failure is still attached and counts: three statuses give "3", not
    // "2".
    QTest::newRow("three keys, one failing") << QList<int> {0, 7, 0} << "3";
}

void DialogTest::surplusKeys()
{
    QFETCH(QList<int>, keyStatuses);
    QFETCH(QString, count);
    Machine machine;
    machine.component.keyStatuses = keyStatuses;

    // Starts true, so that the false below must have been set by the constructor.
    bool show = true;
    auto dialog = machine.dialog(show);
    QVERIFY(!show);
    QVERIFY(dialog->m_text->toPlainText().isEmpty());
    QVERIFY(machine.probes.calls.isEmpty());
    // Exactly one box is expected, with the number of keys put in front of the fixed text.
    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shown.first().caption, QStringLiteral("KYR Tessra"));
    QCOMPARE(shown.first().text,
        count
            + QStringLiteral(" hardware keys are attached to this machine.\nKYR Tessra can "
                             "work with one only. Please remove the others and start KYR "
                             "Tessra again."));
    QVERIFY(!shown.first().hasParent);

    // The dialog built above has already left a box in the list. Emptied here, the size of 1 below
    // belongs to the main routine alone and shows that it does not report twice.
    MessageBox::clearRecorded();
    QCOMPARE(runReportDialog(*qApp, machine.services()), -1);
    QVERIFY(!shownDialog());
    QCOMPARE(MessageBox::recorded().size(), 1);
}

void DialogTest::keyCountShown_data()
{
    QTest::addColumn<QList<int>>("keyStatuses");
    QTest::newRow("no key") << QList<int> {};
    QTest::newRow("one key") << QList<int> {0};
    // A single key is accepted whatever its status; only more than one stops the start.
    QTest::newRow("one key that fails") << QList<int> {7};
}

void DialogTest::keyCountShown()
{
    QFETCH(QList<int>, keyStatuses);
    Machine machine;
    machine.component.keyStatuses = keyStatuses;
    // Starts false, the opposite of surplusKeys, so the true below comes from the constructor. The
    // constructor only says that the dialog may be shown; as the last check states, showing it is
    // left to the caller.
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(show);
    QVERIFY(MessageBox::recorded().isEmpty());
    QVERIFY(!dialog->m_text->toPlainText().isEmpty());
    QVERIFY(!dialog->isVisible());
}

void DialogTest::closeEndsLoop_data()
{
    QTest::addColumn<CloseWay>("close");
    for (const auto &way : closeWays())
        QTest::newRow(way.first.constData()) << way.second;
}

void DialogTest::closeEndsLoop()
{
    QFETCH(CloseWay, close);
    Machine machine;
    bool seen = false;
    const int exitCode = runAndAct(machine, [&](KYRTessraBase *dialog) {
        seen = true;
        QVERIFY(!dialog->m_text->toPlainText().isEmpty());
        close(dialog);
    });
    QVERIFY(seen);
    QCOMPARE(exitCode, 0);
    QVERIFY(!shownDialog());
    QVERIFY(MessageBox::recorded().isEmpty());
}

void DialogTest::changedLetterAsks_data()
{
    QTest::addColumn<CloseWay>("close");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("saveAs"); // the file dialog's answer; null: no file dialog
    QTest::addColumn<bool>("closes");

    // "missing/letter.txt": a folder that does not exist, so the save fails.
    struct Answer
    {
        const char *name;
        QMessageBox::StandardButton button;
        QString saveAs;
        bool closes;
    };
    const Answer answers[] = {
        {"Cancel", QMessageBox::Cancel, QString(), false},
        {"Discard", QMessageBox::Discard, QString(), true},
        {"Save", QMessageBox::Save, QStringLiteral("letter.txt"), true},
        {"Save, cancelled in the file dialog", QMessageBox::Save, QStringLiteral(""), false},
        {"Save, which fails", QMessageBox::Save, QStringLiteral("missing/letter.txt"), false},
    };
    for (const auto &way : closeWays()) {
        for (const Answer &answer : answers)
            QTest::addRow("%s, %s", way.first.constData(), answer.name)
                << way.second << answer.button << answer.saveAs << answer.closes;
    }
}

// An edited letter is not dropped without the question, whichever way the user closes; only Discard
// or a save that worked lets the window go, and the program then ends with 0 as always.
void DialogTest::changedLetterAsks()
{
    QFETCH(CloseWay, close);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = saveAs.isEmpty() ? saveAs : folder.filePath(saveAs);
    Machine machine;
    bool seen = false;
    QString edited;
    const int exitCode = runAndAct(machine, [&](KYRTessraBase *dialog) {
        seen = true;
        dialog->m_text->moveCursor(QTextCursor::End);
        QTest::keyClicks(dialog->m_text, "Alpha Viewer");
        edited = dialog->m_text->toPlainText();
        MessageBox::setNextAnswer(answer);
        if (!path.isNull())
            FileDialog::setNextFileName(path);
        close(dialog);

        QCOMPARE(MessageBox::recorded().size() >= 1, true);
        verifyChangedQuestion(MessageBox::recorded().at(0), dialog);
        QCOMPARE(FileDialog::pendingAnswers(), 0);
        QCOMPARE(dialog->isVisible(), !closes);
        if (closes)
            return;
        // Still open, the letter as the user left it; the next close asks again, and Discard ends it.
        QCOMPARE(dialog->m_text->toPlainText(), edited);
        const int before = MessageBox::recorded().size();
        MessageBox::setNextAnswer(QMessageBox::Discard);
        close(dialog);
        QCOMPARE(MessageBox::recorded().size(), before + 1);
        verifyChangedQuestion(MessageBox::recorded().last(), dialog);
        QVERIFY(!dialog->isVisible());
    });
    QVERIFY(seen);
    QCOMPARE(exitCode, 0);
    QVERIFY(!shownDialog());
    dropUnusedAnswers();

    QFile saved(path);
    const bool savedWell = answer == QMessageBox::Save && closes;
    QCOMPARE(!path.isEmpty() && saved.exists(), savedWell);
    if (savedWell) {
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(),
            QString(edited + QLatin1Char('\n')).replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8());
    }
    // A failed save says so; nothing else but the questions is shown.
    const QList<MessageBox::Shown> shown = MessageBox::recorded();
    const bool failed = saveAs.startsWith(QLatin1String("missing/"));
    QCOMPARE(std::count_if(shown.begin(), shown.end(),
                 [](const MessageBox::Shown &box) {
                     return box.icon == QMessageBox::Warning && box.buttons == QMessageBox::Ok;
                 }),
        failed ? 1 : 0);
}

void DialogTest::keptLetterClosesAtOnce_data()
{
    QTest::addColumn<CloseWay>("close");
    QTest::addColumn<bool>("saveBefore"); // the user typed and saved before edit
    QTest::addColumn<std::function<void(KyrTessra *)>>("edit");
    QTest::addColumn<bool>("saveAfter");
    QTest::addColumn<bool>("asks");

    using Edit = std::function<void(KyrTessra *)>;
    struct Case
    {
        const char *name;
        bool saveBefore;
        Edit edit;
        bool saveAfter;
        bool asks;
    };
    const Case cases[] = {
        {"untouched", false, [](KyrTessra *) {}, false, false},
        {"typed and erased again", false,
            [](KyrTessra *d) {
                d->m_text->moveCursor(QTextCursor::End);
                QTest::keyClicks(d->m_text, "xy");
                QTest::keyClick(d->m_text, Qt::Key_Backspace);
                QTest::keyClick(d->m_text, Qt::Key_Backspace);
            },
            false, false},
        {"edited, then undone", false,
            [](KyrTessra *d) {
                QTest::keyClicks(d->m_text, "Dear desk");
                d->m_text->undo();
            },
            false, false},
        {"edited and saved", false, [](KyrTessra *d) { QTest::keyClicks(d->m_text, "Dear desk"); }, true,
            false},
        {"saved, then edited again", true, [](KyrTessra *d) { QTest::keyClicks(d->m_text, "!"); }, false,
            true},
    };
    for (const auto &way : closeWays()) {
        for (const Case &c : cases)
            QTest::addRow("%s, %s", way.first.constData(), c.name)
                << way.second << c.saveBefore << c.edit << c.saveAfter << c.asks;
    }
}

// Nothing to lose, no question: the window closes at once. Saving makes the saved text the one to
// compare with.
void DialogTest::keptLetterClosesAtOnce()
{
    QFETCH(CloseWay, close);
    QFETCH(bool, saveBefore);
    QFETCH(std::function<void(KyrTessra *)>, edit);
    QFETCH(bool, saveAfter);
    QFETCH(bool, asks);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(showActive(dialog.get()));
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->m_text->setFocus();
    if (saveBefore) {
        QTest::keyClicks(dialog->m_text, "Dear desk");
        FileDialog::setNextFileName(folder.filePath(QStringLiteral("letter.txt")));
        dialog->OnSaveText();
    }
    edit(dialog.get());
    if (saveAfter) {
        FileDialog::setNextFileName(folder.filePath(QStringLiteral("letter.txt")));
        dialog->OnSaveText();
    }
    QCOMPARE(FileDialog::pendingAnswers(), 0);
    QCOMPARE(dialog->LetterChanged(), asks);
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    close(dialog.get());
    QCOMPARE(MessageBox::recorded().size(), asks ? 1 : 0);
    if (asks)
        verifyChangedQuestion(MessageBox::recorded().at(0), dialog.get());
    QCOMPARE(dialog->isVisible(), asks);
    QCOMPARE(finished.count(), asks ? 0 : 1);
}

// The question as the user meets it: a modal box over the dialog with Qt's standard Save, Discard
// and Cancel buttons, Esc in it cancelling.
void DialogTest::realQuestionBox()
{
    MessageBox::setRecording(false);
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(showActive(dialog.get()));
    QTest::keyClicks(dialog->m_text, "Dear desk");

    bool seen = false;
    QWidget *parent = nullptr;
    QMessageBox::StandardButtons buttons;
    bool saveIsDefault = false;
    QString text;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        seen = true;
        parent = box->parentWidget();
        buttons = box->standardButtons();
        saveIsDefault = box->defaultButton() == box->button(QMessageBox::Save);
        text = box->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start();
    QTest::keyClick(dialog->m_text, Qt::Key_Escape);
    poll.stop();
    MessageBox::setRecording(true);
    QVERIFY(seen);
    QCOMPARE(parent, dialog.get());
    QCOMPARE(text, ChangedQuestion);
    QCOMPARE(buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QVERIFY(saveIsDefault);
    QVERIFY(dialog->isVisible());
}

void DialogTest::enterInTextBoxAddsLine()
{
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Close is the default button, so a key the text box let through would click it. The two spies
    // would catch that even if the dialog somehow stayed open.
    QSignalSpy closed(dialog->m_OKPB, &QPushButton::clicked);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->m_text->setFocus();
    const int blocks = dialog->m_text->document()->blockCount();
    // Return on the main keyboard and Enter on the keypad are different key codes; both must add a
    // line, hence the 2 below.
    QTest::keyClick(dialog->m_text, Qt::Key_Return);
    QTest::keyClick(dialog->m_text, Qt::Key_Enter);
    QCOMPARE(dialog->m_text->document()->blockCount(), blocks + 2);
    QVERIFY(dialog->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(finished.count(), 0);
}

void DialogTest::tabLeavesLetter_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    QTest::newRow("Tab in the letter") << "m_text" << int(Qt::Key_Tab) << int(Qt::NoModifier) << "m_savePB";
    QTest::newRow("Ctrl+Tab in the letter")
        << "m_text" << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "m_savePB";
    QTest::newRow("Shift+Tab in the letter")
        << "m_text" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "m_OKPB";
    QTest::newRow("Ctrl+Shift+Tab in the letter")
        << "m_text" << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << "m_OKPB";
    QTest::newRow("Shift+Tab on Save")
        << "m_savePB" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "m_text";
    QTest::newRow("Tab on Close") << "m_OKPB" << int(Qt::Key_Tab) << int(Qt::NoModifier) << "m_text";
}

// The letter's columns are blanks, so Tab has no character to type there: it moves on to the buttons.
void DialogTest::tabLeavesLetter()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(showActive(dialog.get()));
    // The window opens with the letter focused: the Windows programs' scenarios type into it.
    QCOMPARE(QApplication::focusWidget(), dialog->m_text);
    auto *start = dialog->findChild<QWidget *>(from);
    start->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);
    const QString letter = dialog->LetterText();

    QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<QWidget *>(to));
    QCOMPARE(dialog->m_text->toPlainText(), letter);
    QVERIFY(!dialog->m_text->document()->isModified());
    QVERIFY(dialog->isVisible());
}

void DialogTest::tabOrder_data()
{
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<QStringList>("order");
    const QStringList all {"m_savePB", "m_copyTextPB", "m_OKPB", "m_text"};
    QTest::newRow("full form") << QByteArray("FULLMODE=1\nSEND_MAIL=0\n") << all;
    QTest::newRow("short form, mail on") << QByteArray("FULLMODE=0\nSEND_MAIL=1\n") << all;
    QTest::newRow("short form, mail off")
        << QByteArray("FULLMODE=0\nSEND_MAIL=0\n") << QStringList {"m_savePB", "m_OKPB", "m_text"};
}

// Tab from the letter: each button shown, left to right, then the letter again; Shift+Tab the other way.
void DialogTest::tabOrder()
{
    QFETCH(QByteArray, settingsFile);
    QFETCH(QStringList, order);
    Machine machine;
    machine.settingsFile = settingsFile;
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(showActive(dialog.get()));
    QCOMPARE(QApplication::focusWidget(), dialog->m_text);
    const QString letter = dialog->LetterText();

    QStringList forward;
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(forward, order);
    QStringList backward;
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << QApplication::focusWidget()->objectName();
    }
    QStringList reversed {order.mid(0, order.size() - 1)};
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(backward, reversed << QStringLiteral("m_text"));
    QCOMPARE(dialog->m_text->toPlainText(), letter);
}

void DialogTest::mnemonicsPressButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("settingsFile");
    const QByteArray full("FULLMODE=1\nSEND_MAIL=0\n");
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "m_savePB" << full;
    QTest::newRow("Alt+E") << int(Qt::Key_E) << "m_copyTextPB" << full;
    QTest::newRow("Alt+C") << int(Qt::Key_C) << "m_OKPB" << full;
    QTest::newRow("Alt+E, short form, mail on")
        << int(Qt::Key_E) << "m_copyTextPB" << QByteArray("FULLMODE=0\nSEND_MAIL=1\n");
}

void DialogTest::mnemonicsPressButtons()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(QByteArray, settingsFile);
    Machine machine;
    machine.settingsFile = settingsFile;
    bool show = false;
    auto dialog = machine.dialog(show);
    spareButtons(dialog.get());
    QVERIFY(showActive(dialog.get()));
    QCOMPARE(QApplication::focusWidget(), dialog->m_text);
    const QString letter = dialog->LetterText();
    auto *target = dialog->findChild<QPushButton *>(button);
    QSignalSpy clicked(target, &QPushButton::clicked);
    QSignalSpy finished(dialog.get(), &QDialog::finished);

    // Where a user's key goes: to the letter, which has the focus.
    QTest::keyClick(dialog->m_text, Qt::Key(key), Qt::AltModifier);
    // A button pressed by its key shows itself pressed a moment before it clicks.
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(dialog->m_text->toPlainText(), letter);
    QVERIFY(!dialog->m_text->document()->isModified());
    const bool closes = target == dialog->m_OKPB;
    QCOMPARE(finished.count(), closes ? 1 : 0);
    QCOMPARE(dialog->isVisible(), !closes);
    const bool saves = target == dialog->m_savePB;
    QCOMPARE(FileDialog::pendingAnswers(), saves ? 0 : 1);
    if (saves)
        QCOMPARE(FileDialog::lastRequest().caption, QStringLiteral("Save to file"));
    dropUnusedAnswers();
    QVERIFY(MessageBox::recorded().isEmpty());
}

void DialogTest::keysPressFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("Space on Save") << "m_savePB" << int(Qt::Key_Space);
    QTest::newRow("Return on Save") << "m_savePB" << int(Qt::Key_Return);
    QTest::newRow("Enter on E-mail") << "m_copyTextPB" << int(Qt::Key_Enter);
    QTest::newRow("Space on E-mail") << "m_copyTextPB" << int(Qt::Key_Space);
    QTest::newRow("Return on Close") << "m_OKPB" << int(Qt::Key_Return);
}

// Reached by Tab, a button is pressed by the keys that press a focused button: that one, not Close,
// the default.
void DialogTest::keysPressFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    spareButtons(dialog.get());
    QVERIFY(showActive(dialog.get()));
    auto *target = dialog->findChild<QPushButton *>(button);
    QSignalSpy clicked(target, &QPushButton::clicked);
    QSignalSpy closeClicked(dialog->m_OKPB, &QPushButton::clicked);
    while (QApplication::focusWidget() != target) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != dialog->m_text);
    }

    QTest::keyClick(target, Qt::Key(key));
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(closeClicked.count(), target == dialog->m_OKPB ? 1 : 0);
    QCOMPARE(dialog->isVisible(), target != dialog->m_OKPB);
    QCOMPARE(FileDialog::pendingAnswers(), target == dialog->m_savePB ? 0 : 1);
    dropUnusedAnswers();
    QVERIFY(MessageBox::recorded().isEmpty());
}

void DialogTest::image1FromWorkingDirectory()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 40));
    QVERIFY(image.save(folder.filePath(QStringLiteral("image1")), "PNG"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(dialog->pixmapLabel1->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(WithinPixels(dialog->pixmapLabel1->geometry(), QRect(10, 391, 16, 16), 2));
    QCOMPARE(dialog->pixmapLabel1->size(), QSize(16, 16));
    // Drawn scaled into the 16 x 16 label: every pixel is the picture's.
    const QImage drawn = dialog->pixmapLabel1->grab().toImage().scaled(16, 16);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            QCOMPARE(QColor(drawn.pixel(x, y)), QColor(200, 30, 40));
    }
}

void DialogTest::noImage1LeavesLabelEmpty()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    // An empty folder, so that an image1 lying where the tests are started cannot get in. As
    // above, the directory matters only while the dialog is constructed.
    QVERIFY(QDir::setCurrent(folder.path()));
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(dialog->pixmapLabel1->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(dialog->pixmapLabel1->text().isEmpty());
}

void DialogTest::extraRoomToLetter_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("resized to 1000 x 800") << false;
    QTest::newRow("maximised") << true;
}

// A larger window gives the letter box all the room it gains; the rest keeps its size, the buttons
// at the bottom right and the logo row under the letter.
void DialogTest::extraRoomToLetter()
{
    QFETCH(bool, maximised);
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QMap<QString, QRect> before = rectangles(dialog.get());
    const QSize designed = dialog->size();

    if (maximised) {
        dialog->showMaximized();
        QTRY_VERIFY(dialog->isMaximized());
    } else {
        dialog->resize(1000, 800);
    }
    QTRY_VERIFY(dialog->width() > designed.width() && dialog->height() > designed.height());
    const QSize gained = dialog->size() - designed;
    QTRY_COMPARE(dialog->m_text->size(), before.value("m_text").size() + gained);
    const QMap<QString, QRect> after = rectangles(dialog.get());
    QCOMPARE(after.value("m_text").topLeft(), before.value("m_text").topLeft());
    QCOMPARE(after.value("textLabel1"), before.value("textLabel1"));
    for (const char *name : {"label", "pixmapLabel1", "layoutWidget2"})
        QCOMPARE(after.value(name).topLeft(), before.value(name).topLeft() + QPoint(0, gained.height()));
    for (const char *name : {"m_savePB", "m_copyTextPB", "m_OKPB"})
        QCOMPARE(after.value(name), before.value(name).translated(gained.width(), gained.height()));
    QVERIFY(after.value("layoutWidget1").top() > after.value("m_text").bottom());
}

void DialogTest::largeFont_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("12 points") << 12;
    QTest::newRow("16 points") << 16;
}

// A desktop's large font: the window grows with it, within the screen, and every text is whole:
// the instruction line on its line, each contact block in its height, each button's text inside
// the button; the letter keeps its own font.
void DialogTest::largeFont()
{
    QFETCH(int, points);
    QApplication::setFont(desktopFont(points));
    const auto restore = qScopeGuard([] { QApplication::setFont(desktopFont(9)); });
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(dialog->width() > 617);
    const QRect available = dialog->screen()->availableGeometry();
    QVERIFY2(available.contains(dialog->frameGeometry()),
        qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));

    QLabel *instruction = dialog->textLabel1;
    QVERIFY2(instruction->width() >= instruction->sizeHint().width()
            && instruction->height() >= instruction->sizeHint().height(),
        qPrintable(QStringLiteral("%1x%2 needs %3x%4")
                       .arg(instruction->width())
                       .arg(instruction->height())
                       .arg(instruction->sizeHint().width())
                       .arg(instruction->sizeHint().height())));
    for (QLabel *block : {dialog->textLabel1_2, dialog->m_vendorInfo}) {
        QCOMPARE(QFontInfo(block->font()).pointSize(), points);
        const int needed = block->heightForWidth(block->width());
        QVERIFY2(needed > 0 && needed <= block->height(),
            qPrintable(QStringLiteral("%1 %2x%3 needs %4 high")
                           .arg(block->objectName())
                           .arg(block->width())
                           .arg(block->height())
                           .arg(needed)));
        QVERIFY(block->minimumSizeHint().width() <= block->width());
    }
    for (QPushButton *button : {dialog->m_savePB, dialog->m_copyTextPB, dialog->m_OKPB}) {
        QVERIFY2(
            button->width() >= button->sizeHint().width() && button->height() >= button->sizeHint().height(),
            qPrintable(QStringLiteral("%1 %2x%3 needs %4x%5")
                           .arg(button->objectName())
                           .arg(button->width())
                           .arg(button->height())
                           .arg(button->sizeHint().width())
                           .arg(button->sizeHint().height())));
        const QRect text = button->fontMetrics().boundingRect(
            button->rect(), Qt::AlignCenter | Qt::TextShowMnemonic, button->text());
        QVERIFY(button->rect().contains(text));
    }
    // Nothing overlaps: the rows follow each other down the window.
    const QMap<QString, QRect> placed = rectangles(dialog.get());
    QVERIFY(placed.value("textLabel1").bottom() < placed.value("m_text").top());
    QVERIFY(placed.value("m_text").bottom() < placed.value("layoutWidget1").top());
    QVERIFY(placed.value("layoutWidget1").bottom() < placed.value("layoutWidget2").top());
    QVERIFY(dialog->rect().contains(placed.value("layoutWidget2")));
    QCOMPARE(dialog->m_text->font().pointSize(), 10);
}

void DialogTest::accessibleNames_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::newRow("text box") << "m_text"
                              << "Licence request letter" << int(QAccessible::EditableText);
    QTest::newRow("logo") << "label"
                          << "Vendor logo" << int(QAccessible::Graphic);
    // Read without the mnemonic's "&".
    QTest::newRow("Save") << "m_savePB"
                          << "Save" << int(QAccessible::Button);
    QTest::newRow("E-mail") << "m_copyTextPB"
                            << "E-mail" << int(QAccessible::Button);
    QTest::newRow("Close") << "m_OKPB"
                           << "Close" << int(QAccessible::Button);
}

void DialogTest::accessibleNames()
{
    QFETCH(QString, widget);
    QFETCH(QString, name);
    QFETCH(int, role);
    Machine machine;
    bool show = false;
    auto dialog = machine.dialog(show);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // What a screen reader asks for, also after the form's texts are set again.
    for (bool retranslated : {false, true}) {
        // The second pass repeats the checks after the texts have been set anew, in case that
        // overwrites the accessible names.
        if (retranslated)
            QVERIFY(QMetaObject::invokeMethod(dialog.get(), "languageChange"));
        QAccessibleInterface *accessible
            = QAccessible::queryAccessibleInterface(dialog->findChild<QWidget *>(widget));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(int(accessible->role()), role);
        QVERIFY(!accessible->state().invisible);
    }
}

// A letter of 200,000 products opens at once: the text box lays out the lines it shows, not the
// whole letter, which took minutes. Processor time against the same dialog without products.
void DialogTest::manyProducts()
{
    // Opens a dialog with the given number of products and returns the processor time until it is
    // shown. Through lines it reports the line count of the finished letter, or -1 if the window
    // was not exposed or the letter was not complete within 120 seconds.
    const auto open = [](int count, int &lines) {
        Machine machine;
        machine.probes.products.items
            = QVector<InstalledProduct>(count, {QStringLiteral("Alpha Viewer"), QStringLiteral("4.1")});
        // Started after the product list is built, so the time covers constructing the dialog and
        // showing it, not preparing the test's data.
        const std::clock_t start = std::clock();
        bool show = false;
        auto dialog = machine.dialog(show);
        dialog->show();
        const bool exposed = QTest::qWaitForWindowExposed(dialog.get());
        // Delivers what is still queued, such as painting, so that this work falls inside the
        // measured time.
        QCoreApplication::processEvents();
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        // The rest of the letter follows while the window is shown.
        lines = exposed && QTest::qWaitFor([&] { return dialog->LetterComplete(); }, 120000)
            ? dialog->m_text->document()->blockCount()
            : -1;
        return seconds;
    };
    int none = 0;
    int many = 0;
    const double without = open(0, none);
    const double with = open(200000, many);
    qInfo("window shown after %.3f s of processor time, %.3f s without products", with, without);
    // Rejects the -1 of a run that did not finish, before the count serves as the base for the
    // next check.
    QVERIFY(none > 0);
    // One product makes one line, so the two letters differ by exactly the number of products.
    QCOMPARE(many, none + 200000);
    // Subtracting the run without products takes out what any dialog costs on this machine; the
    // limit then applies to the products alone.
    QVERIFY2(with - without < 5, qPrintable(QStringLiteral("%1 s against %2 s").arg(with).arg(without)));
}

// A long letter goes into the text box in steps once the window shows: its first lines at once, the
// rest while the event loop is idle. Then the text box holds the letter as composed, and undoing
// stops there.
void DialogTest::longLetterInSteps()
{
    Machine machine;
    machine.probes.products.items = numberedProducts(30000);
    bool show = false;
    auto dialog = machine.dialog(show);
    QVERIFY(show);
    const QString letter = ComposeFor(dialog->settings(), dialog->lockingCode(), machine.probes);
    // Makes sure that the letter is long enough for the rest of the test: one that fitted into the
    // first lines would be complete at once.
    QVERIFY(letter.count(QLatin1Char('\n')) > 30000);

    QTextDocument *document = dialog->m_text->document();
    QVERIFY(!dialog->LetterComplete());
    QCOMPARE(document->blockCount(), LetterFill::FirstLines);
    // The first part ends at a line boundary: what the box holds, followed by a line feed, must be
    // the beginning of the letter.
    QVERIFY(letter.startsWith(dialog->m_text->toPlainText() + QLatin1Char('\n')));
    // Hidden, the text box waits.
    QTest::qWait(50);
    QCOMPARE(document->blockCount(), LetterFill::FirstLines);

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->LetterComplete(), 120000);
    QCOMPARE(dialog->m_text->toPlainText(), letter);
    QCOMPARE(document->blockCount(), letter.count(QLatin1Char('\n')) + 1);
    // Appending the later steps must not carry the cursor along; the user starts at the top, and
    // the X typed below lands in front of the letter.
    QCOMPARE(dialog->m_text->textCursor().position(), 0);
    QVERIFY(!document->isUndoAvailable());
    QTest::keyClicks(dialog->m_text, "X");
    QCOMPARE(dialog->m_text->toPlainText(), QLatin1Char('X') + letter);
    // Undo takes back the typed X and nothing else. If the steps of the fill were on the undo
    // stack, undo would still be available afterwards and would remove pieces of the letter.
    dialog->m_text->undo();
    QCOMPARE(dialog->m_text->toPlainText(), letter);
    QVERIFY(!document->isUndoAvailable());
}

void DialogTest::inputDuringFill_data()
{
    using Action = std::function<void(QPlainTextEdit *)>;
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("before"); // what stands before the letter afterwards
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("completed");

    // The cursor is at the start of the letter, so typed text ends up before it.
    QTest::newRow("typing") << Action([](QPlainTextEdit *box) { QTest::keyClicks(box, "Dear "); }) << "Dear "
                            << false << true;
    QTest::newRow("Enter") << Action([](QPlainTextEdit *box) { QTest::keyClick(box, Qt::Key_Return); })
                           << "\n"
                           << false << true;
    QTest::newRow("select all, copy") << Action([](QPlainTextEdit *box) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    }) << "" << true << true;
    // The End key must reach the end of the whole letter. If it moved before the letter was
    // completed, it would stop at the last of the first lines and the copy would be short.
    QTest::newRow("to the end, select to the start, copy") << Action([](QPlainTextEdit *box) {
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    }) << "" << true << true;
    // A click changes no text, yet completes the letter, because a selection may start with it.
    QTest::newRow("mouse press") << Action([](QPlainTextEdit *box) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    }) << "" << false << true;
    // The one row in which the letter stays incomplete: closing needs no text, so it must not wait
    // for the rest.
    QTest::newRow("Esc closes without waiting")
        << Action([](QPlainTextEdit *box) { QTest::keyClick(box, Qt::Key_Escape); }) << "" << false << false;
}

// Input that reaches the text box while the letter is still going in completes it first: an edit, a
// selection or a copy takes the whole letter.
void DialogTest::inputDuringFill()
{
    using Action = std::function<void(QPlainTextEdit *)>;
    QFETCH(Action, action);
    QFETCH(QString, before);
    QFETCH(bool, copied);
    QFETCH(bool, completed);

    Machine machine;
    // Enough lines to exceed the first part, which the LetterComplete check below confirms. The
    // dialog is not shown in this test, and a hidden box does not fill by itself, so completion
    // can only come from the action.
    machine.probes.products.items = numberedProducts(3000);
    bool show = false;
    auto dialog = machine.dialog(show);
    const QString letter = ComposeFor(dialog->settings(), dialog->lockingCode(), machine.probes);
    // Known content, so that a row without a copy can show that the clipboard was left alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    QVERIFY(!dialog->LetterComplete());

    action(dialog->m_text);
    QCOMPARE(dialog->LetterComplete(), completed);
    if (completed)
        QCOMPARE(dialog->m_text->toPlainText(), before + letter);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied ? letter : QStringLiteral("earlier"));
    // Holds in the Esc row too: LetterText gives the whole letter even while the box has only its
    // beginning, and includes what the user typed.
    QCOMPARE(dialog->LetterText(), before + letter);
}

// Creates the QApplication that the widgets and qApp need, then runs the slots. The generated file
// is included after it because a Q_OBJECT class defined in a .cpp file has its meta-object code
// compiled into that same file.
QTEST_MAIN(DialogTest)
#include "tst_dialog.moc"
