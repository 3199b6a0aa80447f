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
};

// Replaces the journal with the job, in one transaction.
bool write(const Job& job, DbError* err);
// The journaled job; found is false when there is none.
bool read(Entry* entry, bool* found, DbError* err);
bool clear(DbError* err);

} // namespace Journal
