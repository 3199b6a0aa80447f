#pragma once

#include <QString>

// Where the application folder is. A copy that can write beside its executable (a build, a copied
// folder) keeps its files there; an installed copy, or one whose folder cannot be written, keeps
// them in the user's own data folder ($XDG_DATA_HOME/Quillwright), made on the first start from the
// files installed with it.
namespace AppFolder {

// The files an installed copy ships, laid out as in an application folder: <prefix>/share/quillwright
// for an executable in <prefix>/bin.
QString shippedFolder(const QString& exeDir);

// True when exeDir is an installed copy's folder or cannot be written.
bool needsUserFolder(const QString& exeDir);

// The user's own application folder.
QString userFolder();

// The application folder for an executable in exeDir.
QString forExecutable(const QString& exeDir);

// The application folder of this program, decided once.
QString path();

// Makes or completes a user folder: every shipped file that is missing is copied in, the shipped
// files at the top (help, sound) replace copies of another date, and the two databases are made with the
// passwords in force, as the set-up tool makes them. Existing databases and the user's workbooks
// are never replaced.
bool prepareUserFolder(const QString& appDir, const QString& shipped, QString* error);

// At start-up: prepares this program's folder when it is a user folder; nothing otherwise.
bool ensure(QString* error);

} // namespace AppFolder
