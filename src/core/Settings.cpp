#include "core/Settings.h"

#include "core/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <atomic>

namespace Settings {

namespace {
std::atomic<bool> gStoreEnabled{true};

// A control character marks a stand-in: typed passwords never contain one.
const QString kRefMark = QStringLiteral("\u0001setting:");
const QString kDBKey = QStringLiteral("DBPassword");
const QString kBUKey = QStringLiteral("BUPassword");

// Each setting is read from the store once: a database open must not wait for it every time.
QMutex gMutex;
QHash<QString, QString> gRead;

QString readSecret(const QString& key, const QString& fallback) {
    if (!gStoreEnabled)
        return fallback;
    {
        QMutexLocker lock(&gMutex);
        const auto known = gRead.constFind(key);
        if (known != gRead.constEnd())
            return *known;
    }
    QString text; // read unlocked: it waits for the store
    const QString value = SecretStore::read(key, &text) && !text.isEmpty() ? text : fallback;
    QMutexLocker lock(&gMutex);
    gRead.insert(key, value);
    return value;
}
} // namespace

QString DBPassword() {
    return readSecret(kDBKey, QStringLiteral("kqRW3071TeP"));
}
QString BUPassword() {
    return readSecret(kBUKey, QStringLiteral("xH203"));
}

QString DBPasswordRef() {
    return kRefMark + kDBKey;
}
QString BUPasswordRef() {
    return kRefMark + kBUKey;
}
QString resolvePassword(const QString& passwordOrRef) {
    if (!passwordOrRef.startsWith(kRefMark))
        return passwordOrRef;
    if (passwordOrRef == DBPasswordRef())
        return DBPassword();
    if (passwordOrRef == BUPasswordRef())
        return BUPassword();
    return passwordOrRef;
}

void setSecretStoreEnabled(bool enabled) {
    gStoreEnabled = enabled;
    QMutexLocker lock(&gMutex);
    gRead.clear();
}

} // namespace Settings
