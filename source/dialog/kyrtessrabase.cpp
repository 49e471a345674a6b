#include "kyrtessrabase.h"

#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QWindow>

namespace {

const QString LogoPath = QStringLiteral(":/Images/images/VarnelLogo.png");
const QString Logo2xPath = QStringLiteral(":/Images/images/VarnelLogo@2x.png");

// The logo for the pixel ratio of the screen that shows the window: from the 2x image where the
// screen is scaled above 100 %, at the 1x image's size in device-independent pixels. A QPixmap of
// the file alone would be stretched there.
QPixmap logoFor(const QWidget *widget)
{
    QIcon logo;
    logo.addFile(LogoPath);
    logo.addFile(Logo2xPath);
    return logo.pixmap(widget->window()->windowHandle(), QImageReader(LogoPath).size());
}

} // namespace

KYRTessraBase::KYRTessraBase(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The image bundle lives in a static library; naming it here links it into every program that
    // builds the form, and its static initialiser registers it before main() runs.
    Q_INIT_RESOURCE(kyrtessra);
    setupUi(this);
    label->setPixmap(logoFor(label));
    label->installEventFilter(this);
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
    return QDialog::eventFilter(watched, event);
}

void KYRTessraBase::languageChange()
{
    retranslateUi(this);
}
