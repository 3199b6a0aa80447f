#include "core/SecretStore.h"

#include "core/secretmodule/SecretModule.h"
#include "platform/ModuleLoader.h"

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

bool read(const QString& key, QString* text) {
    const QwSecretModule* m = secretModule();
    return m && m->read(kService, key, text, kTimeoutMs);
}

} // namespace SecretStore
