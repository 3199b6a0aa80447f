// Start-up against a bare Qt main window, and the job list over 200,000 jobs against the
// database's own command-line tool running the same SELECT.
#include "Bench.h"

#include "domain/Periods.h"
#include "platform/Clock.h"
#include "storage/modMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <cstdio>
#include <sqlcipher/sqlite3.h>

namespace {

constexpr int kRuns = 7;
const QString kKey = QStringLiteral("kqRW3071TeP");

void fillJobs(const QString& dir) {
    sqlite3* db = nullptr;
    const QByteArray file = (dir + QStringLiteral("/data/dB.mdb")).toUtf8();
    const QByteArray key = kKey.toUtf8();
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, key.constData(), key.size());
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QString& sql : bench::listClientsSql())
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,jobstart,jobchar,joblines,"
                       "joblength,jobuploaded) values (?,?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    for (int i = 0; i < bench::kListJobs; ++i) {
        const bench::ListJob j = bench::listJob(i);
        const QByteArray date = j.date.toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(st, 1, date.constData(), date.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, j.client);
        sqlite3_bind_int(st, 3, j.type);
        sqlite3_bind_text(st, 4, j.reference.constData(), j.reference.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, j.start.constData(), j.start.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 6, j.characters);
        sqlite3_bind_int(st, 7, j.lines);
        sqlite3_bind_text(st, 8, bench::kListJobLength, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 9, bench::kListJobUploaded, -1, SQLITE_STATIC);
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
    return bench::median(runs);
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
                     bench::median(app), bench::median(bare), 1.2);
    }

    const QString dir = bench::makeAppFolder(QStringLiteral("core"));
    std::printf("making %d jobs over ten years...\n", bench::kListJobs);
    std::fflush(stdout);
    fillJobs(dir);

    const QDate day(2024, 2, 14);
    const bench::JobListTimes times = bench::timeJobList(day, kRuns);
    const QDate today = platform::Clock::today();
    const double cliDay = cliMs(dir, bench::withLiterals(bench::jobListSql(false), {day}));
    const double cliMonth =
        cliMs(dir, bench::withLiterals(bench::jobListSql(true),
                                       {Periods::MonthFirst(today), Periods::MonthLast(today)}));
    // The first operation of a run derives the database key; it is part of what the user waits for.
    bench::ratio(QStringLiteral("ShowList job (first of the run, with the key derivation)"), times.firstMs,
                 cliDay, 2);
    bench::ratio(QStringLiteral("ShowList job"), bench::median(times.dayMs), cliDay, 2);
    bench::ratio(QStringLiteral("List This Month"), bench::median(times.monthMs), cliMonth, 2);
    bench::figure(QStringLiteral("peak memory"), bench::peakRssMb(), QStringLiteral("MB"), 200);
}
