#pragma once

#include <QString>

// The application's settings. The passwords of the job database and of the backup-settings database
// live in the desktop's secret store; where it has no entry, or no store is running, the defaults
// apply. They are never written to a plain file, a log or a message. The clock's preferences are
// ordinary user settings (QSettings).
namespace Settings {

QString DBPassword();
QString BUPassword();

// Minutes without input after which a running clock pauses itself; 0 turns this off. Default 10.
int idleMinutes();
void setIdleMinutes(int minutes);
// Hours of running after which the user is asked whether the clock is still needed. Default 4.
int reminderHours();
void setReminderHours(int hours);

// The folder of the document counted last, where the next count's file dialog opens; empty before the
// first count.
QString lastCountFolder();
void setLastCountFolder(const QString& folder);

// Tests and the benchmark run without the desktop's secret store: the defaults are used.
void setSecretStoreEnabled(bool enabled);

} // namespace Settings
