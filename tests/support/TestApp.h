#pragma once

#include "domain/Currency.h"
#include "storage/Database.h"
#include "storage/PgBackend.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class mdiMain;
class frmJobs;

// What every test shares: a fresh application folder with empty databases, the platform's test
// doubles, a pinned locale and a pinned "today".
namespace TestApp {

// Once per test executable: test doubles on, locale English (United States), no secret store.
void initTestCase();

// A new, empty application folder, made by the same code as the set-up tool; the application's
// paths and connection strings point at it. The previous folder is removed.
QString freshAppFolder();
QString appFolder();
// The same, with databases whose tables are those of the first version (none of the columns added
// since), to show that older files open and read as they always did; `jobRows` are statements run on
// the job database as it is made, rows an older version wrote before this one first opens the file.
QString freshFirstVersionAppFolder(const QStringList& jobRows = {});

// Back to the start state: no workspace, no job loaded, no boxes or dialogs pending, menus unlocked.
void resetState();

// The main window, created on first use and shown.
mdiMain* mainWindow();
// The workspace of the main window while it exists, else null.
frmJobs* jobs();
// The workspace, created (as a menu command does) when it does not exist yet.
frmJobs* jobsWindow();

void setToday(const QDate& d, const QTime& t = QTime(10, 0));

// Direct access to the job database, bypassing the windows.
bool exec(const QString& sql, const QVariantList& params = {});
QVariant scalar(const QString& sql, const QVariantList& params = {});
Recordset rows(const QString& sql, const QVariantList& params = {});
// The same on another database, or as another role of the server.
bool execOn(const QString& connectionString, const QString& sql, const QVariantList& params = {});
QVariant scalarOn(const QString& connectionString, const QString& sql, const QVariantList& params = {});
Recordset rowsOn(const QString& connectionString, const QString& sql, const QVariantList& params = {});

long addClient(const QString& name);
long addType(long clientId, const QString& name, const QString& rate, const QString& unit, long charLine);
long addJob(const QDate& date, long clientId, long typeId, const QString& reference, long lines = 0,
            const QString& uploaded = QStringLiteral("."));

// Adds a client, a Line type and a job on the day, and loads the job into the workspace's job frame.
qlonglong loadNewJob(const QDate& day);

// Text of the message boxes shown since the last clear.
QStringList shownTexts();

// A file written whole (its folder made first), and read back ("<missing>" when it cannot be read).
bool writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

// Whether a process runs: neither gone nor a zombie left for its parent to collect.
bool processAlive(qint64 pid);

// --- The agency's server ---
// The private PostgreSQL server of the pg_server fixture (QW_PG_DIR), with a database of this test
// program's own (QW_PG_DATABASE names another), so that programs run at the same time keep apart.
// Its tables are made by the application's own set-up code; the roles below are the cluster's.
extern const QString kOwner;       // a member of quillwright_owner
extern const QString kOtherOwner;  // another member of quillwright_owner
extern const QString kTypist;      // a member of quillwright_typist
extern const QString kOtherTypist; // another typist
// The fixture's superuser, who needs no password on the socket.
extern const QString kServerAdmin;

// The server is running and set up for this program (done at the first call); false, after a
// warning, where the fixture could not start one.
bool serverReady();
// No server where one must be: the tests run under CI.
bool serverRequired();
QString serverDir();
QString serverDatabase();
QString serverPassword(const QString& role);
// Where and as whom to connect, with the role's password.
PgBackend::ServerAddress serverAddress(const QString& role);
QString serverConnection(const QString& role);
// Empties the program's tables; their ids start at 1 again.
void emptyServer();

// The backends a window test runs on, as the column "backend" of its table: "local", "server".
QStringList backends();
// A table of the backend column alone.
void backendRows();
// A fresh application folder whose job database is `backend`: the local files, or the server's
// emptied tables as `role`, chosen through the setting and the secret store as the application
// chooses it. False for the server where none runs (TESTAPP_USE_BACKEND skips the row).
bool useBackend(const QString& backend, const QString& role = kOwner);
// A fresh application folder on the server's tables as they are, as `role`: another program of
// the agency, on another machine.
bool joinServer(const QString& role);
// The server password is kept in the secret store: where the test has none, one of the support's
// own stands in until the next fresh application folder.
void ensureSecretStore();

} // namespace TestApp

// Starts a test row on its backend. A server row is skipped where no test server runs, and fails
// where one must.
#define TESTAPP_USE_BACKEND(...)                                                                             \
    do {                                                                                                     \
        if (!TestApp::useBackend(__VA_ARGS__)) {                                                             \
            if (TestApp::serverRequired())                                                                   \
                QFAIL("the test server is unavailable");                                                     \
            QSKIP("no test server");                                                                         \
        }                                                                                                    \
    } while (false)
