#pragma once

#include "core/Database.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;
class GridModel;
class QMdiSubWindow;

// The jobs workspace: the main window's only child window. It shows one list at a time in its grid
// and lays the job frame or the template frame over the list. The class is implemented in several
// files by concern: layout and modes (frmJobs.cpp), the job list (frmJobs_list.cpp), the job frame
// with its timer, figures and saving (frmJobs_job.cpp), the template frames (frmJobs_template.cpp).
class frmJobs : public QWidget {
    Q_OBJECT
public:
    // The one instance, or null while the workspace does not exist.
    static frmJobs* instance();
    // Creates the workspace inside the main window when it does not exist yet, and shows it.
    static frmJobs* ensure();

    ~frmJobs() override;

    // Public members shared with the other windows.
    QString sDGList;
    long lReturnAcctID = 0;

    // The job list.
    void ShowList(const QString& sList, const QDate& dDate);
    void PopCombos();
    static QString FindLast(int month, int year);
    // The week runs from Sunday to Saturday and contains the day; the month from day 1 to day
    // FindLast. The report dialog takes its periods from here too.
    static QDate WeekFirst(const QDate& day);
    static QDate WeekLast(const QDate& day);
    static QDate MonthFirst(const QDate& day);
    static QDate MonthLast(const QDate& day);
    void GridClick();

    // The job frame.
    void LoadForm(long lID, const QString& sID, long iType, const QDate& dDate);
    void CalcForm();
    bool jobFrameInView() const;
    bool templateFrameInView() const;
    void setJobFrameInView(bool inView);
    void setTemplateFrameInView(bool inView);

    // The grid, for the template catalogue, which binds it to rows of its own.
    GridModel* gridModel() const { return m_model; }
    void setGridWidthTwips(int twips);

    // --- controls, named as their objectName ---
    QGroupBox* frTemp = nullptr;
    QFrame* frJob = nullptr;
    QGroupBox* frList = nullptr;
    QFrame* frDisplay = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lblGridInstr = nullptr;
    QTableView* dgList = nullptr;
    QTimer* Timer1 = nullptr;

    // Filter and display controls.
    QRadioButton* optRange[5] = {};
    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QDateEdit* dtpOther = nullptr;
    QComboBox* cmbClient = nullptr;
    QComboBox* cmbAcct = nullptr;
    QPushButton* cmdList = nullptr;
    QLineEdit* txtCount = nullptr;
    QLineEdit* txtTotal = nullptr;

    // Template frame.
    // txtTemp(0), (1) and (3) are QLineEdit boxes; the description txtTemp(2) is a multi-line
    // QPlainTextEdit, so the array holds their common base and tempText/setTempText read and write any.
    QWidget* txtTemp[4] = {};
    QString tempText(int index) const;
    void setTempText(int index, const QString& text);
    QPushButton* cmdPath = nullptr;
    QPushButton* cmdTempSave = nullptr;
    QPushButton* cmdTempReset = nullptr;
    QPushButton* cmdDeleteTemp = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Job frame.
    QLabel* lblJobID = nullptr;
    QLabel* lblJob[11] = {};
    QLabel* lblJobTotal = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdDeleteJob = nullptr;
    QGroupBox* frTimer = nullptr;
    QLabel* lblHr = nullptr;
    QLabel* lblColon[2] = {};
    QLabel* lblMin = nullptr;
    QLabel* lblSec = nullptr;
    QLineEdit* txtChar = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdStop = nullptr;

    // "Get Template" frame inside the job frame.
    QGroupBox* frGetTemp = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* txtTemplate = nullptr;
    QPushButton* cmdGetTemp = nullptr;
    QPushButton* cmdResetTemp = nullptr;

    // --- job frame state ---
    long lJobID = 0;
    QDate dJobDate;
    QString sJobRef;
    long lTypeID = 0;
    long lCharLine = 0;
    long lLines = 0;
    int iSec = 0;
    int iMin = 0;
    int iHr = 0;
    QString sTimerState;
    QDateTime dStart; // invalid: no start recorded
    // Start or Reset was pressed while the current job was loaded, so the clock measures this job.
    bool bClockUsed = false;

    // The rows the grid is bound to.
    Recordset adoPrimaryRS;

    // Handlers, public so that tests and the other windows drive them as a click would.
    void cmdList_Click();
    void cmdCancel_Click();
    void cmdClose_Click();
    void cmdStart_Click();
    void cmdStop_Click();
    void cmdReset_Click();
    void cmdSave_Click();
    void cmdDeleteJob_Click();
    void lblJob_Click(int index);
    void Timer1_Timer();
    void txtChar_LostFocus();
    void dgList_DblClick();
    void cmdTempSave_Click();
    void cmdDeleteTemp_Click();
    void cmdTempReset_Click();
    void cmdPath_Click();
    void cmdGetTemp_Click();
    void cmdResetTemp_Click();

    // The inner area at creation; the controls are placed by position, so there is no layout to ask.
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmJobs(QWidget* parent = nullptr);
    void Form_Load();
    void buildListParts();
    void buildJobFrame();
    void buildTemplateFrame();
    void buildGetTemplateFrame();
    void applyJobLayout();
    void DoJob();
    void ClearJob();
    long GetAcctID(long lType);
    QString GridInstr(QString& mode);
    // Lists a query into the grid; false when the read failed (err says why).
    bool bindGrid(const QString& sql, const QVariantList& params, DbError* err);
    void showTotals();
    void gridToFirstCell();
    static QString jobListQuery();

    GridModel* m_model = nullptr;
    QMdiSubWindow* m_subWindow = nullptr;
};
