#pragma once

#include "core/Database.h"

#include <QString>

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

} // namespace ListedJobs
