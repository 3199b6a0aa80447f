/*
 * Keeps at most one help window for the program, reused from call to call and rebuilt when its
 * parent changes.
 */
#include "about/Help.h"

#include "about/HelpWindow.h"
#include "storage/modMain.h"

#include <QPointer>

namespace Help {

namespace {
// Becomes null when the window deletes itself on closing, so the next call builds a new one.
QPointer<HelpWindow> gWindow;
}

QString HelpFile() {
    return modMain::AppPath() + QStringLiteral("/QWR.html");
}

HelpWindow* ShowContents(QWidget* parent, const QString& section) {
    if (gWindow && gWindow->parentWidget() != parent)
        delete gWindow;
    if (!gWindow)
        gWindow = new HelpWindow(HelpFile(), parent);
    gWindow->showSection(section);
    gWindow->show();
    gWindow->setWindowState(gWindow->windowState() & ~Qt::WindowMinimized);
    gWindow->raise();
    gWindow->activateWindow();
    return gWindow;
}

HelpWindow* Window() {
    return gWindow;
}

} // namespace Help
