/*
 * Builds the icon once, from every PNG under the :/icons resources, and hands it to the theme
 * lookup as the fallback on each call.
 */
#include "about/AppIcon.h"

#include <QDirIterator>

namespace AppIcon {

QIcon icon() {
    static const QIcon built = [] {
        QIcon i;
        QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            i.addFile(it.next());
        return i;
    }();
    return QIcon::fromTheme(QStringLiteral("io.github.quillwright.Quillwright"), built);
}

} // namespace AppIcon
