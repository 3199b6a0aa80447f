#pragma once

#include <QMainWindow>

class QMdiArea;
class QMenu;
class QAction;

// The main window: a multiple-document window whose only child is the jobs workspace; every other
// window is a modal dialog over it. Every function is reached from its menu bar.
class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiMain(QWidget* parent = nullptr);
    ~mdiMain() override;

    static mdiMain* instance();
    QMdiArea* mdiArea() const { return m_mdiArea; }

    void lockMenus() { setMenusEnabled(false); }
    void unlockMenus() { setMenusEnabled(true); }

    QMenu* mnuFile = nullptr;
    QMenu* mnuData = nullptr;
    QMenu* mnuDataJobs = nullptr;
    QMenu* mnuDataAcct = nullptr;
    QMenu* mnuDataType = nullptr;
    QMenu* mnuTemp = nullptr;
    QMenu* mnuReports = nullptr;
    QMenu* mnuHelp = nullptr;

    QAction* mnuFileBackup = nullptr;
    QAction* mnuFileExit = nullptr;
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
    QAction* mnuHelpShow = nullptr;
    QAction* mnuHelpAbout = nullptr;

    // Menu commands, public so that tests drive them as the menu would.
    void mnuFileBackup_Click();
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
    void mnuHelpShow_Click();
    void mnuHelpAbout_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setMenusEnabled(bool enabled);
    QAction* addEntry(QMenu* menu, const QString& caption, const char* name, void (mdiMain::*slot)(),
                      const QKeySequence& shortcut = QKeySequence());

    QMdiArea* m_mdiArea = nullptr;
};
