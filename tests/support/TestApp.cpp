#include "support/TestApp.h"

#include "app/mdiMain.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/ErrorReport.h"
#include "platform/FileDialog.h"
#include "platform/Idle.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/OffThread.h"
#include "platform/Shell.h"
#include "platform/Sound.h"
#include "platform/WindowPlacement.h"
#include "storage/DatabaseSettings.h"
#include "storage/Schema.h"
#include "storage/ServerSchema.h"
#include "storage/Settings.h"
#include "storage/modMain.h"
#include "workspace/frmJobs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QUndoStack>
#include <sqlcipher/sqlite3.h>

namespace TestApp {

namespace {
// Owns the current test's folder: giving it a new one deletes the old folder from the disk.
std::unique_ptr<QTemporaryDir> gDir;
// The secret store the support put in for a test that has none (ensureSecretStore).
std::unique_ptr<Settings::TestStore> gOwnStore;
// Made at the first call of mainWindow and kept from test to test, which is why resetState has to
// clean its menus, undo stack and child windows.
mdiMain* gMain = nullptr;
const QString kDbPassword = QStringLiteral("kqRW3071TeP");
const QString kBuPassword = QStringLiteral("xH203");
} // namespace

void initTestCase() {
    // Texts of numbers and dates follow the default locale, so it is fixed before anything is
    // formatted.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Settings::setSecretStoreEnabled(false);
    platform::MessageBox::setTestMode(true);
    modMain::setErrorReporter(platform::ErrorReport);
    Connection::setWaitNotifier(platform::BusyCursor::show);
    platform::Modal::setTestMode(true);
    platform::OffThread::setTestMode(true);
    platform::FileDialog::setTestMode(true);
    platform::Shell::setTestMode(true);
    platform::Sound::setTestMode(true);
    platform::Clock::setTestMode(true);
    platform::Idle::setTestMode(true);
    // The user's own settings stay untouched.
    static QTemporaryDir settings;
    // Applies to QSettings objects made after it, so it has to come before any window reads its
    // settings. The static folder lasts until the program ends.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // Serves until freshAppFolder moves the window places into the test's own folder.
    static QTemporaryDir places;
    platform::WindowPlacement::setSettingsFile(places.filePath(QStringLiteral("windows.ini")));
    setToday(QDate(2024, 2, 14));
}

// resetState runs first, so the last test's workspace is gone before the folder it worked in is
// deleted.
QString freshAppFolder() {
    resetState();
    if (gOwnStore) {
        // Settings was given a plain pointer to this store, so it is taken back before the store
        // is destroyed.
        Settings::setTestStore(nullptr);
        gOwnStore.reset();
    }
    // The databases are made once by the set-up code and copied for each test: making them costs a
    // key derivation each.
    static QTemporaryDir pristine;
    static bool made = false;
    QStringList messages;
    QString error;
    if (!made) {
        if (!Schema::prepareAppFolder(pristine.path(), kDbPassword, kBuPassword, &messages, &error))
            qFatal("cannot prepare the application folder: %s", qPrintable(error));
        made = true;
    }
    gDir = std::make_unique<QTemporaryDir>();
    QDir dir(gDir->path());
    for (const char* sub : {"data", "templates", "reports"})
        dir.mkpath(QString::fromLatin1(sub));
    for (const char* db : {"data/dB.mdb", "data/BU.mdb"})
        if (!QFile::copy(QDir(pristine.path()).filePath(QString::fromLatin1(db)),
                         dir.filePath(QString::fromLatin1(db))))
            qFatal("cannot copy %s", db);
    // BuildConnectionStrings is passed passwords alone, so the path must be set before it is
    // called below.
    modMain::setAppPath(gDir->path());
    // Window places stay with the test's folder, never in the user's settings.
    platform::WindowPlacement::setSettingsFile(gDir->path() + QStringLiteral("/windows.ini"));
    // The passwords the folder was made with, whatever a test puts in the secret store.
    modMain::BuildConnectionStrings(kDbPassword, kBuPassword);
    return gDir->path();
}

// Starts from a current folder and swaps both databases for ones holding the old tables. The
// connection strings stay right because the file names and passwords do not change.
QString freshFirstVersionAppFolder(const QStringList& jobRows) {
    const QString folder = freshAppFolder();
    // The tables as the first version made them, before any column was added.
    static const char* const jobTables[] = {
        "CREATE TABLE jobacct (id INTEGER PRIMARY KEY AUTOINCREMENT, acctname TEXT COLLATE NOCASE)",
        "CREATE TABLE accttype (id INTEGER PRIMARY KEY AUTOINCREMENT, acctid INTEGER, accttype TEXT COLLATE "
        "NOCASE, acctrate CURRENCY, acctunit TEXT COLLATE NOCASE, acctcharline INTEGER)",
        "CREATE TABLE jobs (id INTEGER PRIMARY KEY AUTOINCREMENT, jobdate DATE, jobacctid INTEGER, jobtypeid "
        "INTEGER, jobreference TEXT COLLATE NOCASE, jobstart DATETIME, jobchar INTEGER DEFAULT 0, joblines "
        "INTEGER DEFAULT 0, joblength TEXT COLLATE NOCASE, jobuploaded TEXT COLLATE NOCASE DEFAULT '.')",
        "CREATE TABLE template (ID INTEGER PRIMARY KEY AUTOINCREMENT, tempname TEXT COLLATE NOCASE, tempref "
        "TEXT COLLATE NOCASE, tempdesc TEXT COLLATE NOCASE, temppath TEXT COLLATE NOCASE)",
    };
    static const char* const settingsTables[] = {
        "CREATE TABLE bu (id INTEGER PRIMARY KEY, dobackup YESNO NOT NULL DEFAULT 0, freq INTEGER, lastbu "
        "DATE, "
        "path TEXT COLLATE NOCASE)",
        "INSERT INTO bu (id, dobackup, freq, lastbu, path) VALUES (1, 0, 7, NULL, 'Not set')",
    };
    // One database to make over: count must match the number of entries in statements, as the
    // array's length is lost in the pointer.
    struct Db {
        const char* name;
        QString password;
        const char* const* statements;
        int count;
    };
    for (const Db& d :
         {Db{"data/dB.mdb", kDbPassword, jobTables, 4}, Db{"data/BU.mdb", kBuPassword, settingsTables, 2}}) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(d.name));
        // The new database is made beside the present one, since CreateKeyedLike is given both
        // paths. The present file can go when the new one is filled.
        const QString made = file + QStringLiteral(".first");
        Connection cn;
        DbError err;
        if (!cn.CreateKeyedLike(made, file, d.password, &err))
            qFatal("cannot make %s: %s", d.name, qPrintable(err.description));
        for (int i = 0; i < d.count; ++i)
            if (!cn.Execute(QString::fromLatin1(d.statements[i]), {}, &err))
                qFatal("cannot make %s: %s", d.name, qPrintable(err.description));
        // The pointer tells which database this is: jobRows belong to the job database, and they
        // go in after its tables exist.
        if (d.statements == jobTables)
            for (const QString& row : jobRows)
                if (!cn.Execute(row, {}, &err))
                    qFatal("cannot write %s: %s", d.name, qPrintable(err.description));
        // Closed before the files are swapped, so no connection is open on a file being renamed.
        // The remove comes first because QFile::rename does not overwrite an existing file.
        cn.Close();
        if (!QFile::remove(file) || !QFile::rename(made, file))
            qFatal("cannot replace %s", d.name);
    }
    return folder;
}

// Empty until the first freshAppFolder.
QString appFolder() {
    return gDir ? gDir->path() : QString();
}

void resetState() {
    // Whatever a test did last was a user action of its own.
    Connection::endUserAction();
    if (frmJobs* jobs = gMain ? gMain->existingJobsWindow() : nullptr) {
        // Force the workspace away even with a job loaded.
        QWidget* sub = jobs->parentWidget();
        // The workspace sits in a parent widget inside the main window; deleting that parent
        // deletes the workspace with it and leaves no empty frame behind.
        if (sub)
            delete sub;
        else
            delete jobs;
    }
    if (gMain) {
        gMain->unlockMenus();
        // What one test did is not another's to undo.
        gMain->undoStack()->clear();
    }
    // Each test starts from the grid's own order and widths.
    QSettings(QStringLiteral("Quillwright"), QStringLiteral("Quillwright")).remove(QStringLiteral("Grid"));
    // The production view of one test is not the next one's.
    if (QWidget* production = gMain ? gMain->productionWindow() : nullptr)
        delete production;
    platform::MessageBox::clear();
    // initTestCase sets these modes once per program, so a test that turned one off would
    // otherwise change the tests after it.
    platform::Modal::setTestMode(true);
    platform::OffThread::setTestMode(true);
    platform::FileDialog::setTestMode(true);
}

frmJobs* jobs() {
    return gMain ? gMain->existingJobsWindow() : nullptr;
}

frmJobs* jobsWindow() {
    return mainWindow()->jobsWindow();
}

// Each id feeds the next row: the client's goes into the type, and both go into the job, which
// starts with 0 lines and "." as its upload mark.
qlonglong loadNewJob(const QDate& day) {
    const long client = addClient(QStringLiteral("Loaded Client"));
    const long type =
        addType(client, QStringLiteral("Loaded Type"), QStringLiteral("0.1"), QStringLiteral("Line"), 65);
    const long id = addJob(day, client, type, QStringLiteral("LOADED-1"));
    jobsWindow()->openJob(id);
    return id;
}

mdiMain* mainWindow() {
    if (!gMain) {
        gMain = new mdiMain;
        // A fixed size before the first show, so layouts start alike in each program.
        gMain->resize(1000, 750);
        gMain->show();
    }
    return gMain;
}

void setToday(const QDate& d, const QTime& t) {
    platform::Clock::setNow(QDateTime(d, t));
}

bool exec(const QString& sql, const QVariantList& params) {
    return execOn(modMain::sDBConn, sql, params);
}

Recordset rows(const QString& sql, const QVariantList& params) {
    return rowsOn(modMain::sDBConn, sql, params);
}

QVariant scalar(const QString& sql, const QVariantList& params) {
    return scalarOn(modMain::sDBConn, sql, params);
}

// Opens a Connection of its own for the one statement. Do not count on a session setting lasting
// from one call to the next; a sequence that needs one must share a Connection, as in addType.
bool execOn(const QString& connectionString, const QString& sql, const QVariantList& params) {
    Connection c;
    DbError err;
    const bool ok = c.Open(connectionString, &err) && c.Execute(sql, params, &err);
    if (!ok)
        qWarning("exec failed: %s: %s", qPrintable(sql), qPrintable(err.description));
    return ok;
}

Recordset rowsOn(const QString& connectionString, const QString& sql, const QVariantList& params) {
    Recordset rs;
    DbError err;
    if (!rs.Open(connectionString, sql, params, &err))
        qWarning("query failed: %s: %s", qPrintable(sql), qPrintable(err.description));
    return rs;
}

// No row gives a null QVariant, which toLongLong turns into 0.
QVariant scalarOn(const QString& connectionString, const QString& sql, const QVariantList& params) {
    Recordset rs = rowsOn(connectionString, sql, params);
    return rs.Eof() ? QVariant() : rs.Fields(0);
}

// The highest id is the new row's as long as ids grow and nothing else inserts in between.
long addClient(const QString& name) {
    exec(QStringLiteral("insert into jobacct (acctname) values (?)"), {name});
    return scalar(QStringLiteral("select max(id) from jobacct")).toLongLong();
}

long addType(long clientId, const QString& name, const QString& rate, const QString& unit, long charLine) {
    // Stored as given, past the rules a change made through the application must keep: tests also
    // need types that earlier versions let in (a Line type with 0 characters per line).
    if (Connection::isServerConnectionString(modMain::sDBConn)) {
        // The server's rules are triggers, which the superuser's session may leave out.
        Connection cn;
        Recordset rs;
        DbError err;
        Currency money;
        Currency::parse(rate, &money);
        // In replica mode PostgreSQL does not fire ordinary triggers, foreign key checks among
        // them. The setting belongs to the session, so all four statements share this connection,
        // and the chain stops at the first failure with err describing it.
        const bool ok =
            cn.Open(serverConnection(kServerAdmin), &err) &&
            cn.Execute(QStringLiteral("set session_replication_role = replica"), {}, &err) &&
            cn.Execute(QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctcharline,acctunit) "
                                      "values (?,?,?,?,?)"),
                       {qlonglong(clientId), name, QVariant::fromValue(money), qlonglong(charLine), unit},
                       &err) &&
            cn.Execute(QStringLiteral("reset session_replication_role"), {}, &err) &&
            rs.Open(cn, QStringLiteral("select max(id) from accttype"), {}, &err);
        if (!ok)
            qWarning("addType: %s", qPrintable(err.description));
        return rs.Eof() ? 0 : rs.Fields(0).toLongLong();
    }
    Connection cn;
    DbError err;
    if (cn.Open(modMain::sDBConn, &err)) {
        sqlite3_stmt* st = nullptr;
        // Prepared on SQLite's own handle instead of going through Connection::Execute, as the
        // other local helpers do.
        sqlite3_prepare_v2(
            cn.handle(),
            "insert into accttype (acctid,accttype,acctrate,acctcharline,acctunit) values (?,?,?,?,?)", -1,
            &st, nullptr);
        // The bind calls below take lengths in bytes, so they need the UTF-8 sizes and not the
        // QString lengths.
        const QByteArray n = name.toUtf8(), u = unit.toUtf8();
        Currency money;
        Currency::parse(rate, &money);
        // Parameters count from 1 in the order of the column list, where the characters per line
        // (4) come before the unit (5), the reverse of this function's arguments.
        sqlite3_bind_int64(st, 1, clientId);
        sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, money.toDouble());
        sqlite3_bind_int64(st, 4, charLine);
        sqlite3_bind_text(st, 5, u.constData(), u.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            qWarning("addType: %s", sqlite3_errmsg(cn.handle()));
        // The statement must be finalized before cn closes: SQLite does not fully close a
        // connection that still has one.
        sqlite3_finalize(st);
    }
    return scalar(QStringLiteral("select max(id) from accttype")).toLongLong();
}

// Goes through exec, so a trigger made by JobCycle::refuse on job inserts stops this one too. Add
// the jobs a test needs before making such a trigger.
long addJob(const QDate& date, long clientId, long typeId, const QString& reference, long lines,
            const QString& uploaded) {
    exec(QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,joblines,jobuploaded) "
                        "values (?,?,?,?,?,?)"),
         {date, qlonglong(clientId), qlonglong(typeId), reference, qlonglong(lines), uploaded});
    return scalar(QStringLiteral("select max(id) from jobs")).toLongLong();
}

QStringList shownTexts() {
    QStringList out;
    for (const auto& s : platform::MessageBox::shown())
        out << s.text;
    return out;
}

// A short write counts as failure. The file is closed on return, so the caller can read it back at
// once.
bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// An empty file gives an empty array, so the marker keeps "not there" apart from "nothing in it".
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool processAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // last ')' is the one that ends it. In "4321 (my (app)) Z 1" it is at 14, and the state letter
    // two further on, at 16, is Z: not alive.
    const int close = s.lastIndexOf(')');
    return close > 0 && s.mid(close + 2, 1) != "Z";
}

// --- The agency's server ---

const QString kOwner = QStringLiteral("qw_olga");
const QString kOtherOwner = QStringLiteral("qw_oscar");
const QString kTypist = QStringLiteral("qw_alice");
const QString kOtherTypist = QStringLiteral("qw_bob");
const QString kServerAdmin = QStringLiteral("qwadmin");

namespace {

// The programs prepare the server one at a time: the roles belong to the whole cluster.
constexpr int kSetUpLock = 7301;

bool prepareServer() {
    PgBackend::ServerAddress maintenance = serverAddress(kServerAdmin);
    // The program's own database may not exist yet, so the work starts from the one a cluster
    // normally has. Advisory locks also count per database: programs shut each other out here
    // because they all lock in the same one.
    maintenance.database = QStringLiteral("postgres");
    const QString admin = Connection::makeServerConnectionString(maintenance);
    Connection lock;
    DbError err;
    if (!lock.Open(admin, &err) ||
        !lock.Execute(QStringLiteral("select pg_advisory_lock(?)"), {kSetUpLock}, &err)) {
        qWarning("the test server does not answer: %s", qPrintable(err.description));
        return false;
    }
    // Declared after lock, so it runs while that connection is still open, and on the early
    // returns as well. The lock belongs to the session, so lock has to stay open until the roles
    // are done.
    const auto unlock = qScopeGuard([&lock] {
        DbError ignored;
        lock.Execute(QStringLiteral("select pg_advisory_unlock(?)"), {kSetUpLock}, &ignored);
    });
    const QString database = serverDatabase();
    // PostgreSQL has no "if not exists" for create database, hence the look in pg_database; the
    // lock keeps another program from acting between the look and the creation.
    if (scalarOn(admin, QStringLiteral("select count(*) from pg_database where datname=?"), {database})
                .toLongLong() == 0 &&
        !execOn(admin, QStringLiteral("create database %1").arg(database)))
        return false;
    QStringList messages;
    QString error;
    const QString url =
        QStringLiteral("host=%1 port=5432 dbname=%2 user=%3").arg(serverDir(), database, kServerAdmin);
    if (!ServerSchema::prepare(url, QString(), &messages, &error)) {
        qWarning("the server's tables: %s", qPrintable(error));
        return false;
    }
    // Each role with its password, set by the server's own quoting.
    const QList<QPair<QString, QString>> members{{kTypist, QStringLiteral("quillwright_typist")},
                                                 {kOtherTypist, QStringLiteral("quillwright_typist")},
                                                 {kOwner, QStringLiteral("quillwright_owner")},
                                                 {kOtherOwner, QStringLiteral("quillwright_owner")}};
    // "in role" needs the group roles to exist and nothing else here creates them, so this loop
    // follows ServerSchema::prepare. A role left by another program is kept, and its password is
    // set again.
    for (const auto& m : members) {
        if (scalarOn(admin, QStringLiteral("select count(*) from pg_roles where rolname=?"), {m.first})
                    .toLongLong() == 0 &&
            !execOn(admin, QStringLiteral("create role %1 login in role %2").arg(m.first, m.second)))
            return false;
        // "alter role" takes no bound parameters. The server therefore builds the statement's text
        // with its quoting, and execOn runs the result.
        const QString sql =
            scalarOn(admin, QStringLiteral("select format('alter role %I password %L', ?, ?)"),
                     {m.first, serverPassword(m.first)})
                .toString();
        if (!execOn(admin, sql))
            return false;
    }
    return true;
}

} // namespace

// Empty when the variable is not set, which serverReady takes as no server.
QString serverDir() {
    return QString::fromLocal8Bit(qgetenv("QW_PG_DIR"));
}

QString serverDatabase() {
    const QString named = QString::fromLocal8Bit(qgetenv("QW_PG_DATABASE"));
    if (!named.isEmpty())
        return named;
    // The name goes unquoted into "create database", so whatever is not a lower-case letter, digit
    // or underscore becomes an underscore: "tst_Job-Cycle" gives "qw_tst_job_cycle".
    static const QRegularExpression other(QStringLiteral("[^a-z0-9_]"));
    return QStringLiteral("qw_") +
           QCoreApplication::applicationName().toLower().replace(other, QStringLiteral("_"));
}

// Any non-empty value counts, even "0" or "false".
bool serverRequired() {
    return !qEnvironmentVariableIsEmpty("CI");
}

bool serverReady() {
    // -1 is not yet tried, 0 is no server, 1 is ready. A failure is remembered too, so the set-up
    // is tried once per program and its warning is not repeated for each row.
    static int ready = -1;
    if (ready < 0) {
        const QString dir = serverDir();
        if (dir.isEmpty() || QFile::exists(dir + QStringLiteral("/unavailable"))) {
            qWarning("no test server: the server rows are skipped");
            ready = 0;
        } else {
            ready = prepareServer() ? 1 : 0;
        }
    }
    return ready == 1;
}

QString serverPassword(const QString& role) {
    return role + QStringLiteral("-secret;=x"); // ';' and '=' must survive the connection string
}

PgBackend::ServerAddress serverAddress(const QString& role) {
    PgBackend::ServerAddress a;
    a.host = serverDir();
    a.port = 5432;
    a.database = serverDatabase();
    a.user = role;
    // The administrator gets an empty password; the other roles get the one prepareServer set for
    // them.
    a.password = role == kServerAdmin ? QString() : serverPassword(role);
    return a;
}

QString serverConnection(const QString& role) {
    return Connection::makeServerConnectionString(serverAddress(role));
}

// PostgreSQL refuses to truncate a table that another one refers to unless both are in the same
// statement. A new table with a foreign key to one of these has to join the list.
void emptyServer() {
    if (!execOn(
            serverConnection(kServerAdmin),
            QStringLiteral(
                "truncate jobacct, accttype, jobs, template, business, invoice, invline, invjob, jobaudit, "
                "payment restart identity")))
        qFatal("cannot empty the server's tables");
}

QStringList backends() {
    return {QStringLiteral("local"), QStringLiteral("server")};
}

void backendRows() {
    QTest::addColumn<QString>("backend");
    for (const QString& b : backends())
        QTest::newRow(qPrintable(b)) << b;
}

// Any name but "server" means the local files, and role then has no effect.
bool useBackend(const QString& backend, const QString& role) {
    if (backend != QLatin1String("server")) {
        freshAppFolder();
        // The main window shows where the jobs are, as when the application starts.
        if (gMain)
            gMain->showDatabaseRole();
        return true;
    }
    if (!serverReady())
        return false;
    // Comes after the serverReady check, because emptyServer ends the program when it cannot
    // connect. joinServer leaves the rows alone, so the emptying belongs here.
    emptyServer();
    return joinServer(role);
}

void ensureSecretStore() {
    // Does nothing when a store is already at work, so a test's own store and the passwords in it
    // stay in place.
    if (gOwnStore || Settings::storedPasswords().storeRuns)
        return;
    gOwnStore = std::make_unique<Settings::TestStore>();
    Settings::setTestStore(gOwnStore.get());
}

bool joinServer(const QString& role) {
    if (!serverReady())
        return false;
    // Must come before ensureSecretStore, since freshAppFolder drops the support's own store and
    // the password with it.
    const QString dir = freshAppFolder();
    DatabaseSettings::Choice choice;
    choice.server = true;
    choice.address = serverAddress(role);
    // The choice is saved without the password, which goes to the secret store below.
    choice.address.password.clear();
    QString error;
    if (!DatabaseSettings::save(dir, choice, &error))
        qFatal("cannot choose the server: %s", qPrintable(error));
    // The password goes to the secret store, as File > Database... puts it there.
    ensureSecretStore();
    if (!Settings::setServerPassword(role, serverPassword(role), &error))
        qFatal("cannot keep the server password: %s", qPrintable(error));
    // The local files keep the passwords they were made with: the crash journal stays in them.
    modMain::BuildConnectionStrings(kDbPassword, kBuPassword);
    // Building the strings is what turns the saved choice into sDBConn. Without this check a
    // choice that was not picked up would let the server rows run on the local files and pass
    // unnoticed.
    if (!Connection::isServerConnectionString(modMain::sDBConn))
        qFatal("the server was not chosen");
    if (gMain)
        gMain->showDatabaseRole();
    return true;
}

} // namespace TestApp
