// The desktop's secret store through QtKeychain, in a module of its own: QtKeychain and the D-Bus
// client it uses are loaded at the first password read, not at every start.
#include "SecretModule.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

bool read(const QString& service, const QString& key, QString* text, int timeoutMs) {
    struct Result {
        bool done = false;
        bool ok = false;
        QString text;
    };
    auto result = std::make_shared<Result>();
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job* j) {
        result->done = true;
        if (j->error() == QKeychain::NoError) {
            result->ok = true;
            result->text = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        }
        loop.quit();
    });
    // A store that does not answer must not hold up the application; the job cleans up after itself.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!result->done)
        loop.exec();
    if (result->ok)
        *text = result->text;
    return result->ok;
}

const QwSecretModule kModule{kQwSecretModuleVersion, &read};

} // namespace

extern "C" Q_DECL_EXPORT const QwSecretModule* qwSecretModule() {
    return &kModule;
}
