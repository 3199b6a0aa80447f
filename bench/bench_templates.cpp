// Calling a template: a three-page .docx with a table put on the clipboard by mdWord::GetTemplate,
// first with LibreOffice not running, then with it running, against one `soffice --headless
// --convert-to rtf` of the same file (a fresh office process each time, as a script would do it).
#include "Bench.h"
#include "platform/MessageBox.h"
#include "storage/modMain.h"
#include "templating/mdWord.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#ifdef QW_HAVE_OFFICE
#include "platform/office/Office.h"
#include "platform/office/TextDocument.h"
#endif

namespace {

#ifdef QW_HAVE_OFFICE
// About three pages of a report: headings, paragraphs and a table of findings.
QByteArray reportHtml() {
    QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body><h1>Radiology report</h1>";
    const QByteArray sentence =
        "The examination was performed with the usual protocol and compared with the prior "
        "study; no new finding of <b>clinical significance</b> is seen. ";
    for (int p = 0; p < 14; ++p) {
        // Headings come before paragraphs 0, 6 and 12, where p / 6 + 1 numbers them 1, 2 and 3.
        if (p % 6 == 0)
            html += "<h2>Section " + QByteArray::number(p / 6 + 1) + "</h2>";
        html += "<p>" + sentence.repeated(3) + "</p>";
    }
    html += "<table border=\"1\"><tr><th>Region</th><th>Finding</th><th>Measure</th></tr>";
    for (int r = 0; r < 16; ++r)
        html += "<tr><td>Region " + QByteArray::number(r + 1) + "</td><td>Within normal limits</td><td>" +
                QByteArray::number(10 + r) + " mm</td></tr>";
    html += "</table><p>" + sentence.repeated(4) + "</p></body></html>";
    return html;
}

#endif

} // namespace

// The steps depend on each other: the document has to be saved and entered in the template table
// before a call can find it, and the office is shut down or left running on purpose between the
// timings.
void benchTemplates() {
#ifdef QW_HAVE_OFFICE
    platform::MessageBox::setTestMode(true);
    const QString app = bench::makeAppFolder(QStringLiteral("templates"));
    QTemporaryDir work;
    const QString html = work.filePath(QStringLiteral("report.html"));
    {
        // f goes out of scope at the end of this block, which flushes and closes the file before
        // the office opens it by name.
        QFile f(html);
        f.open(QIODevice::WriteOnly);
        f.write(reportHtml());
    }
    QDir().mkpath(app + QStringLiteral("/templates/Radiology"));
    const QString docx = app + QStringLiteral("/templates/Radiology/report.docx");
    office::TextDocument doc;
    // Without a document there is nothing to measure, so a failure here ends the area with no
    // figure recorded.
    if (office::Error e = doc.open(html)) {
        std::printf("cannot make the document: %s\n", qPrintable(e.description));
        return;
    }
    doc.saveCopyAs(docx);
    // The PDF copy serves only to count the pages printed below.
    doc.saveCopyAs(work.filePath(QStringLiteral("report.pdf")));
    doc.close();
    std::printf("document: %s, %d pages, %lld bytes\n", qPrintable(QFileInfo(docx).fileName()),
                bench::pdfPages(work.filePath(QStringLiteral("report.pdf"))), QFileInfo(docx).size());
    // temppath starts below the templates folder and is written with backslashes, so this row
    // stands for the file saved above as templates/Radiology/report.docx. RPT is the reference the
    // timed call asks for.
    modMain::ActionQry(
        QStringLiteral("insert into template (tempname,tempref,tempdesc,temppath) values (?,?,?,?)"),
        {QStringLiteral("Report"), QStringLiteral("RPT"), QString(),
         QStringLiteral("\\Radiology\\report.docx")});

    // A failed call prints a line but its time still enters the list, so the figures mean
    // something only when no such line appears.
    auto call = [] {
        if (mdWord::GetTemplate(QStringLiteral("RPT")) != mdWord::CallResult::Found)
            std::printf("the call failed: %s\n", qPrintable(platform::MessageBox::lastText()));
    };

    // The reference, with a profile of its own made beforehand so that no run pays for creating it.
    const QString profile = QStringLiteral("-env:UserInstallation=") +
                            QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    const QStringList args = {profile,
                              QStringLiteral("--headless"),
                              QStringLiteral("--convert-to"),
                              QStringLiteral("rtf"),
                              QStringLiteral("--outdir"),
                              work.path(),
                              docx};
    bench::runMs(QStringLiteral("soffice"), args);
    QVector<double> reference, first, later;
    for (int i = 0; i < 3; ++i)
        reference << bench::runMs(QStringLiteral("soffice"), args);
    // The converter names its output after the input, so report.docx has to give report.rtf;
    // without it the reference times would not be those of a conversion.
    if (!QFile::exists(work.filePath(QStringLiteral("report.rtf"))))
        std::printf("the reference wrote no RTF\n");

    QVector<double> starts;
    for (int i = 0; i < 3; ++i) {
        // Stopping the office first makes the call pay for the start as well. The second stop lets
        // start() be timed alone, and after the last round the office is left running for the
        // later calls.
        office::shutdown();
        first << bench::timeMs(call);
        office::shutdown();
        starts << bench::timeMs([] { office::start(); });
    }
    for (int i = 0; i < 10; ++i)
        later << bench::timeMs(call);
    office::shutdown();

    const double ref = bench::median(reference);
    bench::ratio(
        QStringLiteral("templates: first call, LibreOffice not running, vs soffice --convert-to rtf"),
        bench::median(first), ref, 1.2);
    bench::ratio(QStringLiteral("templates: later calls vs soffice --convert-to rtf"), bench::median(later),
                 ref, 0.05);
    std::printf("templates: of which starting LibreOffice: %.1f ms\n", bench::median(starts));
    std::fflush(stdout);
#else
    std::printf("built without the office layer: not measured\n");
#endif
}
