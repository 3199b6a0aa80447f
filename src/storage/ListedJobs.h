#pragma once

#include "storage/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// The jobs that are listed, counted, reported and offered for stamping: those whose account/job type
// and client both still exist. Deleting a client or a type hides its jobs; their rows stay.
namespace ListedJobs {

// " from jobs,accttype,jobacct where ..." joining a job to its type and its client; more conditions
// follow with " and ...".
QString fromSql();

// How many listed jobs a client or a type has, the ones its deletion would hide.
bool countOfClient(qlonglong clientId, qlonglong* count, DbError* err);
bool countOfType(qlonglong typeId, qlonglong* count, DbError* err);

// The question before a delete that hides jobs ("client", "acct/type"); with no jobs to hide, the
// plain question "Are you sure you want to delete this client?".
QString deleteQuestion(const QString& what, qlonglong count);

// " AND (jobs.jobuploaded=? OR jobs.jobuploaded IS NULL)" with its parameter: the jobs not yet
// submitted (not finished).
QString unfinishedCondition(QVariantList* params);
// The Due view's order: STAT jobs first, then by due time (jobs without one last), then as added.
QString dueOrder();

// The listed jobs not yet submitted that are due from `from` to `to`, for the warning before them.
struct DueJob {
    qlonglong id = 0;
    QString reference;
    QString client;
    QDateTime due;
    bool stat = false;
};
bool unfinishedDueBetween(const QDateTime& from, const QDateTime& to, QVector<DueJob>* out, DbError* err);

// On the agency's server each job's owner (jobs.jobowner) is the role that saved it; its owner sees
// every typist's jobs, a typist only their own. None of this exists on the local files.

// True when the job database is the server and this program is connected to it as the owner. Asks
// the server; on the local files nothing is asked.
bool seesEveryTypist();

// The roles that own jobs, in order: each typist with jobs, and whoever else saved some (the owner,
// a typist since removed from the role). Empty on the local files.
bool owners(QStringList* names, DbError* err);

// " AND jobs.jobowner=?": the jobs of one owner.
QString ownerCondition();

} // namespace ListedJobs
