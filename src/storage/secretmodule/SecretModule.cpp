// The desktop's secret store through QtKeychain, in a module of its own: QtKeychain and the D-Bus
// client it uses are loaded at the first use of the store, not at every start.
#include "SecretModule.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

int call(int op, const QString& service, const QString& key, const QString& value, QString* text,
         QString* reason, int timeoutMs) {
    struct Result {
        bool done = false;
        QKeychain::Error error = QKeychain::OtherError;
        QString text;
        QString reason = QStringLiteral("The secret store did not answer.");
    };
    auto result = std::make_shared<Result>();
    QKeychain::Job* job = nullptr;
    if (op == QwSecretRead) {
        job = new QKeychain::ReadPasswordJob(service);
    } else if (op == QwSecretWrite) {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setTextData(value);
        job = write;
    } else {
        job = new QKeychain::DeletePasswordJob(service);
    }
    job->setKey(key);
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
    // A store that does not answer must not hold up the application; the job cleans up after itself.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!result->done)
        loop.exec();
    if (text)
        *text = result->text;
    if (reason)
        *reason = result->reason;
    if (!result->done)
        return QwSecretFailed;
    if (result->error == QKeychain::NoError)
        return QwSecretOk;
    return result->error == QKeychain::EntryNotFound ? QwSecretNoEntry : QwSecretFailed;
}

const QwSecretModule kModule{kQwSecretModuleVersion, &call};

} // namespace

extern "C" Q_DECL_EXPORT const QwSecretModule* qwSecretModule() {
    return &kModule;
}
