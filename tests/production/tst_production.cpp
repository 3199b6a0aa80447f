// The production view on real jobs in a fresh application folder, on the local files and on the
// agency's server: its charts' figures read through the tables beside them and held against the job
// list's own totals, its filters, its pictures written and read back, and today's figures in the
// main window's status bar.
#include "app/mdiMain.h"
#include "domain/Currency.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "production/frmProduction.h"
#include "storage/ProductionFigures.h"
#include "storage/Settings.h"
#include "support/JobCycle.h"
#include "support/TestApp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using platform::FileDialog;
using platform::MessageBox;

namespace {

// The tests lean on this date: This Month is January 2027 with 31 days, and the twelve months of
// earnings run from Feb 2026 to Jan 2027. Moving it means working out the literal dates and row
// counts below again.
const QDate kToday(2027, 1, 20);

// Opens the view the way a user does, through the report menu. The cast gives null when the main
// window holds no production view, so callers check the result before touching a chart.
frmProduction* openProduction() {
    mdiMain* m = TestApp::mainWindow();
    m->mnuReportProduction->trigger();
    auto* w = qobject_cast<frmProduction*>(m->productionWindow());
    if (w)
        QTest::qWaitForWindowExposed(w);
    return w;
}

// The table beside a chart as "label=text" rows.
QStringList rows(const frmProduction* w, frmProduction::Chart chart) {
    // The rows keep the table's order, so comparing the whole list also checks sorting and the
    // absence of extra rows, which cell() can't do.
    QStringList out;
    const QTableWidget* t = w->tblChart[chart];
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, 0)->text() + QLatin1Char('=') + t->item(r, 1)->text();
    return out;
}

// The text of the row whose label is `label`, or "<none>".
QString cell(const frmProduction* w, frmProduction::Chart chart, const QString& label) {
    const QTableWidget* t = w->tblChart[chart];
    // The first matching label wins. A missing row comes back as a text no chart shows, so a
    // comparison fails with a readable value instead of reading a null item.
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0)->text() == label)
            return t->item(r, 1)->text();
    return QStringLiteral("<none>");
}

// QVERIFY2 returns only from this helper: a missing entry marks the test as failed, but the caller
// goes on with the old selection. The text has to match a whole entry, including case.
void pick(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
}

// Adds a job and then writes its length text straight into the table, because addJob takes no
// length. The text goes in as given, so a test decides the exact stored form, such as "3:15:0".
long jobWithLength(const QDate& day, long client, long type, const QString& ref, long lines,
                   const QString& length) {
    const long id = TestApp::addJob(day, client, type, ref, lines);
    // The id is cast to qlonglong because QVariant has no constructor for a plain long.
    TestApp::exec(QStringLiteral("update jobs set joblength=? where id=?"), {length, qlonglong(id)});
    return id;
}

// The job list's own figures for a period: its total, and the sum of its Lines column.
struct Listed {
    QString total;
    qlonglong lines = 0;
};
// Works the real job list for the period, both days included, and so gives figures reached by
// another path than the charts. It changes the list's range and dates each time it is called.
Listed listed(const QDate& first, const QDate& last) {
    frmJobs* j = TestApp::jobsWindow();
    j->ShowList(QStringLiteral("job"), QDate());
    j->dtpFrom->setDate(first);
    j->dtpTo->setDate(last);
    // This choice makes the list use the two dates set just above; the list itself is filled by
    // the click that follows.
    j->optRange[3]->setChecked(true);
    j->cmdList_Click();
    Listed out;
    out.total = j->txtTotal->text();
    // The column is found by position, so reordering the job list's columns would make the sum
    // read another field.
    const int linesColumn = 8;
    // EditRole gives the number behind the cell rather than its formatted text; a cell without a
    // number adds 0.
    for (int r = 0; r < j->gridModel()->rowCount(); ++r)
        out.lines += j->gridModel()->index(r, linesColumn).data(Qt::EditRole).toLongLong();
    return out;
}

// Empty when the variable is not set, which the print test takes as having no scheduler.
QString printDir() {
    return qEnvironmentVariable("QW_CUPS_DIR");
}

} // namespace

// Each slot is a test of its own, and a slot with a matching _data slot runs once for each row
// that one adds. init() and cleanup() wrap every such run, so no test may count on jobs or clients
// left by an earlier one.
class tst_production : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestApp::initTestCase(); }
    // Runs before each data row too. The 1,500 lines set here are the divisor behind the "of
    // target" percentages the tests expect.
    void init() {
        TestApp::freshAppFolder();
        TestApp::setToday(kToday);
        Settings::setDailyLineTarget(1500);
    }
    // Qt calls this after a failed test as well, so a check that returns early does not leave its
    // state to the next test.
    void cleanup() { TestApp::resetState(); }

    // The row function supplies the "backend" column that the test fetches, so the same
    // expectations hold for each storage backend.
    void aDayOfTimedLinesAgainstTheTarget_data() { TestApp::backendRows(); }
    void aDayOfTimedLinesAgainstTheTarget();
    void barsAreTheJobListsSums_data() { TestApp::backendRows(); }
    void barsAreTheJobListsSums();
    void eachJobIsRoundedToTheCentBeforeItIsSummed();
    void storedLengthsAreReadInEveryForm_data();
    void storedLengthsAreReadInEveryForm();
    void filtersNarrowEveryChart();
    void clientsPastEightAreOthers();
    void ownerFiltersByTypist();
    void fromLaterThanToIsSaid();
    void picturesAreWrittenAndReadBack_data();
    void picturesAreWrittenAndReadBack();
    void copiedChartIsAPicture();
    void printReachesThePrinter();
    void todayAndAnOpenViewFollowASave();
};

void tst_production::aDayOfTimedLinesAgainstTheTarget() {
    QFETCH(QString, backend);
    // The backend is chosen before the first client is added, so that the test's rows and the
    // view's figures come from the same storage.
    TESTAPP_USE_BACKEND(backend);
    TestApp::setToday(kToday);
    Settings::setDailyLineTarget(1500);
    const long c = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long t =
        TestApp::addType(c, QStringLiteral("Radiology"), QStringLiteral("0.12"), QStringLiteral("Line"), 65);
    // 1,950 lines over 585 timed minutes, in three jobs of 3 h 15 min.
    for (int i = 0; i < 3; ++i)
        jobWithLength(kToday, c, t, QStringLiteral("R-%1").arg(i), 650, QStringLiteral("3:15:0"));

    frmProduction* w = openProduction();
    QVERIFY(w);
    // The view opens on This Month.
    QVERIFY(w->optRange[2]->isChecked());
    // Checking the button is enough to reload the charts; no refresh is called. The range shrinks
    // from the month to the one day, which is why the tables below have a single row.
    w->optRange[0]->setChecked(true);
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('\n'))));
    // Three jobs of 650 lines make 1,950; three times 195 minutes is 585, or 9:45 h. 1,950 over
    // 9.75 hours is 200 an hour, 1,950 at $0.12 is $234.00, and 1,950 of 1,500 is 130%.
    QCOMPARE(
        w->lblSummary->text(),
        QStringLiteral(
            "3 jobs \u00b7 1,950 lines \u00b7 9:45 h \u00b7 200 LPH \u00b7 $234.00 \u00b7 130% of target"));
    QCOMPARE(rows(w, frmProduction::LinesPerHour), QStringList{QStringLiteral("1/20/2027=200.0")});
    // The value cell also carries the figure as a number under UserRole, apart from the formatted
    // text compared above.
    QCOMPARE(w->tblChart[frmProduction::LinesPerHour]->item(0, 1)->data(Qt::UserRole).toDouble(), 200.0);
    QCOMPARE(rows(w, frmProduction::LinesPerDay), QStringList{QStringLiteral("1/20/2027=1,950")});
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Jan 2027")), QStringLiteral("$234.00"));
    QCOMPARE(rows(w, frmProduction::EarningsByClient), QStringList{QStringLiteral("Acme Clinic=$234.00")});
}

// Mixes line, report and hourly jobs so that each chart has something to leave out. January comes
// to $144.00, $36.00 and $96.00 for Acme and $7.50 and $45.00 for Bay Legal, $328.50 in all.
void tst_production::barsAreTheJobListsSums() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    TestApp::setToday(kToday);
    const long acme = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long bay = TestApp::addClient(QStringLiteral("Bay Legal"));
    const long lines = TestApp::addType(acme, QStringLiteral("Radiology"), QStringLiteral("0.12"),
                                        QStringLiteral("Line"), 65);
    const long report = TestApp::addType(bay, QStringLiteral("Deposition"), QStringLiteral("7.5"),
                                         QStringLiteral("Report"), 0);
    const long hourly =
        TestApp::addType(bay, QStringLiteral("Hearing"), QStringLiteral("30"), QStringLiteral("Hourly"), 0);
    // January: three days of work; a report's 1 is no line, an hour's work has none.
    jobWithLength(QDate(2027, 1, 4), acme, lines, QStringLiteral("J-1"), 1200, QStringLiteral("6:0:0"));
    jobWithLength(QDate(2027, 1, 4), acme, lines, QStringLiteral("J-2"), 300, QStringLiteral("1:30:0"));
    TestApp::addJob(QDate(2027, 1, 5), bay, report, QStringLiteral("J-3"), 1);
    const long h = TestApp::addJob(QDate(2027, 1, 5), bay, hourly, QStringLiteral("J-4"), 0);
    // An hour and a half at $30 earns $45.00. The null line count checks that a job without lines
    // still adds its time and money, and its 1:30 must not lower the lines per hour.
    TestApp::exec(QStringLiteral("update jobs set joblength='1:30:0',jobminutes=90,joblines=null where id=?"),
                  {qlonglong(h)});
    // A line job without a length: its lines count, it has no lines per hour.
    TestApp::addJob(QDate(2027, 1, 19), acme, lines, QStringLiteral("J-5"), 800);
    // December and October; November has none.
    TestApp::addJob(QDate(2026, 12, 1), acme, lines, QStringLiteral("D-1"), 500);
    // With D-1 on the 1st and this job on the 31st, both edges of December are covered: 500 lines
    // at $0.12 plus one report at $7.50 give $67.50.
    TestApp::addJob(QDate(2026, 12, 31), bay, report, QStringLiteral("D-2"), 1);
    TestApp::addJob(QDate(2026, 10, 15), acme, lines, QStringLiteral("O-1"), 100);
    // Outside the twelve months.
    TestApp::addJob(QDate(2026, 1, 31), acme, lines, QStringLiteral("X-1"), 999);

    frmProduction* w = openProduction();
    QVERIFY(w);
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('\n'))));
    // Every day of the month has its bar, 0 where there were no jobs.
    const QStringList days = rows(w, frmProduction::LinesPerDay);
    // The whole month is listed, including the days after the 20th that still lie ahead.
    QCOMPARE(days.size(), 31);
    // The four days stand for four cases: two jobs to add up, work that is not counted in lines,
    // no work, and lines without a length.
    for (const QDate& d : {QDate(2027, 1, 4), QDate(2027, 1, 5), QDate(2027, 1, 6), QDate(2027, 1, 19)}) {
        const QString shown = cell(w, frmProduction::LinesPerDay, QStringLiteral("1/%1/2027").arg(d.day()));
        // The job list's Lines column of the day, less the report's 1 (the type list says which are lines).
        const qlonglong reports = d == QDate(2027, 1, 5) ? 1 : 0;
        // On 1/5 the list adds up to 1, from the report alone, so 1 less 1 leaves the 0 the chart
        // has to show. On the other days nothing is taken off.
        QCOMPARE(shown, QLocale().toString(listed(d, d).lines - reports));
    }
    QCOMPARE(cell(w, frmProduction::LinesPerDay, QStringLiteral("1/4/2027")), QStringLiteral("1,500"));
    QCOMPARE(cell(w, frmProduction::LinesPerDay, QStringLiteral("1/6/2027")), QStringLiteral("0"));
    // Lines per hour only on the day of timed line work: 1,500 lines over 7.5 hours.
    QCOMPARE(rows(w, frmProduction::LinesPerHour), QStringList{QStringLiteral("1/4/2027=200.0")});

    // Twelve months to this one; each the job list's total of the month, an empty one 0.
    const QStringList months = rows(w, frmProduction::EarningsByMonth);
    QCOMPARE(months.size(), 12);
    QVERIFY(months.first().startsWith(QStringLiteral("Feb 2026=")));
    QVERIFY(months.last().startsWith(QStringLiteral("Jan 2027=")));
    for (int m = 0; m < 12; ++m) {
        // Counting from February 2026, m = 11 gives January 2027. The month's last day is found as
        // the day before the next month's first, which suits months of any length.
        const QDate first = QDate(2026, 2, 1).addMonths(m);
        const QString label = QLocale().toString(first, QStringLiteral("MMM yyyy"));
        // The job list leaves its total blank for a period without jobs, as in November, while the
        // chart writes $0.00, so the blank is translated before the two are compared.
        QCOMPARE(cell(w, frmProduction::EarningsByMonth, label),
                 listed(first, first.addMonths(1).addDays(-1)).total.isEmpty()
                     ? QStringLiteral("$0.00")
                     : listed(first, first.addMonths(1).addDays(-1)).total);
    }
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Nov 2026")), QStringLiteral("$0.00"));
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Dec 2026")), QStringLiteral("$67.50"));
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Jan 2027")), QStringLiteral("$328.50"));
    // By client, largest first, adding up to the month's total.
    QCOMPARE(rows(w, frmProduction::EarningsByClient),
             (QStringList{QStringLiteral("Acme Clinic=$276.00"), QStringLiteral("Bay Legal=$52.50")}));
    QCOMPARE(listed(QDate(2027, 1, 1), QDate(2027, 1, 31)).total, QStringLiteral("$328.50"));
    // The hours add 6:00, 1:30 and the hearing's 1:30. The rate uses only timed line work, 1,500
    // lines over 7.5 hours. The target counts the three days with jobs: 2,300 of 4,500 lines is
    // 51%.
    QCOMPARE(
        w->lblSummary->text(),
        QStringLiteral(
            "5 jobs \u00b7 2,300 lines \u00b7 9:00 h \u00b7 200 LPH \u00b7 $328.50 \u00b7 51% of target"));
}

void tst_production::eachJobIsRoundedToTheCentBeforeItIsSummed() {
    const long c = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long t =
        TestApp::addType(c, QStringLiteral("Radiology"), QStringLiteral("0.085"), QStringLiteral("Line"), 65);
    // $1.275 a job: each $1.28, three $3.84 (not $3.83 of the unrounded sum).
    for (int i = 0; i < 3; ++i)
        TestApp::addJob(kToday, c, t, QStringLiteral("R-%1").arg(i), 15);
    frmProduction* w = openProduction();
    QVERIFY(w);
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Jan 2027")), QStringLiteral("$3.84"));
    // Row 11 is the last of the twelve months, the current one. Comparing units looks behind the
    // formatted text: $3.84 is 38,400 units, and the unrounded sum of $3.825 would be 38,250.
    QCOMPARE(w->tblChart[frmProduction::EarningsByMonth]->item(11, 1)->data(Qt::UserRole).value<Currency>(),
             Currency::fromUnits(38400));
    QCOMPARE(rows(w, frmProduction::EarningsByClient), QStringList{QStringLiteral("Acme Clinic=$3.84")});
}

void tst_production::storedLengthsAreReadInEveryForm_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QVariant>("length");
    QTest::addColumn<qlonglong>("seconds");
    // Each form is paired with the seconds it must yield: "45:2" is 45 × 60 + 2 = 2,702, and
    // "75:30" is 4,530 although its minutes pass 59. Text that fits no form counts as 0 seconds
    // and is not an error.
    const QList<QPair<const char*, QPair<QVariant, qlonglong>>> forms = {
        {"m:s", {QStringLiteral("45:2"), 2702}},
        {"h:mm:ss with leading zeros", {QStringLiteral("00:45:02"), 2702}},
        {"h:m:s", {QStringLiteral("1:5:3"), 3903}},
        {"minutes past 59 without hours", {QStringLiteral("75:30"), 4530}},
        {"ten hours", {QStringLiteral("10:00:00"), 36000}},
        {"dots", {QStringLiteral(".."), 0}},
        {"empty", {QString(), 0}},
        {"none", {QVariant(), 0}},
        {"doubled colon", {QStringLiteral("1::5"), 0}},
        {"three second digits", {QStringLiteral("1:234"), 0}},
        {"text", {QStringLiteral("ab:cd"), 0}},
    };
    // Each form is run on each backend, and the row's name starts with the backend, so a failure
    // tells which storage read the text differently.
    for (const QString& backend : TestApp::backends())
        for (const auto& f : forms)
            QTest::newRow(qPrintable(backend + QStringLiteral(", ") + QString::fromLatin1(f.first)))
                << backend << f.second.first << f.second.second;
}

void tst_production::storedLengthsAreReadInEveryForm() {
    QFETCH(QString, backend);
    QFETCH(QVariant, length);
    QFETCH(qlonglong, seconds);
    TESTAPP_USE_BACKEND(backend);
    const long c = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long t =
        TestApp::addType(c, QStringLiteral("Radiology"), QStringLiteral("0.12"), QStringLiteral("Line"), 65);
    // The job has lines in every row, so whether it counts as timed line work depends on its
    // length alone.
    const long id = TestApp::addJob(kToday, c, t, QStringLiteral("R-1"), 3600);
    QVERIFY(TestApp::exec(QStringLiteral("update jobs set joblength=? where id=?"), {length, qlonglong(id)}));
    ProductionFigures::Filter f;
    // The same day at both ends asks for one day, since the period includes its last day.
    f.first = f.last = kToday;
    QVector<ProductionFigures::Day> days;
    QVector<ProductionFigures::TimedLines> timed;
    DbError err;
    QVERIFY2(ProductionFigures::days(f, &days, &err), qPrintable(err.description));
    QVERIFY2(ProductionFigures::timedLines(f, &timed, &err), qPrintable(err.description));
    QCOMPARE(days.size(), 1);
    // The day is reported even when its time is 0; an unreadable length must not drop the job's
    // day.
    QCOMPARE(days.first().timedSeconds, seconds);
    // A job without a length is no timed line work.
    QCOMPARE(timed.size(), seconds > 0 ? 1 : 0);
    // With no timed work the list is empty, and first() may not be called on it.
    if (seconds > 0)
        QCOMPARE(timed.first().seconds, seconds);
}

// Acme earns $60.00 from each of its two types and Bay Legal $50.00 in January and $20.00 in
// December, so every filter below leaves sums that can be told apart from the unfiltered ones.
void tst_production::filtersNarrowEveryChart() {
    const long acme = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long bay = TestApp::addClient(QStringLiteral("Bay Legal"));
    const long radiology = TestApp::addType(acme, QStringLiteral("Radiology"), QStringLiteral("0.10"),
                                            QStringLiteral("Line"), 65);
    const long cardiology = TestApp::addType(acme, QStringLiteral("Cardiology"), QStringLiteral("0.20"),
                                             QStringLiteral("Line"), 65);
    const long legal =
        TestApp::addType(bay, QStringLiteral("Briefs"), QStringLiteral("0.50"), QStringLiteral("Line"), 65);
    jobWithLength(QDate(2027, 1, 4), acme, radiology, QStringLiteral("A-1"), 600, QStringLiteral("2:0:0"));
    jobWithLength(QDate(2027, 1, 4), acme, cardiology, QStringLiteral("A-2"), 300, QStringLiteral("3:0:0"));
    jobWithLength(QDate(2027, 1, 5), bay, legal, QStringLiteral("B-1"), 100, QStringLiteral("1:0:0"));
    TestApp::addJob(QDate(2026, 12, 7), bay, legal, QStringLiteral("B-2"), 40);

    frmProduction* w = openProduction();
    QVERIFY(w);
    QCOMPARE(cell(w, frmProduction::LinesPerDay, QStringLiteral("1/4/2027")), QStringLiteral("900"));
    // The day's rate is all lines over all hours, 900 / 5 = 180. Averaging the two jobs' own
    // rates, 300 and 100, would give 200.
    QCOMPARE(cell(w, frmProduction::LinesPerHour, QStringLiteral("1/4/2027")), QStringLiteral("180.0"));
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Dec 2026")), QStringLiteral("$20.00"));
    QCOMPARE(w->tblChart[frmProduction::EarningsByClient]->rowCount(), 2);

    pick(w->cmbClient, QStringLiteral("Bay Legal"));
    // A client added while the view is open joins the list; the one picked stays picked.
    TestApp::addClient(QStringLiteral("Cole Radiology"));
    w->refillFilters();
    QVERIFY(w->cmbClient->findText(QStringLiteral("Cole Radiology")) >= 0);
    QCOMPARE(w->cmbClient->currentText(), QStringLiteral("Bay Legal"));
    // A day whose jobs are filtered out keeps its row and shows 0, while the lines per hour table
    // drops such a day.
    QCOMPARE(cell(w, frmProduction::LinesPerDay, QStringLiteral("1/4/2027")), QStringLiteral("0"));
    QCOMPARE(cell(w, frmProduction::LinesPerDay, QStringLiteral("1/5/2027")), QStringLiteral("100"));
    QCOMPARE(rows(w, frmProduction::LinesPerHour), QStringList{QStringLiteral("1/5/2027=100.0")});
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Dec 2026")), QStringLiteral("$20.00"));
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Jan 2027")), QStringLiteral("$50.00"));
    QCOMPARE(rows(w, frmProduction::EarningsByClient), QStringList{QStringLiteral("Bay Legal=$50.00")});

    // The client goes back to All first, so that the type filter alone narrows the figures that
    // follow.
    pick(w->cmbClient, QStringLiteral("All"));
    pick(w->cmbAcct, QStringLiteral("Acme Clinic \u2013 Cardiology"));
    QCOMPARE(cell(w, frmProduction::LinesPerDay, QStringLiteral("1/4/2027")), QStringLiteral("300"));
    QCOMPARE(rows(w, frmProduction::LinesPerHour), QStringList{QStringLiteral("1/4/2027=100.0")});
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Dec 2026")), QStringLiteral("$0.00"));
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Jan 2027")), QStringLiteral("$60.00"));
    QCOMPARE(rows(w, frmProduction::EarningsByClient), QStringList{QStringLiteral("Acme Clinic=$60.00")});
    QVERIFY(w->lblSummary->text().startsWith(
        QStringLiteral("1 job \u00b7 300 lines \u00b7 3:00 h \u00b7 100 LPH")));

    // The period narrows the days and the clients, not the twelve months.
    pick(w->cmbAcct, QStringLiteral("All"));
    // Setting the date selects the single-day range by itself, as the next check shows; the test
    // never checks that button.
    w->dtpOther->setDate(QDate(2027, 1, 5));
    QVERIFY(w->optRange[4]->isChecked());
    QCOMPARE(rows(w, frmProduction::LinesPerDay), QStringList{QStringLiteral("1/5/2027=100")});
    QCOMPARE(rows(w, frmProduction::EarningsByClient), QStringList{QStringLiteral("Bay Legal=$50.00")});
    QCOMPARE(w->tblChart[frmProduction::EarningsByMonth]->rowCount(), 12);
    // January still shows $60.00 + $60.00 + $50.00 = $170.00, though the period holds only the
    // $50.00 job of the 5th.
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Jan 2027")), QStringLiteral("$170.00"));
}

void tst_production::clientsPastEightAreOthers() {
    // Ten clients earning $10 to $100: the eight largest, then the two smallest as one.
    for (int i = 1; i <= 10; ++i) {
        // The number is padded to two digits, giving "Client 01" to "Client 10".
        const long c = TestApp::addClient(QStringLiteral("Client %1").arg(i, 2, 10, QLatin1Char('0')));
        const long t =
            TestApp::addType(c, QStringLiteral("Lines"), QStringLiteral("1"), QStringLiteral("Line"), 65);
        // At $1 a line the line count is also the amount, so client i earns ten times i dollars.
        TestApp::addJob(kToday, c, t, QStringLiteral("C-%1").arg(i), 10 * i);
    }
    frmProduction* w = openProduction();
    QVERIFY(w);
    QStringList expected;
    // Counts down from 10 to 3 because the chart puts the largest first. Clients 01 and 02 remain,
    // and their $10 and $20 make the $30.00 of the last row.
    for (int i = 10; i >= 3; --i)
        expected << QStringLiteral("Client %1=$%2.00").arg(i, 2, 10, QLatin1Char('0')).arg(10 * i);
    expected << QStringLiteral("Others=$30.00");
    QCOMPARE(rows(w, frmProduction::EarningsByClient), expected);
}

void tst_production::ownerFiltersByTypist() {
    // The test needs two users on one server, so it has no local variant and signs in as the
    // owner.
    if (!TestApp::useBackend(QStringLiteral("server"), TestApp::kOwner)) {
        // Where a server is required its absence is a failure; elsewhere the test is skipped.
        if (TestApp::serverRequired())
            QFAIL("the test server is unavailable");
        QSKIP("no test server");
    }
    TestApp::setToday(kToday);
    const long c = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long t =
        TestApp::addType(c, QStringLiteral("Radiology"), QStringLiteral("1"), QStringLiteral("Line"), 65);
    TestApp::addJob(kToday, c, t, QStringLiteral("O-1"), 100);
    const long theirs = TestApp::addJob(kToday, c, t, QStringLiteral("T-1"), 40);
    // The job is entered like the owner's own and then handed to the typist over the admin
    // connection, so the two differ in owner, lines and amount but share client and type.
    QVERIFY(TestApp::execOn(TestApp::serverConnection(TestApp::kServerAdmin),
                            QStringLiteral("update jobs set jobowner=? where id=?"),
                            {TestApp::kTypist, qlonglong(theirs)}));
    frmProduction* w = openProduction();
    QVERIFY(w);
    QVERIFY(w->cmbTypist);
    QCOMPARE(cell(w, frmProduction::LinesPerDay, QStringLiteral("1/20/2027")), QStringLiteral("140"));
    pick(w->cmbTypist, TestApp::kTypist);
    QCOMPARE(cell(w, frmProduction::LinesPerDay, QStringLiteral("1/20/2027")), QStringLiteral("40"));
    QCOMPARE(cell(w, frmProduction::EarningsByMonth, QStringLiteral("Jan 2027")), QStringLiteral("$40.00"));
    QCOMPARE(rows(w, frmProduction::EarningsByClient), QStringList{QStringLiteral("Acme Clinic=$40.00")});

    // A typist sees no typist filter.
    QVERIFY(TestApp::joinServer(TestApp::kTypist));
    // The state is reset after the change of user and before the view is opened again. The owner's
    // view in w is not used past this point.
    TestApp::resetState();
    frmProduction* typist = openProduction();
    QVERIFY(typist);
    // For a typist the box is a null pointer, not a hidden widget, so code that reads it has to
    // check it first.
    QVERIFY(!typist->cmbTypist);
    // Without any filter the typist gets only the 40 lines of their own job, not the 140 the owner
    // saw.
    QCOMPARE(cell(typist, frmProduction::LinesPerDay, QStringLiteral("1/20/2027")), QStringLiteral("40"));
}

void tst_production::fromLaterThanToIsSaid() {
    frmProduction* w = openProduction();
    QVERIFY(w);
    // To is moved first and From then goes past it, which brings about the reversed period by the
    // date boxes alone. Changing them also selects the From and To range.
    w->dtpTo->setDate(QDate(2027, 1, 2));
    w->dtpFrom->setDate(QDate(2027, 1, 9));
    QVERIFY(w->optRange[3]->isChecked());
    QCOMPARE(w->lblSummary->text(), QStringLiteral("The From date is later than the To date."));
    // What was picked stays.
    QCOMPARE(w->dtpFrom->date(), QDate(2027, 1, 9));
    w->dtpTo->setDate(QDate(2027, 1, 10));
    // The corrected period reloads without another step, and both ends count: 1/9 and 1/10 give
    // two rows.
    QCOMPARE(w->tblChart[frmProduction::LinesPerDay]->rowCount(), 2);
}

// "answer" is the name given in the save dialog, "filter" a text the dialog must offer, and "file"
// the name expected on disk. The filter is only looked for, never chosen, so the svg row also
// expects the PNG entry.
void tst_production::picturesAreWrittenAndReadBack_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::newRow("png") << "chart.png"
                         << "PNG picture (*.png)"
                         << "chart.png";
    // The name's ending decides the format: the file must come out as SVG.
    QTest::newRow("svg") << "chart.svg"
                         << "PNG picture (*.png)"
                         << "chart.svg";
    QTest::newRow("no ending, PNG chosen") << "chart"
                                           << "PNG picture (*.png)"
                                           << "chart.png";
}

void tst_production::picturesAreWrittenAndReadBack() {
    QFETCH(QString, answer);
    QFETCH(QString, filter);
    QFETCH(QString, file);
    const long c = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long t =
        TestApp::addType(c, QStringLiteral("Radiology"), QStringLiteral("0.12"), QStringLiteral("Line"), 65);
    TestApp::addJob(kToday, c, t, QStringLiteral("R-1"), 1600);
    frmProduction* w = openProduction();
    QVERIFY(w);
    QTemporaryDir dir;
    // The answer has to be in place before the click, because the click asks for the file name and
    // the checks right after it expect the picture to be written.
    FileDialog::setNextAnswer(dir.filePath(answer));
    w->cmdSave[frmProduction::LinesPerDay]->click();
    QCOMPARE(FileDialog::asked().last().kind, QStringLiteral("save"));
    QVERIFY(FileDialog::asked().last().filter.contains(filter));
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('\n'))));
    const QString path = dir.filePath(file);
    QVERIFY(QFileInfo::exists(path));
    if (file.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        QVERIFY(!svg.defaultSize().isEmpty());
        // The chart's title must be in the file as readable text, not only as drawn shapes.
        QVERIFY(TestApp::readFile(path).contains("Lines per day"));
    } else {
        const QImage png(path, "PNG");
        QVERIFY(!png.isNull());
        // The picture has the screen's real pixels: a chart 400 wide at a ratio of 2 gives an
        // image 800 wide.
        QCOMPARE(png.size(), w->chtChart[frmProduction::LinesPerDay]->size() *
                                 w->chtChart[frmProduction::LinesPerDay]->devicePixelRatioF());
    }
    // Cancelled: nothing written, nothing said.
    FileDialog::setNextAnswer(QString());
    w->cmdSave[frmProduction::LinesPerDay]->click();
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_production::copiedChartIsAPicture() {
    frmProduction* w = openProduction();
    QVERIFY(w);
    // Emptied first, so an image left by something else cannot pass for the copied chart.
    QGuiApplication::clipboard()->clear();
    w->cmdCopy[frmProduction::EarningsByMonth]->click();
    const QImage copied = QGuiApplication::clipboard()->image();
    QVERIFY(!copied.isNull());
    // The image may be wider than the widget on a screen with more than one pixel per unit, so
    // only the lower bound is checked.
    QVERIFY(copied.width() >= w->chtChart[frmProduction::EarningsByMonth]->width());
}

void tst_production::printReachesThePrinter() {
    // Either no folder is named or a marker file in it says the scheduler could not be started.
    if (printDir().isEmpty() || QFileInfo::exists(printDir() + QStringLiteral("/unavailable"))) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the private print scheduler is unavailable");
        QSKIP("the private print scheduler is unavailable (it needs root)");
    }
    const QDir out(printDir() + QStringLiteral("/out"));
    // Files already there are noted before printing, so that only a new one counts as this print's
    // result.
    const QStringList before = out.entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
    frmProduction* w = openProduction();
    QVERIFY(w);
    w->cmdPrint->click();
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('\n'))));
    // One page, a PDF, arrives at the printer.
    QString job;
    // Printing goes on after the click returns, so the folder is looked through again and again
    // for up to 30 seconds. The lambda is called on each try and leaves the new file's path in
    // job.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString& f : out.entryList({QStringLiteral("job-*.pdf")}, QDir::Files))
                if (!before.contains(f)) {
                    job = out.filePath(f);
                    return true;
                }
            return false;
        }(),
        30000);
    // The file can show up before its content is written, so its first bytes are waited for
    // separately.
    QTRY_VERIFY_WITH_TIMEOUT(TestApp::readFile(job).startsWith("%PDF-"), 30000);
}

// Separates what a refresh does from what a save does: the view is first brought to 0 lines, and
// only a save in the job form may then bring the 650 back.
void tst_production::todayAndAnOpenViewFollowASave() {
    mdiMain* m = TestApp::mainWindow();
    m->showToday();
    QVERIFY(m->lblToday->isVisible());
    QCOMPARE(m->lblToday->text(), QStringLiteral("Today: 0 lines \u00b7 $0.00 \u00b7 0% of target"));
    const long c = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long t =
        TestApp::addType(c, QStringLiteral("Radiology"), QStringLiteral("0.12"), QStringLiteral("Line"), 65);
    const long id = TestApp::addJob(kToday, c, t, QStringLiteral("R-1"), 650);
    frmProduction* w = openProduction();
    QVERIFY(w);
    w->optRange[0]->setChecked(true);
    TestApp::exec(QStringLiteral("update jobs set joblines=0 where id=?"), {qlonglong(id)});
    // The statement above changes the table behind the application's back, so the view has to be
    // told to read again.
    w->refresh();
    QCOMPARE(rows(w, frmProduction::LinesPerDay), QStringList{QStringLiteral("1/20/2027=0")});
    // No refresh follows here, so the open view still shows 0 until the save below.
    TestApp::exec(QStringLiteral("update jobs set joblines=650 where id=?"), {qlonglong(id)});
    frmJobs* jobs = JobCycle::loadJob(id, kToday);
    QVERIFY(jobs && jobs->isJobLoaded());
    jobs->cmdSave->click();
    // The form lets go of the job once it is saved; if it were still loaded, the figures below
    // would prove nothing about a save.
    QVERIFY(!jobs->isJobLoaded());
    // 650 lines at $0.12 are $78.00, and 650 of 1,500 is 43.3%, shown as 43%.
    QCOMPARE(m->lblToday->text(), QStringLiteral("Today: 650 lines \u00b7 $78.00 \u00b7 43% of target"));
    // An open production view follows the save as well.
    QCOMPARE(rows(w, frmProduction::LinesPerDay), QStringList{QStringLiteral("1/20/2027=650")});
}

// The class is declared in this source file, so its generated moc code has to be included after
// it; without that the program would not link.
QTEST_MAIN(tst_production)
#include "tst_production.moc"
