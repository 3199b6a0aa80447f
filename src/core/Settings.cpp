#include "core/Settings.h"

#include <QEventLoop>
#include <QSettings>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace Settings {

namespace {
bool gStoreEnabled = true;
const QString kService = QStringLiteral("Quillwright");

QString readSecret(const QString& key, const QString& fallback) {
    if (!gStoreEnabled)
        return fallback;
    struct Result {
        bool done = false;
        QString text;
    };
    auto result = std::make_shared<Result>();
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job* j) {
        result->done = true;
        if (j->error() == QKeychain::NoError)
            result->text = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        loop.quit();
    });
    // A store that does not answer must not hold up the application; the job cleans up after itself.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    job->start();
    if (!result->done)
        loop.exec();
    return result->text.isEmpty() ? fallback : result->text;
}
} // namespace

QString DBPassword() {
    return readSecret(QStringLiteral("DBPassword"), QStringLiteral("kqRW3071TeP"));
}
QString BUPassword() {
    return readSecret(QStringLiteral("BUPassword"), QStringLiteral("xH203"));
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

QString lastCountFolder() {
    return userSettings().value(QStringLiteral("Count/LastFolder")).toString();
}
void setLastCountFolder(const QString& folder) {
    userSettings().setValue(QStringLiteral("Count/LastFolder"), folder);
}

void setSecretStoreEnabled(bool enabled) {
    gStoreEnabled = enabled;
}

} // namespace Settings
