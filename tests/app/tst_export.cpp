// The user's data leaving the program: the shown jobs as CSV and as an OpenDocument spreadsheet,
// read back here (the CSV by a parser of the test's own, the spreadsheet through the office layer),
// every table as CSV files, and the preferences that File > Preferences... keeps.
#include "app/frmPreferences.h"
#include "app/mdiMain.h"
#include "domain/Csv.h"
#include "domain/Currency.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "storage/Settings.h"
#include "support/TestApp.h"
#include "workspace/frmJobs.h"

#ifdef QW_HAVE_OFFICE
#include "platform/office/Office.h"
#include "platform/office/Spreadsheet.h"
#endif

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using platform::MessageBox;

namespace {

// RFC 4180 read back: quoted fields with doubled quotes, commas and line breaks inside them, CRLF
// between records.
QVector<QStringList> parseCsv(const QByteArray& bytes, QString* problem) {
    // The loop below keeps two flags: quoted is true between an opening and a closing quote, where
    // commas and line breaks are plain text, and wasQuoted remembers that the current field had
    // quotes. A fault is written to problem and reading goes on, so a later fault replaces an
    // earlier one. The caller must pass an empty string, as it is left untouched when all is well.
    const QString text = QString::fromUtf8(bytes);
    QVector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false, wasQuoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Two quotes in a row inside a quoted field stand for one: the first is kept and the
            // second skipped. This test has to come before the one for a closing quote, or "say
            // ""hi""" would end after "say ".
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // An opening quote is allowed only at the start of a field, so a"b" is reported.
            if (!field.isEmpty())
                *problem = QStringLiteral("a quote inside an unquoted field at %1").arg(i);
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\r')) {
            // The length is tested first, so a CR as the last character is reported without
            // reading past the end.
            if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))
                *problem = QStringLiteral("a CR without LF at %1").arg(i);
            record << field;
            records << record;
            record.clear();
            field.clear();
            wasQuoted = false;
            // Steps over the LF of the pair; otherwise the next round would report it as a bare
            // LF.
            ++i;
        } else if (c == QLatin1Char('\n')) {
            *problem = QStringLiteral("a bare LF at %1").arg(i);
        } else {
            field += c;
        }
    }
    if (quoted)
        *problem = QStringLiteral("an unclosed quote");
    // After a closing CRLF all three are empty. Input ending in a,b leaves "b" in field and is
    // reported. An empty quoted field at the end leaves no text behind, and only wasQuoted gives
    // it away.
    if (!field.isEmpty() || wasQuoted || !record.isEmpty())
        *problem = QStringLiteral("the last record does not end in CRLF");
    return records;
}

// The ids of the two jobs, so the tests can tell which record belongs to which job.
struct Data {
    qlonglong first = 0;
    qlonglong second = 0;
};

// Names that need quoting and UTF-8, an amount with four decimals, a submitted stamp.
Data jobsOfToday() {
    const long client = TestApp::addClient(QStringLiteral("M\u00fcller, \"Kinder\" & S\u00f8n"));
    // The rate of 0.1234 gives amounts that need rounding: 3 lines come to 0.3702 and 10 lines to
    // 1.234, which the exports show as 0.37 and 1.23.
    const long lines = TestApp::addType(client, QStringLiteral("Radiologie \u00e9t\u00e9"),
                                        QStringLiteral("0.1234"), QStringLiteral("Line"), 65);
    Data d;
    d.first = TestApp::addJob(QDate(2024, 2, 14), client, lines, QStringLiteral("A,1"), 3);
    // This job gets no start, length or submitted stamp, so it serves as the case with empty
    // fields. Its reference holds a line break, which a writer that does not quote would turn into
    // an extra record.
    d.second = TestApp::addJob(QDate(2024, 2, 14), client, lines, QStringLiteral("line\nbreak"), 10);
    // The start is stored as a date and time, but the submitted stamp as text with the month
    // first. The exports must bring both to one form: "2/15/2024 9:30" has to come out as
    // 2024-02-15T09:30:00.
    TestApp::exec(QStringLiteral("update jobs set jobstart=?,joblength=?,jobuploaded=? where id=?"),
                  {QDateTime(QDate(2024, 2, 14), QTime(14, 30, 15)), QStringLiteral("0:12:05"),
                   QStringLiteral("2/15/2024 9:30"), d.first});
    return d;
}

} // namespace

// Stores two awkward jobs, runs the export and preference commands of the main window with the
// answers to their dialogs queued beforehand, and then reads the written files or settings back.
// The order is the same throughout: queue the answer, call the menu handler, check the message,
// check the content. The CSV files go through parseCsv(), which shares no code with the writer, so
// a fault in the quoting cannot cancel itself out. The spreadsheet test needs the office layer and
// is skipped in builds without it.
class tst_export : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestApp::initTestCase();
        TestApp::mainWindow();
    }
    // The date is fixed to the one jobsOfToday() gives its jobs, so the result does not depend on
    // the day the tests run.
    void init() {
        TestApp::freshAppFolder();
        TestApp::setToday(QDate(2024, 2, 14));
    }
#ifdef QW_HAVE_OFFICE
    // Runs once after the last test, as the office layer is shared by the whole process and not
    // owned by a single test.
    void cleanupTestCase() {
        office::shutdown();
    }
#endif

    void csvFields_data();
    void csvFields();
    void shownJobsAsCsv();
    void shownJobsFollowSortAndFind();
    void shownJobsAsSpreadsheet();
    void allDataAsCsvFiles();
    void allDataAsksBeforeReplacing();
    void preferencesAreKept();

private:
    // One folder for the whole run, removed with the test object. The tests share it, so each uses
    // file or folder names of its own.
    QTemporaryDir m_out;
};

void tst_export::csvFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Acme"
                           << "Acme";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    // Each inner quote is doubled and the whole is wrapped, so the field ends in three quotes: two
    // for the one after "hi" and one that closes the field.
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << "a\r\nb"
                                << "\"a\r\nb\"";
    // A blank at the end needs no quotes by the format itself, but is quoted here so that readers
    // which trim fields keep it.
    QTest::newRow("blank at the end") << "a "
                                      << "\"a \"";
    QTest::newRow("non-ASCII") << QStringLiteral("S\u00f8n") << QStringLiteral("S\u00f8n");
    QTest::newRow("empty") << ""
                           << "";
}

void tst_export::csvFields() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(Csv::field(text), field);
}

void tst_export::shownJobsAsCsv() {
    const Data d = jobsOfToday();
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = m->jobsWindow();
    w->ShowList(QStringLiteral("job"));
    const QString path = m_out.filePath(QStringLiteral("shown"));
    // The answer is queued before the command runs, because the command asks for the file name at
    // once. It serves for one question only, which the cancelled export at the end of this test
    // relies on.
    platform::FileDialog::setNextAnswer(path);
    m->mnuFileExportShown_Click();
    // The name without a type gets the type of the filter chosen, CSV at first.
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("2 jobs written to %1.csv.").arg(QDir::toNativeSeparators(path))});
    QFile f(path + QStringLiteral(".csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString problem;
    const QVector<QStringList> records = parseCsv(f.readAll(), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The row of captions and two jobs. A line break written without quotes would give a different
    // count or a reported problem.
    QCOMPARE(records.size(), 3);
    // The first record must equal the captions the list shows, in the same order, so the column
    // numbers used below are those of the list.
    QCOMPARE(records.at(0), w->shownCaptions());
    QCOMPARE(records.at(0).value(9), QStringLiteral("Amount"));
    const QStringList first = records.at(1);
    QCOMPARE(first.size(), records.at(0).size());
    QCOMPARE(first.at(0), QString::number(d.first));
    QCOMPARE(first.at(1), QStringLiteral("2024-02-14"));
    QCOMPARE(first.at(2), QStringLiteral("M\u00fcller, \"Kinder\" & S\u00f8n"));
    QCOMPARE(first.at(3), QStringLiteral("Radiologie \u00e9t\u00e9"));
    QCOMPARE(first.at(4), QStringLiteral("A,1"));
    QCOMPARE(first.at(5), QStringLiteral("2024-02-14T14:30:15"));
    QCOMPARE(first.at(6), QStringLiteral("0:12:05"));
    QCOMPARE(first.at(7), QStringLiteral("2024-02-15T09:30:00"));
    QCOMPARE(first.at(8), QStringLiteral("3"));
    // 3 x 0.1234 as the list bills it (to the cent), with a dot whatever the locale.
    QCOMPARE(first.at(9), QStringLiteral("0.37"));
    const QStringList second = records.at(2);
    QCOMPARE(second.at(4), QStringLiteral("line\nbreak"));
    QCOMPARE(second.at(7), QString()); // not submitted
    QCOMPARE(second.at(9), QStringLiteral("1.23"));
    // Cancelled: nothing written, nothing said.
    MessageBox::clear();
    // No answer is queued this time, which counts as cancelling the file dialog.
    m->mnuFileExportShown_Click();
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_export::shownJobsFollowSortAndFind() {
    const Data d = jobsOfToday();
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = m->jobsWindow();
    w->ShowList(QStringLiteral("job"));
    // Column 8 holds the lines, 10 and 3. Descending by number puts the second job first; sorted
    // as text, "3" would come before "10" and the check would fail.
    w->dgList->sortByColumn(8, Qt::DescendingOrder);
    const QString path = m_out.filePath(QStringLiteral("sorted.csv"));
    platform::FileDialog::setNextAnswer(path);
    m->mnuFileExportShown_Click();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString problem;
    QVector<QStringList> records = parseCsv(f.readAll(), &problem);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(1).at(0), QString::number(d.second));
    QCOMPARE(records.at(2).at(0), QString::number(d.first));
    // Closed so that the same object can be opened again after the next export has rewritten the
    // file.
    f.close();
    // Only the first job's reference "A,1" contains this text, and only if case is ignored, so one
    // record besides the captions has to remain.
    w->txtFind->setText(QStringLiteral("a,"));
    platform::FileDialog::setNextAnswer(path);
    m->mnuFileExportShown_Click();
    QVERIFY(f.open(QIODevice::ReadOnly));
    records = parseCsv(f.readAll(), &problem);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).at(0), QString::number(d.first));
}

void tst_export::shownJobsAsSpreadsheet() {
#ifndef QW_HAVE_OFFICE
    QSKIP("This build has no office layer.");
#else
    const Data d = jobsOfToday();
    mdiMain* m = TestApp::mainWindow();
    frmJobs* w = m->jobsWindow();
    w->ShowList(QStringLiteral("job"));
    const QString path = m_out.filePath(QStringLiteral("shown.ods"));
    platform::FileDialog::setNextAnswer(path);
    m->mnuFileExportShown_Click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("2 jobs written to %1.").arg(QDir::toNativeSeparators(path))});
    office::Workbook book;
    // An empty description means success. Comparing it with an empty string, not testing a flag,
    // makes a failure print the reason.
    QCOMPARE(book.open(path).description, QString());
    office::CellInfo cell;
    // Rows and columns count from 1 here, so column 3 is field 2 of the CSV record, and row 2 is
    // the first job.
    QCOMPARE(book.cell(1, 3, &cell).description, QString());
    QCOMPARE(cell.text, QStringLiteral("Client"));
    bool bold = false;
    QCOMPARE(book.isBold(1, 1, 1, 10, &bold).description, QString());
    QVERIFY(bold);
    QCOMPARE(book.cell(2, 1, &cell).description, QString());
    // The type is checked as well as the value, since a number stored as text would look the same
    // but could not be summed.
    QCOMPARE(cell.type, office::CellInfo::Number);
    QCOMPARE(qlonglong(cell.value), d.first);
    QCOMPARE(book.cell(2, 2, &cell).description, QString());
    QVERIFY(cell.isDate);
    QCOMPARE(book.cell(2, 3, &cell).description, QString());
    QCOMPARE(cell.text, QStringLiteral("M\u00fcller, \"Kinder\" & S\u00f8n"));
    QCOMPARE(book.cell(2, 8, &cell).description, QString());
    QVERIFY(cell.isDate); // the submitted stamp, as a date and time
    QCOMPARE(book.cell(2, 10, &cell).description, QString());
    QCOMPARE(cell.type, office::CellInfo::Number);
    // The cell holds the rounded amount itself, not 0.3702 shown with two decimals.
    QCOMPARE(cell.value, 0.37);
    QCOMPARE(book.cell(3, 5, &cell).description, QString());
    QCOMPARE(cell.text, QStringLiteral("line\nbreak"));
    QCOMPARE(book.cell(3, 8, &cell).description, QString());
    // A job not submitted leaves the cell really empty, not filled with an empty text.
    QCOMPARE(cell.type, office::CellInfo::Empty);
#endif
}

void tst_export::allDataAsCsvFiles() {
    const Data d = jobsOfToday();
    const QString folder = m_out.filePath(QStringLiteral("all"));
    QVERIFY(QDir().mkpath(folder));
    platform::FileDialog::setNextAnswer(folder);
    TestApp::mainWindow()->mnuFileExportAll_Click();
    QCOMPARE(TestApp::shownTexts().size(), 1);
    // Only the beginning is compared, as the rest of the message is not what this test is about.
    // The order of the names is part of the check.
    QVERIFY(TestApp::shownTexts().first().startsWith(
        QStringLiteral("clients.csv, types.csv, jobs.csv, invoices.csv, invoice-lines.csv, invoice-jobs.csv, "
                       "payments.csv written")));
    // A file that cannot be opened gives no records, so the size check after each call fails. A
    // format fault is only printed as a warning.
    auto read = [&](const QString& name) {
        QFile f(QDir(folder).filePath(name));
        QString problem;
        if (!f.open(QIODevice::ReadOnly))
            return QVector<QStringList>();
        const QVector<QStringList> r = parseCsv(f.readAll(), &problem);
        if (!problem.isEmpty())
            qWarning("%s: %s", qPrintable(name), qPrintable(problem));
        return r;
    };
    const QVector<QStringList> clients = read(QStringLiteral("clients.csv"));
    QCOMPARE(clients.size(), 2);
    QVERIFY(clients.at(0).contains(QStringLiteral("acctname")));
    // Columns are looked up by their names in the first record, so the test does not depend on
    // their order in the table.
    QCOMPARE(clients.at(1).at(clients.at(0).indexOf(QStringLiteral("acctname"))),
             QStringLiteral("M\u00fcller, \"Kinder\" & S\u00f8n"));
    const QVector<QStringList> types = read(QStringLiteral("types.csv"));
    QCOMPARE(types.size(), 2);
    QCOMPARE(types.at(1).at(types.at(0).indexOf(QStringLiteral("acctrate"))), QStringLiteral("0.1234"));
    const QVector<QStringList> jobs = read(QStringLiteral("jobs.csv"));
    QCOMPARE(jobs.size(), 3);
    const QStringList head = jobs.at(0);
    QCOMPARE(jobs.at(1).at(head.indexOf(QStringLiteral("id"))), QString::number(d.first));
    QCOMPARE(jobs.at(1).at(head.indexOf(QStringLiteral("jobdate"))), QStringLiteral("2024-02-14"));
    QCOMPARE(jobs.at(1).at(head.indexOf(QStringLiteral("jobuploaded"))),
             QStringLiteral("2024-02-15T09:30:00"));
    QCOMPARE(jobs.at(2).at(head.indexOf(QStringLiteral("jobreference"))), QStringLiteral("line\nbreak"));
    // The invoices' tables too, with their names in the first row, also while there are none.
    for (const char* name : {"invoices.csv", "invoice-lines.csv", "invoice-jobs.csv", "payments.csv"}) {
        const QVector<QStringList> rows = read(QString::fromLatin1(name));
        // One record means the column names alone: a table without rows still gets its file.
        QCOMPARE(rows.size(), 1);
        // Either name is accepted, because not every one of these tables has to have an id column.
        QVERIFY2(rows.first().contains(QStringLiteral("id")) ||
                     rows.first().contains(QStringLiteral("jobid")),
                 name);
    }
    QCOMPARE(jobs.at(2).at(head.indexOf(QStringLiteral("jobamount"))), QStringLiteral("1.23"));
    // The rate keeps every decimal it has.
    QCOMPARE(types.at(1).at(types.at(0).indexOf(QStringLiteral("acctrate"))), QStringLiteral("0.1234"));
}

void tst_export::allDataAsksBeforeReplacing() {
    jobsOfToday();
    const QString folder = m_out.filePath(QStringLiteral("again"));
    QVERIFY(QDir().mkpath(folder));
    QFile old(QDir(folder).filePath(QStringLiteral("jobs.csv")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // A known content, so that any writing to the file can be noticed afterwards.
    old.write("keep");
    old.close();
    platform::FileDialog::setNextAnswer(folder);
    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    TestApp::mainWindow()->mnuFileExportAll_Click();
    QCOMPARE(TestApp::shownTexts().size(), 1);
    QVERIFY(TestApp::shownTexts().first().contains(QStringLiteral("jobs.csv. Replace them?")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("keep"));
    old.close();
    // clients.csv comes before jobs.csv in the list of files, so its absence shows that the
    // question is asked before anything is written and that No stops the whole export, not just
    // the one file.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("clients.csv"))));
}

void tst_export::preferencesAreKept() {
    // Known values are stored first, so the handler can tell that the dialog loads what is kept
    // and not defaults of its own. The handler then changes all five, and OK must store them.
    Settings::setIdleMinutes(10);
    Settings::setReminderHours(4);
    Settings::setDailyLineTarget(1500);
    Settings::setDueWarningMinutes(30);
    Settings::setPrintTemplateGuide(false);
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmPreferences*>(d);
        QCOMPARE(dlg->spnIdleMinutes->value(), 10);
        QCOMPARE(dlg->spnReminderHours->value(), 4);
        QCOMPARE(dlg->spnDailyLineTarget->value(), 1500);
        QCOMPARE(dlg->spnDueWarningMinutes->value(), 30);
        QVERIFY(!dlg->chkPrintGuide->isChecked());
        dlg->spnIdleMinutes->setValue(0);
        dlg->spnReminderHours->setValue(2);
        dlg->spnDailyLineTarget->setValue(2200);
        dlg->spnDueWarningMinutes->setValue(45);
        dlg->chkPrintGuide->setChecked(true);
        dlg->cmdOK->click();
    });
    TestApp::mainWindow()->mnuFilePreferences_Click();
    QCOMPARE(Settings::idleMinutes(), 0);
    QCOMPARE(Settings::reminderHours(), 2);
    QCOMPARE(Settings::dailyLineTarget(), 2200);
    QCOMPARE(Settings::dueWarningMinutes(), 45);
    QVERIFY(Settings::printTemplateGuide());
    // Cancel keeps them as they were.
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmPreferences*>(d);
        // The 0 minutes stored by the first round appear as "Never", so 0 here turns the idle
        // limit off in the user's eyes.
        QCOMPARE(dlg->spnIdleMinutes->text(), QStringLiteral("Never"));
        // A changed value has to be in the dialog when it is cancelled; the 2200 checked below
        // would prove nothing otherwise.
        dlg->spnDailyLineTarget->setValue(10);
        dlg->cmdCancel->click();
    });
    TestApp::mainWindow()->mnuFilePreferences_Click();
    QCOMPARE(Settings::dailyLineTarget(), 2200);
    // Settings are reached through static functions and so are shared by all tests; the values
    // from the start are put back.
    Settings::setIdleMinutes(10);
    Settings::setReminderHours(4);
    Settings::setDailyLineTarget(1500);
    Settings::setDueWarningMinutes(30);
    Settings::setPrintTemplateGuide(false);
}

QTEST_MAIN(tst_export)
#include "tst_export.moc"
