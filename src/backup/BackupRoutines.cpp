#include "backup/BackupRoutines.h"

#include "backup/Snapshots.h"
#include "platform/Background.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "storage/DatabaseSettings.h"
#include "storage/ServerDump.h"
#include "storage/modMain.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace modMain {

namespace {

const QString kModule = QStringLiteral("modMain");

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// Folders compared as the file system resolves them: through links, "..", and extra separators.
fs::path resolved(const QString& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(nativePath(QDir::cleanPath(path)), ec);
    return ec ? nativePath(QDir::cleanPath(path)) : p;
}

bool isAtOrUnder(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty())
            continue; // the empty last element of a path ending in a separator
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}

// An existing folder this process may write in: always a usable destination, whatever holds it.
bool writableFolder(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    return ::stat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(p.constData(), W_OK) == 0;
}

// The two databases of the data folder, with the passwords the application opens them with.
QList<Snapshots::Database> appDatabases() {
    QList<Snapshots::Database> out;
    for (const QString& cs : {LocalDBConn(), sBUConn}) {
        QString file, password;
        if (Connection::parseConnectionString(cs, &file, &password))
            out << Snapshots::Database{nativePath(QFileInfo(file).fileName()), password, {}};
    }
    return out;
}

Snapshots::Database settingsDatabase() {
    return appDatabases().value(1);
}

// The job database, which a restore of the local files brings back.
Snapshots::Database jobDatabase(const QString& snapshotPassword) {
    Snapshots::Database db = appDatabases().value(0);
    db.snapshotPassword = snapshotPassword;
    db.journal = true;
    return db;
}

// The agency's server, when the job database is there.
struct Agency {
    bool server = false;
    PgBackend::ServerAddress address; // with the password
    const PgBackend::ServerAddress* serverOrNull() const { return server ? &address : nullptr; }
};

Agency agency() {
    Agency a;
    a.server = Connection::parseServerConnectionString(sDBConn, &a.address);
    return a;
}

// The application folder and job database a due check was refused for as not the owner's: told once,
// the later checks of this run do not ask the server again.
QString gRefusedDueCheck;

QString dueCheckKey() {
    return AppPath() + QLatin1Char('\n') + sDBConn;
}

// Only the agency's owner may copy every job out of the server or put them back. `done` names
// what would not happen ("backed up", "restored"); `more` follows the refusal's words; `refused`
// is set when the server answered and the role is not the owner's.
bool ownerConnected(const QString& action, const QString& done, const QString& procedure,
                    const QString& more = QString(), bool* refused = nullptr) {
    Connection cn;
    DbError err;
    if (!cn.Open(sDBConn, &err)) {
        ErrorReport(err, procedure, kModule);
        return false;
    }
    const QString membership = DatabaseSettings::membership(cn);
    if (membership == QLatin1String("owner"))
        return true;
    const QString as = membership == QLatin1String("typist") ? QStringLiteral(", a typist") : QString();
    platform::MessageBox::show(QStringLiteral("Only the agency's owner can %1 the jobs on the database "
                                              "server. You are connected as %2%3, so nothing was %4.")
                                       .arg(action, cn.serverRole(), as, done) +
                                   more,
                               platform::MessageBox::Ok, platform::MessageBox::Exclamation);
    if (refused)
        *refused = true;
    return false;
}

// A backup or restore under way: while its progress dialog runs the event loop, timers go on (the
// hourly due check among them), and a second one into the same folders must not start.
bool gRunning = false;

struct Running {
    Running() { gRunning = true; }
    ~Running() { gRunning = false; }
};

// The window a progress dialog belongs over.
QWidget* progressOwner() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : QApplication::activeWindow();
}

bool mayBackUp(const Agency& a) {
    return !a.server || ownerConnected(QStringLiteral("back up"), QStringLiteral("backed up"),
                                       QStringLiteral("BackUpFolders"));
}

} // namespace

bool ReadBackupSettings(BackupSettings* settings, DbError* err) {
    Connection cn;
    Recordset rs;
    if (!cn.Open(sBUConn, err) ||
        !rs.Open(cn, QStringLiteral("select dobackup,freq,lastbu,path,bukeep from bu where id=1"), {}, err))
        return false;
    *settings = BackupSettings();
    if (rs.Eof())
        return true;
    settings->active = rs.Fields(0).toBool();
    settings->freq = rs.Fields(1);
    settings->last = rs.Fields(2).toDate();
    settings->path = rs.Fields(3).toString();
    settings->keep = qMax(1, int(rs.Fields(4).toLongLong()));
    return true;
}

bool BackupDue(const QVariant& freq, const QDate& last, const QDate& today) {
    if (!last.isValid())
        return true;
    const qlonglong days = freq.toLongLong();
    if (days <= 1)
        return last < today;
    if (days == 30)
        return last.addMonths(1) <= today;
    return last.daysTo(today) >= days;
}

bool MayBackUp() {
    return mayBackUp(agency());
}

bool BackUpFolders(QString& sPath, QStringList* damaged, bool* cancelled) {
    if (cancelled)
        *cancelled = false;
    const QString procedure = QStringLiteral("BackUpFolders");
    if (gRunning) {
        platform::MessageBox::show(QStringLiteral("A backup or a restore is already running."));
        return false;
    }
    const Agency server = agency();
    if (!mayBackUp(server))
        return false;
    // Empty text would become the root folder.
    if (sPath.trimmed().isEmpty()) {
        ErrorReport(DbError{76, QStringLiteral("Path not found: no backup folder given")}, procedure,
                    kModule);
        return false;
    }
    if (!sPath.endsWith(QLatin1Char('/')))
        sPath += QLatin1Char('/');

    // A folder that is there and takes files is used wherever it lies. Otherwise a path below a
    // removable-media folder with nothing mounted, or on a mount that does not answer, is a drive
    // that is not ready rather than a missing folder.
    if (!(QDir::isAbsolutePath(sPath) && writableFolder(sPath)) && !platform::Shell::driveReady(sPath)) {
        platform::MessageBox::show(QStringLiteral("Drive is not ready"));
        return false;
    }

    DbError err;
    // Only an existing folder, named by a full path, is a destination ("Not set" is neither).
    if (!QDir::isAbsolutePath(sPath) || !QFileInfo(sPath).isDir()) {
        ErrorReport(DbError{76, QStringLiteral("Path not found: ") + sPath}, procedure, kModule);
        return false;
    }
    // A backup inside the application folder would copy the folders into themselves.
    if (isAtOrUnder(resolved(sPath), resolved(AppPath()))) {
        ErrorReport(DbError{75, QStringLiteral("Path/File access error: the backup folder may not be the "
                                               "application's folder or lie inside it: ") +
                                    sPath},
                    procedure, kModule);
        return false;
    }
    BackupSettings settings;
    DbError settingsErr;
    // Unreadable settings keep the default number; the copy itself does not need them.
    const int keep = ReadBackupSettings(&settings, &settingsErr) ? settings.keep : kDefaultSnapshotsKept;

    // Copied and checked on a worker: the window keeps painting and the job's clock ticking.
    const fs::path appFolder = nativePath(AppPath());
    const fs::path backupFolder = resolved(sPath);
    const QList<Snapshots::Database> databases = appDatabases();
    const QDateTime now = platform::Clock::now();
    Snapshots::Outcome outcome;
    const Running running;
    platform::Background::withProgress(progressOwner(), QStringLiteral("Backup"),
                                       [&](platform::Background::Progress& progress) {
                                           outcome = Snapshots::take(appFolder, backupFolder, databases, now,
                                                                     keep, server.serverOrNull(), &progress);
                                       });
    if (outcome.cancelled) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    if (!outcome.ok) {
        ErrorReport(outcome.err, procedure, kModule);
        return false;
    }
    if (damaged)
        *damaged = outcome.damaged;
    return true;
}

void ShowBackupDone(const QStringList& damaged, const QString& folder) {
    const QString where = QDir::cleanPath(folder);
    if (damaged.isEmpty()) {
        const int choice = platform::MessageBox::ask(
            QStringLiteral("Backup was successful.\r\n\r\nThe snapshot is in %1").arg(where),
            {QStringLiteral("OK"), QStringLiteral("Open Folder")}, 0, platform::MessageBox::NoIcon);
        if (choice == 1)
            platform::Shell::openFile(where);
        return;
    }
    platform::MessageBox::show(
        QStringLiteral("The backup was made, but a database did not pass its integrity check:\r\n") +
            damaged.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\n\r\nThis snapshot is marked damaged and does not count among the snapshots "
                           "kept. File > Restore... can bring back an earlier snapshot."),
        platform::MessageBox::Ok, platform::MessageBox::Exclamation);
}

bool OnTheApplicationsDisk(const QString& folder) {
    // The folder may not be made yet: the nearest folder above it that exists decides.
    QString existing = QDir::cleanPath(folder);
    struct stat there;
    while (::stat(QFile::encodeName(existing).constData(), &there) != 0) {
        const QString up = QFileInfo(existing).path();
        if (up == existing)
            return false;
        existing = up;
    }
    struct stat app;
    return ::stat(QFile::encodeName(AppPath()).constData(), &app) == 0 && app.st_dev == there.st_dev;
}

DueRun RunDueBackup(bool announceSuccess) {
    const QString procedure = QStringLiteral("GetBackUpInfo");
    BackupSettings settings;
    DbError err;
    // The connection is closed again before the copy, so the settings database is copied closed.
    if (!ReadBackupSettings(&settings, &err)) {
        ErrorReport(err, procedure, kModule);
        return DueRun::Unreadable;
    }
    // Due again at the next check once the one under way has finished.
    if (gRunning || !settings.active || !BackupDue(settings.freq, settings.last, platform::Clock::today()))
        return DueRun::NotDue;
    // A typist is told why nothing is backed up once a run, not also that the backup failed; the later
    // checks leave the server alone.
    if (gRefusedDueCheck == dueCheckKey())
        return DueRun::NotDue;
    const Agency a = agency();
    bool refused = false;
    if (a.server && !ownerConnected(QStringLiteral("back up"), QStringLiteral("backed up"),
                                    QStringLiteral("BackUpFolders"),
                                    QStringLiteral(" The automatic backup does not ask again until "
                                                   "Quillwright is started again."),
                                    &refused)) {
        if (refused)
            gRefusedDueCheck = dueCheckKey();
        return DueRun::Failed;
    }

    QStringList damaged;
    bool cancelled = false;
    if (!BackUpFolders(settings.path, &damaged, &cancelled)) {
        // Stopped by the user: due again at the next check.
        if (cancelled)
            return DueRun::Cancelled;
        platform::MessageBox::show(QStringLiteral("Backup failed - please check your backup settings."));
        return DueRun::Failed;
    }
    Connection cn;
    if (!cn.Open(sBUConn, &err) ||
        !cn.Execute(QStringLiteral("update bu set lastbu=? where id=1"), {platform::Clock::today()}, &err))
        ErrorReport(err, procedure, kModule);
    if (announceSuccess || !damaged.isEmpty())
        ShowBackupDone(damaged, settings.path);
    return DueRun::Done;
}

bool GetBackUpInfo() {
    return RunDueBackup(true) != DueRun::Unreadable;
}

QString GetMyDocumentsLocation(QWidget* owner) {
    Q_UNUSED(owner);
    return platform::Shell::documentsFolder();
}

QString DefaultBackupFolder() {
    QString base = GetMyDocumentsLocation(nullptr);
    if (base.isEmpty())
        base = platform::Shell::homeFolder();
    return QDir(base).filePath(QStringLiteral("QWR Backup"));
}

QString BackupFolderInUse() {
    BackupSettings settings;
    DbError err;
    if (ReadBackupSettings(&settings, &err) && !settings.path.trimmed().isEmpty() &&
        settings.path != QLatin1String("Not set"))
        return settings.path;
    return DefaultBackupFolder();
}

bool MayRestore(const QString& snapshot) {
    const QString procedure = QStringLiteral("RestoreSnapshot");
    const Agency a = agency();
    if (a.server && !ownerConnected(QStringLiteral("restore"), QStringLiteral("restored"), procedure))
        return false;
    std::error_code ec;
    const bool serverRows = fs::exists(nativePath(snapshot) / Snapshots::kServerDump, ec);
    if (serverRows != a.server) {
        platform::MessageBox::show(
            serverRows ? QStringLiteral("This snapshot holds the jobs of the agency's database server. To "
                                        "restore it, choose PostgreSQL server in File > Database..., as the "
                                        "agency's owner, with a database prepared for it.")
                       : QStringLiteral("This snapshot holds the local database files, while the jobs are "
                                        "on the agency's database server now. To restore it, choose Local "
                                        "files in File > Database... first."),
            platform::MessageBox::Ok, platform::MessageBox::Exclamation);
        return false;
    }
    if (!a.server)
        return true;
    Connection cn;
    DbError err;
    ServerDump::Contents contents = ServerDump::Contents::HoldsRows;
    if (!cn.Open(sDBConn, &err) || !ServerDump::contents(cn, &contents, &err)) {
        ErrorReport(err, procedure, kModule);
        return false;
    }
    if (contents == ServerDump::Contents::NoTables || contents == ServerDump::Contents::HoldsInvoices) {
        platform::MessageBox::show(ServerDump::refusal(contents, a.address.database),
                                   platform::MessageBox::Ok, platform::MessageBox::Exclamation);
        return false;
    }
    return true;
}

QList<Snapshots::Fault> SnapshotFaults(const QString& snapshot, const QString& snapshotPassword) {
    return Snapshots::check(nativePath(snapshot), {jobDatabase(snapshotPassword)});
}

QString UnusableSnapshotMessage(const QList<Snapshots::Fault>& faults) {
    return QStringLiteral("This snapshot cannot be restored; nothing was changed.\r\n\r\n") +
           Snapshots::faultText(faults);
}

namespace {

// The job ids of a job file; false when it does not open.
bool jobIds(const QString& file, const QString& password, QSet<qlonglong>* ids) {
    Connection cn;
    Recordset rs;
    DbError err;
    if (!cn.OpenReadOnly(file, password, &err) ||
        !rs.Open(cn, QStringLiteral("select id from jobs"), {}, &err))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        ids->insert(rs.Fields(0).toLongLong());
    return true;
}

// The documents of a templates folder, by their paths inside it; lock files left out.
QSet<QString> templateFiles(const QString& folder) {
    QSet<QString> out;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (Snapshots::isOfficeLock(QFile::encodeName(it.fileName()).toStdString()))
            continue;
        out.insert(root.relativeFilePath(path));
    }
    return out;
}

QString counted(qlonglong n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

bool RestoreChanges(const QString& snapshot, const QString& snapshotPassword, RestoreCounts* counts) {
    *counts = RestoreCounts();
    const Snapshots::Database db = jobDatabase(snapshotPassword);
    QString liveFile, livePassword;
    if (!Connection::parseConnectionString(LocalDBConn(), &liveFile, &livePassword))
        return false;
    QSet<qlonglong> then, now;
    if (!jobIds(Snapshots::displayPath(nativePath(snapshot) / "data" / db.name), db.passwordOfSnapshot(),
                &then) ||
        !jobIds(liveFile, livePassword, &now))
        return false;
    const QSet<QString> templatesThen = templateFiles(snapshot + QStringLiteral("/templates"));
    const QSet<QString> templatesNow = templateFiles(QDir(AppPath()).filePath(QStringLiteral("templates")));
    counts->snapshotJobs = then.size();
    counts->currentJobs = now.size();
    counts->jobsRemoved = (now - then).size();
    counts->snapshotTemplates = templatesThen.size();
    counts->currentTemplates = templatesNow.size();
    counts->templatesRemoved = (templatesNow - templatesThen).size();
    return true;
}

QString RestoreChangesText(const RestoreCounts& c) {
    QString text =
        QStringLiteral("The snapshot has %1 and %2; the jobs folder now has %3 and %4.")
            .arg(counted(c.snapshotJobs, "job", "jobs"),
                 counted(c.snapshotTemplates, "template", "templates"), counted(c.currentJobs, "job", "jobs"),
                 counted(c.currentTemplates, "template", "templates"));
    QStringList removed;
    if (c.jobsRemoved > 0)
        removed << counted(c.jobsRemoved, "job", "jobs");
    if (c.templatesRemoved > 0)
        removed << counted(c.templatesRemoved, "template", "templates");
    if (!removed.isEmpty())
        text += QStringLiteral(" %1 entered since the snapshot will be removed (%2 in the safety snapshot).")
                    .arg(removed.join(QStringLiteral(" and ")), c.jobsRemoved + c.templatesRemoved == 1
                                                                    ? QStringLiteral("it stays")
                                                                    : QStringLiteral("they stay"));
    return text;
}

bool RestoreSnapshot(const QString& snapshot, bool jobLoaded, const QString& snapshotPassword) {
    const QString procedure = QStringLiteral("RestoreSnapshot");
    if (jobLoaded) {
        platform::MessageBox::show(QStringLiteral("A job is loaded. Save or cancel it before restoring a "
                                                  "snapshot."),
                                   platform::MessageBox::Ok, platform::MessageBox::Exclamation);
        return false;
    }
    if (gRunning) {
        platform::MessageBox::show(QStringLiteral("A backup or a restore is already running."));
        return false;
    }
    if (!MayRestore(snapshot))
        return false;
    const Agency server = agency();
    const fs::path chosen = nativePath(snapshot);
    // The snapshot's databases are checked on a worker: a large one takes a good part of a second.
    QList<Snapshots::Fault> faults;
    platform::Background::wait([&] { faults = SnapshotFaults(snapshot, snapshotPassword); });
    if (!faults.isEmpty()) {
        platform::MessageBox::show(UnusableSnapshotMessage(faults), platform::MessageBox::Ok,
                                   platform::MessageBox::Exclamation);
        return false;
    }
    // The present state first, beside the chosen one; nothing is rotated away now, least of all the
    // snapshot about to be restored. A snapshot on a medium that cannot be written (a read-only stick,
    // a disc) gets it in the backup folder in use instead.
    fs::path safetyFolder = chosen.parent_path();
    if (!writableFolder(Snapshots::displayPath(safetyFolder))) {
        const QString inUse = BackupFolderInUse();
        if (!writableFolder(inUse) || isAtOrUnder(resolved(inUse), resolved(AppPath()))) {
            ErrorReport(
                DbError{70, QStringLiteral("Permission denied: the present state cannot be saved before "
                                           "the restore, neither beside the snapshot nor in the "
                                           "backup folder: ") +
                                inUse},
                procedure, kModule);
            return false;
        }
        safetyFolder = resolved(inUse);
    }
    const fs::path appFolder = nativePath(AppPath());
    const QList<Snapshots::Database> databases = appDatabases();
    const Snapshots::Database jobDb = jobDatabase(snapshotPassword);
    const Snapshots::Database settingsDb = settingsDatabase();
    const QDateTime now = platform::Clock::now();
    DbError err;
    bool ok = false;
    bool cancelled = false;
    fs::path safetySnapshot;
    const Running running;
    platform::Background::withProgress(
        progressOwner(), QStringLiteral("Restore"), [&](platform::Background::Progress& progress) {
            const Snapshots::Outcome safety =
                Snapshots::take(appFolder, safetyFolder, databases, now, 0, server.serverOrNull(), &progress);
            err = safety.err;
            // Named as what it is, and so kept out of the rotation.
            if (safety.ok)
                safetySnapshot = Snapshots::nameAsSafety(safety.snapshot);
            ok = safety.ok && Snapshots::restore(chosen, appFolder, {jobDb}, {settingsDb}, &err,
                                                 server.serverOrNull(), &progress);
            cancelled = !ok && progress.cancelled();
        });
    if (cancelled)
        return false;
    if (!ok) {
        ErrorReport(err, procedure, kModule);
        return false;
    }
    Snapshots::replaceEarlierSafety(safetySnapshot, chosen);
    return true;
}

} // namespace modMain
