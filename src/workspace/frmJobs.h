#pragma once

#include "domain/Job.h"
#include "storage/Database.h"
#include "storage/Journal.h"
#include "storage/RowChanges.h"
#include "workspace/GridModel.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QKeyEvent;
class QPushButton;
class QRadioButton;
class QShortcut;
class QTableView;
class QTimer;
class QMdiSubWindow;

// The jobs workspace: the main window's only child window. It shows one list at a time in its grid
// and lays the job frame or the template frame over the list. The loaded job is a value it owns (job());
// the frame's labels only show it. It tells the main window what happens through its signals. The class
// is implemented in several files by concern: layout and modes (frmJobs.cpp), the job list
// (frmJobs_list.cpp), the job frame with its timer, figures and saving (frmJobs_job.cpp), the template
// frames (frmJobs_template.cpp).
class frmJobs : public QWidget {
    Q_OBJECT
public:
    explicit frmJobs(QWidget* parent = nullptr);
    ~frmJobs() override;

    // Fills the filter lists and the pickers; called once the window has its place in the main window.
    void Form_Load();

    // True while the job database is the agency's server and this program its owner: the job list
    // then shows every typist's jobs with their Typist column, grouped by typist, and offers the
    // typist filter. Asked of the server when the lists are first filled, and again when the job
    // database has changed since.
    bool ownerView() const { return m_owner; }

    // The list the grid shows: "job"/"JOB", "accts"/"ACCTS", "type"/"TYPE" or "temp".
    QString sDGList;

    // Shows a list in the grid: "job" the jobs of the period and filters chosen, "accts" the clients,
    // "type" the types. A day given for the job list is chosen first as its Other day, so that what
    // the filters show is what is listed.
    void ShowList(const QString& sList, const QDate& day = QDate());
    // Fills the client and type filter lists anew from the database, keeping the choice of each
    // while it still exists ("All" otherwise); called again whenever clients or types change.
    void PopCombos();
    // Lists again what the grid shows (the job list, the clients, the types or the catalogue), as
    // the rows are now.
    void refreshList();
    void GridClick();

    // The job frame.
    bool isJobLoaded() const { return m_jobLoaded; }
    const Job& job() const { return m_job; }
    // Loads the job into the frame, reading it by its id, as picking it from the list does. False
    // (after a message) when a job is loaded already.
    bool openJob(qlonglong id);
    // True when closing the job would lose something: fields edited, a count typed or taken, or the
    // clock used since the job was loaded.
    bool hasUnsavedChanges() const;
    void LoadForm(long lID, const QString& sID, long iType, const QDate& dDate);
    // Loads a job as the crash journal kept it: its fields as they were, its clock paused at the
    // journaled total. False (after a message) when a job is loaded already.
    bool reopenJournaled(const Journal::Entry& entry);
    // The user agreed to lose the loaded job (the application is closing): its journal is cleared and
    // no longer written.
    void abandonJob();
    void CalcForm();
    // The clock's state as the timer knows it: "Stop", "Run", "Pause", "Reset", or empty before first use.
    QString timerState() const;
    bool jobFrameInView() const;
    bool templateFrameInView() const;
    void setJobFrameInView(bool inView);
    void setTemplateFrameInView(bool inView);

    // The template catalogue in the grid, under the template frame.
    void ShowTemplates();
    void FillTemplateGrid();
    void LoadTemplate(long id);
    // The rows the grid shows while it lists the catalogue, the template last loaded into the frame
    // (Save in edit state and Delete act on it) and the frame's state ("Edit" or empty).
    Recordset adoTempRS;
    long lTempID = 0;
    QString sTempMode;

    GridModel* gridModel() const { return m_model; }
    // Each column as wide as its content, up to a sensible width; the last takes what is left.
    void sizeColumns();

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
    // The Due view: the jobs not yet submitted, STAT first, then by due time, of any date.
    QRadioButton* optDue = nullptr;
    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QDateEdit* dtpOther = nullptr;
    QComboBox* cmbClient = nullptr;
    QComboBox* cmbAcct = nullptr;
    // The owner's filter by typist on the agency's server ("All" or a role that owns jobs); hidden
    // for a typist and on the local files.
    QLabel* lblTypist = nullptr;
    QComboBox* cmbTypist = nullptr;
    QPushButton* cmdList = nullptr;
    QLineEdit* txtCount = nullptr;
    QLineEdit* txtTotal = nullptr;
    // Narrows the job list to the references holding its text.
    QLineEdit* txtFind = nullptr;
    // Stands in the empty grid: why it is empty and how to add a job.
    QLabel* lblEmptyGrid = nullptr;
    // The grid's menu of a row; shown by a right click (or the menu key) and kept for the tests.
    QMenu* gridMenu() const { return m_gridMenu; }
    // The job list's actions on its shown row `row`: open it in the frame, edit one of its fields
    // there (the field of the column given, its reference otherwise), delete it after asking, mark it
    // submitted, put its reference on the clipboard.
    void openRow(int row);
    void editRow(int row, int column);
    void deleteRow(int row);
    void markRowSubmitted(int row);
    void copyRowReference(int row);
    // The shown jobs, as the grid shows them (sorted and found), for export: the captions of the
    // shown columns and each row's stored values of them.
    QStringList shownCaptions() const;
    QVector<QVariantList> shownRows() const;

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
    QPushButton* cmdPrintGuide = nullptr;

    // Job frame.
    QLabel* lblJobID = nullptr;
    QLabel* lblJob[11] = {};
    QLabel* lblJobTotal = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdDeleteJob = nullptr;
    // The owner's job list: the job clicked moves to another typist (the list's context menu).
    QAction* actMoveJob = nullptr;
    QGroupBox* frTimer = nullptr;
    QLabel* lblHr = nullptr;
    QLabel* lblColon[2] = {};
    QLabel* lblMin = nullptr;
    QLabel* lblSec = nullptr;
    QLineEdit* txtChar = nullptr;
    // Counts a document into the characters box (Line jobs); the document and rule of the count.
    QPushButton* cmdCount = nullptr;
    QLabel* lblCounted = nullptr;
    // "On invoice 2026-004" while the loaded job is on an invoice; empty otherwise.
    QLabel* lblInvoice = nullptr;
    // The quantity of a Misc job, in the characters box's place; the caption before either box.
    QLineEdit* txtQty = nullptr;
    QLabel* lblChar = nullptr;
    // An Hourly job's billed hours, beside its length.
    QLabel* lblBilled = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdStop = nullptr;
    // The job's received and due times (blank: none) and STAT, changed here and saved with the job;
    // how the job stands against its due time.
    QLineEdit* txtReceived = nullptr;
    QLineEdit* txtDue = nullptr;
    QCheckBox* chkStat = nullptr;
    QLabel* lblDueState = nullptr;
    // Ctrl+Space: Start/Pause while the job frame is in view.
    QShortcut* startShortcut = nullptr;

    // "Get Template" frame inside the job frame.
    QGroupBox* frGetTemp = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* txtTemplate = nullptr;
    QPushButton* cmdGetTemp = nullptr;
    QPushButton* cmdResetTemp = nullptr;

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
    void actMoveJob_Click();
    void lblJob_Click(int index);
    void Timer1_Timer();
    void txtChar_LostFocus();
    void cmdCount_Click();
    // Counts the document by the job type's rule and takes the count as if typed into the characters
    // box. False, after a message that names the file, when it cannot be counted, and without one when
    // the user cancelled the office's reading; then nothing changes. The window goes on meanwhile.
    bool countDocument(const QString& path);
    void txtQty_LostFocus();
    void dgList_DblClick();
    // Warns once a run of each job not yet submitted whose due time is the warning's minutes away
    // or less (jobDueSoon), and redraws the Due column; run by dueTimer.
    void checkDueJobs();
    QTimer* dueTimer = nullptr;
    void cmdTempSave_Click();
    void cmdDeleteTemp_Click();
    void cmdTempReset_Click();
    void cmdPath_Click();
    void cmdGetTemp_Click();
    void cmdResetTemp_Click();

    // The inner area at creation; the controls are placed by position, so there is no layout to ask.
    QSize sizeHint() const override;

signals:
    // A job came into the frame, or left it (saved, closed or deleted).
    void jobLoaded();
    void jobClosed();
    // The loaded job's clock, on every redraw: the job's reference, its time and whether it runs. An
    // empty reference: no job is loaded.
    void clockChanged(const QString& reference, int seconds, bool running);
    // The clock has run for this many hours without a pause: is it still needed?
    void clockRunningLong(const QString& reference, int hours);
    // Rows were changed in a way the user may take back (a job deleted or saved, jobs stamped): the
    // main window keeps the change on its undo stack under `text`.
    void changeMade(const RowChanges::Change& change, const QString& text);
    // The user asked to mark this job submitted: the main window opens the dialog for its day.
    void markSubmittedAsked(const QDate& day, qlonglong id);
    // A job not yet submitted is due within the warning's minutes (Settings::dueWarningMinutes).
    void jobDueSoon(const QString& reference, const QString& client, const QDateTime& due, bool stat);
    // A row of the client or the type list was clicked: the main window opens it for editing.
    void clientClicked(qlonglong id);
    void typeClicked(qlonglong id);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildListParts();
    void buildJobFrame();
    void buildTemplateFrame();
    void buildGetTemplateFrame();
    void applyJobLayout();
    void DoJob();
    // Brings the frame over the list for a job about to be read; false after the one-job message.
    bool beginJob();
    // Reads the job into the value and shows it; false with err set when it could not be read.
    bool readJob(long lID, const QString& sID, long iType, const QDate& dDate, DbError* err);
    // What the frame shows for field i of the job (lblJob(i)).
    QString fieldCaption(int index) const;
    void showJob();
    // The total and an Hourly job's billed hours alone: what the clock's tick changes.
    void showTotal();
    // True, after the one-job message, while a job is loaded.
    bool refuseWhileLoaded();
    void showClock();
    // Sets Start/Pause's caption from the clock's state.
    void showClockState();
    // A job on an invoice is kept as billed: what would change it is disabled, with the reason.
    void showLock();
    // True, after saying why, when the loaded job is on an invoice.
    bool refuseLocked();
    // Asks whether the time the user was away stays on the job, and applies the answer; the clock then
    // runs on from the user's return, or stands.
    void askAboutAbsence(bool runOn);
    // Journals the loaded job; only its first failure is reported.
    void writeJournal();
    bool takeCharacters();
    bool takeQuantity();
    // A typed figure not taken yet (the box never lost the focus) is taken before saving.
    bool takePendingFigures();
    // Shows the job's received and due times and STAT in their boxes.
    void showTurnaround();
    // Takes what the boxes hold into the job; false, after a message, when a time is not one.
    bool takeTurnaround();
    bool turnaroundTyped() const;
    // The boxes' times taken into the job and journaled once they read as times.
    void followTurnaroundBoxes();
    void applyEdit(int field, const QVariant& value);
    void changeType(qlonglong typeId);
    void ClearJob();
    // Ends the loaded job without a question: Close after it, Save and Delete.
    void closeJob();
    // A job whose read failed is not a loaded job: the frame closes again with a plain message, and
    // the crash journal (which may hold the job a crash left) is kept.
    void loadFailed(const DbError& err);
    // The frame closed, the job's state cleared; `relist` lists the day again.
    void leaveJob(bool relist);
    // A save or delete found the job changed or deleted elsewhere since it was loaded: asks whether to
    // reload it (the other's changes shown) or to keep it as it is.
    void settleChangedElsewhere(bool deleting);
    // The columns a save writes, in the order of its UPDATE (frmJobs_conflict.cpp).
    enum SavedColumn {
        SavedDate,
        SavedClient,
        SavedType,
        SavedReference,
        SavedStart,
        SavedCharacters,
        SavedLines,
        SavedLength,
        SavedSubmitted,
        SavedMinutes,
        SavedCountFile,
        SavedCountSha,
        SavedReceived,
        SavedDue,
        SavedStat,
        SavedFinished,
        SavedRate,
        SavedColumnCount
    };
    // The row's saved columns as stored now, and who changed it last on the server; an empty row when
    // the job is not there.
    static bool readSavedRow(qlonglong id, QVariantList* row, QString* changedBy, DbError* err);
    // Saves the values (a null start: the moment of saving); a save that meets the row changed
    // elsewhere asks, and Keep both saves again over the row as it is now. False when not saved.
    bool saveRow(QVariantList values, bool startUnset);
    // The question after a save met the row changed elsewhere: the other's changes field by field,
    // then Keep both (`values` become the two sides merged, `base` and `version` the row's now:
    // true), Reload (the job as stored now) or Cancel (the job kept loaded as it is).
    bool keepBoth(QVariantList* values, QVariantList* base, QString* version);
    // The job as stored now, its clock stopped at the stored length.
    void reloadJob(const QString& reference, long typeId, const QDate& date);
    // A saved column's value as the frame shows it.
    static QString savedText(int column, const QVariant& value);
    // The caption of a saved column a user changes; null for those that follow another.
    static const char* savedCaption(int column);
    long GetAcctID(long lType);
    QString GridInstr(QString& mode);
    // Lists the jobs of the period and filters chosen; false after reporting a failed read as
    // `procedure`'s.
    bool listJobs(const QString& procedure);
    // A period, date or filter changed: the job list follows when it is in view.
    void filtersChanged();
    void findChanged();
    // The hint in the empty grid, or none while there are rows.
    void showEmptyHint();
    // Which list the grid shows, as its sort and column widths are kept ("jobs", "clients", ...).
    QString gridKey() const;
    // Takes the kept sort of the list shown; keeps the sort, and a width the user gave a column.
    void restoreGrid();
    void rememberGrid();
    void rememberWidth(int column);
    bool m_sizingColumns = false;
    // A mouse button is down on the grid's header: a section resized now is the user's doing.
    bool m_headerPressed = false;
    // The workspace as wide as the grid's columns need, within the main window's area, and never
    // narrower than it opened.
    void fitToColumns(int columnsWidth);
    bool gridKeyPressed(QKeyEvent* key);
    void showGridMenu(const QPoint& pos);
    QMenu* m_gridMenu = nullptr;
    // The shown row's job id, or 0 when the row is none of the job list.
    qlonglong rowJobId(int row) const;
    // Lists a query into the grid; false when the read failed (err says why).
    bool bindGrid(const QString& sql, const QVariantList& params, DbError* err);
    void setGridColumns(const QVector<GridModel::Column>& columns);
    void showTotals();
    void gridToFirstCell();
    // The owner's list adds each job's owner after the ids and groups the jobs by it.
    static QString jobListQuery(bool owner);
    static QString jobListOrder(bool owner);
    // Where the job list's query puts the ids of the job's client and type.
    static constexpr int kJobClientIdColumn = 10;
    static constexpr int kJobTypeIdColumn = 11;
    // The job list's columns of the reference and of the amount.
    static constexpr int kJobReferenceColumn = 4;
    static constexpr int kJobAmountColumn = 9;
    // The jobs warned of since the start.
    QSet<qlonglong> m_dueWarned;

    // The job database the owner view was learned for, and what was learned.
    QString m_roleConnection;
    bool m_owner = false;
    // Learns the owner view anew when the job database is not the one it was learned for, and
    // shows or hides the typist filter by it; true when it did.
    bool followDatabase();
    // The typist filter's list: the roles that own jobs, then "All"; only "All" but for the owner.
    void fillTypists();

    // Which overlay frame stands where the list's header would; the others are hidden.
    void showOverlays();
    QWidget* m_listHeader = nullptr;
    bool m_jobFrameInView = false;
    bool m_templateFrameInView = true;

    GridModel* m_model = nullptr;
    Job m_job;
    // The job as it was read, to tell what has changed since.
    Job m_loadedJob;
    // The saved columns as they were read; empty when not known (a job reopened after a crash).
    QVariantList m_loadedRow;
    bool m_jobLoaded = false;
    // The crash journal: written while a job is loaded, unless the job was abandoned; when last written
    // (platform::Clock::elapsedMs); whether a failure was reported for this job.
    bool m_journalOn = false;
    qint64 m_journaledAt = 0;
    bool m_journalFailed = false;
    // The long-running reminder was given for the current run.
    bool m_reminded = false;
};
