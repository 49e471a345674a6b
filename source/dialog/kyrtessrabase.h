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
    // On the first show: the size the font needs, within the screen's free area.
    void showEvent(QShowEvent *event) override;

public slots:
    virtual void OnMailText() = 0;
    virtual void OnSaveText() = 0;

protected slots:
    virtual void languageChange();

private:
    // The designed size, grown by what the font needs around the letter box.
    QSize preferredSize() const;
    // wanted, made small enough for the screen's free area and its frame.
    QSize fittedSize(const QSize &wanted) const;

    bool m_sized = false;
};
