// The jobs workspace: its modes, the job list with its filters and periods, the client and type
// lists, and the grid's model.
#include "app/mdiMain.h"
#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "domain/Periods.h"
#include "domain/TextRules.h"
#include "jobrecords/frmEditJob.h"
#include "jobrecords/frmUpload.h"
#include "platform/BusyCursor.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "reference/frmAddAcct.h"
#include "reference/frmAddType.h"
#include "storage/Invoices.h"
#include "storage/modMain.h"
#include "support/Arrangement.h"
#include "support/TestApp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using platform::MessageBox;

namespace {

// Ids in the order of the model's rows, so a comparison with this list checks the order, the sort
// and the find's narrowing as well as which jobs are there. Column 0 is the id in each of the
// three lists; Qt::EditRole gives it as a number and not as display text.
QList<qlonglong> listedIds(frmJobs* w) {
    QList<qlonglong> ids;
    for (int r = 0; r < w->gridModel()->rowCount(); ++r)
        ids << w->gridModel()->data(w->gridModel()->index(r, 0), Qt::EditRole).toLongLong();
    return ids;
}

// Ids of the rows basicData writes. The two clients own one type each, so client pairs with
// lineType and other with otherType. A job made with a crossed pair would upset the filter tests,
// which count on a type belonging to its client.
struct Fixture {
    long client = 0;
    long other = 0;
    long lineType = 0;
    long otherType = 0;
};

// Writes two clients and a type for each. Radiology bills 0.12 a line, so 10 lines are $1.20.
// Letters bills 12.50 a report, so one report is $12.50. The two together make the $13.70 that
// several tests expect. The second client's name holds an apostrophe and an ampersand, so it also
// exercises quoting in statements and the marking of shortcut letters in texts.
Fixture basicData() {
    Fixture f;
    f.client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    f.other = TestApp::addClient(QStringLiteral("O'Brien & Sons"));
    f.lineType = TestApp::addType(f.client, QStringLiteral("Radiology"), QStringLiteral("0.12"),
                                  QStringLiteral("Line"), 65);
    f.otherType = TestApp::addType(f.other, QStringLiteral("Letters"), QStringLiteral("12.5"),
                                   QStringLiteral("Report"), 0);
    return f;
}

// Data > Clients > Add, a name typed and saved.
void addClientByDialog(mdiMain* m, const QString& name) {
    // The handler has to be in place before the command below runs, as it works the dialog while
    // the command is still showing it. The cast is unchecked: the next dialog shown must be a
    // frmAddAcct. The name is captured by value, so the handler doesn't depend on the caller's
    // string.
    platform::Modal::pushHandler([name](QDialog* d) {
        auto* dlg = static_cast<frmAddAcct*>(d);
        dlg->txtName->setText(name);
        dlg->cmdSave->click();
    });
    m->mnuDataAcctAdd_Click();
}

} // namespace

// Qt Test runs each private slot as a test, in the order of declaration. A slot whose name ends in
// _data supplies the rows for the slot of the same name without that ending, which then runs once
// for each row. initTestCase runs once before them, and init runs before each test and each of its
// rows. The tests share one process and one main window, so each builds its own data and asks for
// the workspace afresh. The dates expected throughout rest on a today of 2/14/2024.
class tst_workspace : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of the first init, so the application's setup is done before a test asks
    // for a window or for data.
    void initTestCase() {
        TestApp::initTestCase();
        TestApp::mainWindow();
    }
    // Runs before every data row too, not just before every test. The tests count on it: they
    // compare whole lists of ids and plain row counts, such as two clients in the table after
    // basicData, which rows left from an earlier test would spoil.
    void init() { TestApp::freshAppFolder(); }
    // Declared first and therefore run first, although its body stands at the end beside the
    // counter it uses.
    void firstListUnderALockWaitsOnce();

    void creationState();
    // The _data slots must keep the exact name of their test, or Qt Test won't pair them and
    // QFETCH finds no data.
    void showListModes_data();
    void showListModes();
    void showListJobUsesDateOrToday();
    void jobListColumns();
    void gridInstrUpperCasesTheMode();
    void periods_data();
    void periods();
    void periodFromLaterThanToIsKeptInThatOrder();
    // The rows have to bring a QString column named backend, since the test fetches it under that
    // name and type. The same holds for the other tests whose rows come from backendRows.
    void clientAndTypeFilters_data() { TestApp::backendRows(); }
    void clientAndTypeFilters();
    void filtersFollowClientAndTypeChanges_data() { TestApp::backendRows(); }
    void filtersFollowClientAndTypeChanges();
    void rowsByDateThenId_data() { TestApp::backendRows(); }
    void rowsByDateThenId();
    void commandRestoresMinimisedWorkspace();
    void listTotalsAndCount_data() { TestApp::backendRows(); }
    void listTotalsAndCount();
    void listWithoutRowsShowsItsOwnFigures();
    void rowsAddUpToTheTotal_data() { TestApp::backendRows(); }
    void rowsAddUpToTheTotal();
    void olderFileListsItsAmountsAsBefore();
    void listFailureIsReported();
    void pickersSelectTheirPeriod();
    void findLast_data();
    void findLast();
    void deletedTypeOrClientHidesJobs_data();
    void deletedTypeOrClientHidesJobs();
    void resizeKeepsGridWhenTooSmall();
    void closeRefusedWhileJobFrameInView();
    void templateCancelListsToday();
    void gridClickOnEmptyGridDoesNothing();
    void gridClickWhileJobLoadedRefuses_data();
    void gridClickWhileJobLoadedRefuses();
    void doubleClickOrEnterOpensTheRow();
    void modelIsSound();

    // The list as a user works with it: filled at start and on every change, sorted, found, and
    // acted on from its menu and keys.
    void startListShowsTodayWithAHint();
    void listFollowsEveryFilterChange_data() { TestApp::backendRows(); }
    void listFollowsEveryFilterChange();
    void sortsByEachKindOfColumn_data();
    void sortsByEachKindOfColumn();
    void sortAndWidthsAreKept();
    void columnsShareTheRoom();
    void findNarrowsByReference();
    void contextMenuActions();
    void deleteKeyAsksAndUndoBringsTheJobBack_data() { TestApp::backendRows(); }
    void deleteKeyAsksAndUndoBringsTheJobBack();
    void undoOfAStampAndOfASave();
    void undoRefusedWhenTheRowChangedSince();
    void undoOfAClientAndATypeSaved();
    void undoOfAnInvoicedJobIsRefused();
    void lessThanOrdersValuesByKind();
};

// Checks the workspace as it is before any list has been asked for. The templates are in view and
// the job frame is not, and the filters already stand on today and on All.
void tst_workspace::creationState() {
    frmJobs* w = TestApp::jobsWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("Job list"));
    // At creation the workspace has room for its controls and stays inside the main window.
    QVERIFY(w->width() >= w->minimumSizeHint().width());
    QVERIFY(w->height() >= w->minimumSizeHint().height());
    // The workspace's parent is its MDI subwindow, whose geometry is in the coordinates of the
    // area's viewport, so the two rectangles can be compared directly. The frame and title bar
    // count as part of it.
    QVERIFY(TestApp::mainWindow()->mdiArea()->viewport()->rect().contains(w->parentWidget()->geometry()));
    QVERIFY(w->templateFrameInView());
    QVERIFY(!w->jobFrameInView());
    QVERIFY(w->frTemp->isVisible());
    QVERIFY(!w->frJob->isVisible());
    // Still in lower case here. ShowList stores the mode in upper case, so this value tells that
    // no list has been made yet.
    QCOMPARE(w->sDGList, QStringLiteral("job"));
    QVERIFY(w->optRange[0]->isChecked());
    QCOMPARE(w->dtpFrom->date(), QDate(2024, 2, 14));
    QCOMPARE(w->dtpOther->date(), QDate(2024, 2, 14));
    QCOMPARE(w->cmbClient->currentText(), QStringLiteral("All"));
    QCOMPARE(w->cmbAcct->currentText(), QStringLiteral("All"));
    // The grid's instruction is empty until a list is shown, because its wording depends on which
    // list that is.
    QCOMPARE(w->lblGridInstr->text(), QString());
    QVERIFY(w->Timer1->isActive());
    QCOMPARE(w->Timer1->interval(), 1000);
    // A second command reuses the one workspace.
    QCOMPARE(TestApp::jobsWindow(), w);
    // Getting the same pointer back would not show a stray extra window, so the subwindows are
    // counted too.
    QCOMPARE(TestApp::mainWindow()->mdiArea()->subWindowList().size(), 1);
}

// mode is what the caller passes to ShowList, stored is what sDGList holds afterwards, and filters
// says whether the list and display frames are visible. captions are the headers of the columns
// that aren't hidden, in model order.
void tst_workspace::showListModes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("filters");
    QTest::addColumn<QStringList>("captions");
    // The client and type ids, columns 10 and 11 of the job list, are hidden and so missing from
    // these captions. Due and STAT stand after them in the model, which is why their column
    // numbers are higher than their places here suggest.
    QTest::newRow("jobs") << QStringLiteral("job") << QStringLiteral("Job List") << QStringLiteral("JOB")
                          << true << QStringList{"ID",          "Date",       "Client", "Acct/Type",
                                                 "Reference #", "Start Time", "Time",   "Submitted",
                                                 "Lines",       "Amount",     "Due",    "STAT"};
    QTest::newRow("clients") << QStringLiteral("accts") << QStringLiteral("Clients List")
                             << QStringLiteral("ACCTS") << false << QStringList{"ID", "Name"};
    QTest::newRow("types") << QStringLiteral("type") << QStringLiteral("Job Type List")
                           << QStringLiteral("TYPE") << false
                           << QStringList{"ID", "Acct", "Type", "Rate", "Unit", "Char/Line", "Counting Rule"};
}

// Runs each list on the same data and checks title, stored mode, visible frames, grid geometry and
// captions together, since one ShowList call has to set them all.
void tst_workspace::showListModes() {
    QFETCH(QString, mode);
    QFETCH(QString, caption);
    QFETCH(QString, stored);
    QFETCH(bool, filters);
    QFETCH(QStringList, captions);
    basicData();
    frmJobs* w = TestApp::jobsWindow();
    // A marker that no listing would produce. If a list other than the jobs wrote the count, the
    // marker would be gone at the end.
    w->txtCount->setText(QStringLiteral("keep"));
    w->ShowList(mode, QDate());
    QCOMPARE(w->windowTitle(), caption);
    // The title is checked on the workspace and on its subwindow, because the subwindow's title
    // bar is the one the user reads.
    QCOMPARE(w->parentWidget()->windowTitle(), caption);
    QCOMPARE(w->sDGList, stored);
    QVERIFY(!w->templateFrameInView());
    QCOMPARE(w->frList->isVisible(), filters);
    QCOMPARE(w->frDisplay->isVisible(), filters);
    // The grid takes the window's width below the header; its columns follow their content.
    QVERIFY(w->rect().contains(w->dgList->geometry()));
    QVERIFY(w->dgList->width() > w->width() * 9 / 10);
    QVERIFY_ARRANGED(Arrangement::gridColumnProblems(w->dgList));
    // Hidden columns are skipped by asking the view, as the model still holds them and would
    // report their headers.
    QStringList shown;
    for (int c = 0; c < w->gridModel()->columnCount(); ++c)
        if (!w->dgList->isColumnHidden(c))
            shown << w->gridModel()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shown, captions);
    // Checked only for the lists without filters. For jobs the count is rewritten, so the marker
    // can't survive there.
    if (!filters)
        QCOMPARE(w->txtCount->text(), QStringLiteral("keep"));
    QVERIFY(MessageBox::shown().isEmpty());
}

// Follows ShowList through its two ways of choosing days. With a null date it keeps the period
// option already checked. With a valid date it moves the options to that day. The three jobs lie
// on 2/14, 2/3 and 1/3, so today, this month and another day each give a different list.
void tst_workspace::showListJobUsesDateOrToday() {
    const Fixture f = basicData();
    const long today = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("A"), 10);
    const long month = TestApp::addJob(QDate(2024, 2, 3), f.client, f.lineType, QStringLiteral("M"), 5);
    const long other = TestApp::addJob(QDate(2024, 1, 3), f.client, f.lineType, QStringLiteral("B"), 20);
    frmJobs* w = TestApp::jobsWindow();
    // A listing the program makes by itself lists the period chosen, never only today.
    w->optRange[2]->setChecked(true);
    w->ShowList(QStringLiteral("job"), QDate());
    // The job of 2/3 comes first although it was added after the one of 2/14, so the order is by
    // date and not by id.
    QCOMPARE(listedIds(w), (QList<qlonglong>{month, today}));
    QCOMPARE(w->txtCount->text(), QStringLiteral("2"));
    // 10 and 5 lines at 0.12 are 1.20 + 0.60 = 1.80.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$1.80"));
    QVERIFY(w->optRange[2]->isChecked());
    // A day asked for becomes the Other day chosen: the filters say what the grid shows.
    w->ShowList(QStringLiteral("job"), QDate(2024, 1, 3));
    QCOMPARE(listedIds(w), QList<qlonglong>{other});
    // 20 lines at 0.12 are 2.40.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$2.40"));
    QVERIFY(w->optRange[4]->isChecked());
    QCOMPARE(w->dtpOther->date(), QDate(2024, 1, 3));
    // A day without jobs shows its own figures, never those of the list before.
    w->ShowList(QStringLiteral("job"), QDate(2020, 1, 1));
    // The list before had a row and a total, so figures left unwritten for an empty result would
    // show up here as 1 and $2.40.
    QCOMPARE(w->gridModel()->rowCount(), 0);
    QCOMPARE(w->txtCount->text(), QStringLiteral("0"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$0.00"));
}

// Lists one job whose values all need some formatting and reads the cells back as the user sees
// them. The column numbers used here are the ones other tests rely on: 4 for the reference, 7 for
// the submission, 9 for the amount, 10 and 11 for the hidden ids.
void tst_workspace::jobListColumns() {
    const Fixture f = basicData();
    const long id = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("000123"), 1234);
    // The start has seconds and an afternoon hour, which the 12-hour text must show as 2:30:15 PM.
    // The length is stored without leading zeros, which the list has to add.
    TestApp::exec(QStringLiteral("update jobs set jobstart=?, joblength=? where id=?"),
                  {QDateTime(QDate(2024, 2, 14), QTime(14, 30, 15)), QStringLiteral("1:2:3"), qlonglong(id)});
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"), QDate());
    GridModel* m = w->gridModel();
    // Asks for the default display role, so it returns the formatted text. The hidden ids further
    // down are read with Qt::EditRole instead.
    auto cell = [&](int c) { return m->data(m->index(0, c)).toString(); };
    QCOMPARE(cell(0), QString::number(id));
    QCOMPARE(cell(1), QStringLiteral("2/14/2024"));
    QCOMPARE(cell(2), QStringLiteral("Acme Clinic"));
    QCOMPARE(cell(3), QStringLiteral("Radiology"));
    // The leading zeros show that the reference is treated as text although it looks like a
    // number.
    QCOMPARE(cell(4), QStringLiteral("000123"));
    QCOMPARE(cell(5), QStringLiteral("2/14/2024 2:30:15 PM"));
    // A stored length is shown as the clock shows it.
    QCOMPARE(cell(6), QStringLiteral("1:02:03"));
    QCOMPARE(cell(7), QStringLiteral("Not submitted"));
    QCOMPARE(cell(8), QStringLiteral("1234"));
    // 1234 lines at 0.12 are 148.08.
    QCOMPARE(cell(9), QStringLiteral("$148.08"));
    QCOMPARE(m->data(m->index(0, 9), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY_ARRANGED(Arrangement::gridColumnProblems(w->dgList));
    // The ids of the client and the type stay in the model, for the clicks, and are not shown.
    QCOMPARE(m->data(m->index(0, 10), Qt::EditRole).toLongLong(), qlonglong(f.client));
    QCOMPARE(m->data(m->index(0, 11), Qt::EditRole).toLongLong(), qlonglong(f.lineType));
    QVERIFY(w->dgList->isColumnHidden(10));
    QVERIFY(w->dgList->isColumnHidden(11));
    // After a listing the first cell is current, without a click. That is what lets the other
    // tests call GridClick or press a key directly after ShowList and reach the first row.
    QCOMPARE(w->dgList->currentIndex().row(), 0);
    QCOMPARE(w->dgList->currentIndex().column(), 0);
    // The texts' sizes are kept for the font they were measured at: at a larger one each List
    // measures them again, and no text is cut.
    QFont larger = w->dgList->font();
    // QFontInfo gives the size really in use. QFont::pixelSize is -1 for a font that was set in
    // points, and doubling that would give no usable size.
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    w->dgList->setFont(larger);
    w->ShowList(QStringLiteral("job"), QDate());
    QVERIFY_ARRANGED(Arrangement::gridColumnProblems(w->dgList));
}

// The mode is passed in lower case and compared in upper case. The instruction then has to match
// the list: only the one for jobs mentions the right-click menu and sorting by a header.
void tst_workspace::gridInstrUpperCasesTheMode() {
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"), QDate());
    QCOMPARE(w->sDGList, QStringLiteral("JOB"));
    QCOMPARE(
        w->lblGridInstr->text(),
        QStringLiteral("Double-click a job, or choose it and press Enter, to open it; right-click it for "
                       "more. Click a column's header to sort by it."));
    w->ShowList(QStringLiteral("accts"), QDate());
    QCOMPARE(w->lblGridInstr->text(),
             QStringLiteral("Double-click a row, or choose it and press Enter, to edit it."));
}

// option is the index into optRange: 0 is today, 1 the week, 2 the month, 3 from/to and 4 another
// day. first and last are both included in the period. Weeks run from Sunday to Saturday, so
// 2/11/2024 and 2/17/2024, a Sunday and a Saturday, both ask for the same seven days.
void tst_workspace::periods_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("option");
    QTest::addColumn<QDate>("first"); // first listed day
    QTest::addColumn<QDate>("last");  // last listed day
    // Each case is repeated for every backend, with the backend's name in front of the row's name
    // so that a failing row can be told from its twin.
    for (const QString& b : TestApp::backends()) {
        QTest::addRow("%s: today", qPrintable(b))
            << b << QDate(2024, 2, 14) << 0 << QDate(2024, 2, 14) << QDate(2024, 2, 14);
        QTest::addRow("%s: week asked on a Sunday", qPrintable(b))
            << b << QDate(2024, 2, 11) << 1 << QDate(2024, 2, 11) << QDate(2024, 2, 17);
        QTest::addRow("%s: week asked on a Saturday", qPrintable(b))
            << b << QDate(2024, 2, 17) << 1 << QDate(2024, 2, 11) << QDate(2024, 2, 17);
        // 3/1/2024 is a Friday, so its week reaches back to Sunday 2/25 and ends on Saturday 3/2.
        // February has 29 days in that year, and the leap day falls inside the week.
        QTest::addRow("%s: week across a month end", qPrintable(b))
            << b << QDate(2024, 3, 1) << 1 << QDate(2024, 2, 25) << QDate(2024, 3, 2);
        QTest::addRow("%s: February of a leap year", qPrintable(b))
            << b << QDate(2024, 2, 10) << 2 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::addRow("%s: February of a common year", qPrintable(b))
            << b << QDate(2023, 2, 10) << 2 << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::addRow("%s: April", qPrintable(b))
            << b << QDate(2024, 4, 30) << 2 << QDate(2024, 4, 1) << QDate(2024, 4, 30);
        QTest::addRow("%s: December", qPrintable(b))
            << b << QDate(2024, 12, 5) << 2 << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        // Five days, 1/5 to 1/9, with both ends listed.
        QTest::addRow("%s: from/to", qPrintable(b))
            << b << QDate(2024, 2, 14) << 3 << QDate(2024, 1, 5) << QDate(2024, 1, 9);
        QTest::addRow("%s: from/to one day", qPrintable(b))
            << b << QDate(2024, 2, 14) << 3 << QDate(2024, 1, 5) << QDate(2024, 1, 5);
        QTest::addRow("%s: other", qPrintable(b))
            << b << QDate(2024, 2, 14) << 4 << QDate(2023, 7, 4) << QDate(2023, 7, 4);
    }
}

// Surrounds the period with jobs on the seven days before and after it, then expects just those
// inside. For from/to 1/5 to 1/9 that makes 19 jobs, from 12/29 to 1/16, of which the 8th to the
// 12th are listed. A bound that is off by one day changes the list at once.
void tst_workspace::periods() {
    QFETCH(QString, backend);
    // The backend is chosen before the first row is written, so that the data and the window that
    // lists it use the same one.
    TESTAPP_USE_BACKEND(backend);
    QFETCH(QDate, today);
    QFETCH(int, option);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // Set before the workspace is asked for, because today, the week and the month are worked out
    // from it.
    TestApp::setToday(today);
    const Fixture f = basicData();
    // A job on each day from a week before the period to a week after it.
    QMap<qlonglong, QDate> dayOf;
    // One job a day in ascending order, so ascending ids are also ascending dates. QMap iterates
    // by key, which gives the expected ids below in the order the list shows them, by date.
    for (QDate d = first.addDays(-7); d <= last.addDays(7); d = d.addDays(1))
        dayOf.insert(TestApp::addJob(d, f.client, f.lineType, d.toString()), d);
    frmJobs* w = TestApp::jobsWindow();
    // The three pickers are filled in every case, also where the option doesn't use them. The
    // option is checked last, so that it decides the period even if a change to a picker selects
    // one.
    w->dtpFrom->setDate(first);
    w->dtpTo->setDate(last);
    w->dtpOther->setDate(first);
    w->optRange[option]->setChecked(true);
    w->cmdList_Click();
    QList<qlonglong> expected;
    // Expected rows are picked by comparing dates in the test itself, independently of the query
    // that the list runs.
    for (auto it = dayOf.cbegin(); it != dayOf.cend(); ++it)
        if (it.value() >= first && it.value() <= last)
            expected << it.key();
    QCOMPARE(listedIds(w), expected);
    QCOMPARE(w->txtCount->text(), QString::number(expected.size()));
    // The period chosen stays chosen after the listing.
    QVERIFY(w->optRange[option]->isChecked());
    // The tests that follow count on this date as today.
    TestApp::setToday(QDate(2024, 2, 14));
}

// The only job lies on 1/7, between the two dates given in the wrong order. If the dates were
// swapped it would be listed, so an empty grid shows that they were used as they stand.
void tst_workspace::periodFromLaterThanToIsKeptInThatOrder() {
    const Fixture f = basicData();
    TestApp::addJob(QDate(2024, 1, 7), f.client, f.lineType, QStringLiteral("between"));
    frmJobs* w = TestApp::jobsWindow();
    // A marker in the count, so that a count left unwritten for an empty result can't pass for a
    // fresh one.
    w->txtCount->setText(QStringLiteral("previous"));
    w->dtpFrom->setDate(QDate(2024, 1, 9));
    w->dtpTo->setDate(QDate(2024, 1, 5));
    w->optRange[3]->setChecked(true);
    w->cmdList_Click();
    // Nothing is swapped: no day is both after the 9th and before the 5th.
    QCOMPARE(w->gridModel()->rowCount(), 0);
    // The from/to option stays checked, and the figures are zero and not blank.
    QVERIFY(w->optRange[3]->isChecked());
    QCOMPARE(w->txtCount->text(), QStringLiteral("0"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$0.00"));
}

// Chooses client and type by position and lists after each change. Both filters must hold at once,
// so the client O'Brien with the type of Acme lists nothing, and not either one's jobs.
void tst_workspace::clientAndTypeFilters() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const Fixture f = basicData();
    const QDate d(2024, 2, 14);
    const long a = TestApp::addJob(d, f.client, f.lineType, QStringLiteral("a"));
    const long b = TestApp::addJob(d, f.other, f.otherType, QStringLiteral("b"));
    frmJobs* w = TestApp::jobsWindow();
    // Two clients and All. The items with ids come first and All stands last, here at index 2, and
    // the type filter is laid out the same way.
    QCOMPARE(w->cmbClient->count(), 3);
    QCOMPARE(w->cmbClient->itemText(1), QStringLiteral("O'Brien & Sons"));
    // The id is kept in the item's data, which is what findData searches in the other tests.
    QCOMPARE(w->cmbClient->itemData(1).toLongLong(), f.other);
    // Each type with its client, so that types of one name are told apart.
    QCOMPARE(w->cmbAcct->itemText(0), QStringLiteral("Acme Clinic \u2013 Radiology"));
    QCOMPARE(w->cmbAcct->itemText(1), QStringLiteral("O'Brien & Sons \u2013 Letters"));

    w->cmdList_Click();
    QCOMPARE(listedIds(w), (QList<qlonglong>{a, b}));
    // Index 1 is O'Brien; the type filter still stands on All, so the job b is left.
    w->cmbClient->setCurrentIndex(1);
    w->cmdList_Click();
    QCOMPARE(listedIds(w), QList<qlonglong>{b});
    // A type of one client with another client: nothing.
    w->cmbAcct->setCurrentIndex(0);
    w->cmdList_Click();
    QCOMPARE(w->gridModel()->rowCount(), 0);
    // Index 2 is All. Only the type filter, Radiology, still narrows the list, which leaves the
    // job a.
    w->cmbClient->setCurrentIndex(2);
    w->cmdList_Click();
    QCOMPARE(listedIds(w), QList<qlonglong>{a});
}

// Changes clients and types through their dialogs while the workspace is open and watches the two
// filters. A choice must survive an item added around it and must fall back to All once its own
// row is deleted.
void tst_workspace::filtersFollowClientAndTypeChanges() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const Fixture f = basicData();
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = TestApp::jobsWindow();
    // Chosen by id, as positions shift when items are added. The checks below also compare ids, so
    // they hold wherever the item ends up.
    w->cmbClient->setCurrentIndex(w->cmbClient->findData(qlonglong(f.other)));
    w->cmbAcct->setCurrentIndex(w->cmbAcct->findData(qlonglong(f.otherType)));

    // A client added through its dialog shows in the filter at once; the choice stays.
    addClientByDialog(m, QStringLiteral("Zed Clinic"));
    // Three clients and All. The new client stands at index 2, just before All.
    QCOMPARE(w->cmbClient->count(), 4);
    QCOMPARE(w->cmbClient->itemText(2), QStringLiteral("Zed Clinic"));
    QCOMPARE(w->cmbClient->currentData().toLongLong(), qlonglong(f.other));

    // A second "Radiology", of another client, is told apart from the first.
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmAddType*>(d);
        dlg->cmbAcct->setCurrentIndex(dlg->cmbAcct->findText(QStringLiteral("O'Brien & Sons")));
        dlg->txtFields[0]->setText(QStringLiteral("Radiology"));
        dlg->txtFields[1]->setText(QStringLiteral("0.2"));
        dlg->txtFields[2]->setText(QStringLiteral("60"));
        dlg->cmdSave->click();
    });
    m->mnuDataTypeAdd_Click();
    // The items are read whole and in order: by client, then by type, with All at the end.
    QStringList types;
    for (int i = 0; i < w->cmbAcct->count(); ++i)
        types << w->cmbAcct->itemText(i);
    QCOMPARE(types, (QStringList{QStringLiteral("Acme Clinic \u2013 Radiology"),
                                 QStringLiteral("O'Brien & Sons \u2013 Letters"),
                                 QStringLiteral("O'Brien & Sons \u2013 Radiology"), QStringLiteral("All")}));
    // The item added must not move the choice from Letters to its neighbour.
    QCOMPARE(w->cmbAcct->currentData().toLongLong(), qlonglong(f.otherType));

    // The chosen client deleted: the filter falls back to "All", and its types leave the type filter.
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    platform::Modal::pushHandler([&f](QDialog* d) {
        auto* dlg = static_cast<frmAddAcct*>(d);
        QCOMPARE(dlg->lblID->text(), QString::number(f.other));
        dlg->cmdDelete->click();
    });
    // The client list has to be in view, because GridClick acts on whichever list the grid shows.
    // Row 1 is O'Brien, and the handler checks that id before it deletes.
    w->ShowList(QStringLiteral("accts"), QDate());
    w->dgList->setCurrentIndex(w->gridModel()->index(1, 1));
    w->GridClick();
    QCOMPARE(w->cmbClient->currentText(), QStringLiteral("All"));
    QCOMPARE(w->cmbClient->findData(qlonglong(f.other)), -1);
    QCOMPARE(w->cmbAcct->currentText(), QStringLiteral("All"));
    // O'Brien had two types by now, Letters and the second Radiology. With both gone, the
    // Radiology of Acme and All are left.
    QCOMPARE(w->cmbAcct->count(), 2);
}

// The jobs are added as 2/13, 2/11, 2/13. Sorting by date moves the second one to the front, and
// the two of equal date keep the order of their ids. All three lie in the week of 2/11 to 2/17, so
// option 1 lists them together.
void tst_workspace::rowsByDateThenId() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const Fixture f = basicData();
    const long late = TestApp::addJob(QDate(2024, 2, 13), f.client, f.lineType, QStringLiteral("late"));
    const long early = TestApp::addJob(QDate(2024, 2, 11), f.client, f.lineType, QStringLiteral("early"));
    const long second = TestApp::addJob(QDate(2024, 2, 13), f.client, f.lineType, QStringLiteral("second"));
    frmJobs* w = TestApp::jobsWindow();
    w->optRange[1]->setChecked(true);
    w->cmdList_Click();
    QCOMPARE(listedIds(w), (QList<qlonglong>{early, late, second}));
}

// The command for the job list must bring back a workspace that exists but is minimised, and make
// it the active one.
void tst_workspace::commandRestoresMinimisedWorkspace() {
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = TestApp::jobsWindow();
    // The state to check is the subwindow's, since it is the subwindow and not the form inside it
    // that gets minimised.
    auto* sub = static_cast<QMdiSubWindow*>(w->parentWidget());
    sub->showMinimized();
    QVERIFY(sub->isMinimized());
    m->mnuDataJobList_Click();
    QVERIFY(!sub->isMinimized());
    QCOMPARE(m->mdiArea()->activeSubWindow(), sub);
}

// Mixes billed, zero and missing line counts. The count includes jobs that add nothing to the
// total, so five jobs are counted while only three bring an amount.
void tst_workspace::listTotalsAndCount() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const Fixture f = basicData();
    const QDate d(2024, 2, 14);
    // 0.12 a line: 10 lines, 333 lines; 12.50 a report; a job not counted yet; 0.1 + 0.2 exactly.
    TestApp::addJob(d, f.client, f.lineType, QStringLiteral("1"), 10);
    TestApp::addJob(d, f.client, f.lineType, QStringLiteral("2"), 333);
    TestApp::addJob(d, f.other, f.otherType, QStringLiteral("3"), 1);
    TestApp::addJob(d, f.other, f.otherType, QStringLiteral("4"), 0);
    const long empty = TestApp::addJob(d, f.client, f.lineType, QStringLiteral("5"));
    // NULL is not the same as 0 here. A plain SQL sum term would be NULL for this row, and the job
    // must still be counted and add nothing.
    TestApp::exec(QStringLiteral("update jobs set joblines=NULL where id=?"), {qlonglong(empty)});
    frmJobs* w = TestApp::jobsWindow();
    w->cmdList_Click();
    QCOMPARE(w->txtCount->text(), QStringLiteral("5"));
    // 1.20 + 39.96 + 12.50 = 53.66
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$53.66"));
}

// Each job's amount is rounded to the cent before it is summed: three jobs at $2.9167 show $2.92 each
// and $8.76 in all (not the $8.75 of the exact sum), in the list, the frame and the summary report's
// query alike.
void tst_workspace::rowsAddUpToTheTotal() {
    // The five jobs cover the three units, Report, Line and Hourly, each with a rate whose amount
    // has more than two decimals. Rounding after the sum instead of before it would therefore
    // show.
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const QDate d(2024, 2, 14);
    const long client = TestApp::addClient(QStringLiteral("Acme"));
    const long report = TestApp::addType(client, QStringLiteral("Consult"), QStringLiteral("2.9167"),
                                         QStringLiteral("Report"), 0);
    const long line = TestApp::addType(client, QStringLiteral("Letters"), QStringLiteral("0.085"),
                                       QStringLiteral("Line"), 65);
    const long hourly = TestApp::addType(client, QStringLiteral("Tapes"), QStringLiteral("17.5"),
                                         QStringLiteral("Hourly"), 0);
    // Each is one report at 2.9167, which rounds to 2.92. Three of them are 8.76, whereas the
    // exact sum, 8.7501, would round to 8.75.
    for (const char* ref : {"1", "2", "3"})
        TestApp::addJob(d, client, report, QString::fromLatin1(ref), 1);
    // 15 lines at $0.085 are $1.275: $1.28. Seven minutes at $17.50 an hour are $2.041666: $2.04.
    TestApp::addJob(d, client, line, QStringLiteral("4"), 15);
    const long timed = TestApp::addJob(d, client, hourly, QStringLiteral("5"));
    // The seven billed minutes are what the amount is worked out from: 17.50 * 7 / 60 = 2.041666,
    // so $2.04. The length text is written along with them so that both say the same.
    TestApp::exec(QStringLiteral("update jobs set jobminutes=7, joblength='0:07:00' where id=?"),
                  {qlonglong(timed)});
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"), d);
    QStringList shown;
    Currency sum;
    for (int r = 0; r < w->gridModel()->rowCount(); ++r) {
        // The shown text is parsed back and added up, so the sum is of the figures a user would
        // read in the column. A text that doesn't parse fails the test before it is added.
        const QString text = w->gridModel()->data(w->gridModel()->index(r, 9)).toString();
        shown << text;
        Currency c;
        QVERIFY(TextRules::parseMoney(text, &c));
        sum += c;
    }
    QCOMPARE(shown, (QStringList{"$2.92", "$2.92", "$2.92", "$1.28", "$2.04"}));
    // 8.76 + 1.28 + 2.04 = 12.08.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$12.08"));
    QCOMPARE(TextRules::currencyText(sum), w->txtTotal->text());
    // The sum expression refers to both tables, so the query has to name jobs and accttype and
    // join them on the type.
    const QVariant summed =
        TestApp::scalar(QStringLiteral("select ") + Amounts::amountSumSql() +
                        QStringLiteral(" from jobs,accttype where jobs.jobtypeid=accttype.id"));
    // Currency counts in ten-thousandths, so 12.08 is 120800 units.
    QCOMPARE(summed.value<Currency>(), Currency::fromUnits(120800));
    // The frame shows the job's amount as the list does.
    w->GridClick();
    // The row opened is the first, one of the three reports. Its total is rounded to the cent,
    // while the rate beside it keeps its four decimals.
    QCOMPARE(w->lblJobTotal->text(), QStringLiteral("$2.92"));
    QCOMPARE(w->lblJob[6]->text(), QStringLiteral("$2.9167"));
    // The job is unloaded again, since the workspace holds one job at a time and refuses to close
    // while the job frame is in view.
    w->cmdClose_Click();
}

// A file written before billed minutes and job rates were kept: its Hourly jobs list with the amounts
// the job frame shows, and a later change of a type's rate leaves its jobs' amounts as they were.
void tst_workspace::olderFileListsItsAmountsAsBefore() {
    // Replaces the folder that init made with one whose tables are still in the first layout. The
    // statements run on empty tables, so the ids count from 1 and the jobs can name client 1 and
    // types 1 and 2 directly. The lengths are written in several short forms: h:m:s, m:s and none
    // at all.
    TestApp::freshFirstVersionAppFolder(
        {QStringLiteral("insert into jobacct (acctname) values ('Acme')"),
         QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline) values "
                        "(1,'Tapes',60,'Hourly',0),(1,'Radiology',0.12,'Line',65)"),
         QStringLiteral(
             "insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,joblines,joblength) values "
             "('2024-02-14',1,1,'H1',0,'1:0:0'),('2024-02-14',1,1,'H2',0,'20:30'),"
             "('2024-02-14',1,1,'H3',0,NULL),('2024-02-14',1,2,'L1',15,'3:5')")});
    frmJobs* w = TestApp::jobsWindow();
    // Turns each row into "reference length amount" and puts the total at the end, so one
    // comparison covers rows, order and sum. A missing length and amount leave just the two
    // separating spaces, as in the entry for H3.
    auto listed = [w] {
        w->ShowList(QStringLiteral("job"), QDate(2024, 2, 14));
        QStringList out;
        for (int r = 0; r < w->gridModel()->rowCount(); ++r)
            out << w->gridModel()->data(w->gridModel()->index(r, 4)).toString() + QLatin1Char(' ') +
                       w->gridModel()->data(w->gridModel()->index(r, 6)).toString() + QLatin1Char(' ') +
                       w->gridModel()->data(w->gridModel()->index(r, 9)).toString();
        return out << w->txtTotal->text();
    };
    // 60 minutes, and 20:30 rounded up to 21 minutes at $60 an hour; a job never timed bills nothing yet.
    const QStringList before = {"H1 1:00:00 $60.00", "H2 0:20:30 $21.00", "H3  ", "L1 0:03:05 $1.80",
                                "$82.80"};
    // 60.00 + 21.00 + 1.80 = 82.80, where L1 is 15 lines at 0.12. Its length doesn't matter, as it
    // is billed by the line.
    QCOMPARE(listed(), before);
    // The rounded-up minutes are in the file itself by now, not just worked out for the display:
    // 20:30 is stored as 21.
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobminutes from jobs where jobreference='H2'")).toInt(),
             21);
    w->ShowList(QStringLiteral("job"), QDate(2024, 2, 14));
    // H1 is the first row and so the current one. The frame must show the same $60.00 as the list.
    w->GridClick();
    QCOMPARE(w->lblJobTotal->text(), QStringLiteral("$60.00"));
    w->cmdClose_Click();
    // The jobs were billed at their types' rates as they were.
    TestApp::exec(QStringLiteral("update accttype set acctrate=acctrate*2"));
    // An amount taken from the type's present rate would now be doubled, $120.00 for H1. The jobs
    // have to use the rates they were billed at.
    QCOMPARE(listed(), before);
}

// Goes from a period with one job to one without any. The figures and the grid have to follow, the
// option must stay as chosen, and an empty result is no error, so no message appears.
void tst_workspace::listWithoutRowsShowsItsOwnFigures() {
    const Fixture f = basicData();
    TestApp::addJob(QDate(2024, 2, 10), f.client, f.lineType, QStringLiteral("1"), 10);
    frmJobs* w = TestApp::jobsWindow();
    // The job is of 2/10, inside the month of 2/14 but not on that day.
    w->optRange[2]->setChecked(true);
    w->cmdList_Click();
    QCOMPARE(w->txtCount->text(), QStringLiteral("1"));
    QVERIFY(w->optRange[2]->isChecked());
    w->optRange[0]->setChecked(true);
    w->cmdList_Click(); // today: no jobs
    QCOMPARE(w->gridModel()->rowCount(), 0);
    QCOMPARE(w->txtCount->text(), QStringLiteral("0"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$0.00"));
    QVERIFY(w->optRange[0]->isChecked());
    QVERIFY(MessageBox::shown().isEmpty());
}

// Takes the file away after a listing has worked, so there is an old row that the failing one has
// to clear.
void tst_workspace::listFailureIsReported() {
    const Fixture f = basicData();
    TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("1"), 10);
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"), QDate());
    QCOMPARE(w->gridModel()->rowCount(), 1);
    // With the file removed, the next query fails. The two calls below then take the button's way
    // and the direct way into a listing.
    QFile::remove(TestApp::appFolder() + QStringLiteral("/data/dB.mdb"));
    w->cmdList_Click();
    QCOMPARE(MessageBox::shown().size(), 1);
    // The message ends with the procedure the user's action began in, so the button names
    // cmdList_Click and the direct call further down names ShowList.
    QVERIFY(MessageBox::lastText().endsWith(QStringLiteral(" in procedure cmdList_Click of Form frmJobs")));
    w->ShowList(QStringLiteral("accts"), QDate());
    // The shown messages add up over the test: one from each failing call.
    QCOMPARE(MessageBox::shown().size(), 2);
    QVERIFY(MessageBox::lastText().startsWith(QStringLiteral("Error ")));
    QVERIFY(MessageBox::lastText().endsWith(QStringLiteral(" in procedure ShowList of Form frmJobs")));
    // Whatever was changed before the failure stays changed, but no job row is left to click as if
    // it were a client.
    QCOMPARE(w->windowTitle(), QStringLiteral("Clients List"));
    QCOMPARE(w->gridModel()->rowCount(), 0);
    // The recordset is checked besides the model. A row left in either could be taken for a
    // client, since the mode has already changed.
    QCOMPARE(w->adoPrimaryRS.RecordCount(), 0);
    // The spy is attached before the click. A click on the emptied grid must not announce a
    // client.
    QSignalSpy clicked(w, &frmJobs::clientClicked);
    w->GridClick();
    QCOMPARE(clicked.size(), 0);
}

// Works the date pickers by keyboard, without touching the option buttons. A change to a picker
// must check its option and relist in one go.
void tst_workspace::pickersSelectTheirPeriod() {
    const Fixture f = basicData();
    // The pickers start on today, 2/14; Key_Up on a focused picker moves its month.
    const long march = TestApp::addJob(QDate(2024, 3, 14), f.client, f.lineType, QStringLiteral("M"));
    // Added after the job of March, so its id is the higher one. In the list of both it still
    // comes first, by its date.
    const long feb = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("F"));
    frmJobs* w = TestApp::jobsWindow();
    // Called without a date, as many tests do; the period already chosen applies, here today.
    w->ShowList(QStringLiteral("job"));
    QCOMPARE(listedIds(w), QList<qlonglong>{feb});
    // Picking a date selects its period, which lists at once.
    QTest::keyClick(w->dtpTo, Qt::Key_Up);
    QVERIFY(w->optRange[3]->isChecked());
    QCOMPARE(w->dtpTo->date(), QDate(2024, 3, 14));
    // From is still on 2/14 and To is now on 3/14, so the period takes in both jobs, with both
    // ends included.
    QCOMPARE(listedIds(w), (QList<qlonglong>{feb, march}));
    w->optRange[0]->setChecked(true);
    QCOMPARE(listedIds(w), QList<qlonglong>{feb});
    // This picker also started on 2/14. One month up is 3/14, and as a single day it lists the job
    // of March alone.
    QTest::keyClick(w->dtpOther, Qt::Key_Up);
    QVERIFY(w->optRange[4]->isChecked());
    QCOMPARE(listedIds(w), QList<qlonglong>{march});
    QVERIFY(MessageBox::shown().isEmpty());
}

// The last day is expected as text, which is what FindLast is compared with. A plain string
// literal streamed into a data row is stored as a QString, so it fits the column.
void tst_workspace::findLast_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("last");
    QTest::newRow("February 2024") << 2 << 2024 << "29";
    QTest::newRow("February 2023") << 2 << 2023 << "28";
    // A century year is a leap year only if 400 divides it: 1900 has 28 days in February, 2000 has
    // 29.
    QTest::newRow("February 1900") << 2 << 1900 << "28";
    QTest::newRow("February 2000") << 2 << 2000 << "29";
    QTest::newRow("April") << 4 << 2024 << "30";
    QTest::newRow("November") << 11 << 2024 << "30";
    QTest::newRow("January") << 1 << 2024 << "31";
    QTest::newRow("August") << 8 << 2024 << "31";
}

// Needs no window and no data, as it calls the period helper directly.
void tst_workspace::findLast() {
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, last);
    QCOMPARE(Periods::FindLast(month, year), last);
}

// The row's value is the table to delete from. The test derives from it both the statement and the
// id that goes.
void tst_workspace::deletedTypeOrClientHidesJobs_data() {
    QTest::addColumn<QString>("table");
    QTest::newRow("deleted type") << QStringLiteral("accttype");
    QTest::newRow("deleted client") << QStringLiteral("jobacct");
}

// Deletes a client or a type straight from the table, leaving a job whose reference leads nowhere.
// That job must disappear from the rows and also from the count and the total, or the figures
// wouldn't match what is shown.
void tst_workspace::deletedTypeOrClientHidesJobs() {
    QFETCH(QString, table);
    const Fixture f = basicData();
    TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("1"), 10);
    const long kept = TestApp::addJob(QDate(2024, 2, 14), f.other, f.otherType, QStringLiteral("2"), 1);
    // The id must fit the table: the type's for accttype, the client's for jobacct. Both belong to
    // the first job, so the second is kept in either case.
    const long gone = table == QLatin1String("accttype") ? f.lineType : f.client;
    // A table name can't be bound as a parameter, so it is put into the text, while the id is
    // bound.
    TestApp::exec(QStringLiteral("delete from %1 where id=?").arg(table), {qlonglong(gone)});
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"), QDate());
    QCOMPARE(listedIds(w), QList<qlonglong>{kept});
    // Listed once through ShowList and once through the button, and both have to leave the job
    // out.
    w->cmdList_Click();
    QCOMPARE(listedIds(w), QList<qlonglong>{kept});
    QCOMPARE(w->txtCount->text(), QStringLiteral("1"));
    // One report at 12.50. The hidden job's 1.20 is not added in.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$12.50"));
}

// Checks that extra height goes to the grid alone and that a very small window still leaves it
// usable.
void tst_workspace::resizeKeepsGridWhenTooSmall() {
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"), QDate());
    // The grid takes the height the header leaves, down to the window's bottom margin.
    w->resize(w->width(), 576);
    // QRect::bottom is y + height - 1, so this is one more than the visible gap. The same formula
    // is used after the resize, so the two can be compared.
    const int margin = w->height() - w->dgList->geometry().bottom();
    const int at576 = w->dgList->height();
    w->resize(w->width(), 700);
    // 700 - 576 = 124: the grid gains exactly what the window gains, and the header keeps its
    // height.
    QCOMPARE(w->dgList->height(), at576 + 124);
    QCOMPARE(w->height() - w->dgList->geometry().bottom(), margin);
    // The window cannot be made too small for the grid's least height; it is never squeezed away.
    w->parentWidget()->resize(w->parentWidget()->width(), 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The posted layout requests were delivered just above, because a minimum size takes effect
    // through them. Without that step the height read here could still be the old one.
    QVERIFY(w->dgList->height() >= w->dgList->minimumSizeHint().height());
}

// The job frame in view blocks closing, silently: close returns false and no message appears. Out
// of view, the same call succeeds and the workspace is destroyed.
void tst_workspace::closeRefusedWhileJobFrameInView() {
    frmJobs* w = TestApp::jobsWindow();
    // A QPointer turns null when its object is deleted, so it can be asked safely after the close,
    // when w itself may dangle.
    QPointer<frmJobs> guard(w);
    w->setJobFrameInView(true);
    QVERIFY(!w->parentWidget()->close());
    QVERIFY(guard);
    QVERIFY(MessageBox::shown().isEmpty());
    w->setJobFrameInView(false);
    QVERIFY(w->parentWidget()->close());
    // A closed window is deleted later, from the event loop. QTRY_VERIFY keeps that loop running
    // until the pointer is null or the time is up.
    QTRY_VERIFY(!guard);
    // jobs only looks the workspace up and is expected to give null here. jobsWindow, used
    // elsewhere, makes one if there is none.
    QVERIFY(!TestApp::jobs());
    // The next command creates it afresh.
    TestApp::mainWindow()->mnuDataJobList_Click();
    QVERIFY(TestApp::jobs());
    // The title a fresh workspace carries is "Job list"; "Job List" comes from ShowList. The
    // capital shows that the command made the list as well as the window.
    QCOMPARE(TestApp::jobs()->windowTitle(), QStringLiteral("Job List"));
}

// A new workspace starts with its templates in view. Cancel leaves them and has to arrive at a
// filled job list for the period chosen, which is today.
void tst_workspace::templateCancelListsToday() {
    const Fixture f = basicData();
    const long id = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("1"));
    frmJobs* w = TestApp::jobsWindow();
    QVERIFY(w->templateFrameInView());
    w->cmdCancel->click();
    QVERIFY(!w->templateFrameInView());
    QCOMPARE(w->windowTitle(), QStringLiteral("Job List"));
    QCOMPARE(listedIds(w), QList<qlonglong>{id});
}

// GridClick has no row to act on in any of the three lists, so it must neither open a dialog nor
// show a message.
void tst_workspace::gridClickOnEmptyGridDoesNothing() {
    frmJobs* w = TestApp::jobsWindow();
    for (const char* mode : {"job", "accts", "type"}) {
        w->ShowList(QString::fromLatin1(mode), QDate());
        w->GridClick();
    }
    // With a job loaded, an empty grid gives not even the one-job message.
    const qlonglong loaded = TestApp::loadNewJob(QDate(2024, 1, 5));
    // The loaded job is of 1/5, so the list for today stays empty even though a job exists.
    w->ShowList(QStringLiteral("job"), QDate());
    QCOMPARE(w->gridModel()->rowCount(), 0);
    w->GridClick();
    // The loaded job stays loaded, untouched by the listing and by the click.
    QCOMPARE(w->job().id, loaded);
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(platform::Modal::shownCount(), 0);
}

// One row for each list, because a click leads somewhere else in each: to a job, to the client
// dialog or to the type dialog.
void tst_workspace::gridClickWhileJobLoadedRefuses_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("jobs") << QStringLiteral("job");
    QTest::newRow("clients") << QStringLiteral("accts");
    QTest::newRow("types") << QStringLiteral("type");
}

// The counterpart of the test before: here the grid has a row to click in every mode, and a loaded
// job makes the click give the message and nothing more. The check comes ahead of opening
// anything, so no dialog is counted.
void tst_workspace::gridClickWhileJobLoadedRefuses() {
    QFETCH(QString, mode);
    const Fixture f = basicData();
    // A job of today, so that the job list has a row. The client and type lists get theirs from
    // basicData.
    TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("1"));
    frmJobs* w = TestApp::jobsWindow();
    const qlonglong loaded = TestApp::loadNewJob(QDate(2024, 1, 5));
    w->ShowList(mode, QDate());
    w->GridClick();
    QCOMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("Only one job may run at a time.")});
    QCOMPARE(platform::Modal::shownCount(), 0);
    QCOMPARE(w->job().id, loaded);
}

// Sends real mouse and key events to the grid. Choosing a row and opening it are separate steps,
// and the second row is used so that opening the default first row by mistake would be noticed.
void tst_workspace::doubleClickOrEnterOpensTheRow() {
    const Fixture f = basicData();
    TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("first"));
    const long second = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("second"));
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    // A single click only chooses the row.
    const QRect cell = w->dgList->visualRect(w->gridModel()->index(1, 3));
    // Mouse events go to the viewport, since visualRect is in its coordinates. Sent to the table
    // itself, the point would be off by the height of the header.
    QTest::mouseClick(w->dgList->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!w->isJobLoaded());
    QCOMPARE(w->dgList->currentIndex().row(), 1);
    QTest::mouseDClick(w->dgList->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(w->isJobLoaded());
    QCOMPARE(w->job().id, qlonglong(second));
    // Closed before Enter is tried, or the loaded job would make the next opening refuse.
    w->cmdClose_Click();
    QVERIFY(!w->isJobLoaded());
    // Enter on the chosen row opens it as well.
    w->dgList->setCurrentIndex(w->gridModel()->index(1, 0));
    QTest::keyClick(w->dgList, Qt::Key_Return);
    QCOMPARE(w->job().id, qlonglong(second));
    QVERIFY(MessageBox::shown().isEmpty());
}

// Puts the model through the changes it meets in use: many columns, fewer columns, back to the
// jobs through the button, and a day with no rows.
void tst_workspace::modelIsSound() {
    const Fixture f = basicData();
    for (int i = 0; i < 5; ++i)
        TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QString::number(i), i);
    frmJobs* w = TestApp::jobsWindow();
    // The tester listens to the model's signals and checks its answers on each change. In QtTest
    // mode an inconsistency fails the test. It is attached before the first listing, so that
    // change is checked as well.
    QAbstractItemModelTester tester(w->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    w->ShowList(QStringLiteral("job"), QDate());
    w->ShowList(QStringLiteral("type"), QDate());
    w->cmdList_Click();
    w->ShowList(QStringLiteral("job"), QDate(2000, 1, 1));
}

namespace {

// Jobs whose every listed column orders them differently, for the sort tests.
struct SortData {
    // In the order of adding: index 0, 1 and 2 are the jobs numbered 1, 2 and 3 in sortData. The
    // expected orders of the sort test are given as these indexes.
    QList<qlonglong> ids;
};

// The values are picked so that comparing them as plain text gives a wrong order. As text "$10.00"
// comes before "$2.00", "2/20" before "2/3", "10" before "9", and a lower-case "acme" after "Zed".
// A column sorted by text instead of by kind would therefore fail.
SortData sortData() {
    const long acme = TestApp::addClient(QStringLiteral("acme Clinic"));
    const long zed = TestApp::addClient(QStringLiteral("Zed Labs"));
    const long bravo = TestApp::addClient(QStringLiteral("Bravo"));
    const long a = TestApp::addType(acme, QStringLiteral("Radiology"), QStringLiteral("0.1"),
                                    QStringLiteral("Line"), 65);
    const long z =
        TestApp::addType(zed, QStringLiteral("Letters"), QStringLiteral("3"), QStringLiteral("Report"), 0);
    const long b = TestApp::addType(bravo, QStringLiteral("Cardiology"), QStringLiteral("0.25"),
                                    QStringLiteral("Line"), 65);
    SortData d;
    // id 1: 2/12, acme, ref "10", start 9:00, 1:05:00, submitted 2/20, 100 lines, $10.00
    // id 2: 2/14, Zed,  ref "9",  start 14:00, 0:59:59, not submitted, 1, $3.00
    // id 3: 2/13, Bravo, ref "B-2", start 8:30, 10:00:00, submitted 2/3, 8, $2.00
    d.ids << TestApp::addJob(QDate(2024, 2, 12), acme, a, QStringLiteral("10"), 100);
    d.ids << TestApp::addJob(QDate(2024, 2, 14), zed, z, QStringLiteral("9"), 1);
    d.ids << TestApp::addJob(QDate(2024, 2, 13), bravo, b, QStringLiteral("B-2"), 8);
    // The three lists run parallel to the ids, so entry i belongs to job i.
    const QVariantList starts = {QDateTime(QDate(2024, 2, 12), QTime(9, 0)),
                                 QDateTime(QDate(2024, 2, 14), QTime(14, 0)),
                                 QDateTime(QDate(2024, 2, 13), QTime(8, 30))};
    const QStringList lengths = {QStringLiteral("1:05:00"), QStringLiteral("0:59:59"),
                                 QStringLiteral("10:00:00")};
    // A single dot is what the column holds for a job not submitted; the list shows it as "Not
    // submitted" and sorts it ahead of the real stamps.
    const QStringList stamps = {QStringLiteral("2/20/2024 9:00"), QStringLiteral("."),
                                QStringLiteral("2/3/2024 8:00")};
    for (int i = 0; i < 3; ++i)
        TestApp::exec(QStringLiteral("update jobs set jobstart=?,joblength=?,jobuploaded=? where id=?"),
                      {starts.at(i), lengths.at(i), stamps.at(i), d.ids.at(i)});
    return d;
}

// F8 with every job of the first day offered stamped 2/15/2024 9:30.
void stampFirstDay(mdiMain* m) {
    // Pushed before the command, which shows the dialog. Only jobs the dialog offers are selected,
    // so one that is already stamped is not stamped over.
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmUpload*>(d);
        dlg->cmbDate->setCurrentIndex(0);
        dlg->List1->selectAll();
        dlg->txtDate->setText(QStringLiteral("2/15/2024"));
        dlg->txtTime->setText(QStringLiteral("9:30"));
        dlg->cmdSave->click();
    });
    m->mnuDataJobsUp_Click();
}

} // namespace

// The list made at the start goes straight to the jobs, with no templates in view. It is checked
// once without a job and once with one.
void tst_workspace::startListShowsTodayWithAHint() {
    mdiMain* m = TestApp::mainWindow();
    m->showStartList();
    frmJobs* w = TestApp::jobs();
    // jobs does not create a workspace, so a valid pointer means that showStartList made it.
    QVERIFY(w);
    QVERIFY(!w->templateFrameInView());
    QVERIFY(w->optRange[0]->isChecked());
    QCOMPARE(w->sDGList, QStringLiteral("JOB"));
    QVERIFY(w->lblEmptyGrid->isVisible());
    QCOMPARE(w->lblEmptyGrid->text(), QStringLiteral("No jobs today. Data > Jobs > Add (F6) adds one."));
    QCOMPARE(w->txtCount->text(), QStringLiteral("0"));
    // A job of today: listed, and the hint is gone.
    const Fixture f = basicData();
    const long id = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("T"), 10);
    TestApp::resetState();
    m->showStartList();
    // Fetched again after resetState, so that nothing below rests on the earlier pointer.
    w = TestApp::jobs();
    QCOMPARE(listedIds(w), QList<qlonglong>{id});
    QVERIFY(!w->lblEmptyGrid->isVisible());
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$1.20"));
    // The count and amount are shown, not typed into.
    QVERIFY(w->txtCount->isReadOnly());
    QVERIFY(!w->txtCount->hasFrame());
    // Reached by a click, to select and copy the text, but skipped by the Tab key.
    QCOMPARE(w->txtCount->focusPolicy(), Qt::ClickFocus);
}

// Changes one filter at a time and reads the grid without pressing List. The jobs are 2/14 for
// Acme at $1.20, 2/13 for O'Brien at $12.50 and 1/9 for Acme, so each filter leaves a different
// set.
void tst_workspace::listFollowsEveryFilterChange() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const Fixture f = basicData();
    const long today = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("1"), 10);
    const long other = TestApp::addJob(QDate(2024, 2, 13), f.other, f.otherType, QStringLiteral("2"), 1);
    const long january = TestApp::addJob(QDate(2024, 1, 9), f.client, f.lineType, QStringLiteral("3"), 5);
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    QCOMPARE(listedIds(w), QList<qlonglong>{today});
    w->optRange[2]->setChecked(true);
    // This month holds both jobs of February, ordered by date, and 1.20 + 12.50 = 13.70.
    QCOMPARE(listedIds(w), (QList<qlonglong>{other, today}));
    QCOMPARE(w->txtCount->text(), QStringLiteral("2"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$13.70"));
    w->cmbClient->setCurrentIndex(w->cmbClient->findData(qlonglong(f.other)));
    QCOMPARE(listedIds(w), QList<qlonglong>{other});
    // Back to All before the type is tried, or the two filters would act together and list
    // nothing.
    w->cmbClient->setCurrentIndex(w->cmbClient->findText(QStringLiteral("All")));
    w->cmbAcct->setCurrentIndex(w->cmbAcct->findData(qlonglong(f.lineType)));
    QCOMPARE(listedIds(w), QList<qlonglong>{today});
    w->cmbAcct->setCurrentIndex(w->cmbAcct->findText(QStringLiteral("All")));
    w->optRange[1]->setChecked(true);
    // The week of 2/11 to 2/17 contains both days, so the list is the same as for the month.
    QCOMPARE(listedIds(w), (QList<qlonglong>{other, today}));
    // Another list in view, or the catalogue over it: the filters' changes wait for the job list.
    w->ShowList(QStringLiteral("accts"));
    // Changed while the clients are in view: the mode must stay ACCTS and the two client rows must
    // stay in the grid.
    w->optRange[3]->setChecked(true);
    QCOMPARE(w->sDGList, QStringLiteral("ACCTS"));
    QCOMPARE(w->gridModel()->rowCount(), 2);
    // List stays, as a refresh.
    w->dtpFrom->setDate(QDate(2024, 1, 1));
    w->dtpTo->setDate(QDate(2024, 1, 31));
    w->ShowList(QStringLiteral("job"));
    // The dates set in the meantime take effect now: January holds one job.
    QCOMPARE(listedIds(w), QList<qlonglong>{january});
    const long late = TestApp::addJob(QDate(2024, 1, 20), f.client, f.lineType, QStringLiteral("4"), 5);
    // The job of 1/20 was written straight to the table, which the workspace doesn't notice. The
    // button is what reads it in.
    w->cmdList->click();
    QCOMPARE(listedIds(w), (QList<qlonglong>{january, late}));
    // Templates > Manage, then Cancel: the period chosen still lists.
    TestApp::mainWindow()->mnuTempManage_Click();
    w->cmdCancel->click();
    QVERIFY(w->optRange[3]->isChecked());
    QCOMPARE(listedIds(w), (QList<qlonglong>{january, late}));
    QVERIFY(MessageBox::shown().isEmpty());
}

// The expected orders are indexes into the jobs of sortData, lowest value first. For the amounts
// $10.00, $3.00 and $2.00 that is 2, 1, 0.
void tst_workspace::sortsByEachKindOfColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("ascending"); // the jobs' indexes of sortData, in order
    QTest::newRow("id, a number") << 0 << QList<int>{0, 1, 2};
    QTest::newRow("date") << 1 << QList<int>{0, 2, 1};
    QTest::newRow("client, text without regard to case") << 2 << QList<int>{0, 2, 1};
    QTest::newRow("type") << 3 << QList<int>{2, 1, 0};
    QTest::newRow("reference, numbers before text, 9 before 10") << 4 << QList<int>{1, 0, 2};
    QTest::newRow("start, a date and time") << 5 << QList<int>{0, 2, 1};
    QTest::newRow("length, h:mm:ss as a length") << 6 << QList<int>{1, 0, 2};
    QTest::newRow("submitted: not submitted first, then by date") << 7 << QList<int>{1, 2, 0};
    QTest::newRow("lines") << 8 << QList<int>{1, 2, 0};
    QTest::newRow("amount, money as a value") << 9 << QList<int>{2, 1, 0};
}

// Sorts by clicking the header, as a user does, then compares both directions with the expected
// order and its reverse.
void tst_workspace::sortsByEachKindOfColumn() {
    QFETCH(int, column);
    QFETCH(QList<int>, ascending);
    const SortData d = sortData();
    frmJobs* w = TestApp::jobsWindow();
    // The jobs are of 2/12 to 2/14, so the week lists all three.
    w->optRange[1]->setChecked(true);
    w->ShowList(QStringLiteral("job"));
    QList<qlonglong> up, down;
    for (int i : ascending)
        up << d.ids.at(i);
    for (auto it = up.crbegin(); it != up.crend(); ++it)
        down << *it;
    // A click on the header sorts up, a second one down.
    QHeaderView* header = w->dgList->horizontalHeader();
    // The middle of the section is clicked. Near an edge the press would start to drag the
    // column's width instead of sorting.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(header->sortIndicatorSection(), column);
    // The order is read after each click, before the next one changes it.
    const QList<qlonglong> first = listedIds(w);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    const QList<qlonglong> second = listedIds(w);
    // Qt starts a header's first sort in either direction by style; both must be there.
    QVERIFY2((first == up && second == down) || (first == down && second == up),
             qPrintable(QStringLiteral("first %1, second %2")
                            .arg(QVariant::fromValue(first).toStringList().join(','),
                                 QVariant::fromValue(second).toStringList().join(','))));
    // A click still opens the job it shows.
    w->openRow(0);
    // openRow takes a row as the grid shows it, so the job opened has to be the one on top in the
    // latest order, wherever it stood before sorting.
    QCOMPARE(w->job().id, listedIds(w).isEmpty() ? second.first() : second.first());
}

// Sets a sort and a column width, destroys the workspace and expects both in the next one. They
// must belong to the job list alone, so the client list is looked at in the end.
void tst_workspace::sortAndWidthsAreKept() {
    const SortData d = sortData();
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    w->optRange[1]->setChecked(true);
    // By amount, highest first: $10.00, $3.00, $2.00, which is jobs 0, 1, 2. By date the order
    // would be 0, 2, 1, so a lost sort would show.
    w->dgList->sortByColumn(9, Qt::DescendingOrder);
    QCOMPARE(listedIds(w), (QList<qlonglong>{d.ids[0], d.ids[1], d.ids[2]}));
    // The user drags the client column's right edge.
    QHeaderView* header = w->dgList->horizontalHeader();
    const int before = header->sectionSize(2);
    // The last pixel of the section, which lies within the header's grip for resizing. The drop
    // point is as far from it as the width is from 233, so the column should end at about 233.
    const QPoint edge(header->sectionViewportPosition(2) + before - 1, header->height() / 2);
    const QPoint dropped = edge + QPoint(233 - before, 0);
    // A drag needs all three events: the press takes hold of the edge, the move sets the width and
    // the release ends it.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), dropped);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, dropped);
    const int dragged = header->sectionSize(2);
    // Two pixels of play are allowed. The width really reached is kept and compared later, not the
    // 233 aimed at.
    QVERIFY2(qAbs(dragged - 233) <= 2, qPrintable(QString::number(dragged)));
    // The drag must not have counted as a click on the header and changed the sort.
    QCOMPARE(header->sortIndicatorSection(), 9);
    // The workspace closed and opened again (the next run): the sort and the width the user gave
    // stay, also for rows listed anew.
    delete w->parentWidget();
    // Deleting the subwindow destroyed the workspace inside it, so the old pointer is dead and a
    // new one is needed. The period is chosen again too, as a new workspace starts on today.
    w = TestApp::jobsWindow();
    w->optRange[1]->setChecked(true);
    w->ShowList(QStringLiteral("job"));
    QCOMPARE(w->dgList->horizontalHeader()->sortIndicatorSection(), 9);
    QCOMPARE(w->dgList->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(listedIds(w), (QList<qlonglong>{d.ids[0], d.ids[1], d.ids[2]}));
    QCOMPARE(w->dgList->columnWidth(2), dragged);
    // Another list keeps its own order.
    w->ShowList(QStringLiteral("accts"));
    // -1 means that no column is sorted, so the clients stand as they were listed.
    QCOMPARE(w->gridModel()->sortColumn(), -1);
    QCOMPARE(w->gridModel()->text(0, 1), QStringLiteral("acme Clinic"));
}

// Tries a long text with room to spare, where it must be shown whole, and then one that no window
// could hold, where it must be limited.
void tst_workspace::columnsShareTheRoom() {
    const long client = TestApp::addClient(QStringLiteral("Client"));
    const QString longType = QStringLiteral("Radiology Reports Extended Dictation");
    // Fixes the length of the sample, so that a change to the text can't quietly make it too short
    // to test anything.
    QCOMPARE(longType.size(), 36);
    const long type = TestApp::addType(client, longType, QStringLiteral("0.1"), QStringLiteral("Line"), 65);
    TestApp::addJob(QDate(2024, 2, 14), client, type, QStringLiteral("R"));
    frmJobs* w = TestApp::jobsWindow();
    // In the type list the row has room to spare: the name stands whole, not cut at a fixed cap.
    w->ShowList(QStringLiteral("type"));
    // The width of the name alone in the grid's font. The column must be at least that wide.
    const int need = w->dgList->fontMetrics().horizontalAdvance(longType);
    // Adds up the visible columns only; hidden ones take no room.
    auto shownWidth = [w] {
        int total = 0;
        for (int c = 0; c < w->gridModel()->columnCount(); ++c)
            if (!w->dgList->isColumnHidden(c))
                total += w->dgList->columnWidth(c);
        return total;
    };
    // Makes sure there is room to spare. Without it, a narrowed name would be no fault of the
    // layout and the next check would mean nothing.
    QVERIFY2(shownWidth() < w->dgList->viewport()->width(),
             qPrintable(QStringLiteral("%1 of %2").arg(shownWidth()).arg(w->dgList->viewport()->width())));
    QVERIFY2(w->dgList->columnWidth(2) >= need,
             qPrintable(QStringLiteral("%1 of %2").arg(w->dgList->columnWidth(2)).arg(need)));
    // A reference longer than the room: the workspace grows within the main window's area, the
    // widest columns share what room there is, none below a sensible width, and the tool tip holds
    // the reference whole.
    const QString huge(255, QLatin1Char('W'));
    // Same day as the first job and a higher id, so it is row 1, where the tool tip is read below.
    TestApp::addJob(QDate(2024, 2, 14), client, type, huge);
    w->ShowList(QStringLiteral("job"));
    const QWidget* sub = w->parentWidget();
    QVERIFY(sub->geometry().right() <= TestApp::mainWindow()->mdiArea()->viewport()->width());
    // The column must be narrower than the text, as 255 wide letters can't fit, and it is the tool
    // tip that still gives the reference in full.
    QVERIFY(w->dgList->columnWidth(4) < w->dgList->fontMetrics().horizontalAdvance(huge));
    QVERIFY_ARRANGED(Arrangement::gridColumnProblems(w->dgList));
    QCOMPARE(w->gridModel()->data(w->gridModel()->index(1, 4), Qt::ToolTipRole).toString(), huge);
}

// Types into the find field and reads the grid after each step. The three references differ in
// case and in their numbers, so the search has to ignore case and match any part of the text.
void tst_workspace::findNarrowsByReference() {
    const Fixture f = basicData();
    const long a = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("ABC-100"), 10);
    TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("XYZ-200"), 20);
    const long c = TestApp::addJob(QDate(2024, 2, 14), f.other, f.otherType, QStringLiteral("abc-300"), 1);
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    QTest::keyClicks(w->txtFind, QStringLiteral("abc"));
    // "abc" matches ABC-100 and abc-300, leaving out XYZ-200. Their amounts are 1.20 + 12.50 =
    // 13.70.
    QCOMPARE(listedIds(w), (QList<qlonglong>{a, c}));
    // The figures are those of the jobs shown.
    QCOMPARE(w->txtCount->text(), QStringLiteral("2"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$13.70"));
    // Typed after what is already there, which makes "abc-3". ABC-100 no longer matches.
    QTest::keyClicks(w->txtFind, QStringLiteral("-3"));
    QCOMPARE(listedIds(w), QList<qlonglong>{c});
    w->openRow(0);
    // Row 0 of the narrowed grid is the third job. Taking row 0 of the whole list would open the
    // first.
    QCOMPARE(w->job().id, qlonglong(c));
    w->cmdClose_Click();
    // The find stays over a new listing; nothing found says so.
    QCOMPARE(listedIds(w), QList<qlonglong>{c});
    w->txtFind->setText(QStringLiteral("nothing"));
    QCOMPARE(w->gridModel()->rowCount(), 0);
    QCOMPARE(w->lblEmptyGrid->text(), QStringLiteral("No shown job's reference holds \u201cnothing\u201d."));
    w->txtFind->clear();
    // An empty find hides nothing, so the three jobs are back.
    QCOMPARE(w->gridModel()->rowCount(), 3);
}

// Goes through the grid's right-click menu entry by entry. Row 0 is the job a and row 1 the job b,
// and the entries must act on the row under the pointer and not on the one that was current
// before.
void tst_workspace::contextMenuActions() {
    const Fixture f = basicData();
    const long a = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("REF-A"), 10);
    const long b = TestApp::addJob(QDate(2024, 2, 14), f.other, f.otherType, QStringLiteral("REF-B"), 1);
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    // Asks for the menu by emitting the signal that a right-click sends, with the middle of the
    // cell as its position. The column is part of the question, since Edit... picks its field by
    // it.
    auto menuOn = [&](int row, int column) {
        const QRect cell = w->dgList->visualRect(w->gridModel()->index(row, column));
        emit w->dgList->customContextMenuRequested(cell.center());
        QMenu* menu = w->gridMenu();
        return menu;
    };
    // Looks the entry up by object name, so the caption may change freely. QVERIFY2 returns from
    // the lambda when the entry is missing, which keeps the null pointer from being used.
    auto trigger = [&](QMenu* menu, const char* name) {
        QAction* act = menu->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(act, name);
        act->trigger();
        QCoreApplication::sendPostedEvents(); // the actions run once the menu has closed
        QCoreApplication::processEvents();
    };
    QMenu* menu = menuOn(1, 4);
    QVERIFY(menu);
    QStringList captions;
    // Separators have no caption, and the ampersands that mark the shortcut letters are taken out
    // before comparing.
    for (QAction* act : menu->actions())
        if (!act->isSeparator())
            captions << act->text().remove(QLatin1Char('&'));
    QCOMPARE(captions, (QStringList{"Open", "Edit...", "Delete...", "Mark Submitted...", "Copy Reference"}));

    trigger(menuOn(1, 4), "actCopyReference");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("REF-B"));

    trigger(menuOn(0, 2), "actOpen");
    QCOMPARE(w->job().id, qlonglong(a));
    w->cmdClose_Click();

    // Edit... opens the job and its field of the column clicked.
    platform::Modal::pushHandler([](QDialog* d) {
        QVERIFY(d->findChild<QWidget*>(QStringLiteral("txtRefId"))->isVisibleTo(d));
        d->reject();
    });
    // Column 4 is the reference, so the dialog has to open with that field visible, which its
    // handler checks.
    trigger(menuOn(1, 4), "actEdit");
    QCOMPARE(w->job().id, qlonglong(b));
    QCOMPARE(platform::Modal::shownCount(), 1);
    w->cmdClose_Click();

    // Mark Submitted... opens the dialog on the job's day with the job chosen.
    platform::Modal::pushHandler([b](QDialog* d) {
        auto* list = d->findChild<QListWidget*>(QStringLiteral("List1"));
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().first()->data(Qt::UserRole).toLongLong(), qlonglong(b));
        d->reject();
    });
    // Both jobs are of the same day and not yet submitted, so the dialog offers two and has only
    // the clicked one selected. It is found by the id in its UserRole.
    trigger(menuOn(1, 1), "actMarkSubmitted");
    // The count runs over the whole test: one dialog for Edit... and one for this.
    QCOMPARE(platform::Modal::shownCount(), 2);

    // Delete... asks first; No keeps the job.
    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    trigger(menuOn(0, 0), "actDelete");
    // The question names the job by reference, client and date, so the user can tell which one is
    // meant.
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Delete job REF-A of Acme Clinic (2/14/2024)?")});
    QCOMPARE(listedIds(w), (QList<qlonglong>{a, b}));
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    trigger(menuOn(0, 0), "actDelete");
    QCOMPARE(listedIds(w), QList<qlonglong>{b});
    // Gone from the table too, not just from the grid.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs where id=?"), {qlonglong(a)}).toInt(),
             0);
}

// Deletes a job by key, takes that back, repeats it and takes it back again, then does the same
// once from the job frame. After each step the grid, the total or the Edit menu is compared.
void tst_workspace::deleteKeyAsksAndUndoBringsTheJobBack() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const Fixture f = basicData();
    const long keep = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("KEEP"), 10);
    const long gone = TestApp::addJob(QDate(2024, 2, 14), f.other, f.otherType, QStringLiteral("GONE"), 1);
    // Fills the fields that addJob leaves alone with values that are easy to recognise. An undo
    // that wrote back only the usual columns would lose them.
    TestApp::exec(QStringLiteral("update jobs set jobstart=?,joblength=?,jobuploaded=?,jobchar=? where id=?"),
                  {QDateTime(QDate(2024, 2, 14), QTime(9, 15, 30)), QStringLiteral("0:42:07"),
                   QStringLiteral("2/14/2024 11:00"), 4321, qlonglong(gone)});
    // The whole row is kept as it was before, to compare it field by field later.
    const Recordset before =
        TestApp::rows(QStringLiteral("select * from jobs where id=?"), {qlonglong(gone)});
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$13.70"));
    // Nothing has been done through the program yet; the rows so far were written straight to the
    // table.
    QVERIFY(!m->mnuEditUndo->isEnabled());
    // Row 1 is the job GONE. The key acts on the current row, which would otherwise be the first.
    w->dgList->setCurrentIndex(w->gridModel()->index(1, 0));
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    QTest::keyClick(w->dgList, Qt::Key_Delete);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(listedIds(w), QList<qlonglong>{keep});
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$1.20"));
    QVERIFY(m->mnuEditUndo->isEnabled());
    // The entry names what it would take back. The ampersand marks the shortcut letter.
    QCOMPARE(m->mnuEditUndo->text(), QStringLiteral("&Undo Delete job GONE"));

    m->mnuEditUndo->trigger();
    const Recordset after = TestApp::rows(QStringLiteral("select * from jobs where id=?"), {qlonglong(gone)});
    // Exactly one row, checked before its values are read.
    QCOMPARE(after.RecordCount(), 1);
    // Every column is compared, the id among them, so the job has to come back under its old id
    // and not as a new one.
    for (int c = 0; c < before.FieldCount(); ++c)
        QCOMPARE(after.value(0, c), before.value(0, c));
    QCOMPARE(listedIds(w), (QList<qlonglong>{keep, gone}));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$13.70"));
    QVERIFY(m->mnuEditRedo->isEnabled());
    // Redo deletes again without asking, and a further undo brings the job back once more.
    m->mnuEditRedo->trigger();
    QCOMPARE(listedIds(w), QList<qlonglong>{keep});
    m->mnuEditUndo->trigger();
    QCOMPARE(listedIds(w), (QList<qlonglong>{keep, gone}));
    // A job deleted from its frame comes back the same way.
    w->openRow(0);
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    // Deleted from the open job frame this time. Row 0 is KEEP, so GONE is the one left until the
    // undo.
    w->cmdDeleteJob->click();
    QCOMPARE(listedIds(w), QList<qlonglong>{gone});
    m->mnuEditUndo->trigger();
    QCOMPARE(listedIds(w), (QList<qlonglong>{keep, gone}));
    // Two questions for the two deletions the user asked for. Undo and redo showed none.
    QCOMPARE(MessageBox::shown().size(), 2);
}

// Takes back two kinds of change, a stamp on several jobs at once and the save of one edited job.
// The job C was stamped before, so it shows whether the undo leaves alone what the command didn't
// touch.
void tst_workspace::undoOfAStampAndOfASave() {
    const Fixture f = basicData();
    const long a = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("A"), 10);
    const long b = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("B"), 20);
    const long stamped = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("C"), 30);
    TestApp::exec(QStringLiteral("update jobs set jobuploaded=? where id=?"),
                  {QStringLiteral("2/1/2024 8:00"), qlonglong(stamped)});
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    stampFirstDay(m);
    // Reads from the table, so the checks below don't depend on what the grid has refreshed.
    auto stampOf = [](long id) {
        return TestApp::scalar(QStringLiteral("select jobuploaded from jobs where id=?"), {qlonglong(id)})
            .toString();
    };
    QCOMPARE(stampOf(a), QStringLiteral("2/15/2024 9:30"));
    QCOMPARE(stampOf(b), QStringLiteral("2/15/2024 9:30"));
    QCOMPARE(w->gridModel()->text(0, 7), QStringLiteral("2/15/2024 9:30"));
    // Two and not three: C already had its stamp and wasn't part of the command. The stamps on A
    // and B are one step to undo.
    QCOMPARE(m->mnuEditUndo->text(), QStringLiteral("&Undo Mark 2 jobs submitted"));
    m->mnuEditUndo->trigger();
    // Each job gets back its own earlier value.
    QCOMPARE(stampOf(a), QStringLiteral("."));
    QCOMPARE(stampOf(b), QStringLiteral("."));
    QCOMPARE(stampOf(stamped), QStringLiteral("2/1/2024 8:00"));
    QCOMPARE(w->gridModel()->text(0, 7), QStringLiteral("Not submitted"));

    // A job's fields edited and saved: Undo puts the row back as it was.
    w->openRow(1);
    // Pushed before lblJob_Click, which shows the dialog. Index 10 is the reference, for the label
    // that is clicked as well as for the button that applies the text.
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmEditJob*>(d);
        dlg->txtRefId->setText(QStringLiteral("B-renamed"));
        dlg->cmdApply[10]->click();
    });
    w->lblJob_Click(10);
    w->cmdSave->click();
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobreference from jobs where id=?"), {qlonglong(b)})
                 .toString(),
             QStringLiteral("B-renamed"));
    // The caption carries the reference as saved, not the one the job had before.
    QCOMPARE(m->mnuEditUndo->text(), QStringLiteral("&Undo Save job B-renamed"));
    m->mnuEditUndo->trigger();
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobreference from jobs where id=?"), {qlonglong(b)})
                 .toString(),
             QStringLiteral("B"));
    // The grid has to be listed again after the undo, not just the table put right.
    QCOMPARE(w->gridModel()->text(1, 4), QStringLiteral("B"));
    QVERIFY(MessageBox::shown().isEmpty());
}

// An undo may only take back what is still as the command left it. Here another field of the same
// row, the line count, is changed behind the program's back, and that is enough to refuse.
void tst_workspace::undoRefusedWhenTheRowChangedSince() {
    const Fixture f = basicData();
    const long id = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("A"), 10);
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    stampFirstDay(m);
    // Changed elsewhere after the stamp: taking the stamp back would lose that change.
    TestApp::exec(QStringLiteral("update jobs set joblines=77 where id=?"), {qlonglong(id)});
    m->mnuEditUndo->trigger();
    // The message quotes the step's caption, in the singular for one job.
    QCOMPARE(
        TestApp::shownTexts(),
        QStringList{QStringLiteral(
            "\u201cMark 1 job submitted\u201d cannot be undone: what it changed has been changed since.")});
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobuploaded from jobs where id=?"), {qlonglong(id)})
                 .toString(),
             QStringLiteral("2/15/2024 9:30"));
    // The refusal writes nothing: the stamp and the later change both stay.
    QCOMPARE(TestApp::scalar(QStringLiteral("select joblines from jobs where id=?"), {qlonglong(id)}).toInt(),
             77);
    // A refused step is dropped, so it is not offered again.
    QVERIFY(!m->mnuEditUndo->isEnabled());
}

// Covers changes to the lists behind the jobs: a client added, a type edited, and a client that
// can't be taken out because a type depends on it by then.
void tst_workspace::undoOfAClientAndATypeSaved() {
    const Fixture f = basicData();
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = TestApp::jobsWindow();
    addClientByDialog(m, QStringLiteral("Zed Clinic"));
    // Two clients from basicData, the new one, and All.
    QCOMPARE(w->cmbClient->count(), 4);
    QCOMPARE(m->mnuEditUndo->text(), QStringLiteral("&Undo Add client Zed Clinic"));
    m->mnuEditUndo->trigger();
    // The client is gone again, from the list and the filter.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")).toInt(), 2);
    QCOMPARE(w->cmbClient->count(), 3);
    // Undoing a change to the clients leaves their list in view, with the two rows that are left.
    QCOMPARE(w->sDGList, QStringLiteral("ACCTS"));
    QCOMPARE(w->gridModel()->rowCount(), 2);
    m->mnuEditRedo->trigger();
    // The newest row is found by the highest id, since the test doesn't know which id the client
    // got.
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select acctname from jobacct where id=(select max(id) from jobacct)"))
            .toString(),
        QStringLiteral("Zed Clinic"));

    // A type's rate edited, taken back: its jobs' amounts follow.
    const long job = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("J"), 10);
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmAddType*>(d);
        dlg->txtFields[1]->setText(QStringLiteral("0.5"));
        dlg->cmdSave->click();
    });
    w->ShowList(QStringLiteral("type"));
    // In the type list a row opens the type's dialog, so the handler pushed above runs here. Row 0
    // is Radiology.
    w->openRow(0);
    QCOMPARE(m->mnuEditUndo->text(), QStringLiteral("&Undo Edit type Radiology"));
    m->mnuEditUndo->trigger();
    w->ShowList(QStringLiteral("job"));
    QCOMPARE(listedIds(w), QList<qlonglong>{job});
    // 10 lines at the old rate of 0.12, as before the edit.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$1.20"));

    // A client added and given a type since cannot be taken out: the type would lose it.
    addClientByDialog(m, QStringLiteral("Used Clinic"));
    // The client just added has the highest id. The type is then written straight to the table, so
    // it isn't a step of its own to undo.
    const long used = TestApp::scalar(QStringLiteral("select max(id) from jobacct")).toLongLong();
    TestApp::addType(used, QStringLiteral("Letters"), QStringLiteral("1"), QStringLiteral("Report"), 0);
    // Clears the earlier messages, so that the one counted below is the refusal.
    MessageBox::clear();
    m->mnuEditUndo->trigger();
    QCOMPARE(TestApp::shownTexts().size(), 1);
    QVERIFY(TestApp::shownTexts().first().contains(QStringLiteral("cannot be undone")));
    // The client is still there, and the type keeps its owner.
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select count(*) from jobacct where id=?"), {qlonglong(used)}).toInt(),
        1);
}

// An invoice is another reason to refuse an undo. The job's stamp was set by the program and its
// invoice made afterwards, so taking the stamp back would change a job that has been billed.
void tst_workspace::undoOfAnInvoicedJobIsRefused() {
    const Fixture f = basicData();
    const long id = TestApp::addJob(QDate(2024, 2, 14), f.client, f.lineType, QStringLiteral("A"), 10);
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"));
    stampFirstDay(m);
    // Billed since: the stamp stays as the invoice has it.
    Invoices::Invoice invoice;
    DbError err;
    // The invoice is made directly and not through a dialog. If it fails, the error's text is
    // printed, because the rest of the test would mean nothing without it.
    QVERIFY2(Invoices::create(f.client, {qlonglong(id)}, QDate(2024, 2, 20), &invoice, &err),
             qPrintable(err.description));
    m->mnuEditUndo->trigger();
    QCOMPARE(TestApp::shownTexts().size(), 1);
    QVERIFY2(TestApp::shownTexts().first().contains(QStringLiteral("is on invoice")),
             qPrintable(TestApp::shownTexts().first()));
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobuploaded from jobs where id=?"), {qlonglong(id)})
                 .toString(),
             QStringLiteral("2/15/2024 9:30"));
    // As with a row changed elsewhere, the refused step is dropped.
    QVERIFY(!m->mnuEditUndo->isEnabled());
}

// Tests the comparison behind the sorting by itself, one kind of value at a time. Most pairs would
// come out the other way round if compared as plain text.
void tst_workspace::lessThanOrdersValuesByKind() {
    // The lambda's parameters let the texts and dates below convert to QVariant by themselves.
    auto less = [](const QVariant& a, const QVariant& b) { return GridModel::lessThan(a, b); };
    // An empty value comes before any number, and the dot of a job not submitted comes before a
    // stamp.
    QVERIFY(less(QVariant(), QVariant(1)));
    QVERIFY(less(QStringLiteral("."), QStringLiteral("1/2/2024 8:00")));
    QVERIFY(less(QVariant::fromValue(Currency::fromUnits(90000)),
                 QVariant::fromValue(Currency::fromUnits(100000))));
    QVERIFY(less(QStringLiteral("9"), QStringLiteral("10")));
    // Lengths are compared by duration. As text "10:00:00" would come before "9:59:59".
    QVERIFY(less(QStringLiteral("0:59:59"), QStringLiteral("1:00:00")));
    QVERIFY(less(QStringLiteral("9:59:59"), QStringLiteral("10:00:00")));
    // Dates written as text are compared as dates. By characters "1/1/2024" would come first.
    QVERIFY(less(QStringLiteral("12/31/2023"), QStringLiteral("1/1/2024")));
    QVERIFY(less(QDate(2023, 12, 31), QDate(2024, 1, 1)));
    // Letter case doesn't count: by character codes the capital B would come before the small a.
    QVERIFY(less(QStringLiteral("apple"), QStringLiteral("Banana")));
    QVERIFY(less(QStringLiteral("123"), QStringLiteral("abc")));
    // Two texts that differ only in case may be equal or have a fixed order, but each can't be
    // less than the other. A sort that is told both has no valid order to arrive at.
    QVERIFY(!less(QStringLiteral("abc"), QStringLiteral("ABC")) ||
            !less(QStringLiteral("ABC"), QStringLiteral("abc")));
}

namespace {
// Kept outside the test so that the notifier, a lambda without captures, can count into it.
int gWaitsBegun = 0;
} // namespace

// Another program holds the job file while the workspace opens and lists: the pickers and the list
// are one user action, which waits for the lock once and says so once.
void tst_workspace::firstListUnderALockWaitsOnce() {
    // Written before the lock is taken, as the test itself couldn't write afterwards.
    TestApp::addClient(QStringLiteral("Acme"));
    TestApp::resetState();
    // A second connection to the same file plays the other program. Its exclusive transaction
    // keeps the workspace's connection out until the rollback below.
    Connection holder;
    DbError err;
    QVERIFY(holder.Open(modMain::sDBConn, &err) &&
            holder.Execute(QStringLiteral("begin exclusive"), {}, &err));
    gWaitsBegun = 0;
    // The notifier is told when a wait begins and when it ends. Only the beginnings are counted,
    // so one wait counts once.
    Connection::setWaitNotifier([](bool begins) { gWaitsBegun += begins ? 1 : 0; });
    // The usual notifier is put back however the test ends, also when a check fails and returns
    // early. Otherwise later tests would count instead of showing the busy cursor.
    const auto restore = qScopeGuard([] { Connection::setWaitNotifier(platform::BusyCursor::show); });
    // Opening the workspace fills the pickers, which already needs the file, and the listing needs
    // it again. No event loop runs between the two calls, so they belong to one action.
    frmJobs* w = TestApp::jobsWindow();
    w->ShowList(QStringLiteral("job"), QDate());
    QCOMPARE(gWaitsBegun, 1);
    QCOMPARE(TestApp::shownTexts().size(), 1);
    QVERIFY2(TestApp::shownTexts().first().contains(QLatin1String("in use by another program")),
             qPrintable(TestApp::shownTexts().first()));

    // Ends the exclusive transaction, so the file can be read again.
    QVERIFY(holder.Execute(QStringLiteral("rollback"), {}, &err));
    platform::MessageBox::clear();
    // The pickers couldn't be filled while the file was locked, so they are filled again before
    // the list is made.
    w->PopCombos();
    w->ShowList(QStringLiteral("job"), QDate());
    QCOMPARE(TestApp::shownTexts(), QStringList());
    // The client Acme and All, so the locked start left nothing behind that blocks a later try.
    QCOMPARE(w->cmbClient->count(), 2);
}

// Supplies main with an application object and runs the slots of the class. The .moc file has to
// be included after it in this source, because the class with Q_OBJECT is defined here and not in
// a header.
QTEST_MAIN(tst_workspace)
#include "tst_workspace.moc"
