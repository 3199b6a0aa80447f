#pragma once

#include "storage/Invoices.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

// Reports > Invoices... > New: a client's jobs of a period that are on no invoice, all ticked; Create
// makes the invoice of the ticked ones, writes its PDF and hands it to the desktop's viewer.
class frmNewInvoice : public QDialog {
    Q_OBJECT
public:
    explicit frmNewInvoice(QWidget* parent = nullptr);

    // The period choices, as the job list offers them (with last month, the one usually billed), and
    // every job not yet invoiced. Other is the day chosen in dtpFrom.
    enum Period { Today, ThisWeek, ThisMonth, LastMonth, FromTo, Other, AllOpen };

    QComboBox* cmbClient = nullptr;
    QComboBox* cmbPeriod = nullptr;
    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QTreeWidget* lstJobs = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* cmdCreate = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Lists the chosen client's jobs of the period anew, all ticked.
    void listJobs();
    void cmdCreate_Click();
    // The invoice made, once Create succeeded; 0 before.
    qlonglong createdInvoiceId() const { return m_created; }

private:
    void showTotal();
    QVector<Invoices::Candidate> m_jobs;
    qlonglong m_created = 0;
};
