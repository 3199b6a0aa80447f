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

namespace {

constexpr int kRuns = 7;
double cliMs(const QString& dir, const QString& select) {
    const QByteArray script = "PRAGMA key='" + bench::kListKey.toUtf8() + "';\n" + select.toUtf8() + ";\n";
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
    bench::fillListJobs(dir);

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
