// The agency's PostgreSQL server: the job list over 200,000 jobs against psql running the same
// SELECT, and twenty typists saving at once, on a private server of the benchmark's own.
#include "Bench.h"

#include "domain/Periods.h"
#include "platform/Clock.h"
#include "storage/Database.h"
#include "storage/DatabaseSettings.h"
#include "storage/PgBackend.h"
#include "storage/RowVersion.h"
#include "storage/ServerSchema.h"
#include "storage/Settings.h"
#include "storage/modMain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr int kTypists = 20;
constexpr int kSavesEach = 500;
const QString kServerBin = QStringLiteral("/usr/lib/postgresql/15/bin");
const QString kDatabase = QStringLiteral("qw_bench");
// The superuser pg-server.sh makes; it alone connects without a password, over the socket.
const QString kAdmin = QStringLiteral("qwadmin");
const QString kOwner = QStringLiteral("qw_bench_owner");
// What the typists' saves write, so that a save that was not kept shows.
const QString kSavedLength = QStringLiteral("0:12:30");

QString typist(int n) {
    return QStringLiteral("qw_bench_typist%1").arg(n + 1, 2, 10, QLatin1Char('0'));
}

// The server lives only as long as the run and listens on nothing but its socket.
QString passwordOf(const QString& role) {
    return role + QStringLiteral("-bench");
}

// The statements of adding a job and of the job frame's save, as the windows run them.
const QString kAddJobSql =
    QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference) values (?,?,?,?)");
const QString kNewIdSql = QStringLiteral("select max(id) from jobs");
const QString kSaveJobSql = QStringLiteral("update jobs set jobdate=?,jobacctid=?,jobtypeid=?,jobreference=?,"
                                           "jobstart=?,jobchar=?,joblines=?,joblength=?,jobuploaded=?,"
                                           "jobminutes=? where id=?");

// A server of pg-server.sh in a folder of this build's own: a run that died leaves its server to the
// next run, whose start stops it first. The socket's path must stay short, hence /tmp.
class PrivateServer {
public:
    PrivateServer() {
        const QByteArray hash =
            QCryptographicHash::hash(QCoreApplication::applicationDirPath().toUtf8(), QCryptographicHash::Md5)
                .toHex()
                .left(10);
        m_dir = QStringLiteral("/tmp/qw-bench-pg-") + QString::fromLatin1(hash);
    }
    ~PrivateServer() {
        if (m_started) {
            PgBackend::closeIdle();
            QString output;
            if (!script(QStringLiteral("stop"), &output))
                std::printf("server: could not stop the server in %s: %s\n", qPrintable(m_dir),
                            qPrintable(output));
        }
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // False with the reason; *unavailable when this machine cannot run one at all.
    bool start(QString* why, bool* unavailable) {
        m_started = true; // a start that failed half-way is stopped too
        *unavailable = false;
        if (!script(QStringLiteral("start"), why))
            return false;
        QFile reason(m_dir + QStringLiteral("/unavailable"));
        if (reason.open(QIODevice::ReadOnly)) {
            *unavailable = true;
            *why = QString::fromUtf8(reason.readAll()).trimmed();
            return false;
        }
        return true;
    }

    QString dir() const { return m_dir; }

    PgBackend::ServerAddress address(const QString& role, const QString& database = kDatabase) const {
        PgBackend::ServerAddress a;
        a.host = m_dir;
        a.port = 5432;
        a.database = database;
        a.user = role;
        a.password = role == kAdmin ? QString() : passwordOf(role);
        return a;
    }
    QString connectionString(const QString& role, const QString& database = kDatabase) const {
        return Connection::makeServerConnectionString(address(role, database));
    }

    // psql connected as `role`, its password in the environment rather than on the command line.
    QStringList psqlArgs(const QString& role) const {
        return {QStringLiteral("-X"), QStringLiteral("-q"),
                QStringLiteral("-h"), m_dir,
                QStringLiteral("-p"), QStringLiteral("5432"),
                QStringLiteral("-d"), kDatabase,
                QStringLiteral("-U"), role};
    }
    static QProcessEnvironment psqlEnvironment(const QString& role) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PGSERVICE", "PGSERVICEFILE", "PGPASSFILE", "PGOPTIONS", "PGSSLMODE"})
            env.remove(QString::fromLatin1(name));
        if (role == kAdmin)
            env.remove(QStringLiteral("PGPASSWORD"));
        else
            env.insert(QStringLiteral("PGPASSWORD"), passwordOf(role));
        return env;
    }

private:
    bool script(const QString& action, QString* output) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("sh"), {QStringLiteral(QW_PG_SERVER_SCRIPT), action, m_dir});
        const bool finished = p.waitForFinished(180000);
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
        if (!finished) {
            p.kill();
            p.waitForFinished(5000);
            *output = QStringLiteral("pg-server.sh %1 did not finish").arg(action);
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_dir;
    bool m_started = false;
};

bool run(const QString& cs, const QString& sql, const QVariantList& params, QString* why) {
    Connection cn;
    DbError err;
    if (cn.Open(cs, &err) && cn.Execute(sql, params, &err))
        return true;
    *why = sql.left(60) + QStringLiteral(": ") + err.description;
    return false;
}

bool rowOf(const QString& cs, const QString& sql, const QVariantList& params, QVariantList* row,
           QString* why) {
    Recordset rs;
    DbError err;
    if (!rs.Open(cs, sql, params, &err) || rs.Eof()) {
        *why = sql.left(60) + QStringLiteral(": ") + (err.description.isEmpty() ? "no row" : err.description);
        return false;
    }
    row->clear();
    for (int i = 0; i < rs.FieldCount(); ++i)
        *row << rs.Fields(i);
    return true;
}

// The database, the schema as quillwright-setup --server makes it, the owner and the typists.
bool prepare(const PrivateServer& server, QString* why) {
    if (!run(server.connectionString(kAdmin, QStringLiteral("postgres")),
             QStringLiteral("create database ") + kDatabase, {}, why))
        return false;
    QStringList messages;
    const QString url =
        QStringLiteral("host=%1 port=5432 dbname=%2 user=%3").arg(server.dir(), kDatabase, kAdmin);
    if (!ServerSchema::prepare(url, QString(), &messages, why))
        return false;
    QStringList roles{kOwner};
    for (int t = 0; t < kTypists; ++t)
        roles << typist(t);
    const QString admin = server.connectionString(kAdmin);
    for (const QString& role : roles) {
        const QString group =
            role == kOwner ? QStringLiteral("quillwright_owner") : QStringLiteral("quillwright_typist");
        // The names are the fixed ones above; the password is quoted by the server itself.
        QVariantList alter;
        if (!run(admin, QStringLiteral("create role %1 login in role %2").arg(role, group), {}, why) ||
            !rowOf(admin, QStringLiteral("select format('alter role %I password %L', ?, ?)"),
                   {role, passwordOf(role)}, &alter, why) ||
            !run(admin, alter.value(0).toString(), {}, why))
            return false;
    }
    return true;
}

QString psqlProgram() {
    // The server's own psql, not the wrapper in the PATH that picks a version first.
    const QString own = kServerBin + QStringLiteral("/psql");
    return QFileInfo(own).isExecutable() ? own : QStandardPaths::findExecutable(QStringLiteral("psql"));
}

// The job list's ten years, owned by the owner, in one COPY of one transaction.
bool fillJobs(const PrivateServer& server, QString* why) {
    QByteArray script = bench::listClientsSql().join(QStringLiteral(";\n")).toUtf8() + ";\n";
    script += "COPY jobs (jobdate,jobacctid,jobtypeid,jobreference,jobstart,jobchar,joblines,joblength,"
              "jobuploaded,jobowner) FROM STDIN;\n";
    script.reserve(script.size() + bench::kListJobs * 96);
    const QByteArray tail = QByteArray("\t") + bench::kListJobLength + '\t' + bench::kListJobUploaded + '\t' +
                            kOwner.toUtf8() + '\n';
    for (int i = 0; i < bench::kListJobs; ++i) {
        const bench::ListJob j = bench::listJob(i);
        script += j.date.toString(Qt::ISODate).toUtf8() + '\t' + QByteArray::number(j.client) + '\t' +
                  QByteArray::number(j.type) + '\t' + j.reference + '\t' + j.start + '\t' +
                  QByteArray::number(j.characters) + '\t' + QByteArray::number(j.lines) + tail;
    }
    script += "\\.\n";
    QByteArray output;
    bench::runMs(psqlProgram(),
                 server.psqlArgs(kAdmin) +
                     QStringList{QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                 QStringLiteral("-1"), QStringLiteral("-f"), QStringLiteral("-")},
                 script, &output, PrivateServer::psqlEnvironment(kAdmin));
    QVariantList count;
    if (!rowOf(server.connectionString(kAdmin), QStringLiteral("select count(*) from jobs"), {}, &count, why))
        return false;
    if (count.value(0).toLongLong() != bench::kListJobs) {
        *why = QStringLiteral("psql filled %1 jobs, not %2")
                   .arg(count.value(0).toLongLong())
                   .arg(bench::kListJobs);
        return false;
    }
    // A server that has run a while has its statistics; a fresh COPY has none yet.
    return run(server.connectionString(kAdmin), QStringLiteral("vacuum analyze"), {}, why);
}

// The median of psql running `select`; *rows is how many rows it printed.
double psqlMs(const PrivateServer& server, const QString& select, int* rows) {
    const QStringList args = server.psqlArgs(kOwner) + QStringList{QStringLiteral("-At")};
    const QProcessEnvironment env = PrivateServer::psqlEnvironment(kOwner);
    const QByteArray script = select.toUtf8() + ";\n";
    QVector<double> runs;
    QByteArray output;
    for (int i = 0; i < kRuns; ++i)
        runs << bench::runMs(psqlProgram(), args, script, &output, env);
    *rows = output.count('\n');
    return bench::median(runs);
}

// The server's side of the list: the owner's statement as the server reads it, with its values.
QString serverSelect(bool period, const QVariantList& params) {
    return PgBackend::translate(bench::withLiterals(bench::jobListSql(period, true), params));
}

struct SaveTally {
    int failed = 0;
    QString firstError;
};

// One typist at her own machine: adds each job as the Add Job dialog does, then saves it from the
// job frame, checked against the version the frame loaded.
void typistSaves(const QString& cs, int t, SaveTally* tally) {
    const qlonglong type = 1 + (3 * t) % 60;
    const qlonglong client = 1 + (type - 1) / 3;
    const QDate today = platform::Clock::today();
    const auto fail = [tally](const QString& why) {
        if (tally->failed++ == 0)
            tally->firstError = why;
    };
    for (int j = 0; j < kSavesEach; ++j) {
        const QString reference = QStringLiteral("S%1").arg(j, 4, 10, QLatin1Char('0'));
        QString why;
        QVariantList newId;
        if (!run(cs, kAddJobSql, {today, client, type, reference}, &why) ||
            !rowOf(cs, kNewIdSql, {}, &newId, &why)) {
            fail(why);
            continue;
        }
        const qlonglong id = newId.value(0).toLongLong();
        QString version;
        DbError err;
        if (!RowVersion::read(cs, QStringLiteral("jobs"), id, &version, &err) || version.isEmpty()) {
            fail(QStringLiteral("job %1 not found: %2").arg(id).arg(err.description));
            continue;
        }
        const QVariantList params{today,
                                  client,
                                  type,
                                  reference,
                                  QDateTime::currentDateTime(),
                                  qlonglong(6500 + j),
                                  qlonglong(100 + j % 14),
                                  kSavedLength,
                                  QStringLiteral("."),
                                  QVariant(),
                                  id};
        if (RowVersion::update(cs, kSaveJobSql, params, version, &err) != RowVersion::Outcome::Saved)
            fail(QStringLiteral("job %1 not saved: %2").arg(id).arg(err.description));
    }
}

void concurrentSaves(const PrivateServer& server) {
    std::vector<SaveTally> tallies(kTypists);
    std::vector<std::thread> threads;
    const double ms = bench::timeMs([&] {
        for (int t = 0; t < kTypists; ++t)
            threads.emplace_back(typistSaves, server.connectionString(typist(t)), t, &tallies[t]);
        for (std::thread& th : threads)
            th.join();
    });
    constexpr int expected = kTypists * kSavesEach;
    int failed = 0;
    for (const SaveTally& tally : tallies) {
        if (tally.failed && !failed)
            std::printf("server: a save failed: %s\n", qPrintable(tally.firstError));
        failed += tally.failed;
    }
    std::printf("%d typists saving %d jobs each at once (add, then save): %.0f jobs/s, %.0f ms in all\n",
                kTypists, kSavesEach, expected / (ms / 1000.0), ms);
    QVariantList kept;
    QString why;
    if (!rowOf(server.connectionString(kOwner),
               QStringLiteral(
                   "select count(*), count(distinct (jobowner, jobreference)), count(distinct "
                   "(jobowner, jobreference)) filter (where joblength=?) from jobs where jobowner<>?"),
               {kSavedLength, kOwner}, &kept, &why)) {
        std::printf("server: FAILED to count the saved jobs: %s\n", qPrintable(why));
        return;
    }
    const qlonglong rows = kept.value(0).toLongLong(), pairs = kept.value(1).toLongLong(),
                    saved = kept.value(2).toLongLong();
    std::printf("lost: %lld duplicated: %lld (of %d; %d statements failed) %s\n", expected - saved,
                rows - pairs, expected, failed,
                saved == expected && rows == pairs && !failed ? "ok" : "MISSED");
    std::fflush(stdout);
}

// The workspace on the server as the owner, chosen as File > Database... chooses it.
bool useServer(const PrivateServer& server, const QString& appDir, QString* why) {
    DatabaseSettings::Choice choice;
    choice.server = true;
    choice.address = server.address(kOwner);
    choice.address.password.clear();
    if (!DatabaseSettings::save(appDir, choice, why) ||
        !Settings::setServerPassword(kOwner, passwordOf(kOwner), why))
        return false;
    modMain::BuildConnectionStrings();
    if (!Connection::isServerConnectionString(modMain::sDBConn)) {
        *why = QStringLiteral("the application folder does not name the server");
        return false;
    }
    return true;
}

void jobList(const PrivateServer& server) {
    // "This Month" is the month of that day, so that it lists a month of the ten years.
    const QDate day(2024, 2, 14);
    platform::Clock::setNow(QDateTime(day, QTime(10, 0)));
    const bench::JobListTimes times = bench::timeJobList(day, kRuns);
    for (const QString& m : times.messages)
        std::printf("server: the window said: %s\n", qPrintable(m));
    const QDate today = platform::Clock::today();
    int dayRows = 0, monthRows = 0;
    const double psqlDay = psqlMs(server, serverSelect(false, {day}), &dayRows);
    const double psqlMonth = psqlMs(
        server, serverSelect(true, {Periods::MonthFirst(today), Periods::MonthLast(today)}), &monthRows);
    if (dayRows != times.dayCount || monthRows != times.monthCount)
        std::printf("server: MISSED: psql listed %d and %d jobs, the window %d and %d\n", dayRows, monthRows,
                    times.dayCount, times.monthCount);
    bench::ratio(QStringLiteral("server: ShowList job (first of the run, with the connection)"),
                 times.firstMs, psqlDay, 2);
    bench::ratio(QStringLiteral("server: ShowList job"), bench::median(times.dayMs), psqlDay, 2);
    bench::ratio(QStringLiteral("server: List This Month"), bench::median(times.monthMs), psqlMonth, 2);
    platform::Clock::setNow(QDateTime());
}

} // namespace

void benchServer() {
    const QString appDir = bench::makeAppFolder(QStringLiteral("server"));
    // The owner's password goes to a store of the run's own, not the desktop's.
    Settings::TestStore store;
    Settings::setTestStore(&store);
    {
        PrivateServer server;
        QString why;
        bool unavailable = false;
        std::printf("starting a private PostgreSQL server in %s...\n", qPrintable(server.dir()));
        std::fflush(stdout);
        if (!server.start(&why, &unavailable)) {
            std::printf("server: %s: %s\n", unavailable ? "skipped, no server here" : "FAILED to start",
                        qPrintable(why));
        } else if (psqlProgram().isEmpty()) {
            std::printf("server: skipped, psql not installed\n");
        } else {
            std::printf("making %d jobs over ten years...\n", bench::kListJobs);
            std::fflush(stdout);
            if (!prepare(server, &why) || !fillJobs(server, &why) || !useServer(server, appDir, &why)) {
                std::printf("server: FAILED: %s\n", qPrintable(why));
            } else {
                jobList(server);
                concurrentSaves(server);
            }
        }
    }
    std::fflush(stdout);
    Settings::setTestStore(nullptr);
    // The folder names the server no longer there.
    QFile::remove(appDir + QStringLiteral("/data/database.ini"));
    modMain::BuildConnectionStrings();
}
