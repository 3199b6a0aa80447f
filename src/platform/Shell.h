#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The desktop shell: opening a file with its program, starting a program, finding a program, the
// user's folders and whether the medium holding a folder is ready. No operation passes anything
// through a command interpreter.
//
// Test double: in test mode nothing is opened or started (each request is recorded and answered with
// the scripted result), the documents and home folders are the ones a test sets, and programs are
// looked for only in the test's search folders.
class Shell {
public:
    // Opens a file with the program the desktop associates with its type; does not wait for it.
    static bool openFile(const QString& path);
    // Starts a program on its own, with its own window, without waiting for it.
    static bool startProgram(const QString& program, const QStringList& arguments = {});
    // The full path of an executable program of that name on the PATH; empty when there is none.
    static QString findProgram(const QString& name);

    // The user's documents folder (XDG), only when it exists; empty otherwise.
    static QString documentsFolder();
    static QString homeFolder();

    // False when the folder lies on a medium that is not there: under a folder where removable media
    // are mounted (/media, /run/media, /mnt) with nothing mounted for it, or on a mount that does not
    // answer (a medium pulled out, a network share gone).
    static bool driveReady(const QString& path);

    static void setTestMode(bool on);
    static bool testMode();
    static void setStartResult(bool ok);
    static QStringList opened();
    static QStringList started();
    static void clear();
    static void setProgramSearchPaths(const QStringList& folders);
    static void setDocumentsFolder(const QString& path);
    static void setHomeFolder(const QString& path);
    // The mount table in the form of /proc/self/mounts, and the folders under which removable media
    // are mounted. An empty text returns to the system's table, an empty list to the usual folders.
    static void setMountTable(const QString& text);
    static void setRemovableRoots(const QStringList& roots);
};

} // namespace platform
