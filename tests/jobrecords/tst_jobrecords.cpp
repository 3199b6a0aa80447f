// The job-record dialogs: adding a job, correcting a field of the loaded job, marking jobs submitted;
// and the whole cycle of one job as a new user goes through it.
#include "support/JobCycle.h"

#include "app/mdiMain.h"
#include "domain/TextRules.h"
#include "jobrecords/frmAddJob.h"
#include "jobrecords/frmEditJob.h"
#include "jobrecords/frmUpload.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "reference/frmAddAcct.h"
#include "reference/frmAddType.h"
#include "storage/modMain.h"
#include "support/TestApp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using platform::MessageBox;
using platform::Modal;

namespace {

using JobCycle::kRefusedReport;
using JobCycle::kToday;

// Returns the entries in box order, so comparing the result with a QStringList checks content,
// order and duplicates at once. Tests that don't depend on the order sort the copy first.
QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Reads every row, selected or not. Passing the result on to select() therefore marks the whole
// list.
QStringList items(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Sets the state of each row rather than adding to it, so a row whose text is not in the list is
// deselected. Rows are matched by their full text: two rows with the same text would both be
// selected, and a text that matches no row is passed over without a failure.
void select(QListWidget* l, const QStringList& texts) {
    for (int i = 0; i < l->count(); ++i)
        l->item(i)->setSelected(texts.contains(l->item(i)->text()));
}

// Counts the rows in the database itself, not what a dialog or label shows, so a refused save can
// be proved to have written nothing.
int jobCount() {
    return TestApp::scalar(QStringLiteral("select count(*) from jobs")).toInt();
}

// The stored submitted text of one job; "." stands for a job not yet submitted. The id is cast
// because QVariant has no constructor for long, and a bare long would be ambiguous.
QString stampOf(long id) {
    return TestApp::scalar(QStringLiteral("select jobuploaded from jobs where id=?"), {qlonglong(id)})
        .toString();
}

// Runs the add-job dialog from its menu entry with a script standing in for the user.
void addJobThroughMenu(std::function<void(frmAddJob*)> script) {
    // The script is queued before the menu slot is called, because the slot opens the dialog and
    // the test gets control back only when it is done. The cast is unchecked, so the next dialog
    // opened must be the add-job one. A failed QCOMPARE inside a script leaves only the script,
    // which is why tests copy results out and compare them afterwards.
    Modal::pushHandler([script](QDialog* d) { script(static_cast<frmAddJob*>(d)); });
    TestApp::mainWindow()->mnuDataJobsAdd_Click();
}

// The client is chosen before the type, because choosing a client is what fills the type box; the
// other way round the type would not be found. An empty or unknown name makes findText return -1,
// and setCurrentIndex(-1) leaves nothing chosen, which the tests for missing fields use. The
// received and due boxes are not touched.
void fillAddJob(frmAddJob* d, const QString& date, const QString& client, const QString& type,
                const QString& ref) {
    d->txtFields[0]->setText(date);
    d->cmbAcct->setCurrentIndex(d->cmbAcct->findText(client));
    d->cmbType->setCurrentIndex(d->cmbType->findText(type));
    d->txtFields[1]->setText(ref);
}

// Ids of the rows made by makeBook(), used to check that a dialog picked the right row and not
// just the right text.
struct Book {
    long acme = 0, bay = 0;
    long radiology = 0, consult = 0, cardio = 0;
};

// Clients go in out of order and one begins with a small letter, so the tests can tell a sort that
// ignores case from insertion order or plain character order, which would put "bay" after "Zeta".
// Zeta Labs gets no types and stands for the client with an empty type list. The last argument of
// addType is the characters per line, 0 for types counted by report.
Book makeBook() {
    Book b;
    b.bay = TestApp::addClient(QStringLiteral("bay Hospital"));
    b.acme = TestApp::addClient(QStringLiteral("Acme Clinic"));
    TestApp::addClient(QStringLiteral("Zeta Labs"));
    b.radiology = TestApp::addType(b.acme, QStringLiteral("Radiology"), QStringLiteral("0.12"),
                                   QStringLiteral("Line"), 65);
    b.consult = TestApp::addType(b.acme, QStringLiteral("Consult"), QStringLiteral("25"),
                                 QStringLiteral("Report"), 0);
    b.cardio = TestApp::addType(b.bay, QStringLiteral("Cardiology"), QStringLiteral("0.1"),
                                QStringLiteral("Line"), 52);
    return b;
}

// The nine text boxes of the edit-job dialog, in the order of their frames.
QList<QLineEdit*> editBoxes(const frmEditJob& d) {
    // The expected lists in editFillsTheFieldsFrame_data go by position in this list: "14:30" in
    // third place means txtStartTime. A box added or moved here needs the same change in each of
    // those rows.
    return {d.txtJobDate, d.txtStartDate, d.txtStartTime, d.txtHr,   d.txtMin,
            d.txtSec,     d.txtDateSub,   d.txtTimeSub,   d.txtRefId};
}

// Takes all nine boxes, also those in frames that are hidden, so a comparison shows too that
// filling one frame left the others empty.
QStringList editTexts(const frmEditJob& d) {
    QStringList out;
    for (QLineEdit* b : editBoxes(d))
        out << b->text();
    return out;
}

// Finds a box by its object name. findChild returns null for an unknown name and the caller uses
// the result at once, so the names in the data rows must match the dialog's exactly.
QLineEdit* editBox(const frmEditJob& d, const QString& name) {
    return d.findChild<QLineEdit*>(name);
}

} // namespace

// Most tests either build a dialog on the stack and work its widgets directly, or open it from its
// menu entry with a queued script when what follows in the main window matters too. A slot ending
// in _data supplies the rows for the slot of the same name without the ending, and Qt Test pairs
// them by that name.
class tst_jobrecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { JobCycle::startCase(); }
    // Qt Test calls init() before and cleanup() after each test function, and again for each data
    // row. cleanup() also runs when a failed check has returned early, so the reset belongs there
    // and not at the end of a test body.
    void init() { JobCycle::startTest(); }
    void cleanup() { TestApp::resetState(); }

    // Add job
    void addJobOpensWithTodayAndSortedClients();
    void choosingAClientListsItsTypes();
    void typeBoxBeforeAClient();
    void addJobNeedsEveryField_data();
    void addJobNeedsEveryField();
    void addJobDateTexts_data();
    void addJobDateTexts();
    void addJobStoresTheReferenceAsTyped_data();
    void addJobStoresTheReferenceAsTyped();
    void addedJobIsLoadedWithMenusLocked();
    void failedInsertLoadsNoJob();
    void addJobCloseWritesNothing();
    void addJobWhileAJobIsLoaded();
    void addJobTakesTheTurnaroundDefaults_data();
    void addJobTakesTheTurnaroundDefaults();
    void addJobKeepsATypedDueTime();
    void addJobRefusesTurnaroundTexts_data();
    void addJobRefusesTurnaroundTexts();

    // Edit job
    void editFillsTheFieldsFrame_data();
    void editFillsTheFieldsFrame();
    void editLength_data();
    void editLength();
    void editStartTime_data();
    void editStartTime();
    void editSubmitted_data();
    void editSubmitted();
    void editDateAndReferenceAsTyped();
    void editRefusesTextThatIsNoDateOrTime_data();
    void editRefusesTextThatIsNoDateOrTime();
    void leavingADateOrTimeBoxValidates();
    void typeListIsFixedWidthAndOrdered();
    void typeApplyWithoutAChoice();
    void editBoxesHighlight();
    void editHelpTexts();

    // Jobs submitted
    void submittedOpensWithTheUnsubmittedDates();
    void choosingADateListsItsReferences();
    void submittedNeedsDateAndTime_data();
    void submittedNeedsDateAndTime();
    void stampTexts_data();
    void stampTexts();
    void stampingSomeKeepsTheDialog();
    void stampingAllClosesAndListsToday();
    void stampingNothingWritesNothing();
    void onlyTheListedJobIsStamped();
    void repeatedReferencesStampOnlyTheSelectedJob();
    void jobsOfADeletedClientAreNotOffered();
    void failedStampStaysListed();

    // The test fetches a column named "backend", so backendRows() has to supply one.
    void wholeCycleAsANewUser_data() { TestApp::backendRows(); }
    void wholeCycleAsANewUser();
};

// --- Add job ---

void tst_jobrecords::addJobOpensWithTodayAndSortedClients() {
    // The dialog is built but not shown: its title, lists and start values must be in place after
    // the constructor. The expected date is the fixed day the tests run on, not the real one.
    makeBook();
    frmAddJob d(TestApp::mainWindow());
    QCOMPARE(d.windowTitle(), QStringLiteral("Add Job"));
    QCOMPARE(d.txtFields[0]->text(), QStringLiteral("2/14/2024"));
    // "bay Hospital" stands between the two capitals, so the order must disregard case.
    QCOMPARE(items(d.cmbAcct), (QStringList{"Acme Clinic", "bay Hospital", "Zeta Labs"}));
    QCOMPARE(d.cmbAcct->currentText(), QString());
    QCOMPARE(d.cmbType->count(), 0);
    QCOMPARE(d.txtFields[1]->text(), QString());
    QCOMPARE(d.lblLabels[0]->text(), QStringLiteral("Date:"));
    QCOMPARE(d.lblLabels[1]->text(), QStringLiteral("Client:"));
    QCOMPARE(d.lblLabels[2]->text(), QStringLiteral("Acct:"));
    QCOMPARE(d.lblLabels[3]->text(), QStringLiteral("Reference number:"));
    // focusWidget() names the child that would get the keyboard once the window is active, so it
    // can be asked of a dialog that is not shown.
    QCOMPARE(d.focusWidget(), d.txtFields[0]);
}

void tst_jobrecords::choosingAClientListsItsTypes() {
    // Each choice of client must replace the types of the one before, not add to them. The steps
    // go from two types to one and then to none, so a list that is not cleared would show up.
    const Book b = makeBook();
    frmAddJob d(TestApp::mainWindow());
    d.cmbAcct->setCurrentIndex(d.cmbAcct->findText(QStringLiteral("Acme Clinic")));
    QCOMPARE(items(d.cmbType), (QStringList{"Consult", "Radiology"}));
    // The type's id travels as item data. It is checked along with the text because the names
    // alone don't prove that each entry carries its own id; Consult was stored after Radiology but
    // is listed first.
    QCOMPARE(d.cmbType->itemData(0).toLongLong(), b.consult);
    QCOMPARE(d.cmbType->itemData(1).toLongLong(), b.radiology);
    d.cmbAcct->setCurrentIndex(d.cmbAcct->findText(QStringLiteral("bay Hospital")));
    QCOMPARE(items(d.cmbType), QStringList{"Cardiology"});
    d.cmbAcct->setCurrentIndex(d.cmbAcct->findText(QStringLiteral("Zeta Labs")));
    QCOMPARE(d.cmbType->count(), 0);
}

void tst_jobrecords::typeBoxBeforeAClient() {
    // Focus moves need a window on screen, so this dialog is shown and driven by real key presses.
    makeBook();
    frmAddJob d(TestApp::mainWindow());
    d.show();
    QVERIFY(JobCycle::focus(d.cmbAcct));
    QTest::keyClick(d.cmbAcct, Qt::Key_Tab);
    // The message and the return of the focus may come only once the event loop has run, so both
    // are waited for with QTRY and not compared at once.
    QTRY_COMPARE(TestApp::shownTexts(),
                 QStringList{QStringLiteral("You must select a client first to populate this list.")});
    QTRY_VERIFY(d.cmbAcct->hasFocus());

    // With a client chosen the box is entered without a word.
    MessageBox::clear();
    // Any client will do here; index 0 is the first in the sorted list. The earlier message was
    // cleared first, so an empty message list at the end speaks for the second Tab alone.
    d.cmbAcct->setCurrentIndex(0);
    QTest::keyClick(d.cmbAcct, Qt::Key_Tab);
    QTRY_VERIFY(d.cmbType->hasFocus());
    QVERIFY(MessageBox::shown().isEmpty());
}

// The due time from the type's turnaround, or else the client's, counted through weekends or on
// weekdays only; STAT from the type. 4 January 2027 is a Monday.
void tst_jobrecords::addJobTakesTheTurnaroundDefaults_data() {
    // The hours are QVariant and not int so that a blank can be told from 0. The due time is given
    // twice, as the text of the box and as the stored value, since the two are checked separately.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QVariant>("typeHours"); // invalid: blank
    QTest::addColumn<bool>("typeStat");
    QTest::addColumn<QVariant>("clientHours");
    QTest::addColumn<bool>("weekends");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("due"); // as the box shows it; empty: none
    QTest::addColumn<QDateTime>("storedDue");
    const QVariant none;
    // Each case is run on each backend, and the backend's name goes into the row name so that a
    // failure tells which one it was.
    for (const QString& b : TestApp::backends()) {
        const QByteArray n = b.toLatin1() + ": ";
        QTest::newRow(n + "routine 24 h, Monday 09:00")
            << b << QVariant(24) << false << none << true << "1/4/2027 9:00 AM"
            << "1/5/2027 9:00 AM" << QDateTime(QDate(2027, 1, 5), QTime(9, 0));
        // With no hours on the type the client's 48 count: 4 January 9:00 plus two days is 6
        // January 9:00.
        QTest::newRow(n + "the client's default when the type has none")
            << b << none << false << QVariant(48) << true << "1/4/2027 9:00 AM"
            << "1/6/2027 9:00 AM" << QDateTime(QDate(2027, 1, 6), QTime(9, 0));
        // The type's 12 hours win over the client's 48, so the job is due at 9:00 PM the same day
        // and not on 6 January.
        QTest::newRow(n + "the type's own over the client's")
            << b << QVariant(12) << false << QVariant(48) << true << "1/4/2027 9:00 AM"
            << "1/4/2027 9:00 PM" << QDateTime(QDate(2027, 1, 4), QTime(21, 0));
        // 8 January 2027 is a Friday. From 15:00 to midnight 9 of the 24 hours pass, Saturday and
        // Sunday add none, and the remaining 15 run out on Monday at 15:00.
        QTest::newRow(n + "Friday 15:00 + 24 h, weekends not counted")
            << b << QVariant(24) << false << none << false << "1/8/2027 3:00 PM"
            << "1/11/2027 3:00 PM" << QDateTime(QDate(2027, 1, 11), QTime(15, 0));
        // The same start with weekends counted ends on Saturday at 15:00. Only the client's
        // weekend setting differs from the row before.
        QTest::newRow(n + "Friday 15:00 + 24 h, weekends counted")
            << b << QVariant(24) << false << none << true << "1/8/2027 3:00 PM"
            << "1/9/2027 3:00 PM" << QDateTime(QDate(2027, 1, 9), QTime(15, 0));
        // Two hours from 10:00 AM end exactly at noon, which must be written 12:00 PM. The
        // client's 24 hours are there to be overruled.
        QTest::newRow(n + "STAT type of 2 h")
            << b << QVariant(2) << true << QVariant(24) << true << "1/4/2027 10:00 AM"
            << "1/4/2027 12:00 PM" << QDateTime(QDate(2027, 1, 4), QTime(12, 0));
        // With no hours on either side the box stays empty. The invalid QDateTime is the sign for
        // the test to expect a null in the database.
        QTest::newRow(n + "no turnaround: no due time")
            << b << none << false << none << true << "1/4/2027 9:00 AM"
            << "" << QDateTime();
    }
}

void tst_jobrecords::addJobTakesTheTurnaroundDefaults() {
    QFETCH(QString, backend);
    QFETCH(QVariant, typeHours);
    QFETCH(bool, typeStat);
    QFETCH(QVariant, clientHours);
    QFETCH(bool, weekends);
    QFETCH(QString, received);
    QFETCH(QString, due);
    QFETCH(QDateTime, storedDue);
    TESTAPP_USE_BACKEND(backend);
    const Book b = makeBook();
    // The turnaround values are written straight to the tables before the dialog opens, so the
    // dialog meets them as existing data. Radiology belongs to Acme Clinic, hence the two ids used
    // here and below.
    QVERIFY(TestApp::exec(QStringLiteral("update accttype set acctturnaround=?,acctstat=? where id=?"),
                          {typeHours, typeStat ? 1 : 0, qlonglong(b.radiology)}));
    QVERIFY(TestApp::exec(QStringLiteral("update jobacct set acctturnaround=?,acctweekends=? where id=?"),
                          {clientHours, weekends ? 1 : 0, qlonglong(b.acme)}));
    // Taken out of the script because the dialog's boxes are to be read before Save, while the
    // comparisons are better made in the test body, where a failure ends the test.
    QString shownDue;
    bool shownStat = false;
    addJobThroughMenu([&](frmAddJob* d) {
        // Received is now unless changed.
        QCOMPARE(d->txtReceived->text(), QStringLiteral("2/14/2024 10:00 AM"));
        // Set before the client and type are chosen, so the due time that the choice brings is
        // counted from this text and not from the start value of 2/14/2024 10:00 AM.
        d->txtReceived->setText(received);
        fillAddJob(d, QStringLiteral("1/4/2027"), QStringLiteral("Acme Clinic"), QStringLiteral("Radiology"),
                   QStringLiteral("T-1"));
        shownDue = d->txtDue->text();
        shownStat = d->chkStat->isChecked();
        d->cmdSave->click();
    });
    // Joins the messages into the failure text, so a refused save tells its reason in the log.
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join('|')));
    QCOMPARE(shownDue, due);
    QCOMPARE(shownStat, typeStat);
    Recordset rs = TestApp::rows(QStringLiteral("select jobreceived,jobdue,jobstat from jobs"));
    QCOMPARE(rs.RecordCount(), 1);
    // The received time has no expected value of its own in the rows; it is worked out from the
    // typed text with the application's parser. The due time is compared with a literal and so
    // doesn't rest on that parser.
    QDateTime typed;
    QVERIFY(TextRules::parseDateTime(received, &typed));
    QCOMPARE(rs.Fields(0).toDateTime(), typed);
    QCOMPARE(rs.Fields(1).toDateTime(), storedDue);
    // A null column and a text that is no date both give an invalid QDateTime, so the comparison
    // above could not tell them apart. This one demands a real null exactly when no due time is
    // expected.
    QCOMPARE(rs.Fields(1).isNull(), !storedDue.isValid());
    QCOMPARE(rs.Fields(2).toInt(), typeStat ? 1 : 0);
    // The job frame shows what was stored.
    frmJobs* w = TestApp::jobs();
    QCOMPARE(w->txtDue->text(), due);
    QCOMPARE(w->chkStat->isChecked(), typeStat);
}

// A due time the user typed stays when the type changes; one left to the defaults follows it.
void tst_jobrecords::addJobKeepsATypedDueTime() {
    // The two types differ in hours and in STAT, so each change of type has something to
    // overwrite: 24 hours from 9:00 AM on 4 January give the next day at 9:00 AM, 4 hours give
    // 1:00 PM the same day.
    const Book b = makeBook();
    TestApp::exec(QStringLiteral("update accttype set acctturnaround=? where id=?"),
                  {24, qlonglong(b.radiology)});
    TestApp::exec(QStringLiteral("update accttype set acctturnaround=?,acctstat=1 where id=?"),
                  {4, qlonglong(b.consult)});
    frmAddJob d(TestApp::mainWindow());
    d.txtReceived->setText(QStringLiteral("1/4/2027 9:00 AM"));
    fillAddJob(&d, QStringLiteral("1/4/2027"), QStringLiteral("Acme Clinic"), QStringLiteral("Radiology"),
               QStringLiteral("K-1"));
    QCOMPARE(d.txtDue->text(), QStringLiteral("1/5/2027 9:00 AM"));
    d.cmbType->setCurrentIndex(d.cmbType->findText(QStringLiteral("Consult")));
    QCOMPARE(d.txtDue->text(), QStringLiteral("1/4/2027 1:00 PM"));
    QVERIFY(d.chkStat->isChecked());
    d.txtDue->clear();
    // keyClicks sends key presses as a user would, where setText would merely replace the text.
    // The point of the test is a due time that counts as typed.
    QTest::keyClicks(d.txtDue, QStringLiteral("1/7/2027 5:00 PM"));
    // Back on Radiology the default would be 1/5/2027 9:00 AM, but the typed time must stand. STAT
    // was not touched by the user, so it still follows the type and goes off.
    d.cmbType->setCurrentIndex(d.cmbType->findText(QStringLiteral("Radiology")));
    QCOMPARE(d.txtDue->text(), QStringLiteral("1/7/2027 5:00 PM"));
    QVERIFY(!d.chkStat->isChecked());
    d.cmdSave->click();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobdue from jobs")).toDateTime(),
             QDateTime(QDate(2027, 1, 7), QTime(17, 0)));
}

// The received time is required, so a blank is refused, while the message for the due time allows
// a blank. Each row has one fault, and the message must name that one.
void tst_jobrecords::addJobRefusesTurnaroundTexts_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("message");
    QTest::newRow("received no time") << "yesterday"
                                      << ""
                                      << "Please enter the received time as month/day/year and a time, for "
                                         "example 8/15/2004 9:30 AM.";
    QTest::newRow("received blank") << ""
                                    << ""
                                    << "Please enter the received time as month/day/year and a time, for "
                                       "example 8/15/2004 9:30 AM.";
    QTest::newRow("due no time") << "1/4/2027 9:00 AM"
                                 << "tomorrow"
                                 << "Please enter the due time as month/day/year and a time, for example "
                                    "8/16/2004 9:30 AM, or leave it blank.";
    // One minute too early is enough to be refused.
    QTest::newRow("due before received") << "1/4/2027 9:00 AM"
                                         << "1/4/2027 8:59 AM"
                                         << "The due time is before the received time.";
}

void tst_jobrecords::addJobRefusesTurnaroundTexts() {
    QFETCH(QString, received);
    QFETCH(QString, due);
    QFETCH(QString, message);
    makeBook();
    bool stillOpen = false;
    QString dueKept;
    addJobThroughMenu([&](frmAddJob* d) {
        fillAddJob(d, QStringLiteral("1/4/2027"), QStringLiteral("Acme Clinic"), QStringLiteral("Radiology"),
                   QStringLiteral("R-1"));
        // These texts go in after the type is chosen, since that choice fills the due box and
        // would replace what the row wants tested.
        d->txtReceived->setText(received);
        d->txtDue->setText(due);
        d->cmdSave->click();
        // Visibility is read while the script still runs, right after the click; by the time the
        // menu call returns, the dialog is over in any case.
        stillOpen = d->isVisible();
        dueKept = d->txtDue->text();
    });
    QCOMPARE(TestApp::shownTexts(), QStringList{message});
    QVERIFY(stillOpen);
    // The refused text must still be in the box, so that the user can correct it instead of typing
    // it again.
    QCOMPARE(dueKept, due);
    QCOMPARE(jobCount(), 0);
}

void tst_jobrecords::addJobNeedsEveryField_data() {
    // The number tells addJobNeedsEveryField which field to leave out, in the order of the dialog.
    QTest::addColumn<int>("missing");
    QTest::newRow("date") << 0;
    QTest::newRow("client") << 1;
    QTest::newRow("type") << 2;
    QTest::newRow("reference") << 3;
}

void tst_jobrecords::addJobNeedsEveryField() {
    QFETCH(int, missing);
    makeBook();
    bool stillOpen = false;
    addJobThroughMenu([&](frmAddJob* d) {
        // The date has to be emptied on purpose, since the dialog starts with today in it. Leaving
        // out the client leaves out the type as well, because without a client there are no types
        // to choose from; so 1 empties both, and 2 only the type.
        fillAddJob(d, missing == 0 ? QString() : QStringLiteral("2/14/2024"),
                   missing == 1 ? QString() : QStringLiteral("Acme Clinic"),
                   missing <= 2 && missing >= 1 ? QString() : QStringLiteral("Radiology"),
                   missing == 3 ? QString() : QStringLiteral("R-1"));
        d->cmdSave->click();
        stillOpen = d->isVisible();
    });
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Please make sure you have entered all information.")});
    QVERIFY(stillOpen);
    QCOMPARE(jobCount(), 0);
    // Besides writing no row, a refused save must not hand a job to the main window, which would
    // lock its menus.
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
}

void tst_jobrecords::addJobDateTexts_data() {
    // A null QDate in the second column means that the text must be refused, and the test branches
    // on it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored");
    QTest::newRow("month/day/year") << "8/7/2004" << QDate(2004, 8, 7);
    QTest::newRow("leading zeros") << "08/07/2004" << QDate(2004, 8, 7);
    // The year 04 is read as 2004, not 1904.
    QTest::newRow("two-digit year") << "8/7/04" << QDate(2004, 8, 7);
    QTest::newRow("leap day") << "2/29/2024" << QDate(2024, 2, 29);
    // The refused rows cover a month 13, a day that February lacks even in the leap year 2024,
    // letters, and a text with a colon. 2/29/2024 above is accepted, so the check must know the
    // calendar and not just a highest day of 31.
    QTest::newRow("13/45/2004") << "13/45/2004" << QDate();
    QTest::newRow("2/30/2024") << "2/30/2024" << QDate();
    QTest::newRow("letters") << "abc" << QDate();
    QTest::newRow("a time") << "25:61" << QDate();
}

void tst_jobrecords::addJobDateTexts() {
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    makeBook();
    bool stillOpen = false;
    addJobThroughMenu([&](frmAddJob* d) {
        fillAddJob(d, typed, QStringLiteral("Acme Clinic"), QStringLiteral("Radiology"),
                   QStringLiteral("R-1"));
        d->cmdSave->click();
        stillOpen = d->isVisible();
    });
    // An accepted date is looked for in three places: the database, the loaded job and its label.
    // The label is built anew from the date, so "08/07/2004" and "8/7/04" both show as 8/7/2004.
    if (stored.isValid()) {
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(TestApp::scalar(QStringLiteral("select jobdate from jobs")).toDate(), stored);
        QCOMPARE(TestApp::jobs()->job().date, stored);
        QCOMPARE(TestApp::jobs()->lblJob[0]->text(),
                 QStringLiteral("%1/%2/%3").arg(stored.month()).arg(stored.day()).arg(stored.year()));
    } else {
        QCOMPARE(
            TestApp::shownTexts(),
            QStringList{QStringLiteral("Please enter the date as month/day/year, for example 8/15/2004.")});
        QVERIFY(stillOpen);
        QCOMPARE(jobCount(), 0);
        QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    }
}

void tst_jobrecords::addJobStoresTheReferenceAsTyped_data() {
    // A reference is free text and must come back letter for letter on each backend, so the rows
    // hold quotes, several scripts, and a text that reads like SQL. A quote pasted into a
    // statement would end its string there; these rows pass when the reference travels as a value.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("ref");
    for (const QString& b : TestApp::backends()) {
        QTest::addRow("%s: apostrophes", qPrintable(b)) << b << "O'Brien's 'x'";
        QTest::addRow("%s: non-Latin letters", qPrintable(b)) << b << "Ærøskøbing Клиника 東京";
        QTest::addRow("%s: statement text", qPrintable(b)) << b << "x'); delete from jobs; --";
    }
}

void tst_jobrecords::addJobStoresTheReferenceAsTyped() {
    QFETCH(QString, backend);
    // The backend is chosen before makeBook(), so the clients and types are written to the same
    // database that the dialog then reads.
    TESTAPP_USE_BACKEND(backend);
    QFETCH(QString, ref);
    makeBook();
    addJobThroughMenu([&](frmAddJob* d) {
        fillAddJob(d, QStringLiteral("2/14/2024"), QStringLiteral("Acme Clinic"), QStringLiteral("Radiology"),
                   ref);
        d->cmdSave->click();
    });
    // Without a where clause this relies on the new job being the one row in the table.
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobreference from jobs")).toString(), ref);
    QCOMPARE(TestApp::jobs()->lblJob[10]->text(), ref);
    QCOMPARE(TestApp::jobs()->job().reference, ref);
}

void tst_jobrecords::addedJobIsLoadedWithMenusLocked() {
    const Book b = makeBook();
    // Both signs are read within the script: the dialog must have closed itself on Save, and with
    // Accepted, not merely been closed.
    bool accepted = false;
    addJobThroughMenu([&](frmAddJob* d) {
        fillAddJob(d, QStringLiteral("2/13/2024"), QStringLiteral("bay Hospital"),
                   QStringLiteral("Cardiology"), QStringLiteral("C-7"));
        d->cmdSave->click();
        accepted = !d->isVisible() && d->result() == QDialog::Accepted;
    });
    QVERIFY(accepted);
    QVERIFY(MessageBox::shown().isEmpty());
    // The newest row is the job just added. Its id is also what the job frame must show, so the
    // check ties the stored row to the loaded job.
    const long id = TestApp::scalar(QStringLiteral("select max(id) from jobs")).toLongLong();
    Recordset rs =
        TestApp::rows(QStringLiteral("select jobdate,jobacctid,jobtypeid,jobreference,jobchar,joblines,"
                                     "jobuploaded,jobstart,joblength from jobs where id=?"),
                      {qlonglong(id)});
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Fields(0).toDate(), QDate(2024, 2, 13));
    QCOMPARE(rs.Fields(1).toLongLong(), b.bay);
    QCOMPARE(rs.Fields(2).toLongLong(), b.cardio);
    QCOMPARE(rs.Fields(3).toString(), QStringLiteral("C-7"));
    // A new job starts with no characters and no lines counted, "." for not submitted, and nulls
    // for start and length, because it has not been timed yet.
    QCOMPARE(rs.Fields(4).toLongLong(), 0);
    QCOMPARE(rs.Fields(5).toLongLong(), 0);
    QCOMPARE(rs.Fields(6).toString(), QStringLiteral("."));
    QVERIFY(rs.Fields(7).isNull());
    QVERIFY(rs.Fields(8).isNull());

    frmJobs* jobs = TestApp::jobs();
    QVERIFY(jobs);
    // Loading follows from the save alone; the test does nothing further to open the job. While a
    // job is loaded the other menus are off and Help stays on.
    QVERIFY(TestApp::mainWindow()->isJobLoaded());
    mdiMain* m = TestApp::mainWindow();
    for (QMenu* menu : {m->mnuFile, m->mnuData, m->mnuTemp, m->mnuReports})
        QVERIFY(!menu->isEnabled());
    QVERIFY(m->mnuHelp->isEnabled());
    QVERIFY(jobs->jobFrameInView());
    QVERIFY(!jobs->dgList->isVisible());
    // The workspace was made by the new job, so the catalogue frame is in view too: the job lies on top.
    QVERIFY(jobs->children().indexOf(jobs->frJob) > jobs->children().indexOf(jobs->frTemp));
    QCOMPARE(jobs->lblJobID->text(), QString::number(id));
    QCOMPARE(jobs->lblJob[0]->text(), QStringLiteral("2/13/2024"));
    QCOMPARE(jobs->lblJob[1]->text(), QStringLiteral("bay Hospital"));
    QCOMPARE(jobs->lblJob[2]->text(), QStringLiteral("Cardiology"));
    QCOMPARE(jobs->lblJob[3]->text(), QStringLiteral("Line"));
    // The rate was stored as 0.1 and is shown as an amount with two decimals.
    QCOMPARE(jobs->lblJob[6]->text(), QStringLiteral("$0.10"));
    QCOMPARE(jobs->lblJob[10]->text(), QStringLiteral("C-7"));
    QVERIFY(jobs->txtChar->isEnabled());
    QCOMPARE(jobs->job().typeId, b.cardio);
    // Cardiology's 52 characters per line are carried in the loaded job, ready for turning a
    // character count into lines.
    QCOMPARE(jobs->job().charLine, 52);
}

void tst_jobrecords::failedInsertLoadsNoJob() {
    makeBook();
    // The argument reads as the event part of a database trigger, here one that refuses inserts
    // into jobs. It must be in place before Save, and makeBook() comes first though it writes only
    // clients and types.
    QVERIFY(JobCycle::refuse(QStringLiteral("insert on jobs")));
    QStringList kept;
    bool stillOpen = false;
    addJobThroughMenu([&](frmAddJob* d) {
        fillAddJob(d, QStringLiteral("2/14/2024"), QStringLiteral("Acme Clinic"), QStringLiteral("Radiology"),
                   QStringLiteral("R-9"));
        d->cmdSave->click();
        stillOpen = d->isVisible();
        // All four entries are kept after the failure, so the user can press Save again without
        // filling in the dialog anew.
        kept = QStringList{d->txtFields[0]->text(), d->cmbAcct->currentText(), d->cmbType->currentText(),
                           d->txtFields[1]->text()};
    });
    QCOMPARE(TestApp::shownTexts(), QStringList{kRefusedReport});
    QVERIFY(stillOpen);
    QCOMPARE(kept, (QStringList{"2/14/2024", "Acme Clinic", "Radiology", "R-9"}));
    QCOMPARE(jobCount(), 0);
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
    // The workspace window may or may not exist at this point, and both are fine; what must not
    // happen is a job frame for a job that was not stored.
    QVERIFY(!TestApp::jobs() || !TestApp::jobs()->jobFrameInView());
    QVERIFY(TestApp::mainWindow()->mnuData->isEnabled());
}

void tst_jobrecords::addJobCloseWritesNothing() {
    // The form is filled in completely, so nothing but the choice of Close over Save keeps the job
    // from being written.
    makeBook();
    addJobThroughMenu([](frmAddJob* d) {
        fillAddJob(d, QStringLiteral("2/14/2024"), QStringLiteral("Acme Clinic"), QStringLiteral("Radiology"),
                   QStringLiteral("R-1"));
        d->cmdClose->click();
    });
    QCOMPARE(jobCount(), 0);
    // The workspace is not even created when the dialog is closed without saving.
    QVERIFY(!TestApp::jobs());
    QVERIFY(!TestApp::mainWindow()->isJobLoaded());
}

void tst_jobrecords::addJobWhileAJobIsLoaded() {
    const Book b = makeBook();
    const long id = TestApp::addJob(kToday, b.acme, b.radiology, QStringLiteral("R-1"));
    JobCycle::loadJob(id, kToday);
    // The Data menu is disabled while a job is loaded, so the dialog is built directly and told of
    // the loaded job by its second argument. The refusal tested here is the dialog's own, apart
    // from the locked menu.
    frmAddJob d(TestApp::mainWindow(), TestApp::mainWindow()->isJobLoaded());
    fillAddJob(&d, QStringLiteral("2/14/2024"), QStringLiteral("Acme Clinic"), QStringLiteral("Radiology"),
               QStringLiteral("R-2"));
    d.cmdSave->click();
    QCOMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("Only one job may run at a time.")});
    QCOMPARE(jobCount(), 1);
    // The job loaded before stays loaded and is not replaced by the refused one.
    QCOMPARE(TestApp::jobs()->job().id, id);
}

// --- Edit job ---

void tst_jobrecords::editFillsTheFieldsFrame_data() {
    // The index is that of the job label clicked and of the frame that edits it. The caption is
    // the text of that label, which the dialog has to take apart again; boxes lists what all nine
    // boxes then hold, and focus the object name of the widget that should be ready.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("focus");

    const QString e;
    // The label has no leading zeros but the box gets them: 8/7/2004 becomes 08/07/2004.
    QTest::newRow("date") << 0 << "8/7/2004" << QStringList{"08/07/2004", e, e, e, e, e, e, e, e}
                          << "txtJobDate";
    // When the caption gives no date, the box stays empty and the focus goes to Apply instead of
    // the box. The start and submitted rows without a date do the same.
    QTest::newRow("date that is no date")
        << 0 << "abc" << QStringList{e, e, e, e, e, e, e, e, e} << "cmdApply(0)";
    // The caption is split into two boxes, with the time turned into 24 hours and the seconds
    // dropped: 2:30:00 PM becomes 14:30.
    QTest::newRow("start, AM/PM form")
        << 7 << "8/15/2004 2:30:00 PM" << QStringList{e, "08/15/2004", "14:30", e, e, e, e, e, e}
        << "txtStartDate";
    QTest::newRow("start, 24-hour form")
        << 7 << "8/7/2004 14:05" << QStringList{e, "08/07/2004", "14:05", e, e, e, e, e, e} << "txtStartDate";
    QTest::newRow("no start") << 7 << "" << QStringList{e, e, e, e, e, e, e, e, e} << "cmdApply(7)";
    QTest::newRow("never started") << 7 << "\u2014" << QStringList{e, e, e, e, e, e, e, e, e}
                                   << "cmdApply(7)";
    QTest::newRow("length h:m:s") << 8 << "01:02:03" << QStringList{e, e, e, "01", "02", "03", e, e, e}
                                  << "txtHr";
    // Two parts are minutes and seconds, so the hour box stays empty, yet the focus still starts
    // there. Unlike the date frames, the length frame keeps its focus in the first box even when
    // nothing could be filled in.
    QTest::newRow("length m:s") << 8 << "12:34" << QStringList{e, e, e, e, "12", "34", e, e, e} << "txtHr";
    QTest::newRow("no length") << 8 << "\u2014" << QStringList{e, e, e, e, e, e, e, e, e} << "txtHr";
    QTest::newRow("length without a colon") << 8 << "45" << QStringList{e, e, e, e, e, e, e, e, e} << "txtHr";
    QTest::newRow("submitted") << 9 << "8/7/2004 12:00"
                               << QStringList{e, e, e, e, e, e, "08/07/2004", "12:00", e} << "txtDateSub";
    QTest::newRow("not submitted") << 9 << "." << QStringList{e, e, e, e, e, e, e, e, e} << "cmdApply(9)";
    QTest::newRow("reference") << 10 << "O'Brien 東京" << QStringList{e, e, e, e, e, e, e, e, "O'Brien 東京"}
                               << "txtRefId";
}

void tst_jobrecords::editFillsTheFieldsFrame() {
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QStringList, boxes);
    QFETCH(QString, focus);
    frmEditJob d(TestApp::mainWindow());
    QCOMPARE(d.windowTitle(), QStringLiteral("Edit Job"));
    d.PopForm(index, caption);
    QCOMPARE(editTexts(d), boxes);
    // These are the fields that have an edit frame. The dialog is not shown yet, so isVisible()
    // would be false for all of them; isVisibleTo() tells which one would appear with the dialog.
    for (int i : {0, 2, 7, 8, 9, 10})
        QCOMPARE(d.frEdit[i]->isVisibleTo(&d), i == index);
    // The frame shown stands inside the dialog, above the Cancel button.
    d.show();
    // Measured after show(), when the sizes are settled. Frames of different heights share the
    // dialog, so each is checked to fit within it and to stay clear of the Cancel button.
    QVERIFY(d.rect().contains(d.frEdit[index]->geometry()));
    QVERIFY(d.frEdit[index]->geometry().bottom() < d.cmdCancel->y());
    QVERIFY(d.focusWidget());
    QCOMPARE(d.focusWidget()->objectName(), focus);
}

void tst_jobrecords::editLength_data() {
    // An hour that is empty or zero is left out, and empty minutes before seconds become 00: "0",
    // "" and "45" give 00:45. Digits are not padded, so 1, 2 and 3 give 1:2:3 and not 01:02:03.
    QTest::addColumn<QString>("hr");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("sec");
    QTest::addColumn<QString>("length");
    QTest::newRow("hour 0, no minutes") << "0"
                                        << ""
                                        << "45"
                                        << "00:45";
    QTest::newRow("no hour") << ""
                             << "5"
                             << "07"
                             << "5:07";
    QTest::newRow("hour 00") << "00"
                             << "12"
                             << "34"
                             << "12:34";
    QTest::newRow("hours taken as typed") << "1"
                                          << "2"
                                          << "3"
                                          << "1:2:3";
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "00:";
}

void tst_jobrecords::editLength() {
    QFETCH(QString, hr);
    QFETCH(QString, min);
    QFETCH(QString, sec);
    QFETCH(QString, length);
    frmEditJob d(TestApp::mainWindow());
    // The start caption differs from each row's values, so a box that was left at its old text
    // would show in the result.
    d.PopForm(8, QStringLiteral("9:9"));
    d.txtHr->setText(hr);
    d.txtMin->setText(min);
    d.txtSec->setText(sec);
    d.cmdApply[8]->click();
    // The dialog doesn't run its own loop here; accept() sets the result even so. The caller
    // learns what to change from editedField() and editedValue(), not from the boxes.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.editedField(), 8);
    QCOMPARE(d.editedValue().toString(), length);
}

void tst_jobrecords::editStartTime_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("caption");
    // 2:30 PM and 14:30 are two ways to type the same moment and must give the same caption.
    QTest::newRow("12-hour time") << "8/15/2004"
                                  << "2:30 PM"
                                  << "8/15/2004 2:30:00 PM";
    QTest::newRow("24-hour time") << "8/15/2004"
                                  << "14:30"
                                  << "8/15/2004 2:30:00 PM";
    // The frame fills its boxes with leading zeros and a 24-hour time. It must take that form
    // back, or Apply without a change would be refused.
    QTest::newRow("as the frame fills it") << "08/15/2004"
                                           << "09:05"
                                           << "8/15/2004 9:05:00 AM";
    // Ten minutes past midnight is 12:10 AM on the 12-hour clock.
    QTest::newRow("two-digit year") << "8/15/04"
                                    << "00:10"
                                    << "8/15/2004 12:10:00 AM";
}

void tst_jobrecords::editStartTime() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, caption);
    frmEditJob d(TestApp::mainWindow());
    d.PopForm(7, QString());
    d.txtStartDate->setText(date);
    d.txtStartTime->setText(time);
    d.cmdApply[7]->click();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(d.editedField(), 7);
    // The edited start is a date and time, not text, so it is put into caption form here before
    // the comparison. The submitted field below works differently and hands back text.
    QCOMPARE(TextRules::dateTimeTextAmPm(d.editedValue().toDateTime()), caption);
}

void tst_jobrecords::editSubmitted_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("caption");
    // Nothing typed leaves the job unsubmitted.
    QTest::newRow("both empty") << ""
                                << ""
                                << ".";
    // The two texts are checked but then joined with a space as they were typed: the year stays 04
    // and is not written out. This is the same text form that the jobs-submitted dialog stores.
    QTest::newRow("as typed") << "8/7/04"
                              << "12:00"
                              << "8/7/04 12:00";
    QTest::newRow("12-hour time") << "8/7/2004"
                                  << "2:30 PM"
                                  << "8/7/2004 2:30 PM";
}

void tst_jobrecords::editSubmitted() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, caption);
    frmEditJob d(TestApp::mainWindow());
    d.PopForm(9, QStringLiteral("."));
    d.txtDateSub->setText(date);
    d.txtTimeSub->setText(time);
    d.cmdApply[9]->click();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(d.editedField(), 9);
    QCOMPARE(d.editedValue().toString(), caption);
}

void tst_jobrecords::editDateAndReferenceAsTyped() {
    {
        // Each block has its own dialog, destroyed at the end of the block, so no value or result
        // carries over to the next.
        frmEditJob d(TestApp::mainWindow());
        d.PopForm(0, QStringLiteral("2/14/2024"));
        d.txtJobDate->setText(QStringLiteral("8/7/04"));
        d.cmdApply[0]->click();
        QCOMPARE(d.editedField(), 0);
        // The job date comes back as a QDate, with the two-digit year already resolved, whereas
        // the reference below comes back as plain text.
        QCOMPARE(d.editedValue().toDate(), QDate(2004, 8, 7));
    }
    {
        frmEditJob d(TestApp::mainWindow());
        d.PopForm(10, QStringLiteral("R-1"));
        QCOMPARE(d.txtRefId->toolTip(), QStringLiteral("For instance (12/25/2004)"));
        d.txtRefId->setText(QStringLiteral("O'Brien 東京 #2"));
        d.cmdApply[10]->click();
        QCOMPARE(d.editedValue().toString(), QStringLiteral("O'Brien 東京 #2"));
    }
    {
        // Cancel writes nothing.
        frmEditJob d(TestApp::mainWindow());
        d.PopForm(10, QStringLiteral("R-1"));
        d.txtRefId->setText(QStringLiteral("never"));
        d.cmdCancel->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // -1 means that nothing was applied, so a caller has no field to write.
        QCOMPARE(d.editedField(), -1);
    }
}

void tst_jobrecords::editRefusesTextThatIsNoDateOrTime_data() {
    // The box names the one widget that gets the wrong text, and the message is the one expected
    // for that kind of box.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const QString date = QStringLiteral("Please insert a date in this field.");
    const QString time = QStringLiteral("Please insert a time in this field.");
    // An empty text is refused for the job date and the start, which must have a value. The
    // submitted frame accepts two empty boxes as "not submitted", so its last row empties the time
    // alone, beside a date that is filled in.
    for (const char* t : {"13/45/2004", "2/30/2024", "abc", "", "25:61"})
        QTest::addRow("job date %s", t) << 0 << "txtJobDate" << t << date;
    for (const char* t : {"13/45/2004", "abc", ""})
        QTest::addRow("start date %s", t) << 7 << "txtStartDate" << t << date;
    // A valid date is no time, so 8/7/2004 is refused in the time box.
    for (const char* t : {"25:61", "abc", "", "8/7/2004"})
        QTest::addRow("start time %s", t) << 7 << "txtStartTime" << t << time;
    QTest::newRow("submitted date 2/30/2024") << 9 << "txtDateSub"
                                              << "2/30/2024" << date;
    QTest::newRow("submitted time 25:61") << 9 << "txtTimeSub"
                                          << "25:61" << time;
    QTest::newRow("submitted time left empty") << 9 << "txtTimeSub"
                                               << "" << time;
    QTest::newRow("length minutes abc") << 8 << "txtMin"
                                        << "abc"
                                        << "Please enter the hours, minutes and seconds as whole numbers.";
}

void tst_jobrecords::editRefusesTextThatIsNoDateOrTime() {
    QFETCH(int, index);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The label of the field in the job window gets a marker text, so that a refused Apply which
    // still wrote to the window would be noticed.
    frmJobs* jobs = TestApp::jobsWindow();
    const QString before = QStringLiteral("unchanged");
    jobs->lblJob[index]->setText(before);
    frmEditJob d(TestApp::mainWindow());
    d.PopForm(index, QStringLiteral("8/7/2004 12:00"));
    // Gives each box that PopForm left empty a valid date or time, so the text set further down is
    // the one fault and the message can't come from another box.
    for (QLineEdit* b : editBoxes(d))
        if (b->text().isEmpty())
            b->setText(b == d.txtStartTime || b == d.txtTimeSub ? QStringLiteral("12:00")
                                                                : QStringLiteral("8/7/2004"));
    // The loop above puts dates into empty length boxes too, so these three are set to plain
    // numbers here.
    d.txtHr->setText(QStringLiteral("1"));
    d.txtMin->setText(QStringLiteral("2"));
    d.txtSec->setText(QStringLiteral("3"));
    // Comes last, after all boxes have valid texts, so that none of the steps above can overwrite
    // it.
    editBox(d, box)->setText(text);
    d.show();

    d.cmdApply[index]->click();

    QCOMPARE(TestApp::shownTexts(), QStringList{message});
    QVERIFY(d.isVisible());
    // Rejected is also the value of a dialog that was never accepted, which together with
    // isVisible() means that it is still open and undecided.
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(jobs->lblJob[index]->text(), before);
    // The refused box gets the focus, the highlight and a full selection, so the next key typed
    // replaces the wrong text.
    QCOMPARE(d.focusWidget(), editBox(d, box));
    QCOMPARE(JobCycle::background(editBox(d, box)), JobCycle::kYellow);
    QCOMPARE(editBox(d, box)->selectedText(), text);
}

void tst_jobrecords::leavingADateOrTimeBoxValidates() {
    frmEditJob d(TestApp::mainWindow());
    d.PopForm(0, QStringLiteral("2/14/2024"));
    d.show();
    QVERIFY(JobCycle::focus(d.txtJobDate));
    // Entering the box selects its whole text, so the letters typed next replace the date instead
    // of being added to it.
    QCOMPARE(d.txtJobDate->selectedText(), QStringLiteral("02/14/2024"));
    QTest::keyClicks(d.txtJobDate, QStringLiteral("abc"));

    // Tab: the message, and the focus stays with the text selected.
    QTest::keyClick(d.txtJobDate, Qt::Key_Tab);
    // The message and the return of the focus are waited for, since both may follow the key press
    // only after further events.
    QTRY_COMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("Please insert a date in this field.")});
    QTRY_VERIFY(d.txtJobDate->hasFocus());
    QCOMPARE(JobCycle::background(d.txtJobDate), JobCycle::kYellow);
    QCOMPARE(d.txtJobDate->selectedText(), QStringLiteral("abc"));

    // A click on Cancel is no way out either: the box's message, and the dialog stays.
    MessageBox::clear();
    // A real mouse click moves the focus to the button first, and so sets off the check of the box
    // being left. Calling click() would not move the focus and would miss this path.
    QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    QTRY_COMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("Please insert a date in this field.")});
    QTRY_VERIFY(d.txtJobDate->hasFocus());
    QVERIFY(d.isVisible());
    QCOMPARE(d.editedField(), -1);

    // Nor Apply.
    MessageBox::clear();
    QTest::mouseClick(d.cmdApply[0], Qt::LeftButton);
    // One message and not two: leaving the box and pressing Apply must not each complain about the
    // same text.
    QTRY_COMPARE(MessageBox::shown().size(), 1);
    QVERIFY(d.isVisible());
    QCOMPARE(d.editedField(), -1);

    // A date lets the focus go.
    MessageBox::clear();
    // With a valid date the same click goes through: the focus leaves the box without a message
    // and Apply closes the dialog.
    d.txtJobDate->setText(QStringLiteral("8/15/2004"));
    QTest::mouseClick(d.cmdApply[0], Qt::LeftButton);
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(!d.isVisible());
    QCOMPARE(d.editedValue().toDate(), QDate(2004, 8, 15));
}

void tst_jobrecords::typeListIsFixedWidthAndOrdered() {
    const Book b = makeBook();
    // A type whose client has been deleted is left behind in the tables and must not be offered.
    // The client's row is removed directly, so the type itself stays.
    const long gone = TestApp::addClient(QStringLiteral("Gone Co"));
    TestApp::addType(gone, QStringLiteral("Orphan"), QStringLiteral("1"), QStringLiteral("Misc"), 0);
    TestApp::exec(QStringLiteral("delete from jobacct where id=?"), {qlonglong(gone)});
    // A very short client name, a type name too long for its column, no unit and a large rate
    // together test the ends of the line format.
    const long shortName = TestApp::addClient(QStringLiteral("Q"));
    const long shortType = TestApp::addType(shortName, QStringLiteral("A very long type name indeed"),
                                            QStringLiteral("1234.5"), QString(), 0);

    frmEditJob d(TestApp::mainWindow());
    d.PopForm(2, QStringLiteral("Radiology"));
    QCOMPARE(d.Label7->text(), QStringLiteral("Client            Acct/Type         Unit         Rate"));
    QCOMPARE(d.Label6->text(), QStringLiteral("Select from the list and click 'apply' ."));
    // The columns are made with spaces, so the list and its header line up only in a font of fixed
    // width.
    QVERIFY(d.List1->font().fixedPitch());
    QCOMPARE(d.List1->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(d.Label7->font().family(), QStringLiteral("Courier New"));
    // No row is selected beforehand, even though the dialog was opened for Radiology; the user has
    // to choose.
    QVERIFY(d.List1->selectedItems().isEmpty());
    // The columns are 18, 17, 12 and 7 characters wide: "Acme Clinic" is 11 and gets 7 spaces.
    // Longer texts are cut, the type name at 15 characters and $1,234.50 at "$1,234.".
    QCOMPARE(items(d.List1), (QStringList{
                                 "Acme Clinic       Consult          Report      $25.00 ",
                                 "Acme Clinic       Radiology        Line        $0.12  ",
                                 "bay Hospital      Cardiology       Line        $0.10  ",
                                 // A one-letter client and an empty unit leave their columns short.
                                 "Q" + QString(16, QLatin1Char(' ')) + "A very long typ" +
                                     QString(13, QLatin1Char(' ')) + "$1,234.",
                             }));
    // Each row carries the id of its type, since the cut texts of two types could be the same.
    QCOMPARE(d.List1->item(0)->data(Qt::UserRole).toLongLong(), b.consult);
    QCOMPARE(d.List1->item(2)->data(Qt::UserRole).toLongLong(), b.cardio);
    QCOMPARE(d.List1->item(3)->data(Qt::UserRole).toLongLong(), shortType);
}

void tst_jobrecords::typeApplyWithoutAChoice() {
    // Apply without a selected row must leave the dialog open with no field and no value set, so
    // the job's type can't be changed to nothing.
    makeBook();
    frmEditJob d(TestApp::mainWindow());
    d.PopForm(2, QStringLiteral("Radiology"));
    d.show();
    d.cmdApply[2]->click();
    QCOMPARE(
        TestApp::shownTexts(),
        QStringList{QStringLiteral("Please select an account/job type from the list, then click Apply.")});
    QVERIFY(d.isVisible());
    QCOMPARE(d.editedField(), -1);
    QVERIFY(!d.editedValue().isValid());
}

void tst_jobrecords::editBoxesHighlight() {
    TestApp::jobsWindow();
    // The type frame, index 2, is left out because it works with a list. Each caption is one the
    // dialog can read in full, so no box is empty or wrong when it is left.
    const struct {
        int index;
        const char* caption;
    } frames[] = {{0, "8/7/2004"}, {7, "8/7/2004 14:05"}, {8, "1:2:3"}, {9, "8/7/2004 12:00"}, {10, "R-1"}};
    for (const auto& f : frames) {
        frmEditJob d(TestApp::mainWindow());
        d.PopForm(f.index, QString::fromUtf8(f.caption));
        d.show();
        // The boxes are looked up in the frame itself, so one added to a frame later is tested
        // without a change here. The check for an empty list keeps the loop from passing without
        // testing a box.
        const QList<QLineEdit*> boxes = d.frEdit[f.index]->findChildren<QLineEdit*>();
        QVERIFY(!boxes.isEmpty());
        for (QLineEdit* box : boxes) {
            QVERIFY2(JobCycle::focus(box), qPrintable(box->objectName()));
            QCOMPARE(JobCycle::background(box), JobCycle::kYellow);
            QCOMPARE(box->selectedText(), box->text());
            // Moving the focus to Apply leaves the box without pressing the button, so the
            // highlight can be seen to go back to white while the dialog stays open.
            d.cmdApply[f.index]->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!box->hasFocus());
            QCOMPARE(JobCycle::background(box), QColor(Qt::white));
        }
        // Entering and leaving a box with a valid text must not bring up a message.
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('|'))));
    }
}

void tst_jobrecords::editHelpTexts() {
    frmEditJob d(TestApp::mainWindow());
    const QString dateTime =
        QStringLiteral("Enter values above as follows:\r\n     Date - enter 8/15/2004\r\n"
                       "     Time - enter 2:30 PM or 14:30\r\n\r\nYou must enter the / and :");
    QCOMPARE(d.Label3->text(), dateTime);
    QCOMPARE(d.Label4->text(), dateTime);
    QCOMPARE(d.Label15->text(),
             QStringLiteral(
                 "Enter the date above as follows:\r\n     Date - enter 8/15/2004\r\nYou must enter the /"));
    QCOMPARE(d.Label13->text(), QStringLiteral("Hours     Min      Secs"));
    const QStringList captions = {"Job Date",   "Job Type",           "Job Start Time",
                                  "Job Length", "Job Submitted Time", "Job Reference ID"};
    int n = 0;
    // n runs along with the captions, which stand in the order of these indices; the indices
    // themselves have gaps.
    for (int i : {0, 2, 7, 8, 9, 10}) {
        QCOMPARE(d.frEdit[i]->title(), captions.at(n++));
        QCOMPARE(d.cmdApply[i]->text(), QStringLiteral("&Apply"));
        // No frame is in view until PopForm() has chosen one.
        QVERIFY(!d.frEdit[i]->isVisibleTo(&d));
    }
    QCOMPARE(d.cmdCancel->text(), QStringLiteral("&Cancel"));
}

// --- Jobs submitted ---

namespace {
// Ids of the jobs made by makeBatch(), with which the tests look up each job's stamp afterwards.
struct Batch {
    long a = 0, b = 0, c = 0, stamped = 0;
};

// Two unsubmitted jobs today, one yesterday, one stamped the day before.
Batch makeBatch() {
    // The stamped job is the only one of 12 February, so that date must be missing from the date
    // list. The two jobs of today carry an apostrophe and non-Latin letters, so that listing and
    // stamping are tried with such references as well.
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long type = TestApp::addType(client, QStringLiteral("Radiology"), QStringLiteral("0.12"),
                                       QStringLiteral("Line"), 65);
    Batch b;
    b.a = TestApp::addJob(kToday, client, type, QStringLiteral("O'Brien-1"));
    b.b = TestApp::addJob(kToday, client, type, QStringLiteral("Ærø 東京"));
    b.c = TestApp::addJob(kToday.addDays(-1), client, type, QStringLiteral("R-3"));
    b.stamped = TestApp::addJob(kToday.addDays(-2), client, type, QStringLiteral("R-4"), 0,
                                QStringLiteral("2/12/2024 17:00"));
    return b;
}

// A date that is not in the list gives index -1, which leaves no date chosen, and the checks that
// follow then fail.
void chooseDate(frmUpload* d, const QString& date) {
    d->cmbDate->setCurrentIndex(d->cmbDate->findText(date));
}
} // namespace

void tst_jobrecords::submittedOpensWithTheUnsubmittedDates() {
    makeBatch();
    frmUpload d(TestApp::mainWindow());
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Jobs Submitted"));
    QCOMPARE(d.txtTime->text(), QStringLiteral("12:00"));
    // Sorted here because the order of the dates is not part of what this test checks.
    QStringList dates = items(d.cmbDate);
    dates.sort();
    QCOMPARE(dates, (QStringList{"2/13/2024", "2/14/2024"}));
    QCOMPARE(d.cmbDate->currentText(), QString());
    QCOMPARE(d.List1->count(), 0);
    // The submitted date stays empty until a date is chosen, while the time starts at 12:00.
    QCOMPARE(d.txtDate->text(), QString());
    QCOMPARE(d.focusWidget(), d.cmbDate);
    QCOMPARE(d.cmdClose->text(), QStringLiteral("&Close/Done"));
    QVERIFY(d.findChildren<QLabel*>().size() >= 5);
    QStringList labels;
    for (QLabel* l : d.findChildren<QLabel*>())
        labels << l->text();
    QVERIFY(labels.contains(QStringLiteral("Enter submitted date & time:")));
}

void tst_jobrecords::choosingADateListsItsReferences() {
    makeBatch();
    frmUpload d(TestApp::mainWindow());
    chooseDate(&d, QStringLiteral("2/14/2024"));
    QStringList refs = items(d.List1);
    refs.sort();
    QCOMPARE(refs, (QStringList{"O'Brien-1", "Ærø 東京"}));
    // Choosing a date also copies it into the submitted-date box, as the likely day of submission.
    // The second choice below shows that both the list and this box follow along.
    QCOMPARE(d.txtDate->text(), QStringLiteral("2/14/2024"));
    QCOMPARE(d.List1->selectionMode(), QAbstractItemView::MultiSelection);
    chooseDate(&d, QStringLiteral("2/13/2024"));
    QCOMPARE(items(d.List1), QStringList{"R-3"});
    QCOMPARE(d.txtDate->text(), QStringLiteral("2/13/2024"));
}

void tst_jobrecords::submittedNeedsDateAndTime_data() {
    QTest::addColumn<QString>("missing");
    QTest::newRow("no date chosen") << "choice";
    QTest::newRow("date emptied") << "date";
    QTest::newRow("time emptied") << "time";
}

void tst_jobrecords::submittedNeedsDateAndTime() {
    QFETCH(QString, missing);
    const Batch b = makeBatch();
    frmUpload d(TestApp::mainWindow());
    d.show();
    // In the "choice" row nothing is chosen, so list and date box stay empty. In the other two
    // rows all jobs of the day are selected and one box is cleared, so the missing text alone
    // stops the stamping.
    if (missing != QLatin1String("choice")) {
        chooseDate(&d, QStringLiteral("2/14/2024"));
        select(d.List1, items(d.List1));
        (missing == QLatin1String("date") ? d.txtDate : d.txtTime)->clear();
    }
    d.cmdSave->click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral(
                 "Make sure a date is selected in the drop down box and both a date and time are entered.")});
    QVERIFY(d.isVisible());
    QCOMPARE(stampOf(b.a), QStringLiteral("."));
    QCOMPARE(stampOf(b.b), QStringLiteral("."));
}

void tst_jobrecords::stampTexts_data() {
    // The result is either the stamp to be stored or the message to be shown. The test tells them
    // apart by the opening word "Please", so the message in a new row must start with it too.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("result");
    const QString badDate =
        QStringLiteral("Please enter the submitted date as month/day/year, for example 8/7/2004.");
    const QString badTime = QStringLiteral("Please enter the submitted time as 2:30 PM or 14:30.");
    QTest::newRow("typed date and time") << "8/7/2004"
                                         << "12:00"
                                         << "8/7/2004 12:00";
    // The date is checked but stored as it was typed, without writing out the year or converting
    // the time.
    QTest::newRow("two-digit year kept as typed") << "8/7/04"
                                                  << "2:30 PM"
                                                  << "8/7/04 2:30 PM";
    QTest::newRow("13/45/2004") << "13/45/2004"
                                << "12:00" << badDate;
    QTest::newRow("2/30/2024") << "2/30/2024"
                               << "12:00" << badDate;
    QTest::newRow("letters for the date") << "abc"
                                          << "12:00" << badDate;
    QTest::newRow("a time for the date") << "25:61"
                                         << "12:00" << badDate;
    QTest::newRow("25:61") << "2/14/2024"
                           << "25:61" << badTime;
    QTest::newRow("letters for the time") << "2/14/2024"
                                          << "noon" << badTime;
}

void tst_jobrecords::stampTexts() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, result);
    const Batch b = makeBatch();
    frmUpload d(TestApp::mainWindow());
    d.show();
    chooseDate(&d, QStringLiteral("2/13/2024"));
    select(d.List1, {QStringLiteral("R-3")});
    // Set after the date was chosen, since that choice fills this box and would undo the text of
    // the row.
    d.txtDate->setText(date);
    d.txtTime->setText(time);
    d.cmdSave->click();
    if (result.startsWith(QLatin1String("Please"))) {
        QCOMPARE(TestApp::shownTexts(), QStringList{result});
        QVERIFY(d.isVisible());
        QCOMPARE(stampOf(b.c), QStringLiteral("."));
    } else {
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(stampOf(b.c), result);
    }
}

void tst_jobrecords::stampingSomeKeepsTheDialog() {
    const Batch b = makeBatch();
    frmUpload d(TestApp::mainWindow());
    d.show();
    chooseDate(&d, QStringLiteral("2/14/2024"));
    select(d.List1, {QStringLiteral("Ærø 東京")});
    // The date chosen above picks which jobs are listed, and the one typed here is the stamp. They
    // differ on purpose, to show that the stamp comes from the box and not from the choice.
    d.txtDate->setText(QStringLiteral("2/15/2024"));
    d.txtTime->setText(QStringLiteral("9:30"));
    d.cmdSave->click();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(stampOf(b.b), QStringLiteral("2/15/2024 9:30"));
    QCOMPARE(stampOf(b.a), QStringLiteral("."));
    QVERIFY(d.isVisible());
    // The stamped job is gone from the list at once, and the dialog stays open because one job of
    // the day is left.
    QCOMPARE(items(d.List1), QStringList{"O'Brien-1"});
    // What the user typed stays for the next jobs of the batch.
    QCOMPARE(d.txtDate->text(), QStringLiteral("2/15/2024"));
    QCOMPARE(d.txtTime->text(), QStringLiteral("9:30"));
}

void tst_jobrecords::stampingAllClosesAndListsToday() {
    const Batch b = makeBatch();
    bool closed = false;
    // Opened from its menu entry here, because the test is also about what the main window does
    // once the dialog has closed.
    Modal::pushHandler([&](QDialog* dlg) {
        auto* d = static_cast<frmUpload*>(dlg);
        chooseDate(d, QStringLiteral("2/14/2024"));
        select(d->List1, items(d->List1));
        d->txtTime->setText(QStringLiteral("16:45"));
        d->cmdSave->click();
        // The dialog closes when the chosen day has no jobs left, even though the job of 13
        // February is still not submitted.
        closed = !d->isVisible();
    });
    TestApp::mainWindow()->mnuDataJobsUp_Click();
    QVERIFY(closed);
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(stampOf(b.a), QStringLiteral("2/14/2024 16:45"));
    QCOMPARE(stampOf(b.b), QStringLiteral("2/14/2024 16:45"));
    QCOMPARE(stampOf(b.c), QStringLiteral("."));
    QCOMPARE(stampOf(b.stamped), QStringLiteral("2/12/2024 17:00"));
    frmJobs* jobs = TestApp::jobs();
    QVERIFY(jobs);
    QCOMPARE(jobs->sDGList, QStringLiteral("JOB"));
    // The list now shows the two jobs of today, without those of 12 and 13 February. Column 7
    // holds the submitted text, so the new stamp is already in view.
    QCOMPARE(jobs->gridModel()->rowCount(), 2);
    QCOMPARE(jobs->gridModel()->data(jobs->gridModel()->index(0, 7)).toString(),
             QStringLiteral("2/14/2024 16:45"));
}

void tst_jobrecords::stampingNothingWritesNothing() {
    const Batch b = makeBatch();
    frmUpload d(TestApp::mainWindow());
    d.show();
    chooseDate(&d, QStringLiteral("2/14/2024"));
    const QStringList before = items(d.List1);
    // With no row selected, Save is no error: there is no message, no change, and the dialog
    // stays.
    d.cmdSave->click();
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(d.isVisible());
    QCOMPARE(items(d.List1), before);
    QCOMPARE(stampOf(b.a), QStringLiteral("."));
    QCOMPARE(stampOf(b.b), QStringLiteral("."));
}

void tst_jobrecords::onlyTheListedJobIsStamped() {
    // Three jobs share a reference but for case: the listed one, one of another day, and one
    // already stamped. An update that went by reference would change the others as well.
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long type = TestApp::addType(client, QStringLiteral("Radiology"), QStringLiteral("0.12"),
                                       QStringLiteral("Line"), 65);
    const long listed = TestApp::addJob(kToday, client, type, QStringLiteral("R-1"));
    const long otherDay = TestApp::addJob(kToday.addDays(-1), client, type, QStringLiteral("R-1"));
    const long already =
        TestApp::addJob(kToday, client, type, QStringLiteral("r-1"), 0, QStringLiteral("old stamp"));
    frmUpload d(TestApp::mainWindow());
    d.show();
    chooseDate(&d, QStringLiteral("2/14/2024"));
    // The stamped job doesn't count as a repetition, so the remaining one is listed by its
    // reference without an id.
    QCOMPARE(items(d.List1), QStringList{"R-1"});
    select(d.List1, {QStringLiteral("R-1")});
    d.cmdSave->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(stampOf(listed), QStringLiteral("2/14/2024 12:00"));
    QCOMPARE(stampOf(otherDay), QStringLiteral("."));
    QCOMPARE(stampOf(already), QStringLiteral("old stamp"));
}

void tst_jobrecords::repeatedReferencesStampOnlyTheSelectedJob() {
    // Three unsubmitted jobs of one day have references that are equal when case is ignored, and a
    // fourth stands alone. Their order in the list is the order in which they were added.
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long type = TestApp::addType(client, QStringLiteral("Radiology"), QStringLiteral("0.12"),
                                       QStringLiteral("Line"), 65);
    const long first = TestApp::addJob(kToday, client, type, QStringLiteral("ab-1"));
    const long second = TestApp::addJob(kToday, client, type, QStringLiteral("AB-1"));
    const long third = TestApp::addJob(kToday, client, type, QStringLiteral("ab-1"));
    const long single = TestApp::addJob(kToday, client, type, QStringLiteral("X-9"));
    frmUpload d(TestApp::mainWindow());
    d.show();
    chooseDate(&d, QStringLiteral("2/14/2024"));
    // Each job once; where references repeat without regard to case, with its id.
    const QString firstItem = QStringLiteral("ab-1  (job %1)").arg(first);
    const QString secondItem = QStringLiteral("AB-1  (job %1)").arg(second);
    const QString thirdItem = QStringLiteral("ab-1  (job %1)").arg(third);
    QCOMPARE(items(d.List1), (QStringList{firstItem, secondItem, thirdItem, "X-9"}));
    // The id in the text makes the three rows different, so exactly one of them is selected.
    select(d.List1, {secondItem});
    d.cmdSave->click();
    QVERIFY(d.isVisible());
    QCOMPARE(stampOf(second), QStringLiteral("2/14/2024 12:00"));
    QCOMPARE(stampOf(first), QStringLiteral("."));
    QCOMPARE(stampOf(third), QStringLiteral("."));
    QCOMPARE(stampOf(single), QStringLiteral("."));
    // The two that remain still repeat each other, so they keep their ids after the list is filled
    // again.
    QCOMPARE(items(d.List1), (QStringList{firstItem, thirdItem, "X-9"}));
}

void tst_jobrecords::jobsOfADeletedClientAreNotOffered() {
    // One job of the deleted client stands alone on its day, so that date must not be offered. The
    // other shares today with jobs that are listed, so it tests the list of references rather than
    // the dates.
    makeBatch();
    const long gone = TestApp::addClient(QStringLiteral("Gone"));
    const long goneType =
        TestApp::addType(gone, QStringLiteral("G"), QStringLiteral("1"), QStringLiteral("Report"), 0);
    TestApp::addJob(kToday.addDays(-5), gone, goneType, QStringLiteral("G-1"));
    TestApp::addJob(kToday, gone, goneType, QStringLiteral("G-2"));
    TestApp::exec(QStringLiteral("delete from jobacct where id=?"), {qlonglong(gone)});
    frmUpload d(TestApp::mainWindow());
    QStringList dates = items(d.cmbDate);
    dates.sort();
    QCOMPARE(dates, (QStringList{"2/13/2024", "2/14/2024"}));
    chooseDate(&d, QStringLiteral("2/14/2024"));
    QStringList refs = items(d.List1);
    refs.sort();
    QCOMPARE(refs, (QStringList{"O'Brien-1", "Ærø 東京"}));
}

void tst_jobrecords::failedStampStaysListed() {
    const Batch b = makeBatch();
    // The refusal is limited to one reference, so one of the two updates fails and the other goes
    // through. The doubled apostrophe is how SQL writes one inside a string.
    QVERIFY(JobCycle::refuse(QStringLiteral("update on jobs when old.jobreference='O''Brien-1'")));
    frmUpload d(TestApp::mainWindow());
    d.show();
    chooseDate(&d, QStringLiteral("2/14/2024"));
    select(d.List1, items(d.List1));
    d.cmdSave->click();
    QCOMPARE(TestApp::shownTexts(), QStringList{kRefusedReport});
    QVERIFY(d.isVisible());
    QCOMPARE(stampOf(b.a), QStringLiteral("."));
    // The jobs are stamped one by one: the refused one doesn't undo the one that was stored. It
    // stays listed, so the user can try it again.
    QCOMPARE(stampOf(b.b), QStringLiteral("2/14/2024 12:00"));
    QCOMPARE(items(d.List1), QStringList{"O'Brien-1"});
}

// --- The whole cycle ---

void tst_jobrecords::wholeCycleAsANewUser() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    // Each step uses what the step before it left in the database and the windows, so their order
    // can't be changed. Where a step opens a dialog, its script is queued just before the click
    // that opens it.
    mdiMain* main = TestApp::mainWindow();

    // A client and a type.
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmAddAcct*>(d);
        dlg->txtName->setText(QStringLiteral("O'Hara Radiology"));
        dlg->cmdSave->click();
    });
    main->mnuDataAcctAdd_Click();
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmAddType*>(d);
        // Finds the client that the dialog before has just stored, so the type dialog must read
        // the clients afresh when it opens.
        dlg->cmbAcct->setCurrentIndex(dlg->cmbAcct->findText(QStringLiteral("O'Hara Radiology")));
        dlg->txtFields[0]->setText(QStringLiteral("Chest X-ray"));
        dlg->txtFields[1]->setText(QStringLiteral("0.12"));
        dlg->cmbUnit->setCurrentIndex(dlg->cmbUnit->findText(QStringLiteral("Line")));
        dlg->txtFields[2]->setText(QStringLiteral("65"));
        dlg->cmdSave->click();
    });
    main->mnuDataTypeAdd_Click();
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('|'))));

    // A job, handed straight to the job frame.
    addJobThroughMenu([](frmAddJob* d) {
        fillAddJob(d, QStringLiteral("2/14/2024"), QStringLiteral("O'Hara Radiology"),
                   QStringLiteral("Chest X-ray"), QStringLiteral("CX-1001"));
        d->cmdSave->click();
    });
    frmJobs* jobs = TestApp::jobs();
    QVERIFY(jobs && jobs->jobFrameInView());
    QVERIFY(!main->mnuData->isEnabled());
    // The timer is stopped so that real seconds can't add to the ones fed in below and the length
    // comes out exact.
    jobs->Timer1->stop();

    // Timed for 12 minutes 5 seconds.
    QTest::mouseClick(jobs->cmdStart, Qt::LeftButton);
    // 725 seconds are 12 times 60 plus 5, shown as 0:12:05.
    JobCycle::tick(jobs, 725);
    QTest::mouseClick(jobs->cmdStop, Qt::LeftButton);
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:12:05"));

    // Counted: 1000 characters typed, then the box is left.
    QVERIFY(JobCycle::focus(jobs->txtChar));
    QTest::keyClicks(jobs->txtChar, QStringLiteral("1000"));
    QTest::keyClick(jobs->txtChar, Qt::Key_Tab);
    // 1000 characters at 65 to the line are 15.38, counted as 15 lines; 15 times 0.12 is $1.80.
    // The count is worked out when the box is left, so it is waited for.
    QTRY_COMPARE(jobs->lblJob[5]->text(), QStringLiteral("15"));
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$1.80"));

    // A field corrected.
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmEditJob*>(d);
        QCOMPARE(dlg->txtRefId->text(), QStringLiteral("CX-1001"));
        dlg->txtRefId->setText(QStringLiteral("CX-1001a"));
        dlg->cmdApply[10]->click();
    });
    // The click on the label opens the edit dialog and runs the script above, so the new reference
    // can be compared as soon as the click returns.
    QTest::mouseClick(jobs->lblJob[10], Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(jobs->lblJob[10]->text(), QStringLiteral("CX-1001a"));

    // Saved, and seen in the day's list with its amount.
    QTest::mouseClick(jobs->cmdSave, Qt::LeftButton);
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('|'))));
    // Saving ends the loaded job: the menus that were locked are free again and the day's list is
    // back in view.
    QVERIFY(main->mnuData->isEnabled());
    QVERIFY(jobs->dgList->isVisible());
    GridModel* grid = jobs->gridModel();
    QCOMPARE(grid->rowCount(), 1);
    // Columns 4, 6, 8 and 9 hold the reference, the length, the lines and the amount; column 7,
    // the submitted text, is checked after the stamping. The count and total below the list cover
    // this one job.
    QCOMPARE(grid->data(grid->index(0, 4)).toString(), QStringLiteral("CX-1001a"));
    QCOMPARE(grid->data(grid->index(0, 6)).toString(), QStringLiteral("0:12:05"));
    QCOMPARE(grid->data(grid->index(0, 8)).toString(), QStringLiteral("15"));
    QCOMPARE(grid->data(grid->index(0, 9)).toString(), QStringLiteral("$1.80"));
    QCOMPARE(jobs->txtCount->text(), QStringLiteral("1"));
    QCOMPARE(jobs->txtTotal->text(), QStringLiteral("$1.80"));

    // Stamped submitted.
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmUpload*>(d);
        chooseDate(dlg, QStringLiteral("2/14/2024"));
        QCOMPARE(items(dlg->List1), QStringList{"CX-1001a"});
        select(dlg->List1, {QStringLiteral("CX-1001a")});
        dlg->cmdSave->click();
    });
    main->mnuDataJobsUp_Click();
    QVERIFY(MessageBox::shown().isEmpty());
    // The model is the one fetched before the stamping, so the list must be refilled in place. The
    // stamp is the chosen date with the dialog's own 12:00, as the script typed neither.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->data(grid->index(0, 7)).toString(), QStringLiteral("2/14/2024 12:00"));
}

// A class with Q_OBJECT in a .cpp file needs its generated moc code included after it, as the next
// line does; the name there must match this source file's.
QTEST_MAIN(tst_jobrecords)
#include "tst_jobrecords.moc"
