/*
 * Builds an invoice as HTML, lays it out with QTextDocument and paints it page by page into a PDF.
 * saveAndShow() drives this: it reads the business for the logo, gets a file name from pathFor(),
 * calls write() and opens the result on request. write() asks html() for the invoice without its
 * line counts and has paintLineCounts() add those on pages of their own through the same painter.
 * The painter has to end before the file is checked, and the resource name qw:logo ties the image
 * to the HTML.
 */
#include "invoicing/InvoicePdf.h"

#include "domain/DocumentCount.h"
#include "domain/TextRules.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "storage/modMain.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

namespace InvoicePdf {

namespace {

QString esc(const QString& s) {
    // Escaping comes first; the other way round the inserted line breaks would be escaped too and
    // show as text. The business, client and payment blocks keep their lines this way.
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString money(const Currency& c) {
    return esc(TextRules::currencyText(c));
}

// A rate keeps its own decimals (at least two): 1.2345 per line stays 1.2345.
QString rateText(const Currency& c) {
    const QString plain = c.toPlainString();
    const int dot = plain.indexOf(QLatin1Char('.'));
    // 1.2345 has its point at index 1 of 6 characters, which gives 4 decimals. A plain 5 has no
    // point, gives 0 and is shown with 2.
    const int decimals = dot < 0 ? 0 : plain.size() - dot - 1;
    const QLocale locale;
    return esc(locale.toCurrencyString(c.toDouble(), locale.currencySymbol(), qMax(2, decimals)));
}

QString percentText(const Currency& c) {
    // Up to 8 significant digits without trailing zeros, so a rate of 7.50 reads 7.5 before the
    // percent sign.
    return QLocale().toString(c.toDouble(), 'g', 8) + QLatin1Char('%');
}

// Applies to the tables html() writes; the painted appendix breaks by page height instead.
constexpr int kRowsPerTable = 40;

QPageSize pageSizeOfLocale() {
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                      : QPageSize(QPageSize::A4);
}

// Guards both forms of the appendix, so an invoice with no job billed by the line gets no page
// holding just a heading.
bool hasLineCounts(const Invoices::Invoice& inv) {
    for (const Invoices::BilledJob& j : inv.jobs)
        if (j.unit == Unit::Line)
            return true;
    return false;
}

QFont sansSerif(double points) {
    QFont f(QStringLiteral("Sans Serif"));
    // The hint lets Qt pick another sans serif font where no family of this name is installed.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    return f;
}

// The appendix of line counts, painted row by row: laid out as a document it would take seconds for
// an invoice of a few thousand jobs. A heading on every page.
void paintLineCounts(QPainter* p, QPdfWriter& pdf, const Invoices::Invoice& inv) {
    struct Column {
        const char* caption;
        double width; // of the line's width
        bool right;
    };
    // The widths are shares of the line and add up to 1.00. The order is tied to the texts passed
    // to cells() below and to index 6, which picks the digest font; a column moved here has to
    // move there too.
    static const Column columns[] = {
        {"Reference", 0.09, false}, {"Date", 0.08, false}, {"Document", 0.13, false}, {"Rule", 0.17, false},
        {"Characters", 0.09, true}, {"Lines", 0.05, true}, {"SHA-256", 0.39, false}};
    const double width = pdf.width(), height = pdf.height();
    const QFont body = sansSerif(7);
    QFont bold = body;
    bold.setBold(true);
    // A SHA-256 in hex is 64 characters long, hence the widest column and the smallest type. Text
    // wider than its box is cut with an ellipsis.
    QFont digest(QStringLiteral("Monospace"));
    digest.setStyleHint(QFont::Monospace);
    digest.setPointSizeF(5);
    const QFont title = [] {
        QFont f = sansSerif(12);
        f.setBold(true);
        return f;
    }();
    // Metrics are taken for the PDF device: the same point size covers a different number of dots
    // there than on a screen.
    const double row = QFontMetricsF(body, &pdf).height() * 1.35;
    const double gap = QFontMetricsF(body, &pdf).averageCharWidth();
    double y = 0;
    // Draws one row at y and moves y down by its height. y is shared with heading(), so the loop
    // over the jobs keeps no position of its own.
    auto cells = [&](const QStringList& texts, bool heading) {
        double x = 0;
        for (int c = 0; c < texts.size(); ++c) {
            const double w = columns[c].width * width;
            const QFont& f = heading ? bold : (c == 6 ? digest : body);
            p->setFont(f);
            const QRectF box(x, y, w - gap, row);
            const QString shown = QFontMetricsF(f, &pdf).elidedText(texts.at(c), Qt::ElideRight, box.width());
            p->drawText(box, Qt::AlignVCenter | (columns[c].right ? Qt::AlignRight : Qt::AlignLeft), shown);
            x += w;
        }
        y += row;
    };
    // Starts a page from the top: the title takes one and a half lines of its font, then the
    // captions go through cells(), which leaves y at the first free row.
    auto heading = [&](bool first) {
        y = 0;
        p->setFont(title);
        const double h = QFontMetricsF(title, &pdf).height() * 1.5;
        p->drawText(QRectF(0, 0, width, h), Qt::AlignLeft | Qt::AlignVCenter,
                    first ? QStringLiteral("Line counts") : QStringLiteral("Line counts (continued)"));
        y = h;
        QStringList captions;
        for (const Column& c : columns)
            captions << QString::fromLatin1(c.caption);
        cells(captions, true);
        p->drawLine(QPointF(0, y), QPointF(width, y));
    };
    heading(true);
    for (const Invoices::BilledJob& j : inv.jobs) {
        if (j.unit != Unit::Line)
            continue;
        // A row that would cross the lower edge opens a new page first, and heading() resets y
        // before the row is drawn.
        if (y + row > height) {
            pdf.newPage();
            heading(false);
        }
        cells({j.reference, TextRules::dateText(j.date), j.countFile,
               DocumentCount::ruleName(DocumentCount::ruleFromCode(j.countRule)),
               QString::number(j.characters), QString::number(j.lines), j.countSha},
              false);
    }
}

} // namespace

// With withLineCounts the appendix follows as tables; write() passes false and paints it instead.
// Names and blocks from the invoice go through esc(), so that an ampersand or angle bracket in
// them shows as typed.
QString html(const Invoices::Invoice& inv, const QByteArray& logo, bool withLineCounts) {
    QString h = QStringLiteral("<html><body style=\"font-family: sans-serif; font-size: 10pt;\">");
    if (inv.cancelled)
        h += QStringLiteral("<p style=\"font-size: 20pt; color: #b00000;\"><b>CANCELLED</b></p>");
    h += QStringLiteral("<table width=\"100%\"><tr><td valign=\"top\">");
    // The image itself is not in the HTML: qw:logo is a name that whoever renders the text has to
    // register as a resource, as write() does.
    if (!logo.isEmpty())
        h += QStringLiteral("<img src=\"qw:logo\"><br>");
    h += QStringLiteral("<b>") + esc(inv.businessBlock) + QStringLiteral("</b></td>");
    h += QStringLiteral(
        "<td align=\"right\" valign=\"top\"><span style=\"font-size: 18pt;\">Invoice</span><br>");
    h += QStringLiteral("Number: ") + esc(inv.number) + QStringLiteral("<br>Date: ") +
         esc(TextRules::dateText(inv.date)) + QStringLiteral("<br>Due: ") +
         esc(TextRules::dateText(inv.due)) + QStringLiteral("</td></tr></table>");
    h += QStringLiteral("<p><b>Bill to:</b><br>") + esc(inv.clientBlock) + QStringLiteral("</p>");
    h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\" "
                        "style=\"border-collapse: collapse;\"><tr><th align=\"left\">Type</th>"
                        "<th align=\"right\">Quantity</th><th align=\"right\">Rate</th>"
                        "<th align=\"right\">Amount</th></tr>");
    for (const Invoices::Line& l : inv.lines) {
        const QString word = Invoicing::unitWord(l.unit, l.quantity);
        h += QStringLiteral("<tr><td>") + esc(l.type) + QStringLiteral("</td><td align=\"right\">") +
             esc(Invoicing::quantityText(l.unit, l.quantity)) +
             (word.isEmpty() ? QString() : QStringLiteral(" ") + word) +
             QStringLiteral("</td><td align=\"right\">") + rateText(l.rate) +
             QStringLiteral("</td><td align=\"right\">") + money(l.amount) + QStringLiteral("</td></tr>");
    }
    // Caption and value are taken as ready HTML, which lets the total be bold. Plain text such as
    // a tax's name therefore has to be escaped before it is passed in.
    auto sumRow = [](const QString& caption, const QString& value) {
        return QStringLiteral("<tr><td colspan=\"3\" align=\"right\">") + caption +
               QStringLiteral("</td><td align=\"right\">") + value + QStringLiteral("</td></tr>");
    };
    h += sumRow(QStringLiteral("Subtotal"), money(inv.subtotal));
    // Both taxes share their index with their amounts; one that is switched off leaves no row.
    for (int t = 0; t < 2; ++t)
        if (inv.taxes[t].on)
            h += sumRow(esc(inv.taxes[t].name) + QLatin1Char(' ') + percentText(inv.taxes[t].percent),
                        money(inv.taxAmounts[t]));
    h += sumRow(QStringLiteral("<b>Total</b>"),
                QStringLiteral("<b>") + money(inv.total) + QStringLiteral("</b>"));
    h += QStringLiteral("</table>");
    h += QStringLiteral("<p>Terms: payable within %1 days, by %2.</p>")
             .arg(inv.termsDays)
             .arg(esc(TextRules::dateText(inv.due)));
    if (!inv.payment.isEmpty())
        h += QStringLiteral("<p><b>Payment details</b><br>") + esc(inv.payment) + QStringLiteral("</p>");

    if (withLineCounts && hasLineCounts(inv)) {
        // Tables of a few dozen rows, each with its heading: one long table makes the layout slow.
        const QString head = QStringLiteral(
            "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\" border=\"1\" "
            "style=\"border-collapse: collapse; font-size: 7pt;\"><tr><th align=\"left\">Reference</th>"
            "<th align=\"left\">Date</th><th align=\"left\">Document</th><th align=\"left\">Rule</th>"
            "<th align=\"right\">Characters</th><th align=\"right\">Lines</th>"
            "<th align=\"left\">SHA-256</th></tr>");
        h += QStringLiteral("<h3 style=\"page-break-before: always;\">Line counts</h3>");
        int rows = 0;
        for (const Invoices::BilledJob& j : inv.jobs) {
            if (j.unit != Unit::Line)
                continue;
            // The first row opens a table; row 41 closes it and opens the next, so 81 rows make
            // tables of 40, 40 and 1. The last one is closed after the loop, and the
            // hasLineCounts() test ensures that at least one was opened.
            if (rows % kRowsPerTable == 0)
                h += (rows ? QStringLiteral("</table>") : QString()) + head;
            ++rows;
            h += QStringLiteral("<tr><td>") + esc(j.reference) + QStringLiteral("</td><td>") +
                 esc(TextRules::dateText(j.date)) + QStringLiteral("</td><td>") + esc(j.countFile) +
                 QStringLiteral("</td><td>") +
                 esc(DocumentCount::ruleName(DocumentCount::ruleFromCode(j.countRule))) +
                 QStringLiteral("</td><td align=\"right\">") + QString::number(j.characters) +
                 QStringLiteral("</td><td align=\"right\">") + QString::number(j.lines) +
                 QStringLiteral("</td><td style=\"font-family: monospace; font-size: 6pt;\">") +
                 esc(j.countSha) + QStringLiteral("</td></tr>");
        }
        h += QStringLiteral("</table>");
    }
    return h + QStringLiteral("</body></html>");
}

bool write(const Invoices::Invoice& invoice, const QByteArray& logo, const QString& path, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QPdfWriter pdf(path);
    pdf.setCreator(QStringLiteral("Quillwright"));
    pdf.setTitle(QStringLiteral("Invoice %1").arg(invoice.number));
    // Set before anything is measured: pdf.width() and pdf.height() give the area inside these
    // margins, and the document's page size and the appendix columns are taken from them.
    pdf.setPageLayout(QPageLayout(pageSizeOfLocale(), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                  QPageLayout::Millimeter));
    QTextDocument doc;
    // Lays the text out at the PDF's resolution, so that font sizes and line breaks fit the pages
    // it is painted on.
    doc.documentLayout()->setPaintDevice(&pdf);
    doc.setDefaultFont(sansSerif(10));
    doc.setHtml(html(invoice, logo, false));
    // After the HTML, which clears the document's resources.
    if (!logo.isEmpty()) {
        // The height is 0.6 inch in dots, for example 720 at 1200 dots per inch. Data that does
        // not load as an image adds no resource and does not stop the invoice.
        QImage image;
        // About 15 mm high, whatever the image's own size.
        if (image.loadFromData(logo))
            doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("qw:logo")),
                            image.scaledToHeight(pdf.resolution() * 6 / 10, Qt::SmoothTransformation));
    }
    const QSizeF page(pdf.width(), pdf.height());
    doc.setPageSize(page);
    QPainter painter;
    if (!painter.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("The invoice could not be written to %1.").arg(path);
        return false;
    }
    // The document is one tall strip. For page n it is shifted up by n page heights and just that
    // band is drawn: with a height of 1000, n = 2 shifts by -2000 and draws 2000 to 3000.
    // restore() undoes the shift, or the shifts would add up. The writer starts with a page open,
    // so newPage() is called from the second page on.
    for (int n = 0; n < doc.pageCount(); ++n) {
        if (n > 0)
            pdf.newPage();
        painter.save();
        painter.translate(0, -n * page.height());
        doc.drawContents(&painter, QRectF(QPointF(0, n * page.height()), page));
        painter.restore();
    }
    if (hasLineCounts(invoice)) {
        pdf.newPage();
        paintLineCounts(&painter, pdf, invoice);
    }
    // Ending the painter completes the PDF; before that, the size read below would be that of an
    // unfinished file.
    painter.end();
    // QPdfWriter reports no failure of its own: the file tells.
    const QFileInfo written(path);
    if (!written.exists() || written.size() == 0) {
        if (error)
            *error = QStringLiteral("The invoice could not be written to %1.").arg(path);
        return false;
    }
    return true;
}

QString pathFor(const QString& appFolder, const Invoices::Invoice& invoice) {
    // Both values go into one arg() call, so a percent sign and digit in the client's name are not
    // taken for a place marker. simplified() turns line breaks and runs of blanks into single
    // blanks.
    QString name = QStringLiteral("Invoice %1 %2").arg(invoice.number, invoice.client).simplified();
    // A separator left in the name would point into another folder: client A/B becomes A-B.
    // Control characters are replaced as well.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('-');
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // A cancelled invoice gets a file of its own, so the PDF written before the cancellation
    // stays. Otherwise, saving again with the same number and client replaces the file.
    if (invoice.cancelled)
        name += QStringLiteral(" CANCELLED");
    return QDir(appFolder).filePath(QStringLiteral("invoices/") + name + QStringLiteral(".pdf"));
}

QString saveAndShow(const Invoices::Invoice& invoice, bool show) {
    Invoices::Business business;
    DbError err;
    // Just the logo is used from this record, as the printed business text is part of the invoice.
    // A failed read therefore does not stop the PDF, and the reset discards anything read halfway.
    if (!Invoices::readBusiness(&business, &err))
        business = Invoices::Business();
    const QString path = pathFor(modMain::AppPath(), invoice);
    QString why;
    if (!write(invoice, business.logo, path, &why)) {
        platform::MessageBox::show(why, platform::MessageBox::Ok, platform::MessageBox::Exclamation);
        return QString();
    }
    // Finding no program to show the file is not a failure: the path is returned all the same. An
    // empty result means that write() failed, and the user has then been told why.
    if (show && !platform::Shell::openFile(path))
        platform::MessageBox::show(
            QStringLiteral("The invoice is saved as %1; no program to show it was found.")
                .arg(QDir::toNativeSeparators(path)),
            platform::MessageBox::Ok, platform::MessageBox::Information);
    return path;
}

} // namespace InvoicePdf
