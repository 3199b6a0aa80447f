#pragma once

#include "storage/Database.h"
#include "storage/RowVersion.h"

#include <QString>
#include <QVariantList>

// Application-wide settings of the data layer and its shared routines.
namespace modMain {

extern QString sDBConn;
extern QString sBUConn;

// The application folder (AppFolder::path()); tests point it at a fresh one of their own.
QString AppPath();
void setAppPath(const QString& path);

// Builds sDBConn and sBUConn from the application folder and the password settings. sDBConn is the
// agency's server when File > Database... chose it, else the local job file.
void BuildConnectionStrings();
// The same with the local files' passwords given: those the user typed at start, or a new one just set.
void BuildConnectionStrings(const QString& dbPassword, const QString& buPassword);
// The same after the database setting changed: the local files keep the passwords in use (one typed
// at start is not replaced by the stored ones, which may not open them).
void RebuildConnectionStrings();
// The local job file, with the password in use, also while the jobs are on the agency's server: it
// keeps the crash journal (a job loaded on this machine comes back on this machine), and it is what a
// backup copies and what moving in reads.
QString LocalDBConn();
// The two database files of the application folder.
QString DBFile();
QString BUFile();

// Where error reports go. The data layer shows nothing itself: the application installs the
// message-box report of the platform layer at start; until then reports are written to the log.
using ErrorReporter = void (*)(long number, const QString& description, const QString& procedure,
                               const QString& owner);
void setErrorReporter(ErrorReporter reporter);

// Reports a failure of the procedure at work, naming it and its form or module.
void ErrorReport(const DbError& err, const QString& procedure, const QString& owner);

// Runs one insert, update or delete on the job database. A failure is reported (naming ActionQry of
// modMain); the result tells the few callers that must know whether the statement took effect.
bool ActionQry(const QString& sQry, const QVariantList& params = {});
// The same for an update or delete of one loaded row ("... where id=?"): it runs only while the row
// still has the version it was loaded with, so that a change made elsewhere is not overwritten
// (RowVersion::update). Only a failure is reported.
RowVersion::Outcome ActionQry(const QString& sQry, const QVariantList& params, const QString& version);

} // namespace modMain
