/*
 * Runs the main window: it builds the menus, hosts the jobs workspace in an MDI area and opens the
 * dialogs. The workspace is made on demand by jobsWindow and reports back through signals: a
 * loaded job locks the menus, a closed one unlocks them, and its clock drives the window title and
 * the tray icon. Row changes pass through keepChange, which refreshes the figures and puts an undo
 * command on the stack; the stack is cleared when the rows behind it are replaced. The workspace
 * and the production view delete themselves on closing, so m_jobs and m_production can be empty
 * and are tested before use. An hourly timer looks for due backups and waits while a job's clock
 * runs.
 */
#include "app/mdiMain.h"

#include "app/RowChangeCommand.h"
#include "app/frmPreferences.h"

#include "about/Help.h"
#include "about/frmAbout.h"
#include "backup/BackupRoutines.h"
#include "backup/frmBackup.h"
#include "backup/frmRestore.h"
#include "database/frmDatabase.h"
#include "database/frmPassword.h"
#include "domain/TextRules.h"
#include "domain/Turnaround.h"
#include "invoicing/frmBusiness.h"
#include "invoicing/frmInvoices.h"
#include "jobrecords/frmAddJob.h"
#include "jobrecords/frmUpload.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/PlainLabel.h"
#include "platform/WindowPlacement.h"
#include "production/frmProduction.h"
#include "reference/frmAddAcct.h"
#include "reference/frmAddType.h"
#include "reporting/Export.h"
#include "reporting/frmReport.h"
#include "storage/DatabaseSettings.h"
#include "storage/Invoices.h"
#include "storage/Journal.h"
#include "storage/modMain.h"
#include "templating/frmCallTemp.h"
#include "templating/mdWord.h"
#include "workspace/frmJobs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUndoStack>

namespace {
// The keys the placements are kept under. savePlacement writes with them and the constructor and
// jobsWindow read with them, so a changed key loses the placement users have saved.
const QString kPlacementKey = QStringLiteral("main");
const QString kWorkspaceKey = QStringLiteral("workspace");
} // namespace

// Builds what lives as long as the window; the workspace, the production view and the tray icon
// are made when first needed. The undo stack and its two entries must exist before showUndoState
// is called, as it uses all three without a test.
mdiMain::mdiMain(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QStringLiteral("Quillwright"));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A workspace larger than the area (a small desktop at a large scale) is reached by scrolling.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);

    // Adds a menu to the menu bar or to another menu; the parent must be one of the two, as the
    // second cast is not checked. Making the parent the owner matters too: setMenusEnabled finds
    // the entries of submenus by walking down the children.
    auto menu = [this](QWidget* parent, const QString& caption, const char* name) {
        QMenu* m = new QMenu(caption, parent);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        if (auto* bar = qobject_cast<QMenuBar*>(parent))
            bar->addMenu(m);
        else
            static_cast<QMenu*>(parent)->addMenu(m);
        return m;
    };
    QMenuBar* bar = menuBar();
    mnuFile = menu(bar, QStringLiteral("&File"), "mnuFile");
    mnuFileBackup =
        addEntry(mnuFile, QStringLiteral("&Backup"), "mnuFileBackup", &mdiMain::mnuFileBackup_Click);
    mnuFileRestore =
        addEntry(mnuFile, QStringLiteral("&Restore..."), "mnuFileRestore", &mdiMain::mnuFileRestore_Click);
    mnuFileDbPassword = addEntry(mnuFile, QStringLiteral("Database &Password..."), "mnuFileDbPassword",
                                 &mdiMain::mnuFileDbPassword_Click);
    mnuFileBusiness = addEntry(mnuFile, QStringLiteral("B&usiness Details..."), "mnuFileBusiness",
                               &mdiMain::mnuFileBusiness_Click);
    // Written out because addEntry takes only methods of mdiMain without arguments, and this entry
    // runs a lambda.
    mnuFile
        ->addAction(QStringLiteral("&Database..."), this,
                    [this] {
                        frmDatabase::open(this, isJobLoaded(), [this] {
                            // What could be undone was done to the other database.
                            m_undo->clear();
                            // The production view shows the jobs of the database it opened on.
                            if (m_production)
                                m_production->close();
                            // This also rewrites today's figures in the status bar, so jobsChanged
                            // is not called here.
                            showDatabaseRole();
                            if (m_jobs)
                                m_jobs->ShowList(QStringLiteral("job"));
                        });
                    })
        ->setObjectName(QStringLiteral("mnuFileDatabase"));
    mnuFileExport = menu(mnuFile, QStringLiteral("&Export"), "mnuFileExport");
    mnuFileExportShown = addEntry(mnuFileExport, QStringLiteral("&Shown jobs..."), "mnuFileExportShown",
                                  &mdiMain::mnuFileExportShown_Click);
    mnuFileExportAll = addEntry(mnuFileExport, QStringLiteral("&All data..."), "mnuFileExportAll",
                                &mdiMain::mnuFileExportAll_Click);
    mnuFilePreferences = addEntry(mnuFile, QStringLiteral("Pre&ferences..."), "mnuFilePreferences",
                                  &mdiMain::mnuFilePreferences_Click);
    // No slot is passed, as close belongs to QWidget and returns a bool, which does not fit
    // addEntry's slot type. The connection below sends Exit through closeEvent, with the same
    // questions as the window's own close button.
    mnuFileExit = addEntry(mnuFile, QStringLiteral("E&xit"), "mnuFileExit", nullptr);
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);

    m_undo = new QUndoStack(this);
    m_undo->setObjectName(QStringLiteral("undoStack"));
    // Alt+E stays with the frames' Reset buttons.
    mnuEdit = menu(bar, QStringLiteral("Ed&it"), "mnuEdit");
    mnuEditUndo = addEntry(mnuEdit, QStringLiteral("&Undo"), "mnuEditUndo", &mdiMain::mnuEditUndo_Click,
                           QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuEditRedo = addEntry(mnuEdit, QStringLiteral("&Redo"), "mnuEditRedo", &mdiMain::mnuEditRedo_Click,
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // The index moves on a push, an undo and a redo, so the texts and states of both entries
    // follow the stack without any caller having to refresh them.
    connect(m_undo, &QUndoStack::indexChanged, this, &mdiMain::showUndoState);
    // Installed on the application, not on this window, so that eventFilter also sees the keys
    // pressed in modal dialogs.
    qApp->installEventFilter(this);
    connect(m_undo, &QUndoStack::cleanChanged, this, &mdiMain::showUndoState);
    showUndoState();

    mnuData = menu(bar, QStringLiteral("&Data"), "mnuData");
    mnuDataJobs = menu(mnuData, QStringLiteral("&Jobs"), "mnuDataJobs");
    mnuDataJobsAdd = addEntry(mnuDataJobs, QStringLiteral("&Add"), "mnuDataJobsAdd",
                              &mdiMain::mnuDataJobsAdd_Click, Qt::Key_F6);
    mnuDataJobList = addEntry(mnuDataJobs, QStringLiteral("&List"), "mnuDataJobList",
                              &mdiMain::mnuDataJobList_Click, Qt::Key_F7);
    mnuDataJobsUp = addEntry(mnuDataJobs, QStringLiteral("&Submitted"), "mnuDataJobsUp",
                             &mdiMain::mnuDataJobsUp_Click, Qt::Key_F8);
    mnuDataAcct = menu(mnuData, QStringLiteral("&Clients"), "mnuDataAcct");
    mnuDataAcctAdd =
        addEntry(mnuDataAcct, QStringLiteral("&Add"), "mnuDataAcctAdd", &mdiMain::mnuDataAcctAdd_Click);
    mnuDataAcctList =
        addEntry(mnuDataAcct, QStringLiteral("&List"), "mnuDataAcctList", &mdiMain::mnuDataAcctList_Click);
    mnuDataType = menu(mnuData, QStringLiteral("Acct/&type"), "mnuDataType");
    mnuDataTypeAdd =
        addEntry(mnuDataType, QStringLiteral("&Add"), "mnuDataTypeAdd", &mdiMain::mnuDataTypeAdd_Click);
    mnuDataTypeList =
        addEntry(mnuDataType, QStringLiteral("&List"), "mnuDataTypeList", &mdiMain::mnuDataTypeList_Click);

    mnuTemp = menu(bar, QStringLiteral("&Templates"), "mnuTemp");
    mnuTempCall =
        addEntry(mnuTemp, QStringLiteral("&Call"), "mnuTempCall", &mdiMain::mnuTempCall_Click, Qt::Key_F2);
    mnuTempManage = addEntry(mnuTemp, QStringLiteral("&Manage"), "mnuTempManage",
                             &mdiMain::mnuTempManage_Click, Qt::Key_F3);

    mnuReports = menu(bar, QStringLiteral("&Reports"), "mnuReports");
    mnuReportManager = addEntry(mnuReports, QStringLiteral("&Report Manager"), "mnuReportManager",
                                &mdiMain::mnuReportManager_Click, Qt::Key_F4);
    mnuReportTempList = addEntry(mnuReports, QStringLiteral("&Template Guide"), "mnuReportTempList",
                                 &mdiMain::mnuReportTempList_Click);
    mnuReportInvoices = addEntry(mnuReports, QStringLiteral("&Invoices..."), "mnuReportInvoices",
                                 &mdiMain::mnuReportInvoices_Click);
    mnuReportProduction = addEntry(mnuReports, QStringLiteral("&Production..."), "mnuReportProduction",
                                   &mdiMain::mnuReportProduction_Click, Qt::Key_F9);

    mnuHelp = menu(bar, QStringLiteral("&Help"), "mnuHelp");
    mnuHelpShow = addEntry(mnuHelp, QStringLiteral("&Contents"), "mnuHelpShow", &mdiMain::mnuHelpShow_Click,
                           Qt::Key_F1);
    mnuHelpAbout = addEntry(mnuHelp, QStringLiteral("&About"), "mnuHelpAbout", &mdiMain::mnuHelpAbout_Click);

    // Stays hidden until showDatabaseRole finds that the jobs are on a server.
    lblRole = platform::plainLabel(this);
    lblRole->setObjectName(QStringLiteral("lblRole"));
    statusBar()->addPermanentWidget(lblRole);
    lblRole->hide();
    lblToday = platform::plainLabel(this);
    lblToday->setObjectName(QStringLiteral("lblToday"));
    statusBar()->addWidget(lblToday);

    // A user who leaves the application open for weeks still gets the backups that fall due.
    m_backupTimer = new QTimer(this);
    m_backupTimer->setObjectName(QStringLiteral("tmrBackup"));
    // In milliseconds: 3,600,000, one hour. The first tick comes an hour after the start, not at
    // once.
    m_backupTimer->setInterval(60 * 60 * 1000);
    connect(m_backupTimer, &QTimer::timeout, this, &mdiMain::backupCheck_Timer);
    m_backupTimer->start();

    if (!platform::WindowPlacement::restore(this, kPlacementKey)) {
        // Most of the screen, so that the workspace has room for its grid.
        const QRect area = screen()->availableGeometry();
        // On a free area of 1920 x 1080 this gives 1632 x 918.
        resize(area.size() * 0.85);
        // The centre of the area less half the window: (959, 539) - (815, 458) puts the same
        // window at (144, 81).
        move(area.center() - rect().center());
    }
}

// The stack is a child of the window and is deleted by the base class, when the mdiMain part is
// already gone. Clearing itself then could still call showUndoState, so its connections to this
// window are cut first.
mdiMain::~mdiMain() {
    // The stack empties itself as it goes, after the menus it would update are gone.
    m_undo->disconnect(this);
}

// Returns the workspace, making it when there is none, so the result is not null. It also brings
// the workspace to the front; code that must not open or raise it uses m_jobs or
// existingJobsWindow instead.
frmJobs* mdiMain::jobsWindow() {
    if (m_jobs) {
        // A command that needs the workspace shows it, restored when it was minimised, in front.
        auto* sub = static_cast<QMdiSubWindow*>(m_jobs->parentWidget());
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        m_jobs->show();
        m_mdiArea->setActiveSubWindow(sub);
        sub->raise();
        return m_jobs;
    }
    auto* w = new frmJobs;
    // Set before the signals are connected and Form_Load runs, so that a slot called during the
    // load already finds the workspace.
    m_jobs = w;
    // The area wraps the workspace in a sub-window, which becomes its parent. The cast of
    // parentWidget above and savePlacement both rely on this.
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(w);
    // Closing the sub-window deletes the workspace with it. m_jobs is then empty, and the next
    // call of jobsWindow builds a new one.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    sub->adjustSize();
    if (!platform::WindowPlacement::restore(sub, kWorkspaceKey))
        fitInArea(sub);
    // While a job is loaded only Help works: the job must be saved, closed or deleted first.
    connect(w, &frmJobs::jobLoaded, this, &mdiMain::lockMenus);
    connect(w, &frmJobs::jobClosed, this, &mdiMain::unlockMenus);
    connect(w, &frmJobs::jobClosed, this, &mdiMain::jobsChanged);
    // Slots run in the order they were connected, so a backup that was put off starts after the
    // menus are unlocked and the figures refreshed. Moving this connection up would start it in
    // between.
    connect(w, &frmJobs::jobClosed, this, [this] {
        if (m_backupWaiting)
            backupCheck_Timer();
    });
    connect(w, &frmJobs::changeMade, this, &mdiMain::keepChange);
    connect(w, &frmJobs::markSubmittedAsked, this, &mdiMain::markSubmitted);
    connect(w, &frmJobs::clientClicked, this, &mdiMain::editClient);
    connect(w, &frmJobs::typeClicked, this, &mdiMain::editType);
    connect(w, &frmJobs::clockChanged, this, &mdiMain::showClock);
    connect(w, &frmJobs::clockRunningLong, this, &mdiMain::remindOfLongRun);
    connect(w, &frmJobs::jobDueSoon, this, &mdiMain::warnOfDueJob);
    // Called once all signals are connected, so that nothing it emits is lost.
    w->Form_Load();
    sub->show();
    w->show();
    return w;
}

// Null when the workspace was not opened yet or has been closed; unlike jobsWindow it makes none.
frmJobs* mdiMain::existingJobsWindow() const {
    return m_jobs.data();
}

bool mdiMain::isJobLoaded() const {
    return m_jobs && m_jobs->isJobLoaded();
}

// Sizes a workspace that has no saved placement. The main window grows first if it can, then the
// sub-window takes its preferred size, cut to the area but not below its minimum; where the two
// conflict the minimum wins and the area scrolls.
void mdiMain::fitInArea(QMdiSubWindow* sub) {
    // The workspace never starts larger than the area it lives in: its grid scrolls instead.
    QSize area = m_mdiArea->viewport()->size();
    // Before the layout has run the viewport can have no size, and there is nothing to fit to.
    if (area.isEmpty())
        return;
    // On a small desktop (a large scale factor) the main window grows, within the screen, to the room
    // the workspace's controls need; beyond that the area scrolls.
    const QSize need = sub->minimumSizeHint();
    // What is lacking in each direction, with a surplus counted as 0. A need of 1000 x 480 in an
    // area of 900 x 500 gives 100 x 0: wider by 100, no change in height.
    const QSize missing = (need - area).expandedTo(QSize(0, 0));
    // A maximised window has no room to grow into, and resizing it would only upset its state.
    if (!isMaximized() && (missing.width() > 0 || missing.height() > 0)) {
        const QRect screenArea = screen()->availableGeometry();
        // The title bar and borders. resize takes the size without them, but the whole frame has
        // to fit on the screen, so they are taken off the limit below.
        const QSize frame = frameGeometry().size() - size();
        const QSize grown = (size() + missing).boundedTo(screenArea.size() - frame);
        // Counted by hand from what the window really gains, as the viewport itself may take its
        // new size only later, when the layout runs. If the screen allows 60 of the 100 missing,
        // the area grows by 60.
        area += grown - size();
        QRect placed(frameGeometry().topLeft(), grown + frame);
        // Moves the window left only if it would pass the right edge. On a screen ending at 1919,
        // a frame 1700 wide at 300 would end at 1999; it is moved to end at 1919 and so starts at
        // 220. The next line does the same for the bottom, and the last one brings back a window
        // that starts beyond the left or top edge.
        placed.moveRight(qMin(placed.right(), screenArea.right()));
        placed.moveBottom(qMin(placed.bottom(), screenArea.bottom()));
        placed.moveTopLeft(
            QPoint(qMax(placed.left(), screenArea.left()), qMax(placed.top(), screenArea.top())));
        resize(grown);
        // move places the frame's corner, which is what placed was computed for; resize above took
        // the size without the frame.
        move(placed.topLeft());
    }
    // ... and never smaller than its controls need.
    sub->resize(sub->sizeHint().boundedTo(area).expandedTo(need));
    // At the area's corner, since an offset would push the far edges just fitted out of view
    // again.
    sub->move(0, 0);
}

// Saves the sub-window, not the workspace widget in it, because that is what jobsWindow restores.
// With no workspace open its earlier saved placement stays as it was.
void mdiMain::savePlacement() {
    platform::WindowPlacement::save(this, kPlacementKey);
    if (m_jobs && m_jobs->parentWidget())
        platform::WindowPlacement::save(m_jobs->parentWidget(), kWorkspaceKey);
}

// Adds an entry, owned by the menu, that calls slot when triggered. With a null slot the entry is
// left unconnected and the caller connects it.
QAction* mdiMain::addEntry(QMenu* menu, const QString& caption, const char* name, void (mdiMain::*slot)(),
                           const QKeySequence& shortcut) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        // The shortcuts work wherever the focus is in the application, the workspace included.
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    return a;
}

// Switches all menus but Help, which stays usable while a job is loaded. Exit is an entry of File
// and is locked with it, so the window's own close button is then the way out.
void mdiMain::setMenusEnabled(bool enabled) {
    // Kept because showUndoState and the Undo and Redo handlers need it between two calls.
    m_menusEnabled = enabled;
    // A locked menu's shortcuts must not work either, so its entries are switched with it.
    for (QMenu* m : {mnuFile, mnuEdit, mnuData, mnuTemp, mnuReports}) {
        m->menuAction()->setEnabled(enabled);
        m->setEnabled(enabled);
        // The search goes through all levels, so entries in submenus such as Export or Jobs are
        // switched as well.
        const QList<QAction*> entries = m->findChildren<QAction*>();
        for (QAction* a : entries)
            a->setEnabled(enabled);
    }
    // The loop has set Undo and Redo like the rest. This turns them off again where the stack has
    // nothing to undo or redo.
    showUndoState();
}

// An entry works only when the menus are unlocked and the stack has a step in that direction. The
// text names the step: a change called "Mark 1 job submitted" gives "Undo Mark 1 job submitted".
void mdiMain::showUndoState() {
    mnuEditUndo->setEnabled(m_menusEnabled && m_undo->canUndo());
    mnuEditRedo->setEnabled(m_menusEnabled && m_undo->canRedo());
    mnuEditUndo->setText(m_undo->canUndo() ? QStringLiteral("&Undo ") + m_undo->undoText()
                                           : QStringLiteral("&Undo"));
    mnuEditRedo->setText(m_undo->canRedo() ? QStringLiteral("&Redo ") + m_undo->redoText()
                                           : QStringLiteral("&Redo"));
}

// Records a change whose rows have already been written. An empty change is dropped, as it would
// leave an Undo entry that does nothing.
void mdiMain::keepChange(const RowChanges::Change& change, const QString& text) {
    if (change.isEmpty())
        return;
    // Needed here because the push runs the command's first redo, which does nothing, so the
    // callback below does not refresh the figures for the change itself.
    jobsChanged();
    // The stack takes ownership of the command. The callback may hold this window, since the stack
    // belongs to the window and its commands do not outlive it.
    m_undo->push(new RowChangeCommand(change, text, [this] {
        jobsChanged();
        // The workspace may have been closed since the change. It is not opened again for an undo,
        // so jobsWindow is not used here.
        if (!m_jobs)
            return;
        // An undone change can be one of a client or an account type, so the choices are refilled
        // as well as the list.
        m_jobs->PopCombos();
        m_jobs->refreshList();
    }));
}

void mdiMain::mnuEditUndo_Click() {
    // Nothing is taken back under a loaded job: it must be saved, closed or deleted first.
    if (m_menusEnabled && !isJobLoaded())
        m_undo->undo();
}

// Redoing writes rows just as undoing does, so it waits for a loaded job in the same way.
void mdiMain::mnuEditRedo_Click() {
    if (m_menusEnabled && !isJobLoaded())
        m_undo->redo();
}

void mdiMain::showStartList() {
    jobsWindow()->ShowList(QStringLiteral("job"));
}

void mdiMain::mnuFilePreferences_Click() {
    frmPreferences dlg(this);
    // A new daily line target shows at once in the status bar and the production view.
    if (platform::Modal::exec(&dlg) == QDialog::Accepted)
        jobsChanged();
}

void mdiMain::mnuFileExportShown_Click() {
    // Opens the workspace if there is none, as the rows to export are taken from its list and not
    // read from the database here.
    frmJobs* jobs = jobsWindow();
    // The template frame is tested too because it can be in view while sDGList still says JOB. If
    // the job list is already showing it is not loaded again, and its rows are exported as they
    // stand. ShowList takes the names in lower case, while sDGList is compared in upper case.
    if (jobs->sDGList != QLatin1String("JOB") || jobs->templateFrameInView())
        jobs->ShowList(QStringLiteral("job"));
    Export::Table table;
    table.captions = jobs->shownCaptions();
    table.rows = jobs->shownRows();
    // Found by caption, so the column may stand anywhere in the list; -1 means it is not shown,
    // and no stamp column is passed on.
    const int stamp = table.captions.indexOf(QStringLiteral("Submitted"));
    if (stamp >= 0)
        table.stampColumns << stamp;
    const QString csv = QStringLiteral("CSV, comma-separated (*.csv)");
    const QString ods = QStringLiteral("OpenDocument spreadsheet (*.ods)");
    // The dialog starts on this filter and changes it to the one the user picks, which decides the
    // format when the name does not.
    QString chosen = csv;
    QString path = platform::FileDialog::getSaveFileName(this, QStringLiteral("Export the shown jobs"),
                                                         QDir::home().filePath(QStringLiteral("jobs.csv")),
                                                         csv + QStringLiteral(";;") + ods, &chosen);
    if (path.isEmpty())
        return;
    // A known ending in the name wins over the filter: jobs.ods is a spreadsheet even under the
    // CSV filter, and jobs.csv is CSV even under the other. Without one the filter decides and the
    // ending is added, so jobs becomes jobs.ods under the spreadsheet filter and jobs.txt becomes
    // jobs.txt.csv under the CSV one.
    const bool spreadsheet = path.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive) ||
                             (chosen == ods && !path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive));
    if (spreadsheet && !path.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive))
        path += QStringLiteral(".ods");
    else if (!spreadsheet && !path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    QString error;
    const bool written =
        spreadsheet ? Export::writeSpreadsheet(path, table, &error) : Export::writeCsv(path, table, &error);
    if (!written) {
        platform::MessageBox::show(error, platform::MessageBox::Ok, platform::MessageBox::Exclamation);
        return;
    }
    const QString count =
        table.rows.size() == 1 ? QStringLiteral("1 job") : QStringLiteral("%1 jobs").arg(table.rows.size());
    platform::MessageBox::show(
        QStringLiteral("%1 written to %2.").arg(count, QDir::toNativeSeparators(path)));
}

void mdiMain::mnuFileExportAll_Click() {
    const QString folder = platform::FileDialog::getExistingDirectory(
        this, QStringLiteral("Export all data"),
        QStringLiteral("The folder for %1:").arg(Export::allDataFiles().join(QStringLiteral(", "))),
        QDir::homePath());
    if (folder.isEmpty())
        return;
    // The dialog picks only a folder, so it cannot ask about the files in it. Those of the export
    // that are already there are gathered and named in one question; anything but Yes ends the
    // export before a file is written.
    QStringList present;
    for (const QString& f : Export::allDataFiles())
        if (QFileInfo::exists(QDir(folder).filePath(f)))
            present << f;
    if (!present.isEmpty() &&
        platform::MessageBox::show(
            QStringLiteral("%1 already holds %2. Replace them?")
                .arg(QDir::toNativeSeparators(folder), present.join(QStringLiteral(", "))),
            platform::MessageBox::YesNo, platform::MessageBox::Question, QString(),
            platform::MessageBox::AnswerNo) != platform::MessageBox::AnswerYes)
        return;
    QString error;
    if (!Export::writeAllData(folder, &error)) {
        platform::MessageBox::show(error, platform::MessageBox::Ok, platform::MessageBox::Exclamation);
        return;
    }
    platform::MessageBox::show(
        QStringLiteral("%1 written to %2.")
            .arg(Export::allDataFiles().join(QStringLiteral(", ")), QDir::toNativeSeparators(folder)));
}

// Decides whether the window may close. Each ignore keeps it open and leaves the application
// running; only the path to the end saves the placements and quits.
void mdiMain::closeEvent(QCloseEvent* event) {
    // Noted once at the top: abandonJob gives the job up, and the test further down must still
    // know that the user was asked and agreed.
    const bool jobLoaded = isJobLoaded();
    if (jobLoaded &&
        platform::MessageBox::show(QStringLiteral("A job is loaded and has not been saved.\r\n"
                                                  "Close Quillwright and lose the unsaved job?"),
                                   platform::MessageBox::YesNo, platform::MessageBox::Exclamation, QString(),
                                   platform::MessageBox::AnswerNo) != platform::MessageBox::AnswerYes) {
        event->ignore();
        return;
    }
    // The user agreed to lose the job: it must not be offered again at the next start.
    if (jobLoaded)
        m_jobs->abandonJob();
    if (!modMain::GetBackUpInfo()) {
        // The backup settings could not be read: close in the ordinary way, where the workspace keeps a
        // loaded job, unless the user has just agreed to lose it.
        if (m_jobs && m_jobs->jobFrameInView() && !jobLoaded) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Saved while the window and the workspace still stand, since the sub-window's geometry is
    // needed.
    savePlacement();
    QApplication::quit();
}

void mdiMain::mnuFileBackup_Click() {
    frmBackup dlg(this);
    platform::Modal::exec(&dlg);
}

void mdiMain::mnuFileRestore_Click() {
    // The dialog is told whether a job is loaded, as a restore replaces the rows that job came
    // from.
    frmRestore dlg(this, isJobLoaded());
    // Connected before exec, because the signal comes while the dialog is still open.
    connect(&dlg, &frmRestore::restored, this, [this] {
        // The rows the changes knew are gone with the restore.
        m_undo->clear();
        jobsChanged();
        if (m_jobs)
            m_jobs->ShowList(QStringLiteral("job"));
    });
    platform::Modal::exec(&dlg);
}

void mdiMain::mnuFileDbPassword_Click() {
    frmPassword dlg(frmPassword::Change, this);
    platform::Modal::exec(&dlg);
}

// Only a running clock holds a backup back; a loaded job whose clock is paused does not. If the
// tick at 10:00 finds a clock running and the job is closed at 10:20, jobClosed calls this again
// at once instead of waiting for 11:00. Each call sets m_backupWaiting afresh, so a backup is not
// started twice for one wait.
void mdiMain::backupCheck_Timer() {
    m_backupWaiting = m_jobs && m_jobs->isJobLoaded() && m_jobs->job().clock.running();
    if (!m_backupWaiting)
        modMain::RunDueBackup(false);
}

void mdiMain::mnuDataJobsAdd_Click() {
    frmAddJob dlg(this, isJobLoaded());
    // An id of 0 means there is no new job to open, even after OK.
    if (platform::Modal::exec(&dlg) == QDialog::Accepted && dlg.newJobId() != 0) {
        jobsChanged();
        jobsWindow()->openJob(dlg.newJobId());
    }
}

void mdiMain::mnuDataJobList_Click() {
    jobsWindow()->ShowList(QStringLiteral("job"));
}

void mdiMain::mnuDataJobsUp_Click() {
    // An invalid date and id 0 mean that no day or job is chosen beforehand.
    markSubmitted(QDate(), 0);
}

// Serves both the menu and the workspace's signal. With a valid day the dialog is set to that day
// and job before it opens. The jobs it stamped become one undo step, however many there are.
void mdiMain::markSubmitted(const QDate& day, qlonglong id) {
    frmUpload dlg(this);
    if (day.isValid())
        dlg.choose(day, id);
    platform::Modal::exec(&dlg);
    // Jobs stamped before the dialog was closed count as well as those of its last Save.
    if (dlg.stamped().isEmpty())
        return;
    const int n = dlg.stamped().size();
    keepChange(dlg.stamped(), n == 1 ? QStringLiteral("Mark 1 job submitted")
                                     : QStringLiteral("Mark %1 jobs submitted").arg(n));
    // Shows the job list with the new stamps, opening the workspace if needed.
    jobsWindow()->ShowList(QStringLiteral("job"));
}

void mdiMain::mnuDataAcctAdd_Click() {
    editClient(0);
}

void mdiMain::mnuDataAcctList_Click() {
    jobsWindow()->ShowList(QStringLiteral("accts"));
}

void mdiMain::mnuDataTypeAdd_Click() {
    editType(0);
}

void mdiMain::mnuDataTypeList_Click() {
    jobsWindow()->ShowList(QStringLiteral("type"));
}

// Adds a client when id is 0, otherwise edits the one with that id.
void mdiMain::editClient(qlonglong id) {
    frmAddAcct dlg(this);
    if (id != 0)
        dlg.PopForm(id);
    // Runs at the saved signal, while the dialog is still there to give its change. Holding dlg by
    // reference is sound because the connection ends when the dialog, its sender, is destroyed.
    connect(&dlg, &frmAddAcct::saved, this, [this, &dlg] {
        keepChange(dlg.change(), dlg.changeText());
        // The change may have added or renamed a client, so the choices in the workspace and the
        // production view's filters are filled again before the list is shown.
        jobsWindow()->PopCombos();
        // The cast of an empty pointer gives null, so a view that is not open is passed over.
        if (auto* production = qobject_cast<frmProduction*>(m_production.data()))
            production->refillFilters();
        mnuDataAcctList_Click();
    });
    platform::Modal::exec(&dlg);
}

// Works as editClient does, for account types: 0 adds one, and each save is kept for undo and
// shown in the lists.
void mdiMain::editType(qlonglong id) {
    frmAddType dlg(this);
    if (id != 0)
        dlg.PopForm(id);
    connect(&dlg, &frmAddType::saved, this, [this, &dlg] {
        keepChange(dlg.change(), dlg.changeText());
        jobsWindow()->PopCombos();
        if (auto* production = qobject_cast<frmProduction*>(m_production.data()))
            production->refillFilters();
        mnuDataTypeList_Click();
    });
    platform::Modal::exec(&dlg);
}

void mdiMain::mnuTempCall_Click() {
    frmCallTemp dlg(this);
    platform::Modal::exec(&dlg);
}

void mdiMain::mnuTempManage_Click() {
    frmJobs* jobs = jobsWindow();
    jobs->ShowTemplates();
    // Set after ShowTemplates, so that this title is the one that stays.
    jobs->setWindowTitle(QStringLiteral("Manage Templates"));
}

void mdiMain::mnuReportManager_Click() {
    frmReport dlg(this);
    platform::Modal::exec(&dlg);
}

void mdiMain::mnuReportTempList_Click() {
    mdWord::TemplateGuide();
}

namespace {
// The invoicing windows open only where this program may invoice.
bool mayInvoice() {
    // There are two ways to get false: the check itself failed, which fills err and is reported as
    // an error, or invoicing is refused here, and the refusal text is shown. The callers need only
    // return, as the user has been told.
    QString refusal;
    DbError err;
    if (Invoices::mayInvoice(&refusal, &err))
        return true;
    if (err.isError())
        modMain::ErrorReport(err, QStringLiteral("mayInvoice"), QStringLiteral("mdiMain"));
    else
        platform::MessageBox::show(refusal, platform::MessageBox::Ok, platform::MessageBox::Exclamation);
    return false;
}
} // namespace

void mdiMain::mnuFileBusiness_Click() {
    if (!mayInvoice())
        return;
    frmBusiness dlg(this);
    platform::Modal::exec(&dlg);
}

void mdiMain::mnuReportInvoices_Click() {
    if (!mayInvoice())
        return;
    frmInvoices dlg(this);
    platform::Modal::exec(&dlg);
}

void mdiMain::mnuReportProduction_Click() {
    // One production view at a time: an open one is brought forward, and a new one is made only
    // after the last was closed and deleted.
    if (!m_production) {
        auto* w = new frmProduction(this);
        w->setAttribute(Qt::WA_DeleteOnClose);
        // A window of its own beside the main window, not over it.
        w->setWindowFlag(Qt::Window);
        m_production = w;
    }
    m_production->show();
    m_production->raise();
    m_production->activateWindow();
}

// Null while no production view is open.
QWidget* mdiMain::productionWindow() const {
    return m_production.data();
}

void mdiMain::showToday() {
    // The text comes from a static method of the production view, so the status bar is right
    // without that view being open.
    lblToday->setText(frmProduction::todayText());
}

// The one call to make after jobs, or the settings their figures depend on, have changed: it
// brings the status bar and an open production view up to date. It does not reload the workspace's
// list.
void mdiMain::jobsChanged() {
    showToday();
    if (auto* production = qobject_cast<frmProduction*>(m_production.data()))
        production->refresh();
}

void mdiMain::mnuHelpShow_Click() {
    // A modal dialog in front gets its own help section and is passed as the window the help is
    // opened from; otherwise the main window is.
    QWidget* from = QApplication::activeModalWidget();
    Help::ShowContents(from, helpSectionFor(from ? from : this));
}

// Names the help section for a window. For the main window it depends on what the workspace shows,
// and is empty when there is no workspace. The frames are tested before the lists, because sDGList
// can still name a list while a frame is in view.
QString mdiMain::helpSectionFor(const QWidget* window) const {
    if (!window || window == this) {
        if (!m_jobs)
            return QString();
        if (m_jobs->jobFrameInView())
            return QStringLiteral("jobframe");
        if (m_jobs->templateFrameInView())
            return QStringLiteral("mnuTempManage");
        if (m_jobs->sDGList == QLatin1String("ACCTS"))
            return QStringLiteral("mnuDataAcctList");
        if (m_jobs->sDGList == QLatin1String("TYPE"))
            return QStringLiteral("mnuDataTypeList");
        return QStringLiteral("frmJobs");
    }
    // Windows whose help is their menu entry's.
    static const QHash<QString, QString> entries = {
        {QStringLiteral("frmDatabase"), QStringLiteral("mnuFileDatabase")}};
    // A window not in the table uses its own object name as its section: frmPassword gives
    // frmPassword, while frmDatabase gives mnuFileDatabase. Renaming a window's object therefore
    // moves its help.
    return entries.value(window->objectName(), window->objectName());
}

// Makes F1 work in modal dialogs, which block the main window and with it the shortcut of the Help
// menu. With no modal window the event passes on and the menu's shortcut does the work, so the
// help is not opened twice. The help window itself is left out, or F1 in it would ask for help on
// the help.
bool mdiMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && QApplication::activeModalWidget() &&
        QApplication::activeModalWidget()->objectName() != QLatin1String("HelpWindow")) {
        mnuHelpShow_Click();
        // The key is used up here; the dialog does not see it as well.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void mdiMain::mnuHelpAbout_Click() {
    frmAbout dlg(this);
    platform::Modal::exec(&dlg);
}

// Builds the title for a loaded job: the clock's time, "(paused)" if it stands, the reference and
// the application's name. The time comes first, where it is still seen when a taskbar cuts the
// title. An empty reference means no job and gives the name alone.
QString mdiMain::titleFor(const QString& reference, int seconds, bool running) {
    const QString app = QStringLiteral("Quillwright");
    if (reference.isEmpty())
        return app;
    return JobClock::clockText(seconds) + (running ? QString() : QStringLiteral(" (paused)")) +
           QStringLiteral(" \u00b7 ") + reference + QStringLiteral(" \u2013 ") + app;
}

namespace {
// The tray's picture: a clock face, green while it runs, grey while it stands.
QIcon clockIcon(bool running) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(running ? QColor(40, 160, 60) : QColor(150, 150, 150));
    // Set in by 2 pixels, so that the outline, 2 wide and centred on the edge, is not cut off at
    // the border of the 32 x 32 picture.
    p.drawEllipse(QRectF(2, 2, 28, 28));
    // The hands: 9 up and 7 to the right from the centre, so the clock reads three.
    p.drawLine(QPointF(16, 16), QPointF(16, 7));
    p.drawLine(QPointF(16, 16), QPointF(23, 16));
    return QIcon(pm);
}
} // namespace

// Makes the tray icon when it is first needed and tells whether there is one. Where the desktop
// has no tray nothing is kept, so the next call looks again and a tray that appears later is used.
// A new icon has no picture and is not shown; the caller sees to both.
bool mdiMain::ensureTray() {
    if (m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return m_tray != nullptr;
    m_tray = new QSystemTrayIcon(this);
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    // Owned by the window, because setContextMenu does not take ownership.
    auto* menu = new QMenu(this);
    trayStartPause = menu->addAction(QStringLiteral("Start"));
    trayShow = menu->addAction(QStringLiteral("Show"));
    // One entry for both directions, as cmdStart_Click starts a standing clock and pauses a
    // running one. The job is tested because the icon can stay visible with no job loaded, after a
    // warning of a due job.
    connect(trayStartPause, &QAction::triggered, this, [this] {
        if (m_jobs && m_jobs->isJobLoaded())
            m_jobs->cmdStart_Click();
    });
    connect(trayShow, &QAction::triggered, this, &mdiMain::bringToFront);
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, &mdiMain::bringToFront);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a plain click brings the window up; a click that opens the context menu also
        // arrives here and must not.
        if (r == QSystemTrayIcon::Trigger)
            bringToFront();
    });
    m_tray->setContextMenu(menu);
    return true;
}

void mdiMain::showClock(const QString& reference, int seconds, bool running) {
    const QString title = titleFor(reference, seconds, running);
    if (windowTitle() != title)
        setWindowTitle(title);
    // No job is loaded. The icon is hidden if it exists, but not made just to be hidden.
    if (reference.isEmpty()) {
        if (m_tray)
            m_tray->hide();
        return;
    }
    if (!ensureTray())
        return;
    // Remembers what the icon shows, 0 for paused and 1 for running, so that the picture is drawn
    // again only when that changes and not each time the clock reports. Code that sets the icon
    // elsewhere must set m_trayState with it.
    if (m_trayState != int(running)) {
        m_trayState = int(running);
        m_tray->setIcon(clockIcon(running));
        trayStartPause->setText(running ? QStringLiteral("Pause") : QStringLiteral("Start"));
    }
    // Set on each call, as the time in it moves on while the state stays the same.
    m_tray->setToolTip(title);
    m_tray->show();
}

void mdiMain::remindOfLongRun(const QString& reference, int hours) {
    const QString text = QStringLiteral("The clock of job %1 has run for %2 hours without a pause. Is it "
                                        "still needed?")
                             .arg(reference)
                             .arg(hours);
    // A message in the tray does not interrupt the user; the question below does. The clock is
    // tested again after that question is answered, since it may have been paused meanwhile and
    // cmdStart_Click would then start it.
    if (m_tray && m_tray->isVisible()) {
        m_tray->showMessage(QStringLiteral("Quillwright"), text, QSystemTrayIcon::Information);
        return;
    }
    // Without a tray the question is asked in the window.
    if (platform::MessageBox::ask(text, {QStringLiteral("Keep it running"), QStringLiteral("Pause it")}, 0) ==
            1 &&
        m_jobs && m_jobs->isJobLoaded() && m_jobs->job().clock.running())
        m_jobs->cmdStart_Click();
}

void mdiMain::warnOfDueJob(const QString& reference, const QString& client, const QDateTime& due, bool stat) {
    // The four texts go in with a single arg call, which fills all places in one pass, so a
    // client's name that contains something like %4 is left as it is.
    const QString text =
        QStringLiteral("%1Job %2 of %3 is due at %4.")
            .arg(stat ? QStringLiteral("STAT: ") : QString(), reference, client, Turnaround::timeText(due));
    // The tray says it also while no job is loaded: the icon then stays until a job comes and goes.
    if (ensureTray()) {
        // No job's clock is on show, so the icon gets the paused look. m_trayState is set to 0
        // with it: when a job's clock then runs, showClock sees 1 against 0 and draws the green
        // face.
        if (!m_tray->isVisible()) {
            m_trayState = 0;
            m_tray->setIcon(clockIcon(false));
            trayStartPause->setText(QStringLiteral("Start"));
            m_tray->setToolTip(windowTitle());
            m_tray->show();
        }
        m_tray->showMessage(QStringLiteral("Quillwright"), text, QSystemTrayIcon::Warning);
        return;
    }
    platform::MessageBox::show(text, platform::MessageBox::Ok, platform::MessageBox::Exclamation,
                               QStringLiteral("Job due"));
}

void mdiMain::bringToFront() {
    // Comes first, because raise alone does not bring back a minimised window.
    showNormal();
    raise();
    activateWindow();
}

// Shows in the status bar whom the server knows this user as. With a role jobs1 in a group typists
// the label reads "Server: jobs1 (typists)"; without a membership the brackets are left out, and
// if the connection fails the user name of the connection string stands in for the role.
void mdiMain::showDatabaseRole() {
    PgBackend::ServerAddress address;
    // False when the jobs are in a local file; the label is then emptied and hidden.
    const bool server = Connection::parseServerConnectionString(modMain::sDBConn, &address);
    QString role, membership;
    DbError err;
    if (!server)
        lblRole->clear();
    else if (!DatabaseSettings::connectedRole(modMain::sDBConn, &role, &membership, &err))
        lblRole->setText(QStringLiteral("Server: %1 (not connected)").arg(address.user));
    else if (membership.isEmpty())
        lblRole->setText(QStringLiteral("Server: %1").arg(role));
    else
        lblRole->setText(QStringLiteral("Server: %1 (%2)").arg(role, membership));
    // Why it did not connect, for a look when the first command reports it too.
    lblRole->setToolTip(err.description);
    lblRole->setVisible(server);
    // Today's figures come from the database in use, which may have just changed.
    showToday();
}

// Offers the job that was loaded when the program last ended without closing properly. The note
// can be unreadable as a whole, absent, found but damaged, or good; only a good one leads to the
// question.
void mdiMain::offerJournaledJob() {
    Journal::Entry entry;
    bool found = false;
    DbError err;
    if (!Journal::read(&entry, &found, &err)) {
        modMain::ErrorReport(err, QStringLiteral("offerJournaledJob"), QStringLiteral("mdiMain"));
        return;
    }
    if (!found)
        return;
    if (!entry.problem.isEmpty()) {
        // Nothing of a row that does not make sense is applied to a job.
        platform::MessageBox::show(
            QStringLiteral(
                "Quillwright was not closed properly while a job was loaded, but what was noted of "
                "it could not be read (%1).\r\nThe note is discarded; the job stays as it was "
                "last saved.")
                .arg(entry.problem),
            platform::MessageBox::Ok, platform::MessageBox::Exclamation);
        // Cleared so that the same damaged note is not reported at each start.
        if (!Journal::clear(&err))
            modMain::ErrorReport(err, QStringLiteral("offerJournaledJob"), QStringLiteral("mdiMain"));
        return;
    }
    // The time up to the last note; what ran after it is not counted. It fills both places marked
    // %2 in the question.
    const QString time = JobClock::clockText(entry.job.totalSeconds());
    const QString text =
        QStringLiteral("Quillwright was not closed properly while job %1 was loaded (timed %2, last noted "
                       "%3).\r\nReopen it with its clock paused at %2?")
            .arg(entry.job.reference, time, TextRules::dateTimeTextAmPm(entry.written));
    const int answer =
        platform::MessageBox::ask(text, {QStringLiteral("Reopen"), QStringLiteral("Discard")}, 0);
    if (answer == 0) {
        // The note is not cleared here, as the job is loaded again from it and the workspace takes
        // over from this point.
        jobsWindow()->reopenJournaled(entry);
        return;
    }
    // Any answer but Reopen drops the note, so the question does not come back at the next start.
    if (!Journal::clear(&err))
        modMain::ErrorReport(err, QStringLiteral("offerJournaledJob"), QStringLiteral("mdiMain"));
}
