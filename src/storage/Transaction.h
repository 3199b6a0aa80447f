#pragma once

#include "storage/Database.h"

// One transaction on an open connection: rolled back when it ends uncommitted, so that a failure
// half-way leaves nothing written.
struct Transaction {
    Connection& cn;
    bool open = false;
    bool begin(DbError* err) { return open = cn.Execute(QStringLiteral("BEGIN"), {}, err); }
    bool commit(DbError* err) {
        open = false;
        return cn.Execute(QStringLiteral("COMMIT"), {}, err);
    }
    ~Transaction() {
        if (open)
            cn.Execute(QStringLiteral("ROLLBACK"), {}, nullptr);
    }
};
