#include "kyrtessrabase.h"

KYRTessraBase::KYRTessraBase(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The image bundle lives in a static library; naming it here links it into every program that
    // builds the form, and its static initialiser registers it before main() runs.
    Q_INIT_RESOURCE(kyrtessra);
    setupUi(this);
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

void KYRTessraBase::languageChange()
{
    retranslateUi(this);
}
