/*
 * Walks the names in order, resolves each to a program path and starts the first hit, passing on
 * that start's result.
 */
#include "about/Programs.h"

#include "platform/Shell.h"

namespace Programs {

bool startFirstFound(const QStringList& names, const QStringList& arguments) {
    for (const QString& name : names) {
        const QString program = platform::Shell::findProgram(name);
        if (!program.isEmpty())
            return platform::Shell::startProgram(program, arguments);
    }
    return false;
}

} // namespace Programs
