#include "dialog/kyrtessrabase.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QWindow>

namespace {

const QString UserPicturePath = QStringLiteral("image1");
const QString IconPath = QStringLiteral(":/Icons/images/KyrTessra.png");
const QString LogoPath = QStringLiteral(":/Images/images/VarnelLogo.png");
const QString Logo2xPath = QStringLiteral(":/Images/images/VarnelLogo@2x.png");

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
    setupUi(this);
    setWindowIcon(QIcon(pngPixmap(IconPath)));
    // A picture the user may leave in the working folder as "image1", of any format. Only looked for
    // when it is there: a reader asked for a missing file still loads every image plugin.
    if (QFileInfo::exists(UserPicturePath))
        pixmapLabel1->setPixmap(QPixmap(UserPicturePath));
    label->setPixmap(logoFor(label));
    label->installEventFilter(this);
    m_text->installEventFilter(this);
    // Widgets sit at fixed places: the ones the short form hides keep their room in their layouts, so
    // the logo and the buttons beside them stay where they are.
    for (QWidget *hideable : {static_cast<QWidget *>(textLabel1_2), static_cast<QWidget *>(m_vendorInfo),
             static_cast<QWidget *>(m_copyTextPB)}) {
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

void KYRTessraBase::languageChange()
{
    retranslateUi(this);
}
