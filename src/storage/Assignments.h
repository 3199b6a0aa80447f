#pragma once

#include "storage/DbTypes.h"

#include <QString>
#include <QStringList>

// Whose job it is, on the agency's server (the job database of modMain::sDBConn): the owner adds a job for a
// typist and moves a job from one typist to another. The server's policies let only the owner write another
// role's jobs.
namespace Assignments {

// The login roles that are members of quillwright_typist, by name; empty on the local files.
bool typists(QStringList* out, DbError* err);

// Gives job `jobId` to `role` (a typist, or the owner connected). Refused, with the words in
// `refusal` and false, when the job is on an invoice, is not there, or `role` is no typist; the job's
// row version changes, so a save of it open elsewhere asks first.
bool moveJob(qlonglong jobId, const QString& role, QString* refusal, DbError* err);

} // namespace Assignments
