/*
 * Holds a working copy of the business record beside the fields that edit it, and stores both
 * together when Save is pressed and the checks pass.
 */
#pragma once

#include "storage/Invoices.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// File > Business Details...: who the invoices come from, how they are numbered, their default terms
// and taxes.
class frmBusiness : public QDialog {
    Q_OBJECT
public:
    explicit frmBusiness(QWidget* parent = nullptr);

    // The widgets are children of the dialog, which deletes them with itself.
    QLineEdit* txtName = nullptr;
    QPlainTextEdit* txtAddress = nullptr;
    QLineEdit* txtPhone = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtTaxNumber = nullptr;
    QPlainTextEdit* txtPayment = nullptr;
    QLabel* lblLogo = nullptr;
    QPushButton* cmdLogo = nullptr;
    QPushButton* cmdNoLogo = nullptr;
    QLineEdit* txtFormat = nullptr;
    QSpinBox* spnFirst = nullptr;
    QSpinBox* spnTerms = nullptr;
    // The three arrays go together by index, 0 being the tax captioned "Tax 1:".
    QCheckBox* chkTax[2] = {};
    QLineEdit* txtTaxName[2] = {};
    QLineEdit* txtTaxPercent[2] = {};
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdSave_Click();
    void cmdLogo_Click();

private:
    void showLogo();
    // As read from storage, except for the logo, which the logo buttons change before saving.
    Invoices::Business m_business;
};
