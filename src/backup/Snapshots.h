#pragma once

#include "platform/Background.h"
#include "storage/Database.h"
#include "storage/PgBackend.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>

// Snapshots of the application's folders reports, data and templates: each one a dated folder in the
// backup folder, written under a hidden temporary name and named only when complete and checked.
// With the jobs on the agency's server, a snapshot holds the server's rows (kServerDump) in place of
// the data folder, whose files then are this machine's own settings.
// Names travel as std::filesystem paths (bytes), so a file name in any encoding is copied as it is.
namespace Snapshots {

// A database file of the data folder and its password. It is copied through the engine and the
// copy checked, never copied as a plain file.
struct Database {
    std::filesystem::path name; // the file's name inside data/
    QString password;
    // In a restore: the password the snapshot's copy opens with, where it is not `password` (a
    // snapshot taken before a change of password). The restored file is re-keyed to `password`.
    QString snapshotPassword;
    const QString& passwordOfSnapshot() const {
        return snapshotPassword.isEmpty() ? password : snapshotPassword;
    }
};

struct Info {
    std::filesystem::path path;
    QDateTime taken;
    int sequence = 1; // 2 for a name with " (2)", and so on
    bool damaged = false;
    bool server = false; // the jobs are the server's rows (kServerDump), not a data folder
};

// A database of a snapshot that a restore would not put in place.
struct Fault {
    QString file;                 // "data/dB.mdb"
    QString problem;              // in words for the user
    bool passwordRefused = false; // whole, but the password does not open it
};

// The databases of `snapshot` that restoring it would bring back (`restored`), each checked as it is
// in the snapshot: present, a regular file (or a link to one), opened with its password and passing
// the integrity check. Empty when all of them may be restored. A snapshot of the server's rows
// brings back no database of the data folder.
QList<Fault> check(const std::filesystem::path& snapshot, const QList<Database>& restored);
// The faults as lines "data/dB.mdb: <problem>".
QString faultText(const QList<Fault>& faults);

// The file in a snapshot's top folder that marks it damaged and says why.
extern const char* const kDamagedMarker;
// The file in a snapshot's top folder that holds the rows of the agency's server.
extern const char* const kServerDump;
// The file in a snapshot's top folder that records, for each database copied and checked, the live
// file as it was when copied: a later snapshot links a database unchanged since then instead of
// copying and checking it again.
extern const char* const kDatabaseState;

// The complete snapshots in a backup folder, newest first. Partial ones and anything else the folder
// holds (the single copy of older versions, the user's own files) are not listed.
QList<Info> list(const std::filesystem::path& backupFolder);

struct Outcome {
    bool ok = false;
    bool cancelled = false;         // stopped by Cancel: nothing new was named
    DbError err;                    // why it failed
    std::filesystem::path snapshot; // the new snapshot
    QStringList damaged; // "data/dB.mdb: <first complaint>" for each database that failed its check
};

// Takes a snapshot of appFolder into backupFolder, named after `now`. Files unchanged since the
// newest snapshot are hard links to it where the file system allows; so is a database unchanged
// since the newest good snapshot copied and checked it (see kDatabaseState), while a changed one
// is copied through the engine and checked. A database that fails its check is still copied and the
// snapshot is marked damaged. `progress`, when given, counts the files and bytes done against the
// whole and is asked between files whether to stop: a cancelled run names nothing and leaves nothing.
// Afterwards only the newest `keep` good snapshots are kept (damaged ones do not count; see rotate); `keep` 0
// removes nothing. Leftovers of an interrupted run are removed first. On failure nothing new is named and no
// snapshot is removed. With `server`, the server's rows are dumped (ServerDump) instead of the data folder
// being copied.
Outcome take(const std::filesystem::path& appFolder, const std::filesystem::path& backupFolder,
             const QList<Database>& databases, const QDateTime& now, int keep,
             const PgBackend::ServerAddress* server = nullptr,
             platform::Background::Progress* progress = nullptr);

// Keeps the newest `keep` good snapshots and removes the older ones: each leaves the list at once
// (moved under a hidden name) and its files are removed on a thread of their own afterwards. A damaged
// snapshot is kept only while it is newer than the oldest good one kept (or while fewer than `keep` good ones
// exist), and never more than `keep` of them.
void rotate(const std::filesystem::path& backupFolder, int keep);
// Returns once the snapshots rotated away so far have been removed.
void waitForRemovals();

// Replaces the folders reports, data and templates of appFolder by the snapshot's. Each folder is
// first copied whole beside its place (the databases in `restored` through the engine, from what a
// link points at, checked and re-keyed to the password in use; a database that fails refuses the
// restore before anything live changes) and then swapped in at once. A marker written before the
// first swap lets the next start finish a restore that was cut short (finishInterrupted), so the
// folders are never left from different states. The databases in `keepCurrent` (in data/) keep
// their present state instead of the snapshot's. A snapshot of the server's rows restores them into
// `server` (whose tables must be empty) before the folders are swapped in, and leaves the data folder
// as it is; without `server` it is refused.
// `progress`, when given, counts the files and bytes copied out of the snapshot; a Cancel while
// they are copied leaves the application folder as it was.
bool restore(const std::filesystem::path& snapshot, const std::filesystem::path& appFolder,
             const QList<Database>& restored, const QList<Database>& keepCurrent, DbError* err,
             const PgBackend::ServerAddress* server = nullptr,
             platform::Background::Progress* progress = nullptr);

// At start: finishes a restore that a crash or a kill cut short between its swaps (each folder not
// yet swapped is swapped in from the hidden copy; where that copy is incomplete, the folders already
// swapped are swapped back instead), then removes the hidden restore copy.
void finishInterrupted(const std::filesystem::path& appFolder);

// For the tests: called after the marker is written (0) and after each swap (1, 2, ...), where a
// kill would cut the restore short.
void setSwapSeam(void (*seam)(int swapped));

// Bytes held by the files of a snapshot.
qint64 size(const std::filesystem::path& snapshot);

// A path as text for messages.
QString displayPath(const std::filesystem::path& path);

} // namespace Snapshots
