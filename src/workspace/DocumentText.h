#pragma once

#include "domain/DocumentCount.h"

#include <QString>
#include <optional>

class QWidget;

// The text of a finished document, to count: read only, hidden and without locking the file (a
// document open in the user's word processor is read as last saved). Word-processor documents are
// read through the office (their body alone: no headers, footers, comments or footnotes), as they
// read with every tracked change accepted; .txt files directly.
namespace DocumentText {

struct Read {
    QString text;
    // The lines of the body that hold text as the office lays the document out for printing; none for a
    // plain text file, or when they were not asked for.
    std::optional<qint64> laidOutLines;
    // The document had tracked changes, and is counted as it reads with all of them accepted.
    bool changesAccepted = false;
};

// False with a message that names the file when it cannot be read or holds no text. `lines`: the
// laid-out lines are wanted too (they take the office a page layout). The office reads the document
// off the interface thread, under a progress dialog over `owner` with Cancel and a time limit
// (kOfficeTimeLimitMs): false with an empty message when the user cancelled, with a message when the
// office took too long; either way the office is ended, and the next document starts a new one.
bool read(const QString& path, bool lines, Read* out, QString* problem, QWidget* owner = nullptr);

// How long the office may take over one document: far beyond any real one (a long document laid out
// takes seconds), short of a wait the user would take for a hang.
constexpr int kOfficeTimeLimitMs = 120000;
// For the tests: another limit; 0 goes back to kOfficeTimeLimitMs.
void setOfficeTimeLimitMs(int ms);

// The count of what was read by the rule: gross lines are the laid-out lines of a word-processor
// document, and the lines of the text (a line per paragraph) of a plain text file.
qint64 count(const Read& read, DocumentCount::Rule rule);

// The SHA-256 of the document's file as it is now, in hex: what an invoice's line counts cite, so a
// client can check the very file that was counted. Empty when it cannot be read.
QString sha256(const QString& path);

} // namespace DocumentText
