// The job clock as time passes: freezes, suspend and idleness, the crash journal and recovery, and
// what the main window shows of a running clock.
#include "support/JobCycle.h"

#include "app/mdiMain.h"
#include "domain/JobClock.h"
#include "jobrecords/frmEditJob.h"
#include "platform/Clock.h"
#include "platform/Idle.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "storage/Journal.h"
#include "storage/RowVersion.h"
#include "storage/Schema.h"
#include "storage/Settings.h"
#include "storage/modMain.h"
#include "support/TestApp.h"
#include "workspace/frmJobs.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using JobCycle::kToday;
using platform::Clock;
using platform::Idle;
using platform::MessageBox;

namespace {

constexpr qint64 kMinute = 60000;

long makeJob(const QString& ref = QStringLiteral("R-1"), const QString& length = QString()) {
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long type = TestApp::addType(client, QStringLiteral("Radiology"), QStringLiteral("0.12"),
                                       QStringLiteral("Line"), 65);
    const long id = TestApp::addJob(kToday, client, type, ref);
    if (!length.isEmpty())
        TestApp::exec(QStringLiteral("update jobs set joblength=? where id=?"), {length, qlonglong(id)});
    return id;
}

// Loads the job with the workspace's own timer stopped: the tests move the clocks and tick.
frmJobs* load(long id) {
    frmJobs* jobs = JobCycle::loadJob(id, kToday);
    jobs->Timer1->stop();
    return jobs;
}

// The journal is this machine's: in the local job file, also while the jobs are on the server.
QVariant journal(const char* column) {
    return TestApp::scalarOn(modMain::LocalDBConn(),
                             QStringLiteral("select %1 from journal").arg(QLatin1String(column)));
}
int journalRows() {
    return TestApp::scalarOn(modMain::LocalDBConn(), QStringLiteral("select count(*) from journal")).toInt();
}

// The version the job's row has now: what a job loaded now would be saved against.
QString rowVersion(long id) {
    QString version;
    DbError err;
    if (!RowVersion::read(modMain::sDBConn, QStringLiteral("jobs"), id, &version, &err))
        qWarning("%s", qPrintable(err.description));
    return version;
}

} // namespace

class tst_jobclock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { JobCycle::startCase(); }
    void init() {
        JobCycle::startTest();
        Idle::setTestMode(true);
        Settings::setIdleMinutes(10);
        Settings::setReminderHours(4);
    }
    void cleanup() { TestApp::resetState(); }

    void storedLengthsRead_data();
    void storedLengthsRead();
    void timePassesWithoutTicks_data();
    void timePassesWithoutTicks();
    void awayTimeIsAsked_data();
    void awayTimeIsAsked();
    void startWhileAwayAsksFirst();
    void correctedLengthIsTheClocks();

    void journalFollowsTheJob_data() { TestApp::backendRows(); }
    void journalFollowsTheJob();
    void figuresFollowStopResetAndTyping();
    void journalTableOfAnEarlierVersion();
    void unreadableJournalRowIsNotApplied_data();
    void unreadableJournalRowIsNotApplied();
    void journalTableMadeWhenMissing();
    void journalClearedWhenTheJobLeaves_data();
    void journalClearedWhenTheJobLeaves();
    void crashedJobIsOffered_data();
    void crashedJobIsOffered();

    void titleShowsTheClock();
    void longRunIsQuestioned();
    void ctrlSpaceStartsAndPauses();
    void digitsFitAtEveryFontSize_data();
    void digitsFitAtEveryFontSize();
};

void tst_jobclock::storedLengthsRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("m:s") << "12:5" << 725;
    QTest::newRow("h:m:s") << "1:2:3" << 3723;
    QTest::newRow("hh:mm:ss") << "00:45:02" << 2702;
    QTest::newRow("mm:ss") << "07:30" << 450;
    QTest::newRow("minutes past the hour without hours") << "75:30" << 4530;
    QTest::newRow("many hours") << "123:00:01" << 442801;
    QTest::newRow("no length") << ".." << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("no colon") << "45" << -1;
    QTest::newRow("60 seconds") << "1:60" << -1;
    QTest::newRow("60 minutes with hours") << "1:60:00" << -1;
}

void tst_jobclock::storedLengthsRead() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    int read = -1;
    QCOMPARE(JobClock::parseLength(text, &read), seconds >= 0);
    QCOMPARE(read, seconds);
    if (seconds >= 0) {
        int again = -1;
        QVERIFY(JobClock::parseLength(JobClock::lengthText(seconds), &again));
        QCOMPARE(again, seconds);
    }
}

void tst_jobclock::timePassesWithoutTicks_data() {
    // Steps: "run N" advances N ms with no tick (a freeze, a busy machine, a long office start);
    // "tick" a second and its tick; "sleep N" a suspend of N ms; "S" Start/Pause; "P" Stop.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<int>("questions");
    QTest::newRow("a 5 s freeze") << "S,tick,run 5000,tick"
                                  << "0:00:07" << 0;
    QTest::newRow("a freeze of 6.2 s shows its whole seconds") << "S,run 6200,tick"
                                                               << "0:00:07" << 0;
    QTest::newRow("three hours without a tick") << "S,run 10800000,tick"
                                                << "3:00:01" << 0;
    QTest::newRow("paused during the freeze") << "S,tick,S,run 5000,tick,S,tick"
                                              << "0:00:02" << 0;
    QTest::newRow("stopped during a suspend: nothing to ask") << "S,tick,P,sleep 600000,tick"
                                                              << "0:00:01" << 0;
    QTest::newRow("a suspend while running is told, and never billed") << "S,tick,sleep 600000,tick"
                                                                       << "0:00:01" << 1;
}

void tst_jobclock::timePassesWithoutTicks() {
    QFETCH(QString, steps);
    QFETCH(QString, clock);
    QFETCH(int, questions);
    frmJobs* jobs = load(makeJob());
    for (const QString& step : steps.split(QLatin1Char(','))) {
        if (step == QLatin1String("S"))
            jobs->cmdStart->click();
        else if (step == QLatin1String("P"))
            jobs->cmdStop->click();
        else if (step == QLatin1String("tick"))
            JobCycle::tick(jobs, 1);
        else if (step.startsWith(QLatin1String("run")))
            Clock::advance(step.mid(4).toLongLong());
        else if (step.startsWith(QLatin1String("sleep")))
            Clock::sleep(step.mid(6).toLongLong());
    }
    QCOMPARE(JobCycle::clock(jobs), clock);
    QCOMPARE(MessageBox::shown().size(), questions);
}

void tst_jobclock::awayTimeIsAsked_data() {
    // The clock runs 20 minutes with input; then the user is away: no input for `idle` minutes (the
    // limit is 10), and the machine asleep for `asleep` minutes after that. Back, the user answers and
    // works 1 minute more (a moment after waking: 2 s). The time asleep is never kept, and always told.
    QTest::addColumn<int>("idle");
    QTest::addColumn<int>("asleep");
    QTest::addColumn<int>("answer"); // 0 Keep, 1 Discard
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("clock");
    const QString plain = QStringLiteral("You were away for %1. Keep that time on the job?");
    const QString slept = QStringLiteral(
        "You were away for %1, %2 of it with the computer asleep, which is never counted. Keep the other %3 "
        "on the job?");
    QTest::newRow("idle, kept") << 23 << 0 << 0 << plain.arg("23 minutes") << "0:44:02";
    QTest::newRow("idle, discarded") << 23 << 0 << 1 << plain.arg("23 minutes") << "0:21:00";
    // Worked 20, away 15, asleep 60: 75 minutes away, of which 15 awake.
    QTest::newRow("idle then asleep, kept")
        << 15 << 60 << 0 << slept.arg("75 minutes", "60 minutes", "15 minutes") << "0:36:02";
    QTest::newRow("idle then asleep, discarded")
        << 15 << 60 << 1 << slept.arg("75 minutes", "60 minutes", "15 minutes") << "0:21:00";
    // Asleep before the idle limit was reached: away from the last input all the same.
    QTest::newRow("asleep before the idle limit, kept")
        << 5 << 60 << 0 << slept.arg("65 minutes", "60 minutes", "5 minutes") << "0:26:02";
    QTest::newRow("asleep before the idle limit, discarded")
        << 5 << 60 << 1 << slept.arg("65 minutes", "60 minutes", "5 minutes") << "0:21:00";
    QTest::newRow("asleep at once")
        << 0 << 23 << -1
        << QStringLiteral("You were away for 23 minutes with the computer asleep, which is never "
                          "counted.")
        << "0:21:00";
}

void tst_jobclock::awayTimeIsAsked() {
    QFETCH(int, idle);
    QFETCH(int, asleep);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, clock);
    frmJobs* jobs = load(makeJob());
    jobs->cmdStart->click();
    Idle::setIdleMs(0);
    for (int i = 0; i < 20; ++i) {
        Clock::advance(kMinute);
        jobs->Timer1_Timer();
    }
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:20:00"));

    // No input: the desktop's idle time grows with the awake clock, and stands while the machine sleeps.
    for (int i = 0; i < idle; ++i) {
        Clock::advance(kMinute);
        Idle::setIdleMs((i + 1) * kMinute);
        jobs->Timer1_Timer();
    }
    if (idle >= 10) {
        // The clock paused where the idleness began.
        QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:20:00"));
        QCOMPARE(jobs->timerState(), QStringLiteral("Pause"));
        QCOMPARE(jobs->cmdStart->text(), QStringLiteral("St&art"));
    }
    if (asleep > 0) {
        Clock::sleep(asleep * kMinute);
        jobs->Timer1_Timer();
        // Awake again, but no input yet: the clock stands at the last input, nothing is asked.
        QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:20:00"));
        QCOMPARE(jobs->timerState(), QStringLiteral("Pause"));
    }
    QVERIFY(MessageBox::shown().isEmpty());

    // Input again, a moment after waking.
    Clock::advance(2000);
    Idle::setIdleMs(0);
    if (answer >= 0)
        MessageBox::setNextChoice(answer);
    jobs->Timer1_Timer();
    QCOMPARE(TestApp::shownTexts(), QStringList{question});
    const MessageBox::Shown box = MessageBox::shown().first();
    if (answer >= 0) {
        QCOMPARE(box.choices, (QStringList{QStringLiteral("Keep"), QStringLiteral("Discard")}));
        QCOMPARE(box.defaultChoice, 0);
    } else {
        QCOMPARE(box.buttons, MessageBox::Ok);
    }
    // Back at work: the clock runs on from the return.
    QCOMPARE(jobs->timerState(), QStringLiteral("Run"));
    QCOMPARE(jobs->cmdStart->text(), QStringLiteral("P&ause"));
    for (int i = 0; i < 60; ++i) {
        Clock::advance(1000);
        jobs->Timer1_Timer();
    }
    QCOMPARE(JobCycle::clock(jobs), clock);
}

void tst_jobclock::startWhileAwayAsksFirst() {
    frmJobs* jobs = load(makeJob());
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 60);
    Clock::advance(12 * kMinute);
    Idle::setIdleMs(12 * kMinute);
    jobs->Timer1_Timer();
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:01:00"));

    // The desktop has not said so yet, but a press of Start is the user back.
    MessageBox::setNextChoice(0);
    jobs->cmdStart->click();
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("You were away for 12 minutes. Keep that time on the job?")});
    QCOMPARE(jobs->timerState(), QStringLiteral("Run"));
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:13:00"));

    // With the idle minutes at 0, idleness is not looked for.
    Settings::setIdleMinutes(0);
    MessageBox::clear();
    Idle::setIdleMs(0);
    JobCycle::tick(jobs, 1);
    Clock::advance(30 * kMinute);
    Idle::setIdleMs(30 * kMinute);
    JobCycle::tick(jobs, 1);
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:43:02"));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_jobclock::correctedLengthIsTheClocks() {
    const long id = makeJob(QStringLiteral("R-1"), QStringLiteral("45:02"));
    frmJobs* jobs = load(id);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 11);
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:45:13"));
    QCOMPARE(jobs->lblJob[8]->text(), QStringLiteral("0:45:13"));

    // A corrected length is where the running clock goes on from.
    platform::Modal::pushHandler([](QDialog* d) {
        auto* dlg = static_cast<frmEditJob*>(d);
        QCOMPARE(dlg->txtMin->text(), QStringLiteral("45"));
        QCOMPARE(dlg->txtSec->text(), QStringLiteral("13"));
        dlg->txtHr->setText(QStringLiteral("1"));
        dlg->txtMin->setText(QStringLiteral("0"));
        dlg->txtSec->setText(QStringLiteral("0"));
        dlg->cmdApply[8]->click();
    });
    jobs->lblJob_Click(8);
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("1:00:00"));
    JobCycle::tick(jobs, 2);
    QCOMPARE(jobs->lblJob[8]->text(), QStringLiteral("1:00:02"));
    jobs->cmdSave->click();
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select joblength from jobs where id=?"), {qlonglong(id)}).toString(),
        QStringLiteral("1:0:2"));
}

void tst_jobclock::journalFollowsTheJob() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    const long id = makeJob(QStringLiteral("O'Hara 7"), QStringLiteral("10:00"));
    frmJobs* jobs = load(id);
    // Loading journals the job as it is.
    QCOMPARE(journalRows(), 1);
    QCOMPARE(journal("jobid").toLongLong(), id);
    QCOMPARE(journal("clockms").toLongLong(), 600000);
    QCOMPARE(journal("clockrunning").toBool(), false);

    jobs->cmdStart->click();
    QCOMPARE(journal("clockrunning").toBool(), true);
    // Every 5 seconds while it runs, with the running interval's start: a crash loses at most 5 s.
    JobCycle::tick(jobs, 4);
    QCOMPARE(journal("clockms").toLongLong(), 600000);
    JobCycle::tick(jobs, 1);
    QCOMPARE(journal("clockms").toLongLong(), 605000);
    QCOMPARE(journal("clockintervals").toString(),
             QStringLiteral("[{\"ms\":5000,\"running\":true,\"start\":\"2024-02-14T10:00:00\"}]"));
    JobCycle::tick(jobs, 9);
    QCOMPARE(journal("clockms").toLongLong(), 610000);
    // And on every change: the characters taken, the clock paused.
    JobCycle::tick(jobs, 21);
    jobs->txtChar->setText(QStringLiteral("1000"));
    jobs->txtChar_LostFocus();
    QCOMPARE(journal("jobchar").toLongLong(), 1000);
    QCOMPARE(journal("joblines").toLongLong(), 15);
    QCOMPARE(journal("clockms").toLongLong(), 635000);
    jobs->cmdStart->click();
    QCOMPARE(journal("clockrunning").toBool(), false);

    // Read back as it was written.
    Journal::Entry entry;
    bool found = false;
    DbError err;
    QVERIFY(Journal::read(&entry, &found, &err));
    QVERIFY(found);
    QCOMPARE(entry.job.id, id);
    QCOMPARE(entry.job.reference, QStringLiteral("O'Hara 7"));
    QCOMPARE(entry.job.characters, std::optional<qint64>(1000));
    QCOMPARE(entry.job.lines, std::optional<qint64>(15));
    QCOMPARE(entry.job.start, QDateTime(kToday, QTime(10, 0)));
    QCOMPARE(entry.job.totalSeconds(), 635);
    QCOMPARE(entry.job.clock.state(), JobClock::State::Pause);
    QCOMPARE(entry.running, false);
    QCOMPARE(entry.written, Clock::now());
    // With the row version it was loaded with, which a save after a crash is checked against.
    QCOMPARE(entry.job.version, rowVersion(id));
    QCOMPARE(entry.job.version.isEmpty(), backend == QLatin1String("local"));
    // The clock's one run is there, from its wall-clock start.
    QCOMPARE(journal("clockintervals").toString(),
             QStringLiteral("[{\"ms\":35000,\"start\":\"2024-02-14T10:00:00\"}]"));
}

// A journal row that does not make sense is offered as unreadable and discarded: none of it reaches
// the job, whose stored row stays as it was.
void tst_jobclock::unreadableJournalRowIsNotApplied_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("problem");
    const QString clock = QStringLiteral("its clock is not a time from 0 to 1000 hours");
    QTest::newRow("a negative clock") << "clockms" << QVariant(qlonglong(-1294966000)) << clock;
    QTest::newRow("an overflowing clock") << "clockms" << QVariant(qlonglong(9223372036854775000LL)) << clock;
    QTest::newRow("a clock that is text") << "clockms" << QVariant(QStringLiteral("soon")) << clock;
    QTest::newRow("negative characters")
        << "jobchar" << QVariant(qlonglong(-5)) << "its characters are not a count of 0 or more";
    QTest::newRow("negative lines") << "joblines" << QVariant(qlonglong(-1))
                                    << "its lines are not a count of 0 or more";
    QTest::newRow("a job that is not there")
        << "jobid" << QVariant(qlonglong(987654)) << "its job is no longer in the database";
    QTest::newRow("no job at all") << "jobid" << QVariant(QStringLiteral("x")) << "it names no job";
    QTest::newRow("a date that is not one")
        << "jobdate" << QVariant(QStringLiteral("2024-13-45")) << "its job date is not a date";
}

void tst_jobclock::unreadableJournalRowIsNotApplied() {
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, problem);
    const long id = makeJob(QStringLiteral("R-1"), QStringLiteral("1:0:0"));
    frmJobs* jobs = load(id);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 7);
    TestApp::resetState();
    QVERIFY(TestApp::execOn(modMain::LocalDBConn(), QStringLiteral("update journal set %1=?").arg(column),
                            {value}));

    mdiMain second;
    second.show();
    second.offerJournaledJob();
    QCOMPARE(
        TestApp::shownTexts(),
        QStringList{QStringLiteral("Quillwright was not closed properly while a job was loaded, but what "
                                   "was noted of it could not be read (%1).\r\nThe note is discarded; "
                                   "the job stays as it was last saved.")
                        .arg(problem)});
    QVERIFY(!second.existingJobsWindow() || !second.existingJobsWindow()->isJobLoaded());
    QCOMPARE(journalRows(), 0);
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select joblength from jobs where id=?"), {qlonglong(id)}).toString(),
        QStringLiteral("1:0:0"));
}

// A journal table from before the row version gets its column when the file is first opened.
// An Hourly job's billed hours and amount are redrawn by Stop and Reset as by a tick; a typed Misc
// quantity is journaled as soon as it is taken.
void tst_jobclock::figuresFollowStopResetAndTyping() {
    const long client = TestApp::addClient(QStringLiteral("Acme Clinic"));
    const long hourly =
        TestApp::addType(client, QStringLiteral("Tapes"), QStringLiteral("60"), QStringLiteral("Hourly"), 0);
    const long misc =
        TestApp::addType(client, QStringLiteral("Copies"), QStringLiteral("0.5"), QStringLiteral("Misc"), 0);
    frmJobs* jobs = load(TestApp::addJob(kToday, client, hourly, QStringLiteral("H-1")));
    QCOMPARE(jobs->lblBilled->text(), QStringLiteral("0.00 h"));
    jobs->cmdStart->click();
    // Seven minutes without a tick, then Stop.
    Clock::advance(7 * kMinute);
    jobs->cmdStop->click();
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:07:00"));
    QCOMPARE(jobs->lblBilled->text(), QStringLiteral("0.12 h"));
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$7.00"));
    jobs->cmdReset->click();
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("0:00:00"));
    QCOMPARE(jobs->lblBilled->text(), QStringLiteral("0.00 h"));
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$0.00"));
    TestApp::resetState();

    jobs = load(TestApp::addJob(kToday, client, misc, QStringLiteral("M-1")));
    jobs->txtQty->setText(QStringLiteral("12"));
    jobs->txtQty_LostFocus();
    QCOMPARE(jobs->lblJobTotal->text(), QStringLiteral("$6.00"));
    QCOMPARE(journal("joblines").toLongLong(), 12);
}

void tst_jobclock::journalTableOfAnEarlierVersion() {
    QVERIFY(TestApp::exec(QStringLiteral("drop table journal")));
    const QString earlier = QString::fromLatin1(Schema::journalTableSql())
                                .replace(QStringLiteral(",\n  jobversion TEXT"), QString());
    QVERIFY(!earlier.contains(QLatin1String("jobversion")));
    QVERIFY(TestApp::exec(earlier));
    // The file as a copy of the program before would have left it, opened here for the first time.
    const QString file = modMain::DBFile();
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    kept.close();
    TestApp::freshAppFolder();
    QFile copy(modMain::DBFile());
    QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(copy.write(bytes), qint64(bytes.size()));
    copy.close();

    const long id = makeJob();
    load(id);
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('|'))));
    QCOMPARE(journal("jobid").toLongLong(), id);
    QVERIFY(journal("jobversion").toString().isEmpty());
}

void tst_jobclock::journalTableMadeWhenMissing() {
    // A database from before the journal.
    QVERIFY(TestApp::exec(QStringLiteral("drop table journal")));
    const long id = makeJob();
    load(id);
    QCOMPARE(MessageBox::shown().size(), 0);
    QCOMPARE(journal("jobid").toLongLong(), id);
}

void tst_jobclock::journalClearedWhenTheJobLeaves_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Save") << "save";
    QTest::newRow("Close") << "close";
    QTest::newRow("Delete") << "delete";
    QTest::newRow("exit, answered Yes") << "exit";
    QTest::newRow("exit, answered No: kept") << "stay";
}

void tst_jobclock::journalClearedWhenTheJobLeaves() {
    QFETCH(QString, how);
    frmJobs* jobs = load(makeJob());
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 40);
    QCOMPARE(journalRows(), 1);
    mdiMain* main = TestApp::mainWindow();
    if (how == QLatin1String("save")) {
        jobs->cmdSave->click();
    } else if (how == QLatin1String("close")) {
        MessageBox::setNextAnswer(MessageBox::AnswerYes); // without saving
        jobs->cmdClose->click();
    } else if (how == QLatin1String("delete")) {
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        jobs->cmdDeleteJob->click();
    } else {
        MessageBox::setNextAnswer(how == QLatin1String("exit") ? MessageBox::AnswerYes
                                                               : MessageBox::AnswerNo);
        main->close();
        // Nothing is journaled after the answer to lose the job.
        JobCycle::tick(jobs, 40);
        main->show();
    }
    QCOMPARE(journalRows(), how == QLatin1String("stay") ? 1 : 0);
}

void tst_jobclock::crashedJobIsOffered_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("answer");
    // The job was saved elsewhere after the crash: on the server the reopened job's save asks.
    QTest::addColumn<bool>("changedSince");
    for (const QString& b : TestApp::backends()) {
        QTest::addRow("%s: Reopen", qPrintable(b)) << b << 0 << false;
        QTest::addRow("%s: Discard", qPrintable(b)) << b << 1 << false;
        QTest::addRow("%s: Reopen after a change elsewhere", qPrintable(b)) << b << 0 << true;
    }
}

void tst_jobclock::crashedJobIsOffered() {
    QFETCH(QString, backend);
    TESTAPP_USE_BACKEND(backend);
    QFETCH(int, answer);
    QFETCH(bool, changedSince);
    const long id = makeJob(QStringLiteral("R-1"), QStringLiteral("1:0:0"));
    frmJobs* jobs = load(id);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 95);
    jobs->txtChar->setText(QStringLiteral("1000"));
    jobs->txtChar_LostFocus();
    platform::Modal::pushHandler([](QDialog* d) {
        static_cast<frmEditJob*>(d)->txtRefId->setText(QStringLiteral("R-1 corrected"));
        static_cast<frmEditJob*>(d)->cmdApply[10]->click();
    });
    jobs->lblJob_Click(10);
    // The crash comes 10 s after the last change, with the clock running: the journal has the change,
    // and the clock as it was at the last 5 s mark (here the moment of the crash).
    JobCycle::tick(jobs, 10);
    // The workspace is gone without a Save, a Close or an exit; the database keeps the job as stored.
    TestApp::resetState();
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select joblength from jobs where id=?"), {qlonglong(id)}).toString(),
        QStringLiteral("1:0:0"));
    if (changedSince)
        QVERIFY(TestApp::exec(QStringLiteral("update jobs set jobreference=? where id=?"),
                              {QStringLiteral("theirs"), qlonglong(id)}));

    // The next start of the application on the same folder.
    TestApp::setToday(kToday, QTime(11, 0));
    mdiMain second;
    second.show();
    MessageBox::setNextChoice(answer);
    second.offerJournaledJob();

    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::shown().first();
    QCOMPARE(box.text,
             QStringLiteral("Quillwright was not closed properly while job R-1 corrected was loaded "
                            "(timed 1:01:45, last noted 2/14/2024 10:01:45 AM).\r\nReopen it "
                            "with its clock paused at 1:01:45?"));
    QCOMPARE(box.choices, (QStringList{QStringLiteral("Reopen"), QStringLiteral("Discard")}));
    QCOMPARE(box.defaultChoice, 0);

    frmJobs* reopened = second.existingJobsWindow();
    if (answer == 1) {
        QVERIFY(!reopened || !reopened->isJobLoaded());
        QCOMPARE(journalRows(), 0);
        return;
    }
    QVERIFY(reopened && reopened->isJobLoaded());
    reopened->Timer1->stop();
    QVERIFY(!second.mnuData->isEnabled());
    QCOMPARE(reopened->job().id, id);
    QCOMPARE(reopened->lblJob[10]->text(), QStringLiteral("R-1 corrected"));
    QCOMPARE(reopened->lblJob[4]->text(), QStringLiteral("1000"));
    QCOMPARE(reopened->lblJob[5]->text(), QStringLiteral("15"));
    QCOMPARE(reopened->lblJobTotal->text(), QStringLiteral("$1.80"));
    QCOMPARE(reopened->txtChar->text(), QStringLiteral("1000"));
    QCOMPARE(reopened->lblJob[7]->text(), QStringLiteral("2/14/2024 10:00:00 AM"));
    QCOMPARE(JobCycle::clock(reopened), QStringLiteral("1:01:45"));
    QCOMPARE(reopened->timerState(), QStringLiteral("Pause"));
    QCOMPARE(reopened->cmdStart->text(), QStringLiteral("St&art"));
    JobCycle::tick(reopened, 3);
    QCOMPARE(JobCycle::clock(reopened), QStringLiteral("1:01:45"));

    // Cancel of the question after a change elsewhere.
    MessageBox::setNextChoice(2);
    reopened->cmdSave->click();
    if (changedSince && backend == QLatin1String("server")) {
        // Kept as reopened, the other's row untouched, the journal still there. What the row held when
        // the job was first loaded is not known, so every field that differs is named.
        QVERIFY2(TestApp::shownTexts().last().startsWith(QStringLiteral(
                     "This job was changed elsewhere since you opened it:\r\nJob Reference ID: "
                     "R-1 corrected \u2192 theirs by ")),
                 qPrintable(TestApp::shownTexts().last()));
        QVERIFY(reopened->isJobLoaded());
        QCOMPARE(reopened->lblJob[10]->text(), QStringLiteral("R-1 corrected"));
        QCOMPARE(TestApp::scalar(QStringLiteral("select jobreference||' '||joblength from jobs where id=?"),
                                 {qlonglong(id)})
                     .toString(),
                 QStringLiteral("theirs 1:0:0"));
        QCOMPARE(journalRows(), 1);
        return;
    }
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(TestApp::scalar(QStringLiteral("select jobreference||' '||joblength||' '||jobchar from jobs "
                                            "where id=?"),
                             {qlonglong(id)})
                 .toString(),
             QStringLiteral("R-1 corrected 1:1:45 1000"));
    QCOMPARE(journalRows(), 0);
}

void tst_jobclock::titleShowsTheClock() {
    QCOMPARE(mdiMain::titleFor(QStringLiteral("REF-123"), 309, true),
             QStringLiteral("0:05:09 \u00b7 REF-123 \u2013 Quillwright"));
    QCOMPARE(mdiMain::titleFor(QStringLiteral("REF-123"), 3 * 3600 + 7, false),
             QStringLiteral("3:00:07 (paused) \u00b7 REF-123 \u2013 Quillwright"));
    QCOMPARE(mdiMain::titleFor(QString(), 0, false), QStringLiteral("Quillwright"));

    mdiMain* main = TestApp::mainWindow();
    frmJobs* jobs = load(makeJob(QStringLiteral("REF-123"), QStringLiteral("5:0")));
    QSignalSpy spy(jobs, &frmJobs::clockChanged);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 9);
    QCOMPARE(main->windowTitle(), QStringLiteral("0:05:09 \u00b7 REF-123 \u2013 Quillwright"));
    QCOMPARE(spy.last(), (QVariantList{QStringLiteral("REF-123"), 309, true}));
    jobs->cmdStart->click();
    QCOMPARE(main->windowTitle(), QStringLiteral("0:05:09 (paused) \u00b7 REF-123 \u2013 Quillwright"));
    MessageBox::setNextAnswer(MessageBox::AnswerYes); // close without saving
    jobs->cmdClose->click();
    QCOMPARE(main->windowTitle(), QStringLiteral("Quillwright"));
    QCOMPARE(spy.last(), (QVariantList{QString(), 0, false}));
}

void tst_jobclock::longRunIsQuestioned() {
    // No tray here: the question is asked in the window, once a run.
    Settings::setReminderHours(2);
    frmJobs* jobs = load(makeJob(QStringLiteral("R-9")));
    jobs->cmdStart->click();
    Clock::advance(2 * 3600 * 1000 - 2000);
    JobCycle::tick(jobs, 1);
    QVERIFY(MessageBox::shown().isEmpty());
    MessageBox::setNextChoice(0);
    JobCycle::tick(jobs, 1);
    QCOMPARE(TestApp::shownTexts(), QStringList{QStringLiteral("The clock of job R-9 has run for 2 hours "
                                                               "without a pause. Is it still needed?")});
    QCOMPARE(MessageBox::shown().first().choices,
             (QStringList{QStringLiteral("Keep it running"), QStringLiteral("Pause it")}));
    JobCycle::tick(jobs, 600);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(jobs->timerState(), QStringLiteral("Run"));

    // A new run is questioned again; "Pause it" pauses the clock.
    jobs->cmdStart->click();
    jobs->cmdStart->click();
    MessageBox::clear();
    MessageBox::setNextChoice(1);
    Clock::advance(2 * 3600 * 1000);
    JobCycle::tick(jobs, 1);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(jobs->timerState(), QStringLiteral("Pause"));
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("4:10:01"));
}

void tst_jobclock::ctrlSpaceStartsAndPauses() {
    frmJobs* jobs = load(makeJob());
    QVERIFY(jobs->cmdStart->toolTip().contains(QStringLiteral("Ctrl+Space")));
    QCOMPARE(jobs->startShortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_Space));
    QVERIFY(JobCycle::focus(jobs->txtChar));
    QTest::keyClick(jobs->txtChar, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(jobs->timerState(), QStringLiteral("Run"));
    QTest::keyClick(jobs->txtChar, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(jobs->timerState(), QStringLiteral("Pause"));

    // Without a job in the frame the keys do nothing.
    MessageBox::setNextAnswer(MessageBox::AnswerYes); // close without saving
    jobs->cmdClose->click();
    QVERIFY(!jobs->startShortcut->isEnabled());
    QTest::keyClick(jobs->dgList, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(jobs->timerState(), QStringLiteral("Stop"));
}

void tst_jobclock::digitsFitAtEveryFontSize_data() {
    QTest::addColumn<int>("points");
    QTest::newRow("8 points") << 8;
    QTest::newRow("14 points") << 14;
    QTest::newRow("28 points") << 28;
}

void tst_jobclock::digitsFitAtEveryFontSize() {
    QFETCH(int, points);
    frmJobs* jobs = load(makeJob(QStringLiteral("R-1"), QStringLiteral("123:45:59")));
    QFont f = jobs->lblMin->font();
    f.setPointSize(points);
    QLabel* const digits[] = {jobs->lblHr, jobs->lblColon[0], jobs->lblMin, jobs->lblColon[1], jobs->lblSec};
    for (QLabel* l : digits)
        l->setFont(f);
    jobs->cmdStart->click();
    JobCycle::tick(jobs, 1);
    QCOMPARE(JobCycle::clock(jobs), QStringLiteral("123:46:00"));
    int right = -1;
    for (QLabel* l : digits) {
        QVERIFY2(l->width() >= l->fontMetrics().horizontalAdvance(l->text()), qPrintable(l->objectName()));
        QVERIFY2(l->height() >= l->fontMetrics().height(), qPrintable(l->objectName()));
        QVERIFY2(l->x() >= right, qPrintable(l->objectName()));
        right = l->x() + l->width();
    }
}

QTEST_MAIN(tst_jobclock)
#include "tst_jobclock.moc"
