/*
 * Lists the roles that can be given jobs and changes a job's owner. A move passes through three
 * gates in order: the role must be acceptable, the job must be on no invoice, and the update must
 * still find it free.
 */
#include "storage/Assignments.h"

#include "storage/Database.h"
#include "storage/Invoices.h"
#include "storage/modMain.h"

namespace Assignments {

namespace {

// Membership counts when inherited through other roles. PostgreSQL treats a superuser as a member
// of every role, so the owner test drops superusers as well.
const char* const kTypists =
    "select r.rolname from pg_roles r where r.rolcanlogin and pg_has_role(r.oid, 'quillwright_typist', "
    "'member') and not pg_has_role(r.oid, 'quillwright_owner', 'member') order by r.rolname";

} // namespace

bool typists(QStringList* out, DbError* err) {
    out->clear();
    if (!Connection::isServerConnectionString(modMain::sDBConn))
        return true;
    Recordset rs;
    if (!rs.Open(modMain::sDBConn, QString::fromLatin1(kTypists), {}, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        out->append(rs.Fields(0).toString());
    return true;
}

// False has two meanings: a refusal fills `refusal` and leaves `err` alone, while a database
// failure fills `err` and leaves `refusal` empty. Callers should look at `refusal` first.
bool moveJob(qlonglong jobId, const QString& role, QString* refusal, DbError* err) {
    const QString& cs = modMain::sDBConn;
    refusal->clear();
    Connection cn;
    if (!cn.Open(cs, err))
        return false;
    Recordset rs;
    if (!rs.Open(cn,
                 QStringLiteral("select current_user, pg_has_role(?, 'quillwright_typist', 'member') from "
                                "pg_roles where rolname=?"),
                 {role, role}, err))
        return false;
    // No row means the server has no such role. A role outside the typists passes only if it is
    // the connected one, which lets the owner take a job over.
    if (rs.Eof() || (!rs.Fields(1).toBool() && rs.Fields(0).toString() != role)) {
        *refusal =
            QStringLiteral("%1 is not one of the agency's typists, so the job was not moved.").arg(role);
        return false;
    }
    QString number;
    if (!Invoices::invoiceOfJob(jobId, &number, err))
        return false;
    if (!number.isEmpty()) {
        *refusal = QStringLiteral("%1: the job is kept as it was billed, so it was not moved.")
                       .arg(Invoices::onInvoiceText(number));
        return false;
    }
    // The invoice is asked again in the update itself: one made in between keeps the job where it is.
    if (!cn.Execute(QStringLiteral("update jobs set jobowner=? where id=?") + Invoices::freeJobCondition(),
                    {role, jobId}, err))
        return false;
    if (cn.rowsAffected() == 0) {
        *refusal = QStringLiteral("The job is not there any more, so it was not moved.");
        return false;
    }
    return true;
}

} // namespace Assignments
