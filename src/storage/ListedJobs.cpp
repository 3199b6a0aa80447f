/*
 * Builds the SQL pieces that decide which jobs count as listed, and runs the small queries made
 * from them. fromSql() ends inside its where clause, so conditions are appended to it as " and
 * ..." and their parameters must be added in the order of the question marks. The queries run on
 * the job database in use, and those about owners give an empty answer on the local files.
 */
#include "storage/ListedJobs.h"

#include "storage/DatabaseSettings.h"
#include "storage/modMain.h"

namespace ListedJobs {

// An inner join: a job whose type or client row is gone matches nothing and drops out.
QString fromSql() {
    return QStringLiteral(" from jobs,accttype,jobacct where jobs.jobtypeid=accttype.id") +
           QStringLiteral(" and jobs.jobacctid=jobacct.id");
}

namespace {
// The condition must hold exactly one question mark, which `id` fills.
bool count(const QString& condition, qlonglong id, qlonglong* n, DbError* err) {
    Recordset rs;
    if (!rs.Open(modMain::sDBConn, QStringLiteral("select count(*)") + fromSql() + condition, {id}, err))
        return false;
    *n = rs.Eof() ? 0 : rs.Fields(0).toLongLong();
    return true;
}
} // namespace

bool countOfClient(qlonglong clientId, qlonglong* n, DbError* err) {
    return count(QStringLiteral(" and jobs.jobacctid=?"), clientId, n, err);
}

bool countOfType(qlonglong typeId, qlonglong* n, DbError* err) {
    return count(QStringLiteral(" and jobs.jobtypeid=?"), typeId, n, err);
}

// Appends its value to `params`, so call it when the parameters of the earlier conditions are
// already in the list.
QString unfinishedCondition(QVariantList* params) {
    *params << QStringLiteral(".");
    return QStringLiteral(" AND (jobs.jobuploaded=? OR jobs.jobuploaded IS NULL)");
}

// The case gives 1 to jobs without a due time and 0 to the rest, which puts them last whatever the
// database's own order of nulls.
QString dueOrder() {
    return QStringLiteral(" order by jobs.jobstat desc,case when jobs.jobdue is null then 1 else 0 end,"
                          "jobs.jobdue asc,jobs.id asc");
}

bool unfinishedDueBetween(const QDateTime& from, const QDateTime& to, QVector<DueJob>* out, DbError* err) {
    out->clear();
    // The due times' index finds the few jobs of the coming minutes among all.
    QVariantList params{from, to};
    // Three question marks, filled by from, to and the value unfinishedCondition() appends.
    const QString sql =
        QStringLiteral("select jobs.id,jobs.jobreference,jobacct.acctname,jobs.jobdue,jobs.jobstat") +
        fromSql() + QStringLiteral(" AND jobs.jobdue BETWEEN ? AND ?") + unfinishedCondition(&params) +
        dueOrder();
    Recordset rs;
    if (!rs.Open(modMain::sDBConn, sql, params, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        out->append({rs.Fields(0).toLongLong(), rs.Fields(1).toString(), rs.Fields(2).toString(),
                     rs.Fields(3).toDateTime(), rs.Fields(4).toInt() != 0});
    return true;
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

bool seesEveryTypist() {
    if (!Connection::isServerConnectionString(modMain::sDBConn))
        return false;
    // A server that does not answer shows what the local files show; the list says why it fails.
    Connection cn;
    DbError err;
    return cn.Open(modMain::sDBConn, &err) && DatabaseSettings::membership(cn) == QLatin1String("owner");
}

bool owners(QStringList* names, DbError* err) {
    names->clear();
    if (!Connection::isServerConnectionString(modMain::sDBConn))
        return true;
    // One step through the owner index per role, not a pass over every job.
    Recordset rs;
    // Starts at the smallest owner and steps to the next larger one each time. With owners anna
    // and bea it yields anna, bea, null; the null ends the recursion and the outer select drops
    // it. An empty table yields only the null.
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("with recursive o(name) as (select min(jobowner) from jobs union all "
                                "select (select min(jobowner) from jobs where jobowner>o.name) from o "
                                "where o.name is not null) select name from o where name is not null"),
                 {}, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        names->append(rs.Fields(0).toString());
    return true;
}

QString ownerCondition() {
    return QStringLiteral(" AND jobs.jobowner=?");
}

} // namespace ListedJobs
