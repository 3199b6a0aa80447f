#include "about/AppIcon.h"
#include "app/StartUp.h"
#include "app/mdiMain.h"
#include "backup/Snapshots.h"
#include "platform/Background.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/ErrorReport.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/StallMeter.h"
#include "platform/office/Office.h"
#include "storage/AppFolder.h"
#include "storage/DbPassword.h"
#include "storage/modMain.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    platform::Clock::keepTimeZone();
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
    // The first paint waits for nothing but the window. Then the icon (reading its images loads the
    // image-format plugins) and the databases: where no known password opens them the user is asked
    // for it (three tries, then the end, the files untouched), and a job that a crash left behind
    // is offered.
    // For the start-up checks, QW_ANNOUNCE_SHOWN says on standard output when the window is painted
    // and waits for a line on standard input, so that what start-up loaded can be looked at; then
    // it unlocks and says how many keys that derived. For the benchmark, QW_EXIT_AFTER_FIRST_PAINT
    // ends the program at the first paint.
    const bool announce = qEnvironmentVariableIsSet("QW_ANNOUNCE_SHOWN");
    platform::afterFirstPaint(&main, [&main, announce] {
        if (qEnvironmentVariableIsSet("QW_EXIT_AFTER_FIRST_PAINT")) {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        }
        if (announce) {
            std::fputs("painted\nshown\n", stdout);
            std::fflush(stdout);
            std::getchar();
        }
        QApplication::setWindowIcon(AppIcon::icon());
        if (!StartUp::unlockDatabases()) {
            QApplication::exit(1);
            return;
        }
        if (announce) {
            std::printf("unlocked, keys derived: %d\n", Connection::keyDerivations());
            std::fflush(stdout);
        }
        main.showDatabaseRole();
        // The first thing in view is today's work, with a hint where there is none yet.
        main.showStartList();
        main.offerJournaledJob();
    });
    // For the benchmark: the longest the event loop stood still in its first QW_MEASURE_STALLS
    // milliseconds, said on standard output, and the end.
    platform::StallMeter stalls;
    if (qEnvironmentVariableIsSet("QW_MEASURE_STALLS")) {
        stalls.start();
        QTimer::singleShot(qEnvironmentVariableIntValue("QW_MEASURE_STALLS"), &app, [&stalls] {
            std::printf("longest stall %.1f ms\n", stalls.longestMs());
            std::fflush(stdout);
            std::_Exit(0);
        });
    }
    const int rc = app.exec();
    office::shutdown();
    Connection::forgetDerivedKeys();
    return rc;
}
