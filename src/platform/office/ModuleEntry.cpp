// The office module's entry: the functions of Office.h over the one session (see OfficeModule.h).
#include "UnoDocument.h"
#include "UnoSession.h"
#include "office/OfficeModule.h"

namespace office {

namespace {

// Holds no state itself: process control goes to the one uno::Session, while newWorkbook and
// newTextDocument hand ownership of the returned object to the caller.
class OfficeApi final : public module::Api {
public:
    int version() const override { return module::kVersion; }
    void init(const module::Host& host) override { uno::setHost(host); }
    Error start() override { return uno::Session::get().connected(); }
    void shutdown() override { uno::Session::get().shutdown(); }
    bool isRunning() override { return uno::Session::get().isRunning(); }
    qint64 processId() override { return uno::Session::get().processId(); }
    std::unique_ptr<module::WorkbookImpl> newWorkbook() override { return newUnoWorkbook(); }
    std::unique_ptr<module::TextDocumentImpl> newTextDocument() override { return newUnoTextDocument(); }
    std::shared_ptr<const module::PreparedValues>
    prepareValues(const QVector<QVector<QVariant>>& rows) override {
        return prepareUnoValues(rows);
    }
    void interrupt() override { uno::Session::get().interrupt(); }
};

} // namespace

} // namespace office

// C linkage keeps the name unmangled, so the loader can find it by the string in
// QW_OFFICE_MODULE_ENTRY; a rename must change both.
extern "C" Q_DECL_EXPORT office::module::Api* qwOfficeModule() {
    // Every call returns this same object, so callers must not delete it.
    static office::OfficeApi api;
    return &api;
}
