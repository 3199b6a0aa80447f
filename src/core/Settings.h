#pragma once

#include <QString>

// The application's two settings: the passwords of the job database and of the backup-settings
// database. They live in the desktop's secret store; where it has no entry, or no store is running,
// the defaults apply. They are never written to a plain file, a log or a message.
namespace Settings {

QString DBPassword();
QString BUPassword();

// Tests and the benchmark run without the desktop's secret store: the defaults are used.
void setSecretStoreEnabled(bool enabled);

} // namespace Settings
