#pragma once

#include "storage/Invoices.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

// Records a payment of an invoice: its date, amount and a note. More than is still open asks first.
class frmPayment : public QDialog {
    Q_OBJECT
public:
    frmPayment(const Invoices::Listed& invoice, QWidget* parent = nullptr);

    QDateEdit* dtpDate = nullptr;
    QLineEdit* txtAmount = nullptr;
    QLineEdit* txtNote = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdSave_Click();

private:
    Invoices::Listed m_invoice;
};
