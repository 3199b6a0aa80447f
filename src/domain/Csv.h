#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Comma-separated text as RFC 4180 writes it, in UTF-8, for data that leaves for a spreadsheet or an
// accountant's program: numbers with a dot and every stored decimal, dates and times in ISO 8601.
namespace Csv {

// One field: in quotes (a quote doubled) when it holds a comma, a quote, a line break or blanks at
// either end; as it is otherwise.
QString field(const QString& text);
// The records, each line ended by CRLF, as UTF-8.
QByteArray document(const QVector<QStringList>& records);

// A stored value as export text: money plain with all its decimals (12.3456), whole numbers as they
// are, a date 2024-02-14, a date and time 2024-02-14T14:30:15, nothing (and the placeholder ".") as
// an empty field. With `stamp`, a text the user typed as a date and time (a submitted stamp,
// "2/14/2024 3:05 PM") is written in ISO form when it reads as one.
QString valueText(const QVariant& value, bool stamp = false);
// The same value as a spreadsheet cell takes it: money as a number, a stamp as a date and time,
// nothing as an empty cell.
QVariant cellValue(const QVariant& value, bool stamp = false);

} // namespace Csv
