#pragma once

#include <QString>
#include <QStringList>

// Prepares an application folder: data/dB.mdb and data/BU.mdb with their tables (encrypted with the
// given passwords, or the Settings stand-ins for them), templates/ and reports/. An existing database
// is never touched. The set-up tool, the tests and an installed copy making the user's own folder
// (AppFolder) call this.
namespace Schema {

// The one-row journal of the job loaded in the workspace: made with every new job database, and
// made when missing by the journal itself.
const char* journalTableSql();

bool prepareAppFolder(const QString& appDir, const QString& dbPassword, const QString& buPassword,
                      QStringList* messages, QString* error);

} // namespace Schema
