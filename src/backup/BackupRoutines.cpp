#include "backup/BackupRoutines.h"

namespace modMain {

bool GetBackUpInfo() { return true; }

} // namespace modMain
