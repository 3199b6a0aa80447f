#pragma once

#include "storage/Database.h"
#include "storage/PgBackend.h"

#include <QString>

// Where the job database lives: the encrypted local files (the default) or the agency's PostgreSQL
// server. The address is kept in data/database.ini of the application folder; the server password
// only in the desktop's secret store (Settings::ServerPassword).
namespace DatabaseSettings {

struct Choice {
    bool server = false;
    PgBackend::ServerAddress address; // without the password
};

Choice load(const QString& appDir);

// The user chose to keep the built-in password on this folder's files (and is not asked again).
bool builtInPasswordKept(const QString& appDir);
void setBuiltInPasswordKept(const QString& appDir);
bool save(const QString& appDir, const Choice& choice, QString* error);

// Opens a connection to the address with the password and reads the role it acts as, so that a
// setting is tested before it is kept. The role's membership: "owner", "typist" or empty.
bool test(const PgBackend::ServerAddress& address, QString* role, QString* membership, DbError* err);

// Who the job database of `connectionString` is used as, asked of the server: the role (current_user)
// and its membership as test() gives them. On the local files both are empty and nothing is asked.
bool connectedRole(const QString& connectionString, QString* role, QString* membership, DbError* err);

// "owner" when the current role is a member of quillwright_owner, "typist" of quillwright_typist.
QString membership(Connection& connection);

} // namespace DatabaseSettings
