#pragma once

#include <QHash>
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
// The lines a day the user aims at, which the production view measures against. Default 1500.
int dailyLineTarget();
void setDailyLineTarget(int lines);
// Whether Reports > Template Guide prints the guide after showing it. Default off: the guide's own
// "Print the guide" prints it.
bool printTemplateGuide();
void setPrintTemplateGuide(bool print);

// A grid's kept look, by the list it shows ("jobs", "clients", ...): the caption of the column sorted
// by (empty: none) and its direction, and the widths the user gave columns, by caption.
struct GridLayout {
    QString sortCaption;
    bool descending = false;
    QHash<QString, int> widths;
};
GridLayout gridLayout(const QString& list);
void setGridLayout(const QString& list, const GridLayout& layout);

// Minutes before a job's due time at which it is warned of, once. Default 30.
int dueWarningMinutes();
void setDueWarningMinutes(int minutes);
// Stand-ins for the two passwords where they may not be needed (a connection string built at start,
// a database that exists already): the secret store is asked only when resolvePassword meets one.
// Any other text is a password and comes back as it is.
QString DBPasswordRef();
QString BUPasswordRef();
QString resolvePassword(const QString& passwordOrRef);

// The folder of the document counted last, where the next count's file dialog opens; empty before the
// first count.
QString lastCountFolder();
void setLastCountFolder(const QString& folder);
// The password of the agency's database server, for the user it is kept for ("" when none is kept).
QString ServerPassword(const QString& user);
// Keeps it in the secret store; false (with the store's words) when the store would not take it.
bool setServerPassword(const QString& user, const QString& password, QString* error);
// Keeps it only while the program runs (no secret store on this desktop): asked again at the next start.
void keepServerPasswordForThisRun(const QString& user, const QString& password);

// Tests and the benchmark run without the desktop's secret store: the defaults are used.
void setSecretStoreEnabled(bool enabled);

// The built-in passwords, which a file keeps until the user sets one of their own.
QString defaultDBPassword();
QString defaultBUPassword();

// What the secret store holds. `storeRuns` is false where no store answers; a password is empty
// where the store has no entry for it.
struct StoredPasswords {
    bool storeRuns = false;
    QString db;
    QString bu;
};
StoredPasswords storedPasswords();

// Keeps both passwords in the secret store. False, with the store's reason, when it did not take
// them; an entry written before the failure is set back.
bool storePasswords(const QString& db, const QString& bu, QString* error);

// Where storePasswords keeps them, in words for the user.
QString storeLocation();

// Test double: an in-memory store stands in for the desktop's (null: back to the desktop's).
struct TestStore {
    QHash<QString, QString> entries;
    bool refusesWrites = false;
};
void setTestStore(TestStore* store);

} // namespace Settings
