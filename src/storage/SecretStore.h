#pragma once

#include <QString>

// The desktop's secret store, reached through a module loaded at the first call (secretmodule/,
// which links QtKeychain and through it QtDBus), so that neither is loaded at start-up. Every call
// of Settings to the store goes through here.
namespace SecretStore {

enum class Result {
    Ok,
    NoEntry, // the store answered: it has nothing under the key
    Failed   // no store answered in time, it refused, or the module cannot be loaded
};

Result read(const QString& key, QString* text);
Result write(const QString& key, const QString& value, QString* reason);
Result erase(const QString& key);

} // namespace SecretStore
