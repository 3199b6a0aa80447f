#pragma once

#include "office/OfficeError.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace office {

namespace module {
class WorkbookImpl;
struct PreparedValues;
} // namespace module

// Values for Workbook::setValues made ready ahead, on any thread and without the office: for a long
// block the conversion and the width guesses for fitColumns take a tenth of a second or more, which
// can pass while the office starts. Copies share the prepared values.
class ValueBlock {
public:
    ValueBlock() = default;
    explicit ValueBlock(const QVector<QVector<QVariant>>& rows);

private:
    friend class Workbook;
    std::shared_ptr<const module::PreparedValues> d;
};

// What a cell holds, read back for checking a saved workbook.
struct CellInfo {
    enum Type { Empty, Number, Text, Formula };
    Type type = Empty;
    double value = 0;     // the number (a date as days since the workbook's null date)
    QString text;         // the text as displayed
    QString numberFormat; // the cell's format code, e.g. "@" or "MM/DD/YYYY"
    bool isDate = false;  // the format shows a date (or date and time)
};

// One spreadsheet document in our office process, hidden. Rows and columns count from 1 (column 1 is
// A). Every operation returns an Error; operations on a closed workbook fail with NoDocument.
//
// The operations that change the document are remembered, so when the office dies in the middle
// the document is loaded again in a new office, the changes are replayed and the operation that
// failed is retried once: the caller never sees the restart.
class Workbook {
public:
    enum class OpenMode {
        Normal,    // the file itself
        AsTemplate // a new untitled document made from the file; the file is never changed
    };

    Workbook();
    ~Workbook(); // closes without saving
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    Error open(const QString& filePath, OpenMode mode = OpenMode::Normal);
    Error create(); // a new empty workbook
    bool isOpen() const;
    bool isUntitled() const; // made from a template or created: no file of its own

    // The sheet that the cell operations below work on; it also becomes the sheet shown first.
    Error activateSheet(const QString& name);
    QString activeSheetName() const;
    Error sheetNames(QStringList* names);
    Error renameActiveSheet(const QString& name);

    Error setCellText(int row, int column, const QString& text);        // stored as text, never parsed
    Error setColumnNumberFormat(int column, const QString& formatCode); // "@" is text
    // A format code written as the office reads codes in English (United States), for cells shown in
    // the conventions of the locale `shownIn` ("de_DE": "1.234,50 €"), whatever the office's own locale.
    Error setColumnNumberFormat(int column, const QString& formatCode, const QString& shownIn);
    Error setBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool bold = true);

    // Writes rows x columns values in one call, top-left at (row, column). All rows must have the
    // same length. QString stays text; numbers (int, qlonglong, double...) are numbers (money as a
    // double); bool is the text "True"/"False"; QDate and QDateTime become date values shown with
    // M/D/YYYY (and H:MM:SS); a null or invalid QVariant leaves the cell empty.
    Error setValues(int row, int column, const QVector<QVector<QVariant>>& rows);
    Error setValues(int row, int column, const ValueBlock& values);

    Error fitColumns(); // every column of the active sheet to its contents

    // Hands the document to the user (see office::setShowHandler). A titled, unchanged document is
    // handed over as its own file; an untitled or changed one as a copy saved as an .xlt template
    // in a folder of ours, so the user's program opens it as a new untitled workbook. The workbook
    // stays open here and can still be printed or saved.
    Error show();

    // Exports to PDF and submits it to the default printer (office::printPdf).
    Error print(int copies = 1);

    // Nothing in this layer ever asks the user anything; kept so callers can say what they mean.
    void setDisplayAlerts(bool on) { m_alerts = on; }
    bool displayAlerts() const { return m_alerts; }

    // Writes a copy by the name's extension (.xls, .xlt, .xlsx, .ods, .pdf), replacing an existing
    // file. The copy is written beside the target first and renamed over it, so a failure leaves
    // no half-written file. The open document and its own file are unchanged.
    Error saveCopyAs(const QString& filePath);

    Error close(); // without saving

    // Reading back (for tests and checks of saved workbooks), on the active sheet.
    Error cell(int row, int column, CellInfo* info);
    Error isBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool* bold);
    Error columnNumberFormat(int column, QString* formatCode);
    Error columnWidth(int column, int* width); // in 1/100 mm

private:
    std::unique_ptr<module::WorkbookImpl> d;
    bool m_alerts = true;
};

} // namespace office
