/*
 * Keeps a row's state from before and after a change and can later put either state back. The
 * caller takes before(), makes its change, then lets after() complete the record; apply() writes
 * one side over the other inside a transaction, provided the row still looks as the record says.
 * An empty Row stands for "no such row", which lets one pair of states describe an insert, an
 * update or a delete. Every public function opens its own connection from the connection string.
 */
#include "storage/RowChanges.h"

#include "storage/Database.h"
#include "storage/Transaction.h"

#include <QRegularExpression>

namespace RowChanges {

namespace {

// Table and column names come from this program and the rows it read, never from what is typed:
// they are checked all the same before they stand in a statement.
bool knownTable(const QString& table) {
    // A table missing here is refused by both reading and writing. One that other tables refer to
    // also needs its counts in usedSince.
    static const QStringList tables = {QStringLiteral("jobs"), QStringLiteral("jobacct"),
                                       QStringLiteral("accttype"), QStringLiteral("template")};
    return tables.contains(table);
}

// Names cannot be bound to a "?" and are joined into the SQL as text, hence the narrow pattern:
// ASCII letters, digits and underscores, no digit first.
bool plainName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// An empty row, as for a delete, has only its table checked.
bool checkNames(const QString& table, const Row& row, DbError* err) {
    bool ok = knownTable(table);
    for (auto it = row.cbegin(); ok && it != row.cend(); ++it)
        ok = plainName(it.key());
    if (!ok)
        setDbError(err, -1, QStringLiteral("The change names an unknown table or column."));
    return ok;
}

// A row that does not exist is a success with an empty result; false means the read itself failed.
bool readOn(Connection& cn, const QString& table, qlonglong id, Row* row, DbError* err) {
    row->clear();
    if (!knownTable(table)) {
        setDbError(err, -1, QStringLiteral("The change names an unknown table."));
        return false;
    }
    Recordset rs;
    if (!rs.Open(cn, QStringLiteral("select * from ") + table + QStringLiteral(" where id=?"), {id}, err))
        return false;
    if (rs.RecordCount() == 0)
        return true;
    // Lower-case keys make two snapshots comparable whatever case the column names come in, and
    // let write() find "id".
    for (int c = 0; c < rs.FieldCount(); ++c)
        row->insert(rs.FieldName(c).toLower(), rs.value(0, c));
    return true;
}

// Writes `to` over the row as it is (`from`): an insert with its id, an update of every column, or a
// delete.
bool write(Connection& cn, const QString& table, qlonglong id, const Row& from, const Row& to, DbError* err) {
    if (!checkNames(table, to, err))
        return false;
    // Absent before and wanted absent: nothing to do, and that is a success.
    if (to.isEmpty())
        return from.isEmpty() ||
               cn.Execute(QStringLiteral("delete from ") + table + QStringLiteral(" where id=?"), {id}, err);
    QStringList names;
    QVariantList values;
    for (auto it = to.cbegin(); it != to.cend(); ++it) {
        // The id is bound separately below; left in, an insert would name the column twice.
        if (it.key() == QLatin1String("id"))
            continue;
        names << it.key();
        values << it.value();
    }
    if (from.isEmpty()) {
        // One mark more than there are names, for the id in front: columns a and b give "(id,a,b)
        // values (?,?,?)", with the id as first value.
        QStringList marks(names.size() + 1, QStringLiteral("?"));
        return cn.Execute(QStringLiteral("insert into %1 (id,%2) values (%3)")
                              .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          QVariantList{id} + values, err);
    }
    QStringList sets;
    for (const QString& n : qAsConst(names))
        sets << n + QStringLiteral("=?");
    // The id goes last here, because the mark of the where clause follows those of the set list.
    return cn.Execute(QStringLiteral("update %1 set %2 where id=?").arg(table, sets.join(QLatin1Char(','))),
                      values + QVariantList{id}, err);
}

} // namespace

bool read(const QString& connectionString, const QString& table, qlonglong id, Row* row, DbError* err) {
    Connection cn;
    return cn.Open(connectionString, err) && readOn(cn, table, id, row, err);
}

// An id of 0 means the row is yet to be inserted, so nothing is read and its before state stays
// empty. For any other id, a failed read or a missing row gives an empty Change, which after()
// leaves alone.
Change before(const QString& connectionString, const QString& table, qlonglong id) {
    RowChange c{table, id, {}, {}};
    DbError err;
    if (id != 0 && (!read(connectionString, table, id, &c.before, &err) || c.before.isEmpty()))
        return {};
    return {c};
}

void after(const QString& connectionString, Change* change) {
    if (change->isEmpty())
        return;
    RowChange& c = change->first();
    Connection cn;
    DbError err;
    if (!cn.Open(connectionString, &err)) {
        change->clear();
        return;
    }
    // The inserted row is taken to be the one with the highest id, so call this straight after the
    // insert. In an empty table max(id) is null and reads as 0; no row is then found, both states
    // are empty and the change is dropped.
    if (c.id == 0) {
        Recordset rs;
        if (!knownTable(c.table) ||
            !rs.Open(cn, QStringLiteral("select max(id) from ") + c.table, {}, &err) || rs.Eof()) {
            change->clear();
            return;
        }
        c.id = rs.Fields(0).toLongLong();
    }
    // Nothing changed is nothing to undo.
    if (!readOn(cn, c.table, c.id, &c.after, &err) || c.after == c.before)
        change->clear();
}

namespace {
// A client or type taken out again that types or jobs have come to use would leave them without it.
bool usedSince(Connection& cn, const RowChange& c, bool* used, DbError* err) {
    *used = false;
    // For the other tables the list stays empty and the row counts as unused.
    QStringList uses;
    if (c.table == QLatin1String("jobacct"))
        uses << QStringLiteral("select count(*) from accttype where acctid=?")
             << QStringLiteral("select count(*) from jobs where jobacctid=?");
    else if (c.table == QLatin1String("accttype"))
        uses << QStringLiteral("select count(*) from jobs where jobtypeid=?");
    for (const QString& sql : uses) {
        Recordset rs;
        if (!rs.Open(cn, sql, {c.id}, err))
            return false;
        *used = *used || (!rs.Eof() && rs.Fields(0).toLongLong() > 0);
    }
    return true;
}
} // namespace

// Moved means the data no longer allows the step, Failed that the database refused it; both set
// err. Commit comes only after the last row, so a list of changes is meant to take effect as a
// whole.
Outcome apply(const QString& connectionString, const Change& change, bool backwards, DbError* err) {
    Connection cn;
    if (!cn.Open(connectionString, err))
        return Outcome::Failed;
    Transaction tx{cn};
    if (!tx.begin(err))
        return Outcome::Failed;
    for (const RowChange& c : change) {
        // Taking back an insert, for example: after holds the row and is expected, before is empty
        // and is the target, so the row gets deleted.
        const Row& expected = backwards ? c.after : c.before;
        Row now;
        if (!readOn(cn, c.table, c.id, &now, err))
            return Outcome::Failed;
        // Compares every column, so a later edit to any of them stops the step instead of being
        // overwritten.
        if (now != expected) {
            setDbError(err, -1, QStringLiteral("Row %1 of %2 was changed since.").arg(c.id).arg(c.table));
            return Outcome::Moved;
        }
        bool used = false;
        // Only a step that ends in a delete has an empty target and needs the check for uses.
        if ((backwards ? c.before : c.after).isEmpty() && !usedSince(cn, c, &used, err))
            return Outcome::Failed;
        if (used) {
            setDbError(err, -1, QStringLiteral("Row %1 of %2 is in use since.").arg(c.id).arg(c.table));
            return Outcome::Moved;
        }
        // now equals the expected state at this point, so write() picks insert, update or delete
        // from the row as it really is.
        if (!write(cn, c.table, c.id, now, backwards ? c.before : c.after, err))
            return Outcome::Failed;
    }
    return tx.commit(err) ? Outcome::Done : Outcome::Failed;
}

} // namespace RowChanges
