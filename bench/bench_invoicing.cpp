// An invoice of 2,000 jobs written to PDF from what was stored (as Show PDF and a reprint do: read
// the invoice, lay it out, write it with Qt's own PDF output), against `soffice --headless
// --convert-to pdf` of an HTML file of the same lines (a fresh office process each time).
#include "Bench.h"
#include "invoicing/InvoicePdf.h"
#include "storage/Invoices.h"
#include "storage/modMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

// Stores the jobs, has Invoices::create make one invoice of them, then takes two medians of three
// runs: read and write here, and soffice converting the same invoice as HTML.
void benchInvoicing() {
    const QString app = bench::makeAppFolder(QStringLiteral("invoicing"));
    constexpr int kJobs = 2000;
    Connection cn;
    DbError err;
    // One transaction holds all the inserts, so they are committed once, by the COMMIT after the
    // loop.
    if (!cn.Open(modMain::sDBConn, &err) || !cn.Execute(QStringLiteral("BEGIN"), {}, &err)) {
        std::printf("cannot open the job database: %s\n", qPrintable(err.description));
        return;
    }
    cn.Execute(QStringLiteral("insert into jobacct (id,acctname) values (1,'Acme Clinic')"), {}, &err);
    cn.Execute(
        QStringLiteral("insert into accttype (id,acctid,accttype,acctrate,acctunit,acctcharline) values "
                       "(1,1,'Dictation',0.15,'Line',65),(2,1,'Reports',12,'Report',0)"),
        {}, &err);
    QList<qlonglong> ids;
    for (int i = 0; i < kJobs; ++i) {
        // Runs from 80 to 479 without a steady climb: i = 1 gives 117, i = 11 gives 80 + 407 % 400
        // = 87.
        const int lines = 80 + (i * 37) % 400;
        // Every tenth job, from i = 0, is of type 2, priced per report, and stores 1 in joblines;
        // the others store their line count. The characters are 65 to a line, as in acctcharline:
        // 117 lines make 7605. i % 31 keeps every date within March, before the invoice date. The
        // last value is i in hexadecimal padded to 64 digits, so no two jobs share it.
        cn.Execute(
            QStringLiteral("insert into jobs (id,jobdate,jobacctid,jobtypeid,jobreference,jobchar,joblines,"
                           "jobcountfile,jobcountsha) values (?,?,1,?,?,?,?,?,?)"),
            {i + 1, QDate(2026, 3, 1).addDays(i % 31), i % 10 == 0 ? 2 : 1, QStringLiteral("R-%1").arg(i + 1),
             lines * 65, i % 10 == 0 ? 1 : lines, QStringLiteral("dictation-%1.docx").arg(i + 1),
             QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'))},
            &err);
        // The ids were given explicitly in the insert, so the list is known without asking the
        // database.
        ids << i + 1;
    }
    cn.Execute(QStringLiteral("COMMIT"), {}, &err);
    cn.Close();
    Invoices::Invoice made;
    if (!Invoices::create(1, ids, QDate(2026, 4, 2), &made, &err)) {
        std::printf("cannot make the invoice: %s\n", qPrintable(err.description));
        return;
    }

    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("ours.pdf"));
    // Reads the invoice again by its id on each run, so the time includes the database and not
    // only the layout. A failed read skips the write, and then only the first of the two messages
    // has text.
    auto reprint = [&] {
        Invoices::Invoice inv;
        DbError e;
        QString why;
        if (!Invoices::read(made.id, &inv, &e) || !InvoicePdf::write(inv, {}, pdf, &why))
            std::printf("the reprint failed: %s%s\n", qPrintable(e.description), qPrintable(why));
    };
    QVector<double> ours;
    for (int i = 0; i < 3; ++i)
        ours << bench::timeMs(reprint);

    const QString html = work.filePath(QStringLiteral("invoice.html"));
    {
        // The block closes the file, which flushes it to disk before soffice opens it.
        QFile f(html);
        f.open(QIODevice::WriteOnly);
        f.write(InvoicePdf::html(made, {}, true).toUtf8());
    }
    // A separate profile keeps these runs apart from an office the user may have open, which would
    // otherwise take over the conversion.
    const QString profile = QStringLiteral("-env:UserInstallation=") +
                            QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    const QStringList args = {profile,
                              QStringLiteral("--headless"),
                              QStringLiteral("--convert-to"),
                              QStringLiteral("pdf"),
                              QStringLiteral("--outdir"),
                              work.filePath(QStringLiteral("out")),
                              html};
    // A first run makes the profile, which no measured run pays for.
    bench::runMs(QStringLiteral("soffice"), args);
    QVector<double> reference;
    for (int i = 0; i < 3; ++i)
        reference << bench::runMs(QStringLiteral("soffice"), args);
    // soffice names its output after the input, so invoice.html becomes out/invoice.pdf.
    std::printf("invoice: %d jobs, %d pages ours, %d pages the reference's\n", int(made.jobs.size()),
                bench::pdfPages(pdf), bench::pdfPages(work.filePath(QStringLiteral("out/invoice.pdf"))));
    bench::ratio(
        QStringLiteral("invoicing: 2,000-job invoice to PDF vs soffice --convert-to pdf of its HTML"),
        bench::median(ours), bench::median(reference), 0.2);
    std::fflush(stdout);
    QDir(app).removeRecursively();
}
