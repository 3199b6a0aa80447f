#pragma once

#include <QString>
#include <QStringList>

// Prepares an application folder: data/dB.mdb and data/BU.mdb with their tables (encrypted with the
// given passwords, or the Settings stand-ins for them), templates/ and reports/. An existing database
// is never touched. The set-up tool, the tests and an installed copy making the user's own folder
// (AppFolder) call this.
class Connection;
struct DbError;

namespace Schema {

// Adds to an open database the columns later versions brought (each with its default), for the
// tables the file has: a file written before them reads as it always did. Once per file and process.
bool addMissingColumns(Connection& cn, const QString& file, DbError* err);

bool prepareAppFolder(const QString& appDir, const QString& dbPassword, const QString& buPassword,
                      QStringList* messages, QString* error);

} // namespace Schema
