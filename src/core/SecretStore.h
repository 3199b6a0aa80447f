#pragma once

#include <QString>

// The desktop's secret store, reached through a module loaded at the first call (secretmodule/,
// which links QtKeychain and through it QtDBus), so that neither is loaded at start-up. Every call
// of Settings to the store goes through here.
namespace SecretStore {

// The text stored under the key for this application; false when there is none, no store answers
// in time, or the module cannot be loaded.
bool read(const QString& key, QString* text);

} // namespace SecretStore
