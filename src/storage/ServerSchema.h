#pragma once

#include <QString>
#include <QStringList>

// The agency's schema on a PostgreSQL server: the four tables with the columns of the local files
// plus each job's owner, the roles quillwright_typist and quillwright_owner, row-level security
// and the rules a change must keep. Only what is missing is made; nothing that exists is dropped.
namespace ServerSchema {

// `url` is a libpq connection URI or "key=value" string of a role that may create tables and roles.
// `password` may be empty (the role needs none, or libpq finds it in PGPASSWORD or ~/.pgpass).
// A host other than this machine is reached over TLS only.
bool prepare(const QString& url, const QString& password, QStringList* messages, QString* error);

// True when connecting with `url` needs a password that was not given.
bool needsPassword(const QString& url);

} // namespace ServerSchema
