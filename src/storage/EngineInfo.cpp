#include "storage/EngineInfo.h"

#include <sqlcipher/sqlite3.h>

namespace EngineInfo {

QString version() {
    // The cipher's version is known only to a connection; one in memory needs no key or file.
    QString cipher;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            cipher = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    const QString sqlite = QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
    return cipher.isEmpty() ? sqlite : QStringLiteral("SQLCipher %1 (%2)").arg(cipher, sqlite);
}

} // namespace EngineInfo
