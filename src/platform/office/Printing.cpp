#include "office/Printing.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace office {

namespace {

// The default destination, looked up anew: forget the server libcups remembered from an earlier
// call, so a changed CUPS_SERVER or client.conf is seen.
cups_dest_t* defaultDestination() {
    cupsSetServer(nullptr);
    return cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
}

} // namespace

QString defaultPrinter() {
    cups_dest_t* dest = defaultDestination();
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

Error printPdf(const QString& pdfPath, int copies, const QString& jobTitle) {
    if (copies < 1)
        return {InvalidArgument, QStringLiteral("The number of copies must be at least 1.")};
    if (!QFileInfo(pdfPath).isFile())
        return {FileNotFound, "File not found: " + QDir::toNativeSeparators(pdfPath)};
    cups_dest_t* dest = defaultDestination();
    if (!dest)
        return {NoPrinter, QStringLiteral("There is no default printer.")};

    // The destination's own options (an lpoptions instance) first, then ours.
    cups_option_t* options = nullptr;
    int count = 0;
    for (int i = 0; i < dest->num_options; ++i)
        count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
    count = cupsAddOption("copies", QByteArray::number(copies).constData(), count, &options);
    count = cupsAddOption("document-format", "application/pdf", count, &options);

    const QByteArray title = (jobTitle.isEmpty() ? QFileInfo(pdfPath).fileName() : jobTitle).toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, QFile::encodeName(pdfPath).constData(),
                                   title.constData(), count, options);
    const QString printer = QString::fromUtf8(dest->name);
    cupsFreeOptions(count, options);
    cupsFreeDests(1, dest);
    if (job == 0)
        return {PrintFailed,
                "Printing on " + printer + " failed: " + QString::fromUtf8(cupsLastErrorString())};
    return {};
}

} // namespace office
