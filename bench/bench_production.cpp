// The production view filled for This Month with its twelve-month chart, over 200,000 jobs, against the
// engine running the same aggregate SELECTs in this process with the key already derived.
#include "Bench.h"

#include "domain/Periods.h"
#include "platform/Clock.h"
#include "production/frmProduction.h"
#include "storage/ProductionFigures.h"

#include <QCoreApplication>
#include <QLabel>
#include <cstdio>

namespace {

constexpr int kRuns = 7;

} // namespace

void benchProduction() {
    const QString dir = bench::makeAppFolder(QStringLiteral("production"));
    std::printf("making %d jobs over ten years...\n", bench::kListJobs);
    std::fflush(stdout);
    bench::fillListJobs(dir);
    // A month inside the ten years, so that This Month and the twelve months before it are full.
    const QDate today(2026, 11, 20);
    platform::Clock::setNow(QDateTime(today, QTime(10, 0)));

    QVector<double> ours;
    QString summary;
    for (int i = 0; i < kRuns + 1; ++i) {
        const double ms = bench::timeMs([&] {
            frmProduction w;
            summary = w.lblSummary->text();
        });
        // The first opening loads the charts module and derives the key: not part of the comparison.
        if (i > 0)
            ours << ms;
    }
    std::printf("This Month: %s\n", qPrintable(summary));

    ProductionFigures::Filter f;
    f.first = Periods::MonthFirst(today);
    f.last = Periods::MonthLast(today);
    double engine = 0;
    for (const ProductionFigures::Query& q :
         {ProductionFigures::daysQuery(f), ProductionFigures::timedLinesQuery(f),
          ProductionFigures::monthsQuery(f, today), ProductionFigures::clientsQuery(f)}) {
        int rows = 0;
        engine += bench::engineMs(dir, q.sql, q.params, &rows, kRuns);
    }
    bench::ratio(QStringLiteral("Production window filled for This Month and the 12 months"),
                 bench::median(ours), engine, 1.5);
    platform::Clock::setNow(QDateTime());
}
