// The about box, the system-information button and the help file.
#include "about/Help.h"
#include "about/frmAbout.h"
#include "app/mdiMain.h"
#include "core/modMain.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Shell.h"
#include "support/TestApp.h"
#include "workspace/frmJobs.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QXmlStreamReader>
#include <QtTest>

using platform::MessageBox;
using platform::Modal;
using platform::Shell;

namespace {
const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");

bool makeProgram(const QString& folder, const QString& name) {
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
} // namespace

class tst_about : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestApp::initTestCase();
        TestApp::mainWindow();
    }
    void init() {
        TestApp::freshAppFolder();
        Shell::setTestMode(true);
    }

    void aboutBox();
    void sysInfo_data();
    void sysInfo();
    void helpContents();
    void helpWhileJobLoaded();
    void helpFileCoversTheApplication();
    void helpFileShipped();
};

void tst_about::aboutBox() {
    int result = -1;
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
        QCOMPARE(dlg->cmdSysInfo->shortcut(),
                 QKeySequence(QKeySequence::mnemonic(QStringLiteral("&System Info..."))));
        dlg->cmdOK->click();
        QVERIFY(!dlg->isVisible());
        result = dlg->result();
    });
    TestApp::mainWindow()->mnuHelpAbout->trigger();
    QCOMPARE(Modal::pendingHandlers(), 0);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_about::sysInfo_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("started"); // empty: the unavailable message
    QTest::newRow("none installed") << QStringList{} << true << "";
    QTest::newRow("only a later choice") << QStringList{"hardinfo"} << true << "hardinfo";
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
    const QStringList expectedStarts = installed.isEmpty() ? QStringList{}
                                       : started.isEmpty() ? QStringList{bin.filePath(installed.first())}
                                                           : QStringList{bin.filePath(started)};
    QCOMPARE(Shell::started(), expectedStarts);
}

void tst_about::helpContents() {
    TestApp::mainWindow()->mnuHelpShow->trigger();
    QCOMPARE(Shell::opened(), QStringList{modMain::AppPath() + QStringLiteral("/QWR.html")});
    // A missing viewer is not reported.
    Shell::clear();
    Shell::setStartResult(false);
    TestApp::mainWindow()->mnuHelpShow->trigger();
    QCOMPARE(Shell::opened().size(), 1);
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_about::helpWhileJobLoaded() {
    mdiMain* m = TestApp::mainWindow();
    m->show();
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    TestApp::loadNewJob(QDate(2024, 2, 14));
    QVERIFY(!m->mnuFile->isEnabled());
    QTest::keyClick(m, Qt::Key_F1);
    QCOMPARE(Shell::opened(), QStringList{Help::HelpFile()});
    TestApp::jobs()->cmdClose_Click();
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
    for (QAction* a : TestApp::mainWindow()->findChildren<QAction*>())
        if (a->objectName().startsWith(QLatin1String("mnu")) && !a->menu())
            entries << a->objectName();
    QVERIFY(!entries.isEmpty());
    const QStringList windows{"frmJobs",    "frmAddJob",   "frmEditJob", "frmUpload", "frmAddAcct",
                              "frmAddType", "frmCallTemp", "frmReport",  "frmBackup", "frmAbout"};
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
    QCOMPARE(a.readAll(), b.readAll());
}

QTEST_MAIN(tst_about)
#include "tst_about.moc"
