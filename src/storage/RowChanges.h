#pragma once

#include "storage/DbTypes.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

// Changes of whole rows that the user may take back and do again: a job deleted or saved, jobs
// stamped submitted, a client or type added or edited. A change holds each row as it was before and
// after, every column of it, so that taking back a delete brings the row back with its id.
namespace RowChanges {

// A row by its columns' names; empty when there is no such row.
using Row = QMap<QString, QVariant>;

struct RowChange {
    QString table; // jobs, jobacct, accttype or template
    qlonglong id = 0;
    Row before;
    Row after;
};
using Change = QVector<RowChange>;

// Row `id` of `table` as it is now (empty when there is none).
bool read(const QString& connectionString, const QString& table, qlonglong id, Row* row, DbError* err);
// A save of one row, for Undo: before() reads the row as it stands (id 0, a row about to be added,
// as none); after() reads it once saved, a new row as the table's last. A row that cannot be read
// leaves the change empty: the save goes through without Undo.
Change before(const QString& connectionString, const QString& table, qlonglong id);
void after(const QString& connectionString, Change* change);

enum class Outcome { Done, Moved, Failed };

// Puts every row of the change back as it was before (backwards) or as it was after, in one
// transaction. Moved, with nothing written, when a row is no longer as the change left it (changed or
// deleted since, by this program or another); `err` then names the first such row's table and id.
Outcome apply(const QString& connectionString, const Change& change, bool backwards, DbError* err);

} // namespace RowChanges

Q_DECLARE_METATYPE(RowChanges::Change)
