/*
 * Writes rows for other programs as one CSV file, one spreadsheet, or a set of CSV files holding
 * whole tables. Both writers take a Table and convert its cells through Csv, telling it for each
 * cell whether the column is a stamp column. writeAllData runs the queries of sources() one after
 * another over one connection, fills a Table from each result and hands it to writeCsv. Failures
 * come back as false with the reason in *error, which must therefore point to a string.
 */
#include "reporting/Export.h"

#include "domain/Amounts.h"
#include "domain/Csv.h"
#include "platform/BusyCursor.h"
#include "storage/Database.h"
#include "storage/modMain.h"

#include <QDir>
#include <QSaveFile>

#ifdef QW_HAVE_OFFICE
#include "office/Spreadsheet.h"
#endif

namespace Export {

namespace {

// The captions become the first record, hence one more than the row count is reserved. A row keeps
// its own length: two cells under three captions give a record of two fields.
QVector<QStringList> records(const Table& table) {
    QVector<QStringList> out;
    out.reserve(table.rows.size() + 1);
    out << table.captions;
    for (const QVariantList& row : table.rows) {
        QStringList fields;
        for (int c = 0; c < row.size(); ++c)
            fields << Csv::valueText(row.at(c), table.stampColumns.contains(c));
        out << fields;
    }
    return out;
}

// What each file of all the data holds: its name and the query of its rows.
struct Source {
    QString file;
    QString sql;
    // Lower-case names: writeAllData lowers a result column's name before looking it up here, so
    // an entry with a capital would not match.
    QList<QString> stampColumns;
};

// allDataFiles and writeAllData both walk this list, so its order is the order in which the files
// are named and written. The left join keeps jobs that have no matching type.
QVector<Source> sources() {
    return {
        {QStringLiteral("clients.csv"), QStringLiteral("select * from jobacct order by id"), {}},
        {QStringLiteral("types.csv"), QStringLiteral("select * from accttype order by id"), {}},
        {QStringLiteral("jobs.csv"),
         QStringLiteral("select jobs.*,") + Amounts::jobAmountSql() +
             QStringLiteral(" as jobamount from jobs left join accttype on accttype.id=jobs.jobtypeid"
                            " order by jobs.id"),
         {QStringLiteral("jobuploaded")}},
        {QStringLiteral("invoices.csv"), QStringLiteral("select * from invoice order by id"), {}},
        {QStringLiteral("invoice-lines.csv"), QStringLiteral("select * from invline order by id"), {}},
        {QStringLiteral("invoice-jobs.csv"), QStringLiteral("select * from invjob order by invid,jobid"), {}},
        {QStringLiteral("payments.csv"), QStringLiteral("select * from payment order by id"), {}},
    };
}

} // namespace

bool writeCsv(const QString& path, const Table& table, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failure
    // before that leaves an existing file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Csv::document(records(table))) < 0 || !file.commit()) {
        *error = QStringLiteral("%1 could not be written: %2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

bool writeSpreadsheet(const QString& path, const Table& table, QString* error) {
#ifdef QW_HAVE_OFFICE
    platform::BusyCursor busy;
    QVector<QVector<QVariant>> cells;
    cells.reserve(table.rows.size() + 1);
    QVector<QVariant> header;
    for (const QString& c : table.captions)
        header << c;
    cells << header;
    for (const QVariantList& row : table.rows) {
        QVector<QVariant> out;
        // Runs over the captions, not the row, to keep the block rectangular: row.value(c)
        // supplies an invalid QVariant where a row is short.
        for (int c = 0; c < table.captions.size(); ++c)
            out << Csv::cellValue(row.value(c), table.stampColumns.contains(c));
        cells << out;
    }
    office::Workbook book;
    // Each step runs only while e is clear, so the first failure skips the rest and its
    // description reaches the caller; close() runs either way.
    office::Error e = book.create();
    if (!e)
        e = book.setValues(1, 1, cells);
    if (!e && !table.captions.isEmpty())
        e = book.setBold(1, 1, 1, table.captions.size());
    if (!e)
        e = book.fitColumns();
    if (!e)
        e = book.saveCopyAs(path);
    book.close();
    if (e) {
        *error =
            QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), e.description);
        return false;
    }
    return true;
#else
    Q_UNUSED(path);
    Q_UNUSED(table);
    *error = QStringLiteral("This build writes no spreadsheets: export as CSV instead.");
    return false;
#endif
}

QStringList allDataFiles() {
    QStringList files;
    for (const Source& s : sources())
        files << s.file;
    return files;
}

bool writeAllData(const QString& folder, QString* error) {
    platform::BusyCursor busy;
    Connection cn;
    DbError err;
    if (!cn.Open(modMain::sDBConn, &err)) {
        *error = err.description;
        return false;
    }
    for (const Source& s : sources()) {
        Recordset rs;
        if (!rs.Open(cn, s.sql, {}, &err)) {
            *error = err.description;
            return false;
        }
        Table t;
        for (int c = 0; c < rs.FieldCount(); ++c) {
            t.captions << rs.FieldName(c);
            if (s.stampColumns.contains(rs.FieldName(c).toLower()))
                t.stampColumns << c;
        }
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < rs.FieldCount(); ++c)
                row << rs.value(r, c);
            t.rows << row;
        }
        // Stops at the first failure; files completed before it stay in the folder.
        if (!writeCsv(QDir(folder).filePath(s.file), t, error))
            return false;
    }
    return true;
}

} // namespace Export
