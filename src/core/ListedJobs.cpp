/*
 * Builds the join that decides which jobs are listed, counts the jobs of a client or type over
 * that same join, and words the delete question from such a count.
 */
#include "core/ListedJobs.h"

#include "core/modMain.h"

namespace ListedJobs {

QString fromSql() {
    return QStringLiteral(" from jobs,accttype,jobacct where jobs.jobtypeid=accttype.id") +
           QStringLiteral(" and jobs.jobacctid=jobacct.id");
}

namespace {
// The condition continues the where clause and holds one "?", bound to the id. On failure n is
// left as it was.
bool count(const QString& condition, qlonglong id, qlonglong* n, DbError* err) {
    Recordset rs;
    if (!rs.Open(modMain::sDBConn, QStringLiteral("select count(*)") + fromSql() + condition, {id}, err))
        return false;
    *n = rs.Eof() ? 0 : rs.Fields(0).toLongLong();
    return true;
}
} // namespace

// A job whose type is already gone drops out of the join, so it is not counted here.
bool countOfClient(qlonglong clientId, qlonglong* n, DbError* err) {
    return count(QStringLiteral(" and jobs.jobacctid=?"), clientId, n, err);
}

bool countOfType(qlonglong typeId, qlonglong* n, DbError* err) {
    return count(QStringLiteral(" and jobs.jobtypeid=?"), typeId, n, err);
}

QString deleteQuestion(const QString& what, qlonglong n) {
    if (n <= 0)
        return QStringLiteral("Are you sure you want to delete this %1?").arg(what);
    if (n == 1)
        return QStringLiteral("This %1 has 1 job. It will no longer be listed or reported. Delete anyway?")
            .arg(what);
    return QStringLiteral("This %1 has %2 jobs. They will no longer be listed or reported. Delete anyway?")
        .arg(what)
        .arg(n);
}

} // namespace ListedJobs
