#pragma once

#include "storage/DbTypes.h"

#include <QString>

// Moving in: the clients, types and jobs of the local job database copied into the agency's server in
// one transaction, the jobs as the connected role's own (jobowner is current_user). A client or type
// the server has by name already is used as it is, not made twice; one it lacks is made when the role
// may add clients and types (the agency's owner). Otherwise, and when a type of the same name has
// another rate or unit on the server (the moved jobs' amounts would change), the move is refused before
// anything is written. Templates stay as they are: the server's are the owner's. The local files are
// only read. Each moved job keeps its origin (this machine's local job file and the job's id there): a
// job whose origin the server has already is skipped, so moving in twice moves nothing twice.
namespace MoveIn {

struct Counts {
    QString role;         // whose jobs the moved ones become
    int jobs = 0;         // jobs copied (checking: to copy)
    int clientsAdded = 0; // made on the server
    int typesAdded = 0;
    int clientsShared = 0; // found on the server by name and used as they are
    int typesShared = 0;
    int skipped = 0; // moved in before: the server has a job of the same origin
};

enum class Mode {
    Check, // all but the jobs, then rolled back: what a move would do, or why it is refused
    Move   // the whole move, committed only when every row went in
};

// `localConnectionString` names the local job file, `serverConnectionString` the server. False with
// the reason in words for the user: a refusal, or why the move failed (and was rolled back).
bool run(const QString& localConnectionString, const QString& serverConnectionString, Mode mode,
         Counts* counts, DbError* err);

// What the moved jobs name as their file: this machine and the local job file's full path.
QString originFile(const QString& localConnectionString);

// The question before a move, from what its check found.
QString question(const Counts& plan, const QString& database);

// What a move did: "Moved 123 jobs, 4 clients and 9 types into the server.", and which clients and
// types were there already.
QString doneMessage(const Counts& counts);

// When a check finds nothing to move, and how many jobs it skipped.
QString nothingToMove(const Counts& plan);

} // namespace MoveIn
