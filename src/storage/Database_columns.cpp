// Columns that later versions added, added to an older file when it is opened: part of the data
// layer's opening of a file (Connection::Open).
#include "storage/Database.h"
#include "storage/InvoiceTables.h"

#include "domain/Amounts.h"
#include "domain/JobClock.h"
#include "domain/Unit.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <sqlcipher/sqlite3.h>

namespace {

// Columns added since the first version, with the definitions that give older rows their meaning:
// a type bills by the minute unless told otherwise and counts characters with spaces, a job without
// billed minutes bills by its lines, a journaled job has no row version to check. A job from before
// turnarounds has no received or due time and is not STAT (its received time is then read from its
// date and start: Turnaround::receivedOf); clients count weekends and nothing has a turnaround. A job
// saved before its rate was kept is billed at its type's rate as it was then, and an Hourly job saved
// before its billed minutes were kept bills its length: the fills run once, as the column is added (a
// file that got billed minutes without their fill gets it with the job rates).
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition;
    const char* fill;
    bool fillsBilledMinutes;
};
const AddedColumn kAddedColumns[] = {
    {"accttype", "acctincrement", "INTEGER NOT NULL DEFAULT 1", nullptr, false},
    {"accttype", "acctcountrule", "INTEGER NOT NULL DEFAULT 0", nullptr, false},
    {"jobs", "jobminutes", "INTEGER", nullptr, true},
    {"jobs", "jobreceived", "DATETIME", nullptr, false},
    {"jobs", "jobdue", "DATETIME", nullptr, false},
    {"jobs", "jobstat", "INTEGER NOT NULL DEFAULT 0", nullptr, false},
    {"jobs", "jobfinished", "DATETIME", nullptr, false},
    {"jobs", "jobrate", "CURRENCY",
     "update jobs set jobrate=(select acctrate from accttype where accttype.id=jobs.jobtypeid)", true},
    {"accttype", "acctturnaround", "INTEGER", nullptr, false},
    {"accttype", "acctstat", "INTEGER NOT NULL DEFAULT 0", nullptr, false},
    {"jobacct", "acctturnaround", "INTEGER", nullptr, false},
    {"jobacct", "acctweekends", "INTEGER NOT NULL DEFAULT 1", nullptr, false},
    {"bu", "bukeep", "INTEGER NOT NULL DEFAULT 10", nullptr, false},
    {"journal", "jobversion", "TEXT", nullptr, false},
    // A client's billing details; blank terms take the business's default.
    {"jobacct", "acctaddress", "TEXT", nullptr, false},
    {"jobacct", "acctemail", "TEXT", nullptr, false},
    {"jobacct", "acctterms", "INTEGER", nullptr, false},
    // The document a Line job was counted from and its SHA-256, for the invoice's line counts.
    {"jobs", "jobcountfile", "TEXT", nullptr, false},
    {"jobs", "jobcountsha", "TEXT", nullptr, false},
    {"journal", "jobreceived", "DATETIME", nullptr, false},
    {"journal", "jobdue", "DATETIME", nullptr, false},
    {"journal", "jobstat", "INTEGER", nullptr, false},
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

// Hourly jobs of a file written before billed minutes were kept bill nothing in the lists while the
// job frame bills their length: their billed minutes are what the frame would bill, the stored length
// rounded up to the type's increment. Inside the transaction of the column's addition.
bool Connection::fillBilledMinutes(DbError* err) {
    Recordset rs;
    if (!rs.Open(*this,
                 QStringLiteral("select jobs.id,jobs.joblength,accttype.acctincrement from jobs,accttype "
                                "where jobs.jobtypeid=accttype.id and accttype.acctunit=? and "
                                "jobs.jobminutes is null and jobs.joblength is not null"),
                 {Units::stored(Unit::Hourly)}, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext()) {
        int seconds = 0;
        if (JobClock::parseLength(rs.Fields(1).toString(), &seconds) &&
            !Execute(QStringLiteral("update jobs set jobminutes=? where id=?"),
                     {qlonglong(Amounts::billedMinutes(seconds, rs.Fields(2).toInt())), rs.Fields(0)}, err))
            return false;
    }
    return true;
}

bool Connection::addMissingColumns(const QString& file, DbError* err) {
    static QMutex mutex;
    static QSet<QString> done;
    const QString key = QFileInfo(file).absoluteFilePath();
    {
        const QMutexLocker lock(&mutex);
        if (done.contains(key))
            return true;
    }
    bool minutesFilled = false;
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
        if (!table || present)
            continue;
        // The column and its fill together, or neither: a column added unfilled would never be filled.
        const bool added =
            Execute(QStringLiteral("BEGIN"), {}, err) &&
            Execute(QStringLiteral("alter table %1 add column %2 %3")
                        .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.definition)),
                    {}, err) &&
            (!c.fill || Execute(QString::fromLatin1(c.fill), {}, err)) &&
            (!c.fillsBilledMinutes || minutesFilled || (minutesFilled = fillBilledMinutes(err))) &&
            Execute(QStringLiteral("COMMIT"), {}, err);
        if (!added) {
            Execute(QStringLiteral("ROLLBACK"), {}, nullptr);
            return false;
        }
    }
    // The job database gains the invoicing tables (the settings file has no jobs).
    Recordset rs;
    if (!rs.Open(*this,
                 QStringLiteral("select count(*) from sqlite_master where type='table' and name='jobs'"), {},
                 err))
        return false;
    if (rs.Fields(0).toLongLong() > 0) {
        char* msg = nullptr;
        if (sqlite3_exec(m_db, InvoiceTables::sql(), nullptr, nullptr, &msg) != SQLITE_OK) {
            setDbError(err, 1, QString::fromUtf8(msg ? msg : "the invoicing tables could not be added"));
            sqlite3_free(msg);
            return false;
        }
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
