#pragma once

#include "storage/DbTypes.h"
#include "storage/PgBackend.h"

#include <QString>

class Connection;

// The agency's rows on the server as one file, through PostgreSQL's own client programs: pg_dump
// writes the rows of the four tables (custom format, with where each table's ids stand), pg_restore
// puts them back into the tables of a database that quillwright-setup --server prepared, in place of
// the rows there. The
// tables themselves, their rules and the roles are the set-up's, so they are not part of the file.
// Both run as the owner's role with row-level security in force, as every session of ours does.
namespace ServerDump {

// The client program `name` (pg_dump, pg_restore): from the newest PostgreSQL of Debian's
// /usr/lib/postgresql/<version>/bin, else from PATH; empty when neither has it.
QString program(const QString& name);
// Takes the programs from `folder` instead; empty: as above. Tests put stand-ins there.
void setProgramFolder(const QString& folder);

// Writes the rows to `file` (which is replaced). On failure `file` holds nothing of use and the
// error names the program's complaint.
bool dump(const PgBackend::ServerAddress& address, const QString& file, DbError* err);

// What the database of a connection holds.
enum class Contents {
    NoTables, // not (yet) prepared by quillwright-setup --server
    Empty,    // the four tables, without a row
    HoldsRows,
    HoldsInvoices // rows, invoices or payments among them: those are never deleted
};
bool contents(Connection& connection, Contents* out, DbError* err);

// The rows of the four tables together: what a restore replaces.
bool rowCount(Connection& connection, qlonglong* out, DbError* err);

// The words for a database that cannot take a restore (NoTables, HoldsInvoices), or for one holding
// rows where only an empty one will do (HoldsRows).
QString refusal(Contents contents, const QString& database);

// Restores `file` into the database, all or nothing (one transaction): rows there are deleted in the
// same transaction (the caller keeps a safety dump of them first). Refused, with `refusal`'s words,
// unless the database's tables are there and it holds no invoices.
bool restore(const PgBackend::ServerAddress& address, const QString& file, DbError* err);

} // namespace ServerDump
