#include "core/Settings.h"

#include <QEventLoop>
#include <QSettings>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace Settings {

namespace {
bool gStoreEnabled = true;
TestStore* gTestStore = nullptr;
const QString kService = QStringLiteral("Quillwright");
const QString kDbKey = QStringLiteral("DBPassword");
const QString kBuKey = QStringLiteral("BUPassword");

enum class Lookup { Found, NoEntry, NoStore };

// Runs one job of the store to its end. A store that does not answer must not hold up the
// application; the job cleans up after itself.
QKeychain::Error run(QKeychain::Job* job, QString* text = nullptr, QString* reason = nullptr) {
    struct Result {
        bool done = false;
        QKeychain::Error error = QKeychain::OtherError;
        QString text;
        QString reason = QStringLiteral("The secret store did not answer.");
    };
    auto result = std::make_shared<Result>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job* j) {
        result->done = true;
        result->error = j->error();
        result->reason = j->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j);
            read && j->error() == QKeychain::NoError)
            result->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    job->start();
    if (!result->done)
        loop.exec();
    if (text)
        *text = result->text;
    if (reason)
        *reason = result->reason;
    return result->done ? result->error : QKeychain::OtherError;
}

Lookup lookup(const QString& key, QString* text) {
    text->clear();
    if (gTestStore) {
        *text = gTestStore->entries.value(key);
        return text->isEmpty() ? Lookup::NoEntry : Lookup::Found;
    }
    if (!gStoreEnabled)
        return Lookup::NoStore;
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    switch (run(job, text)) {
    case QKeychain::NoError:
        return text->isEmpty() ? Lookup::NoEntry : Lookup::Found;
    case QKeychain::EntryNotFound:
        return Lookup::NoEntry;
    default:
        return Lookup::NoStore;
    }
}

QString readSecret(const QString& key, const QString& fallback) {
    QString text;
    return lookup(key, &text) == Lookup::Found ? text : fallback;
}

bool writeSecret(const QString& key, const QString& value, QString* error) {
    if (gTestStore) {
        if (gTestStore->refusesWrites) {
            *error = QStringLiteral("The secret store refused the entry.");
            return false;
        }
        gTestStore->entries.insert(key, value);
        return true;
    }
    if (!gStoreEnabled) {
        *error = QStringLiteral("No secret store runs on this desktop.");
        return false;
    }
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(value);
    return run(job, nullptr, error) == QKeychain::NoError;
}

bool eraseSecret(const QString& key) {
    if (gTestStore) {
        gTestStore->entries.remove(key);
        return true;
    }
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    const QKeychain::Error e = run(job);
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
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
namespace {
QSettings userSettings() {
    return QSettings(kService, kService);
}
int wholeSetting(const QString& key, int fallback) {
    bool ok = false;
    const int v = userSettings().value(key, fallback).toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}
} // namespace

int idleMinutes() {
    return wholeSetting(QStringLiteral("Clock/IdleMinutes"), 10);
}
void setIdleMinutes(int minutes) {
    userSettings().setValue(QStringLiteral("Clock/IdleMinutes"), minutes);
}
int reminderHours() {
    return wholeSetting(QStringLiteral("Clock/ReminderHours"), 4);
}
void setReminderHours(int hours) {
    userSettings().setValue(QStringLiteral("Clock/ReminderHours"), hours);
}

void setSecretStoreEnabled(bool enabled) {
    gStoreEnabled = enabled;
}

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

bool storePasswords(const QString& db, const QString& bu, QString* error) {
    QString dbBefore;
    const bool hadDb = lookup(kDbKey, &dbBefore) == Lookup::Found;
    if (!writeSecret(kDbKey, db, error))
        return false;
    if (writeSecret(kBuKey, bu, error))
        return true;
    // Both entries or neither: the store must not hold a password that opens only one file.
    QString ignored;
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
}

} // namespace Settings
