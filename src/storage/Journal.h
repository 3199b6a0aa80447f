#pragma once

#include "domain/Job.h"
#include "storage/Database.h"

#include <QDateTime>

// The crash journal: the loaded job as the frame holds it (fields, clock and the row version it was
// loaded with), kept in a table of its own in the local job file (also while the jobs are on the
// agency's server), one row, so that a job survives a crash or a power cut. The table is made with
// the database and, in a database from before it, at the journal's first use.
namespace Journal {

struct Entry {
    // The job's fields as they were; its clock stands paused at the journaled total.
    Job job;
    // The clock was running when the journal was written.
    bool running = false;
    QDateTime written;
    // Why the row cannot be used (a job that is not there, a clock below 0 or beyond any working day's
    // bound, negative characters or lines): such a row is told of, never applied. Empty for a good row.
    QString problem;
};

// The longest clock a journal row may hold: far beyond any job, short of any overflow.
constexpr qint64 kLongestClockMs = qint64(1000) * 3600 * 1000;

// Replaces the journal with the job, in one transaction.
bool write(const Job& job, DbError* err);
// The journaled job; found is false when there is none. The row is checked (Entry::problem) against
// the job database in use; false, with the error, where that cannot be asked.
bool read(Entry* entry, bool* found, DbError* err);
bool clear(DbError* err);

} // namespace Journal
