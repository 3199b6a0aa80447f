#pragma once

#include "storage/Database.h"
#include "storage/PgBackend.h"
#include "storage/modMain.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// What the tests of the agency's server share: the private server the pg_server fixture starts
// (QW_PG_DIR), its database qw_agency prepared as quillwright-setup --server prepares one, the roles
// of two typists and the owner, and direct statements as any of them.
namespace ServerFixture {

extern const QString kDatabase;
extern const QString kOwner;
extern const QString kTypist;
extern const QString kOtherTypist;
// The fixture's superuser, who needs no password on the socket.
extern const QString kAdmin;

QString serverDir();
// False when the fixture could not start a server here (the reason is in its folder).
bool available();

// Once per test executable: TestApp's start, a secret store of the test's own for the server
// passwords, the database and the roles. False without a server here (the tests skip; under CI
// `error` says it is missing) or when it could not be prepared (`error` says why).
bool initTestCase(QString* error);

QString passwordOf(const QString& role);
PgBackend::ServerAddress address(const QString& role, const QString& database = kDatabase);
QString cs(const QString& role, const QString& database = kDatabase);

bool run(const QString& connectionString, const QString& sql, const QVariantList& params = {},
         DbError* err = nullptr, int* affected = nullptr);
Recordset rows(const QString& connectionString, const QString& sql, const QVariantList& params = {});
QVariant scalar(const QString& connectionString, const QString& sql, const QVariantList& params = {});

// Adds a row as the windows do: the insert, then "select max(id)" on a connection of its own.
qlonglong insert(const QString& table, const QString& sql, const QVariantList& params,
                 const QString& connectionString = modMain::sDBConn);
qlonglong addClient(const QString& name, const QString& connectionString = modMain::sDBConn);
qlonglong addType(qlonglong client, const QString& name, const QString& rate, const QString& unit = "Line",
                  int charLine = 65, const QString& connectionString = modMain::sDBConn);
qlonglong addJob(const QDate& day, qlonglong client, qlonglong type, const QString& reference, int lines = 0,
                 const QString& connectionString = modMain::sDBConn);

// Makes `database` when it is missing and prepares it as quillwright-setup --server does.
bool prepareDatabase(const QString& database, QString* error);
// Drops `database` (as the superuser) if it is there.
bool dropDatabase(const QString& database);
// The two typists and the owner, with their passwords (roles are the cluster's: the support makes
// them once, for every test program).
bool prepareRoles(QString* error);

// Points the application folder at the server as `role`, through the setting and the secret store as
// the application chooses it.
bool useServer(const QString& appDir, const QString& role, QString* error,
               const QString& database = kDatabase);

} // namespace ServerFixture
