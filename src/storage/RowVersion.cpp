/*
 * Saves a row only while the version read with it still holds, which on the server is PostgreSQL's
 * xmin, the id of the transaction that wrote the row. A caller keeps the text from read and hands
 * it to update, which adds it to the WHERE clause, so a changed row matches nothing. Local files
 * give an empty version, and update then runs the statement as it came.
 */
#include "storage/RowVersion.h"

#include <QSet>

namespace RowVersion {

namespace {
bool knownTable(const QString& table) {
    static const QSet<QString> tables{QStringLiteral("jobs"), QStringLiteral("jobacct"),
                                      QStringLiteral("accttype"), QStringLiteral("template")};
    return tables.contains(table);
}
} // namespace

bool read(const QString& cs, const QString& table, qlonglong id, QString* version, DbError* err) {
    version->clear();
    if (!Connection::isServerConnectionString(cs))
        return true;
    if (!knownTable(table)) {
        if (err)
            *err = {5, QStringLiteral("There is no table '%1' with row versions.").arg(table)};
        return false;
    }
    Connection cn;
    Recordset rs;
    // The table's name is one of the fixed names above, never a typed value.
    if (!cn.Open(cs, err) ||
        !rs.Open(cn, QStringLiteral("select xmin::text from %1 where id=?").arg(table), {id}, err))
        return false;
    if (!rs.Eof())
        *version = rs.Fields(0).toString();
    return true;
}

Outcome update(const QString& cs, const QString& sql, const QVariantList& params, const QString& version,
               DbError* err) {
    Connection cn;
    if (!cn.Open(cs, err))
        return Outcome::Failed;
    const bool checked = cn.isServer() && !version.isEmpty();
    QVariantList ps = params;
    // The version goes last because its placeholder does: "where id=?" with {7} becomes "where
    // id=? and xmin::text=?" with {7, version}.
    if (checked)
        ps << version;
    if (!cn.Execute(checked ? sql + QStringLiteral(" and xmin::text=?") : sql, ps, err))
        return Outcome::Failed;
    if (cn.rowsAffected() == 0)
        return checked ? Outcome::ChangedElsewhere : Outcome::NoRow;
    return Outcome::Saved;
}

QString changedElsewhereQuestion() {
    return QStringLiteral("This job was changed elsewhere since you opened it. Reload it?");
}

} // namespace RowVersion
