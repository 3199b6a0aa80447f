#pragma once

#include <QStringList>

namespace Programs {

// Starts the first of the named programs found on the PATH, with the arguments, without a command
// interpreter. False when none is found or the one found does not start (the later ones are not
// tried: the first found is the desktop's choice).
bool startFirstFound(const QStringList& names, const QStringList& arguments = {});

} // namespace Programs
