// Billing: business details, invoices made through the windows, the PDF read back as text, numbers,
// locked jobs, payments and aging, cancelling, and the server's own enforcement.
#include "app/mdiMain.h"
#include "domain/Amounts.h"
#include "domain/Periods.h"
#include "invoicing/InvoicePdf.h"
#include "invoicing/frmBusiness.h"
#include "invoicing/frmInvoices.h"
#include "invoicing/frmNewInvoice.h"
#include "invoicing/frmPayment.h"
#include "jobrecords/frmUpload.h"
#include "office/Office.h"
#include "office/Spreadsheet.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Shell.h"
#include "reference/frmAddAcct.h"
#include "reference/frmAddType.h"
#include "storage/Invoices.h"
#include "storage/ListedJobs.h"
#include "storage/ServerDump.h"
#include "storage/modMain.h"
#include "support/TestApp.h"
#include "workspace/frmJobs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>
#include <future>

using platform::MessageBox;
using platform::Modal;

namespace {

// Bills sample work through the program's windows and through the Invoices storage calls, then
// checks the result in the windows, in the database and in the PDF read back as text. Most tests
// start from march, which fills a Fixture with a client, two types and four jobs, and pass its ids
// to make or to a dialog. Modal dialogs are driven by handlers that must be queued before the
// action that opens the window. The application folder, the messages and the opened files are
// renewed before each test, and the tests on the server backend are skipped or failed where no
// server is available.
struct Fixture {
    long client = 0, lineType = 0, hourType = 0;
    QList<long> jobs; // three Line jobs, then the Hourly one
};

// Three Line jobs and one Hourly job in March 2026: 100, 250 and 333 lines at 0.15 (15.00, 37.50,
// 49.95) and 90 minutes at 30.00 an hour (45.00); 147.45 in all.
Fixture march() {
    // Fills the database of the backend in use, so a test that picks a backend has to do so before
    // calling this.
    Fixture f;
    f.client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    f.lineType = TestApp::addType(f.client, QStringLiteral("Dictation"), QStringLiteral("0.15"),
                                  QStringLiteral("Line"), 65);
    f.hourType = TestApp::addType(f.client, QStringLiteral("Review"), QStringLiteral("30"),
                                  QStringLiteral("Hourly"), 0);
    // The list is not in date order: index 3 is the Hourly job of March 16, which falls between
    // R-2 and R-3. Tests address the jobs by these indexes.
    f.jobs << TestApp::addJob(QDate(2026, 3, 2), f.client, f.lineType, QStringLiteral("R-1"), 100)
           << TestApp::addJob(QDate(2026, 3, 9), f.client, f.lineType, QStringLiteral("R-2"), 250)
           << TestApp::addJob(QDate(2026, 3, 30), f.client, f.lineType, QStringLiteral("R-3"), 333)
           << TestApp::addJob(QDate(2026, 3, 16), f.client, f.hourType, QStringLiteral("H-1"), 0);
    // An Hourly job is billed by its minutes, which addJob does not set: 90 minutes are 1.5 hours,
    // at 30.00 an hour 45.00.
    TestApp::exec(QStringLiteral("update jobs set jobminutes=90, joblength='1:30:00' where id=?"),
                  {qlonglong(f.jobs.last())});
    // A job of April stays out of March.
    TestApp::addJob(QDate(2026, 4, 1), f.client, f.lineType, QStringLiteral("R-4"), 10);
    // The April job R-4 is not in the list of jobs, although it belongs to the same client and
    // type. Tests that count open jobs have to add it.
    return f;
}

// GST 5% and QST 9.975%, both on.
void setTaxes() {
    // Currency units are ten-thousandths, so 50000 stands for 5 and 99750 for 9.975. The same
    // scale serves for percentages and for money.
    Invoices::Business b;
    b.name = QStringLiteral("Jane Typist");
    b.address = QStringLiteral("1 Main St\nSpringfield");
    b.payment = QStringLiteral("Bank transfer to 123-456");
    b.taxes[0] = {QStringLiteral("GST"), Currency::fromUnits(50000), true};
    b.taxes[1] = {QStringLiteral("QST"), Currency::fromUnits(99750), true};
    DbError err;
    // A failed check marks the running test as failed but returns from this helper only, not from
    // the test that called it.
    QVERIFY2(Invoices::saveBusiness(b, &err), qPrintable(err.description));
}

// Asks pdftotext to keep the layout and to write to standard output, which the last argument "-"
// means. On failure it gives a marker text, so a search for expected words fails and the marker
// names the cause.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    // Ligatures (the "fi" of a file name) read back as their letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Widens the ids to the type that Invoices::create takes. On some platforms long is narrower than
// qlonglong, so the lists do not convert by themselves.
QList<qlonglong> ids(const QList<long>& jobs) {
    QList<qlonglong> out;
    for (long j : jobs)
        out << j;
    return out;
}

// QVERIFY needs a function without a result, so a failure is reported as a warning and an invoice
// with default values comes back. The caller's comparison of the number or the total then fails.
// Only the client is read from the fixture; the jobs are those passed in.
Invoices::Invoice make(const Fixture& f, const QList<long>& jobs, const QDate& today) {
    Invoices::Invoice inv;
    DbError err;
    if (!Invoices::create(f.client, ids(jobs), today, &inv, &err))
        qWarning("create failed: %s", qPrintable(err.description));
    return inv;
}

} // namespace

class tst_invoicing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestApp::initTestCase();
        TestApp::mainWindow();
    }
    // Each test row starts with a new application folder. The opened files and the messages are
    // recorded for the whole process and would otherwise show what an earlier test did.
    void init() {
        TestApp::freshAppFolder();
        platform::Shell::clear();
        MessageBox::clear();
    }
    void cleanup() { TestApp::resetState(); }

    void monthBilledThroughTheWindows_data() { TestApp::backendRows(); }
    void monthBilledThroughTheWindows();
    void businessDetailsRefuseABadFormat();
    void numbersCountPerYear_data() { TestApp::backendRows(); }
    void numbersCountPerYear();
    void reprintKeepsTheBilledFigures();
    void countedDocumentIsCitedWithItsDigest();
    void logoChosenInTheWindowIsOnThePdf();
    void olderFilesGainTheInvoiceTables();
    void invoicedJobIsLocked_data() { TestApp::backendRows(); }
    void invoicedJobIsLocked();
    void paymentsStatesAndAging();
    void cancelFreesTheJobsAndKeepsTheNumber();
    void printingReachesThePrinter();
    void listSavedAsSpreadsheet();
    void typistsSeeNoInvoicesAndCannotEditBilledWork();
    void twoOwnersAtOnceGetDistinctNumbers();
    void serverBackupCarriesTheInvoices();
};

void tst_invoicing::monthBilledThroughTheWindows() {
    QFETCH(QString, backend);
    // Comes before any data is made, so that the client, types and jobs go into the backend under
    // test.
    TESTAPP_USE_BACKEND(backend);
    // Fixes the clock at April 2, which makes March the last month and, at 30 days' terms, May 2
    // the due date.
    TestApp::setToday(QDate(2026, 4, 2));
    const Fixture f = march();
    // Triggering the menu runs the dialog to its end before it returns, so the handler that will
    // fill it in has to be waiting already.
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = qobject_cast<frmBusiness*>(d);
        QVERIFY(dlg);
        // These are the values offered before anything was saved: numbers of three digits per year
        // and 30 days to pay.
        QCOMPARE(dlg->txtFormat->text(), QStringLiteral("{year}-{n:3}"));
        QCOMPARE(dlg->spnTerms->value(), 30);
        dlg->txtName->setText(QStringLiteral("Jane Typist"));
        dlg->chkTax[0]->setChecked(true);
        dlg->txtTaxName[0]->setText(QStringLiteral("GST"));
        dlg->txtTaxPercent[0]->setText(QStringLiteral("5"));
        dlg->chkTax[1]->setChecked(true);
        dlg->txtTaxName[1]->setText(QStringLiteral("QST"));
        dlg->txtTaxPercent[1]->setText(QStringLiteral("9.975"));
        dlg->cmdSave->click();
    });
    TestApp::mainWindow()->mnuFileBusiness->trigger();
    // A handler left over would mean that the window never opened and that none of the checks
    // inside it ran.
    QCOMPARE(Modal::pendingHandlers(), 0);

    Modal::pushHandler([&f](QDialog* d) {
        auto* list = qobject_cast<frmInvoices*>(d);
        QVERIFY(list);
        QCOMPARE(list->listed().size(), 0);
        // Queued from inside the first handler, because the new-invoice window opens from the
        // invoice list while that one is still on screen.
        Modal::pushHandler([&f](QDialog* d2) {
            auto* dlg = qobject_cast<frmNewInvoice*>(d2);
            QVERIFY(dlg);
            dlg->cmbClient->setCurrentIndex(dlg->cmbClient->findData(qlonglong(f.client)));
            // Last month is offered first; this month holds the April job alone; from/to any range.
            QCOMPARE(dlg->cmbPeriod->currentText(), QStringLiteral("Last Month"));
            dlg->cmbPeriod->setCurrentIndex(dlg->cmbPeriod->findText(QStringLiteral("This Month")));
            // Only the job of April 1 falls in the current month.
            QCOMPARE(dlg->lstJobs->topLevelItemCount(), 1);
            dlg->cmbPeriod->setCurrentIndex(dlg->cmbPeriod->findText(QStringLiteral("From/To")));
            dlg->dtpFrom->setDate(QDate(2026, 3, 9));
            dlg->dtpTo->setDate(QDate(2026, 3, 16));
            // Both ends of the range count: March 9 brings R-2 and March 16 the Hourly job.
            QCOMPARE(dlg->lstJobs->topLevelItemCount(), 2);
            dlg->cmbPeriod->setCurrentIndex(dlg->cmbPeriod->findText(QStringLiteral("All not yet invoiced")));
            // The four March jobs and the April one, whatever their dates.
            QCOMPARE(dlg->lstJobs->topLevelItemCount(), 5);
            dlg->cmbPeriod->setCurrentIndex(dlg->cmbPeriod->findText(QStringLiteral("Last Month")));
            QCOMPARE(dlg->lstJobs->topLevelItemCount(), 4);
            // 15.00 + 37.50 + 49.95 + 45.00 = 147.45.
            QCOMPARE(dlg->lblTotal->text(), QStringLiteral("4 of 4 jobs ticked: $147.45 before taxes"));
            // Unticking one and ticking it again: the total follows.
            dlg->lstJobs->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            // The first row is R-1 with 15.00, so 147.45 falls to 132.45.
            QCOMPARE(dlg->lblTotal->text(), QStringLiteral("3 of 4 jobs ticked: $132.45 before taxes"));
            dlg->lstJobs->topLevelItem(0)->setCheckState(0, Qt::Checked);
            dlg->cmdCreate->click();
        });
        // The click returns once the new-invoice window has closed, so the list can be checked
        // straight after it.
        list->cmdNew->click();
        QCOMPARE(list->listed().size(), 1);
        QCOMPARE(list->listed().first().number, QStringLiteral("2026-001"));
        // Each tax is taken from the subtotal and rounded to the cent by itself: 5% of 147.45 is
        // 7.3725, so 7.37, and 9.975% is 14.708, so 14.71. Together with 147.45 that makes 169.53.
        QCOMPARE(list->lblTotals->text(), QStringLiteral("Billed: $169.53    Paid: $0.00    Open: $169.53"));
        list->cmdClose->click();
    });
    TestApp::mainWindow()->mnuReportInvoices->trigger();
    QCOMPARE(Modal::pendingHandlers(), 0);

    const QString pdf = TestApp::appFolder() + QStringLiteral("/invoices/Invoice 2026-001 Acme Clinic.pdf");
    QVERIFY(QFileInfo::exists(pdf));
    // Exactly one file was handed to the shell, and it is the PDF just made.
    QCOMPARE(platform::Shell::opened(), QStringList{pdf});
    const QString text = pdfText(pdf);
    // The three Line jobs become one item of 100 + 250 + 333 = 683 lines, at 0.15 giving 102.45,
    // and the 90 minutes show as 1.50 hours. The single references appear only under the line
    // counts.
    for (const char* expected :
         {"2026-001",  "Jane Typist", "Acme Clinic", "Date: 4/2/2026", "Due: 5/2/2026", "Dictation",
          "683 lines", "$0.15",       "$102.45",     "Review",         "1.50 hours",    "$30.00",
          "$45.00",    "Subtotal",    "$147.45",     "GST 5%",         "$7.37",         "QST 9.975%",
          "$14.71",    "Total",       "$169.53",     "Line counts",    "R-1",           "R-3"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // The April job and the Hourly job are in no line count.
    QVERIFY(!text.contains(QStringLiteral("R-4")));
    QVERIFY(!text.contains(QStringLiteral("H-1")));
}

void tst_invoicing::businessDetailsRefuseABadFormat() {
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = qobject_cast<frmBusiness*>(d);
        QVERIFY(dlg);
        // Without {n} every invoice of a year would get the same number, so this format must be
        // refused.
        dlg->txtFormat->setText(QStringLiteral("INV-{year}"));
        dlg->cmdSave->click();
        QVERIFY(dlg->isVisible());
        QVERIFY(MessageBox::lastText().contains(QStringLiteral("{n}")));
        // The refused text stays in the field, so that the user can correct it instead of typing
        // it again.
        QCOMPARE(dlg->txtFormat->text(), QStringLiteral("INV-{year}"));
        // {n:4} fills the number up to four digits, so the first number 40 becomes INV-0040/2026.
        dlg->txtFormat->setText(QStringLiteral("INV-{n:4}/{year}"));
        dlg->spnFirst->setValue(40);
        dlg->cmdSave->click();
    });
    TestApp::mainWindow()->mnuFileBusiness->trigger();
    const Fixture f = march();
    // The first invoice takes the starting number 40 and the second goes on from there. The start
    // does not apply to the year after.
    QCOMPARE(make(f, {f.jobs.at(0)}, QDate(2026, 4, 2)).number, QStringLiteral("INV-0040/2026"));
    QCOMPARE(make(f, {f.jobs.at(1)}, QDate(2026, 4, 2)).number, QStringLiteral("INV-0041/2026"));
    // A new year counts from 1 again.
    QCOMPARE(make(f, {f.jobs.at(2)}, QDate(2027, 1, 4)).number, QStringLiteral("INV-0001/2027"));
}

void tst_invoicing::numbersCountPerYear() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const Fixture f = march();
    // The year is that of the invoice date, not of the jobs: March 2026 work billed on January 4,
    // 2027 gets the first number of 2027.
    QCOMPARE(make(f, {f.jobs.at(0)}, QDate(2026, 4, 2)).number, QStringLiteral("2026-001"));
    QCOMPARE(make(f, {f.jobs.at(1)}, QDate(2026, 4, 3)).number, QStringLiteral("2026-002"));
    QCOMPARE(make(f, {f.jobs.at(2)}, QDate(2027, 1, 4)).number, QStringLiteral("2027-001"));
    // A job on an invoice is offered no more, and is refused when asked for.
    Invoices::Invoice again;
    DbError err;
    // Asks the storage directly, past the window that would no longer offer the job, and expects a
    // refusal that gives the reason.
    QVERIFY(!Invoices::create(f.client, {f.jobs.at(0)}, QDate(2027, 1, 5), &again, &err));
    QVERIFY(err.description.contains(QStringLiteral("another invoice")));
    QVector<Invoices::Candidate> open;
    // Two null dates put no limit on the period.
    QVERIFY(Invoices::candidates(f.client, QDate(), QDate(), &open, &err));
    QCOMPARE(open.size(), 2); // the Hourly job and the April one
    // The unique constraint holds whatever a program does.
    QVERIFY(
        !TestApp::exec(QStringLiteral("update invoice set invnumber='2026-001' where invnumber='2026-002'")));
}

void tst_invoicing::reprintKeepsTheBilledFigures() {
    const Fixture f = march();
    setTaxes();
    const Invoices::Invoice made = make(f, f.jobs, QDate(2026, 4, 2));
    // 147.45 and the taxes of 7.37 and 14.71 make 169.53, in units of a ten-thousandth 1695300.
    QCOMPARE(made.total, Currency::fromUnits(1695300));
    // Kept as the yardstick: after the rate and the taxes have changed, the same invoice must
    // still give this very text.
    const QString before = InvoicePdf::html(made, {});
    // What the March report sums: every job's amount to the cent.
    auto monthTotal = [](int month) {
        // Sums with the SQL pieces of Amounts and ListedJobs, so the test adds up amounts by the
        // application's own rule and not by one of its own. The range runs from the first to the
        // last day of the month, both included.
        return TestApp::scalar(QStringLiteral("select ") + Amounts::amountSumSql() + ListedJobs::fromSql() +
                                   QStringLiteral(" and jobs.jobdate between ? and ?"),
                               {QDate(2026, month, 1), Periods::MonthLast(QDate(2026, month, 1))})
            .value<Currency>();
    };
    QCOMPARE(monthTotal(3), Currency::fromUnits(1474500));
    QCOMPARE(monthTotal(4), Currency::fromUnits(15000)); // 10 lines at 0.15
    // The Line type's rate doubled through its window, applied to the jobs not on an invoice: one.
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = qobject_cast<frmAddType*>(d);
        QVERIFY(dlg);
        dlg->txtFields[1]->setText(QStringLiteral("0.30"));
        // The answer is set before the click, because the question is asked and answered while the
        // click is being handled.
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        dlg->cmdSave->click();
        QCOMPARE(MessageBox::lastText(),
                 QStringLiteral("Apply the new rate to the 1 job of this type not on an invoice?"));
    });
    // PopForm loads the stored type before the window runs, so saving changes that type and does
    // not add a new one.
    auto* type = new frmAddType(TestApp::mainWindow());
    type->PopForm(f.lineType);
    Modal::exec(type);
    delete type;
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select acctrate from accttype where id=?"), {qlonglong(f.lineType)})
            .value<Currency>(),
        Currency::fromUnits(3000));
    // The three Line jobs of March are on the invoice and keep the old rate, so the month's sum is
    // still 147.45.
    QCOMPARE(monthTotal(3), Currency::fromUnits(1474500));
    // The April job is free and takes the new rate: 10 lines at 0.30 are 3.00, twice the 1.50 from
    // before.
    QCOMPARE(monthTotal(4), Currency::fromUnits(30000));
    // And the taxes changed since: the reprint reads what was stored.
    Invoices::Business b;
    DbError err;
    QVERIFY(Invoices::readBusiness(&b, &err));
    // GST goes from 5 to 7 percent. A reprint that worked the tax out anew would show 10.32 in
    // place of 7.37.
    b.taxes[0].percent = Currency::fromUnits(70000);
    QVERIFY(Invoices::saveBusiness(b, &err));
    Invoices::Invoice reread;
    QVERIFY(Invoices::read(made.id, &reread, &err));
    // The invoice is read afresh from the database, so what matches here is the stored record and
    // not the object made earlier.
    QCOMPARE(InvoicePdf::html(reread, {}), before);
    const QString path = QDir(TestApp::appFolder()).filePath(QStringLiteral("reprint.pdf"));
    QString why;
    QVERIFY2(InvoicePdf::write(reread, {}, path, &why), qPrintable(why));
    const QString text = pdfText(path);
    QVERIFY(text.contains(QStringLiteral("$102.45")));
    QVERIFY(text.contains(QStringLiteral("$169.53")));
    // Letter where the locale measures in inches, A4 elsewhere.
    auto pageSize = [](const QString& pdf) {
        // pdfinfo writes the paper's name in brackets after the measurements. The text between "("
        // and ")" is taken, and an empty string comes back when there is no such line.
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        p.waitForFinished(60000);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Page size:")))
                return line.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        return QString();
    };
    QCOMPARE(pageSize(path), QStringLiteral("letter"));
    // The default locale belongs to the whole process. It is set back before the result is
    // checked, so that a failure cannot leave the British one in force for later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const bool a4 = InvoicePdf::write(reread, {}, path, &why);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(a4);
    QCOMPARE(pageSize(path), QStringLiteral("A4"));
}

void tst_invoicing::countedDocumentIsCitedWithItsDigest() {
    const Fixture f = march();
    const QString doc = QDir(TestApp::appFolder()).filePath(QStringLiteral("R-1 final.txt"));
    // 41 bytes repeated 20 times give 820, the count that the PDF has to show further down.
    const QByteArray text = QByteArray("The patient was seen today in follow-up. ").repeated(20);
    QVERIFY(TestApp::writeFile(doc, text));
    frmJobs* w = TestApp::jobsWindow();
    QVERIFY(w->openJob(f.jobs.at(0)));
    // Counting fills in the job's figures, but they reach the database only with the save that
    // follows.
    QVERIFY(w->countDocument(doc));
    w->cmdSave_Click();
    // A successful save closes the job in the window, so this tells whether the save went through.
    QVERIFY(!w->isJobLoaded());
    // Worked out here from the bytes of the file, independently of the application, as lower-case
    // hexadecimal.
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select jobcountsha from jobs where id=?"), {qlonglong(f.jobs.at(0))})
            .toString(),
        sha);
    // Typed over, the count no longer cites the document.
    QVERIFY(w->openJob(f.jobs.at(1)));
    QVERIFY(w->countDocument(doc));
    w->txtChar->setText(QStringLiteral("1300"));
    // Setting the text from code does not move the keyboard focus, so the step that runs when a
    // user leaves the field is called directly.
    w->txtChar_LostFocus();
    w->cmdSave_Click();
    QVERIFY(
        TestApp::scalar(QStringLiteral("select jobcountsha from jobs where id=?"), {qlonglong(f.jobs.at(1))})
            .isNull());

    // One job counted from the document and one with a figure typed by hand go on the same
    // invoice, so the PDF has to show both kinds.
    const Invoices::Invoice made = make(f, {f.jobs.at(0), f.jobs.at(1)}, QDate(2026, 4, 2));
    const QString pdf = InvoicePdf::saveAndShow(made, false);
    const QString shown = pdfText(pdf);
    QVERIFY(shown.contains(QStringLiteral("R-1 final.txt")));
    // The digest printed is the one stored with the first job. Whoever holds the document can work
    // it out again and compare.
    QVERIFY(shown.contains(sha));
    QVERIFY(shown.contains(QString::number(text.size())));
    QVERIFY(shown.contains(QStringLiteral("1300")));
}

void tst_invoicing::logoChosenInTheWindowIsOnThePdf() {
    // A plain image made on the spot; only its presence in the PDF matters, not its look.
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString file = QDir(TestApp::appFolder()).filePath(QStringLiteral("logo.png"));
    QVERIFY(logo.save(file));
    const QString notImage = QDir(TestApp::appFolder()).filePath(QStringLiteral("notes.png"));
    // The name ends in .png but the content is text, so the window has to look at the content to
    // refuse it.
    QVERIFY(TestApp::writeFile(notImage, "not an image"));
    Modal::pushHandler([&](QDialog* d) {
        auto* dlg = qobject_cast<frmBusiness*>(d);
        QVERIFY(dlg);
        platform::FileDialog::setNextAnswer(notImage);
        dlg->cmdLogo->click();
        QVERIFY(MessageBox::lastText().contains(QStringLiteral("is not an image")));
        // The button that removes a logo is enabled only while there is one, so it shows that the
        // refused file was not taken over.
        QVERIFY(!dlg->cmdNoLogo->isEnabled());
        platform::FileDialog::setNextAnswer(file);
        dlg->cmdLogo->click();
        QVERIFY(dlg->cmdNoLogo->isEnabled());
        dlg->cmdSave->click();
    });
    TestApp::mainWindow()->mnuFileBusiness->trigger();
    const Fixture f = march();
    const QString pdf = InvoicePdf::saveAndShow(make(f, {f.jobs.at(0)}, QDate(2026, 4, 2)), false);
    QProcess images;
    // pdfimages lists the images embedded in the PDF, which the text extraction used elsewhere
    // cannot show.
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(images.waitForFinished(60000));
    // A heading of two lines, then one line an image.
    QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).size(), 3);
}

void tst_invoicing::olderFilesGainTheInvoiceTables() {
    // Replaces the folder that init made with one in the layout of the first version, which has no
    // invoice tables. The steps that follow must work without any call to upgrade it.
    TestApp::freshFirstVersionAppFolder();
    const Fixture f = march();
    QCOMPARE(make(f, {f.jobs.at(0)}, QDate(2026, 4, 2)).number, QStringLiteral("2026-001"));
    Invoices::ClientBilling billing;
    DbError err;
    QVERIFY(Invoices::readClientBilling(f.client, &billing, &err));
    // A client for whom no billing details were entered is billed under the client's own name, and
    // terms of -1 come back where none were set.
    QCOMPARE(billing.name, QStringLiteral("Acme Clinic"));
    QCOMPARE(billing.termsDays, -1);
    // The lock on billed jobs has to reach the older files too, not just the tables.
    QVERIFY(!TestApp::exec(QStringLiteral("delete from jobs where id=?"), {qlonglong(f.jobs.at(0))}));
}

void tst_invoicing::invoicedJobIsLocked() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const Fixture f = march();
    // One Line job and the Hourly job are billed, so both types are in use on an invoice while
    // R-2, R-3 and R-4 stay free.
    const Invoices::Invoice made = make(f, {f.jobs.at(0), f.jobs.at(3)}, QDate(2026, 4, 2));
    QCOMPARE(made.number, QStringLiteral("2026-001"));
    QString number;
    DbError err;
    QVERIFY(Invoices::invoiceOfJob(f.jobs.at(0), &number, &err));
    QCOMPARE(number, made.number);

    frmJobs* w = TestApp::jobsWindow();
    QVERIFY(w->openJob(f.jobs.at(0)));
    QCOMPARE(w->lblInvoice->text(), QStringLiteral("On invoice 2026-001"));
    // The buttons are disabled and also say why, so the user need not try them to learn the
    // reason.
    for (QPushButton* b : {w->cmdSave, w->cmdDeleteJob, w->cmdCount, w->cmdStart}) {
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QCOMPARE(b->toolTip(), QStringLiteral("On invoice 2026-001"));
    }
    // Each way of changing it is refused, with the reason.
    const auto refused = [&](const char* what, const std::function<void()>& act) {
        // Emptied before each attempt, so that the message of the attempt before it cannot pass
        // for this one.
        MessageBox::clear();
        act();
        QVERIFY2(MessageBox::lastText().startsWith(QStringLiteral("On invoice 2026-001")), what);
    };
    // The handlers are called directly, since a disabled button would not pass on a click. Each
    // one has to refuse by itself.
    refused("save", [w] { w->cmdSave_Click(); });
    refused("delete", [w] { w->cmdDeleteJob_Click(); });
    refused("time", [w] { w->cmdStart_Click(); });
    refused("reset", [w] { w->cmdReset_Click(); });
    refused("edit", [w] { w->lblJob_Click(10); });
    const QString doc = QDir(TestApp::appFolder()).filePath(QStringLiteral("doc.txt"));
    QVERIFY(TestApp::writeFile(doc, "Some words to count."));
    refused("count", [w, &doc] { QVERIFY(!w->countDocument(doc)); });
    // A refusal leaves the job open in the window, and closing it is then still the user's choice.
    QVERIFY(w->isJobLoaded());
    w->cmdClose_Click();
    // None of the refused attempts has reached the database: the job still has its 100 lines.
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select joblines from jobs where id=?"), {qlonglong(f.jobs.at(0))})
            .toInt(),
        100);

    // The storage refuses it too, whoever asks, and keeps the client and the type.
    QVERIFY(
        !TestApp::exec(QStringLiteral("update jobs set joblines=1 where id=?"), {qlonglong(f.jobs.at(0))}));
    // Even marking the job as uploaded counts as a change, and the Hourly job is locked just like
    // the Line job.
    QVERIFY(!TestApp::exec(QStringLiteral("update jobs set jobuploaded='stamped' where id=?"),
                           {qlonglong(f.jobs.at(3))}));
    QVERIFY(!TestApp::exec(QStringLiteral("delete from jobs where id=?"), {qlonglong(f.jobs.at(0))}));
    QVERIFY(!TestApp::exec(QStringLiteral("delete from invoice")));
    bool invoiced = false;
    QVERIFY(Invoices::clientInvoiced(f.client, &invoiced, &err) && invoiced);
    QVERIFY(Invoices::typeInvoiced(f.hourType, &invoiced, &err) && invoiced);
    // An id that belongs to no type is answered with "not invoiced" and is not treated as an
    // error.
    QVERIFY(Invoices::typeInvoiced(f.lineType + 1000, &invoiced, &err) && !invoiced);
    // Of the Line type's four jobs, three are free for a change of its rate.
    qlonglong free = 0;
    QVERIFY(Invoices::countFreeJobsOfType(f.lineType, &free, &err));
    // R-2, R-3 and the April job R-4; only R-1 is held by the invoice.
    QCOMPARE(free, 3);
    Modal::pushHandler([&f](QDialog* d) {
        auto* dlg = qobject_cast<frmAddAcct*>(d);
        QVERIFY(dlg);
        dlg->cmdDelete->click();
        QCOMPARE(MessageBox::lastText(),
                 QStringLiteral("This client has jobs on an invoice, so it cannot be deleted."));
        // The refused deletion leaves the window open, so the handler has to close it for
        // Modal::exec to return.
        dlg->cmdCancel->click();
    });
    auto* acct = new frmAddAcct(TestApp::mainWindow());
    acct->PopForm(f.client);
    Modal::exec(acct);
    delete acct;
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")).toInt(), 1);

    // Stamping offers only the jobs no invoice holds: of March 2, none; of March 9, R-2.
    {
        frmUpload up(TestApp::mainWindow());
        up.PopDateCombo();
        // -1 means that the date is not offered at all: R-1 was the only job of March 2, and it is
        // billed.
        QCOMPARE(up.cmbDate->findText(QStringLiteral("3/2/2026")), -1);
        up.cmbDate->setCurrentIndex(up.cmbDate->findText(QStringLiteral("3/9/2026")));
        up.cmbDate_Click();
        QCOMPARE(up.List1->count(), 1);
        QCOMPARE(up.List1->item(0)->text(), QStringLiteral("R-2"));
    }

    // A job not invoiced is as free as ever.
    QVERIFY(w->openJob(f.jobs.at(1)));
    QVERIFY(w->lblInvoice->text().isEmpty());
    QVERIFY(w->cmdSave->isEnabled() && w->cmdDeleteJob->isEnabled() && w->cmdStart->isEnabled());
    w->cmdClose_Click();
}

void tst_invoicing::paymentsStatesAndAging() {
    const Fixture f = march();
    // A second client lets the aging list show one row for each client and a row for both
    // together.
    const long other = TestApp::addClient(QStringLiteral("Beta Law"));
    const long otherType =
        TestApp::addType(other, QStringLiteral("Letters"), QStringLiteral("20"), QStringLiteral("Report"), 0);
    QList<long> beta;
    // Three jobs of one report at 20.00, so that each can go on an invoice of its own.
    for (int i = 0; i < 3; ++i)
        beta << TestApp::addJob(QDate(2026, 1, 5), other, otherType, QStringLiteral("B-%1").arg(i), 1);
    // Invoices of 15.00, 37.50, 49.95 (Acme) and 20.00 each (Beta), 30 days' terms, no taxes.
    const Invoices::Invoice a1 = make(f, {f.jobs.at(0)}, QDate(2026, 1, 1)); // due 1/31: 135 days late
    const Invoices::Invoice a2 = make(f, {f.jobs.at(1)}, QDate(2026, 4, 1)); // due 5/1: 45 days late
    const Invoices::Invoice a3 = make(f, {f.jobs.at(2)}, QDate(2026, 6, 1)); // due 7/1: current
    // make reads only the client from the fixture, so the rest can keep its defaults.
    Fixture b;
    b.client = other;
    const Invoices::Invoice b1 = make(b, {beta.at(0)}, QDate(2026, 4, 20)); // due 5/20: 26 days late
    const Invoices::Invoice b2 = make(b, {beta.at(1)}, QDate(2026, 3, 1));  // due 3/31: 76 days late
    const Invoices::Invoice b3 = make(b, {beta.at(2)}, QDate(2026, 3, 2));  // paid in full
    // The clock is set after the invoices are made, and the days late given above are counted to
    // June 15.
    TestApp::setToday(QDate(2026, 6, 15));
    DbError err;
    // Two part payments add up; one pays in full; an overpayment asks first.
    QVERIFY(Invoices::addPayment(
        a2.id, {QDate(2026, 5, 5), Currency::fromUnits(100000), QStringLiteral("cheque")}, &err));
    // With the 10.00 from before, 15.00 of 37.50 is paid, so the invoice stays partly paid with
    // 22.50 open.
    QVERIFY(Invoices::addPayment(a2.id, {QDate(2026, 5, 9), Currency::fromUnits(50000), QString()}, &err));
    // This covers the whole 20.00, which makes the invoice paid and takes it out of the aging
    // list.
    QVERIFY(Invoices::addPayment(b3.id, {QDate(2026, 3, 20), Currency::fromUnits(200000), QString()}, &err));
    // A payment of zero is refused.
    QVERIFY(!Invoices::addPayment(b2.id, {QDate(2026, 3, 20), Currency(), QString()}, &err));

    frmInvoices list;
    QCOMPARE(list.listed().size(), 6);
    // Looks only at the rows now listed. An invoice hidden by a filter gives an empty string, so
    // use this before the filters are set.
    auto stateOf = [&list](const QString& number) {
        for (const Invoices::Listed& l : list.listed())
            if (l.number == number)
                return Invoicing::stateName(l.state());
        return QString();
    };
    QCOMPARE(stateOf(a1.number), QStringLiteral("Open"));
    QCOMPARE(stateOf(a2.number), QStringLiteral("Partly paid"));
    QVERIFY(list.select(a2.number));
    // The payments appear in the order of their dates, and the note in brackets only where one was
    // entered.
    QCOMPARE(list.lblPayments->text(),
             QStringLiteral("Payments of 2026-002: 5/5/2026 $10.00 (cheque); 5/9/2026 $5.00"));
    QCOMPARE(stateOf(b3.number), QStringLiteral("Paid"));

    // The overpayment through the window: No records nothing, Yes records it.
    QVERIFY(list.select(b1.number));
    Modal::pushHandler([](QDialog* d) {
        auto* dlg = qobject_cast<frmPayment*>(d);
        QVERIFY(dlg);
        // The window offers the amount still open, so paying in full takes no typing.
        QCOMPARE(dlg->txtAmount->text(), QStringLiteral("$20.00"));
        dlg->txtAmount->setText(QStringLiteral("25"));
        // 25 is more than the 20.00 open, so a question comes first. After No the window stays,
        // and the 5 typed next is within the open amount and is recorded.
        MessageBox::setNextAnswer(MessageBox::AnswerNo);
        dlg->cmdSave->click();
        QVERIFY(MessageBox::lastText().contains(QStringLiteral("more than the $20.00 still open")));
        QVERIFY(dlg->isVisible());
        dlg->txtAmount->setText(QStringLiteral("5"));
        dlg->cmdSave->click();
    });
    list.cmdPayment->click();
    // Had the refused 25.00 been recorded, the invoice would show as paid.
    QCOMPARE(stateOf(b1.number), QStringLiteral("Partly paid"));

    // Billed 15 + 37.50 + 49.95 + 3 × 20 = 162.45; paid 15 + 20 + 5 = 40; open 122.45.
    QCOMPARE(list.lblTotals->text(), QStringLiteral("Billed: $162.45    Paid: $40.00    Open: $122.45"));
    // Acme: 15.00 over 90, 22.50 in 31–60, 49.95 current. Beta: 15.00 in 1–30, 20.00 in 61–90.
    auto row = [&list](int r) {
        // Gives one row of the aging list as its cell texts, so that a whole row is compared at
        // once and a failure shows which column differs.
        QStringList cells;
        for (int c = 0; c < list.lstAging->columnCount(); ++c)
            cells << list.lstAging->topLevelItem(r)->text(c);
        return cells;
    };
    QCOMPARE(list.lstAging->headerItem()->text(2), QStringLiteral("1\u201330"));
    QCOMPARE(list.lstAging->topLevelItemCount(), 3);
    // The columns after the name run from current to over 90 days, then the sum. The 22.50 is what
    // remains of 37.50 after the two part payments, and 49.95 + 22.50 + 15.00 = 87.45.
    QCOMPARE(row(0), (QStringList{"Acme Clinic", "$49.95", "$0.00", "$22.50", "$0.00", "$15.00", "$87.45"}));
    // 15.00 is left of the 20.00 after the payment of 5.00 and is 26 days late; the other 20.00 is
    // 76 days late. The paid invoice adds nothing.
    QCOMPARE(row(1), (QStringList{"Beta Law", "$0.00", "$15.00", "$0.00", "$20.00", "$0.00", "$35.00"}));
    // The sum of 122.45 has to agree with the open amount in the totals line above.
    QCOMPARE(row(2), (QStringList{"All", "$49.95", "$15.00", "$22.50", "$20.00", "$15.00", "$122.45"}));

    // The filters: a client, a state.
    list.cmbClient->setCurrentIndex(list.cmbClient->findText(QStringLiteral("Beta Law")));
    QCOMPARE(list.listed().size(), 3);
    list.cmbState->setCurrentIndex(list.cmbState->findText(QStringLiteral("Paid")));
    // The two filters work together: of Beta Law's three invoices only one is paid.
    QCOMPARE(list.listed().size(), 1);
    QCOMPARE(list.listed().first().number, b3.number);
    QVERIFY(!list.cmdPayment->isEnabled() || list.listed().first().state() == Invoicing::State::Paid);
}

void tst_invoicing::cancelFreesTheJobsAndKeepsTheNumber() {
    const Fixture f = march();
    TestApp::setToday(QDate(2026, 4, 2));
    const Invoices::Invoice made = make(f, f.jobs, QDate(2026, 4, 2));
    frmInvoices list;
    QVERIFY(list.select(made.number));
    // Showing the invoice writes its PDF, which gives the cancelling below an earlier copy to
    // leave alone.
    list.cmdShow->click();
    const QString first = TestApp::appFolder() + QStringLiteral("/invoices/Invoice 2026-001 Acme Clinic.pdf");
    QVERIFY(QFileInfo::exists(first));
    // No keeps it as it is.
    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    list.cmdCancelInvoice->click();
    QCOMPARE(list.listed().first().state(), Invoicing::State::Open);
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    list.cmdCancelInvoice->click();
    // Yes cancels the invoice but leaves it in the list, so its number can still be accounted for.
    QCOMPARE(list.listed().first().state(), Invoicing::State::Cancelled);
    QVERIFY(!list.cmdPayment->isEnabled());
    // A cancelled invoice counts in none of the three sums.
    QCOMPARE(list.lblTotals->text(), QStringLiteral("Billed: $0.00    Paid: $0.00    Open: $0.00"));
    // The first PDF stays; a new copy is marked.
    QVERIFY(QFileInfo::exists(first));
    // The marked copy has a name of its own, so it cannot overwrite the one that may already have
    // been sent.
    const QString cancelled =
        TestApp::appFolder() + QStringLiteral("/invoices/Invoice 2026-001 Acme Clinic CANCELLED.pdf");
    QVERIFY(pdfText(cancelled).contains(QStringLiteral("CANCELLED")));
    // The jobs are free again and can be changed; the next invoice takes the next number.
    QVERIFY(
        TestApp::exec(QStringLiteral("update jobs set joblines=101 where id=?"), {qlonglong(f.jobs.at(0))}));
    // The same four jobs can be billed again, but 2026-001 remains used up.
    QCOMPARE(make(f, f.jobs, QDate(2026, 4, 3)).number, QStringLiteral("2026-002"));
    // Cancelling marks the row and does not delete it, so both invoices are still stored.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from invoice")).toInt(), 2);
    DbError err;
    // A cancelled invoice takes no payment from the storage either, not only in the window, where
    // the button is disabled.
    QVERIFY(!Invoices::addPayment(made.id, {QDate(2026, 4, 3), Currency::fromUnits(10000), QString()}, &err));
}

void tst_invoicing::printingReachesThePrinter() {
    const QString cups = qEnvironmentVariable("QW_CUPS_DIR");
    // The scheduler's folder comes from the environment. A file named unavailable inside it says
    // that the scheduler could not be set up.
    if (cups.isEmpty() || QFileInfo::exists(cups + QStringLiteral("/unavailable"))) {
        // On a CI machine the scheduler is expected, so its absence is a failure there and merely
        // a skip elsewhere.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the private print scheduler is unavailable");
        QSKIP("the private print scheduler is unavailable (it needs root)");
    }
    const QDir out(cups + QStringLiteral("/out"));
    // Taken before printing, so that files left by earlier jobs are not mistaken for this one.
    const QStringList before = out.entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
    // A client of its own, so that this test finds its job among any other test's.
    Fixture f;
    // The process id sets the name apart from that of another run which prints to the same
    // scheduler.
    const QString client = QStringLiteral("Invoice Probe %1").arg(QCoreApplication::applicationPid());
    f.client = TestApp::addClient(client);
    f.lineType =
        TestApp::addType(f.client, QStringLiteral("Probe"), QStringLiteral("1"), QStringLiteral("Line"), 65);
    const Invoices::Invoice made =
        make(f, {TestApp::addJob(QDate(2026, 3, 2), f.client, f.lineType, QStringLiteral("P-1"), 4)},
             QDate(2026, 4, 2));
    frmInvoices list;
    QVERIFY(list.select(made.number));
    list.cmdPrint->click();
    QCOMPARE(MessageBox::shown().size(), 0);
    // Printing goes straight to the printer and does not also open the PDF for the user.
    QVERIFY(platform::Shell::opened().isEmpty());
    auto printed = [&] {
        // A file counts only if it is new and its text names this client. One that is still being
        // written cannot be read yet and is looked at again on the next try.
        for (const QString& pdf : out.entryList({QStringLiteral("job-*.pdf")}, QDir::Files))
            if (!before.contains(pdf) && pdfText(out.filePath(pdf)).contains(client))
                return true;
        return false;
    };
    // The scheduler works in processes of its own, so the result is polled for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(printed(), 30000);
}

void tst_invoicing::listSavedAsSpreadsheet() {
    const Fixture f = march();
    TestApp::setToday(QDate(2026, 4, 2));
    const Invoices::Invoice first = make(f, {f.jobs.at(0)}, QDate(2026, 4, 2));
    make(f, {f.jobs.at(1)}, QDate(2026, 4, 2));
    DbError err;
    // 5.00 of the 15.00 is paid, which leaves the 10.00 that is looked for in the saved workbook.
    QVERIFY(Invoices::addPayment(first.id, {QDate(2026, 4, 2), Currency::fromUnits(50000), QString()}, &err));
    QStringList shown;
    office::setShowHandler([&shown](const QString& file) {
        shown << file;
        return true;
    });
    frmInvoices list;
    list.cmdSaveList->click();
    // The handler refers to the local list, so it is removed before that list goes out of scope.
    office::setShowHandler({});
    QCOMPARE(MessageBox::shown().size(), 0);
    QCOMPARE(shown.size(), 1);
    const QString saved = TestApp::appFolder() + QStringLiteral("/reports/Invoices 2026-04-02.xls");
    QVERIFY(QFileInfo::exists(saved));
    office::Workbook book;
    // The workbook calls give back an error, so the negation here and below means success.
    QVERIFY(!book.open(saved));
    // The heading, then the invoices as listed: newest first.
    const QStringList heading{"Number", "Date", "Client", "Due", "Total", "Paid", "Open", "State"};
    // Rows and columns of the workbook count from 1, the list from 0.
    for (int c = 0; c < heading.size(); ++c) {
        office::CellInfo cell;
        QVERIFY(!book.cell(1, c + 1, &cell));
        QCOMPARE(cell.text, heading.at(c));
    }
    office::CellInfo number, open, state;
    // Row 1 is the heading and row 2 the newer invoice, so row 3 holds 2026-001, with the open
    // amount in column 7 and the state in column 8.
    QVERIFY(!book.cell(3, 1, &number) && !book.cell(3, 7, &open) && !book.cell(3, 8, &state));
    QCOMPARE(number.text, QStringLiteral("2026-001"));
    // Compared as a value and not as text: the amount has to be a number that the spreadsheet can
    // go on calculating with.
    QCOMPARE(open.value, 10.0);
    QCOMPARE(state.text, QStringLiteral("Partly paid"));
    book.close();
    office::shutdown();
}

void tst_invoicing::typistsSeeNoInvoicesAndCannotEditBilledWork() {
    if (!TestApp::useBackend(QStringLiteral("server"))) {
        // Where a server is required the test must not pass over its absence, so it fails there
        // instead of being skipped.
        if (TestApp::serverRequired())
            QFAIL("the test server is unavailable");
        QSKIP("no test server");
    }
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long type = TestApp::addType(client, QStringLiteral("Dictation"), QStringLiteral("0.15"),
                                       QStringLiteral("Line"), 65);
    const QString typist = TestApp::serverConnection(TestApp::kTypist);
    // Inserted over the typist's own connection, so that the server takes the job as the typist's
    // work and not the owner's.
    QVERIFY(
        TestApp::execOn(typist,
                        QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,joblines) "
                                       "values (?,?,?,?,?)"),
                        {QDate(2026, 3, 3), qlonglong(client), qlonglong(type), QStringLiteral("T-1"), 200}));
    // The server holds only this one job, so the highest id is the one just inserted.
    const qlonglong job = TestApp::scalar(QStringLiteral("select max(id) from jobs")).toLongLong();
    // The owner bills the typist's job.
    Invoices::Invoice inv;
    DbError err;
    QVERIFY2(Invoices::create(client, {job}, QDate(2026, 4, 2), &inv, &err), qPrintable(err.description));
    // 200 lines at 0.15 are 30.00, and no taxes are set up in this test.
    QCOMPARE(inv.total, Currency::fromUnits(300000));
    // The typist's own raw statements are refused by the server.
    QVERIFY(!TestApp::execOn(typist, QStringLiteral("update jobs set joblines=999 where id=?"), {job}));
    // These statements go past the program altogether, so the refusal has to come from the rules
    // on the server.
    QVERIFY(!TestApp::execOn(typist, QStringLiteral("delete from jobs where id=?"), {job}));
    QVERIFY(!TestApp::execOn(typist, QStringLiteral("update invoice set invcancelled=1")));
    Recordset rs;
    // A typist may not even read the invoice table; the query fails and does not come back empty.
    QVERIFY(!rs.Open(typist, QStringLiteral("select count(*) from invoice"), {}, &err));
    QCOMPARE(TestApp::scalar(QStringLiteral("select joblines from jobs where id=?"), {job}).toInt(), 200);
    // The typist learns why the job is locked, and may not open the invoices.
    TestApp::joinServer(TestApp::kTypist);
    QString number;
    // The number is reached by way of a narrower question about one job, although the table itself
    // is closed to the typist.
    QVERIFY(Invoices::invoiceOfJob(job, &number, &err));
    QCOMPARE(number, inv.number);
    // Another typist learns nothing of it.
    QVERIFY(TestApp::scalarOn(TestApp::serverConnection(TestApp::kOtherTypist),
                              QStringLiteral("select qw_job_invoice(?)"), {job})
                .isNull());
    QString refusal;
    // The window below relies on the same rule; here it is asked directly.
    QVERIFY(!Invoices::mayInvoice(&refusal, &err));
    MessageBox::clear();
    TestApp::mainWindow()->mnuReportInvoices->trigger();
    QVERIFY(MessageBox::lastText().startsWith(
        QStringLiteral("Invoices on the database server are the agency owner's")));
    // The message comes in place of the invoice window, so no dialog may have been shown.
    QCOMPARE(Modal::shownCount(), 0);
}

void tst_invoicing::twoOwnersAtOnceGetDistinctNumbers() {
    if (!TestApp::useBackend(QStringLiteral("server"))) {
        if (TestApp::serverRequired())
            QFAIL("the test server is unavailable");
        QSKIP("no test server");
    }
    const Fixture f = march();
    QList<long> jobs;
    // Sixteen jobs, one for each invoice, so that the calls compete for the number and not for a
    // job.
    for (int i = 0; i < 16; ++i)
        jobs << TestApp::addJob(QDate(2026, 3, 20), f.client, f.lineType, QStringLiteral("P-%1").arg(i), 10);
    // Sixteen invoices made from sixteen threads, each its own session of the server.
    std::vector<std::future<QString>> made;
    // std::launch::async forces a thread for each call; a deferred call would run only at get, one
    // after the other. The job id is captured by value because the loop variable changes, while
    // the fixture outlives the futures.
    for (long j : jobs)
        made.push_back(
            std::async(std::launch::async, [&f, j] { return make(f, {j}, QDate(2026, 4, 2)).number; }));
    QSet<QString> numbers;
    // get waits for its thread, so all the calls have ended before the numbers are judged.
    for (auto& m : made)
        numbers.insert(m.get());
    // The set drops duplicates, and failed calls all bring the same empty number, so either would
    // leave fewer than sixteen.
    QCOMPARE(numbers.size(), 16);
    QVERIFY(numbers.contains(QStringLiteral("2026-001")) && numbers.contains(QStringLiteral("2026-016")));
}

void tst_invoicing::serverBackupCarriesTheInvoices() {
    if (!TestApp::useBackend(QStringLiteral("server"))) {
        if (TestApp::serverRequired())
            QFAIL("the test server is unavailable");
        QSKIP("no test server");
    }
    // The dump is made by PostgreSQL's own pg_dump, and without it there is nothing to test.
    if (ServerDump::program(QStringLiteral("pg_dump")).isEmpty())
        QSKIP("no pg_dump");
    const Fixture f = march();
    setTaxes();
    const Invoices::Invoice made = make(f, f.jobs, QDate(2026, 4, 2));
    DbError err;
    QVERIFY(Invoices::addPayment(
        made.id, {QDate(2026, 4, 9), Currency::fromUnits(500000), QStringLiteral("part")}, &err));
    const QString file = QDir(TestApp::appFolder()).filePath(QStringLiteral("server.dump"));
    // Dumped and restored over the owner's connection, since a typist cannot read the invoices.
    QVERIFY2(ServerDump::dump(TestApp::serverAddress(TestApp::kOwner), file, &err),
             qPrintable(err.description));
    // Clears the server, so that what is read afterwards can only have come from the dump.
    TestApp::emptyServer();
    QVERIFY2(ServerDump::restore(TestApp::serverAddress(TestApp::kOwner), file, &err),
             qPrintable(err.description));
    Invoices::Invoice back;
    QVERIFY2(Invoices::read(made.id, &back, &err), qPrintable(err.description));
    // Comparing the finished text covers the items, taxes and names at once. The paid amount is
    // checked on its own below, as the invoice in hand was made before the payment.
    QCOMPARE(InvoicePdf::html(back, {}, true), InvoicePdf::html(made, {}, true));
    QCOMPARE(back.paid, Currency::fromUnits(500000));
    // The restored record still ties the job to its invoice, so billing it a second time is
    // refused.
    QCOMPARE(Invoices::create(f.client, {f.jobs.at(0)}, QDate(2026, 4, 3), &back, &err), false);
    // The restored jobs are locked as before, and numbering goes on.
    QVERIFY(
        !TestApp::exec(QStringLiteral("update jobs set joblines=1 where id=?"), {qlonglong(f.jobs.at(0))}));
    // march adds the April job right after the four in the list, so its id is the first one plus
    // 4. It is the only job still free, and its invoice takes the number after the restored one.
    QCOMPARE(make(f, {f.jobs.at(0) + 4}, QDate(2026, 4, 3)).number, QStringLiteral("2026-002"));
}

QTEST_MAIN(tst_invoicing)
#include "tst_invoicing.moc"
