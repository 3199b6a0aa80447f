/*
 * Reads and writes passwords by key, either in the desktop's secret store or, when that is
 * switched off, in a table in memory. The store answers asynchronously, so both helpers wait in a
 * local event loop with a time limit and give the caller a plain result. The switch is looked at
 * on each call, so it has to be set before the first password is wanted.
 */
#include "core/Settings.h"

#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace Settings {

namespace {
bool gStoreEnabled = true;
const QString kService = QStringLiteral("Quillwright");

// Without the store (tests, the benchmark) a secret set in this process lives only in its memory.
QHash<QString, QString>& memoryStore() {
    static QHash<QString, QString> m;
    return m;
}

// An empty stored text counts as no entry. An error or a timeout also leaves the text empty, so
// the caller then gets the fallback.
QString readSecret(const QString& key, const QString& fallback) {
    if (!gStoreEnabled)
        return memoryStore().value(key, fallback);
    struct Result {
        bool done = false;
        QString text;
    };
    auto result = std::make_shared<Result>();
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    QEventLoop loop;
    // The loop is the connection's context: when a timeout ends this call, the connection goes
    // with the loop, and a late answer cannot reach it.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job* j) {
        result->done = true;
        if (j->error() == QKeychain::NoError)
            result->text = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        loop.quit();
    });
    // A store that does not answer must not hold up the application; the job cleans up after itself.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    job->start();
    // If the job finished inside start(), quit() came before exec() and had no effect; entering
    // the loop now would wait out the whole limit.
    if (!result->done)
        loop.exec();
    return result->text.isEmpty() ? fallback : result->text;
}
bool writeSecret(const QString& key, const QString& secret, QString* error) {
    if (!gStoreEnabled) {
        memoryStore().insert(key, secret);
        return true;
    }
    struct Result {
        bool done = false;
        QString error;
    };
    auto result = std::make_shared<Result>();
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(secret);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job* j) {
        result->done = true;
        if (j->error() != QKeychain::NoError)
            result->error = j->errorString();
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job->start();
    if (!result->done)
        loop.exec();
    if (!result->done)
        result->error = QStringLiteral("The desktop's secret store did not answer.");
    if (!result->error.isEmpty() && error)
        *error = result->error;
    return result->error.isEmpty();
}
} // namespace

// The user name is part of the key, so each user's password has its own entry.
QString ServerPassword(const QString& user) {
    return readSecret(QStringLiteral("ServerPassword/") + user, QString());
}
bool setServerPassword(const QString& user, const QString& password, QString* error) {
    return writeSecret(QStringLiteral("ServerPassword/") + user, password, error);
}

QString DBPassword() {
    return readSecret(QStringLiteral("DBPassword"), QStringLiteral("kqRW3071TeP"));
}
QString BUPassword() {
    return readSecret(QStringLiteral("BUPassword"), QStringLiteral("xH203"));
}
void setSecretStoreEnabled(bool enabled) {
    gStoreEnabled = enabled;
}

} // namespace Settings
