// The functions of Office.h, and the office module loaded on first use (see OfficeModule.h).
#include "office/Office.h"

#include "office/OfficeModule.h"
#include "office/Printing.h"
#include "platform/ModuleLoader.h"

#include <QDesktopServices>
#include <QMutex>
#include <QUrl>
#include <atomic>

namespace office {

namespace {

// Null until load() has checked and initialised the module; calls that must not trigger loading
// read this instead of calling module::loaded().
std::atomic<module::Api*> gApi{nullptr};
QMutex gSettingsMutex;
ShowHandler gShowHandler;
QString gProgram;

bool showFile(const QString& file) {
    ShowHandler handler;
    {
        // Copy the handler under the lock but call it outside: a handler that calls setShowHandler
        // would otherwise deadlock on this non-recursive mutex.
        QMutexLocker lock(&gSettingsMutex);
        handler = gShowHandler;
    }
    if (handler)
        return handler(file);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

QString officeProgram() {
    QMutexLocker lock(&gSettingsMutex);
    return gProgram;
}

struct Loaded {
    module::Api* api = nullptr;
    QString error;
};

Loaded load() {
    Loaded r;
    const auto entry = reinterpret_cast<QwOfficeModuleFn>(
        platform::loadModule(QStringLiteral(QW_OFFICE_MODULE_NAME),
                             QStringLiteral(QW_OFFICE_MODULE_BUILD_PATH), QW_OFFICE_MODULE_ENTRY, &r.error));
    if (!entry)
        return r;
    module::Api* api = entry();
    // Checked before any other call, since the virtual functions of another version may not line
    // up with ours: a module answering 4 against kVersion 5 is refused.
    if (api->version() != module::kVersion) {
        r.error = QStringLiteral("its module is version %1, this program needs version %2")
                      .arg(api->version())
                      .arg(module::kVersion);
        return r;
    }
    // Static, so the reference passed to init stays valid after load() returns.
    static const module::Host host{&printPdf, &showFile, &officeProgram};
    api->init(host);
    r.api = api;
    // Published only after init, so shutdown() or isRunning() on another thread cannot reach a
    // module that has no host yet.
    gApi = api;
    return r;
}

} // namespace

namespace module {

Api* loaded(Error* error) {
    // Runs load() once even when threads race here. A failure is kept too, so later calls report
    // the same error until the program restarts.
    static const Loaded once = load();
    if (!once.api && error)
        *error = {OfficeNotFound, QStringLiteral("LibreOffice is not available: ") + once.error};
    return once.api;
}

} // namespace module

Error start() {
    Error e;
    if (module::Api* api = module::loaded(&e))
        return api->start();
    return e;
}

// Without the module loaded there is no office to end or ask about: these never load it.
void shutdown() {
    if (module::Api* api = gApi)
        api->shutdown();
}

bool isRunning() {
    module::Api* api = gApi;
    return api && api->isRunning();
}

qint64 processId() {
    module::Api* api = gApi;
    return api ? api->processId() : 0;
}

void interrupt() {
    if (module::Api* api = gApi)
        api->interrupt();
}

void removeStrayTempFiles(const QString& folder) {
    module::removeStrayTempFiles(folder);
}

// Only stores the path; the module gets it when it next asks through officeProgram().
void setOfficeProgram(const QString& path) {
    QMutexLocker lock(&gSettingsMutex);
    gProgram = path;
}

void setShowHandler(ShowHandler handler) {
    QMutexLocker lock(&gSettingsMutex);
    gShowHandler = std::move(handler);
}

} // namespace office
