#pragma once

#include <QString>

// The backup routines of the application module.
namespace modMain {

// The backup due check run when the main window closes. False only when the backup settings could
// not be read (the error has been reported then).
bool GetBackUpInfo();

} // namespace modMain
