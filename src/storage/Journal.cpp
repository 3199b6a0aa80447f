/*
 * Turns a job into one flat table row and back. Writing, reading and clearing each hand their
 * statement to inTransaction(), which opens a connection, takes the write lock, makes the table if
 * needed, and commits or rolls back. When reading, problemOf() judges the raw values before they
 * are used, and then the job database is asked whether the job still exists. The column list
 * kColumns ties both directions together by position, so the two must change together.
 */
#include "storage/Journal.h"

#include "storage/Schema.h"

#include "platform/Clock.h"
#include "storage/modMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

namespace Journal {

namespace {

// The order is a contract: write() binds its 17 values in it, and read() and problemOf() pick
// fields by index, jobid being 0, clockms 10 and jobstat 16. A name put in the middle shifts every
// index after it.
const QString kColumns = QStringLiteral(
    "jobid,written,jobdate,jobtypeid,jobreference,jobstart,jobchar,joblines,joblength,jobuploaded,"
    "clockms,clockrunning,clockintervals,jobversion,jobreceived,jobdue,jobstat");

// An empty count is stored as null, so that read() can tell "not counted" from a count of 0.
QVariant optional(const std::optional<qint64>& v) {
    return v ? QVariant(qlonglong(*v)) : QVariant();
}

QString intervalsText(const JobClock& clock) {
    QJsonArray list;
    for (const JobClock::Interval& i : clock.intervals())
        list.append(QJsonObject{{QStringLiteral("start"), i.wallStart.toString(Qt::ISODate)},
                                {QStringLiteral("ms"), i.ms()}});
    // The interval running now, with its start: what a crash cuts short.
    if (clock.running())
        list.append(QJsonObject{{QStringLiteral("start"), clock.runWallStart().toString(Qt::ISODate)},
                                {QStringLiteral("ms"), clock.runMs()},
                                {QStringLiteral("running"), true}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// A whole number of the row, or why it is none.
bool wholeNumber(const QVariant& v, qint64* out) {
    if (v.userType() == QMetaType::LongLong || v.userType() == QMetaType::Int) {
        *out = v.toLongLong();
        return true;
    }
    return false;
}

// Why a journal row cannot be applied; empty when it can.
QString problemOf(const Recordset& rs) {
    qint64 n = 0;
    if (!wholeNumber(rs.Fields(0), &n) || n <= 0)
        return QStringLiteral("it names no job");
    if (!wholeNumber(rs.Fields(3), &n) || n <= 0)
        return QStringLiteral("it names no account/job type");
    if (!rs.Fields(2).isNull() && rs.Fields(2).userType() != QMetaType::QDate)
        return QStringLiteral("its job date is not a date");
    for (const auto& [col, what] : {std::pair{6, "characters"}, std::pair{7, "lines"}})
        if (!rs.Fields(col).isNull() && (!wholeNumber(rs.Fields(col), &n) || n < 0))
            return QStringLiteral("its %1 are not a count of 0 or more").arg(QLatin1String(what));
    // The bound is 3,600,000,000 ms, which the message divides by 3,600,000 to say 1000 hours.
    if (!rs.Fields(10).isNull() && (!wholeNumber(rs.Fields(10), &n) || n < 0 || n > kLongestClockMs))
        return QStringLiteral("its clock is not a time from 0 to %1 hours").arg(kLongestClockMs / 3600000);
    return QString();
}

// Runs the statements as one transaction on a connection of their own; the journal's table is made
// first where the database has none.
bool inTransaction(Connection& cn, const std::function<bool(DbError*)>& work, DbError* err) {
    if (!cn.Open(modMain::LocalDBConn(), err))
        return false;
    // Takes the write lock at the start, since even a read may have to create the table; a plain
    // begin would ask for the lock only at the first write.
    if (!cn.Execute(QStringLiteral("begin immediate"), {}, err))
        return false;
    if (cn.Execute(QString::fromLatin1(Schema::journalTableSql()), {}, err) && work(err) &&
        cn.Execute(QStringLiteral("commit"), {}, err))
        return true;
    // The rollback gets an error of its own, so that `err` keeps the reason the work or the commit
    // failed.
    DbError ignored;
    cn.Execute(QStringLiteral("rollback"), {}, &ignored);
    return false;
}

} // namespace

bool write(const Job& job, DbError* err) {
    Connection cn;
    const JobClock& clock = job.clock;
    // In the order of kColumns. Invalid times and a clock without a length go in as null, which
    // read() takes as not set.
    const QVariantList params = {job.id,
                                 platform::Clock::now(),
                                 job.date,
                                 job.typeId,
                                 job.reference,
                                 job.start.isValid() ? QVariant(job.start) : QVariant(),
                                 optional(job.characters),
                                 optional(job.lines),
                                 job.storedLength,
                                 job.submitted,
                                 clock.hasLength() ? QVariant(clock.totalMs()) : QVariant(),
                                 clock.running(),
                                 intervalsText(clock),
                                 job.version,
                                 job.received.isValid() ? QVariant(job.received) : QVariant(),
                                 job.due.isValid() ? QVariant(job.due) : QVariant(),
                                 job.stat ? 1 : 0};
    return inTransaction(
        cn,
        [&](DbError* e) {
            // The id is always 1, so each write replaces the row before it and the table never
            // grows.
            return cn.Execute(QStringLiteral("insert or replace into journal (id,") + kColumns +
                                  QStringLiteral(") values (1,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                              params, e);
        },
        err);
}

bool read(Entry* entry, bool* found, DbError* err) {
    Connection cn;
    // Declared outside the lambda because its row is read after the transaction has ended.
    Recordset rs;
    *found = false;
    const bool ok = inTransaction(
        cn,
        [&](DbError* e) {
            return rs.Open(
                cn, QStringLiteral("select ") + kColumns + QStringLiteral(" from journal where id=1"), {}, e);
        },
        err);
    // An empty journal is a success with `found` false; a failed query returns false with the
    // error.
    if (!ok || rs.Eof())
        return ok;
    auto whole = [&rs](int i) {
        const QVariant v = rs.Fields(i);
        return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
    };
    Entry e;
    e.problem = problemOf(rs);
    // Only a row that passed problemOf() gets here, so field 0 is known to be a positive whole
    // number when the job is looked up.
    if (e.problem.isEmpty()) {
        // The job must still be there, where the jobs are now.
        Recordset job;
        if (!job.Open(modMain::sDBConn, QStringLiteral("select count(*) from jobs where id=?"),
                      {rs.Fields(0).toLongLong()}, err))
            return false;
        if (job.Fields(0).toLongLong() == 0)
            e.problem = QStringLiteral("its job is no longer in the database");
    }
    // The fields are filled in even for a row with a problem, so the caller can still tell which
    // job it was.
    e.job.id = rs.Fields(0).toLongLong();
    e.written = rs.Fields(1).toDateTime();
    e.job.date = rs.Fields(2).toDate();
    e.job.typeId = rs.Fields(3).toLongLong();
    e.job.reference = rs.Fields(4).toString();
    e.job.start = rs.Fields(5).toDateTime();
    e.job.characters = whole(6);
    e.job.lines = whole(7);
    e.job.storedLength = rs.Fields(8).toString();
    e.job.submitted = rs.Fields(9).toString();
    // A total that failed the check never reaches the clock, which then stays as a new one.
    if (e.problem.isEmpty() && !rs.Fields(10).isNull())
        e.job.clock.restorePaused(rs.Fields(10).toLongLong());
    e.running = rs.Fields(11).toBool();
    e.job.version = rs.Fields(13).toString();
    e.job.received = rs.Fields(14).toDateTime();
    e.job.due = rs.Fields(15).toDateTime();
    e.job.stat = rs.Fields(16).toInt() != 0;
    *entry = e;
    *found = true;
    return true;
}

bool clear(DbError* err) {
    Connection cn;
    return inTransaction(
        cn, [&](DbError* e) { return cn.Execute(QStringLiteral("delete from journal"), {}, e); }, err);
}

} // namespace Journal
