#pragma once

#include "office/OfficeError.h"

#include <QString>
#include <functional>

// The one LibreOffice process of the application.
//
// It is started on first use (soffice with a private profile, headless, listening on a pipe of its
// own), reused by every document, and started again transparently when it has died. Nothing of it is
// ever shown: documents are loaded hidden with macros disabled, and no dialog of the office can
// appear. A document "shown" to the user is handed to the desktop's program for its file type (see
// setShowHandler), so our process never holds anything the user looks at and can always be ended
// by shutdown().
namespace office {

// Starts the office now if it is not running (a caller may want to pay the start-up early).
// The first start sets SIGPIPE to be ignored for the whole process: otherwise the office dying
// while our side writes to it ends our process too. Its death then shows as an Error of the call
// at work (OfficeConnectionLost when it cannot be recovered), and the next call starts a new one.
Error start();

// Ends the office: asks it to terminate, kills it after a short wait. Safe to call at any time and
// more than once; the next operation starts a new one. Also run when the QCoreApplication is
// destroyed, so a forgotten call leaves no process behind.
void shutdown();

// Whether our office process is running now, and its process id (0 when not).
bool isRunning();
qint64 processId();

// The office is managed by the thread that first uses it (the interface thread): only that thread
// starts, ends and restarts it. Documents may be read on another thread once that thread has
// started the office (start()); a call there never starts an office, and fails when the office
// has gone.
//
// Ends the office at once (the managing thread only), so that a call another thread is waiting in
// fails instead of waiting on: for work given up (Cancel, a time limit). The next call of the
// managing thread, once the other thread has returned, starts a new office.
void interrupt();

// Removes the temporary files ("lu*.tmp") an office leaves in a folder it saved into when it is
// killed during the save. Saves of this layer do it themselves before and after writing; call it
// at start for the folders the application saves into. Only that folder, not below it.
void removeStrayTempFiles(const QString& folder);

// The soffice program to start. Empty (the default) means: the soffice on PATH, else
// /usr/lib/libreoffice/program/soffice. Its soffice.bin beside it is what gets started.
void setOfficeProgram(const QString& path);

// How a document is shown to the user: it receives a local file (the document, or a copy of an
// untitled one saved as a template so that the program opens it as a new untitled document) and
// returns false when nothing could open it. The default opens the file with the desktop's program
// for its type (QDesktopServices). Pass an empty function to restore the default.
using ShowHandler = std::function<bool(const QString& filePath)>;
void setShowHandler(ShowHandler handler);

} // namespace office
