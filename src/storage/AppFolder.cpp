#include "storage/AppFolder.h"

#include "storage/Schema.h"
#include "storage/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppFolder {

namespace {
// The installed layout, relative to the executable's folder.
const char* const kShippedRelative = "../share/quillwright";

bool copyShipped(const QFileInfo& from, const QString& to, QString* error) {
    QFile::remove(to);
    if (!QFile::copy(from.absoluteFilePath(), to)) {
        if (error)
            *error = QStringLiteral("Cannot copy %1 to %2").arg(from.absoluteFilePath(), to);
        return false;
    }
    // The copy is the user's own; its time tells a later start whether the shipped file changed.
    QFile copy(to);
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
    return true;
}
} // namespace

QString shippedFolder(const QString& exeDir) {
    return QDir::cleanPath(QDir(exeDir).filePath(QString::fromLatin1(kShippedRelative)));
}

bool needsUserFolder(const QString& exeDir) {
    // Checking the layout as well as the permission keeps an installed copy run by root out of
    // <prefix>/bin.
    return QFileInfo(shippedFolder(exeDir)).isDir() || !QFileInfo(exeDir).isWritable();
}

QString userFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString forExecutable(const QString& exeDir) {
    return needsUserFolder(exeDir) ? userFolder() : QDir::cleanPath(exeDir);
}

QString path() {
    static const QString folder = forExecutable(QCoreApplication::applicationDirPath());
    return folder;
}

bool prepareUserFolder(const QString& appDir, const QString& shipped, QString* error) {
    QDir app(appDir);
    if (!app.exists()) {
        if (!app.mkpath(QStringLiteral("."))) {
            if (error)
                *error = QStringLiteral("Cannot create the folder %1").arg(appDir);
            return false;
        }
        // The databases and reports are the user's business only.
        QFile::setPermissions(appDir,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QDir from(shipped);
    QDirIterator it(shipped, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo source(it.next());
        const QString relative = from.relativeFilePath(source.absoluteFilePath());
        const QFileInfo target(app.filePath(relative));
        const bool own = !relative.contains(QLatin1Char('/'));
        if (target.exists() && !(own && target.lastModified() != source.lastModified()))
            continue;
        if (!app.mkpath(QFileInfo(relative).path()) || !copyShipped(source, target.filePath(), error))
            return false;
    }
    // The secret store is asked only when a database is to be made, not at every start.
    QStringList messages;
    return Schema::prepareAppFolder(appDir, Settings::DBPasswordRef(), Settings::BUPasswordRef(), &messages,
                                    error);
}

bool ensure(QString* error) {
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!needsUserFolder(exeDir))
        return true;
    return prepareUserFolder(path(), shippedFolder(exeDir), error);
}

} // namespace AppFolder
