#pragma once

#include <QString>

// The text of a finished document, to count: read only, hidden and without locking the file (a
// document open in the user's word processor is read as last saved). Word-processor documents are
// read through the office (their body alone: no headers, footers, comments or footnotes), .txt
// files directly.
namespace DocumentText {

// False with a message that names the file when it cannot be read or holds no text.
bool read(const QString& path, QString* text, QString* problem);

// The SHA-256 of the document's file as it is now, in hex: what an invoice's line counts cite, so a
// client can check the very file that was counted. Empty when it cannot be read.
QString sha256(const QString& path);

} // namespace DocumentText
