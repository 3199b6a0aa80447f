// The module's text document: TextDocument of TextDocument.h with UNO (see OfficeModule.h).
#include "UnoDocument.h"
#include "office/OfficeModule.h"

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <optional>

namespace office {

namespace {

const Error kNotOpen{NoDocument, QStringLiteral("No document is open.")};

// Without these options the text filter writes a byte-order mark and the system's line ends.
const char* const kTextOptions = "UTF8,LF,,,false";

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

class UnoTextDocument final : public module::TextDocumentImpl {
public:
    Error open(const QString& filePath) override { return openDocument(filePath, false); }
    bool isOpen() const override;
    Error exportTo(TextDocument::Format format, QByteArray* data) override;
    Error saveCopyAs(const QString& filePath) override { return saveCopy(filePath, std::nullopt); }
    Error close() override;
    // Without a window: a hidden window draws what the office without a user interface cannot
    // (a document's comments), which ends that office.
    Error openModel(const QString& filePath) override { return openDocument(filePath, true); }
    Error bodyText(QString* text) override;
    Error saveCopyAs(const QString& filePath, const QString& password) override {
        return saveCopy(filePath, password);
    }

private:
    Error openDocument(const QString& filePath, bool modelOnly);
    Error saveCopy(const QString& filePath, const std::optional<QString>& password);

    std::unique_ptr<UnoDocument> d = std::make_unique<UnoDocument>(UnoDocument::Kind::Text);
};

} // namespace

std::unique_ptr<module::TextDocumentImpl> newUnoTextDocument() {
    return std::make_unique<UnoTextDocument>();
}

Error UnoTextDocument::openDocument(const QString& filePath, bool modelOnly) {
    UnoDocument::Source source;
    source.path = filePath;
    source.readOnly = true;
    source.modelOnly = modelOnly;
    // Detection would put an HTML file into the web editor, which has not the filters we need.
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix == "html" || suffix == "htm")
        source.filter = "HTML (StarWriter)";
    return d->open(source);
}

bool UnoTextDocument::isOpen() const {
    return d && d->isOpen();
}

Error UnoTextDocument::exportTo(TextDocument::Format format, QByteArray* data) {
    if (!isOpen())
        return kNotOpen;
    return d->query([doc = d.get(), format, data]() -> Error {
        switch (format) {
        case TextDocument::Format::Rtf:
            *data = doc->storeToBytes("Rich Text Format");
            break;
        case TextDocument::Format::Html:
            // Pictures inline as data: URLs; a stream has no folder to put picture files in.
            *data = doc->storeToBytes("HTML (StarWriter)", "EmbedImages");
            break;
        case TextDocument::Format::Text:
            *data = doc->storeToBytes("Text", kTextOptions);
            break;
        }
        return {};
    });
}

Error UnoTextDocument::saveCopy(const QString& filePath, const std::optional<QString>& password) {
    if (!isOpen())
        return kNotOpen;
    const QString filter = filterFor(filePath);
    if (filter.isEmpty())
        return {UnsupportedFormat,
                "No document format for the file name " + QDir::toNativeSeparators(filePath)};
    return d->query([doc = d.get(), filePath, filter, password]() {
        if (password)
            return doc->storeCopy(filePath, filter, {uno::prop("Password", css::uno::Any(uno::toOU(*password)))});
        if (filter == "Text")
            return doc->storeCopy(
                filePath, filter,
                {uno::prop("FilterOptions", css::uno::Any(OUString::createFromAscii(kTextOptions)))});
        return doc->storeCopy(filePath, filter);
    });
}

Error UnoTextDocument::bodyText(QString* text) {
    if (!isOpen())
        return kNotOpen;
    return d->query([doc = d.get(), text]() -> Error {
        // The body alone: headers, footers, frames, comments and notes are texts of their own.
        css::uno::Reference<css::text::XTextDocument> textDoc(doc->component(), css::uno::UNO_QUERY_THROW);
        *text = uno::fromOU(textDoc->getText()->getString());
        return {};
    });
}

Error UnoTextDocument::close() {
    return d ? d->close() : Error();
}

} // namespace office
