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
// The rows of `change` as they are now, as its `after` side.
bool readAfter(const QString& connectionString, Change* change, DbError* err);

enum class Outcome { Done, Moved, Failed };

// Puts every row of the change back as it was before (backwards) or as it was after, in one
// transaction. Moved, with nothing written, when a row is no longer as the change left it (changed or
// deleted since, by this program or another); `err` then names the first such row's table and id.
Outcome apply(const QString& connectionString, const Change& change, bool backwards, DbError* err);

} // namespace RowChanges

Q_DECLARE_METATYPE(RowChanges::Change)
