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
// written into a workbook made from templates/Report.xls that is opened, printed or saved. The owner
// of the agency's server also reports by typist and on one typist's jobs.
class frmReport : public QDialog {
    Q_OBJECT
public:
    explicit frmReport(QWidget* parent = nullptr);

    // Everything Create Report hands to FillReport. The query's values travel in params, bound in
    // the order of its "?" marks.
    struct Request {
        // "Summary", "Detail", "Typist Summary" (one row a typist, the typist in column A), or
        // "Turnaround by Client" / "Turnaround by Type" (TurnaroundReport).
        QString sReportType;
        QString sReportTitle;
        QString sMode;
        QString sQry;
        QVariantList params;
        QString sHeader;
        QString sPeriod1;
        QString sPeriod2;
        // What the saved file is called, without folder and ending: the title, by what, the period.
        QString sFileTitle;
    };

    // Create Report up to the hand-over: false (message shown) when the list the selection needs has
    // nothing picked (the focus goes to it) or the From date is later than the To date.
    bool BuildReport(Request* request);

    // Runs the query and writes the report workbook, then opens, prints or saves it by sMode
    // ("Open", "Print", "Save", "Both"). Failures are shown with the error report; nothing of a
    // failed report is left in the reports folder.
    // A saved report is sFileTitle in the reports folder; one saved under that name before is asked
    // about (this year) or kept under another name (an earlier year).
    void FillReport(const QString& sReportType, const QString& sReportTitle, const QString& sMode,
                    const QString& sQry, const QVariantList& params, const QString& sHeader,
                    const QString& sPeriod1, const QString& sPeriod2, const QString& sFileTitle);

    // What a report's file is called, so that reports of another kind, selection or period never
    // share it: "Acme Clinic Detail by Client 2026-12-01 to 2026-12-31", one date for a one-day period.
    static QString FileTitle(const QString& sReportTitle, bool byClient, const QDate& first,
                             const QDate& last);
    // The same by what the report is by: "Client", "Type" or "Typist".
    static QString FileTitle(const QString& sReportTitle, const QString& by, const QDate& first,
                             const QDate& last);
    // AppPath + "/reports/" + the file title (characters a file name may not hold replaced by "_")
    // + ".xls".
    static QString ReportFileName(const QString& sFileTitle);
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
    // The owner's parts on the agency's server, null elsewhere: the summary by typist (one row a
    // typist) and the typist filter of both kinds ("All" or one role that owns jobs).
    QRadioButton* optTypist = nullptr;
    QLabel* lblTypist = nullptr;
    QComboBox* cmbTypist = nullptr;
    // The turnaround report of every client or every type over the period.
    QRadioButton* optTurnaround = nullptr;
    QFrame* frTurnaround = nullptr;
    QRadioButton* optTurnClient = nullptr;
    QRadioButton* optTurnType = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* frInclude = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* chkChar = nullptr;
    QCheckBox* chkLine = nullptr;
    QCheckBox* chkHours = nullptr;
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
    bool BuildTurnaround(Request* request);
    // "Open", "Print", "Save" or "Both", as the output options say.
    QString outputMode() const;
    // Connected to the agency's server as its owner, who reports on every typist's jobs.
    bool m_owner = false;
    // The first and last day of the period GetPeriod read last.
    QDate m_first;
    QDate m_last;
};
