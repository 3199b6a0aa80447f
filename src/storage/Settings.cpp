/*
 * Serves passwords from the desktop's secret store and the ordinary preferences from QSettings. A
 * password request looks in the in-memory map gRead first, then goes through lookup() to the test
 * store or the desktop's store, and falls back to a default; the answer is kept in gRead. Writes
 * reach the store before gRead, so a refused password is never served from memory. Switching
 * stores empties gRead, which gMutex guards. Connection strings can carry a marked reference
 * instead of a password, and resolvePassword() turns it into the real one when it is needed.
 */
#include "storage/Settings.h"

#include "storage/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <QSettings>
#include <atomic>

namespace Settings {

namespace {
// Atomic because lookup() reads it without holding gMutex.
std::atomic<bool> gStoreEnabled{true};
// Not owned: the caller keeps the object alive until setTestStore() is given another one or null.
TestStore* gTestStore = nullptr;
const QString kService = QStringLiteral("Quillwright");
const QString kDbKey = QStringLiteral("DBPassword");
const QString kBuKey = QStringLiteral("BUPassword");

// NoEntry means a store answered but holds nothing for the key; NoStore means nobody could be
// asked. storedPasswords() depends on the difference, while readSecret() uses its fallback for
// both.
enum class Lookup { Found, NoEntry, NoStore };

// A control character marks a stand-in of a password: typed passwords never contain one.
const QString kRefMark = QStringLiteral("\u0001setting:");

// Each password is read from the store once: a database open must not wait for it every time.
// Storing a new one updates what was read.
QMutex gMutex;
QHash<QString, QString> gRead;

// The test store goes first, even while the desktop's store is disabled. An entry with empty text
// counts as NoEntry, so an empty password can't be told from a missing one.
Lookup lookup(const QString& key, QString* text) {
    text->clear();
    if (gTestStore) {
        *text = gTestStore->entries.value(key);
        return text->isEmpty() ? Lookup::NoEntry : Lookup::Found;
    }
    if (!gStoreEnabled)
        return Lookup::NoStore;
    switch (SecretStore::read(key, text)) {
    case SecretStore::Result::Ok:
        return text->isEmpty() ? Lookup::NoEntry : Lookup::Found;
    case SecretStore::Result::NoEntry:
        return Lookup::NoEntry;
    case SecretStore::Result::Failed:
        break;
    }
    return Lookup::NoStore;
}

// The fallback is kept in gRead just like a found password. A store that is missing or has no
// entry is therefore asked once per key, not at every open, until the key is written or erased or
// the map is cleared.
QString readSecret(const QString& key, const QString& fallback) {
    {
        QMutexLocker lock(&gMutex);
        const auto known = gRead.constFind(key);
        if (known != gRead.constEnd())
            return *known;
    }
    QString text; // read unlocked: it waits for the store
    const QString value = lookup(key, &text) == Lookup::Found ? text : fallback;
    QMutexLocker lock(&gMutex);
    gRead.insert(key, value);
    return value;
}

void remember(const QString& key, const QString& value) {
    QMutexLocker lock(&gMutex);
    gRead.insert(key, value);
}

// Each path calls remember() only after the store took the value; on refusal gRead keeps the
// password that was in use before.
bool writeSecret(const QString& key, const QString& value, QString* error) {
    if (gTestStore) {
        if (gTestStore->refusesWrites) {
            *error = QStringLiteral("The secret store refused the entry.");
            return false;
        }
        gTestStore->entries.insert(key, value);
        remember(key, value);
        return true;
    }
    if (!gStoreEnabled) {
        *error = QStringLiteral("No secret store runs on this desktop.");
        return false;
    }
    if (SecretStore::write(key, value, error) != SecretStore::Result::Ok)
        return false;
    remember(key, value);
    return true;
}

// The remembered value goes even when the store fails to erase, so the next read asks the store
// again. An entry that was not there counts as erased: only Failed gives false.
bool eraseSecret(const QString& key) {
    if (gTestStore) {
        gTestStore->entries.remove(key);
        QMutexLocker lock(&gMutex);
        gRead.remove(key);
        return true;
    }
    const SecretStore::Result r = SecretStore::erase(key);
    QMutexLocker lock(&gMutex);
    gRead.remove(key);
    return r != SecretStore::Result::Failed;
}
} // namespace

QString defaultDBPassword() {
    return QStringLiteral("kqRW3071TeP");
}
QString defaultBUPassword() {
    return QStringLiteral("xH203");
}

QString DBPassword() {
    return readSecret(kDbKey, defaultDBPassword());
}
QString BUPassword() {
    return readSecret(kBuKey, defaultBUPassword());
}

// The user name is part of the key, so each user has an own entry: "anna" is kept under
// "ServerPassword/anna". The empty fallback is how a caller learns that none is kept.
QString ServerPassword(const QString& user) {
    return readSecret(QStringLiteral("ServerPassword/") + user, QString());
}
bool setServerPassword(const QString& user, const QString& password, QString* error) {
    return writeSecret(QStringLiteral("ServerPassword/") + user, password, error);
}
// Goes into gRead alone, where ServerPassword() finds it before asking a store. Clearing gRead, as
// a switch of stores does, forgets it.
void keepServerPasswordForThisRun(const QString& user, const QString& password) {
    remember(QStringLiteral("ServerPassword/") + user, password);
}

QString DBPasswordRef() {
    return kRefMark + kDbKey;
}
QString BUPasswordRef() {
    return kRefMark + kBuKey;
}
// Only the two exact references are exchanged. Text that has the mark but names another key comes
// back unchanged, like a typed password.
QString resolvePassword(const QString& passwordOrRef) {
    if (!passwordOrRef.startsWith(kRefMark))
        return passwordOrRef;
    if (passwordOrRef == DBPasswordRef())
        return DBPassword();
    if (passwordOrRef == BUPasswordRef())
        return BUPassword();
    return passwordOrRef;
}
namespace {
QSettings userSettings() {
    return QSettings(kService, kService);
}
// Text that is no whole number and negative values give the fallback; zero is valid. With a
// fallback of 10, "abc" and -5 both give 10, and 0 stays 0.
int wholeSetting(const QString& key, int fallback) {
    bool ok = false;
    const int v = userSettings().value(key, fallback).toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}
} // namespace

// The clock asks for these every second: they are read from the settings once a run, and kept
// when set.
namespace {
// -1 means not read yet. It can't clash with a real value, since wholeSetting() returns nothing
// negative for the fallbacks used here.
int gIdleMinutes = -1;
int gReminderHours = -1;
} // namespace

int idleMinutes() {
    if (gIdleMinutes < 0)
        gIdleMinutes = wholeSetting(QStringLiteral("Clock/IdleMinutes"), 10);
    return gIdleMinutes;
}
// Resetting to -1 instead of keeping the argument sends the next read through wholeSetting(), so
// after setting -5 idleMinutes() gives 10.
void setIdleMinutes(int minutes) {
    userSettings().setValue(QStringLiteral("Clock/IdleMinutes"), minutes);
    gIdleMinutes = -1;
}
int reminderHours() {
    if (gReminderHours < 0)
        gReminderHours = wholeSetting(QStringLiteral("Clock/ReminderHours"), 4);
    return gReminderHours;
}
void setReminderHours(int hours) {
    userSettings().setValue(QStringLiteral("Clock/ReminderHours"), hours);
    gReminderHours = -1;
}
int dailyLineTarget() {
    return wholeSetting(QStringLiteral("Production/DailyLineTarget"), 1500);
}
void setDailyLineTarget(int lines) {
    userSettings().setValue(QStringLiteral("Production/DailyLineTarget"), lines);
}

bool printTemplateGuide() {
    return userSettings().value(QStringLiteral("Guide/Print"), false).toBool();
}
void setPrintTemplateGuide(bool print) {
    userSettings().setValue(QStringLiteral("Guide/Print"), print);
}

GridLayout gridLayout(const QString& list) {
    QSettings s = userSettings();
    s.beginGroup(QStringLiteral("Grid/") + list);
    GridLayout g;
    g.sortCaption = s.value(QStringLiteral("SortColumn")).toString();
    g.descending = s.value(QStringLiteral("SortDescending"), false).toBool();
    // Widths of zero or less, or that are no number, are left out, so such a column counts as
    // having no kept width.
    const QVariantMap widths = s.value(QStringLiteral("Widths")).toMap();
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        if (it.value().toInt() > 0)
            g.widths.insert(it.key(), it.value().toInt());
    return g;
}
void setGridLayout(const QString& list, const GridLayout& layout) {
    QSettings s = userSettings();
    s.beginGroup(QStringLiteral("Grid/") + list);
    s.setValue(QStringLiteral("SortColumn"), layout.sortCaption);
    s.setValue(QStringLiteral("SortDescending"), layout.descending);
    QVariantMap widths;
    for (auto it = layout.widths.cbegin(); it != layout.widths.cend(); ++it)
        widths.insert(it.key(), it.value());
    // The map replaces the stored one as a whole: a caption missing from the layout loses its kept
    // width.
    s.setValue(QStringLiteral("Widths"), widths);
}

int dueWarningMinutes() {
    return wholeSetting(QStringLiteral("Turnaround/WarningMinutes"), 30);
}
void setDueWarningMinutes(int minutes) {
    userSettings().setValue(QStringLiteral("Turnaround/WarningMinutes"), minutes);
}

QString lastCountFolder() {
    return userSettings().value(QStringLiteral("Count/LastFolder")).toString();
}
void setLastCountFolder(const QString& folder) {
    userSettings().setValue(QStringLiteral("Count/LastFolder"), folder);
}

void setSecretStoreEnabled(bool enabled) {
    // The flag changes before the map is cleared, so a lookup that starts after the clearing
    // already follows the new choice.
    gStoreEnabled = enabled;
    QMutexLocker lock(&gMutex);
    gRead.clear();
}

// Asks the store itself, not gRead, because gRead may hold defaults that were never stored. The
// second entry is not asked for when the first finds no store.
StoredPasswords storedPasswords() {
    StoredPasswords p;
    const Lookup db = lookup(kDbKey, &p.db);
    p.storeRuns = db != Lookup::NoStore && lookup(kBuKey, &p.bu) != Lookup::NoStore;
    if (!p.storeRuns) {
        p.db.clear();
        p.bu.clear();
    }
    return p;
}

// The earlier entry is read before it is overwritten, as it is needed for setting it back if the
// second write fails.
bool storePasswords(const QString& db, const QString& bu, QString* error) {
    QString dbBefore;
    const bool hadDb = lookup(kDbKey, &dbBefore) == Lookup::Found;
    if (!writeSecret(kDbKey, db, error))
        return false;
    if (writeSecret(kBuKey, bu, error))
        return true;
    // Both entries or neither: the store must not hold a password that opens only one file.
    QString ignored;
    // The outcome of setting back goes to a separate string, so that error still holds the reason
    // the second write failed.
    if (hadDb)
        writeSecret(kDbKey, dbBefore, &ignored);
    else
        eraseSecret(kDbKey);
    return false;
}

QString storeLocation() {
    return QStringLiteral("the desktop's secret store (the keyring of your login), under the service "
                          "\"%1\" with the entries \"%2\" and \"%3\"")
        .arg(kService, kDbKey, kBuKey);
}

void setTestStore(TestStore* store) {
    gTestStore = store;
    QMutexLocker lock(&gMutex);
    gRead.clear();
}

} // namespace Settings
