#pragma once

// Internal to the office module: one loaded document and what it takes to survive a restart of the office.

#include "UnoSession.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <QByteArray>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace office {

class UnoDocument {
public:
    enum class Kind { Spreadsheet, Text };
    struct Source {
        QString path; // empty: a new document
        bool asTemplate = false;
        bool readOnly = false;
        QString filter; // empty: detected
        // Text documents: the model alone, without a window (nothing that needs a layout, PDF, works).
        bool modelOnly = false;
    };
    // An operation on the document. It may throw UNO exceptions; they become Errors.
    using Op = std::function<Error()>;

    explicit UnoDocument(Kind kind)
        : m_kind(kind) {}
    ~UnoDocument();

    Error open(const Source& source);
    Error close();
    bool isOpen() const { return m_component.is(); }
    const Source& source() const { return m_source; }

    // Runs an operation that changes the document. It is kept, so that after a restart of the
    // office the document can be loaded again and brought back to where it was.
    Error change(const Op& op);
    // Runs an operation that reads the document or writes it elsewhere; retried after a restart.
    Error query(const Op& op);

    uno::Reference<css::lang::XComponent> component() const { return m_component; }

    // Writes the document with a filter to a file, replacing it only once it is complete.
    Error storeCopy(const QString& path, const QString& filter,
                    std::initializer_list<css::beans::PropertyValue> extra = {});
    // The document through a filter into memory.
    QByteArray storeToBytes(const QString& filter, const QString& filterOptions = QString());

    // Spreadsheets: the sheet the cell operations work on.
    uno::Reference<css::sheet::XSpreadsheet> sheet;
    QString sheetName;

    // Spreadsheets: where blocks of values were written and which of their cells are likely the
    // widest, per sheet, so that fitting column widths need not measure every cell.
    struct WriteHints {
        struct Block {
            int firstRow, firstColumn, lastRow, lastColumn; // 0-based, inclusive
        };
        std::vector<Block> blocks;
        std::map<int, std::vector<std::pair<double, int>>> widest; // column -> (width guess, row)
        std::map<int, std::set<int>> written; // column -> rows of single cells written into blocks
    };
    std::map<QString, WriteHints> hints;

private:
    Error run(const Op& op, bool keep);
    Error load();
    void chooseInitialSheet();

    Kind m_kind;
    Source m_source;
    uno::Reference<css::lang::XComponent> m_component;
    int m_generation = 0;
    std::vector<Op> m_changes;
};

// The module's documents (UnoWorkbook.cpp, UnoTextDocument.cpp).
std::unique_ptr<module::WorkbookImpl> newUnoWorkbook();
std::shared_ptr<const module::PreparedValues> prepareUnoValues(const QVector<QVector<QVariant>>& rows);
std::unique_ptr<module::TextDocumentImpl> newUnoTextDocument();
// The lines of a PDF's pages that hold text, the words of a line side by side counted once; -1 when
// the bytes are no PDF that can be read (PdfLines.cpp).
qint64 pdfTextLines(const QByteArray& pdf);

} // namespace office
