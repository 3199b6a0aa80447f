#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The user's data leaving for other programs: the rows a list shows, as CSV (RFC 4180, UTF-8) or as
// an OpenDocument spreadsheet written through the office layer, and every table as one CSV file each.
namespace Export {

struct Table {
    QStringList captions;
    QVector<QVariantList> rows;
    // Columns holding a typed date and time (the submitted stamp), written as dates where they read as
    // one.
    QList<int> stampColumns;
};

// Writes the table to `path`, replacing a file there; false with the reason in words.
bool writeCsv(const QString& path, const Table& table, QString* error);
bool writeSpreadsheet(const QString& path, const Table& table, QString* error);

// The files writeAllData writes, in order: clients, types, jobs, invoices with their lines, jobs and
// payments.
QStringList allDataFiles();
// Writes every client, type, job and invoice this user may read, one CSV file a table, into `folder`
// (each job with its amount as the job list computes it); false with the reason in words,
// after which a file not fully written is removed.
bool writeAllData(const QString& folder, QString* error);

} // namespace Export
