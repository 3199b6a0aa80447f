/*
 * Resolves the client library's functions by name at run time into one table of pointers. load()
 * does this under a mutex and pq() hands the table out, so load() must have returned true first.
 */
#include "storage/LibPq.h"

#include <QLibrary>
#include <QMutex>

namespace LibPq {

namespace {
QMutex gMutex;
Functions gFunctions;
bool gLoaded = false;
QString gError;
} // namespace

bool load(QString* error) {
    QMutexLocker lock(&gMutex);
    // A stored error also ends the matter: later calls report it again without another try.
    if (!gLoaded && gError.isEmpty()) {
        // Kept loaded for the rest of the run: the functions are used from any thread until the end.
        static QLibrary library(QStringLiteral("pq"), 5);
        if (!library.load()) {
            gError = library.errorString();
        } else {
            Functions f;
#define QW_LIBPQ_RESOLVE(name)                                                                               \
    f.name = reinterpret_cast<decltype(f.name)>(library.resolve(#name));                                     \
    if (!f.name && gError.isEmpty())                                                                         \
        gError = QStringLiteral("%1 has no %2").arg(library.fileName(), QStringLiteral(#name));
            QW_LIBPQ_FUNCTIONS(QW_LIBPQ_RESOLVE)
#undef QW_LIBPQ_RESOLVE
            if (gError.isEmpty()) {
                // Copied only when every name was found, so the shared table is either all null or
                // complete.
                gFunctions = f;
                gLoaded = true;
            }
        }
    }
    if (!gLoaded && error)
        *error = QStringLiteral("The PostgreSQL client library could not be loaded: %1").arg(gError);
    return gLoaded;
}

const Functions& pq() {
    return gFunctions;
}

} // namespace LibPq
