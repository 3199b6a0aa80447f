#pragma once

// Internal to qw_office: the interface between the thin library the executable links and the office
// module (qw_office_module), which holds everything that needs UNO. The module is loaded at the first
// office call, so that the UNO runtime and what it pulls in cost nothing at start-up.
//
// The thin side (Office.cpp, Forwarding.cpp, Printing.cpp) implements the public headers by
// forwarding to the classes below; the module (UnoSession.cpp, UnoDocument.cpp, UnoWorkbook.cpp,
// UnoTextDocument.cpp, ModuleEntry.cpp) implements them with UNO.
//
// Adding an operation to the office API:
//   1. declare it in the public header (Spreadsheet.h, TextDocument.h, Office.h);
//   2. add it here, with the same signature, at the end of WorkbookImpl, TextDocumentImpl or Api;
//   3. implement it in the module (UnoWorkbook in UnoWorkbook.cpp, UnoTextDocument in
//      UnoTextDocument.cpp, OfficeApi in ModuleEntry.cpp), where the UNO code goes;
//   4. forward it in Forwarding.cpp (documents) or Office.cpp (Office.h), one line each;
//   5. raise kVersion.
// Functions that need no UNO (Printing.h, the clipboard) stay on the thin side and skip 2 to 5.

#include "office/OfficeError.h"
#include "office/Spreadsheet.h"
#include "office/TextDocument.h"

#include <QDir>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace office::module {

// office::removeStrayTempFiles, which the module's saves run too.
inline void removeStrayTempFiles(const QString& folder) {
    QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("lu*.tmp")}, QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

// A module built from other sources than the thin side is refused rather than called.
inline constexpr int kVersion = 5;

// The module's one exported symbol: extern "C" Api* qwOfficeModule();
#define QW_OFFICE_MODULE_ENTRY "qwOfficeModule"

// Values converted for the office ahead of the call that writes them (ValueBlock).
struct PreparedValues;

// What the module uses of the thin side.
struct Host {
    // Submits a PDF to the default printer (office::printPdf).
    Error (*printPdf)(const QString& pdfPath, int copies, const QString& jobTitle);
    // Hands a document to the user (the handler of office::setShowHandler, or the desktop's program).
    bool (*show)(const QString& filePath);
    // The program set with office::setOfficeProgram; empty for the default.
    QString (*officeProgram)();
};

class WorkbookImpl {
public:
    virtual ~WorkbookImpl() = default;
    virtual Error open(const QString& filePath, Workbook::OpenMode mode) = 0;
    virtual Error create() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isUntitled() const = 0;
    virtual Error activateSheet(const QString& name) = 0;
    virtual QString activeSheetName() const = 0;
    virtual Error sheetNames(QStringList* names) = 0;
    virtual Error renameActiveSheet(const QString& name) = 0;
    virtual Error setCellText(int row, int column, const QString& text) = 0;
    virtual Error setColumnNumberFormat(int column, const QString& formatCode) = 0;
    virtual Error setBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool bold) = 0;
    virtual Error setValues(int row, int column, const QVector<QVector<QVariant>>& rows) = 0;
    virtual Error setValues(int row, int column, const std::shared_ptr<const PreparedValues>& values) = 0;
    virtual Error fitColumns() = 0;
    virtual Error show() = 0;
    virtual Error print(int copies) = 0;
    virtual Error saveCopyAs(const QString& filePath) = 0;
    virtual Error close() = 0;
    virtual Error cell(int row, int column, CellInfo* info) = 0;
    virtual Error isBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool* bold) = 0;
    virtual Error columnNumberFormat(int column, QString* formatCode) = 0;
    virtual Error columnWidth(int column, int* width) = 0;
    virtual Error setColumnNumberFormat(int column, const QString& formatCode, const QString& shownIn) = 0;
};

class TextDocumentImpl {
public:
    virtual ~TextDocumentImpl() = default;
    virtual Error open(const QString& filePath) = 0;
    virtual bool isOpen() const = 0;
    virtual Error exportTo(TextDocument::Format format, QByteArray* data) = 0;
    virtual Error saveCopyAs(const QString& filePath) = 0;
    virtual Error close() = 0;
    virtual Error openModel(const QString& filePath) = 0;
    virtual Error bodyText(QString* text) = 0;
    virtual Error saveCopyAs(const QString& filePath, const QString& password) = 0;
    virtual Error countedText(bool lines, CountedText* counted) = 0;
};

class Api {
public:
    // Stays the first function, so that a module of any version can be asked.
    virtual int version() const = 0;
    // Called once, before anything else.
    virtual void init(const Host& host) = 0;
    virtual Error start() = 0;
    virtual void shutdown() = 0;
    virtual bool isRunning() = 0;
    virtual qint64 processId() = 0;
    virtual std::unique_ptr<WorkbookImpl> newWorkbook() = 0;
    virtual std::unique_ptr<TextDocumentImpl> newTextDocument() = 0;
    // Safe on any thread and without the office.
    virtual std::shared_ptr<const PreparedValues> prepareValues(const QVector<QVector<QVariant>>& rows) = 0;
    virtual void interrupt() = 0;

protected:
    ~Api() = default; // the module's own, never deleted
};

} // namespace office::module

using QwOfficeModuleFn = office::module::Api* (*)();

namespace office::module {

// On the thin side: the module, loaded by the first call. Null when it cannot be, with *error
// (OfficeNotFound) naming the reason. Safe on any thread.
Api* loaded(Error* error);

} // namespace office::module
