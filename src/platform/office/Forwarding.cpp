// Workbook, ValueBlock and TextDocument of the public headers, forwarded to the office module, which
// is loaded by the first document (see OfficeModule.h); and what needs no office.
#include "office/OfficeModule.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace office {

namespace {

// Runs f on the document's implementation, made on first use; without the module, its error.
template <class Impl, class Make, class F> Error forward(std::unique_ptr<Impl>& d, Make make, F f) {
    // The caller sees e only when d is still null after the attempt to load; otherwise the answer
    // is f's own.
    Error e;
    // The implementation is made once and kept: for open() followed by setCellText(), the first
    // call gets the module and fills d, the second goes straight to f. A failed load leaves d
    // null, so the next call asks for the module again.
    if (!d)
        if (module::Api* api = module::loaded(&e))
            d = make(*api);
    return d ? f(*d) : e;
}

// f has run by the time this returns, so the callers' lambdas can capture their arguments by
// reference.
template <class F> Error onWorkbook(std::unique_ptr<module::WorkbookImpl>& d, F f) {
    return forward(
        d, [](module::Api& api) { return api.newWorkbook(); }, f);
}

// d is taken by reference so that an implementation made here stays in the caller's document for
// its later calls.
template <class F> Error onText(std::unique_ptr<module::TextDocumentImpl>& d, F f) {
    return forward(
        d, [](module::Api& api) { return api.newTextDocument(); }, f);
}

} // namespace

// A constructor cannot return the load error, so it is dropped here; a forwarded call such as
// setValues() asks for the module itself and reports the failure.
ValueBlock::ValueBlock(const QVector<QVector<QVariant>>& rows) {
    // Without the module the block stays empty: no workbook can be open to write it into.
    if (module::Api* api = module::loaded(nullptr))
        d = api->prepareValues(rows);
}

Workbook::Workbook() = default;
// Destroying the unique_ptr needs the complete WorkbookImpl, so this must be defined where that
// type is known, as it is here.
Workbook::~Workbook() = default;
// Moving hands over d and leaves the source without an implementation: its isOpen() is then false,
// and a forwarded call on it would make a new one.
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

// A failed open still leaves the implementation in d, so what later calls answer is decided by
// that object's own state.
Error Workbook::open(const QString& filePath, OpenMode mode) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.open(filePath, mode); });
}
Error Workbook::create() {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.create(); });
}
// The plain queries test d first and do not load the module: a workbook not yet used answers false
// here and in isUntitled(), and an empty name in activeSheetName().
bool Workbook::isOpen() const {
    return d && d->isOpen();
}
bool Workbook::isUntitled() const {
    return d && d->isUntitled();
}
QString Workbook::activeSheetName() const {
    return d ? d->activeSheetName() : QString();
}
Error Workbook::activateSheet(const QString& name) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.activateSheet(name); });
}
// Only the implementation writes to names; when the module cannot be loaded the list stays as the
// caller had it, so check the error before reading it. The same holds for the out pointers of
// cell(), isBold(), columnNumberFormat() and columnWidth().
Error Workbook::sheetNames(QStringList* names) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.sheetNames(names); });
}
Error Workbook::renameActiveSheet(const QString& name) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.renameActiveSheet(name); });
}
Error Workbook::setCellText(int row, int column, const QString& text) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.setCellText(row, column, text); });
}
Error Workbook::setColumnNumberFormat(int column, const QString& formatCode) {
    return onWorkbook(d,
                      [&](module::WorkbookImpl& w) { return w.setColumnNumberFormat(column, formatCode); });
}
Error Workbook::setColumnNumberFormat(int column, const QString& formatCode, const QString& shownIn) {
    return onWorkbook(
        d, [&](module::WorkbookImpl& w) { return w.setColumnNumberFormat(column, formatCode, shownIn); });
}
Error Workbook::setBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool bold) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) {
        return w.setBold(firstRow, firstColumn, lastRow, lastColumn, bold);
    });
}
Error Workbook::setValues(int row, int column, const QVector<QVector<QVariant>>& rows) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.setValues(row, column, rows); });
}
// Passes on what the ValueBlock constructor had the module prepare, where the overload above hands
// over the rows themselves.
Error Workbook::setValues(int row, int column, const ValueBlock& values) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.setValues(row, column, values.d); });
}
Error Workbook::fitColumns() {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.fitColumns(); });
}
Error Workbook::show() {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.show(); });
}
Error Workbook::print(int copies) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.print(copies); });
}
Error Workbook::saveCopyAs(const QString& filePath) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.saveCopyAs(filePath); });
}
// Bypasses onWorkbook(): without an implementation there is nothing to close, so this succeeds and
// does not load the module. d is kept, so a later open() goes to the same implementation.
Error Workbook::close() {
    return d ? d->close() : Error();
}
Error Workbook::cell(int row, int column, CellInfo* info) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.cell(row, column, info); });
}
Error Workbook::isBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool* bold) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) {
        return w.isBold(firstRow, firstColumn, lastRow, lastColumn, bold);
    });
}
Error Workbook::columnNumberFormat(int column, QString* formatCode) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.columnNumberFormat(column, formatCode); });
}
Error Workbook::columnWidth(int column, int* width) {
    return onWorkbook(d, [&](module::WorkbookImpl& w) { return w.columnWidth(column, width); });
}

TextDocument::TextDocument() = default;
// As for Workbook, the unique_ptr needs the complete implementation type at this point.
TextDocument::~TextDocument() = default;
TextDocument::TextDocument(TextDocument&&) noexcept = default;
TextDocument& TextDocument::operator=(TextDocument&&) noexcept = default;

Error TextDocument::open(const QString& filePath) {
    return onText(d, [&](module::TextDocumentImpl& t) { return t.open(filePath); });
}
bool TextDocument::isOpen() const {
    return d && d->isOpen();
}
// The result is bytes for each format; content() decodes the plain text itself.
Error TextDocument::exportTo(Format format, QByteArray* data) {
    return onText(d, [&](module::TextDocumentImpl& t) { return t.exportTo(format, data); });
}
Error TextDocument::saveCopyAs(const QString& filePath) {
    return onText(d, [&](module::TextDocumentImpl& t) { return t.saveCopyAs(filePath); });
}
Error TextDocument::openModel(const QString& filePath) {
    return onText(d, [&](module::TextDocumentImpl& t) { return t.openModel(filePath); });
}
Error TextDocument::bodyText(QString* text) {
    return onText(d, [&](module::TextDocumentImpl& t) { return t.bodyText(text); });
}
Error TextDocument::saveCopyAs(const QString& filePath, const QString& password) {
    return onText(d, [&](module::TextDocumentImpl& t) { return t.saveCopyAs(filePath, password); });
}
Error TextDocument::countedText(bool lines, CountedText* counted) {
    return onText(d, [&](module::TextDocumentImpl& t) { return t.countedText(lines, counted); });
}
// Succeeds on a document that was never used, without loading the module for it.
Error TextDocument::close() {
    return d ? d->close() : Error();
}

// Runs three exports in turn and stops at the first failure. If the HTML export fails, rtf is
// already filled while text is untouched, so the content is complete only when no error comes
// back.
Error TextDocument::content(DocumentContent* content) {
    QByteArray text;
    if (Error e = exportTo(Format::Rtf, &content->rtf))
        return e;
    if (Error e = exportTo(Format::Html, &content->html))
        return e;
    if (Error e = exportTo(Format::Text, &text))
        return e;
    // The plain text export is taken as UTF-8; RTF and HTML stay bytes, the form in which
    // putOnClipboard() passes them on.
    content->text = QString::fromUtf8(text);
    return {};
}

namespace {
// Opens the document without a window, reads it and closes it again.
template <class Read> Error withDocument(const QString& filePath, Read read) {
    // A local document starts without an implementation, so openModel() makes it, and the
    // destructor frees it on both ways out.
    TextDocument doc;
    if (Error e = doc.openModel(filePath))
        return e;
    // The error is kept until after close(), so the document is closed whether or not the read
    // worked. The caller gets the read's error; the one from close() is dropped.
    Error e = read(doc);
    doc.close();
    return e;
}
} // namespace

Error readBodyText(const QString& filePath, QString* text) {
    return withDocument(filePath, [text](TextDocument& doc) { return doc.bodyText(text); });
}

Error readCountedText(const QString& filePath, bool lines, CountedText* counted) {
    return withDocument(filePath,
                        [lines, counted](TextDocument& doc) { return doc.countedText(lines, counted); });
}

Error readDocumentContent(const QString& filePath, DocumentContent* content) {
    return withDocument(filePath, [content](TextDocument& doc) { return doc.content(content); });
}

Error putOnClipboard(const DocumentContent& content) {
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication; the clipboard needs a QGuiApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {ClipboardUnavailable,
                QStringLiteral("There is no clipboard without a graphical application.")};
    auto* mime = new QMimeData;
    // The same RTF bytes go in under two type names, as programs differ in the one they ask for.
    // With HTML and plain text beside them, the program that pastes can take the richest form it
    // knows.
    mime->setData("text/rtf", content.rtf);
    mime->setData("application/rtf", content.rtf);
    mime->setData("text/html", content.html);
    mime->setText(content.text);
    QGuiApplication::clipboard()->setMimeData(mime); // the clipboard owns it from here
    return {};
}

Error copyDocumentToClipboard(const QString& filePath) {
    DocumentContent content;
    // Reading comes first, so a document that cannot be opened or exported leaves the clipboard as
    // it was.
    if (Error e = readDocumentContent(filePath, &content))
        return e;
    return putOnClipboard(content);
}

} // namespace office
