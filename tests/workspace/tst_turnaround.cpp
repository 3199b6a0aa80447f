// Turnaround in the workspace: jobs added with their received and due times and STAT, the Due view's
// order, the overdue and due-soon marks, the warning before a due time, the job frame's received, due
// and STAT, and an older file with nothing overdue. 4 January 2027 is a Monday.
#include "app/mdiMain.h"
#include "jobrecords/frmAddJob.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "storage/Journal.h"
#include "storage/Settings.h"
#include "support/TestApp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using platform::MessageBox;

namespace {

// Every due and received time the tests compare with lies in January 2027, so a day and a time are
// enough: at(4, 13) is Monday the 4th at 1:00 PM.
QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2027, 1, day), QTime(hour, minute));
}

// Ids of the rows makeBook adds, kept so that a test can add jobs straight to the tables without
// going through the dialog.
struct Book {
    long client = 0;
    long routine = 0;
    long stat = 0;
};

// A client whose types are a routine one of 24 hours and a STAT one of 2.
Book makeBook() {
    Book b;
    // addThroughDialog looks this name up in the dialog's client list, so the two texts must stay
    // the same.
    b.client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    b.routine = TestApp::addType(b.client, QStringLiteral("Radiology"), QStringLiteral("0.12"),
                                 QStringLiteral("Line"), 65);
    b.stat =
        TestApp::addType(b.client, QStringLiteral("ER"), QStringLiteral("0.2"), QStringLiteral("Line"), 65);
    // The turnaround hours and the STAT flag are not among addType's arguments, so they are
    // written straight to the rows. The ids are widened to qlonglong because a plain long does not
    // convert to a QVariant unambiguously.
    TestApp::exec(QStringLiteral("update accttype set acctturnaround=24 where id=?"), {qlonglong(b.routine)});
    TestApp::exec(QStringLiteral("update accttype set acctturnaround=2,acctstat=1 where id=?"),
                  {qlonglong(b.stat)});
    return b;
}

// Adds a job through Data > Add Job as the user would, taking the dialog's defaults, and closes it
// in the job frame again.
qlonglong addThroughDialog(const QString& received, const QString& type, const QString& reference) {
    // The handler is pushed before the menu click because the dialog is modal: the click does not
    // come back until the dialog is done with. The cast takes the dialog for a frmAddJob without
    // checking, so nothing else may open first. The arguments are captured by reference, which
    // holds only while this function runs.
    platform::Modal::pushHandler([&](QDialog* d) {
        auto* dlg = static_cast<frmAddJob*>(d);
        dlg->txtReceived->setText(received);
        // Types are stored per client, so the client is picked before the type. findText gives -1
        // for a text that is not in the list, and that would leave the box with nothing selected.
        dlg->cmbAcct->setCurrentIndex(dlg->cmbAcct->findText(QStringLiteral("Acme Clinic")));
        dlg->cmbType->setCurrentIndex(dlg->cmbType->findText(type));
        dlg->txtFields[1]->setText(reference);
        dlg->cmdSave->click();
    });
    TestApp::mainWindow()->mnuDataJobsAdd_Click();
    frmJobs* w = TestApp::jobs();
    // The id is read while the new job is still loaded in the job frame, before the close below.
    const qlonglong id = w->job().id;
    w->cmdClose_Click();
    return id;
}

// Finds a column by its heading, so the tests do not depend on fixed positions; -1 when no heading
// matches.
int columnOf(frmJobs* w, const QString& caption) {
    for (int c = 0; c < w->gridModel()->columnCount(); ++c)
        if (w->gridModel()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

// Reads one column from top to bottom in the order the grid shows it, so comparing the list checks
// the sorting as well as the cells. With Qt::BackgroundRole it gives colour names instead of
// texts.
QStringList column(frmJobs* w, const QString& caption, int role = Qt::DisplayRole) {
    QStringList out;
    const int c = columnOf(w, caption);
    for (int r = 0; r < w->gridModel()->rowCount(); ++r) {
        const QVariant v = w->gridModel()->data(w->gridModel()->index(r, c), role);
        // A cell without a colour has to come out as an empty string. An invalid QColor names
        // itself "#000000", which would look like a black background.
        out << (role == Qt::BackgroundRole ? (v.isValid() ? v.value<QColor>().name() : QString())
                                           : v.toString());
    }
    return out;
}

// Choosing the view and then listing, as the user does. Tests that change the tables behind the
// window's back call this again to see the new rows.
void listDue(frmJobs* w) {
    w->optDue->setChecked(true);
    w->cmdList_Click();
}

} // namespace

// Qt Test runs the private slots by name. A slot ending in _data supplies rows for the test of the
// same name, which then runs once per row, here once per storage backend; the tests without one
// run a single time.
class tst_turnaround : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestApp::initTestCase();
        TestApp::mainWindow();
    }
    // Runs before every test and every data row. Some tests query the jobs table with no where
    // clause, or open jobs by the ids 1 and 2, and so count on starting with no jobs from an
    // earlier test.
    void init() { TestApp::freshAppFolder(); }
    // Runs after a failed test too: a failing QCOMPARE or QVERIFY only returns from the test
    // function.
    void cleanup() { TestApp::resetState(); }

    void dueViewPutsStatFirstThenByDueTime_data() { TestApp::backendRows(); }
    void dueViewPutsStatFirstThenByDueTime();
    void warnedOnceThenOverdue_data() { TestApp::backendRows(); }
    void warnedOnceThenOverdue();
    void warningMinutesFromTheSettings();
    void jobFrameChangesReceivedDueAndStat_data() { TestApp::backendRows(); }
    void jobFrameChangesReceivedDueAndStat();
    void jobFrameRefusesTimesThatAreNone();
    void changedTimesSurviveACrash();
    void olderFileHasNothingOverdue();
};

void tst_turnaround::dueViewPutsStatFirstThenByDueTime() {
    QFETCH(QString, backend);
    // The backend is chosen before makeBook, since everything after this line reads and writes
    // through it.
    TESTAPP_USE_BACKEND(backend);
    const Book b = makeBook();
    // Later than all three received times below, so a due time counted from now instead of from
    // the received time would show up as wrong.
    TestApp::setToday(QDate(2027, 1, 4), QTime(10, 30));
    // The jobs are added in an order that is neither that of their received times nor that of
    // their due times. R1 comes in at 9:00 with 24 hours, so it is due on Tuesday at 9:00.
    addThroughDialog(QStringLiteral("1/4/2027 9:00 AM"), QStringLiteral("Radiology"), QStringLiteral("R1"));
    // The ER type brings both the STAT mark and the two hours: received at 10:00, due at 12:00 the
    // same day.
    addThroughDialog(QStringLiteral("1/4/2027 10:00 AM"), QStringLiteral("ER"), QStringLiteral("S1"));
    addThroughDialog(QStringLiteral("1/4/2027 8:00 AM"), QStringLiteral("Radiology"), QStringLiteral("R0"));
    // Without a due time last; a submitted job is finished and not in the queue; any date counts.
    TestApp::addJob(QDate(2027, 1, 4), b.client, b.routine, QStringLiteral("N1"));
    const long done = TestApp::addJob(QDate(2027, 1, 4), b.client, b.routine, QStringLiteral("D1"), 10,
                                      QStringLiteral("1/4/2027 9:30 AM"));
    // The submitted job gets a due time as well, earlier than all the others, so that only its
    // being submitted can keep it out of the queue.
    TestApp::exec(QStringLiteral("update jobs set jobdue=? where id=?"), {at(4, 9), qlonglong(done)});
    // Dated before the other jobs but due after them on the 20th: its place in the list shows that
    // the due time decides and not the job's date.
    const long old = TestApp::addJob(QDate(2026, 12, 30), b.client, b.routine, QStringLiteral("OLD"));
    TestApp::exec(QStringLiteral("update jobs set jobdue=? where id=?"), {at(20, 9), qlonglong(old)});
    QVERIFY(MessageBox::shown().isEmpty());

    frmJobs* w = TestApp::jobsWindow();
    QCOMPARE(w->optDue->text(), QStringLiteral("Due"));
    listDue(w);
    // S1 is STAT; then R0 on Tuesday at 8:00, R1 at 9:00, OLD on the 20th, and N1 without a due
    // time.
    QCOMPARE(column(w, QStringLiteral("Reference #")), (QStringList{"S1", "R0", "R1", "OLD", "N1"}));
    QCOMPARE(column(w, QStringLiteral("STAT")), (QStringList{"STAT", "", "", "", ""}));
    QCOMPARE(column(w, QStringLiteral("Due")), (QStringList{"1/4/2027 12:00 PM", "1/5/2027 8:00 AM",
                                                            "1/5/2027 9:00 AM", "1/20/2027 9:00 AM", ""}));
    // Six jobs are stored; D1 is the one not counted.
    QCOMPARE(w->txtCount->text(), QStringLiteral("5"));

    // Today's list shows the same columns, in the order of the day.
    w->optRange[0]->setChecked(true);
    TestApp::setToday(QDate(2027, 1, 4), QTime(10, 30));
    w->cmdList_Click();
    // The order in which the jobs were added, not that of their received times, which would put R0
    // first. D1 is back, as submitted jobs belong to the day's list, and OLD is missing because
    // its date is 30 December.
    QCOMPARE(column(w, QStringLiteral("Reference #")), (QStringList{"R1", "S1", "R0", "N1", "D1"}));
    QCOMPARE(column(w, QStringLiteral("STAT")), (QStringList{"", "STAT", "", "", ""}));
    // After the columns that were there.
    QVERIFY(columnOf(w, QStringLiteral("Due")) > columnOf(w, QStringLiteral("$$$")));
    QCOMPARE(columnOf(w, QStringLiteral("STAT")), columnOf(w, QStringLiteral("Due")) + 1);
}

// Tuesday 08:30, half an hour before R1 is due: warned once, however often the check runs; then
// at 09:01 it is overdue in the list, in words and in colour.
void tst_turnaround::warnedOnceThenOverdue() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    makeBook();
    TestApp::setToday(QDate(2027, 1, 4), QTime(9, 0));
    addThroughDialog(QStringLiteral("1/4/2027 9:00 AM"), QStringLiteral("Radiology"), QStringLiteral("R1"));
    addThroughDialog(QStringLiteral("1/4/2027 10:00 AM"), QStringLiteral("ER"), QStringLiteral("S1"));
    frmJobs* w = TestApp::jobsWindow();
    // The window runs the check on a timer by itself. The test calls checkDueJobs directly, so
    // that it can set the clock first and need not wait.
    QVERIFY(w->dueTimer->isActive());
    // A spy counts only what is emitted after it is made, so it is set up before the first check.
    QSignalSpy warned(w, &frmJobs::jobDueSoon);

    // 31 minutes before R1 is due, one more than the 30 of the warning. S1 has been overdue since
    // Monday noon and is not warned of either.
    TestApp::setToday(QDate(2027, 1, 5), QTime(8, 29));
    w->checkDueJobs();
    QCOMPARE(warned.count(), 0);
    listDue(w);
    // The "Due soon" mark starts earlier than the warning: R1 already has it here, though no
    // warning has been given.
    QCOMPARE(column(w, QStringLiteral("Due")),
             (QStringList{"1/4/2027 12:00 PM (Overdue)", "1/5/2027 9:00 AM (Due soon)"}));

    // Exactly 30 minutes before, so the limit itself counts. The two further checks, one at once
    // and one at 8:50, must add nothing.
    TestApp::setToday(QDate(2027, 1, 5), QTime(8, 30));
    w->checkDueJobs();
    w->checkDueJobs();
    TestApp::setToday(QDate(2027, 1, 5), QTime(8, 50));
    w->checkDueJobs();
    QCOMPARE(warned.count(), 1);
    // The signal's first argument is the job's reference.
    QCOMPARE(warned.at(0).at(0).toString(), QStringLiteral("R1"));
    // No tray here: the warning is a message box.
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Job R1 of Acme Clinic is due at 1/5/2027 9:00 AM.")});
    QCOMPARE(MessageBox::shown().constFirst().title, QStringLiteral("Job due"));

    TestApp::setToday(QDate(2027, 1, 5), QTime(9, 1));
    w->checkDueJobs();
    QCOMPARE(warned.count(), 1);
    // Read without listing again: after the check the grid already shows R1's mark changed from
    // "Due soon" to "Overdue".
    QCOMPARE(column(w, QStringLiteral("Due")),
             (QStringList{"1/4/2027 12:00 PM (Overdue)", "1/5/2027 9:00 AM (Overdue)"}));
    const QStringList colours = column(w, QStringLiteral("Due"), Qt::BackgroundRole);
    // The two overdue cells must share a colour and must have one; which colour it is stays open,
    // so it can be changed without touching this test.
    QCOMPARE(colours.at(0), colours.at(1));
    QVERIFY(!colours.at(0).isEmpty());

    // Submitted, it is finished: no longer in the queue, and not overdue in the day's list.
    TestApp::exec(QStringLiteral("update jobs set jobuploaded=? where jobreference=?"),
                  {QStringLiteral("1/5/2027 9:05 AM"), QStringLiteral("R1")});
    listDue(w);
    QCOMPARE(column(w, QStringLiteral("Reference #")), QStringList{"S1"});
    // The clock is on Tuesday by now while both jobs are dated Monday, so the list is taken for
    // the date set in dtpOther.
    w->optRange[4]->setChecked(true);
    w->dtpOther->setDate(QDate(2027, 1, 4));
    w->cmdList_Click();
    // R1 keeps its due time in the text but loses the mark, although the clock is past it. S1 is
    // not submitted and stays overdue.
    QCOMPARE(column(w, QStringLiteral("Due")),
             (QStringList{"1/5/2027 9:00 AM", "1/4/2027 12:00 PM (Overdue)"}));
    QCOMPARE(column(w, QStringLiteral("Due"), Qt::BackgroundRole).at(0), QString());
}

void tst_turnaround::warningMinutesFromTheSettings() {
    makeBook();
    TestApp::setToday(QDate(2027, 1, 4), QTime(9, 0));
    addThroughDialog(QStringLiteral("1/4/2027 9:00 AM"), QStringLiteral("Radiology"), QStringLiteral("R1"));
    Settings::setDueWarningMinutes(60);
    // Puts the 30 minutes back when the function is left, including by a failed check, so that the
    // other tests still find the value they count on.
    const auto restore = qScopeGuard([] { Settings::setDueWarningMinutes(30); });
    frmJobs* w = TestApp::jobsWindow();
    // 61 minutes before the due time there is no warning; at 8:00, exactly 60 before, there is
    // one.
    TestApp::setToday(QDate(2027, 1, 5), QTime(7, 59));
    w->checkDueJobs();
    QVERIFY(MessageBox::shown().isEmpty());
    TestApp::setToday(QDate(2027, 1, 5), QTime(8, 0));
    w->checkDueJobs();
    QCOMPARE(MessageBox::shown().size(), 1);
}

void tst_turnaround::jobFrameChangesReceivedDueAndStat() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    makeBook();
    TestApp::setToday(QDate(2027, 1, 4), QTime(9, 0));
    const qlonglong id = addThroughDialog(QStringLiteral("1/4/2027 9:00 AM"), QStringLiteral("Radiology"),
                                          QStringLiteral("R1"));
    frmJobs* w = TestApp::jobsWindow();
    QVERIFY(w->openJob(id));
    QCOMPARE(w->txtReceived->text(), QStringLiteral("1/4/2027 9:00 AM"));
    QCOMPARE(w->txtDue->text(), QStringLiteral("1/5/2027 9:00 AM"));
    QVERIFY(!w->chkStat->isChecked());
    // At 9:00 on Monday the job has its whole 24 hours left, so there is nothing to say about its
    // due time.
    QCOMPARE(w->lblDueState->text(), QString());
    // Filling the frame from the stored job must not count as an edit, or every opened job would
    // seem changed.
    QVERIFY(!w->hasUnsavedChanges());

    // A due time typed by hand is stored as typed: ticking STAT afterwards does not work it out
    // again, as the 1:00 PM read back below shows.
    w->txtDue->setText(QStringLiteral("1/4/2027 1:00 PM"));
    w->chkStat->setChecked(true);
    QVERIFY(w->hasUnsavedChanges());
    // Saved with its lines: its first such save is its finish.
    w->txtChar->setText(QStringLiteral("650"));
    TestApp::setToday(QDate(2027, 1, 4), QTime(11, 15));
    w->cmdSave_Click();
    // On failure the texts of the boxes shown are printed, which tells why the save was refused.
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join('|')));
    // A successful save also closes the job, so it has to be opened again for the second half.
    QVERIFY(!w->isJobLoaded());
    Recordset rs = TestApp::rows(
        QStringLiteral("select jobreceived,jobdue,jobstat,jobfinished from jobs where id=?"), {id});
    QCOMPARE(rs.Fields(0).toDateTime(), at(4, 9));
    QCOMPARE(rs.Fields(1).toDateTime(), at(4, 13));
    QCOMPARE(rs.Fields(2).toInt(), 1);
    QCOMPARE(rs.Fields(3).toDateTime(), at(4, 11, 15));

    // A later save keeps the first finish; a blank due time is none.
    QVERIFY(w->openJob(id));
    QVERIFY(w->chkStat->isChecked());
    w->txtDue->clear();
    // A different time from the first save, so that a finish written again would be seen as 14:00
    // instead of 11:15.
    TestApp::setToday(QDate(2027, 1, 4), QTime(14, 0));
    w->cmdSave_Click();
    rs = TestApp::rows(QStringLiteral("select jobdue,jobfinished from jobs where id=?"), {id});
    // Stored as null, the same as a job that never had a due time.
    QVERIFY(rs.Fields(0).isNull());
    QCOMPARE(rs.Fields(1).toDateTime(), at(4, 11, 15));
}

void tst_turnaround::jobFrameRefusesTimesThatAreNone() {
    makeBook();
    TestApp::setToday(QDate(2027, 1, 4), QTime(9, 0));
    const qlonglong id = addThroughDialog(QStringLiteral("1/4/2027 9:00 AM"), QStringLiteral("Radiology"),
                                          QStringLiteral("R1"));
    frmJobs* w = TestApp::jobsWindow();
    QVERIFY(w->openJob(id));
    TestApp::setToday(QDate(2027, 1, 5), QTime(9, 30));
    // The job is closed and opened again so that its state is worked out with the new time, half
    // an hour past the due time.
    w->cmdClose_Click();
    QVERIFY(w->openJob(id));
    QCOMPARE(w->lblDueState->text(), QStringLiteral("Overdue"));
    w->txtDue->setText(QStringLiteral("soon"));
    w->cmdSave_Click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Please enter the due time as month/day/year and a time, for example "
                                        "8/16/2004 9:30 AM, or leave it blank.")});
    // A refused save leaves the job loaded with the text as typed, so the user can correct it, and
    // the stored due time stays as it was.
    QVERIFY(w->isJobLoaded());
    QCOMPARE(w->txtDue->text(), QStringLiteral("soon"));
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobdue from jobs")).toDateTime(), at(5, 9));
    // The texts shown add up, so the first message is cleared before the next one is checked
    // alone.
    MessageBox::clear();
    // This one reads as a time, but it is a day before the job was received, so it is the
    // comparison that refuses it.
    w->txtDue->setText(QStringLiteral("1/3/2027 9:00 AM"));
    w->cmdSave_Click();
    QCOMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("The due time is before the received time.")});
    QVERIFY(w->isJobLoaded());
}

// Received, due and STAT changed in the job frame are journaled once they read, and a job reopened
// from the journal has them as they were.
void tst_turnaround::changedTimesSurviveACrash() {
    makeBook();
    TestApp::setToday(QDate(2027, 1, 4), QTime(9, 0));
    const qlonglong id = addThroughDialog(QStringLiteral("1/4/2027 9:00 AM"), QStringLiteral("Radiology"),
                                          QStringLiteral("R1"));
    frmJobs* w = TestApp::jobsWindow();
    QVERIFY(w->openJob(id));
    w->txtDue->setText(QStringLiteral("not yet"));
    // setText does not emit editingFinished, so leaving the field is played by hand. A time that
    // does not read brings no message at this point; only saving complains.
    emit w->txtDue->editingFinished();
    QVERIFY(MessageBox::shown().isEmpty());
    w->txtDue->setText(QStringLiteral("1/4/2027 3:00 PM"));
    emit w->txtDue->editingFinished();
    // A click instead of setChecked, so that the box also emits clicked as it does for the user.
    w->chkStat->click();
    Journal::Entry entry;
    bool found = false;
    DbError err;
    // Reading without an error and finding an entry are reported separately, so both are checked
    // before the entry is used.
    QVERIFY(Journal::read(&entry, &found, &err));
    QVERIFY(found);
    // The journal holds the 3:00 PM that was readable, not the earlier text.
    QCOMPARE(entry.job.due, at(4, 15));
    QCOMPARE(entry.job.received, at(4, 9));
    QVERIFY(entry.job.stat);

    // As after a crash: the job as stored, then the journal's fields over it.
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    w->cmdClose_Click();
    QVERIFY(!w->isJobLoaded());
    QVERIFY(w->reopenJournaled(entry));
    QCOMPARE(w->txtDue->text(), QStringLiteral("1/4/2027 3:00 PM"));
    QVERIFY(w->chkStat->isChecked());
    // What came back from the journal is not in the jobs table yet, so it counts as unsaved until
    // the save below.
    QVERIFY(w->hasUnsavedChanges());
    w->cmdSave_Click();
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobdue from jobs")).toDateTime(), at(4, 15));
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobstat from jobs")).toInt(), 1);
}

// A file written before received and due times: every job came in on its date at its start time (or
// midnight), none has a due time, none is STAT, and nothing is overdue or warned of.
void tst_turnaround::olderFileHasNothingOverdue() {
    // Replaces the empty folder that init has just made. The rows are then inserted with the
    // columns of that time only.
    TestApp::freshFirstVersionAppFolder();
    // The first row of a new table gets id 1, which the type and the jobs below refer to by
    // number; the two jobs become 1 and 2 in the same way.
    QVERIFY(TestApp::exec(QStringLiteral("insert into jobacct (acctname) values ('Acme')")));
    QVERIFY(
        TestApp::exec(QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline) "
                                     "values (1,'Radiology',0.12,'Line',65)")));
    // One job with a start time and one without, for the two ways a received time is made up.
    QVERIFY(TestApp::exec(QStringLiteral(
        "insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,jobstart,joblines) values "
        "('2024-02-12',1,1,'OLD1','2024-02-12 14:30:00',15),('2024-02-12',1,1,'OLD2',NULL,0)")));
    TestApp::setToday(QDate(2027, 1, 5), QTime(9, 0));
    frmJobs* w = TestApp::jobsWindow();
    listDue(w);
    // With neither STAT nor due times to sort by, the two jobs stay in the order they were added.
    QCOMPARE(column(w, QStringLiteral("Reference #")), (QStringList{"OLD1", "OLD2"}));
    QCOMPARE(column(w, QStringLiteral("Due")), (QStringList{"", ""}));
    QCOMPARE(column(w, QStringLiteral("STAT")), (QStringList{"", ""}));
    QCOMPARE(column(w, QStringLiteral("Due"), Qt::BackgroundRole), (QStringList{"", ""}));
    w->checkDueJobs();
    QVERIFY(MessageBox::shown().isEmpty());

    QVERIFY(w->openJob(1));
    // Taken from the start time, 14:30.
    QCOMPARE(w->txtReceived->text(), QStringLiteral("2/12/2024 2:30 PM"));
    QCOMPARE(w->txtDue->text(), QString());
    QVERIFY(!w->chkStat->isChecked());
    QCOMPARE(w->lblDueState->text(), QString());
    // The made-up received time must not look like an edit, or merely opening an old job would ask
    // to have it saved.
    QVERIFY(!w->hasUnsavedChanges());
    w->cmdClose_Click();
    QVERIFY(w->openJob(2));
    // Without a start time the job's date stands alone, which gives midnight.
    QCOMPARE(w->txtReceived->text(), QStringLiteral("2/12/2024 12:00 AM"));
    QVERIFY(MessageBox::shown().isEmpty());
}

// Makes the main function with a QApplication, which the windows need. The moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_turnaround)
#include "tst_turnaround.moc"
