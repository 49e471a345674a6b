/*
 * Builds the form, connects its three buttons to slots and renews the form's texts on
 * languageChange().
 */
#include "kyrtessrabase.h"

KYRTessraBase::KYRTessraBase(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    // Slots are looked up by name at run time, in this class's meta-object, as the derived part is
    // not constructed yet.
    connect(m_OKPB, SIGNAL(clicked()), this, SLOT(close()));
    connect(m_copyTextPB, SIGNAL(clicked()), this, SLOT(OnMailText()));
    connect(m_savePB, SIGNAL(clicked()), this, SLOT(OnSaveText()));
}

KYRTessraBase::~KYRTessraBase() = default;

void KYRTessraBase::languageChange()
{
    retranslateUi(this);
}
