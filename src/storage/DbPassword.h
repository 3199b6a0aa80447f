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
// strings, both or neither: each file is re-keyed and then reopened with its new password; when the
// second fails, the first is set back to its old password. The keys derived so far are wiped
// afterwards, the old passwords' among them.
bool change(const QString& dbConnection, const QString& buConnection, const QString& dbNew,
            const QString& buNew, DbError* err);

} // namespace DbPassword
