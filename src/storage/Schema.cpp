/*
 * Lays out a new application folder: its subfolders, the job database and the database of backup
 * settings. The SQL sits in constants, joined for the job database with the journal's table and
 * the invoice tables. prepareAppFolder makes the folders first, since createDatabase opens files
 * inside data/, then builds each database whose file is absent. createDatabase keys the file and
 * runs its whole script in one transaction.
 */
#include "storage/Schema.h"

#include "storage/Database.h"
#include "storage/InvoiceTables.h"
#include "storage/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <sqlcipher/sqlite3.h>

namespace {

// Text columns compare without regard to case and hold at most 255 characters, as the job database
// always has; dates are ISO text, money a decimal number. Turnarounds are whole hours, blank for none;
// a job's finish is when it was first saved with its lines.
const char* const kJobTables = R"SQL(
CREATE TABLE jobacct (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  acctname TEXT COLLATE NOCASE CHECK (length(acctname) <= 255),
  acctaddress TEXT,
  acctemail TEXT,
  acctterms INTEGER,
  acctturnaround INTEGER,
  acctweekends INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE accttype (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  acctid INTEGER,
  accttype TEXT COLLATE NOCASE CHECK (length(accttype) <= 255),
  acctrate CURRENCY,
  acctunit TEXT COLLATE NOCASE CHECK (length(acctunit) <= 255),
  acctcharline INTEGER,
  acctincrement INTEGER NOT NULL DEFAULT 1,
  acctcountrule INTEGER NOT NULL DEFAULT 0,
  acctturnaround INTEGER,
  acctstat INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE jobs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  jobdate DATE,
  jobacctid INTEGER,
  jobtypeid INTEGER,
  jobreference TEXT COLLATE NOCASE CHECK (length(jobreference) <= 255),
  jobstart DATETIME,
  jobchar INTEGER DEFAULT 0,
  joblines INTEGER DEFAULT 0,
  joblength TEXT COLLATE NOCASE CHECK (length(joblength) <= 255),
  jobuploaded TEXT COLLATE NOCASE DEFAULT '.' CHECK (length(jobuploaded) <= 255),
  jobminutes INTEGER,
  jobcountfile TEXT,
  jobcountsha TEXT,
  jobreceived DATETIME,
  jobdue DATETIME,
  jobstat INTEGER NOT NULL DEFAULT 0,
  jobfinished DATETIME,
  jobrate CURRENCY
);
CREATE INDEX jobs_jobdate ON jobs (jobdate);
CREATE INDEX jobs_jobreference ON jobs (jobreference);
CREATE INDEX jobs_jobuploaded ON jobs (jobuploaded);
CREATE INDEX jobs_jobdue ON jobs (jobdue);
CREATE TABLE template (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  tempname TEXT COLLATE NOCASE CHECK (length(tempname) <= 255),
  tempref TEXT COLLATE NOCASE CHECK (length(tempref) <= 255),
  tempdesc TEXT COLLATE NOCASE CHECK (length(tempdesc) <= 255),
  temppath TEXT COLLATE NOCASE CHECK (length(temppath) <= 255)
);
)SQL";

// The settings row, id 1, is inserted in the transaction that makes the table, so a finished file
// has it. The insert does not name bukeep, which takes its default of 10.
const char* const kBackupTables = R"SQL(
CREATE TABLE bu (
  id INTEGER PRIMARY KEY,
  dobackup YESNO NOT NULL DEFAULT 0,
  freq INTEGER,
  lastbu DATE,
  path TEXT COLLATE NOCASE CHECK (length(path) <= 255),
  bukeep INTEGER NOT NULL DEFAULT 10
);
INSERT INTO bu (id, dobackup, freq, lastbu, path) VALUES (1, 0, 7, NULL, 'Not set');
)SQL";

// The file must not exist yet: a failure ends by deleting what stands at that path, so the caller
// tests for it first.
bool createDatabase(const QString& file, const QString& password, const char* sql, QString* error) {
    sqlite3* db = nullptr;
    const QByteArray path = file.toUtf8();
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // SQLCipher wants the key before any statement touches the database.
        rc = Connection::keyNewDatabase(db, password);
    }
    char* msg = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, &msg);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, &msg);
    // Only a failed sqlite3_exec fills msg; when opening or keying failed it is still null, and
    // the general text for the code stands in. The text is copied here, before sqlite3_free
    // releases it.
    if (rc != SQLITE_OK && error)
        *error = QStringLiteral("%1: %2").arg(file, msg ? QString::fromUtf8(msg)
                                                        : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_free(msg);
    sqlite3_close_v2(db);
    // A half-made file left here would count as an existing database at the next prepareAppFolder
    // and be skipped.
    if (rc != SQLITE_OK)
        QFile::remove(file);
    return rc == SQLITE_OK;
}

} // namespace

namespace Schema {

// The check on id holds the table to a single row, and IF NOT EXISTS lets the statement run on a
// database that has it already. It ends without a semicolon, so code that joins more SQL to it
// must add one.
const char* journalTableSql() {
    return R"SQL(CREATE TABLE IF NOT EXISTS journal (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  jobid INTEGER,
  written DATETIME,
  jobdate DATE,
  jobtypeid INTEGER,
  jobreference TEXT,
  jobstart DATETIME,
  jobchar INTEGER,
  joblines INTEGER,
  joblength TEXT,
  jobuploaded TEXT,
  clockms INTEGER,
  clockrunning YESNO,
  clockintervals TEXT,
  jobversion TEXT,
  jobreceived DATETIME,
  jobdue DATETIME,
  jobstat INTEGER
))SQL";
}

bool prepareAppFolder(const QString& appDir, const QString& dbPassword, const QString& buPassword,
                      QStringList* messages, QString* error) {
    QDir app(appDir);
    for (const char* sub : {"data", "templates", "reports"}) {
        if (!app.mkpath(QString::fromLatin1(sub))) {
            if (error)
                *error =
                    QStringLiteral("Cannot create the folder %1").arg(app.filePath(QString::fromLatin1(sub)));
            return false;
        }
    }
    struct Db {
        const char* name;
        const QString& password;
        const char* sql;
    };
    // Held in a named variable because Db keeps only the bare pointer from constData(), which is
    // good while this array lives unchanged.
    const QByteArray jobTables = QByteArray(kJobTables) + journalTableSql() + ";\n" + InvoiceTables::sql();
    for (const Db& d : {Db{"data/dB.mdb", dbPassword, jobTables.constData()},
                        Db{"data/BU.mdb", buPassword, kBackupTables}}) {
        const QString file = app.filePath(QString::fromLatin1(d.name));
        if (QFileInfo::exists(file)) {
            if (messages)
                messages->append(QStringLiteral("%1 exists already and was left unchanged").arg(file));
            continue;
        }
        // Stops at the first failure but keeps what was made: if data/dB.mdb succeeded and
        // data/BU.mdb failed, the next call skips the first and tries the second again.
        if (!createDatabase(file, Settings::resolvePassword(d.password), d.sql, error))
            return false;
        if (messages)
            messages->append(QStringLiteral("%1 created").arg(file));
    }
    return true;
}

} // namespace Schema
