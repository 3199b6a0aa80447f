#pragma once

#include "storage/Database.h"

#include <QString>

// The passwords of the two database files: whether one opens a file, and setting a new one on both.
namespace DbPassword {

enum class Check {
    Opens,      // the password opens the file
    Refused,    // the file is encrypted with another password
    CannotTell, // the file is missing, in use, or plainly not one of ours: the first command says so
};
Check check(const QString& file, const QString& password);

// Re-keys one file from the password `from` to `to`, and proves it by opening it again with `to`.
bool rekeyFile(const QString& file, const QString& from, const QString& to, DbError* err);

// Sets new passwords on the job database and the backup-settings database of the two connection
// strings, both or neither, also across a crash: each file is re-keyed as a copy beside it (while a
// write lock keeps other writers out of it) and proven by reopening; a marker then records that both
// copies are whole before they take the files' places, and the next start finishes a change the
// marker records (finishInterrupted). The keys derived so far are wiped afterwards, the old
// passwords' among them.
bool change(const QString& dbConnection, const QString& buConnection, const QString& dbNew,
            const QString& buNew, DbError* err);

// At start, before a database is opened: finishes a change of password that a crash cut short after
// its marker (the re-keyed copies go in place), or removes the copies of one cut short before it.
void finishInterrupted(const QString& dataFolder);

// For the tests: called after the first copy is re-keyed (1), after the second (2), after the marker
// (3) and after the first copy is in place (4), where a kill would cut the change short.
void setStepSeam(void (*seam)(int step));

} // namespace DbPassword
