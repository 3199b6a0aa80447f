#pragma once

#include <QMainWindow>

#include <QDate>
#include <QPointer>

#include "storage/RowChanges.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QAction;
class QTimer;
class QUndoStack;
class QSystemTrayIcon;
class frmJobs;

// The main window: a multiple-document window whose only child is the jobs workspace; every other
// window is a modal dialog over it. Every function is reached from its menu bar. It is the one place
// that knows every window: it creates the workspace and the dialogs and connects their signals.
class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiMain(QWidget* parent = nullptr);
    ~mdiMain() override;

    QMdiArea* mdiArea() const { return m_mdiArea; }
    // The workspace, created inside the window when it does not exist yet, and shown.
    frmJobs* jobsWindow();
    // The workspace while it exists, else null.
    frmJobs* existingJobsWindow() const;
    bool isJobLoaded() const;

    void lockMenus() { setMenusEnabled(false); }
    void unlockMenus() { setMenusEnabled(true); }

    QMenu* mnuFile = nullptr;
    QMenu* mnuFileExport = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuData = nullptr;
    QMenu* mnuDataJobs = nullptr;
    QMenu* mnuDataAcct = nullptr;
    QMenu* mnuDataType = nullptr;
    QMenu* mnuTemp = nullptr;
    QMenu* mnuReports = nullptr;
    QMenu* mnuHelp = nullptr;

    QAction* mnuFileBackup = nullptr;
    QAction* mnuFileRestore = nullptr;
    QAction* mnuFileDbPassword = nullptr;
    QAction* mnuFileBusiness = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuFileExportShown = nullptr;
    QAction* mnuFileExportAll = nullptr;
    QAction* mnuFilePreferences = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    QAction* mnuDataJobsAdd = nullptr;
    QAction* mnuDataJobList = nullptr;
    QAction* mnuDataJobsUp = nullptr;
    QAction* mnuDataAcctAdd = nullptr;
    QAction* mnuDataAcctList = nullptr;
    QAction* mnuDataTypeAdd = nullptr;
    QAction* mnuDataTypeList = nullptr;
    QAction* mnuTempCall = nullptr;
    QAction* mnuTempManage = nullptr;
    QAction* mnuReportManager = nullptr;
    QAction* mnuReportTempList = nullptr;
    QAction* mnuReportInvoices = nullptr;
    QAction* mnuReportProduction = nullptr;
    QAction* mnuHelpShow = nullptr;
    QAction* mnuHelpAbout = nullptr;

    // Menu commands, public so that tests drive them as the menu would.
    void mnuFileBackup_Click();
    void mnuFileRestore_Click();
    void mnuFileDbPassword_Click();
    // File > Export: the jobs the list shows, as CSV or an OpenDocument spreadsheet, by the name's
    // type; every client, type and job as one CSV file each in a chosen folder.
    void mnuFileExportShown_Click();
    void mnuFileExportAll_Click();
    void mnuFilePreferences_Click();
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    // What Edit > Undo takes back: every change of rows the windows report, latest on top.
    QUndoStack* undoStack() const { return m_undo; }
    // The job list of the period chosen (Today at first): what the window shows once it is up.
    void showStartList();
    void mnuFileBusiness_Click();
    // The hourly backup check: runs a due backup unless a job's clock is running, when it waits for
    // the job to leave the frame.
    void backupCheck_Timer();
    void mnuDataJobsAdd_Click();
    void mnuDataJobList_Click();
    void mnuDataJobsUp_Click();
    void mnuDataAcctAdd_Click();
    void mnuDataAcctList_Click();
    void mnuDataTypeAdd_Click();
    void mnuDataTypeList_Click();
    void mnuTempCall_Click();
    void mnuTempManage_Click();
    void mnuReportManager_Click();
    void mnuReportTempList_Click();
    // The invoices are the owner's on the agency's server: a typist is told so.
    void mnuReportInvoices_Click();
    // The production view, a window of its own: opened, or brought to the front when it is open.
    void mnuReportProduction_Click();
    QWidget* productionWindow() const;
    void mnuHelpShow_Click();
    void mnuHelpAbout_Click();

    // Which role the job database is used as while it is the agency's server ("Server: alice
    // (typist)"), in the status bar; on the local files the status bar is not shown. Called once the
    // connection strings are built, and again whenever File > Database... changes them.
    void showDatabaseRole();
    QLabel* lblRole = nullptr;

    // Today's lines, amount and share of the daily target, in the status bar; read again whenever a
    // job is saved, added or deleted, and when the job database changes.
    void showToday();
    QLabel* lblToday = nullptr;
    // Jobs were saved, added or deleted: today's figures and an open production view are read again.
    void jobsChanged();

    // After a crash with a job loaded: says which job it was, with its time, and offers to reopen it
    // (Reopen) or to forget it (Discard). Called once the window is shown.
    void offerJournaledJob();

    // The window's title: the loaded job's time and reference, then the application's name.
    static QString titleFor(const QString& reference, int seconds, bool running);
    // The tray icon while a job is loaded and the desktop has a tray, else null.
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QAction* trayStartPause = nullptr;
    QAction* trayShow = nullptr;

    // The help section of a window: a dialog's own, the workspace's by what it shows.
    QString helpSectionFor(const QWidget* window) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // F1 in a modal dialog, where the menu's shortcut does not reach, opens its help section.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMenusEnabled(bool enabled);
    // Undo and Redo are offered while the menus are and there is something to take back or do again.
    void showUndoState();
    bool m_menusEnabled = true;
    QUndoStack* m_undo = nullptr;
    // Keeps a change of rows for Undo; the lists follow every undo and redo of it.
    void keepChange(const RowChanges::Change& change, const QString& text);
    // Marks jobs submitted (F8, or a row's Mark Submitted... with its day and job chosen) and keeps
    // what was stamped for Undo.
    void markSubmitted(const QDate& day, qlonglong id);
    QAction* addEntry(QMenu* menu, const QString& caption, const char* name, void (mdiMain::*slot)(),
                      const QKeySequence& shortcut = QKeySequence());

    // The workspace's size bounded by the area it lives in; the sizes and places kept for the next run.
    void fitInArea(QMdiSubWindow* sub);
    void savePlacement();

    // Opens a client or a type for editing, as a click in their list does.
    void editClient(qlonglong id);
    void editType(qlonglong id);
    // The loaded job's clock, shown in the title and the tray.
    void showClock(const QString& reference, int seconds, bool running);
    void remindOfLongRun(const QString& reference, int hours);
    // A job not yet submitted is due soon: said once, through the tray while it shows, else in a box.
    void warnOfDueJob(const QString& reference, const QString& client, const QDateTime& due, bool stat);
    void bringToFront();

    QMdiArea* m_mdiArea = nullptr;
    QPointer<frmJobs> m_jobs;
    QPointer<QWidget> m_production;
    QTimer* m_backupTimer = nullptr;
    bool m_backupWaiting = false;
    QSystemTrayIcon* m_tray = nullptr;
    // The tray icon with its menu, made at its first use; false where the desktop has no tray.
    bool ensureTray();
    // What the tray shows: a running clock or a standing one.
    int m_trayState = -1;
};
