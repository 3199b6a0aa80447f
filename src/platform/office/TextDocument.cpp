// The module's text document: TextDocument of TextDocument.h with UNO (see OfficeModule.h).
#include "UnoDocument.h"
#include "office/OfficeModule.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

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
    Error open(const QString& filePath) override;
    bool isOpen() const override;
    Error exportTo(TextDocument::Format format, QByteArray* data) override;
    Error saveCopyAs(const QString& filePath) override;
    Error close() override;

private:
    std::unique_ptr<UnoDocument> d = std::make_unique<UnoDocument>(UnoDocument::Kind::Text);
};

} // namespace

std::unique_ptr<module::TextDocumentImpl> newUnoTextDocument() {
    return std::make_unique<UnoTextDocument>();
}

Error UnoTextDocument::open(const QString& filePath) {
    UnoDocument::Source source;
    source.path = filePath;
    source.readOnly = true;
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

Error UnoTextDocument::saveCopyAs(const QString& filePath) {
    if (!isOpen())
        return kNotOpen;
    const QString filter = filterFor(filePath);
    if (filter.isEmpty())
        return {UnsupportedFormat,
                "No document format for the file name " + QDir::toNativeSeparators(filePath)};
    const bool text = filter == "Text";
    return d->query([doc = d.get(), filePath, filter, text]() {
        if (text)
            return doc->storeCopy(
                filePath, filter,
                {uno::prop("FilterOptions", css::uno::Any(OUString::createFromAscii(kTextOptions)))});
        return doc->storeCopy(filePath, filter);
    });
}

Error UnoTextDocument::close() {
    return d ? d->close() : Error();
}

} // namespace office
