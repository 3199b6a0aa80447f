#pragma once

#include "domain/Currency.h"
#include "domain/Unit.h"
#include "storage/Database.h"

#include <QString>
#include <QVector>
#include <optional>

// The clients and account/job types every picker offers, read in one place.
namespace ReferenceData {

struct Item {
    qlonglong id = 0;
    QString name;
};
using Items = QVector<Item>;

// All clients, in the order the database keeps them.
bool clients(Items* out, DbError* err);
// All clients by name.
bool clientsByName(Items* out, DbError* err);
// All account/job types, in the order the database keeps them.
bool allTypes(Items* out, DbError* err);
// Every account/job type of a client that exists, named "Client – Type" so that types of one name
// are told apart; by client, then type.
bool typesWithClients(Items* out, DbError* err);
// The account/job types of one client, by name.
bool typesOfClient(qlonglong clientId, Items* out, DbError* err);

// One account/job type with its client's name.
struct Type {
    qlonglong id = 0;
    QString clientName;
    QString name;
    Unit unit = Unit::None;
    std::optional<Currency> rate;
    long charLine = 0;
    int increment = 1;
    // How a Line type's documents are counted (DocumentCount::Rule).
    int countRule = 0;
    // The turnaround in hours of the type and the client's default (none when blank), whether the
    // type's jobs are STAT, and whether the client counts weekends in a turnaround.
    std::optional<int> turnaround;
    bool stat = false;
    std::optional<int> clientTurnaround;
    bool countWeekends = true;
};
// False with err set when the read failed; true with found false when there is no such type.
bool type(qlonglong id, Type* out, bool* found, DbError* err);

} // namespace ReferenceData
