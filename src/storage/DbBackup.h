#pragma once

#include "storage/Database.h"

#include <QString>

// Copies of the encrypted databases made through the engine's online backup, so that a copy is
// consistent even while another connection writes, and the check that a copy is whole.
namespace DbBackup {

// Copies the database `source`, opened with `password`, into the new file `target`, keyed as the
// source is. On failure the target is removed again; where writing the target failed in the system,
// `systemError` gets its error number (0 otherwise).
bool copy(const QString& source, const QString& target, const QString& password, DbError* err,
          int* systemError = nullptr);

// The same from a database that must stay as it is (a snapshot's): the source is only read.
bool copyUnchanged(const QString& source, const QString& target, const QString& password, DbError* err);

// The same into a new file of its own salt, keyed with `targetPassword` as new files are
// (Connection::CreateNew): a re-keyed copy, the source only read.
bool copyRekeyed(const QString& source, const QString& sourcePassword, const QString& target,
                 const QString& targetPassword, DbError* err);

// Copies `source` into the new file `target` as copy() does and checks what was copied: the full check
// runs on the source at the same time as the copy, on a connection of its own, and speaks for the
// copy when the engine's change counter shows that nothing was committed to the source from before
// the check to after the copy (the copy is the source's pages one for one); otherwise the copy gets
// the full check of its own. The quick check would not do: it leaves out every index against its
// table, and an index out of step is carried into the copy page for page. False when the copy failed
// (as copy()); on true, `problem` is empty when the copy is intact and holds the first complaint
// otherwise.
bool copyChecked(const QString& source, const QString& target, const QString& password, QString* problem,
                 DbError* err, int* systemError = nullptr);

// Opens `file` with `password` and runs the engine's integrity check. True when the file opened and
// the check passed; otherwise `problem` holds the first complaint (or why it did not open).
bool intact(const QString& file, const QString& password, QString* problem);

// Why `file` may not be put in place of a live database, in words for the user; empty when it may:
// a regular file (or a link to one) that opens with `password`, read as it is, and passes the
// integrity check. `refused` tells that it is whole but the password does not open it.
QString unusable(const QString& file, const QString& password, bool* refused = nullptr);

} // namespace DbBackup
