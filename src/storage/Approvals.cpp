/*
 * Approval state sits in two columns of a job's row, set together by approve and nulled together
 * by unlock. Each unlock also adds a jobaudit row, which audit reads back. The calls share no
 * state but the connection string, and each opens its own connection.
 */
#include "storage/Approvals.h"

#include "domain/TextRules.h"
#include "storage/Database.h"
#include "storage/modMain.h"

namespace Approvals {

// Jobs already approved are skipped, so a second run keeps their first time and approver and
// counts only new ones. On failure `count` is left untouched.
bool approve(const QString& typist, int* count, DbError* err) {
    Connection cn;
    if (!cn.Open(modMain::sDBConn, err) ||
        !cn.Execute(QStringLiteral("update jobs set jobapproved=localtimestamp, jobapprovedby=current_user "
                                   "where jobowner=? and jobapproved is null and jobuploaded is not null and "
                                   "jobuploaded<>'.'"),
                    {typist}, err))
        return false;
    *count = cn.rowsAffected();
    return true;
}

bool unlock(qlonglong jobId, const QString& reason, DbError* err) {
    Connection cn;
    if (!cn.Open(modMain::sDBConn, err) || !cn.Execute(QStringLiteral("BEGIN"), {}, err))
        return false;
    bool ok = cn.Execute(QStringLiteral("update jobs set jobapproved=null, jobapprovedby=null where id=? and "
                                        "jobapproved is not null"),
                         {jobId}, err);
    // The count must be read before the insert, because each Execute resets it. Zero rows means no
    // audit entry is written for a job that was not approved.
    if (ok && cn.rowsAffected() == 0) {
        setDbError(err, 3, QStringLiteral("The job is not approved, so there is nothing to unlock."));
        ok = false;
    }
    ok = ok &&
         cn.Execute(
             QStringLiteral("insert into jobaudit (jobid,auditwhat,auditreason) values (?,'unlocked',?)"),
             {jobId, reason}, err) &&
         cn.Execute(QStringLiteral("COMMIT"), {}, err);
    // A failed COMMIT ends here too. The null error keeps the first failure's words in `err`.
    if (!ok)
        cn.Execute(QStringLiteral("ROLLBACK"), {}, nullptr);
    return ok;
}

bool approvedText(qlonglong jobId, QString* text, DbError* err) {
    text->clear();
    // pg_has_role exists only on the server, so local files answer with empty text and success.
    if (!Connection::isServerConnectionString(modMain::sDBConn))
        return true;
    Recordset rs;
    if (!rs.Open(
            modMain::sDBConn,
            QStringLiteral("select jobapprovedby,jobapproved from jobs where id=? and jobapproved is not "
                           "null and not pg_has_role(current_user,'quillwright_owner','member')"),
            {jobId}, err))
        return false;
    if (!rs.Eof())
        *text = QStringLiteral("Approved by %1 on %2")
                    .arg(rs.Fields(0).toString(), TextRules::dateText(rs.Fields(1).toDate()));
    return true;
}

bool audit(QVector<AuditEntry>* out, DbError* err) {
    // Rows are appended only after the whole read succeeds, so a failure leaves the list empty.
    out->clear();
    Recordset rs;
    if (!rs.Open(
            modMain::sDBConn,
            QStringLiteral("select jobid,auditwhat,auditreason,auditby,auditat from jobaudit order by id"),
            {}, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        out->append({rs.Fields(0).toLongLong(), rs.Fields(1).toString(), rs.Fields(2).toString(),
                     rs.Fields(3).toString(), rs.Fields(4).toDateTime()});
    return true;
}

} // namespace Approvals
