#pragma once

#include <QString>

namespace office {

// Numbers of the failures this layer reports. They are our own and stable, so a caller can tell
// them apart; the description carries the detail (the office's own message where there is one).
enum ErrorNumber : long {
    NoError = 0,
    OfficeNotFound = 2001, // no soffice program
    OfficeStartFailed,     // it did not start or not accept our connection in time
    OfficeConnectionLost,  // it died and could not be reached again
    FileNotFound,
    LoadFailed, // the office could not open the file
    NoDocument, // the operation needs an open document
    NoSuchSheet,
    InvalidArgument, // row/column out of range, ragged block, bad copies count...
    OperationFailed, // an office call failed; description has the office's message
    SaveFailed,
    UnsupportedFormat, // no filter for the file name's extension
    ExportFailed,
    ShowFailed, // no program to hand the document to
    NoPrinter,  // no default printer
    PrintFailed,
    ClipboardUnavailable, // no QGuiApplication
    PasswordProtected,    // the document opens only with its password
};

// The result of every operation of this layer: number 0 means success. The description never
// contains anything but file names and the office's or the print system's messages.
struct Error {
    long number = NoError;
    QString description;

    Error() = default;
    Error(long n, QString d)
        : number(n)
        , description(std::move(d)) {}
    explicit operator bool() const { return number != NoError; }
};

} // namespace office
