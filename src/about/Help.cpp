#include "about/Help.h"

#include "core/modMain.h"
#include "platform/Shell.h"

namespace Help {

QString HelpFile() {
    return modMain::AppPath() + QStringLiteral("/QWR.html");
}

// The outcome is not examined: without a viewer or the file there is nothing the user can do here.
void ShowContents() {
    platform::Shell::openFile(HelpFile());
}

} // namespace Help
