#pragma once

#include <QString>

namespace EngineInfo {

// The database engine linked in, as "SQLCipher 4.5.4 community (SQLite 3.40.1)".
QString version();

} // namespace EngineInfo
