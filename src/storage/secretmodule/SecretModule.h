#pragma once

// The secret-store module's one entry point, resolved by name by SecretStore.cpp: a table of calls.
// Adding a call: a member at the end of the table, set in SecretModule.cpp, kQwSecretModuleVersion
// raised, and a function of SecretStore.h that calls it.
#define QW_SECRET_MODULE_ENTRY "qwSecretModule"

class QString;

inline constexpr int kQwSecretModuleVersion = 2;

// What a call of the store came to.
enum QwSecretResult { QwSecretOk = 0, QwSecretNoEntry = 1, QwSecretFailed = 2 };
enum QwSecretOp { QwSecretRead = 0, QwSecretWrite = 1, QwSecretErase = 2 };

struct QwSecretModule {
    int version;
    // One job of the store under the service and key, ended within timeoutMs: a read fills text, a
    // write stores value. reason says why a call failed.
    int (*call)(int op, const QString& service, const QString& key, const QString& value, QString* text,
                QString* reason, int timeoutMs);
};

using QwSecretModuleFn = const QwSecretModule* (*)();
