// Columns that later versions added, added to an older file when it is opened: part of the data
// layer's opening of a file (Connection::Open).
#include "storage/Database.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace {

// Columns added since the first version, with the definitions that give older rows their meaning:
// a type bills by the minute unless told otherwise and counts characters with spaces, a job without
// billed minutes bills by its lines, a journaled job has no row version to check. A job from before
// turnarounds has no received or due time and is not STAT (its received time is then read from its
// date and start: Turnaround::receivedOf); clients count weekends and nothing has a turnaround.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition;
};
const AddedColumn kAddedColumns[] = {
    {"accttype", "acctincrement", "INTEGER NOT NULL DEFAULT 1"},
    {"accttype", "acctcountrule", "INTEGER NOT NULL DEFAULT 0"},
    {"jobs", "jobminutes", "INTEGER"},
    {"jobs", "jobreceived", "DATETIME"},
    {"jobs", "jobdue", "DATETIME"},
    {"jobs", "jobstat", "INTEGER NOT NULL DEFAULT 0"},
    {"jobs", "jobfinished", "DATETIME"},
    {"accttype", "acctturnaround", "INTEGER"},
    {"accttype", "acctstat", "INTEGER NOT NULL DEFAULT 0"},
    {"jobacct", "acctturnaround", "INTEGER"},
    {"jobacct", "acctweekends", "INTEGER NOT NULL DEFAULT 1"},
    {"bu", "bukeep", "INTEGER NOT NULL DEFAULT 10"},
    {"journal", "jobversion", "TEXT"},
    {"journal", "jobreceived", "DATETIME"},
    {"journal", "jobdue", "DATETIME"},
    {"journal", "jobstat", "INTEGER"},
};

// Indexes of added columns, made where their table is.
struct AddedIndex {
    const char* table;
    const char* name;
    const char* column;
};
const AddedIndex kAddedIndexes[] = {
    {"jobs", "jobs_jobdue", "jobdue"},
};

} // namespace

bool Connection::addMissingColumns(const QString& file, DbError* err) {
    static QMutex mutex;
    static QSet<QString> done;
    const QString key = QFileInfo(file).absoluteFilePath();
    {
        const QMutexLocker lock(&mutex);
        if (done.contains(key))
            return true;
    }
    for (const AddedColumn& c : kAddedColumns) {
        Recordset rs;
        if (!rs.Open(*this, QStringLiteral("pragma table_info(%1)").arg(QLatin1String(c.table)), {}, err))
            return false;
        // A table the file does not have (the settings file has no jobs) needs nothing.
        bool table = false, present = false;
        for (; !rs.Eof(); rs.MoveNext()) {
            table = true;
            present = present || rs.Fields(1).toString() == QLatin1String(c.column);
        }
        if (table && !present &&
            !Execute(QStringLiteral("alter table %1 add column %2 %3")
                         .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.definition)),
                     {}, err))
            return false;
    }
    for (const AddedIndex& i : kAddedIndexes) {
        Recordset rs;
        if (!rs.Open(*this,
                     QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"),
                     {QString::fromLatin1(i.table)}, err))
            return false;
        if (rs.Fields(0).toInt() > 0 &&
            !Execute(QStringLiteral("create index if not exists %1 on %2 (%3)")
                         .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.column)),
                     {}, err))
            return false;
    }
    const QMutexLocker lock(&mutex);
    done.insert(key);
    return true;
}
