// Start-up as the application's main() runs it, on a private X server, against two bare Qt main
// windows; the longest stall of the event loop in the first seconds; and the job list over 200,000
// jobs against the same SELECT run in this process through the engine, the key already derived.
#include "Bench.h"

#include "domain/Periods.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>

namespace {

constexpr int kRuns = 7;

// The program in a folder of its own, made ready by the set-up as an installed desk would be.
QString startupFolder() {
    const QString dir = QDir::temp().filePath(QStringLiteral("quillwright-bench/startup"));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString program = dir + QStringLiteral("/quillwright");
    if (!QFile::copy(QStringLiteral(QW_PROGRAM), program) ||
        QProcess::execute(QStringLiteral(QW_SETUP), {dir}) != 0)
        return QString();
    return program;
}

void startUp() {
    const QString here = QCoreApplication::applicationDirPath();
    const QString program = startupFolder();
    bench::PrivateDisplay display;
    if (program.isEmpty() || !display.ok()) {
        bench::ratio(QStringLiteral("start-up: no private X server or no program to start"), -1, 0, 1.2);
        return;
    }
    QProcessEnvironment appEnv = display.env();
    appEnv.insert(QStringLiteral("QW_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    const QString bare = here + QStringLiteral("/bench-startup-bare");
    const QString menus = here + QStringLiteral("/bench-startup-menus");
    const QByteArray painted("painted\n");
    // Once each before measuring: the first start of the folder sets it up, and every file is read.
    bench::msUntilLine(program, {}, appEnv, painted);
    bench::msUntilLine(bare, {}, display.env(), painted);
    bench::msUntilLine(menus, {}, display.env(), painted);
    QVector<double> ours, bareMs, menusMs;
    for (int i = 0; i < kRuns; ++i) {
        ours << bench::msUntilLine(program, {}, appEnv, painted);
        bareMs << bench::msUntilLine(bare, {}, display.env(), painted);
        menusMs << bench::msUntilLine(menus, {}, display.env(), painted);
    }
    const double o = bench::median(ours), b = bench::median(bareMs), m = bench::median(menusMs);
    std::printf("start-up to the first paint, main() on xcb, against a bare Qt main window: ours %.1f ms, "
                "reference %.1f ms, ratio %.2f (no target)\n",
                o, b, b > 0 ? o / b : 0);
    bench::ratio(QStringLiteral("start-up to the first paint, main() on xcb, against a bare Qt main window "
                                "with the five menus and an empty MDI area"),
                 o, m, 1.2);

    // The longest the window stood still in the first three seconds: the unlock among them.
    QProcessEnvironment stallEnv = display.env();
    stallEnv.insert(QStringLiteral("QW_MEASURE_STALLS"), QStringLiteral("3000"));
    QVector<double> stalls;
    for (int i = 0; i < 3; ++i) {
        QByteArray out;
        bench::msUntilLine(program, {}, stallEnv, QByteArray(" ms\n"), &out);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("longest stall ([0-9.]+) ms")).match(QString::fromUtf8(out));
        stalls << (match.hasMatch() ? match.captured(1).toDouble() : -1);
    }
    std::sort(stalls.begin(), stalls.end());
    bench::figure(QStringLiteral("longest stall of the event loop in the first 3 s after start (median of 3, "
                                 "worst %1 ms)")
                      .arg(stalls.last(), 0, 'f', 1),
                  bench::median(stalls), QStringLiteral("ms"), 50);
}

} // namespace

void benchCore() {
    startUp();

    const QString dir = bench::makeAppFolder(QStringLiteral("core"));
    std::printf("making %d jobs over ten years...\n", bench::kListJobs);
    std::fflush(stdout);
    bench::fillListJobs(dir);

    // "This Month" is the month of that day, so that it lists a month of the ten years.
    const QDate day(2024, 2, 14);
    platform::Clock::setNow(QDateTime(day, QTime(10, 0)));
    const bench::JobListTimes times = bench::timeJobList(day, kRuns);
    for (const QString& m : times.messages)
        std::printf("core: the window said: %s\n", qPrintable(m));
    const QDate today = platform::Clock::today();
    int dayRows = 0, monthRows = 0;
    const double engineDay = bench::engineMs(dir, bench::jobListSql(false), {day}, &dayRows, kRuns);
    const double engineMonth =
        bench::engineMs(dir, bench::jobListSql(true), {Periods::MonthFirst(today), Periods::MonthLast(today)},
                        &monthRows, kRuns);
    if (dayRows != times.dayCount || monthRows != times.monthCount)
        std::printf("core: MISSED: the engine listed %d and %d jobs, the window %d and %d\n", dayRows,
                    monthRows, times.dayCount, times.monthCount);
    // The first operation of a run derives the database key; it is part of what the user waits for.
    bench::note(QStringLiteral("ShowList job, the first of the run (opening the database, with the key "
                               "derivation)"),
                times.firstMs, QStringLiteral("ms"));
    bench::ratio(
        QStringLiteral("ShowList job, grid filled, against the engine's SELECT in-process (median of "
                       "7)"),
        bench::median(times.dayMs), engineDay, 2.0);
    bench::ratio(QStringLiteral("List This Month, grid filled, against the engine's SELECT in-process "
                                "(median of 7)"),
                 bench::median(times.monthMs), engineMonth, 2.0);
    platform::Clock::setNow(QDateTime());
}
