#include "backup/Snapshots.h"

#include "storage/DbBackup.h"
#include "storage/ServerDump.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace Snapshots {

const char* const kDamagedMarker = "DAMAGED.txt";
const char* const kServerDump = "server.dump";
const char* const kDatabaseState = "databases.state";

namespace {

const char* const kFolders[] = {"reports", "data", "templates"};
// With the jobs on the server, the data folder holds only this machine's settings: it is neither
// backed up nor replaced.
const char* const kServerFolders[] = {"reports", "templates"};

QList<const char*> foldersOf(bool server) {
    return server ? QList<const char*>(std::begin(kServerFolders), std::end(kServerFolders))
                  : QList<const char*>(std::begin(kFolders), std::end(kFolders));
}
const char* const kPartialPrefix = ".Quillwright partial ";
// The error number of a run stopped by Cancel.
constexpr long kCancelled = 18; // "User interrupt occurred"
const char* const kRestorePrefix = ".Quillwright restore ";
// A snapshot rotated away, being removed.
const char* const kRemovingPrefix = ".Quillwright removing ";

// Removes the rotated snapshots after the new one is done: nobody waits for it. The pool's end waits
// for what is under way; what an end of the process interrupts is removed at the next snapshot.
QThreadPool& removals() {
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}
// Written before a restore's first swap, removed after its last: the hidden copy's name and which
// folder each restored copy is, so that the next start can tell the swapped from the unswapped.
const char* const kRestoreMarker = ".Quillwright restoring";

void (*gSwapSeam)(int) = nullptr;

// Error numbers and texts as the user knows them from file errors.
DbError fileError(int errnum, const fs::path& path, bool source) {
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
    return DbError{number, text + QStringLiteral(": ") + displayPath(path)};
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

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The office suite's lock files of documents open right now, and the hidden partial file of a report
// being written: worthless in a backup and harmful in a restore, where they would claim a document is
// in use or leave a half-written file.
bool isOfficeLock(const std::string& name) {
    return (startsWith(name, "lu") && endsWith(name, ".tmp")) ||
           (startsWith(name, ".~lock.") && endsWith(name, "#")) ||
           (startsWith(name, ".qw-") && endsWith(name, ".part"));
}

// Removes a folder's hidden leftovers of an interrupted run.
void removeLeftovers(const fs::path& folder, const char* prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (startsWith(it->path().filename().native(), prefix)) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

bool makeHiddenFolder(const fs::path& parent, const char* prefix, fs::path* made, DbError* err) {
    std::string tmpl = (parent / (std::string(prefix) + "XXXXXX")).native();
    if (!::mkdtemp(tmpl.data())) {
        *err = fileError(errno, parent, false);
        return false;
    }
    *made = tmpl;
    return true;
}

// Writes everything in the file system of `folder` to the medium: what is named afterwards must
// survive a power cut whole. One call for the whole tree costs far less than one a file.
bool flushFileSystem(const fs::path& folder, DbError* err) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0 || ::syncfs(dir.fd) != 0) {
        *err = fileError(errno, folder, false);
        return false;
    }
    return true;
}

// Writes the given files and folders to the medium, all of them written first and flushed at the
// end, so that the system has written most of it back by then: what is named afterwards must survive
// a power cut whole. Unlike a flush of the whole file system, this waits for nobody else's writes.
bool flushPaths(const std::vector<fs::path>& paths, DbError* err) {
    for (const fs::path& p : paths) {
        Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.fd < 0 || ::fsync(fd.fd) != 0) {
            // Some media (FAT, shares) cannot flush a folder on its own: their files are flushed.
            if (errno == EINVAL || errno == EISDIR)
                continue;
            *err = fileError(errno, p, false);
            return false;
        }
    }
    return true;
}

void flushFolderEntry(const fs::path& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0)
        (void)::fsync(dir.fd);
}

// A database file as the system saw it just before it was copied. The same file (device and inode),
// size, modification and change time later mean that nothing has written to it since: every write
// sets both times, and the change time cannot be set back by any program. The engine's own change
// counter would say the same, but it lies in the encrypted first page, which only a key opens.
struct DbState {
    quint64 dev = 0, ino = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0, ctimeNs = 0;
    qint64 copySize = 0; // the copy's size in the snapshot, which a link must still find
};

qint64 nanoseconds(const struct timespec& t) {
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

DbState stateOf(const struct stat& st) {
    DbState s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = nanoseconds(st.st_mtim);
    s.ctimeNs = nanoseconds(st.st_ctim);
    return s;
}

bool sameFile(const DbState& a, const DbState& b) {
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtimeNs == b.mtimeNs &&
           a.ctimeNs == b.ctimeNs;
}

// A file written less than this long before it was looked at may be written again within the same
// tick of the file system's clock, leaving both times as they were: its state is not recorded, and
// the next snapshot copies it again.
constexpr qint64 kRacyNs = qint64(2) * 1000000000;

bool recentlyWritten(const struct stat& st) {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now) - nanoseconds(st.st_mtim) < kRacyNs;
}

using DbStates = QMap<std::string, DbState>;

// One line a database: its name in hex (a name in any encoding), then the numbers.
DbStates readDbStates(const fs::path& snapshot) {
    DbStates out;
    QFile f(QFile::decodeName(QByteArray((snapshot / kDatabaseState).c_str())));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 7)
            continue;
        DbState st;
        st.dev = parts[1].toULongLong();
        st.ino = parts[2].toULongLong();
        st.size = parts[3].toLongLong();
        st.mtimeNs = parts[4].toLongLong();
        st.ctimeNs = parts[5].toLongLong();
        st.copySize = parts[6].toLongLong();
        out.insert(QByteArray::fromHex(parts[0]).toStdString(), st);
    }
    return out;
}

QByteArray dbStatesText(const DbStates& states) {
    QByteArray text;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const DbState& st = it.value();
        text += QByteArray::fromStdString(it.key()).toHex() + ' ' + QByteArray::number(st.dev) + ' ' +
                QByteArray::number(st.ino) + ' ' + QByteArray::number(st.size) + ' ' +
                QByteArray::number(st.mtimeNs) + ' ' + QByteArray::number(st.ctimeNs) + ' ' +
                QByteArray::number(st.copySize) + '\n';
    }
    return text;
}

// The files and bytes of the regular files under `folder`, for the progress shown.
void tallyFolder(const fs::path& folder, platform::Background::Progress* progress) {
    qint64 files = progress->totalFiles(), bytes = progress->totalBytes();
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->symlink_status(sec).type() == fs::file_type::regular) {
            ++files;
            bytes += qint64(it->file_size(sec));
        }
    }
    progress->setTotal(files, bytes);
}

// Copies folder trees: regular files by content (or as hard links to an identical file of the
// previous snapshot), symbolic links as links, never followed; the databases through the engine.
// Other special files are skipped. The target tree is new, so files are written under their names.
class TreeCopier {
public:
    TreeCopier(const QList<Database>& databases, DbError* err)
        : m_databases(databases)
        , m_err(err) {}

    // The top folder of the previous snapshot; empty for none.
    fs::path linkBase;
    // The newest good snapshot of the databases and what it recorded of them; empty for none.
    fs::path databaseBase;
    DbStates previousStates;
    // What this copy records of the databases it copied and checked, or linked.
    DbStates states;
    QStringList damaged;
    platform::Background::Progress* progress = nullptr;
    // The folders made and the files written, to be flushed to the medium before the copy is named.
    std::vector<fs::path> written;
    // Copying a snapshot back: a database that does not pass is refused rather than kept as it is,
    // and the copy is re-keyed to the password in use.
    bool restoring = false;
    // Databases that are not copied at all (they keep their present state).
    QList<fs::path> skipped;

    bool copyFolder(const fs::path& src, const fs::path& dst, const fs::path& rel) {
        struct stat st;
        if (::stat(src.c_str(), &st) != 0)
            return fail(errno, src, true);
        if (!S_ISDIR(st.st_mode))
            return fail(ENOTDIR, src, true);
        // The same folder of the previous snapshot, for the links to its unchanged files.
        Fd base(linkBase.empty()
                    ? -1
                    : ::open((linkBase / rel).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return copyDir(src, dst, rel, st, base.fd);
    }

private:
    bool fail(int errnum, const fs::path& path, bool source) {
        *m_err = fileError(errnum, path, source);
        return false;
    }

    const Database* databaseAt(const fs::path& rel) const {
        if (rel.parent_path() != "data")
            return nullptr;
        for (const Database& db : m_databases)
            if (rel.filename() == db.name)
                return &db;
        return nullptr;
    }

    // A journal beside a database belongs to the live file: beside a copy it would be taken as the
    // copy's own and undo part of it.
    bool isDatabaseSideFile(const fs::path& rel) const {
        if (rel.parent_path() != "data")
            return false;
        const std::string name = rel.filename().native();
        for (const Database& db : m_databases)
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                if (name == db.name.native() + suffix)
                    return true;
        return false;
    }

    // `baseFd`: the same folder of the previous snapshot, -1 for none. Files are looked up and linked
    // relative to the folders, not by their whole paths.
    bool copyDir(const fs::path& src, const fs::path& dst, const fs::path& rel, const struct stat& srcSt,
                 int baseFd) {
        if (::mkdir(dst.c_str(), (srcSt.st_mode & 07777) | S_IRWXU) != 0)
            return fail(errno, dst, false);
        written.push_back(dst);
        Fd dstDir(::open(dst.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (dstDir.fd < 0)
            return fail(errno, dst, false);
        DIR* dir = ::opendir(src.c_str());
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
            const std::string name = ent->d_name;
            if (name == "." || name == ".." || isOfficeLock(name))
                continue;
            if (progress && progress->cancelled()) {
                *m_err = DbError{kCancelled, QStringLiteral("Cancelled")};
                return false;
            }
            const fs::path from = src / name;
            const fs::path to = dst / name;
            const fs::path relName = rel / name;
            struct stat st;
            if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // Gone since the folder was read: nothing to back up.
                if (errno == ENOENT)
                    continue;
                return fail(errno, from, true);
            }
            bool ok = true;
            if (const Database* db = databaseAt(relName)) {
                // Whatever it is, a database is never copied as a link or a special file: the file it
                // names, through the engine.
                if (!skipped.contains(db->name))
                    ok = copyDatabase(*db, from, to, relName);
            } else if (S_ISDIR(st.st_mode)) {
                Fd subBase(baseFd < 0 ? -1
                                      : ::openat(baseFd, name.c_str(),
                                                 O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                ok = copyDir(from, to, relName, st, subBase.fd);
            } else if (S_ISLNK(st.st_mode)) {
                ok = copyLink(dfd, name, from, to);
            } else if (S_ISREG(st.st_mode) && !isDatabaseSideFile(relName)) {
                ok = copyRegular(dfd, name, from, to, st, baseFd, dstDir.fd);
            }
            if (!ok)
                return false;
            if (progress && S_ISREG(st.st_mode))
                progress->add(1, st.st_size);
        }
    }

    bool copyLink(int srcDirFd, const std::string& name, const fs::path& from, const fs::path& to) {
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(srcDirFd, name.c_str(), target.data(), target.size());
        if (n < 0)
            return fail(errno, from, true);
        target.resize(size_t(n));
        if (::symlink(target.c_str(), to.c_str()) != 0)
            return fail(errno, to, false);
        return true;
    }

    bool copyRegular(int srcDirFd, const std::string& name, const fs::path& from, const fs::path& to,
                     const struct stat& st, int baseFd, int dstDirFd) {
        if (linkToPrevious(baseFd, dstDirFd, name, st))
            return true;
        Fd in(::openat(srcDirFd, name.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.fd < 0)
            return fail(errno, from, true);
        Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (out.fd < 0)
            return fail(errno, to, false);
        if (!copyContent(in.fd, out.fd, from, to))
            return false;
        // The writing to the medium begins now, so that little is left to wait for when the
        // snapshot is flushed before it is named.
        (void)::sync_file_range(out.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        // Some media (FAT) keep no modes; the copy is good without them. The times let the next
        // snapshot see that the file has not changed.
        (void)::fchmod(out.fd, st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        (void)::futimens(out.fd, times);
        const int closed = ::close(out.fd);
        out.fd = -1;
        written.push_back(to);
        // A network share or a medium may report a failed write only when the file is closed.
        if (closed != 0)
            return fail(errno, to, false);
        return true;
    }

    // A file of the same size, time and mode in the previous snapshot is taken to be unchanged.
    bool linkToPrevious(int baseFd, int dstDirFd, const std::string& name, const struct stat& st) {
        if (baseFd < 0)
            return false;
        struct stat bst;
        if (::fstatat(baseFd, name.c_str(), &bst, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(bst.st_mode) ||
            bst.st_size != st.st_size || bst.st_mtim.tv_sec != st.st_mtim.tv_sec ||
            bst.st_mtim.tv_nsec != st.st_mtim.tv_nsec || (bst.st_mode & 07777) != (st.st_mode & 07777))
            return false;
        // Where the file system has no hard links (FAT, some shares) or too many: a copy.
        return ::linkat(baseFd, name.c_str(), dstDirFd, name.c_str(), 0) == 0;
    }

    bool refuse(const fs::path& rel, const QString& problem) {
        *m_err = DbError{75, QStringLiteral("The database %1 of the snapshot cannot be restored: %2")
                                 .arg(displayPath(rel), problem)};
        return false;
    }

    // A snapshot's database into the restore's copy: read as it is, checked, and keyed with the
    // password in use.
    bool restoreDatabase(const Database& db, const fs::path& from, const fs::path& to, const fs::path& rel) {
        const QString source = displayPath(from);
        const QString target = displayPath(to);
        bool refused = false;
        const QString problem = DbBackup::unusable(source, db.passwordOfSnapshot(), &refused);
        if (!problem.isEmpty())
            return refuse(rel, problem);
        DbError dbErr;
        // Re-keyed to the password in use, as a file of its own salt.
        if (!DbBackup::copyRekeyed(source, db.passwordOfSnapshot(), target, db.password, &dbErr))
            return refuse(rel, dbErr.description);
        // The copy is what goes live: it is checked again, so a source changed or removed meanwhile
        // cannot pass.
        const QString copied = DbBackup::unusable(target, db.password);
        if (!copied.isEmpty())
            return refuse(rel, copied);
        return true;
    }

    bool copyDatabase(const Database& db, const fs::path& from, const fs::path& to, const fs::path& rel) {
        if (restoring)
            return restoreDatabase(db, from, to, rel);
        const QString source = displayPath(from);
        struct stat st;
        if (::stat(from.c_str(), &st) != 0)
            return fail(errno, from, true);
        if (!S_ISREG(st.st_mode)) {
            *m_err = DbError{75, QStringLiteral("Path/File access error: the database is not a regular "
                                                "file: ") +
                                     source};
            return false;
        }
        // Unchanged since the last good snapshot: linked to its checked copy; otherwise copied and
        // checked on a thread of its own while the other files are copied.
        return linkDatabase(from, to, rel, st) || startDatabase(db, from, to, rel, st);
    }

    // A journal or log beside the live file: a write under way, or one a crash left to be undone.
    static bool writeUnderWay(const fs::path& from) {
        for (const char* suffix : {"-journal", "-wal"}) {
            struct stat st;
            if (::stat((from.native() + suffix).c_str(), &st) == 0 && st.st_size > 0)
                return true;
        }
        return false;
    }

    // A database unchanged since the newest good snapshot copied and checked it: a link to that copy.
    bool linkDatabase(const fs::path& from, const fs::path& to, const fs::path& rel, const struct stat& st) {
        const std::string name = rel.filename().native();
        const auto previous = previousStates.constFind(name);
        if (databaseBase.empty() || previous == previousStates.cend() || !sameFile(*previous, stateOf(st)) ||
            writeUnderWay(from))
            return false;
        const fs::path base = databaseBase / rel;
        struct stat bst;
        if (::lstat(base.c_str(), &bst) != 0 || !S_ISREG(bst.st_mode) || bst.st_size != previous->copySize ||
            ::link(base.c_str(), to.c_str()) != 0)
            return false;
        states.insert(name, *previous);
        return true;
    }

    // What copying one database came to.
    struct DbCopy {
        fs::path rel, to;
        bool ok = true;
        int systemError = 0;
        DbError err;
        QString problem; // the first complaint of a check; empty when the copy passed
        bool record = false;
        DbState state;
    };

    // Copies a database through the engine and checks it (DbBackup::copyChecked).
    static DbCopy copyDatabaseJob(const Database& db, const fs::path& from, const fs::path& to,
                                  const fs::path& rel, const struct stat& st) {
        DbCopy out;
        out.rel = rel;
        out.to = to;
        const QString source = displayPath(from);
        const QString target = displayPath(to);
        // Looked at before the copy: a write after this moment shows at the next snapshot.
        out.state = stateOf(st);
        const bool settled = !recentlyWritten(st) && !writeUnderWay(from);
        DbError dbErr;
        if (DbBackup::copyChecked(source, target, db.password, &out.problem, &dbErr, &out.systemError)) {
            // Recorded only for a file found as it was before the copy.
            struct stat after, cst;
            if (out.problem.isEmpty() && settled && ::stat(from.c_str(), &after) == 0 &&
                sameFile(out.state, stateOf(after)) && ::stat(to.c_str(), &cst) == 0) {
                out.state.copySize = cst.st_size;
                out.record = true;
            }
            return out;
        }
        QString sourceProblem;
        if (out.systemError != 0) {
            out.ok = false;
            return out;
        }
        if (!DbBackup::intact(source, db.password, &sourceProblem)) {
            // The engine cannot read all of the source: it is still kept, byte for byte, for
            // whatever can be saved from it.
            std::error_code ec;
            if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
                out.ok = false;
                out.systemError = ec.value();
            }
            out.problem = sourceProblem;
            return out;
        }
        out.ok = false;
        out.err = DbError{dbErr.number, dbErr.description + QStringLiteral(": ") + target};
        return out;
    }

public:
    // Waits for the databases copied beside the other files and takes in what they came to. False
    // (with the error) when one could not be copied.
    bool finishDatabases() {
        bool ok = true;
        for (std::future<DbCopy>& f : m_dbCopies) {
            const DbCopy c = f.get();
            if (!ok)
                continue;
            if (!c.ok) {
                ok = c.systemError != 0 ? fail(c.systemError, c.to, false) : (*m_err = c.err, false);
                continue;
            }
            if (!c.problem.isEmpty())
                damaged << displayPath(c.rel) + QStringLiteral(": ") + c.problem;
            if (c.record)
                states.insert(c.rel.filename().native(), c.state);
            written.push_back(c.to);
        }
        m_dbCopies.clear();
        return ok;
    }

private:
    // A database is copied and checked on a thread of its own while the other files are copied.
    bool startDatabase(const Database& db, const fs::path& from, const fs::path& to, const fs::path& rel,
                       const struct stat& st) {
        m_dbCopies.push_back(
            std::async(std::launch::async, &TreeCopier::copyDatabaseJob, db, from, to, rel, st));
        return true;
    }

    std::vector<std::future<DbCopy>> m_dbCopies;

    bool copyContent(int in, int out, const fs::path& from, const fs::path& to) {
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
        std::string buffer(size_t(1) << 20, '\0');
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
                const ssize_t w = ::write(out, buffer.data() + off, size_t(n - off));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    return fail(errno, to, false);
                }
                off += w;
            }
        }
    }

    const QList<Database> m_databases;
    DbError* m_err;
};

// Writes a small file of the snapshot's own into its top folder.
bool writeTopFile(const fs::path& folder, const char* name, const QByteArray& text, DbError* err) {
    const fs::path file = folder / name;
    QFile f(displayPath(file));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush()) {
        *err = fileError(f.error() == QFileDevice::ResourceError ? ENOSPC : EIO, file, false);
        return false;
    }
    return true;
}

bool writeDatabaseState(const fs::path& folder, const DbStates& states, DbError* err) {
    return states.isEmpty() || writeTopFile(folder, kDatabaseState, dbStatesText(states), err);
}

bool writeDamagedMarker(const fs::path& folder, const QStringList& damaged, DbError* err) {
    return writeTopFile(folder, kDamagedMarker,
                        "A database of this snapshot did not pass its integrity check:\n" +
                            damaged.join(QLatin1Char('\n')).toUtf8() + '\n',
                        err);
}

// The server's rows into the snapshot. The file is made readable by its owner alone before the program
// writes into it: unlike the local databases, a dump is not encrypted.
bool dumpServer(const PgBackend::ServerAddress& server, const fs::path& folder, DbError* err) {
    const fs::path file = folder / kServerDump;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 || ::close(fd) != 0) {
        *err = fileError(errno, file, false);
        return false;
    }
    return ServerDump::dump(server, displayPath(file), err);
}

// The copier's folders and files, the snapshot's own files and its top folder.
bool flushTaken(TreeCopier& copier, const fs::path& partial, DbError* err) {
    for (const char* own : {kDatabaseState, kDamagedMarker, kServerDump}) {
        struct stat st;
        if (::lstat((partial / own).c_str(), &st) == 0)
            copier.written.push_back(partial / own);
    }
    copier.written.push_back(partial);
    return flushPaths(copier.written, err);
}

QString snapshotName(const QDateTime& when, int sequence) {
    QString name = QStringLiteral("Quillwright ") + when.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    if (sequence > 1)
        name += QStringLiteral(" (%1)").arg(sequence);
    return name;
}

// Gives the complete snapshot its name; " (2)" and onwards where the name is taken, by anything.
bool nameSnapshot(const fs::path& partial, const fs::path& backupFolder, const QDateTime& when,
                  fs::path* named, DbError* err) {
    for (int sequence = 1; sequence < 1000; ++sequence) {
        const fs::path target = backupFolder / snapshotName(when, sequence).toStdString();
        if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            *named = target;
            return true;
        }
        if (errno == EEXIST)
            continue;
        // File systems without the flag: test first, then rename (the user runs one backup at a time).
        if (errno == EINVAL || errno == ENOSYS) {
            struct stat st;
            if (::lstat(target.c_str(), &st) == 0)
                continue;
            if (::rename(partial.c_str(), target.c_str()) == 0) {
                *named = target;
                return true;
            }
        }
        *err = fileError(errno, target, false);
        return false;
    }
    *err = fileError(EEXIST, backupFolder / snapshotName(when, 1).toStdString(), false);
    return false;
}

// Puts `fresh` where `current` is, at once, and `current`'s content where `fresh` was.
bool swapIn(const fs::path& fresh, const fs::path& current) {
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, current.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno == ENOENT)
        return ::rename(fresh.c_str(), current.c_str()) == 0;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // Without an atomic exchange: the present folder moves aside, then the restored one in.
    const fs::path aside = fresh.native() + ".old";
    if (::rename(current.c_str(), aside.c_str()) != 0)
        return false;
    if (::rename(fresh.c_str(), current.c_str()) != 0) {
        const int e = errno;
        (void)::rename(aside.c_str(), current.c_str());
        errno = e;
        return false;
    }
    (void)::rename(aside.c_str(), fresh.c_str());
    return true;
}

} // namespace

QString displayPath(const fs::path& path) {
    return QFile::decodeName(QByteArray(path.c_str()));
}

QList<Info> list(const fs::path& backupFolder) {
    static const QRegularExpression pattern(
        QStringLiteral("^Quillwright (\\d{4}-\\d\\d-\\d\\d \\d{6})(?: \\((\\d+)\\))?$"));
    QList<Info> out;
    std::error_code ec;
    for (fs::directory_iterator it(backupFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const QRegularExpressionMatch m = pattern.match(QString::fromUtf8(it->path().filename().c_str()));
        std::error_code typeEc;
        if (!m.hasMatch() || !it->is_directory(typeEc))
            continue;
        Info info;
        info.path = it->path();
        info.taken = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HHmmss"));
        info.sequence = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        info.damaged = fs::exists(info.path / kDamagedMarker, typeEc);
        info.server = fs::exists(info.path / kServerDump, typeEc);
        if (info.taken.isValid())
            out << info;
    }
    std::sort(out.begin(), out.end(), [](const Info& a, const Info& b) {
        return a.taken != b.taken ? a.taken > b.taken : a.sequence > b.sequence;
    });
    return out;
}

void rotate(const fs::path& backupFolder, int keep) {
    if (keep <= 0)
        return;
    const QList<Info> all = list(backupFolder);
    // Newest first: a damaged snapshot seen while fewer than `keep` good ones came before it is newer
    // than the oldest good one kept.
    int good = 0;
    int damagedKept = 0;
    for (const Info& info : all) {
        const bool stays = info.damaged ? good < keep && ++damagedKept <= keep : ++good <= keep;
        if (stays)
            continue;
        // Out of the list at once under a hidden name; the files go afterwards.
        fs::path aside;
        DbError ignored;
        if (makeHiddenFolder(backupFolder, kRemovingPrefix, &aside, &ignored) &&
            ::rename(info.path.c_str(), (aside / "snapshot").c_str()) == 0) {
            removals().start([aside] {
                std::error_code ec;
                fs::remove_all(aside, ec);
            });
        } else {
            std::error_code ec;
            fs::remove_all(aside, ec);
            fs::remove_all(info.path, ec);
        }
    }
}

void waitForRemovals() {
    removals().waitForDone();
}

Outcome take(const fs::path& appFolder, const fs::path& backupFolder, const QList<Database>& databases,
             const QDateTime& now, int keep, const PgBackend::ServerAddress* server,
             platform::Background::Progress* progress) {
    Outcome out;
    waitForRemovals();
    removeLeftovers(backupFolder, kPartialPrefix);
    removeLeftovers(backupFolder, kRemovingPrefix);
    finishInterrupted(appFolder);
    const QList<Info> earlier = list(backupFolder);
    // The whole, for the progress shown, is counted while the copy begins; not where an earlier
    // snapshot is linked to, which is soon done and would take half as long again for the count.
    std::future<void> tallied;
    if (progress && earlier.isEmpty())
        tallied = std::async(std::launch::async, [&] {
            for (const char* folder : foldersOf(server != nullptr))
                tallyFolder(appFolder / folder, progress);
        });
    struct Join {
        std::future<void>& f;
        ~Join() {
            if (f.valid())
                f.wait();
        }
    } joinTally{tallied};

    fs::path partial;
    if (!makeHiddenFolder(backupFolder, kPartialPrefix, &partial, &out.err))
        return out;
    TreeCopier copier(databases, &out.err);
    copier.progress = progress;
    if (!earlier.isEmpty())
        copier.linkBase = earlier.first().path;
    for (const Info& info : earlier) {
        if (!info.damaged && !info.server) {
            copier.databaseBase = info.path;
            copier.previousStates = readDbStates(info.path);
            break;
        }
    }
    bool ok = true;
    for (const char* folder : foldersOf(server != nullptr)) {
        ok = copier.copyFolder(appFolder / folder, partial / folder, folder);
        if (!ok)
            break;
    }
    // Also after a failure: nothing may still be writing into the folder removed then. A database
    // that failed came before the file that failed: its error is the one told.
    const DbError folderErr = out.err;
    const bool databasesOk = copier.finishDatabases();
    if (!ok && databasesOk)
        out.err = folderErr;
    ok = ok && databasesOk;
    out.damaged = copier.damaged;
    ok = ok && (!server || dumpServer(*server, partial, &out.err)) &&
         writeDatabaseState(partial, copier.states, &out.err) &&
         (out.damaged.isEmpty() || writeDamagedMarker(partial, out.damaged, &out.err)) &&
         flushTaken(copier, partial, &out.err) &&
         nameSnapshot(partial, backupFolder, now, &out.snapshot, &out.err);
    if (!ok) {
        out.cancelled = progress && progress->cancelled();
        std::error_code ec;
        fs::remove_all(partial, ec);
        return out;
    }
    flushFolderEntry(backupFolder);
    out.ok = true;
    rotate(backupFolder, keep);
    return out;
}

QList<Fault> check(const fs::path& snapshot, const QList<Database>& restored) {
    QList<Fault> out;
    std::error_code ec;
    if (fs::exists(snapshot / kServerDump, ec))
        return out;
    for (const Database& db : restored) {
        const fs::path rel = fs::path("data") / db.name;
        Fault fault;
        fault.problem =
            DbBackup::unusable(displayPath(snapshot / rel), db.passwordOfSnapshot(), &fault.passwordRefused);
        if (fault.problem.isEmpty())
            continue;
        fault.file = displayPath(rel);
        out << fault;
    }
    return out;
}

QString faultText(const QList<Fault>& faults) {
    QStringList lines;
    for (const Fault& f : faults)
        lines << f.file + QStringLiteral(": ") + f.problem;
    return lines.join(QStringLiteral("\r\n"));
}

void setSwapSeam(void (*seam)(int)) {
    gSwapSeam = seam;
}

namespace {

struct FolderId {
    std::string folder;
    dev_t dev = 0;
    ino_t ino = 0;
};

bool idOf(const fs::path& path, FolderId* id) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    id->dev = st.st_dev;
    id->ino = st.st_ino;
    return true;
}

bool sameFolder(const fs::path& path, const FolderId& id) {
    FolderId now;
    return idOf(path, &now) && now.dev == id.dev && now.ino == id.ino;
}

// The marker, written whole and to the medium before the first swap.
bool writeMarker(const fs::path& appFolder, const fs::path& work, const QList<FolderId>& ids, DbError* err) {
    std::string text = "work " + work.filename().native() + "\n";
    for (const FolderId& id : ids)
        text += id.folder + ' ' + std::to_string(id.dev) + ' ' + std::to_string(id.ino) + '\n';
    const fs::path marker = appFolder / kRestoreMarker;
    const fs::path part = appFolder / (std::string(kRestoreMarker) + ".part");
    Fd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (fd.fd < 0 || ::write(fd.fd, text.data(), text.size()) != ssize_t(text.size()) ||
        ::fsync(fd.fd) != 0 || ::rename(part.c_str(), marker.c_str()) != 0) {
        *err = fileError(errno, marker, false);
        ::unlink(part.c_str());
        return false;
    }
    flushFolderEntry(appFolder);
    return true;
}

bool readMarker(const fs::path& appFolder, fs::path* work, QList<FolderId>* ids) {
    QFile f(displayPath(appFolder / kRestoreMarker));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.isEmpty() || !lines.first().startsWith("work "))
        return false;
    const std::string name = lines.first().mid(5).toStdString();
    // Only a hidden copy of ours, inside the folder.
    if (!startsWith(name, kRestorePrefix) || name.find('/') != std::string::npos)
        return false;
    *work = appFolder / name;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines.at(i).split(' ');
        if (parts.size() != 3)
            continue;
        const std::string folder = parts.at(0).toStdString();
        if (std::none_of(std::begin(kFolders), std::end(kFolders),
                         [&](const char* f) { return folder == f; }))
            return false;
        FolderId id;
        id.folder = folder;
        id.dev = dev_t(parts.at(1).toULongLong());
        id.ino = ino_t(parts.at(2).toULongLong());
        *ids << id;
    }
    return !ids->isEmpty();
}

void removeMarker(const fs::path& appFolder) {
    ::unlink((appFolder / kRestoreMarker).c_str());
    flushFolderEntry(appFolder);
}

} // namespace

void finishInterrupted(const fs::path& appFolder) {
    fs::path work;
    QList<FolderId> ids;
    if (readMarker(appFolder, &work, &ids)) {
        // Forward where every copy not yet swapped in is still there: the user chose the restore and
        // its copies were complete and on the medium before the first swap.
        const bool forward = std::all_of(ids.cbegin(), ids.cend(), [&](const FolderId& id) {
            return sameFolder(appFolder / id.folder, id) || sameFolder(work / id.folder, id);
        });
        for (const FolderId& id : ids) {
            const fs::path live = appFolder / id.folder;
            const bool swapped = sameFolder(live, id);
            if (forward && !swapped)
                swapIn(work / id.folder, live);
            else if (!forward && swapped)
                swapIn(work / id.folder, live);
        }
        flushFolderEntry(appFolder);
        removeMarker(appFolder);
    }
    ::unlink((appFolder / (std::string(kRestoreMarker) + ".part")).c_str());
    removeLeftovers(appFolder, kRestorePrefix);
}

bool restore(const fs::path& snapshot, const fs::path& appFolder, const QList<Database>& restored,
             const QList<Database>& keepCurrent, DbError* err, const PgBackend::ServerAddress* server,
             platform::Background::Progress* progress) {
    std::error_code typeEc;
    const bool serverRows = fs::exists(snapshot / kServerDump, typeEc);
    if (serverRows && !server) {
        *err =
            DbError{5, QStringLiteral("The snapshot holds the rows of the agency's database server, and no "
                                      "server is chosen to restore them into: ") +
                           displayPath(snapshot)};
        return false;
    }
    const QList<const char*> folders = foldersOf(serverRows);
    finishInterrupted(appFolder);
    fs::path work;
    if (!makeHiddenFolder(appFolder, kRestorePrefix, &work, err))
        return false;
    auto removeWork = [&] {
        std::error_code ec;
        fs::remove_all(work, ec);
        return false;
    };
    QList<Database> databases = serverRows ? QList<Database>() : restored;
    TreeCopier copier(databases + keepCurrent, err);
    copier.restoring = true;
    for (const Database& db : keepCurrent)
        copier.skipped << db.name;
    copier.progress = progress;
    if (progress)
        for (const char* folder : folders)
            tallyFolder(snapshot / folder, progress);
    for (const char* folder : folders)
        if (!copier.copyFolder(snapshot / folder, work / folder, folder))
            return removeWork();
    // A database the snapshot lacks would leave the live one without a replacement.
    for (const Database& db : databases) {
        if (!fs::exists(work / "data" / db.name, typeEc)) {
            *err = DbError{75, QStringLiteral("The database %1 of the snapshot cannot be restored: the file "
                                              "is missing")
                                   .arg(displayPath(fs::path("data") / db.name))};
            return removeWork();
        }
    }
    for (const Database& db : serverRows ? QList<Database>() : keepCurrent) {
        const fs::path current = appFolder / "data" / db.name;
        const fs::path target = work / "data" / db.name;
        std::error_code ec;
        fs::remove(target, ec);
        if (fs::exists(current, ec) &&
            !DbBackup::copy(displayPath(current), displayPath(target), db.password, err))
            return removeWork();
    }
    if (!flushFileSystem(work, err))
        return removeWork();
    // The server's rows first, in one transaction: when they fail, nothing has changed anywhere.
    if (serverRows && !ServerDump::restore(*server, displayPath(snapshot / kServerDump), err))
        return removeWork();
    QList<FolderId> ids;
    for (const char* folder : folders) {
        FolderId id;
        id.folder = folder;
        if (!idOf(work / folder, &id)) {
            *err = fileError(errno, work / folder, false);
            return removeWork();
        }
        ids << id;
    }
    if (!writeMarker(appFolder, work, ids, err))
        return removeWork();
    if (gSwapSeam)
        gSwapSeam(0);
    int swapped = 0;
    for (const char* folder : folders) {
        if (!swapIn(work / folder, appFolder / folder)) {
            const int e = errno;
            *err = fileError(e, appFolder / folder, false);
            if (serverRows)
                err->description +=
                    QStringLiteral(" (the server's rows were restored, the folders were not)");
            // Back to the state before the restore.
            for (int i = swapped - 1; i >= 0; --i)
                swapIn(work / folders[i], appFolder / folders[i]);
            flushFolderEntry(appFolder);
            removeMarker(appFolder);
            return removeWork();
        }
        ++swapped;
        if (gSwapSeam)
            gSwapSeam(swapped);
    }
    flushFolderEntry(appFolder);
    removeMarker(appFolder);
    // What is left there are the folders as they were before; the safety snapshot holds them.
    removeWork();
    return true;
}

qint64 size(const fs::path& snapshot) {
    qint64 total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(snapshot, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->symlink_status(sec).type() == fs::file_type::regular)
            total += qint64(it->file_size(sec));
    }
    return total;
}

} // namespace Snapshots
