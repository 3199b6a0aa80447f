#pragma once

#include "core/Database.h"

#include <QString>
#include <QVariantList>

// Application-wide state and the shared routines of the data layer.
namespace modMain {

extern QString sDBConn;
extern QString sBUConn;
extern bool bJobRunning;
extern QString sTempMode;

// The application folder (AppFolder::path()); tests point it at a fresh one of their own.
QString AppPath();
void setAppPath(const QString& path);

// Builds sDBConn and sBUConn from the application folder and the password settings.
void BuildConnectionStrings();

// Runs one insert, update or delete on the job database. A failure is shown with the error report;
// the result tells the few callers that must know whether the statement took effect.
bool ActionQry(const QString& sQry, const QVariantList& params = {});

// "Error N (description) in procedure P of Form F" (or "of Module M" for a module name).
QString ErrorText(long number, const QString& description, const QString& procedure, const QString& owner);
void ErrorReport(const DbError& err, const QString& procedure, const QString& owner);

} // namespace modMain
