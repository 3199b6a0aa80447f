// The office layer against a real LibreOffice and, for printing, a private CUPS scheduler started
// by the office_cups_start fixture (cups-scheduler.sh).

#include "office/Office.h"
#include "office/Printing.h"
#include "office/Spreadsheet.h"
#include "office/TextDocument.h"

#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

#include <signal.h>

using office::CellInfo;
using office::Error;
using office::Workbook;

namespace {

// An unreadable file gives an empty array, while an empty but readable one still gives a 32-byte
// digest. The tests take the hash before and after an operation and compare the two, so the file's
// contents need no second copy on disk.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Puts number and text into one string, because QVERIFY2 prints only the message it is given and
// an Error on its own would say nothing in the test log.
QString describe(const Error& e) {
    return QStringLiteral("error %1 (%2)").arg(e.number).arg(e.description);
}

// The expression is evaluated once, into e_, since both the check and the message need it. An
// Error converts to true when something failed. On failure QVERIFY2 returns from the enclosing
// function, so this fits only functions and lambdas that return void; savedReport(), which returns
// a string, chains its calls with || instead.
#define QVERIFY_OK(expr)                                                                                     \
    do {                                                                                                     \
        const Error e_ = (expr);                                                                             \
        QVERIFY2(!e_, qPrintable(describe(e_)));                                                             \
    } while (0)

// Month and day have one digit each, so the expected text "8/7/2004" also shows that no zeros are
// padded in. The time below is in the afternoon, so "14:30:15" shows a 24-hour clock.
const QDate kDate(2004, 8, 7);
const QDateTime kDateTime(QDate(2004, 8, 7), QTime(14, 30, 15));

// The block a report writes from A4: reference, text, money, count, date, date-time, nothing.
QVector<QVector<QVariant>> reportRows() {
    // Written from row 4, the first list lands in sheet row 4 and the second in row 5, seven
    // columns each. The second row holds the awkward values: an empty string, zeros, a leap day, a
    // null date-time and a bool. valuesSurviveSaving_data() names these cells by position, so a
    // changed order here must be followed there.
    return {
        {QString("000123"), QString("Acme Clinic"), 125.5, qlonglong(42), kDate, kDateTime, QVariant()},
        {QString("A-7"), QString(), 0.0, qlonglong(0), QDate(2024, 2, 29), QDateTime(), QVariant(true)},
    };
}

// A zip archive of stored (uncompressed) entries: enough for a .docx made by hand.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries) {
    // Zip numbers are little-endian: the low byte goes first, so 0x1234 is appended as 34 12. le32
    // builds on this by writing the low half before the high half.
    auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, quint16(v & 0xffff));
        le16(b, quint16(v >> 16));
    };
    // The central directory has to follow all the entries, so its records are collected aside in
    // the same loop and appended once the last entry is out.
    QByteArray out, central;
    for (const auto& [name, data] : entries) {
        // The checksum covers the uncompressed data. As entries are stored, these are the very
        // bytes appended below.
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Taken before the local header is appended, because the central record must point at that
        // header and not at the data. The first entry gets 0, the second 30 + name length + data
        // length of the first.
        const quint32 offset = quint32(out.size());
        // Local header and central record share their middle fields and must agree on them, so one
        // lambda writes both. The central form adds a field in front and five behind, the last of
        // them the entry's offset; that makes 46 bytes before the name against 30 in the local
        // form.
        auto header = [&](QByteArray& b, bool centralEntry) {
            le32(b, centralEntry ? 0x02014b50 : 0x04034b50);
            if (centralEntry)
                le16(b, 20);
            le16(b, 20);
            le16(b, 0);
            le16(b, 0); // stored
            le16(b, 0);
            le16(b, 0x21); // time and date: any valid one
            le32(b, crc);
            // Compressed size, then uncompressed size: the same number twice, since nothing is
            // compressed.
            le32(b, quint32(data.size()));
            le32(b, quint32(data.size()));
            le16(b, quint16(name.size()));
            le16(b, 0);
            if (centralEntry) {
                le16(b, 0);
                le16(b, 0);
                le16(b, 0);
                le32(b, 0);
                le32(b, offset);
            }
            b.append(name);
        };
        // The order matters: the data must start right behind its local header's name, with
        // nothing between them.
        header(out, false);
        out.append(data);
        header(central, true);
    }
    // Read before the directory is appended, so it is the directory's start. The end record
    // written below gives a reader the entry count, the directory's size and this position, from
    // which it finds every entry.
    const quint32 at = quint32(out.size());
    out.append(central);
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, quint16(entries.size()));
    le16(out, quint16(entries.size()));
    le32(out, quint32(central.size()));
    le32(out, at);
    le16(out, 0);
    return out;
}

// A text document whose one picture is a link to the URL, in the format of the suffix.
QByteArray documentLinkingTo(const QString& suffix, const QByteArray& url) {
    // The flat XML form is a single file, so no archive is needed. In every branch the URL goes
    // into the markup as it is, so callers must pass one without characters that XML or HTML would
    // need escaped, such as a quote or an ampersand.
    if (suffix == "fodt")
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"\n"
               " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"\n"
               " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"\n"
               " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"\n"
               " xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.3\"\n"
               " office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
               "<office:body><office:text><text:p>Linked picture: <draw:frame draw:name=\"pic\" "
               "text:anchor-type=\"as-char\"\n"
               " svg:width=\"1cm\" svg:height=\"1cm\"><draw:image xlink:href=\"" +
               url +
               "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame> "
               "end.</text:p>\n"
               "</office:text></office:body></office:document>";
    // Any suffix other than "fodt" and "html" falls through to the .docx built below.
    if (suffix == "html")
        return "<html><body><p>Linked picture: <img src=\"" + url +
               "\" width=\"8\" height=\"8\"> end.</p></body></html>";
    // .docx: the picture's relationship points outside the package.
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
        "</Types>";
    // The package-level relationship leads a reader from the archive's root to the main part; its
    // target must match the entry name "word/document.xml" in the archive.
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/>\n"
        "</Relationships>";
    // The Id "rId5" is what the picture's r:link in the document refers to, so the two must change
    // together. TargetMode "External" makes the target an address outside the package; without it
    // the URL would be taken as the name of a part inside.
    const QByteArray docRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
        "<Relationship Id=\"rId5\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"" +
        url +
        "\" TargetMode=\"External\"/>\n"
        "</Relationships>";
    // The blip uses r:link and not r:embed, so the document holds only the address and no picture
    // data. The extent is in EMU, 360000 to the centimetre, which gives the same 1 cm square as
    // the .fodt form.
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"\n"
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"\n"
        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"\n"
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"\n"
        " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">\n"
        "<w:body><w:p><w:r><w:t xml:space=\"preserve\">Linked picture: </w:t></w:r><w:r><w:drawing>\n"
        "<wp:inline><wp:extent cx=\"360000\" cy=\"360000\"/><wp:docPr id=\"1\" name=\"pic\"/>\n"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">\n"
        "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"pic\"/><pic:cNvPicPr/></pic:nvPicPr>\n"
        "<pic:blipFill><a:blip r:link=\"rId5\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>\n"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"360000\" cy=\"360000\"/></a:xfrm><a:prstGeom "
        "prst=\"rect\"/></pic:spPr>\n"
        "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r><w:r><w:t "
        "xml:space=\"preserve\"> end.</w:t></w:r></w:p></w:body>\n"
        "</w:document>";
    // The relationships of word/document.xml are looked up by name, in a _rels folder beside the
    // part with ".rels" added to its file name, so these entry names are fixed by the format.
    return storedZip({{"[Content_Types].xml", types},
                      {"_rels/.rels", rels},
                      {"word/document.xml", document},
                      {"word/_rels/document.xml.rels", docRels}});
}

} // namespace

// Printing needs the private scheduler; without it the test is skipped, except in CI.
#define REQUIRE_PRINTER()                                                                                    \
    do {                                                                                                     \
        QString why_;                                                                                        \
        if (!printerAvailable(&why_)) {                                                                      \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                QFAIL(qPrintable(why_));                                                                     \
            QSKIP(qPrintable(why_));                                                                         \
        }                                                                                                    \
    } while (0)

// Qt Test runs the private slots in the order they are declared, with initTestCase() first and
// cleanupTestCase() last, and calls a test once per row of its _data() function. All tests share
// the process-wide office and the files made in initTestCase(). A test that changes global state,
// such as the show handler, the office program or CUPS_SERVER, therefore has to put it back for
// those that follow.
class OfficeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void valuesSurviveSaving_data();
    void valuesSurviveSaving();
    void formattingSurvivesSaving_data();
    void formattingSurvivesSaving();
    void fittedWidthIsThatOfTheWidestCell_data();
    void fittedWidthIsThatOfTheWidestCell();
    void templateFileNeverChanges_data();
    void templateFileNeverChanges();
    void saveCopyReplacesAndLeavesNoPartialFile();
    void showHandsTheDocumentOver_data();
    void showHandsTheDocumentOver();
    void brokenPipeLeavesTheProcessAlone();
    void survivesKilledOffice_data();
    void survivesKilledOffice();
    void failuresAreReported_data();
    void failuresAreReported();

    void printsOnDefaultPrinter_data();
    void printsOnDefaultPrinter();
    void noDefaultPrinterIsAnError();

    void documentContent_data();
    void documentContent();
    void clipboardHoldsAllFormats_data();
    void clipboardHoldsAllFormats();
    void linkedPicturesAreNeverFetched_data();
    void linkedPicturesAreNeverFetched();

    void shutdownEndsTheOffice();
    void anotherThreadReadsUntilInterrupted();

private:
    // Only builds the path; whether the file exists is up to the test that uses it.
    QString fixture(const QString& name) const { return m_dir.filePath(name); }
    // Returns the path of a finished report of that type, or an empty string if any step of making
    // it failed.
    QString savedReport(const QString& suffix);
    bool printerAvailable(QString* why);
    QStringList capturedJobs() const;

    // Deleted with everything in it when the test object goes, so files made through fixture()
    // need no cleaning up of their own.
    QTemporaryDir m_dir;
    QString m_template; // Report.xls with the sheet "Report"
    // File suffix to the path of the report saved for it. A path is entered only after the save
    // and the close have both succeeded.
    QHash<QString, QString> m_saved;
    // Empty when the tests run without the scheduler's environment; printerAvailable() then
    // refuses.
    QString m_cupsDir;
    // Files passed to the show handler since a test last cleared the list, so that a test can
    // count its own.
    QStringList m_shown;
    // The same files but never cleared: cleanupTestCase() needs them all to find the folders to
    // delete.
    QStringList m_shownEver;
    // Stands in for opening the user's program. The result true reports success; a handler that
    // returns false makes show() fail with ShowFailed, as showHandsTheDocumentOver() checks.
    bool recordShown(const QString& file) {
        m_shown << file;
        m_shownEver << file;
        return true;
    }
};

void OfficeTest::initTestCase() {
    // Comes before the first use of the office, so that locations asked of QStandardPaths in this
    // process are the test ones from the start and the user's own files are left alone.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    m_cupsDir = qEnvironmentVariable("QW_CUPS_DIR");
    // Installed before any test can call show(), so that a shown document is recorded here and no
    // program opens on the desktop.
    office::setShowHandler([this](const QString& file) { return recordShown(file); });

    // The report workbook: a "Report" sheet behind another one, and a cell no report writes.
    Workbook wb;
    QVERIFY_OK(wb.create());
    QVERIFY_OK(wb.renameActiveSheet("Report"));
    // Row 10 lies below everything a report writes, which ends at row 5, so this cell must come
    // through unchanged. valuesSurviveSaving() looks for it in each file type.
    QVERIFY_OK(wb.setCellText(10, 5, "kept"));
    m_template = fixture("Report.xls");
    QVERIFY_OK(wb.saveCopyAs(m_template));
    QVERIFY_OK(wb.close());

    // Word-processor documents of every type, made from one HTML page.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(picture.save(&buffer, "PNG"));
    QFile html(fixture("source.html"));
    QVERIFY(html.open(QIODevice::WriteOnly));
    // The page carries one thing of each kind that documentContent() looks for: an accented
    // letter, bold text, a table and a picture. The accent is spelled as its two UTF-8 bytes, so
    // it does not depend on the encoding of this source. The picture is a data: URL, so the page
    // needs no second file.
    html.write("<html><head><meta charset=\"utf-8\"></head><body>"
               "<p>Dear caf\xc3\xa9 owner, <b>bold words</b> and plain ones.</p>"
               "<table><tr><td>cell one</td><td>cell two</td></tr></table>"
               "<p><img src=\"data:image/png;base64," +
               png.toBase64() + "\" width=\"8\" height=\"8\"></p></body></html>");
    // Closing flushes what QFile has buffered; the office is another process and reads the file
    // from disk.
    html.close();
    office::TextDocument doc;
    QVERIFY_OK(doc.open(html.fileName()));
    // All types are saved from the one open document, so the tests can expect the same text in
    // each of them. Plain text cannot carry bold or the picture, which is why its row in
    // documentContent_data() asks for no formatting.
    for (const char* ext : {"odt", "docx", "doc", "rtf", "txt"})
        QVERIFY_OK(doc.saveCopyAs(fixture(QStringLiteral("template.%1").arg(ext))));
    QVERIFY_OK(doc.close());
}

// The office is ended first, so that no process still uses the folders while they are removed.
void OfficeTest::cleanupTestCase() {
    office::shutdown();
    // The copies handed over sit in a folder of their own each, outside our temporary folder.
    for (const QString& file : qAsConst(m_shownEver))
        if (!file.startsWith(m_dir.path())) {
            // A file below our temporary folder is one that was handed over as itself, and
            // QTemporaryDir removes it. Without the check above, removing its folder here would
            // take all the fixtures along.
            QDir folder(QFileInfo(file).path());
            folder.removeRecursively();
            // rmdir removes only an empty folder, so the calls for the earlier copies fail
            // harmlessly and the one after the last copy succeeds.
            QDir().rmdir(QFileInfo(folder.path()).path()); // their common parent, once empty
        }
}

// The whole flow of a saved report, once per file type.
QString OfficeTest::savedReport(const QString& suffix) {
    // Many data rows ask for the same three files; each file is built on first demand and then
    // reused. A failed attempt is not remembered, so the next row tries again.
    if (m_saved.contains(suffix))
        return m_saved.value(suffix);
    Workbook wb;
    const QString out = fixture("saved-report." + suffix);
    // An Error is true on failure, so the chain stops at the first step that fails and the caller
    // gets an empty path. The bold block is rows 1 to 3 and columns 1 to 4, one column more than
    // the three headers, and formattingSurvivesSaving() checks just that edge.
    if (wb.open(m_template, Workbook::OpenMode::AsTemplate) || wb.activateSheet("Report") ||
        wb.setCellText(1, 1, "Acme Clinic Detail Report") || wb.setCellText(1, 2, "8/1/2004") ||
        wb.setCellText(1, 3, "8/31/2004") || wb.setCellText(3, 1, "Reference ID") ||
        wb.setCellText(3, 2, "Client") || wb.setCellText(3, 3, "Amount") ||
        wb.setColumnNumberFormat(1, "@") || wb.setBold(1, 1, 3, 4) || wb.setValues(4, 1, reportRows()) ||
        wb.fitColumns())
        return {};
    wb.setDisplayAlerts(false);
    if (wb.saveCopyAs(out) || wb.close())
        return {};
    // Entered last, so a path found in the cache belongs to a file that is complete and no longer
    // open here.
    m_saved.insert(suffix, out);
    return out;
}

void OfficeTest::valuesSurviveSaving_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("isDate");

    // Spreadsheets hold a date as the number of days since 30 December 1899, so 7 August 2004 is
    // 38206.
    const double date = QDate(1899, 12, 30).daysTo(kDate);
    // The time is the fraction of the day gone by: 14:30:15 is 52215 seconds, and 52215 / 86400 is
    // about 0.60434, giving 38206.60434.
    const double dateTime = date + (14 * 3600 + 30 * 60 + 15) / 86400.0;
    for (const char* suffix : {"xls", "xlsx", "ods"}) {
        // Puts the file type in front of each label, so a failure names the format and row names
        // stay distinct across the three rounds of the loop. The values streamed after it must
        // follow the order and types of the addColumn() calls above.
        auto row = [suffix](const char* what) -> QTestData& { return QTest::addRow("%s: %s", suffix, what); };
        const QString s = QString::fromLatin1(suffix);
        row("title is text") << s << 1 << 1 << int(CellInfo::Text) << QString("Acme Clinic Detail Report")
                             << 0.0 << false;
        row("header is text") << s << 3 << 3 << int(CellInfo::Text) << QString("Amount") << 0.0 << false;
        row("000123 keeps its zeros")
            << s << 4 << 1 << int(CellInfo::Text) << QString("000123") << 0.0 << false;
        row("money is a number") << s << 4 << 3 << int(CellInfo::Number) << QString("125.5") << 125.5
                                 << false;
        // A zero must stay a number with the text "0"; it is a different case from the empty cells
        // tested below.
        row("zero money is a number") << s << 5 << 3 << int(CellInfo::Number) << QString("0") << 0.0 << false;
        row("qlonglong is a number") << s << 4 << 4 << int(CellInfo::Number) << QString("42") << 42.0
                                     << false;
        row("date is a date") << s << 4 << 5 << int(CellInfo::Number) << QString("8/7/2004") << date << true;
        row("leap day is a date") << s << 5 << 5 << int(CellInfo::Number) << "2/29/2024"
                                  << double(QDate(1899, 12, 30).daysTo(QDate(2024, 2, 29))) << true;
        row("date-time is a date") << s << 4 << 6 << int(CellInfo::Number) << QString("8/7/2004 14:30:15")
                                   << dateTime << true;
        // Three ways of having no value, namely a null variant, a null date-time and an empty
        // string, must all leave a cell that is truly empty, not one holding a zero or an empty
        // text.
        row("null is empty") << s << 4 << 7 << int(CellInfo::Empty) << QString("") << 0.0 << false;
        row("null date is empty") << s << 5 << 6 << int(CellInfo::Empty) << QString("") << 0.0 << false;
        row("empty text is empty") << s << 5 << 2 << int(CellInfo::Empty) << QString("") << 0.0 << false;
        // A bool is expected as the word "True" in a text cell, not as a number.
        row("bool is text") << s << 5 << 7 << int(CellInfo::Text) << QString("True") << 0.0 << false;
        row("workbook's own cell is kept")
            << s << 10 << 5 << int(CellInfo::Text) << QString("kept") << 0.0 << false;
    }
}

void OfficeTest::valuesSurviveSaving() {
    QFETCH(QString, suffix);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, isDate);

    // The report comes from savedReport() but is read through a new Workbook, so the values
    // checked are those in the file and not ones kept in memory by the writer.
    const QString saved = savedReport(suffix);
    QVERIFY(!saved.isEmpty());
    Workbook wb;
    QVERIFY_OK(wb.open(saved));
    QVERIFY_OK(wb.activateSheet("Report"));
    CellInfo cell;
    QVERIFY_OK(wb.cell(row, column, &cell));
    QCOMPARE(int(cell.type), type);
    QCOMPARE(cell.text, text);
    // Compared with a tolerance, since a time of day is seldom an exact binary fraction. 1e-6 of a
    // day is about 0.09 seconds, so a time that is off by one second still fails. For text and
    // empty cells the number is not looked at.
    if (type == CellInfo::Number)
        QVERIFY2(qAbs(cell.value - value) < 1e-6, qPrintable(QString::number(cell.value, 'f', 8)));
    QCOMPARE(cell.isDate, isDate);
}

void OfficeTest::formattingSurvivesSaving_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xls") << "xls";
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("ods") << "ods";
}

void OfficeTest::formattingSurvivesSaving() {
    QFETCH(QString, suffix);
    const QString saved = savedReport(suffix);
    QVERIFY(!saved.isEmpty());
    Workbook wb;
    QVERIFY_OK(wb.open(saved));
    QStringList sheets;
    QVERIFY_OK(wb.sheetNames(&sheets));
    QVERIFY(sheets.contains("Report"));
    QVERIFY_OK(wb.activateSheet("Report"));
    QCOMPARE(wb.activeSheetName(), QString("Report"));

    bool bold = false;
    // The range counts as bold as a whole. It reaches column 4, where no header stands, so the
    // format must also survive on cells that are empty.
    QVERIFY_OK(wb.isBold(1, 1, 3, 4, &bold));
    QVERIFY2(bold, "rows 1 to 3 are bold up to the column right of the last header");
    QVERIFY_OK(wb.isBold(4, 1, 4, 1, &bold));
    QVERIFY2(!bold, "the data is not bold");
    // Column 5 is the first one right of the bold block, so this catches a format that spread
    // along the row when saved.
    QVERIFY_OK(wb.isBold(1, 5, 1, 5, &bold));
    QVERIFY2(!bold, "nothing right of the block is bold");

    QString format;
    QVERIFY_OK(wb.columnNumberFormat(1, &format));
    QCOMPARE(format, QString("@"));
    // Column 2 was given no format; this shows that the text format of column 1 stayed in its
    // column.
    QVERIFY_OK(wb.columnNumberFormat(2, &format));
    QVERIFY(format != "@");
}

void OfficeTest::fittedWidthIsThatOfTheWidestCell_data() {
    QTest::addColumn<QString>("widest");
    QTest::newRow("long text amid short ones") << "text";
    QTest::newRow("wide letters amid more narrow ones") << "letters";
    QTest::newRow("date-time amid small numbers") << "date-time";
    QTest::newRow("header above the block") << "header";
    QTest::newRow("text written over a block cell") << "overwrite";
}

// Fitting a long column measures only its likely widest cells; the width must be the one the
// office gives when it measures them all.
void OfficeTest::fittedWidthIsThatOfTheWidestCell() {
    QFETCH(QString, widest);
    // The block fills sheet rows 4 to 3003, and its index 1500 lands in row 1504, far from both
    // ends, so looking only at the first or last rows would miss the widest cell.
    const int rows = 3000, middle = 1500, top = 4;
    QVector<QVector<QVariant>> block(rows);
    // The filler decides what makes the case hard. With "letters" it is twenty narrow i's against
    // twelve wide M's, so the cell with the most characters is not the widest. With "date-time" it
    // is the digits 0 to 9, where the width depends on how the value is displayed.
    for (int r = 0; r < rows; ++r)
        block[r] = {widest == "letters"     ? QVariant(QString("iiiiiiiiiiiiiiiiiiii"))
                    : widest == "date-time" ? QVariant(double(r % 10))
                                            : QVariant(QString("ab"))};
    const QString text = widest == "letters" ? "MMMMMMMMMMMM" : "Acme Clinic of Greater Springfield";
    if (widest == "text" || widest == "letters")
        block[middle] = {text};
    if (widest == "date-time")
        block[middle] = {kDateTime};

    Workbook wb;
    QVERIFY_OK(wb.create());
    QVERIFY_OK(wb.setValues(top, 2, block));
    // Row 1504, the middle of the block. Only the "header" case moves it, to row 3, just above the
    // block; "overwrite" writes to it after setValues(), so the cell no longer holds what the
    // block was given.
    int row = top + middle;
    if (widest == "header") {
        row = 3;
        QVERIFY_OK(wb.setCellText(row, 2, text));
    } else if (widest == "overwrite") {
        QVERIFY_OK(wb.setCellText(row, 2, text));
    }
    // The same sheet loaded again has no record of its blocks: fitting it measures every cell.
    const QString unfitted = fixture("unfitted-" + widest + ".ods");
    // Saved before fitColumns(), so that the second workbook starts from the same unfitted widths
    // and both results come from fitting alone.
    QVERIFY_OK(wb.saveCopyAs(unfitted));
    QVERIFY_OK(wb.fitColumns());
    int width = 0;
    QVERIFY_OK(wb.columnWidth(2, &width));

    Workbook everyCell;
    QVERIFY_OK(everyCell.open(unfitted));
    QVERIFY_OK(everyCell.fitColumns());
    int expected = 0;
    QVERIFY_OK(everyCell.columnWidth(2, &expected));
    // The widths must be equal, with no tolerance: measuring fewer cells may save time but not
    // change the result.
    QCOMPARE(width, expected);

    // An empty column beside the block is fitted alike.
    int untouched = 0, fresh = 0;
    // Column 1 was never written to, so this compares what fitting does to a column without
    // content in the two workbooks.
    QVERIFY_OK(wb.columnWidth(1, &untouched));
    QVERIFY_OK(everyCell.columnWidth(1, &fresh));
    QCOMPARE(untouched, fresh);
}

void OfficeTest::templateFileNeverChanges_data() {
    QTest::addColumn<QString>("finish");
    QTest::newRow("copy saved, closed") << "save";
    QTest::newRow("shown to the user") << "show";
    QTest::newRow("printed") << "print";
    QTest::newRow("closed unsaved") << "close";
    QTest::newRow("released without close") << "release";
}

void OfficeTest::templateFileNeverChanges() {
    QFETCH(QString, finish);
    // Asked for before anything is opened, because the macro leaves the test function when there
    // is no printer. The other rows run without one.
    if (finish == "print")
        REQUIRE_PRINTER();
    // The hash shows changed content, and the modification time also shows a file that was
    // rewritten with the same bytes.
    const QByteArray before = fileHash(m_template);
    const QDateTime modified = QFileInfo(m_template).lastModified();
    {
        // Lives in a scope of its own, so that it is destroyed before the template is checked. For
        // "release" the destructor is the only thing that ends the workbook.
        Workbook wb;
        QVERIFY_OK(wb.open(m_template, Workbook::OpenMode::AsTemplate));
        QVERIFY(wb.isUntitled());
        QVERIFY_OK(wb.activateSheet("Report"));
        QVERIFY_OK(wb.setCellText(1, 1, "changed"));
        QVERIFY_OK(wb.setValues(4, 2, {{QString("x"), 1.0}}));
        if (finish == "save")
            QVERIFY_OK(wb.saveCopyAs(fixture("copy.xls")));
        else if (finish == "show")
            QVERIFY_OK(wb.show());
        else if (finish == "print")
            QVERIFY_OK(wb.print(1));
        if (finish != "release")
            QVERIFY_OK(wb.close());
    }
    QCOMPARE(fileHash(m_template), before);
    QCOMPARE(QFileInfo(m_template).lastModified(), modified);
    // Lock files start with a dot, so they are listed only with QDir::Hidden.
    QVERIFY2(QDir(m_dir.path()).entryList({".~lock*"}, QDir::Hidden | QDir::Files).isEmpty(),
             "no lock file beside the template");
}

void OfficeTest::saveCopyReplacesAndLeavesNoPartialFile() {
    QTemporaryDir dir;
    const QString target = dir.filePath("Acme Clinic Summary_0807.xls");
    // The target already exists and holds no workbook, so saving has to replace it; reading the
    // cell back at the end shows that nothing of the old content stayed.
    QFile junk(target);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("an earlier report of the same day");
    junk.close();
    // What an office killed during an earlier save leaves beside its target.
    QFile stray(dir.filePath("lu4021x8k2.tmp"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();

    Workbook wb;
    QVERIFY_OK(wb.open(m_template, Workbook::OpenMode::AsTemplate));
    QVERIFY_OK(wb.setCellText(1, 1, "replacement"));
    QVERIFY_OK(wb.saveCopyAs(target));
    // A save into a folder that does not exist must fail without creating that folder, and must
    // leave the workbook usable: it is closed normally on the next lines.
    const Error missing = wb.saveCopyAs(dir.filePath("no such folder/report.xls"));
    QCOMPARE(missing.number, long(office::SaveFailed));
    QVERIFY_OK(wb.close());
    // Folders and hidden files are listed too, so the target must be the only thing left: no
    // partial file, no lock, no stray temporary and no "no such folder".
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(target).fileName()});

    Workbook back;
    QVERIFY_OK(back.open(target));
    CellInfo cell;
    QVERIFY_OK(back.cell(1, 1, &cell));
    QCOMPARE(cell.text, QString("replacement"));
}

void OfficeTest::showHandsTheDocumentOver_data() {
    QTest::addColumn<bool>("asTemplate");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("handsOverItsOwnFile");
    QTest::newRow("untitled from a template: a template copy") << true << true << false;
    QTest::newRow("titled, changed: a template copy") << false << true << false;
    QTest::newRow("titled, unchanged: its own file") << false << false << true;
}

void OfficeTest::showHandsTheDocumentOver() {
    QFETCH(bool, asTemplate);
    QFETCH(bool, change);
    QFETCH(bool, handsOverItsOwnFile);

    const QString own = fixture("shown-source.xls");
    // QFile::copy does not overwrite, and each data row needs a fresh copy of the template under
    // this name.
    QFile::remove(own);
    QVERIFY(QFile::copy(m_template, own));
    // Clears what earlier rows recorded, so that the count of one below is about this call of
    // show() alone.
    m_shown.clear();
    Workbook wb;
    QVERIFY_OK(wb.open(own, asTemplate ? Workbook::OpenMode::AsTemplate : Workbook::OpenMode::Normal));
    // The user's program must not find the file "in use" by us.
    QVERIFY(!QFile::exists(fixture(".~lock.shown-source.xls#")));
    QVERIFY_OK(wb.activateSheet("Report"));
    if (change)
        QVERIFY_OK(wb.setCellText(2, 2, "shown text"));
    QVERIFY_OK(wb.show());
    QCOMPARE(m_shown.size(), 1);
    const QString handed = m_shown.first();
    if (handsOverItsOwnFile) {
        QCOMPARE(handed, QFileInfo(own).absoluteFilePath());
    } else {
        // The copy must carry the change made in memory, which was never saved to the source file.
        // It is opened here to prove that the handed-over file really holds "shown text".
        QVERIFY(handed != own);
        QCOMPARE(QFileInfo(handed).suffix(), QString("xlt"));
        Workbook copy;
        QVERIFY_OK(copy.open(handed, Workbook::OpenMode::AsTemplate));
        QVERIFY_OK(copy.activateSheet("Report"));
        CellInfo cell;
        QVERIFY_OK(copy.cell(2, 2, &cell));
        QCOMPARE(cell.text, QString("shown text"));
    }
    // Still ours after being shown: it can be saved and closed.
    QVERIFY_OK(wb.saveCopyAs(fixture("after-show.ods")));
    QVERIFY_OK(wb.close());

    // A handler that refuses must come out as ShowFailed. The recording handler is put back
    // afterwards, because the next rows count on it.
    office::setShowHandler([](const QString&) { return false; });
    Workbook again;
    QVERIFY_OK(again.open(own));
    QCOMPARE(again.show().number, long(office::ShowFailed));
    office::setShowHandler([this](const QString& file) { return recordShown(file); });
}

void OfficeTest::brokenPipeLeavesTheProcessAlone() {
    QVERIFY_OK(office::start());
    struct sigaction now {};
    // With a null new action sigaction only reports the present one, so the test does not disturb
    // what it checks.
    QCOMPARE(::sigaction(SIGPIPE, nullptr, &now), 0);
    // The default action of SIGPIPE ends the process, so writing to an office that has just died
    // would take the whole program down. Ignored, the write fails with an error that can be
    // handled.
    QVERIFY2(now.sa_handler == SIG_IGN, "SIGPIPE is ignored once an office runs");
    // Stray temporary files of an office go, only the office's pattern, only in that folder.
    QTemporaryDir dir;
    // The first two names match lu*.tmp and must go, even with nothing between "lu" and the dot.
    // "lunch.txt" has only the right start, "report.tmp" only the right end, and the last one
    // matches but lies in a subfolder, so these three stay.
    for (const char* name : {"lu1a2b3c.tmp", "lu.tmp", "lunch.txt", "report.tmp", "sub/lu9z.tmp"}) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path()));
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    office::removeStrayTempFiles(dir.path());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"lunch.txt", "report.tmp"}));
    QVERIFY(QFileInfo::exists(dir.filePath("sub/lu9z.tmp")));
}

void OfficeTest::survivesKilledOffice_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("waitForDeath");
    // Each moment is tried twice: with the death already noticed, and with the next call made at
    // once, when it may be the first to find the office gone.
    for (bool wait : {false, true}) {
        const char* how = wait ? "noticed dead" : "not yet noticed";
        QTest::addRow("between two cell writes, %s", how) << "writes" << wait;
        QTest::addRow("between writing and saving, %s", how) << "save" << wait;
        QTest::addRow("between two workbooks, %s", how) << "workbooks" << wait;
        QTest::addRow("before reading a document, %s", how) << "document" << wait;
    }
}

void OfficeTest::survivesKilledOffice() {
    QFETCH(QString, when);
    QFETCH(bool, waitForDeath);

    // SIGKILL cannot be caught, so the office gets no chance to save or clean up. A failed check
    // in here returns only from the lambda, which is why each place that may call it then asks
    // currentTestFailed().
    auto killOffice = [waitForDeath]() {
        const qint64 pid = office::processId();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        if (waitForDeath)
            QTRY_VERIFY_WITH_TIMEOUT(!office::isRunning(), 10000);
    };

    QVERIFY_OK(office::start());
    // Remembered so that the end of the test can tell a new office from one that was never killed.
    const qint64 before = office::processId();
    const QString out = fixture("killed-" + when + ".xls");
    if (when == "document") {
        killOffice();
        if (QTest::currentTestFailed())
            return;
        office::DocumentContent content;
        QVERIFY_OK(office::readDocumentContent(fixture("template.odt"), &content));
        QVERIFY(content.text.contains("bold words"));
    } else {
        Workbook wb;
        QVERIFY_OK(wb.open(m_template, Workbook::OpenMode::AsTemplate));
        QVERIFY_OK(wb.activateSheet("Report"));
        // These values are written before the office may be killed and are saved nowhere yet. They
        // must still be in the saved file, so the workbook has to be brought back to this state in
        // the new office.
        QVERIFY_OK(wb.setCellText(1, 1, "first"));
        QVERIFY_OK(wb.setValues(4, 1, reportRows()));
        if (when == "writes")
            killOffice();
        if (QTest::currentTestFailed())
            return;
        // In the "writes" case this is the first call after the kill, and it must succeed without
        // the caller doing anything about the lost office.
        QVERIFY_OK(wb.setCellText(2, 1, "second"));
        if (when == "save")
            killOffice();
        if (QTest::currentTestFailed())
            return;
        QVERIFY_OK(wb.saveCopyAs(out));
        QVERIFY_OK(wb.close());
        if (when == "workbooks")
            killOffice();
        if (QTest::currentTestFailed())
            return;

        // In the "workbooks" case the office died after the close, so this open is the call that
        // needs a new one.
        Workbook back;
        QVERIFY_OK(back.open(out));
        QVERIFY_OK(back.activateSheet("Report"));
        CellInfo cell;
        QVERIFY_OK(back.cell(1, 1, &cell));
        QCOMPARE(cell.text, QString("first"));
        QVERIFY_OK(back.cell(2, 1, &cell));
        QCOMPARE(cell.text, QString("second"));
        QVERIFY_OK(back.cell(4, 1, &cell));
        QCOMPARE(cell.text, QString("000123"));
    }
    QVERIFY(office::isRunning());
    // A different process id proves that the office was really replaced during the test.
    QVERIFY(office::processId() != before);
}

void OfficeTest::failuresAreReported_data() {
    QTest::addColumn<QString>("failure");
    // The numbers are cast to long so that they match the column's type and that of Error::number;
    // QFETCH and QCOMPARE both insist on equal types.
    QTest::addColumn<long>("number");
    QTest::newRow("workbook file missing") << "missing file" << long(office::FileNotFound);
    QTest::newRow("sheet missing") << "missing sheet" << long(office::NoSuchSheet);
    QTest::newRow("ragged block") << "ragged" << long(office::InvalidArgument);
    QTest::newRow("cell outside the sheet") << "outside" << long(office::InvalidArgument);
    QTest::newRow("no format for the extension") << "extension" << long(office::UnsupportedFormat);
    QTest::newRow("workbook not open") << "not open" << long(office::NoDocument);
    QTest::newRow("zero copies") << "copies" << long(office::InvalidArgument);
    QTest::newRow("text document as a workbook") << "not a workbook" << long(office::LoadFailed);
    QTest::newRow("document file missing") << "missing document" << long(office::FileNotFound);
    QTest::newRow("office program missing") << "no office" << long(office::OfficeNotFound);
    QTest::newRow("office program that does not start") << "bad office" << long(office::OfficeStartFailed);
}

void OfficeTest::failuresAreReported() {
    QFETCH(QString, failure);
    QFETCH(long, number);

    Workbook wb;
    Error e;
    if (failure == "missing file") {
        e = wb.open(fixture("nothing-here.xls"));
    } else if (failure == "missing document") {
        office::DocumentContent content;
        e = office::readDocumentContent(fixture("nothing-here.docx"), &content);
    } else if (failure == "not a workbook") {
        e = wb.open(fixture("template.odt"));
    } else if (failure == "no office" || failure == "bad office") {
        // The office must not be running, or opening the workbook would not have to start a
        // program and the replaced path would never be tried.
        office::shutdown();
        const QString fake = fixture("fake-office/soffice");
        if (failure == "bad office") {
            QDir().mkpath(QFileInfo(fake).path());
            QFile script(fake);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // This program exists and can be executed but ends at once with status 3, which must
            // give OfficeStartFailed. In the "no office" case the path is never created, which
            // must give OfficeNotFound.
            script.write("#!/bin/sh\nexit 3\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        office::setOfficeProgram(failure == "bad office" ? fake : fixture("no-office/soffice"));
        e = wb.open(m_template);
        // Undone before the checks, as these return on failure, and because the same test opens a
        // workbook with the real office further down.
        office::setOfficeProgram(QString());
    } else if (failure == "not open") {
        // The workbook was never opened, so there is no document to write to.
        e = wb.setCellText(1, 1, "x");
    } else {
        // The remaining cases need an open workbook and a wrong argument. Rows and columns count
        // from 1, so row 0 is outside the sheet; the ragged block has two values in its first row
        // and one in its second.
        QVERIFY_OK(wb.open(m_template, Workbook::OpenMode::AsTemplate));
        if (failure == "missing sheet")
            e = wb.activateSheet("Sheet9");
        else if (failure == "ragged")
            e = wb.setValues(4, 1, {{1.0, 2.0}, {3.0}});
        else if (failure == "outside")
            e = wb.setCellText(0, 1, "x");
        else if (failure == "extension")
            e = wb.saveCopyAs(fixture("report.docx"));
        else if (failure == "copies")
            e = wb.print(0);
    }
    QCOMPARE(e.number, number);
    QVERIFY(bool(e));
    QVERIFY(!e.description.isEmpty());

    // Nothing is left broken: the next operation works.
    Workbook next;
    // Matters most after the two program cases, where the office was shut down and has to be
    // started anew here.
    QVERIFY_OK(next.open(m_template, Workbook::OpenMode::AsTemplate));
    QVERIFY_OK(next.activateSheet("Report"));
}

bool OfficeTest::printerAvailable(QString* why) {
    // The reason is set only when the result is false. An "unavailable" file in the scheduler's
    // folder means that it could not be started, and the file's content says why.
    if (m_cupsDir.isEmpty()) {
        *why = "QW_CUPS_DIR is not set: run through ctest";
    } else if (QFile::exists(m_cupsDir + "/unavailable")) {
        QFile f(m_cupsDir + "/unavailable");
        f.open(QIODevice::ReadOnly);
        *why = "private CUPS scheduler unavailable: " + QString::fromUtf8(f.readAll()).trimmed();
    } else {
        return true;
    }
    return false;
}

// One .copies file stands for one captured job, so the length of this list is the number of jobs
// printed so far.
QStringList OfficeTest::capturedJobs() const {
    return QDir(m_cupsDir + "/out").entryList({"job-*.copies"}, QDir::Files, QDir::Name);
}

void OfficeTest::printsOnDefaultPrinter_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("copies");
    QTest::newRow("workbook, one copy") << "workbook" << 1;
    QTest::newRow("workbook, three copies") << "workbook" << 3;
    QTest::newRow("PDF file, two copies") << "pdf" << 2;
}

void OfficeTest::printsOnDefaultPrinter() {
    QFETCH(QString, what);
    QFETCH(int, copies);
    REQUIRE_PRINTER();
    QCOMPARE(office::defaultPrinter(), QString("capture"));

    // Jobs of earlier rows stay in the folder, so the new one is found by comparing with this
    // list.
    const QStringList before = capturedJobs();
    if (what == "workbook") {
        Workbook wb;
        QVERIFY_OK(wb.open(m_template, Workbook::OpenMode::AsTemplate));
        QVERIFY_OK(wb.setCellText(1, 1, "printed"));
        QVERIFY_OK(wb.print(copies));
    } else {
        Workbook wb;
        QVERIFY_OK(wb.open(m_template, Workbook::OpenMode::AsTemplate));
        QVERIFY_OK(wb.saveCopyAs(fixture("to-print.pdf")));
        QVERIFY_OK(office::printPdf(fixture("to-print.pdf"), copies, "to print"));
    }
    // Printing goes on after the call returns, so the job is waited for, up to 30 seconds. The
    // count must grow by exactly one: three copies are expected as one job with a copy count of 3,
    // not as three jobs.
    QTRY_COMPARE_WITH_TIMEOUT(capturedJobs().size(), before.size() + 1, 30000);
    QString job;
    for (const QString& j : capturedJobs())
        if (!before.contains(j))
            job = j;
    QFile copiesFile(m_cupsDir + "/out/" + job);
    QVERIFY(copiesFile.open(QIODevice::ReadOnly));
    QCOMPARE(copiesFile.readAll().trimmed().toInt(), copies);
    // The scheduler's output for a job is a pair of files that differ only in suffix, so
    // "job-1.copies" belongs to "job-1.pdf".
    QFile pdf(m_cupsDir + "/out/" + QString(job).replace(".copies", ".pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
}

void OfficeTest::noDefaultPrinterIsAnError() {
    // A variable that is not set gives a null array, unlike one set to nothing. The difference is
    // used below to unset it again or to restore its value.
    const QByteArray server = qgetenv("CUPS_SERVER");
    // No scheduler listens on this socket, so no printer can be found, whatever the machine really
    // has. The test therefore needs no private scheduler and does not call REQUIRE_PRINTER.
    qputenv("CUPS_SERVER", QFile::encodeName(fixture("no-scheduler.sock")));
    Workbook wb;
    QVERIFY_OK(wb.open(m_template, Workbook::OpenMode::AsTemplate));
    const Error viaWorkbook = wb.print(1);
    QVERIFY_OK(wb.saveCopyAs(fixture("nowhere.pdf")));
    const Error viaFile = office::printPdf(fixture("nowhere.pdf"), 1);
    // Asked while the variable still points nowhere. All results are collected first and compared
    // only after the environment is restored, because a failed comparison leaves the function.
    const QString printer = office::defaultPrinter();
    if (server.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", server);
    QCOMPARE(viaWorkbook.number, long(office::NoPrinter));
    QCOMPARE(viaFile.number, long(office::NoPrinter));
    QVERIFY(!viaFile.description.isEmpty());
    QVERIFY(printer.isEmpty());
}

void OfficeTest::documentContent_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("formatted");
    QTest::newRow(".odt") << "template.odt" << true;
    QTest::newRow(".docx") << "template.docx" << true;
    QTest::newRow(".doc") << "template.doc" << true;
    QTest::newRow(".rtf") << "template.rtf" << true;
    QTest::newRow(".html") << "source.html" << true;
    QTest::newRow(".txt") << "template.txt" << false;
}

void OfficeTest::documentContent() {
    QFETCH(QString, file);
    QFETCH(bool, formatted);

    // Reading a document must not write to it; the hash is compared again at the end.
    const QByteArray before = fileHash(fixture(file));
    office::DocumentContent content;
    QVERIFY_OK(office::readDocumentContent(fixture(file), &content));

    // The bold words stand inside the sentence, so this also shows that a change of format puts no
    // break or extra space into the plain text.
    QVERIFY2(content.text.contains(QString::fromUtf8("Dear caf\xc3\xa9 owner, bold words and plain ones.")),
             qPrintable(content.text));
    QVERIFY(content.text.contains("cell one"));
    // The text must come without a byte order mark in front and, as the next check says, with
    // plain line feeds only.
    QVERIFY(!content.text.startsWith(QChar(0xfeff)));
    QVERIFY(!content.text.contains('\r'));

    QVERIFY(content.rtf.startsWith("{\\rtf"));
    QVERIFY(content.rtf.contains("bold words"));
    // The HTML filter wraps long lines.
    QVERIFY(QString::fromUtf8(content.html).simplified().contains("bold words"));
    if (formatted) {
        // Looks for the RTF control word \b itself: "\b " matches, while longer words that begin
        // alike, such as "\blue", are ruled out because a letter follows.
        QVERIFY2(QString::fromLatin1(content.rtf).contains(QRegularExpression("\\\\b(?![a-z])")),
                 "the RTF has bold");
        // Bold may be written as a tag in either case or as a style, and any of them will do.
        QVERIFY2(content.html.contains("<b>") || content.html.contains("<B>") ||
                     content.html.contains("font-weight"),
                 "the HTML has bold");
        QVERIFY2(content.rtf.contains("\\pict"), "the RTF has the picture");
        QVERIFY2(content.html.contains("src=\"data:image/"), "the HTML has the picture inline");
    }
    QCOMPARE(fileHash(fixture(file)), before);
}

void OfficeTest::clipboardHoldsAllFormats_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow(".docx") << "template.docx";
    QTest::newRow(".odt") << "template.odt";
    QTest::newRow(".txt") << "template.txt";
}

void OfficeTest::clipboardHoldsAllFormats() {
    QFETCH(QString, file);
    // Without this, formats left by an earlier row could satisfy the checks below.
    QGuiApplication::clipboard()->clear();
    QVERIFY_OK(office::copyDocumentToClipboard(fixture(file)));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    // RTF is offered under two names, since programs differ in which one they ask for.
    for (const char* format : {"text/rtf", "application/rtf", "text/html", "text/plain"})
        QVERIFY2(mime->hasFormat(format), format);
    QVERIFY(mime->data("text/rtf").startsWith("{\\rtf"));
    QVERIFY(QString::fromUtf8(mime->data("text/html")).simplified().contains("bold words"));
    QVERIFY(mime->text().contains("bold words"));
}

void OfficeTest::linkedPicturesAreNeverFetched_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("web"); // a web address, else a file: address of a FIFO outside
    for (const char* suffix : {"fodt", "docx", "html"})
        for (bool web : {true, false})
            QTest::addRow("%s, %s", suffix, web ? "http picture" : "file: picture") << QString(suffix) << web;
}

void OfficeTest::linkedPicturesAreNeverFetched() {
    QFETCH(QString, suffix);
    QFETCH(bool, web);

    // Anything that asks for the picture is counted: a connection to the server, or a reader of
    // the FIFO (which would block it until a writer comes).
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Atomic because the server's handler counts on this thread and the watcher on its own.
    std::atomic<int> asked{0};
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            ++asked;
            s->abort();
            s->deleteLater();
        }
    });
    QTemporaryDir outside;
    // The FIFO lies in a folder apart from the document's, so the address leads outside the place
    // the document was loaded from.
    const QString fifo = outside.filePath("picture.png");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        // A FIFO opens for writing without blocking only while someone has it open for reading.
        while (!done) {
            // Without a reader this open fails at once and nothing is counted. With one it
            // succeeds, and closing it again gives the reader an end of file, so an office that
            // did open the picture fails the test and does not hang it.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ++asked;
                ::close(fd); // the reader sees the end and goes on
            }
            QThread::msleep(20);
        }
    });

    const QByteArray url =
        web ? QStringLiteral("http://127.0.0.1:%1/picture.png").arg(server.serverPort()).toUtf8()
            : QUrl::fromLocalFile(fifo).toEncoded();
    const QString file = m_dir.filePath(QStringLiteral("linked-%1-%2.%3").arg(suffix).arg(web).arg(suffix));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(documentLinkingTo(suffix, url));
    f.close();

    QGuiApplication::clipboard()->clear();
    // The error is kept and checked after the join, because returning here would destroy a thread
    // that is still running, which ends the program.
    const Error e = office::copyDocumentToClipboard(file);
    // The server's signal arrives only through the event loop, which did not necessarily run
    // during the call.
    QCoreApplication::processEvents(); // connections made meanwhile are counted
    done = true;
    // The count is read only after the watcher has ended, so it can no longer change.
    watcher.join();
    QVERIFY_OK(e);
    QCOMPARE(asked.load(), 0);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QVERIFY(mime->text().contains("Linked picture"));
    // The address itself must not reach the clipboard either, or the program that pastes the
    // content could fetch the picture. For the FIFO the folder's path is looked for.
    const QByteArray where = web ? QByteArray("127.0.0.1") : QFile::encodeName(outside.path());
    for (const char* format : {"text/rtf", "text/html"})
        QVERIFY2(!mime->data(format).contains(where), mime->data(format).constData());
}

void OfficeTest::shutdownEndsTheOffice() {
    QVERIFY_OK(office::start());
    const qint64 pid = office::processId();
    QVERIFY(pid > 0);
    office::shutdown();
    QVERIFY(!office::isRunning());
    QCOMPARE(office::processId(), qint64(0));
    // Signal 0 sends nothing and only asks whether the process exists. A child that has ended but
    // was not waited for would still be found, so this also shows that it was reaped.
    QVERIFY2(::kill(pid_t(pid), 0) != 0, "the process is gone");
    // And the next use starts it again.
    Workbook wb;
    QVERIFY_OK(wb.open(m_template, Workbook::OpenMode::AsTemplate));
    QVERIFY(office::isRunning());
}

// A document read on another thread than the one that started the office; interrupt() ends the
// office under a call that waits on it, after which that thread never starts one of its own and
// the starting thread's next call does.
void OfficeTest::anotherThreadReadsUntilInterrupted() {
    // Started on this thread on purpose: the cases below depend on which thread started the
    // office.
    QVERIFY_OK(office::start());
    const qint64 pid = office::processId();
    QVERIFY(pid > 0);
    {
        office::CountedText counted;
        Error e;
        std::thread reader([&] { e = office::readCountedText(fixture("template.odt"), true, &counted); });
        // The reader writes both the error and the text, so they may be looked at only after the
        // join.
        reader.join();
        QVERIFY_OK(e);
        QVERIFY(counted.text.contains("bold words"));
        QVERIFY(counted.lines > 0);
        // The same process id shows that the reader used the running office and did not start
        // another.
        QCOMPARE(office::processId(), pid);
    }
    {
        // Stopped, as an office stuck on a document: the reader waits until the office is ended.
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        office::CountedText counted;
        Error e;
        std::thread reader([&] { e = office::readCountedText(fixture("template.odt"), true, &counted); });
        // Called from this thread while the reader may be waiting or may not have begun its call
        // yet. Either way join() must come back and the read must have failed; which error it was
        // is left open here.
        office::interrupt();
        reader.join();
        QVERIFY(e);
        QVERIFY(!office::isRunning());
        QCOMPARE(office::processId(), qint64(0));
    }
    {
        office::CountedText counted;
        Error e;
        std::thread reader([&] { e = office::readCountedText(fixture("template.odt"), false, &counted); });
        reader.join();
        // With the office gone, a read on a thread that did not start it must report the lost
        // connection, and the process id of 0 shows that it started none.
        QCOMPARE(e.number, long(office::OfficeConnectionLost));
        QCOMPARE(office::processId(), qint64(0));
    }
    office::CountedText counted;
    // The same call on the starting thread does start a new office, so the interruption is not
    // lasting for this thread.
    QVERIFY_OK(office::readCountedText(fixture("template.odt"), false, &counted));
    QVERIFY(counted.text.contains("bold words"));
    QVERIFY(office::processId() != 0 && office::processId() != pid);
}

// Creates the application object that the clipboard and the event loop need, then runs the slots.
// The .moc file is included below because the Q_OBJECT class is declared in this .cpp file and not
// in a header.
QTEST_MAIN(OfficeTest)
#include "tst_office.moc"
