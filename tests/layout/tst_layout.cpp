// Every window arranged for the text it shows: at the desktop's font and at a large one, on a laptop
// screen, and (in a second run) with the desktop scaled by one and a half.
#include "about/Help.h"
#include "about/HelpWindow.h"
#include "about/frmAbout.h"
#include "app/frmPreferences.h"
#include "app/mdiMain.h"
#include "backup/frmBackup.h"
#include "backup/frmRestore.h"
#include "database/frmDatabase.h"
#include "database/frmPassword.h"
#include "invoicing/frmBusiness.h"
#include "invoicing/frmInvoices.h"
#include "invoicing/frmNewInvoice.h"
#include "invoicing/frmPayment.h"
#include "jobrecords/frmAddJob.h"
#include "jobrecords/frmEditJob.h"
#include "jobrecords/frmUpload.h"
#include "platform/ElidedLabel.h"
#include "platform/WindowPlacement.h"
#include "production/frmProduction.h"
#include "reference/frmAddAcct.h"
#include "reference/frmAddType.h"
#include "reporting/frmReport.h"
#include "support/Arrangement.h"
#include "support/TestApp.h"
#include "templating/frmCallTemp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

const QString kLongName = QStringLiteral("St. Mary's Hospital \u2013 Radiology and Imaging Department");
const QString kLongType = QStringLiteral("Discharge summaries, urgent, dictated after hours");
// 255 characters, the most a name or reference holds; it sorts after the others.
const QString kLongestName = QStringLiteral("Zeta ") + QString(250, QLatin1Char('W'));
long gLongestJob = 0;
long gLongestClient = 0;

void someData() {
    const long client = TestApp::addClient(kLongName);
    const long type = TestApp::addType(client, kLongType, QStringLiteral("0.12"), QStringLiteral("Line"), 65);
    for (int i = 0; i < 40; ++i)
        TestApp::addJob(QDate(2024, 2, 14), client, type, QStringLiteral("REF-2024-%1").arg(i), 120);
    // Names as long as a name may be, last in every list: no window may grow past its screen for them.
    const long longest = TestApp::addClient(kLongestName);
    const long longestType =
        TestApp::addType(longest, kLongestName, QStringLiteral("0.12"), QStringLiteral("Line"), 65);
    gLongestJob = TestApp::addJob(QDate(2024, 2, 14), longest, longestType, kLongestName, 120);
    gLongestClient = longest;
}

// A dialog by its name; the edit-job dialog shows the frame of the field after the slash.
std::unique_ptr<QWidget> makeDialog(const QString& name) {
    QWidget* main = TestApp::mainWindow();
    if (name == QLatin1String("frmAbout"))
        return std::make_unique<frmAbout>(main);
    if (name == QLatin1String("frmBackup"))
        return std::make_unique<frmBackup>(main);
    if (name == QLatin1String("frmRestore"))
        return std::make_unique<frmRestore>(main, false);
    if (name == QLatin1String("frmPassword/change"))
        return std::make_unique<frmPassword>(frmPassword::Change, main);
    if (name == QLatin1String("frmPassword/ask"))
        return std::make_unique<frmPassword>(frmPassword::Ask, main);
    if (name == QLatin1String("frmDatabase"))
        return std::make_unique<frmDatabase>(main, false);
    if (name == QLatin1String("frmPreferences"))
        return std::make_unique<frmPreferences>(main);
    if (name == QLatin1String("frmCallTemp"))
        return std::make_unique<frmCallTemp>(main);
    if (name == QLatin1String("frmAddAcct"))
        return std::make_unique<frmAddAcct>(main);
    if (name == QLatin1String("frmAddType"))
        return std::make_unique<frmAddType>(main);
    if (name == QLatin1String("frmAddJob"))
        return std::make_unique<frmAddJob>(main, false);
    if (name == QLatin1String("frmUpload"))
        return std::make_unique<frmUpload>(main);
    if (name == QLatin1String("frmReport"))
        return std::make_unique<frmReport>(main);
    if (name == QLatin1String("frmProduction"))
        return std::make_unique<frmProduction>(main);
    if (name == QLatin1String("frmBusiness"))
        return std::make_unique<frmBusiness>(main);
    if (name == QLatin1String("frmInvoices"))
        return std::make_unique<frmInvoices>(main);
    if (name == QLatin1String("frmNewInvoice"))
        return std::make_unique<frmNewInvoice>(main);
    if (name == QLatin1String("frmPayment")) {
        // An invoice of the longest client's name, as the invoice list hands it over.
        Invoices::Listed invoice;
        invoice.number = QStringLiteral("2024-001");
        invoice.client = kLongestName;
        invoice.date = QDate(2024, 2, 14);
        invoice.due = QDate(2024, 3, 15);
        invoice.total = Currency::fromUnits(1234500);
        return std::make_unique<frmPayment>(invoice, main);
    }
    if (name.startsWith(QLatin1String("frmEditJob/"))) {
        auto d = std::make_unique<frmEditJob>(main);
        d->PopForm(name.section(QLatin1Char('/'), 1).toInt(), QStringLiteral("2/14/2024 10:00 AM"));
        return d;
    }
    return nullptr;
}

// The workspace in one of its modes.
frmJobs* showWorkspace(const QString& mode) {
    frmJobs* w = TestApp::jobsWindow();
    if (mode == QLatin1String("templates"))
        w->ShowTemplates();
    else if (mode == QLatin1String("job frame"))
        TestApp::loadNewJob(QDate(2024, 2, 14));
    else if (mode == QLatin1String("job frame, longest names"))
        w->openJob(gLongestJob);
    else
        w->ShowList(mode, QDate());
    return w;
}

QRect screenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

const QStringList kDialogs = {
    QStringLiteral("frmAbout"),           QStringLiteral("frmBackup"),       QStringLiteral("frmRestore"),
    QStringLiteral("frmCallTemp"),        QStringLiteral("frmAddAcct"),      QStringLiteral("frmAddType"),
    QStringLiteral("frmAddJob"),          QStringLiteral("frmUpload"),       QStringLiteral("frmEditJob/0"),
    QStringLiteral("frmEditJob/2"),       QStringLiteral("frmEditJob/7"),    QStringLiteral("frmEditJob/8"),
    QStringLiteral("frmEditJob/9"),       QStringLiteral("frmEditJob/10"),   QStringLiteral("frmReport"),
    QStringLiteral("frmPassword/change"), QStringLiteral("frmPassword/ask"), QStringLiteral("frmDatabase"),
    QStringLiteral("frmPreferences"),     QStringLiteral("frmProduction"),   QStringLiteral("frmBusiness"),
    QStringLiteral("frmInvoices"),        QStringLiteral("frmNewInvoice"),   QStringLiteral("frmPayment"),
};

// With QW_SHOTS_DIR set, each window arranged is also saved as a picture there, to be looked at.
void keepPicture(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("QW_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    // The layouts' pending requests first, as the event loop would have run them before a user looks.
    QCoreApplication::processEvents();
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-'));
    w->window()->grab().save(dir + QLatin1Char('/') + file + QStringLiteral(".png"));
}
const QStringList kWorkspaceModes = {QStringLiteral("job"),       QStringLiteral("accts"),
                                     QStringLiteral("type"),      QStringLiteral("templates"),
                                     QStringLiteral("job frame"), QStringLiteral("job frame, longest names")};

// One row a window at the desktop's font and one at 14 points.
void fontRows(const QStringList& windows) {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("points");
    for (const QString& w : windows) {
        QTest::newRow(qPrintable(w + QStringLiteral(" desktop font"))) << w << 0;
        QTest::newRow(qPrintable(w + QStringLiteral(" 14 pt"))) << w << 14;
    }
}

} // namespace

class tst_layout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestApp::initTestCase(); }
    void init() {
        TestApp::freshAppFolder();
        someData();
    }
    void cleanup() {
        TestApp::resetState();
        Arrangement::setFontSize(0);
    }

    void dialogsAreArranged_data();
    void dialogsAreArranged();
    void workspaceIsArranged_data();
    void workspaceIsArranged();
    void workspaceFitsTheScreen();
    void gridColumnsFollowTheirContent();
    void placeIsRemembered();
    void placeOffTheScreenIsNotTaken();
    void longestNamesStayInTheirWindows();
    void helpWindowFitsItsScreen();
};

void tst_layout::dialogsAreArranged_data() {
    fontRows(kDialogs);
}

void tst_layout::dialogsAreArranged() {
    QFETCH(QString, window);
    QFETCH(int, points);
    Arrangement::setFontSize(points);
    std::unique_ptr<QWidget> d = makeDialog(window);
    QVERIFY(d);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    keepPicture(d.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY_ARRANGED(Arrangement::problems(d.get()));
    // A screen reader names every input and button.
    QVERIFY_ARRANGED(Arrangement::unnamedControls(d.get()));
    // The size a dialog needs at the desktop's font, wherever the desktop puts it.
    if (points == 0)
        QVERIFY_ARRANGED(
            Arrangement::fitsInside(d.get(), QRect(d->frameGeometry().topLeft(), screenArea().size())));
}

void tst_layout::workspaceIsArranged_data() {
    fontRows(kWorkspaceModes);
}

void tst_layout::workspaceIsArranged() {
    QFETCH(QString, window);
    QFETCH(int, points);
    Arrangement::setFontSize(points);
    frmJobs* w = showWorkspace(window);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    keepPicture(w, QStringLiteral("workspace ") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY_ARRANGED(Arrangement::problems(w));
    QVERIFY_ARRANGED(Arrangement::unnamedControls(w));
}

void tst_layout::workspaceFitsTheScreen() {
    // A first start: no place kept, the main window on the screen and the workspace in it.
    mdiMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY_ARRANGED(Arrangement::fitsInside(&main, screenArea()));
    frmJobs* w = main.jobsWindow();
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(sub);
    for (const QString& mode : kWorkspaceModes.mid(0, 4)) {
        if (mode == QLatin1String("templates"))
            w->ShowTemplates();
        else
            w->ShowList(mode, QDate());
        keepPicture(&main, QStringLiteral("main window ") + mode);
        QCoreApplication::processEvents();
        QVERIFY_ARRANGED(Arrangement::fitsInside(&main, screenArea()));
        // The workspace fits the area, or (a small desktop at a large scale, where its controls need
        // more room than the screen has) the area's scroll bars reach it.
        const QStringList outside = Arrangement::fitsInside(sub, main.mdiArea()->viewport()->rect());
        if (!outside.isEmpty())
            QVERIFY2(main.mdiArea()->horizontalScrollBar()->maximum() > 0 ||
                         main.mdiArea()->verticalScrollBar()->maximum() > 0,
                     qPrintable(outside.join(QLatin1Char('\n'))));
        QVERIFY_ARRANGED(Arrangement::problems(w));
        // All the job list's columns are in view at once or reachable through the scroll bar.
        const QHeaderView* header = w->dgList->horizontalHeader();
        QVERIFY(header->length() <= w->dgList->viewport()->width() ||
                w->dgList->horizontalScrollBar()->isVisible());
    }
}

void tst_layout::gridColumnsFollowTheirContent() {
    frmJobs* w = showWorkspace(QStringLiteral("type"));
    QVERIFY(w->dgList->horizontalHeader()->stretchLastSection());
    // A long name stands whole while the row has room for it; where the room runs out it is cut,
    // never below a sensible width, and shown whole in the tool tip.
    const int type = 2;
    const QFontMetrics fm = w->dgList->fontMetrics();
    const QModelIndex cell = w->gridModel()->index(0, type);
    QCOMPARE(cell.data().toString(), kLongType);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), kLongType);
    int shown = 0;
    for (int c = 0; c < w->gridModel()->columnCount(); ++c)
        if (!w->dgList->isColumnHidden(c))
            shown += w->dgList->columnWidth(c);
    QVERIFY(w->dgList->columnWidth(type) >= fm.horizontalAdvance(kLongType) ||
            shown >= w->dgList->viewport()->width() - 2);
    QVERIFY(w->dgList->columnWidth(type) >= fm.averageCharWidth() * 20);
    w->ShowList(QStringLiteral("job"), QDate());
    // A short column is as wide as its widest text or its caption.
    for (int c = 0; c < w->gridModel()->columnCount() - 1; ++c) {
        if (w->dgList->isColumnHidden(c))
            continue;
        const QString caption = w->gridModel()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(w->dgList->columnWidth(c) >= fm.horizontalAdvance(caption), qPrintable(caption));
    }
    const int reference = 4;
    QVERIFY(w->dgList->columnWidth(reference) >= fm.horizontalAdvance(QStringLiteral("REF-2024-39")));
}

void tst_layout::placeIsRemembered() {
    const QRect area = screenArea();
    QRect chosen, chosenWorkspace;
    {
        mdiMain first;
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QWidget* sub = first.jobsWindow()->parentWidget();
        QCoreApplication::processEvents();
        // Most of the screen, or what the windows need where the desktop is small.
        const QSize around = first.size() - first.mdiArea()->viewport()->size();
        const QSize size = (area.size() * 3 / 4)
                               .expandedTo(first.minimumSizeHint())
                               .expandedTo(sub->minimumSizeHint() + around);
        chosen = QRect(area.topLeft() + QPoint(20, 30), size);
        first.setGeometry(chosen);
        chosenWorkspace = QRect(QPoint(0, 0), QSize(300, 200).expandedTo(sub->minimumSizeHint()));
        sub->setGeometry(chosenWorkspace);
        platform::WindowPlacement::save(&first, QStringLiteral("main"));
        platform::WindowPlacement::save(sub, QStringLiteral("workspace"));
    }
    mdiMain second;
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(second.geometry(), chosen);
    QCOMPARE(second.jobsWindow()->parentWidget()->geometry(), chosenWorkspace);
}

void tst_layout::placeOffTheScreenIsNotTaken() {
    QWidget w;
    w.setGeometry(screenArea().right() - 100, 40, 400, 300);
    platform::WindowPlacement::save(&w, QStringLiteral("probe"));
    QWidget again;
    again.resize(200, 100);
    QVERIFY(!platform::WindowPlacement::restore(&again, QStringLiteral("probe")));
    QCOMPARE(again.size(), QSize(200, 100));
}

void tst_layout::longestNamesStayInTheirWindows() {
    mdiMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    frmJobs* w = main.jobsWindow();
    w->ShowList(QStringLiteral("job"));
    QCoreApplication::processEvents();
    QWidget* sub = w->parentWidget();
    const int listWidth = sub->width();
    QVERIFY(w->openJob(gLongestJob));
    QCoreApplication::processEvents();
    // The frame stays inside the main window's area (or, where the job frame's controls alone need more
    // room than a small screen has, the area's scroll bars reach it); the names are cut, whole in the
    // label's text.
    const QStringList outside = Arrangement::fitsInside(sub, main.mdiArea()->viewport()->rect());
    if (!outside.isEmpty())
        QVERIFY2(main.mdiArea()->horizontalScrollBar()->maximum() > 0 ||
                     main.mdiArea()->verticalScrollBar()->maximum() > 0,
                 qPrintable(outside.join(QLatin1Char('\n'))));
    QVERIFY(sub->width() <= qMax(listWidth, sub->minimumSizeHint().width()));
    QVERIFY_ARRANGED(Arrangement::problems(w));
    auto* client = qobject_cast<platform::ElidedLabel*>(w->lblJob[1]);
    QVERIFY(client);
    QCOMPARE(client->text(), kLongestName);
    QVERIFY(client->isElided());
    QVERIFY(w->cmdClose->isVisible());
    QVERIFY(w->rect().contains(
        w->cmdClose->geometry().translated(w->cmdClose->parentWidget()->mapTo(w, QPoint()))));
    // The title names the job, not the list shown before.
    QCOMPARE(w->windowTitle(), kLongestName + QStringLiteral(" \u2013 ") + kLongestName);
    // Closed, the workspace is as wide as the list needs again.
    w->cmdClose_Click();
    QCoreApplication::processEvents();
    QCOMPARE(w->windowTitle(), QStringLiteral("Job List"));
    QCOMPARE(sub->width(), listWidth);

    // The dialogs with the longest name chosen stay within the screen.
    frmAddAcct client2(&main);
    client2.PopForm(gLongestClient);
    client2.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client2));
    QCOMPARE(client2.txtName->text(), kLongestName);
    QVERIFY_ARRANGED(
        Arrangement::fitsInside(&client2, QRect(client2.frameGeometry().topLeft(), screenArea().size())));
    frmAddJob add(&main, false);
    add.cmbAcct->setCurrentIndex(add.cmbAcct->findText(kLongestName));
    add.show();
    QVERIFY(QTest::qWaitForWindowExposed(&add));
    QCOMPARE(add.cmbAcct->toolTip(), kLongestName);
    QVERIFY_ARRANGED(
        Arrangement::fitsInside(&add, QRect(add.frameGeometry().topLeft(), screenArea().size())));
}

void tst_layout::helpWindowFitsItsScreen() {
    HelpWindow* help = Help::ShowContents(nullptr, QStringLiteral("frmJobs"));
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    const QSize most = screenArea().size() * 0.8;
    QVERIFY2(help->frameGeometry().width() <= most.width() + 20 && help->height() <= most.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(help->width())
                            .arg(help->height())
                            .arg(screenArea().width())
                            .arg(screenArea().height())));
    help->close();
}

QTEST_MAIN(tst_layout)
#include "tst_layout.moc"
