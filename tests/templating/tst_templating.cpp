// Templates: the catalogue in the workspace, calling a template by its key code from the job frame
// and from the Call dialog, and the template guide. Calling and the guide use the real LibreOffice
// and, for printing, the private print scheduler of the office tests.
#include "app/mdiMain.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Sound.h"
#include "storage/Settings.h"
#include "storage/modMain.h"
#include "support/Arrangement.h"
#include "support/TestApp.h"
#include "templating/frmCallTemp.h"
#include "templating/mdWord.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#ifdef QW_HAVE_OFFICE
#include "platform/office/Office.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/TextDocument.h"
#endif

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

using platform::MessageBox;

namespace {

// The background a box must have while it holds the focus. boxesLightUpWhileFocused compares it
// with the Base colour of the palette as an exact QColor, so a shade one step off fails the test.
const QColor kYellow(255, 255, 192);
const QColor kRed(255, 0, 0);

// Goes in through the menu handler of the main window and asks for the jobs object only after
// that, so a test starts from the state the menu leaves behind. Rows a test wants listed are
// inserted before this call; changes made to the table later need FillTemplateGrid before the grid
// shows them.
frmJobs* openCatalogue() {
    TestApp::mainWindow()->mnuTempManage_Click();
    return TestApp::jobs();
}

// Fills the four boxes by index: 0 name, 1 key code, 2 description, 3 path. The path box is
// read-only, so key events could not fill it and setTempText has to.
void typeTemplate(frmJobs* w, const QString& name, const QString& key, const QString& desc,
                  const QString& path) {
    w->setTempText(0, name);
    w->setTempText(1, key);
    w->setTempText(2, desc);
    w->setTempText(3, path);
}

// Writes the row straight into the table and so passes by the checks of Save. That is how tests
// get rows that Save would ask about or refuse, such as two templates with one key code or a path
// leading out of the templates folder. The id is read back as max(id), which holds because ids
// grow and nothing else inserts between the two statements.
long addTemplate(const QString& name, const QString& key, const QString& desc, const QString& path) {
    TestApp::exec(
        QStringLiteral("insert into template (tempname,tempref,tempdesc,temppath) values (?,?,?,?)"),
        {name, key, desc, path});
    return TestApp::scalar(QStringLiteral("select max(id) from template")).toLongLong();
}

QStringList boxes(frmJobs* w) {
    return {w->tempText(0), w->tempText(1), w->tempText(2), w->tempText(3)};
}

// Reads the model and not the view, so column widths and scrolling play no part. The columns are 0
// ID, 1 name, 2 key code, 3 description and 4 path, as catalogueListsByName checks.
QStringList gridColumn(frmJobs* w, int column) {
    QStringList out;
    for (int r = 0; r < w->gridModel()->rowCount(); ++r)
        out << w->gridModel()->data(w->gridModel()->index(r, column)).toString();
    return out;
}

// A click on a row of the grid, as the user makes it.
void clickRow(frmJobs* w, int row) {
    // The row has to be made current first: GridClick takes no argument, so the current row of the
    // grid is what tells it which template is meant.
    w->dgList->setCurrentIndex(w->gridModel()->index(row, 1));
    w->GridClick();
}

// Gives the four stored texts in the order of the boxes, so the result compares directly with
// boxes(). A missing row gives an empty list, not four empty strings; deleteAskedFirst relies on
// that difference. The id is cast because QVariant has no constructor for a plain long.
QStringList storedRow(long id) {
    Recordset rs =
        TestApp::rows(QStringLiteral("select tempname,tempref,tempdesc,temppath from template where id=?"),
                      {qlonglong(id)});
    if (rs.Eof())
        return {};
    return {rs.Fields(0).toString(), rs.Fields(1).toString(), rs.Fields(2).toString(),
            rs.Fields(3).toString()};
}

// Sends the event straight to the widget, which handles it before sendEvent returns. The test then
// needs neither a shown window nor a window manager that activates it. The Tab reason matters: a
// QLineEdit selects its text by itself when the focus comes by Tab, but not when it comes by a
// mouse click.
void focusIn(QWidget* w) {
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

void focusOut(QWidget* w) {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// Accepts a QLineEdit or a QPlainTextEdit and nothing else, since the second cast is unchecked.
// Line breaks in a QPlainTextEdit selection come back as U+2029, so compare such a text with care;
// the caller here asks only whether it is empty.
QString selectedText(QWidget* w) {
    if (auto* le = qobject_cast<QLineEdit*>(w))
        return le->selectedText();
    return static_cast<QPlainTextEdit*>(w)->textCursor().selectedText();
}

// The next widget that Tab moves to, whether or not it is enabled at the moment.
QWidget* nextTabStop(QWidget* w) {
    // Walks the focus chain past widgets that take no focus by Tab, for example labels or widgets
    // that take it by click only. The chain is a ring, so the walk ends at w itself when there is
    // no other stop. Enabled state is left out on purpose of the check: Delete is disabled in an
    // empty frame but still has its place in the order.
    QWidget* next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// WindowText is the palette role a QLabel draws its text with, so this is the colour the user sees
// as long as no style sheet overrides it.
QColor labelColour(QLabel* l) {
    return l->palette().color(QPalette::WindowText);
}

// Creates the folders on the way and replaces an existing file. It is true only if the file opened
// and the whole of the data was accepted, so callers wrap it in QVERIFY.
bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that is missing or cannot be opened gives empty bytes, the same as an empty file.
// guideFailuresAreReported makes use of this: with template.xlt removed, the reading before and
// after are both empty, and they would differ if the guide had created the file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixed tail of an error report. Tests match it with endsWith because the part before it
// carries the error's own number and text, which depend on the failure.
QString errorReportEnd(const QString& procedure) {
    return QStringLiteral(" in procedure ") + procedure + QStringLiteral(" of Module mdWord");
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot ending in
// _data supplies the rows for the test of the same name, and init runs before each of those rows,
// so rows do not build on one another. The functions in the plain private section below are
// helpers and are not run as tests.
class tst_templating : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // The catalogue.
    void frameControls();
    void descriptionTakesAtMost250Characters();
    void boxesLightUpWhileFocused();
    void catalogueListsByName();
    void saveAddsTemplate_data();
    void saveAddsTemplate();
    void saveRefusesEmptyField_data();
    void saveRefusesEmptyField();
    void repeatedKeyCodeAnsweredNoSavesNothing();
    void saveRefusesADocumentOutsideTheTemplatesFolder_data();
    void saveRefusesADocumentOutsideTheTemplatesFolder();
    void editStateEndsWithResetAndCancel();
    void deleteAskedFirst();
    void loadingAMissingTemplateLeavesNoEditState();
    void pathDialog_data();
    void pathDialog();
    void storedPathForms_data();
    void storedPathForms();
    void storedPathResolvesOnlyInsideTheTemplatesFolder_data();
    void storedPathResolvesOnlyInsideTheTemplatesFolder();

    // Calling a template.
    void callDialogControls();
    void emptyBoxDoesNothing();
    void unknownKeyCodeAlerts_data();
    void unknownKeyCodeAlerts();
    void controlCharacterInAKeyCodeIsRefused_data();
    void controlCharacterInAKeyCodeIsRefused();
    void pathLeadingOutsideIsRefused_data();
    void pathLeadingOutsideIsRefused();
    void foundKeyCodeCopiesFormattedContent_data();
    void foundKeyCodeCopiesFormattedContent();
    void enterInTheBoxCalls();
    void frameAndDialogGiveTheSameResult();
    void sameKeyCodeTwiceTakesTheFirstRow();
    void unreadableDocumentIsReportedAndNextCallWorks();
    void missingWordProcessorIsReportedAndNextCallWorks();
    void alertWithoutSoundDeviceIsSilent();

    // The guide.
    void guideListsTemplatesByName();
    void guideWithoutTemplates();
    void guideFailuresAreReported_data();
    void guideFailuresAreReported();

private:
    // Fills why only when it returns false, so a caller may use the text for QSKIP only in that
    // case.
    bool printerAvailable(QString* why) const;
    QStringList capturedJobs() const;
    // Copies one of the test documents into a folder of the application's templates folder.
    QString putDocument(const QString& name, const QString& folder = QStringLiteral("Radiology"));
    void recordShown();

    // Holds the source documents for the whole run. It lies outside the application folder, which
    // also makes it the target for links that lead out of the templates folder. QTemporaryDir
    // removes it together with the test object.
    QTemporaryDir m_docs;
    // Folder of the private print scheduler, taken from the environment. Empty means that the
    // variable is not set, and the print checks are then skipped.
    QString m_cupsDir;
    // The files the guide asked to have shown, oldest first. The handler set in recordShown
    // appends to it and init empties it before each test.
    QStringList m_shown;
};

// The documents are made once here because each conversion goes through the office program. Tests
// later copy what they need into the templates folder with putDocument.
void tst_templating::initTestCase() {
    // Switched on before TestApp is set up, so that standard paths looked up from there on are the
    // test locations and not the folders of the user running the tests.
    QStandardPaths::setTestModeEnabled(true);
    TestApp::initTestCase();
    // In test mode a sound is noted and can be read with Sound::requests(), which is how tests
    // tell whether the alert was asked for.
    platform::Sound::setTestMode(true);
    QVERIFY(m_docs.isValid());
    m_cupsDir = qEnvironmentVariable("QW_CUPS_DIR");
    // Written outside the office block because tests that run without the office layer need a real
    // document too, for example deleteAskedFirst and the stored path tests.
    QVERIFY(writeFile(m_docs.filePath(QStringLiteral("letter.txt")), "Plain template text\nSecond line\n"));
#ifdef QW_HAVE_OFFICE
    // Set before the office is first used, so that a guide never starts a viewer program on the
    // desktop during the run.
    recordShown();
    // The templates: a letter with bold words and a table in every type the catalogue is used with,
    // and a second document.
    const QString html = m_docs.filePath(QStringLiteral("letter.html"));
    // The bold word and the table cell are what foundKeyCodeCopiesFormattedContent looks for on
    // the clipboard. Changing "findings" or "Left lung" here breaks the checks there.
    QVERIFY(writeFile(html, "<html><head><meta charset=\"utf-8\"></head><body>"
                            "<p>Dear Doctor, the <b>findings</b> are normal.</p>"
                            "<table><tr><td>Left lung</td><td>clear</td></tr></table></body></html>"));
    office::TextDocument doc;
    // Office calls hand back an error whose description is empty on success. Comparing the
    // description, and not just testing a flag, puts the office's own message into the test log on
    // failure.
    QCOMPARE(doc.open(html).description, QString());
    // One open document is saved in four formats, so the copies have the same content and a
    // difference seen on the clipboard comes from the format alone.
    for (const char* ext : {"docx", "odt", "rtf", "doc"})
        QCOMPARE(doc.saveCopyAs(m_docs.filePath(QStringLiteral("letter.%1").arg(ext))).description,
                 QString());
    doc.close();
    const QString second = m_docs.filePath(QStringLiteral("second.html"));
    // Contains "second" but not "findings", so the clipboard text alone tells which of the two
    // documents a call has taken.
    QVERIFY(writeFile(second, "<html><body><p>The <b>second</b> template.</p></body></html>"));
    QCOMPARE(doc.open(second).description, QString());
    QCOMPARE(doc.saveCopyAs(m_docs.filePath(QStringLiteral("second.docx"))).description, QString());
    doc.close();
    // A document cut short: what a broken download or a full disk leaves behind.
    const QByteArray docx = readFile(m_docs.filePath(QStringLiteral("letter.docx")));
    // A .docx is a zip archive, and the directory of a zip archive stands at its end. Half of the
    // bytes therefore keeps a valid beginning but cannot be opened as an archive.
    QVERIFY(writeFile(m_docs.filePath(QStringLiteral("broken.docx")), docx.left(docx.size() / 2)));
#endif
}

// Runs before each test and each data row. The counts in the tests start from an empty template
// table, and files left by one test must not be found by the next, hence a fresh application
// folder every time.
void tst_templating::init() {
    const QString app = TestApp::freshAppFolder();
    // The guide is shown, not printed, unless the preference says so.
    Settings::setPrintTemplateGuide(false);
    // The guide starts from this workbook, and some tests delete or replace it, so each gets its
    // own copy. QFile::copy refuses to overwrite, which makes this line depend on the fresh folder
    // from above.
    QVERIFY(QFile::copy(QStringLiteral(QW_RESOURCES_DIR "/template.xlt"),
                        app + QStringLiteral("/templates/template.xlt")));
    // These recorders and the clipboard outlive a single test. Left as they were, an alert, a
    // shown file or a pasted text from the test before could make a check pass or fail wrongly.
    platform::Sound::clear();
    m_shown.clear();
    QGuiApplication::clipboard()->clear();
}

void tst_templating::cleanupTestCase() {
    TestApp::resetState();
#ifdef QW_HAVE_OFFICE
    office::shutdown();
#endif
}

// The handler stands in for the desktop's viewer. Its return value says whether a program could
// show the file: true here, false in the "no viewer" case of guideFailuresAreReported, which calls
// this function again afterwards to put the recording back.
void tst_templating::recordShown() {
#ifdef QW_HAVE_OFFICE
    office::setShowHandler([this](const QString& file) {
        m_shown << file;
        return true;
    });
#endif
}

// Without the scheduler the tests do not fail. Callers still check the contents of the guide,
// leave out the count of print jobs and end with QSKIP and this reason.
bool tst_templating::printerAvailable(QString* why) const {
    if (m_cupsDir.isEmpty()) {
        *why = QStringLiteral("QW_CUPS_DIR is not set: run through ctest");
        return false;
    }
    // The file marks that the scheduler could not be started. Its text is the reason and goes into
    // the skip message.
    if (QFile::exists(m_cupsDir + QStringLiteral("/unavailable"))) {
        *why = QStringLiteral("private print scheduler unavailable: ") +
               QString::fromUtf8(readFile(m_cupsDir + QStringLiteral("/unavailable"))).trimmed();
        return false;
    }
    return true;
}

// Returns the names of the .copies files, sorted by name. Jobs of earlier tests stay in the
// folder, so callers take the size before printing and wait for it to grow by the number of guides
// printed.
QStringList tst_templating::capturedJobs() const {
    // Other tests print to the same scheduler at the same time: only the guide's jobs count.
    const QDir out(m_cupsDir + QStringLiteral("/out"));
    QStringList jobs;
    // Each job has two files that differ in their ending: for job-12.copies the title is read from
    // job-12.title.
    for (const QString& copies : out.entryList({QStringLiteral("job-*.copies")}, QDir::Files, QDir::Name)) {
        QFile title(
            out.filePath(QString(copies).replace(QStringLiteral(".copies"), QStringLiteral(".title"))));
        // A job whose title file is not there yet is simply not counted. The callers ask again
        // until the number fits or their time is up, so a job caught half written is picked up in
        // a later round.
        if (title.open(QIODevice::ReadOnly) && title.readAll().contains("template"))
            jobs << copies;
    }
    return jobs;
}

// Puts the document at templates/<folder>/<name> and returns its full path. With the default
// folder the matching stored form is \Radiology\<name>, which is what the tests write into the
// table.
QString tst_templating::putDocument(const QString& name, const QString& folder) {
    const QString dir = modMain::AppPath() + QStringLiteral("/templates/") + folder;
    QDir().mkpath(dir);
    const QString target = dir + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so an older copy has to go first.
    QFile::remove(target);
    // Only a warning, because QVERIFY returns without a value and so cannot stand in a function
    // that returns a QString. A failed copy shows up in the calling test as a document that is not
    // found.
    if (!QFile::copy(m_docs.filePath(name), target))
        qWarning("cannot copy %s", qPrintable(name));
    return target;
}

#ifdef QW_HAVE_OFFICE
// This has to be a macro: QSKIP returns from the function it stands in, and inside a helper
// function it would leave only the helper. Code after it is still compiled, so test bodies that
// use office types need their own #ifdef as well.
#define NEEDS_OFFICE()
#else
#define NEEDS_OFFICE() QSKIP("built without the office layer")
#endif

// ---------------------------------------------------------------------------------------------------
// The catalogue

void tst_templating::frameControls() {
    // The table is empty here, so the frame is seen as it looks with no template loaded.
    frmJobs* w = openCatalogue();
    QVERIFY(w);
    QVERIFY(w->templateFrameInView());
    QCOMPARE(w->windowTitle(), QStringLiteral("Manage Templates"));

    // The boxes and buttons in the order the frame gives them, left to right and top to bottom.
    QVERIFY_ARRANGED(Arrangement::orderProblems({{w->txtTemp[0], 240, 480},
                                                 {w->txtTemp[1], 2880, 480},
                                                 {w->txtTemp[2], 240, 1080},
                                                 {w->txtTemp[3], 5280, 1080},
                                                 {w->cmdPath, 8760, 1080},
                                                 {w->cmdTempSave, 4320, 360},
                                                 {w->cmdTempReset, 5520, 360},
                                                 {w->cmdDeleteTemp, 6720, 360},
                                                 {w->cmdCancel, 8640, 360}},
                                                300));
    QVERIFY_ARRANGED(Arrangement::problems(w->frTemp));
    QCOMPARE(w->cmdPath->text(), QStringLiteral("&path"));
    QCOMPARE(w->cmdTempSave->text(), QStringLiteral("&Save"));
    QCOMPARE(w->cmdTempReset->text(), QStringLiteral("R&eset"));
    QCOMPARE(w->cmdDeleteTemp->text(), QStringLiteral("De&lete"));
    QCOMPARE(w->cmdCancel->text(), QStringLiteral("&Cancel"));
    // The limits of name, key code and path are 20, 10 and 100 characters. The last one is tied to
    // the path button, which refuses a longer path with a message instead of letting the box cut
    // it; see the long row of pathDialog.
    QCOMPARE(static_cast<QLineEdit*>(w->txtTemp[0])->maxLength(), 20);
    QCOMPARE(static_cast<QLineEdit*>(w->txtTemp[1])->maxLength(), 10);
    QCOMPARE(static_cast<QLineEdit*>(w->txtTemp[3])->maxLength(), 100);
    // The path is filled by the path button, which checks that the document lies in the templates
    // folder. Typing would go round that check.
    QVERIFY(static_cast<QLineEdit*>(w->txtTemp[3])->isReadOnly());
    // A QPlainTextEdit has no maxLength, so its limit is kept by other means and has a test of its
    // own.
    QVERIFY(qobject_cast<QPlainTextEdit*>(w->txtTemp[2]));
    QVERIFY(!w->cmdDeleteTemp->isEnabled());

    QStringList labels;
    // Only direct children, so that labels belonging to nested widgets do not get into the list.
    for (QLabel* l : w->frTemp->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        labels << l->text();
    for (const char* text : {"&Name:", "&Key Code:", "Description", "Path"})
        QVERIFY2(labels.contains(QString::fromLatin1(text)), text);

    // The path box comes after Cancel and Delete comes last, so the Tab order differs from the
    // order on the screen. Delete is disabled at this point, which nextTabStop does not mind.
    const QList<QWidget*> order = {w->txtTemp[0], w->txtTemp[1],  w->txtTemp[2],
                                   w->cmdPath,    w->cmdTempSave, w->cmdTempReset,
                                   w->cmdCancel,  w->txtTemp[3],  w->cmdDeleteTemp};
    // Checks each neighbouring pair, from name to key code up to path to Delete. Where Tab goes
    // after the last one is not checked.
    for (int i = 1; i < order.size(); ++i)
        QCOMPARE(nextTabStop(order.at(i - 1)), order.at(i));

    // The Get Template frame of the job frame.
    QCOMPARE(w->cmdGetTemp->parentWidget(), static_cast<QWidget*>(w->frGetTemp));
    QCOMPARE(w->cmdGetTemp->text(), QStringLiteral("&Get Template"));
    QCOMPARE(w->cmdResetTemp->text(), QStringLiteral("C&lear"));
    w->setJobFrameInView(true);
    QVERIFY_ARRANGED(Arrangement::orderProblems(
        {{w->Label10, 120, 240}, {w->cmdGetTemp, 840, 1200}, {w->cmdResetTemp, 2640, 1200}}, 240));
    // The positions of the job frame's controls are measured while that frame is in view; this
    // ends that state before the last check.
    w->setJobFrameInView(false);
    QCOMPARE(w->Label10->text(), QString());
}

// The limit holds for the text as a whole and cuts what is being inserted, not what is there
// already. This is why the paste below goes to the start of the text: cutting at the end would
// give a different result.
void tst_templating::descriptionTakesAtMost250Characters() {
    frmJobs* w = openCatalogue();
    auto* desc = static_cast<QPlainTextEdit*>(w->txtTemp[2]);
    desc->clear();
    // A paste beyond the limit keeps only what fits, and typing at the limit changes nothing.
    desc->insertPlainText(QString(240, QLatin1Char('a')));
    desc->moveCursor(QTextCursor::Start);
    desc->insertPlainText(QString(30, QLatin1Char('b')));
    // With 240 characters present there is room for 10 more, so 10 of the 30 b's stay, in front,
    // and no a is lost: 10 + 240 = 250.
    QCOMPARE(desc->toPlainText(), QString(10, QLatin1Char('b')) + QString(240, QLatin1Char('a')));
    // The cursor stands behind the pasted b's, in the middle of the text. A limit kept by trimming
    // the end would let the c's in and drop a's.
    QTest::keyClicks(desc, QStringLiteral("ccc"));
    QCOMPARE(desc->toPlainText().size(), 250);
    QVERIFY(!desc->toPlainText().contains(QLatin1Char('c')));
    // Shortening makes room again.
    desc->moveCursor(QTextCursor::End);
    QTest::keyClick(desc, Qt::Key_Backspace);
    // Backspace takes one a off the end and leaves 249 characters. The first z fills the last
    // place and the second is refused, so the text ends in "az" and is 250 long again.
    QTest::keyClicks(desc, QStringLiteral("zz"));
    QCOMPARE(desc->toPlainText().right(2), QStringLiteral("az"));
    QCOMPARE(desc->toPlainText().size(), 250);
}

void tst_templating::boxesLightUpWhileFocused() {
    frmJobs* w = openCatalogue();
    // The boxes are filled first because the test also expects the focus to select their text, and
    // an empty box has nothing to select.
    typeTemplate(w, QStringLiteral("Chest"), QStringLiteral("CX"), QStringLiteral("Chest x-ray"),
                 QStringLiteral("\\Radiology\\chest.doc"));
    frmCallTemp dlg;
    dlg.txtTemplate->setText(QStringLiteral("CX"));
    w->txtTemplate->setText(QStringLiteral("CX"));
    QList<QWidget*> all(std::begin(w->txtTemp), std::end(w->txtTemp));
    // The key code boxes of the job frame and of the Call dialog follow the same rule as the
    // catalogue's boxes, so they go through the same loop.
    all << w->txtTemplate << dlg.txtTemplate;
    for (QWidget* box : all) {
        QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
        focusIn(box);
        QCOMPARE(box->palette().color(QPalette::Base), kYellow);
        QVERIFY2(!selectedText(box).isEmpty(), qPrintable(box->objectName()));
        // The box has to give up the colour again before the next one is tried; otherwise several
        // boxes would look focused at once.
        focusOut(box);
        QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
    }
}

// The rows go in as zeta, Alpha, beta, so neither the order of insertion nor the order of the ids
// matches the expected order by name.
void tst_templating::catalogueListsByName() {
    addTemplate(QStringLiteral("zeta"), QStringLiteral("Z"), QString(), QStringLiteral("\\R\\z.doc"));
    addTemplate(QStringLiteral("Alpha"), QStringLiteral("A"), QStringLiteral("first"),
                QStringLiteral("\\R\\a.doc"));
    addTemplate(QStringLiteral("beta"), QStringLiteral("B"), QString(), QStringLiteral("\\R\\b.doc"));
    frmJobs* w = openCatalogue();
    // The tester stays attached until the end of the test and checks the model each time it
    // signals a change, so the refill with an empty table further down is covered too. In QtTest
    // mode a broken model fails the test.
    QAbstractItemModelTester tester(w->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Names what the shared grid lists at the moment: "temp" for templates, and "JOB" after
    // Cancel, as editStateEndsWithResetAndCancel shows.
    QCOMPARE(w->sDGList, QStringLiteral("temp"));
    QCOMPARE(gridColumn(w, 1), (QStringList{"Alpha", "beta", "zeta"}));
    // The paths follow their names, which shows that whole rows are ordered and not just the name
    // column.
    QCOMPARE(gridColumn(w, 4), (QStringList{"\\R\\a.doc", "\\R\\b.doc", "\\R\\z.doc"}));
    const QStringList captions = {"ID", "Name", "Key Code", "Description", "Path"};
    QCOMPARE(w->gridModel()->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(w->gridModel()->headerData(c, Qt::Horizontal).toString(), captions.at(c));
    }
    QVERIFY_ARRANGED(Arrangement::gridColumnProblems(w->dgList));
    QCOMPARE(TestApp::jobs()->adoTempRS.RecordCount(), 3);

    // An empty catalogue still binds the grid, with nothing to click.
    TestApp::exec(QStringLiteral("delete from template"));
    // The rows were deleted directly in the database, which the grid does not notice, so it is
    // filled again by hand.
    TestApp::jobs()->FillTemplateGrid();
    QCOMPARE(w->gridModel()->rowCount(), 0);
    // With no row to be current, a click must neither fail nor begin an edit. An edit mode set
    // here would turn the next Save into a change of a template that does not exist.
    w->GridClick();
    QCOMPARE(TestApp::jobs()->sTempMode, QString());
}

// The key column decides whether the test expects a question: only "ABD" and "abd" meet the key
// code of the template that is there already.
void tst_templating::saveAddsTemplate_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("desc");
    QTest::newRow("empty description") << "Chest"
                                       << "CX"
                                       << "";
    // An apostrophe would end a text literal if the values were pasted into the SQL statement.
    // Name, key code and description must come back exactly as typed.
    QTest::newRow("apostrophes") << "Dr. O'Neil letter"
                                 << "O'N"
                                 << "Mrs O'Hara's 'usual' letter";
    QTest::newRow("two-line description") << "Knee"
                                          << "KN"
                                          << "Line one\nLine two";
    QTest::newRow("key code used already, saved anyway") << "Chest again"
                                                         << "ABD"
                                                         << "same key code as another";
    QTest::newRow("key code used already in other letters") << "Chest again"
                                                            << "abd"
                                                            << "the database compares without case";
}

void tst_templating::saveAddsTemplate() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, desc);
    // The one template present before the save. Its key code is what the last two data rows
    // repeat, and its name appears in the question.
    addTemplate(QStringLiteral("Abdomen"), QStringLiteral("ABD"), QString(), QStringLiteral("\\R\\abd.doc"));
    frmJobs* w = openCatalogue();
    typeTemplate(w, name, key, desc, QStringLiteral("\\Radiology\\chest.doc"));
    // Compared without case, as the database does it, so "abd" counts as a repeat of "ABD".
    const bool repeated = key.compare(QStringLiteral("ABD"), Qt::CaseInsensitive) == 0;
    if (repeated)
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
    // The click runs the whole save, including the question, before it returns. An answer
    // therefore has to be set before this line and not after it.
    w->cmdTempSave->click();

    // A key code in use already is asked about first.
    QCOMPARE(TestApp::shownTexts(),
             repeated ? QStringList{QStringLiteral("The Key Code ") + key +
                                    QStringLiteral(" is already used by the template Abdomen.\r\nSave this "
                                                   "template with the same Key Code anyway?")}
                      : QStringList());
    // No is the default, so pressing Enter without reading does not store a second template with
    // the same key code.
    if (repeated)
        QCOMPARE(MessageBox::shown().constFirst().defaultButton, MessageBox::AnswerNo);
    // The newest id belongs to the row just saved. The count of 2 below makes sure that there is
    // exactly one such row besides Abdomen.
    const long id = TestApp::scalar(QStringLiteral("select max(id) from template")).toLongLong();
    QCOMPARE(storedRow(id), (QStringList{name, key, desc, QStringLiteral("\\Radiology\\chest.doc")}));
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from template")).toInt(), 2);
    // After a successful save the frame is back in its starting state: empty boxes, no edit mode,
    // Delete disabled. The next Save therefore adds again.
    QCOMPARE(boxes(w), QStringList(4, QString()));
    QCOMPARE(TestApp::jobs()->sTempMode, QString());
    QVERIFY(!w->cmdDeleteTemp->isEnabled());
    QStringList names = {QStringLiteral("Abdomen"), name};
    // The expected order is worked out without case, like the grid's own. With the first data row
    // this gives Abdomen, Chest.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(gridColumn(w, 1), names);
}

// The numbers are box indexes. 2, the description, is missing because it may stay empty, as the
// first row of saveAddsTemplate_data shows.
void tst_templating::saveRefusesEmptyField_data() {
    QTest::addColumn<int>("empty");
    QTest::newRow("name") << 0;
    QTest::newRow("key code") << 1;
    QTest::newRow("path") << 3;
}

void tst_templating::saveRefusesEmptyField() {
    QFETCH(int, empty);
    frmJobs* w = openCatalogue();
    QStringList typed = {QStringLiteral("Chest"), QStringLiteral("CX"), QStringLiteral("desc"),
                         QStringLiteral("\\Radiology\\chest.doc")};
    // Exactly one of the three required texts is emptied, so each field is shown to be enough on
    // its own for a refusal.
    typed[empty].clear();
    typeTemplate(w, typed.at(0), typed.at(1), typed.at(2), typed.at(3));
    w->cmdTempSave->click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Name, Key Code and Path must contain valid entrys.")});
    const auto shown = MessageBox::shown().constFirst();
    QCOMPARE(shown.buttons, MessageBox::Ok);
    QCOMPARE(shown.icon, MessageBox::NoIcon);
    QCOMPARE(shown.title, QStringLiteral("Quillwright"));
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from template")).toInt(), 0);
    // The refused save leaves the boxes as they were, so the user fills in what is missing and
    // does not start over.
    QCOMPARE(boxes(w), typed);
}

// No answer is set for the question here, and the outcome is that of its default button, No: the
// count stays at 1 and the typed texts stay in the boxes so that the key code can be changed.
void tst_templating::repeatedKeyCodeAnsweredNoSavesNothing() {
    const long abd = addTemplate(QStringLiteral("Abdomen"), QStringLiteral("ABD"), QString(),
                                 QStringLiteral("\\R\\abd.doc"));
    frmJobs* w = openCatalogue();
    typeTemplate(w, QStringLiteral("Other"), QStringLiteral("ABD"), QString(), QStringLiteral("\\R\\o.doc"));
    w->cmdTempSave->click();
    QCOMPARE(TestApp::shownTexts().size(), 1);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from template")).toInt(), 1);
    QCOMPARE(boxes(w), (QStringList{"Other", "ABD", "", "\\R\\o.doc"}));

    // A template saved again with its own key code is asked nothing.
    MessageBox::clear();
    // Loading the row starts an edit, so the Save below writes to Abdomen itself. The search for
    // other users of ABD must leave that row out, or every change to a template would bring up the
    // question.
    clickRow(w, 0);
    w->setTempText(2, QStringLiteral("described"));
    w->cmdTempSave->click();
    QVERIFY(MessageBox::shown().isEmpty());
    // The description changed under the old id, so the row was updated and not added a second
    // time.
    QCOMPARE(storedRow(abd), (QStringList{"Abdomen", "ABD", "described", "\\R\\abd.doc"}));
}

// Three ways out of the templates folder: climbing with .., naming a drive, and a link that lies
// inside the folder but points to a file outside it.
void tst_templating::saveRefusesADocumentOutsideTheTemplatesFolder_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("up into the data folder") << "\\..\\data\\dB.mdb";
    QTest::newRow("drive letter") << "C:\\Radiology\\letter.txt";
    QTest::newRow("link leading out") << "\\Links\\out.txt";
}

void tst_templating::saveRefusesADocumentOutsideTheTemplatesFolder() {
    QFETCH(QString, stored);
    // The target of the link exists, so the link case can only be refused because of where it
    // leads and not because the file is missing.
    const QString outside = m_docs.filePath(QStringLiteral("out.txt"));
    QFile f(outside);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QDir().mkpath(modMain::AppPath() + QStringLiteral("/templates/Links"));
    QFile::link(outside, modMain::AppPath() + QStringLiteral("/templates/Links/out.txt"));
    // Inserted directly, since Save would not accept such a path. It stands for a row that is
    // already in the catalogue.
    const long id = addTemplate(QStringLiteral("Old"), QStringLiteral("OLD"), QString(), stored);
    frmJobs* w = openCatalogue();
    clickRow(w, 0);
    // Only the name is changed. Save must check the path even though the user has not touched it,
    // so an old row with a path leading outside cannot be saved again unnoticed.
    w->setTempText(0, QStringLiteral("Renamed"));
    w->cmdTempSave->click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("The document of this template (") + stored +
                         QStringLiteral(") is not in the templates folder ") +
                         QDir::toNativeSeparators(modMain::AppPath() + QStringLiteral("/templates")) +
                         QStringLiteral(".  Please choose a document inside it with the path button.")});
    // Neither the new name nor anything else was written: the check comes before the update.
    QCOMPARE(storedRow(id), (QStringList{"Old", "OLD", "", stored}));
}

void tst_templating::editStateEndsWithResetAndCancel() {
    const long chest = addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QStringLiteral("old"),
                                   QStringLiteral("\\Radiology\\chest.doc"));
    const long knee = addTemplate(QStringLiteral("Knee"), QStringLiteral("KN"), QString(),
                                  QStringLiteral("\\Ortho\\knee.doc"));
    frmJobs* w = openCatalogue();
    // The grid is ordered by name, so row 0 is Chest and row 1 is Knee.
    clickRow(w, 0);
    QCOMPARE(TestApp::jobs()->sTempMode, QStringLiteral("Edit"));
    // Edit mode and this id belong together: they tell Save that it has to change a row, and which
    // one.
    QCOMPARE(TestApp::jobs()->lTempID, chest);
    QCOMPARE(boxes(w), storedRow(chest));
    QVERIFY(w->cmdDeleteTemp->isEnabled());

    // Reset empties the boxes and ends the edit: the next Save adds a new template.
    w->cmdTempReset->click();
    QCOMPARE(boxes(w), QStringList(4, QString()));
    QCOMPARE(TestApp::jobs()->sTempMode, QString());
    QVERIFY(!w->cmdDeleteTemp->isEnabled());
    typeTemplate(w, QStringLiteral("Chest PA"), QStringLiteral("CPA"), QStringLiteral("new"),
                 QStringLiteral("\\Radiology\\chestpa.doc"));
    w->cmdTempSave->click();
    // Had the edit survived Reset, Save would have written "Chest PA" over this row, and the count
    // below would be 2 and not 3.
    QCOMPARE(storedRow(chest), (QStringList{"Chest", "CX", "old", "\\Radiology\\chest.doc"}));
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from template")).toInt(), 3);

    // Cancel ends it too: coming back shows an empty frame, and Save adds.
    clickRow(w, 1);
    // The row clicked is now Chest PA, because saving refilled the grid by name and moved Knee to
    // row 2.
    QCOMPARE(TestApp::jobs()->sTempMode, QStringLiteral("Edit"));
    w->cmdCancel->click();
    QVERIFY(!w->templateFrameInView());
    QCOMPARE(w->sDGList, QStringLiteral("JOB"));
    QCOMPARE(TestApp::jobs()->sTempMode, QString());
    // Coming back through the menu uses the same window, so w is still good. The frame must not
    // show the template that was loaded when it was cancelled.
    openCatalogue();
    QVERIFY(w->templateFrameInView());
    QCOMPARE(boxes(w), QStringList(4, QString()));
    QVERIFY(!w->cmdDeleteTemp->isEnabled());
    typeTemplate(w, QStringLiteral("Hand"), QStringLiteral("HD"), QString(),
                 QStringLiteral("\\Ortho\\hand.doc"));
    w->cmdTempSave->click();
    // Chest, Knee, Chest PA and now Hand. A count of 3 would mean that the edit from before Cancel
    // was still alive and one of them was overwritten.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from template")).toInt(), 4);
    QCOMPARE(gridColumn(w, 1), (QStringList{"Chest", "Chest PA", "Hand", "Knee"}));
    QCOMPARE(storedRow(knee), (QStringList{"Knee", "KN", "", "\\Ortho\\knee.doc"}));
}

void tst_templating::deleteAskedFirst() {
    addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QString(),
                QStringLiteral("\\Radiology\\chest.doc"));
    const long knee = addTemplate(QStringLiteral("Knee"), QStringLiteral("KN"), QString(),
                                  QStringLiteral("\\Ortho\\letter.txt"));
    // A real file at the place the Knee row points to, so that the last check can tell whether
    // deleting a template also removes its document.
    const QString document = putDocument(QStringLiteral("letter.txt"), QStringLiteral("Ortho"));
    frmJobs* w = openCatalogue();
    clickRow(w, 1);

    // No comes first: the template stays loaded after it, so the second click on Delete works on
    // the same row without another selection.
    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    w->cmdDeleteTemp->click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Are you sure you want to delete this template?")});
    const auto asked = MessageBox::shown().constFirst();
    QCOMPARE(asked.buttons, MessageBox::YesNo);
    QCOMPARE(asked.icon, MessageBox::Exclamation);
    // With No as the default, Enter pressed by habit deletes nothing.
    QCOMPARE(asked.defaultButton, MessageBox::AnswerNo);
    QCOMPARE(asked.title, QStringLiteral("Quillwright"));
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from template")).toInt(), 2);
    QCOMPARE(boxes(w), storedRow(knee));
    QCOMPARE(TestApp::jobs()->sTempMode, QStringLiteral("Edit"));
    QVERIFY(w->cmdDeleteTemp->isEnabled());

    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    w->cmdDeleteTemp->click();
    // storedRow gives an empty list only when the row itself is gone.
    QCOMPARE(storedRow(knee), QStringList());
    QCOMPARE(gridColumn(w, 1), QStringList{QStringLiteral("Chest")});
    // The deleted template must not stay loaded, or a Save afterwards would try to change a row
    // that no longer exists.
    QCOMPARE(boxes(w), QStringList(4, QString()));
    QCOMPARE(TestApp::jobs()->sTempMode, QString());
    QVERIFY(!w->cmdDeleteTemp->isEnabled());
    QVERIFY2(QFile::exists(document), "the document file stays where it is");
}

void tst_templating::loadingAMissingTemplateLeavesNoEditState() {
    const long chest =
        addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QString(), QStringLiteral("\\R\\c.doc"));
    // The grid is filled here, with the row still in the table. It keeps showing that row after
    // the deletion below, which is what makes a click on it possible.
    frmJobs* w = openCatalogue();
    typeTemplate(w, QStringLiteral("New one"), QStringLiteral("NEW"), QString(),
                 QStringLiteral("\\R\\n.doc"));
    // The row disappears between the listing and the click.
    TestApp::exec(QStringLiteral("delete from template where id=?"), {qlonglong(chest)});
    clickRow(w, 0);
    QCOMPARE(TestApp::shownTexts().size(), 1);
    // The report names LoadTemplate, the procedure that found no row for the id.
    QVERIFY(TestApp::shownTexts().constFirst().endsWith(errorReportEnd(QStringLiteral("LoadTemplate"))));
    // The typed texts survive the failed load, so the boxes may be overwritten only once the row
    // has been read.
    QCOMPARE(boxes(w), (QStringList{"New one", "NEW", "", "\\R\\n.doc"}));
    QCOMPARE(TestApp::jobs()->sTempMode, QString());
    QVERIFY(!w->cmdDeleteTemp->isEnabled());
    // What was typed is added, not written over another template.
    w->cmdTempSave->click();
    // Chest is gone, so the table holds a single row and the query needs no condition. It would
    // give nothing if Save had tried to update the vanished row.
    QCOMPARE(TestApp::scalar(QStringLiteral("select tempname from template")).toString(),
             QStringLiteral("New one"));
}

// In the messages, %1 stands for the chosen file and %2 for the templates folder. Both are known
// only at run time, because each row gets a new application folder, and pathDialog fills them in.
void tst_templating::pathDialog_data() {
    QTest::addColumn<QString>("chosen"); // relative to the application folder; empty: cancelled
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");
    const QString longName = QString(100, QLatin1Char('x')) + QStringLiteral(".doc");
    QTest::newRow("document in a folder of the templates folder") << "templates/Radiology/chest.doc"
                                                                  << "\\Radiology\\chest.doc"
                                                                  << "";
    QTest::newRow("document directly in the templates folder") << "templates/knee.docx"
                                                               << "\\knee.docx"
                                                               << "";
    QTest::newRow("document two folders down") << "templates/Radiology/Chest/pa.doc"
                                               << "\\Radiology\\Chest\\pa.doc"
                                               << "";
    QTest::newRow("document outside the templates folder")
        << "reports/letter.doc"
        << "\\Old\\kept.doc"
        << "The document %1 is not in the templates folder %2.  Please copy it into that folder, or a "
           "folder inside it, and choose it again.";
    QTest::newRow("cancelled") << ""
                               << "\\Old\\kept.doc"
                               << "";
    QTest::newRow("longer than the box holds")
        << "templates/Radiology/" + longName << "\\Old\\kept.doc"
        << "The folder and file name of the document (\\Radiology\\" + longName +
               ") are longer than 100 characters.  Please shorten them and choose the document again.";
    // On Linux a backslash is an ordinary character in a file name, but in the stored form it
    // separates folders. \Radiology\a\b.doc would be read back as b.doc in a folder a, so such a
    // name has to be refused.
    QTest::newRow("backslash in a file name")
        << "templates/Radiology/a\\b.doc"
        << "\\Old\\kept.doc"
        << "The folder or file name of " + QStringLiteral("%1") +
               " contains a backslash.  Please rename it and choose it again.";
}

void tst_templating::pathDialog() {
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    frmJobs* w = openCatalogue();
    // An earlier path, so that a refused or cancelled choice can be seen to leave the box alone.
    w->setTempText(3, QStringLiteral("\\Old\\kept.doc"));
    const QString full = chosen.isEmpty() ? QString() : modMain::AppPath() + QLatin1Char('/') + chosen;
    // Set before the click, which runs the file dialog to its end. An empty answer counts as
    // cancelled. The test creates none of the chosen files, so the button judges the path and not
    // the presence of a file.
    platform::FileDialog::setNextAnswer(full);
    w->cmdPath->click();
    QCOMPARE(w->tempText(3), expected);
    QCOMPARE(TestApp::shownTexts(),
             message.isEmpty()
                 ? QStringList()
                 : QStringList{message.replace("%1", full)
                                   .replace("%2", modMain::AppPath() + QStringLiteral("/templates"))});

    const auto asked = platform::FileDialog::asked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.constFirst().kind, QStringLiteral("open"));
    // The dialog opens in the templates folder, the only place from which a document is accepted.
    QCOMPARE(asked.constFirst().startDir, modMain::AppPath() + QStringLiteral("/templates/"));
    QCOMPARE(asked.constFirst().filter.split(QStringLiteral(";;")),
             (QStringList{"All Files (*)", "Text Files(*.txt)", "Word Files (*.doc)",
                          "Word Processor Files (*.docx *.odt *.rtf)"}));
    // It opens on all files, so that .doc and .txt documents show.
    QCOMPARE(asked.constFirst().selectedFilter, QStringLiteral("All Files (*)"));
}

// The stored form is the path below the templates folder with backslashes and a leading backslash.
// An empty result means that the document lies outside.
void tst_templating::storedPathForms_data() {
    QTest::addColumn<QString>("full"); // relative to the application folder
    QTest::addColumn<QString>("stored");
    QTest::newRow("folder inside templates") << "templates/Radiology/chest.doc"
                                             << "\\Radiology\\chest.doc";
    QTest::newRow("directly inside templates") << "templates/chest.doc"
                                               << "\\chest.doc";
    QTest::newRow("two levels down") << "templates/A/B/c.odt"
                                     << "\\A\\B\\c.odt";
    QTest::newRow("blanks and apostrophes") << "templates/Dr O'Neil/my letter.docx"
                                            << "\\Dr O'Neil\\my letter.docx";
    QTest::newRow("through .. and back in") << "templates/A/../B/c.doc"
                                            << "\\B\\c.doc";
    QTest::newRow("outside the templates folder") << "reports/chest.doc"
                                                  << "";
    QTest::newRow("out through ..") << "templates/../data/dB.mdb"
                                    << "";
    // templates2 begins with the same letters as templates. A plain comparison of beginnings would
    // take it for the folder itself and store a wrong path.
    QTest::newRow("a folder named like it") << "templates2/chest.doc"
                                            << "";
}

void tst_templating::storedPathForms() {
    QFETCH(QString, full);
    QFETCH(QString, stored);
    // The cleaned path is only for creating the file. The call below gets the path with its ..
    // still in it and has to resolve that by itself.
    const QString path = QDir::cleanPath(modMain::AppPath() + QLatin1Char('/') + full);
    QCOMPARE(mdWord::StoredTemplatePath(modMain::AppPath() + QLatin1Char('/') + full), stored);
    // What is stored finds the document again.
    if (!stored.isEmpty()) {
        // TemplateFile gives a result only for a file that exists, so the folders and an empty
        // file are made before asking.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Compared in canonical form, because the application folder may itself be reached through
        // a link and TemplateFile answers with links resolved.
        QCOMPARE(mdWord::TemplateFile(stored), QFileInfo(path).canonicalFilePath());
    }
}

// The opposite direction to storedPathForms: from the stored text back to a file. The rows marked
// true must give a file, the others an empty string, whatever the reason for the refusal.
void tst_templating::storedPathResolvesOnlyInsideTheTemplatesFolder_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("inside");
    QTest::newRow("document of a folder") << "\\Radiology\\letter.txt" << true;
    QTest::newRow("through .. and back in") << "\\Radiology\\..\\Radiology\\letter.txt" << true;
    // A folder of the same name inside the templates folder. It fails if the code looks for the
    // word "templates" in the path and cuts there.
    QTest::newRow("templates folder inside templates") << "\\templates\\letter.txt" << true;
    QTest::newRow("link staying inside") << "\\Links\\in.txt" << true;
    QTest::newRow("up into the data folder") << "\\..\\data\\dB.mdb" << false;
    QTest::newRow("drive letter") << "C:\\Radiology\\letter.txt" << false;
    // Without the backslash the text would run into the folder name when the two are joined,
    // giving templatesRadiology/letter.txt.
    QTest::newRow("no leading backslash") << "Radiology\\letter.txt" << false;
    QTest::newRow("link leading out") << "\\Links\\out.txt" << false;
    QTest::newRow("folder, not a file") << "\\Radiology" << false;
    QTest::newRow("missing file") << "\\Radiology\\missing.doc" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_templating::storedPathResolvesOnlyInsideTheTemplatesFolder() {
    QFETCH(QString, stored);
    QFETCH(bool, inside);
    const QString doc = putDocument(QStringLiteral("letter.txt"));
    putDocument(QStringLiteral("letter.txt"), QStringLiteral("templates"));
    const QString templates = modMain::AppPath() + QStringLiteral("/templates");
    QDir().mkpath(templates + QStringLiteral("/Links"));
    QVERIFY(QFile::link(m_docs.filePath(QStringLiteral("letter.txt")),
                        templates + QStringLiteral("/Links/out.txt")));
    // The same kind of link as the one above, but with its target inside the templates folder. A
    // link as such is therefore no reason to refuse; where it ends decides.
    QVERIFY(QFile::link(doc, templates + QStringLiteral("/Links/in.txt")));
    // Files beside the templates folder whose paths begin like it: only the folder itself counts.
    QVERIFY(writeFile(templates + QStringLiteral("C:/Radiology/letter.txt"), "beside"));
    // Joining folder and stored text without a check gives exactly this path, and for the drive
    // letter row templatesC:/Radiology/letter.txt. Both files exist, so a careless join would find
    // something and the row would fail.
    QVERIFY(writeFile(templates + QStringLiteral("Radiology/letter.txt"), "beside"));
    const QString file = mdWord::TemplateFile(stored);
    // Empty is the only sign of a refusal. For accepted rows the result must also begin with the
    // canonical folder and a slash, which keeps neighbours such as templatesRadiology out.
    QCOMPARE(!file.isEmpty(), inside);
    if (inside)
        QVERIFY(file.startsWith(QFileInfo(templates).canonicalFilePath() + QLatin1Char('/')));
}

// ---------------------------------------------------------------------------------------------------
// Calling a template

void tst_templating::callDialogControls() {
    // A failed QVERIFY inside the handler leaves only the lambda and not the test. The flag is set
    // at its very end, so the check after the menu call shows that the handler ran right through.
    bool checked = false;
    // The dialog is modal, so the menu call does not return before it closes. The checks are
    // therefore queued beforehand and run while it is open; capturing by reference is fine for the
    // same reason.
    platform::Modal::pushHandler([&](QDialog* d) {
        auto* dlg = qobject_cast<frmCallTemp*>(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Call Template"));
        // The key-code box and the buttons on one row, the description below them.
        QVERIFY_ARRANGED(Arrangement::orderProblems({{dlg->txtTemplate, 120, 120},
                                                     {dlg->cmdGetTemp, 1320, 120},
                                                     {dlg->cmdReset, 2760, 120},
                                                     {dlg->cmdClose, 3720, 120},
                                                     {dlg->Label1, 240, 720}},
                                                    240));
        QVERIFY(dlg->Label1->y() > dlg->cmdGetTemp->geometry().bottom());
        QVERIFY_ARRANGED(Arrangement::problems(dlg));
        QCOMPARE(dlg->txtTemplate->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(dlg->cmdGetTemp->text(), QStringLiteral("&Get Template"));
        QCOMPARE(dlg->cmdReset->text(), QStringLiteral("&Reset"));
        QCOMPARE(dlg->cmdClose->text(), QStringLiteral("&Close"));
        QCOMPARE(dlg->Label1->text(), QString());
        // Both sides are cast to QWidget* because QCOMPARE wants two values of the same type.
        QCOMPARE(nextTabStop(dlg->txtTemplate), static_cast<QWidget*>(dlg->cmdGetTemp));
        QCOMPARE(nextTabStop(dlg->cmdGetTemp), static_cast<QWidget*>(dlg->cmdReset));
        QCOMPARE(nextTabStop(dlg->cmdReset), static_cast<QWidget*>(dlg->cmdClose));
        // A not-found call leaves its message; the next opening starts afresh.
        dlg->txtTemplate->setText(QStringLiteral("NOPE"));
        // The template table is empty, so any key code is unknown here. No document is opened, and
        // the test works without the office layer.
        dlg->cmdGetTemp->click();
        QCOMPARE(dlg->Label1->text(), mdWord::NotFoundMessage());
        dlg->cmdClose->click();
        QVERIFY(!dlg->isVisible());
        checked = true;
    });
    TestApp::mainWindow()->mnuTempCall_Click();
    QVERIFY(checked);
    // The second opening must show neither the key code nor the message left by the first one.
    platform::Modal::pushHandler([&](QDialog* d) {
        auto* dlg = qobject_cast<frmCallTemp*>(d);
        QCOMPARE(dlg->Label1->text(), QString());
        QCOMPARE(dlg->txtTemplate->text(), QString());
    });
    TestApp::mainWindow()->mnuTempCall_Click();
    // Both handlers were used up, so each menu call really opened a dialog.
    QCOMPARE(platform::Modal::pendingHandlers(), 0);
}

void tst_templating::emptyBoxDoesNothing() {
    frmJobs* w = TestApp::jobsWindow();
    frmCallTemp dlg;
    dlg.show();
    // The job frame and the dialog each have their own key code box and message label and must
    // behave alike, so both go through the same steps.
    const QList<QPair<QLineEdit*, QLabel*>> places = {{w->txtTemplate, w->Label10},
                                                      {dlg.txtTemplate, dlg.Label1}};
    for (const auto& p : places) {
        // A text that no call would write. If it is still there afterwards, the empty call did not
        // touch the label.
        p.second->setText(QStringLiteral("earlier message"));
        const QColor before = labelColour(p.second);
        // Enter and the button are two ways to call. Both are tried with the box empty.
        QTest::keyClick(p.first, Qt::Key_Return);
        (p.first == w->txtTemplate ? w->cmdGetTemp : dlg.cmdGetTemp)->click();
        QCOMPARE(p.second->text(), QStringLiteral("earlier message"));
        QCOMPARE(labelColour(p.second), before);
    }
    // Push buttons in a QDialog react to Enter by default, so one of them, Close for instance,
    // could take the key from the box and shut the dialog.
    QVERIFY2(dlg.isVisible(), "no button of the dialog takes Enter over");
    QCOMPARE(platform::Sound::requests(), QStringList());
    QCOMPARE(TestApp::shownTexts(), QStringList());
}

// A NUL (or another control character) pasted into a key code is refused in words, in both places a
// template is called and when the catalogue checks a key code: no error report, nothing called.
void tst_templating::controlCharacterInAKeyCodeIsRefused_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("the frame") << "frame";
    QTest::newRow("the dialog") << "dialog";
    QTest::newRow("the catalogue's check") << "catalogue";
}

// Each place gets the same key code and must give the same single message. The two calling places
// must also leave their label empty, so neither the found nor the not-found text appears.
void tst_templating::controlCharacterInAKeyCodeIsRefused() {
    QFETCH(QString, where);
    addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QString(),
                QStringLiteral("\\Radiology\\letter.txt"));
    // The part before the NUL is the key code of the stored template. Code that stops reading at
    // the NUL would see CX and call Chest.
    const QString key = QStringLiteral("CX") + QChar(0) + QStringLiteral("1");
    const QString refusal =
        QStringLiteral("A Key Code cannot hold control characters such as a NUL. Please type it again.");
    if (where == QLatin1String("catalogue")) {
        bool inUse = true;
        QString usedBy;
        // The return value says whether the check could be made at all; the answer itself goes
        // into inUse. A refused key code gives false, so a caller must not go by inUse in that
        // case.
        QVERIFY(!mdWord::KeyCodeInUse(key, 0, &inUse, &usedBy));
    } else if (where == QLatin1String("dialog")) {
        frmCallTemp dlg;
        dlg.txtTemplate->setText(key);
        dlg.cmdGetTemp->click();
        QCOMPARE(dlg.Label1->text(), QString());
    } else {
        frmJobs* w = TestApp::jobsWindow();
        w->txtTemplate->setText(key);
        w->cmdGetTemp->click();
        QCOMPARE(w->Label10->text(), QString());
    }
    QCOMPARE(TestApp::shownTexts(), QStringList{refusal});
    // The alert belongs to an unknown key code. A refused one is explained in a message box and
    // stays silent.
    QCOMPARE(platform::Sound::requests(), QStringList());
}

void tst_templating::unknownKeyCodeAlerts_data() {
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("key");
    QTest::newRow("frame") << false << "NOPE";
    QTest::newRow("dialog") << true << "NOPE";
    QTest::newRow("frame, key code with an apostrophe") << false << "O'N";
    // Pasted into the SQL text, this would make the condition true for each row and find Chest.
    // Bound as a value it is just a key code that nobody uses.
    QTest::newRow("dialog, key code with quotes") << true << "x' or '1'='1";
}

void tst_templating::unknownKeyCodeAlerts() {
    QFETCH(bool, dialog);
    QFETCH(QString, key);
    // There is a template to be found by mistake, so "not found" means more here than an empty
    // table.
    addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QString(),
                QStringLiteral("\\Radiology\\letter.txt"));
    frmJobs* w = TestApp::jobsWindow();
    frmCallTemp dlg;
    QLineEdit* box = dialog ? dlg.txtTemplate : w->txtTemplate;
    QLabel* label = dialog ? dlg.Label1 : w->Label10;
    QPushButton* clear = dialog ? dlg.cmdReset : w->cmdResetTemp;
    box->setText(key);
    (dialog ? dlg.cmdGetTemp : w->cmdGetTemp)->click();

    // One request for the sound file in the application folder. Nothing is played, as the recorder
    // is in test mode.
    QCOMPARE(platform::Sound::requests(), QStringList{modMain::AppPath() + QStringLiteral("/alert.wav")});
    QCOMPARE(label->text(),
             QStringLiteral("There is no Template in the system with that Key Code. Please try again"));
    QCOMPARE(labelColour(label), kRed);
    // The box is emptied for the next try, while the message stays in the label.
    QCOMPARE(box->text(), QString());
    QCOMPARE(TestApp::shownTexts(), QStringList());

    // Clear empties the message and leaves the colour as it was.
    box->setText(QStringLiteral("typed"));
    clear->click();
    QCOMPARE(box->text(), QString());
    QCOMPARE(label->text(), QString());
    // Only the text is cleared. The next call that writes a message sets the colour that goes with
    // it.
    QCOMPARE(labelColour(label), kRed);
}

// The document types do not matter in these rows, because the path is refused before a document is
// opened. That is also why the test needs no office layer.
void tst_templating::pathLeadingOutsideIsRefused_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("up into the data folder") << "\\..\\data\\dB.mdb";
    QTest::newRow("drive letter") << "C:\\Radiology\\letter.docx";
    QTest::newRow("link leading out") << "\\Links\\out.docx";
    QTest::newRow("no such file") << "\\Radiology\\missing.docx";
}

void tst_templating::pathLeadingOutsideIsRefused() {
    QFETCH(QString, stored);
    const QString templates = modMain::AppPath() + QStringLiteral("/templates");
    QDir().mkpath(templates + QStringLiteral("/Links"));
    // The link has a real file behind it, so only the place it leads to can be the reason for the
    // refusal.
    QVERIFY(QFile::link(m_docs.filePath(QStringLiteral("letter.txt")),
                        templates + QStringLiteral("/Links/out.docx")));
    addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QString(), stored);
    frmJobs* w = TestApp::jobsWindow();
    // The message of an earlier successful call. It must go, or the user would be told to paste a
    // template that was not copied.
    w->Label10->setText(mdWord::FoundMessage());
    // A marker that shows whether a refused call leaves the clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    w->txtTemplate->setText(QStringLiteral("CX"));
    w->cmdGetTemp->click();
    QCOMPARE(
        TestApp::shownTexts(),
        QStringList{QStringLiteral("The document of the template with the Key Code CX was not found in the "
                                   "templates folder (") +
                    stored + QStringLiteral(").  Please choose its document again in Templates > Manage.")});
    QCOMPARE(w->txtTemplate->text(), QString());
    QCOMPARE(w->Label10->text(), QString());
    // The key code was found, only its document was not, so this is a message and not the alert
    // for an unknown key code.
    QCOMPARE(platform::Sound::requests(), QStringList());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void tst_templating::foundKeyCodeCopiesFormattedContent_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("formatted");
    QTest::newRow(".docx") << "letter.docx"
                           << "CX" << true;
    QTest::newRow(".odt") << "letter.odt"
                          << "CX" << true;
    QTest::newRow(".rtf") << "letter.rtf"
                          << "CX" << true;
    QTest::newRow(".doc") << "letter.doc"
                          << "CX" << true;
    QTest::newRow(".txt") << "letter.txt"
                          << "CX" << false;
    QTest::newRow("key code typed in other case") << "letter.docx"
                                                  << "cx" << true;
    QTest::newRow("key code with an apostrophe") << "letter.docx"
                                                 << "O'N" << true;
}

// The key code is stored in capitals and called as typed, so the "cx" row finds CX only if the
// search ignores case. "O'N" is the same in both forms and tests the apostrophe.
void tst_templating::foundKeyCodeCopiesFormattedContent() {
    NEEDS_OFFICE();
    QFETCH(QString, document);
    QFETCH(QString, key);
    QFETCH(bool, formatted);
    putDocument(document);
    addTemplate(QStringLiteral("Chest"), key.toUpper(), QString(),
                QStringLiteral("\\Radiology\\") + document);
    frmJobs* w = TestApp::jobsWindow();
    w->Label10->setText(QStringLiteral("earlier"));
    w->txtTemplate->setText(key);
    w->cmdGetTemp->click();

    QCOMPARE(TestApp::shownTexts(), QStringList());
    QCOMPARE(w->Label10->text(),
             QStringLiteral("Position your cursor in the document where you want to paste the "
                            "template.  Press 'ctrl + v' to paste."));
    // Black is the colour of a successful call, against the red of an unknown key code.
    QCOMPARE(labelColour(w->Label10), QColor(Qt::black));
    QCOMPARE(w->txtTemplate->text(), QString());
    QCOMPARE(platform::Sound::requests(), QStringList());

    // The content stays on the clipboard after the call, in the forms a paste target may take.
    QCoreApplication::processEvents();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    // Word processors usually take RTF and other programs HTML or plain text, so a single call has
    // to offer these forms together.
    QVERIFY(mime->hasFormat(QStringLiteral("text/rtf")));
    QVERIFY(mime->hasFormat(QStringLiteral("text/html")));
    const QString rtf = QString::fromLatin1(mime->data(QStringLiteral("text/rtf")));
    // simplified() turns line breaks and runs of blanks into single blanks, so the search below
    // does not depend on how the office wraps its HTML.
    const QString html = QString::fromUtf8(mime->data(QStringLiteral("text/html"))).simplified();
    // In the RTF search, \b must not be followed by a small letter, which keeps out control words
    // that merely begin with b, such as \blue. No closing brace may come between it and
    // "findings", because the end of a group also ends the bold set in it.
    if (formatted) {
        QVERIFY(mime->text().contains(QStringLiteral("findings")));
        QVERIFY(mime->text().contains(QStringLiteral("Left lung")));
        // Bold survives: the RTF switches it on just before the word, the HTML marks the word.
        QVERIFY2(rtf.contains(QRegularExpression(QStringLiteral(R"(\\b(?![a-z])[^}]*findings)"))),
                 qPrintable(rtf.left(3000)));
        // HTML can mark bold with a tag or with a style, and which one is used depends on the
        // office's export, so each form counts as long as it stands directly before the word.
        QVERIFY2(html.contains(QRegularExpression(
                     QStringLiteral(R"((<b>|<strong>|font-weight: ?bold[^>]*>)\s*findings)"),
                     QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(html.left(3000)));
    } else {
        // startsWith, because the office may add a line end after the last paragraph.
        QVERIFY(mime->text().startsWith(QStringLiteral("Plain template text\nSecond line")));
        QVERIFY(rtf.contains(QStringLiteral("Plain template text")));
    }
}

void tst_templating::enterInTheBoxCalls() {
    NEEDS_OFFICE();
    putDocument(QStringLiteral("letter.txt"));
    addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QString(),
                QStringLiteral("\\Radiology\\letter.txt"));
    frmCallTemp dlg;
    // Shown without exec, so the test goes on and can send keys while the dialog is open.
    dlg.show();
    QTest::keyClicks(dlg.txtTemplate, QStringLiteral("CX"));
    // The box keeps what was typed, and no call happens before Enter.
    QCOMPARE(dlg.txtTemplate->text(), QStringLiteral("CX"));
    QTest::keyClick(dlg.txtTemplate, Qt::Key_Return);
    QCOMPARE(dlg.Label1->text(), mdWord::FoundMessage());
    QCOMPARE(dlg.txtTemplate->text(), QString());
    QVERIFY2(dlg.isVisible(), "Enter calls the template and does not close the dialog");
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Plain template text")));
}

// Both places must put the same content on the clipboard. The first result is copied, the
// clipboard emptied, the second made, and then the two are compared format by format.
void tst_templating::frameAndDialogGiveTheSameResult() {
    NEEDS_OFFICE();
    putDocument(QStringLiteral("letter.docx"));
    addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QString(),
                QStringLiteral("\\Radiology\\letter.docx"));
    frmJobs* w = TestApp::jobsWindow();
    w->txtTemplate->setText(QStringLiteral("CX"));
    w->cmdGetTemp->click();
    const QMimeData* fromFrame = QGuiApplication::clipboard()->mimeData();
    QVERIFY(fromFrame);
    const QStringList formats = fromFrame->formats();
    // The data is copied out because the mime object belongs to the clipboard and does not survive
    // the clear() below.
    QHash<QString, QByteArray> frameData;
    for (const QString& f : formats)
        frameData.insert(f, fromFrame->data(f));
    // Without this a dialog that copies nothing would pass, since the frame's content would still
    // be there.
    QGuiApplication::clipboard()->clear();

    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = qobject_cast<frmCallTemp*>(d);
        dlg->txtTemplate->setText(QStringLiteral("CX"));
        dlg->cmdGetTemp->click();
        QCOMPARE(dlg->Label1->text(), mdWord::FoundMessage());
        QCOMPARE(labelColour(dlg->Label1), QColor(Qt::black));
        dlg->cmdClose->click();
    });
    TestApp::mainWindow()->mnuTempCall_Click();
    const QMimeData* fromDialog = QGuiApplication::clipboard()->mimeData();
    QVERIFY(fromDialog);
    // Same formats in the same order; the loop then compares the bytes of each one.
    QCOMPARE(fromDialog->formats(), formats);
    for (const QString& f : formats)
        QVERIFY2(fromDialog->data(f) == frameData.value(f), qPrintable(f));
    QCOMPARE(w->Label10->text(), mdWord::FoundMessage());
}

void tst_templating::sameKeyCodeTwiceTakesTheFirstRow() {
    NEEDS_OFFICE();
    putDocument(QStringLiteral("second.docx"));
    putDocument(QStringLiteral("letter.docx"));
    // Zulu has the lower id but comes last by name, so the result shows whether the first row or
    // the first name is taken. The document holding the word "second" belongs to the expected row.
    addTemplate(QStringLiteral("Zulu"), QStringLiteral("CX"), QString(),
                QStringLiteral("\\Radiology\\second.docx"));
    addTemplate(QStringLiteral("Alpha"), QStringLiteral("CX"), QString(),
                QStringLiteral("\\Radiology\\letter.docx"));
    // Called directly, without a window, since only the choice of the row is of interest here.
    QCOMPARE(mdWord::GetTemplate(QStringLiteral("CX")), mdWord::CallResult::Found);
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("second")));
}

void tst_templating::unreadableDocumentIsReportedAndNextCallWorks() {
    NEEDS_OFFICE();
    putDocument(QStringLiteral("broken.docx"));
    putDocument(QStringLiteral("letter.docx"));
    addTemplate(QStringLiteral("Broken"), QStringLiteral("BR"), QString(),
                QStringLiteral("\\Radiology\\broken.docx"));
    addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QString(),
                QStringLiteral("\\Radiology\\letter.docx"));
    frmCallTemp dlg;
    // Again an earlier success message, which a failed call has to take away.
    dlg.Label1->setText(mdWord::FoundMessage());
    dlg.txtTemplate->setText(QStringLiteral("BR"));
    dlg.cmdGetTemp->click();
    QCOMPARE(TestApp::shownTexts().size(), 1);
    const QString report = TestApp::shownTexts().constFirst();
    QVERIFY2(report.startsWith(QStringLiteral("Error ")) &&
                 report.endsWith(errorReportEnd(QStringLiteral("GetTemplate"))),
             qPrintable(report));
    QCOMPARE(dlg.Label1->text(), QString());
    QCOMPARE(dlg.txtTemplate->text(), QString());
    // A wait cursor set during the call must also be taken back on the way out through an error,
    // or the application would go on looking busy.
    QVERIFY(!QApplication::overrideCursor());

    // The recorded boxes are dropped so that the check after the second call sees only its own
    // messages.
    MessageBox::clear();
    dlg.txtTemplate->setText(QStringLiteral("CX"));
    // The same dialog and the same office go on being used, so the broken document must not have
    // left either of them in a state that spoils the next call.
    dlg.cmdGetTemp->click();
    QCOMPARE(TestApp::shownTexts(), QStringList());
    QCOMPARE(dlg.Label1->text(), mdWord::FoundMessage());
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("findings")));
}

void tst_templating::missingWordProcessorIsReportedAndNextCallWorks() {
    NEEDS_OFFICE();
#ifdef QW_HAVE_OFFICE
    putDocument(QStringLiteral("letter.docx"));
    addTemplate(QStringLiteral("Chest"), QStringLiteral("CX"), QString(),
                QStringLiteral("\\Radiology\\letter.docx"));
    // An office that is already running would serve the call without starting the program, so it
    // is ended before the path is changed.
    office::shutdown();
    office::setOfficeProgram(m_docs.filePath(QStringLiteral("no-such-office/soffice")));
    frmJobs* w = TestApp::jobsWindow();
    w->txtTemplate->setText(QStringLiteral("CX"));
    w->cmdGetTemp->click();
    // Put back right after the click and before the checks. A failing check returns from the test
    // at once, and the tests after it would then be left with a program that does not exist.
    office::setOfficeProgram(QString());
    QCOMPARE(TestApp::shownTexts().size(), 1);
    const QString report = TestApp::shownTexts().constFirst();
    QVERIFY2(report.startsWith(QStringLiteral("Error ")) &&
                 report.endsWith(errorReportEnd(QStringLiteral("GetTemplate"))),
             qPrintable(report));
    QCOMPARE(w->txtTemplate->text(), QString());
    QCOMPARE(w->Label10->text(), QString());

    MessageBox::clear();
    w->txtTemplate->setText(QStringLiteral("CX"));
    // The office was shut down and then failed to start. This call shows that it is started anew
    // once the program can be found again.
    w->cmdGetTemp->click();
    QCOMPARE(TestApp::shownTexts(), QStringList());
    QCOMPARE(w->Label10->text(), mdWord::FoundMessage());
#endif
}

void tst_templating::alertWithoutSoundDeviceIsSilent() {
    // The real player, here without any audio device: the alert and a missing file both return at
    // once and leave the application working.
    platform::Sound::setTestMode(false);
    // The fresh application folder gets its own sound file here, so the player has a real file to
    // open and it is the missing device that is tested.
    QVERIFY(QFile::copy(QStringLiteral(QW_RESOURCES_DIR "/alert.wav"),
                        modMain::AppPath() + QStringLiteral("/alert.wav")));
    mdWord::PlayAlert();
    // A second alert straight after the first, so the player is asked again while the first
    // request may still be going on.
    mdWord::PlayAlert();
    platform::Sound::play(modMain::AppPath() + QStringLiteral("/missing.wav"));
    QCoreApplication::processEvents();
    mdWord::PlayAlert();
    // Recording is switched back on for the tests that follow and for the call below, which uses
    // the dialog after the real player has been at work.
    platform::Sound::setTestMode(true);
    frmCallTemp dlg;
    dlg.txtTemplate->setText(QStringLiteral("NOPE"));
    dlg.cmdGetTemp->click();
    QCOMPARE(dlg.Label1->text(), mdWord::NotFoundMessage());
}

// ---------------------------------------------------------------------------------------------------
// The guide

void tst_templating::guideListsTemplatesByName() {
    // The contents of the guide are checked with or without a printer. Only the count of print
    // jobs depends on the scheduler, and the test reports itself as skipped at the end if it had
    // to leave that out.
    NEEDS_OFFICE();
#ifdef QW_HAVE_OFFICE
    QString why;
    const bool printer = printerAvailable(&why);
    addTemplate(QStringLiteral("zeta letter"), QStringLiteral("007"), QStringLiteral("Last one"),
                QStringLiteral("\\R\\z.doc"));
    addTemplate(QStringLiteral("Alpha"), QStringLiteral("A1"), QString(), QStringLiteral("\\R\\a.doc"));
    addTemplate(QStringLiteral("Dr. O'Neil letter"), QStringLiteral("ON"), QStringLiteral("It's the usual"),
                QStringLiteral("\\R\\o.doc"));
    // template.xlt is the empty form and template.xls the guide made from it. The first must stay
    // byte for byte the same, the second is written anew each time.
    const QString xlt = modMain::AppPath() + QStringLiteral("/templates/template.xlt");
    const QString xls = modMain::AppPath() + QStringLiteral("/templates/template.xls");
    const QByteArray templateBefore = readFile(xlt);
    // Printed after showing it, as the preference asks.
    Settings::setPrintTemplateGuide(true);
    // Jobs from earlier tests are still in the scheduler's folder, so the count starts from here.
    const int jobsBefore = printer ? capturedJobs().size() : 0;

    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            // Running again replaces the guide with the catalogue as it is now.
            TestApp::exec(QStringLiteral("delete from template where tempref=?"), {QStringLiteral("ON")});
            // Not a workbook at all. The second run succeeds only if it replaces the file and does
            // not try to open the old guide and write into it.
            QVERIFY(writeFile(xls, "stale"));
        }
        TestApp::mainWindow()->mnuReportTempList_Click();
        QCOMPARE(TestApp::shownTexts(), QStringList());
        QCOMPARE(m_shown.size(), run + 1);
        // The two paths may be written differently and still mean one file, so they are compared
        // in canonical form.
        QCOMPARE(QFileInfo(m_shown.last()).canonicalFilePath(), QFileInfo(xls).canonicalFilePath());
        // The job passes through the scheduler in its own time, so the count is polled for up to
        // 30 seconds.
        if (printer)
            QTRY_COMPARE_WITH_TIMEOUT(capturedJobs().size(), jobsBefore + run + 1, 30000);

        // The expected sheet is the title, the headings, the templates by name and one empty row.
        // The last one shows that nothing follows the list. The first run has 6 rows, the second
        // 5, because the template with the key code ON has been deleted.
        QList<QStringList> expected = {{"Template Guide", "", ""}, {"Name", "Key Code", "Description"}};
        expected << QStringList{"Alpha", "A1", ""};
        if (run == 0)
            expected << QStringList{"Dr. O'Neil letter", "ON", "It's the usual"};
        expected << QStringList{"zeta letter", "007", "Last one"} << QStringList{"", "", ""};
        office::Workbook guide;
        QCOMPARE(guide.open(xls).description, QString());
        QCOMPARE(guide.activateSheet(QStringLiteral("Sheet1")).description, QString());
        for (int r = 0; r < expected.size(); ++r) {
            for (int c = 0; c < 3; ++c) {
                office::CellInfo cell;
                // Rows and columns of the workbook count from 1, the loops from 0.
                QCOMPARE(guide.cell(r + 1, c + 1, &cell).description, QString());
                QCOMPARE(cell.text, expected.at(r).at(c));
                // Filled cells must be text. As a number, the key code 007 would lose its zeros
                // and show as 7.
                QCOMPARE(cell.type, cell.text.isEmpty() ? office::CellInfo::Empty : office::CellInfo::Text);
            }
        }
    }
    QVERIFY2(readFile(xlt) == templateBefore, "template.xlt is never changed");
    if (!printer)
        QSKIP(qPrintable(why));
#endif
}

void tst_templating::guideWithoutTemplates() {
    NEEDS_OFFICE();
#ifdef QW_HAVE_OFFICE
    QString why;
    const bool printer = printerAvailable(&why);
    Settings::setPrintTemplateGuide(true);
    const int jobsBefore = printer ? capturedJobs().size() : 0;
    // An empty catalogue is no error: the guide is still written, shown and printed, with its
    // headings and nothing below.
    mdWord::TemplateGuide();
    QCOMPARE(TestApp::shownTexts(), QStringList());
    QCOMPARE(m_shown.size(), 1);
    const QString xls = modMain::AppPath() + QStringLiteral("/templates/template.xls");
    office::Workbook guide;
    QCOMPARE(guide.open(xls).description, QString());
    QCOMPARE(guide.activateSheet(QStringLiteral("Sheet1")).description, QString());
    office::CellInfo cell;
    QCOMPARE(guide.cell(2, 1, &cell).description, QString());
    QCOMPARE(cell.text, QStringLiteral("Name"));
    // Row 1 has the title and row 2 the headings, so row 3 is where the first template would be.
    QCOMPARE(guide.cell(3, 1, &cell).description, QString());
    QCOMPARE(cell.type, office::CellInfo::Empty);
    // The contents are checked by now. Only the wait for the print job is left out.
    if (!printer)
        QSKIP(qPrintable(why));
    QTRY_COMPARE_WITH_TIMEOUT(capturedJobs().size(), jobsBefore + 1, 30000);
#endif
}

// The strings choose the branch in the test below. The two that begin with "no printer" share one
// cause and differ in the way the guide is started.
void tst_templating::guideFailuresAreReported_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("template.xlt missing") << "no template";
    QTest::newRow("template.xlt without Sheet1") << "no sheet";
    QTest::newRow("no printer") << "no printer";
    QTest::newRow("no printer, Print the guide") << "no printer, print only";
    // Not an error: the user is told where the guide is, and it is printed.
    QTest::newRow("no program shows the guide") << "no viewer";
}

void tst_templating::guideFailuresAreReported() {
    NEEDS_OFFICE();
#ifdef QW_HAVE_OFFICE
    QFETCH(QString, failure);
    Settings::setPrintTemplateGuide(true);
    // One template, so the guide has something to write and a failure cannot be put down to an
    // empty list.
    addTemplate(QStringLiteral("Alpha"), QStringLiteral("A1"), QString(), QStringLiteral("\\R\\a.doc"));
    const QString xlt = modMain::AppPath() + QStringLiteral("/templates/template.xlt");
    // Kept so that the real scheduler can be put back once the guide has run.
    const QByteArray cupsServer = qgetenv("CUPS_SERVER");
    if (failure == QLatin1String("no template")) {
        QVERIFY(QFile::remove(xlt));
    } else if (failure == QLatin1String("no sheet")) {
        // A sound workbook whose only fault is the name of its sheet, so the failure comes when
        // Sheet1 is looked up and not when the file is opened.
        office::Workbook other;
        QCOMPARE(other.create().description, QString());
        QCOMPARE(other.renameActiveSheet(QStringLiteral("Other")).description, QString());
        QVERIFY(QFile::remove(xlt));
        QCOMPARE(other.saveCopyAs(xlt).description, QString());
    } else if (failure.startsWith(QLatin1String("no printer"))) {
        // CUPS takes a path in this variable as the socket of the scheduler. Nothing listens
        // there, so no printer can be found.
        qputenv("CUPS_SERVER", QFile::encodeName(m_docs.filePath(QStringLiteral("no-scheduler.sock"))));
    } else {
        // false tells the application that no program took the file.
        office::setShowHandler([](const QString&) { return false; });
    }
    // Read after the changes above, so the later comparison is with the file the guide actually
    // met. When the file was removed this is empty.
    const QByteArray templateBefore = readFile(xlt);

    // The button on the jobs window prints without going through the menu's guide; both ways must
    // end in the same plain message when there is no printer.
    if (failure == QLatin1String("no printer, print only"))
        TestApp::jobsWindow()->cmdPrintGuide->click();
    else
        mdWord::TemplateGuide();

    // The environment and the show handler are put back before the checks, since a failing check
    // leaves the test at once and would pass the broken setup on to the tests after it. An unset
    // variable reads as empty and is therefore removed again.
    if (cupsServer.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", cupsServer);
    recordShown();
    // value(0) gives an empty text when no message was shown, so the comparison below fails with a
    // readable result, where first() would stop the program.
    const QString report = TestApp::shownTexts().value(0);
    if (failure == QLatin1String("no viewer")) {
        QCOMPARE(report, QStringLiteral("No program on this desktop could open the template guide.\r\nIt has "
                                        "been saved as ") +
                             QDir::toNativeSeparators(modMain::AppPath() +
                                                      QStringLiteral("/templates/template.xls")) +
                             QLatin1Char('.'));
        // The message says that the guide was saved, so the file has to be there.
        QVERIFY(QFileInfo::exists(modMain::AppPath() + QStringLiteral("/templates/template.xls")));
    } else if (failure.startsWith(QLatin1String("no printer"))) {
        // One plain message, no error number, no procedure.
        QCOMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("No printer is set up on this desktop.")});
    } else {
        QCOMPARE(TestApp::shownTexts().size(), 1);
        QVERIFY2(report.startsWith(QStringLiteral("Error ")) &&
                     report.endsWith(errorReportEnd(QStringLiteral("TemplateGuide"))),
                 qPrintable(report));
    }
    QCOMPARE(readFile(xlt), templateBefore);
    QVERIFY(!QApplication::overrideCursor());

    // The application stays usable: with the cause gone the guide is written and printed.
    QString why;
    if (!printerAvailable(&why))
        QSKIP(qPrintable(why));
    // Only these two cases damaged the form. The old file has to go before the copy because
    // QFile::copy does not overwrite; when it is missing already, the remove does nothing and its
    // result does not matter.
    if (failure == QLatin1String("no template") || failure == QLatin1String("no sheet")) {
        QFile::remove(xlt);
        QVERIFY(QFile::copy(QStringLiteral(QW_RESOURCES_DIR "/template.xlt"), xlt));
    }
    // Drops the expected message of the failure, so that the last check speaks for the second run
    // only.
    MessageBox::clear();
    mdWord::TemplateGuide();
    QCOMPARE(TestApp::shownTexts(), QStringList());
#endif
}

// Supplies main() with an application object and runs the slots of the class. The .moc file is
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(tst_templating)
#include "tst_templating.moc"
