#pragma once

#include "backup/Snapshots.h"
#include "storage/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// The backup routines of the application module.
namespace modMain {

// How many snapshots are kept when the settings say nothing else.
constexpr int kDefaultSnapshotsKept = 10;

// The row of the backup settings.
struct BackupSettings {
    bool active = false;
    QVariant freq;
    QDate last;
    QString path;
    int keep = kDefaultSnapshotsKept;
};

// Reads the backup settings. Settings files from before the snapshots get their column for the
// number kept (with its default) here.
bool ReadBackupSettings(BackupSettings* settings, DbError* err);

// Whether a backup is due: with the daily interval (1) when the last one was on an earlier calendar
// day, with the weekly one (7) when 7 or more days ago, with the monthly one (30) when a calendar
// month or more ago; any other interval counts in days as the weekly one does. Never backed up is due.
bool BackupDue(const QVariant& freq, const QDate& last, const QDate& today);

enum class DueRun {
    Unreadable, // the settings could not be read; the error has been reported
    NotDue,     // automatic backup is off or not due
    Done,       // a snapshot was taken and lastbu set
    Failed,     // the backup failed; it has been reported
    Cancelled   // the user stopped it; nothing was named and it stays due
};

// The due check: when automatic backup is on and due, takes a snapshot, sets the date of the last
// backup and says so (the success message only when announceSuccess; a failure or a damaged database
// is always told). Safe to call at any time when no job's clock is running. A typist on the agency's
// server is told once a run that backups are the owner's (Failed); the later checks of the run, with
// the same application folder and job database, are NotDue without asking the server.
DueRun RunDueBackup(bool announceSuccess);

// The due check run when the main window closes: RunDueBackup with the success message. False only
// when the backup settings could not be read; on true the caller ends the application.
bool GetBackUpInfo();

// With the jobs on the agency's database server only the agency's owner backs them up: false for
// anyone else, or when the server cannot be reached, after telling the user why. True with the local
// files.
bool MayBackUp();

// Takes a snapshot of the reports, data and templates folders into the backup folder sPath, which
// must exist; older snapshots beyond the number kept are removed afterwards. The copy runs on a
// worker under a progress dialog (files and bytes) whose Cancel stops it with nothing left behind:
// then false, without a message, and `cancelled` is set. A missing trailing
// separator is added to sPath. A failure is reported (naming BackUpFolders of modMain) and gives
// false; the application folder is only read. When a database fails its check the snapshot is still
// made and marked damaged; `damaged` then names the databases (and the caller tells the user).
// With the jobs on the agency's server the snapshot holds a dump of the server's rows in place of the
// data folder; refused as MayBackUp refuses.
bool BackUpFolders(QString& sPath, QStringList* damaged = nullptr, bool* cancelled = nullptr);

// The message after a backup by hand or on closing: success, naming the backup folder with a button
// that opens it, or the damaged databases.
void ShowBackupDone(const QStringList& damaged, const QString& folder);

// Whether the backup folder (or, while it is not made yet, the nearest folder above it) lies on the
// file system of the application folder: such a backup is lost with the disk.
bool OnTheApplicationsDisk(const QString& folder);

// The user's documents folder, or empty text when the desktop has none.
QString GetMyDocumentsLocation(QWidget* owner);

// The folder "QWR Backup" in the user's documents folder (in the home folder without one).
QString DefaultBackupFolder();

// The backup folder of the settings; the default folder while none has been chosen.
QString BackupFolderInUse();

// Whether the snapshot can be restored where the jobs are now, telling the user why not: a snapshot
// of the server's rows only into the server, by its owner, into empty tables; a snapshot of the
// local files only while the local files are in use.
bool MayRestore(const QString& snapshot);

// The databases of the snapshot that a restore would bring back and cannot (Snapshots::check): the
// job database, opened with the password in use or with `snapshotPassword` where one is given.
QList<Snapshots::Fault> SnapshotFaults(const QString& snapshot, const QString& snapshotPassword = QString());

// What the user is told of a snapshot that cannot be restored.
QString UnusableSnapshotMessage(const QList<Snapshots::Fault>& faults);

// What a restore of a snapshot of the local files would change: its jobs and templates against those
// in use now, and how many of these it would remove (jobs by id, templates by path in the folder).
struct RestoreCounts {
    qlonglong snapshotJobs = 0, currentJobs = 0, jobsRemoved = 0;
    qlonglong snapshotTemplates = 0, currentTemplates = 0, templatesRemoved = 0;
};
// False when a job file does not open (the caller says nothing of counts then).
bool RestoreChanges(const QString& snapshot, const QString& snapshotPassword, RestoreCounts* counts);
// The counts in words for the restore's question.
QString RestoreChangesText(const RestoreCounts& counts);

// Restores the snapshot `snapshot` (a folder in a backup folder) into the application folder after
// taking a snapshot of the present state beside it, named as the safety snapshot (in the backup folder in use
// where the snapshot's own folder cannot be written, a read-only medium). Refused, with a message, while a
// job is loaded, as MayRestore refuses, or when a database it would bring back fails SnapshotFaults; then
// nothing has changed. The job database is restored with the password in use (re-keyed from
// `snapshotPassword`, when one is given). The backup settings database keeps its present state. A
// snapshot of the server's rows restores them into the server and leaves the data folder as it is.
// After the restore the safety snapshot replaces any earlier one of the folder. Failures are reported;
// true when restored. Both run on a worker under a progress dialog; a Cancel before the folders are
// swapped in leaves them as they were (and the snapshot of the present state), without a message.
bool RestoreSnapshot(const QString& snapshot, bool jobLoaded, const QString& snapshotPassword = QString());

} // namespace modMain
