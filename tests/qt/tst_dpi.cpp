// The report dialog on screens scaled as Windows offers it (100 %, 125 %, 150 % and 200 %) with the
// program's own high-DPI settings: every label, the logo and the buttons whole, the letter on
// unbroken lines, the logo from an image of the screen's resolution.
//
// Qt reads the scaling once, when the application object is made, so each scale runs in a process
// of its own: everyScale() starts this program again per row with the screen's DPI in QT_FONT_DPI
// (which stands in for the DPI the platform reports), running the checks below. The factor then
// comes from the DPI under the program's rounding policy, as on a real screen.
#include "dialog/kyrtessra.h"
#include "dialog/rundialog.h"
#include "testplatform.h"
#include "testsupport.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// The checks each scale runs, in a process of its own.
const char *const ChecksAtEachScale[] = {"scaleFactor", "labelsWhole", "buttonsWhole",
    "letterOnUnbrokenLines", "logoAtScreenResolution", "nativeStyle"};

// Settings of the environment that would change the factor a row asks for.
const char *const ScalingVariables[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
    "QT_DEVICE_PIXEL_RATIO", "QT_USE_PHYSICAL_DPI"};

const QString LogoPath = QStringLiteral(":/Images/images/VarnelLogo.png");
const QString Logo2xPath = QStringLiteral(":/Images/images/VarnelLogo@2x.png");

// The full form with its letter, shown.
struct ShownDialog
{
    TestMachine machine;
    bool showDialog = false;
    std::unique_ptr<KyrTessra> dialog;
    bool resized = false;

    ShownDialog()
    {
        dialog = std::make_unique<KyrTessra>(showDialog, machine.services());
        dialog->show();
        // The offscreen screen has 800 x 600 device pixels, fewer than any screen shown at these
        // scales (1920 x 1080 at 200 %), and the window shrinks to it: the form at its designed
        // size, as it opens on such a screen, once the window is there.
        if (QTest::qWaitForWindowExposed(dialog.get())) {
            dialog->resize(617, 525);
            resized = QTest::qWaitFor([this] { return dialog->size() == QSize(617, 525); });
        }
    }
};

QTextDocument *documentOf(QWidget *textBox)
{
    if (auto *edit = qobject_cast<QTextEdit *>(textBox))
        return edit->document();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(textBox))
        return edit->document();
    return nullptr;
}

QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 %2x%3").arg(widget->objectName()).arg(widget->width()).arg(widget->height());
}

} // namespace

class DpiTest : public QObject
{
    Q_OBJECT

public:
    static void initMain();

private slots:
    void initTestCase();
    void everyScale_data();
    void everyScale();
    void logoSameAtBothResolutions();

    void scaleFactor();
    void labelsWhole();
    void buttonsWhole();
    void letterOnUnbrokenLines();
    void logoAtScreenResolution();
    void nativeStyle();
};

void DpiTest::initMain()
{
    // Outside the rows, a screen of 96 DPI: the offscreen platform's own is 100.
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
    prepareHighDpiScaling();
}

void DpiTest::initTestCase()
{
    // QTEST_MAIN fixes the font DPI at 96; the program does not.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
    // The offscreen platform's font has 12 points, more than any desktop gives: the dialog's font
    // at 9 points, as Windows gives it (Segoe UI 9) and Linux desktops about. One family on both
    // platforms: built for Windows, the offscreen platform reads only the fonts the test names in
    // QT_QPA_FONTDIR and would otherwise fall back to whichever of them it finds first.
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
}

void DpiTest::everyScale_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("100 % (96 DPI)") << 96;
    QTest::newRow("125 % (120 DPI)") << 120;
    QTest::newRow("150 % (144 DPI)") << 144;
    QTest::newRow("200 % (192 DPI)") << 192;
}

void DpiTest::everyScale()
{
    QFETCH(int, dpi);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("log.txt"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : ScalingVariables)
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
    QStringList arguments {QStringLiteral("-o"), QDir::toNativeSeparators(log) + QStringLiteral(",txt")};
    for (const char *check : ChecksAtEachScale)
        arguments << QString::fromLatin1(check);

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY2(child.waitForFinished(180000), "the run at this scale did not end");
    QFile file(log);
    QVERIFY2(file.open(QIODevice::ReadOnly), "the run at this scale wrote no log");
    const QString output = QString::fromUtf8(file.readAll()) + QString::fromLocal8Bit(child.readAll());

    const QRegularExpressionMatch totals
        = QRegularExpression(QStringLiteral("Totals: (\\d+) passed, (\\d+) failed")).match(output);
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && totals.hasMatch() && totals.captured(1).toInt() > 0 && totals.captured(2).toInt() == 0;
    QStringList failures;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("FAIL!")) || line.startsWith(QLatin1String("   Loc:"))
            || line.startsWith(QLatin1String("   Actual")) || line.startsWith(QLatin1String("   Expected"))
            || line.startsWith(QLatin1String("QFATAL")))
            failures << line.trimmed();
    }
    QVERIFY2(passed,
        qPrintable(QStringLiteral("exit code %1, %2\n%3")
                       .arg(child.exitCode())
                       .arg(totals.hasMatch() ? totals.captured(0) : QStringLiteral("no QtTest summary"),
                           failures.isEmpty() ? output : failures.join(QLatin1Char('\n')))));
}

void DpiTest::logoSameAtBothResolutions()
{
    // The 2x image shows the 1x one's logo: scaled down, it differs from it only where the edges
    // are smoothed (a logo moved by three pixels differs by about 4 %).
    const QImage image1x = QImage(LogoPath).convertToFormat(QImage::Format_ARGB32);
    const QImage image2x = QImage(Logo2xPath)
                               .convertToFormat(QImage::Format_ARGB32)
                               .scaled(image1x.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(image2x.size(), QSize(120, 86));
    qint64 difference = 0;
    for (int y = 0; y < image1x.height(); ++y) {
        for (int x = 0; x < image1x.width(); ++x) {
            const QRgb a = image1x.pixel(x, y);
            const QRgb b = image2x.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b))
                + qAbs(qAlpha(a) - qAlpha(b));
        }
    }
    const double mean = difference / (4.0 * 255 * image1x.width() * image1x.height());
    QVERIFY2(mean < 0.015, qPrintable(QStringLiteral("mean difference %1 %").arg(mean * 100)));
}

void DpiTest::scaleFactor()
{
    ShownDialog shown;
    KyrTessra *dialog = shown.dialog.get();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The whole DPI is the factor, not rounded to a whole number.
    const qreal expected = qEnvironmentVariableIntValue("QT_FONT_DPI") / 96.0;
    QCOMPARE(dialog->devicePixelRatioF(), expected);
    QCOMPARE(dialog->windowHandle()->devicePixelRatio(), expected);
    // The form keeps its size in device-independent pixels, and the fonts their size in points.
    QCOMPARE(dialog->size(), QSize(617, 525));
    QVERIFY2(WithinPixels(dialog->m_text->geometry(), QRect(9, 29, 591, 301), 2),
        qPrintable(describe(dialog->m_text)));
    QCOMPARE(dialog->logicalDpiY(), 96);
}

void DpiTest::labelsWhole()
{
    ShownDialog shown;
    KyrTessra *dialog = shown.dialog.get();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // The instruction line on one line, the contact blocks wrapped within their height.
    QLabel *instruction = dialog->textLabel1;
    QVERIFY2(instruction->sizeHint().width() <= instruction->width()
            && instruction->sizeHint().height() <= instruction->height(),
        qPrintable(QStringLiteral("%1 needs %2x%3")
                       .arg(describe(instruction))
                       .arg(instruction->sizeHint().width())
                       .arg(instruction->sizeHint().height())));
    for (QLabel *block : {dialog->textLabel1_2, dialog->m_vendorInfo}) {
        QVERIFY(block->wordWrap());
        const int needed = block->heightForWidth(block->width());
        QVERIFY2(needed > 0 && needed <= block->height(),
            qPrintable(QStringLiteral("%1 needs %2 high").arg(describe(block)).arg(needed)));
        QVERIFY2(block->minimumSizeHint().width() <= block->width(),
            qPrintable(QStringLiteral("%1: a word needs %2 wide")
                           .arg(describe(block))
                           .arg(block->minimumSizeHint().width())));
    }
    // The logo at its own size, give or take the rounding to whole device pixels (86 at 125 % is
    // 107.5 of them).
    QLabel *logo = dialog->label;
    const QPixmap pixmap = logo->pixmap(Qt::ReturnByValue);
    QVERIFY(!pixmap.isNull());
    const qreal ratio = pixmap.devicePixelRatioF();
    const QSizeF drawn = QSizeF(pixmap.size()) / ratio;
    QVERIFY2(drawn.width() <= logo->width() + 1 / ratio && drawn.height() <= logo->height() + 1 / ratio,
        qPrintable(
            QStringLiteral("%1 shows %2x%3").arg(describe(logo)).arg(drawn.width()).arg(drawn.height())));
    QCOMPARE(logo->size(), QSize(120, 86));
    // Each inside the widget that carries it.
    for (QLabel *label : {instruction, dialog->textLabel1_2, dialog->m_vendorInfo, logo})
        QVERIFY2(label->parentWidget()->rect().contains(label->geometry()), qPrintable(describe(label)));
}

void DpiTest::buttonsWhole()
{
    ShownDialog shown;
    KyrTessra *dialog = shown.dialog.get();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    for (QPushButton *button : {dialog->m_savePB, dialog->m_copyTextPB, dialog->m_OKPB}) {
        QVERIFY(button->isVisible());
        // Inside the window, and inside the row that carries it.
        const QRect inWindow(button->mapTo(dialog, QPoint(0, 0)), button->size());
        QVERIFY2(dialog->rect().contains(inWindow), qPrintable(describe(button)));
        QVERIFY2(dialog->layoutWidget2->rect().contains(button->geometry()), qPrintable(describe(button)));
        // Its text within the room the style leaves for it.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents
            = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QRect text = button->fontMetrics().boundingRect(
            contents, Qt::AlignCenter | Qt::TextShowMnemonic, button->text());
        QVERIFY2(contents.contains(text),
            qPrintable(QStringLiteral("%1: text %2x%3 in %4x%5")
                           .arg(describe(button))
                           .arg(text.width())
                           .arg(text.height())
                           .arg(contents.width())
                           .arg(contents.height())));
        QVERIFY2(button->width() >= button->sizeHint().width(),
            qPrintable(
                QStringLiteral("%1 needs %2 wide").arg(describe(button)).arg(button->sizeHint().width())));
    }
}

void DpiTest::letterOnUnbrokenLines()
{
    ShownDialog shown;
    KyrTessra *dialog = shown.dialog.get();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *textBox = dialog->findChild<QAbstractScrollArea *>(QStringLiteral("m_text"));
    QVERIFY(textBox);
    QTextDocument *document = documentOf(textBox);
    QVERIFY(document);
    QVERIFY2(document->blockCount() > 20, qPrintable(document->toPlainText()));

    // Every line of the letter is one line on the screen, the longest too.
    QString longest;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block); // lays the block out
        QVERIFY2(block.layout()->lineCount() == 1,
            qPrintable(
                QStringLiteral("on %1 lines: \"%2\"").arg(block.layout()->lineCount()).arg(block.text())));
        if (block.text().size() > longest.size())
            longest = block.text();
    }
    const qreal room = textBox->viewport()->width() - 2 * document->documentMargin();
    const qreal needed = QFontMetricsF(textBox->font()).horizontalAdvance(longest);
    QVERIFY2(needed <= room,
        qPrintable(QStringLiteral("\"%1\" needs %2 of %3 pixels").arg(longest).arg(needed).arg(room)));
    QVERIFY(!textBox->horizontalScrollBar()->isVisible());
    QCOMPARE(textBox->horizontalScrollBar()->maximum(), 0);
}

void DpiTest::logoAtScreenResolution()
{
    ShownDialog shown;
    KyrTessra *dialog = shown.dialog.get();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const qreal ratio = dialog->devicePixelRatioF();
    const QImage image1x(LogoPath);
    const QImage image2x(Logo2xPath);
    QCOMPARE(image1x.size(), QSize(120, 86));
    QCOMPARE(image2x.size(), QSize(240, 172));

    // As many pixels as the screen has for the logo's 120 x 86.
    const QPixmap logo = dialog->label->pixmap(Qt::ReturnByValue);
    QCOMPARE(logo.devicePixelRatioF(), ratio);
    QCOMPARE(logo.width(), qRound(120 * ratio));
    QVERIFY2(qAbs(logo.height() - 86 * ratio) <= 1, qPrintable(QString::number(logo.height())));

    // Taken from the image drawn for that resolution, or from the next larger one: never stretched.
    const QImage &source = ratio > 1 ? image2x : image1x;
    QImage expected = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (expected.size() != logo.size())
        expected = expected.scaled(logo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    expected.setDevicePixelRatio(ratio);
    QCOMPARE(logo.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
}

void DpiTest::nativeStyle()
{
    const QString expected = TestPlatform::NativeStyle();
    if (expected.isEmpty())
        QSKIP("no native style to expect here: on Linux the desktop's theme picks one");
    // The platform's theme asks for the native style, which a static build has only with its
    // plugin linked in. The offscreen platform's theme asks for Fusion: there the style must at
    // least be there to be made.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QVERIFY2(QStyleFactory::keys().contains(expected, Qt::CaseInsensitive),
            qPrintable(QStyleFactory::keys().join(QLatin1Char(' '))));
        const std::unique_ptr<QStyle> style(QStyleFactory::create(expected));
        QVERIFY(style);
        QCOMPARE(style->objectName(), expected);
    } else {
        QCOMPARE(QApplication::style()->objectName(), expected);
    }
}

QTEST_MAIN(DpiTest)
#include "tst_dpi.moc"
