#pragma once

#include <QString>

// The application's secrets: the passwords of the job database and of the backup-settings
// database. They live in the desktop's secret store; where it has no entry, or no store is running,
// the defaults apply. They are never written to a plain file, a log or a message.
namespace Settings {

QString DBPassword();
QString BUPassword();

// The password of the agency's database server, for the user it is kept for ("" when none is kept).
QString ServerPassword(const QString& user);
// Keeps it in the secret store; false (with the store's words) when the store would not take it.
bool setServerPassword(const QString& user, const QString& password, QString* error);

// Tests and the benchmark run without the desktop's secret store: the defaults are used.
void setSecretStoreEnabled(bool enabled);

} // namespace Settings
