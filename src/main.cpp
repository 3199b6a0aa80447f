#include "core/mdiMain.h"
#include "core/modMain.h"
#include "office/Office.h"
#include "platform/Shell.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillwright"));
    QApplication::setApplicationVersion(QStringLiteral("1.4.7"));

    // A workbook handed to the user opens in the desktop's own spreadsheet program.
    office::setShowHandler([](const QString& file) { return platform::Shell::openFile(file); });

    modMain::BuildConnectionStrings();
    mdiMain main;
    main.show();
    const int rc = app.exec();
    office::shutdown();
    return rc;
}
