#pragma once

#include "storage/Invoices.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// Reports > Invoices...: the invoices with their state, filtered by client, state and year; the
// billed, paid and open totals of those listed and the aging of their open balances per client. New
// makes an invoice, Payment records one, Cancel cancels, Show and Print reprint from what was stored.
class frmInvoices : public QDialog {
    Q_OBJECT
public:
    explicit frmInvoices(QWidget* parent = nullptr);

    QComboBox* cmbClient = nullptr;
    QComboBox* cmbState = nullptr;
    QComboBox* cmbYear = nullptr;
    QTreeWidget* lstInvoices = nullptr;
    QLabel* lblTotals = nullptr;
    // The chosen invoice's payments: date, amount and note of each.
    QLabel* lblPayments = nullptr;
    QTreeWidget* lstAging = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdPayment = nullptr;
    QPushButton* cmdCancelInvoice = nullptr;
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSaveList = nullptr;
    QPushButton* cmdClose = nullptr;

    void refresh();
    void cmdNew_Click();
    void cmdPayment_Click();
    void cmdCancelInvoice_Click();
    void cmdShow_Click();
    void cmdPrint_Click();
    void cmdSaveList_Click();

    // The invoices listed, in the list's order.
    const QVector<Invoices::Listed>& listed() const { return m_listed; }
    // Selects the listed invoice of that number; false when it is not listed.
    bool select(const QString& number);

private:
    void fillFilters();
    void selectionChanged();
    const Invoices::Listed* current() const;
    QVector<Invoices::Listed> m_listed;
};
