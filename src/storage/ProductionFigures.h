#pragma once

#include "domain/Currency.h"
#include "storage/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

// The production view's figures: one aggregate query per chart, over the jobs the job list lists
// (ListedJobs), each job's amount rounded to the cent before it is summed.
namespace ProductionFigures {

// Which jobs count: a period, and optionally one client, one type and (the owner on the agency's
// server) one typist. An invalid id or an empty typist is "All".
struct Filter {
    QDate first;
    QDate last;
    QVariant clientId;
    QVariant typeId;
    QString typist;
};

// One day's work. Lines are those of Line jobs (a report's 1 and a miscellaneous quantity are no
// lines); timed seconds are those of every job with a stored length.
struct Day {
    QDate date;
    qlonglong jobs = 0;
    qlonglong lines = 0;
    qlonglong timedSeconds = 0;
    Currency amount;
};
// The days of the filter's period that have jobs, in order.
bool days(const Filter& filter, QVector<Day>* out, DbError* err);

// A day's timed line work: the lines of the Line jobs with a stored length, and those lengths.
struct TimedLines {
    QDate date;
    qlonglong lines = 0;
    qlonglong seconds = 0;
};
// The days of the period with timed line work, in order; days without are not there.
bool timedLines(const Filter& filter, QVector<TimedLines>* out, DbError* err);

// The amounts of the twelve months ending with the month of `lastMonth`, oldest first (the filter's
// client, type and typist apply; its period does not). A month without jobs is 0.
bool months(const Filter& filter, const QDate& lastMonth, QVector<Currency>* out, DbError* err);

// The period's amount per client, largest first (by name where equal).
struct ClientAmount {
    qlonglong clientId = 0;
    QString name;
    Currency amount;
};
bool clients(const Filter& filter, QVector<ClientAmount>* out, DbError* err);

// The aggregate SELECT behind each of the above, its values bound in the order of its "?" marks
// (the benchmark runs them with the database's own tool).
struct Query {
    QString sql;
    QVariantList params;
};
Query daysQuery(const Filter& filter);
Query timedLinesQuery(const Filter& filter);
Query monthsQuery(const Filter& filter, const QDate& lastMonth);
Query clientsQuery(const Filter& filter);

// The SQL of a job's stored length in seconds ("m:s" or "h:m:s", with or without leading zeros); 0
// for a job without one. Names the table jobs.
QString lengthSecondsSql();

} // namespace ProductionFigures
