#include "app/mdiMain.h"
#include "core/modMain.h"
#include "platform/ErrorReport.h"
#include "platform/Shell.h"
#include "platform/office/Office.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillwright"));
    QApplication::setApplicationVersion(QStringLiteral("1.4.7"));

    // A workbook handed to the user opens in the desktop's own spreadsheet program.
    office::setShowHandler([](const QString& file) { return platform::Shell::openFile(file); });

    // The data layer's error reports are shown to the user.
    modMain::setErrorReporter(platform::ErrorReport);
    modMain::BuildConnectionStrings();
    mdiMain main;
    main.show();
    // The database is first touched once the window is up: a job that a crash left behind is offered.
    QTimer::singleShot(0, &main, &mdiMain::offerJournaledJob);
    const int rc = app.exec();
    office::shutdown();
    return rc;
}
