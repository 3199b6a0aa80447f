/*
 * Copies clients, types and jobs from the local files to the server in one transaction. run()
 * reads all local rows into memory and checks their dates, then a Mover matches or adds the
 * clients, then the types, leaves out jobs copied earlier, and inserts the rest. The order
 * matters: types need the server ids of their clients, and jobs need both. A check takes the same
 * path up to the job insert and ends without a commit, and its counts feed the question put to the
 * user.
 */
#include "storage/MoveIn.h"

#include "domain/Currency.h"
#include "storage/Database.h"
#include "storage/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QSysInfo>

namespace MoveIn {

namespace {

// kRefused is for a move the data itself forbids: a damaged job, or missing or differing clients
// and types. kFailed is for the wrong kind of database or an insert that took too few rows.
constexpr long kRefused = 3;
constexpr long kFailed = 1;
// Rows per INSERT: a round trip for every job would make a long move over the network slow.
constexpr int kJobsPerInsert = 200;
// Problems listed by name before the rest are only counted.
constexpr int kListed = 10;

// The same order as the jobs select in readLocal(), which only has the id in front. So in a local
// job row, index 0 is the id and 1 to 15 are these columns; change both lists and the count
// together.
const char* const kJobColumns =
    "jobdate,jobacctid,jobtypeid,jobreference,jobstart,jobchar,joblines,joblength,jobuploaded,jobminutes,"
    "jobreceived,jobdue,jobstat,jobfinished,jobrate";
constexpr int kJobColumnCount = 15;

QString counted(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// With 12 items it gives the first ten and then "and 2 more".
QString listed(const QStringList& items) {
    QString out;
    for (int i = 0; i < items.size() && i < kListed; ++i)
        out += QStringLiteral("\n- ") + items.at(i);
    if (items.size() > kListed)
        out += QStringLiteral("\n- and %1 more").arg(items.size() - kListed);
    return out;
}

QString named(const QVariant& name) {
    return QLatin1Char('"') + name.toString() + QLatin1Char('"');
}

// Rows are used by position, so the lists here must follow the selects in readLocal().
struct LocalRows {
    RecordData clients; // id, acctname, acctturnaround, acctweekends
    // id, acctid, accttype, acctrate, acctunit, acctcharline, acctincrement, acctcountrule, acctturnaround,
    // acctstat
    RecordData types;
    RecordData jobs; // id, then kJobColumns
};

bool readLocal(const QString& connectionString, LocalRows* out, DbError* err) {
    if (Connection::isServerConnectionString(connectionString)) {
        setDbError(err, kFailed, QStringLiteral("The jobs to move in must come from the local files."));
        return false;
    }
    Connection cn;
    if (!cn.Open(connectionString, err))
        return false;
    const struct {
        const char* sql;
        RecordData* into;
    } reads[] = {
        {"select id,acctname,acctturnaround,acctweekends from jobacct order by id", &out->clients},
        {"select "
         "id,acctid,accttype,acctrate,acctunit,acctcharline,acctincrement,acctcountrule,acctturnaround,"
         "acctstat from accttype order by id",
         &out->types},
        {"select id,jobdate,jobacctid,jobtypeid,jobreference,jobstart,jobchar,joblines,joblength,jobuploaded,"
         "jobminutes,jobreceived,jobdue,jobstat,jobfinished,jobrate from jobs order by id",
         &out->jobs},
    };
    for (const auto& r : reads) {
        Recordset rs;
        if (!rs.Open(cn, QString::fromLatin1(r.sql), {}, err))
            return false;
        *r.into = *rs.data();
    }
    return true;
}

// A job whose date or start the local engine kept as some other text: the server would refuse it
// half-way, so it is named before anything is written.
QString damagedJob(const QVector<QVariant>& job) {
    // Null is allowed for both; only a value of another type counts as damaged.
    const QVariant& date = job.at(1);
    const QVariant& start = job.at(5);
    if ((date.isNull() || date.userType() == QMetaType::QDate) &&
        (start.isNull() || start.userType() == QMetaType::QDateTime))
        return QString();
    return QStringLiteral("Nothing was moved. The local job %1 (reference %2) has a date or start time that "
                          "is not one (%3); correct it first.")
        .arg(job.at(0).toString(), named(job.at(4)),
             named(date.userType() == QMetaType::QDate ? start : date));
}

// The first field of the first row. No row gives a null value and still returns true, so callers
// must test for null to learn that nothing was found. It also runs the inserts, whose "returning
// id" makes them answer like a select.
bool scalar(Connection& cn, const QString& sql, const QVariantList& params, QVariant* out, DbError* err) {
    Recordset rs;
    if (!rs.Open(cn, sql, params, err))
        return false;
    *out = rs.Eof() ? QVariant() : rs.Fields(0);
    return true;
}

// The work of one move on the server, inside its transaction.
class Mover {
public:
    // Keeps references to the connection and the local rows, so both must outlive it. m_mayAdd and
    // m_origin have to be set before the first step.
    Mover(Connection& server, const LocalRows& local, Counts* counts)
        : m_cn(server)
        , m_local(local)
        , m_counts(counts) {}

    // Maps each local client to a server client of the same name, adding it where there is none.
    // "is not distinct from" lets a null name match a null name, which "=" would not, and the
    // lowest id wins among duplicates. Two local clients of one name end up on the same server
    // row: the first adds it, the second finds it.
    bool clients(DbError* err) {
        for (const QVector<QVariant>& c : m_local.clients.rows) {
            QVariant id;
            if (!scalar(
                    m_cn,
                    QStringLiteral("select id from jobacct where acctname is not distinct from ? order by id "
                                   "limit 1"),
                    {c.at(1)}, &id, err))
                return false;
            if (id.isNull()) {
                if (!m_mayAdd) {
                    // Noted and skipped rather than failed at once, so the refusal can name all
                    // that is lacking. The client stays out of m_clientIds, which is how types()
                    // knows its types are lacking too.
                    m_missing << QStringLiteral("client ") + named(c.at(1));
                    continue;
                }
                if (!scalar(
                        m_cn,
                        QStringLiteral("insert into jobacct (acctname,acctturnaround,acctweekends) values "
                                       "(?,?,?) returning id"),
                        {c.at(1), c.at(2), c.at(3).isNull() ? QVariant(1) : c.at(3)}, &id, err))
                    return false;
                m_added.insert(QStringLiteral("jobacct:") + id.toString());
                ++m_counts->clientsAdded;
            } else if (!m_added.contains(QStringLiteral("jobacct:") + id.toString())) {
                // Not reached for a row this move added itself, which is already counted as added.
                ++m_counts->clientsShared;
            }
            m_clientIds.insert(c.at(0).toLongLong(), id);
        }
        return true;
    }

    // Runs after clients(), whose id map it needs. A type is matched by its server client and its
    // name together, so types of the same name under different clients stay apart.
    bool types(DbError* err) {
        for (const QVector<QVariant>& t : m_local.types.rows) {
            const QString client = clientName(t.at(1));
            const QString what = QStringLiteral("type ") + named(t.at(2)) + QStringLiteral(" of ") + client;
            // A type of a client the server lacks is lacking too.
            if (!t.at(1).isNull() && clientKnownLocally(t.at(1)) &&
                !m_clientIds.contains(t.at(1).toLongLong())) {
                m_missing << what;
                continue;
            }
            // Null for a type whose client is gone from the local files too; the query then looks
            // for a server type without a client.
            const QVariant serverClient = m_clientIds.value(t.at(1).toLongLong());
            Recordset rs;
            if (!rs.Open(m_cn,
                         QStringLiteral(
                             "select id,acctrate,acctunit from accttype where acctid is not distinct from ? "
                             "and accttype is not distinct from ? order by id limit 1"),
                         {serverClient, t.at(2)}, err))
                return false;
            QVariant id;
            if (!rs.Eof()) {
                id = rs.Fields(0);
                // No rate and a rate of 0 are told apart by the null test, and units are compared
                // without regard to case. Rows added a moment ago are compared as well, so two
                // local types of one client and name with different rates also stop the move.
                if (rs.Fields(1).value<Currency>() != t.at(3).value<Currency>() ||
                    rs.Fields(1).isNull() != t.at(3).isNull() ||
                    rs.Fields(2).toString().compare(t.at(4).toString(), Qt::CaseInsensitive) != 0)
                    m_differ << QStringLiteral("%1: %2 per %3 on the server, %4 per %5 in the local files")
                                    .arg(what, rate(rs.Fields(1)), rs.Fields(2).toString(), rate(t.at(3)),
                                         t.at(4).toString());
                else if (!m_added.contains(QStringLiteral("accttype:") + id.toString()))
                    ++m_counts->typesShared;
            } else if (!m_mayAdd) {
                m_missing << what;
                continue;
            } else {
                // Nulls from the local files get a value here: an increment of 1, a count rule of
                // 0 and no STAT.
                const QVariant increment = t.at(6).isNull() ? QVariant(1) : t.at(6);
                const QVariant rule = t.at(7).isNull() ? QVariant(0) : t.at(7);
                const QVariant stat = t.at(9).isNull() ? QVariant(0) : t.at(9);
                if (!scalar(
                        m_cn,
                        QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline,"
                                       "acctincrement,acctcountrule,acctturnaround,acctstat) values "
                                       "(?,?,?,?,?,?,?,?,?) returning id"),
                        {serverClient, t.at(2), t.at(3), t.at(4), t.at(5), increment, rule, t.at(8), stat},
                        &id, err))
                    return false;
                // The table name is part of the key because client 7 and type 7 share this one
                // set.
                m_added.insert(QStringLiteral("accttype:") + id.toString());
                ++m_counts->typesAdded;
            }
            // A type that differs is mapped as well; it is refusal() that keeps its jobs from
            // being moved.
            m_typeIds.insert(t.at(0).toLongLong(), id);
        }
        return true;
    }

    // The words of a refusal; empty when the move may go on.
    QString refusal() const {
        // Missing and differing rows are reported together, so one message holds everything that
        // must be put right.
        QString out;
        if (!m_missing.isEmpty())
            out += QStringLiteral("Only the agency's owner can add clients and types to the server, and it "
                                  "lacks these of the local files:") +
                   listed(m_missing) +
                   QStringLiteral("\nAsk the owner to add them with the same rates and units, then move in "
                                  "again.");
        if (!m_differ.isEmpty())
            out += QLatin1String(out.isEmpty() ? "" : "\n\n") +
                   QStringLiteral("These types have another rate or unit on the server, so the moved jobs "
                                  "would change their amounts:") +
                   listed(m_differ) +
                   QStringLiteral("\nThe rates and units must agree before the jobs move in.");
        return out.isEmpty() ? out : QStringLiteral("Nothing was moved.\n\n") + out;
    }

    // The local jobs the server has from an earlier move of this file are left out.
    bool skipMovedBefore(DbError* err) {
        Recordset rs;
        if (!rs.Open(m_cn, QStringLiteral("select joboriginid from jobs where joboriginfile=?"), {m_origin},
                     err))
            return false;
        QSet<qlonglong> there;
        for (; !rs.Eof(); rs.MoveNext())
            there.insert(rs.Fields(0).toLongLong());
        for (const QVector<QVariant>& job : m_local.jobs.rows) {
            if (there.contains(job.at(0).toLongLong()))
                ++m_counts->skipped;
            else
                m_toMove.append(job);
        }
        return true;
    }

    int toMove() const { return m_toMove.size(); }

    // Inserts what skipMovedBefore() left, so it must run after it. 450 jobs go in three
    // statements, of 200, 200 and 50 rows.
    bool jobs(DbError* err) {
        const QVector<QVector<QVariant>>& rows = m_toMove;
        // One row's placeholders: the 15 job columns and the two origin columns, 17 in all. A full
        // batch binds 3400 parameters, well under the 65535 PostgreSQL accepts in one statement;
        // mind that limit when raising kJobsPerInsert.
        QString values;
        for (int j = 0; j < kJobColumnCount + 2; ++j)
            values += QLatin1String(j ? ",?" : "(?");
        values += QLatin1Char(')');
        for (int from = 0; from < rows.size(); from += kJobsPerInsert) {
            const int n = qMin(kJobsPerInsert, int(rows.size()) - from);
            QStringList tuples;
            QVariantList params;
            params.reserve(n * kJobColumnCount);
            for (int i = from; i < from + n; ++i) {
                const QVector<QVariant>& job = rows.at(i);
                tuples << values;
                // The date goes as it is, while client and type ids are replaced by their server
                // ids. Columns 4 to 15 follow unchanged.
                params << job.at(1) << mapped(m_clientIds, job.at(2)) << mapped(m_typeIds, job.at(3));
                for (int c = 4; c <= kJobColumnCount; ++c)
                    params << job.at(c);
                // The origin file and local id, by which a later move recognises this job.
                params << m_origin << job.at(0);
            }
            // The owner of each new row is the column's default: the role connected.
            if (!m_cn.Execute(QStringLiteral("insert into jobs (%1,joboriginfile,joboriginid) values %2")
                                  .arg(QLatin1String(kJobColumns), tuples.join(QLatin1Char(','))),
                              params, err))
                return false;
            m_counts->jobs += m_cn.rowsAffected();
        }
        // Catches rows the server left out without reporting an error. Returning false keeps run()
        // from committing, so a partial copy does not stay.
        if (m_counts->jobs != rows.size()) {
            setDbError(
                err, kFailed,
                QStringLiteral("The server took %1 of the %2 jobs.").arg(m_counts->jobs).arg(rows.size()));
            return false;
        }
        return true;
    }

    // Set by run() from the role's rights on the server; while false, clients() and types() only
    // note what is missing.
    bool m_mayAdd = false;
    QString m_origin;

private:
    static QVariant mapped(const QHash<qlonglong, QVariant>& ids, const QVariant& local) {
        // An id the local files do not resolve either stays unresolved, rather than meeting a
        // server row that happens to have it.
        return local.isNull() ? QVariant() : ids.value(local.toLongLong());
    }

    // For the message about differing rates, where an empty rate must not read like a rate of 0.
    static QString rate(const QVariant& v) {
        return v.isNull() ? QStringLiteral("no rate") : v.value<Currency>().toPlainString();
    }

    // Tells a client the server lacks from one that no longer exists locally either: only the
    // first makes its types count as missing.
    bool clientKnownLocally(const QVariant& id) const {
        for (const QVector<QVariant>& c : m_local.clients.rows)
            if (c.at(0).toLongLong() == id.toLongLong())
                return true;
        return false;
    }

    QString clientName(const QVariant& id) const {
        for (const QVector<QVariant>& c : m_local.clients.rows)
            if (!id.isNull() && c.at(0).toLongLong() == id.toLongLong())
                return named(c.at(1));
        return QStringLiteral("no client");
    }

    Connection& m_cn;
    const LocalRows& m_local;
    Counts* m_counts;
    QHash<qlonglong, QVariant> m_clientIds; // local id -> server id
    QHash<qlonglong, QVariant> m_typeIds;
    QSet<QString> m_added; // rows this move made, which it finds again for a second local row of the name
    QStringList m_missing;
    QStringList m_differ;
    // Local rows still to insert, with their local ids; the ids are mapped only in jobs().
    QVector<QVector<QVariant>> m_toMove;
};

} // namespace

bool run(const QString& localConnectionString, const QString& serverConnectionString, Mode mode,
         Counts* counts, DbError* err) {
    *counts = Counts();
    LocalRows local;
    if (!readLocal(localConnectionString, &local, err))
        return false;
    // Every local job is checked before the server is opened, so one bad date stops the move while
    // there is nothing to undo.
    for (const QVector<QVariant>& job : local.jobs.rows) {
        const QString damaged = damagedJob(job);
        if (!damaged.isEmpty()) {
            setDbError(err, kRefused, damaged);
            return false;
        }
    }
    Connection cn;
    if (!Connection::isServerConnectionString(serverConnectionString)) {
        setDbError(err, kFailed, QStringLiteral("The jobs move into the agency's database server only."));
        return false;
    }
    if (!cn.Open(serverConnectionString, err))
        return false;
    // Declared after the connection and so destroyed before it: each early return below ends the
    // transaction while the connection is still open.
    Transaction tx{cn};
    QVariant value;
    if (!tx.begin(err) || !scalar(cn, QStringLiteral("select current_user"), {}, &value, err))
        return false;
    counts->role = value.toString();
    Mover mover(cn, local, counts);
    // Both rights are needed; a role that may add to only one of the tables is treated as one that
    // may add nothing.
    if (!scalar(cn,
                QStringLiteral("select has_table_privilege('jobacct','INSERT') and "
                               "has_table_privilege('accttype','INSERT')"),
                {}, &value, err))
        return false;
    mover.m_mayAdd = value.toBool();
    mover.m_origin = originFile(localConnectionString);

    // Adds the reassurance only to a real move, as a check never meant to change anything.
    // Refusals do not pass through here because their text already begins with "Nothing was
    // moved."
    const auto failed = [&](DbError* e) {
        if (mode == Mode::Move && e)
            e->description =
                QStringLiteral("Moving in failed, so nothing was moved: the server is as it was.\n\n") +
                e->description;
        return false;
    };
    if (!mover.clients(err) || !mover.types(err) || !mover.skipMovedBefore(err))
        return failed(err);
    // Asked once clients and types have both been gone through, so the lists are complete, and
    // before a job is written.
    const QString refused = mover.refusal();
    if (!refused.isEmpty()) {
        setDbError(err, kRefused, refused);
        return false;
    }
    // By now a check has really inserted the new clients and types, so its counts come from the
    // same code as a move's. Only the jobs are counted instead of inserted.
    if (mode == Mode::Check) {
        counts->jobs = mover.toMove();
        return true; // the transaction rolls back what the check added
    }
    if (!mover.jobs(err) || !tx.commit(err))
        return failed(err);
    return true;
}

// Host name and path, such as "desk:/data/jobs.db". The canonical path resolves links, so one file
// reached by two paths has one origin; it is empty for a file that does not exist, hence the
// absolute path then. A file that is renamed or put on another machine gets a new origin, and its
// jobs no longer match those moved before.
QString originFile(const QString& localConnectionString) {
    QString file, password;
    Connection::parseConnectionString(localConnectionString, &file, &password);
    const QFileInfo info(file);
    return QSysInfo::machineHostName() + QLatin1Char(':') +
           (info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
}

// Expects the counts of a check, with `role` filled in. The first arg() call replaces all three
// markers in one pass, so a "%2" inside a database name is not taken for a marker.
QString question(const Counts& plan, const QString& database) {
    QString text = QStringLiteral("Copy the local jobs into the database %1 on the server?\r\n\r\n%2 of the "
                                  "local files become jobs of %3.")
                       .arg(database, counted(plan.jobs, "job", "jobs"), plan.role);
    // One count above 0 is enough to show both, so it can read "1 client and 0 types are added".
    if (plan.clientsAdded > 0 || plan.typesAdded > 0)
        text += QStringLiteral(" %1 and %2 are added to the server.")
                    .arg(counted(plan.clientsAdded, "client", "clients"),
                         counted(plan.typesAdded, "type", "types"));
    if (plan.clientsShared > 0 || plan.typesShared > 0)
        text +=
            QStringLiteral(" %1 and %2 of the same names are on the server already and are used as they are.")
                .arg(counted(plan.clientsShared, "client", "clients"),
                     counted(plan.typesShared, "type", "types"));
    // Verb and noun follow the count: "1 job moved in before is on the server already and is
    // skipped."
    if (plan.skipped > 0)
        text +=
            QStringLiteral("\r\n\r\n%1 moved in before %2 on the server already and %3 skipped.")
                .arg(counted(plan.skipped, "job", "jobs"), QLatin1String(plan.skipped == 1 ? "is" : "are"),
                     QLatin1String(plan.skipped == 1 ? "is" : "are"));
    return text + QStringLiteral("\r\n\r\nThe local files stay as they are.");
}

// Says nothing by itself about whether that is so: the caller must have seen that the plan has no
// jobs, clients or types to add.
QString nothingToMove(const Counts& plan) {
    QString text = QStringLiteral("The local files hold no jobs, clients or types the server lacks.");
    if (plan.skipped > 0)
        text += QStringLiteral(" Skipped %1 moved in before.").arg(counted(plan.skipped, "job", "jobs"));
    return text;
}

// Takes the counts of the finished move and names all three even at 0, as in "Moved 5 jobs, 0
// clients and 1 type into the server."
QString doneMessage(const Counts& c) {
    QString text = QStringLiteral("Moved %1, %2 and %3 into the server.")
                       .arg(counted(c.jobs, "job", "jobs"), counted(c.clientsAdded, "client", "clients"),
                            counted(c.typesAdded, "type", "types"));
    if (c.clientsShared > 0 || c.typesShared > 0)
        text +=
            QStringLiteral(" The server had %1 and %2 of the same names already; the moved jobs use those.")
                .arg(counted(c.clientsShared, "client", "clients"), counted(c.typesShared, "type", "types"));
    if (c.skipped > 0)
        text += QStringLiteral(" Skipped %1 moved in before.").arg(counted(c.skipped, "job", "jobs"));
    return text;
}

} // namespace MoveIn
