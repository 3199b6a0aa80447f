// Start-up against a bare Qt main window, and the job list over 200,000 jobs against the
// database's own command-line tool running the same SELECT.
#include "Bench.h"

#include "app/mdiMain.h"
#include "core/Database.h"
#include "core/modMain.h"
#include "platform/MessageBox.h"
#include "workspace/frmJobs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <sqlcipher/sqlite3.h>

namespace {

constexpr int kJobs = 200000;
constexpr int kRuns = 7;
const QString kKey = QStringLiteral("kqRW3071TeP");

double median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Ten years of jobs, about 55 a working day, for 20 clients with 3 types each.
void fillJobs(const QString& dir) {
    sqlite3* db = nullptr;
    const QByteArray file = (dir + QStringLiteral("/data/dB.mdb")).toUtf8();
    const QByteArray key = kKey.toUtf8();
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, key.constData(), key.size());
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int c = 1; c <= 20; ++c) {
        const QByteArray sql =
            QStringLiteral("insert into jobacct (acctname) values ('Client %1')").arg(c).toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        for (int t = 0; t < 3; ++t) {
            const QByteArray ts =
                QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctcharline,acctunit) "
                               "values (%1,'Type %2',%3,65,'Line')")
                    .arg(c)
                    .arg(t)
                    .arg(0.1 + 0.01 * t)
                    .toUtf8();
            sqlite3_exec(db, ts.constData(), nullptr, nullptr, nullptr);
        }
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,jobstart,jobchar,joblines,"
                       "joblength,jobuploaded) values (?,?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    const QDate first(2016, 12, 19);
    for (int i = 0; i < kJobs; ++i) {
        const QDate d = first.addDays(i * 3650LL / kJobs);
        const int type = 1 + i % 60;
        const QByteArray date = d.toString(Qt::ISODate).toUtf8();
        const QByteArray ref = QByteArray("R") + QByteArray::number(100000 + i);
        const QByteArray start = date + " 09:15:00";
        sqlite3_bind_text(st, 1, date.constData(), date.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 1 + (type - 1) / 3);
        sqlite3_bind_int(st, 3, type);
        sqlite3_bind_text(st, 4, ref.constData(), ref.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, start.constData(), start.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 6, 6500 + i % 900);
        sqlite3_bind_int(st, 7, 100 + i % 14);
        sqlite3_bind_text(st, 8, "12:5", 4, SQLITE_STATIC);
        sqlite3_bind_text(st, 9, "2/1/2024 9:00 AM", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

double cliMs(const QString& dir, const QString& select) {
    const QByteArray script = "PRAGMA key='" + kKey.toUtf8() + "';\n" + select.toUtf8() + ";\n";
    QVector<double> runs;
    for (int i = 0; i < kRuns; ++i)
        runs << bench::runMs(QStringLiteral("sqlcipher"), {dir + QStringLiteral("/data/dB.mdb")}, script);
    return median(runs);
}

// The SELECT the workspace runs, with the bound values written in for the command-line tool.
QString jobSelect(const QString& period) {
    return QStringLiteral("select jobs.id,jobs.jobdate,jobs.jobacctid,jobs.jobtypeid,jobs.jobreference,"
                          "jobs.jobstart,jobs.joblength,jobs.jobuploaded,jobs.joblines,jobs.joblines * "
                          "accttype.acctrate from jobs,accttype where jobs.jobtypeid=accttype.id") +
           period + QStringLiteral(" order by jobs.ID asc");
}

} // namespace

void benchCore() {
    const QString here = QCoreApplication::applicationDirPath();
    {
        QVector<double> app, bare;
        for (int i = 0; i < kRuns; ++i) {
            app << bench::runMs(here + QStringLiteral("/bench-startup-app"), {});
            bare << bench::runMs(here + QStringLiteral("/bench-startup-bare"), {});
        }
        bench::ratio(QStringLiteral("start-up to the main window shown, against a bare Qt main window"),
                     median(app), median(bare), 1.2);
    }

    const QString dir = bench::makeAppFolder(QStringLiteral("core"));
    std::printf("making %d jobs over ten years...\n", kJobs);
    std::fflush(stdout);
    fillJobs(dir);

    platform::MessageBox::setTestMode(true);
    mdiMain window;
    window.show();
    const QDate day(2024, 2, 14);
    // The first operation of a run derives the database key; it is part of what the user waits for.
    double first = bench::timeMs([&] { window.jobsWindow()->ShowList(QStringLiteral("job"), day); });
    frmJobs* w = window.existingJobsWindow();
    const int dayCount = w->adoPrimaryRS.RecordCount();
    QVector<double> showList, month;
    for (int i = 0; i < kRuns; ++i) {
        showList << bench::timeMs([&] { w->ShowList(QStringLiteral("job"), day); });
        w->optRange[2]->setChecked(true);
        month << bench::timeMs([&] { w->cmdList_Click(); });
    }
    std::printf("listed: %d jobs on one day; this month: %s jobs, %s\n", dayCount,
                qPrintable(w->txtCount->text()), qPrintable(w->txtTotal->text()));
    const QDate today = QDate::currentDate();
    const QString monthClause =
        QStringLiteral(" AND jobdate Between '%1' and '%2'")
            .arg(QDate(today.year(), today.month(), 1).toString(Qt::ISODate),
                 QDate(today.year(), today.month(), today.daysInMonth()).toString(Qt::ISODate));
    const double cliDay = cliMs(dir, jobSelect(QStringLiteral(" AND jobdate='2024-02-14'")));
    const double cliMonth = cliMs(dir, jobSelect(monthClause));
    bench::ratio(QStringLiteral("ShowList job (first of the run, with the key derivation)"), first, cliDay,
                 2);
    bench::ratio(QStringLiteral("ShowList job"), median(showList), cliDay, 2);
    bench::ratio(QStringLiteral("List This Month"), median(month), cliMonth, 2);
    bench::figure(QStringLiteral("peak memory"), bench::peakRssMb(), QStringLiteral("MB"), 200);
    platform::MessageBox::setTestMode(false);
}
