#pragma once

#include <QString>

// The text of a finished document, to count: read only, hidden and without locking the file (a
// document open in the user's word processor is read as last saved). Word-processor documents are
// read through the office (their body alone: no headers, footers, comments or footnotes), .txt
// files directly.
namespace DocumentText {

// False with a message that names the file when it cannot be read or holds no text.
bool read(const QString& path, QString* text, QString* problem);

} // namespace DocumentText
