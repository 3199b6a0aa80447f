#pragma once

#include "storage/DbTypes.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// The owner's approval of a typist's work on the agency's server (modMain::sDBConn): approved jobs
// are kept from the typist by the server itself; the owner unlocks one with a reason, recorded in the
// audit the owner lists.
namespace Approvals {

// Approves the typist's jobs stamped submitted and not approved yet; `count` says how many.
bool approve(const QString& typist, int* count, DbError* err);

// Takes the approval off a job, recording who, when and why; one transaction.
bool unlock(qlonglong jobId, const QString& reason, DbError* err);

struct AuditEntry {
    qlonglong jobId = 0;
    QString what; // "unlocked"
    QString reason;
    QString by;
    QDateTime at;
};
// For a typist, "Approved by <owner> on <date>" of an approved job; empty for the owner (who may
// change it), for a job not approved, and on the local files.
bool approvedText(qlonglong jobId, QString* text, DbError* err);

// The audit, oldest first.
bool audit(QVector<AuditEntry>* out, DbError* err);

} // namespace Approvals
