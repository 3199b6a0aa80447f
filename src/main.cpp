#include "about/AppIcon.h"
#include "app/StartUp.h"
#include "app/mdiMain.h"
#include "backup/Snapshots.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorReport.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/office/Office.h"
#include "storage/AppFolder.h"
#include "storage/DbPassword.h"
#include "storage/modMain.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillwright"));
    QApplication::setApplicationVersion(QStringLiteral("1.4.7"));
    // The desktop matches the windows to the menu entry and its icon by this name.
    QApplication::setDesktopFileName(QStringLiteral("io.github.quillwright.Quillwright"));

    // One program per application folder: a second start brings the first to the front.
    platform::SingleInstance instance(modMain::AppPath());
    if (!instance.claim())
        return 0;
    QString error;
    if (!AppFolder::ensure(&error)) {
        platform::MessageBox::show(error);
        return 1;
    }

    // A restore that a crash cut short between its folder swaps is finished (or undone) before anything
    // reads the folders, and its hidden copy removed.
    Snapshots::finishInterrupted(QFile::encodeName(modMain::AppPath()).toStdString());
    // So is a change of the databases' password, so that both files have the same one.
    DbPassword::finishInterrupted(modMain::AppPath() + QStringLiteral("/data"));

    // Lock files an office that ended without cleaning up left beside the documents.
    office::removeStrayTempFiles(modMain::AppPath() + QStringLiteral("/reports"));
    office::removeStrayTempFiles(modMain::AppPath() + QStringLiteral("/templates"));

    // A workbook handed to the user opens in the desktop's own spreadsheet program.
    office::setShowHandler([](const QString& file) { return platform::Shell::openFile(file); });

    // The data layer's error reports are shown to the user.
    modMain::setErrorReporter(platform::ErrorReport);
    Connection::setWaitNotifier(platform::BusyCursor::show);
    mdiMain main;
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &main, [&main] {
        main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
        main.show();
        main.raise();
        main.activateWindow();
    });
    main.show();
    // The icon once the window is up: reading its images loads the image-format plugins.
    QTimer::singleShot(0, &app, [] { QApplication::setWindowIcon(AppIcon::icon()); });
    // For the start-up checks: says on standard output when the window is shown and the program is
    // waiting for the user, then waits for good, so that what start-up loaded can be looked at.
    if (qEnvironmentVariableIsSet("QW_ANNOUNCE_SHOWN"))
        QTimer::singleShot(0, &app, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            std::getchar();
        });
    // The databases are first touched once the window is up: where no known password opens them the
    // user is asked for it (three tries, then the end, the files untouched), and a job that a crash
    // left behind is offered.
    QTimer::singleShot(0, &main, [&main] {
        if (!StartUp::unlockDatabases()) {
            QApplication::exit(1);
            return;
        }
        main.showDatabaseRole();
        main.offerJournaledJob();
    });
    const int rc = app.exec();
    office::shutdown();
    Connection::forgetDerivedKeys();
    return rc;
}
