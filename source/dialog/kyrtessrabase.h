// The report dialog's form: the widgets that uic builds from kyrtessrabase.ui, and the button slots
// that the dialog class fills in.
#pragma once

#include "ui_kyrtessrabase.h"

#include <QDialog>

class KYRTessraBase : public QDialog, public Ui::KYRTessraBase
{
    Q_OBJECT

public:
    explicit KYRTessraBase(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~KYRTessraBase() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    virtual void OnMailText() = 0;
    virtual void OnSaveText() = 0;

protected slots:
    virtual void languageChange();
};
