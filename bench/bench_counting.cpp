// Counting a document: a ten-page .docx read and counted as the job frame does it, with LibreOffice
// running and with it not running, against one `soffice --headless --convert-to txt` of the same file
// (a fresh office process each time, as a script would do it).
#include "Bench.h"
#include "domain/DocumentCount.h"
#include "workspace/DocumentText.h"

#include <QFile>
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
// About ten pages of a transcript: dictated paragraphs, a table of findings.
QByteArray transcriptHtml() {
    QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body><h1>Consultation</h1>";
    const QByteArray sentence = "The patient was seen today in follow-up and reports that the symptoms "
                                "have improved since the last visit; the plan is unchanged. ";
    for (int p = 0; p < 76; ++p) {
        // A heading before every twelfth paragraph: p = 0 gives Part 1 and p = 72 gives Part 7.
        if (p % 12 == 0)
            html += "<h2>Part " + QByteArray::number(p / 12 + 1) + "</h2>";
        html += "<p>" + sentence.repeated(4) + "</p>";
    }
    html += "<table border=\"1\"><tr><th>Test</th><th>Result</th></tr>";
    for (int r = 0; r < 30; ++r)
        html += "<tr><td>Test " + QByteArray::number(r + 1) + "</td><td>Within normal limits</td></tr>";
    return html + "</table></body></html>";
}

#endif

} // namespace

void benchCounting() {
#ifdef QW_HAVE_OFFICE
    QTemporaryDir work;
    const QString html = work.filePath(QStringLiteral("transcript.html"));
    {
        QFile f(html);
        f.open(QIODevice::WriteOnly);
        f.write(transcriptHtml());
    }
    const QString docx = work.filePath(QStringLiteral("transcript.docx"));
    office::TextDocument doc;
    if (office::Error e = doc.open(html)) {
        std::printf("cannot make the document: %s\n", qPrintable(e.description));
        return;
    }
    doc.saveCopyAs(docx);
    doc.saveCopyAs(work.filePath(QStringLiteral("transcript.pdf")));
    doc.close();
    std::printf("document: %s, %d pages, %lld bytes\n", qPrintable(QFileInfo(docx).fileName()),
                bench::pdfPages(work.filePath(QStringLiteral("transcript.pdf"))), QFileInfo(docx).size());

    qint64 counted = -1;
    auto count = [&] {
        DocumentText::Read read;
        QString problem;
        if (!DocumentText::read(docx, false, &read, &problem))
            std::printf("the count failed: %s\n", qPrintable(problem));
        counted = DocumentText::count(read, DocumentCount::Rule::WithSpaces);
    };

    // The reference, with a profile of its own made beforehand so that no run pays for creating it.
    const QString profile = QStringLiteral("-env:UserInstallation=") +
                            QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    const QString out = work.filePath(QStringLiteral("out"));
    const QStringList args = {profile,
                              QStringLiteral("--headless"),
                              QStringLiteral("--convert-to"),
                              QStringLiteral("txt"),
                              QStringLiteral("--outdir"),
                              out,
                              docx};
    bench::runMs(QStringLiteral("soffice"), args);
    QVector<double> reference, cold, warm;
    for (int i = 0; i < 3; ++i)
        reference << bench::runMs(QStringLiteral("soffice"), args);
    if (!QFile::exists(out + QStringLiteral("/transcript.txt")))
        std::printf("the reference wrote no text\n");

    for (int i = 0; i < 3; ++i) {
        office::shutdown();
        cold << bench::timeMs(count);
    }
    for (int i = 0; i < 10; ++i)
        warm << bench::timeMs(count);
    // Gross lines take a page layout on top of the text: measured, with no reference to hold it to.
    qint64 lines = -1;
    QVector<double> laidOut;
    for (int i = 0; i < 5; ++i)
        laidOut << bench::timeMs([&] {
            DocumentText::Read read;
            QString problem;
            if (!DocumentText::read(docx, true, &read, &problem))
                std::printf("the count failed: %s\n", qPrintable(problem));
            lines = DocumentText::count(read, DocumentCount::Rule::GrossLines);
        });
    office::shutdown();
    std::printf("counting: %lld gross lines as laid out, %.0f ms with LibreOffice running\n", lines,
                bench::median(laidOut));
    std::printf("counting: %lld characters with spaces\n", counted);

    const double ref = bench::median(reference);
    bench::ratio(QStringLiteral("counting: ten-page .docx, LibreOffice running, vs soffice --convert-to txt"),
                 bench::median(warm), ref, 0.1);
    bench::ratio(
        QStringLiteral("counting: ten-page .docx, LibreOffice not running, vs soffice --convert-to txt"),
        bench::median(cold), ref, 1.2);
    std::fflush(stdout);
#else
    std::printf("built without the office layer: not measured\n");
#endif
}
