// The report dialog and its output: the queries and texts it builds, and the workbooks it writes,
// shows, prints and saves through the real LibreOffice.
#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "domain/TextRules.h"
#include "office/Office.h"
#include "office/Printing.h"
#include "office/Spreadsheet.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "reference/frmAddType.h"
#include "reporting/TurnaroundReport.h"
#include "reporting/frmReport.h"
#include "storage/modMain.h"
#include "support/Arrangement.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <thread>

using platform::MessageBox;

namespace {

// Where the table below puts each control, in twips.
struct DesignPlace {
    // One row of the expected layout, named by the control's object name. The position is in
    // design twips and serves to put siblings in order; it is not a pixel position the running
    // dialog must match.
    QString name;
    int left; // -1: not fixed
    int top;
};
// This holds the whole table, because a data row gives the test function only its own control
// while the order check needs that control's neighbours too. controlsStandWhereTheyBelong_data()
// fills it, and controlsStandWhereTheyBelong() reads it once per row. The function-local static
// keeps the list alive between those calls.
QList<DesignPlace>& designPlaces() {
    static QList<DesignPlace> places;
    return places;
}

// The text is compared letter for letter with what the dialog shows, so a change of wording in the
// dialog has to be made here as well.
const QString kNoResults = QStringLiteral("The search criteria you enter returned no results.");
// A job's amount, as every query computes it.
const QString kAmount = Amounts::jobAmountSql();
// A report reads only jobs whose type and client both still exist.
const QString kDetailTail = QStringLiteral(
    " from jobs,accttype,jobacct where jobs.jobtypeid=accttype.id and jobs.jobacctid=jobacct.id");
// Built when the program loads, in the order of definition within this file, so it must stay below
// kDetailTail, which it reads. The comparison with the dialog's query is exact: the blank added
// here and the one that opens kDetailTail together put two blanks before "from", and both are
// expected.
const QString kSummaryQuery = QStringLiteral("SELECT count(jobs.jobreference),") + Amounts::amountSumSql() +
                              QLatin1Char(' ') + kDetailTail;

// Two clients, each with a type called "Radiology", and one more type of the first client.
struct Data {
    // The ids of the rows addReferenceData() inserts. Tests use them to add jobs and to check that
    // a query is bound to the id behind a list entry and not to its name, since "Radiology"
    // belongs to both clients.
    long acme = 0;
    long slash = 0;
    long acmeRadiology = 0;
    long acmeCardio = 0;
    long slashRadiology = 0;
};

// The rates are chosen to give amounts that are easy to check: 10 lines of Acme's Radiology at
// 0.125 are 1.25, and 2 Cardio reports at 12.5 are 25. Cardio is added last on purpose of order:
// listsHoldEveryClientAndTypeWithNothingPicked() expects the two Radiology entries at positions 0
// and 1. The second client's name holds characters that a file name may not contain, which the
// file tests rely on.
Data addReferenceData() {
    Data d;
    d.acme = TestApp::addClient(QStringLiteral("Acme Clinic"));
    d.slash = TestApp::addClient(QStringLiteral("North/South: \"Care\"?"));
    d.acmeRadiology = TestApp::addType(d.acme, QStringLiteral("Radiology"), QStringLiteral("0.125"),
                                       QStringLiteral("Line"), 65);
    d.slashRadiology = TestApp::addType(d.slash, QStringLiteral("Radiology"), QStringLiteral("0.1"),
                                        QStringLiteral("Line"), 65);
    d.acmeCardio = TestApp::addType(d.acme, QStringLiteral("Cardio"), QStringLiteral("12.5"),
                                    QStringLiteral("Report"), 0);
    return d;
}

// An amount read from a query can come as a Currency or as a plain number. Both are brought to
// double here so that a test can compare the value without caring which of the two it got.
double amount(const QVariant& v) {
    return v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().toDouble() : v.toDouble();
}

// A file that cannot be opened gives an empty hash. Two hashes of a missing file are therefore
// equal, which failuresAreReportedAndLeaveNothing() uses: with Report.xls removed, the comparison
// before and after still holds only if the report did not create one.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Hidden and system files are listed too, so that a leftover lock or temporary file beside a
// report makes a test fail. Names come back in QDir's default order, by name and ignoring case, so
// expected lists must be written in that order. A folder that does not exist gives an empty list,
// the same as an empty folder.
QStringList reportFiles() {
    return QDir(modMain::AppPath() + QStringLiteral("/reports"))
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The saved file of a report by its file title, and the box that names it when it is saved.
QString reportFile(const QString& fileTitle) {
    return frmReport::ReportFileName(fileTitle);
}
// The path goes through ReportFileName() just as the saved file does, and then into the desktop's
// own separators, as the message shows it.
QString savedBox(const QString& fileTitle) {
    return QStringLiteral("Report saved as ") + QDir::toNativeSeparators(reportFile(fileTitle));
}
// These two titles fit only the date that init() sets and a period of that single day. A test that
// moves the date or picks a week, a month or a range has to spell out its own title.
const QString kAcmeSummaryToday = QStringLiteral("Acme Clinic Summary by Client 2024-02-14");
const QString kAcmeDetailToday = QStringLiteral("Acme Clinic Detail by Client 2024-02-14");

// The first entry with exactly this text is taken, so "Radiology" means Acme's type and not the
// other client's. A failed QVERIFY2 leaves only this helper: the test is marked as failed, but the
// caller carries on with the list as it was.
void pick(QComboBox* list, const QString& text) {
    const int i = list->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    list->setCurrentIndex(i);
}

// A saved or shown workbook, opened for reading.
struct Sheet {
    // The rows and columns of the helpers below count from 1, so (1, 1) is cell A1. In the reports
    // read here, row 1 holds the title and the period, row 3 the headings, and the data starts in
    // row 4.
    office::Workbook wb;
    QString error;

    // Nothing is asserted here, because a failed check in a constructor could not end the test.
    // The description of the first step that failed is kept instead: the sheet is activated only
    // if the file opened. Tests check that error is empty before they trust any cell.
    explicit Sheet(const QString& path) {
        office::Error e = wb.open(path, office::Workbook::OpenMode::AsTemplate);
        if (!e)
            e = wb.activateSheet(QStringLiteral("Report"));
        error = e.description;
    }
    office::CellInfo at(int row, int column) {
        office::CellInfo c;
        wb.cell(row, column, &c);
        return c;
    }
    QString text(int row, int column) { return at(row, column).text; }
    bool bold(int r1, int c1, int r2, int c2) {
        bool b = false;
        wb.isBold(r1, c1, r2, c2, &b);
        return b;
    }
    // The row whose column A holds the text, or 0.
    int rowOf(const QString& reference) {
        // The search starts below the title and heading rows, so a heading can never be taken for
        // a reference. The first match wins, and 0 cannot be a real row, which is why callers
        // check for at least 4.
        for (int r = 4; r < 100; ++r)
            if (text(r, 1) == reference)
                return r;
        return 0;
    }
};

// The folder in which the test's print scheduler leaves its output. It is empty when the variable
// is not set, and printingReachesThePrinter() then does not print at all.
QString printDir() {
    return qEnvironmentVariable("QW_CUPS_DIR");
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, and init() and cleanup() surround each row, so every row
// starts with a new template, an empty record of shown files and the same date. The office process
// is the exception: it lives on from test to test, and a test that needs it stopped, or started in
// another environment, shuts it down itself.
class tst_reporting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // A report leaves the office running for the next one, as
    // secondReportAfterTheOfficeWasKilled() checks, so it has to be stopped once at the very end.
    void cleanupTestCase() { office::shutdown(); }

    // The dialog and the queries it builds; no office involved.
    void controlsStandWhereTheyBelong_data();
    void controlsStandWhereTheyBelong();
    void optionGroupsAreIndependent();
    void listsHoldEveryClientAndTypeWithNothingPicked();
    void nothingPickedAsksForAPick_data();
    void nothingPickedAsksForAPick();
    void summaryQueries_data();
    void summaryQueries();
    void detailFieldsAndHeaders_data();
    void detailFieldsAndHeaders();
    void periods_data();
    void periods();
    void periodTextsAreSetAfreshEachReport();
    void builtQueriesSelectTheRightJobs_data();
    void builtQueriesSelectTheRightJobs();
    void pickingADateSelectsItsPeriod();
    void copiesBoxHighlightsWhileFocused();
    void noModeWordBeforeAReport_data();
    void noModeWordBeforeAReport();
    void badCopiesGiveAMessageAndStartNothing_data();
    void badCopiesGiveAMessageAndStartNothing();
    void fileNames_data();
    void fileNames();

    // The workbooks, through the real LibreOffice.
    void savedSummaryReadsBack();
    void summaryOfAnEmptyPeriod();
    void savedDetailReadsBack();
    void detailWithoutFieldsFillsColumnAOnly();
    void moneyReadsBackUnderEveryLocale_data();
    void moneyReadsBackUnderEveryLocale();
    void raiseLeavesTheMonthsReportAlone();
    void openToEditShowsANewWorkbook();
    void sameNameAskedEarlierYearIsKept();
    void reportsOfOneDayAreToldApart();
    void savedReportOpensItsFolder_data();
    void savedReportOpensItsFolder();
    void reportNoProgramCanShowIsSaved();
    void fromLaterThanToMakesNoReport();
    void titleWithForbiddenCharactersStaysInReports();
    void titlesSharingAFileNameKeepBothReports();
    void titleTooLongForAFileNameIsShortened();
    void failuresAreReportedAndLeaveNothing_data();
    void failuresAreReportedAndLeaveNothing();
    void printingReachesThePrinter_data();
    void printingReachesThePrinter();
    void secondReportAfterTheOfficeWasKilled();
    void officeKilledDuringReports();

    // The turnaround report.
    void turnaroundFiguresByClient();
    void turnaroundByTypeGroupsTheTypes();
    void savedTurnaroundReadsBack();

private:
    QString m_templateCopy; // the shipped Report.xls
    // Taken once from the shipped file. Tests compare the installed template with it after a
    // report, to show that the report was written to a copy and the template itself was left
    // alone.
    QByteArray m_templateHash;
    // The path of the copy in m_scratch, not of the file the dialog handed over. It stays empty as
    // long as nothing was shown.
    QString m_shown; // the last file handed to the user's program
    QTemporaryDir m_scratch;

    void installTemplate();
    // Files handed to the user's program are copied, so that a test can read what was shown.
    void recordShown();
    frmReport::Request request(frmReport& dlg);
    // Runs a report through the dialog as the user would: the mode, then Create Report.
    void createReport(frmReport& dlg, const QString& mode = QStringLiteral("Save"));
    void expectOnlyBoxes(const QStringList& texts);
    QString errorText(long number, const QString& description) const;
};

namespace {

// Monday 4 January 2027, asked on Wednesday at noon. Acme: one job submitted 20 h after it came in,
// one saved with its lines after 30 h and never stamped, one not finished, all due Tuesday 09:00.
// The other client: one submitted after 6 h and one of an older file (received at its start time)
// submitted after 2 h 30, neither with a due time.
void addTurnaroundJobs(const Data& d) {
    // The clock has to stand still because an unfinished job is judged against it. A3 was due on
    // Tuesday at 9:00, and at noon on Wednesday it is 27 hours late; with another time of day the
    // expected text "27:00" would no longer fit.
    TestApp::setToday(QDate(2027, 1, 6), QTime(12, 0));
    const QDate monday(2027, 1, 4);
    const QDateTime received(monday, QTime(9, 0)), due(QDate(2027, 1, 5), QTime(9, 0));
    // An invalid time is passed as an empty QVariant, so the column is set to NULL and not to some
    // odd date. Each call writes all three times, which means that A1, finished at 11:00 on Monday
    // but submitted at 5:00 on Tuesday, checks that the submitted time is the one that counts: 20
    // hours and not 2.
    auto set = [](long id, const QDateTime& received, const QDateTime& due, const QDateTime& finished) {
        QVERIFY(TestApp::exec(
            QStringLiteral("update jobs set jobreceived=?,jobdue=?,jobfinished=? where id=?"),
            {received.isValid() ? QVariant(received) : QVariant(), due.isValid() ? QVariant(due) : QVariant(),
             finished.isValid() ? QVariant(finished) : QVariant(), qlonglong(id)}));
    };
    set(TestApp::addJob(monday, d.acme, d.acmeRadiology, QStringLiteral("A1"), 10,
                        QStringLiteral("1/5/2027 5:00 AM")),
        received, due, QDateTime(monday, QTime(11, 0)));
    set(TestApp::addJob(monday, d.acme, d.acmeCardio, QStringLiteral("A2"), 1), received, due,
        QDateTime(QDate(2027, 1, 5), QTime(15, 0)));
    set(TestApp::addJob(monday, d.acme, d.acmeRadiology, QStringLiteral("A3")), received, due, QDateTime());
    set(TestApp::addJob(monday, d.slash, d.slashRadiology, QStringLiteral("B1"), 5,
                        QStringLiteral("1/4/2027 4:00 PM")),
        QDateTime(monday, QTime(10, 0)), QDateTime(), QDateTime());
    // This job does not go through set(), so its received time is not filled in and only its start
    // time is. From 8:00 to the submitted time of 10:30 are the 2 h 30 that the tests expect.
    const long older = TestApp::addJob(monday, d.slash, d.slashRadiology, QStringLiteral("B2"), 5,
                                       QStringLiteral("1/4/2027 10:30 AM"));
    QVERIFY(TestApp::exec(QStringLiteral("update jobs set jobstart=? where id=?"),
                          {QDateTime(monday, QTime(8, 0)), qlonglong(older)}));
    // Last week's job is outside the period.
    TestApp::addJob(QDate(2026, 12, 28), d.acme, d.acmeRadiology, QStringLiteral("OUT"), 1,
                    QStringLiteral("1/4/2027 9:00 AM"));
}

// Does what the report does between its query and the workbook, with no office involved. The
// grouping is read from the end of the report type, "Turnaround by Type" or "Turnaround by
// Client", and the current time is passed in because the lateness of unfinished jobs depends on
// it.
QVector<QVector<QVariant>> turnaroundRows(const frmReport::Request& r) {
    Recordset rs = TestApp::rows(r.sQry, r.params);
    return TurnaroundReport::rows(rs.data()->rows, r.sReportType.endsWith(QLatin1String("Type")),
                                  platform::Clock::now());
}

// Turns a row into texts so that a whole row can be compared at once. Fractions are written with
// four decimals, so one of three on time becomes "0.3333", while an empty value becomes an empty
// text. That keeps "nothing was judged" apart from "none was on time", which reads "0.0000".
QStringList texts(const QVector<QVariant>& row) {
    QStringList out;
    for (const QVariant& v : row)
        out << (v.userType() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 4) : v.toString());
    return out;
}

} // namespace

void tst_reporting::initTestCase() {
    TestApp::initTestCase();
    m_templateCopy = QStringLiteral(QW_SOURCE_DIR "/resources/Report.xls");
    // Checked before the hash is taken, since a missing file would give an empty hash and later
    // comparisons with it would mean nothing.
    QVERIFY2(QFileInfo::exists(m_templateCopy), qPrintable(m_templateCopy));
    m_templateHash = fileHash(m_templateCopy);
    recordShown();
}

// Runs before every test and every data row. The folder has to be renewed first, because
// installTemplate() then writes the template and the reports folder into it. The date is a
// Wednesday in a leap year: its week runs from 11 to 17 February and its month ends on the 29th,
// and many expected texts depend on this.
void tst_reporting::init() {
    TestApp::freshAppFolder();
    installTemplate();
    m_shown.clear();
    TestApp::setToday(QDate(2024, 2, 14));
}

// Runs after a failed test as well, so the path to a missing office that
// failuresAreReportedAndLeaveNothing() sets cannot reach the next test, even when that test stops
// halfway.
void tst_reporting::cleanup() {
    office::setOfficeProgram(QString());
}

// The handler takes the place of the user's program. It answers whether the copy worked, which the
// dialog takes as whether the report could be shown. The time in milliseconds gives each copy its
// own name, since QFile::copy does not write over an existing file.
// reportNoProgramCanShowIsSaved() puts in a handler of its own and calls this again afterwards.
void tst_reporting::recordShown() {
    office::setShowHandler([this](const QString& file) {
        m_shown = m_scratch.filePath(QStringLiteral("shown-%1.xlt").arg(QDateTime::currentMSecsSinceEpoch()));
        return QFile::copy(file, m_shown);
    });
}

// QFile::copy refuses to replace a file, so the old template is removed first; if there is none,
// the failed removal does not matter. The reports folder is made as well.
// failuresAreReportedAndLeaveNothing() calls this a second time to repair the template or the
// folder it took away.
void tst_reporting::installTemplate() {
    const QString target = frmReport::ReportWorkbook();
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    QVERIFY(QFile::copy(m_templateCopy, target));
    QVERIFY(QDir().mkpath(modMain::AppPath() + QStringLiteral("/reports")));
}

// Builds the request without making a report, so no office is needed. The boxes are cleared first,
// so those shown afterwards belong to this call. A refusal only gives a warning and the request is
// returned as it stands, because periods() wants to see that a refused period leaves the query
// empty.
frmReport::Request tst_reporting::request(frmReport& dlg) {
    frmReport::Request r;
    MessageBox::clear();
    if (!dlg.BuildReport(&r))
        qWarning("nothing picked: %s", qPrintable(TestApp::shownTexts().join(QLatin1Char('|'))));
    return r;
}

// Any mode other than "Open", "Print" and "Save" means Print & Save; the tests write "Both" for
// it. The boxes are cleared just before the click, so expectOnlyBoxes() afterwards sees the
// messages of this report alone. A test that must prepare an answer between the clearing and the
// click does these steps itself.
void tst_reporting::createReport(frmReport& dlg, const QString& mode) {
    if (mode == QLatin1String("Open"))
        dlg.optOpen->setChecked(true);
    else if (mode == QLatin1String("Print"))
        dlg.optPrint->setChecked(true);
    else if (mode == QLatin1String("Save"))
        dlg.optSave->setChecked(true);
    else
        dlg.optPrintSave->setChecked(true);
    MessageBox::clear();
    dlg.cmdProcess->click();
}

// Compares the full list in the order shown, so an extra message fails as surely as a missing one.
// A mismatch marks the test as failed but returns only from this helper, so the calling test goes
// on to its next step.
void tst_reporting::expectOnlyBoxes(const QStringList& texts) {
    QCOMPARE(TestApp::shownTexts(), texts);
}

// The description is filled in last, so a percent sign inside it is left as it is and not taken
// for another placeholder.
QString tst_reporting::errorText(long number, const QString& description) const {
    return QStringLiteral("Error %1 (%2) in procedure FillReport of Form frmReport")
        .arg(number)
        .arg(description);
}

// ---------------------------------------------------------------------------------------------

void tst_reporting::controlsStandWhereTheyBelong_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");

    // The list is static and would otherwise keep the rows of an earlier call, and each control
    // would then be compared with itself as a neighbour.
    designPlaces().clear();
    // Each call feeds two places: the shared table for the order check, and a data row for the
    // checks of a single control. Positions stay out of the row itself, since the test reads them
    // from the table for all siblings together.
    auto row = [](const char* name, const char* parent, const QString& caption, int left, int top) {
        designPlaces().append({QString::fromLatin1(name), left, top});
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << caption;
    };
    row("Frame2", "body", QString(), 120, 0); // the dialog's contents, which scroll on a small screen
    row("optSummary", "Frame2", QStringLiteral("Summary totals by "), 240, 240);
    row("Frame1(0)", "Frame2", QString(), 240, 480);
    row("optClient(0)", "Frame1(0)", QStringLiteral("By Client"), 0, 120);
    row("cmbClientSumm", "Frame1(0)", QString(), 0, 360);
    row("optAcct(0)", "Frame1(0)", QStringLiteral("Account/type"), 0, 720);
    row("cmbAcctSumm", "Frame1(0)", QString(), 0, 960);
    row("optDetail", "Frame2", QStringLiteral("Detail totals by"), 3120, 240);
    row("Frame1(1)", "Frame2", QString(), 3000, 480);
    row("optClient(1)", "Frame1(1)", QStringLiteral("By Client"), 120, 120);
    row("cmbClientDet", "Frame1(1)", QString(), 120, 360);
    row("optAcct(1)", "Frame1(1)", QStringLiteral("Account/type"), 120, 720);
    row("cmbAcctDet", "Frame1(1)", QString(), 120, 960);
    row("Label3", "Frame2", QStringLiteral("Summary reports include job count and total $ for period only. "),
        120, 2040);
    row("Label4", "Frame2", QStringLiteral("Detail reports include the fields you select below."), 120, 2280);
    row("frInclude", "Frame2", QStringLiteral("Fields to include"), 120, 2520);
    row("Label2", "frInclude",
        QStringLiteral("By default, Reference ID will be included on Detail  reports."), 120, 240);
    row("chkChar", "frInclude", QStringLiteral("Character count:"), -1, 480);
    row("chkLine", "frInclude", QStringLiteral("Line count:"), -1, 480);
    row("chkRate", "frInclude", QStringLiteral("Job Rate:"), -1, 720);
    row("chkTotal", "frInclude", QStringLiteral("Job Total:"), -1, 720);
    row("chkStart", "frInclude", QStringLiteral("Start time:"), -1, 960);
    row("chkLength", "frInclude", QStringLiteral("Job Length:"), -1, 960);
    row("chkSubmitted", "frInclude", QStringLiteral("Submitted time:"), -1, 960);
    row("frPeriod", "Frame2", QStringLiteral("Period"), 120, 3840);
    row("optRange(0)", "frPeriod", QStringLiteral("Today"), 240, 240);
    row("optRange(1)", "frPeriod", QStringLiteral("This Week"), 1080, 240);
    row("optRange(2)", "frPeriod", QStringLiteral("This Month"), 2400, 240);
    row("optRange(4)", "frPeriod", QStringLiteral("Other"), 240, 600);
    row("dtpOther", "frPeriod", QString(), 1320, 600);
    row("optRange(3)", "frPeriod", QStringLiteral("From/To"), 240, 960);
    row("dtpFrom", "frPeriod", QString(), 1320, 960);
    row("dtpTo", "frPeriod", QString(), 3120, 960);
    row("frControls", "body", QString(), 480, 5400);
    row("optOpen", "frControls", QStringLiteral("Open to edit"), 0, 0);
    row("optPrint", "frControls", QStringLiteral("Print Only"), 0, 240);
    row("optSave", "frControls", QStringLiteral("Save Only"), 0, 480);
    // The captions are compared as text() returns them, with the keyboard markers still in. A
    // double ampersand shows as a single one on screen, while the single one in "&Create Report"
    // marks its shortcut key.
    row("optPrintSave", "frControls", QStringLiteral("Print && Save"), 0, 720);
    row("Label1", "frControls", QStringLiteral("Print Copies:"), 1320, 240);
    row("txtPrint", "frControls", QStringLiteral("1"), 2400, 240);
    row("cmdProcess", "frControls", QStringLiteral("&Create Report"), 3000, 0);
    row("cmdCancel", "frControls", QStringLiteral("C&lose"), 3000, 480);
}

void tst_reporting::controlsStandWhereTheyBelong() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, caption);

    frmReport dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Configure Report"));
    // Exactly one widget may have the name. findChild() would silently take the first of two, and
    // the later tests that look controls up by name would then depend on chance.
    const auto found = dlg.findChildren<QWidget*>(name);
    QCOMPARE(found.size(), 1);
    QWidget* w = found.first();
    QCOMPARE(w->parentWidget()->objectName(), parent);
    // In the same order, left to right and top to bottom, as its neighbours in the table.
    dlg.show();
    // Positions are relative to the parent, so only controls with the same parent are compared.
    // The dialog is shown first because its layouts have not placed the controls before that.
    QList<Arrangement::Place> places;
    for (const DesignPlace& p : std::as_const(designPlaces())) {
        QWidget* other = dlg.findChild<QWidget*>(p.name);
        QVERIFY2(other, qPrintable(p.name));
        if (other->parentWidget() == w->parentWidget())
            places.append({other, p.left, p.top});
    }
    QVERIFY_ARRANGED(Arrangement::orderProblems(places, 120));
    // A widget that is none of the four kinds below, such as a combo box, a date box or a plain
    // frame, leaves the text empty, and its row in the table has an empty caption to match.
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        text = g->title();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        text = e->text();
    QCOMPARE(text, caption);
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        QVERIFY(!c->isChecked());
        QCOMPARE(c->layoutDirection(), Qt::RightToLeft); // caption left of the box
    }
    if (auto* c = qobject_cast<QComboBox*>(w))
        QVERIFY(!c->isEditable());
    // Child widgets inherit the font of their parent in Qt. The two bold group boxes must
    // therefore not pass the bold on: each control inside them has a row of its own and is
    // expected to be in normal weight.
    const QStringList boldOnes = {QStringLiteral("optSummary"), QStringLiteral("optDetail"),
                                  QStringLiteral("frInclude"), QStringLiteral("frPeriod")};
    QCOMPARE(w->font().bold(), boldOnes.contains(name));
}

// Radio buttons exclude each other only within their group. This walks through the groups one by
// one, and after each change checks that a choice in another group stayed: the two client and type
// pairs, summary against detail, the period, and what to do with the report.
void tst_reporting::optionGroupsAreIndependent() {
    frmReport dlg;
    // The creation state.
    QVERIFY(dlg.optSummary->isChecked());
    QVERIFY(dlg.optClient[0]->isChecked());
    QVERIFY(dlg.optClient[1]->isChecked());
    QVERIFY(dlg.optRange[0]->isChecked());
    QVERIFY(dlg.optOpen->isChecked());
    QCOMPARE(dlg.dtpOther->date(), QDate(2024, 2, 14));

    dlg.optAcct[0]->setChecked(true);
    QVERIFY(!dlg.optClient[0]->isChecked());
    QVERIFY(dlg.optClient[1]->isChecked());
    dlg.optDetail->setChecked(true);
    QVERIFY(!dlg.optSummary->isChecked());
    QVERIFY(dlg.optAcct[0]->isChecked());
    dlg.optRange[3]->setChecked(true);
    QVERIFY(dlg.optOpen->isChecked());
    dlg.optPrintSave->setChecked(true);
    QVERIFY(dlg.optRange[3]->isChecked());
    QVERIFY(!dlg.optOpen->isChecked());
}

void tst_reporting::listsHoldEveryClientAndTypeWithNothingPicked() {
    // The data goes in before the dialog is built, since the lists are read straight after
    // construction. The same order is kept in the other tests that pick from a list.
    const Data d = addReferenceData();
    frmReport dlg;
    for (QComboBox* list : {dlg.cmbClientSumm, dlg.cmbClientDet}) {
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QStringLiteral("Acme Clinic"));
        QCOMPARE(list->itemData(1).toLongLong(), qlonglong(d.slash));
        // Position -1 means that no entry is chosen, so the user has to pick one. A list that
        // started on its first entry would make a report for a client nobody asked for.
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY(list->currentText().isEmpty());
    }
    for (QComboBox* list : {dlg.cmbAcctSumm, dlg.cmbAcctDet}) {
        // No "All"; a name used by two clients is there twice, each with its own id.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("Radiology"));
        QCOMPARE(list->itemData(0).toLongLong(), qlonglong(d.acmeRadiology));
        QCOMPARE(list->itemText(1), QStringLiteral("Radiology"));
        QCOMPARE(list->itemData(1).toLongLong(), qlonglong(d.slashRadiology));
        QCOMPARE(list->currentIndex(), -1);
    }
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_reporting::nothingPickedAsksForAPick_data() {
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("byClient");
    QTest::addColumn<QString>("list");
    QTest::newRow("summary by client") << true << true << QStringLiteral("cmbClientSumm");
    QTest::newRow("summary by type") << true << false << QStringLiteral("cmbAcctSumm");
    QTest::newRow("detail by client") << false << true << QStringLiteral("cmbClientDet");
    QTest::newRow("detail by type") << false << false << QStringLiteral("cmbAcctDet");
}

void tst_reporting::nothingPickedAsksForAPick() {
    QFETCH(bool, summary);
    QFETCH(bool, byClient);
    QFETCH(QString, list);
    addReferenceData();
    frmReport dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    (summary ? dlg.optSummary : dlg.optDetail)->setChecked(true);
    // The option arrays hold the summary side at 0 and the detail side at 1.
    const int kind = summary ? 0 : 1;
    (byClient ? dlg.optClient[kind] : dlg.optAcct[kind])->setChecked(true);
    // The other kind's lists are picked and must not count.
    pick(summary ? dlg.cmbClientDet : dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    pick(summary ? dlg.cmbAcctDet : dlg.cmbAcctSumm, QStringLiteral("Cardio"));
    // The focus is moved away from the list on purpose. When the list has it at the end, the
    // dialog must have put it there after the message.
    dlg.cmdCancel->setFocus();
    MessageBox::clear();
    dlg.cmdProcess->click();
    // No message with the mode word follows.
    expectOnlyBoxes({QStringLiteral("You must select from the list.")});
    const MessageBox::Shown box = MessageBox::shown().first();
    QCOMPARE(box.buttons, MessageBox::Ok);
    QCOMPARE(box.icon, MessageBox::NoIcon);
    QCOMPARE(box.title, MessageBox::applicationTitle());
    // Focus can arrive a moment later through the event loop, so the check is repeated until it
    // holds or times out. It also needs the dialog to be the active window, which is why it was
    // activated above.
    QTRY_VERIFY(dlg.findChild<QComboBox*>(list)->hasFocus());
    QVERIFY(dlg.isVisible());
}

void tst_reporting::summaryQueries_data() {
    QTest::addColumn<bool>("byClient");
    QTest::addColumn<QString>("pickText");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("selection");
    QTest::newRow("by client") << true << QStringLiteral("Acme Clinic")
                               << QStringLiteral("Acme Clinic Summary")
                               << QStringLiteral(" AND jobs.jobacctid=?");
    QTest::newRow("by type") << false << QStringLiteral("Cardio") << QStringLiteral("Cardio Summary")
                             << QStringLiteral(" AND jobs.jobtypeid=?");
}

void tst_reporting::summaryQueries() {
    QFETCH(bool, byClient);
    QFETCH(QString, pickText);
    QFETCH(QString, title);
    QFETCH(QString, selection);
    const Data d = addReferenceData();
    // Set before the dialog is built, because the dialog takes the current date for its date boxes
    // when it is created. The odd year makes sure the query uses this clock and not the date set
    // by init().
    TestApp::setToday(QDate(2004, 7, 8));
    frmReport dlg;
    (byClient ? dlg.optClient[0] : dlg.optAcct[0])->setChecked(true);
    pick(byClient ? dlg.cmbClientSumm : dlg.cmbAcctSumm, pickText);
    // Detail settings are ignored by a summary.
    dlg.chkChar->setChecked(true);
    dlg.optAcct[1]->setChecked(true);
    const frmReport::Request r = request(dlg);
    QCOMPARE(r.sReportType, QStringLiteral("Summary"));
    QCOMPARE(r.sReportTitle, title);
    QCOMPARE(r.sQry, kSummaryQuery + QStringLiteral(" AND jobs.jobdate=?") + selection);
    // The values must stand in the order of the question marks in the query: first the date of the
    // period, then the id of the client or type.
    QCOMPARE(r.params, (QVariantList{QDate(2004, 7, 8), qlonglong(byClient ? d.acme : d.acmeCardio)}));
    QCOMPARE(r.sHeader, QStringLiteral("Job Count,Total Jobs"));
    // "Open" is the choice a new dialog starts with, and the test does not touch it.
    QCOMPARE(r.sMode, QStringLiteral("Open"));
    // The period "Today" leaves both period texts empty, unlike "Other" with today's date, which
    // fills the first one; see the rows of periods_data().
    QVERIFY(r.sPeriod1.isEmpty());
    QVERIFY(r.sPeriod2.isEmpty());
}

// The fields follow a fixed order, whatever the order of ticking. The heading of the amount
// depends on its place: it reads "Total" when no other field comes before it, and "Job Total" when
// one does. So "total then later fields" gives "Total,Submitted", while "lines and total" gives
// "Lines,Job Total".
void tst_reporting::detailFieldsAndHeaders_data() {
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<QString>("header");
    QTest::newRow("none") << QStringList() << QString() << QString();
    QTest::newRow("total alone") << QStringList{QStringLiteral("chkTotal")} << QStringLiteral(",") + kAmount
                                 << QStringLiteral("Total");
    QTest::newRow("lines and total") << QStringList{QStringLiteral("chkTotal"), QStringLiteral("chkLine")}
                                     << QStringLiteral(",jobs.joblines,") + kAmount
                                     << QStringLiteral("Lines,Job Total");
    QTest::newRow("total then later fields")
        << QStringList{QStringLiteral("chkSubmitted"), QStringLiteral("chkTotal")}
        << QStringLiteral(",") + kAmount + QStringLiteral(",jobs.jobuploaded")
        << QStringLiteral("Total,Submitted");
    QTest::newRow("every field, ticked backwards")
        << QStringList{QStringLiteral("chkSubmitted"), QStringLiteral("chkLength"),
                       QStringLiteral("chkStart"),     QStringLiteral("chkTotal"),
                       QStringLiteral("chkRate"),      QStringLiteral("chkHours"),
                       QStringLiteral("chkLine"),      QStringLiteral("chkChar")}
        << QStringLiteral(",jobs.jobchar,jobs.joblines,CASE WHEN accttype.acctunit='Hourly' THEN "
                          "jobs.jobminutes / 60.0 END,") +
               Amounts::jobRateSql() + QLatin1Char(',') + kAmount +
               QStringLiteral(",jobs.jobstart,jobs.joblength,jobs.jobuploaded")
        << QStringLiteral("Char #,Lines,Billed Hours,Rate,Job Total,Job Start,Job Length,Submitted");
}

void tst_reporting::detailFieldsAndHeaders() {
    QFETCH(QStringList, ticked);
    QFETCH(QString, pieces);
    QFETCH(QString, header);
    const Data d = addReferenceData();
    TestApp::setToday(QDate(2004, 8, 10));
    frmReport dlg;
    dlg.optDetail->setChecked(true);
    dlg.optAcct[1]->setChecked(true);
    pick(dlg.cmbAcctDet, QStringLiteral("Cardio"));
    // The date is a week before the date set above, so a query that used today instead of the
    // chosen day would show up in the parameters.
    dlg.optRange[4]->setChecked(true);
    dlg.dtpOther->setDate(QDate(2004, 8, 3));
    // The names in the data rows are object names, and the boxes are ticked in the order listed
    // there, which is not always the order of the fields.
    for (const QString& name : ticked)
        dlg.findChild<QCheckBox*>(name)->setChecked(true);
    const frmReport::Request r = request(dlg);
    QCOMPARE(r.sReportType, QStringLiteral("Detail"));
    QCOMPARE(r.sReportTitle, QStringLiteral("Cardio Detail"));
    QCOMPARE(r.sQry, QStringLiteral("SELECT jobs.jobreference") + pieces + kDetailTail +
                         QStringLiteral(" AND jobdate=? AND jobs.jobtypeid=?"));
    QCOMPARE(r.params, (QVariantList{QDate(2004, 8, 3), qlonglong(d.acmeCardio)}));
    QCOMPARE(r.sHeader, header);
    QCOMPARE(r.sPeriod1, QStringLiteral("8/3/2004"));
    QVERIFY(r.sPeriod2.isEmpty());
}

void tst_reporting::periods_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("option");
    QTest::addColumn<QDate>("from"); // the pickers, for From/To
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QVariantList>("dates");
    QTest::addColumn<QString>("period1");
    QTest::addColumn<QString>("period2");

    // Weeks run from Sunday to Saturday. A Saturday is therefore the last day of its week and a
    // Sunday the first of its own, and 1 January 2024, a Monday, belongs to the week that began on
    // 31 December 2023. Both ends are part of the period.
    const QString between = QStringLiteral(" AND jobdate Between ? and ?");
    // An invalid date marks a row that leaves the From and To boxes alone.
    const QDate none;
    QTest::newRow("today") << QDate(2024, 2, 14) << 0 << none << none << QStringLiteral(" AND jobs.jobdate=?")
                           << QVariantList{QDate(2024, 2, 14)} << QString() << QString();
    QTest::newRow("week from a Saturday") << QDate(2024, 2, 17) << 1 << none << none << between
                                          << QVariantList{QDate(2024, 2, 11), QDate(2024, 2, 17)}
                                          << QStringLiteral("2/11/2024") << QStringLiteral("2/17/2024");
    QTest::newRow("week from a Sunday") << QDate(2024, 2, 11) << 1 << none << none << between
                                        << QVariantList{QDate(2024, 2, 11), QDate(2024, 2, 17)}
                                        << QStringLiteral("2/11/2024") << QStringLiteral("2/17/2024");
    QTest::newRow("week across the year") << QDate(2024, 1, 1) << 1 << none << none << between
                                          << QVariantList{QDate(2023, 12, 31), QDate(2024, 1, 6)}
                                          << QStringLiteral("12/31/2023") << QStringLiteral("1/6/2024");
    QTest::newRow("month February leap") << QDate(2024, 2, 14) << 2 << none << none << between
                                         << QVariantList{QDate(2024, 2, 1), QDate(2024, 2, 29)}
                                         << QStringLiteral("2/1/2024") << QStringLiteral("2/29/2024");
    // 1900 divides by 100 but not by 400, so it was no leap year and its February ends on the
    // 28th. A rule that only looked for years divisible by 4 would give the 29th here.
    QTest::newRow("month February 1900") << QDate(1900, 2, 3) << 2 << none << none << between
                                         << QVariantList{QDate(1900, 2, 1), QDate(1900, 2, 28)}
                                         << QStringLiteral("2/1/1900") << QStringLiteral("2/28/1900");
    QTest::newRow("month April") << QDate(2024, 4, 30) << 2 << none << none << between
                                 << QVariantList{QDate(2024, 4, 1), QDate(2024, 4, 30)}
                                 << QStringLiteral("4/1/2024") << QStringLiteral("4/30/2024");
    QTest::newRow("from/to reversed, refused")
        << QDate(2024, 2, 14) << 3 << QDate(2024, 3, 9) << QDate(2024, 1, 2) << between
        << QVariantList{QDate(2024, 3, 9), QDate(2024, 1, 2)} << QStringLiteral("3/9/2024")
        << QStringLiteral("1/2/2024");
    // "Other" is chosen without touching its date box, so the day it uses is the one the dialog
    // filled in when it was created.
    QTest::newRow("other") << QDate(2024, 2, 14) << 4 << none << none << QStringLiteral(" AND jobdate=?")
                           << QVariantList{QDate(2024, 2, 14)} << QStringLiteral("2/14/2024") << QString();
}

void tst_reporting::periods() {
    QFETCH(QDate, today);
    QFETCH(int, option);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, clause);
    QFETCH(QVariantList, dates);
    QFETCH(QString, period1);
    QFETCH(QString, period2);
    const Data d = addReferenceData();
    TestApp::setToday(today);
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    if (from.isValid()) {
        dlg.dtpFrom->setDate(from);
        dlg.dtpTo->setDate(to);
    }
    // Has to come after the dates are set, since a change in one of the date boxes selects its own
    // period; see pickingADateSelectsItsPeriod().
    dlg.optRange[option]->setChecked(true);
    const frmReport::Request r = request(dlg);
    // In the rows without From and To dates, both are invalid and count as equal, so those rows
    // pass on to the checks below. Only the row with 9 March before 2 January enters here.
    if (from > to) {
        // Nothing is swapped: the user is told, and no report is made.
        QCOMPARE(TestApp::shownTexts(),
                 QStringList{QStringLiteral("The From date is later than the To date.")});
        QVERIFY(r.sQry.isEmpty());
        return;
    }
    QCOMPARE(r.sQry, kSummaryQuery + clause + QStringLiteral(" AND jobs.jobacctid=?"));
    QCOMPARE(r.params, dates + QVariantList{qlonglong(d.acme)});
    QCOMPARE(r.sPeriod1, period1);
    QCOMPARE(r.sPeriod2, period2);
}

// The month comes first because it fills both period texts. "Today" leaves them empty, so texts
// left over from the month would show up in the second request or in the dialog's own sPeriod1.
void tst_reporting::periodTextsAreSetAfreshEachReport() {
    addReferenceData();
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    dlg.optRange[2]->setChecked(true);
    QCOMPARE(request(dlg).sPeriod2, QStringLiteral("2/29/2024"));
    dlg.optRange[0]->setChecked(true);
    const frmReport::Request today = request(dlg);
    QVERIFY(today.sPeriod1.isEmpty());
    QVERIFY(today.sPeriod2.isEmpty());
    QVERIFY(dlg.sPeriod1.isEmpty());
    // Every choice stays as the user left it.
    QCOMPARE(dlg.cmbClientSumm->currentText(), QStringLiteral("Acme Clinic"));
    QVERIFY(dlg.optRange[0]->isChecked());
}

void tst_reporting::builtQueriesSelectTheRightJobs_data() {
    QTest::addColumn<bool>("summary");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("references"); // detail: the jobs found; summary: the count

    QTest::newRow("detail today") << false << 0 << QStringList{QStringLiteral("W-14")};
    QTest::newRow("detail week includes both ends")
        << false << 1 << QStringList{QStringLiteral("W-11"), QStringLiteral("W-14"), QStringLiteral("W-17")};
    QTest::newRow("detail month includes both ends")
        << false << 2 << QStringList{QStringLiteral("W-01"), QStringLiteral("W-10"), QStringLiteral("W-11"),
                                     QStringLiteral("W-14"), QStringLiteral("W-17"), QStringLiteral("W-18"),
                                     QStringLiteral("W-29")};
    QTest::newRow("summary week") << true << 1 << QStringList{QStringLiteral("3")};
}

void tst_reporting::builtQueriesSelectTheRightJobs() {
    QFETCH(bool, summary);
    QFETCH(int, option);
    QFETCH(QStringList, references);
    const Data d = addReferenceData();
    // The days lie on both sides of each limit. For the week of 11 to 17 February, the 10th and
    // the 18th are just outside; for the month, 31 January and 1 March below are. The day is
    // padded to two digits so that "W-01" sorts before "W-10" in the text order used further down.
    for (int day : {1, 10, 11, 14, 17, 18, 29})
        TestApp::addJob(QDate(2024, 2, day), d.acme, d.acmeRadiology,
                        QStringLiteral("W-%1").arg(day, 2, 10, QLatin1Char('0')), 8);
    TestApp::addJob(QDate(2024, 1, 31), d.acme, d.acmeRadiology, QStringLiteral("W-before"), 8);
    TestApp::addJob(QDate(2024, 3, 1), d.acme, d.acmeRadiology, QStringLiteral("W-after"), 8);
    // Same day, other client: never in Acme's report.
    TestApp::addJob(QDate(2024, 2, 14), d.slash, d.slashRadiology, QStringLiteral("S-14"), 8);
    frmReport dlg;
    (summary ? dlg.optSummary : dlg.optDetail)->setChecked(true);
    pick(summary ? dlg.cmbClientSumm : dlg.cmbClientDet, QStringLiteral("Acme Clinic"));
    dlg.optRange[option]->setChecked(true);
    const frmReport::Request r = request(dlg);
    Recordset rs = TestApp::rows(r.sQry, r.params);
    QStringList found;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        found << rs.Fields(0).toString();
    // The query asks for no order, so the references are sorted before they are compared. For a
    // summary the first column is the count, and the list holds just that one number as text.
    found.sort();
    QCOMPARE(found, references);
    // Three jobs fall in the week, each with 8 lines at 0.125, so the sum is 3.00. The other
    // client's job on the 14th would add its own amount if it were let in.
    if (summary)
        QCOMPARE(amount(rs.value(0, 1)), 3 * 8 * 0.125);
}

void tst_reporting::pickingADateSelectsItsPeriod() {
    frmReport dlg;
    dlg.dtpOther->setDate(QDate(2024, 1, 5));
    QVERIFY(dlg.optRange[4]->isChecked());
    dlg.dtpFrom->setDate(QDate(2024, 1, 6));
    QVERIFY(dlg.optRange[3]->isChecked());
    // The period is moved away from From/To first. Otherwise it would still be selected from the
    // change of the From date, and the To date would prove nothing.
    dlg.optRange[1]->setChecked(true);
    dlg.dtpTo->setDate(QDate(2024, 1, 7));
    QVERIFY(dlg.optRange[3]->isChecked());
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_reporting::copiesBoxHighlightsWhileFocused() {
    frmReport dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    dlg.txtPrint->setText(QStringLiteral("12"));
    // Taking the focus should colour the box and mark its whole text, so that typing a number
    // replaces the old one. Both happen through the event loop, hence the repeated checks.
    dlg.txtPrint->setFocus();
    QTRY_VERIFY(dlg.txtPrint->hasFocus());
    QCOMPARE(dlg.txtPrint->palette().color(QPalette::Base), QColor(255, 255, 192));
    QTRY_COMPARE(dlg.txtPrint->selectedText(), QStringLiteral("12"));
    dlg.cmdCancel->setFocus();
    QTRY_VERIFY(!dlg.txtPrint->hasFocus());
    QCOMPARE(dlg.txtPrint->palette().color(QPalette::Base), QColor(Qt::white));
}

void tst_reporting::noModeWordBeforeAReport_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("Open to edit") << QStringLiteral("Open");
    QTest::newRow("Print Only") << QStringLiteral("Print");
    QTest::newRow("Save Only") << QStringLiteral("Save");
    QTest::newRow("Print & Save") << QStringLiteral("Both");
}

void tst_reporting::noModeWordBeforeAReport() {
    QFETCH(QString, mode);
    addReferenceData();
    // An earlier test may have left the office running. It is stopped here so that the check at
    // the end can tell whether this report started it.
    office::shutdown();
    frmReport dlg;
    dlg.optDetail->setChecked(true);
    pick(dlg.cmbClientDet, QStringLiteral("Acme Clinic"));
    createReport(dlg, mode);
    // The period has no jobs: only the message, and no office.
    expectOnlyBoxes({kNoResults});
    for (const MessageBox::Shown& box : MessageBox::shown()) {
        QCOMPARE(box.buttons, MessageBox::Ok);
        QCOMPARE(box.icon, MessageBox::NoIcon);
        QCOMPARE(box.title, MessageBox::applicationTitle());
    }
    QVERIFY(!office::isRunning());
    QVERIFY(reportFiles().isEmpty());
    QCOMPARE(dlg.cmbClientDet->currentText(), QStringLiteral("Acme Clinic"));
}

void tst_reporting::badCopiesGiveAMessageAndStartNothing_data() {
    QTest::addColumn<QString>("copies");
    // 0 and 100 are the nearest whole numbers outside the range of 1 to 99. The valid end, 99 with
    // blanks around it, is covered by printingReachesThePrinter_data().
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("hundred") << QStringLiteral("100");
    QTest::newRow("negative") << QStringLiteral("-1");
    QTest::newRow("fraction") << QStringLiteral("1.5");
    QTest::newRow("words") << QStringLiteral("two");
    QTest::newRow("empty") << QString();
}

void tst_reporting::badCopiesGiveAMessageAndStartNothing() {
    QFETCH(QString, copies);
    const Data d = addReferenceData();
    // There is a job to report, so the message can only come from the number of copies and not
    // from an empty result.
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("R-1"), 10);
    office::shutdown();
    frmReport dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    dlg.txtPrint->setText(copies);
    // Print & Save is the mode that uses the number of copies. Print Only ignores the box, as the
    // first row of printingReachesThePrinter_data() shows.
    createReport(dlg, QStringLiteral("Both"));
    expectOnlyBoxes({QStringLiteral("Print Copies must be a whole number from 1 to 99.")});
    QTRY_VERIFY(dlg.txtPrint->hasFocus());
    QVERIFY(!office::isRunning());
    QVERIFY(reportFiles().isEmpty());
}

void tst_reporting::fileNames_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("byClient");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("file");
    QTest::newRow("a month by client")
        << QStringLiteral("Acme Clinic Detail") << true << QDate(2026, 12, 1) << QDate(2026, 12, 31)
        << QStringLiteral("Acme Clinic Detail by Client 2026-12-01 to 2026-12-31.xls");
    QTest::newRow("one day by type") << QStringLiteral("Radiology Summary") << false << QDate(2004, 8, 7)
                                     << QDate(2004, 8, 7)
                                     << QStringLiteral("Radiology Summary by Type 2004-08-07.xls");
    // Nine characters are replaced, each by one underscore, so the parts of the title stay apart
    // and its length stays the same.
    QTest::newRow("every forbidden character")
        << QStringLiteral("a\\b/c:d*e?f\"g<h>i|j Summary") << true << QDate(2024, 1, 2) << QDate(2024, 1, 2)
        << QStringLiteral("a_b_c_d_e_f_g_h_i_j Summary by Client 2024-01-02.xls");
    QTest::newRow("dots and quotes stay")
        << QStringLiteral("Dr. O'Neil Detail") << true << QDate(2024, 1, 2) << QDate(2024, 1, 8)
        << QStringLiteral("Dr. O'Neil Detail by Client 2024-01-02 to 2024-01-08.xls");
    // Longer than a file name may be: the title gives way, the kind and the period are kept, with room
    // for "_2023 (2)".
    const QString period = QStringLiteral(" by Client 2024-01-02");
    // The limit counts bytes. 220 for the title, 21 for " by Client 2024-01-02" and 4 for ".xls"
    // make 245, and the 9 bytes of "_2023 (2)" bring it to 254, still within the 255 that Linux
    // file systems commonly allow for a name.
    QTest::newRow("title too long") << QString(300, QLatin1Char('x')) << true << QDate(2024, 1, 2)
                                    << QDate(2024, 1, 2)
                                    << QString(220, QLatin1Char('x')) + period + QStringLiteral(".xls");
    const QString face = QString::fromUcs4(U"\U0001F600"); // 4 bytes, two UTF-16 units
    // The title is 100 letters of 2 bytes and 20 faces of 4 bytes, 280 bytes in all. Within 220
    // bytes there is room for all the letters and 5 faces: 200 + 20. A cut by UTF-16 units could
    // split a face in two and leave an invalid name.
    QTest::newRow("too long, cut between whole characters")
        << QString(100, QChar(0x00e9)) + face.repeated(20) << true << QDate(2024, 1, 2) << QDate(2024, 1, 2)
        << QString(100, QChar(0x00e9)) + face.repeated(5) + period + QStringLiteral(".xls");
}

void tst_reporting::fileNames() {
    QFETCH(QString, title);
    QFETCH(bool, byClient);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, file);
    QCOMPARE(frmReport::ReportFileName(frmReport::FileTitle(title, byClient, first, last)),
             modMain::AppPath() + QStringLiteral("/reports/") + file);
}

// ---------------------------------------------------------------------------------------------

void tst_reporting::savedSummaryReadsBack() {
    // The jobs of 12 and 14 February both lie in the week and belong to Acme, so the report counts
    // 2. The third job has 99 lines and another client, and would change both figures clearly if
    // it slipped in.
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 12), d.acme, d.acmeRadiology, QStringLiteral("A"), 10);
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeCardio, QStringLiteral("B"), 2);
    TestApp::addJob(QDate(2024, 2, 14), d.slash, d.slashRadiology, QStringLiteral("C"), 99);
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    dlg.optRange[1]->setChecked(true);
    createReport(dlg);
    const QString week = QStringLiteral("Acme Clinic Summary by Client 2024-02-11 to 2024-02-17");
    expectOnlyBoxes({savedBox(week)});
    QCOMPARE(MessageBox::shown().constFirst().buttons, MessageBox::OkOpenFolder);
    const QString file = reportFile(week);
    QCOMPARE(reportFiles(), QStringList{QFileInfo(file).fileName()});
    QCOMPARE(fileHash(frmReport::ReportWorkbook()), m_templateHash);

    Sheet s(file);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.text(1, 1), QStringLiteral("Acme Clinic Summary Report"));
    QCOMPARE(s.text(1, 2), QStringLiteral("2/11/2024"));
    // The dates of the period are written as text. As date cells they would be shown in whatever
    // form the reader's office uses.
    QCOMPARE(s.at(1, 2).type, office::CellInfo::Text);
    QCOMPARE(s.text(1, 3), QStringLiteral("2/17/2024"));
    QCOMPARE(s.at(3, 1).type, office::CellInfo::Empty);
    // A summary has no references, so column A stays empty from the heading down and the two
    // figures stand in B and C.
    QCOMPARE(s.text(3, 2), QStringLiteral("Job Count"));
    QCOMPARE(s.text(3, 3), QStringLiteral("Total Jobs"));
    QVERIFY(s.bold(1, 1, 3, 4));
    QVERIFY(!s.bold(4, 2, 4, 2));
    QCOMPARE(s.at(4, 1).type, office::CellInfo::Empty);
    QCOMPARE(s.at(4, 2).type, office::CellInfo::Number);
    QCOMPARE(s.at(4, 2).value, 2.0);
    QCOMPARE(s.at(4, 3).type, office::CellInfo::Number);
    // 10 lines at 0.125 are 1.25 and 2 reports at 12.5 are 25, together 26.25. The cell must be a
    // number, so that the user can go on calculating with it.
    QCOMPARE(s.at(4, 3).value, 10 * 0.125 + 2 * 12.5);
    QCOMPARE(s.at(5, 2).type, office::CellInfo::Empty);
    QString format;
    s.wb.columnNumberFormat(1, &format);
    // "@" is the spreadsheet's format for text. With it, a reference such as 000123 keeps its
    // leading zeros.
    QCOMPARE(format, QStringLiteral("@"));
}

void tst_reporting::summaryOfAnEmptyPeriod() {
    addReferenceData();
    frmReport dlg;
    dlg.optAcct[0]->setChecked(true);
    pick(dlg.cmbAcctSumm, QStringLiteral("Cardio"));
    dlg.optRange[4]->setChecked(true);
    dlg.dtpOther->setDate(QDate(2024, 2, 3));
    createReport(dlg);
    const QString title = QStringLiteral("Cardio Summary by Type 2024-02-03");
    expectOnlyBoxes({savedBox(title)});
    Sheet s(reportFile(title));
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.text(1, 1), QStringLiteral("Cardio Summary Report"));
    QCOMPARE(s.text(1, 2), QStringLiteral("2/3/2024"));
    QCOMPARE(s.at(1, 3).type, office::CellInfo::Empty);
    QCOMPARE(s.at(4, 2).type, office::CellInfo::Number);
    // The count of no jobs is the number 0, while the sum of no amounts is NULL in SQL and leaves
    // its cell empty. The period is a single day, so the cell for a second date is empty too.
    QCOMPARE(s.at(4, 2).value, 0.0);
    QCOMPARE(s.at(4, 3).type, office::CellInfo::Empty);
}

void tst_reporting::savedDetailReadsBack() {
    const Data d = addReferenceData();
    // The leading zeros are the point of this reference: column A must hold it as text, or it
    // would turn into 123. The update then fills the fields that the report shows but addJob() is
    // not given here.
    const long zeros =
        TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("000123"), 10);
    TestApp::exec(QStringLiteral("update jobs set jobchar=?,jobstart=?,joblength=?,jobuploaded=? where id=?"),
                  {qlonglong(650), QDateTime(QDate(2024, 2, 14), QTime(9, 30, 15)), QStringLiteral("0:12:34"),
                   QStringLiteral("2/15/2024 8:00:00 AM"), qlonglong(zeros)});
    // A job not yet timed: no start, no length.
    const long bare = TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeCardio, QStringLiteral("R-7"), 1);
    TestApp::exec(QStringLiteral("update jobs set joblength=NULL where id=?"), {qlonglong(bare)});
    TestApp::addJob(QDate(2024, 2, 13), d.acme, d.acmeCardio, QStringLiteral("yesterday"), 1);

    frmReport dlg;
    dlg.optDetail->setChecked(true);
    pick(dlg.cmbClientDet, QStringLiteral("Acme Clinic"));
    for (QCheckBox* c :
         {dlg.chkChar, dlg.chkLine, dlg.chkRate, dlg.chkTotal, dlg.chkStart, dlg.chkLength, dlg.chkSubmitted})
        c->setChecked(true);
    createReport(dlg);
    expectOnlyBoxes({savedBox(kAcmeDetailToday)});
    QCOMPARE(fileHash(frmReport::ReportWorkbook()), m_templateHash);

    Sheet s(reportFile(kAcmeDetailToday));
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.text(1, 1), QStringLiteral("Acme Clinic Detail Report"));
    QCOMPARE(s.at(1, 2).type, office::CellInfo::Empty);
    QCOMPARE(s.at(1, 3).type, office::CellInfo::Empty);
    const QStringList headers = {QStringLiteral("Reference ID"), QStringLiteral("Char #"),
                                 QStringLiteral("Lines"),        QStringLiteral("Rate"),
                                 QStringLiteral("Job Total"),    QStringLiteral("Job Start"),
                                 QStringLiteral("Job Length"),   QStringLiteral("Submitted")};
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(s.text(3, c + 1), headers.at(c));
    QVERIFY(s.bold(1, 1, 3, 9));
    QVERIFY(!s.bold(4, 1, 4, 1));
    // Two jobs from row 4, then their total: the count, and the amount under Job Total, in bold.
    QCOMPARE(s.text(6, 1), QStringLiteral("Total: 2 jobs"));
    QCOMPARE(s.at(6, 5).type, office::CellInfo::Number);
    // 10 lines at 0.125 are 1.25, and one Cardio report is 12.5: 13.75 together. Yesterday's job
    // would add another 12.5 if the period let it in.
    QCOMPARE(s.at(6, 5).value, 13.75);
    QVERIFY(s.bold(6, 1, 6, 8));
    QCOMPARE(s.at(7, 1).type, office::CellInfo::Empty);
    // Money stays a number, in the locale's currency format.
    QCOMPARE(s.at(6, 5).numberFormat, TextRules::spreadsheetMoneyFormat(2, 2));

    // The query sets no order, so each job is looked up by its reference and not expected in a
    // fixed row.
    const int r = s.rowOf(QStringLiteral("000123"));
    QVERIFY(r >= 4);
    QCOMPARE(s.at(r, 1).type, office::CellInfo::Text);
    QCOMPARE(s.at(r, 1).numberFormat, QStringLiteral("@"));
    QCOMPARE(s.at(r, 2).value, 650.0);
    QCOMPARE(s.at(r, 3).value, 10.0);
    QCOMPARE(s.at(r, 4).type, office::CellInfo::Number);
    QCOMPARE(s.at(r, 4).value, 0.125);
    QCOMPARE(s.at(r, 4).numberFormat, TextRules::spreadsheetMoneyFormat(2, 4));
    QCOMPARE(s.at(r, 5).type, office::CellInfo::Number);
    QCOMPARE(s.at(r, 5).value, 1.25);
    const office::CellInfo start = s.at(r, 6);
    QCOMPARE(start.type, office::CellInfo::Number);
    QVERIFY(start.isDate);
    // A date cell is a number of days counted from 30 December 1899, with the time of day as the
    // fraction. The whole part must give 14 February 2024, and the fraction times 86400 gives the
    // seconds: 34215 for 9:30:15. Rounding takes away the small error of the floating-point
    // fraction.
    QCOMPARE(QDate(1899, 12, 30).addDays(qint64(start.value)), QDate(2024, 2, 14));
    QCOMPARE(qRound((start.value - qint64(start.value)) * 86400), 9 * 3600 + 30 * 60 + 15);
    QCOMPARE(s.at(r, 7).type, office::CellInfo::Text);
    QCOMPARE(s.text(r, 7), QStringLiteral("0:12:34"));
    QCOMPARE(s.text(r, 8), QStringLiteral("2/15/2024 8:00:00 AM"));

    const int b = s.rowOf(QStringLiteral("R-7"));
    QVERIFY(b >= 4 && b != r);
    QCOMPARE(s.at(b, 4).value, 12.5);
    QCOMPARE(s.at(b, 5).value, 12.5);
    // A job without a start time must leave the cell empty. A zero there would be shown as a date
    // in 1899.
    QCOMPARE(s.at(b, 6).type, office::CellInfo::Empty);
    QCOMPARE(s.at(b, 7).type, office::CellInfo::Empty);
    QCOMPARE(s.text(b, 8), QStringLiteral("."));
}

void tst_reporting::moneyReadsBackUnderEveryLocale_data() {
    QTest::addColumn<QString>("locale");   // the desktop's, as the application reads it
    QTest::addColumn<QString>("lang");     // the office's environment
    QTest::addColumn<QStringList>("line"); // billed hours, rate, amount as shown
    QTest::addColumn<QStringList>("hourly");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("amountFormat"); // as the saved workbook holds it
    // The line job has no billed hours, so its first text is empty. Seven minutes are 0.1167
    // hours, shown as 0.12, yet the amount is worked out from the minutes: 2.04 and not 0.12 times
    // 17.50, which is 2.10.
    QTest::newRow("en_US") << "en_US"
                           << "en_US.UTF-8" << QStringList{"", "$0.085", "$1.28"}
                           << QStringList{"0.12", "$17.50", "$2.04"} << "$3.32"
                           << "[$$]#,##0.00;-[$$]#,##0.00";
    // The format string is in the locale's own notation as well: the point separates thousands,
    // the comma the decimals, and the euro sign stands behind the number.
    QTest::newRow("de_DE") << "de_DE"
                           << "de_DE.UTF-8" << QStringList{"", "0,085 €", "1,28 €"}
                           << QStringList{"0,12", "17,50 €", "2,04 €"} << "3,32 €"
                           << "#.##0,00 [$€];-#.##0,00 [$€]";
    // The C locale has no currency symbol: no empty currency bracket.
    QTest::newRow("C.UTF-8") << "C"
                             << "C.UTF-8" << QStringList{"", "0.085", "1.28"}
                             << QStringList{"0.12", "17.50", "2.04"} << "3.32"
                             << "#,##0.00;-#,##0.00";
}

// A detail report with money, saved under each locale and read back: the amounts to the cent, the rate
// with its own decimals, an Hourly job's billed hours, in the locale's forms.
void tst_reporting::moneyReadsBackUnderEveryLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, lang);
    QFETCH(QStringList, line);
    QFETCH(QStringList, hourly);
    QFETCH(QString, total);
    QFETCH(QString, amountFormat);
    const QByteArray savedLang = qgetenv("LC_ALL");
    // A failed check returns from the test at once, so the locale, the office and the variable are
    // put back by a guard. A null value means LC_ALL was not set before, and then it is removed
    // again and not set to an empty text. The office is stopped as well, or the next test would
    // work with one started under this row's locale.
    const auto restore = qScopeGuard([&] {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        office::shutdown();
        if (savedLang.isNull())
            qunsetenv("LC_ALL");
        else
            qputenv("LC_ALL", savedLang);
    });
    // A process gets its environment when it starts, so a running office would not notice the new
    // LC_ALL. It is stopped first, and the report then starts one under the new locale.
    office::shutdown();
    qputenv("LC_ALL", lang.toLatin1());
    // Set before the dialog is created, so that the texts and formats it builds follow this locale
    // from the start.
    QLocale::setDefault(QLocale(locale));

    const QDate today = platform::Clock::today();
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long letters = TestApp::addType(client, QStringLiteral("Letters"), QStringLiteral("0.085"),
                                          QStringLiteral("Line"), 65);
    const long tapes = TestApp::addType(client, QStringLiteral("Tapes"), QStringLiteral("17.5"),
                                        QStringLiteral("Hourly"), 0);
    // 15 lines at 0.085 are 1.275: 1.28; seven minutes at 17.50 an hour are 2.0417: 2.04.
    TestApp::addJob(today, client, letters, QStringLiteral("L1"), 15);
    const long timed = TestApp::addJob(today, client, tapes, QStringLiteral("H1"));
    TestApp::exec(QStringLiteral("update jobs set jobminutes=7, joblength='7:0' where id=?"),
                  {qlonglong(timed)});

    frmReport dlg;
    dlg.optDetail->setChecked(true);
    pick(dlg.cmbClientDet, QStringLiteral("Acme Clinic"));
    for (QCheckBox* c : {dlg.chkHours, dlg.chkRate, dlg.chkTotal, dlg.chkLength})
        c->setChecked(true);
    createReport(dlg);
    expectOnlyBoxes({savedBox(kAcmeDetailToday)});
    Sheet s(reportFile(kAcmeDetailToday));
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const QStringList headers = {"Reference ID", "Billed Hours", "Rate", "Job Total", "Job Length"};
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(s.text(3, c + 1), headers.at(c));
    // Columns 2 to 4 hold the billed hours, the rate and the amount. They are compared as shown,
    // in the locale's form, while the checks below read the values behind them.
    auto shown = [&](int r) { return QStringList{s.text(r, 2), s.text(r, 3), s.text(r, 4)}; };
    const int l = s.rowOf(QStringLiteral("L1"));
    const int h = s.rowOf(QStringLiteral("H1"));
    QVERIFY(l >= 4 && h >= 4);
    QCOMPARE(shown(l), line);
    QCOMPARE(shown(h), hourly);
    QCOMPARE(s.at(l, 3).value, 0.085);
    QCOMPARE(s.at(l, 4).value, 1.28);
    // The job was stored with the length "7:0", and the report writes it out in full as hours,
    // minutes and seconds.
    QCOMPARE(s.text(h, 5), QStringLiteral("0:07:00"));
    QCOMPARE(s.text(6, 4), total);
    // The total adds the rounded amounts, 1.28 + 2.04 = 3.32, so it agrees with the lines above
    // it. The unrounded amounts would add up to about 3.3167.
    QCOMPARE(s.at(6, 4).value, 3.32);
    QCOMPARE(s.at(l, 4).numberFormat, amountFormat);
}

// A month of jobs, then a raise of the rate that is not applied to them: the month's report reads as
// before, and a job of the next month is billed at the new rate.
void tst_reporting::raiseLeavesTheMonthsReportAlone() {
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long type = TestApp::addType(client, QStringLiteral("Radiology"), QStringLiteral("0.10"),
                                       QStringLiteral("Line"), 65);
    for (int day = 1; day <= 28; ++day)
        TestApp::addJob(QDate(2024, 1, day), client, type, QStringLiteral("R-%1").arg(day), 10 + day);
    // 28 jobs of 11 to 38 lines: 686 lines at $0.10.
    auto january = [&] {
        // A new dialog is built for each call, so the second report reads everything afresh. The
        // error text is part of the result, which makes a workbook that could not be opened
        // visible in the comparison.
        frmReport dlg;
        pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
        dlg.optRange[3]->setChecked(true);
        dlg.dtpFrom->setDate(QDate(2024, 1, 1));
        dlg.dtpTo->setDate(QDate(2024, 1, 31));
        MessageBox::clear();
        createReport(dlg);
        const QString title = QStringLiteral("Acme Clinic Summary by Client 2024-01-01 to 2024-01-31");
        Sheet s(reportFile(title));
        return QStringList{s.error, s.text(4, 2), s.text(4, 3)};
    };
    // 686 lines at 0.10 are 68.60. If the raise reached the old jobs, the second call would give
    // 82.32.
    QCOMPARE(january(), (QStringList{QString(), "28", "$68.60"}));

    MessageBox::clear();
    frmAddType edit(nullptr);
    edit.PopForm(type);
    edit.txtFields[1]->setText(QStringLiteral("0.12"));
    // The answer is set before the save, because the question appears while cmdSave_Click() runs.
    // "No" leaves the 28 jobs at their old rate, and only the type gets the new one.
    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    edit.cmdSave_Click();
    QCOMPARE(
        TestApp::shownTexts(),
        QStringList{QStringLiteral("Apply the new rate to the 28 jobs of this type not on an invoice?")});
    MessageBox::setNextAnswer(MessageBox::AnswerYes); // the report of the name is replaced
    QCOMPARE(january(), (QStringList{QString(), "28", "$68.60"}));
    // 10 lines at the new rate of 0.12 are 1.20. A Currency counts in ten-thousandths, so that is
    // 12000 units.
    TestApp::addJob(QDate(2024, 2, 1), client, type, QStringLiteral("R-29"), 10);
    QCOMPARE(TestApp::scalar(QStringLiteral("select ") + Amounts::jobAmountSql() +
                             QStringLiteral(" from jobs,accttype where jobs.jobtypeid=accttype.id and "
                                            "jobs.jobreference='R-29'"))
                 .value<Currency>(),
             Currency::fromUnits(12000));
}

void tst_reporting::detailWithoutFieldsFillsColumnAOnly() {
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("0042"), 3);
    frmReport dlg;
    dlg.optDetail->setChecked(true);
    pick(dlg.cmbClientDet, QStringLiteral("Acme Clinic"));
    createReport(dlg);
    expectOnlyBoxes({savedBox(kAcmeDetailToday)});
    Sheet s(reportFile(kAcmeDetailToday));
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.text(3, 1), QStringLiteral("Reference ID"));
    QCOMPARE(s.at(3, 2).type, office::CellInfo::Empty);
    // The heading rows are bold even where there is only column A to fill, and the range takes in
    // the empty column beside it.
    QVERIFY(s.bold(1, 1, 3, 2));
    QCOMPARE(s.text(4, 1), QStringLiteral("0042"));
    QCOMPARE(s.at(4, 2).type, office::CellInfo::Empty);
}

void tst_reporting::openToEditShowsANewWorkbook() {
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("007"), 4);
    // The hash alone would miss a template that was written again with the same content. The time
    // of the last change catches that as well.
    const QDateTime before = QFileInfo(frmReport::ReportWorkbook()).lastModified();
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    createReport(dlg, QStringLiteral("Open"));
    expectOnlyBoxes({});
    QVERIFY(!m_shown.isEmpty());
    // Open to edit only hands the workbook over. Nothing may be left in the reports folder, since
    // the user decides where to save it.
    QVERIFY(reportFiles().isEmpty());
    QCOMPARE(fileHash(frmReport::ReportWorkbook()), m_templateHash);
    QCOMPARE(QFileInfo(frmReport::ReportWorkbook()).lastModified(), before);

    // The user gets a filled copy of their own, never Report.xls.
    Sheet s(m_shown);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.text(1, 1), QStringLiteral("Acme Clinic Summary Report"));
    QCOMPARE(s.at(4, 2).value, 1.0);
    QCOMPARE(s.at(4, 3).value, 0.5);
}

void tst_reporting::sameNameAskedEarlierYearIsKept() {
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("one"), 4);
    const QString file = reportFile(kAcmeSummaryToday);
    const QString name = QFileInfo(file).fileName();

    // A report of the same name saved on 14 February 2023 is kept under its name with its year.
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("last year's report");
        // The text has to reach the disk before the time is set. If it were written only on
        // closing, the file would get the present time again and would no longer look a year old.
        QVERIFY(old.flush());
        QVERIFY(
            old.setFileTime(QDateTime(QDate(2023, 2, 14), QTime(16, 0)), QFileDevice::FileModificationTime));
    }
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    createReport(dlg);
    expectOnlyBoxes({savedBox(kAcmeSummaryToday)});
    const QString kept = kAcmeSummaryToday + QStringLiteral("_2023.xls");
    QCOMPARE(reportFiles(), (QStringList{name, kept}));
    QFile keptFile(modMain::AppPath() + QStringLiteral("/reports/") + kept);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    // The old report must be moved with its content untouched, and not merely leave its name
    // behind on a new file.
    QCOMPARE(keptFile.readAll(), QByteArray("last year's report"));
    {
        Sheet s(file);
        QCOMPARE(s.at(4, 2).value, 1.0);
    }

    // The same report again on the same day asks before it replaces today's file: No keeps it.
    {
        QFile today(file);
        // Opened for reading and writing because writing alone would empty the file, and the
        // report in it is read again below. The time is fixed to the test's own date, so that
        // "saved today" does not depend on the clock of the machine.
        QVERIFY(today.open(QIODevice::ReadWrite));
        QVERIFY(
            today.setFileTime(QDateTime(QDate(2024, 2, 14), QTime(9, 0)), QFileDevice::FileModificationTime));
    }
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("two"), 4);
    const QString question = QStringLiteral("A report of this name was saved today:\r\n") +
                             QDir::toNativeSeparators(file) + QStringLiteral("\r\nReplace it with this one?");
    // No answer is prepared here, and the question's default is No. The dialog must then stop
    // without a second message, and the file still counts 1 job although there are 2 by now.
    createReport(dlg);
    expectOnlyBoxes({question});
    QCOMPARE(MessageBox::shown().constFirst().buttons, MessageBox::YesNo);
    QCOMPARE(MessageBox::shown().constFirst().defaultButton, MessageBox::AnswerNo);
    QCOMPARE(reportFiles(), (QStringList{name, kept}));
    {
        Sheet s(file);
        QCOMPARE(s.at(4, 2).value, 1.0);
    }
    // Yes replaces it.
    dlg.optSave->setChecked(true);
    MessageBox::clear();
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    dlg.cmdProcess->click();
    expectOnlyBoxes({question, savedBox(kAcmeSummaryToday)});
    QCOMPARE(reportFiles(), (QStringList{name, kept}));
    Sheet s(file);
    QCOMPARE(s.at(4, 2).value, 2.0);
}

// Three reports of the same job on the same day: for the day, for the month, and by type. The name
// holds the period and the kind of grouping, so none of them asks to replace another. The dialog
// is used again without a reset, so the month stays chosen for the third report.
void tst_reporting::reportsOfOneDayAreToldApart() {
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("one"), 4);
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    createReport(dlg);
    dlg.optRange[2]->setChecked(true);
    createReport(dlg);
    dlg.optAcct[0]->setChecked(true);
    pick(dlg.cmbAcctSumm, QStringLiteral("Radiology"));
    createReport(dlg);
    QCOMPARE(reportFiles(),
             (QStringList{QStringLiteral("Acme Clinic Summary by Client 2024-02-01 to 2024-02-29.xls"),
                          kAcmeSummaryToday + QStringLiteral(".xls"),
                          QStringLiteral("Radiology Summary by Type 2024-02-01 to 2024-02-29.xls")}));
}

void tst_reporting::savedReportOpensItsFolder_data() {
    QTest::addColumn<bool>("folderOpens");
    QTest::newRow("the desktop opens the folder") << true;
    QTest::newRow("no program for folders") << false;
}

void tst_reporting::savedReportOpensItsFolder() {
    QFETCH(bool, folderOpens);
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("one"), 4);
    platform::Shell::clear();
    // Decides whether the pretended desktop manages to open the folder. It applies to the whole
    // program, so it is set back right after the click, before any check can end the test.
    platform::Shell::setStartResult(folderOpens);
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    dlg.optSave->setChecked(true);
    MessageBox::clear();
    MessageBox::setNextAnswer(MessageBox::AnswerOpenFolder);
    dlg.cmdProcess->click();
    platform::Shell::setStartResult(true);
    const QString reports = modMain::AppPath() + QStringLiteral("/reports");
    // The attempt is recorded even when it fails, so both rows expect the folder here. Only the
    // row without a program expects the second message.
    QCOMPARE(platform::Shell::opened(), QStringList{reports});
    QStringList expected = {savedBox(kAcmeSummaryToday)};
    if (!folderOpens)
        expected << QStringLiteral("No program on this desktop could open the folder ") +
                        QDir::toNativeSeparators(reports) + QLatin1Char('.');
    expectOnlyBoxes(expected);
}

void tst_reporting::reportNoProgramCanShowIsSaved() {
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("one"), 4);
    // Answering false stands for a desktop with no program for the file. The report must not be
    // lost then, so it is saved in the reports folder under its usual name, and the message says
    // where.
    office::setShowHandler([](const QString&) { return false; });
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    createReport(dlg, QStringLiteral("Open"));
    // The usual handler is put back before the first check, because the handler is shared by all
    // tests.
    recordShown();
    const QString file = reportFile(kAcmeSummaryToday);
    expectOnlyBoxes(
        {QStringLiteral("No program on this desktop could open the report.\r\nIt has been saved as ") +
         QDir::toNativeSeparators(file) + QLatin1Char('.')});
    Sheet s(file);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.at(4, 2).value, 1.0);
}

void tst_reporting::fromLaterThanToMakesNoReport() {
    const Data d = addReferenceData();
    // The job lies between 5 and 9 January. If the dialog swapped the two dates, it would find
    // this job and make a report, and the test would notice.
    TestApp::addJob(QDate(2024, 1, 7), d.acme, d.acmeRadiology, QStringLiteral("between"), 4);
    office::shutdown();
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    dlg.dtpFrom->setDate(QDate(2024, 1, 9));
    dlg.dtpTo->setDate(QDate(2024, 1, 5));
    QVERIFY(dlg.optRange[3]->isChecked());
    createReport(dlg);
    expectOnlyBoxes({QStringLiteral("The From date is later than the To date.")});
    QVERIFY(!office::isRunning());
    QVERIFY(reportFiles().isEmpty());
}

void tst_reporting::titleWithForbiddenCharactersStaysInReports() {
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.slash, d.slashRadiology, QStringLiteral("n/s"), 5);
    frmReport dlg;
    dlg.optDetail->setChecked(true);
    pick(dlg.cmbClientDet, QStringLiteral("North/South: \"Care\"?"));
    dlg.chkLine->setChecked(true);
    createReport(dlg);
    // The slash, the colon, both quotation marks and the question mark each become an underscore,
    // while the blank stays. A slash left in the name would point to a folder that does not exist.
    const QString name = QStringLiteral("North_South_ _Care__ Detail by Client 2024-02-14.xls");
    expectOnlyBoxes({QStringLiteral("Report saved as ") +
                     QDir::toNativeSeparators(modMain::AppPath() + QStringLiteral("/reports/") + name)});
    QCOMPARE(reportFiles(), QStringList{name});
    Sheet s(modMain::AppPath() + QStringLiteral("/reports/") + name);
    // The sheet's title keeps the name as it is.
    QCOMPARE(s.text(1, 1), QStringLiteral("North/South: \"Care\"? Detail Report"));
    QCOMPARE(s.text(4, 1), QStringLiteral("n/s"));
}

void tst_reporting::failuresAreReportedAndLeaveNothing_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<long>("number");
    QTest::addColumn<QString>("description"); // empty: the office layer's own words
    // The placeholder is filled in by the test, since the path of the reports folder is not known
    // until init() has made it.
    const QString noFolder = QStringLiteral("The reports folder %1 does not exist.");
    const QString noPrinter = QStringLiteral("No printer is set up on this desktop.");
    QTest::newRow("LibreOffice missing")
        << QStringLiteral("office") << QStringLiteral("Save") << long(office::OfficeNotFound) << QString();
    QTest::newRow("Report.xls missing")
        << QStringLiteral("workbook") << QStringLiteral("Save") << long(office::FileNotFound) << QString();
    QTest::newRow("sheet Report missing")
        << QStringLiteral("sheet") << QStringLiteral("Save") << long(office::NoSuchSheet) << QString();
    QTest::newRow("reports folder missing")
        << QStringLiteral("folder") << QStringLiteral("Save") << long(office::SaveFailed) << noFolder;
    QTest::newRow("reports is a file")
        << QStringLiteral("file") << QStringLiteral("Save") << long(office::SaveFailed) << noFolder;
    QTest::newRow("no printer, print")
        << QStringLiteral("printer") << QStringLiteral("Print") << long(office::NoPrinter) << noPrinter;
    QTest::newRow("no printer, print and save")
        << QStringLiteral("printer") << QStringLiteral("Both") << long(office::NoPrinter) << noPrinter;
}

void tst_reporting::failuresAreReportedAndLeaveNothing() {
    QFETCH(QString, cause);
    QFETCH(QString, mode);
    QFETCH(long, number);
    QFETCH(QString, description);
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("F-1"), 4);
    const QString reports = modMain::AppPath() + QStringLiteral("/reports");
    const QByteArray cupsServer = qgetenv("CUPS_SERVER");

    if (cause == QLatin1String("office")) {
        // A running office would simply be used again and the wrong path would never be tried, so
        // it is stopped first.
        office::shutdown();
        office::setOfficeProgram(m_scratch.filePath(QStringLiteral("no-such-office/soffice")));
    } else if (cause == QLatin1String("workbook")) {
        QVERIFY(QFile::remove(frmReport::ReportWorkbook()));
    } else if (cause == QLatin1String("sheet")) {
        // Makes a workbook that opens well but has no sheet called Report, and puts it in the
        // template's place. The office calls return an error object, so the negated checks mean
        // that there was none.
        office::Workbook other;
        QVERIFY(!other.create());
        QVERIFY(!other.renameActiveSheet(QStringLiteral("Sheet1")));
        QVERIFY(QFile::remove(frmReport::ReportWorkbook()));
        QVERIFY(!other.saveCopyAs(frmReport::ReportWorkbook()));
    } else if (cause == QLatin1String("folder")) {
        QVERIFY(QDir(reports).removeRecursively());
    } else if (cause == QLatin1String("file")) {
        // With a plain file where the folder should be, a check that only asks whether the path
        // exists would be satisfied. The message must be the same as for a missing folder.
        QVERIFY(QDir(reports).removeRecursively());
        QFile f(reports);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (cause == QLatin1String("printer")) {
        // Points the print system to a socket on which nothing listens. The check after it makes
        // sure that this really leaves no default printer, or the test would pass for the wrong
        // reason.
        qputenv("CUPS_SERVER", m_scratch.filePath(QStringLiteral("no-scheduler.sock")).toUtf8());
        QVERIFY(office::defaultPrinter().isEmpty());
    }
    // Taken after the cause is set up and not compared with m_templateHash, because in two of the
    // cases the template is now missing or a different workbook. It has to stay exactly so during
    // the failed report.
    const QByteArray templateBefore = fileHash(frmReport::ReportWorkbook());

    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    createReport(dlg, mode);
    const QStringList texts = TestApp::shownTexts();
    QCOMPARE(texts.size(), 1);
    if (description.isEmpty()) {
        // With no fixed description, only the number and the frame of the message are checked,
        // since the words between them come from the office layer and may differ.
        QVERIFY2(texts.last().startsWith(QStringLiteral("Error %1 (").arg(number)), qPrintable(texts.last()));
        QVERIFY2(texts.last().endsWith(QStringLiteral(") in procedure FillReport of Form frmReport")),
                 qPrintable(texts.last()));
    } else {
        if (description.contains(QLatin1String("%1")))
            description = description.arg(QDir::toNativeSeparators(reports));
        // No printer is said in plain words, with no error number.
        if (number == long(office::NoPrinter))
            QCOMPARE(texts.last(), description);
        else
            QCOMPARE(texts.last(), errorText(number, description));
    }
    QCOMPARE(MessageBox::shown().last().icon, MessageBox::NoIcon);
    QCOMPARE(fileHash(frmReport::ReportWorkbook()), templateBefore);
    // In two of the cases the folder is not there, so there is nothing to list. In the others the
    // failed report must not leave a part of itself behind.
    if (QFileInfo(reports).isDir())
        QCOMPARE(reportFiles(), QStringList());

    // Once the cause is gone, the next report of the same dialog works.
    qputenv("CUPS_SERVER", cupsServer);
    office::setOfficeProgram(QString());
    // Removes the plain file that the "file" case put there. QFile::remove() does not delete
    // folders, so in the other cases this does nothing. installTemplate() then restores the folder
    // and the shipped template.
    QFile::remove(reports);
    installTemplate();
    // The same dialog is used again, so a state left over from the failure would show here.
    createReport(dlg, QStringLiteral("Save"));
    expectOnlyBoxes({savedBox(kAcmeSummaryToday)});
    QCOMPARE(reportFiles(), QStringList{kAcmeSummaryToday + QStringLiteral(".xls")});
    QCOMPARE(fileHash(frmReport::ReportWorkbook()), m_templateHash);
}

void tst_reporting::printingReachesThePrinter_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("copiesText");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("saved");
    QTest::newRow("print only, copies box ignored")
        << QStringLiteral("Print") << QStringLiteral("4") << 1 << false;
    QTest::newRow("print and save, three copies")
        << QStringLiteral("Both") << QStringLiteral("3") << 3 << true;
    QTest::newRow("print and save, 99 copies")
        << QStringLiteral("Both") << QStringLiteral(" 99 ") << 99 << true;
}

void tst_reporting::printingReachesThePrinter() {
    QFETCH(QString, mode);
    QFETCH(QString, copiesText);
    QFETCH(int, copies);
    QFETCH(bool, saved);
    // The scheduler's folder can exist and still hold a note that it could not be started. On a
    // build server this counts as a failure, so that printing cannot go untested unnoticed;
    // elsewhere the test is skipped.
    if (printDir().isEmpty() || QFileInfo::exists(printDir() + QStringLiteral("/unavailable"))) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the private print scheduler is unavailable");
        QSKIP("the private print scheduler is unavailable (it needs root)");
    }
    const QDir out(printDir() + QStringLiteral("/out"));
    // The output folder keeps the jobs of earlier rows, so the names already there are remembered
    // and later left out of the search.
    const QStringList before = out.entryList({QStringLiteral("job-*.copies")}, QDir::Files);

    // A title of its own, so that this test finds its job among any other test's.
    const QString client = QStringLiteral("Printer Probe %1").arg(QCoreApplication::applicationPid());
    const long c = TestApp::addClient(client);
    const long t =
        TestApp::addType(c, QStringLiteral("Probe"), QStringLiteral("1"), QStringLiteral("Line"), 65);
    TestApp::addJob(QDate(2024, 2, 14), c, t, QStringLiteral("P-1"), 4);

    frmReport dlg;
    pick(dlg.cmbClientSumm, client);
    dlg.txtPrint->setText(copiesText);
    createReport(dlg, mode);
    const QString title = client + QStringLiteral(" Summary by Client 2024-02-14");
    // Print Only gives no message at all when it works, and it leaves no file in the reports
    // folder. Print & Save ends with the same message as Save Only.
    expectOnlyBoxes(saved ? QStringList{savedBox(title)} : QStringList());
    QCOMPARE(reportFiles().size(), saved ? 1 : 0);
    QCOMPARE(fileHash(frmReport::ReportWorkbook()), m_templateHash);

    // The job arrives at the printer as a PDF of the report, with its copies.
    QString job;
    // Without pdftotext (poppler-utils) any new PDF counts, which another test's job could be.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        qWarning("pdftotext not found: the printed job is not checked for the report's title");
    // Tells whether a printed file is this test's report. A file that is missing or does not yet
    // begin with the PDF mark is simply not ours, and the search comes back to it. Otherwise
    // pdftotext writes the text of the PDF to its standard output, where the report's title must
    // appear.
    auto isOurs = [&](const QString& pdf) {
        QFile f(pdf);
        if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF-"))
            return false;
        if (pdftotext.isEmpty())
            return true;
        QProcess text;
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        text.waitForFinished(30000);
        return QString::fromUtf8(text.readAllStandardOutput())
            .contains(client + QStringLiteral(" Summary Report"));
    };
    auto findJob = [&] {
        for (const QString& f : out.entryList({QStringLiteral("job-*.copies")}, QDir::Files)) {
            // The number of copies and the printed page share a base name. Cutting the 7
            // characters of ".copies" and adding ".pdf" leads from one to the other.
            if (!before.contains(f) && isOurs(out.filePath(f.chopped(7) + QStringLiteral(".pdf")))) {
                job = out.filePath(f);
                return true;
            }
        }
        return false;
    };
    // Printing goes on after the dialog has returned, so the folder is searched again and again
    // for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(findJob(), 30000);
    QFile copiesFile(job);
    QVERIFY(copiesFile.open(QIODevice::ReadOnly));
    QCOMPARE(copiesFile.readAll().trimmed().toInt(), copies);
}

void tst_reporting::secondReportAfterTheOfficeWasKilled() {
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("K-1"), 4);
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    createReport(dlg);
    expectOnlyBoxes({savedBox(kAcmeSummaryToday)});
    QVERIFY(office::isRunning());
    const qint64 pid = office::processId();
    QVERIFY(pid > 0);
    // Removed so that the list of files at the end holds only the report made after the kill.
    QVERIFY(QFile::remove(reportFile(kAcmeSummaryToday)));

    ::kill(pid_t(pid), SIGKILL);
    // The signal takes effect a little later. The second report must begin when the process is
    // really gone, so that it meets a dead office and not one that is just dying.
    QTRY_VERIFY_WITH_TIMEOUT(!TestApp::processAlive(pid), 10000);

    dlg.optDetail->setChecked(true);
    pick(dlg.cmbClientDet, QStringLiteral("Acme Clinic"));
    createReport(dlg);
    expectOnlyBoxes({savedBox(kAcmeDetailToday)});
    QCOMPARE(reportFiles(), QStringList{kAcmeDetailToday + QStringLiteral(".xls")});
    Sheet s(reportFile(kAcmeDetailToday));
    QCOMPARE(s.text(4, 1), QStringLiteral("K-1"));
    // A different process id shows that the second report was made by a newly started office.
    QVERIFY(office::processId() != pid);
}

// The figures against those worked out by hand: averages of 20 h and 30 h, of 6 h and 2 h 30, and
// of all four; on time one of Acme's three (the third is late unfinished), the other client's jobs
// have no due time and are not judged.
void tst_reporting::turnaroundFiguresByClient() {
    const Data d = addReferenceData();
    addTurnaroundJobs(d);
    frmReport dlg;
    QCOMPARE(dlg.optTurnaround->text(), QStringLiteral("Turnaround by"));
    dlg.optTurnaround->setChecked(true);
    dlg.optRange[1]->setChecked(true);
    const frmReport::Request r = request(dlg);
    QCOMPARE(r.sReportType, QStringLiteral("Turnaround by Client"));
    QCOMPARE(r.sReportTitle, QStringLiteral("Turnaround"));
    QCOMPARE(r.sFileTitle, QStringLiteral("Turnaround by Client 2027-01-03 to 2027-01-09"));
    QCOMPARE(r.sHeader, QStringLiteral("Jobs,Finished,Average (h:mm),Longest (h:mm),On time"));
    const QVector<QVector<QVariant>> rows = turnaroundRows(r);
    const QString north = QStringLiteral("North/South: \"Care\"?");
    // The seven values are the client, the jobs, the finished jobs, the average, the longest, the
    // share on time and an empty one. The four finished jobs took 58.5 hours together, which is 14
    // h 37.5 min on average and is rounded to 14:38. value() gives an empty row when the report is
    // too short, so that shows up as a mismatch and not as a crash.
    QCOMPARE(texts(rows.value(0)), (QStringList{"Acme Clinic", "3", "2", "25:00", "30:00", "0.3333", ""}));
    QCOMPARE(texts(rows.value(1)), (QStringList{north, "2", "2", "4:15", "6:00", "", ""}));
    QCOMPARE(texts(rows.value(2)), (QStringList{"All", "5", "4", "14:38", "30:00", "0.3333", ""}));
    QCOMPARE(texts(rows.value(3)), QStringList(7));
    QCOMPARE(rows.value(4).value(0).toString(), QStringLiteral("Late jobs"));
    QCOMPARE(texts(rows.value(5)),
             (QStringList{"", "Reference", "Received", "Due", "Finished", "Finished by", "Late by (h:mm)"}));
    // A2 was finished at 15:00 on the day it was due at 9:00, so it is 6:00 late. It has no
    // submitted time, and "Saved" tells that the time it was saved was used instead. A3 is still
    // open and is measured up to the test's current time.
    QCOMPARE(texts(rows.value(6)), (QStringList{"Acme Clinic", "A2", "1/4/2027 9:00 AM", "1/5/2027 9:00 AM",
                                                "1/5/2027 3:00 PM", "Saved", "6:00"}));
    QCOMPARE(texts(rows.value(7)), (QStringList{"Acme Clinic", "A3", "1/4/2027 9:00 AM", "1/5/2027 9:00 AM",
                                                "not yet", "", "27:00"}));
    QCOMPARE(rows.value(9).value(0).toString(), TurnaroundReport::finishNote());
    QCOMPARE(rows.size(), 10);
}

void tst_reporting::turnaroundByTypeGroupsTheTypes() {
    const Data d = addReferenceData();
    addTurnaroundJobs(d);
    frmReport dlg;
    dlg.optTurnaround->setChecked(true);
    dlg.optTurnType->setChecked(true);
    dlg.optRange[1]->setChecked(true);
    const frmReport::Request r = request(dlg);
    QCOMPARE(r.sReportType, QStringLiteral("Turnaround by Type"));
    const QVector<QVector<QVariant>> rows = turnaroundRows(r);
    // A type is its client's own: Acme's Radiology apart from the other client's.
    QCOMPARE(texts(rows.value(0)),
             (QStringList{"Acme Clinic \u2013 Cardio", "1", "1", "30:00", "30:00", "0.0000", ""}));
    // Of Acme's two Radiology jobs, A1 was on time and A3 is late, hence 0.5. The Cardio row above
    // shows 0.0000 because its only job was judged and was late, while the row below is empty
    // because its jobs have no due time.
    QCOMPARE(texts(rows.value(1)),
             (QStringList{"Acme Clinic \u2013 Radiology", "2", "1", "20:00", "20:00", "0.5000", ""}));
    QCOMPARE(texts(rows.value(2)),
             (QStringList{"North/South: \"Care\"? \u2013 Radiology", "2", "2", "4:15", "6:00", "", ""}));
    QCOMPARE(texts(rows.value(3)).mid(0, 3), (QStringList{"All", "5", "4"}));
    // There is one group more than by client, so the list of late jobs starts one row later, at 7
    // and not at 6.
    QCOMPARE(rows.value(7).value(0).toString(), QStringLiteral("Acme Clinic \u2013 Cardio"));
    QCOMPARE(rows.value(7).value(1).toString(), QStringLiteral("A2"));
}

void tst_reporting::savedTurnaroundReadsBack() {
    const Data d = addReferenceData();
    addTurnaroundJobs(d);
    frmReport dlg;
    dlg.optTurnaround->setChecked(true);
    dlg.optRange[1]->setChecked(true);
    createReport(dlg);
    const QString title = QStringLiteral("Turnaround by Client 2027-01-03 to 2027-01-09");
    expectOnlyBoxes({savedBox(title)});
    Sheet s(reportFile(title));
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.text(1, 1), QStringLiteral("Turnaround Report"));
    QCOMPARE(s.text(1, 2), QStringLiteral("1/3/2027"));
    QCOMPARE(s.text(3, 1), QStringLiteral("Client"));
    QCOMPARE(s.text(3, 2), QStringLiteral("Jobs"));
    QCOMPARE(s.text(3, 6), QStringLiteral("On time"));
    QCOMPARE(s.text(4, 1), QStringLiteral("Acme Clinic"));
    QCOMPARE(s.at(4, 2).type, office::CellInfo::Number);
    QCOMPARE(s.at(4, 2).value, 3.0);
    QCOMPARE(s.text(4, 4), QStringLiteral("25:00"));
    QCOMPARE(s.at(4, 6).type, office::CellInfo::Number);
    QCOMPARE(s.text(4, 6), QStringLiteral("33%"));
    QCOMPARE(s.at(5, 6).type, office::CellInfo::Empty);
    QCOMPARE(s.text(6, 1), QStringLiteral("All"));
    // The rows from turnaroundRows() begin in row 4 of the sheet, so each index there is 4 less
    // than the row here: "Late jobs" at 4 is in row 8, A2 at 6 in row 10 and A3 at 7 in row 11.
    QCOMPARE(s.rowOf(QStringLiteral("Late jobs")), 8);
    QCOMPARE(s.text(10, 2), QStringLiteral("A2"));
    QCOMPARE(s.text(10, 6), QStringLiteral("Saved"));
    QCOMPARE(s.text(11, 2), QStringLiteral("A3"));
    QCOMPARE(s.text(11, 7), QStringLiteral("27:00"));
}

// The moc output is included below because a class with Q_OBJECT is defined in this .cpp file. The
// functions after it are ordinary members already declared in the class, so the test runner finds
// them like the others.
QTEST_MAIN(tst_reporting)
#include "tst_reporting.moc"

// The office killed at many points of a report: this process lives on, the report is either right
// or reported as the procedure's error, nothing half-written stays in reports/, and the next
// report is right.
void tst_reporting::officeKilledDuringReports() {
    const Data d = addReferenceData();
    TestApp::addJob(QDate(2024, 2, 14), d.acme, d.acmeRadiology, QStringLiteral("K-1"), 4);
    const QString file = reportFile(kAcmeSummaryToday);
    const QString name = QFileInfo(file).fileName();
    // The number and the description depend on what the office was doing when it was killed, so
    // only the form of the message is fixed.
    const QRegularExpression reported(
        QStringLiteral("^Error \\d+ \\(.+\\) in procedure FillReport of Form frmReport$"));
    frmReport dlg;
    pick(dlg.cmbClientSumm, QStringLiteral("Acme Clinic"));
    // A failed check in here returns only from the lambda. The loop therefore asks at the end of
    // each run whether the test has failed, and stops there.
    auto expectRightReport = [&] {
        QCOMPARE(reportFiles(), QStringList{name});
        Sheet s(file);
        QCOMPARE(s.error, QString());
        QCOMPARE(s.text(1, 1), QStringLiteral("Acme Clinic Summary Report"));
        QCOMPARE(s.at(4, 2).value, 1.0);
    };
    int failed = 0;
    for (int run = 0; run < 32; ++run) {
        // With no file of the name in place, the report has no reason to ask about replacing one,
        // and just one message is expected.
        QFile::remove(file);
        QVERIFY(!office::start());
        const qint64 pid = office::processId();
        // The kill lands at a different point of the report each run: starting, writing, saving.
        const int delayMs = (run * 53) % 800;
        std::thread killer([pid, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            ::kill(pid_t(pid), SIGKILL);
        });
        createReport(dlg);
        // The thread must be joined before the checks. A failed check leaves the function, and
        // destroying a thread that is still joinable would end the whole program.
        killer.join();
        const QStringList boxes = TestApp::shownTexts();
        QVERIFY2(boxes.size() == 1, qPrintable(boxes.join('|')));
        if (boxes.first() == savedBox(kAcmeSummaryToday)) {
            expectRightReport();
        } else {
            ++failed;
            QVERIFY2(reported.match(boxes.first()).hasMatch(), qPrintable(boxes.first()));
            const QStringList left = reportFiles();
            // Even a report that was announced as failed may have left its file if the kill came
            // late, but nothing under any other name may be there.
            QVERIFY2(left.isEmpty() || left == QStringList{name}, qPrintable(left.join('|')));
            QFile::remove(file);
            createReport(dlg);
            expectOnlyBoxes({savedBox(kAcmeSummaryToday)});
            expectRightReport();
        }
        if (QTest::currentTestFailed())
            return;
    }
    // The count is only for information. How many runs fail depends on the speed of the machine,
    // so no number is demanded.
    qInfo("%d of 32 killed reports were reported as failed, the others recovered", failed);
}

void tst_reporting::titlesSharingAFileNameKeepBothReports() {
    const long slash = TestApp::addClient(QStringLiteral("A/B"));
    const long underscore = TestApp::addClient(QStringLiteral("A_B"));
    for (long c : {slash, underscore}) {
        const long t =
            TestApp::addType(c, QStringLiteral("Radiology"), QStringLiteral("1"), QStringLiteral("Line"), 65);
        // At a rate of 1 per line, the amounts equal the numbers of lines, 3 for "A/B" and 7 for
        // "A_B", so the figure in a saved sheet tells whose report it is.
        TestApp::addJob(QDate(2024, 2, 14), c, t, QStringLiteral("R"), c == slash ? 3 : 7);
    }
    frmReport dlg;
    const QString reports = modMain::AppPath() + QStringLiteral("/reports/");
    const QString own = QStringLiteral("A_B Summary by Client 2024-02-14.xls");
    const QString other = QStringLiteral("A_B Summary by Client 2024-02-14 (2).xls");
    const QStringList saved = {own, other, own};
    for (int i = 0; i < 3; ++i) {
        pick(dlg.cmbClientSumm, QString::fromLatin1(i == 1 ? "A_B" : "A/B"));
        // The third report, of "A/B" again, replaces its own file, after asking, and not the other one.
        if (i == 2) {
            dlg.optSave->setChecked(true);
            MessageBox::clear();
            MessageBox::setNextAnswer(MessageBox::AnswerYes);
            dlg.cmdProcess->click();
        } else {
            createReport(dlg);
        }
        const QStringList boxes = TestApp::shownTexts();
        QCOMPARE(boxes.last(),
                 QStringLiteral("Report saved as ") + QDir::toNativeSeparators(reports + saved.at(i)));
        // The third report shows two messages: the question whether to replace the file, and then
        // where the report was saved.
        QCOMPARE(boxes.size(), i == 2 ? 2 : 1);
    }
    // A blank sorts before a point, so the name with " (2)" comes first.
    QCOMPARE(reportFiles(), (QStringList{other, own}));
    Sheet first(reports + own);
    QCOMPARE(first.text(1, 1), QStringLiteral("A/B Summary Report"));
    QCOMPARE(first.at(4, 3).value, 3.0);
    Sheet second(reports + other);
    QCOMPARE(second.text(1, 1), QStringLiteral("A_B Summary Report"));
    QCOMPARE(second.at(4, 3).value, 7.0);
}

void tst_reporting::titleTooLongForAFileNameIsShortened() {
    const QString name(255, QChar(0x00e9)); // 510 bytes in a file name
    const long c = TestApp::addClient(name);
    const long t =
        TestApp::addType(c, QStringLiteral("Radiology"), QStringLiteral("1"), QStringLiteral("Line"), 65);
    TestApp::addJob(QDate(2024, 2, 14), c, t, QStringLiteral("R"), 3);
    frmReport dlg;
    pick(dlg.cmbClientSumm, name);
    createReport(dlg);
    const QStringList files = reportFiles();
    QCOMPARE(files.size(), 1);
    expectOnlyBoxes(
        {QStringLiteral("Report saved as ") +
         QDir::toNativeSeparators(modMain::AppPath() + QStringLiteral("/reports/") + files.first())});
    // The kind and the period are kept; the title gave way.
    QVERIFY2(files.first().endsWith(QStringLiteral(" Summary by Client 2024-02-14.xls")) ||
                 files.first().endsWith(QStringLiteral(" by Client 2024-02-14.xls")),
             qPrintable(files.first()));
    // A letter takes 2 bytes here, so about 110 of them fit into the 220 bytes that
    // fileNames_data() expects for a title. The test asks for 100, enough to show that the name
    // was shortened and not replaced.
    QVERIFY(files.first().startsWith(QString(100, QChar(0x00e9))));
    Sheet s(modMain::AppPath() + QStringLiteral("/reports/") + files.first());
    // Only the file name is cut. The title inside the sheet must keep all 255 letters of the
    // client's name.
    QCOMPARE(s.text(1, 1), name + QStringLiteral(" Summary Report"));
}
