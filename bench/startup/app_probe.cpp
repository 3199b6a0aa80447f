// Starts the application as its executable does and ends as soon as the main window is shown.
#include "app/mdiMain.h"
#include "storage/modMain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillwright"));
    modMain::BuildConnectionStrings();
    mdiMain window;
    window.show();
    // exit() rather than quit(): quit() asks the windows to close, which is not start-up.
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
