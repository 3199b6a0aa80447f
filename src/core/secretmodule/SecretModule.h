#pragma once

// The secret-store module's one entry point, resolved by name by SecretStore.cpp: a table of calls.
// Adding a call: a member at the end of the table, set in SecretModule.cpp, kQwSecretModuleVersion
// raised, and a function of SecretStore.h that calls it.
#define QW_SECRET_MODULE_ENTRY "qwSecretModule"

class QString;

inline constexpr int kQwSecretModuleVersion = 1;

struct QwSecretModule {
    int version;
    // The text stored under the service and key; false when there is none or no store answers
    // within timeoutMs.
    bool (*read)(const QString& service, const QString& key, QString* text, int timeoutMs);
};

using QwSecretModuleFn = const QwSecretModule* (*)();
