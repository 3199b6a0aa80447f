#pragma once

#include "storage/Invoices.h"

#include <QString>

// An invoice as a PDF, from what was stored when it was made: the business and client blocks, the
// number and dates, the lines, taxes and total, the terms and payment details, and an appendix of
// the line counts of its counted jobs. A4, or Letter where the locale measures in inches.
namespace InvoicePdf {

// The invoice's pages as HTML, which the PDF is laid out from; with the line counts as a table, the
// whole document (the PDF paints them itself).
QString html(const Invoices::Invoice& invoice, const QByteArray& logo, bool withLineCounts = false);

// Writes the PDF; a cancelled invoice is marked "CANCELLED". False with the reason when it cannot be
// written.
bool write(const Invoices::Invoice& invoice, const QByteArray& logo, const QString& path, QString* error);

// Where the invoice's PDF is kept: invoices/Invoice <number> <client>.pdf in the application folder
// (a cancelled one: "... CANCELLED.pdf", a new copy beside the first). No character of the client's
// name leads the file elsewhere.
QString pathFor(const QString& appFolder, const Invoices::Invoice& invoice);

// Writes the invoice's PDF where pathFor says (with the business's logo) and hands it to the desktop's
// PDF viewer; a failure is said in a message. The path written, or empty.
QString saveAndShow(const Invoices::Invoice& invoice, bool show = true);

} // namespace InvoicePdf
