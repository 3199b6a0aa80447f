#pragma once

#include "core/Currency.h"
#include "core/Database.h"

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
// since), to show that older files open and read as they always did.
QString freshFirstVersionAppFolder();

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

} // namespace TestApp
