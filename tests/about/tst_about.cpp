// The about box, the system-information button and the help file.
#include "about/AppIcon.h"
#include "about/Help.h"
#include "about/HelpWindow.h"
#include "about/frmAbout.h"
#include "app/mdiMain.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Shell.h"
#include "storage/modMain.h"
#include "support/TestApp.h"
#include "workspace/frmJobs.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QXmlStreamReader>
#include <QtTest>

using platform::MessageBox;
using platform::Modal;
using platform::Shell;

namespace {
const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");

// Writes a small script that exits with code 0 and gives its owner read, write and execute
// permission. The execute bit matters: sysInfo() places a file without it beside these to show
// that existence alone does not make a program. Returns false when the file cannot be opened or
// its permissions cannot be set, so callers wrap the call in QVERIFY. The folder must already
// exist, since opening a file for writing creates no directories.
bool makeProgram(const QString& folder, const QString& name) {
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
} // namespace

// Drives the about box and the help window through their real buttons and menu actions, then reads
// back what the user was told and what Shell was asked to start or open. Qt Test calls init() and
// cleanup() around every test and every data row, so each starts with a new application folder,
// its own copy of the help file and no help window. The main window is shared by the tests, so a
// test that changes its state has to undo that. The last two tests check the help file itself
// against the application's menus and the shipped copy.
class tst_about : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestApp::initTestCase();
        TestApp::mainWindow();
    }
    // The order counts: the help file is copied into the application folder, so that folder has to
    // be renewed first. QFile::copy does not replace an existing file, so a leftover copy would
    // stay in place.
    void init() {
        TestApp::freshAppFolder();
        Shell::setTestMode(true);
        // The help file of the application folder.
        QFile::copy(QStringLiteral(QW_HELP_SOURCE), Help::HelpFile());
    }
    // A window kept from one test would carry its history into the next, and helpLinksStayInside()
    // expects cmdBack to start disabled. Deleting a null pointer does nothing, so tests that open
    // no help window can share this cleanup.
    void cleanup() { delete Help::Window(); }

    void aboutBox();
    void sysInfo_data();
    void sysInfo();
    void aboutBoxNamesLicenceAndComponents();
    void helpContents();
    void helpWhileJobLoaded();
    void helpAtSection_data();
    void helpAtSection();
    void helpLinksStayInside();
    void helpFind_data();
    void helpFind();
    void helpInBrowser_data();
    void helpInBrowser();
    void helpFileMissing();
    void helpFileCoversTheApplication();
    void helpFileShipped();
};

void tst_about::aboutBox() {
    // Starts at -1, which is neither Accepted (1) nor Rejected (0), so the comparison at the end
    // fails if the handler did not reach its last line.
    int result = -1;
    // The handler must be queued before the menu action is triggered, because the dialog is modal
    // and the test gets control back only once it has closed. A failed check in here leaves the
    // lambda, not the test; result then keeps its -1.
    Modal::pushHandler([&](QDialog* d) {
        auto* dlg = qobject_cast<frmAbout*>(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("About Quillwright"));
        QCOMPARE(dlg->lblTitle->text(), QStringLiteral("Quillwright"));
        QCOMPARE(dlg->lblVersion->text(), QStringLiteral("Version 1.4.7"));
        QCOMPARE(dlg->lblDescription->text(), QStringLiteral("Quillwright"));
        QVERIFY(dlg->lblDisclaimer->text().contains(QLatin1String("without warranty")));
        QCOMPARE(dlg->picIcon->pixmap().size(), QSize(32, 32));
        QCOMPARE(dlg->Line1[0]->objectName(), QStringLiteral("Line1(0)"));
        QCOMPARE(dlg->Line1[1]->objectName(), QStringLiteral("Line1(1)"));
        QCOMPARE(dlg->cmdOK->text(), QStringLiteral("&OK"));
        QCOMPARE(dlg->cmdSysInfo->text(), QStringLiteral("&System Info..."));
        // The shortcut is derived from the caption: mnemonic() takes the letter after the
        // ampersand, so "&System Info..." gives Alt+S. Changing the caption's ampersand changes
        // the key.
        QCOMPARE(dlg->cmdSysInfo->shortcut(),
                 QKeySequence(QKeySequence::mnemonic(QStringLiteral("&System Info..."))));
        dlg->cmdOK->click();
        QVERIFY(!dlg->isVisible());
        result = dlg->result();
    });
    TestApp::mainWindow()->mnuHelpAbout->trigger();
    // Zero pending handlers shows that the dialog really came up and used the one queued above.
    QCOMPARE(Modal::pendingHandlers(), 0);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(MessageBox::shown().isEmpty());
}

// Rows give the programs present, whether starting succeeds, and which program should run. An
// empty third column means that the user sees the unavailable message, which covers two cases:
// nothing was found, or something was found but did not start.
void tst_about::sysInfo_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("started"); // empty: the unavailable message
    QTest::newRow("none installed") << QStringList{} << true << "";
    QTest::newRow("only a later choice") << QStringList{"hardinfo"} << true << "hardinfo";
    // The order of installed does not decide: kinfocenter stands second here and is still
    // expected, so the choice follows the application's own order of preference.
    QTest::newRow("the first of the list wins")
        << QStringList{"mate-system-monitor", "kinfocenter", "hardinfo2"} << true << "kinfocenter";
    QTest::newRow("found but cannot start") << QStringList{"lshw-gtk"} << false << "";
}

void tst_about::sysInfo() {
    QFETCH(QStringList, installed);
    QFETCH(bool, starts);
    QFETCH(QString, started);
    QTemporaryDir bin;
    for (const QString& name : installed)
        QVERIFY(makeProgram(bin.path(), name));
    // A file without the execute permission is no program.
    QFile plain(bin.filePath(QStringLiteral("gnome-system-monitor")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(plain.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Limits the lookup to the temporary folder. Without it the outcome would depend on the
    // programs installed on the machine running the test.
    Shell::setProgramSearchPaths({bin.path()});
    Shell::setStartResult(starts);

    frmAbout dlg;
    dlg.cmdSysInfo->click();

    if (started.isEmpty()) {
        QCOMPARE(TestApp::shownTexts(), QStringList{kUnavailable});
        const auto box = MessageBox::shown().first();
        QCOMPARE(box.buttons, MessageBox::Ok);
        QCOMPARE(box.icon, MessageBox::NoIcon);
        QCOMPARE(box.title, QStringLiteral("Quillwright"));
    } else {
        QVERIFY(MessageBox::shown().isEmpty());
    }
    // Three cases. With nothing installed no start is expected. When the start fails, the attempt
    // is still recorded, so "lshw-gtk" is expected in the list although the message appears too.
    // Otherwise the list holds just the chosen program. The failing case takes installed.first(),
    // so such a row must name the program to be tried first.
    const QStringList expectedStarts = installed.isEmpty() ? QStringList{}
                                       : started.isEmpty() ? QStringList{bin.filePath(installed.first())}
                                                           : QStringList{bin.filePath(started)};
    QCOMPARE(Shell::started(), expectedStarts);
}

void tst_about::aboutBoxNamesLicenceAndComponents() {
    frmAbout dlg;
    // Pixmaps have no comparison of their own, so both are turned into images and compared by
    // their pixels.
    QCOMPARE(dlg.picIcon->pixmap().toImage(), AppIcon::icon().pixmap(32, 32).toImage());
    QVERIFY(!AppIcon::icon().isNull());
    const QString text = dlg.lblComponents->text();
    QVERIFY2(text.contains(QLatin1String("GNU General Public License")), qPrintable(text));
    // qVersion() gives the version of the Qt library loaded at run time, which can differ from the
    // one compiled against. The box has to name the loaded one.
    QVERIFY2(text.contains(QLatin1String("Qt ") + QLatin1String(qVersion())), qPrintable(text));
    // Only the shape of the number is checked, digits, a dot and digits, so that updating the
    // component does not break the test.
    QVERIFY2(QRegularExpression(QStringLiteral("SQLCipher \\d+\\.\\d+")).match(text).hasMatch(),
             qPrintable(text));
    QVERIFY2(QRegularExpression(QStringLiteral("LibreOffice \\d+\\.\\d+")).match(text).hasMatch(),
             qPrintable(text));
}

// Help > Contents opens the help window; nothing outside the program is started.
void tst_about::helpContents() {
    TestApp::mainWindow()->mnuHelpShow->trigger();
    HelpWindow* w = Help::Window();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->txtHelp->source(), QUrl::fromLocalFile(Help::HelpFile()));
    QVERIFY(w->txtHelp->toPlainText().contains(QLatin1String("Quillwright Help")));
    // A second call brings the same window back.
    TestApp::mainWindow()->mnuHelpShow->trigger();
    QCOMPARE(Help::Window(), w);
    QVERIFY(Shell::opened().isEmpty());
    QVERIFY(Shell::started().isEmpty());
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_about::helpWhileJobLoaded() {
    mdiMain* m = TestApp::mainWindow();
    m->show();
    m->activateWindow();
    // Key shortcuts reach a window only while it is active, so the test waits for that before
    // sending F1.
    QVERIFY(QTest::qWaitForWindowActive(m));
    TestApp::loadNewJob(QDate(2024, 2, 14));
    // Confirms the state the test is about: with a job loaded the File menu is disabled, and F1
    // has to work all the same.
    QVERIFY(!m->mnuFile->isEnabled());
    QTest::keyClick(m, Qt::Key_F1);
    QVERIFY(Help::Window() && Help::Window()->isVisible());
    QVERIFY(Shell::opened().isEmpty());
    // The main window outlives this test, so the job is closed again to leave it ready for the
    // next one.
    TestApp::jobs()->cmdClose_Click();
}

void tst_about::helpAtSection_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("heading");
    QTest::newRow("a menu entry") << "mnuDataJobsAdd"
                                  << "Data > Jobs > Add (F6)";
    QTest::newRow("a window") << "frmBackup"
                              << "The Backup window";
    QTest::newRow("a topic") << "figures"
                             << "How lines and amounts are computed";
}

// The window opens at the section: the heading is at the top of what is shown.
void tst_about::helpAtSection() {
    QFETCH(QString, section);
    QFETCH(QString, heading);
    HelpWindow* w = Help::ShowContents(TestApp::mainWindow(), section);
    // The position is then checked separately, because currentSection() alone would not show that
    // the text was scrolled.
    QCOMPARE(w->currentSection(), section);
    // The heading's text stands in the contents too; one of its places is at the top.
    const int top = w->txtHelp->cursorForPosition(QPoint(4, 4)).block().blockNumber();
    QList<int> places;
    // Each search goes on from the previous match, and a null cursor ends the loop.
    for (QTextCursor c = w->txtHelp->document()->find(heading); !c.isNull();
         c = w->txtHelp->document()->find(heading, c))
        places << c.blockNumber();
    QVERIFY(!places.isEmpty());
    // One block of difference is allowed, as the corner may fall on the paragraph next to the
    // heading. With places 5 and 120, a top block of 119 passes and one of 60 does not.
    QVERIFY2(std::any_of(places.begin(), places.end(), [top](int b) { return qAbs(b - top) <= 1; }),
             qPrintable(QStringLiteral("shown from block %1, heading at %2").arg(top).arg(places.last())));
}

// Links between sections are followed and can be gone back on; links out of the file are not.
void tst_about::helpLinksStayInside() {
    HelpWindow* w = Help::ShowContents(nullptr, QStringLiteral("contents"));
    QVERIFY(!w->cmdBack->isEnabled());
    // Emitting the signal stands for a click on a link, so no screen position of the link is
    // needed.
    emit w->txtHelp->anchorClicked(QUrl(QStringLiteral("#backups")));
    QCOMPARE(w->currentSection(), QStringLiteral("backups"));
    QVERIFY(w->cmdBack->isEnabled());
    w->cmdBack->click();
    QCOMPARE(w->currentSection(), QStringLiteral("contents"));
    w->cmdForward->click();
    QCOMPARE(w->currentSection(), QStringLiteral("backups"));
    w->cmdContents->click();
    QCOMPARE(w->currentSection(), QStringLiteral("contents"));

    // A web page, a local file and a mail address: a file link is refused like the others, though
    // the help file is itself a local file. After each one the source and section must be
    // unchanged, and the status line points to the browser button.
    for (const char* outside : {"https://example.org/", "file:///etc/passwd", "mailto:someone@example.org"}) {
        emit w->txtHelp->anchorClicked(QUrl(QString::fromLatin1(outside)));
        QCOMPARE(w->txtHelp->source().adjusted(QUrl::RemoveFragment), QUrl::fromLocalFile(Help::HelpFile()));
        QCOMPARE(w->currentSection(), QStringLiteral("contents"));
        QVERIFY(w->lblStatus->text().contains(QLatin1String("Open in browser")));
    }
    QVERIFY(Shell::opened().isEmpty());
    QVERIFY(Shell::started().isEmpty());
}

void tst_about::helpFind_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("found");
    QTest::newRow("a word of the help") << "characters per line" << false << true;
    // The search starts at the top of the text, where nothing lies before the cursor, so a
    // backward search can succeed only by going on from the end.
    QTest::newRow("backward, round the start") << "Backup window" << true << true;
    QTest::newRow("nowhere") << "zebra crossing" << false << false;
}

void tst_about::helpFind() {
    QFETCH(QString, text);
    QFETCH(bool, backward);
    QFETCH(bool, found);
    HelpWindow* w = Help::ShowContents();
    w->txtFind->setText(text);
    (backward ? w->cmdFindPrevious : w->cmdFindNext)->click();
    QCOMPARE(w->txtHelp->textCursor().hasSelection(), found);
    if (found) {
        // Both sides are lowered because the search ignores case, so the selected text may be
        // written differently from what was typed.
        QCOMPARE(w->txtHelp->textCursor().selectedText().toLower(), text.toLower());
        QVERIFY(w->lblStatus->text().isEmpty());
    } else {
        QVERIFY(w->lblStatus->text().contains(text));
    }
    // Each further search finds the next place, going round the end.
    if (found) {
        const int first = w->txtHelp->textCursor().position();
        QTest::keyClick(w->txtFind, Qt::Key_Return);
        QVERIFY(w->txtHelp->textCursor().hasSelection());
        const int second = w->txtHelp->textCursor().position();
        // An unchanged position is accepted only when the text occurs once, since going round then
        // leads back to the same place.
        QVERIFY(second != first ||
                w->txtHelp->document()->toPlainText().count(text, Qt::CaseInsensitive) == 1);
    }
}

void tst_about::helpInBrowser_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("started"); // empty: none, the user is told
    // x-www-browser is expected although firefox-esr comes first in the row, so the system's
    // choice goes before browsers known by name.
    QTest::newRow("the system's browser") << QStringList{"firefox-esr", "x-www-browser"} << "x-www-browser";
    QTest::newRow("a browser by name") << QStringList{"chromium"} << "chromium";
    QTest::newRow("none") << QStringList{} << "";
    // A terminal browser or the generic opener is never used.
    QTest::newRow("only a terminal browser") << QStringList{"www-browser", "lynx", "xdg-open", "sh"} << "";
}

void tst_about::helpInBrowser() {
    QFETCH(QStringList, installed);
    QFETCH(QString, started);
    QTemporaryDir bin;
    for (const QString& name : installed)
        QVERIFY(makeProgram(bin.path(), name));
    Shell::setProgramSearchPaths({bin.path()});
    HelpWindow* w = Help::ShowContents(nullptr, QStringLiteral("frmReport"));
    w->cmdBrowser->click();
    if (started.isEmpty()) {
        QVERIFY(Shell::started().isEmpty());
        QVERIFY(w->lblStatus->text().contains(Help::HelpFile()));
    } else {
        // The section travels as the fragment of the file's address, so the browser opens where
        // the help window stood. Shell::started() lists the program first and then its argument.
        QUrl url = QUrl::fromLocalFile(Help::HelpFile());
        url.setFragment(QStringLiteral("frmReport"));
        QCOMPARE(Shell::started(), (QStringList{bin.filePath(started), url.toString(QUrl::FullyEncoded)}));
    }
    QVERIFY(Shell::opened().isEmpty());
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_about::helpFileMissing() {
    // Removes the copy in the application folder, not the source; init() puts a new one there for
    // the next test.
    QVERIFY(QFile::remove(Help::HelpFile()));
    HelpWindow* w = Help::ShowContents();
    QVERIFY(w->txtHelp->toPlainText().contains(QLatin1String("missing")));
    QVERIFY(Shell::opened().isEmpty());
}

// The help file is well formed, its links lead somewhere, and it has a section for every menu entry
// and every window, each reachable from the contents.
void tst_about::helpFileCoversTheApplication() {
    QFile f(QStringLiteral(QW_HELP_SOURCE));
    QVERIFY2(f.open(QIODevice::ReadOnly), QW_HELP_SOURCE);
    QXmlStreamReader xml(&f);
    QSet<QString> ids;
    QStringList links;
    QString title;
    // One pass collects the ids, the inner links without their "#" ("#backups" is kept as
    // "backups") and the title. The loop also ends at a syntax error, which is why hasError() is
    // asked afterwards.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString id = xml.attributes().value(QLatin1String("id")).toString();
        if (!id.isEmpty()) {
            QVERIFY2(!ids.contains(id), qPrintable(QStringLiteral("id used twice: ") + id));
            ids.insert(id);
        }
        const QString href = xml.attributes().value(QLatin1String("href")).toString();
        if (href.startsWith(QLatin1Char('#')))
            links << href.mid(1);
        if (xml.name() == QLatin1String("title"))
            title = xml.readElementText();
    }
    QVERIFY2(!xml.hasError(),
             qPrintable(QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())));
    QCOMPARE(title, QStringLiteral("Quillwright Help"));
    for (const QString& l : links)
        QVERIFY2(ids.contains(l), qPrintable(QStringLiteral("link to a missing section: #") + l));

    QStringList entries;
    // Entries that open a submenu are left out, as they do nothing themselves. A new menu action
    // whose name starts with "mnu" therefore needs a section and a link in the help file, or this
    // test fails.
    for (QAction* a : TestApp::mainWindow()->findChildren<QAction*>())
        if (a->objectName().startsWith(QLatin1String("mnu")) && !a->menu())
            entries << a->objectName();
    QVERIFY(!entries.isEmpty());
    // This list is kept by hand: a new window is checked only once its name is added here.
    const QStringList windows{"frmJobs",       "frmAddJob",   "frmEditJob", "frmUpload",     "frmAddAcct",
                              "frmAddType",    "frmCallTemp", "frmReport",  "frmProduction", "frmBackup",
                              "frmRestore",    "frmPassword", "frmAbout",   "frmBusiness",   "frmInvoices",
                              "frmNewInvoice", "frmPayment"};
    for (const QString& name : entries + windows) {
        QVERIFY2(ids.contains(name), qPrintable(QStringLiteral("no section for ") + name));
        QVERIFY2(links.contains(name), qPrintable(QStringLiteral("the contents do not lead to ") + name));
    }
}

void tst_about::helpFileShipped() {
    const QString shipped = QStringLiteral(QW_APP_DIR "/QWR.html");
    QVERIFY2(QFileInfo::exists(shipped), qPrintable(shipped));
    QFile a(shipped), b(QStringLiteral(QW_HELP_SOURCE));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compared byte for byte, so a stale copy beside the application fails even if it differs only
    // in line endings.
    QCOMPARE(a.readAll(), b.readAll());
}

// The class is declared in a .cpp file, so its generated meta-object code has to be included below
// it; without that the program does not link.
QTEST_MAIN(tst_about)
#include "tst_about.moc"
