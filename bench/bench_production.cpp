// The production view filled for This Month with its twelve-month chart, over 200,000 jobs, against the
// database's own command-line tool running the same aggregate SELECTs, timed inside the tool
// (".timer on") so that its start and the key derivation are left out.
#include "Bench.h"

#include "domain/Periods.h"
#include "platform/Clock.h"
#include "production/frmProduction.h"
#include "storage/ProductionFigures.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <cstdio>

namespace {

constexpr int kRuns = 7;

// The tool's own time for the SELECTs: the sum of their "Run Time: real" lines, the first statement
// (which derives the key) left out.
double toolQueryMs(const QString& dir, const QStringList& selects) {
    QByteArray script = "PRAGMA key='" + bench::kListKey.toUtf8() + "';\n";
    script += "select count(*) from sqlite_master;\n.timer on\n";
    for (const QString& s : selects)
        script += s.toUtf8() + ";\n";
    static const QRegularExpression realTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    QVector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        QByteArray out;
        bench::runMs(QStringLiteral("sqlcipher"), {dir + QStringLiteral("/data/dB.mdb")}, script, &out);
        double seconds = 0;
        int statements = 0;
        for (auto m = realTime.globalMatch(QString::fromUtf8(out)); m.hasNext(); ++statements)
            seconds += m.next().captured(1).toDouble();
        if (statements != selects.size())
            std::printf("the tool timed %d of %d statements\n", statements, int(selects.size()));
        runs << seconds * 1000;
    }
    return bench::median(runs);
}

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
    QStringList selects;
    for (const ProductionFigures::Query& q :
         {ProductionFigures::daysQuery(f), ProductionFigures::timedLinesQuery(f),
          ProductionFigures::monthsQuery(f, today), ProductionFigures::clientsQuery(f)})
        selects << bench::withLiterals(q.sql, q.params);
    const double tool = toolQueryMs(dir, selects);
    bench::ratio(QStringLiteral("Production window filled for This Month and the 12 months"),
                 bench::median(ours), tool, 1.5);
    platform::Clock::setNow(QDateTime());
}
