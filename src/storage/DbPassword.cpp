#include "storage/DbPassword.h"

#include <QDir>
#include <QFileInfo>
#include <openssl/crypto.h>
#include <sqlcipher/sqlite3.h>

namespace DbPassword {

namespace {

// Re-keys one file and proves it by opening it again with the new password. The engine's re-key
// answers success even where it could not write (another program holding the file), so only the
// reopening tells.
bool rekey(const QString& file, const QString& from, const QString& to, DbError* err) {
    {
        Connection cn;
        if (!cn.Open(Connection::makeConnectionString(file, from), err))
            return false;
        QByteArray key = to.toUtf8();
        const int rc = sqlite3_rekey(cn.handle(), key.constData(), key.size());
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        if (rc != SQLITE_OK) {
            *err = {rc, QString::fromUtf8(sqlite3_errmsg(cn.handle()))};
            return false;
        }
    }
    Connection reopened;
    DbError ignored;
    if (reopened.Open(Connection::makeConnectionString(file, to), &ignored))
        return true;
    *err = {SQLITE_BUSY, QStringLiteral("The password of '%1' could not be changed; another program may be "
                                        "using the file. Try again when it has finished.")
                             .arg(QDir::toNativeSeparators(file))};
    return false;
}

} // namespace

bool rekeyFile(const QString& file, const QString& from, const QString& to, DbError* err) {
    return rekey(file, from, to, err);
}

namespace {

bool parse(const QString& connection, QString* file, QString* password, DbError* err) {
    if (Connection::parseConnectionString(connection, file, password))
        return true;
    *err = {SQLITE_MISUSE, QStringLiteral("The connection string is not valid")};
    return false;
}

} // namespace

Check check(const QString& file, const QString& password) {
    if (!QFileInfo(file).isFile() || !Connection::couldBeOurs(file))
        return Check::CannotTell;
    Connection cn;
    DbError err;
    if (cn.Open(Connection::makeConnectionString(file, password), &err))
        return Check::Opens;
    return err.number == SQLITE_NOTADB ? Check::Refused : Check::CannotTell;
}

bool change(const QString& dbConnection, const QString& buConnection, const QString& dbNew,
            const QString& buNew, DbError* err) {
    QString dbFile, dbOld, buFile, buOld;
    if (!parse(dbConnection, &dbFile, &dbOld, err) || !parse(buConnection, &buFile, &buOld, err))
        return false;
    bool done = rekey(dbFile, dbOld, dbNew, err);
    if (done && !rekey(buFile, buOld, buNew, err)) {
        done = false;
        DbError back;
        if (!rekey(dbFile, dbNew, dbOld, &back))
            err->description += QStringLiteral("\r\nThe job database could not be set back to its old "
                                               "password and now opens only with the new one.");
    }
    Connection::forgetDerivedKeys();
    return done;
}

} // namespace DbPassword
