#pragma once

#include <QIcon>

namespace AppIcon {

// The application's own icon: the desktop theme's when one is installed under our name, otherwise
// the renderings built into the program.
QIcon icon();

} // namespace AppIcon
