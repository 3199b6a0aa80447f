// Clients and their account/job types: the two dialogs and what they write.
#include "app/mdiMain.h"
#include "domain/DocumentCount.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using platform::MessageBox;
using platform::Modal;

// Runs the client dialog and the acct/type dialog against a database and checks what they leave in
// the tables, in the list window and in the message boxes. A test seeds rows through TestApp, then
// either constructs a dialog directly or reaches it from a menu or the grid, with a Modal handler
// pushed beforehand to act as the user. Results are read back by SQL, from the list window or by
// filling a second dialog from the saved row. The tests share one main window, the record of
// message boxes and the default locale, while init gives them a new application folder. Where a
// test has a backend column, the backend is selected before any rows are seeded.
class tst_reference : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test. Asking for the main window here means it is
    // there before any dialog takes it as parent.
    void initTestCase() {
        TestApp::initTestCase();
        TestApp::mainWindow();
    }
    // Qt Test calls this before every test function and again for every data row. The tests depend
    // on it: they select without a where clause or expect a count of 1, which holds only if no
    // earlier row left records behind.
    void init() { TestApp::freshAppFolder(); }

    // The rows come from TestApp and must supply the column named backend that the test fetches.
    // The other menu and grid tests do the same.
    void clientAddFromMenu_data() { TestApp::backendRows(); }
    void clientAddFromMenu();
    void clientEditFromGrid_data() { TestApp::backendRows(); }
    void clientEditFromGrid();
    void clientEmptyAndQuotedNames_data();
    void clientEmptyAndQuotedNames();
    void clientDelete_data();
    void clientDelete();
    void clientCancelWritesNothing();
    void clientPopFormWithoutRow();

    void typeAddFromMenu_data() { TestApp::backendRows(); }
    void typeAddFromMenu();
    void typeEditFromGrid_data() { TestApp::backendRows(); }
    void typeEditFromGrid();
    void typeValidation_data();
    void typeValidation();
    void typeWithoutClientIsRefused();
    void typeTabOrderReadsDownTheForm();
    void typedRatesAsPeopleTypeThem_data();
    void typedRatesAsPeopleTypeThem();
    void hourlyTypeKeepsItsIncrement();
    void typeNonLineIgnoresEmptyCharsPerLine();
    void typeRateShownPlain();
    void typeWhoseClientIsGone();
    void typeDelete_data();
    void typeDelete();
    void typeCountingRule_data();
    void typeCountingRule();
    void olderTypesCountWithSpaces();
    void rateChangeAppliedOrNot_data();
    void rateChangeAppliedOrNot();
    void unitLockedWhileTheTypeHasJobs();
    void clientTurnaroundAndWeekends_data();
    void clientTurnaroundAndWeekends();
    void typeTurnaroundAndStat_data();
    void typeTurnaroundAndStat();
    void turnaroundHoursRefused_data();
    void turnaroundHoursRefused();
    void olderClientsAndTypesHaveNoTurnaround();
};

// Adds a client the way a user does, from the menu to the refreshed list. The handler has to be
// pushed before the action is triggered, because the dialog is shown and closed within trigger()
// and the checks below it run afterwards.
void tst_reference::clientAddFromMenu() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = qobject_cast<frmAddAcct*>(d);
        // QVERIFY returns on failure, here from the lambda only, so a dialog of the wrong class is
        // reported before the null pointer is used.
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Add Client"));
        // A dash in place of the number means that the dialog holds no stored row, and so there is
        // nothing to delete.
        QCOMPARE(dlg->lblID->text(), QStringLiteral("\u2014"));
        QVERIFY(!dlg->cmdDelete->isEnabled());
        QCOMPARE(dlg->Label1->text(), QStringLiteral("ID:"));
        QCOMPARE(dlg->Label3->text(), QStringLiteral("Name:"));
        QTest::keyClicks(dlg->txtName, QStringLiteral("Acme Clinic"));
        dlg->cmdSave->click();
    });
    TestApp::mainWindow()->mnuDataAcctAdd->trigger();
    QCOMPARE(Modal::shownCount(), 1);
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctname from jobacct")).toString(),
             QStringLiteral("Acme Clinic"));
    // The test never calls ShowList itself. The client list with its one new row has to come from
    // the menu action and the save.
    frmJobs* w = TestApp::jobs();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Clients List"));
    QCOMPARE(w->gridModel()->rowCount(), 1);
    QVERIFY(MessageBox::shown().isEmpty());
}

// Edits the second of two clients through the grid. The second client is there to show that the
// right row is opened and that the update touches no other.
void tst_reference::clientEditFromGrid() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const long a = TestApp::addClient(QStringLiteral("Acme"));
    const long b = TestApp::addClient(QStringLiteral("Beta"));
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("accts"), QDate());
    Modal::pushHandler([b](QDialog* d) {
        auto* dlg = qobject_cast<frmAddAcct*>(d);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Edit Client"));
        QCOMPARE(dlg->lblID->text(), QString::number(b));
        QCOMPARE(dlg->txtName->text(), QStringLiteral("Beta"));
        QVERIFY(dlg->cmdDelete->isEnabled());
        dlg->txtName->setText(QStringLiteral("Beta Medical"));
        dlg->cmdSave->click();
    });
    // GridClick opens the record of the current row, so the row is chosen first. Rows count from
    // 0: row 1 is Beta, and column 1 holds the name.
    w->dgList->setCurrentIndex(w->gridModel()->index(1, 1));
    w->GridClick();
    QCOMPARE(Modal::shownCount(), 1);
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select acctname from jobacct where id=?"), {qlonglong(b)}).toString(),
        QStringLiteral("Beta Medical"));
    // The neighbour keeps its name, which shows that the update is limited to one id.
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select acctname from jobacct where id=?"), {qlonglong(a)}).toString(),
        QStringLiteral("Acme"));
    // The same grid is read without another ShowList here, so the save must have refreshed it.
    QCOMPARE(w->gridModel()->data(w->gridModel()->index(1, 1)).toString(), QStringLiteral("Beta Medical"));
}

// Names that must come back exactly as typed. An apostrophe ends an SQL string literal and two
// dashes start an SQL comment, so these rows fail if the text is pasted unescaped into a
// statement. The empty name is accepted and makes a row too.
void tst_reference::clientEmptyAndQuotedNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien");
    QTest::newRow("quotes and semicolons") << QStringLiteral("\"Dr\"; '--");
}

// Saves a name and reads it back through a second dialog, so that the text compared comes from the
// database and not from the first dialog's own box.
void tst_reference::clientEmptyAndQuotedNames() {
    QFETCH(QString, name);
    frmAddAcct dlg(TestApp::mainWindow());
    dlg.txtName->setText(name);
    dlg.cmdSave_Click();
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")).toInt(), 1);
    // With exactly one row in the table, the highest id is the id just written.
    const long id = TestApp::scalar(QStringLiteral("select max(id) from jobacct")).toLongLong();
    frmAddAcct again(TestApp::mainWindow());
    again.PopForm(id);
    QCOMPARE(again.txtName->text(), name);
}

// The question counts the jobs the delete hides: jobs of the client still listed, not those of
// another client or those already hidden by a deleted type.
void tst_reference::clientDelete_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("jobs");
    // Rows of the client left in jobacct after the answer: 0 when it was deleted, 1 when it was
    // kept.
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QString>("question");
    for (const QString& b : TestApp::backends()) {
        QTest::addRow("%s: Yes, one job", qPrintable(b))
            << b << int(MessageBox::AnswerYes) << 1 << 0
            << QStringLiteral("This client has 1 job. It will no longer be listed or "
                              "reported. Delete anyway?");
        QTest::addRow("%s: No, one job", qPrintable(b))
            << b << int(MessageBox::AnswerNo) << 1 << 1
            << QStringLiteral("This client has 1 job. It will no longer be listed or "
                              "reported. Delete anyway?");
        // The wording follows the number: one job gives "1 job. It will", three give "3 jobs. They
        // will".
        QTest::addRow("%s: Yes, three jobs", qPrintable(b))
            << b << int(MessageBox::AnswerYes) << 3 << 0
            << QStringLiteral("This client has 3 jobs. They will no longer be listed "
                              "or reported. Delete anyway?");
        // The client still has one job hidden by its deleted type in this row. The plain question
        // shows that such a job is not counted.
        QTest::addRow("%s: Yes, no jobs", qPrintable(b))
            << b << int(MessageBox::AnswerYes) << 0 << 0
            << QStringLiteral("Are you sure you want to delete this client?");
    }
}

// Builds a client with the given number of listed jobs plus one hidden job, and another client
// with a job of its own. For three jobs the table holds five, and the question must say 3.
void tst_reference::clientDelete() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    QFETCH(int, answer);
    QFETCH(int, jobs);
    QFETCH(int, remaining);
    QFETCH(QString, question);
    const long c = TestApp::addClient(QStringLiteral("Acme"));
    const long t = TestApp::addType(c, QStringLiteral("R"), QStringLiteral("1"), QStringLiteral("Report"), 0);
    const long gone =
        TestApp::addType(c, QStringLiteral("G"), QStringLiteral("1"), QStringLiteral("Report"), 0);
    const long other = TestApp::addClient(QStringLiteral("Other"));
    const long ot =
        TestApp::addType(other, QStringLiteral("O"), QStringLiteral("1"), QStringLiteral("Report"), 0);
    for (int i = 0; i < jobs; ++i)
        TestApp::addJob(QDate(2024, 2, 14), c, t, QStringLiteral("j%1").arg(i));
    // The job is added while its type exists, and then the type's row is removed with plain SQL.
    // What is left is a job row whose type matches nothing, which is how a job comes to be hidden.
    TestApp::addJob(QDate(2024, 2, 14), c, gone, QStringLiteral("hidden already"));
    TestApp::exec(QStringLiteral("delete from accttype where id=?"), {qlonglong(gone)});
    TestApp::addJob(QDate(2024, 2, 14), other, ot, QStringLiteral("another's"));
    frmAddAcct dlg(TestApp::mainWindow());
    // As the main window connects it.
    QObject::connect(&dlg, &frmAddAcct::saved, TestApp::mainWindow(), &mdiMain::mnuDataAcctList_Click);
    dlg.PopForm(c);
    dlg.show();
    QSignalSpy saved(&dlg, &frmAddAcct::saved);
    // The answer is queued before the click, since the box is asked and answered inside it.
    MessageBox::setNextAnswer(MessageBox::Answer(answer));
    dlg.cmdDelete->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    const auto box = MessageBox::shown().first();
    QCOMPARE(box.text, question);
    QCOMPARE(box.title, QStringLiteral("Just a minute there!"));
    QCOMPARE(box.buttons, MessageBox::YesNo);
    QCOMPARE(box.icon, MessageBox::Exclamation);
    // No is the default button, so pressing Enter without reading does not delete the client.
    QCOMPARE(box.defaultButton, MessageBox::AnswerNo);
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select count(*) from jobacct where id=?"), {qlonglong(c)}).toInt(),
        remaining);
    // Either way the dialog closes and the client list is shown; types and jobs stay.
    QVERIFY(!dlg.isVisible());
    // The signal is expected once for Yes and for No alike. The main window's list slot is
    // connected to it, which is why the client list appears in both cases.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(TestApp::jobs()->windowTitle(), QStringLiteral("Clients List"));
    // The type still points at the client's id, even when the client's own row has gone.
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctid from accttype where id=?"), {qlonglong(t)})
                 .toLongLong(),
             c);
    // The extra one is the job hidden by its deleted type, so the row with three jobs expects 4.
    // Deleting a client removes no job rows.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs where jobacctid=?"), {qlonglong(c)})
                 .toInt(),
             jobs + 1);
}

// Changes the name and then cancels. The window is put on the job list first, so that a switch to
// the client list would show in the title at the end.
void tst_reference::clientCancelWritesNothing() {
    const long c = TestApp::addClient(QStringLiteral("Acme"));
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"), QDate());
    frmAddAcct dlg(TestApp::mainWindow());
    dlg.PopForm(c);
    dlg.show();
    dlg.txtName->setText(QStringLiteral("Changed"));
    dlg.cmdCancel->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctname from jobacct")).toString(),
             QStringLiteral("Acme"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Job List"));
}

// Fills the dialog from an id that has no row. The title still says Edit, but the dash and the
// disabled Delete button show that no record is loaded, and saving must insert a new client
// instead of updating a row that is not there.
void tst_reference::clientPopFormWithoutRow() {
    frmAddAcct dlg(TestApp::mainWindow());
    dlg.PopForm(4242);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit Client"));
    QCOMPARE(dlg.lblID->text(), QStringLiteral("\u2014"));
    QVERIFY(!dlg.cmdDelete->isEnabled());
    dlg.txtName->setText(QStringLiteral("New one"));
    dlg.cmdSave->click();
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")).toInt(), 1);
}

// Adds a type from the menu and follows each entry into its column. Two clients are needed: with a
// single one the dialog would choose it by itself, and the empty choice checked below would not
// occur.
void tst_reference::typeAddFromMenu() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    TestApp::addClient(QStringLiteral("Acme"));
    const long b = TestApp::addClient(QStringLiteral("O'Brien"));
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = qobject_cast<frmAddType*>(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Add Account/Job Type"));
        QCOMPARE(dlg->lblID->text(), QStringLiteral("\u2014"));
        QVERIFY(!dlg->cmdDelete->isEnabled());
        QCOMPARE(dlg->cmbAcct->count(), 2);
        QCOMPARE(dlg->cmbAcct->currentIndex(), -1);
        // The order of the units matters as well as their names, because other tests pick a unit
        // by position, such as index 2 for Hourly.
        QStringList units;
        for (int i = 0; i < dlg->cmbUnit->count(); ++i)
            units << dlg->cmbUnit->itemText(i);
        QCOMPARE(units, (QStringList{"Line", "Report", "Hourly", "Misc"}));
        QCOMPARE(dlg->cmbUnit->currentText(), QStringLiteral("Line"));
        const QStringList labels = {"ID:", "Client:", "Rate:", "Unit:", "Name:", "Char/line:"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(dlg->lblLabels[i]->text(), labels[i]);
        // Index 1 is the second client, O'Brien, whose id is compared with acctid below. Of the
        // text boxes, 0 is the name, 1 the rate and 2 the characters per line.
        dlg->cmbAcct->setCurrentIndex(1);
        dlg->txtFields[0]->setText(QStringLiteral("Dr's letters"));
        dlg->txtFields[1]->setText(QStringLiteral("0.125"));
        dlg->txtFields[2]->setText(QStringLiteral("65"));
        dlg->cmdSave->click();
    });
    TestApp::mainWindow()->mnuDataTypeAdd->trigger();
    Recordset rs =
        TestApp::rows(QStringLiteral("select acctid,accttype,acctrate,acctunit,acctcharline from accttype"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Fields(0).toLongLong(), b);
    QCOMPARE(rs.Fields(1).toString(), QStringLiteral("Dr's letters"));
    // Currency counts in ten-thousandths, so 0.125 is stored as 1250 units with no rounding to
    // cents.
    QCOMPARE(rs.Fields(2).value<Currency>(), Currency::fromUnits(1250));
    QCOMPARE(rs.Fields(3).toString(), QStringLiteral("Line"));
    QCOMPARE(rs.Fields(4).toLongLong(), 65);
    QCOMPARE(TestApp::jobs()->windowTitle(), QStringLiteral("Job Type List"));
    // The rate with all its decimals.
    QCOMPARE(TestApp::jobs()->gridModel()->data(TestApp::jobs()->gridModel()->index(0, 3)).toString(),
             QStringLiteral("$0.125"));
}

// Rates as typed under two locales, with the ten-thousandths they must be stored as or the message
// that refuses them. Since a negative rate is never accepted, -1 is free to mark a refusal.
void tst_reference::typedRatesAsPeopleTypeThem_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("units"); // -1: refused
    QTest::addColumn<QString>("message");
    const QString en = QStringLiteral("Please enter the rate as an amount, for example 0.12.");
    const QString de = QStringLiteral("Please enter the rate as an amount, for example 0,12.");
    QTest::newRow("en_US with the symbol") << "en_US"
                                           << "$0.12" << 1200LL << QString();
    // The comma is a thousands separator here: 1,234.50 times 10,000 is 12,345,000 units.
    QTest::newRow("en_US with thousands") << "en_US"
                                          << "$1,234.50" << 12345000LL << QString();
    QTest::newRow("en_US words") << "en_US"
                                 << "twelve cents" << -1LL << en;
    // A negative amount is readable as a number, so it gets a message of its own and not the one
    // about the format.
    QTest::newRow("en_US negative") << "en_US"
                                    << "-0.12" << -1LL << QStringLiteral("The rate cannot be negative.");
    QTest::newRow("de_DE decimal comma") << "de_DE"
                                         << "0,15" << 1500LL << QString();
    QTest::newRow("de_DE thousands and euro") << "de_DE"
                                              << "1.234,50 €" << 12345000LL << QString();
    QTest::newRow("de_DE words") << "de_DE"
                                 << "zwölf" << -1LL << de;
    // A first group of 0 is no thousands group: the point is the decimal sign every locale reads.
    QTest::newRow("de_DE 0.085 is a fraction") << "de_DE"
                                               << "0.085" << 850LL << QString();
    QTest::newRow("de_DE 0,085") << "de_DE"
                                 << "0,085" << 850LL << QString();
    // The same point as in 0.085, but after a first group other than 0 and before three digits it
    // separates thousands: 1,234 times 10,000 is 12,340,000 units.
    QTest::newRow("de_DE 1.234 is a thousand") << "de_DE"
                                               << "1.234" << 12340000LL << QString();
    // In this locale the comma can only group digits, and 0 is no first group. Refusing the text
    // avoids storing 85 for someone who meant a fraction.
    QTest::newRow("en_US 0,085 is refused") << "en_US"
                                            << "0,085" << -1LL << en;
    // Four digits after the comma do not make a thousands group, so the text is refused and not
    // read as 12345.
    QTest::newRow("en_US 1,2345 is refused") << "en_US"
                                             << "1,2345" << -1LL << en;
    QTest::newRow("en_US 0.085") << "en_US"
                                 << "0.085" << 850LL << QString();
}

// Types one rate under the row's locale and checks either the refusal or the stored units. The
// other entries are valid, so that a message can only be about the rate.
void tst_reference::typedRatesAsPeopleTypeThem() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(qint64, units);
    QFETCH(QString, message);
    TestApp::addClient(QStringLiteral("Acme"));
    QLocale::setDefault(QLocale(locale));
    frmAddType dlg(TestApp::mainWindow());
    dlg.show();
    dlg.cmbAcct->setCurrentIndex(0);
    dlg.txtFields[0]->setText(QStringLiteral("Radiology"));
    dlg.txtFields[1]->setText(typed);
    dlg.txtFields[2]->setText(QStringLiteral("65"));
    dlg.cmdSave_Click();
    // The locale is put back before the first check. A failing QCOMPARE returns at once, and the
    // German locale would otherwise stay on for the tests that follow and expect dollar amounts.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Refusals are marked by -1, and no accepted row has negative units.
    if (units < 0) {
        // Refused: the dialog stays open with everything typed, and nothing is written.
        QCOMPARE(TestApp::shownTexts(), QStringList{message});
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.txtFields[0]->text(), QStringLiteral("Radiology"));
        QCOMPARE(dlg.txtFields[1]->text(), typed);
        QCOMPARE(dlg.txtFields[2]->text(), QStringLiteral("65"));
        QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from accttype")).toInt(), 0);
    } else {
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(TestApp::scalar(QStringLiteral("select acctrate from accttype")).value<Currency>().units,
                 units);
    }
}

// Follows the billing increment from the opening state through a save and into a second dialog. It
// can be chosen only for an Hourly type and starts at 1.
void tst_reference::hourlyTypeKeepsItsIncrement() {
    TestApp::addClient(QStringLiteral("Acme"));
    frmAddType dlg(TestApp::mainWindow());
    dlg.show();
    QCOMPARE(dlg.lblIncrement->text(), QStringLiteral("Billing increment:"));
    QVERIFY(!dlg.cmbIncrement->isEnabled()); // a Line type
    QCOMPARE(dlg.cmbIncrement->currentData().toInt(), 1);
    dlg.cmbUnit->setCurrentIndex(dlg.cmbUnit->findText(QStringLiteral("Hourly")));
    QVERIFY(dlg.cmbIncrement->isEnabled());
    QList<int> offered;
    for (int i = 0; i < dlg.cmbIncrement->count(); ++i)
        offered << dlg.cmbIncrement->itemData(i).toInt();
    QCOMPARE(offered, (QList<int>{1, 6, 10, 15, 30, 60}));
    // Picked by the value it carries and not by its position: 6 is the second entry. The saved
    // column holds that value, not the index.
    dlg.cmbIncrement->setCurrentIndex(dlg.cmbIncrement->findData(6));
    dlg.cmbAcct->setCurrentIndex(0);
    dlg.txtFields[0]->setText(QStringLiteral("Depositions"));
    dlg.txtFields[1]->setText(QStringLiteral("30"));
    // The characters per line are never typed. Saving without a message works because the unit is
    // Hourly.
    dlg.cmdSave_Click();
    QVERIFY(MessageBox::shown().isEmpty());
    const long id = TestApp::scalar(QStringLiteral("select id from accttype")).toLongLong();
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctincrement from accttype")).toInt(), 6);

    frmAddType edit(TestApp::mainWindow());
    edit.PopForm(id);
    QCOMPARE(edit.cmbIncrement->currentData().toInt(), 6);
    QVERIFY(edit.cmbIncrement->isEnabled());
}

// Opens a type from the grid, moves it to another client and changes its unit and rate. The type
// has no jobs, so the change of unit is allowed.
void tst_reference::typeEditFromGrid() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const long a = TestApp::addClient(QStringLiteral("Acme"));
    const long b = TestApp::addClient(QStringLiteral("Beta"));
    const long t =
        TestApp::addType(a, QStringLiteral("Radiology"), QStringLiteral("0.12"), QStringLiteral("Line"), 65);
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("type"), QDate());
    // Capturing by reference is sound because the handler runs inside GridClick below, while the
    // local variables still exist.
    Modal::pushHandler([&](QDialog* d) {
        auto* dlg = qobject_cast<frmAddType*>(d);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Edit Account/Job Type"));
        QCOMPARE(dlg->lblID->text(), QString::number(t));
        QCOMPARE(dlg->cmbAcct->currentText(), QStringLiteral("Acme"));
        QCOMPARE(dlg->txtFields[0]->text(), QStringLiteral("Radiology"));
        QCOMPARE(dlg->txtFields[1]->text(), QStringLiteral("0.12"));
        QCOMPARE(dlg->cmbUnit->currentText(), QStringLiteral("Line"));
        QCOMPARE(dlg->txtFields[2]->text(), QStringLiteral("65"));
        QVERIFY(dlg->cmdDelete->isEnabled());
        dlg->cmbAcct->setCurrentIndex(1);
        // Index 2 is Hourly, and index 1 of the clients above is Beta.
        dlg->cmbUnit->setCurrentIndex(2);
        dlg->txtFields[1]->setText(QStringLiteral("30"));
        dlg->cmdSave->click();
    });
    // No row is made current here, so the click has to open the one type in the list.
    w->GridClick();
    Recordset rs = TestApp::rows(QStringLiteral("select acctid,acctrate,acctunit from accttype where id=?"),
                                 {qlonglong(t)});
    QCOMPARE(rs.Fields(0).toLongLong(), b);
    // 30 times 10,000 units.
    QCOMPARE(rs.Fields(1).value<Currency>(), Currency::fromUnits(300000));
    QCOMPARE(rs.Fields(2).toString(), QStringLiteral("Hourly"));
    // Still one row: the save updated the type and did not add a second.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from accttype")).toInt(), 1);
}

// An empty box is asked to be filled in, while anything typed that is not a whole number in range
// gets the rule. 0 and 1001 lie just outside the two limits.
void tst_reference::typeValidation_data() {
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString()
                           << QStringLiteral("Please enter how many characters constitute a line.");
    const QString rule = QStringLiteral("Characters per line must be a whole number from 1 to 1,000.");
    QTest::newRow("letters") << QStringLiteral("abc") << rule;
    QTest::newRow("zero") << QStringLiteral("0") << rule;
    QTest::newRow("negative") << QStringLiteral("-5") << rule;
    QTest::newRow("fraction") << QStringLiteral("1.5") << rule;
    QTest::newRow("above 1,000") << QStringLiteral("1001") << rule;
}

// Only the characters box is set to the value under test. The name and rate stay as the dialog
// opens them, and still exactly one message is expected, the one about the characters.
void tst_reference::typeValidation() {
    QFETCH(QString, chars);
    QFETCH(QString, message);
    TestApp::addClient(QStringLiteral("Acme"));
    frmAddType dlg(TestApp::mainWindow());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.cmbAcct->setCurrentIndex(0);
    dlg.txtFields[2]->setText(chars);
    dlg.cmdSave_Click();
    QCOMPARE(TestApp::shownTexts(), QStringList{message});
    QCOMPARE(MessageBox::shown().first().icon, MessageBox::NoIcon);
    QCOMPARE(MessageBox::shown().first().title, QStringLiteral("Quillwright"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from accttype")).toInt(), 0);
    // The cursor must return to the box at fault. QTRY_COMPARE keeps trying for a while, since
    // focus may arrive only once the event loop has run. The cast gives both sides the same type,
    // which QCOMPARE needs.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.txtFields[2]));
}

// Tabs from the rate to the unit and on to the characters per line. The window has to be active
// first, because focusWidget() returns null until one of the application's windows has the focus,
// and the key events are sent to that widget.
void tst_reference::typeTabOrderReadsDownTheForm() {
    TestApp::addClient(QStringLiteral("Acme"));
    frmAddType dlg(TestApp::mainWindow());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The unit must be Line for this part: the characters box is disabled for other units, and Tab
    // passes over disabled widgets.
    dlg.cmbUnit->setCurrentIndex(dlg.cmbUnit->findText(QStringLiteral("Line")));
    dlg.txtFields[1]->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.cmbUnit));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.txtFields[2]));
    // A unit that ignores characters per line takes the box out of the order.
    dlg.cmbUnit->setCurrentIndex(dlg.cmbUnit->findText(QStringLiteral("Report")));
    QVERIFY(!dlg.txtFields[2]->isEnabled());
}

// A type must belong to a client. With one client the dialog chooses it, with two it chooses none
// and the save is refused until the user does.
void tst_reference::typeWithoutClientIsRefused() {
    TestApp::addClient(QStringLiteral("Acme"));
    {
        // The one client there is stands chosen.
        frmAddType only(TestApp::mainWindow());
        QCOMPARE(only.cmbAcct->currentText(), QStringLiteral("Acme"));
    }
    // The first dialog is gone by now. A new one is built after this insert so that its list holds
    // both clients.
    TestApp::addClient(QStringLiteral("Bravo"));
    frmAddType dlg(TestApp::mainWindow());
    QCOMPARE(dlg.cmbAcct->currentIndex(), -1);
    dlg.show();
    dlg.txtFields[0]->setText(QStringLiteral("Orphan"));
    dlg.txtFields[1]->setText(QStringLiteral("1"));
    dlg.txtFields[2]->setText(QStringLiteral("65"));
    dlg.cmdSave_Click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Please choose the client this acct/type belongs to.")});
    QVERIFY(dlg.isVisible());
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from accttype")).toInt(), 0);
}

// Report, Hourly and Misc types count no lines: an empty characters-per-line box is no error.
void tst_reference::typeNonLineIgnoresEmptyCharsPerLine() {
    TestApp::addClient(QStringLiteral("Acme"));
    frmAddType dlg(TestApp::mainWindow());
    QObject::connect(&dlg, &frmAddType::saved, TestApp::mainWindow(), &mdiMain::mnuDataTypeList_Click);
    dlg.show();
    QSignalSpy saved(&dlg, &frmAddType::saved);
    dlg.cmbAcct->setCurrentIndex(0);
    // Index 2 is Hourly. The characters box stays empty.
    dlg.cmbUnit->setCurrentIndex(2);
    dlg.txtFields[1]->setText(QStringLiteral("25"));
    dlg.cmdSave_Click();
    QCOMPARE(TestApp::shownTexts(), QStringList());
    // Counting the rows where the column is null checks two things at once: that the type was
    // written, and that the empty box was stored as null and not as 0.
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select count(*) from accttype where acctcharline is null")).toInt(),
        1);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(saved.size(), 1);
}

// The rate is shown without its trailing zero, so 1.50 comes back as 1.5, and without a currency
// sign.
void tst_reference::typeRateShownPlain() {
    const long a = TestApp::addClient(QStringLiteral("Acme"));
    const long t =
        TestApp::addType(a, QStringLiteral("R"), QStringLiteral("1.50"), QStringLiteral("Report"), 0);
    frmAddType dlg(TestApp::mainWindow());
    dlg.PopForm(t);
    QCOMPARE(dlg.txtFields[1]->text(), QStringLiteral("1.5"));
    QCOMPARE(dlg.cmbUnit->currentText(), QStringLiteral("Report"));
}

// Opens a type whose client row was deleted. Beta is then the only client, and a new dialog
// chooses an only client by itself, so PopForm has to clear that choice. Otherwise saving the type
// would quietly move it to Beta.
void tst_reference::typeWhoseClientIsGone() {
    const long a = TestApp::addClient(QStringLiteral("Acme"));
    TestApp::addClient(QStringLiteral("Beta"));
    const long t = TestApp::addType(a, QStringLiteral("R"), QStringLiteral("1"), QStringLiteral("Report"), 0);
    TestApp::exec(QStringLiteral("delete from jobacct where id=?"), {qlonglong(a)});
    frmAddType dlg(TestApp::mainWindow());
    dlg.PopForm(t);
    QCOMPARE(dlg.cmbAcct->currentIndex(), -1);
    QCOMPARE(dlg.lblID->text(), QString::number(t));
}

// The type has one job in both rows, so the question is the same and only the answer and the rows
// left differ.
void tst_reference::typeDelete_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QString>("question");
    const QString one =
        QStringLiteral("This acct/type has 1 job. It will no longer be listed or reported. Delete anyway?");
    for (const QString& b : TestApp::backends()) {
        QTest::addRow("%s: Yes", qPrintable(b)) << b << int(MessageBox::AnswerYes) << 0 << one;
        QTest::addRow("%s: No", qPrintable(b)) << b << int(MessageBox::AnswerNo) << 1 << one;
    }
}

// Works like the deletion of a client: the question names the jobs that will drop out of the
// lists, No is the default, and the dialog closes and signals once whatever the answer.
void tst_reference::typeDelete() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    QFETCH(int, answer);
    QFETCH(int, remaining);
    QFETCH(QString, question);
    const long a = TestApp::addClient(QStringLiteral("Acme"));
    const long t = TestApp::addType(a, QStringLiteral("R"), QStringLiteral("1"), QStringLiteral("Report"), 0);
    TestApp::addJob(QDate(2024, 2, 14), a, t, QStringLiteral("j"));
    frmAddType dlg(TestApp::mainWindow());
    QObject::connect(&dlg, &frmAddType::saved, TestApp::mainWindow(), &mdiMain::mnuDataTypeList_Click);
    dlg.PopForm(t);
    dlg.show();
    QSignalSpy saved(&dlg, &frmAddType::saved);
    MessageBox::setNextAnswer(MessageBox::Answer(answer));
    dlg.cmdDelete->click();
    QCOMPARE(TestApp::shownTexts(), QStringList{question});
    QCOMPARE(MessageBox::shown().first().title, QStringLiteral("Just a minute there!"));
    QCOMPARE(MessageBox::shown().first().defaultButton, MessageBox::AnswerNo);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from accttype")).toInt(), remaining);
    // The job's row stays for both answers. Deleting the type only hides it.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")).toInt(), 1);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(saved.size(), 1);
}

void tst_reference::typeCountingRule_data() {
    QTest::addColumn<QString>("unit");
    // Position in the rule list to pick in the dialog.
    QTest::addColumn<int>("chosen"); // -1: as the dialog opens
    // Number expected in acctcountrule.
    QTest::addColumn<int>("stored");
    // Characters per line expected in the table, which is not always the 65 typed.
    QTest::addColumn<long>("charLine");
    QTest::addColumn<QString>("listed");
    QTest::newRow("Line, with spaces as it opens")
        << "Line" << -1 << 0 << 65L << DocumentCount::ruleName(DocumentCount::Rule::WithSpaces);
    QTest::newRow("Line, without spaces")
        << "Line" << 1 << 1 << 65L << DocumentCount::ruleName(DocumentCount::Rule::WithoutSpaces);
    // 65 is typed here too, but choosing gross lines turns the stored value into 1.
    QTest::newRow("Line, gross lines make one line of each counted")
        << "Line" << 2 << 2 << 1L << DocumentCount::ruleName(DocumentCount::Rule::GrossLines);
    // The rule at index 1 is picked before the unit changes, yet 0 is stored and the list shows no
    // rule, because only a Line type counts characters. The 65 typed is kept although the box is
    // off.
    QTest::newRow("Hourly counts no documents") << "Hourly" << 1 << 0 << 65L << QString();
}

// Adds a type with a counting rule from the menu, checks the table and the list, and then opens
// the type again to see that the rule is read back.
void tst_reference::typeCountingRule() {
    QFETCH(QString, unit);
    QFETCH(int, chosen);
    QFETCH(int, stored);
    QFETCH(long, charLine);
    QFETCH(QString, listed);
    TestApp::addClient(QStringLiteral("Acme"));
    Modal::pushHandler([&](QDialog* d) {
        auto* dlg = qobject_cast<frmAddType*>(d);
        QCOMPARE(dlg->lblCountRule->text(), QStringLiteral("Counting rule:"));
        QCOMPARE(dlg->cmbCountRule->count(), 3);
        QCOMPARE(dlg->cmbCountRule->currentText(), QStringLiteral("Characters with spaces"));
        dlg->cmbAcct->setCurrentIndex(0);
        dlg->txtFields[0]->setText(QStringLiteral("Counted"));
        // Typed before the rule is chosen, because gross lines disable this box.
        dlg->txtFields[2]->setText(QStringLiteral("65"));
        if (chosen >= 0)
            dlg->cmbCountRule->setCurrentIndex(chosen);
        // The unit comes last on purpose, so that the Hourly row first picks a rule while the rule
        // list is still enabled.
        dlg->cmbUnit->setCurrentText(unit);
        QCOMPARE(dlg->cmbCountRule->isEnabled(), unit == QLatin1String("Line"));
        // Only a Line type's characters make lines: the box is off for the other units.
        QCOMPARE(dlg->txtFields[2]->isEnabled(), unit == QLatin1String("Line") && charLine != 1);
        dlg->cmdSave->click();
    });
    TestApp::mainWindow()->mnuDataTypeAdd->trigger();
    Recordset rs = TestApp::rows(QStringLiteral("select id,acctcountrule,acctcharline from accttype"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Fields(1).toInt(), stored);
    QCOMPARE(rs.Fields(2).toLongLong(), qint64(charLine));
    frmJobs* w = TestApp::jobs();
    QCOMPARE(w->gridModel()->data(w->gridModel()->index(0, 6)).toString(), listed);

    // Opened again it shows the rule; leaving gross lines gives back the characters per line typed.
    const long id = rs.Fields(0).toLongLong();
    Modal::pushHandler([&](QDialog* d) {
        auto* dlg = qobject_cast<frmAddType*>(d);
        QCOMPARE(dlg->cmbCountRule->currentData().toInt(), stored);
        // Index 0 is characters with spaces. Leaving gross lines must enable the box again,
        // provided that the unit is Line.
        dlg->cmbCountRule->setCurrentIndex(0);
        QCOMPARE(dlg->txtFields[2]->isEnabled(), unit == QLatin1String("Line"));
        // The reopened box goes by the stored value: 1 for the gross lines row, 65 for the others.
        QCOMPARE(dlg->txtFields[2]->text(), QString::number(charLine));
        dlg->cmdCancel->click();
    });
    frmAddType dlg;
    dlg.PopForm(id);
    // Modal::exec hands the dialog to the handler pushed above, which closes it with Cancel, so
    // the type is not written again.
    Modal::exec(&dlg);
}

// Replaces the folder made by init with one of the first version and inserts a type without naming
// a counting rule. Such a type must read as rule 0 and be listed as counting with spaces.
void tst_reference::olderTypesCountWithSpaces() {
    TestApp::freshFirstVersionAppFolder();
    QVERIFY(TestApp::exec(QStringLiteral("insert into jobacct (acctname) values ('Old')")));
    // The client id is written as 1 because the client above is the first row in a new table.
    QVERIFY(
        TestApp::exec(QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline) "
                                     "values (1,'Old type',0.1,'Line',65)")));
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctcountrule from accttype")).toInt(), 0);
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("type"), QDate());
    QCOMPARE(w->gridModel()->data(w->gridModel()->index(0, 6)).toString(),
             QStringLiteral("Characters with spaces"));
}

namespace {

// The amounts of the job list of a day, as shown, and its total.
QStringList listedAmounts(const QDate& day) {
    // ShowList runs on each call, so the amounts are read afresh after a change. Column 9 holds
    // the amount. The total is appended last, which makes the result one longer than the number of
    // jobs: a day with one job at $2.50 gives "$2.50" twice.
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"), day);
    QStringList out;
    for (int r = 0; r < w->gridModel()->rowCount(); ++r)
        out << w->gridModel()->data(w->gridModel()->index(r, 9)).toString();
    return out << w->txtTotal->text();
}

} // namespace

void tst_reference::rateChangeAppliedOrNot_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<QStringList>("amounts"); // the three past jobs, then the total
    for (const QString& b : TestApp::backends()) {
        // Ten lines at 0.10 are $1.00 a job and $3.00 for the three. At the new rate of 0.25 they
        // are $2.50 a job and $7.50.
        QTest::addRow("%s: kept at the old rate", qPrintable(b))
            << b << false << QStringList{"$1.00", "$1.00", "$1.00", "$3.00"};
        QTest::addRow("%s: applied", qPrintable(b))
            << b << true << QStringList{"$2.50", "$2.50", "$2.50", "$7.50"};
    }
}

// A raise of a type's rate after a month of jobs: asked about, and either applied to them or not; a
// job added afterwards is billed at the new rate either way.
void tst_reference::rateChangeAppliedOrNot() {
    QFETCH(QString, backend);
    QFETCH(bool, apply);
    QFETCH(QStringList, amounts);
    TESTAPP_USE_BACKEND(backend);
    const QDate day(2024, 1, 15);
    const long client = TestApp::addClient(QStringLiteral("Acme"));
    const long type = TestApp::addType(client, QStringLiteral("Radiology"), QStringLiteral("0.10"),
                                       QStringLiteral("Line"), 65);
    // One job saved with its rate, two of a file written before rates were kept on the job.
    const long saved = TestApp::addJob(day, client, type, QStringLiteral("R-1"), 10);
    // 1000 units are 0.10, the type's rate at this time. The other two jobs are left without this
    // step, so that both kinds go through the change of rate.
    TestApp::exec(QStringLiteral("update jobs set jobrate=? where id=?"),
                  {QVariant::fromValue(Currency::fromUnits(1000)), qlonglong(saved)});
    TestApp::addJob(day, client, type, QStringLiteral("R-2"), 10);
    TestApp::addJob(day, client, type, QStringLiteral("R-3"), 10);
    // Before the change, a job with its own rate and jobs without one show the same amount.
    QCOMPARE(listedAmounts(day), (QStringList{"$1.00", "$1.00", "$1.00", "$3.00"}));

    frmAddType dlg(TestApp::mainWindow());
    dlg.PopForm(type);
    dlg.txtFields[1]->setText(QStringLiteral("0.25"));
    // Cleared so that the comparison of shown texts below sees only the question raised by this
    // save.
    MessageBox::clear();
    MessageBox::setNextAnswer(apply ? MessageBox::AnswerYes : MessageBox::AnswerNo);
    dlg.cmdSave_Click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Apply the new rate to the 3 jobs of this type not on an invoice?")});
    QCOMPARE(MessageBox::shown().first().defaultButton, MessageBox::AnswerNo);
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctrate from accttype")).value<Currency>(),
             Currency::fromUnits(2500));
    // Declining is the harder case. The two jobs without a rate of their own must keep showing
    // $1.00 although the type now says 0.25, so the old rate has to be held for them in some way.
    QCOMPARE(listedAmounts(day), amounts);

    const QDate later(2024, 2, 1);
    TestApp::addJob(later, client, type, QStringLiteral("R-4"), 10);
    // One job and the total: ten lines at 0.25, whatever was answered about the older jobs.
    QCOMPARE(listedAmounts(later), (QStringList{"$2.50", "$2.50"}));

    // A second change of the rate asks about every job of the type, the new one too.
    frmAddType again(TestApp::mainWindow());
    again.PopForm(type);
    again.txtFields[1]->setText(QStringLiteral("0.3"));
    MessageBox::clear();
    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    again.cmdSave_Click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Apply the new rate to the 4 jobs of this type not on an invoice?")});
    // After the second No nothing moves. The first three jobs stay as the first answer left them,
    // and the fourth stays at 0.25 a line and does not become $3.00.
    QCOMPARE(listedAmounts(day), amounts);
    QCOMPARE(listedAmounts(later), (QStringList{"$2.50", "$2.50"}));
}

// A type's unit stays while it has jobs: the save is refused with a message, and nothing is written.
void tst_reference::unitLockedWhileTheTypeHasJobs() {
    const long client = TestApp::addClient(QStringLiteral("Acme"));
    const long type = TestApp::addType(client, QStringLiteral("Radiology"), QStringLiteral("0.10"),
                                       QStringLiteral("Line"), 65);
    TestApp::addJob(QDate(2024, 1, 15), client, type, QStringLiteral("R-1"), 10);
    TestApp::addJob(QDate(2024, 1, 15), client, type, QStringLiteral("R-2"), 10);
    frmAddType dlg(TestApp::mainWindow());
    dlg.show();
    dlg.PopForm(type);
    dlg.cmbUnit->setCurrentIndex(dlg.cmbUnit->findText(QStringLiteral("Hourly")));
    // The rate is changed along with the unit. A refused save must leave both columns as they
    // were, which the checks of the table below confirm.
    dlg.txtFields[1]->setText(QStringLiteral("30"));
    dlg.cmdSave_Click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral(
                 "The unit of this acct/type cannot be changed while it has jobs (it has 2 jobs): "
                 "their amounts are billed by it.\r\nSet the unit back to Line, or add a new "
                 "acct/type with the unit you need.")});
    QCOMPARE(MessageBox::shown().first().buttons, MessageBox::Ok);
    // The dialog stays open with what was typed, so the user can set the unit back without
    // entering the rate again.
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.txtFields[1]->text(), QStringLiteral("30"));
    Recordset rs = TestApp::rows(QStringLiteral("select acctunit,acctrate from accttype"));
    QCOMPARE(rs.Fields(0).toString(), QStringLiteral("Line"));
    QCOMPARE(rs.Fields(1).value<Currency>(), Currency::fromUnits(1000));

    // Without jobs, the unit may change.
    TestApp::exec(QStringLiteral("delete from jobs"));
    // Drops the earlier refusal, so that the empty check after the save speaks of the second
    // attempt alone.
    MessageBox::clear();
    dlg.cmdSave_Click();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctunit from accttype")).toString(),
             QStringLiteral("Hourly"));
}

// A client's default turnaround (blank: none) and whether it counts weekends, saved and read back.
void tst_reference::clientTurnaroundAndWeekends_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("weekends");
    // A null QVariant stands for no turnaround, which is not the same as 0 hours.
    QTest::addColumn<QVariant>("stored");
    for (const QString& b : TestApp::backends()) {
        QTest::addRow("%s: 24 hours, weekends counted", qPrintable(b)) << b << "24" << true << QVariant(24);
        // The spaces around the number are typed on purpose and must be ignored.
        QTest::addRow("%s: 48 hours, weekdays only", qPrintable(b)) << b << " 48 " << false << QVariant(48);
        QTest::addRow("%s: blank, none", qPrintable(b)) << b << "" << true << QVariant();
        QTest::addRow("%s: 1,000 hours", qPrintable(b)) << b << "1,000" << true << QVariant(1000);
    }
}

// Saves a client's turnaround and weekend setting, checks the columns and then reads them back in
// a second dialog. A new client starts with weekends counted.
void tst_reference::clientTurnaroundAndWeekends() {
    QFETCH(QString, backend);
    QFETCH(QString, typed);
    QFETCH(bool, weekends);
    QFETCH(QVariant, stored);
    TESTAPP_USE_BACKEND(backend);
    frmAddAcct dlg(TestApp::mainWindow());
    QCOMPARE(dlg.lblTurnaround->text(), QStringLiteral("Turnaround (hours):"));
    QCOMPARE(dlg.chkWeekends->text(), QStringLiteral("Count weekends"));
    QVERIFY(dlg.chkWeekends->isChecked());
    dlg.txtName->setText(QStringLiteral("Acme"));
    dlg.txtTurnaround->setText(typed);
    dlg.chkWeekends->setChecked(weekends);
    dlg.cmdSave_Click();
    QVERIFY(MessageBox::shown().isEmpty());
    Recordset rs = TestApp::rows(QStringLiteral("select id,acctturnaround,acctweekends from jobacct"));
    // Null is compared by itself because toInt() gives 0 for a null value, so the next check alone
    // could not tell a blank turnaround from one of 0 hours.
    QCOMPARE(rs.Fields(1).isNull(), stored.isNull());
    QCOMPARE(rs.Fields(1).toInt(), stored.toInt());
    QCOMPARE(rs.Fields(2).toInt(), weekends ? 1 : 0);
    frmAddAcct again(TestApp::mainWindow());
    again.PopForm(rs.Fields(0).toLongLong());
    // The box shows the stored number and not the text typed: "1,000" comes back as "1000" and "
    // 48 " as "48".
    QCOMPARE(again.txtTurnaround->text(), stored.isNull() ? QString() : QString::number(stored.toInt()));
    QCOMPARE(again.chkWeekends->isChecked(), weekends);
}

void tst_reference::typeTurnaroundAndStat_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stat");
    QTest::addColumn<QVariant>("stored");
    for (const QString& b : TestApp::backends()) {
        QTest::addRow("%s: routine 24 hours", qPrintable(b)) << b << "24" << false << QVariant(24);
        QTest::addRow("%s: STAT in 2 hours", qPrintable(b)) << b << "2" << true << QVariant(2);
        // Left blank, the column is null, which keeps "nothing set on the type" apart from a
        // turnaround of 0 hours.
        QTest::addRow("%s: blank, the client's", qPrintable(b)) << b << "" << false << QVariant();
    }
}

// The type's counterpart of the client test, with the STAT mark in place of the weekends. A new
// type starts without the mark.
void tst_reference::typeTurnaroundAndStat() {
    QFETCH(QString, backend);
    QFETCH(QString, typed);
    QFETCH(bool, stat);
    QFETCH(QVariant, stored);
    TESTAPP_USE_BACKEND(backend);
    TestApp::addClient(QStringLiteral("Acme"));
    frmAddType dlg(TestApp::mainWindow());
    QCOMPARE(dlg.lblTurnaround->text(), QStringLiteral("Turnaround (hours):"));
    QCOMPARE(dlg.chkStat->text(), QStringLiteral("STAT"));
    QVERIFY(!dlg.chkStat->isChecked());
    dlg.cmbAcct->setCurrentIndex(0);
    dlg.txtFields[0]->setText(QStringLiteral("ER"));
    dlg.txtFields[1]->setText(QStringLiteral("0.2"));
    dlg.txtFields[2]->setText(QStringLiteral("65"));
    dlg.txtTurnaround->setText(typed);
    dlg.chkStat->setChecked(stat);
    dlg.cmdSave_Click();
    // If a box did appear, its text is printed with the failure, which tells which entry was
    // refused.
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join('|')));
    Recordset rs = TestApp::rows(QStringLiteral("select id,acctturnaround,acctstat from accttype"));
    QCOMPARE(rs.Fields(1).isNull(), stored.isNull());
    QCOMPARE(rs.Fields(1).toInt(), stored.toInt());
    QCOMPARE(rs.Fields(2).toInt(), stat ? 1 : 0);
    frmAddType edit(TestApp::mainWindow());
    edit.PopForm(rs.Fields(0).toLongLong());
    // The typed text itself can be compared here, because these rows use plain digits or nothing.
    QCOMPARE(edit.txtTurnaround->text(), typed);
    QCOMPARE(edit.chkStat->isChecked(), stat);
}

void tst_reference::turnaroundHoursRefused_data() {
    QTest::addColumn<bool>("client");
    QTest::addColumn<QString>("typed");
    for (bool client : {true, false}) {
        const char* who = client ? "client" : "type";
        QTest::addRow("%s: negative", who) << client << "-4";
        QTest::addRow("%s: a fraction", who) << client << "1.5";
        QTest::addRow("%s: words", who) << client << "a day";
        // The limit of 8,760 hours is 365 days of 24 hours, so 8761 is the first value above it.
        QTest::addRow("%s: over a year", who) << client << "8761";
    }
}

// Client and type share one rule and one message. The flag picks the dialog, and in both cases the
// text stays in its box and no row is written.
void tst_reference::turnaroundHoursRefused() {
    QFETCH(bool, client);
    QFETCH(QString, typed);
    const QString refusal =
        QStringLiteral("Please enter the turnaround as whole hours from 0 to 8,760, or leave it blank.");
    if (client) {
        frmAddAcct dlg(TestApp::mainWindow());
        dlg.txtName->setText(QStringLiteral("Acme"));
        dlg.txtTurnaround->setText(typed);
        dlg.cmdSave_Click();
        QCOMPARE(TestApp::shownTexts(), QStringList{refusal});
        QCOMPARE(dlg.txtTurnaround->text(), typed);
        QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")).toInt(), 0);
        // The client case ends here. What follows adds a client, which the type dialog needs and
        // which would upset the count of 0 above.
        return;
    }
    // As the only client it is chosen anyway; the rest is filled in so that the turnaround is the
    // one entry to be refused.
    TestApp::addClient(QStringLiteral("Acme"));
    frmAddType dlg(TestApp::mainWindow());
    dlg.cmbAcct->setCurrentIndex(0);
    dlg.txtFields[0]->setText(QStringLiteral("ER"));
    dlg.txtFields[2]->setText(QStringLiteral("65"));
    dlg.txtTurnaround->setText(typed);
    dlg.cmdSave_Click();
    QCOMPARE(TestApp::shownTexts(), QStringList{refusal});
    QCOMPARE(dlg.txtTurnaround->text(), typed);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from accttype")).toInt(), 0);
}

// Clients and types of a file from before turnarounds: none, weekends counted, not STAT.
void tst_reference::olderClientsAndTypesHaveNoTurnaround() {
    // Starts from a first version folder in place of the one from init. The inserts name no
    // turnaround, weekend or STAT column, so what the dialogs show is what such rows get without
    // anyone setting it.
    TestApp::freshFirstVersionAppFolder();
    QVERIFY(TestApp::exec(QStringLiteral("insert into jobacct (acctname) values ('Old')")));
    QVERIFY(
        TestApp::exec(QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline) "
                                     "values (1,'Old type',0.1,'Line',65)")));
    frmAddAcct client(TestApp::mainWindow());
    // Both ids are 1, as each insert above made the first row of its table.
    client.PopForm(1);
    QCOMPARE(client.txtTurnaround->text(), QString());
    QVERIFY(client.chkWeekends->isChecked());
    frmAddType type(TestApp::mainWindow());
    type.PopForm(1);
    QCOMPARE(type.txtTurnaround->text(), QString());
    QVERIFY(!type.chkStat->isChecked());
}

// Supplies main() with the application object that widgets need, and runs the private slots of the
// class. The moc file is included below because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(tst_reference)
#include "tst_reference.moc"
