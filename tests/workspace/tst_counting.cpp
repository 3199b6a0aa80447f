// Counting the finished document: the counting rules, documents of every kind read through the office
// or directly, failures that change nothing, and the count taken into the loaded job and saved.
#include "domain/DocumentCount.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/OffThread.h"
#include "reporting/frmReport.h"
#include "storage/Journal.h"
#include "storage/Settings.h"
#include "storage/modMain.h"
#include "support/TestApp.h"
#include "workspace/DocumentText.h"
#include "workspace/frmJobs.h"
#ifdef QW_HAVE_OFFICE
#include "platform/office/Office.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/TextDocument.h"
#endif

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using DocumentCount::Rule;
using platform::FileDialog;
using platform::MessageBox;

// Rule is carried as a column of the test data (addColumn<Rule>, QFETCH), which stores values in
// QVariant, so it must be known to Qt's meta-type system.
Q_DECLARE_METATYPE(DocumentCount::Rule)

namespace {

// The body of every fixture document, with the counts of its text as Python's regex module finds
// them: grapheme clusters (\X) that are no line ends 89, of those not white space 70, lines holding
// such a cluster 7. Paragraphs: the first with three spaces in a row, a tab, Greek, Cyrillic,
// Japanese, an emoji with its skin tone, a flag, a family joined by zero-width joiners and an e with
// a combining acute accent; an empty one; one with a line break; a table of 2 x 2 cells with an empty
// one; one of three spaces; the last.
const QDate kDay(2024, 2, 14);

// The sum over the lines of the body: 48 + 8 + 8 + 2 + 3 + 2 + 3 + 15 = 89 characters. Taking off
// the white space leaves 36 + 7 + 7 + 2 + 2 + 2 + 0 + 14 = 70. The gross lines are the first
// paragraph, the two halves of the broken one, three filled cells and the last paragraph. A change
// to the fixture text has to be worked through here, in kLaidOutLines and in the line figures of
// countIsTakenIntoTheJobAndSaved_data.
constexpr qint64 kWithSpaces = 89, kWithoutSpaces = 70, kGrossLines = 7;
// Laid out by the office, the table's two rows are a line each, not a line a cell.
constexpr qint64 kLaidOutLines = 6;

// The root of the fixture documents, with the namespaces they use.
const QByteArray kFodtRoot = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"\n"
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"\n"
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"\n"
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"\n"
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"\n"
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"\n"
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n");

QByteArray fixtureFodt() {
    // Runs of spaces are written as text:s and the tab as text:tab, because OpenDocument collapses
    // literal white space. The header, the footer and the comment hold words in capitals that
    // occur nowhere in the body, so documentsCountedByRule can search the text read for them.
    return kFodtRoot +
           QByteArrayLiteral(
               "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
               "fo:page-width=\"21cm\" fo:page-height=\"29.7cm\"/><style:header-style/><style:footer-style/>"
               "</style:page-layout></office:automatic-styles>\n"
               "<office:master-styles><style:master-page style:name=\"Standard\" "
               "style:page-layout-name=\"pm1\">"
               "<style:header><text:p>HEADER TEXT</text:p></style:header>"
               "<style:footer><text:p>FOOTER TEXT</text:p></style:footer>"
               "</style:master-page></office:master-styles>\n"
               "<office:body><office:text>\n"
               "<text:p>Dr.<text:s text:c=\"3\"/>M\xC3\xBCller<text:tab/>said: "
               "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
               "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E "
               "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA "
               "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 e\xCC\x81"
               "<office:annotation><dc:creator>Reviewer</dc:creator><text:p>COMMENT TEXT</text:p>"
               "</office:annotation> end.</text:p>\n"
               "<text:p/>\n"
               "<text:p>Line one<text:line-break/>line two</text:p>\n"
               "<table:table table:name=\"T1\"><table:table-column table:number-columns-repeated=\"2\"/>\n"
               "<table:table-row><table:table-cell><text:p>A1</text:p></table:table-cell>"
               "<table:table-cell><text:p>B 1</text:p></table:table-cell></table:table-row>\n"
               "<table:table-row><table:table-cell><text:p>A2</text:p></table:table-cell>"
               "<table:table-cell><text:p/></table:table-cell></table:table-row>\n"
               "</table:table>\n"
               "<text:p><text:s text:c=\"3\"/></text:p>\n"
               "<text:p>Last paragraph.</text:p>\n"
               "</office:text></office:body></office:document>\n");
}

// The same text as plain text, paragraphs and table cells one a line.
QString fixtureText(const QString& lineEnd) {
    // Ten lines, of which two are empty and one holds only spaces, which leaves the 7 of
    // kGrossLines. The text has to stay in step with the body of fixtureFodt, since both are
    // checked against the same character counts.
    const QStringList lines{
        QString::fromUtf8(
            "Dr.   M\xC3\xBCller\tsaid: \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E "
            "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA "
            "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
            "e\xCC\x81 end."),
        QString(),
        QStringLiteral("Line one"),
        QStringLiteral("line two"),
        QStringLiteral("A1"),
        QStringLiteral("B 1"),
        QStringLiteral("A2"),
        QString(),
        QStringLiteral("   "),
        QStringLiteral("Last paragraph."),
    };
    // The line end goes between lines only, so the last line has none; bom.txt adds one itself to
    // cover a text that ends with a line end.
    return lines.join(lineEnd);
}

// The fixture's count by the rule; gross lines as laid out for a word-processor document, a line a
// paragraph for a plain text file.
qint64 expected(Rule rule, const QString& file = QStringLiteral("lf.txt")) {
    // Only gross lines depend on the kind of file: lf.txt gives 7 because each cell has its own
    // line, body.docx gives 6 because A1 and B 1 share a row. The default file name therefore
    // stands for the plain text figures.
    return rule == Rule::WithSpaces           ? kWithSpaces
           : rule == Rule::WithoutSpaces      ? kWithoutSpaces
           : DocumentCount::isPlainText(file) ? kGrossLines
                                              : kLaidOutLines;
}

// A short write counts as a failure too, so a fixture cut off by a full disk stops the test at its
// QVERIFY and does not show up later as a wrong count.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A file that cannot be opened gives the same empty bytes as an empty file, so callers compare
// with content known not to be empty.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A document of the layout fixtures: pages whose text is 12 cm wide, in Liberation Mono at 10 pt (6 pt a
// character: 56 characters a line), with the body given; `master` is the master page's header and
// footer, `changes` the tracked changes the body refers to.
QByteArray laidOutFodt(const QByteArray& body, const QByteArray& master = QByteArray(),
                       const QByteArray& changes = QByteArray()) {
    // The text width is the 16 cm page less two margins of 2 cm. 12 cm are about 340 pt, and at 6
    // pt a character 56 whole characters fit. Hyphenation is off so that a line breaks only
    // between words; a substituted font of another width would change the line counts.
    return kFodtRoot +
           QByteArrayLiteral(
               "<office:font-face-decls><style:font-face style:name=\"Liberation Mono\" "
               "svg:font-family=\"&apos;Liberation Mono&apos;\" style:font-family-generic=\"modern\" "
               "style:font-pitch=\"fixed\"/></office:font-face-decls>\n"
               "<office:styles><style:default-style style:family=\"paragraph\"><style:text-properties "
               "style:font-name=\"Liberation Mono\" fo:font-size=\"10pt\" fo:hyphenate=\"false\"/>"
               "</style:default-style></office:styles>\n"
               "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
               "fo:page-width=\"16cm\" fo:page-height=\"29.7cm\" fo:margin-left=\"2cm\" "
               "fo:margin-right=\"2cm\" fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\"/>"
               "<style:header-style/><style:footer-style/></style:page-layout></office:automatic-styles>\n"
               "<office:master-styles><style:master-page style:name=\"Standard\" "
               "style:page-layout-name=\"pm1\">") +
           master +
           QByteArrayLiteral("</style:master-page></office:master-styles>\n<office:body><office:text>\n") +
           changes + body + QByteArrayLiteral("\n</office:text></office:body></office:document>\n");
}

// The file dragged onto the job frame and dropped there, as the desktop does it; false when the frame
// refused the drag.
bool dropOnJob(frmJobs* w, const QString& path) {
    // The events only refer to this object and do not own it; it may live on the stack because
    // sendEvent delivers synchronously and returns after the frame has handled the event.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->frJob, &enter);
    // A drop is sent only after an accepted drag, as a real drag does it. Without this check a
    // frame that refuses files could still be handed one.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The drop handler has run to its end when this returns, so callers can check the job's
    // figures on the next line.
    QCoreApplication::sendEvent(w->frJob, &drop);
    return true;
}

// The words are joined by single spaces with none at the end, so 30 words of 4 letters make 30 * 4
// + 29 = 149 characters.
QByteArray repeated(const char* word, int times) {
    QByteArrayList words;
    for (int i = 0; i < times; ++i)
        words << word;
    return words.join(' ');
}

// Shared by the deletion and the insertion of the tracked changes fixture; the creator and the
// date are no part of the document's text and must not be counted.
const QByteArray kChangeInfo = QByteArrayLiteral(
    "<office:change-info><dc:creator>Reviewer</dc:creator><dc:date>2024-02-01T10:00:00</dc:date>"
    "</office:change-info>");

// The layout fixtures: name, document, and the counts worked out by hand.
struct LaidOut {
    // Used in the names of the test rows only; the files are named by the document's index in the
    // list.
    const char* name;
    QByteArray fodt;
    qint64 withSpaces, withoutSpaces, lines;
    // Whether the document holds tracked changes, in which case the job frame's label has to end
    // with the note that they were accepted.
    bool changes;
};

// The position in this list is the number in the file name laid-out-N. The data function and the
// test each build the list anew and rely on the same order, so an entry must not depend on
// anything that changes between calls.
QVector<LaidOut> laidOutDocuments() {
    // The line counts follow from the 56 characters that fit a line. Text outside the body adds
    // nothing: the footnote document counts only "Body text." with 10 characters, 9 without the
    // space, and the header and footer document only "One" and "Two". The empty paragraph after
    // the table adds no line either.
    return {
        // 30 words of 4 letters: 11 words (54 characters) fill a line of 56, so 11, 11 and 8.
        {"a wrapped paragraph", laidOutFodt("<text:p>" + repeated("abcd", 30) + "</text:p>"), 30 * 4 + 29,
         30 * 4, 3, false},
        // A line before, and a line for each row of two cells.
        {"a table",
         laidOutFodt(
             "<text:p>Before</text:p><table:table table:name=\"T1\"><table:table-column "
             "table:number-columns-repeated=\"2\"/><table:table-row><table:table-cell><text:p>A1</text:p>"
             "</table:table-cell><table:table-cell><text:p>B 1</text:p></table:table-cell></table:table-row>"
             "<table:table-row><table:table-cell><text:p>A2</text:p></table:table-cell><table:table-cell>"
             "<text:p/></table:table-cell></table:table-row></table:table><text:p/>"),
         6 + 2 + 3 + 2, 6 + 2 + 2 + 2, 3, false},
        {"a header and footer",
         laidOutFodt("<text:p>One</text:p><text:p>Two</text:p>",
                     "<style:header><text:p>HEADER TEXT</text:p></style:header><style:footer><text:p>FOOTER "
                     "TEXT</text:p></style:footer>"),
         6, 6, 2, false},
        {"a footnote",
         laidOutFodt(
             "<text:p>Body text.<text:note text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1"
             "</text:note-citation><text:note-body><text:p>FOOTNOTE "
             "TEXT</text:p></text:note-body></text:note>"
             "</text:p>"),
         10, 9, 1, false},
        // "Keep this added end." once accepted; with its 20 deleted words shown it would take three lines.
        {"tracked changes",
         laidOutFodt(
             "<text:p>Keep <text:change text:change-id=\"ct1\"/>this <text:change-start "
             "text:change-id=\"ct2\"/>added <text:change-end text:change-id=\"ct2\"/>end.</text:p>",
             QByteArray(),
             "<text:tracked-changes><text:changed-region xml:id=\"ct1\" text:id=\"ct1\"><text:deletion>" +
                 kChangeInfo + "<text:p>" + repeated("gone", 20) +
                 " </text:p></text:deletion></text:changed-region><text:changed-region xml:id=\"ct2\" "
                 "text:id=\"ct2\"><text:insertion>" +
                 kChangeInfo + "</text:insertion></text:changed-region></text:tracked-changes>"),
         20, 17, 1, true},
        {"a comment",
         laidOutFodt(
             "<text:p>Noted<office:annotation><dc:creator>Reviewer</dc:creator><text:p>COMMENT TEXT</text:p>"
             "</office:annotation> text.</text:p>"),
         11, 10, 1, false},
    };
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around each
// data row. A row thus starts with a fresh application folder, while the fixture folder and the
// office process are shared by the whole run. A test that stops or ends the office has to leave it
// usable for the rows that follow.
class tst_counting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rules_data();
    void rules();
    void documentsCountedByRule_data();
    void documentsCountedByRule();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void whatIsNoDocumentIsSaid_data();
    void whatIsNoDocumentIsSaid();
    void countIsTakenIntoTheJobAndSaved_data();
    void countIsTakenIntoTheJobAndSaved();
    void typedCountOverACountedOne();
    void onlyLineJobsCount();
    void documentStaysAsItWas();
    void documentsCountedAsLaidOut_data();
    void documentsCountedAsLaidOut();
    void windowGoesOnWhileTheOfficeReads();
    void givenUpCountChangesNothing_data();
    void givenUpCountChangesNothing();

private:
    // Loads a new Line job of a type with the rule into the job frame.
    frmJobs* loadJob(Rule rule, long charLine = 65);
    // Counting the file into a job with 1000 characters typed: one message that names the file and
    // says `message`, and the job's figures as they were.
    void countRefused(const QString& path, const QString& message);
    // Only builds the path and does not look whether the file exists; the row for a missing file
    // depends on that.
    QString fixture(const QString& name) const { return m_dir.filePath(name); }
    // The running office, stopped (SIGSTOP) as an office stuck on a document is: whatever is asked of
    // it waits until it goes on. Its process id.
    qint64 stopOffice();
    // Lives as long as the test object, so files made by one row are still there for later ones;
    // the folder is removed with its content when the object goes.
    QTemporaryDir m_dir;
    // The process id while the office is stopped by stopOffice, otherwise 0. It must be set to 0
    // once the office goes on or has ended, because cleanup sends SIGCONT to whatever process has
    // this id.
    qint64 m_stopped = 0;
};

void tst_counting::initTestCase() {
    TestApp::initTestCase();
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(fixture("body.fodt"), fixtureFodt()));
    QVERIFY(writeFile(fixture("lf.txt"), fixtureText("\n").toUtf8()));
    QVERIFY(writeFile(fixture("crlf.txt"), fixtureText("\r\n").toUtf8()));
    // A byte order mark, CR LF line ends and a line end after the last line together must leave
    // the counts as they are for lf.txt.
    QVERIFY(writeFile(fixture("bom.txt"), "\xEF\xBB\xBF" + fixtureText("\r\n").toUtf8() + "\r\n"));
    QVERIFY(writeFile(fixture("empty.docx"), QByteArray()));
    QVERIFY(writeFile(fixture("empty.txt"), QByteArray()));
    // Spaces, a tab and both kinds of line end: the file is not empty by its size, yet it has no
    // character that is not white space, so it has to get a message other than that of empty.txt.
    QVERIFY(writeFile(fixture("blank.txt"), " \t \r\n\r\n  \n"));
    // The byte E9 is an accented e in Latin-1. In UTF-8 it would have to be followed by
    // continuation bytes, and a space is none, so the text cannot be decoded.
    QVERIFY(writeFile(fixture("latin1.txt"), "Caf\xE9 au lait"));
    QVERIFY(writeFile(fixture("notes.pdf"), "%PDF-1.4 not counted"));
    // A program renamed: the office alone would read it as plain text.
    QFile program(QCoreApplication::applicationFilePath());
    QVERIFY(program.open(QIODevice::ReadOnly));
    // The test's own executable serves as the program, since it is sure to exist wherever the test
    // runs. The first 64 KB hold its file header.
    QVERIFY(writeFile(fixture("renamed.docx"), program.read(64 * 1024)));
    // The read goes on where the one before stopped, so these are the 4096 bytes after the first
    // 64 KB, without the executable's header. The text check has to find them out by their
    // content.
    QVERIFY(writeFile(fixture("binary.txt"), program.read(4096)));
#ifdef QW_HAVE_OFFICE
    // One open model is saved in all the formats, so the documents differ only by what each format
    // does to the same text. The protected copy is made last, from the same model.
    office::TextDocument doc;
    // The fixture has a comment: an office without a user interface takes it without a window only.
    QCOMPARE(doc.openModel(fixture("body.fodt")).description, QString());
    for (const char* suffix : {"docx", "odt", "doc", "rtf"})
        QCOMPARE(doc.saveCopyAs(fixture(QStringLiteral("body.%1").arg(QLatin1String(suffix)))).description,
                 QString());
    QCOMPARE(doc.saveCopyAs(fixture("protected.odt"), QStringLiteral("secret")).description, QString());
    doc.close();
#endif
}

void tst_counting::cleanupTestCase() {
#ifdef QW_HAVE_OFFICE
    // The office process is shared by the tests and outlives each of them, so it is ended here,
    // after the last one.
    office::shutdown();
#endif
}

void tst_counting::init() {
    // Runs before every data row, so jobs, clients and settings written by one row do not reach
    // the next.
    TestApp::freshAppFolder();
    // With no folder remembered the file dialog has to start in the home folder, which
    // countIsTakenIntoTheJobAndSaved checks on its first count.
    Settings::setLastCountFolder(QString());
}

void tst_counting::cleanup() {
#ifdef QW_HAVE_OFFICE
    // An office a failed test left stopped goes on, to be used or ended.
    if (m_stopped)
        ::kill(pid_t(m_stopped), SIGCONT);
#endif
    // Set back after the signal, for the next row must not signal a process that may be gone by
    // then.
    m_stopped = 0;
    // Undoes the 50 ms limit of givenUpCountChangesNothing also when that test failed halfway;
    // left in place it would make later counts through the office give up.
    DocumentText::setOfficeTimeLimitMs(0);
    TestApp::resetState();
}

qint64 tst_counting::stopOffice() {
#ifdef QW_HAVE_OFFICE
    // The office has to be running before it can be stopped. A failure is only a warning, because
    // QVERIFY returns no value and cannot be used in a function that returns one; the callers
    // check the process id instead.
    if (office::Error e = office::start())
        qWarning("the office did not start: %s", qPrintable(e.description));
    m_stopped = office::processId();
    if (m_stopped)
        ::kill(pid_t(m_stopped), SIGSTOP);
#endif
    // Zero when no office is running or the test was built without the office layer.
    return m_stopped;
}

frmJobs* tst_counting::loadJob(Rule rule, long charLine) {
    const long client = TestApp::addClient(QStringLiteral("Counted Client"));
    // Characters become lines by dividing by charLine and rounding: with the default of 65, 1000
    // characters are 15.4 lines and so 15. With charLine 1 the lines equal the count itself, which
    // the tests of gross lines use.
    const long type = TestApp::addType(client, QStringLiteral("Counted Type"), QStringLiteral("0.12"),
                                       QStringLiteral("Line"), charLine);
    // The rule is written straight to the table and has to be there before openJob loads the job
    // with its type.
    TestApp::exec(QStringLiteral("update accttype set acctcountrule=? where id=?"),
                  {int(rule), qlonglong(type)});
    const long job = TestApp::addJob(kDay, client, type, QStringLiteral("REF-1"));
    frmJobs* w = TestApp::jobsWindow();
    w->openJob(job);
    return w;
}

// Documents through the office need it; plain text does not.
#ifdef QW_HAVE_OFFICE
#define NEEDS_OFFICE_FOR(file)
#else
// A macro and not a function, because QSKIP returns from the function it stands in; inside a
// helper it would end only the helper and the test would go on. It expands to an if without
// braces, so it has to stand as a statement of its own.
#define NEEDS_OFFICE_FOR(file)                                                                               \
    if (!DocumentCount::isPlainText(file))                                                                   \
    QSKIP("built without the office layer")
#endif

void tst_counting::rules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("withSpaces");
    QTest::addColumn<qint64>("withoutSpaces");
    QTest::addColumn<qint64>("grossLines");
    // The e with its two marks, the thumb with its skin tone and the pair of regional letters are
    // one cluster each: three characters, and five with the two spaces between them.
    QTest::newRow("combining marks, emoji and flags are one character each")
        << QString::fromUtf8(
               "e\xCC\x81\xCC\xA3 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA")
        << qint64(5) << qint64(3) << qint64(1);
    // CR LF ends one line and not two, so the six letters stand on six lines, and no line end is
    // counted as a character. The literal is split after the separators because a hexadecimal
    // escape takes in the hex digits that follow it: \xA8 followed by e would be read as one
    // number.
    QTest::newRow("CR LF, LF, CR and the separators end lines")
        << QString::fromUtf8("a\r\nb\nc\rd\xE2\x80\xA8"
                             "e\xE2\x80\xA9"
                             "f")
        << qint64(6) << qint64(6) << qint64(6);
    // The eight are a, tab, b, no-break space, c, two spaces and d; four of them are letters. The
    // literal is split before the c, which would otherwise be read as part of the escape.
    QTest::newRow("tabs and no-break spaces are white space") << QString::fromUtf8("a\tb\xC2\xA0"
                                                                                   "c  d")
                                                              << qint64(8) << qint64(4) << qint64(1);
    // The characters are 1 on the first line, 2 on the second, 0 on the third and 3 on the last.
    // White space on a blank line still counts with spaces, but only the lines of x and y count as
    // gross lines.
    QTest::newRow("lines of white space are no lines")
        << QStringLiteral("x\n \t\n\n y ") << qint64(6) << qint64(2) << qint64(2);
    // A soft hyphen, a zero-width space and a byte order mark within the word add nothing, neither
    // with nor without spaces: 2 + 2 + 7 letters make 11.
    QTest::newRow("invisible format characters are nothing") << QString::fromUtf8("co\xC2\xADop\xE2\x80\x8B"
                                                                                  "eration\xEF\xBB\xBF")
                                                             << qint64(11) << qint64(11) << qint64(1);
    // An empty text gives 0 by each rule, also for gross lines, where it must not pass for one
    // empty line.
    QTest::newRow("no text") << QString() << qint64(0) << qint64(0) << qint64(0);
}

void tst_counting::rules() {
    QFETCH(QString, text);
    QFETCH(qint64, withSpaces);
    QFETCH(qint64, withoutSpaces);
    QFETCH(qint64, grossLines);
    // The same text goes through the three rules in turn, without a file or the office, so a wrong
    // figure here lies in the counting and not in the reading.
    QCOMPARE(DocumentCount::count(text, Rule::WithSpaces), withSpaces);
    QCOMPARE(DocumentCount::count(text, Rule::WithoutSpaces), withoutSpaces);
    QCOMPARE(DocumentCount::count(text, Rule::GrossLines), grossLines);
}

void tst_counting::documentsCountedByRule_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Rule>("rule");
    // Each file is crossed with each rule that DocumentCount::rules() returns, so a rule added
    // there gets rows here without a change; expected() would then need its figure too.
    for (const char* file :
         {"body.docx", "body.odt", "body.doc", "body.rtf", "lf.txt", "crlf.txt", "bom.txt"})
        for (Rule rule : DocumentCount::rules())
            QTest::addRow("%s, %s", file, qPrintable(DocumentCount::ruleName(rule)))
                << QString::fromLatin1(file) << rule;
}

void tst_counting::documentsCountedByRule() {
    QFETCH(QString, file);
    QFETCH(Rule, rule);
    NEEDS_OFFICE_FOR(file);
    DocumentText::Read read;
    QString problem;
    // The second argument asks for the text as it is laid out, which only gross lines need. The
    // count below has to use the same rule the text was read for.
    QVERIFY2(DocumentText::read(fixture(file), rule == Rule::GrossLines, &read, &problem),
             qPrintable(problem));
    // Headers, footers and comments are no part of it.
    for (const char* outside : {"HEADER", "FOOTER", "COMMENT"})
        QVERIFY2(!read.text.contains(QLatin1String(outside)), outside);
    // The fixture has no tracked changes, so a set flag would be a false note to the user.
    QVERIFY(!read.changesAccepted);
    QCOMPARE(DocumentText::count(read, rule), expected(rule, file));
}

void tst_counting::failuresChangeNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // The messages are parts of the text shown and are looked up with contains. Each refusal has
    // its own wording, so a file refused for the wrong reason fails the test as well.
    QTest::newRow("a renamed program") << "renamed.docx"
                                       << "is not a word-processor document";
    QTest::newRow("a program named as text") << "binary.txt"
                                             << "is not a text file";
    QTest::newRow("password-protected") << "protected.odt"
                                        << "is protected by a password";
    QTest::newRow("an empty document") << "empty.docx"
                                       << "is empty";
    QTest::newRow("an empty text") << "empty.txt"
                                   << "is empty";
    QTest::newRow("white space only") << "blank.txt"
                                      << "holds no text";
    QTest::newRow("text not in UTF-8") << "latin1.txt"
                                       << "is not UTF-8 text";
    QTest::newRow("no kind that is counted") << "notes.pdf"
                                             << "cannot be counted";
    QTest::newRow("no such file") << "missing.odt"
                                  << "was not found";
}

void tst_counting::failuresChangeNothing() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    // Without the office layer only the .txt rows run; the others are skipped here, before a job
    // is created.
    NEEDS_OFFICE_FOR(file);
    countRefused(fixture(file), message);
}

// A failed check returns from this helper only and not from the test that called it, so callers
// make it their last step.
void tst_counting::countRefused(const QString& path, const QString& message) {
    frmJobs* w = loadJob(Rule::WithSpaces);
    w->txtChar->setText(QStringLiteral("1000"));
    // setText moves no focus, so the handler that takes the typed figure into the job is called by
    // hand. It makes 1000 characters into 15 lines at 65 a line, the figures that must still stand
    // after the refusal.
    w->txtChar_LostFocus();
    // Messages shown while the job was set up would spoil the count of exactly one below.
    MessageBox::clear();
    FileDialog::setNextAnswer(path);
    w->cmdCount->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::lastText().startsWith(QFileInfo(path).fileName()),
             qPrintable(MessageBox::lastText()));
    QVERIFY2(MessageBox::lastText().contains(message), qPrintable(MessageBox::lastText()));
    QCOMPARE(w->txtChar->text(), QStringLiteral("1000"));
    QCOMPARE(w->job().characters, std::optional<qint64>(1000));
    QCOMPARE(w->job().lines, std::optional<qint64>(15));
    // A label left on the frame would claim that the typed figure came from a document.
    QCOMPARE(w->lblCounted->text(), QString());
}

namespace {

// The checksum that zip entries carry: bits are taken from the low end, starting from all ones,
// and the result is inverted.
quint32 crc32Of(const QByteArray& data) {
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        // Eight steps for the bits of one byte, without a branch: if the low bit is 1, 0 - 1 gives
        // a mask of all ones and the polynomial is applied; if it is 0 the mask is 0 and only the
        // shift remains.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Low byte first, as zip stores its numbers, whatever the byte order of the machine.
void put16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xff)).append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v) {
    // The low half goes first, so 0x04034b50 becomes the bytes 50 4b 03 04, the "PK" signature
    // that opens a local file header.
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

// A real zip bomb of a few hundred kilobytes: many parts of 16 MB of one repeated byte each, deflated.
bool writeZipBomb(const QString& path, int parts) {
    // One part is packed and its checksum taken once, then reused for each entry, so the archive
    // is made quickly however many parts it has.
    const QByteArray part(16 * 1024 * 1024, 'a');
    QByteArray packed = qCompress(part, 9);
    // qCompress puts a length of 4 bytes before the zlib stream, which itself has 2 bytes of
    // header and a checksum of 4 bytes at its end. Skipping 6 in front and dropping 10 in all
    // leaves the bare deflate data that zip expects.
    packed = packed.mid(6, packed.size() - 10); // the raw deflate stream inside zlib's wrapping
    const quint32 crc = crc32Of(part);
    QByteArray out, dir;
    for (int i = 0; i < parts; ++i) {
        // The first part has the name of a Word document's main part, so the package looks like a
        // .docx by its entries and not only by its file name.
        const QByteArray name =
            i == 0 ? QByteArray("word/document.xml") : "word/part" + QByteArray::number(i) + ".xml";
        // Taken before the header is added, because the directory entry has to point to where this
        // part's local header begins.
        const quint32 offset = quint32(out.size());
        // The local header: version 2.0, no flags, method 8 for deflate, no time and no date, then
        // checksum, packed and unpacked size and the lengths of the name and of the extra field.
        // The order and widths are fixed by the zip format.
        put32(out, 0x04034b50);
        for (quint16 v : {quint16(20), quint16(0), quint16(8), quint16(0), quint16(0)})
            put16(out, v);
        put32(out, crc);
        put32(out, quint32(packed.size()));
        put32(out, quint32(part.size()));
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name + packed;
        // The directory entry repeats the figures of the local header. It is gathered in a buffer
        // of its own, since the directory may follow only after the last part.
        put32(dir, 0x02014b50);
        for (quint16 v : {quint16(20), quint16(20), quint16(0), quint16(8), quint16(0), quint16(0)})
            put16(dir, v);
        put32(dir, crc);
        put32(dir, quint32(packed.size()));
        put32(dir, quint32(part.size()));
        put16(dir, quint16(name.size()));
        // Four empty fields of 16 bits: the lengths of the extra field and the comment, the disk
        // number and the internal attributes. The external attributes follow as 32 bits.
        for (int k = 0; k < 4; ++k)
            put16(dir, 0);
        put32(dir, 0);
        put32(dir, offset);
        dir += name;
    }
    // Has to be read before the directory is added, for the end record states where the directory
    // starts.
    const quint32 dirAt = quint32(out.size());
    out += dir;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The number of entries on this disk and in total, both 16 bits wide, so parts must stay below
    // 65536.
    put16(out, quint16(parts));
    put16(out, quint16(parts));
    put32(out, quint32(dir.size()));
    put32(out, dirAt);
    put16(out, 0);
    return TestApp::writeFile(path, out);
}

} // namespace

// What is no document (a pipe, a device, a folder, a link to nothing, a name the disk holds in
// another encoding) is said for what it is, never waited on or read; a package that unpacks beyond
// the bound is refused before the office sees it.
void tst_counting::whatIsNoDocumentIsSaid_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a FIFO") << "fifo"
                            << "is a pipe (FIFO), not a document";
    QTest::newRow("a link to a device") << "device"
                                        << "is a device, not a document";
    QTest::newRow("a folder") << "folder"
                              << "is a folder, not a document";
    QTest::newRow("a link to nothing") << "dangling"
                                       << "is a link to a file that is not there";
    QTest::newRow("a name that is not UTF-8") << "latin1 name"
                                              << "its name is not valid text (not UTF-8)";
    QTest::newRow("a zip bomb") << "bomb"
                                << "is too large to count.";
}

void tst_counting::whatIsNoDocumentIsSaid() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // A folder of its own for each row, so the odd entries made here never appear among the
    // fixtures and go when the row ends.
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("report.docx"));
    // mkfifo takes the path as bytes in the file system's encoding and not as a QString.
    const QByteArray native = QFile::encodeName(file);
    if (kind == QLatin1String("fifo")) {
        // Opening a pipe for reading blocks until somebody writes to it, so code that opened the
        // file before looking at its kind would hang here.
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    } else if (kind == QLatin1String("device")) {
        // Reading this device never comes to an end, and the link hides it behind the name of an
        // ordinary document, so the check has to follow the link.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    } else if (kind == QLatin1String("dangling")) {
        // The link itself exists while its target does not, which is why its message differs from
        // that of a file that was not found.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.docx")), file));
    } else if (kind == QLatin1String("latin1 name")) {
        // The path is put together as bytes, because a QString encoded as UTF-8 could not give the
        // lone byte E9 in the name.
        const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
        // If open fails it returns -1 and closing that fails as well, so the one check covers both
        // calls.
        QVERIFY(::close(::open(latin1.constData(), O_WRONLY | O_CREAT, 0600)) == 0);
        // The decoded name no longer holds the byte as it is on the disk, which is the state in
        // which a file dialog would hand over such a file.
        file = QFile::decodeName(latin1);
    } else {
        // 20 parts of 16 MB unpack to 320 MB.
        QVERIFY(writeZipBomb(file, 20));
        // Makes sure that the file on the disk is small, so the refusal as too large can only come
        // from the unpacked size.
        QVERIFY(QFileInfo(file).size() < 1024 * 1024);
    }
    // There is no skip for a build without the office layer: these refusals are expected there
    // too.
    countRefused(file, message);
}

void tst_counting::countIsTakenIntoTheJobAndSaved_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<long>("charLine");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<qint64>("lines");
    // The expected lines are the count divided by the characters a line and rounded: 89 / 65 =
    // 1.37 gives 1.
    QTest::newRow("a .docx with spaces, chosen")
        << "body.docx" << Rule::WithSpaces << 65L << false << qint64(1);
    // 70 / 35 gives exactly 2 lines; with the spaces counted it would be 89 / 35 = 2.5, so the
    // rule shows in the result.
    QTest::newRow("an .odt without spaces, dropped")
        << "body.odt" << Rule::WithoutSpaces << 35L << true << qint64(2);
    // At 1 a line the count is taken over as it is. The 6 are laid-out lines, where plain text
    // would give 7.
    QTest::newRow("an .rtf in gross lines, chosen")
        << "body.rtf" << Rule::GrossLines << 1L << false << qint64(6);
    // 89 / 10 = 8.9 is rounded up to 9, where the first row rounds down.
    QTest::newRow("a .txt with spaces, dropped")
        << "crlf.txt" << Rule::WithSpaces << 10L << true << qint64(9);
}

void tst_counting::countIsTakenIntoTheJobAndSaved() {
    QFETCH(QString, file);
    QFETCH(Rule, rule);
    QFETCH(long, charLine);
    QFETCH(bool, dropped);
    QFETCH(qint64, lines);
    NEEDS_OFFICE_FOR(file);
    frmJobs* w = loadJob(rule, charLine);
    QVERIFY(w->cmdCount->isEnabled());
    if (dropped) {
        QVERIFY(dropOnJob(w, fixture(file)));
    } else {
        FileDialog::setNextAnswer(fixture(file));
        w->cmdCount->click();
        // init cleared the remembered folder, so the first dialog has to start in the home folder.
        QCOMPARE(FileDialog::asked().last().startDir, QDir::homePath());
    }
    // A count that succeeds is silent; the text of a message that was shown goes into the failure
    // output.
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(MessageBox::lastText()));
    const qint64 count = expected(rule, file);
    QCOMPARE(w->txtChar->text(), QString::number(count));
    QCOMPARE(w->lblJob[4]->text(), QString::number(count));
    QCOMPARE(w->job().characters, std::optional<qint64>(count));
    QCOMPARE(w->job().lines, std::optional<qint64>(lines));
    QCOMPARE(w->lblJob[5]->text(), QString::number(lines));
    QVERIFY(w->lblCounted->text().contains(file));
    QVERIFY(w->lblCounted->text().contains(DocumentCount::ruleName(rule), Qt::CaseInsensitive));
    // The next document is looked for where this one was.
    FileDialog::setNextAnswer(QString());
    w->cmdCount->click();
    QCOMPARE(QDir(FileDialog::asked().last().startDir), QDir(m_dir.path()));
    QCOMPARE(w->job().characters, std::optional<qint64>(count));

    // Saving unloads the job from the frame, so its id has to be taken first.
    const qlonglong id = w->job().id;
    w->cmdSave->click();
    QVERIFY(!w->isJobLoaded());
    // Read back from the table, since the frame has no job any more and could not show whether the
    // figures were stored.
    Recordset rs = TestApp::rows(QStringLiteral("select jobchar,joblines from jobs where id=?"), {id});
    QCOMPARE(rs.Fields(0).toLongLong(), count);
    QCOMPARE(rs.Fields(1).toLongLong(), lines);
}

void tst_counting::typedCountOverACountedOne() {
    frmJobs* w = loadJob(Rule::WithoutSpaces);
    QVERIFY(w->countDocument(fixture("lf.txt")));
    QCOMPARE(
        w->lblCounted->text(),
        QStringLiteral("Counted: lf.txt (%1)").arg(DocumentCount::ruleName(Rule::WithoutSpaces).toLower()));
    // The same figure typed again is still the document's; another is the user's own.
    w->txtChar->setText(QString::number(kWithoutSpaces));
    w->txtChar_LostFocus();
    QVERIFY(!w->lblCounted->text().isEmpty());
    // 130 differs from 70, so the note has to go, and 130 / 65 gives the 2 lines checked below.
    w->txtChar->setText(QStringLiteral("130"));
    w->txtChar_LostFocus();
    QCOMPARE(w->lblCounted->text(), QString());
    QCOMPARE(w->job().lines, std::optional<qint64>(2));
}

void tst_counting::onlyLineJobsCount() {
    const long client = TestApp::addClient(QStringLiteral("Report Client"));
    // A type charged by the report has no characters a line, so there is nothing a count could be
    // divided by.
    const long type =
        TestApp::addType(client, QStringLiteral("Reports"), QStringLiteral("5"), QStringLiteral("Report"), 0);
    frmJobs* w = TestApp::jobsWindow();
    w->openJob(TestApp::addJob(kDay, client, type, QStringLiteral("REP-1")));
    QVERIFY(w->isJobLoaded());
    // The three ways to a count are closed one after the other: the button is disabled, the frame
    // refuses the drag, and a direct call to countDocument returns false, without a message.
    QVERIFY(!w->cmdCount->isEnabled());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(fixture("lf.txt"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->frJob, &enter);
    QVERIFY(!enter.isAccepted());
    QVERIFY(!w->countDocument(fixture("lf.txt")));
    QCOMPARE(w->job().characters, std::optional<qint64>(0));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_counting::documentStaysAsItWas() {
#ifndef QW_HAVE_OFFICE
    QSKIP("built without the office layer");
#endif
    // The document is open in the user's word processor, which holds its lock file beside it.
    QTemporaryDir folder;
    const QString doc = folder.filePath("open.odt");
    QVERIFY(QFile::copy(fixture("body.odt"), doc));
    // The name LibreOffice gives its lock file for open.odt. The leading dot makes it a hidden
    // file.
    const QString lock = folder.filePath(".~lock.open.odt#");
    QVERIFY(
        writeFile(lock, "Someone,host,user,18.12.2024 10:00,file:///home/someone/.config/libreoffice/4;"));
    // The state is noted after the lock file has been written, so that file belongs to what must
    // not change.
    const QByteArray before = fileBytes(doc);
    const QDateTime modified = QFileInfo(doc).lastModified();
    // Hidden entries have to be listed, otherwise a lock file left beside the document, or the
    // loss of this one, would go unnoticed.
    const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    frmJobs* w = loadJob(Rule::WithSpaces);
    QVERIFY2(w->countDocument(doc), qPrintable(MessageBox::lastText()));
    QCOMPARE(w->job().characters, std::optional<qint64>(kWithSpaces));
    QCOMPARE(fileBytes(doc), before);
    QCOMPARE(QFileInfo(doc).lastModified(), modified);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), entries);
    // A lock file that was removed reads as empty and fails here too, as does one overwritten with
    // another owner.
    QCOMPARE(fileBytes(lock).left(8), QByteArray("Someone,"));
}

void tst_counting::documentsCountedAsLaidOut_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("changes");
    const QVector<LaidOut> documents = laidOutDocuments();
    for (int i = 0; i < documents.size(); ++i) {
        const LaidOut& d = documents.at(i);
        // The .docx and the .odt of a document must give the same figures, though the office lays
        // out each from its own file.
        for (const char* suffix : {"docx", "odt"})
            for (Rule rule : DocumentCount::rules())
                QTest::addRow("%s (.%s), %s", d.name, suffix, qPrintable(DocumentCount::ruleName(rule)))
                    << QStringLiteral("laid-out-%1.%2").arg(i).arg(QLatin1String(suffix)) << rule
                    << (rule == Rule::WithSpaces      ? d.withSpaces
                        : rule == Rule::WithoutSpaces ? d.withoutSpaces
                                                      : d.lines)
                    << d.changes;
    }
}

// Documents made by the office, counted through the job frame as the user counts them.
void tst_counting::documentsCountedAsLaidOut() {
    QFETCH(QString, file);
    QFETCH(Rule, rule);
    QFETCH(qint64, count);
    QFETCH(bool, changes);
    NEEDS_OFFICE_FOR(file);
#ifdef QW_HAVE_OFFICE
    // The first row that finds its file missing makes the files of the whole list; later rows find
    // theirs in the shared folder. A single row run alone therefore works as well.
    if (!QFileInfo::exists(fixture(file))) {
        const QVector<LaidOut> documents = laidOutDocuments();
        for (int i = 0; i < documents.size(); ++i) {
            const QString source = fixture(QStringLiteral("laid-out-%1.fodt").arg(i));
            QVERIFY(writeFile(source, documents.at(i).fodt));
            // A new object for each document, closed before the next one, so no model stays open
            // in the office while the counts run.
            office::TextDocument doc;
            QCOMPARE(doc.openModel(source).description, QString());
            for (const char* suffix : {"docx", "odt"})
                QCOMPARE(doc.saveCopyAs(
                                fixture(QStringLiteral("laid-out-%1.%2").arg(i).arg(QLatin1String(suffix))))
                             .description,
                         QString());
            doc.close();
        }
    }
#endif
    // At 1 character a line the job's lines are the count itself, so both figures can be checked
    // against the same number.
    frmJobs* w = loadJob(rule, 1);
    QVERIFY2(w->countDocument(fixture(file)), qPrintable(MessageBox::lastText()));
    QCOMPARE(w->txtChar->text(), QString::number(count));
    QCOMPARE(w->job().lines, std::optional<qint64>(count));
    // Compared with the flag in both directions: the note has to be there for the tracked changes
    // and absent for the other documents.
    QCOMPARE(w->lblCounted->text().endsWith(QLatin1String(" (changes accepted)")), changes);
}

namespace {

// Counts the paint events of a widget.
class Paints : public QObject {
public:
    // The widget becomes the parent and deletes the counter with itself, so the test does not have
    // to.
    explicit Paints(QWidget* widget)
        : QObject(widget) {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        // False lets the event go on to the widget; true would swallow the paint, and the label
        // would never be drawn.
        return false;
    }
};

// The label the progress dialog has to show, compared exactly, with the ellipsis as a single
// character.
const QString kCountingBody = QStringLiteral("Counting body.docx\u2026");

} // namespace

// While the office reads, the window paints and its timers fire: here the stuck office goes on only
// once the job's clock has been seen to tick on the screen, which a window waiting on the office
// would never do.
void tst_counting::windowGoesOnWhileTheOfficeReads() {
#ifndef QW_HAVE_OFFICE
    QSKIP("built without the office layer");
#else
    frmJobs* w = loadJob(Rule::GrossLines, 1);
    // The running clock gives the window something of its own to update while it waits for the
    // office.
    w->cmdStart->click();
    QVERIFY(w->job().clock.running());
    const QString before = w->lblSec->text();
    auto* paints = new Paints(w->lblSec);
    // -1 means that the label has not changed yet. Afterwards it holds the number of paints seen
    // at the tick that first found new text.
    int ticks = 0, paintsAfterTick = -1;
    bool shown = false, modal = false;
    // Stopped before the count begins, so the reading cannot finish before the handler has seen
    // the window at work.
    const qint64 pid = stopOffice();
    QVERIFY(pid);
    platform::OffThread::pushHandler([&](QDialog* dialog) {
        shown = dialog->isVisible();
        modal = dialog->windowModality() == Qt::ApplicationModal;
        // A child of the dialog, so it ends with it and cannot fire after the count is over.
        auto* tick = new QTimer(dialog);
        tick->setInterval(10);
        // The timer's pointer is captured by value, because the handler that holds the variable
        // has returned when the timer fires. The rest is captured by reference and belongs to the
        // test function, which is still inside countDocument.
        connect(tick, &QTimer::timeout, dialog, [&, tick] {
            ++ticks;
            // Moves the test clock on by a second at each tick, so the seconds shown change
            // without real seconds passing.
            platform::Clock::advance(1000);
            if (w->lblSec->text() == before)
                return;
            // New text is not yet on the screen, since a label only asks for a repaint. The paints
            // are noted at the first tick with new text, say 3, and the office goes on only when a
            // later tick finds more, here 4.
            if (paintsAfterTick < 0)
                paintsAfterTick = paints->count;
            else if (paints->count > paintsAfterTick) {
                tick->stop();
                ::kill(pid_t(pid), SIGCONT);
                // The office runs again, so cleanup has no process to wake.
                m_stopped = 0;
            }
        });
        tick->start();
    });
    QVERIFY2(w->countDocument(fixture("body.docx")), qPrintable(MessageBox::lastText()));
    QVERIFY(shown);
    QVERIFY(modal);
    QVERIFY(ticks > 0);
    QVERIFY(w->lblSec->text() != before);
    QCOMPARE(platform::OffThread::shownLabels(), QStringList{kCountingBody});
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(w->txtChar->text(), QString::number(kLaidOutLines));
    QCOMPARE(w->job().lines, std::optional<qint64>(kLaidOutLines));
    // The same office read it: nothing was given up.
    QCOMPARE(office::processId(), pid);

    // The same without the test double, as the user counts: a dialog shows if the reading lasts and
    // goes by itself when it is done.
    platform::OffThread::setTestMode(false);
    // A guard and not a plain call at the end, because a failed QVERIFY returns early and would
    // leave later tests with real dialogs.
    const auto modeBack = qScopeGuard([] { platform::OffThread::setTestMode(true); });
    // The earlier count left 6 in the box; with 1000 in its place the 6 checked below can only
    // come from the second count.
    w->txtChar->setText(QStringLiteral("1000"));
    w->txtChar_LostFocus();
    QVERIFY2(w->countDocument(fixture("body.odt")), qPrintable(MessageBox::lastText()));
    QCOMPARE(w->txtChar->text(), QString::number(kLaidOutLines));
    QVERIFY(!QApplication::activeModalWidget());
#endif
}

void tst_counting::givenUpCountChangesNothing_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QStringList>("messages");
    // The user who cancels knows it and gets no message; a count that ran out of time has to be
    // explained. The two rows also differ in the way in, by the dialog and by a drop.
    QTest::newRow("cancelled, chosen") << true << false << QStringList();
    QTest::newRow("past the time limit, dropped")
        << false << true
        << QStringList{QStringLiteral(
               "body.docx could not be counted: the office did not finish reading it in time.")};
}

// A count cancelled, or given up past the time limit, leaves the job and its journal as they were and
// ends the office it waited on; a report and the next count start a new one.
void tst_counting::givenUpCountChangesNothing() {
#ifndef QW_HAVE_OFFICE
    QSKIP("built without the office layer");
#else
    QFETCH(bool, cancelled);
    QFETCH(bool, dropped);
    QFETCH(QStringList, messages);
    frmJobs* w = loadJob(Rule::GrossLines, 1);
    w->txtChar->setText(QStringLiteral("1000"));
    w->txtChar_LostFocus();
    QCOMPARE(w->job().lines, std::optional<qint64>(1000));
    Journal::Entry journaled;
    bool found = false;
    DbError err;
    // The entry as it is after the typed figure, to be compared once the count has been given up.
    QVERIFY(Journal::read(&journaled, &found, &err) && found);

    const qint64 pid = stopOffice();
    QVERIFY(pid);
    if (cancelled) {
        // Pressed while the office is stopped, so the reading is sure to be still under way. A
        // failed QVERIFY in here returns from the handler only and not from the test.
        platform::OffThread::pushHandler([](QDialog* dialog) {
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
            QVERIFY(cancel);
            cancel->click();
            // It stays until the office has stopped.
            QVERIFY(dialog->isVisible());
            QVERIFY(!cancel->isEnabled());
        });
    } else {
        // Far shorter than a stopped office could ever answer, so the limit is reached each time
        // without a long wait.
        DocumentText::setOfficeTimeLimitMs(50);
    }
    MessageBox::clear();
    if (dropped) {
        QVERIFY(dropOnJob(w, fixture("body.docx")));
    } else {
        FileDialog::setNextAnswer(fixture("body.docx"));
        w->cmdCount->click();
    }
    QCOMPARE(TestApp::shownTexts(), messages);
    QCOMPARE(platform::OffThread::shownLabels(), QStringList{kCountingBody});
    QCOMPARE(w->txtChar->text(), QStringLiteral("1000"));
    QCOMPARE(w->job().characters, std::optional<qint64>(1000));
    QCOMPARE(w->job().lines, std::optional<qint64>(1000));
    QCOMPARE(w->lblCounted->text(), QString());
    Journal::Entry after;
    QVERIFY(Journal::read(&after, &found, &err) && found);
    QCOMPARE(after.job.characters, journaled.job.characters);
    QCOMPARE(after.job.lines, journaled.job.lines);
    QCOMPARE(after.job.countedFile, journaled.job.countedFile);
    // The time of writing shows that the journal was not even written again with the same figures.
    QCOMPARE(after.written, journaled.written);
    // The stuck office was ended, not left waiting.
    QVERIFY(!TestApp::processAlive(pid));
    // The process has ended and its id may be given to another one, which cleanup must not signal.
    m_stopped = 0;
    QVERIFY(!office::isRunning());
    // The 50 ms would also apply to the count at the end, which has to wait for a real reading.
    DocumentText::setOfficeTimeLimitMs(0);

    // A report goes through a new office.
    const QString workbook = frmReport::ReportWorkbook();
    // The application folder is new for each row, and QFile::copy makes no folders.
    QDir().mkpath(QFileInfo(workbook).absolutePath());
    QVERIFY(QFile::copy(QStringLiteral(QW_SOURCE_DIR "/resources/Report.xls"), workbook));
    QVERIFY(QDir().mkpath(modMain::AppPath() + QStringLiteral("/reports")));
    {
        frmReport report;
        // The client that loadJob created; its job is what the summary has to report on.
        report.cmbClientSumm->setCurrentIndex(
            report.cmbClientSumm->findText(QStringLiteral("Counted Client")));
        report.optSave->setChecked(true);
        MessageBox::clear();
        report.cmdProcess->click();
    }
    const QString saved =
        frmReport::ReportFileName(QStringLiteral("Counted Client Summary by Client 2024-02-14"));
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Report saved as ") + QDir::toNativeSeparators(saved)});
    {
        // The saved workbook is opened and its title cell read, since the message alone does not
        // prove that the new office wrote a usable file. The block closes it before the next
        // count.
        office::Workbook sheet;
        QCOMPARE(sheet.open(saved, office::Workbook::OpenMode::AsTemplate).description, QString());
        QCOMPARE(sheet.activateSheet(QStringLiteral("Report")).description, QString());
        office::CellInfo title;
        QCOMPARE(sheet.cell(1, 1, &title).description, QString());
        QCOMPARE(title.text, QStringLiteral("Counted Client Summary Report"));
    }
    const qint64 fresh = office::processId();
    // Not 0 means an office is running, and another id than the stopped one means that it was
    // started anew.
    QVERIFY(fresh != 0 && fresh != pid);

    // And so does the next count, the same document.
    MessageBox::clear();
    QVERIFY2(w->countDocument(fixture("body.docx")), qPrintable(MessageBox::lastText()));
    QCOMPARE(w->txtChar->text(), QString::number(kLaidOutLines));
    QCOMPARE(w->job().lines, std::optional<qint64>(kLaidOutLines));
    // The count shares the office the report started and does not start a third one.
    QCOMPARE(office::processId(), fresh);
#endif
}

QTEST_MAIN(tst_counting)
#include "tst_counting.moc"
