/*
 * Loads one spreadsheet or text document over UNO, runs operations on it and writes it to a file
 * or into memory, carrying it across a death of the office process. open() remembers the source
 * and load() turns it into a component stamped with the session's generation. change() and query()
 * share run(), which checks that stamp and, when it is stale, loads the source again and replays
 * the kept changes. A DisposedException signals a dead office; storeCopy() and storeToBytes() let
 * it out, so a save is retried only when they are called from within an operation.
 */
#include "UnoDocument.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/SequenceOutputStream.hpp>
#include <com/sun/star/io/XSequenceOutputStream.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/task/ErrorCodeIOException.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace office {

using namespace css::uno;
using uno::describeCaught;
using uno::fromOU;
using uno::prop;
using uno::Session;
using uno::toOU;

namespace {

// Returned once two attempts have each ended in a DisposedException; every other outcome returns
// from inside the retry loops.
const Error kLost{OfficeConnectionLost,
                  QStringLiteral("LibreOffice stopped and could not be started again.")};

// A text file loaded as a document model alone, without a window: nothing of the office's user
// interface is made for it. (The window a hidden load still makes draws comments with dialog files
// that an office without a user interface lacks, and that office ends on the first document with
// comments.) Null when the file is of no type the office knows.
Reference<css::lang::XComponent> loadTextModel(std::vector<css::beans::PropertyValue> args) {
    const Reference<XComponentContext> ctx = Session::get().context();
    const Reference<css::lang::XMultiComponentFactory> factory = ctx->getServiceManager();
    // Captures args by reference, so a later call sees what detection has put there meanwhile. An
    // empty Any means the property is absent.
    auto named = [&args](const char* name) {
        for (const css::beans::PropertyValue& p : args)
            if (p.Name.equalsAscii(name))
                return p.Value;
        return Any();
    };
    // load() on a bare model does not work out the file's type as loadComponentFromURL does, so
    // the filter has to be found here unless the caller named one.
    if (!named("FilterName").hasValue()) {
        Reference<css::document::XTypeDetection> detection(
            factory->createInstanceWithContext("com.sun.star.document.TypeDetection", ctx), UNO_QUERY_THROW);
        Sequence<css::beans::PropertyValue> descriptor(args.data(), sal_Int32(args.size()));
        // The descriptor goes in and comes back changed, which is why args is refilled from it
        // below. It must already hold the URL; true also allows detection by content, not just by
        // name.
        const OUString type = detection->queryTypeByDescriptor(descriptor, true);
        if (type.isEmpty())
            return {};
        args.assign(descriptor.begin(), descriptor.end());
        if (!named("FilterName").hasValue()) {
            Sequence<css::beans::PropertyValue> typeProps;
            Reference<css::container::XNameAccess>(detection, UNO_QUERY_THROW)->getByName(type) >>= typeProps;
            for (const css::beans::PropertyValue& p : typeProps)
                if (p.Name == "PreferredFilter")
                    args.push_back(prop("FilterName", p.Value));
        }
    }
    // UNO_QUERY_THROW turns a model that could not be created into an exception, so a null result
    // keeps its single meaning of an unknown type.
    Reference<css::frame::XLoadable> model(
        factory->createInstanceWithContext("com.sun.star.text.TextDocument", ctx), UNO_QUERY_THROW);
    model->load(Sequence<css::beans::PropertyValue>(args.data(), sal_Int32(args.size())));
    return Reference<css::lang::XComponent>(model, UNO_QUERY_THROW);
}

} // namespace

UnoDocument::~UnoDocument() {
    close();
}

// The earlier document is closed before the new path is checked, so a failed open() leaves no
// document open rather than the old one.
Error UnoDocument::open(const Source& source) {
    close();
    m_source = source;
    if (!source.path.isEmpty() && !QFileInfo(source.path).isFile())
        return {FileNotFound, "File not found: " + QDir::toNativeSeparators(source.path)};
    return load();
}

// Shared by open() and run(). It replays nothing itself: run() does that after a successful
// return, so the kept changes must not be cleared at the start here.
Error UnoDocument::load() {
    m_component.clear();
    sheet.clear();
    sheetName.clear();
    const QString what = m_source.path.isEmpty() ? QStringLiteral("a new document") : m_source.path;
    // A connection can prove dead only when it is used. The first DisposedException drops it, and
    // connected() then starts a new office for the second attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Error e = Session::get().connected())
            return e;
        try {
            Reference<css::frame::XComponentLoader> loader(Session::get().desktop(), UNO_QUERY_THROW);
            const OUString url = !m_source.path.isEmpty()      ? uno::fileUrl(m_source.path)
                                 : m_kind == Kind::Spreadsheet ? OUString("private:factory/scalc")
                                                               : OUString("private:factory/swriter");
            std::vector<css::beans::PropertyValue> args{
                prop("Hidden", Any(true)),
                prop("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
                prop("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE))};
            if (m_source.asTemplate)
                args.push_back(prop("AsTemplate", Any(true)));
            if (m_source.readOnly)
                args.push_back(prop("ReadOnly", Any(true)));
            if (!m_source.filter.isEmpty())
                args.push_back(prop("FilterName", Any(toOU(m_source.filter))));
            Reference<css::lang::XComponent> doc;
            // modelOnly has no effect on spreadsheets or new documents. The URL joins the
            // properties because XLoadable::load() takes no separate URL argument.
            if (m_source.modelOnly && m_kind == Kind::Text && !m_source.path.isEmpty()) {
                args.push_back(prop("URL", Any(url)));
                doc = loadTextModel(args);
            } else {
                doc = loader->loadComponentFromURL(
                    url, "_blank", 0,
                    Sequence<css::beans::PropertyValue>(args.data(), sal_Int32(args.size())));
            }
            if (!doc.is())
                return {LoadFailed, "LibreOffice could not open " + what};
            // The kind is judged by the interfaces the document offers, not by its file name: a
            // text file opened as a spreadsheet loads without an error and is turned down here.
            const bool right = m_kind == Kind::Spreadsheet
                                   ? Reference<css::sheet::XSpreadsheetDocument>(doc, UNO_QUERY).is()
                                   : Reference<css::text::XTextDocument>(doc, UNO_QUERY).is();
            // Both are set before the kind is judged, because close() needs them: without a
            // component it returns at once, and with a stale generation it takes the document for
            // gone. Either way the rejected document would stay loaded in the office.
            m_component = doc;
            m_generation = Session::get().generation();
            if (!right) {
                close();
                return {LoadFailed, what + (m_kind == Kind::Spreadsheet ? " is not a spreadsheet."
                                                                        : " is not a text document.")};
            }
            if (m_kind == Kind::Spreadsheet)
                chooseInitialSheet();
            return {};
        } catch (const css::lang::DisposedException&) {
            Session::get().connectionLost();
        } catch (const css::task::ErrorCodeIOException& e) {
            // chooseInitialSheet() can throw after the component was set; without this, isOpen()
            // would report a document whose loading failed.
            m_component.clear();
            // The office's "wrong password": none was given.
            if (sal_uInt32(e.ErrCode) == 0x4B0B)
                return {PasswordProtected, what + " is protected by a password."};
            return {LoadFailed, "Could not open " + what + ": " + describeCaught()};
        } catch (const Exception&) {
            m_component.clear();
            return {LoadFailed, "Could not open " + what + ": " + describeCaught()};
        }
    }
    return kLost;
}

// Prefers the sheet that is active in the document's view and falls back to the first one when
// there is no such view or it names no sheet.
void UnoDocument::chooseInitialSheet() {
    Reference<css::frame::XModel> model(m_component, UNO_QUERY_THROW);
    Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY);
    if (view.is())
        sheet = view->getActiveSheet();
    if (!sheet.is()) {
        Reference<css::container::XIndexAccess> sheets(
            Reference<css::sheet::XSpreadsheetDocument>(m_component, UNO_QUERY_THROW)->getSheets(),
            UNO_QUERY_THROW);
        sheets->getByIndex(0) >>= sheet;
    }
    sheetName = fromOU(Reference<css::container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
}

Error UnoDocument::close() {
    m_changes.clear();
    hints.clear();
    sheet.clear();
    if (!m_component.is())
        return {};
    // The member is emptied before any remote call, so the document counts as closed even if
    // closing fails, and a second close() does nothing.
    Reference<css::lang::XComponent> doc = m_component;
    m_component.clear();
    if (m_generation != Session::get().generation() || !Session::get().isRunning())
        return {}; // it went with its office
    try {
        Reference<css::util::XCloseable> closeable(doc, UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else
            doc->dispose();
    } catch (const css::util::CloseVetoException&) {
        // Whoever vetoed now owns the document and closes it when done.
    } catch (const css::lang::DisposedException&) {
        // Not an error for the caller, since the document went with the office. The session still
        // has to drop the dead connection so that the next use starts a new one.
        Session::get().connectionLost();
    } catch (const Exception&) {
        return {OperationFailed, "Could not close the document: " + describeCaught()};
    }
    return {};
}

// The operation may run again later, against a freshly loaded document. It must therefore fetch
// the component and sheet anew on each run, and whatever it captures must stay valid for as long
// as it is kept.
Error UnoDocument::change(const Op& op) {
    return run(op, true);
}

Error UnoDocument::query(const Op& op) {
    return run(op, false);
}

// With changes A and B kept, suppose C meets a dead office: the first attempt ends in a
// DisposedException, the second loads the document, runs A, B and C in that order, and then keeps
// C as well. An Error returned by an operation is final and not retried.
Error UnoDocument::run(const Op& op, bool keep) {
    if (!isOpen())
        return {NoDocument, QStringLiteral("No document is open.")};
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // Both tests are needed. The generation grows only when a new office has started, so a
            // dead one not yet replaced still matches; and if another document has already caused
            // a restart, an office is running but the generation differs.
            if (m_generation != Session::get().generation() || !Session::get().isRunning()) {
                // The office died since the document was loaded: load it in a new one and replay.
                if (Error e = load())
                    return e;
                for (const Op& earlier : m_changes)
                    if (Error e = earlier())
                        return e;
            }
            Error e = op();
            // Kept only after success, so a replay never repeats an operation that reported an
            // Error.
            if (!e && keep)
                m_changes.push_back(op);
            return e;
        } catch (const css::lang::DisposedException&) {
            Session::get().connectionLost();
        } catch (const Exception&) {
            return {OperationFailed, describeCaught()};
        }
    }
    return kLost;
}

// Needs an open document. The target folder must exist, as it is not created here. The extra
// properties follow the filter and overwrite options into the same store call.
Error UnoDocument::storeCopy(const QString& path, const QString& filter,
                             std::initializer_list<css::beans::PropertyValue> extra) {
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return {SaveFailed, "Folder not found: " + QDir::toNativeSeparators(target.absolutePath())};
    // Written beside the target under a hidden name, then renamed over it: a failure leaves neither
    // a half-written file nor a damaged earlier one. The name is short whatever the target's, so a
    // target whose name is as long as the file system allows can still be written.
    const QString part = target.absoluteDir().filePath(
        QStringLiteral(".qw-%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QChar('0')));
    std::vector<css::beans::PropertyValue> args{prop("FilterName", Any(toOU(filter))),
                                                prop("Overwrite", Any(true))};
    args.insert(args.end(), extra.begin(), extra.end());
    // The office writes through a temporary file beside the target, which stays behind when it is
    // killed meanwhile: earlier ones are cleared before, and this save's after, however it ends.
    const QString folder = target.absolutePath();
    module::removeStrayTempFiles(folder);
    try {
        Reference<css::frame::XStorable> storable(m_component, UNO_QUERY_THROW);
        storable->storeToURL(uno::fileUrl(part),
                             Sequence<css::beans::PropertyValue>(args.data(), sal_Int32(args.size())));
    } catch (const css::lang::DisposedException&) {
        QFile::remove(part);
        module::removeStrayTempFiles(folder);
        // Passed on so that run() can restart the office and repeat the whole save, which then
        // picks a new part name; hence the clean-up first.
        throw;
    } catch (const Exception&) {
        QFile::remove(part);
        module::removeStrayTempFiles(folder);
        return {SaveFailed, "Could not save " + QDir::toNativeSeparators(path) + ": " + describeCaught()};
    }
    module::removeStrayTempFiles(folder);
    // rename() replaces an existing target in one step within a folder, whereas QFile::rename()
    // refuses when the target exists. It returns nonzero on failure.
    if (std::rename(QFile::encodeName(part).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())) {
        // Read before the part file is removed, since that call may overwrite errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        return {SaveFailed, "Could not save " + QDir::toNativeSeparators(path) + ": " + why};
    }
    return {};
}

// Has no Error to return: a failure leaves as a UNO exception, which run() turns into one.
QByteArray UnoDocument::storeToBytes(const QString& filter, const QString& filterOptions) {
    // Created in the office's own context, so the stream fills up over there and the bytes cross
    // the bridge together in getWrittenBytes().
    Reference<css::io::XSequenceOutputStream> out =
        css::io::SequenceOutputStream::create(Session::get().context());
    std::vector<css::beans::PropertyValue> args{
        prop("FilterName", Any(toOU(filter))),
        prop("OutputStream", Any(Reference<css::io::XOutputStream>(out, UNO_QUERY_THROW)))};
    if (!filterOptions.isEmpty())
        args.push_back(prop("FilterOptions", Any(toOU(filterOptions))));
    Reference<css::frame::XStorable> storable(m_component, UNO_QUERY_THROW);
    // This URL names no file; it tells the office to write to the OutputStream property instead.
    storable->storeToURL("private:stream",
                         Sequence<css::beans::PropertyValue>(args.data(), sal_Int32(args.size())));
    const Sequence<sal_Int8> bytes = out->getWrittenBytes();
    // Given a pointer and a length, QByteArray makes a deep copy, so the result outlives the
    // sequence.
    return QByteArray(reinterpret_cast<const char*>(bytes.getConstArray()), bytes.getLength());
}

} // namespace office
