/*
 * Turns the job rows of the turnaround query into the rows of a sheet in one pass. rows() adds
 * each job to its group's Summary and to the overall one, emits a summary row when the group's
 * name changes, and sets late jobs aside to list after the summaries. jobColumnsSql() fixes the
 * column order that rows() reads by position, so the two must change together. The rules for times
 * and lateness come from Turnaround, and the caller's now stands in for the end of unfinished
 * jobs.
 */
#include "reporting/TurnaroundReport.h"

#include "domain/TextRules.h"
#include "domain/Turnaround.h"

#include <QStringList>

namespace TurnaroundReport {

namespace {

// Columns A to G; the rows written out as lists below must hold this many cells too.
constexpr int kWidth = 7;

QString timeText(const QDateTime& t) {
    return Turnaround::timeText(t);
}

QVector<QVariant> summaryRow(const QString& name, const Turnaround::Summary& s) {
    const std::optional<qint64> average = s.averageSeconds();
    const std::optional<double> share = s.onTimeShare();
    // Average, longest and share stay empty rather than zero when there is no value to show. The
    // last cell is filler, since column G is used by the late jobs.
    return {name,
            s.jobs,
            s.finished,
            average ? QVariant(Turnaround::hoursText(*average)) : QVariant(),
            s.finished ? QVariant(Turnaround::hoursText(s.longestSeconds)) : QVariant(),
            share ? QVariant(*share) : QVariant(),
            QVariant()};
}

struct Late {
    QString group;
    QString reference;
    Turnaround::JobTimes times;
};

} // namespace

QString jobColumnsSql() {
    return QStringLiteral(",jobs.jobreference,jobs.jobdate,jobs.jobstart,jobs.jobreceived,jobs.jobdue,"
                          "jobs.jobuploaded,jobs.jobfinished");
}

QStringList headers() {
    return {QStringLiteral("Jobs"), QStringLiteral("Finished"), QStringLiteral("Average (h:mm)"),
            QStringLiteral("Longest (h:mm)"), QStringLiteral("On time")};
}

QString finishNote() {
    return QStringLiteral(
        "Finished: submitted as stamped; a job never stamped, when first saved with its lines.");
}

QVector<QVector<QVariant>> rows(const QVector<QVector<QVariant>>& jobs, bool byType, const QDateTime& now) {
    QVector<QVector<QVariant>> out;
    QVector<Late> late;
    Turnaround::Summary all, group;
    QString name;
    // Keeps the first job from closing a group that was never opened, and after the loop tells
    // whether a last group is still to be emitted. With no jobs the sheet still gets its All row.
    bool first = true;
    for (const QVector<QVariant>& row : jobs) {
        // The group's name in the first column, the job's columns after it.
        QVector<QVariant> j = row;
        // Folds client and type into one name so that the job's columns have the same positions in
        // both reports: 1 reference, 2 date, 3 start, 4 received, 5 due, 6 uploaded, 7 finished.
        if (byType && j.size() > 1) {
            j[1] = j.at(0).toString() + QStringLiteral(" \u2013 ") + j.at(1).toString();
            j.removeFirst();
        }
        const QString g = j.value(0).toString();
        if (!first && g != name) {
            out.append(summaryRow(name, group));
            group = Turnaround::Summary();
        }
        first = false;
        name = g;
        const QDateTime start = j.value(3).toDateTime();
        Turnaround::JobTimes t;
        t.received = Turnaround::receivedOf(j.value(4).toDateTime(), j.value(2).toDate(), start);
        t.due = j.value(5).toDateTime();
        t.finish = Turnaround::finishOf(j.value(6).isNull() ? QString() : j.value(6).toString(),
                                        j.value(7).toDateTime());
        group.add(t, now);
        all.add(t, now);
        if (Turnaround::isLate(t, now))
            late.append({g, j.value(1).toString(), t});
    }
    if (!first)
        out.append(summaryRow(name, group));
    out.append(summaryRow(QStringLiteral("All"), all));
    if (!late.isEmpty()) {
        const QVector<QVariant> blank(kWidth);
        out.append(blank);
        out.append({QStringLiteral("Late jobs"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                    QVariant()});
        out.append({QString(), QStringLiteral("Reference"), QStringLiteral("Received"), QStringLiteral("Due"),
                    QStringLiteral("Finished"), QStringLiteral("Finished by"),
                    QStringLiteral("Late by (h:mm)")});
        for (const Late& l : late) {
            // An unfinished job is measured up to now: due at 10:00 with now at 11:30, secsTo
            // gives 5400 seconds.
            const QDateTime end = l.times.finish.at.isValid() ? l.times.finish.at : now;
            out.append({l.group, l.reference, timeText(l.times.received), timeText(l.times.due),
                        l.times.finish.at.isValid() ? timeText(l.times.finish.at) : QStringLiteral("not yet"),
                        Turnaround::finishedByText(l.times.finish.by),
                        Turnaround::hoursText(l.times.due.secsTo(end))});
        }
    }
    out.append(QVector<QVariant>(kWidth));
    QVector<QVariant> note(kWidth);
    note[0] = finishNote();
    out.append(note);
    return out;
}

} // namespace TurnaroundReport
