// The module's workbook: Workbook of Spreadsheet.h with UNO (see OfficeModule.h).
#include "UnoDocument.h"
#include "office/OfficeModule.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/Date.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <string>

namespace office {

using namespace css::uno;
using uno::fromOU;
using uno::toOU;

namespace {

// Dates are shown month/day/year whatever the locale.
const char* const kDateFormat = "M/D/YYYY";
// Like the other two codes here it uses English format letters, so setValues looks it up with
// englishUS(). In another locale the letters may mean nothing: German writes years with J.
const char* const kDateTimeFormat = "M/D/YYYY H:MM:SS";
const char* const kTimeFormat = "H:MM:SS";

// The answer of the methods below when no document is open, given before anything is handed to
// UnoDocument.
const Error kNotOpen{NoDocument, QStringLiteral("No workbook is open.")};

// The day a date value counts from, unless the document says otherwise.
const QDate kNullDate(1899, 12, 30);

// How a value must be formatted to be read as what it was. The order matters: setValues uses these
// as indexes into its keys array, so a new entry needs a key in the same place there.
enum class Shown { Plain, Date, DateTime, Time };

// Takes the position counted from 1, as the caller gave it. Methods that know just a column pass
// row 1, which serves the message alone.
Error badCell(int row, int column) {
    return {InvalidArgument, QStringLiteral("There is no cell at row %1, column %2.").arg(row).arg(column)};
}

// Checks the lower bound alone. A position beyond the last row or column of the sheet is left for
// the UNO call that uses it.
bool validCell(int row, int column) {
    return row >= 1 && column >= 1;
}

// UNO_QUERY_THROW throws if the component has no number formats, so this belongs inside a function
// given to query or change, as with the callers below.
Reference<css::util::XNumberFormats> numberFormats(const Reference<css::lang::XComponent>& doc) {
    return Reference<css::util::XNumberFormatsSupplier>(doc, UNO_QUERY_THROW)->getNumberFormats();
}

// Finds or adds a format code and returns its key. The key is an entry in this one document's
// table and must not be kept for another document. An empty locale means the office's default one.
sal_Int32 formatKey(const Reference<css::lang::XComponent>& doc, const QString& code,
                    const css::lang::Locale& locale = css::lang::Locale()) {
    Reference<css::util::XNumberFormats> formats = numberFormats(doc);
    sal_Int32 key = formats->queryKey(toOU(code), locale, false);
    // queryKey answers -1 for a code the table lacks. Adding just in that case lets repeated calls
    // share one entry.
    if (key < 0)
        key = formats->addNew(toOU(code), locale);
    return key;
}

css::lang::Locale englishUS() {
    css::lang::Locale l;
    l.Language = "en";
    l.Country = "US";
    return l;
}

// The day that the number 0 stands for in this document. Documents can differ here, so setValues
// asks the one it writes to.
QDate nullDate(const Reference<css::lang::XComponent>& doc) {
    css::util::Date d;
    Reference<css::util::XNumberFormatsSupplier>(doc, UNO_QUERY_THROW)
        ->getNumberFormatSettings()
        ->getPropertyValue("NullDate") >>= d;
    // If the setting cannot be read, d stays 0/0/0, which QDate holds to be invalid, and the usual
    // day is taken instead.
    const QDate date(d.Year, d.Month, d.Day);
    return date.isValid() ? date : kNullDate;
}

// Turns a value into what a cell can take, a double or a string, and reports through shown which
// format the number will need. With zero at 1899-12-30, the date 1900-01-01 becomes 2 with
// Shown::Date.
Any cellValue(const QVariant& v, const QDate& zero, Shown* shown) {
    *shown = Shown::Plain;
    if (!v.isValid() || v.isNull())
        return Any(OUString()); // a void Any would make #N/A
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return Any(toOU(v.toString()));
    case QMetaType::QByteArray:
        return Any(toOU(QString::fromUtf8(v.toByteArray())));
    case QMetaType::QDate:
        // daysTo gives 0 for an invalid date, which would show as the null date itself, so such a
        // value becomes empty text.
        if (!v.toDate().isValid())
            return Any(OUString());
        *shown = Shown::Date;
        return Any(double(zero.daysTo(v.toDate())));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return Any(OUString());
        *shown = Shown::DateTime;
        // Whole days plus the part of the day, in milliseconds out of 86400000: noon on 1900-01-01
        // gives 2.5. Date and time are taken as the QDateTime states them, with no change of time
        // zone.
        return Any(double(zero.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0);
    }
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return Any(OUString());
        *shown = Shown::Time;
        // A time alone is a fraction of a day with no day number: 18:00 gives 0.75. This is why
        // setValues need not shift it for another null date.
        return Any(v.toTime().msecsSinceStartOfDay() / 86400000.0);
    case QMetaType::Bool: // a bool in the block would make the whole call fail
        return Any(OUString(v.toBool() ? OUString("True") : OUString("False")));
    // The numeric types all end as a double, so whole numbers beyond 2^53 may lose their last
    // digits.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return Any(v.toDouble());
    default:
        // For a type that QVariant cannot turn into text this is an empty string, so the cell ends
        // up empty and no error is raised.
        return Any(toOU(v.toString()));
    }
}

QString sheetNameOf(const Reference<css::sheet::XSpreadsheet>& sheet) {
    return fromOU(Reference<css::container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
}

// Picks the office's export filter from the part after the last dot, in any case: "Report.XLS"
// gives "MS Excel 97". An unknown ending gives an empty string, which saveCopyAs reports as an
// unsupported format.
QString filterFor(const QString& path) {
    static const QHash<QString, QString> filters{{"xls", "MS Excel 97"},
                                                 {"xlt", "MS Excel 97 Vorlage/Template"},
                                                 {"xlsx", "Calc MS Excel 2007 XML"},
                                                 {"ods", "calc8"},
                                                 {"pdf", "calc_pdf_Export"}};
    return filters.value(QFileInfo(path).suffix().toLower());
}

// Copies handed to the user's program live here; it needs them only while it loads them, so
// earlier ones are cleared out after a while. The folder is the user's own (the cache location, mode
// 0700 where it is made): a name shared in /tmp would belong to whoever made it first.
QString shownFolder() {
    // Each call ends with a new subfolder of its own below this one, so two copies with the same
    // file name do not overwrite each other. An empty result means failure.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/shown";
    if (!QDir().mkpath(base))
        return {};
    // Done on each call, because mkpath leaves the mode of a folder that already exists as it was.
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Age is judged by the subfolder's own modification time, so a copy made within the last two
    // days stays for a program that may still be loading it.
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    for (const QFileInfo& entry : QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.lastModified() < old)
            QDir(entry.absoluteFilePath()).removeRecursively();
    QTemporaryDir dir(base + "/XXXXXX");
    // Otherwise the folder would be deleted as dir goes out of scope here, before the caller could
    // store a file in it.
    dir.setAutoRemove(false);
    return dir.isValid() ? dir.path() : QString();
}

bool openWithDesktop(const QString& file) {
    return uno::host().show(file);
}

// How wide a value will show, in average characters: enough to rank the cells of one column.
double widthGuess(const QString& text) {
    // Built once, on the first call, and then indexed by character code. widestOf may run on a
    // second thread, and C++ makes other threads wait until such a static is ready.
    static const auto weights = [] {
        std::array<float, 128> w{};
        w.fill(1.0f);
        for (char c = 'A'; c <= 'Z'; ++c)
            w[size_t(c)] = 1.25f;
        // This and the next loop must come after the capitals: they overwrite I, set to 1.25
        // above, with 0.5, and M and W with 1.5.
        for (char c : std::string("iljtfrI.,:;'|!()[] "))
            w[size_t(c)] = 0.5f;
        for (char c : std::string("mwMW@%"))
            w[size_t(c)] = 1.5f;
        return w;
    }();
    double widest = 0, line = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // A cell with several lines is as wide as its widest line, so each line break closes one
        // sum and starts another.
        if (u == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else {
            // The test keeps the index inside the table. Other characters count as 1 for each
            // UTF-16 unit, so one outside the basic plane counts as 2.
            line += u < 128 ? weights[u] : 1.0;
        }
    }
    // The last line has no line break after it, so it is compared here.
    return std::max(widest, line);
}

// Estimates from the type where it can, so that most values need no formatting. The guesses must
// match what cellValue writes and the formats setValues gives, or the wrong cells are picked as
// the widest.
double widthGuess(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return 0;
    case QMetaType::QString:
        return widthGuess(v.toString());
    case QMetaType::QDate: // as M/D/YYYY
        // 3/4/2024 has 8 characters, and a month or a day above 9 adds one each: 12/25/2024 gives
        // 10. An invalid date is written as empty text and so has no width.
        return v.toDate().isValid() ? 8 + (v.toDate().month() > 9) + (v.toDate().day() > 9) : 0;
    case QMetaType::QDateTime:
        // One figure for all of them: 12/25/2024 9:05:00 has 18 characters.
        return v.toDateTime().isValid() ? 18 : 0;
    case QMetaType::QTime:
        return 8;
    case QMetaType::Bool:
        // The length of "False", the longer of the two words cellValue writes.
        return 5;
    case QMetaType::Double:
    case QMetaType::Float:
        // Ten significant digits stand in for what the cell will show: a third becomes
        // 0.3333333333, which the weights put at 11.5.
        return widthGuess(QString::number(v.toDouble(), 'g', 10));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qlonglong n = v.toLongLong();
        // Counts digits and the minus sign: 1000 gives 3 + 1 = 4, and -250 gives 2 + 1 + 1 = 4.
        // Zero is handled apart because its logarithm is minus infinity.
        return n == 0 ? 1 : std::floor(std::log10(double(std::llabs(n)))) + 1 + (n < 0);
    }
    default:
        return widthGuess(v.toString());
    }
}

// Cells per column kept as width candidates from each block.
constexpr size_t kCandidates = 8;
// Beyond this many cells outside our blocks, measuring them all is as cheap as anything else.
constexpr int kMaxMeasured = 4000;

using Hints = UnoDocument::WriteHints;

// Per column of a block: the cells likely to be the widest, as (width guess, row in the block).
using Widest = std::vector<std::vector<std::pair<double, int>>>;

// Ranks each column by guessed width and keeps its first few cells. The rows must be non-empty and
// of equal length, which prepareUnoValues checks before it starts this. Columns and rows in the
// result count from 0 within the block.
Widest widestOf(const QVector<QVector<QVariant>>& rows) {
    const int height = rows.size(), width = rows.first().size();
    Widest out(width);
    for (int c = 0; c < width; ++c) {
        std::vector<std::pair<double, int>> column;
        column.reserve(height);
        for (int r = 0; r < height; ++r)
            column.emplace_back(widthGuess(rows[r][c]), r);
        // A block may have fewer rows than kCandidates, and partial_sort must not be given a
        // middle beyond the end.
        const size_t keep = std::min(kCandidates, column.size());
        // Brings the widest to the front and leaves the rest unsorted, which is cheaper than a
        // full sort: of 1000 rows, 8 are put in order and the others dropped.
        std::partial_sort(column.begin(), column.begin() + keep, column.end(),
                          [](auto& a, auto& b) { return a.first > b.first; });
        column.resize(keep);
        out[c] = std::move(column);
    }
    return out;
}

// Records a block just written so that fitColumns can do without measuring it whole. What was
// noted earlier about the same cells is dropped, since the block's own candidates now speak for
// them. Positions count from 0, unlike those of the public methods.
void noteBlock(Hints& h, int row0, int col0, int height, const Widest& inBlock) {
    const int width = int(inBlock.size());
    // Both corners are inclusive: 3 rows and 2 columns at row 4, column 1 give 4, 1, 6, 2. Blocks
    // may repeat or overlap, which uncovered allows for.
    h.blocks.push_back({row0, col0, row0 + height - 1, col0 + width - 1});
    for (int c = 0; c < width; ++c) {
        auto inRows = [&](int r) { return r >= row0 && r < row0 + height; };
        auto& widest = h.widest[col0 + c];
        // Old candidates in these rows would not spoil a width, since the cells are copied as they
        // are at the time of fitting. But each rewrite of the same rows would add more of them, up
        // to the point where kMaxMeasured is passed.
        widest.erase(std::remove_if(widest.begin(), widest.end(), [&](auto& e) { return inRows(e.second); }),
                     widest.end());
        // A single cell written by setCellText and now overwritten has been ranked with the block,
        // so it needs no mention of its own.
        auto& written = h.written[col0 + c];
        for (auto it = written.begin(); it != written.end();)
            it = inRows(*it) ? written.erase(it) : std::next(it);
        for (const auto& [guess, r] : inBlock[c])
            widest.emplace_back(guess, row0 + r);
    }
}

// Rows of column c in [0, lastRow] that no block covers, as inclusive intervals.
std::vector<std::pair<int, int>> uncovered(const Hints& h, int c, int lastRow) {
    // Gathers the blocks that touch this column, sorts them by first row, and walks down. With
    // blocks at rows 2 to 4 and 4 to 9 and lastRow 12, the gaps are 0 to 1 and 10 to 12.
    std::vector<std::pair<int, int>> covered;
    for (const auto& b : h.blocks)
        if (c >= b.firstColumn && c <= b.lastColumn)
            covered.emplace_back(b.firstRow, b.lastRow);
    std::sort(covered.begin(), covered.end());
    std::vector<std::pair<int, int>> gaps;
    int next = 0;
    for (const auto& [first, last] : covered) {
        // The block may begin below lastRow, so the gap before it is cut off there.
        if (first > next)
            gaps.emplace_back(next, std::min(first - 1, lastRow));
        // A block can lie inside an earlier one: after rows 0 to 9, a block at 2 to 4 must not
        // pull next back to 5.
        next = std::max(next, last + 1);
        if (next > lastRow)
            break;
    }
    // The rows below the last block. If no block touches the column, this is the column from row 0
    // to lastRow.
    if (next <= lastRow)
        gaps.emplace_back(next, lastRow);
    return gaps;
}

// Fits the columns from the first one through used.EndColumn in one call. The office does the
// measuring, so the cost grows with the filled cells.
void fitAll(const Reference<css::sheet::XSpreadsheet>& sheet, const css::table::CellRangeAddress& used) {
    Reference<css::table::XColumnRowRange> range(
        sheet->getCellRangeByPosition(0, 0, used.EndColumn, used.EndRow), UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet>(range->getColumns(), UNO_QUERY_THROW)
        ->setPropertyValue("OptimalWidth", Any(true));
}

// The office measures every cell of a column to fit it, which costs seconds for a long report.
// The widest cells of our blocks and every cell outside them are copied to a scratch sheet
// instead, fitted there, and the widths carried back: the same result from a few cells.
void fitFromCandidates(UnoDocument* doc, const Hints& h, const css::table::CellRangeAddress& used) {
    // Cells to be copied, summed over all the columns. A cell can be counted and copied twice, say
    // one in a gap that is also in written. That costs a little and does not change the widest.
    int measured = 0;
    std::vector<std::vector<std::pair<int, int>>> copies(used.EndColumn + 1);
    for (int c = 0; c <= used.EndColumn; ++c) {
        copies[c] = uncovered(h, c, used.EndRow);
        auto widest = h.widest.find(c);
        if (widest != h.widest.end())
            for (const auto& e : widest->second)
                copies[c].emplace_back(e.second, e.second);
        auto written = h.written.find(c);
        if (written != h.written.end())
            for (int r : written->second)
                copies[c].emplace_back(r, r);
        for (const auto& [first, last] : copies[c])
            measured += last - first + 1;
    }
    if (measured > kMaxMeasured) {
        fitAll(doc->sheet, used);
        return;
    }

    // From here on a sheet is added to the user's workbook for a short time, so each way out below
    // has to remove it.
    Reference<css::sheet::XSpreadsheets> sheets =
        Reference<css::sheet::XSpreadsheetDocument>(doc->component(), UNO_QUERY_THROW)->getSheets();
    // Sheets are indexed from 0, so the count before the insertion is the index the scratch sheet
    // gets: with 3 sheets it becomes number 3. At the end it also leaves the index of the real
    // sheet as it was.
    const sal_Int16 count =
        sal_Int16(Reference<css::container::XIndexAccess>(sheets, UNO_QUERY_THROW)->getCount());
    // Eight random hex digits make a clash with a sheet of the user's unlikely.
    const OUString name =
        toOU(QStringLiteral("qw-fit-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')));
    // Kept outside the try block: if the insertion throws, there is no scratch sheet, and the
    // handler must not remove a sheet that already had this name.
    sheets->insertNewByName(name, count);
    try {
        Reference<css::sheet::XSpreadsheet> scratch(sheets->getByName(name), UNO_QUERY_THROW);
        const sal_Int16 from = Reference<css::sheet::XCellRangeAddressable>(doc->sheet, UNO_QUERY_THROW)
                                   ->getRangeAddress()
                                   .Sheet;
        // copyRange takes the sheet index from both addresses, so it can fetch cells from the real
        // sheet. It brings their formats along, so bold text and formatted dates measure as they
        // do there.
        Reference<css::sheet::XCellRangeMovement> mover(scratch, UNO_QUERY_THROW);
        Reference<css::container::XIndexAccess> realColumns(
            Reference<css::table::XColumnRowRange>(doc->sheet, UNO_QUERY_THROW)->getColumns(),
            UNO_QUERY_THROW);
        Reference<css::container::XIndexAccess> scratchColumns(
            Reference<css::table::XColumnRowRange>(scratch, UNO_QUERY_THROW)->getColumns(), UNO_QUERY_THROW);
        for (int c = 0; c <= used.EndColumn; ++c) {
            // The pieces of a column are stacked without gaps from the top: rows 0 to 1 and 10 to
            // 12 land on rows 0 to 1 and 2 to 4. The column index stays the same, so widths can be
            // matched by index afterwards.
            int to = 0;
            for (const auto& [first, last] : copies[c]) {
                css::table::CellAddress target;
                target.Sheet = count;
                target.Column = c;
                target.Row = to;
                css::table::CellRangeAddress source;
                source.Sheet = from;
                source.StartColumn = source.EndColumn = c;
                source.StartRow = first;
                source.EndRow = last;
                mover->copyRange(target, source);
                to += last - first + 1;
            }
            // An empty column keeps the width it had, as when fitting in place.
            Reference<css::beans::XPropertySet>(scratchColumns->getByIndex(c), UNO_QUERY_THROW)
                ->setPropertyValue(
                    "Width", Reference<css::beans::XPropertySet>(realColumns->getByIndex(c), UNO_QUERY_THROW)
                                 ->getPropertyValue("Width"));
        }
        // used was measured on the real sheet, but just its column bound matters here, because
        // getColumns yields whole columns.
        fitAll(scratch, used);
        // The real columns get the result as a plain Width, so the office has no need to measure
        // them.
        for (int c = 0; c <= used.EndColumn; ++c)
            Reference<css::beans::XPropertySet>(realColumns->getByIndex(c), UNO_QUERY_THROW)
                ->setPropertyValue("Width", Reference<css::beans::XPropertySet>(scratchColumns->getByIndex(c),
                                                                                UNO_QUERY_THROW)
                                                ->getPropertyValue("Width"));
    } catch (...) {
        // A failed copy or fit must not leave the scratch sheet in the workbook. The exception
        // then goes on to the caller.
        sheets->removeByName(name);
        throw;
    }
    sheets->removeByName(name);
}

// Shared by columnWidth and columnNumberFormat. They read *value as soon as this returns without
// error, so it counts on query having run the function by then. On a failed check *value is left
// alone.
Error columnPropertyOf(UnoDocument* d, int column, const char* name, Any* value) {
    if (!d || !d->isOpen())
        return kNotOpen;
    if (column < 1)
        return badCell(1, column);
    return d->query([=]() -> Error {
        Reference<css::table::XColumnRowRange> range(d->sheet, UNO_QUERY_THROW);
        *value =
            Reference<css::beans::XPropertySet>(range->getColumns()->getByIndex(column - 1), UNO_QUERY_THROW)
                ->getPropertyValue(OUString::createFromAscii(name));
        return {};
    });
}

} // namespace

// A block converted ahead of the write, with no document at hand. That is why its dates count from
// a fixed day and setValues corrects them if the document differs. It is handed out as const, so
// one block can be written more than once.
struct module::PreparedValues {
    int height = 0;
    int width = 0;
    int ragged = -1; // the first row whose length is not the first row's
    // Has a meaning when ragged is not -1, for the error message.
    int raggedSize = 0;
    Sequence<Sequence<Any>> cells; // dates count from kNullDate
    std::vector<Shown> shown;      // row by row
    bool anyDate = false;
    // Not set for an empty or ragged block, where get() must not be called; setValues returns
    // before that. As a shared_future it can be read again for each further write of the same
    // block.
    std::shared_future<Widest> widest;
};

// Below this many cells a thread costs more than it saves.
constexpr size_t kThreadedCells = 20000;

// Converts the rows into the form setDataArray takes. A wrong shape is noted in the result, not
// reported here: setValues turns it into an error when the block is to be written.
std::shared_ptr<const module::PreparedValues> prepareUnoValues(const QVector<QVector<QVariant>>& rows) {
    const auto d = std::make_shared<module::PreparedValues>();
    d->height = rows.size();
    d->width = rows.isEmpty() ? 0 : rows.first().size();
    // No rows, or an empty first row. Nothing is converted, and setValues treats the block as
    // nothing to write.
    if (d->width == 0)
        return d;
    // All lengths are checked before any work starts, since both widestOf and the loop below index
    // each row up to width.
    for (int r = 0; r < d->height; ++r)
        if (rows[r].size() != d->width) {
            d->ragged = r;
            d->raggedSize = rows[r].size();
            return d;
        }
    const int height = d->height, width = d->width;
    // The cast comes first so that the product is not computed as an int. 2000 rows of 10 columns
    // just reach the limit.
    const bool big = size_t(height) * width >= kThreadedCells;
    // Ranking runs beside the conversion for a large block. For a small one it is deferred until
    // setValues calls get(), so a block that is not written costs nothing here. The lambda holds
    // its own QVector, which shares the data and keeps it alive after this function returns.
    d->widest = std::async(big ? std::launch::async : std::launch::deferred, [rows] {
                    return widestOf(rows);
                }).share();
    d->cells.realloc(height);
    d->shown.resize(size_t(height) * width);
    // getArray makes sure the sequence is not shared before it gives write access, so it is called
    // once for a row and not for each cell.
    Sequence<Any>* out = d->cells.getArray();
    for (int r = 0; r < height; ++r) {
        out[r].realloc(width);
        Any* cells = out[r].getArray();
        for (int c = 0; c < width; ++c) {
            // One flat array in row order: row 2, column 3 of a block 5 wide is at 13. setValues
            // uses the same sum.
            Shown& s = d->shown[size_t(r) * width + c];
            cells[c] = cellValue(rows[r][c], kNullDate, &s);
            // Times count as well, though they need no shift, because this flag also decides
            // whether setValues applies any formats.
            d->anyDate = d->anyDate || s != Shown::Plain;
        }
    }
    return d;
}

namespace {

// The methods count rows and columns from 1 and UNO from 0, so each position loses 1 on its way
// in. Arguments are checked first; then the work goes as a function to d->change if it alters the
// workbook, or to d->query if it does not. An Error tests as true when something failed.
class UnoWorkbook final : public module::WorkbookImpl {
public:
    Error open(const QString& filePath, Workbook::OpenMode mode) override;
    Error create() override;
    bool isOpen() const override;
    bool isUntitled() const override;
    Error activateSheet(const QString& name) override;
    QString activeSheetName() const override;
    Error sheetNames(QStringList* names) override;
    Error renameActiveSheet(const QString& name) override;
    Error setCellText(int row, int column, const QString& text) override;
    Error setColumnNumberFormat(int column, const QString& formatCode) override;
    Error setBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool bold) override;
    Error setValues(int row, int column, const QVector<QVector<QVariant>>& rows) override;
    Error setValues(int row, int column,
                    const std::shared_ptr<const module::PreparedValues>& values) override;
    Error fitColumns() override;
    Error show() override;
    Error print(int copies) override;
    Error saveCopyAs(const QString& filePath) override;
    Error close() override;
    Error cell(int row, int column, CellInfo* info) override;
    Error isBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool* bold) override;
    Error columnNumberFormat(int column, QString* formatCode) override;
    Error columnWidth(int column, int* width) override;
    Error setColumnNumberFormat(int column, const QString& formatCode, const QString& shownIn) override;

private:
    // Made together with the workbook and owned by it. It holds the current sheet, that sheet's
    // name and the width hints, which the methods below must keep in step.
    std::unique_ptr<UnoDocument> d = std::make_unique<UnoDocument>(UnoDocument::Kind::Spreadsheet);
};

} // namespace

std::unique_ptr<module::WorkbookImpl> newUnoWorkbook() {
    return std::make_unique<UnoWorkbook>();
}

Error UnoWorkbook::open(const QString& filePath, Workbook::OpenMode mode) {
    UnoDocument::Source source;
    source.path = filePath;
    source.asTemplate = mode == Workbook::OpenMode::AsTemplate;
    return d->open(source);
}

// A Source with an empty path asks for a new workbook. isUntitled, show and print tell a new one
// by that same empty path.
Error UnoWorkbook::create() {
    return d->open(UnoDocument::Source());
}

bool UnoWorkbook::isOpen() const {
    return d && d->isOpen();
}

// A workbook made from a template has a path, but that is the template's, so it counts as untitled
// too.
bool UnoWorkbook::isUntitled() const {
    return isOpen() && (d->source().path.isEmpty() || d->source().asTemplate);
}

QString UnoWorkbook::activeSheetName() const {
    return isOpen() ? d->sheetName : QString();
}

Error UnoWorkbook::activateSheet(const QString& name) {
    if (!isOpen())
        return kNotOpen;
    return d->change([doc = d.get(), name]() -> Error {
        Reference<css::container::XNameAccess> sheets(
            Reference<css::sheet::XSpreadsheetDocument>(doc->component(), UNO_QUERY_THROW)->getSheets(),
            UNO_QUERY_THROW);
        // Asking first gives the caller a NoSuchSheet error in place of the exception getByName
        // throws for an unknown name.
        if (!sheets->hasByName(toOU(name)))
            return {NoSuchSheet, "The workbook has no sheet \"" + name + "\"."};
        Reference<css::sheet::XSpreadsheet> sheet(sheets->getByName(toOU(name)), UNO_QUERY_THROW);
        Reference<css::frame::XModel> model(doc->component(), UNO_QUERY_THROW);
        // Queried without throwing, because a document can be without a view. The other methods
        // work on doc->sheet, so the switch holds either way.
        Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY);
        if (view.is())
            view->setActiveSheet(sheet);
        doc->sheet = sheet;
        // Must change together with doc->sheet: the hints are found by this name, and a stale one
        // would apply them to another sheet.
        doc->sheetName = name;
        return {};
    });
}

Error UnoWorkbook::sheetNames(QStringList* names) {
    if (!isOpen())
        return kNotOpen;
    return d->query([doc = d.get(), names]() -> Error {
        names->clear();
        const Sequence<OUString> all =
            Reference<css::sheet::XSpreadsheetDocument>(doc->component(), UNO_QUERY_THROW)
                ->getSheets()
                ->getElementNames();
        for (const OUString& n : all)
            names->append(fromOU(n));
        return {};
    });
}

Error UnoWorkbook::renameActiveSheet(const QString& name) {
    if (!isOpen())
        return kNotOpen;
    // Taken before the change, which replaces d->sheetName; the hints are still filed under this
    // name.
    const QString before = d->sheetName;
    Error e = d->change([doc = d.get(), name]() -> Error {
        Reference<css::container::XNamed>(doc->sheet, UNO_QUERY_THROW)->setName(toOU(name));
        // Read back from the sheet, so the name kept is the one it really has.
        doc->sheetName = sheetNameOf(doc->sheet);
        return {};
    });
    const auto hints = d->hints.find(before);
    if (!e && hints != d->hints.end()) {
        // Hints are filed by sheet name, and without this move fitColumns would find none and
        // measure the whole sheet. They are moved out before the erase, which ends the iterator's
        // life, and this order also holds when the new name equals the old.
        Hints moved = std::move(hints->second);
        d->hints.erase(hints);
        d->hints[d->sheetName] = std::move(moved);
    }
    return e;
}

Error UnoWorkbook::setCellText(int row, int column, const QString& text) {
    if (!isOpen())
        return kNotOpen;
    if (!validCell(row, column))
        return badCell(row, column);
    Error e = d->change([doc = d.get(), row, column, text]() -> Error {
        // setString stores the characters as text: "007" keeps its zeros and "=A1" does not become
        // a formula.
        Reference<css::text::XText>(doc->sheet->getCellByPosition(column - 1, row - 1), UNO_QUERY_THROW)
            ->setString(toOU(text));
        return {};
    });
    // This cell may now be the widest of its column, even inside a block, so it is noted to be
    // measured again. Without hints there is no need: fitColumns then measures everything, and
    // once a block is noted, cells outside it are measured anyway.
    const auto hints = d->hints.find(d->sheetName);
    if (!e && hints != d->hints.end())
        hints->second.written[column - 1].insert(row - 1);
    return e;
}

// Reads the code in the office's default locale. It applies to the whole column, so it also
// replaces the date formats an earlier setValues gave to cells there. Call it afterwards if it is
// to win.
Error UnoWorkbook::setColumnNumberFormat(int column, const QString& formatCode) {
    if (!isOpen())
        return kNotOpen;
    if (column < 1)
        return badCell(1, column);
    return d->change([doc = d.get(), column, formatCode]() -> Error {
        const sal_Int32 key = formatKey(doc->component(), formatCode);
        Reference<css::table::XColumnRowRange> range(doc->sheet, UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> col(range->getColumns()->getByIndex(column - 1), UNO_QUERY_THROW);
        col->setPropertyValue("NumberFormat", Any(key));
        return {};
    });
}

Error UnoWorkbook::setColumnNumberFormat(int column, const QString& formatCode, const QString& shownIn) {
    if (!isOpen())
        return kNotOpen;
    if (column < 1)
        return badCell(1, column);
    return d->change([doc = d.get(), column, formatCode, shownIn]() -> Error {
        // The code is read in English and converted into the locale it is shown in, so that its
        // separators mean the same under every locale of the office (C included).
        css::lang::Locale target;
        // "de_DE" gives language de and country DE. A name without an underscore leaves the
        // country empty, since value() returns an empty string beyond the end.
        const QStringList parts = shownIn.split(QLatin1Char('_'));
        target.Language = toOU(parts.value(0));
        target.Country = toOU(parts.value(1));
        // The English code #,##0.00 shown in German becomes #.##0,00: the same grouping and
        // decimals with that locale's signs.
        const sal_Int32 key =
            numberFormats(doc->component())->addNewConverted(toOU(formatCode), englishUS(), target);
        Reference<css::table::XColumnRowRange> range(doc->sheet, UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> col(range->getColumns()->getByIndex(column - 1), UNO_QUERY_THROW);
        col->setPropertyValue("NumberFormat", Any(key));
        return {};
    });
}

Error UnoWorkbook::setBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool bold) {
    if (!isOpen())
        return kNotOpen;
    // With the first corner valid and the last not before it, the last is at least 1 as well. Both
    // corners belong to the range.
    if (!validCell(firstRow, firstColumn) || lastRow < firstRow || lastColumn < firstColumn)
        return {InvalidArgument, QStringLiteral("Not a range: rows %1 to %2, columns %3 to %4.")
                                     .arg(firstRow)
                                     .arg(lastRow)
                                     .arg(firstColumn)
                                     .arg(lastColumn)};
    return d->change([=, doc = d.get()]() -> Error {
        Reference<css::beans::XPropertySet> range(
            doc->sheet->getCellRangeByPosition(firstColumn - 1, firstRow - 1, lastColumn - 1, lastRow - 1),
            UNO_QUERY_THROW);
        // Set on the range as a whole, so the cost is one call whatever its size.
        range->setPropertyValue("CharWeight",
                                Any(bold ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL));
        return {};
    });
}

Error UnoWorkbook::setValues(int row, int column, const QVector<QVector<QVariant>>& rows) {
    if (!isOpen())
        return kNotOpen;
    // The second overload checks this too, but here it spares converting a block that cannot be
    // written.
    if (!validCell(row, column))
        return badCell(row, column);
    return setValues(row, column, prepareUnoValues(rows));
}

// Corrects the dates for this document, writes the cells in one call, then formats those that hold
// dates or times. Only after all of it has succeeded is the block noted for fitColumns.
Error UnoWorkbook::setValues(int row, int column,
                             const std::shared_ptr<const module::PreparedValues>& values) {
    if (!isOpen())
        return kNotOpen;
    if (!validCell(row, column))
        return badCell(row, column);
    // Nothing to write counts as success, and neither the sheet nor the hints change.
    if (!values || values->width == 0)
        return {};
    const std::shared_ptr<const module::PreparedValues> block = values;
    const int width = block->width;
    // Refused before the sheet is touched, since setDataArray needs data of exactly the size of
    // its range. The row is named counting from 1.
    if (block->ragged >= 0)
        return {InvalidArgument, QStringLiteral("Row %1 of the block has %2 values, the first has %3.")
                                     .arg(block->ragged + 1)
                                     .arg(block->raggedSize)
                                     .arg(width)};
    Error e = d->change([doc = d.get(), row, column, block, width]() -> Error {
        const int height = block->height;
        // Shares its memory with the prepared block. getArray below makes a separate copy when
        // dates must be changed, so the block stays as it was for another write.
        Sequence<Sequence<Any>> data = block->cells;
        const QDate zero = nullDate(doc->component());
        // In a document counting from 1904-01-01 the shift is 1462: that day was prepared as 1462
        // and becomes 0. With equal null dates or no dates this pass is skipped.
        if (zero != kNullDate && block->anyDate) {
            const double shift = double(kNullDate.daysTo(zero));
            Sequence<Any>* out = data.getArray();
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c) {
                    const Shown s = block->shown[size_t(r) * width + c];
                    // Times have no day number, and shifting them would make them negative or move
                    // them to another day.
                    if (s == Shown::Date || s == Shown::DateTime) {
                        Any& cell = out[r].getArray()[c];
                        double days = 0;
                        cell >>= days;
                        cell <<= days - shift;
                    }
                }
        }
        Reference<css::sheet::XCellRangeData>(doc->sheet->getCellRangeByPosition(column - 1, row - 1,
                                                                                 column - 1 + width - 1,
                                                                                 row - 1 + height - 1),
                                              UNO_QUERY_THROW)
            ->setDataArray(data);
        if (!block->anyDate)
            return {};
        // Date values are plain numbers until formatted: format each run of them down a column.
        const std::vector<Shown>& shown = block->shown;
        // Indexed by Shown. The first entry fills the place of Plain, which is skipped below. The
        // codes are in English, hence the locale.
        const sal_Int32 keys[] = {0, formatKey(doc->component(), kDateFormat, englishUS()),
                                  formatKey(doc->component(), kDateTimeFormat, englishUS()),
                                  formatKey(doc->component(), kTimeFormat, englishUS())};
        // For a column that is Plain, Date, Date, Plain, the runs are row 0, rows 1 to 2 and row
        // 3, and a single call formats rows 1 to 2. A long column of dates under a heading thus
        // costs one call, not one per cell.
        for (int c = 0; c < width; ++c) {
            for (int r = 0; r < height;) {
                const Shown s = shown[size_t(r) * width + c];
                int end = r + 1;
                while (end < height && shown[size_t(end) * width + c] == s)
                    ++end;
                if (s != Shown::Plain) {
                    Reference<css::beans::XPropertySet>(
                        doc->sheet->getCellRangeByPosition(column - 1 + c, row - 1 + r, column - 1 + c,
                                                           row - 1 + end - 1),
                        UNO_QUERY_THROW)
                        ->setPropertyValue("NumberFormat", Any(keys[int(s)]));
                }
                r = end;
            }
        }
        return {};
    });
    // get() waits here for the ranking if its thread is still busy, or does it now if it was
    // deferred. After a failed write the hints keep their former state.
    if (!e)
        noteBlock(d->hints[d->sheetName], row - 1, column - 1, block->height, block->widest.get());
    return e;
}

Error UnoWorkbook::fitColumns() {
    if (!isOpen())
        return kNotOpen;
    const auto found = d->hints.find(d->sheetName);
    // A sheet without notes gets empty hints, and thus the full measuring below.
    const Hints hints = found == d->hints.end() ? Hints() : found->second;
    return d->change([doc = d.get(), hints]() -> Error {
        Reference<css::sheet::XSheetCellCursor> cursor = doc->sheet->createCursor();
        // The argument false moves the cursor without stretching it, so its address is the last
        // used cell alone, and EndColumn and EndRow are the bounds needed.
        Reference<css::sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
        const css::table::CellRangeAddress used =
            Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
        // With no known block every cell would count as uncovered, so the detour through a scratch
        // sheet would gain nothing.
        if (hints.blocks.empty())
            fitAll(doc->sheet, used);
        else
            fitFromCandidates(doc, hints, used);
        return {};
    });
}

Error UnoWorkbook::show() {
    if (!isOpen())
        return kNotOpen;
    return d->query([doc = d.get()]() -> Error {
        Reference<css::frame::XModel> model(doc->component(), UNO_QUERY_THROW);
        Reference<css::util::XModifiable> modifiable(model, UNO_QUERY);
        const bool changed = modifiable.is() && modifiable->isModified();
        QString file;
        // The user's own file is opened if it holds just what the workbook holds. A new,
        // template-based or changed workbook has no such file and is stored as a copy first.
        if (!(doc->source().path.isEmpty() || doc->source().asTemplate) && !changed) {
            file = QFileInfo(doc->source().path).absoluteFilePath();
        } else {
            const QString folder = shownFolder();
            if (folder.isEmpty())
                return {ShowFailed,
                        "Could not create a folder in " + QDir::toNativeSeparators(QDir::tempPath())};
            const QString name = doc->source().path.isEmpty()
                                     ? QStringLiteral("Workbook")
                                     : QFileInfo(doc->source().path).completeBaseName();
            // Stored as a template, which programs open as a new untitled document, so that saving
            // asks for a place and does not go to this short-lived folder.
            file = folder + "/" + name + ".xlt";
            if (Error e = doc->storeCopy(file, "MS Excel 97 Vorlage/Template"))
                return {ShowFailed, e.description};
        }
        if (!openWithDesktop(file))
            return {ShowFailed, "No program could open " + QDir::toNativeSeparators(file)};
        return {};
    });
}

// Prints by way of a PDF: the office exports it and the host prints it, with the file's base name
// as the title.
Error UnoWorkbook::print(int copies) {
    if (!isOpen())
        return kNotOpen;
    if (copies < 1)
        return {InvalidArgument, QStringLiteral("The number of copies must be at least 1.")};
    return d->query([doc = d.get(), copies]() -> Error {
        // Deleted with its contents when this function ends, so printPdf must be done with the
        // file by the time it returns.
        QTemporaryDir dir;
        if (!dir.isValid())
            return {PrintFailed,
                    "Could not create a folder in " + QDir::toNativeSeparators(QDir::tempPath())};
        const QString title = doc->source().path.isEmpty() ? QStringLiteral("Workbook")
                                                           : QFileInfo(doc->source().path).completeBaseName();
        const QString pdf = dir.filePath(title + ".pdf");
        if (Error e = doc->storeCopy(pdf, "calc_pdf_Export"))
            return {ExportFailed, e.description};
        return uno::host().printPdf(pdf, copies, title);
    });
}

Error UnoWorkbook::saveCopyAs(const QString& filePath) {
    if (!isOpen())
        return kNotOpen;
    // Chosen before the document is asked for anything, so a name such as table.csv fails without
    // a file being written.
    const QString filter = filterFor(filePath);
    if (filter.isEmpty())
        return {UnsupportedFormat,
                "No spreadsheet format for the file name " + QDir::toNativeSeparators(filePath)};
    return d->query([doc = d.get(), filePath, filter]() { return doc->storeCopy(filePath, filter); });
}

Error UnoWorkbook::close() {
    return d ? d->close() : Error();
}

Error UnoWorkbook::cell(int row, int column, CellInfo* info) {
    if (!isOpen())
        return kNotOpen;
    if (!validCell(row, column))
        return badCell(row, column);
    return d->query([=, doc = d.get()]() -> Error {
        Reference<css::table::XCell> cell = doc->sheet->getCellByPosition(column - 1, row - 1);
        *info = CellInfo();
        switch (cell->getType()) {
        case css::table::CellContentType_VALUE:
            info->type = CellInfo::Number;
            break;
        case css::table::CellContentType_TEXT:
            info->type = CellInfo::Text;
            break;
        case css::table::CellContentType_FORMULA:
            info->type = CellInfo::Formula;
            break;
        default:
            info->type = CellInfo::Empty;
        }
        // 0 for a text cell, and the result for a formula. The text below is the one displayed, so
        // a date has its day number here and its formatted form there.
        info->value = cell->getValue();
        info->text = fromOU(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString());
        sal_Int32 key = 0;
        Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->getPropertyValue("NumberFormat") >>= key;
        Reference<css::beans::XPropertySet> format = numberFormats(doc->component())->getByKey(key);
        OUString code;
        sal_Int16 type = 0;
        format->getPropertyValue("FormatString") >>= code;
        format->getPropertyValue("Type") >>= type;
        info->numberFormat = fromOU(code);
        // Type is a set of bits, and a date with a time has both the date and the time bit.
        // Testing the one bit therefore accepts it, where a comparison for equality would not.
        info->isDate = (type & css::util::NumberFormat::DATE) != 0;
        return {};
    });
}

// True when each cell of the range is bold. The cells are asked one by one, and the first that is
// not bold ends both loops, so a large range costs most when all of it is bold.
Error UnoWorkbook::isBold(int firstRow, int firstColumn, int lastRow, int lastColumn, bool* bold) {
    if (!isOpen())
        return kNotOpen;
    if (!validCell(firstRow, firstColumn) || lastRow < firstRow || lastColumn < firstColumn)
        return {InvalidArgument, QStringLiteral("Not a range.")};
    return d->query([=, doc = d.get()]() -> Error {
        *bold = true;
        for (int r = firstRow; r <= lastRow && *bold; ++r)
            for (int c = firstColumn; c <= lastColumn && *bold; ++c) {
                // Stays 0, thus not bold, if the property holds no number. The comparison below
                // also accepts weights heavier than BOLD.
                float weight = 0;
                Reference<css::beans::XPropertySet>(doc->sheet->getCellByPosition(c - 1, r - 1),
                                                    UNO_QUERY_THROW)
                    ->getPropertyValue("CharWeight") >>= weight;
                *bold = weight >= css::awt::FontWeight::BOLD;
            }
        return {};
    });
}

// The width is in hundredths of a millimetre, the unit UNO uses for columns, and not in
// characters.
Error UnoWorkbook::columnWidth(int column, int* width) {
    Any value;
    if (Error e = columnPropertyOf(d.get(), column, "Width", &value))
        return e;
    sal_Int32 w = 0;
    value >>= w;
    *width = w;
    return {};
}

Error UnoWorkbook::columnNumberFormat(int column, QString* formatCode) {
    Any key;
    if (Error e = columnPropertyOf(d.get(), column, "NumberFormat", &key))
        return e;
    // The column yields just a key, so a second step looks up its code in the same document's
    // table.
    return d->query([=, doc = d.get()]() -> Error {
        sal_Int32 k = 0;
        key >>= k;
        OUString code;
        numberFormats(doc->component())->getByKey(k)->getPropertyValue("FormatString") >>= code;
        *formatCode = fromOU(code);
        return {};
    });
}

} // namespace office
