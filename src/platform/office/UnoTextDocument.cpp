// The module's text document: TextDocument of TextDocument.h with UNO (see OfficeModule.h).
#include "UnoDocument.h"
#include "office/OfficeModule.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/SequenceInputStream.hpp>
#include <com/sun/star/io/SequenceOutputStream.hpp>
#include <com/sun/star/io/XSequenceOutputStream.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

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

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Accepts every tracked change of the document: the text of each deletion is removed (with recording
// off, so that removing it is no new change), insertions stay as they are. Whether it had any.
bool acceptChanges(const Reference<css::lang::XComponent>& doc) {
    Reference<css::document::XRedlinesSupplier> supplier(doc, UNO_QUERY);
    if (!supplier.is())
        return false;
    const Reference<css::container::XEnumeration> redlines = supplier->getRedlines()->createEnumeration();
    std::vector<std::pair<Reference<css::text::XTextRange>, Reference<css::text::XTextRange>>> deletions;
    bool any = false;
    while (redlines->hasMoreElements()) {
        Reference<css::beans::XPropertySet> redline(redlines->nextElement(), UNO_QUERY);
        if (!redline.is())
            continue;
        any = true;
        OUString type;
        redline->getPropertyValue("RedlineType") >>= type;
        Reference<css::text::XTextRange> start, end;
        redline->getPropertyValue("RedlineStart") >>= start;
        redline->getPropertyValue("RedlineEnd") >>= end;
        if (type == "Delete" && start.is() && end.is())
            deletions.emplace_back(start, end);
    }
    if (!any)
        return false;
    Reference<css::beans::XPropertySet>(doc, UNO_QUERY_THROW)->setPropertyValue("RecordChanges", Any(false));
    // From the last to the first, so that removing one moves none of those still to come.
    for (auto d = deletions.rbegin(); d != deletions.rend(); ++d) {
        Reference<css::text::XTextCursor> cursor = d->first->getText()->createTextCursorByRange(d->first);
        try {
            cursor->gotoRange(d->second, true);
        } catch (const css::uno::RuntimeException&) {
            // A deletion that ends in another text than it starts (across a table's edge): its part in
            // the paragraph where it starts goes.
            Reference<css::text::XParagraphCursor> paragraph(cursor, UNO_QUERY);
            if (!paragraph.is())
                continue;
            paragraph->gotoEndOfParagraph(true);
        }
        cursor->setString(OUString());
    }
    return true;
}

void disposeAll(const Reference<css::container::XIndexAccess>& all) {
    for (sal_Int32 i = all.is() ? all->getCount() - 1 : -1; i >= 0; --i) {
        Reference<css::lang::XComponent> c(all->getByIndex(i), UNO_QUERY);
        if (c.is())
            c->dispose();
    }
}

// Leaves the body alone in the document: comments, footnotes, endnotes and frames are removed, and
// no page style has a header or a footer.
void keepTheBodyAlone(const Reference<css::lang::XComponent>& doc) {
    Reference<css::text::XTextFieldsSupplier> fields(doc, UNO_QUERY);
    if (fields.is()) {
        std::vector<Reference<css::lang::XComponent>> comments;
        const Reference<css::container::XEnumeration> all = fields->getTextFields()->createEnumeration();
        while (all->hasMoreElements()) {
            Reference<css::lang::XServiceInfo> field(all->nextElement(), UNO_QUERY);
            if (field.is() && (field->supportsService("com.sun.star.text.TextField.Annotation") ||
                               field->supportsService("com.sun.star.text.textfield.Annotation")))
                comments.emplace_back(field, UNO_QUERY);
        }
        for (const auto& c : comments)
            if (c.is())
                c->dispose();
    }
    if (Reference<css::text::XFootnotesSupplier> notes(doc, UNO_QUERY); notes.is())
        disposeAll(notes->getFootnotes());
    if (Reference<css::text::XEndnotesSupplier> notes(doc, UNO_QUERY); notes.is())
        disposeAll(notes->getEndnotes());
    if (Reference<css::text::XTextFramesSupplier> frames(doc, UNO_QUERY); frames.is()) {
        const Reference<css::container::XNameAccess> named = frames->getTextFrames();
        for (const OUString& name : named->getElementNames()) {
            Reference<css::lang::XComponent> frame(named->getByName(name), UNO_QUERY);
            if (frame.is())
                frame->dispose();
        }
    }
    if (Reference<css::style::XStyleFamiliesSupplier> families(doc, UNO_QUERY); families.is()) {
        Reference<css::container::XNameAccess> pages(families->getStyleFamilies()->getByName("PageStyles"),
                                                     UNO_QUERY_THROW);
        for (const OUString& name : pages->getElementNames()) {
            Reference<css::beans::XPropertySet> style(pages->getByName(name), UNO_QUERY);
            if (!style.is())
                continue;
            style->setPropertyValue("HeaderIsOn", Any(false));
            style->setPropertyValue("FooterIsOn", Any(false));
        }
    }
}

// The document of these bytes (an .odt), laid out for printing as PDF. It is loaded from memory, so no
// copy of it is written anywhere; its hidden window is closed again whatever happens.
QByteArray laidOutAsPdf(const QByteArray& odt) {
    const Reference<css::uno::XComponentContext> ctx = uno::Session::get().context();
    const css::uno::Sequence<sal_Int8> bytes(reinterpret_cast<const sal_Int8*>(odt.constData()),
                                             sal_Int32(odt.size()));
    const Reference<css::io::XInputStream> in(
        css::io::SequenceInputStream::createStreamFromSequence(ctx, bytes), UNO_QUERY_THROW);
    const std::vector<css::beans::PropertyValue> load{
        uno::prop("InputStream", Any(in)),
        uno::prop("FilterName", Any(OUString("writer8"))),
        uno::prop("Hidden", Any(true)),
        uno::prop("ReadOnly", Any(true)),
        uno::prop("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        uno::prop("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE))};
    Reference<css::frame::XComponentLoader> loader(uno::Session::get().desktop(), UNO_QUERY_THROW);
    const Reference<css::lang::XComponent> doc = loader->loadComponentFromURL(
        "private:stream", "_blank", 0,
        css::uno::Sequence<css::beans::PropertyValue>(load.data(), sal_Int32(load.size())));
    if (!doc.is())
        return QByteArray();
    struct Closer {
        Reference<css::lang::XComponent> doc;
        ~Closer() {
            try {
                Reference<css::util::XCloseable> closeable(doc, UNO_QUERY);
                if (closeable.is())
                    closeable->close(true);
            } catch (const css::uno::Exception&) {
            }
        }
    } closer{doc};
    Reference<css::io::XSequenceOutputStream> out = css::io::SequenceOutputStream::create(ctx);
    const std::vector<css::beans::PropertyValue> store{
        uno::prop("FilterName", Any(OUString("writer_pdf_Export"))),
        uno::prop("OutputStream", Any(Reference<css::io::XOutputStream>(out, UNO_QUERY_THROW)))};
    Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)
        ->storeToURL("private:stream",
                     css::uno::Sequence<css::beans::PropertyValue>(store.data(), sal_Int32(store.size())));
    const css::uno::Sequence<sal_Int8> pdf = out->getWrittenBytes();
    return QByteArray(reinterpret_cast<const char*>(pdf.getConstArray()), pdf.getLength());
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
    Error countedText(bool lines, CountedText* counted) override;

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
            return doc->storeCopy(filePath, filter,
                                  {uno::prop("Password", css::uno::Any(uno::toOU(*password)))});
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

Error UnoTextDocument::countedText(bool lines, CountedText* counted) {
    if (!isOpen())
        return kNotOpen;
    QByteArray odt;
    Error e = d->query([doc = d.get(), lines, counted, &odt]() -> Error {
        counted->hadChanges = acceptChanges(doc->component());
        // The marks of footnotes and endnotes are no part of the text either.
        keepTheBodyAlone(doc->component());
        Reference<css::text::XTextDocument> textDoc(doc->component(), UNO_QUERY_THROW);
        counted->text = uno::fromOU(textDoc->getText()->getString());
        counted->lines = -1;
        if (lines)
            odt = doc->storeToBytes("writer8");
        return {};
    });
    if (e || !lines)
        return e;
    // The model has no layout of its own: the body alone is laid out in a hidden window.
    QByteArray pdf;
    e = d->query([&odt, &pdf]() -> Error {
        pdf = laidOutAsPdf(odt);
        return {};
    });
    if (e)
        return e;
    counted->lines = pdfTextLines(pdf);
    if (counted->lines < 0)
        return {OperationFailed, QStringLiteral("The document's pages could not be read.")};
    return {};
}

Error UnoTextDocument::close() {
    return d ? d->close() : Error();
}

} // namespace office
