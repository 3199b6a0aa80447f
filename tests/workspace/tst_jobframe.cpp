// The job frame of the workspace: loading a job, the job timer, the figures, saving and deleting.
#include "support/JobCycle.h"

#include "app/mdiMain.h"
#include "jobrecords/frmEditJob.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "storage/Journal.h"
#include "storage/modMain.h"
#include "support/TestApp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using platform::MessageBox;
using platform::Modal;

namespace {

using JobCycle::kToday;

// The row ids of one client, its type and its job, as makeJob stored them. Tests pass id to load()
// and hold the other two against what a save writes back.
struct TestJob {
    long client = 0;
    long type = 0;
    long id = 0;
};

// A client with one type and one job of today.
TestJob makeJob(const QString& unit, const QString& rate, long charLine, long chars = 0, long lines = 0,
                const QString& ref = QStringLiteral("R-100")) {
    // The rows are added in the order they depend on each other: the type needs the client's id,
    // and the job needs both. A test that wants a second job reuses j.client and j.type from here.
    TestJob j;
    j.client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    j.type = TestApp::addType(j.client, QStringLiteral("Radiology"), rate, unit, charLine);
    j.id = TestApp::addJob(kToday, j.client, j.type, ref, lines);
    // The character count goes in by an update of its own, as addJob is given only the lines. The
    // casts to qlonglong are needed because QVariant has no constructor for long, so a plain long
    // would be ambiguous.
    TestApp::exec(QStringLiteral("update jobs set jobchar=? where id=?"),
                  {qlonglong(chars), qlonglong(j.id)});
    return j;
}

// Loads a job with the workspace's own clock stopped: the tests tick it themselves.
frmJobs* load(long id, const QDate& day = kToday) {
    // The timer is stopped only after the job is loaded, so from here on the clock moves by
    // JobCycle::tick alone and a slow machine cannot add seconds to the expected figures. A test
    // that wants the real timer starts it again itself.
    frmJobs* jobs = JobCycle::loadJob(id, day);
    jobs->Timer1->stop();
    return jobs;
}

// Works on a loaded job: 95 seconds timed, 1000 characters typed, and the reference corrected in the
// edit dialog (which the workspace applies to the loaded job).
void workOn(frmJobs* jobs, const QString& reference) {
    // Start comes before the tick, since ticks on a clock that is not running are not counted. No
    // Stop follows: the clock is left running at 0:01:35, and callers rely on the state "Run" and
    // on later ticks adding to it.
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 95);
    jobs->txtChar->setText(QStringLiteral("1000"));
    // setText moves no focus, so the handler that takes the count is called directly. At 65
    // characters per line, 1000 / 65 = 15.38 gives 15 lines.
    jobs->txtChar_LostFocus();
    // The handler has to be queued before the click below, because the click opens the dialog and
    // returns only when it is closed. The handler is what fills the dialog and presses Apply while
    // it is open.
    Modal::pushHandler([reference](QDialog* d) {
        static_cast<frmEditJob*>(d)->txtRefId->setText(reference);
        // The Apply buttons are indexed like the labels of the frame: 10 is the reference in both.
        // The choice of client, type or unit differs, as labels 1 to 3 share frame and button 2.
        static_cast<frmEditJob*>(d)->cmdApply[10]->click();
    });
    jobs->lblJob_Click(10);
}

// Reads the stored row afresh, past whatever the window holds. Tests address the values by their
// place in the select: 0 date, 1 client, 2 type, 3 reference, 4 start, 5 characters, 6 lines, 7
// length, 8 submitted. A new column belongs at the end, or these indexes shift.
QVariantList jobRow(long id) {
    Recordset rs =
        TestApp::rows(QStringLiteral("select jobdate,jobacctid,jobtypeid,jobreference,jobstart,jobchar,"
                                     "joblines,joblength,jobuploaded from jobs where id=?"),
                      {qlonglong(id)});
    QVariantList out;
    for (int i = 0; i < rs.FieldCount(); ++i)
        out << rs.Fields(i);
    return out;
}

// True only when all five are disabled. It is not the opposite of menusFree: with some menus on
// and some off both return false, so a half-locked window fails whichever of the two a test asks
// for.
bool menusLocked() {
    mdiMain* m = TestApp::mainWindow();
    return !m->mnuFile->isEnabled() && !m->mnuData->isEnabled() && !m->mnuTemp->isEnabled() &&
           !m->mnuReports->isEnabled() && !m->mnuDataJobsAdd->isEnabled();
}

// True only when all five are enabled again, which is what a test expects after a job is saved,
// deleted or could not be opened.
bool menusFree() {
    mdiMain* m = TestApp::mainWindow();
    return m->mnuFile->isEnabled() && m->mnuData->isEnabled() && m->mnuTemp->isEnabled() &&
           m->mnuReports->isEnabled() && m->mnuDataJobsAdd->isEnabled();
}

using JobCycle::kRefusedReport;

// Chooses the type with this id in the edit-job dialog's list and applies it.
Modal::Handler chooseType(long typeId, bool apply = true) {
    // Returns the handler instead of running it, so the ids are captured by value and the test can
    // queue it before its click. The QVERIFY lines inside leave only the lambda when they fail,
    // not the test that queued it.
    return [typeId, apply](QDialog* d) {
        auto* dlg = static_cast<frmEditJob*>(d);
        // Frame 2 is the one that holds the type list; a click on the client, the type or the unit
        // leads to it.
        QVERIFY(dlg->frEdit[2]->isVisible());
        // Items are matched by the id kept under Qt::UserRole and not by their text, so two
        // clients may have types of the same name.
        for (int i = 0; i < dlg->List1->count(); ++i)
            if (dlg->List1->item(i)->data(Qt::UserRole).toLongLong() == typeId)
                dlg->List1->item(i)->setSelected(true);
        // Makes sure that the type was in the list at all. With apply set to false the type is
        // still selected and then Cancel is pressed, which shows that a selection alone changes
        // nothing.
        QVERIFY(!dlg->List1->selectedItems().isEmpty());
        (apply ? dlg->cmdApply[2] : dlg->cmdCancel)->click();
    };
}

} // namespace

// QtTest runs the private slots in the order declared here, and a slot whose name ends in _data
// supplies the rows of the slot it is named after. Every test builds its own rows in the database
// and loads them through the same jobs window, so what one test leaves in that window or in the
// message list would reach the next if the set-up and reset around it did not clear it.
class tst_jobframe : public QObject {
    Q_OBJECT
private slots:
    // initTestCase runs once before the first test. init and cleanup run around each data row, not
    // just around each function, and cleanup also runs after a row that failed, so a job left
    // loaded by a failed check does not spoil the next row.
    void initTestCase() { JobCycle::startCase(); }
    void init() { JobCycle::startTest(); }
    void cleanup() { TestApp::resetState(); }

    void loadingFillsTheFrame_data();
    void loadingFillsTheFrame();
    void storedStartAndLengthAreShown_data();
    void storedStartAndLengthAreShown();
    void oneJobAtATime_data();
    void oneJobAtATime();
    void closeWithUnsavedChangesAsks_data();
    void closeWithUnsavedChangesAsks();
    void jobOfADeletedClientIsNotLoaded();
    void failedLoadIsNoLoadedJob_data();
    void failedLoadIsNoLoadedJob();
    void idsAbove16BitsLoad();
    void typedMarkupIsShownAsTyped();

    void timerTransitions_data();
    void timerTransitions();
    void clockCarries_data();
    void clockCarries();
    void firstStartRecordsTheStartTime();
    void ticksArriveWhileADialogIsOpen();

    void charactersToLines_data();
    void charactersToLines();
    void unusableCharacters_data();
    void unusableCharacters();
    void charactersBoxFocusColours();
    void rateKeepsItsDecimals();
    void figuresFollowTheLocale();

    void saveWritesTheWholeJob_data();
    void saveWritesTheWholeJob();
    void timingResumesFromTheStoredLength_data();
    void timingResumesFromTheStoredLength();
    // backendRows has to supply a column named "backend", which the test fetches before it does
    // anything else. The test body then runs once for each row supplied.
    void correctedFieldsAreSaved_data() { TestApp::backendRows(); }
    void correctedFieldsAreSaved();
    void savedJobLeavesThePeriodChosen_data() { TestApp::backendRows(); }
    void savedJobLeavesThePeriodChosen();
    void rejectedSaveKeepsEverything();
    void saveOfAJobChangedElsewhere_data() { TestApp::backendRows(); }
    void saveOfAJobChangedElsewhere();
    void keepBoth_data();
    void keepBoth();
    void changedOrDeletedElsewhere_data();
    void changedOrDeletedElsewhere();

    void clickingAFieldOpensItsFrame_data();
    void clickingAFieldOpensItsFrame();
    void changeOfTypeMovesTheJobToTheTypesClient();
    void changeOfTypeToAReport();
    void cancelledTypeChoiceKeepsTheType();
    void changeOfTypeRecomputesTheQuantity_data();
    void changeOfTypeRecomputesTheQuantity();
    void miscQuantityIsTyped();

    void deleteThisJob_data() { TestApp::backendRows(); }
    void deleteThisJob();
    void nothingOfADeletedJobCarriesOver();

    void closingTheApplicationWithAJobLoaded();
};

// The stored figures and what the frame has to show for them, one row for each unit. The total
// follows the unit: lines, one report, time or quantity, each times the rate.
void tst_jobframe::loadingFillsTheFrame_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("rate");
    // The values streamed into a long column need the L suffix, and the test must fetch them as
    // long. QtTest compares the exact type, so a plain 0 here would stop the run as an int.
    QTest::addColumn<long>("chars");
    QTest::addColumn<long>("lines");
    QTest::addColumn<bool>("byLine");
    QTest::addColumn<QString>("shownRate");
    QTest::addColumn<QString>("shownLines");
    QTest::addColumn<QString>("total");

    QTest::newRow("Line: count and lines shown") << "Line"
                                                 << "0.12" << 1000L << 15L << true << "$0.12"
                                                 << "15"
                                                 << "$1.80";
    // The stored lines are 0, yet the frame shows 1: a report counts as one whatever the row says,
    // so the total is 1 x 7.50.
    QTest::newRow("Report: one, total is the rate") << "Report"
                                                    << "7.5" << 0L << 0L << false << "$7.50"
                                                    << "1"
                                                    << "$7.50";
    // The 3 stored lines are shown but do not count. An hourly job is billed by its time, and
    // without a length that is nothing.
    QTest::newRow("Hourly: no length bills nothing") << "Hourly"
                                                     << "30" << 0L << 3L << false << "$30.00"
                                                     << "3"
                                                     << "$0.00";
    // Here the stored lines serve as the quantity: 2 x 5 = 10.00. The 12 characters have no part
    // in it.
    QTest::newRow("Misc: quantity times the rate") << "Misc"
                                                   << "5" << 12L << 2L << false << "$5.00"
                                                   << "2"
                                                   << "$10.00";
}

// byLine does two jobs: it gives the type its 65 characters per line, and it says whether the
// character box and the two count labels are in use. The apostrophe in the reference has to come
// through the database and onto the label unchanged.
void tst_jobframe::loadingFillsTheFrame() {
    QFETCH(QString, unit);
    QFETCH(QString, rate);
    QFETCH(long, chars);
    QFETCH(long, lines);
    QFETCH(bool, byLine);
    QFETCH(QString, shownRate);
    QFETCH(QString, shownLines);
    QFETCH(QString, total);

    const TestJob j = makeJob(unit, rate, byLine ? 65 : 0, chars, lines, QStringLiteral("O'Neil-7"));
    frmJobs* jobs = load(j.id);

    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
    QVERIFY(menusLocked());
    QVERIFY(jobs->jobFrameInView());
    QVERIFY(!jobs->dgList->isVisible());
    QCOMPARE(jobs->lblJobID->text(), QString::number(j.id));
    // The labels are checked by index: 0 date, 1 client, 2 type, 3 unit, 4 characters, 5 lines, 6
    // rate, 7 start, 8 length, 9 submitted, 10 reference. lblJob_Click takes the same numbers.
    QCOMPARE(jobs->lblJob[0]->text(), QStringLiteral("2/14/2024"));
    QCOMPARE(jobs->lblJob[1]->text(), QStringLiteral("Acme Clinic"));
    QCOMPARE(jobs->lblJob[2]->text(), QStringLiteral("Radiology"));
    QCOMPARE(jobs->lblJob[3]->text(), unit);
    QCOMPARE(jobs->lblJob[4]->text(), QString::number(chars));
    QCOMPARE(jobs->lblJob[5]->text(), shownLines);
    QCOMPARE(jobs->lblJob[6]->text(), shownRate);
    QCOMPARE(jobs->lblJobTotal->text(), total);
    // A start or length that is not stored is shown as a dash, not as an empty label or a zero
    // time.
    QCOMPARE(jobs->lblJob[7]->text(), QStringLiteral("\u2014"));
    QCOMPARE(jobs->lblJob[8]->text(), QStringLiteral("\u2014"));
    QCOMPARE(jobs->lblJob[9]->text(), QStringLiteral("Not submitted"));
    QCOMPARE(jobs->lblJob[10]->text(), QStringLiteral("O'Neil-7"));
    QCOMPARE(jobs->txtChar->isEnabled(), byLine);
    QCOMPARE(jobs->txtChar->text(), QString::number(chars));
    // Units other than Line hide the two labels, but the text checked above is set all the same.
    // isHidden is asked and not isVisible, since it tells of the label itself and does not depend
    // on whether its parents are on the screen.
    QCOMPARE(jobs->lblJob[4]->isHidden(), !byLine);
    QCOMPARE(jobs->lblJob[5]->isHidden(), !byLine);
}

// Two parts are minutes and seconds, three are hours, minutes and seconds, with or without leading
// zeros. So "12:5" is 12 minutes 5 seconds and is shown as 0:12:05.
void tst_jobframe::storedStartAndLengthAreShown_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("clock");
    // Every stored form of a length is shown as the clock shows it.
    QTest::newRow("m:s") << "12:5"
                         << "0:12:05"
                         << "0:12:05";
    QTest::newRow("h:m:s") << "1:2:3"
                           << "1:02:03"
                           << "1:02:03";
    QTest::newRow("mm:ss") << "45:02"
                           << "0:45:02"
                           << "0:45:02";
    QTest::newRow("hh:mm:ss") << "00:45:02"
                              << "0:45:02"
                              << "0:45:02";
    // The one row where label and clock differ: ".." stands for no length, which is a dash on the
    // label, while the clock has to start from somewhere and shows zero.
    QTest::newRow("no length: a dash, clock at zero") << ".."
                                                      << "\u2014"
                                                      << "0:00:00";
}

// Loads a job with a stored start and length, closes it, and loads one without either through the
// same window, so anything left over from the first would show up in the second.
void tst_jobframe::storedStartAndLengthAreShown() {
    QFETCH(QString, stored);
    QFETCH(QString, length);
    QFETCH(QString, clock);
    const TestJob a = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    TestApp::exec(QStringLiteral("update jobs set jobstart=?,joblength=? where id=?"),
                  {QDateTime(QDate(2004, 8, 7), QTime(14, 5)), stored, qlonglong(a.id)});
    const long b = TestApp::addJob(kToday, a.client, a.type, QStringLiteral("R-200"));

    // The start has one form from loading to saving; the clock stands at the stored length.
    frmJobs* jobs = load(a.id);
    // The start lies in 2004, far from the day of the test, so the text can only come from the
    // stored row and not from the current time.
    QCOMPARE(jobs->lblJob[7]->text(), QStringLiteral("8/7/2004 2:05:00 PM"));
    QCOMPARE(jobs->lblJob[8]->text(), length);
    QCOMPARE(JobCycle::clock(jobs), clock);
    // Nothing was changed in the job, so closing it asks no question and the frame is free for the
    // next job at once.
    jobs->cmdClose_Click();

    // A job without a start or a length shows a dash for them, also after another job was closed.
    load(b);
    // jobs is still the pointer from the first load. The test relies on one jobs window being used
    // again for the second job.
    QCOMPARE(jobs->lblJob[7]->text(), QStringLiteral("\u2014"));
    QCOMPARE(jobs->lblJob[8]->text(), QStringLiteral("\u2014"));
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:00:00"));
}

void tst_jobframe::oneJobAtATime_data() {
    QTest::addColumn<QString>("list");
    QTest::newRow("job list") << "job";
    QTest::newRow("client list") << "accts";
    QTest::newRow("type list") << "type";
}

// While a job is loaded the lists can still be shown, but a click on a row is refused, whether the
// row stands for a job, a client or a type.
void tst_jobframe::oneJobAtATime() {
    QFETCH(QString, list);
    const TestJob a = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    TestApp::addJob(kToday, a.client, a.type, QStringLiteral("R-200"));
    frmJobs* jobs = load(a.id);
    jobs->ShowList(list, kToday);
    // The last row of the list is made current, because GridClick acts on the current row. The job
    // list holds two jobs, so there is a job other than the loaded one.
    jobs->dgList->setCurrentIndex(jobs->gridModel()->index(jobs->gridModel()->rowCount() - 1, 0));

    jobs->GridClick();

    QCOMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("Only one job may run at a time.")});
    QCOMPARE(MessageBox::shown().first().buttons, MessageBox::Ok);
    QCOMPARE(MessageBox::shown().first().title, QStringLiteral("Quillwright"));
    // The refusal must come before anything opens: with a client or type list no edit dialog may
    // appear behind the message.
    QCOMPARE(Modal::shownCount(), 0);
    QCOMPARE(jobs->lblJobID->text(), QString::number(a.id));
    QCOMPARE(jobs->job().id, a.id);
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
}

// The names in the first column are steps which the test carries out on the loaded job; an empty
// name leaves the job alone. In "typed" the new count is still only in the box, and closing has to
// notice that too.
void tst_jobframe::closeWithUnsavedChangesAsks_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing changed") << QString() << false;
    QTest::newRow("clock started") << QStringLiteral("start") << true;
    QTest::newRow("clock reset") << QStringLiteral("reset") << true;
    QTest::newRow("count typed, not taken") << QStringLiteral("typed") << true;
    QTest::newRow("count taken") << QStringLiteral("taken") << true;
    QTest::newRow("reference edited") << QStringLiteral("reference") << true;
}

// Makes one change, then tries to close twice: first with the default answer, then with Yes.
// Whatever the change was, the stored row has to be the same at the end.
void tst_jobframe::closeWithUnsavedChangesAsks() {
    QFETCH(QString, change);
    QFETCH(bool, asks);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 650, 10);
    frmJobs* jobs = load(j.id);
    if (change == QLatin1String("start")) {
        jobs->cmdStart->click();
    } else if (change == QLatin1String("reset")) {
        jobs->cmdReset->click();
    } else if (change == QLatin1String("typed") || change == QLatin1String("taken")) {
        // The new count differs from the stored 650, so it is a change already while it stands in
        // the box. Only "taken" also runs the handler that moves it into the job.
        jobs->txtChar->setText(QStringLiteral("1300"));
        if (change == QLatin1String("taken"))
            jobs->txtChar_LostFocus();
    } else if (change == QLatin1String("reference")) {
        Modal::pushHandler([](QDialog* d) {
            auto* dlg = static_cast<frmEditJob*>(d);
            dlg->txtRefId->setText(QStringLiteral("R-101"));
            dlg->cmdApply[10]->click();
        });
        jobs->lblJob_Click(10);
        // Confirms that the edit really reached the loaded job; otherwise the question below could
        // be missing for the wrong reason.
        QCOMPARE(jobs->job().reference, QStringLiteral("R-101"));
    }
    // Drops whatever the change itself may have shown, so that the list below holds only the
    // question of closing.
    MessageBox::clear();
    // No, the default, keeps the job loaded as it is; Yes closes it without writing.
    jobs->cmdClose->click();
    if (asks) {
        QCOMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("Close this job without saving?")});
        const auto box = MessageBox::shown().first();
        QCOMPARE(box.buttons, MessageBox::YesNo);
        QCOMPARE(box.defaultButton, MessageBox::AnswerNo);
        QVERIFY(TestApp::mainWindow()->isJobLoaded());
        QVERIFY(jobs->jobFrameInView());
        // Without this the second close would find two questions in the list, and the comparison
        // with a single text would fail.
        MessageBox::clear();
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        jobs->cmdClose->click();
        QCOMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("Close this job without saving?")});
    } else {
        QVERIFY(MessageBox::shown().isEmpty());
    }
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    QVERIFY(!jobs->jobFrameInView());
    // Checked for every row of the data: still R-100 and 650 characters, so neither closing nor
    // the changes before it wrote to the database.
    const Recordset rs =
        TestApp::rows(QStringLiteral("select jobreference,jobchar from jobs where id=?"), {qlonglong(j.id)});
    QCOMPARE(rs.Fields(0).toString(), QStringLiteral("R-100"));
    QCOMPARE(rs.Fields(1).toLongLong(), 650);
}

// The same end is reached from two sides: the list leaves the job out, and openJob, which takes an
// id and needs no row in the list, reports that it cannot open it.
void tst_jobframe::jobOfADeletedClientIsNotLoaded() {
    // The job of a deleted client is not listed, so no row of it can be clicked; opened by its id it
    // finds no client.
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    // Only the client's row goes. The job and its type stay in their tables, so the empty list
    // below is due to the missing client and not to a missing job.
    TestApp::exec(QStringLiteral("delete from jobacct where id=?"), {qlonglong(j.client)});
    frmJobs* jobs = TestApp::jobsWindow();
    jobs->Timer1->stop();
    jobs->ShowList(QStringLiteral("job"), kToday);
    QCOMPARE(jobs->gridModel()->rowCount(), 0);
    jobs->openJob(j.id);
    QCOMPARE(
        TestApp::shownTexts(),
        QStringList{QStringLiteral("The job could not be opened: it is no longer in the database, or its "
                                   "client or type is gone.\r\nNothing was changed; open it again when "
                                   "the database answers.")});
    // Not an empty frame to save: the job is not loaded at all.
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    // After the refusal the window is as it was before: no frame, the menus free and the list in
    // view. Menus locked for a job that did not load would leave no job to close and so no way to
    // free them.
    QVERIFY(!jobs->jobFrameInView());
    QVERIFY(menusFree());
    QVERIFY(jobs->dgList->isVisible());
}

// A read that fails (another program holds the file, the server does not answer) is no loaded job:
// the frame stays closed with a plain message, the crash journal is kept, and the job opens once the
// database answers again.
void tst_jobframe::failedLoadIsNoLoadedJob_data() {
    QTest::addColumn<QString>("backend");
    QTest::newRow("local: a lock held by another program") << "local";
    QTest::newRow("server: the server does not answer") << "server";
}

// Makes the read fail in the way of each backend, checks that nothing was loaded or lost, then
// lifts the obstacle and opens the same job again.
void tst_jobframe::failedLoadIsNoLoadedJob() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    // The journal entry has the id of the job but a reference the row does not have. That tells
    // the entry left here from one written anew for the job when it is opened.
    Job left;
    left.id = j.id;
    left.reference = QStringLiteral("left by a crash");
    DbError err;
    QVERIFY(Journal::write(left, &err));
    frmJobs* jobs = TestApp::jobsWindow();
    jobs->Timer1->stop();
    jobs->ShowList(QStringLiteral("job"), kToday);
    MessageBox::clear();
    {
        // holder lives only inside this block. When the block ends the connection goes, and its
        // lock with it, which is why the second openJob further down can succeed.
        Connection holder;
        const QString working = modMain::sDBConn;
        if (backend == QLatin1String("local")) {
            // The exclusive transaction is begun on a second connection and left open, so the read
            // made by the window meets a file held by somebody else.
            QVERIFY(holder.Open(modMain::sDBConn, &err) &&
                    holder.Execute(QStringLiteral("begin exclusive"), {}, &err));
        } else {
            PgBackend::ServerAddress away = TestApp::serverAddress(TestApp::kOwner);
            away.port = 1; // nothing listens there
            modMain::sDBConn = Connection::makeServerConnectionString(away);
        }
        jobs->openJob(j.id);
        // Put back before any check is made: a failed QVERIFY returns from the test at once, and
        // the wrong connection string would then stay for the tests that follow.
        modMain::sDBConn = working;
    }
    QCOMPARE(TestApp::shownTexts().size(), 1);
    // Only the beginning of the message is compared, as the rest tells the reason, which differs
    // between a locked file and a server that does not answer.
    QVERIFY2(TestApp::shownTexts().first().startsWith(QLatin1String("The job could not be opened: ")),
             qPrintable(TestApp::shownTexts().first()));
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    QVERIFY(!jobs->jobFrameInView());
    QVERIFY(menusFree());
    Journal::Entry entry;
    bool found = false;
    // The entry has to be there with its old reference. Had openJob replaced or removed it before
    // the read was known to succeed, the work left by the crash would be gone.
    QVERIFY(Journal::read(&entry, &found, &err) && found);
    QCOMPARE(entry.job.reference, QStringLiteral("left by a crash"));

    MessageBox::clear();
    jobs->openJob(j.id);
    QCOMPARE(TestApp::shownTexts(), QStringList());
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
    QCOMPARE(jobs->job().id, qlonglong(j.id));
}

// 40000 is more than a signed 16-bit number can hold (32767). The type's id has to survive the way
// from the row into the job and, on saving, back into the row.
void tst_jobframe::idsAbove16BitsLoad() {
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    // The type is inserted by plain SQL because the test needs to choose its id; addType returns
    // an id it was given.
    QVERIFY(TestApp::exec(
        QStringLiteral("insert into accttype (id,acctid,accttype,acctrate,acctunit,acctcharline) "
                       "values (40000,?,'Radiology',0.12,'Line',65)"),
        {qlonglong(client)}));
    const long id = TestApp::addJob(kToday, client, 40000, QStringLiteral("R-1"));
    frmJobs* jobs = load(id);
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(jobs->job().typeId, 40000);
    QCOMPARE(jobs->lblJob[2]->text(), QStringLiteral("Radiology"));
    jobs->cmdSave->click();
    QCOMPARE(jobRow(id).at(2).toLongLong(), 40000);
}

// Client, type and reference are typed by users and may look like markup. They have to be shown
// letter for letter, tags included.
void tst_jobframe::typedMarkupIsShownAsTyped() {
    const QString client = QStringLiteral("<b>bold</b> & Co");
    const QString type = QStringLiteral("<i>Radiology</i>");
    const QString ref = QStringLiteral("<font color=red>R-1</font>");
    const long c = TestApp::addClient(client);
    const long t = TestApp::addType(c, type, QStringLiteral("0.1"), QStringLiteral("Line"), 65);
    frmJobs* jobs = load(TestApp::addJob(kToday, c, t, ref));

    // This takes in the other labels of the window as well as those of the job. A QLabel starts
    // out guessing whether its text is rich text, so a new label that is not set to plain text
    // fails here by name.
    const QList<QLabel*> labels = jobs->findChildren<QLabel*>();
    QVERIFY(!labels.isEmpty());
    for (const QLabel* l : labels)
        QVERIFY2(l->textFormat() == Qt::PlainText, qPrintable(l->objectName()));
    for (const auto& [label, typed] :
         {std::pair{jobs->lblJob[1], client}, {jobs->lblJob[2], type}, {jobs->lblJob[10], ref}}) {
        QCOMPARE(label->text(), typed);
        // Read as markup the text would be far narrower than the tags it is typed with.
        QVERIFY(label->sizeHint().width() >= QFontMetrics(label->font()).horizontalAdvance(typed));
    }
}

void tst_jobframe::timerTransitions_data() {
    // Buttons and ticks in order: S Start/Pause, P Stop, R Reset, T a second and its tick.
    QTest::addColumn<QString>("presses");
    // The state is empty until the first Start or Reset, which is why Stop or a tick on an unused
    // clock leaves it empty. Afterwards it is Run, Pause, Stop or Reset.
    QTest::addColumn<QString>("state");
    // The button reads "Pause" only while the clock runs. In the other states it offers to start,
    // also after a pause.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("clock");

    QTest::newRow("unused: Start runs") << "S"
                                        << "Run"
                                        << "Pause"
                                        << "0:00:00";
    QTest::newRow("unused: Stop does nothing") << "P"
                                               << ""
                                               << "Start"
                                               << "0:00:00";
    QTest::newRow("unused: Reset") << "R"
                                   << "Reset"
                                   << "Start"
                                   << "0:00:00";
    QTest::newRow("unused: a tick does nothing") << "TT"
                                                 << ""
                                                 << "Start"
                                                 << "0:00:00";
    QTest::newRow("running: ticks count") << "STTT"
                                          << "Run"
                                          << "Pause"
                                          << "0:00:03";
    QTest::newRow("running: Start pauses") << "STTTS"
                                           << "Pause"
                                           << "Start"
                                           << "0:00:03";
    QTest::newRow("running: Stop stops") << "STTP"
                                         << "Stop"
                                         << "Start"
                                         << "0:00:02";
    QTest::newRow("running: Reset zeroes and stands") << "STTRT"
                                                      << "Reset"
                                                      << "Start"
                                                      << "0:00:00";
    QTest::newRow("paused: ticks do nothing") << "STSTT"
                                              << "Pause"
                                              << "Start"
                                              << "0:00:01";
    // The seconds before the pause are kept: three ticks, pause, start, one more tick make 4.
    QTest::newRow("paused: Start continues") << "STTTSST"
                                             << "Run"
                                             << "Pause"
                                             << "0:00:04";
    // Stop acts on a running clock only, so a paused clock stays "Pause" and does not turn into
    // "Stop".
    QTest::newRow("paused: Stop does nothing") << "STSP"
                                               << "Pause"
                                               << "Start"
                                               << "0:00:01";
    QTest::newRow("stopped: ticks do nothing") << "STPTT"
                                               << "Stop"
                                               << "Start"
                                               << "0:00:01";
    QTest::newRow("stopped: Start continues") << "STPST"
                                              << "Run"
                                              << "Pause"
                                              << "0:00:02";
    QTest::newRow("stopped: Stop does nothing") << "STPP"
                                                << "Stop"
                                                << "Start"
                                                << "0:00:01";
    // Reset drops the two seconds counted before it, so the one tick after the new Start gives 1
    // and not 3.
    QTest::newRow("reset: Start runs from zero") << "STTRST"
                                                 << "Run"
                                                 << "Pause"
                                                 << "0:00:01";
    QTest::newRow("reset: Reset again") << "STRR"
                                        << "Reset"
                                        << "Start"
                                        << "0:00:00";
}

// Plays the letters one after the other on a fresh job and looks at the state, the caption and the
// clock only after the last one. The job has no stored length, so Reset has nothing to ask about.
void tst_jobframe::timerTransitions() {
    QFETCH(QString, presses);
    QFETCH(QString, state);
    QFETCH(QString, caption);
    QFETCH(QString, clock);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    frmJobs* jobs = load(j.id);
    for (const QChar c : presses) {
        switch (c.toLatin1()) {
        case 'S':
            jobs->cmdStart->click();
            break;
        case 'P':
            jobs->cmdStop->click();
            break;
        case 'R':
            jobs->cmdReset->click();
            break;
        case 'T':
            JobCycle::tick(jobs, 1);
            break;
        }
    }
    QCOMPARE(jobs->timerState(), state);
    // The caption as read, without the mark of its access key.
    QCOMPARE(QString(jobs->cmdStart->text()).remove(QLatin1Char('&')), caption);
    QCOMPARE(JobCycle::clock(jobs), clock);
}

// The hour is shown without a leading zero, minutes and seconds with one: 307 is 5 x 60 + 7, and
// 3725 is 3600 + 2 x 60 + 5.
void tst_jobframe::clockCarries_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("clock");
    QTest::newRow("59 seconds") << 59 << "0:00:59";
    QTest::newRow("60 seconds carry to a minute") << 60 << "0:01:00";
    QTest::newRow("5 minutes 7 seconds, minutes and seconds in two digits") << 307 << "0:05:07";
    QTest::newRow("59:59") << 3599 << "0:59:59";
    QTest::newRow("one more carries to an hour") << 3600 << "1:00:00";
    QTest::newRow("past the hour") << 3725 << "1:02:05";
}

void tst_jobframe::clockCarries() {
    QFETCH(int, ticks);
    QFETCH(QString, clock);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    frmJobs* jobs = load(j.id);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, ticks);
    QCOMPARE(JobCycle::clock(jobs), clock);
    // The job's own number of seconds has to agree with the text of the clock, because saving and
    // billing work from the time and not from the labels.
    QCOMPARE(jobs->job().totalSeconds(), ticks);
}

// The start time belongs to the first Start on a job without one. Pausing, resetting and starting
// again later must not move it.
void tst_jobframe::firstStartRecordsTheStartTime() {
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    frmJobs* jobs = load(j.id);
    TestApp::setToday(kToday, QTime(14, 30, 15));
    jobs->cmdStart->click();
    QCOMPARE(jobs->lblJob[7]->text(), QStringLiteral("2/14/2024 2:30:15 PM"));

    // From here the test's clock says 15:00, so a start recorded anew would be seen at once. The
    // clicks pause, run on, reset and run again.
    TestApp::setToday(kToday, QTime(15, 0));
    jobs->cmdStart->click();
    jobs->cmdStart->click();
    jobs->cmdReset->click();
    jobs->cmdStart->click();
    QCOMPARE(jobs->lblJob[7]->text(), QStringLiteral("2/14/2024 2:30:15 PM"));
}

void tst_jobframe::ticksArriveWhileADialogIsOpen() {
    // The real timer and a real modal dialog: while the dialog is open, time passes on the clock and
    // the ticks keep redrawing it.
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    frmJobs* jobs = load(j.id);
    // The real timer has to fire once a second, or the display would jump or lag while the test's
    // own ticks still passed.
    QCOMPARE(jobs->Timer1->interval(), 1000);
    jobs->Timer1->start();
    jobs->cmdStart->click();
    // Outside test mode no handler is called: the dialog runs its own event loop, and the click
    // further down does not return until something closes it. The polling timer set up here is
    // what does that.
    Modal::setTestMode(false);

    QString shownInside;
    int polls = 0;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        // The first polls may come before the dialog is open. There is nothing to close then, so
        // they wait for the next one.
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // The application's clock is moved on by hand at each poll, so the time shown grows while
        // the dialog is open. What is left to prove is that the real timer redraws the labels
        // during that time.
        platform::Clock::advance(100);
        // Seconds are shown in two digits, so comparing the texts gives the order of the numbers.
        // After 500 polls at 20 ms, about 10 seconds, the dialog is closed anyway: the test then
        // fails with the text it saw and does not hang.
        if (jobs->lblSec->text() >= QLatin1String("02") || ++polls > 500) {
            shownInside = JobCycle::clock(jobs);
            dlg->reject();
        }
    });
    poll.start();
    // Runs until the poll rejects the dialog. The lambda refers to local variables, and they
    // outlive it because the poll is stopped right after.
    jobs->lblJob_Click(10);
    poll.stop();
    // Test mode comes back before the check below, since a failed check returns at once and the
    // next test would then wait at a real dialog.
    Modal::setTestMode(true);

    QVERIFY2(shownInside >= QLatin1String("0:00:02"), qPrintable(shownInside));
}

// Lines are characters divided by characters per line, rounded to the nearest whole number, and an
// exact half goes to the even neighbour. The total is the rounded lines times the rate, not the
// raw quotient.
void tst_jobframe::charactersToLines_data() {
    QTest::addColumn<long>("charLine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("total");

    // Rate 0.12 throughout.
    QTest::newRow("130 / 52 = 2.5 goes down to the even 2") << 52L << "130"
                                                            << "2"
                                                            << "$0.24";
    QTest::newRow("182 / 52 = 3.5 goes up to the even 4") << 52L << "182"
                                                          << "4"
                                                          << "$0.48";
    QTest::newRow("1000 / 65 = 15.38") << 65L << "1000"
                                       << "15"
                                       << "$1.80";
    QTest::newRow("100 / 65 = 1.54") << 65L << "100"
                                     << "2"
                                     << "$0.24";
    // The even neighbour of a half below one is 0, so a very short job comes to no lines and no
    // amount.
    QTest::newRow("26 / 52 = 0.5 goes to 0") << 52L << "26"
                                             << "0"
                                             << "$0.00";
    QTest::newRow("no characters") << 65L << "0"
                                   << "0"
                                   << "$0.00";
    QTest::newRow("blanks around the count") << 65L << " 1000 "
                                             << "15"
                                             << "$1.80";
    // 2000000000 / 65 = 30769230.77, rounded to 30769231, and times 0.12 that is 3692307.72. The
    // count is close to the largest that is accepted, so the sums must not overflow or lose cents
    // on the way.
    QTest::newRow("a large count") << 65L << "2000000000"
                                   << "30769231"
                                   << "$3,692,307.72";
}

// Sets the count, takes it as leaving the box would, and checks the labels as well as the value
// kept in the job.
void tst_jobframe::charactersToLines() {
    QFETCH(long, charLine);
    QFETCH(QString, typed);
    QFETCH(QString, lines);
    QFETCH(QString, total);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), charLine);
    frmJobs* jobs = load(j.id);
    jobs->txtChar->setText(typed);
    jobs->txtChar_LostFocus();

    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(jobs->lblJob[4]->text(), typed.trimmed());
    QCOMPARE(jobs->lblJob[5]->text(), lines);
    // lines is optional, as some jobs have none. The -1 makes a missing value fail, also in the
    // rows that expect 0 lines.
    QCOMPARE(jobs->job().lines.value_or(-1), lines.toLongLong());
    QCOMPARE(jobs->lblJobTotal->text(), total);
    QCOMPARE(jobs->lblJob[6]->text(), QStringLiteral("$0.12"));
}

// Texts that must not be taken as a count, and a good count that cannot be turned into lines. The
// message has to tell these two cases apart, since only the first is put right by typing something
// else.
void tst_jobframe::unusableCharacters_data() {
    QTest::addColumn<long>("charLine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString notACount =
        QStringLiteral("Please enter the character count as a whole number of 0 or more.");
    QTest::newRow("letters") << 65L << "abc" << notACount;
    // An empty box is refused and not read as 0, so a count wiped by accident does not set the
    // job's figures to nothing.
    QTest::newRow("empty") << 65L << "" << notACount;
    QTest::newRow("negative") << 65L << "-5" << notACount;
    QTest::newRow("fraction") << 65L << "1.5" << notACount;
    // A separator is fine where it groups thousands, but "1,00" may as well be a mistyped 100 or
    // 1000, so it is not guessed at.
    QTest::newRow("misplaced thousands separator") << 65L << "1,00" << notACount;
    // One more than 2147483647, the largest signed 32-bit number.
    QTest::newRow("too large") << 65L << "2147483648" << notACount;
    // The count itself is good, but dividing by 0 characters per line gives no lines, so the type
    // is named as the cause.
    QTest::newRow("type with 0 characters per line")
        << 0L << "1000"
        << QStringLiteral(
               "The lines cannot be counted: the account/job type of this job has no characters per "
               "line.\r\nChoose another type for the job, or close it and set the characters per line "
               "of its type first.");
}

// The job starts with 650 characters and 10 lines, so figures that were wiped or worked out from
// the refused text would differ from what is expected. The total that has to stay is 10 x 0.12 =
// 1.20.
void tst_jobframe::unusableCharacters() {
    QFETCH(long, charLine);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), charLine, 650, 10);
    frmJobs* jobs = load(j.id);
    const QVariantList before = jobRow(j.id);
    jobs->txtChar->setText(typed);
    jobs->txtChar_LostFocus();

    QCOMPARE(TestApp::shownTexts(), QStringList{message});
    QCOMPARE(jobs->lblJob[4]->text(), QStringLiteral("650"));
    QCOMPARE(jobs->lblJob[5]->text(), QStringLiteral("10"));
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$1.20"));

    // Save refuses the count too: nothing is written and the job stays loaded.
    MessageBox::clear();
    // The refused text is still in the box, so Save takes it up again, meets the same fault and
    // shows the same message before it writes anything.
    jobs->cmdSave->click();
    QCOMPARE(TestApp::shownTexts(), QStringList{message});
    QCOMPARE(jobRow(j.id), before);
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
    QVERIFY(jobs->jobFrameInView());
}

// Here the box gains and loses the focus for real, where other tests call its handler directly.
// This shows that the handler is connected to the widget.
void tst_jobframe::charactersBoxFocusColours() {
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 650, 10);
    frmJobs* jobs = load(j.id);
    QVERIFY(JobCycle::focus(jobs->txtChar));
    QCOMPARE(JobCycle::background(jobs->txtChar), JobCycle::kYellow);
    // Gaining the focus selects the old count, so the keys typed next replace it. Without the
    // selection "1000" would be added to the 650.
    QCOMPARE(jobs->txtChar->selectedText(), QStringLiteral("650"));

    QTest::keyClicks(jobs->txtChar, QStringLiteral("1000"));
    QTest::keyClick(jobs->txtChar, Qt::Key_Tab);
    // The focus moves when the event is handled, which need not have happened when keyClick
    // returns, so the check is repeated until it holds or the time is up.
    QTRY_VERIFY(!jobs->txtChar->hasFocus());
    QCOMPARE(JobCycle::background(jobs->txtChar), QColor(Qt::white));
    QCOMPARE(jobs->lblJob[4]->text(), QStringLiteral("1000"));
    QCOMPARE(jobs->lblJob[5]->text(), QStringLiteral("15"));
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$1.80"));
}

void tst_jobframe::rateKeepsItsDecimals() {
    // 8.5 cents a line: every total is figured on the stored rate, not on a rounded display of it.
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.085"), 65);
    // The label shows the rate with its third decimal. Figured on a rate rounded to $0.09, the 15
    // lines below would come to $1.35 and not to $1.28.
    frmJobs* jobs = load(j.id);
    QCOMPARE(jobs->lblJob[6]->text(), QStringLiteral("$0.085"));
    jobs->txtChar->setText(QStringLiteral("1000"));
    jobs->txtChar_LostFocus();
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$1.28")); // 15 x 0.085 = 1.275
    jobs->txtChar->setText(QStringLiteral("2000"));
    jobs->txtChar_LostFocus();
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$2.64")); // 31 x 0.085 = 2.635
    QCOMPARE(jobs->lblJob[6]->text(), QStringLiteral("$0.085"));
}

// Rate and total are written in the form of the default locale. 130 characters at 65 per line are
// 2 lines, so the total is 2 x 1234.5 = 2469.
void tst_jobframe::figuresFollowTheLocale() {
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("1234.5"), 65);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    frmJobs* jobs = load(j.id);
    jobs->txtChar->setText(QStringLiteral("130"));
    jobs->txtChar_LostFocus();
    // Both texts are read while the German locale is still set, and the comparison waits until the
    // default is changed back. A failed comparison returns at once and would otherwise leave
    // German formats to the tests that follow.
    const QString rate = jobs->lblJob[6]->text();
    const QString total = jobs->lblJobTotal->text();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(rate, QLocale(QLocale::German, QLocale::Germany).toCurrencyString(1234.5));
    QCOMPARE(total, QLocale(QLocale::German, QLocale::Germany).toCurrencyString(2469.0));
}

// storedChars and storedLines are in the row before the job is loaded, typed goes into the
// character box (nothing is typed when it is empty), and chars and lines are what the row has to
// hold afterwards.
void tst_jobframe::saveWritesTheWholeJob_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<long>("charLine");
    QTest::addColumn<long>("storedChars");
    QTest::addColumn<long>("storedLines");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<long>("chars");
    QTest::addColumn<long>("lines");
    QTest::addColumn<QString>("frameTotal");
    QTest::addColumn<QString>("listAmount");

    for (const QString& b : TestApp::backends()) {
        QTest::addRow("%s: Line", qPrintable(b))
            << b << "Line"
            << "0.12" << 65L << 0L << 0L << "1000" << 1000L << 15L << "$1.80"
            << "$1.80";
        // The row starts with 0 lines and is saved with 1, the one report that is billed. The time
        // clocked in the test does not change the amount.
        QTest::addRow("%s: Report", qPrintable(b)) << b << "Report"
                                                   << "7.5" << 0L << 0L << 0L << "" << 0L << 1L << "$7.50"
                                                   << "$7.50";
        // 12:05 timed at $30.00 an hour bills 13 minutes; an Hourly job keeps no lines.
        QTest::addRow("%s: Hourly bills its time", qPrintable(b))
            << b << "Hourly"
            << "30" << 0L << 0L << 3L << "" << 0L << 0L << "$6.50"
            << "$6.50";
        // Nothing is typed, so the stored quantity is saved as it was: 2 x 5 = 10.00, whatever the
        // clock says.
        QTest::addRow("%s: Misc bills its quantity", qPrintable(b))
            << b << "Misc"
            << "5" << 0L << 12L << 2L << "" << 12L << 2L << "$10.00"
            << "$10.00";
    }
}

// Takes a job through a whole round: load, time it for 12:05, type the count if there is one,
// save, then compare the row, the list and the emptied frame. The letters outside Latin-1 and the
// apostrophe in the reference have to come back unchanged.
void tst_jobframe::saveWritesTheWholeJob() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    QFETCH(QString, unit);
    QFETCH(QString, rate);
    QFETCH(long, charLine);
    QFETCH(long, storedChars);
    QFETCH(long, storedLines);
    QFETCH(QString, typed);
    QFETCH(long, chars);
    QFETCH(long, lines);
    QFETCH(QString, frameTotal);
    QFETCH(QString, listAmount);

    const TestJob j =
        makeJob(unit, rate, charLine, storedChars, storedLines, QStringLiteral("Ünal's 東京 #7"));
    // The backend was chosen above, before makeJob, so the rows that are loaded here lie in the
    // database under test.
    frmJobs* jobs = load(j.id);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 12 * 60 + 5);
    jobs->cmdStop->click();
    if (!typed.isEmpty()) {
        jobs->txtChar->setText(typed);
        jobs->txtChar_LostFocus();
    }
    // The total is read before saving, since the save empties the frame. listAmount is checked
    // later against the list, so the two ways of reaching the amount have to agree.
    QCOMPARE(jobs->lblJobTotal->text(), frameTotal);

    jobs->cmdSave->click();

    QVERIFY(MessageBox::shown().isEmpty());
    const QVariantList row = jobRow(j.id);
    QCOMPARE(row.at(0).toDate(), kToday);
    QCOMPARE(row.at(1).toLongLong(), j.client);
    QCOMPARE(row.at(2).toLongLong(), j.type);
    QCOMPARE(row.at(3).toString(), QStringLiteral("Ünal's 東京 #7"));
    // The start is the time at which the clock was started, 10:00 in the test's time, and not the
    // time of the save twelve minutes later.
    QCOMPARE(row.at(4).toDateTime(), QDateTime(kToday, QTime(10, 0)));
    QCOMPARE(row.at(5).toLongLong(), chars);
    // A null reads as 0 here. That is how the row for Hourly passes, whose 3 stored lines are
    // dropped because time is what it bills.
    QCOMPARE(row.at(6).toLongLong(), lines);
    // The length is stored without leading zeros and without an hour of 0, so 725 seconds become
    // "12:5", while the frame shows 0:12:05.
    QCOMPARE(row.at(7).toString(), QStringLiteral("12:5"));
    // A single dot is the stored form of a job not yet submitted; the frame shows it as "Not
    // submitted".
    QCOMPARE(row.at(8).toString(), QStringLiteral("."));

    // Back in the day's list, with every menu free and the clock reset.
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    QVERIFY(menusFree());
    QVERIFY(!jobs->jobFrameInView());
    QVERIFY(jobs->dgList->isVisible());
    QCOMPARE(jobs->sDGList, QStringLiteral("JOB"));
    QCOMPARE(jobs->gridModel()->rowCount(), 1);
    QCOMPARE(jobs->txtCount->text(), QStringLiteral("1"));
    QCOMPARE(jobs->txtTotal->text(), listAmount);
    QCOMPARE(jobs->timerState(), QStringLiteral("Reset"));
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:00:00"));
    QCOMPARE(jobs->cmdStart->text(), QStringLiteral("St&art"));
    QCOMPARE(jobs->job().totalSeconds(), 0);
    // The next job records a start of its own only if none is left here, so the start has to go
    // together with the seconds and the labels.
    QVERIFY(!jobs->job().start.isValid());
    for (QLabel* l : jobs->lblJob)
        QCOMPARE(l->text(), QString());
    QCOMPARE(jobs->lblJobTotal->text(), QString());
}

// before tells what is done with another job first, onThisJob lists steps separated by commas, and
// length is what the row holds after the save. The job starts with 7:30, which is 450 seconds.
void tst_jobframe::timingResumesFromTheStoredLength_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("onThisJob");
    QTest::addColumn<QString>("length");

    for (const QString& b : TestApp::backends()) {
        auto row = [&b](const char* name, const char* before, const char* onThisJob, const char* length) {
            QTest::addRow("%s: %s", qPrintable(b), name)
                << b << QString::fromLatin1(before) << QString::fromLatin1(onThisJob)
                << QString::fromLatin1(length);
        };
        row("not timed keeps the stored length", "", "", "7:30");
        row("Reset, answered Yes, writes 0:0", "", "reset yes", "0:0");
        row("Reset, answered No, keeps the length", "", "reset no", "7:30");
        row("timed 1 min 5 s adds to it", "", "time 65", "8:35");
        // 450 + 3725 = 4175 seconds, which is 1 hour, 9 minutes and 35 seconds. It is stored as
        // "1:9:35", the hour appearing only once there is one.
        row("timed past the hour", "", "time 3725", "1:9:35");
        // After a confirmed Reset the 7:30 no longer counts, so 65 seconds are stored as "1:5" and
        // not as "8:35".
        row("Reset, then timed 1 min 5 s", "", "reset yes,time 65", "1:5");
        row("clock used on a closed job", "close", "", "7:30");
        row("clock used on a saved job", "save", "", "7:30");
        row("clock used on a deleted job", "delete", "", "7:30");
    }
}

// A job's clock starts at its stored length and new time is added to it. The first part of the
// test uses the clock on a different job, and none of those 10 seconds may appear in this one.
void tst_jobframe::timingResumesFromTheStoredLength() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    QFETCH(QString, before);
    QFETCH(QString, onThisJob);
    QFETCH(QString, length);
    const TestJob other = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    const long id = TestApp::addJob(kToday, other.client, other.type, QStringLiteral("R-200"));
    TestApp::exec(QStringLiteral("update jobs set joblength='7:30' where id=?"), {qlonglong(id)});

    if (!before.isEmpty()) {
        frmJobs* jobs = load(other.id);
        jobs->cmdStart->click();
        JobCycle::tick(jobs, 10);
        // Closing asks because the clock was used, and deleting asks in any case, so both need a
        // Yes in advance. Saving asks nothing here.
        if (before == QLatin1String("close")) {
            MessageBox::setNextAnswer(MessageBox::AnswerYes);
            jobs->cmdClose->click();
        } else if (before == QLatin1String("save")) {
            jobs->cmdSave->click();
        } else {
            MessageBox::setNextAnswer(MessageBox::AnswerYes);
            jobs->cmdDeleteJob->click();
        }
    }
    frmJobs* jobs = load(id);
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:07:30"));
    // Clears what the other job may have shown, so that the question of the Reset is counted as
    // exactly one. That count also means a row may contain no more than one reset.
    MessageBox::clear();
    // Empty parts are skipped, so a row without steps goes straight to the save and must leave the
    // length as it was.
    for (const QString& step : onThisJob.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("reset"))) {
            // A Reset would lose the stored length: it asks first.
            MessageBox::setNextAnswer(step.endsWith(QLatin1String("yes")) ? MessageBox::AnswerYes
                                                                          : MessageBox::AnswerNo);
            jobs->cmdReset->click();
            QCOMPARE(MessageBox::shown().size(), 1);
            QCOMPARE(MessageBox::shown().first().text,
                     QStringLiteral("This job has a stored length of 0:07:30.\r\nReset the clock to "
                                    "0:00:00? Saving the job then replaces the stored length."));
            QCOMPARE(MessageBox::shown().first().buttons, MessageBox::YesNo);
            QCOMPARE(MessageBox::shown().first().defaultButton, MessageBox::AnswerNo);
        } else {
            jobs->cmdStart->click();
            // The number follows the five characters of "time ", so "time 65" gives 65 seconds.
            JobCycle::tick(jobs, step.mid(5).toInt());
            jobs->cmdStop->click();
        }
    }
    jobs->cmdSave->click();
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select joblength from jobs where id=?"), {qlonglong(id)}).toString(),
        length);
}

void tst_jobframe::correctedFieldsAreSaved() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    frmJobs* jobs = load(j.id);
    // Queues a handler and then clicks the label, in that order, as the click returns only when
    // the dialog is closed. One index serves for label and Apply button, which holds for the
    // fields 7 to 10 used here.
    auto edit = [jobs](int index, std::function<void(frmEditJob*)> fill) {
        Modal::pushHandler([fill, index](QDialog* d) {
            auto* dlg = static_cast<frmEditJob*>(d);
            fill(dlg);
            dlg->cmdApply[index]->click();
        });
        jobs->lblJob_Click(index);
    };
    edit(8, [](frmEditJob* d) {
        d->txtHr->setText(QStringLiteral("1"));
        d->txtMin->setText(QStringLiteral("2"));
        d->txtSec->setText(QStringLiteral("3"));
    });
    edit(7, [](frmEditJob* d) {
        d->txtStartDate->setText(QStringLiteral("2/13/2024"));
        d->txtStartTime->setText(QStringLiteral("2:30 PM"));
    });
    edit(9, [](frmEditJob* d) {
        d->txtDateSub->setText(QStringLiteral("2/15/2024"));
        d->txtTimeSub->setText(QStringLiteral("9:00"));
    });
    edit(10, [](frmEditJob* d) { d->txtRefId->setText(QStringLiteral("D'Arcy-2")); });
    // The frame shows the corrected values before anything is saved, in its own form: 1, 2 and 3
    // become 1:02:03, and the start gains its seconds.
    QCOMPARE(jobs->lblJob[8]->text(), QStringLiteral("1:02:03"));
    QCOMPARE(jobs->lblJob[7]->text(), QStringLiteral("2/13/2024 2:30:00 PM"));

    jobs->cmdSave->click();
    QVERIFY(MessageBox::shown().isEmpty());
    const QVariantList row = jobRow(j.id);
    QCOMPARE(row.at(3).toString(), QStringLiteral("D'Arcy-2"));
    // The start is stored as a date and time, so 2:30 PM comes back as 14:30. The submission is
    // stored as text and comes back as it was typed, date and time joined by a blank.
    QCOMPARE(row.at(4).toDateTime(), QDateTime(QDate(2024, 2, 13), QTime(14, 30)));
    QCOMPARE(row.at(7).toString(), QStringLiteral("1:2:3"));
    QCOMPARE(row.at(8).toString(), QStringLiteral("2/15/2024 9:00"));
}

// Moves a job from February 14 to February 9. Saving must not make the list follow the job: it
// keeps its period, and the job appears only when a period that holds its new day is chosen.
void tst_jobframe::savedJobLeavesThePeriodChosen() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const TestJob j = makeJob(QStringLiteral("Report"), QStringLiteral("7.5"), 0);
    frmJobs* jobs = load(j.id);
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmEditJob*>(d);
        // The dialog writes the date with leading zeros, the label without. What is typed may be
        // in either form, as the next step shows.
        QCOMPARE(dlg->txtJobDate->text(), QStringLiteral("02/14/2024"));
        dlg->txtJobDate->setText(QStringLiteral("2/9/2024"));
        dlg->cmdApply[0]->click();
    });
    jobs->lblJob_Click(0);
    QCOMPARE(jobs->lblJob[0]->text(), QStringLiteral("2/9/2024"));
    jobs->cmdSave->click();

    QCOMPARE(
        TestApp::scalar(QStringLiteral("select jobdate from jobs where id=?"), {qlonglong(j.id)}).toDate(),
        QDate(2024, 2, 9));
    // The list shows the period chosen (the day it was loaded from), which the job has left ...
    QVERIFY(jobs->optRange[4]->isChecked());
    // No row and a total of $0.00 for the day the job was loaded from: the list was read again
    // after the save and does not keep the job with its old date.
    QCOMPARE(jobs->gridModel()->rowCount(), 0);
    QCOMPARE(jobs->txtTotal->text(), QStringLiteral("$0.00"));
    // ... and the period of its new day holds it.
    jobs->optRange[2]->setChecked(true);
    QCOMPARE(jobs->gridModel()->rowCount(), 1);
    // Under Qt::EditRole the first column gives the job's id, which tells that the row is this job
    // and not merely some job.
    QCOMPARE(jobs->gridModel()->data(jobs->gridModel()->index(0, 0), Qt::EditRole).toLongLong(), j.id);
    QCOMPARE(jobs->txtTotal->text(), QStringLiteral("$7.50"));
}

// A save that the database refuses must cost nothing: the row, the loaded job, the running clock
// and the typed corrections all stay, and the same Save works once the obstacle is gone.
void tst_jobframe::rejectedSaveKeepsEverything() {
    const TestJob j =
        makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 0, 0, QStringLiteral("R-1"));
    frmJobs* jobs = load(j.id);
    workOn(jobs, QStringLiteral("R-1 corrected"));
    const QVariantList before = jobRow(j.id);
    // From now on the database refuses updates of the jobs table, through a trigger which the test
    // drops again further down. It is set up after the work is done, so it meets the save alone.
    QVERIFY(JobCycle::refuse(QStringLiteral("update on jobs")));

    jobs->cmdSave->click();

    QCOMPARE(TestApp::shownTexts(), QStringList{kRefusedReport});
    QCOMPARE(jobRow(j.id), before);
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
    QVERIFY(menusLocked());
    QVERIFY(jobs->jobFrameInView());
    QVERIFY(!jobs->dgList->isVisible());
    // The attempt to save must not stop or reset the clock. It still runs at the 95 seconds timed
    // before.
    QCOMPARE(jobs->timerState(), QStringLiteral("Run"));
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:01:35"));
    QCOMPARE(jobs->lblJob[7]->text(), QStringLiteral("2/14/2024 10:00:00 AM"));
    QCOMPARE(jobs->lblJob[8]->text(), QStringLiteral("0:01:35"));
    QCOMPARE(jobs->lblJob[4]->text(), QStringLiteral("1000"));
    QCOMPARE(jobs->lblJob[5]->text(), QStringLiteral("15"));
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$1.80"));
    QCOMPARE(jobs->lblJob[10]->text(), QStringLiteral("R-1 corrected"));

    // The clock kept running; once the database takes the update, all of it is saved.
    JobCycle::tick(jobs, 5);
    QVERIFY(TestApp::exec(QStringLiteral("drop trigger refuse_it")));
    MessageBox::clear();
    jobs->cmdSave->click();
    QVERIFY(MessageBox::shown().isEmpty());
    const QVariantList row = jobRow(j.id);
    QCOMPARE(row.at(3).toString(), QStringLiteral("R-1 corrected"));
    QCOMPARE(row.at(5).toLongLong(), 1000);
    QCOMPARE(row.at(6).toLongLong(), 15);
    // 95 seconds before the refused save and 5 after it are 100, stored as "1:40". Both parts have
    // to be there.
    QCOMPARE(row.at(7).toString(), QStringLiteral("1:40"));
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
}

// -1 stands for a label that opens nothing. Client, type and unit all lead to frame 2, because
// choosing a type settles the three together. Characters, lines and rate have no dialog of their
// own.
void tst_jobframe::clickingAFieldOpensItsFrame_data() {
    QTest::addColumn<int>("label");
    QTest::addColumn<int>("frame");
    QTest::newRow("date") << 0 << 0;
    QTest::newRow("client") << 1 << 2;
    QTest::newRow("type") << 2 << 2;
    QTest::newRow("unit") << 3 << 2;
    QTest::newRow("characters: nothing") << 4 << -1;
    QTest::newRow("lines: nothing") << 5 << -1;
    QTest::newRow("rate: nothing") << 6 << -1;
    QTest::newRow("start") << 7 << 7;
    QTest::newRow("length") << 8 << 8;
    QTest::newRow("submitted") << 9 << 9;
    QTest::newRow("reference") << 10 << 10;
}

// The handler only looks at the dialog and notes which frame is in view; nothing is applied. The
// click goes through the mouse, so it also shows that the labels are connected.
void tst_jobframe::clickingAFieldOpensItsFrame() {
    QFETCH(int, label);
    QFETCH(int, frame);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 650, 10);
    frmJobs* jobs = load(j.id);
    int shownFrame = -1;
    int framesInView = 0;
    Modal::pushHandler([&](QDialog* d) {
        auto* dlg = static_cast<frmEditJob*>(d);
        for (int i = 0; i < 11; ++i) {
            // An index may have no frame, hence the test for null. A frame counts only if it lies
            // wholly inside the dialog, since one that is visible by its flag but placed outside
            // could not be used.
            if (dlg->frEdit[i] && dlg->frEdit[i]->isVisible() &&
                dlg->rect().contains(dlg->frEdit[i]->geometry())) {
                shownFrame = i;
                ++framesInView;
            }
        }
    });
    // A real click on the label.
    QTest::mouseClick(jobs->lblJob[label], Qt::LeftButton, {}, QPoint(2, 2));

    QCOMPARE(Modal::shownCount(), frame < 0 ? 0 : 1);
    QCOMPARE(shownFrame, frame);
    // Exactly one frame may be in view. A second one would mean that the frame of another field
    // was not put away.
    QCOMPARE(framesInView, frame < 0 ? 0 : 1);
    // When no dialog is meant to open, the queued handler must still be waiting, which proves that
    // none came up and used it.
    if (frame < 0)
        QCOMPARE(Modal::pendingHandlers(), 1);
    QVERIFY(MessageBox::shown().isEmpty());
}

// The list offers types of other clients too. A type belongs to one client, so choosing it has to
// change the job's client along with the name, unit, rate and characters per line.
void tst_jobframe::changeOfTypeMovesTheJobToTheTypesClient() {
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 1000, 15);
    const long other = TestApp::addClient(QStringLiteral("Bay Hospital"));
    const long otherType = TestApp::addType(other, QStringLiteral("Cardiology"), QStringLiteral("0.1"),
                                            QStringLiteral("Line"), 52);
    frmJobs* jobs = load(j.id);
    // Queued before the click, which opens the dialog and waits for it.
    Modal::pushHandler(chooseType(otherType));
    jobs->lblJob_Click(2);

    QCOMPARE(jobs->job().typeId, otherType);
    QCOMPARE(jobs->job().charLine, 52);
    QCOMPARE(jobs->lblJob[1]->text(), QStringLiteral("Bay Hospital"));
    QCOMPARE(jobs->lblJob[2]->text(), QStringLiteral("Cardiology"));
    QCOMPARE(jobs->lblJob[3]->text(), QStringLiteral("Line"));
    QCOMPARE(jobs->lblJob[6]->text(), QStringLiteral("$0.10"));
    QVERIFY(jobs->txtChar->isEnabled());
    QVERIFY(!jobs->lblJob[4]->isHidden());
    // The lines follow the new type's characters per line: 1000 / 52 = 19.2.
    QCOMPARE(jobs->lblJob[5]->text(), QStringLiteral("19"));
    // Figured on the rounded lines and the new rate: 19 x 0.10 = 1.90.
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$1.90"));

    jobs->cmdSave->click();
    const QVariantList row = jobRow(j.id);
    // The client has to be written together with the type. A job with the new type and the old
    // client would belong to two clients at once.
    QCOMPARE(row.at(1).toLongLong(), other);
    QCOMPARE(row.at(2).toLongLong(), otherType);
    QCOMPARE(row.at(6).toLongLong(), 19);
}

// From Line to Report the character box is switched off and the count labels are hidden, but the
// quantity behind them still changes from 15 to 1. The dialog is reached through the unit label
// here, which opens the same frame.
void tst_jobframe::changeOfTypeToAReport() {
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 1000, 15);
    const long report = TestApp::addType(j.client, QStringLiteral("Consult"), QStringLiteral("25"),
                                         QStringLiteral("Report"), 0);
    frmJobs* jobs = load(j.id);
    Modal::pushHandler(chooseType(report));
    jobs->lblJob_Click(3);

    QVERIFY(!jobs->txtChar->isEnabled());
    QVERIFY(jobs->lblJob[4]->isHidden());
    QVERIFY(jobs->lblJob[5]->isHidden());
    // The label is hidden but kept up to date, as the total and the save are expected to go by 1
    // and no longer by the 15 lines.
    QCOMPARE(jobs->lblJob[5]->text(), QStringLiteral("1"));
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$25.00"));
    jobs->cmdSave->click();
    QCOMPARE(jobRow(j.id).at(6).toLongLong(), 1);
    QCOMPARE(jobs->txtTotal->text(), QStringLiteral("$25.00"));
}

// The unit of the new type decides what is billed, so the quantity is worked out anew and not
// carried over from the old unit. An empty QVariant stands for a null in the row.
void tst_jobframe::changeOfTypeRecomputesTheQuantity_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<long>("charLine");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("billed");
    QTest::addColumn<QVariant>("lines");   // joblines as saved
    QTest::addColumn<QVariant>("minutes"); // jobminutes as saved
    // The job: 1,000 characters (15 lines at 65), timed 1:00:01.
    QTest::newRow("to Line: lines from the characters") << "Line"
                                                        << "0.1" << 52L << "$1.90"
                                                        << "" << QVariant(19) << QVariant();
    QTest::newRow("to Report: one") << "Report"
                                    << "25" << 0L << "$25.00"
                                    << "" << QVariant(1) << QVariant();
    // 1:00:01 is one second over an hour. Rounded up to the next step of 6 minutes it is 66
    // minutes, or 1.10 hours, and at $30.00 an hour that is $33.00. The minutes are saved and the
    // lines become null.
    QTest::newRow("to Hourly: the time, rounded up to 6 minutes") << "Hourly"
                                                                  << "30" << 0L << "$33.00"
                                                                  << "1.10 h" << QVariant() << QVariant(66);
    // The 15 lines of the old type are no quantity of the new one, so it starts at 0 and the total
    // at $0.00 until a number is typed.
    QTest::newRow("to Misc: a quantity typed anew") << "Misc"
                                                    << "5" << 0L << "$0.00"
                                                    << "" << QVariant(0) << QVariant();
}

// Follows one change of type from the dialog to the frame, the saved row and the list, and checks
// that the amount is the same in the frame and in the list.
void tst_jobframe::changeOfTypeRecomputesTheQuantity() {
    QFETCH(QString, unit);
    QFETCH(QString, rate);
    QFETCH(long, charLine);
    QFETCH(QString, total);
    QFETCH(QString, billed);
    QFETCH(QVariant, lines);
    QFETCH(QVariant, minutes);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 1000, 15);
    TestApp::exec(QStringLiteral("update jobs set joblength='1:0:1' where id=?"), {qlonglong(j.id)});
    const long other = TestApp::addType(j.client, QStringLiteral("Other"), rate, unit, charLine);
    // The step of 6 minutes is set for all four units, but only the expected figures of Hourly
    // depend on it. It is set before the job is loaded and the type chosen.
    TestApp::exec(QStringLiteral("update accttype set acctincrement=6 where id=?"), {qlonglong(other)});
    frmJobs* jobs = load(j.id);
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$1.80"));
    Modal::pushHandler(chooseType(other));
    jobs->lblJob_Click(2);

    QCOMPARE(jobs->lblJobTotal->text(), total);
    QCOMPARE(jobs->lblBilled->text(), billed);
    // Each unit has its own boxes: the billed time appears for Hourly alone, and for Misc the
    // quantity box takes the place of the character box.
    QCOMPARE(jobs->lblBilled->isHidden(), unit != QLatin1String("Hourly"));
    QCOMPARE(jobs->txtQty->isHidden(), unit != QLatin1String("Misc"));
    QCOMPARE(jobs->txtChar->isHidden(), unit == QLatin1String("Misc"));
    jobs->cmdSave->click();
    QVERIFY(MessageBox::shown().isEmpty());
    Recordset rs =
        TestApp::rows(QStringLiteral("select joblines,jobminutes from jobs where id=?"), {qlonglong(j.id)});
    // A null from the database is turned into an empty QVariant first. Read with toInt it would be
    // 0, and a missing quantity could not be told from the 0 that Misc stores.
    QCOMPARE(rs.Fields(0).isNull() ? QVariant() : QVariant(rs.Fields(0).toInt()), lines);
    QCOMPARE(rs.Fields(1).isNull() ? QVariant() : QVariant(rs.Fields(1).toInt()), minutes);
    // The list counts the job with the amount the frame showed.
    QCOMPARE(jobs->txtTotal->text(), total);
}

// For Misc the quantity box and its caption take the place of the character count. A text that is
// no whole number is refused like a bad count, and the total stays as it was.
void tst_jobframe::miscQuantityIsTyped() {
    const TestJob j = makeJob(QStringLiteral("Misc"), QStringLiteral("5"), 0);
    frmJobs* jobs = load(j.id);
    QVERIFY(jobs->txtQty->isVisible());
    QCOMPARE(jobs->lblChar->text(), QStringLiteral("Qty:"));

    jobs->txtQty->setText(QStringLiteral("abc"));
    jobs->txtQty_LostFocus();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Please enter the quantity as a whole number of 0 or more.")});
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$0.00"));

    MessageBox::clear();
    // The separator stands where it groups thousands, so the text is taken as 1200, and 1200 x 5
    // gives the $6,000.00 that the list shows.
    jobs->txtQty->setText(QStringLiteral("1,200"));
    jobs->cmdSave->click(); // taken on Save, as a box that never lost the focus
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select joblines from jobs where id=?"), {qlonglong(j.id)}).toInt(),
        1200);
    QCOMPARE(jobs->txtTotal->text(), QStringLiteral("$6,000.00"));
}

// The handler selects the other type and then cancels. Type, name and total have to be those of
// before, so the dialog may not pass its selection on before Apply.
void tst_jobframe::cancelledTypeChoiceKeepsTheType() {
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 1000, 15);
    const long other = TestApp::addType(j.client, QStringLiteral("Consult"), QStringLiteral("25"),
                                        QStringLiteral("Report"), 0);
    frmJobs* jobs = load(j.id);
    Modal::pushHandler(chooseType(other, false));
    jobs->lblJob_Click(1);
    QCOMPARE(jobs->job().typeId, j.type);
    QCOMPARE(jobs->lblJob[2]->text(), QStringLiteral("Radiology"));
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$1.80"));
}

// Another program saves the loaded job in between (another typist's machine, the owner's): its
// change is not overwritten, and nothing typed or timed here is lost. The local files have one
// writer at a time, so there the save goes through as always.
void tst_jobframe::saveOfAJobChangedElsewhere() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const TestJob j =
        makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 0, 0, QStringLiteral("R-1"));
    frmJobs* jobs = load(j.id);
    // Leaves the job with unsaved changes in three places: the reference, 1000 characters and a
    // clock running at 0:01:35.
    workOn(jobs, QStringLiteral("R-1 mine"));
    // Written past the window, as another program would do it. Reference and count are changed on
    // both sides, so simply writing either version would lose something.
    QVERIFY(TestApp::exec(QStringLiteral("update jobs set jobreference=?,joblength=?,jobchar=? where id=?"),
                          {QStringLiteral("R-1 theirs"), QStringLiteral("3:0"), 500, qlonglong(j.id)}));
    const QString by =
        QStringLiteral(" by ") + TestApp::scalar(QStringLiteral("select current_user")).toString();
    // The question lists the fields changed elsewhere, from the value at loading to the value
    // stored now: characters go from 0 to 500, and the 1000 typed here is not mentioned. arg()
    // fills in the same name at every %1.
    const QString question =
        QStringLiteral(
            "This job was changed elsewhere since you opened it:\r\nJob Reference ID: R-1 \u2192 R-1 "
            "theirs%1\r\nCharacters: 0 \u2192 500%1\r\nJob Length: .. \u2192 0:03:00%1\r\n\r\nKeep "
            "both saves what you changed here and keeps the other changes; Reload shows the job as "
            "it is stored now, without what you did here; Cancel keeps the job as it is here, "
            "unsaved.")
            .arg(by);

    // Cancel.
    MessageBox::setNextChoice(2);
    jobs->cmdSave->click();
    // With the local files no question comes: the version of this window is written and the job
    // closes, so the rest of the test is for the server.
    if (backend == QLatin1String("local")) {
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(jobRow(j.id).at(3).toString(), QStringLiteral("R-1 mine"));
        QVERIFY(!jobs->isJobLoaded());
        return;
    }
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::shown().first();
    QCOMPARE(box.text, question);
    QCOMPARE(box.choices, (QStringList{"Keep both", "Reload", "Cancel"}));
    // The choices are known by their place in the list: 0 Keep both, 1 Reload, 2 Cancel.
    // setNextChoice uses the same numbers.
    QCOMPARE(box.defaultChoice, 0);
    // Cancel: the other's row stays, and the job stays loaded as it was, the clock running on.
    const QVariantList theirs = jobRow(j.id);
    QCOMPARE(theirs.at(3).toString(), QStringLiteral("R-1 theirs"));
    QCOMPARE(theirs.at(5).toLongLong(), 500);
    QCOMPARE(theirs.at(7).toString(), QStringLiteral("3:0"));
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
    QVERIFY(menusLocked());
    QCOMPARE(jobs->lblJob[10]->text(), QStringLiteral("R-1 mine"));
    QCOMPARE(jobs->lblJob[4]->text(), QStringLiteral("1000"));
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$1.80"));
    QCOMPARE(jobs->timerState(), QStringLiteral("Run"));
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:01:35"));

    // A later save asks again: the row is still the other's.
    JobCycle::tick(jobs, 5);
    MessageBox::clear();
    MessageBox::setNextChoice(2);
    jobs->cmdSave->click();
    // The same text as before. A cancelled save must not take the other's row as known, or this
    // second save would overwrite it without asking.
    QCOMPARE(TestApp::shownTexts(), QStringList{question});
    QCOMPARE(jobRow(j.id), theirs);
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:01:40"));

    // Reload: the job as it is stored now, its clock stopped at the stored length.
    MessageBox::clear();
    MessageBox::setNextChoice(1);
    jobs->cmdSave->click();
    // After Reload the window holds the stored row, and the reference, the count and the time from
    // here are gone. It counts as unchanged, so closing it would ask nothing.
    QCOMPARE(TestApp::shownTexts(), QStringList{question});
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
    QCOMPARE(jobs->lblJob[10]->text(), QStringLiteral("R-1 theirs"));
    QCOMPARE(jobs->lblJob[4]->text(), QStringLiteral("500"));
    QCOMPARE(jobs->txtChar->text(), QStringLiteral("500"));
    QCOMPARE(jobs->lblJob[8]->text(), QStringLiteral("0:03:00"));
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:03:00"));
    QCOMPARE(jobs->cmdStart->text(), QStringLiteral("St&art"));
    QVERIFY(!jobs->job().clock.running());
    QVERIFY(!jobs->hasUnsavedChanges());
    // The clock was running before the reload. These ticks show that it was really stopped and not
    // only redrawn at 0:03:00.
    JobCycle::tick(jobs, 3);
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:03:00"));

    // Worked on from there, it saves.
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 60);
    jobs->cmdStop->click();
    MessageBox::clear();
    // No question this time, because the reload made the stored row the one that the save is
    // compared with.
    jobs->cmdSave->click();
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    const QVariantList row = jobRow(j.id);
    QCOMPARE(row.at(3).toString(), QStringLiteral("R-1 theirs"));
    QCOMPARE(row.at(5).toLongLong(), 500);
    // The 3:00 stored by the other and the 60 seconds timed here are added up and stored as "4:0".
    QCOMPARE(row.at(7).toString(), QStringLiteral("4:0"));
}

// Keep both, the default after a change elsewhere: what was changed here (the count, the clock, the
// reference) is saved over the row as it is now, and the other's changes to the rest are kept; a field
// both changed asks which value to keep.
void tst_jobframe::keepBoth_data() {
    QTest::addColumn<bool>("theirReference"); // the other changed the reference too
    QTest::addColumn<int>("kept");            // then: 0 mine, 1 theirs
    QTest::newRow("disjoint fields") << false << 0;
    QTest::newRow("both changed the reference, mine kept") << true << 0;
    QTest::newRow("both changed the reference, theirs kept") << true << 1;
}

void tst_jobframe::keepBoth() {
    QFETCH(bool, theirReference);
    QFETCH(int, kept);
    // Only the server backend asks about changes made elsewhere, so there are no rows for the
    // local files.
    TESTAPP_USE_BACKEND(QStringLiteral("server"));
    const TestJob j =
        makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65, 0, 0, QStringLiteral("R-1"));
    frmJobs* jobs = load(j.id);
    workOn(jobs, QStringLiteral("R-1 mine"));
    // The owner stamps the job submitted and sets it due (and maybe corrects the reference).
    const QDateTime due(kToday, QTime(17, 0));
    // When the other side leaves the reference alone, the update writes R-1 again, the value from
    // loading, and that must not count as a change.
    QVERIFY(TestApp::exec(QStringLiteral("update jobs set jobuploaded=?,jobdue=?,jobreference=? where id=?"),
                          {QStringLiteral("2/15/2024 3:45 PM"), due,
                           theirReference ? QStringLiteral("R-1 theirs") : QStringLiteral("R-1"),
                           qlonglong(j.id)}));
    const QString by =
        QStringLiteral(" by ") + TestApp::scalar(QStringLiteral("select current_user")).toString();

    // The answers are used in the order they are queued: first Keep both, then the one for the
    // reference. When only one side changed the reference, the second question does not come and
    // its answer is not used.
    MessageBox::setNextChoice(0);
    MessageBox::setNextChoice(kept);
    jobs->cmdSave->click();
    const QList<MessageBox::Shown> shown = MessageBox::shown();
    QCOMPARE(shown.size(), theirReference ? 2 : 1);
    // The stamp and the due date were not touched here, so they are listed but need no decision.
    // The dots are the stored forms of "not submitted" and "no due date".
    QVERIFY2(shown.first().text.contains(QStringLiteral("\r\nSubmitted: . \u2192 2/15/2024 3:45 PM") + by +
                                         QStringLiteral("\r\nDue: .. \u2192 2/14/2024 5:00:00 PM") + by),
             qPrintable(shown.first().text));
    // The reference changed here is not listed unless the other side changed it too; the question
    // is about the changes made elsewhere.
    QCOMPARE(shown.first().text.contains(QLatin1String("Job Reference ID:")), theirReference);
    if (theirReference) {
        QCOMPARE(shown.at(1).text, QStringLiteral("Job Reference ID was changed both here and elsewhere%1. "
                                                  "Which do you keep?\r\n\r\nYours: R-1 mine\r\nTheirs: R-1 "
                                                  "theirs")
                                       .arg(by));
        QCOMPARE(shown.at(1).choices, (QStringList{"Keep mine", "Keep theirs"}));
    }
    // Saved and closed, the clock and count of here with the other's stamp.
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    const QVariantList row = jobRow(j.id);
    // Only the reference depends on the second answer. The count, lines and length come from here
    // and the stamp and due date from the other side in all three rows.
    QCOMPARE(row.at(3).toString(), kept == 1 ? QStringLiteral("R-1 theirs") : QStringLiteral("R-1 mine"));
    QCOMPARE(row.at(5).toLongLong(), 1000);
    QCOMPARE(row.at(6).toLongLong(), 15);
    QCOMPARE(row.at(7).toString(), QStringLiteral("1:35"));
    QCOMPARE(row.at(8).toString(), QStringLiteral("2/15/2024 3:45 PM"));
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select jobdue from jobs where id=?"), {qlonglong(j.id)}).toDateTime(),
        due);
}

// Deleting a job changed elsewhere asks as saving it does; a job deleted elsewhere cannot be saved,
// and deleting it only closes it.
void tst_jobframe::changedOrDeletedElsewhere_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("elsewhere"); // "changed" or "deleted"
    QTest::addColumn<QString>("action");    // "save" or "delete"
    QTest::addColumn<int>("answer");        // to the question, when one comes
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("stored"); // the row's reference afterwards; empty: no row
    // The question about deleting comes first, and only a Yes to it leads to the question about
    // reloading. The rows list the texts in the order they appear.
    const QString sure = QStringLiteral("Are you sure you want to delete this job?");
    const QString question = QStringLiteral("This job was changed elsewhere since you opened it. Reload it?");
    const QString gone =
        QStringLiteral("This job was deleted elsewhere since you opened it, so it cannot be saved.");
    const int yes = MessageBox::AnswerYes, no = MessageBox::AnswerNo;
    QTest::newRow("local: saved after a delete")
        << "local"
        << "deleted"
        << "save" << no
        << QStringList{QStringLiteral(
               "The job was not saved: it is no longer in the database.\r\nIts figures "
               "stay here until you close it.")}
        << true << QString();
    // With the local files deleting goes straight through after the usual question, even though
    // the row was changed in between.
    QTest::newRow("local: deleted after a change")
        << "local"
        << "changed"
        << "delete" << no << QStringList{sure} << false << QString();
    QTest::newRow("server: deleted after a change, answered No")
        << "server"
        << "changed"
        << "delete" << no << QStringList{sure, question} << true << "theirs";
    // Yes reloads the job and does not delete it. The user sees the other's changes first and has
    // to ask for the delete once more.
    QTest::newRow("server: deleted after a change, answered Yes")
        << "server"
        << "changed"
        << "delete" << yes << QStringList{sure, question} << true << "theirs";
    QTest::newRow("server: saved after a delete") << "server"
                                                  << "deleted"
                                                  << "save" << no << QStringList{gone} << true << QString();
    // The row is gone already, so there is nothing to warn about. The job is closed as if the
    // delete had been made here.
    QTest::newRow("server: deleted after a delete")
        << "server"
        << "deleted"
        << "delete" << no << QStringList{sure} << false << QString();
}

// Changes or removes the row behind a loaded job with 30 seconds on its clock, then saves or
// deletes it. If the job is still loaded and its row still exists, deleting is tried a second time
// to see which version the window goes by.
void tst_jobframe::changedOrDeletedElsewhere() {
    QFETCH(QString, backend);
    QFETCH(QString, elsewhere);
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QFETCH(bool, loaded);
    QFETCH(QString, stored);
    TESTAPP_USE_BACKEND(backend);
    const TestJob j =
        makeJob(QStringLiteral("Report"), QStringLiteral("7.5"), 0, 0, 0, QStringLiteral("mine"));
    frmJobs* jobs = load(j.id);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 30);
    if (elsewhere == QLatin1String("changed"))
        QVERIFY(TestApp::exec(QStringLiteral("update jobs set jobreference=? where id=?"),
                              {QStringLiteral("theirs"), qlonglong(j.id)}));
    else
        QVERIFY(TestApp::exec(QStringLiteral("delete from jobs where id=?"), {qlonglong(j.id)}));

    if (action == QLatin1String("delete")) {
        // Two answers are queued: Yes to the delete itself, and the one from the row to the
        // question about reloading. The second is left unused when that question does not come.
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        MessageBox::setNextAnswer(MessageBox::Answer(answer));
        jobs->cmdDeleteJob->click();
    } else {
        jobs->cmdSave->click();
    }
    QCOMPARE(TestApp::shownTexts(), shown);
    QCOMPARE(TestApp::mainWindow()->isJobLoaded(), loaded);
    // With no row the result is an empty text, which is how the data marks a job that no longer
    // exists.
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobreference from jobs where id=?"), {qlonglong(j.id)})
                 .toString(),
             stored);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")).toInt(), stored.isEmpty() ? 0 : 1);
    if (!loaded)
        return;
    // Kept, or reloaded as the other left it.
    const bool reloaded = answer == MessageBox::AnswerYes;
    // reloaded is taken from the answer alone, so the rows in which no such question comes have to
    // carry No. Only the row with Yes shows the other's reference and a stopped clock.
    QCOMPARE(jobs->lblJob[10]->text(), reloaded ? QStringLiteral("theirs") : QStringLiteral("mine"));
    QCOMPARE(jobs->job().clock.running(), !reloaded);
    // Without a row there is nothing left to delete, so the second attempt makes sense only for
    // the two rows changed on the server.
    if (stored.isEmpty())
        return;
    // Deleting again: with No the row is still the other's, so it asks again; reloaded, it goes.
    MessageBox::clear();
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    jobs->cmdDeleteJob->click();
    // Two questions if the window still holds the old version, one if it was reloaded and agrees
    // with the row. Only in the second case does the job go.
    QCOMPARE(MessageBox::shown().size(), reloaded ? 1 : 2);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")).toInt(), reloaded ? 0 : 1);
    QCOMPARE(TestApp::mainWindow()->isJobLoaded(), !reloaded);
}

// Answers the question with No first and then with Yes. After No the job has to be loaded as
// before, and after Yes it has to be gone from the table, the frame and the list.
void tst_jobframe::deleteThisJob() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    // A job of the same client and type on the day before. It has to survive the delete, and as it
    // is not of today it does not appear in the list afterwards.
    const long kept = TestApp::addJob(kToday.addDays(-1), j.client, j.type, QStringLiteral("R-other-day"));
    frmJobs* jobs = load(j.id);

    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    jobs->cmdDeleteJob->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::shown().first();
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to delete this job?"));
    QCOMPARE(box.buttons, MessageBox::YesNo);
    QCOMPARE(box.icon, MessageBox::Exclamation);
    QCOMPARE(box.defaultButton, MessageBox::AnswerNo);
    QCOMPARE(box.title, QStringLiteral("Quillwright"));
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
    QVERIFY(menusLocked());
    QVERIFY(jobs->jobFrameInView());
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")).toInt(), 2);

    // Makes the list of messages start again, so the Yes below is seen to bring exactly one
    // question and no report of an error.
    MessageBox::clear();
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    jobs->cmdDeleteJob->click();
    QCOMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("Are you sure you want to delete this job?")});
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select count(*) from jobs where id=?"), {qlonglong(j.id)}).toInt(),
        0);
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select count(*) from jobs where id=?"), {qlonglong(kept)}).toInt(),
        1);
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    QVERIFY(menusFree());
    QVERIFY(!jobs->jobFrameInView());
    QVERIFY(jobs->dgList->isVisible());
    // The day's list, now empty, shows its own figures.
    QCOMPARE(jobs->txtCount->text(), QStringLiteral("0"));
    QCOMPARE(jobs->txtTotal->text(), QStringLiteral("$0.00"));
    QCOMPARE(jobs->sDGList, QStringLiteral("JOB"));
    QCOMPARE(jobs->gridModel()->rowCount(), 0);
}

// The first job has a stored start and length and a running clock when it is deleted. The second
// has none of these, so whatever appears in its frame would be left over from the first.
void tst_jobframe::nothingOfADeletedJobCarriesOver() {
    const TestJob a = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    TestApp::exec(QStringLiteral("update jobs set jobstart=?,joblength='12:5' where id=?"),
                  {QDateTime(QDate(2004, 8, 7), QTime(14, 5)), qlonglong(a.id)});
    const long b = TestApp::addJob(kToday, a.client, a.type, QStringLiteral("R-200"));
    frmJobs* jobs = load(a.id);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 30);
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    jobs->cmdDeleteJob->click();

    load(b);
    QCOMPARE(jobs->lblJob[7]->text(), QStringLiteral("\u2014"));
    QCOMPARE(jobs->lblJob[8]->text(), QStringLiteral("\u2014"));
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:00:00"));
    QCOMPARE(jobs->cmdStart->text(), QStringLiteral("St&art"));
    // Ticks without a Start must do nothing. If the clock of the deleted job were still running,
    // it would show 0:00:03.
    JobCycle::tick(jobs, 3);
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:00:00"));

    // The next Start records a start of its own.
    TestApp::setToday(kToday, QTime(16, 45, 0));
    jobs->cmdStart->click();
    QCOMPARE(jobs->lblJob[7]->text(), QStringLiteral("2/14/2024 4:45:00 PM"));
    jobs->cmdSave->click();
    QCOMPARE(jobRow(b).at(4).toDateTime(), QDateTime(kToday, QTime(16, 45)));
    // The clock was started but no second passed, so a length of zero is written as "0:0" rather
    // than left at the form for no length.
    QCOMPARE(jobRow(b).at(7).toString(), QStringLiteral("0:0"));
}

// Closing the main window with a job loaded asks first. No has to keep the window, the job and the
// running clock, both for close() and for the menu entry, and Yes lets the window close.
void tst_jobframe::closingTheApplicationWithAJobLoaded() {
    const TestJob j = makeJob(QStringLiteral("Line"), QStringLiteral("0.12"), 65);
    frmJobs* jobs = load(j.id);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 7);
    mdiMain* main = TestApp::mainWindow();

    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    // close() returns false when the window refuses to close, so the answer No is seen here and
    // not only in the window still being visible.
    QVERIFY(!main->close());
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::shown().first();
    QCOMPARE(box.text,
             QStringLiteral(
                 "A job is loaded and has not been saved.\r\nClose Quillwright and lose the unsaved job?"));
    QCOMPARE(box.buttons, MessageBox::YesNo);
    QCOMPARE(box.defaultButton, MessageBox::AnswerNo);
    QVERIFY(main->isVisible());
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
    QVERIFY(jobs->jobFrameInView());
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:00:07"));
    QCOMPARE(jobs->timerState(), QStringLiteral("Run"));

    // File > Exit asks the same.
    MessageBox::clear();
    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    // The menus are locked while a job is loaded, and triggering a disabled action does nothing.
    // It is enabled here so that the question behind it can be reached.
    main->mnuFileExit->setEnabled(true);
    main->mnuFileExit->trigger();
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY(main->isVisible());
    QVERIFY(TestApp::mainWindow()->isJobLoaded());

    MessageBox::clear();
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    QVERIFY(main->close());
    QVERIFY(!main->isVisible());
    // Closing has hidden the window, so it is shown again before cleanup() runs.
    main->show();
}

// Supplies main() and runs the tests of the class. The moc file included after it is needed
// because the class with Q_OBJECT is declared in a source file, where no header brings in its
// generated code.
QTEST_MAIN(tst_jobframe)
#include "tst_jobframe.moc"
