#pragma once

#include "office/OfficeError.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace office {

namespace module {
class TextDocumentImpl;
}

// What counting a document reads of it: its body text as it reads with every tracked change accepted
// (deletions left out, insertions in), and, when asked for, the lines of that body that hold text as
// the office lays it out for printing: one for each line of a paragraph that wraps, one for each line
// of a table row. Headers, footers, comments, footnotes, endnotes and frames are no part of either.
struct CountedText {
    QString text;            // as bodyText gives it
    qint64 lines = -1;       // -1: not asked for
    bool hadChanges = false; // the document had tracked changes, which were accepted
};

// A document's whole content in the forms a paste target may want.
struct DocumentContent {
    QByteArray rtf;  // "Rich Text Format"
    QByteArray html; // UTF-8
    QString text;    // plain text, lines ending in LF, no byte-order mark
};

// One word-processor document in our office process, hidden, read only, macros never run.
// .doc, .docx, .odt, .rtf, .txt and .html load; the type is detected from the content.
class TextDocument {
public:
    enum class Format { Rtf, Html, Text };

    TextDocument();
    ~TextDocument();
    TextDocument(TextDocument&&) noexcept;
    TextDocument& operator=(TextDocument&&) noexcept;
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    Error open(const QString& filePath);
    // The same for reading and exporting alone: the document without a window of the office, which
    // loads faster, and takes documents with comments even in an office without a user interface (whose
    // comment windows end it). What needs a page layout (.pdf) cannot be saved from it.
    Error openModel(const QString& filePath);
    bool isOpen() const;

    // The whole document in one format, in memory.
    Error exportTo(Format format, QByteArray* data);
    Error content(DocumentContent* content);
    // The text of the body alone, as the reader sees it: one paragraph a line (a table's cells too),
    // lines ending in LF. Headers, footers, comments, footnotes and frames are not part of it.
    Error bodyText(QString* text);
    // The counted text (CountedText), the laid-out lines too when `lines` is true. Accepts the tracked
    // changes and drops what is not counted in the open document (never saved to its file).
    Error countedText(bool lines, CountedText* counted);

    // A copy in the format of the name's extension (.odt, .docx, .doc, .rtf, .txt, .html, .pdf),
    // replacing an existing file.
    Error saveCopyAs(const QString& filePath);
    // The same, encrypted with a password (formats that can be: .odt, .docx, .doc).
    Error saveCopyAs(const QString& filePath, const QString& password);

    Error close();

private:
    std::unique_ptr<module::TextDocumentImpl> d;
};

// Opens the document, takes its body text (TextDocument::bodyText) and closes it again.
Error readBodyText(const QString& filePath, QString* text);

// Opens the document, takes its counted text (TextDocument::countedText) and closes it again.
Error readCountedText(const QString& filePath, bool lines, CountedText* counted);

// Opens the document, takes its content and closes it again.
Error readDocumentContent(const QString& filePath, DocumentContent* content);

// Puts the content on the system clipboard as text/rtf (also application/rtf), text/html and
// text/plain. It stays there for as long as the application runs or until something else is
// copied. Needs a QGuiApplication.
Error putOnClipboard(const DocumentContent& content);

// readDocumentContent + putOnClipboard: the document's whole content, formatted, ready to paste.
Error copyDocumentToClipboard(const QString& filePath);

} // namespace office
