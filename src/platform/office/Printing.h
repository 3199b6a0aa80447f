#pragma once

#include "office/OfficeError.h"

#include <QString>

namespace office {

// Submits a PDF file to the default printer of the desktop's print system (CUPS) with the given
// number of copies. No default printer is an error (NoPrinter). The server is the one libcups finds
// (CUPS_SERVER, client.conf, the local scheduler), looked up anew on every call. No libcups on the
// system is PrintFailed.
Error printPdf(const QString& pdfPath, int copies = 1, const QString& jobTitle = QString());

// The name of the default printer, empty when there is none.
QString defaultPrinter();

} // namespace office
