/*
 * Opens text documents read-only in the office, exports them as bytes or file copies, and reads
 * their body text. A TextDocument owns one UnoDocument, and exports, copies and body reads run
 * inside its query() after a check that a document is open. The free functions at the end build on
 * this: they open a temporary document as model only, read from it and close it. Clipboard copying
 * collects the RTF, HTML and plain text first and then offers them together.
 */
#include "office/TextDocument.h"

#include "UnoDocument.h"

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <optional>

namespace office {

namespace {

const Error kNotOpen{NoDocument, QStringLiteral("No document is open.")};

// Without these options the text filter writes a byte-order mark and the system's line ends.
const char* const kTextOptions = "UTF8,LF,,,false";

// Picks the export filter by the last suffix, ignoring case: "Report.final.DOCX" gives "docx" and
// so "MS Word 2007 XML". An unknown or missing suffix gives an empty string, which saveCopy()
// turns into UnsupportedFormat.
QString filterFor(const QString& path) {
    static const QHash<QString, QString> filters{{"odt", "writer8"},
                                                 {"docx", "MS Word 2007 XML"},
                                                 {"doc", "MS Word 97"},
                                                 {"rtf", "Rich Text Format"},
                                                 {"txt", "Text"},
                                                 {"html", "HTML (StarWriter)"},
                                                 {"htm", "HTML (StarWriter)"},
                                                 {"pdf", "writer_pdf_Export"}};
    return filters.value(QFileInfo(path).suffix().toLower());
}

// Shared by both saveCopyAs() overloads. An absent password differs from an empty one: only
// nullopt skips the Password property. A null doc, as a moved-from TextDocument has, counts as not
// open.
Error saveCopy(UnoDocument* doc, const QString& filePath, const std::optional<QString>& password) {
    if (!doc || !doc->isOpen())
        return kNotOpen;
    const QString filter = filterFor(filePath);
    if (filter.isEmpty())
        return {UnsupportedFormat,
                "No document format for the file name " + QDir::toNativeSeparators(filePath)};
    return doc->query([doc, filePath, filter, password]() {
        if (password)
            return doc->storeCopy(filePath, filter,
                                  {uno::prop("Password", css::uno::Any(uno::toOU(*password)))});
        // Plain text needs its encoding and line ends spelled out, the same ones exportTo() uses,
        // so a saved .txt and exported text agree.
        if (filter == "Text")
            return doc->storeCopy(
                filePath, filter,
                {uno::prop("FilterOptions", css::uno::Any(OUString::createFromAscii(kTextOptions)))});
        return doc->storeCopy(filePath, filter);
    });
}

// Opens the document without a window, reads it and closes it again.
template <class Read> Error withDocument(const QString& filePath, Read read) {
    TextDocument doc;
    if (Error e = doc.openModel(filePath))
        return e;
    // The result of the read is kept across the close and is what the caller gets.
    Error e = read(doc);
    doc.close();
    return e;
}

} // namespace

TextDocument::TextDocument()
    : d(std::make_unique<UnoDocument>(UnoDocument::Kind::Text)) {}
TextDocument::~TextDocument() = default;
TextDocument::TextDocument(TextDocument&&) noexcept = default;
TextDocument& TextDocument::operator=(TextDocument&&) noexcept = default;

Error TextDocument::open(const QString& filePath) {
    return openDocument(filePath, false);
}

Error TextDocument::openModel(const QString& filePath) {
    return openDocument(filePath, true);
}

Error TextDocument::openDocument(const QString& filePath, bool modelOnly) {
    // A moved-from object has no implementation left, so opening makes a new one and the object
    // becomes usable again.
    if (!d)
        d = std::make_unique<UnoDocument>(UnoDocument::Kind::Text);
    UnoDocument::Source source;
    source.path = filePath;
    source.readOnly = true;
    source.modelOnly = modelOnly;
    // Detection would put an HTML file into the web editor, which has not the filters we need.
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    // Naming the filter bypasses detection for "page.HTM" as for "page.html". Other suffixes leave
    // source.filter as it was constructed.
    if (suffix == "html" || suffix == "htm")
        source.filter = "HTML (StarWriter)";
    return d->open(source);
}

// Also false for a moved-from object, so callers that test this first may use d afterwards.
bool TextDocument::isOpen() const {
    return d && d->isOpen();
}

Error TextDocument::exportTo(Format format, QByteArray* data) {
    if (!isOpen())
        return kNotOpen;
    // The lambda writes through the caller's pointer, so data must be non-null and outlive the
    // query.
    return d->query([doc = d.get(), format, data]() -> Error {
        switch (format) {
        case Format::Rtf:
            *data = doc->storeToBytes("Rich Text Format");
            break;
        case Format::Html:
            // Pictures inline as data: URLs; a stream has no folder to put picture files in.
            *data = doc->storeToBytes("HTML (StarWriter)", "EmbedImages");
            break;
        case Format::Text:
            *data = doc->storeToBytes("Text", kTextOptions);
            break;
        }
        return {};
    });
}

// Runs three separate exports and stops at the first failure. Fields filled before it keep their
// new data: if the HTML export fails, rtf is already replaced while text is untouched.
Error TextDocument::content(DocumentContent* content) {
    QByteArray text;
    if (Error e = exportTo(Format::Rtf, &content->rtf))
        return e;
    if (Error e = exportTo(Format::Html, &content->html))
        return e;
    if (Error e = exportTo(Format::Text, &text))
        return e;
    // Decoding as UTF-8 relies on the encoding set in kTextOptions; the two must change together.
    content->text = QString::fromUtf8(text);
    return {};
}

Error TextDocument::bodyText(QString* text) {
    if (!isOpen())
        return kNotOpen;
    return d->query([doc = d.get(), text]() -> Error {
        // The body alone: headers, footers, frames, comments and notes are texts of their own.
        css::uno::Reference<css::text::XTextDocument> textDoc(doc->component(), css::uno::UNO_QUERY_THROW);
        *text = uno::fromOU(textDoc->getText()->getString());
        return {};
    });
}

Error TextDocument::saveCopyAs(const QString& filePath) {
    return saveCopy(d.get(), filePath, std::nullopt);
}

Error TextDocument::saveCopyAs(const QString& filePath, const QString& password) {
    return saveCopy(d.get(), filePath, password);
}

Error TextDocument::close() {
    // Closing a moved-from object is a success, not NoDocument.
    return d ? d->close() : Error();
}

Error readBodyText(const QString& filePath, QString* text) {
    return withDocument(filePath, [text](TextDocument& doc) { return doc.bodyText(text); });
}

Error readDocumentContent(const QString& filePath, DocumentContent* content) {
    return withDocument(filePath, [content](TextDocument& doc) { return doc.content(content); });
}

Error putOnClipboard(const DocumentContent& content) {
    // The cast gives null both without an application object and with a plain QCoreApplication;
    // the clipboard needs the GUI one.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {ClipboardUnavailable,
                QStringLiteral("There is no clipboard without a graphical application.")};
    auto* mime = new QMimeData;
    // The same RTF goes under two MIME names, because programs differ in which one they look for
    // when pasting.
    mime->setData("text/rtf", content.rtf);
    mime->setData("application/rtf", content.rtf);
    mime->setData("text/html", content.html);
    mime->setText(content.text);
    QGuiApplication::clipboard()->setMimeData(mime); // the clipboard owns it from here
    return {};
}

Error copyDocumentToClipboard(const QString& filePath) {
    DocumentContent content;
    // The clipboard is touched only after all three formats were read, so a failed read leaves its
    // earlier contents in place.
    if (Error e = readDocumentContent(filePath, &content))
        return e;
    return putOnClipboard(content);
}

} // namespace office
