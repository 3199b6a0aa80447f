#pragma once

#include <QDate>
#include <QDialog>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The report dialog: summary and detail reports over a period, by client or by account/job type,
// written into a workbook made from templates/Report.xls that is opened, printed or saved.
class frmReport : public QDialog {
    Q_OBJECT
public:
    explicit frmReport(QWidget* parent = nullptr);

    // Everything Create Report hands to FillReport. The query's values travel in params, bound in
    // the order of its "?" marks.
    struct Request {
        QString sReportType;
        QString sReportTitle;
        QString sMode;
        QString sQry;
        QVariantList params;
        QString sHeader;
        QString sPeriod1;
        QString sPeriod2;
    };

    // Create Report up to the hand-over: false (message shown, focus on the list) when the list the
    // selection needs has nothing picked.
    bool BuildReport(Request* request);

    // Runs the query and writes the report workbook, then opens, prints or saves it by sMode
    // ("Open", "Print", "Save", "Both"). Failures are shown with the error report; nothing of a
    // failed report is left in the reports folder.
    void FillReport(const QString& sReportType, const QString& sReportTitle, const QString& sMode,
                    const QString& sQry, const QVariantList& params, const QString& sHeader,
                    const QString& sPeriod1, const QString& sPeriod2);

    // AppPath + "/reports/" + title (characters a file name may not hold replaced by "_") + "_MMDD.xls".
    static QString ReportFileName(const QString& sReportTitle, const QDate& today);
    // AppPath + "/templates/Report.xls".
    static QString ReportWorkbook();

    void cmdProcess_Click();
    void cmdCancel_Click();

    // --- controls, named as their objectName ---
    QFrame* Frame2 = nullptr;
    QRadioButton* optSummary = nullptr;
    QRadioButton* optDetail = nullptr;
    QFrame* Frame1[2] = {};
    QRadioButton* optClient[2] = {};
    QRadioButton* optAcct[2] = {};
    QComboBox* cmbClientSumm = nullptr;
    QComboBox* cmbAcctSumm = nullptr;
    QComboBox* cmbClientDet = nullptr;
    QComboBox* cmbAcctDet = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* frInclude = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* chkChar = nullptr;
    QCheckBox* chkLine = nullptr;
    QCheckBox* chkRate = nullptr;
    QCheckBox* chkTotal = nullptr;
    QCheckBox* chkStart = nullptr;
    QCheckBox* chkLength = nullptr;
    QCheckBox* chkSubmitted = nullptr;
    QGroupBox* frPeriod = nullptr;
    QRadioButton* optRange[5] = {};
    QDateEdit* dtpOther = nullptr;
    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QFrame* frControls = nullptr;
    QRadioButton* optOpen = nullptr;
    QRadioButton* optPrint = nullptr;
    QRadioButton* optSave = nullptr;
    QRadioButton* optPrintSave = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtPrint = nullptr;
    QPushButton* cmdProcess = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The two period texts of the last report.
    QString sPeriod1;
    QString sPeriod2;

private:
    void buildControls();
    void Form_Load();
    QString GetPeriod(QVariantList* params);
};
