#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <sys/stat.h>

namespace platform {

namespace {
bool gTestMode = false;
bool gStartResult = true;
QStringList gOpened;
QStringList gStarted;
QStringList gSearchPaths;
QString gDocuments;
QString gHome;
QString gMountTable;
QStringList gRemovableRoots;

const QStringList& usualRemovableRoots() {
    static const QStringList roots{QStringLiteral("/media"), QStringLiteral("/run/media"),
                                   QStringLiteral("/mnt")};
    return roots;
}

// The mount table writes blanks, tabs, new lines and backslashes in a mount point as octal escapes.
QString unescapeMountPoint(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QString::fromUtf8(out);
}

QStringList mountPoints() {
    QByteArray table;
    if (!gMountTable.isEmpty()) {
        table = gMountTable.toUtf8();
    } else {
        QFile f(QStringLiteral("/proc/self/mounts"));
        if (f.open(QIODevice::ReadOnly))
            table = f.readAll();
    }
    QStringList points;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2)
            points.append(QDir::cleanPath(unescapeMountPoint(fields.at(1))));
    }
    return points;
}

bool isAtOrUnder(const QString& path, const QString& folder) {
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}
} // namespace

namespace {
// The desktop's opener starts and returns before it finds out that no program takes the file, so the
// desktop is asked first which program would. False only when it says none; true when it cannot tell.
bool desktopHasProgramFor(const QString& path) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    return query.exitCode() != 0 || !query.readAllStandardOutput().trimmed().isEmpty();
}
} // namespace

bool Shell::openFile(const QString& path) {
    if (gTestMode) {
        gOpened.append(path);
        return gStartResult;
    }
    if (!desktopHasProgramFor(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool Shell::startProgram(const QString& program, const QStringList& arguments) {
    if (gTestMode) {
        gStarted.append(QStringList{program} + arguments);
        return gStartResult;
    }
    return QProcess::startDetached(program, arguments);
}

QString Shell::findProgram(const QString& name) {
    if (gTestMode)
        return gSearchPaths.isEmpty() ? QString() : QStandardPaths::findExecutable(name, gSearchPaths);
    return QStandardPaths::findExecutable(name);
}

QString Shell::documentsFolder() {
    const QString docs =
        gTestMode ? gDocuments : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a configured documents folder Qt names one that may not exist; that counts as none.
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? QDir::cleanPath(docs) : QString();
}

QString Shell::homeFolder() {
    // In tests the home folder is never the real one: folders are made in it.
    if (gTestMode)
        return gHome.isEmpty() ? QDir::tempPath() : gHome;
    return QDir::homePath();
}

bool Shell::driveReady(const QString& path) {
    if (!QDir::isAbsolutePath(path))
        return true;
    const QString target = QDir::cleanPath(path);
    QString holder;
    for (const QString& point : mountPoints())
        if (point.size() > holder.size() && isAtOrUnder(target, point))
            holder = point;

    const QStringList& roots = gRemovableRoots.isEmpty() ? usualRemovableRoots() : gRemovableRoots;
    for (const QString& r : roots) {
        const QString root = QDir::cleanPath(r);
        // A medium is mounted below its root folder; a path there on the root's own file system is a
        // folder left by a medium that is not mounted now.
        if (target != root && isAtOrUnder(target, root) &&
            !(holder.size() > root.size() && isAtOrUnder(holder, root)))
            return false;
    }
    if (holder.isEmpty())
        return true;
    // A mount that no longer answers fails here (EIO, ENOTCONN, ENOMEDIUM, ESTALE).
    struct stat st;
    return ::stat(QFile::encodeName(holder).constData(), &st) == 0;
}

void Shell::setTestMode(bool on) {
    gTestMode = on;
    gStartResult = true;
    gSearchPaths.clear();
    gDocuments.clear();
    gHome.clear();
    gMountTable.clear();
    gRemovableRoots.clear();
    clear();
}

bool Shell::testMode() {
    return gTestMode;
}
void Shell::setStartResult(bool ok) {
    gStartResult = ok;
}
QStringList Shell::opened() {
    return gOpened;
}
QStringList Shell::started() {
    return gStarted;
}

void Shell::clear() {
    gOpened.clear();
    gStarted.clear();
}

void Shell::setProgramSearchPaths(const QStringList& folders) {
    gSearchPaths = folders;
}
void Shell::setDocumentsFolder(const QString& path) {
    gDocuments = path;
}
void Shell::setHomeFolder(const QString& path) {
    gHome = path;
}
void Shell::setMountTable(const QString& text) {
    gMountTable = text;
}
void Shell::setRemovableRoots(const QStringList& roots) {
    gRemovableRoots = roots;
}

} // namespace platform
