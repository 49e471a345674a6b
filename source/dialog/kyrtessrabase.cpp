#include "dialog/kyrtessrabase.h"

#include "dialog/platformfonts.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace {

const QString UserPicturePath = QStringLiteral("image1");
const QString IconPath = QStringLiteral(":/Icons/images/KyrTessra.png");
const QString LogoPath = QStringLiteral(":/Images/images/VarnelLogo.png");
const QString Logo2xPath = QStringLiteral(":/Images/images/VarnelLogo@2x.png");

// The form as designed, at 96 DPI and the default font: the window's size and the letter box's
// height in it (18 lines of the letter).
constexpr QSize DesignedSize(617, 525);
constexpr int DesignedLetterHeight = 301;

// The frame a window manager adds, allowed for while the window has none yet: what QDialog allows
// for when it places a dialog (a title bar of 40 pixels, 10 a side).
constexpr QMargins AssumedFrame(10, 40, 10, 10);

// The bundled images are PNG: read as such, with format detection off. A reader left to guess asks
// every installed image plugin and loads each one to do so (the SVG plugin among them), though Qt's
// own PNG handler reads these files.
void readAsPng(QImageReader &reader, const QString &path)
{
    reader.setFileName(path);
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

QPixmap pngPixmap(const QString &path)
{
    QImageReader reader;
    readAsPng(reader, path);
    return QPixmap::fromImage(reader.read());
}

// The logo for the pixel ratio of the screen that shows the window: from the 2x image where the
// screen is scaled above 100 %, at the 1x image's size in device-independent pixels. A QPixmap of
// the file alone would be stretched there.
QPixmap logoFor(const QWidget *widget)
{
    QIcon logo;
    logo.addPixmap(pngPixmap(LogoPath));
    logo.addPixmap(pngPixmap(Logo2xPath));
    QImageReader reader;
    readAsPng(reader, LogoPath);
    return logo.pixmap(widget->window()->windowHandle(), reader.size());
}

} // namespace

KYRTessraBase::KYRTessraBase(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The image bundle lives in a static library; naming it here links it into every program that
    // builds the form, and its static initialiser registers it before main() runs.
    Q_INIT_RESOURCE(kyrtessra);
    PlatformFonts::ResolveDialogFonts();
    setupUi(this);
    setWindowIcon(QIcon(pngPixmap(IconPath)));
    // A picture the user may leave in the working folder as "image1", of any format. Only looked for
    // when it is there: a reader asked for a missing file still loads every image plugin.
    if (QFileInfo::exists(UserPicturePath))
        pixmapLabel1->setPixmap(QPixmap(UserPicturePath));
    label->setPixmap(logoFor(label));
    label->installEventFilter(this);
    m_text->installEventFilter(this);
    // The widgets the short form hides keep their room in the layouts, so the short form looks as the
    // full one with holes: the letter box, the logo and the buttons stay where they are.
    for (QWidget *hideable : {static_cast<QWidget *>(textLabel1), static_cast<QWidget *>(textLabel1_2),
             static_cast<QWidget *>(m_vendorInfo), static_cast<QWidget *>(m_copyTextPB)}) {
        QSizePolicy policy = hideable->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        hideable->setSizePolicy(policy);
    }
    connect(m_OKPB, SIGNAL(clicked()), this, SLOT(close()));
    connect(m_copyTextPB, SIGNAL(clicked()), this, SLOT(OnMailText()));
    connect(m_savePB, SIGNAL(clicked()), this, SLOT(OnSaveText()));
}

KYRTessraBase::~KYRTessraBase() = default;

bool KYRTessraBase::eventFilter(QObject *watched, QEvent *event)
{
    // Moved to a screen of another scale factor: the logo again at that screen's resolution.
    if (watched == label && event->type() == QEvent::ScreenChangeInternal)
        label->setPixmap(logoFor(label));
    // Tab leaves the letter (the form sets tabChangesFocus), but the text box still types a tab for
    // Ctrl+Tab; there it leaves too, as in a multi-line edit on Windows.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool backward
            = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (modifiers & Qt::ShiftModifier));
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier)
            return focusNextPrevChild(!backward);
    }
    return QDialog::eventFilter(watched, event);
}

void KYRTessraBase::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && !m_sized) {
        m_sized = true;
        layout()->activate();
        resize(fittedSize(preferredSize()));
    }
    // Places the window, now of its size, on the screen.
    QDialog::showEvent(event);
}

QSize KYRTessraBase::preferredSize() const
{
    QLayout *form = layout();
    const int width = qMax(DesignedSize.width(), form->totalSizeHint().width());
    // Word-wrapping contact blocks: their height at that width. The figure holds the letter box at
    // the toolkit's hint for it; the form gives it its designed height instead.
    const int height
        = form->hasHeightForWidth() ? form->totalHeightForWidth(width) : form->totalSizeHint().height();
    return QSize(
        width, qMax(DesignedSize.height(), height - m_text->sizeHint().height() + DesignedLetterHeight));
}

QSize KYRTessraBase::fittedSize(const QSize &wanted) const
{
    const QScreen *shownOn = screen();
    if (!shownOn)
        return wanted;
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame = AssumedFrame;
    const QSize room = shownOn->availableGeometry().size()
        - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The letter box gives up its height first; below the form's minimum nothing can.
    return wanted.boundedTo(room).expandedTo(minimumSize());
}

void KYRTessraBase::languageChange()
{
    retranslateUi(this);
}
