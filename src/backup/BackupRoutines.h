#pragma once

#include <QString>

class QWidget;

// The backup routines of the application module.
namespace modMain {

// The backup due check run when the main window closes: when automatic backup is on and the interval
// has passed since the last backup, the folders are copied and the outcome shown. False only when the
// backup settings could not be read (the error has been reported then); on true the caller ends the
// application.
bool GetBackUpInfo();

// Copies the reports, data and templates folders of the application folder, each whole and under its
// own name, into the backup folder sPath, which must exist. A missing trailing separator is added to
// sPath. Files of the same name are replaced, files only the backup folder has are kept. A failure is
// reported (naming BackUpFolders of modMain) and gives false; the application folder is only read.
bool BackUpFolders(QString& sPath);

// The user's documents folder, or empty text when the desktop has none.
QString GetMyDocumentsLocation(QWidget* owner);

} // namespace modMain
