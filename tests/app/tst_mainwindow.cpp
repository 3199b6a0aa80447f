/*
 * Exercises the application's main window and the dialogs it opens: menus, access keys, shortcuts,
 * locking while a job is loaded, closing, the database role shown, backup and help. The tests
 * share the window that TestApp hands out, and the application folder is made anew before each of
 * them. A modal dialog is dealt with by queuing a handler through platform::Modal::pushHandler
 * before the action that opens it; the handler gets the dialog, fills it in and clicks its
 * buttons, and the test then checks what reached the window or the database. Message boxes are
 * recorded rather than displayed, so MessageBox::shown() tells which ones appeared, and an answer
 * has to be set before the box comes up.
 */
#include "about/Help.h"
#include "about/HelpWindow.h"
#include "about/frmAbout.h"
#include "app/mdiMain.h"
#include "backup/frmBackup.h"
#include "database/frmDatabase.h"
#include "jobrecords/frmAddJob.h"
#include "jobrecords/frmEditJob.h"
#include "jobrecords/frmUpload.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "reference/frmAddAcct.h"
#include "reference/frmAddType.h"
#include "reporting/frmReport.h"
#include "storage/modMain.h"
#include "support/TestApp.h"
#include "templating/frmCallTemp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using platform::MessageBox;

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table of rows for the slot it is named after, which then runs
// once per row.
class tst_mainwindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test.
    void initTestCase() {
        TestApp::initTestCase();
        TestApp::mainWindow();
    }
    // Runs before each test and, in data-driven tests, before each row. Showing the window again
    // matters because a test may have closed it, and isVisible() on its labels and status bar is
    // false while the window itself is hidden.
    void init() {
        TestApp::freshAppFolder();
        TestApp::mainWindow()->show();
    }

    void menuBar();
    void dialogKeys_data();
    void dialogKeys();
    void enterSavesAndAppliesAsTheButtonWould();
    void workspaceAccessKeysDoNotClash();
    void lockAndUnlock();
    void shortcutsFollowTheLock();
    void startsWithoutDatabases();
    void jobListCreatesWorkspace();
    void manageTemplatesShowsCatalogue();
    void closeWithoutJobEndsAtOnce();
    void closeWithLoadedJobAsksFirst_data();
    void closeWithLoadedJobAsksFirst();

    // The signals the windows talk upward with, and what the main window does with them.
    void savedClientRefreshesTheClientList();
    void loadedJobLocksTheMenusAndCloseUnlocks();
    void editedTypeLandsInTheJobAndItsFigures();

    void roleIsShown_data();
    void roleIsShown();
    void databaseDialogChangesTheRoleShown();

    void restoreFromTheMenu();
    void everyDialogShowsPlainText_data();
    void everyDialogShowsPlainText();
    void messageBoxShowsPlainText();
    void hourlyBackupWaitsForTheRunningClock();
    void f1OpensTheHelpOfTheWindowInUse();
};

void tst_mainwindow::menuBar() {
    mdiMain* m = TestApp::mainWindow();
    QCOMPARE(m->windowTitle(), QStringLiteral("Quillwright"));
    // One menu entry that can be chosen: its captions joined by slashes, its object name and its
    // shortcut.
    struct Entry {
        QString path;
        QString name;
        QKeySequence key;
    };
    // The order counts: this list is compared index by index with a depth-first walk of the menu
    // bar. An empty key is checked too, so giving one of those entries a shortcut fails the test
    // until it is entered here. A slash inside a caption looks the same as a step into a submenu.
    const QList<Entry> expected = {
        {"File/Backup", "mnuFileBackup", {}},
        {"File/Restore", "mnuFileRestore", {}},
        {"File/Database Password", "mnuFileDbPassword", {}},
        {"File/Business Details", "mnuFileBusiness", {}},
        {"File/Database", "mnuFileDatabase", {}},
        {"File/Export/Shown jobs", "mnuFileExportShown", {}},
        {"File/Export/All data", "mnuFileExportAll", {}},
        {"File/Preferences", "mnuFilePreferences", {}},
        {"File/Exit", "mnuFileExit", {}},
        {"Edit/Undo", "mnuEditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Edit/Redo", "mnuEditRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"Data/Jobs/Add", "mnuDataJobsAdd", Qt::Key_F6},
        {"Data/Jobs/List", "mnuDataJobList", Qt::Key_F7},
        {"Data/Jobs/Submitted", "mnuDataJobsUp", Qt::Key_F8},
        {"Data/Clients/Add", "mnuDataAcctAdd", {}},
        {"Data/Clients/List", "mnuDataAcctList", {}},
        {"Data/Acct/type/Add", "mnuDataTypeAdd", {}},
        {"Data/Acct/type/List", "mnuDataTypeList", {}},
        {"Templates/Call", "mnuTempCall", Qt::Key_F2},
        {"Templates/Manage", "mnuTempManage", Qt::Key_F3},
        {"Reports/Report Manager", "mnuReportManager", Qt::Key_F4},
        {"Reports/Template Guide", "mnuReportTempList", {}},
        {"Reports/Invoices", "mnuReportInvoices", {}},
        {"Reports/Production", "mnuReportProduction", Qt::Key_F9},
        {"Help/Contents", "mnuHelpShow", Qt::Key_F1},
        {"Help/About", "mnuHelpAbout", {}},
    };
    // Filled by walk with the entries that have no submenu.
    QList<Entry> found;
    // Every entry of a menu has an access key of its own; the captions read without the "&".
    auto checkAccessKeys = [](const QList<QAction*>& entries, const QString& where) {
        // A new set for each call, so letters must differ within one menu but may recur in
        // another.
        QSet<QChar> keys;
        for (QAction* a : entries) {
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            QVERIFY2(!key.isEmpty(), qPrintable(where + a->text()));
            // The letter after the first "&", in lower case so that case does not hide a clash:
            // "E&xit" has its "&" at index 1, so index 2 gives "x". A failing check here returns
            // from the lambda only, and the walk goes on with the failure recorded.
            const QChar letter = a->text().at(a->text().indexOf(QLatin1Char('&')) + 1).toLower();
            QVERIFY2(!keys.contains(letter), qPrintable(where + a->text()));
            keys.insert(letter);
        }
    };
    // A std::function rather than auto, because the lambda calls itself through the captured name.
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& prefix) {
        checkAccessKeys(menu->actions(), prefix);
        for (QAction* a : menu->actions()) {
            QVERIFY2(!a->isSeparator(), qPrintable(prefix));
            // A submenu lengthens the prefix and is not recorded itself: "File/" becomes
            // "File/Export/", and its second entry is recorded as "File/Export/All data".
            // iconText() is the caption without the "&" and without a trailing "...".
            if (a->menu())
                walk(a->menu(), prefix + a->iconText() + QLatin1Char('/'));
            else
                found.append({prefix + a->iconText(), a->objectName(), a->shortcut()});
        }
    };
    QStringList tops;
    // The menu bar is a level of its own, so its captions are checked against each other before
    // the menus below are walked.
    checkAccessKeys(m->menuBar()->actions(), QString());
    for (QAction* a : m->menuBar()->actions()) {
        tops << a->menu()->objectName();
        walk(a->menu(), a->iconText() + QLatin1Char('/'));
    }
    QCOMPARE(tops, (QStringList{"mnuFile", "mnuEdit", "mnuData", "mnuTemp", "mnuReports", "mnuHelp"}));
    // Compared before the loop: a different count ends the test here, so found[i] cannot run past
    // the end.
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(found[i].path, expected[i].path);
        QCOMPARE(found[i].name, expected[i].name);
        QCOMPARE(found[i].key, expected[i].key);
    }
    // The walk records no submenus, so the object names of those under Data are checked here by
    // position.
    QCOMPARE(m->mnuData->actions().at(0)->menu()->objectName(), QStringLiteral("mnuDataJobs"));
    QCOMPARE(m->mnuData->actions().at(1)->menu()->objectName(), QStringLiteral("mnuDataAcct"));
    QCOMPARE(m->mnuData->actions().at(2)->menu()->objectName(), QStringLiteral("mnuDataType"));
}

namespace {
// The letters of the access keys of the buttons a user can reach: visible and enabled.
QStringList accessKeyClashes(QWidget* window, QStringList* missing) {
    // Button names grouped by letter. A letter with two or more names is a clash and is returned
    // as one string, the names joined by a slash; an empty list means no clash. Buttons without an
    // access key go to missing instead.
    QMap<QChar, QStringList> byLetter;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        // isVisibleTo() asks whether the button would show if the window did, so pages and frames
        // that are hidden at the moment are left out.
        if (!b->isVisibleTo(window) || !b->isEnabled())
            continue;
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        if (key.isEmpty()) {
            missing->append(b->objectName());
            continue;
        }
        // The mnemonic is Alt plus the letter; key() drops the Alt, and the upper-case key code is
        // turned to lower case.
        byLetter[QChar(key[0].key()).toLower()] << b->objectName();
    }
    QStringList clashes;
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
        if (it.value().size() > 1)
            clashes << it.value().join(QLatin1Char('/'));
    return clashes;
}
} // namespace

// One row per dialog. The class name selects the dialog to build, and the second column is the
// object name of the one default button expected, or empty for none.
void tst_mainwindow::dialogKeys_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("main"); // the button Enter presses
    QTest::newRow("client") << "frmAddAcct"
                            << "cmdSave";
    QTest::newRow("account/job type") << "frmAddType"
                                      << "cmdSave";
    QTest::newRow("add job") << "frmAddJob"
                             << "cmdSave";
    // The edit dialog serves several fields, each with its own apply button; this row opens it for
    // field 10, the job reference.
    QTest::newRow("edit job, reference") << "frmEditJob"
                                         << "cmdApply(10)";
    QTest::newRow("jobs submitted") << "frmUpload"
                                    << "cmdSave";
    QTest::newRow("report") << "frmReport"
                            << "cmdProcess";
    QTest::newRow("backup") << "frmBackup"
                            << "cmdSave";
    QTest::newRow("about") << "frmAbout"
                           << "cmdOK";
    // Enter in the key-code box calls the template itself, so no button takes it over.
    QTest::newRow("call template") << "frmCallTemp"
                                   << "";
}

void tst_mainwindow::dialogKeys() {
    QFETCH(QString, dialog);
    QFETCH(QString, main);
    mdiMain* m = TestApp::mainWindow();
    // The dialog has the main window as parent, yet it is deleted at the end of the row; a QObject
    // takes itself out of its parent when it is destroyed, so it is not deleted twice.
    std::unique_ptr<QDialog> d;
    if (dialog == QLatin1String("frmAddAcct"))
        d = std::make_unique<frmAddAcct>(m);
    else if (dialog == QLatin1String("frmAddType"))
        d = std::make_unique<frmAddType>(m);
    else if (dialog == QLatin1String("frmAddJob"))
        d = std::make_unique<frmAddJob>(m);
    else if (dialog == QLatin1String("frmEditJob")) {
        // PopForm belongs to frmEditJob and not to QDialog, so it is called before the pointer is
        // handed over. It also comes before show(), so the dialog appears already set to field 10.
        auto* e = new frmEditJob(m);
        e->PopForm(10, QStringLiteral("R-1"));
        d.reset(e);
    } else if (dialog == QLatin1String("frmUpload"))
        d = std::make_unique<frmUpload>(m);
    else if (dialog == QLatin1String("frmReport"))
        d = std::make_unique<frmReport>(m);
    else if (dialog == QLatin1String("frmBackup"))
        d = std::make_unique<frmBackup>(m);
    else if (dialog == QLatin1String("frmAbout"))
        d = std::make_unique<frmAbout>(m);
    else
        d = std::make_unique<frmCallTemp>(m);
    // show() rather than exec(), which would not return until the dialog was closed.
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));

    // Collected after show(), because a QDialog without a default button may choose one when it is
    // shown. That would fail the row for frmCallTemp, which expects none.
    QStringList defaults;
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisibleTo(d.get()))
            defaults << b->objectName();
    QCOMPARE(defaults, main.isEmpty() ? QStringList() : QStringList{main});
    QStringList missing;
    QCOMPARE(accessKeyClashes(d.get(), &missing), QStringList());
    QCOMPARE(missing, QStringList());

    // Escape is Cancel: the dialog closes without its result.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    // A dialog's result is Rejected from the start, so it is the hidden window that proves Escape
    // was handled.
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
}

// Sends the key to the text field and not to the button, as when a user types and presses Enter.
// The first half uses the main Return key and the second the keypad's Enter, which Qt reports as
// different keys.
void tst_mainwindow::enterSavesAndAppliesAsTheButtonWould() {
    frmAddAcct client(TestApp::mainWindow());
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    client.txtName->setText(QStringLiteral("Typed Then Enter"));
    QTest::keyClick(client.txtName, Qt::Key_Return);
    QVERIFY(!client.isVisible());
    // The query names no client, so it counts on the one just saved being the only row.
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctname from jobacct")).toString(),
             QStringLiteral("Typed Then Enter"));

    frmEditJob edit(TestApp::mainWindow());
    edit.PopForm(10, QStringLiteral("R-1"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.txtRefId->setText(QStringLiteral("R-2"));
    QTest::keyClick(edit.txtRefId, Qt::Key_Enter);
    // The edit dialog hands its outcome to the caller: after it is accepted, the field number and
    // the new value are read from it.
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    QCOMPARE(edit.editedField(), 10);
    QCOMPARE(edit.editedValue().toString(), QStringLiteral("R-2"));
}

void tst_mainwindow::workspaceAccessKeysDoNotClash() {
    // Within the main window the workspace's buttons and the menu bar share the access keys.
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = TestApp::jobsWindow();
    // Taken once at the start, so the letters are compared with the buttons even when the menus
    // are locked by a loaded job.
    QStringList barKeys;
    for (QAction* a : m->menuBar()->actions())
        barKeys << QString(QChar(QKeySequence::mnemonic(a->text())[0].key()).toLower());
    // Run again for each state of the workspace, since different buttons are visible and enabled
    // in each.
    auto check = [&](const char* where) {
        QStringList missing;
        QVERIFY2(accessKeyClashes(m, &missing).isEmpty(), where);
        QVERIFY2(missing.isEmpty(), qPrintable(QLatin1String(where) + missing.join(QLatin1Char(' '))));
        for (QPushButton* b : m->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(m) || !b->isEnabled())
                continue;
            // Taking element 0 needs a caption with an access key; the check on missing above
            // returns first if a button has none.
            const QString letter = QString(QChar(QKeySequence::mnemonic(b->text())[0].key()).toLower());
            QVERIFY2(!barKeys.contains(letter), qPrintable(b->objectName()));
        }
    };
    w->ShowList(QStringLiteral("job"), QDate());
    check("job list");
    m->mnuTempManage_Click();
    check("template catalogue");
    // Loaded without leaving the catalogue first, so buttons left visible from that view would
    // show up as clashes.
    TestApp::loadNewJob(QDate(2024, 2, 14));
    QVERIFY(w->jobFrameInView());
    check("job loaded over the catalogue");
}

// Locking disables File, Data, Templates and Reports but leaves Help usable. The Edit menu is in
// neither list, so its state is not tested here.
void tst_mainwindow::lockAndUnlock() {
    mdiMain* m = TestApp::mainWindow();
    m->lockMenus();
    for (QMenu* menu : {m->mnuFile, m->mnuData, m->mnuTemp, m->mnuReports})
        QVERIFY(!menu->menuAction()->isEnabled());
    QVERIFY(m->mnuHelp->menuAction()->isEnabled());
    QVERIFY(m->mnuHelpShow->isEnabled());
    m->unlockMenus();
    for (QMenu* menu : {m->mnuFile, m->mnuData, m->mnuTemp, m->mnuReports, m->mnuHelp})
        QVERIFY(menu->menuAction()->isEnabled());
    QVERIFY(m->mnuDataJobList->isEnabled());
}

// A locked menu must also silence the shortcuts of its entries: F7 does nothing while locked and
// opens the job list after unlocking, while F1 works throughout.
void tst_mainwindow::shortcutsFollowTheLock() {
    mdiMain* m = TestApp::mainWindow();
    QSignalSpy list(m->mnuDataJobList, &QAction::triggered);
    QSignalSpy help(m->mnuHelpShow, &QAction::triggered);
    // Qt delivers a window's shortcuts only while that window is active, so the test waits for
    // that before sending keys.
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    m->lockMenus();
    QTest::keyClick(m, Qt::Key_F7);
    QTest::keyClick(m, Qt::Key_F1);
    QCOMPARE(list.count(), 0);
    QCOMPARE(help.count(), 1);
    m->unlockMenus();
    QTest::keyClick(m, Qt::Key_F7);
    QCOMPARE(list.count(), 1);
    QVERIFY(TestApp::jobs());
}

// With neither database file present the main window still starts, with its menus enabled, no
// workspace open and no message.
void tst_mainwindow::startsWithoutDatabases() {
    QFile::remove(TestApp::appFolder() + QStringLiteral("/data/dB.mdb"));
    QFile::remove(TestApp::appFolder() + QStringLiteral("/data/BU.mdb"));
    modMain::BuildConnectionStrings();
    // A second main window, so that its whole startup runs with the files already gone.
    mdiMain fresh;
    fresh.show();
    for (QMenu* menu : {fresh.mnuFile, fresh.mnuData, fresh.mnuTemp, fresh.mnuReports, fresh.mnuHelp})
        QVERIFY(menu->menuAction()->isEnabled());
    QVERIFY(fresh.mdiArea()->subWindowList().isEmpty());
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    // No database file is made by starting.
    QVERIFY(!QFile::exists(TestApp::appFolder() + QStringLiteral("/data/dB.mdb")));
}

// The first use of the job list creates the workspace, which does not exist before. Of the two
// jobs only the one of 14 February is listed, so the grid has one row; column 4 holds the
// reference.
void tst_mainwindow::jobListCreatesWorkspace() {
    const long c = TestApp::addClient(QStringLiteral("Acme"));
    const long t = TestApp::addType(c, QStringLiteral("R"), QStringLiteral("1"), QStringLiteral("Report"), 0);
    TestApp::addJob(QDate(2024, 2, 14), c, t, QStringLiteral("today"), 1);
    TestApp::addJob(QDate(2024, 2, 13), c, t, QStringLiteral("yesterday"), 1);
    QVERIFY(!TestApp::jobs());
    TestApp::mainWindow()->mnuDataJobList->trigger();
    frmJobs* w = TestApp::jobs();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Job List"));
    QVERIFY(!w->templateFrameInView());
    QCOMPARE(w->gridModel()->rowCount(), 1);
    QCOMPARE(w->gridModel()->data(w->gridModel()->index(0, 4)).toString(), QStringLiteral("today"));
}

// The same workspace window serves the template catalogue; the title and the frame in view tell
// the two uses apart.
void tst_mainwindow::manageTemplatesShowsCatalogue() {
    TestApp::mainWindow()->mnuTempManage->trigger();
    frmJobs* w = TestApp::jobs();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Manage Templates"));
    QVERIFY(w->templateFrameInView());
}

void tst_mainwindow::closeWithoutJobEndsAtOnce() {
    mdiMain* m = TestApp::mainWindow();
    QVERIFY(m->close());
    QVERIFY(MessageBox::shown().isEmpty());
}

// The answer is stored as an int and cast back in the test. In the last row the backup settings
// file is removed, and closing must still go through.
void tst_mainwindow::closeWithLoadedJobAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("backupReadable");
    QTest::addColumn<bool>("closed");
    QTest::newRow("No keeps the job") << int(MessageBox::AnswerNo) << true << false;
    QTest::newRow("Yes closes") << int(MessageBox::AnswerYes) << true << true;
    QTest::newRow("Yes closes though the backup settings cannot be read")
        << int(MessageBox::AnswerYes) << false << true;
}

void tst_mainwindow::closeWithLoadedJobAsksFirst() {
    QFETCH(int, answer);
    QFETCH(bool, backupReadable);
    QFETCH(bool, closed);
    if (!backupReadable)
        QVERIFY(QFile::remove(TestApp::appFolder() + QStringLiteral("/data/BU.mdb")));
    mdiMain* m = TestApp::mainWindow();
    TestApp::loadNewJob(QDate(2024, 2, 14));
    // Set before close(), because the question is asked and answered inside that call.
    MessageBox::setNextAnswer(MessageBox::Answer(answer));
    QCOMPARE(m->close(), closed);
    // The question alone gives one box. With the backup settings gone a second one follows it, so
    // the question is still the first in the list.
    QCOMPARE(MessageBox::shown().size(), backupReadable ? 1 : 2);
    const auto box = MessageBox::shown().first();
    QCOMPARE(box.buttons, MessageBox::YesNo);
    // No is the default, so pressing Enter without reading keeps the job.
    QCOMPARE(box.defaultButton, MessageBox::AnswerNo);
    QCOMPARE(box.icon, MessageBox::Exclamation);
    // A refused close leaves both the job and the view of it as they were.
    if (!closed) {
        QVERIFY(TestApp::mainWindow()->isJobLoaded());
        QVERIFY(TestApp::jobs()->jobFrameInView());
    }
}

void tst_mainwindow::savedClientRefreshesTheClientList() {
    const long acme = TestApp::addClient(QStringLiteral("Acme Clinic"));
    mdiMain* m = TestApp::mainWindow();
    m->mnuDataAcctList_Click();
    frmJobs* w = TestApp::jobs();
    QCOMPARE(w->gridModel()->data(w->gridModel()->index(0, 1)).toString(), QStringLiteral("Acme Clinic"));

    // The client clicked in the list opens for editing; its Save renames it and the list shows it.
    int saved = 0;
    // Queued before the click that opens the dialog. The cast is unchecked, so the next modal
    // dialog has to be frmAddAcct. The counter is captured by reference and therefore has to
    // outlive the handler's run.
    platform::Modal::pushHandler([&saved, acme](QDialog* d) {
        auto* dlg = static_cast<frmAddAcct*>(d);
        QObject::connect(dlg, &frmAddAcct::saved, [&saved] { ++saved; });
        QCOMPARE(dlg->lblID->text(), QString::number(acme));
        dlg->txtName->setText(QStringLiteral("Acme Imaging"));
        dlg->cmdSave->click();
    });
    QSignalSpy clicked(w, &frmJobs::clientClicked);
    // GridClick takes no argument, so the row is chosen by making it current first.
    w->dgList->setCurrentIndex(w->gridModel()->index(0, 1));
    w->GridClick();
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toLongLong(), qlonglong(acme));
    QCOMPARE(saved, 1);
    // Still the client list after the save: its contents were renewed and no other list took its
    // place. Column 1 holds the client's name.
    QCOMPARE(w->sDGList, QStringLiteral("ACCTS"));
    QCOMPARE(w->gridModel()->data(w->gridModel()->index(0, 1)).toString(), QStringLiteral("Acme Imaging"));
}

// The workspace reports through jobLoaded and jobClosed, each expected exactly once, and the main
// window locks or unlocks its menus to match.
void tst_mainwindow::loadedJobLocksTheMenusAndCloseUnlocks() {
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = TestApp::jobsWindow();
    // The spies are set up before the job is loaded, as they miss signals sent earlier.
    QSignalSpy loaded(w, &frmJobs::jobLoaded);
    QSignalSpy closed(w, &frmJobs::jobClosed);
    const qlonglong id = TestApp::loadNewJob(QDate(2024, 2, 14));
    QCOMPARE(loaded.size(), 1);
    QVERIFY(m->isJobLoaded());
    QCOMPARE(w->job().id, id);
    for (QMenu* menu : {m->mnuFile, m->mnuData, m->mnuTemp, m->mnuReports})
        QVERIFY(!menu->isEnabled());
    QVERIFY(m->mnuHelp->isEnabled());

    // Closes the job from the workspace, leaving the main window open.
    w->cmdClose->click();
    QCOMPARE(closed.size(), 1);
    QVERIFY(!m->isJobLoaded());
    for (QMenu* menu : {m->mnuFile, m->mnuData, m->mnuTemp, m->mnuReports})
        QVERIFY(menu->isEnabled());
}

// Changing the type of a loaded job must bring its unit, rate, line count and total along. The job
// starts as 15 lines at 0.12, which is $1.80; as one report at 25 it becomes $25.00.
void tst_mainwindow::editedTypeLandsInTheJobAndItsFigures() {
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long line = TestApp::addType(client, QStringLiteral("Radiology"), QStringLiteral("0.12"),
                                       QStringLiteral("Line"), 65);
    const long report = TestApp::addType(client, QStringLiteral("Consult"), QStringLiteral("25"),
                                         QStringLiteral("Report"), 0);
    const long id = TestApp::addJob(QDate(2024, 2, 14), client, line, QStringLiteral("R-1"), 15);
    frmJobs* w = TestApp::jobsWindow();
    w->openJob(id);
    QCOMPARE(w->lblJobTotal->text(), QStringLiteral("$1.80"));

    // The list items carry the type's id under Qt::UserRole, so the type is found by id and not by
    // its caption. Button 2 applies field 2, the one opened by lblJob_Click(2) below.
    platform::Modal::pushHandler([report](QDialog* d) {
        auto* dlg = static_cast<frmEditJob*>(d);
        for (int i = 0; i < dlg->List1->count(); ++i)
            if (dlg->List1->item(i)->data(Qt::UserRole).toLongLong() == report)
                dlg->List1->item(i)->setSelected(true);
        dlg->cmdApply[2]->click();
    });
    w->lblJob_Click(2);
    QCOMPARE(w->job().typeId, qlonglong(report));
    QCOMPARE(w->job().unit, Unit::Report);
    // The rate is kept as a whole number of 1/Currency::Scale parts, so 25 is compared as 25 times
    // the scale.
    QCOMPARE(w->job().rate->units, 25 * Currency::Scale);
    // The 15 lines do not carry over: a job charged by report counts as 1.
    QCOMPARE(w->job().lines.value_or(0), 1);
    QCOMPARE(w->lblJob[2]->text(), QStringLiteral("Consult"));
    QCOMPARE(w->lblJobTotal->text(), QStringLiteral("$25.00"));

    // A corrected reference lands in the job, and Save writes the job as it now is.
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmEditJob*>(d);
        dlg->txtRefId->setText(QStringLiteral("R-1b"));
        dlg->cmdApply[10]->click();
    });
    w->lblJob_Click(10);
    QCOMPARE(w->job().reference, QStringLiteral("R-1b"));
    w->cmdSave->click();
    // Joins three columns into one string so that a single value shows the type, the reference and
    // the line count all reached the table.
    QCOMPARE(TestApp::scalar(
                 QStringLiteral("select jobtypeid||' '||jobreference||' '||joblines from jobs where id=?"),
                 {qlonglong(id)})
                 .toString(),
             QStringLiteral("%1 R-1b 1").arg(report));
}

// While the jobs are on the agency's server the status bar says as whom, as the server tells it; on
// the local files there is no status bar.
void tst_mainwindow::roleIsShown_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("password"); // empty: the role's own
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("tip");
    QTest::newRow("local files") << "local" << QString() << QString() << QString() << QString();
    QTest::newRow("typist") << "server" << TestApp::kTypist << QString() << "Server: qw_alice (typist)"
                            << QString();
    QTest::newRow("owner") << "server" << TestApp::kOwner << QString() << "Server: qw_olga (owner)"
                           << QString();
    // The user name stays in the label when the server refuses the password; the reason goes into
    // the tool tip.
    QTest::newRow("password refused") << "server" << TestApp::kTypist << "not the password"
                                      << "Server: qw_alice (not connected)"
                                      << "The database server refused the user name or password.";
}

void tst_mainwindow::roleIsShown() {
    QFETCH(QString, backend);
    QFETCH(QString, role);
    QFETCH(QString, password);
    QFETCH(QString, shown);
    QFETCH(QString, tip);
    // Created before the backend is switched, so the tests that follow get the local files back
    // even when a check here fails and returns early.
    const auto backToLocal = qScopeGuard([] { TestApp::useBackend(QStringLiteral("local")); });
    TESTAPP_USE_BACKEND(backend, role.isEmpty() ? TestApp::kOwner : role);
    mdiMain* m = TestApp::mainWindow();
    // Only the password is replaced: the connection string is taken apart, changed and put
    // together again. As this goes past the main window, it is then told to show the role anew.
    if (!password.isEmpty()) {
        PgBackend::ServerAddress a;
        QVERIFY(Connection::parseServerConnectionString(modMain::sDBConn, &a));
        a.password = password;
        modMain::sDBConn = Connection::makeServerConnectionString(a);
        m->showDatabaseRole();
    }
    QCOMPARE(m->lblRole->text(), shown);
    QCOMPARE(m->lblRole->toolTip(), tip);
    // The status bar shows today's figures on both; the role only on the server.
    QVERIFY(m->statusBar()->isVisible());
    QCOMPARE(m->lblRole->isVisible(), backend == QLatin1String("server"));
    // A refused connection is reported in the status bar alone, without a message box.
    QVERIFY(MessageBox::shown().isEmpty());
}

// File > Database... changes the role shown as soon as the new setting is kept.
void tst_mainwindow::databaseDialogChangesTheRoleShown() {
    // Without a server the test is skipped, unless the environment demands one, in which case it
    // fails.
    if (!TestApp::serverReady()) {
        if (TestApp::serverRequired())
            QFAIL("the test server is unavailable");
        QSKIP("no test server");
    }
    const auto backToLocal = qScopeGuard([] { TestApp::useBackend(QStringLiteral("local")); });
    TestApp::ensureSecretStore();
    mdiMain* m = TestApp::mainWindow();
    QVERIFY(!m->lblRole->isVisible());
    auto* entry = m->findChild<QAction*>(QStringLiteral("mnuFileDatabase"));
    QVERIFY(entry);
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = qobject_cast<frmDatabase*>(d);
        // A failing check here leaves the handler only, so the dialog stays unfilled and the
        // checks after trigger() decide the rest.
        QVERIFY(dlg);
        dlg->optServer->setChecked(true);
        dlg->txtHost->setText(TestApp::serverDir());
        // 5432 is PostgreSQL's standard port.
        dlg->txtPort->setValue(5432);
        dlg->txtDatabase->setText(TestApp::serverDatabase());
        dlg->txtUser->setText(TestApp::kOwner);
        dlg->txtPassword->setText(TestApp::serverPassword(TestApp::kOwner));
        dlg->cmdSave->click();
    });
    entry->trigger();
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('|'))));
    QVERIFY(m->lblRole->isVisible());
    QCOMPARE(m->lblRole->text(), QStringLiteral("Server: qw_olga (owner)"));

    // The way back is tested through the dialog too: the role is hidden and its text emptied,
    // while the status bar stays.
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = qobject_cast<frmDatabase*>(d);
        dlg->optLocal->setChecked(true);
        dlg->cmdSave->click();
    });
    entry->trigger();
    QVERIFY(!m->lblRole->isVisible());
    QVERIFY(m->statusBar()->isVisible());
    QCOMPARE(m->lblRole->text(), QString());
}

void tst_mainwindow::restoreFromTheMenu() {
    QString shown;
    // Notes which dialog opened and changes nothing in it.
    platform::Modal::pushHandler([&shown](QDialog* d) { shown = d->objectName(); });
    TestApp::mainWindow()->findChild<QAction*>(QStringLiteral("mnuFileRestore"))->trigger();
    QCOMPARE(shown, QStringLiteral("frmRestore"));
}

void tst_mainwindow::everyDialogShowsPlainText_data() {
    QTest::addColumn<QString>("entry");
    // Menu entries by object name; each is also the name of its row, so a failure tells which
    // entry opened the dialog.
    for (const char* entry :
         {"mnuFileBackup", "mnuFileRestore", "mnuFileDbPassword", "mnuDataJobsAdd", "mnuDataJobsUp",
          "mnuDataAcctAdd", "mnuDataTypeAdd", "mnuTempCall", "mnuReportManager", "mnuHelpAbout"})
        QTest::newRow(entry) << QString::fromLatin1(entry);
}

void tst_mainwindow::everyDialogShowsPlainText() {
    QFETCH(QString, entry);
    QString dialog;
    QStringList rich;
    platform::Modal::pushHandler([&](QDialog* d) {
        dialog = d->objectName();
        // A QLabel starts with Qt::AutoText, which renders text that looks like HTML. A label
        // nobody set to plain text is therefore caught here and listed with its caption.
        for (const QLabel* l : d->findChildren<QLabel*>())
            if (l->textFormat() != Qt::PlainText)
                rich << l->objectName() + QLatin1Char(' ') + l->text();
    });
    TestApp::mainWindow()->findChild<QAction*>(entry)->trigger();
    // An empty name means the handler never ran, in which case the list of labels would be empty
    // for the wrong reason.
    QVERIFY(!dialog.isEmpty());
    QVERIFY2(rich.isEmpty(), qPrintable(rich.join(QStringLiteral(", "))));
}

void tst_mainwindow::messageBoxShowsPlainText() {
    const QString text = QStringLiteral("'/home/<b>bold</b>' is not a Quillwright database.");
    // Starts with a value the test does not accept, so it fails if no box is found.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    // Out of test mode, show() puts up a real QMessageBox whose format can be read.
    MessageBox::setTestMode(false);
    // Queued before show(), which does not return while the box is open; the timer fires in the
    // box's own event loop, reads it and closes it.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                format = box->textFormat();
                shown = box->text();
                box->accept();
            }
    });
    MessageBox::show(text);
    // Turned on again before the comparisons, since a failing one returns at once and would leave
    // later tests with real boxes.
    MessageBox::setTestMode(true);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, text);
}

void tst_mainwindow::hourlyBackupWaitsForTheRunningClock() {
    QTemporaryDir target;
    QVERIFY(target.isValid());
    Connection cn;
    DbError err;
    QVERIFY(cn.Open(modMain::sBUConn, &err));
    // Backups are switched on with a frequency of 1 and the last one on 13 February, so one is due
    // by the time the job of 14 February is open. They go to a temporary folder.
    QVERIFY(cn.Execute(QStringLiteral("update bu set dobackup=?,freq=?,lastbu=?,path=? where id=1"),
                       {true, 1, QDate(2024, 2, 13), target.path()}, &err));
    cn.Close();
    // Counts the backup folders by the start of their name, reading the directory again at each
    // call.
    auto snapshots = [&target] {
        return QDir(target.path()).entryList({QStringLiteral("Quillwright *")}, QDir::Dirs).size();
    };

    mdiMain* m = TestApp::mainWindow();
    TestApp::loadNewJob(QDate(2024, 2, 14));
    frmJobs* w = TestApp::jobs();
    w->cmdStart->click();
    // Calls the timer's handler directly instead of waiting for it. The job's clock was started
    // just above, so nothing may be written yet.
    m->backupCheck_Timer();
    QCOMPARE(snapshots(), 0);

    // Saving the job ends the wait: the backup that fell due is taken then.
    w->cmdSave->click();
    QCOMPARE(snapshots(), 1);
    QVERIFY(MessageBox::shown().isEmpty());
}

// The help section follows what the workspace shows: none without a workspace, then the kind of
// list, then the job frame once a job is loaded.
void tst_mainwindow::f1OpensTheHelpOfTheWindowInUse() {
    mdiMain* m = TestApp::mainWindow();
    QCOMPARE(m->helpSectionFor(m), QString());
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    QCOMPARE(m->helpSectionFor(m), QStringLiteral("frmJobs"));
    w->ShowList(QStringLiteral("accts"));
    QCOMPARE(m->helpSectionFor(m), QStringLiteral("mnuDataAcctList"));
    TestApp::loadNewJob(QDate(2024, 2, 14));
    QCOMPARE(m->helpSectionFor(m), QStringLiteral("jobframe"));
    // A dialog's own section; a window whose help is its menu entry's.
    frmAddAcct client(m);
    QCOMPARE(m->helpSectionFor(&client), QStringLiteral("frmAddAcct"));
    frmDatabase database(m, false);
    QCOMPARE(m->helpSectionFor(&database), QStringLiteral("mnuFileDatabase"));
    // F1 in a modal dialog, where the menu's key does not reach, opens the help there.
    frmAddType type(m);
    // Made modal by hand because exec() would block the test; the modality has to be set before
    // show() to take effect.
    type.setWindowModality(Qt::ApplicationModal);
    type.show();
    QVERIFY(QTest::qWaitForWindowExposed(&type));
    // Polls until Qt counts the dialog as the active modal window.
    QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&type));
    QTest::keyClick(type.txtFields[0], Qt::Key_F1);
    QVERIFY(Help::Window());
    // The help window must belong to the dialog: an application-modal dialog blocks input to other
    // windows but not to its own children.
    QCOMPARE(Help::Window()->parentWidget(), static_cast<QWidget*>(&type));
    Help::Window()->close();
    type.close();
}

// Supplies main() with a QApplication. The .moc include is needed because the class with Q_OBJECT
// is defined in a .cpp file.
QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
