// A detail report of 20,000 and of 80,000 jobs with every field, saved as .xls: with our office not
// yet running (the median of three) and with it running (the median of five), each against
// LibreOffice's own command-line conversion of the same rows written as CSV.
#include "Bench.h"

#include "domain/Currency.h"
#include "domain/TextRules.h"
#include "office/Office.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "reporting/frmReport.h"
#include "storage/Database.h"
#include "storage/modMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

namespace {

// Adds one client and one job type, then the jobs in a single transaction. The literal 1 for
// acctid, jobacctid and jobtypeid relies on empty tables, where the first rows get id 1. The first
// statement to fail ends the chain, so err describes that one.
bool fillJobs(const QDate& day, int jobs) {
    Connection cn;
    DbError err;
    if (!cn.Open(modMain::sDBConn, &err) ||
        !cn.Execute(QStringLiteral("insert into jobacct (acctname) values (?)"),
                    {QStringLiteral("Bench Clinic")}, &err) ||
        !cn.Execute(QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline) "
                                   "values (1,'Radiology',?,'Line',65)"),
                    {moneyParam(QStringLiteral("0.125"))}, &err) ||
        !cn.Execute(QStringLiteral("BEGIN"), {}, &err)) {
        std::printf("reports: cannot prepare the jobs: %s\n", qPrintable(err.description));
        return false;
    }
    const QDateTime start(day, QTime(8, 0));
    for (int i = 0; i < jobs; ++i) {
        // Characters run from 650 to 5649 and lines from 10 to 99, independently of each other.
        // Starts are 7 seconds apart, so with 80,000 jobs the last falls more than six days after
        // the first, while jobdate stays the same for all. i = 125 gets the length 0:05:07. Every
        // third job has an upload time, a day after its start; the others have a dot.
        const QVariantList values = {day,
                                     QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                                     qlonglong(650 + i % 5000),
                                     qlonglong(10 + i % 90),
                                     start.addSecs(i * 7),
                                     QStringLiteral("0:%1:%2")
                                         .arg(i % 60, 2, 10, QLatin1Char('0'))
                                         .arg(i % 59, 2, 10, QLatin1Char('0')),
                                     i % 3 ? QStringLiteral(".")
                                           : TextRules::dateTimeTextAmPm(start.addDays(1))};
        if (!cn.Execute(
                QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,jobchar,joblines,"
                               "jobstart,joblength,jobuploaded) values (?,1,1,?,?,?,?,?,?)"),
                values, &err)) {
            std::printf("reports: cannot insert a job: %s\n", qPrintable(err.description));
            return false;
        }
    }
    // The rows are kept only once this succeeds, so its result is the function's.
    return cn.Execute(QStringLiteral("COMMIT"), {}, &err);
}

// Turns one database value into a CSV field. Null is tested first and gives an empty field without
// quotes; only text is quoted, and what no test catches, such as whole numbers, goes out as
// QVariant writes it.
QString csvField(const QVariant& v) {
    if (v.isNull())
        return QString();
    // Currency is a type of this program, so its id is given at run time and has no QMetaType
    // constant to compare with.
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>().toPlainString();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("M/d/yyyy H:mm:ss"));
    if (v.metaType().id() == QMetaType::QString) {
        QString s = v.toString();
        // A quote inside a quoted field is written twice: 5" tape becomes "5"" tape".
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    return v.toString();
}

// The report's rows as CSV: title, headers and data, as they stand on the sheet.
bool writeCsv(const frmReport::Request& r, const QString& path) {
    // Runs the report's own query with its own parameters, so soffice converts the same rows that
    // FillReport is given the query for.
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn, r.sQry, r.params, &err))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The title is followed by an empty line, then the headers. sHeader is written as it stands,
    // so it must already be a comma-separated list; the Reference ID column is put in front of it
    // here.
    QByteArray out =
        "\"" + r.sReportTitle.toUtf8() + " Report\"\n\n\"Reference ID\"," + r.sHeader.toUtf8() + "\n";
    for (int row = 0; row < rs.RecordCount(); ++row) {
        QStringList fields;
        for (int c = 0; c < rs.FieldCount(); ++c)
            fields << csvField(rs.value(row, c));
        out += fields.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    // A short write counts as a failure too.
    return f.write(out) == out.size();
}

} // namespace

namespace {

// Measures one report size from start to end: application folder, jobs, request, reference, then
// the runs with the office stopped and with it running.
void reportOf(int jobs) {
    const QString app = bench::makeAppFolder(QStringLiteral("reports-%1").arg(jobs));
    const QString shipped =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../app/templates/Report.xls");
    // QFile::copy does not overwrite, so this needs a folder that has no report workbook yet.
    if (!QFile::copy(shipped, frmReport::ReportWorkbook())) {
        bench::ratio(QStringLiteral("reports: %1 not found").arg(shipped), -1, 0, 0.4);
        return;
    }
    const QDate day = platform::Clock::today();
    if (!fillJobs(day, jobs))
        return;

    // The boxes shown from here on are compared with an exact list at the end, so earlier ones
    // must not be among them.
    platform::MessageBox::clear();
    frmReport dlg;
    dlg.optDetail->setChecked(true);
    dlg.cmbClientDet->setCurrentIndex(0);
    dlg.optSave->setChecked(true);
    for (QCheckBox* c :
         {dlg.chkChar, dlg.chkLine, dlg.chkRate, dlg.chkTotal, dlg.chkStart, dlg.chkLength, dlg.chkSubmitted})
        c->setChecked(true);
    // The request is built once, outside the timing, from the options set above; every run and the
    // CSV file use it.
    frmReport::Request r;
    if (!dlg.BuildReport(&r))
        return;
    const QString saved = frmReport::ReportFileName(r.sFileTitle);
    int made = 0;
    // The old file is removed first, so a file found afterwards was written by this run. made
    // counts the runs that left one.
    auto report = [&] {
        QFile::remove(saved);
        dlg.FillReport(r.sReportType, r.sReportTitle, r.sMode, r.sQry, r.params, r.sHeader, r.sPeriod1,
                       r.sPeriod2, r.sFileTitle);
        made += QFileInfo::exists(saved) ? 1 : 0;
    };

    // The reference: soffice converting the same rows, with a profile of its own that has been
    // used once already, as ours has.
    QTemporaryDir ref;
    const QString csv = ref.filePath(QStringLiteral("report.csv"));
    if (!writeCsv(r, csv)) {
        std::printf("reports: cannot write %s\n", qPrintable(csv));
        return;
    }
    const QStringList args = {QStringLiteral("-env:UserInstallation=") +
                                  QUrl::fromLocalFile(ref.filePath(QStringLiteral("profile"))).toString(),
                              QStringLiteral("--headless"),
                              QStringLiteral("--convert-to"),
                              QStringLiteral("xls"),
                              QStringLiteral("--outdir"),
                              ref.path(),
                              csv};
    // This untimed run creates the profile, so the three measured ones do not pay for it.
    bench::runMs(QStringLiteral("soffice"), args);
    QVector<double> reference;
    for (int i = 0; i < 3; ++i) {
        // With the previous output gone, the check after the loop shows that the last run wrote
        // its file.
        QFile::remove(ref.filePath(QStringLiteral("report.xls")));
        reference << bench::runMs(QStringLiteral("soffice"), args);
    }
    if (!QFileInfo::exists(ref.filePath(QStringLiteral("report.xls")))) {
        std::printf("reports: soffice --convert-to wrote nothing\n");
        return;
    }

    QVector<double> cold, warm;
    // Stopping the office before each run puts its start into the measured time. It is not stopped
    // after the third run, so the warm runs below find it running; the two loops must keep this
    // order.
    for (int i = 0; i < 3; ++i) {
        office::shutdown();
        cold << bench::timeMs(report);
    }
    for (int i = 0; i < 5; ++i)
        warm << bench::timeMs(report);
    // Each saved report ends with the one box that names its file.
    const QString savedBox = QStringLiteral("Report saved as ") + QDir::toNativeSeparators(saved);
    QStringList shown;
    for (const auto& box : platform::MessageBox::shown())
        shown << box.text;
    // Eight is the three cold runs and the five warm ones, so both numbers change with the loops.
    // The list must match exactly: an extra box or another text fails the measurement even if all
    // eight files were written.
    if (made != 8 || shown != QStringList(8, savedBox)) {
        std::printf("reports: the report was not saved: %s\n", qPrintable(platform::MessageBox::lastText()));
        bench::ratio(QStringLiteral("detail report, %1 jobs").arg(jobs), -1, 0, 0.4);
        return;
    }
    const double refMs = bench::median(reference);
    // Both ratios use the same reference median, whose runs each start a new soffice process.
    bench::ratio(QStringLiteral("detail report, %1 jobs, office not running (median of 3)").arg(jobs),
                 bench::median(cold), refMs, 1.2);
    bench::ratio(QStringLiteral("detail report, %1 jobs, office running (median of 5)").arg(jobs),
                 bench::median(warm), refMs, 0.4);
    office::shutdown();
    QDir(app).removeRecursively();
}

} // namespace

void benchReports() {
    // reportOf reads back the boxes that were shown, so this is set before the first report.
    platform::MessageBox::setTestMode(true);
    // Each size gets its own application folder, named after its number of jobs, so the second
    // report does not include the jobs of the first.
    reportOf(20000);
    reportOf(80000);
}
