#pragma once

#include "storage/Database.h"

#include <QString>
#include <QVariantList>

// No lost updates on the agency's server: a window keeps the version of the row it loaded and saves
// only when nobody changed the row since. The check is part of the UPDATE itself, so two saves at
// the same moment cannot both pass it.
namespace RowVersion {

// The version of row `id` of `table` (jobs, jobacct, accttype or template) as it is now. On the
// server it is the row's transaction stamp, new with every change; the local files are written by
// one program at a time (one instance per folder), so there it is empty and nothing is checked.
bool read(const QString& connectionString, const QString& table, qlonglong id, QString* version,
          DbError* err);

enum class Outcome { Saved, ChangedElsewhere, NoRow, Failed };

// Runs `sql`, an UPDATE or DELETE of one row ending in "where id=?", only when the row still has
// `version` (an empty version is not checked). ChangedElsewhere when the row was changed or deleted
// since; NoRow when, unchecked, no row was changed (the row is not there): never taken for Saved.
Outcome update(const QString& connectionString, const QString& sql, const QVariantList& params,
               const QString& version, DbError* err);

// What the workspace asks when a job it loaded was changed elsewhere.
QString changedElsewhereQuestion();

} // namespace RowVersion
