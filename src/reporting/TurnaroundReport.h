#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

// The turnaround report's rows: a summary row a client (or type) with its jobs, how many are
// finished, the average and longest received-to-finished time, and the share finished on time;
// a row for all of them; then the late jobs, each with its times, and what "finished" means.
namespace TurnaroundReport {

// The SELECT's columns after the group's name, in order, for the query to name.
QString jobColumnsSql();
// The sheet's header row over the summary (after column A's header).
QStringList headers();

// rows: the query's rows, ordered by group: the client's name, for a report by type the type's name
// after it (a type is a client's own: "Acme Clinic – Radiology"), then jobColumnsSql(). Each output
// row has columns A to G; the share on time is a number (0 to 1), the times are texts.
QVector<QVector<QVariant>> rows(const QVector<QVector<QVariant>>& jobs, bool byType, const QDateTime& now);

// The line under the late jobs that says what "finished" is and why.
QString finishNote();

} // namespace TurnaroundReport
