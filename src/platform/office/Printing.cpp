#include "office/Printing.h"

// Only the types and constants: libcups itself is loaded at the first print (below).
#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <type_traits>

namespace office {

namespace {

// libcups and what it pulls in (GnuTLS, Kerberos, Avahi) are loaded on the first print rather than
// at every start. Loaded once and kept; the functions are null when the library is missing.
struct Cups {
    decltype(&::cupsSetServer) setServer = nullptr;
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::cupsPrintFile2) printFile2 = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;

    bool loaded() const { return setServer != nullptr; }
};

const Cups& cups() {
    static const Cups c = [] {
        Cups r;
        auto* lib = new QLibrary(QStringLiteral("cups"), 2);
        if (!lib->load()) {
            delete lib;
            return r;
        }
        auto get = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib->resolve(name));
            return fn != nullptr;
        };
        Cups all;
        if (get(all.setServer, "cupsSetServer") && get(all.getNamedDest, "cupsGetNamedDest") &&
            get(all.freeDests, "cupsFreeDests") && get(all.addOption, "cupsAddOption") &&
            get(all.freeOptions, "cupsFreeOptions") && get(all.printFile2, "cupsPrintFile2") &&
            get(all.lastErrorString, "cupsLastErrorString"))
            return all;
        return r; // an unusable library stays loaded: unloading libcups is not safe
    }();
    return c;
}

// The default destination, looked up anew: forget the server libcups remembered from an earlier
// call, so a changed CUPS_SERVER or client.conf is seen.
cups_dest_t* defaultDestination(const Cups& c) {
    c.setServer(nullptr);
    return c.getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
}

} // namespace

QString defaultPrinter() {
    const Cups& c = cups();
    if (!c.loaded())
        return {};
    cups_dest_t* dest = defaultDestination(c);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    c.freeDests(1, dest);
    return name;
}

Error printPdf(const QString& pdfPath, int copies, const QString& jobTitle) {
    if (copies < 1)
        return {InvalidArgument, QStringLiteral("The number of copies must be at least 1.")};
    if (!QFileInfo(pdfPath).isFile())
        return {FileNotFound, "File not found: " + QDir::toNativeSeparators(pdfPath)};
    const Cups& c = cups();
    if (!c.loaded())
        return {PrintFailed, QStringLiteral("The printing system (CUPS) is not available.")};
    cups_dest_t* dest = defaultDestination(c);
    if (!dest)
        return {NoPrinter, QStringLiteral("There is no default printer.")};

    // The destination's own options (an lpoptions instance) first, then ours.
    cups_option_t* options = nullptr;
    int count = 0;
    for (int i = 0; i < dest->num_options; ++i)
        count = c.addOption(dest->options[i].name, dest->options[i].value, count, &options);
    count = c.addOption("copies", QByteArray::number(copies).constData(), count, &options);
    count = c.addOption("document-format", "application/pdf", count, &options);

    const QByteArray title = (jobTitle.isEmpty() ? QFileInfo(pdfPath).fileName() : jobTitle).toUtf8();
    const int job = c.printFile2(CUPS_HTTP_DEFAULT, dest->name, QFile::encodeName(pdfPath).constData(),
                                 title.constData(), count, options);
    const QString printer = QString::fromUtf8(dest->name);
    c.freeOptions(count, options);
    c.freeDests(1, dest);
    if (job == 0)
        return {PrintFailed, "Printing on " + printer + " failed: " + QString::fromUtf8(c.lastErrorString())};
    return {};
}

} // namespace office
