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

// Opens `file` with `password` and runs the engine's integrity check. True when the file opened and
// the check passed; otherwise `problem` holds the first complaint (or why it did not open).
bool intact(const QString& file, const QString& password, QString* problem);

} // namespace DbBackup
