#pragma once

#include "storage/DbTypes.h"

#include <QString>
#include <QVariantList>
#include <memory>

// The PostgreSQL side of the data layer: a session of the agency's server, and the statements of the
// windows turned into its dialect. Only Connection and Recordset use it.
namespace PgBackend {

// Where and as whom to connect. The password is kept only in memory; it comes from the secret store.
struct ServerAddress {
    QString host; // a name, an address, or the folder of a local socket ("/run/postgresql")
    int port = 5432;
    QString database;
    QString user;
    // Empty: "verify-full" for a host elsewhere, "prefer" when it is local; "require" only where the
    // user turned the verification down.
    QString sslMode;
    // The certificate authorities that vouch for the server; empty: the system's.
    QString caFile;
    QString password;

    // A Unix socket, or this machine by name or loopback address: no TLS needed there.
    bool isLocal() const;
    // The TLS mode actually asked of libpq: for a host elsewhere the server's certificate and name
    // verified, or at the least ("require", when the user turned the check down) encryption.
    QString effectiveSslMode() const;
    // The certificate authorities libpq checks the server against: the chosen file, else the
    // system's; empty where nothing is verified.
    QString effectiveCaFile() const;
};

class Session;

// Opens a session (from the pool of idle ones when there is one) or says why it cannot. Ending
// the session gives it back to the pool when it is still usable and outside a transaction.
SessionPtr open(const ServerAddress& address, DbError* err);
// How long a statement waits for the server's answer (0: the built-in 30 s) before it fails with
// "The database server does not answer." and its session is given up. For the tests.
void setAnswerLimitMs(int ms);
// Closes every idle session of the pool (a setting changed, a test ends its server).
void closeIdle();

bool execute(Session& session, const QString& sql, const QVariantList& params, int* rowsAffected,
             DbError* err);
bool query(Session& session, const QString& sql, const QVariantList& params, RecordData* out, DbError* err);

// The role this session acts as (current_user).
QString currentRole(Session& session);

// The statement as the server reads it: "?" placeholders numbered, a subquery in FROM given the
// alias the server needs, an INSERT of a table with an id returning it. Exposed for the tests.
QString translate(const QString& sql, bool* returnsId = nullptr, QString* insertTable = nullptr);

} // namespace PgBackend
