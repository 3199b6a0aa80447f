#pragma once

#include "storage/DbTypes.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

struct sqlite3;

// One database opened for one operation: a local file with its key, or a session of the agency's
// PostgreSQL server. The connection string has our own form, parsed only here:
// "Data Source=<file>;Password=<key>" for a file, or
// "Server=<host>;Port=<n>;Database=<name>;User=<role>;SslMode=<mode>[;SslRootCert=<file>];Password=<password>"
// for the server.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open(const QString& connectionString, DbError* err);
    // Opens the existing database `file` only to read it, as it is: nothing is added to an older file,
    // so a snapshot on a read-only medium or one that must stay as taken can be looked at.
    bool OpenReadOnly(const QString& file, const QString& password, DbError* err);
    // Makes the new, empty database file `file`, keyed with the password exactly as the existing
    // database `keyedLike` is (the same salt, so one derived key serves both): the target of a copy
    // through the engine's online backup. Fails when `file` exists.
    bool CreateKeyedLike(const QString& file, const QString& keyedLike, const QString& password,
                         DbError* err);
    // Makes the new, empty database file `file` with a salt of its own, its key derived as files of
    // this version derive it (keyDerivationOf). Fails when `file` exists.
    bool CreateNew(const QString& file, const QString& password, DbError* err);
    // Sets a new password on the open local file, keeping its salt (and so its way of derivation).
    // The engine answers success even where it could not write: reopen the file to prove it.
    bool Rekey(const QString& password, DbError* err);
    void Close();
    bool isOpen() const { return m_db != nullptr || m_pg != nullptr; }
    // A session of the database server rather than a local file.
    bool isServer() const { return m_pg != nullptr; }

    // Runs one statement; a result, if any, is discarded.
    bool Execute(const QString& sql, const QVariantList& params, DbError* err);
    // The rows the last Execute inserted, changed or deleted.
    int rowsAffected() const { return m_rowsAffected; }

    // The local file's engine; null for the server.
    sqlite3* handle() const { return m_db; }
    PgBackend::Session* serverSession() const { return m_pg.get(); }
    // The server role this connection acts as; empty for a local file.
    QString serverRole();

    static QString makeConnectionString(const QString& file, const QString& password);

    // How a local file's key is derived from its password: PBKDF2-HMAC-SHA512 at 256,000 iterations
    // for files made or re-keyed by this version (their salt says so), PBKDF2-HMAC-SHA1 at 64,000 for
    // those made before, which keep opening as they did.
    struct KeyDerivation {
        QString method;
        int iterations = 0;
    };
    static KeyDerivation keyDerivationOf(const QString& file);
    // Keys a new database just opened through the engine with `password`, as CreateNew does: for
    // the schema's own creation of the files.
    static int keyNewDatabase(sqlite3* db, const QString& password);

    // Wipes the keys derived from passwords so far: after a change of password, whose old keys are
    // no longer needed. (They are wiped at exit as well.)
    static void forgetDerivedKeys();
    // How many keys this process has derived from passwords so far. A key that opened a file is
    // derived once and kept for the run; one a file refused is forgotten at once.
    static int keyDerivations();

    // False when `file` plainly is not one of our databases (empty, unencrypted, not whole pages), which
    // no password would open. True also when it cannot be read: opening it says why.
    static bool couldBeOurs(const QString& file);
    // A password given as a stand-in of Settings comes back as the password itself.
    static bool parseConnectionString(const QString& cs, QString* file, QString* password);
    static QString makeServerConnectionString(const PgBackend::ServerAddress& address);
    static bool parseServerConnectionString(const QString& cs, PgBackend::ServerAddress* address);
    static bool isServerConnectionString(const QString& cs);

    // A lock of another program is waited for up to 4 seconds, once per user action on the interface
    // thread (after a wait has given up, the action's other reads give up at once, until the event
    // loop is idle again); meanwhile the interface shows that it waits through the notifier the
    // application installs (the busy cursor), called with true when a wait begins and false when it
    // ends. Each operation ends the wait it started.
    using WaitNotifier = void (*)(bool waiting);
    static void setWaitNotifier(WaitNotifier notifier);
    // The user action is over (the event loop is idle): the next lock is waited for again.
    static void endUserAction();
    void endLockWait();

private:
    bool openKeyed(const QString& file, const QByteArray& salt, const QString& password, int flags,
                   DbError* err);
    static int lockWait(void* connection, int attempt);
    // Adds to the file the columns later versions brought (each with its default), once per file and
    // process, so that a file written before them reads as it always did (Database_columns.cpp).
    bool addMissingColumns(const QString& file, DbError* err);
    bool fillBilledMinutes(DbError* err);

    sqlite3* m_db = nullptr;
    PgBackend::SessionPtr m_pg;
    int m_rowsAffected = 0;
    qint64 m_lockWaitStart = 0;
    bool m_waitCursor = false;
    bool m_rules = false; // the rules of installRules are in force on this connection
};

// A static snapshot of a SELECT's rows. Values come back as QVariant: Null stays Null, dates as QDate,
// date-times as QDateTime, money as Currency, whole numbers as qlonglong, text as QString.
class Recordset {
public:
    using Data = RecordData;

    bool Open(Connection& connection, const QString& sql, const QVariantList& params, DbError* err);
    // Opens its own connection for the read and closes it again.
    bool Open(const QString& connectionString, const QString& sql, const QVariantList& params, DbError* err);
    void Close();

    bool Eof() const { return !m_data || m_pos >= m_data->rows.size(); }
    void MoveFirst() { m_pos = 0; }
    void MoveNext() { ++m_pos; }
    int AbsolutePosition() const { return m_pos; }
    void Move(int row) { m_pos = row; }
    QVariant Fields(int i) const;
    int FieldCount() const { return m_data ? m_data->names.size() : 0; }
    QString FieldName(int i) const { return m_data ? m_data->names.value(i) : QString(); }
    int RecordCount() const { return m_data ? m_data->rows.size() : 0; }
    QVariant value(int row, int col) const;

    std::shared_ptr<const Data> data() const { return m_data; }

private:
    std::shared_ptr<const Data> m_data;
    int m_pos = 0;
};
