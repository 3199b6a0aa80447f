/*
 * Holds the connection strings the data layer opens its databases with, and the shared routines
 * for running a statement and reporting a failure. BuildConnectionStrings() must run before
 * sDBConn is used; it points sDBConn at the local file or at the server and keeps the local string
 * aside for LocalDBConn(). Failures go through ErrorReport() to the installed reporter, which is
 * the log until another is set.
 */
#include "storage/modMain.h"

#include "storage/AppFolder.h"
#include "storage/DatabaseSettings.h"
#include "storage/Settings.h"

#include <QtDebug>

namespace modMain {

QString sDBConn;
QString sBUConn;

namespace {
// Empty means that no folder was set and AppFolder::path() applies.
QString gAppPath;
// The local job file's connection string, also while sDBConn is the server's.
QString gLocalDBConn;

void logReport(long number, const QString& description, const QString& procedure, const QString& owner) {
    qWarning().noquote() << "Error" << number << '(' + description + ')' << "in procedure" << procedure
                         << "of" << owner;
}

ErrorReporter gReporter = logReport;
} // namespace

QString AppPath() {
    return gAppPath.isEmpty() ? AppFolder::path() : gAppPath;
}
void setAppPath(const QString& path) {
    gAppPath = path;
}

QString DBFile() {
    return AppPath() + QStringLiteral("/data/dB.mdb");
}
QString BUFile() {
    return AppPath() + QStringLiteral("/data/BU.mdb");
}

void BuildConnectionStrings() {
    // The passwords are read from the secret store at the first open, not at start.
    BuildConnectionStrings(Settings::DBPasswordRef(), Settings::BUPasswordRef());
}

void BuildConnectionStrings(const QString& dbPassword, const QString& buPassword) {
    // Built even when the server is chosen, because LocalDBConn() hands it out then.
    gLocalDBConn = Connection::makeConnectionString(DBFile(), dbPassword);
    sBUConn = Connection::makeConnectionString(BUFile(), buPassword);
    DatabaseSettings::Choice choice = DatabaseSettings::load(AppPath());
    if (!choice.server) {
        sDBConn = gLocalDBConn;
        return;
    }
    // Read from the store here, while the local passwords may still be references that are
    // resolved later.
    choice.address.password = Settings::ServerPassword(choice.address.user);
    sDBConn = Connection::makeServerConnectionString(choice.address);
}

// Only the passwords are taken from the current strings; the parsed paths are dropped and made
// anew from AppPath(). If either string can't be parsed, both passwords come from the settings
// again.
void RebuildConnectionStrings() {
    QString file, dbPassword, buPassword;
    if (!Connection::parseConnectionString(LocalDBConn(), &file, &dbPassword) ||
        !Connection::parseConnectionString(sBUConn, &file, &buPassword)) {
        BuildConnectionStrings();
        return;
    }
    BuildConnectionStrings(dbPassword, buPassword);
}

QString LocalDBConn() {
    return Connection::isServerConnectionString(sDBConn) ? gLocalDBConn : sDBConn;
}

void setErrorReporter(ErrorReporter reporter) {
    // Null brings back the log, so gReporter can be called without a check.
    gReporter = reporter ? reporter : logReport;
}

void ErrorReport(const DbError& err, const QString& procedure, const QString& owner) {
    gReporter(err.number, err.description, procedure, owner);
}

// Opens a connection of its own for the one statement. If the open fails the statement is not
// tried, and err describes whichever step failed.
bool ActionQry(const QString& sQry, const QVariantList& params) {
    Connection cn;
    DbError err;
    if (!cn.Open(sDBConn, &err) || !cn.Execute(sQry, params, &err)) {
        ErrorReport(err, QStringLiteral("ActionQry"), QStringLiteral("modMain"));
        return false;
    }
    return true;
}

RowVersion::Outcome ActionQry(const QString& sQry, const QVariantList& params, const QString& version) {
    DbError err;
    const RowVersion::Outcome outcome = RowVersion::update(sDBConn, sQry, params, version, &err);
    if (outcome == RowVersion::Outcome::Failed)
        ErrorReport(err, QStringLiteral("ActionQry"), QStringLiteral("modMain"));
    return outcome;
}

} // namespace modMain
