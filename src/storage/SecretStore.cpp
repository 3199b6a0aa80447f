#include "storage/SecretStore.h"

#include "platform/ModuleLoader.h"
#include "storage/secretmodule/SecretModule.h"

namespace SecretStore {

namespace {
const QString kService = QStringLiteral("Quillwright");
// A store that does not answer must not hold up the application.
constexpr int kTimeoutMs = 3000;

// Null when the module is missing or of another version: the store is then as good as absent.
const QwSecretModule* secretModule() {
    static const QwSecretModule* const module = []() -> const QwSecretModule* {
        const auto entry = reinterpret_cast<QwSecretModuleFn>(
            platform::loadModule(QStringLiteral(QW_SECRET_MODULE_NAME),
                                 QStringLiteral(QW_SECRET_MODULE_BUILD_PATH), QW_SECRET_MODULE_ENTRY));
        const QwSecretModule* m = entry ? entry() : nullptr;
        return m && m->version == kQwSecretModuleVersion ? m : nullptr;
    }();
    return module;
}
} // namespace

Result call(QwSecretOp op, const QString& key, const QString& value, QString* text, QString* reason) {
    const QwSecretModule* m = secretModule();
    if (!m) {
        if (reason)
            *reason = QStringLiteral("The secret store cannot be reached from this installation.");
        return Result::Failed;
    }
    switch (m->call(op, kService, key, value, text, reason, kTimeoutMs)) {
    case QwSecretOk:
        return Result::Ok;
    case QwSecretNoEntry:
        return Result::NoEntry;
    default:
        return Result::Failed;
    }
}

Result read(const QString& key, QString* text) {
    return call(QwSecretRead, key, QString(), text, nullptr);
}
Result write(const QString& key, const QString& value, QString* reason) {
    return call(QwSecretWrite, key, value, nullptr, reason);
}
Result erase(const QString& key) {
    return call(QwSecretErase, key, QString(), nullptr, nullptr);
}

} // namespace SecretStore
