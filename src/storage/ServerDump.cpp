/*
 * Copies the agency's rows out of a PostgreSQL database and back by running the pg_dump,
 * pg_restore and psql programs as child processes. Both dump and restore build an argument list
 * and pass it to runProgram, which finds the program, waits for it and turns a failure into an
 * error text. restore first asks contents what the database holds, and that answer picks a
 * refusal, a replacement of the rows or a plain load. The list of tables is shared by the dump,
 * the row count and the contents check, so a table added there reaches all three, while restore's
 * list of deletes is separate.
 */
#include "storage/ServerDump.h"

#include "storage/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVersionNumber>
#include <algorithm>

namespace ServerDump {

namespace {

constexpr long kFailed = 1;

// The invoices after the jobs: a restore puts the invoiced jobs back before what locks them.
const char* const kTables[] = {"jobacct", "accttype", "jobs",   "template", "business",
                               "invoice", "invline",  "invjob", "payment"};

// Shared by the whole process: once set, it decides where program looks at each later call.
QString gProgramFolder;

// A value of a libpq connection string, quoted so that no character of it can start another key.
QString quoted(const QString& value) {
    // Backslashes are doubled first; done second, that step would also double the ones just put
    // before the quotes. For example a'b\c becomes 'a\'b\\c'.
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The address as the programs' --dbname, with the TLS mode our own sessions use. The password is not
// part of it: it reaches the program through its environment only.
QString connectionInfo(const PgBackend::ServerAddress& a) {
    QStringList parts;
    // With no host given the key is left out, and libpq falls back to its own default host.
    if (!a.host.isEmpty())
        parts << QStringLiteral("host=") + quoted(a.host);
    parts << QStringLiteral("port=") + quoted(QString::number(a.port))
          << QStringLiteral("dbname=") + quoted(a.database) << QStringLiteral("user=") + quoted(a.user)
          << QStringLiteral("sslmode=") + quoted(a.effectiveSslMode())
          << (a.effectiveCaFile().isEmpty() ? QString()
                                            : QStringLiteral("sslrootcert=") + quoted(a.effectiveCaFile()))
          << QStringLiteral("connect_timeout='10'") << QStringLiteral("application_name='Quillwright'");
    // Without a CA file the list holds an empty entry in place of sslrootcert, which is dropped
    // before joining.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

// The program's own complaint: its first line of error, without the program's name.
QString complaint(const QString& name, const QByteArray& errorOutput) {
    // For pg_dump the line "pg_dump: error: connection failed" gives "connection failed". When no
    // line has the prefix, the first non-empty line is taken whole, and no output at all gives an
    // empty text, for which runProgram finds other words.
    const QString prefix = name + QStringLiteral(": error: ");
    const QStringList lines =
        QString::fromLocal8Bit(errorOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return lines.isEmpty() ? QString() : lines.first().trimmed();
}

// Runs the program with its arguments as a list (no shell reads them), the password in the child's
// environment alone.
bool runProgram(const QString& name, const QStringList& arguments, const PgBackend::ServerAddress& a,
                const QString& doing, DbError* err) {
    const QString path = program(name);
    if (path.isEmpty()) {
        setDbError(err, kFailed,
                   QStringLiteral("%1 needs the PostgreSQL client program %2, which is not installed "
                                  "(Debian package postgresql-client).")
                       .arg(doing, name));
        return false;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty password adds no variable, so libpq's other sources, such as a PGPASSWORD already
    // in the environment or the password file, still count.
    if (!a.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), a.password);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    // Standard output is thrown away, since results go to files or the database; standard error
    // stays readable because complaint needs it.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(path, arguments);
    if (!process.waitForStarted(-1)) {
        setDbError(err, kFailed, QStringLiteral("%1: %2 could not be started.").arg(doing, path));
        return false;
    }
    // No time limit, as a dump or restore may take long; the calling thread is blocked until the
    // program ends.
    process.waitForFinished(-1);
    // Both tests are needed, because the exit code means nothing after a crash.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    QString why = complaint(name, process.readAllStandardError());
    if (why.isEmpty())
        why = process.exitStatus() == QProcess::NormalExit
                  ? QStringLiteral("%1 ended with code %2").arg(name).arg(process.exitCode())
                  : QStringLiteral("%1 stopped unexpectedly").arg(name);
    setDbError(err, kFailed, QStringLiteral("%1 failed: %2").arg(doing, why));
    return false;
}

} // namespace

void setProgramFolder(const QString& folder) {
    gProgramFolder = folder;
}

QString program(const QString& name) {
    // A folder that is set replaces the search altogether: a program missing from it gives an
    // empty path, even when an installed one exists.
    if (!gProgramFolder.isEmpty()) {
        const QFileInfo standIn(QDir(gProgramFolder).filePath(name));
        return standIn.isExecutable() ? standIn.filePath() : QString();
    }
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as version numbers, newest first: as text "9.6" would come before "15". The newest
    // is wanted because pg_dump refuses a server of a later major version than its own.
    std::sort(versions.begin(), versions.end(), [](const QString& x, const QString& y) {
        return QVersionNumber::fromString(x) > QVersionNumber::fromString(y);
    });
    for (const QString& version : versions) {
        const QFileInfo candidate(root.filePath(version + QStringLiteral("/bin/") + name));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return QStandardPaths::findExecutable(name);
}

bool dump(const PgBackend::ServerAddress& address, const QString& file, DbError* err) {
    QStringList arguments{QStringLiteral("--format=custom"), QStringLiteral("--data-only"),
                          // The owner sees every row through the policies; nobody needs to bypass them.
                          QStringLiteral("--enable-row-security"),
                          // Rows as INSERTs naming their columns: the server takes no COPY into a table
                          // with row-level security, and a table whose columns stand in another order
                          // still takes them.
                          QStringLiteral("--column-inserts"), QStringLiteral("--rows-per-insert=1000"),
                          QStringLiteral("--lock-wait-timeout=30000"), QStringLiteral("--strict-names")};
    // Together with --strict-names each pattern must match a table, so a missing table fails the
    // dump instead of being left out of it.
    for (const char* table : kTables)
        arguments << QStringLiteral("--table=") + QString::fromLatin1(table);
    arguments << QStringLiteral("--file=") + file << QStringLiteral("--dbname=") + connectionInfo(address);
    return runProgram(QStringLiteral("pg_dump"), arguments, address,
                      QStringLiteral("The backup of the database server"), err);
}

// Adds up the counts of all the tables in kTables in one statement, so they come from the same
// snapshot. With 3 clients, 5 types and 40 jobs and the rest empty, the result is 48.
bool rowCount(Connection& connection, qlonglong* out, DbError* err) {
    QStringList counts;
    for (const char* table : kTables)
        counts << QStringLiteral("(SELECT count(*) FROM %1)").arg(QString::fromLatin1(table));
    Recordset rs;
    if (!rs.Open(connection, QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), {}, err))
        return false;
    *out = rs.Fields(0).toLongLong();
    return true;
}

// Asks up to three questions, and their order matters: a query that names a missing table fails
// outright, so to_regclass, which gives null instead, has to come first. A single missing table is
// enough for NoTables.
bool contents(Connection& connection, Contents* out, DbError* err) {
    QStringList present, rows;
    for (const char* table : kTables) {
        present << QStringLiteral("to_regclass('%1') IS NOT NULL").arg(QString::fromLatin1(table));
        rows << QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(QString::fromLatin1(table));
    }
    Recordset rs;
    if (!rs.Open(connection, QStringLiteral("SELECT ") + present.join(QStringLiteral(" AND ")), {}, err))
        return false;
    if (!rs.Fields(0).toBool()) {
        *out = Contents::NoTables;
        return true;
    }
    if (!rs.Open(connection, QStringLiteral("SELECT ") + rows.join(QStringLiteral(" OR ")), {}, err))
        return false;
    if (!rs.Fields(0).toBool()) {
        *out = Contents::Empty;
        return true;
    }
    // Only invoice and payment decide this; a row in business alone gives HoldsRows.
    if (!rs.Open(connection,
                 QStringLiteral("SELECT EXISTS (SELECT 1 FROM invoice) OR EXISTS (SELECT 1 FROM payment)"),
                 {}, err))
        return false;
    *out = rs.Fields(0).toBool() ? Contents::HoldsInvoices : Contents::HoldsRows;
    return true;
}

// The last text serves every other value, Empty included, so it should be asked for only when a
// database is being turned down.
QString refusal(Contents contents, const QString& database) {
    if (contents == Contents::NoTables)
        return QStringLiteral("The database %1 has no Quillwright tables yet. Prepare it with "
                              "quillwright-setup --server, then restore again. Nothing was restored.")
            .arg(database);
    if (contents == Contents::HoldsInvoices)
        return QStringLiteral("The database %1 holds invoices, which are never deleted, so a backup of the "
                              "server is not restored over it: make a new database, prepare it with "
                              "quillwright-setup --server, choose it in File > Database... and restore into "
                              "it. Nothing was restored.")
            .arg(database);
    return QStringLiteral("The database %1 already holds clients, types, jobs or templates. A backup of the "
                          "server is restored only into an empty database: make a new one, prepare it with "
                          "quillwright-setup --server, choose it in File > Database... and restore again. "
                          "Nothing was restored.")
        .arg(database);
}

bool restore(const PgBackend::ServerAddress& address, const QString& file, DbError* err) {
    Connection cn;
    Contents found = Contents::HoldsRows;
    if (!cn.Open(Connection::makeServerConnectionString(address), err) || !contents(cn, &found, err))
        return false;
    // The check's session ends here; the programs below open connections of their own.
    cn.Close();
    if (found == Contents::NoTables || found == Contents::HoldsInvoices) {
        setDbError(err, kFailed, refusal(found, address.database));
        return false;
    }
    const QString doing = QStringLiteral("The restore of the database server");
    if (found == Contents::HoldsRows) {
        // The rows as statements, then the present rows deleted and those run in one transaction of
        // psql: any failure leaves the rows as they were.
        QTemporaryDir work;
        if (!work.isValid()) {
            setDbError(err, kFailed, QStringLiteral("%1 failed: no temporary folder.").arg(doing));
            return false;
        }
        // Given --file and no --dbname, pg_restore writes the rows as SQL and leaves the database
        // alone. The folder and the script in it go when `work` leaves scope, after psql has
        // ended.
        const QString script = work.filePath(QStringLiteral("rows.sql"));
        QStringList deletes;
        // The invoices' tables are empty (a database with invoices takes no restore over it).
        for (const char* table : {"jobs", "accttype", "jobacct", "template", "business"})
            deletes << QStringLiteral("DELETE FROM %1;").arg(QString::fromLatin1(table));
        // psql runs only if the script was written in full. It takes --command and --file in the
        // order given, so the deletes come before the new rows. Without ON_ERROR_STOP it would end
        // with code 0 after a failed statement in the script, and runProgram would report success.
        return runProgram(QStringLiteral("pg_restore"),
                          {QStringLiteral("--data-only"), QStringLiteral("--enable-row-security"),
                           QStringLiteral("--file=") + script, file},
                          address, doing, err) &&
               runProgram(QStringLiteral("psql"),
                          {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"),
                           QStringLiteral("--single-transaction"), QStringLiteral("--set=ON_ERROR_STOP=1"),
                           QStringLiteral("--command=") + deletes.join(QLatin1Char(' ')),
                           QStringLiteral("--file=") + script,
                           QStringLiteral("--dbname=") + connectionInfo(address)},
                          address, doing, err);
    }
    // Only an empty database comes this far, so nothing has to be deleted and pg_restore can load
    // the file directly, in a single transaction of its own.
    const QStringList arguments{QStringLiteral("--data-only"),
                                QStringLiteral("--single-transaction"),
                                QStringLiteral("--exit-on-error"),
                                QStringLiteral("--enable-row-security"),
                                QStringLiteral("--dbname=") + connectionInfo(address),
                                file};
    return runProgram(QStringLiteral("pg_restore"), arguments, address, doing, err);
}

} // namespace ServerDump
