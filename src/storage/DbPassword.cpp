#include "storage/DbPassword.h"

#include "storage/DbBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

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
        if (!cn.Rekey(to, err))
            return false;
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

namespace {

void (*gStepSeam)(int) = nullptr;
const char* const kMarker = ".Quillwright password change";

QString pendingOf(const QString& file) {
    const QFileInfo fi(file);
    return fi.dir().filePath(QStringLiteral(".") + fi.fileName() + QStringLiteral(".rekeyed"));
}

QString markerIn(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(kMarker));
}

void step(int n) {
    if (gStepSeam)
        gStepSeam(n);
}

bool flushFile(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

void flushFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// Replaces the file by its copy at once.
bool putInPlace(const QString& copy, const QString& file) {
    return ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0;
}

DbError inUse(const QString& file) {
    return {SQLITE_BUSY, QStringLiteral("The password of '%1' could not be changed; another program may be "
                                        "using the file. Try again when it has finished.")
                             .arg(QDir::toNativeSeparators(file))};
}

// The file, re-keyed, as its pending copy beside it, while `held` keeps every other writer out of it
// until the copy has taken its place.
bool rekeyIntoCopy(Connection& held, const QString& file, const QString& from, const QString& to,
                   DbError* err) {
    DbError ignored;
    if (!held.Open(Connection::makeConnectionString(file, from), err))
        return false;
    if (!held.Execute(QStringLiteral("begin immediate"), {}, &ignored)) {
        *err = inUse(file);
        return false;
    }
    const QString pending = pendingOf(file);
    QFile::remove(pending);
    // A file of its own salt, its key derived as new files derive it.
    if (!DbBackup::copyRekeyed(file, from, pending, to, err))
        return false;
    Connection reopened;
    if (!reopened.OpenReadOnly(pending, to, &ignored)) {
        *err = inUse(file);
        return false;
    }
    return flushFile(pending);
}

} // namespace

bool change(const QString& dbConnection, const QString& buConnection, const QString& dbNew,
            const QString& buNew, DbError* err) {
    QString dbFile, dbOld, buFile, buOld;
    if (!parse(dbConnection, &dbFile, &dbOld, err) || !parse(buConnection, &buFile, &buOld, err))
        return false;
    // Both files are re-keyed as copies first; only when both are whole does a marker say so, and then
    // the copies take the files' places. A crash before the marker leaves both on the old password, one
    // after it is finished at the next start (finishInterrupted): never one file on each.
    const QString folder = QFileInfo(dbFile).absolutePath();
    Connection dbHeld, buHeld;
    auto dropCopies = [&] {
        QFile::remove(pendingOf(dbFile));
        QFile::remove(pendingOf(buFile));
        Connection::forgetDerivedKeys();
        return false;
    };
    if (!rekeyIntoCopy(dbHeld, dbFile, dbOld, dbNew, err))
        return dropCopies();
    step(1);
    if (!rekeyIntoCopy(buHeld, buFile, buOld, buNew, err))
        return dropCopies();
    step(2);
    {
        QFile marker(markerIn(folder));
        const QByteArray names =
            QFileInfo(dbFile).fileName().toUtf8() + '\n' + QFileInfo(buFile).fileName().toUtf8() + '\n';
        if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate) || marker.write(names) != names.size() ||
            !marker.flush() || ::fsync(marker.handle()) != 0) {
            *err = {SQLITE_IOERR,
                    QStringLiteral("The password could not be changed: %1").arg(marker.errorString())};
            marker.remove();
            return dropCopies();
        }
    }
    flushFolder(folder);
    step(3);
    // From here the change is made: the copies go in place, now or at the next start.
    const bool dbMoved = putInPlace(pendingOf(dbFile), dbFile);
    step(4);
    const bool buMoved = putInPlace(pendingOf(buFile), buFile);
    flushFolder(folder);
    dbHeld.Close();
    buHeld.Close();
    if (dbMoved && buMoved)
        QFile::remove(markerIn(folder));
    flushFolder(folder);
    Connection::forgetDerivedKeys();
    if (!dbMoved || !buMoved) {
        *err = {SQLITE_IOERR,
                QStringLiteral("The new password was set, but a file could not be put in place; "
                               "the next start finishes the change.")};
        return false;
    }
    return true;
}

void finishInterrupted(const QString& dataFolder) {
    const QDir dir(dataFolder);
    QFile marker(markerIn(dataFolder));
    QStringList names;
    if (marker.open(QIODevice::ReadOnly))
        names = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    marker.close();
    for (const QString& name : names) {
        // Only a plain name of this folder.
        if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
            continue;
        const QString file = dir.filePath(name);
        const QString pending = pendingOf(file);
        if (QFileInfo::exists(pending))
            putInPlace(pending, file);
    }
    marker.remove();
    // Copies of a change that did not get as far as its marker: the files kept their password.
    for (const QString& leftover :
         dir.entryList({QStringLiteral(".*.rekeyed")}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(leftover));
    flushFolder(dataFolder);
}

void setStepSeam(void (*seam)(int)) {
    gStepSeam = seam;
}

} // namespace DbPassword
