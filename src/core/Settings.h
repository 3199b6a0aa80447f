#pragma once

#include <QString>

// The application's two settings: the passwords of the job database and of the backup-settings
// database. They live in the desktop's secret store; where it has no entry, or no store is running,
// the defaults apply. They are never written to a plain file, a log or a message.
namespace Settings {

QString DBPassword();
QString BUPassword();

// Stand-ins for the two passwords where they may not be needed (a connection string built at start,
// a database that exists already): the secret store is asked only when resolvePassword meets one.
// Any other text is a password and comes back as it is.
QString DBPasswordRef();
QString BUPasswordRef();
QString resolvePassword(const QString& passwordOrRef);

// Tests and the benchmark run without the desktop's secret store: the defaults are used.
void setSecretStoreEnabled(bool enabled);

} // namespace Settings
