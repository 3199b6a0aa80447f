#pragma once

// Finding and loading a module of ours (a part loaded on first use, so that start-up does not pay for
// the libraries it links). Header-only and Qt Core only, so that core can use it without linking
// the platform library.

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace platform {

// The entry point of the module with the given file name, looked for beside the executable (a
// build's application folder: lib/), then in an installed copy's <prefix>/lib/quillwright/modules, then where
// the build put it (tests and the benchmark run from other folders). Null when none has it; *error
// then says why. A loaded module is never unloaded: its code may still be at work (a playing sound,
// an office session).
inline QFunctionPointer loadModule(const QString& fileName, const QString& buildPath, const char* entry,
                                   QString* error = nullptr) {
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QStringList candidates{exeDir + QStringLiteral("/lib/") + fileName,
                                 exeDir + QStringLiteral("/../lib/quillwright/modules/") + fileName,
                                 buildPath};
    QString why;
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        auto* lib = new QLibrary(path);
        if (QFunctionPointer f = lib->resolve(entry))
            return f;
        why = lib->errorString();
        delete lib;
    }
    if (error)
        *error = why.isEmpty() ? fileName + QStringLiteral(" was not found beside the program") : why;
    return nullptr;
}

} // namespace platform
