/*
 * Gives server tests their connections, rows and databases. Each helper turns a role and database
 * name into an address and then a connection string, and the statement helpers work on whatever
 * string they are handed, so one test can act as several roles in turn. Roles come before the
 * database, and both before any row is added. The secret store installed at start is process-wide,
 * so initTestCase has to run before useServer, which puts a role's password into the settings.
 */
#include "ServerFixture.h"

#include "storage/DatabaseSettings.h"
#include "storage/ServerSchema.h"
#include "storage/Settings.h"
#include "support/TestApp.h"

#include <QFile>

namespace ServerFixture {

const QString kDatabase = QStringLiteral("qw_agency");
const QString kOwner = QStringLiteral("qw_olga");
const QString kTypist = QStringLiteral("qw_alice");
const QString kOtherTypist = QStringLiteral("qw_bob");
const QString kAdmin = QStringLiteral("qwadmin");

QString serverDir() {
    return QString::fromLocal8Bit(qgetenv("QW_PG_DIR"));
}

bool available() {
    const QString dir = serverDir();
    // The empty check comes first: without a folder the path would become "/unavailable" at the
    // file system's root.
    return !dir.isEmpty() && !QFile::exists(dir + QStringLiteral("/unavailable"));
}

bool initTestCase(QString* error) {
    TestApp::initTestCase();
    // Static because Settings is given a pointer to it, which has to stay valid after this
    // function returns.
    static Settings::TestStore store;
    Settings::setTestStore(&store);
    if (!available()) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            *error = QStringLiteral("the test server is unavailable");
        else
            qWarning("no test server: the server rows are skipped");
        return false;
    }
    return prepareRoles(error) && prepareDatabase(kDatabase, error);
}

QString passwordOf(const QString& role) {
    return TestApp::serverPassword(role);
}

PgBackend::ServerAddress address(const QString& role, const QString& database) {
    PgBackend::ServerAddress a;
    // A host that is a folder path makes PostgreSQL's client use the Unix socket in that folder;
    // the port is then part of the socket's file name.
    a.host = serverDir();
    a.port = 5432;
    a.database = database;
    a.user = role;
    a.password = role == kAdmin ? QString() : passwordOf(role);
    return a;
}

QString cs(const QString& role, const QString& database) {
    return Connection::makeServerConnectionString(address(role, database));
}

// Opens a connection for this one statement. With `err` given the caller does the reporting;
// without it a failure is printed as a warning, so a failed setup row still leaves a trace.
// `affected` is written on failure too, so it means something only when the result is true.
bool run(const QString& connectionString, const QString& sql, const QVariantList& params, DbError* err,
         int* affected) {
    Connection cn;
    DbError local;
    DbError* e = err ? err : &local;
    const bool ok = cn.Open(connectionString, e) && cn.Execute(sql, params, e);
    if (affected)
        *affected = cn.rowsAffected();
    if (!ok && !err)
        qWarning("%s: %s", qPrintable(sql), qPrintable(local.description));
    return ok;
}

Recordset rows(const QString& connectionString, const QString& sql, const QVariantList& params) {
    return TestApp::rowsOn(connectionString, sql, params);
}

QVariant scalar(const QString& connectionString, const QString& sql, const QVariantList& params) {
    return TestApp::scalarOn(connectionString, sql, params);
}

qlonglong insert(const QString& table, const QString& sql, const QVariantList& params,
                 const QString& connectionString) {
    // 0 stands for a failed insert, which is why tests check that an id is above 0.
    if (!run(connectionString, sql, params))
        return 0;
    // A table name cannot be a bound parameter, so it is joined into the text and has to come from
    // the test's own code.
    return scalar(connectionString, QStringLiteral("select max(id) from ") + table).toLongLong();
}

qlonglong addClient(const QString& name, const QString& connectionString) {
    return insert(QStringLiteral("jobacct"), QStringLiteral("insert into jobacct (acctname) values (?)"),
                  {name}, connectionString);
}

qlonglong addType(qlonglong client, const QString& name, const QString& rate, const QString& unit,
                  int charLine, const QString& connectionString) {
    return insert(QStringLiteral("accttype"),
                  QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctcharline,acctunit) "
                                 "values (?,?,?,?,?)"),
                  {client, name, moneyParam(rate), charLine, unit}, connectionString);
}

qlonglong addJob(const QDate& day, qlonglong client, qlonglong type, const QString& reference, int lines,
                 const QString& connectionString) {
    return insert(QStringLiteral("jobs"),
                  QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,joblines) "
                                 "values (?,?,?,?,?)"),
                  {day, client, type, reference, lines}, connectionString);
}

bool prepareDatabase(const QString& database, QString* error) {
    // The statement that creates a database has to run from another one, so this connects to
    // "postgres".
    const QString admin = cs(kAdmin, QStringLiteral("postgres"));
    if (scalar(admin, QStringLiteral("select count(*) from pg_database where datname=?"), {database})
            .toLongLong() == 0) {
        const QString create =
            scalar(admin, QStringLiteral("select format('create database %I', ?::text)"), {database})
                .toString();
        DbError err;
        if (!run(admin, create, {}, &err)) {
            *error = err.description;
            return false;
        }
    }
    QStringList messages;
    const QString url =
        QStringLiteral("host=%1 port=5432 dbname=%2 user=%3").arg(serverDir(), database, kAdmin);
    // Runs for a database that already existed as well, so its schema is brought up to date
    // without losing rows.
    return ServerSchema::prepare(url, QString(), &messages, error);
}

bool dropDatabase(const QString& database) {
    // Idle sessions of ours would keep it in use.
    PgBackend::closeIdle();
    const QString admin = cs(kAdmin, QStringLiteral("postgres"));
    // A missing database counts as success through "if exists", and "force" ends sessions other
    // programs still hold, which would otherwise make the drop fail.
    const QString drop =
        scalar(admin, QStringLiteral("select format('drop database if exists %I with (force)', ?::text)"),
               {database})
            .toString();
    return run(admin, drop);
}

bool prepareRoles(QString* error) {
    // The support makes the cluster's roles for every test program, one program at a time: two
    // programs making the same role at once would collide.
    if (TestApp::serverReady())
        return true;
    *error = QStringLiteral("the test server's roles could not be made");
    return false;
}

bool useServer(const QString& appDir, const QString& role, QString* error, const QString& database) {
    DatabaseSettings::Choice choice;
    choice.server = true;
    choice.address = address(role, database);
    // The password is blanked before the choice is saved and goes separately to the secret store,
    // keyed by role.
    choice.address.password.clear();
    if (!DatabaseSettings::save(appDir, choice, error) ||
        !Settings::setServerPassword(role, passwordOf(role), error))
        return false;
    // The backup settings stay in the folder's own file, with the password it was made with.
    const QString settings = modMain::sBUConn;
    modMain::BuildConnectionStrings();
    modMain::sBUConn = settings;
    // False here means the rebuilt string still names local files; this function leaves `error`
    // unset in that case.
    return Connection::isServerConnectionString(modMain::sDBConn);
}

} // namespace ServerFixture
