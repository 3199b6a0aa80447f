#include "backup/BackupRoutines.h"

// platform/BusyCursor.h uses QCursor without including it.
#include <QCursor>

#include "core/modMain.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modMain {

namespace {

const QString kModule = QStringLiteral("modMain");

// Error numbers and texts as the user knows them from file errors.
DbError fileError(int errnum, const QString& path, bool source) {
    long number = 75;
    QString text = QStringLiteral("Path/File access error");
    switch (errnum) {
    case ENOENT:
    case ENOTDIR:
        number = source ? 53 : 76;
        text = source ? QStringLiteral("File not found") : QStringLiteral("Path not found");
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        number = 70;
        text = QStringLiteral("Permission denied");
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        number = 61;
        text = QStringLiteral("Disk full");
        break;
    case EEXIST:
    case EISDIR:
        number = 58;
        text = QStringLiteral("File already exists");
        break;
    default:
        break;
    }
    return DbError{number, text + QStringLiteral(": ") + path};
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f)
        : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Copies folders the way the backup needs: every file goes to a temporary name beside its target and
// replaces it only when complete, so a failure part-way leaves the earlier backup's file whole and no
// half-written file under a real name. Symbolic links are followed (a backup medium may not hold
// links); a folder reached twice through links is copied once. Other special files are skipped.
class FolderCopier {
public:
    explicit FolderCopier(DbError* err)
        : m_err(err) {}

    bool copyFolder(const QString& src, const QString& dst) {
        struct stat st;
        if (::stat(native(src).constData(), &st) != 0)
            return fail(errno, src, true);
        if (!S_ISDIR(st.st_mode))
            return fail(ENOTDIR, src, true);
        m_visited.insert({quint64(st.st_dev), quint64(st.st_ino)});
        return copyDir(src, dst, st);
    }

private:
    bool fail(int errnum, const QString& path, bool source) {
        *m_err = fileError(errnum, path, source);
        return false;
    }

    bool makeDir(const QString& dst, const struct stat& srcSt) {
        const QByteArray d = native(dst);
        if (::mkdir(d.constData(), (srcSt.st_mode & 07777) | S_IRWXU) == 0)
            return true;
        const int e = errno;
        struct stat st;
        if (e == EEXIST && ::stat(d.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return true;
        return fail(e, dst, false);
    }

    bool copyDir(const QString& src, const QString& dst, const struct stat& srcSt) {
        if (!makeDir(dst, srcSt))
            return false;
        DIR* dir = ::opendir(native(src).constData());
        if (!dir)
            return fail(errno, src, true);
        struct Closer {
            DIR* d;
            ~Closer() { ::closedir(d); }
        } closer{dir};
        const int dfd = ::dirfd(dir);
        for (;;) {
            errno = 0;
            const dirent* ent = ::readdir(dir);
            if (!ent) {
                if (errno != 0)
                    return fail(errno, src, true);
                return true;
            }
            const char* name = ent->d_name;
            if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
                continue;
            const QString fileName = QFile::decodeName(name);
            const QString from = src + QLatin1Char('/') + fileName;
            const QString to = dst + QLatin1Char('/') + fileName;
            struct stat st;
            if (::fstatat(dfd, name, &st, 0) != 0) {
                const int e = errno;
                struct stat lst;
                // A link whose target is gone holds nothing to back up.
                if (e == ENOENT && ::fstatat(dfd, name, &lst, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(lst.st_mode))
                    continue;
                return fail(e, from, true);
            }
            if (S_ISDIR(st.st_mode)) {
                const QPair<quint64, quint64> key{quint64(st.st_dev), quint64(st.st_ino)};
                if (m_visited.contains(key))
                    continue;
                m_visited.insert(key);
                if (!copyDir(from, to, st))
                    return false;
            } else if (S_ISREG(st.st_mode)) {
                if (!copyFile(dfd, name, from, dst, to, st))
                    return false;
            }
        }
    }

    bool copyFile(int srcDirFd, const char* name, const QString& from, const QString& dstDir,
                  const QString& to, const struct stat& st) {
        Fd in(::openat(srcDirFd, name, O_RDONLY | O_CLOEXEC));
        if (in.fd < 0)
            return fail(errno, from, true);
        QByteArray tmp = native(dstDir + QStringLiteral("/.") + QFileInfo(to).fileName() +
                                QStringLiteral(".qwcopy-XXXXXX"));
        Fd out(::mkostemp(tmp.data(), O_CLOEXEC));
        if (out.fd < 0)
            return fail(errno, to, false);
        if (!copyContent(in.fd, out.fd, from, to)) {
            ::unlink(tmp.constData());
            return false;
        }
        // Some media (FAT) keep no modes; the copy is good without them.
        (void)::fchmod(out.fd, st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        (void)::futimens(out.fd, times);
        const int closed = ::close(out.fd);
        out.fd = -1;
        // A network share or a medium may report a failed write only when the file is closed.
        if (closed != 0 || ::rename(tmp.constData(), native(to).constData()) != 0) {
            const int e = errno;
            ::unlink(tmp.constData());
            return fail(e, to, false);
        }
        return true;
    }

    bool copyContent(int in, int out, const QString& from, const QString& to) {
        // A copy-on-write clone where the file system offers one, as cp does.
        if (::ioctl(out, FICLONE, in) == 0)
            return true;
        bool copied = false;
        bool kernelCopy = true;
        while (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (n > 0) {
                copied = true;
                continue;
            }
            if (n == 0)
                return true;
            if (errno == EINTR)
                continue;
            // Across file systems, or where the call is missing: plain reads and writes.
            if (!copied && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                kernelCopy = false;
            else
                return fail(errno, to, false);
        }
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fail(errno, from, true);
            }
            if (n == 0)
                return true;
            for (ssize_t off = 0; off < n;) {
                const ssize_t w = ::write(out, buffer.constData() + off, size_t(n - off));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    return fail(errno, to, false);
                }
                off += w;
            }
        }
    }

    DbError* m_err;
    QSet<QPair<quint64, quint64>> m_visited;
};

QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

bool isAtOrUnder(const QString& path, const QString& folder) {
    return path == folder ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

bool BackUpFolders(QString& sPath) {
    const QString procedure = QStringLiteral("BackUpFolders");
    // Empty text would become the root folder.
    if (sPath.trimmed().isEmpty()) {
        ErrorReport(DbError{76, QStringLiteral("Path not found: no backup folder given")}, procedure,
                    kModule);
        return false;
    }
    if (!sPath.endsWith(QLatin1Char('/')))
        sPath += QLatin1Char('/');

    // Linux has no drive letters: any folder may lie on a removable medium, so every path is checked.
    if (!platform::Shell::driveReady(sPath)) {
        platform::MessageBox::show(QStringLiteral("Drive is not ready"));
        return false;
    }

    platform::BusyCursor busy;
    DbError err;
    const QFileInfo dest(sPath);
    // Only an existing folder, named by a full path, is a destination ("Not set" is neither).
    if (!QDir::isAbsolutePath(sPath) || !dest.isDir()) {
        err = DbError{76, QStringLiteral("Path not found: ") + sPath};
    } else {
        const QString destDir = canonical(sPath);
        const QString app = canonical(AppPath());
        // A backup inside the application folder would copy the folders into themselves.
        if (isAtOrUnder(destDir, app) || isAtOrUnder(app, destDir + QStringLiteral("/reports")) ||
            isAtOrUnder(app, destDir + QStringLiteral("/data")) ||
            isAtOrUnder(app, destDir + QStringLiteral("/templates")))
            err = DbError{75, QStringLiteral("Path/File access error: the backup folder may not be the "
                                             "application's folder or lie inside it: ") +
                                  sPath};
        FolderCopier copier(&err);
        for (const char* folder : {"reports", "data", "templates"}) {
            if (err.isError())
                break;
            const QString name = QString::fromLatin1(folder);
            copier.copyFolder(AppPath() + QLatin1Char('/') + name, destDir + QLatin1Char('/') + name);
        }
    }
    busy.release();
    if (err.isError()) {
        ErrorReport(err, procedure, kModule);
        return false;
    }
    return true;
}

QString GetMyDocumentsLocation(QWidget* owner) {
    Q_UNUSED(owner);
    return platform::Shell::documentsFolder();
}

bool GetBackUpInfo() {
    const QString procedure = QStringLiteral("GetBackUpInfo");
    DbError err;
    bool active = false;
    QVariant freq, lastbu;
    QString path;
    {
        Connection cn;
        Recordset rs;
        if (!cn.Open(sBUConn, &err) ||
            !rs.Open(cn, QStringLiteral("select dobackup from bu where id=1"), {}, &err)) {
            ErrorReport(err, procedure, kModule);
            return false;
        }
        active = !rs.Eof() && rs.Fields(0).toBool();
        if (active) {
            if (!rs.Open(cn, QStringLiteral("select freq,lastbu,path from bu where id=1"), {}, &err)) {
                ErrorReport(err, procedure, kModule);
                return false;
            }
            freq = rs.Fields(0);
            lastbu = rs.Fields(1);
            path = rs.Fields(2).toString();
        }
        // The connection is closed before the copy, so the settings database is copied closed.
    }
    if (!active)
        return true;

    // No backup yet counts as due.
    const QDate last = lastbu.toDate();
    const bool due = !last.isValid() || last.daysTo(platform::Clock::today()) > freq.toLongLong();
    if (!due)
        return true;

    if (BackUpFolders(path)) {
        Connection cn;
        if (!cn.Open(sBUConn, &err) || !cn.Execute(QStringLiteral("update bu set lastbu=? where id=1"),
                                                   {platform::Clock::today()}, &err))
            ErrorReport(err, procedure, kModule);
        platform::MessageBox::show(QStringLiteral("Backup was successful."));
    } else {
        platform::MessageBox::show(QStringLiteral("Backup failed - please check your backup settings."));
    }
    return true;
}

} // namespace modMain
