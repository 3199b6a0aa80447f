#include "storage/DbBackup.h"

#include <QFile>
#include <QFileInfo>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace DbBackup {

namespace {

DbError engineError(sqlite3* db, int rc) {
    return DbError{rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc))};
}

bool copyFrom(Connection& from, const QString& source, const QString& target, const QString& password,
              DbError* err, int* systemError, const QString* newPassword = nullptr);

bool runIntegrityCheck(Connection& cn, QString* problem) {
    // Checking an index looks up each of its rows in the table: with every page in the cache each is
    // decrypted once. Up to 128 MB; the cache goes with the connection.
    const char* name = cn.handle() ? sqlite3_db_filename(cn.handle(), "main") : nullptr;
    const qint64 kib =
        qMin<qint64>(QFileInfo(QString::fromUtf8(name ? name : "")).size() / 1024 + 1024, 128 * 1024);
    if (cn.handle())
        sqlite3_exec(cn.handle(), QByteArray("pragma cache_size=-" + QByteArray::number(kib)).constData(),
                     nullptr, nullptr, nullptr);
    Recordset rs;
    DbError err;
    // The first complaint is enough to tell the user; the whole list can be long.
    if (!rs.Open(cn, QStringLiteral("pragma integrity_check(1)"), {}, &err)) {
        *problem = err.description;
        return false;
    }
    const QString answer = rs.Eof() ? QString() : rs.Fields(0).toString();
    if (answer == QLatin1String("ok"))
        return true;
    *problem = answer.isEmpty() ? QStringLiteral("no answer from the integrity check") : answer;
    return false;
}

} // namespace

bool copy(const QString& source, const QString& target, const QString& password, DbError* err,
          int* systemError) {
    if (systemError)
        *systemError = 0;
    Connection from;
    if (!from.Open(Connection::makeConnectionString(source, password), err))
        return false;
    return copyFrom(from, source, target, password, err, systemError);
}

bool copyUnchanged(const QString& source, const QString& target, const QString& password, DbError* err) {
    Connection from;
    if (!from.OpenReadOnly(source, password, err))
        return false;
    return copyFrom(from, source, target, password, err, nullptr);
}

bool copyRekeyed(const QString& source, const QString& sourcePassword, const QString& target,
                 const QString& targetPassword, DbError* err) {
    Connection from;
    if (!from.OpenReadOnly(source, sourcePassword, err))
        return false;
    return copyFrom(from, source, target, sourcePassword, err, nullptr, &targetPassword);
}

namespace {

bool copyFrom(Connection& from, const QString& source, const QString& target, const QString& password,
              DbError* err, int* systemError, const QString* newPassword) {
    Connection to;
    if (newPassword ? !to.CreateNew(target, *newPassword, err)
                    : !to.CreateKeyedLike(target, source, password, err))
        return false;
    bool ok = false;
    if (sqlite3_backup* b = sqlite3_backup_init(to.handle(), "main", from.handle(), "main")) {
        // All pages in one step, under one read lock of the source: a writer in between can only
        // delay the copy, never leave it half old and half new. A writer holding its lock is waited
        // for a little at a time.
        int rc;
        int waits = 0;
        while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++waits > 600)
                break;
            sqlite3_sleep(50);
        }
        const int finished = sqlite3_backup_finish(b);
        ok = rc == SQLITE_DONE && finished == SQLITE_OK;
        if (!ok && err)
            *err = engineError(to.handle(), rc == SQLITE_DONE ? finished : rc);
        // A full medium or a file size limit shows only as an I/O error of the engine.
        if (!ok && systemError && (rc & 0xff) == SQLITE_IOERR)
            *systemError = sqlite3_system_errno(to.handle());
    } else if (err) {
        *err = engineError(to.handle(), sqlite3_errcode(to.handle()));
    }
    to.Close();
    if (!ok)
        QFile::remove(target);
    return ok;
}

} // namespace

bool intact(const QString& file, const QString& password, QString* problem) {
    Connection cn;
    DbError err;
    if (!cn.Open(Connection::makeConnectionString(file, password), &err)) {
        *problem = err.description;
        return false;
    }
    return runIntegrityCheck(cn, problem);
}

QString unusable(const QString& file, const QString& password, bool* refused) {
    if (refused)
        *refused = false;
    const QByteArray path = QFile::encodeName(file);
    struct stat st;
    // What a link points at is what would be copied.
    if (::stat(path.constData(), &st) != 0) {
        struct stat lst;
        return ::lstat(path.constData(), &lst) == 0 ? QStringLiteral("it is a link to a file that is missing")
                                                    : QStringLiteral("the file is missing");
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder, not a database file");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file (a device, pipe or socket)");
    if (st.st_size == 0)
        return QStringLiteral("the file is empty");
    if (!Connection::couldBeOurs(file))
        return QStringLiteral("the file is cut short or is not a Quillwright database");
    Connection cn;
    DbError err;
    if (!cn.OpenReadOnly(file, password, &err)) {
        if (err.number == SQLITE_NOTADB) {
            if (refused)
                *refused = true;
            return QStringLiteral("the password in use does not open it (it is damaged, or was kept with "
                                  "another password)");
        }
        return err.description;
    }
    QString problem;
    if (!runIntegrityCheck(cn, &problem))
        return QStringLiteral("it did not pass its integrity check: ") + problem;
    return QString();
}

namespace {

// Changes whenever another connection, of this process or another, commits to the file.
qlonglong dataVersion(Connection& cn) {
    Recordset rs;
    DbError err;
    if (!rs.Open(cn, QStringLiteral("pragma data_version"), {}, &err) || rs.Eof())
        return -1;
    return rs.Fields(0).toLongLong();
}

} // namespace

bool copyChecked(const QString& source, const QString& target, const QString& password, QString* problem,
                 DbError* err, int* systemError) {
    problem->clear();
    Connection checker;
    DbError openErr;
    const bool alongside = checker.Open(Connection::makeConnectionString(source, password), &openErr);
    const qlonglong before = alongside ? dataVersion(checker) : -1;
    bool sourceOk = false;
    QString sourceProblem;
    std::thread check;
    if (before >= 0)
        check = std::thread([&] { sourceOk = runIntegrityCheck(checker, &sourceProblem); });
    const bool copied = copy(source, target, password, err, systemError);
    if (check.joinable())
        check.join();
    if (!copied)
        return false;
    if (before >= 0 && dataVersion(checker) == before) {
        if (!sourceOk)
            *problem = sourceProblem;
        return true;
    }
    checker.Close();
    intact(target, password, problem);
    return true;
}

} // namespace DbBackup
