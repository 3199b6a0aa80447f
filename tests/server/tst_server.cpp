// The data layer on both backends (the local files and a real PostgreSQL server started by the
// fixture), and what only the server has: row-level security, the row version, many saving at once.
#include "ServerFixture.h"
#include "app/StartUp.h"
#include "app/mdiMain.h"
#include "database/frmDatabase.h"
#include "database/frmPassword.h"
#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "domain/TextRules.h"
#include "jobrecords/frmAddJob.h"
#include "office/Office.h"
#include "office/Spreadsheet.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "reporting/frmReport.h"
#include "storage/Approvals.h"
#include "storage/Assignments.h"
#include "storage/DatabaseSettings.h"
#include "storage/DbPassword.h"
#include "storage/PgBackend.h"
#include "storage/RowVersion.h"
#include "storage/ServerSchema.h"
#include "storage/Settings.h"
#include "storage/modMain.h"
#include "support/Arrangement.h"
#include "support/TestApp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <thread>

namespace {

using TestApp::kOtherTypist;
using TestApp::kOwner;
using TestApp::kTypist;

QString passwordOf(const QString& role) {
    return TestApp::serverPassword(role);
}

PgBackend::ServerAddress address(const QString& role) {
    return TestApp::serverAddress(role);
}

QString cs(const QString& role) {
    return TestApp::serverConnection(role);
}

// Rows written and read as the windows do, on the connection given.
using ServerFixture::addClient;
using ServerFixture::addJob;
using ServerFixture::addType;
using ServerFixture::insert;
using ServerFixture::rows;
using ServerFixture::run;
using ServerFixture::scalar;

// A program of the agency at a desk of its own (agency_desk): a process with the real windows on the
// server as `role`, driven a command at a time.
class Desk {
public:
    explicit Desk(const QString& role) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QW_PG_DATABASE"), TestApp::serverDatabase());
        m_process.setProcessEnvironment(env);
        m_process.start(QString::fromLocal8Bit(QW_AGENCY_DESK), {role});
    }
    ~Desk() {
        send(QStringLiteral("quit"));
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished();
    }
    // Handed over at once, not when the answer is awaited: desks sent to one after the other work
    // at the same time.
    void send(const QString& command) {
        m_process.write(command.toUtf8() + '\n');
        m_process.waitForBytesWritten(30000);
    }
    // The answer to the next command: its word, what it is about, the texts of the boxes it showed.
    QStringList answer() {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(120000))
                return {QStringLiteral("no answer"),
                        QString::fromLocal8Bit(m_process.readAllStandardError())};
        QStringList fields = QString::fromUtf8(m_process.readLine()).chopped(1).split(QLatin1Char('\t'));
        while (fields.size() < 3)
            fields << QString();
        return fields;
    }
    QStringList ask(const QString& command) {
        send(command);
        return answer();
    }

private:
    QProcess m_process;
};

// February's jobs of the agency at ten cents a line: Alice's two on either side of Bob's (her later
// one dated first), one the owner saved, and one of Alice's in January. On the local files all are
// the one user's.
void addAgencyJobs(bool server) {
    auto as = [server](const QString& role) { return server ? cs(role) : modMain::sDBConn; };
    const qlonglong client = addClient(QStringLiteral("Acme"), as(kOwner));
    const qlonglong type = addType(client, QStringLiteral("Letters"), QStringLiteral("0.10"),
                                   QStringLiteral("Line"), 65, as(kOwner));
    addJob(QDate(2024, 2, 14), client, type, QStringLiteral("A1"), 10, as(kTypist));
    addJob(QDate(2024, 2, 13), client, type, QStringLiteral("B1"), 30, as(kOtherTypist));
    addJob(QDate(2024, 2, 12), client, type, QStringLiteral("A2"), 20, as(kTypist));
    addJob(QDate(2024, 2, 14), client, type, QStringLiteral("O1"), 5, as(kOwner));
    addJob(QDate(2024, 1, 20), client, type, QStringLiteral("A-January"), 40, as(kTypist));
}

// The grid's column of a job list, row by row.
QStringList gridColumn(frmJobs* w, int column) {
    QStringList out;
    for (int r = 0; r < w->gridModel()->rowCount(); ++r)
        out << w->gridModel()->data(w->gridModel()->index(r, column), Qt::EditRole).toString();
    return out;
}

// Each row of a query's result as its values joined by "|", money as a plain number.
QStringList rowTexts(const Recordset& rs) {
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.FieldCount(); ++c) {
            const QVariant v = rs.value(r, c);
            cells << (v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().toPlainString()
                                                              : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void pick(QComboBox* list, const QString& text) {
    const int i = list->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    list->setCurrentIndex(i);
}

} // namespace

class tst_server : public QObject {
    Q_OBJECT

    bool m_server = false;

    static void backends() { TestApp::backendRows(); }

private slots:
    void initTestCase() {
        TestApp::initTestCase();
        // The server passwords go to a secret store of the test's own.
        static Settings::TestStore store;
        Settings::setTestStore(&store);
        if (!TestApp::serverReady()) {
            if (TestApp::serverRequired())
                QFAIL("the test server is unavailable");
            return;
        }
        m_server = true;
    }

    void init() {
        if (m_server)
            TestApp::emptyServer();
        platform::MessageBox::clear();
    }

    void cleanupTestCase() {
        TestApp::resetState();
        PgBackend::closeIdle();
        office::shutdown();
    }

    // Dates, date-times, whole numbers and money come back as the same kinds on both engines, the
    // money exact to four decimals, also when computed.
    void valuesComeBackAlike_data() { backends(); }
    void valuesComeBackAlike() {
        QFETCH(QString, backend);
        TESTAPP_USE_BACKEND(backend);
        const qlonglong client = addClient(QStringLiteral("Acme"));
        const qlonglong type = addType(client, QStringLiteral("Letters"), QStringLiteral("0.1234"));
        const qlonglong job = addJob(QDate(2024, 2, 14), client, type, QStringLiteral("R1"), 3);
        QVERIFY(job > 0);
        QVERIFY(run(modMain::sDBConn, QStringLiteral("update jobs set jobstart=?, joblength=? where id=?"),
                    {QDateTime(QDate(2024, 2, 14), QTime(14, 30, 15)), QStringLiteral("1:2:3"), job}));
        Recordset rs = rows(
            modMain::sDBConn,
            QStringLiteral("select jobs.jobdate,jobs.jobstart,jobs.joblines,") + Amounts::jobAmountSql() +
                QStringLiteral(",accttype.acctrate,jobs.jobchar,jobs.jobuploaded,jobs.id from "
                               "jobs,accttype where jobs.jobtypeid=accttype.id and jobs.id=?"),
            {job});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Fields(0), QVariant(QDate(2024, 2, 14)));
        QCOMPARE(rs.Fields(1), QVariant(QDateTime(QDate(2024, 2, 14), QTime(14, 30, 15))));
        QCOMPARE(rs.Fields(2).userType(), int(QMetaType::LongLong));
        // An amount is rounded to the cent: 3 x 0.1234 is 0.37.
        QCOMPARE(rs.Fields(3).value<Currency>(), Currency::fromUnits(3700));
        QCOMPARE(rs.Fields(4).value<Currency>(), Currency::fromUnits(1234));
        QCOMPARE(rs.Fields(5), QVariant(qlonglong(0))); // the column's default
        QCOMPARE(rs.Fields(6).toString(), QStringLiteral("."));
        QCOMPARE(rs.Fields(7).userType(), int(QMetaType::LongLong));

        // The report's summary: a count and a sum of money over a period.
        rs = rows(
            modMain::sDBConn,
            QStringLiteral("SELECT count(jobs.jobreference),") + Amounts::amountSumSql() +
                QStringLiteral(" from jobs,accttype where jobs.jobtypeid=accttype.id AND jobdate Between ? "
                               "and ? AND jobs.jobacctid=?"),
            {QDate(2024, 2, 1), QDate(2024, 2, 29), client});
        QCOMPARE(rs.Fields(0), QVariant(qlonglong(1)));
        QCOMPARE(rs.Fields(1).value<Currency>(), Currency::fromUnits(3700));
        // A null stays null.
        QVERIFY(scalar(modMain::sDBConn, QStringLiteral("select joblength from jobs where id=?"), {job + 1})
                    .isNull());
    }

    // Text compares and sorts without regard to case, and keeps what was typed.
    void textIgnoresCase_data() { backends(); }
    void textIgnoresCase() {
        QFETCH(QString, backend);
        TESTAPP_USE_BACKEND(backend);
        for (const char* name : {"banana", "Apple", "cherry"})
            addClient(QString::fromLatin1(name));
        QCOMPARE(scalar(modMain::sDBConn, QStringLiteral("select count(*) from jobacct where acctname=?"),
                        {QStringLiteral("APPLE")}),
                 QVariant(qlonglong(1)));
        Recordset rs =
            rows(modMain::sDBConn, QStringLiteral("select ID,acctname from jobacct order by acctname asc"));
        QStringList names;
        for (; !rs.Eof(); rs.MoveNext())
            names << rs.Fields(1).toString();
        QCOMPARE(names, (QStringList{"Apple", "banana", "cherry"}));
        // The statement's own literal compares the same way.
        QCOMPARE(
            scalar(modMain::sDBConn, QStringLiteral("select count(*) from jobacct where acctname='CHERRY'")),
            QVariant(qlonglong(1)));
    }

    // The rules of a change say which field is wrong, on both engines.
    void rulesNameTheField_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("message");
        for (const char* b : {"local", "server"}) {
            const QString backend = QString::fromLatin1(b);
            QTest::addRow("%s: long client name", b)
                << backend << QStringLiteral("insert into jobacct (acctname) values (?)")
                << QVariantList{QString(256, QLatin1Char('x'))}
                << QStringLiteral("The client name can hold at most 255 characters.");
            QTest::addRow("%s: negative rate", b)
                << backend
                << QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit) values (?,?,?,?)")
                << QVariantList{1, QStringLiteral("T"), moneyParam(QStringLiteral("-1")),
                                QStringLiteral("Job")}
                << QStringLiteral("The rate cannot be negative.");
            QTest::addRow("%s: line type without characters", b)
                << backend
                << QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline) "
                                  "values (?,?,?,?,?)")
                << QVariantList{1, QStringLiteral("T"), moneyParam(QStringLiteral("1")),
                                QStringLiteral("LINE"), 0}
                << QStringLiteral("A Line type needs from 1 to 1,000 characters per line.");
            QTest::addRow("%s: not a number", b)
                << backend << QStringLiteral("insert into jobs (jobdate,joblines) values (?,?)")
                << QVariantList{QDate(2024, 2, 14), wholeParam(QStringLiteral("12a"))}
                << QStringLiteral("Type mismatch");
            QTest::addRow("%s: control character", b)
                << backend << QStringLiteral("insert into jobacct (acctname) values (?)")
                << QVariantList{QStringLiteral("a\x01b")}
                << QStringLiteral("A text cannot hold control characters such as a NUL.");
        }
    }
    void rulesNameTheField() {
        QFETCH(QString, backend);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QString, message);
        TESTAPP_USE_BACKEND(backend);
        DbError err;
        QVERIFY(!run(modMain::sDBConn, sql, params, &err));
        QCOMPARE(err.description, message);
        QCOMPARE(scalar(modMain::sDBConn, QStringLiteral("select count(*) from jobacct")),
                 QVariant(qlonglong(0)));
    }

    // Typed whole numbers round half to even; a fraction the statement needs whole is refused on the
    // server as the local engine would store it: both keep the value the user meant.
    void numbersAndAffectedRows_data() { backends(); }
    void numbersAndAffectedRows() {
        QFETCH(QString, backend);
        TESTAPP_USE_BACKEND(backend);
        const qlonglong job = addJob(QDate(2024, 2, 14), 1, 1, QStringLiteral("R"));
        int affected = -1;
        QVERIFY(run(modMain::sDBConn, QStringLiteral("update jobs set joblines=? where id=?"),
                    {wholeParam(QStringLiteral("2.5")), job}, nullptr, &affected));
        QCOMPARE(affected, 1);
        QCOMPARE(scalar(modMain::sDBConn, QStringLiteral("select joblines from jobs where id=?"), {job}),
                 QVariant(qlonglong(2)));
        QVERIFY(run(modMain::sDBConn,
                    QStringLiteral("update jobs set jobuploaded=? where jobreference=? and jobdate=?"),
                    {QStringLiteral("Y"), QStringLiteral("nothing"), QDate(2024, 2, 14)}, nullptr,
                    &affected));
        QCOMPARE(affected, 0);
        // A subquery in FROM, as the report's probe writes it.
        QCOMPARE(rows(modMain::sDBConn,
                      QStringLiteral("SELECT 1 FROM (select jobreference from jobs where jobdate=?) LIMIT 1"),
                      {QDate(2024, 2, 14)})
                     .RecordCount(),
                 1);
    }

    // The job list of the working window shows the same jobs and totals on both engines.
    void jobListInTheWindow_data() { backends(); }
    void jobListInTheWindow() {
        QFETCH(QString, backend);
        TESTAPP_USE_BACKEND(backend);
        const qlonglong client = addClient(QStringLiteral("Acme"));
        const qlonglong type = addType(client, QStringLiteral("Letters"), QStringLiteral("0.12"));
        const qlonglong today = addJob(QDate(2024, 2, 14), client, type, QStringLiteral("A"), 10);
        addJob(QDate(2024, 1, 3), client, type, QStringLiteral("B"), 20);
        frmJobs* w = TestApp::jobsWindow();
        w->ShowList(QStringLiteral("job"), QDate());
        QCOMPARE(w->gridModel()->rowCount(), 1);
        QCOMPARE(w->gridModel()->data(w->gridModel()->index(0, 0), Qt::EditRole).toLongLong(), today);
        QCOMPARE(w->txtTotal->text(), QStringLiteral("$1.20"));
        QVERIFY(TestApp::shownTexts().isEmpty());
    }

    // The id read back after an insert is the one this program added, even when others add theirs
    // in between.
    void newIdIsOurs() {
        // The owner sees every job, so a plain max(id) would give the typist's.
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        QVERIFY(run(modMain::sDBConn, QStringLiteral("insert into jobs (jobdate,jobreference) values (?,?)"),
                    {QDate(2024, 2, 14), QStringLiteral("mine")}));
        std::thread other([] {
            run(cs(kTypist), QStringLiteral("insert into jobs (jobdate,jobreference) values (?,?)"),
                {QDate(2024, 2, 14), QStringLiteral("theirs")});
        });
        other.join();
        const qlonglong id =
            scalar(modMain::sDBConn, QStringLiteral("select max(id) from jobs")).toLongLong();
        QCOMPARE(
            scalar(cs(kOwner), QStringLiteral("select jobreference from jobs where id=?"), {id}).toString(),
            QStringLiteral("mine"));
        QCOMPARE(scalar(cs(kOwner), QStringLiteral("select id from jobs where jobreference=?"),
                        {QStringLiteral("theirs")})
                     .toLongLong(),
                 id + 1);
    }

    // A typist cannot choose an id: an insert or update naming one is refused alike whether a row has
    // that id or not (so it tells nothing of rows she cannot see), and every Add after it, hers, the
    // other typist's and the owner's, goes on from the sequence.
    void typistCannotChooseIds_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("an insert with an id ahead of the sequence")
            << "insert into jobs (id,jobdate,jobreference) values (?,'2024-02-14','ahead')";
        QTest::newRow("an insert with the id of another's job")
            << "insert into jobs (id,jobdate,jobreference) values (?,'2024-02-14','taken')";
        QTest::newRow("an update moving her job to an id")
            << "update jobs set id=? where jobreference='hers'";
    }
    void typistCannotChooseIds() {
        QFETCH(QString, sql);
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        const qlonglong client = addClient(QStringLiteral("Acme"), cs(kOwner));
        const qlonglong type = addType(client, QStringLiteral("Letters"), QStringLiteral("0.10"),
                                       QStringLiteral("Line"), 65, cs(kOwner));
        const qlonglong hers =
            addJob(QDate(2024, 2, 14), client, type, QStringLiteral("hers"), 1, cs(kTypist));
        const qlonglong others =
            addJob(QDate(2024, 2, 14), client, type, QStringLiteral("his"), 1, cs(kOtherTypist));
        const qlonglong id =
            QString(QTest::currentDataTag()).contains(QLatin1String("another's")) ? others : others + 1;
        DbError err;
        QVERIFY(!run(cs(kTypist), sql, {id}, &err));
        QCOMPARE(err.number, 3L);
        QVERIFY2(err.description.contains(QLatin1String("permission denied")), qPrintable(err.description));
        QVERIFY(!err.description.contains(QString::number(id)));
        for (const QString& role : {kTypist, kOtherTypist, kOwner}) {
            const qlonglong added =
                addJob(QDate(2024, 2, 14), client, type, QStringLiteral("after ") + role, 1, cs(role));
            QVERIFY2(added > others, qPrintable(role));
        }
        QCOMPARE(
            scalar(cs(kOwner), QStringLiteral("select id from jobs where jobreference='hers'")).toLongLong(),
            hers);
        QCOMPARE(scalar(cs(kOwner), QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(5)));
    }

    // The server stops answering (paused) or goes away (its sessions ended) while a typist saves: the
    // save fails within its limit with a message, the job stays loaded with what was typed and timed,
    // and a Save once the server is back stores it.
    void serverAwayDuringASave_data() {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("paused") << true << "The database server does not answer.";
        QTest::newRow("stopped") << false << "the database server";
    }
    void serverAwayDuringASave() {
        QFETCH(bool, paused);
        QFETCH(QString, shown);
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kTypist);
        const qlonglong client = addClient(QStringLiteral("Acme"), cs(kOwner));
        const qlonglong type = addType(client, QStringLiteral("Letters"), QStringLiteral("0.10"),
                                       QStringLiteral("Line"), 65, cs(kOwner));
        const qlonglong id = addJob(QDate(2024, 2, 14), client, type, QStringLiteral("R-1"), 0);
        TestApp::setToday(QDate(2024, 2, 14));
        frmJobs* jobs = TestApp::jobsWindow();
        jobs->Timer1->stop();
        QVERIFY(jobs->openJob(id));
        QVERIFY(jobs->isJobLoaded());
        jobs->txtChar->setText(QStringLiteral("650"));
        jobs->txtChar_LostFocus();
        platform::MessageBox::clear();

        // This program's sessions of the server, idle in its pool.
        const Recordset backends = rows(cs(TestApp::kServerAdmin),
                                        QStringLiteral("select pid from pg_stat_activity where datname="
                                                       "current_database() and usename=?"),
                                        {kTypist});
        QVERIFY(backends.RecordCount() > 0);
        QList<pid_t> pids;
        for (int r = 0; r < backends.RecordCount(); ++r)
            pids << pid_t(backends.value(r, 0).toLongLong());
        PgBackend::setAnswerLimitMs(1500);
        const auto back = [&] {
            for (pid_t p : pids)
                ::kill(p, SIGCONT);
            PgBackend::setAnswerLimitMs(0);
            run(cs(TestApp::kServerAdmin),
                QStringLiteral("update pg_database set datallowconn=true where datname=current_database()"));
        };
        auto resume = qScopeGuard(back);
        if (paused) {
            for (pid_t p : pids)
                QCOMPARE(::kill(p, SIGSTOP), 0);
        } else {
            // Its sessions ended and no new one let in, as when the server goes away.
            DbError refused;
            QVERIFY2(run(cs(TestApp::kServerAdmin),
                         QStringLiteral(
                             "update pg_database set datallowconn=false where datname=current_database()"),
                         {}, &refused),
                     qPrintable(refused.description));
            QVERIFY(run(cs(TestApp::kServerAdmin),
                        QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where "
                                       "datname=current_database() and usename=?"),
                        {kTypist}));
            // The ending is asynchronous: the sessions are gone once the server no longer lists them.
            QTRY_VERIFY(scalar(cs(TestApp::kServerAdmin),
                               QStringLiteral("select count(*) from pg_stat_activity where "
                                              "datname=current_database() and usename=?"),
                               {kTypist})
                            .toLongLong() == 0);
        }
        jobs->cmdSave->click();
        QCOMPARE(platform::MessageBox::shown().size(), 1);
        QVERIFY2(platform::MessageBox::shown().first().text.contains(shown),
                 qPrintable(platform::MessageBox::shown().first().text));
        QVERIFY(jobs->isJobLoaded());
        QCOMPARE(jobs->txtChar->text(), QStringLiteral("650"));

        back();
        resume.dismiss();
        platform::MessageBox::clear();
        jobs->cmdSave->click();
        QVERIFY2(platform::MessageBox::shown().isEmpty(), qPrintable(TestApp::shownTexts().join('|')));
        QVERIFY(!jobs->isJobLoaded());
        QCOMPARE(scalar(cs(kOwner), QStringLiteral("select jobchar from jobs where id=?"), {id}),
                 QVariant(qlonglong(650)));
    }

    // Two programs save jobs at the same moment: every job is kept once, each gets back its own id.
    void concurrentSavesKeepEveryJob() {
        if (!m_server)
            QSKIP("no test server");
        constexpr int kThreads = 8;
        constexpr int kJobs = 40;
        QVector<QVector<qlonglong>> ids(kThreads);
        QVector<int> wrong(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t, &ids, &wrong] {
                const QString c = cs(t % 2 ? kTypist : kOtherTypist);
                for (int j = 0; j < kJobs; ++j) {
                    const QString ref = QStringLiteral("%1-%2").arg(t).arg(j);
                    const qlonglong id = addJob(QDate(2024, 2, 14), 1, 1, ref, 0, c);
                    ids[t] << id;
                    if (scalar(c, QStringLiteral("select jobreference from jobs where id=?"), {id})
                            .toString() != ref)
                        ++wrong[t];
                }
            });
        for (std::thread& t : threads)
            t.join();
        QSet<qlonglong> all;
        for (int t = 0; t < kThreads; ++t) {
            QCOMPARE(wrong[t], 0);
            for (qlonglong id : ids[t])
                all.insert(id);
        }
        QCOMPARE(all.size(), kThreads * kJobs);
        QCOMPARE(scalar(cs(kOwner), QStringLiteral("select count(distinct jobreference) from jobs")),
                 QVariant(qlonglong(kThreads * kJobs)));
    }

    // Two typists at desks of their own add jobs through Data > Jobs > Add at the same moment: every
    // job is kept, and each frame gets the very job its typist added.
    void twoTypistsAddJobsAtOnce() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        addType(addClient(QStringLiteral("Acme")), QStringLiteral("Letters"), QStringLiteral("0.1"));
        constexpr int kJobs = 50;
        Desk alice(kTypist), bob(kOtherTypist);
        QCOMPARE(alice.answer().value(0), QStringLiteral("ready"));
        QCOMPARE(bob.answer().value(0), QStringLiteral("ready"));
        alice.send(QStringLiteral("add %1 A").arg(kJobs));
        bob.send(QStringLiteral("add %1 B").arg(kJobs));
        const QStringList answers[] = {alice.answer(), bob.answer()};
        const QString prefixes[] = {QStringLiteral("A"), QStringLiteral("B")};
        const QString roles[] = {kTypist, kOtherTypist};
        QSet<qlonglong> ids;
        for (int d = 0; d < 2; ++d) {
            const QStringList& a = answers[d];
            QCOMPARE(a.value(0), QStringLiteral("added"));
            QCOMPARE(a.value(2), QString());
            const QStringList added = a.value(1).split(QLatin1Char(' '));
            QCOMPARE(added.size(), kJobs);
            for (int i = 0; i < kJobs; ++i) {
                const qlonglong id = added.at(i).section(QLatin1Char('='), 0, 0).toLongLong();
                const QString reference = QStringLiteral("%1-%2").arg(prefixes[d]).arg(i);
                QCOMPARE(added.at(i).section(QLatin1Char('='), 1), reference);
                QCOMPARE(scalar(cs(kOwner),
                                QStringLiteral("select jobreference||' '||jobowner from jobs where id=?"),
                                {id})
                             .toString(),
                         reference + QLatin1Char(' ') + roles[d]);
                ids.insert(id);
            }
        }
        QCOMPARE(ids.size(), 2 * kJobs);
        QCOMPARE(scalar(cs(kOwner), QStringLiteral("select count(*) from jobs")),
                 QVariant(qlonglong(2 * kJobs)));
    }

    // Two programs, each a process of its own with the real windows, have the same job loaded and
    // save it at the same moment: one saves, the other is told the job changed elsewhere and keeps
    // what it typed; reloaded, it shows the saved change, and only then saves over it.
    void twoProgramsSaveOneJobAtOnce() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        const qlonglong client = addClient(QStringLiteral("Acme"));
        const qlonglong type = addType(client, QStringLiteral("Letters"), QStringLiteral("0.1"));
        const qlonglong job = addJob(QDate(2024, 2, 14), client, type, QStringLiteral("R-1"), 0, cs(kTypist));
        const QString load = QStringLiteral("load %1").arg(job);
        Desk typist(kTypist), owner(kOwner);
        QCOMPARE(typist.answer().value(0), QStringLiteral("ready"));
        QCOMPARE(owner.answer().value(0), QStringLiteral("ready"));
        auto stored = [job] {
            return scalar(cs(kOwner), QStringLiteral("select jobchar from jobs where id=?"), {job})
                .toString();
        };
        for (int round = 0; round < 3; ++round) {
            const QString typed[] = {QString::number(1000 + round), QString::number(2000 + round)};
            Desk* desks[] = {&typist, &owner};
            for (int d = 0; d < 2; ++d) {
                QCOMPARE(desks[d]->ask(load),
                         (QStringList{QStringLiteral("loaded"), QStringLiteral("R-1"), QString()}));
                QCOMPARE(desks[d]->ask(QStringLiteral("type ") + typed[d]).value(2), QString());
            }
            for (Desk* d : desks)
                d->send(QStringLiteral("save No"));
            const QStringList answers[] = {typist.answer(), owner.answer()};
            QCOMPARE((QSet<QString>{answers[0].value(0), answers[1].value(0)}),
                     (QSet<QString>{QStringLiteral("saved"), QStringLiteral("kept")}));
            const int saver = answers[0].value(0) == QLatin1String("saved") ? 0 : 1;
            const int other = 1 - saver;
            QCOMPARE(answers[saver].value(2), QString());
            QCOMPARE(stored(), typed[saver]);
            // Kept with its own count, and nothing of it written; the question names the other's count.
            const QString question = QStringLiteral("This job was changed elsewhere since you opened it:");
            const QString theirCount =
                QStringLiteral(" \u2192 %1 by %2").arg(typed[saver], saver == 0 ? kTypist : kOwner);
            QCOMPARE(answers[other].mid(0, 2),
                     (QStringList{QStringLiteral("kept"), QStringLiteral("R-1 ") + typed[other]}));
            QVERIFY2(answers[other].value(2).startsWith(question) &&
                         answers[other].value(2).contains(QStringLiteral("Characters: ")) &&
                         answers[other].value(2).contains(theirCount),
                     qPrintable(answers[other].value(2)));
            // Reloaded: the saved count shows; typed again and saved, it is the row's.
            const QStringList reloaded = desks[other]->ask(QStringLiteral("save Yes"));
            QCOMPARE(reloaded.mid(0, 2),
                     (QStringList{QStringLiteral("reloaded"), QStringLiteral("R-1 ") + typed[saver]}));
            QVERIFY(reloaded.value(2).startsWith(question));
            QCOMPARE(stored(), typed[saver]);
            desks[other]->ask(QStringLiteral("type ") + typed[other]);
            QCOMPARE(desks[other]->ask(QStringLiteral("save No")).value(0), QStringLiteral("saved"));
            QCOMPARE(stored(), typed[other]);
        }
    }

    // The owner adds a job for a typist in Add Job, and moves a job from one typist to another; the
    // typist sees it at her next list and the other no longer. A job on an invoice stays where it is,
    // and only a typist (or the owner) takes a job. A typist has no such choice.
    void ownerAssignsJobs() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        const qlonglong client = addClient(QStringLiteral("Acme"));
        addType(client, QStringLiteral("Letters"), QStringLiteral("0.1"));
        {
            frmAddJob dlg;
            QVERIFY(!dlg.cmbTypist->isHidden());
            QStringList choices;
            for (int i = 0; i < dlg.cmbTypist->count(); ++i)
                choices << dlg.cmbTypist->itemText(i);
            QCOMPARE(choices, (QStringList{kOwner, kTypist, kOtherTypist}));
            dlg.txtFields[0]->setText(QStringLiteral("2/14/2024"));
            dlg.cmbAcct->setCurrentIndex(0);
            dlg.cmbType->setCurrentIndex(0);
            dlg.txtFields[1]->setText(QStringLiteral("for alice"));
            dlg.cmbTypist->setCurrentIndex(1);
            dlg.cmdSave->click();
            QVERIFY(dlg.newJobId() > 0);
        }
        const auto ownerOf = [](const QString& reference) {
            return scalar(cs(kOwner), QStringLiteral("select jobowner from jobs where jobreference=?"),
                          {reference})
                .toString();
        };
        const auto sees = [](const QString& role) {
            return scalar(cs(role),
                          QStringLiteral("select count(*) from jobs where jobreference='for alice'"))
                .toLongLong();
        };
        QCOMPARE(ownerOf(QStringLiteral("for alice")), kTypist);
        QCOMPARE(sees(kTypist), 1);
        QCOMPARE(sees(kOtherTypist), 0);
        const qlonglong job =
            scalar(cs(kOwner), QStringLiteral("select id from jobs where jobreference='for alice'"))
                .toLongLong();

        QString refusal;
        DbError err;
        QVERIFY2(Assignments::moveJob(job, kOtherTypist, &refusal, &err),
                 qPrintable(refusal + err.description));
        QCOMPARE(ownerOf(QStringLiteral("for alice")), kOtherTypist);
        QCOMPARE(sees(kTypist), 0);
        QCOMPARE(sees(kOtherTypist), 1);

        // Back to alice from the owner's job list.
        TestApp::setToday(QDate(2024, 2, 14));
        frmJobs* w = TestApp::jobsWindow();
        QVERIFY(w->actMoveJob->isVisible());
        w->ShowList(QStringLiteral("job"), QDate());
        QCOMPARE(gridColumn(w, 12), QStringList{kOtherTypist});
        w->dgList->setCurrentIndex(w->gridModel()->index(0, 4));
        platform::MessageBox::clear();
        platform::MessageBox::setNextChoice(0);
        w->actMoveJob->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(platform::MessageBox::shown().size(), 1);
        QCOMPARE(platform::MessageBox::shown().first().text,
                 QStringLiteral("Move job %1 to which typist?").arg(job));
        QCOMPARE(platform::MessageBox::shown().first().choices,
                 (QStringList{kTypist, kOtherTypist, "Cancel"}));
        QCOMPARE(gridColumn(w, 12), QStringList{kTypist});
        QCOMPARE(sees(kTypist), 1);

        QVERIFY(!Assignments::moveJob(job, QStringLiteral("qw_nobody"), &refusal, &err));
        QCOMPARE(refusal,
                 QStringLiteral("qw_nobody is not one of the agency's typists, so the job was not moved."));
        QVERIFY(run(
            cs(TestApp::kServerAdmin),
            QStringLiteral("insert into invoice (id,invnumber,invyear,invseq,invacctid,invdate,invdue,"
                           "invsubtotal,invtotal) values (1,'2024-001',2024,1,?,'2024-02-14','2024-03-15',"
                           "1,1)"),
            {client}));
        QVERIFY(run(cs(TestApp::kServerAdmin),
                    QStringLiteral("insert into invjob (invid,jobid,jobamount) values (1,?,1)"), {job}));
        QVERIFY(!Assignments::moveJob(job, kTypist, &refusal, &err));
        QCOMPARE(refusal, QStringLiteral(
                              "On invoice 2024-001: the job is kept as it was billed, so it was not moved."));
        QCOMPARE(ownerOf(QStringLiteral("for alice")), kTypist);

        // A typist adds her own jobs only.
        TestApp::resetState();
        QVERIFY(TestApp::joinServer(kTypist));
        frmAddJob typist;
        QVERIFY(typist.cmbTypist->isHidden());
    }

    // The owner approves a typist's stamped jobs: the server then refuses her any change or delete of
    // them, whatever SQL she writes, and lets only the owner approve; the owner unlocks one with a
    // reason, recorded with who and when in an audit only the owner reads.
    void approvedJobsAreLocked() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        const qlonglong client = addClient(QStringLiteral("Acme"));
        const qlonglong type = addType(client, QStringLiteral("Letters"), QStringLiteral("0.1"));
        const QString alice = cs(kTypist);
        const qlonglong stamped = addJob(QDate(2024, 2, 14), client, type, QStringLiteral("A1"), 10, alice);
        const qlonglong open = addJob(QDate(2024, 2, 14), client, type, QStringLiteral("A2"), 10, alice);
        QVERIFY(run(alice, QStringLiteral("update jobs set jobuploaded=? where id=?"),
                    {QStringLiteral("2/14/2024 3:45 PM"), stamped}));
        int count = 0;
        DbError err;
        QVERIFY2(Approvals::approve(kTypist, &count, &err), qPrintable(err.description));
        QCOMPARE(count, 1);

        DbError refused;
        QVERIFY(!run(alice, QStringLiteral("update jobs set joblines=99 where id=?"), {stamped}, &refused));
        QVERIFY2(refused.description.contains(QStringLiteral("This job was approved by %1 on ").arg(kOwner)),
                 qPrintable(refused.description));
        QVERIFY(!run(alice, QStringLiteral("delete from jobs where id=?"), {stamped}, &refused));
        QVERIFY(
            !run(alice, QStringLiteral("update jobs set jobapproved=null where id=?"), {stamped}, &refused));
        // Her other job is hers to change, not to approve.
        QVERIFY(run(alice, QStringLiteral("update jobs set joblines=5 where id=?"), {open}));
        QVERIFY(!run(alice, QStringLiteral("update jobs set jobapproved=localtimestamp where id=?"), {open},
                     &refused));
        QVERIFY2(refused.description.contains(QLatin1String("Only the agency's owner approves jobs.")),
                 qPrintable(refused.description));
        QVERIFY(!run(alice, QStringLiteral("select count(*) from jobaudit"), {}, &refused));
        QCOMPARE(scalar(alice, QStringLiteral("select joblines from jobs where id=?"), {stamped}),
                 QVariant(qlonglong(10)));

        // In her frame: read-only, saying who approved it and when.
        TestApp::resetState();
        QVERIFY(TestApp::joinServer(kTypist));
        const QString approved =
            QStringLiteral("Approved by %1 on %2").arg(kOwner, TextRules::dateText(QDate::currentDate()));
        {
            frmJobs* jobs = TestApp::jobsWindow();
            jobs->Timer1->stop();
            QVERIFY(jobs->openJob(stamped));
            QCOMPARE(jobs->lblInvoice->text(), approved);
            QVERIFY(!jobs->cmdSave->isEnabled());
            QVERIFY(jobs->txtChar->isReadOnly());
            platform::MessageBox::clear();
            jobs->cmdSave_Click();
            QCOMPARE(TestApp::shownTexts(),
                     QStringList{approved + QStringLiteral(": the job can no longer be changed, re-timed, "
                                                           "re-counted or deleted. Ask the agency's owner to "
                                                           "unlock it.")});
            jobs->cmdClose_Click();
            platform::MessageBox::clear();
        }
        TestApp::resetState();
        QVERIFY(TestApp::joinServer(kOwner));

        QVERIFY2(Approvals::unlock(stamped, QStringLiteral("a wrong count"), &err),
                 qPrintable(err.description));
        QVERIFY(run(alice, QStringLiteral("update jobs set joblines=12 where id=?"), {stamped}));
        QVERIFY(!Approvals::unlock(stamped, QStringLiteral("again"), &err));
        QVector<Approvals::AuditEntry> entries;
        QVERIFY(Approvals::audit(&entries, &err));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().jobId, stamped);
        QCOMPARE(entries.first().what, QStringLiteral("unlocked"));
        QCOMPARE(entries.first().reason, QStringLiteral("a wrong count"));
        QCOMPARE(entries.first().by, kOwner);
        QVERIFY(entries.first().at.isValid());
    }

    // A typist sees and changes only their own jobs, whatever SQL they write; the reference tables
    // are read by all and changed only by the owner, who sees every job.
    void typistsSeeOnlyTheirJobs() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        const qlonglong client = addClient(QStringLiteral("Acme"));
        const QString alice = cs(kTypist), bob = cs(kOtherTypist), owner = cs(kOwner);
        const qlonglong job = addJob(QDate(2024, 2, 14), client, 1, QStringLiteral("A1"), 0, alice);
        QVERIFY(job > 0);
        QCOMPARE(scalar(owner, QStringLiteral("select jobowner from jobs where id=?"), {job}).toString(),
                 kTypist);
        addJob(QDate(2024, 2, 14), client, 1, QStringLiteral("B1"), 0, bob);

        QCOMPARE(scalar(bob, QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(1)));
        QCOMPARE(
            scalar(bob, QStringLiteral("select count(*) from jobs where jobowner=? or id=?"), {kTypist, job}),
            QVariant(qlonglong(0)));
        int affected = -1;
        QVERIFY(run(bob, QStringLiteral("update jobs set jobreference=? where id=?"),
                    {QStringLiteral("x"), job}, nullptr, &affected));
        QCOMPARE(affected, 0);
        QVERIFY(run(bob, QStringLiteral("delete from jobs where id=?"), {job}, nullptr, &affected));
        QCOMPARE(affected, 0);
        DbError err;
        QVERIFY(!run(bob, QStringLiteral("insert into jobs (jobreference,jobowner) values (?,?)"),
                     {QStringLiteral("forged"), kTypist}, &err));
        QCOMPARE(err.number, 3L);
        QVERIFY(!run(bob, QStringLiteral("update jobs set jobowner=?"), {kTypist}, &err));
        QCOMPARE(err.number, 3L);
        QVERIFY(!run(bob, QStringLiteral("update jobacct set acctname=? where id=?"),
                     {QStringLiteral("Mine"), client}, &err));
        QVERIFY2(err.description.contains(QLatin1String("The agency's owner can")),
                 qPrintable(err.description));
        QVERIFY(!run(bob, QStringLiteral("insert into jobacct (acctname) values (?)"), {QStringLiteral("B")},
                     &err));

        QCOMPARE(scalar(alice, QStringLiteral("select jobreference from jobs where id=?"), {job}).toString(),
                 QStringLiteral("A1"));
        QCOMPARE(
            scalar(alice, QStringLiteral("select acctname from jobacct where id=?"), {client}).toString(),
            QStringLiteral("Acme"));
        QCOMPARE(scalar(owner, QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(2)));
        QVERIFY(run(owner, QStringLiteral("update jobs set jobreference=? where id=?"),
                    {QStringLiteral("A2"), job}, nullptr, &affected));
        QCOMPARE(affected, 1);
    }

    void roleAndMembership_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("membership");
        QTest::newRow("typist") << kTypist << QStringLiteral("typist");
        QTest::newRow("owner") << kOwner << QStringLiteral("owner");
    }
    void roleAndMembership() {
        if (!m_server)
            QSKIP("no test server");
        QFETCH(QString, role);
        QFETCH(QString, membership);
        QString shownRole, shownMembership;
        DbError err;
        QVERIFY2(DatabaseSettings::test(address(role), &shownRole, &shownMembership, &err),
                 qPrintable(err.description));
        QCOMPARE(shownRole, role);
        QCOMPARE(shownMembership, membership);
    }

    // A wrong password is refused in words a person can act on, which never repeat it.
    void wrongPasswordIsRefused() {
        if (!m_server)
            QSKIP("no test server");
        PgBackend::ServerAddress a = address(kTypist);
        a.password = QStringLiteral("not-the-password");
        DbError err;
        QVERIFY(!DatabaseSettings::test(a, nullptr, nullptr, &err));
        QCOMPARE(err.description, QStringLiteral("The database server refused the user name or password."));
    }

    // A save checks the version of the row it loaded: a change made elsewhere in between is not
    // overwritten. The local files have one writer, so there every save goes through.
    void changedElsewhereIsNotOverwritten_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("checked");
        QTest::newRow("local") << QStringLiteral("local") << false;
        QTest::newRow("server") << QStringLiteral("server") << true;
    }
    void changedElsewhereIsNotOverwritten() {
        QFETCH(QString, backend);
        QFETCH(bool, checked);
        TESTAPP_USE_BACKEND(backend, kTypist);
        const qlonglong job = addJob(QDate(2024, 2, 14), 1, 1, QStringLiteral("R"));
        const QString update = QStringLiteral("update jobs set jobreference=? where id=?");
        QString version;
        DbError err;
        QVERIFY(RowVersion::read(modMain::sDBConn, QStringLiteral("jobs"), job, &version, &err));
        QCOMPARE(version.isEmpty(), !checked);
        // Saving what was loaded goes through, and the row's version moves on.
        QCOMPARE(RowVersion::update(modMain::sDBConn, update, {QStringLiteral("first"), job}, version, &err),
                 RowVersion::Outcome::Saved);
        // Someone else saves the row now; the old version no longer matches.
        QVERIFY(run(modMain::sDBConn, update, {QStringLiteral("elsewhere"), job}));
        const RowVersion::Outcome second =
            RowVersion::update(modMain::sDBConn, update, {QStringLiteral("second"), job}, version, &err);
        QCOMPARE(second, checked ? RowVersion::Outcome::ChangedElsewhere : RowVersion::Outcome::Saved);
        QCOMPARE(scalar(modMain::sDBConn, QStringLiteral("select jobreference from jobs where id=?"), {job})
                     .toString(),
                 checked ? QStringLiteral("elsewhere") : QStringLiteral("second"));
        // After a reload the save goes through.
        QVERIFY(RowVersion::read(modMain::sDBConn, QStringLiteral("jobs"), job, &version, &err));
        QCOMPARE(RowVersion::update(modMain::sDBConn, update, {QStringLiteral("third"), job}, version, &err),
                 RowVersion::Outcome::Saved);
    }

    // File > Database... keeps a server setting only once it connects; the password goes to the
    // secret store, never to the settings file.
    void databaseDialogTestsBeforeSaving_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("saved");
        QTest::newRow("right password") << passwordOf(kTypist) << true;
        QTest::newRow("wrong password") << QStringLiteral("wrong") << false;
    }
    void databaseDialogTestsBeforeSaving() {
        if (!m_server)
            QSKIP("no test server");
        QFETCH(QString, password);
        QFETCH(bool, saved);
        const QString dir = TestApp::freshAppFolder();
        // The local files, as file and password (a connection string may name the password by its
        // setting).
        auto localFiles = [] {
            QString file, password;
            return Connection::parseConnectionString(modMain::sDBConn, &file, &password)
                       ? file + '|' + password
                       : QString();
        };
        const QString local = localFiles();
        QVERIFY(!local.isEmpty());
        frmDatabase dlg(nullptr, false);
        QVERIFY(dlg.optLocal->isChecked());
        int savedSignals = 0;
        connect(&dlg, &frmDatabase::saved, this, [&savedSignals] { ++savedSignals; });
        dlg.optServer->setChecked(true);
        dlg.txtHost->setText(TestApp::serverDir());
        dlg.txtPort->setValue(5432);
        dlg.txtDatabase->setText(TestApp::serverDatabase());
        dlg.txtUser->setText(kTypist);
        dlg.txtPassword->setText(password);
        dlg.cmdSave->click();
        QCOMPARE(savedSignals, saved ? 1 : 0);
        QCOMPARE(DatabaseSettings::load(dir).server, saved);
        if (saved) {
            QCOMPARE(dlg.lblStatus->text(),
                     QStringLiteral("Connected as qw_alice, a typist: sees only their own jobs."));
            QCOMPARE(modMain::sDBConn, cs(kTypist));
            QCOMPARE(Settings::ServerPassword(kTypist), password);
            QFile ini(dir + QStringLiteral("/data/database.ini"));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QVERIFY(!ini.readAll().contains(password.toUtf8()));
        } else {
            QCOMPARE(TestApp::shownTexts(),
                     QStringList{QStringLiteral("The database server refused the user name or password.")});
            QCOMPARE(localFiles(), local);
        }
        // Back to the local files: the setting says so and the connection string follows.
        dlg.optLocal->setChecked(true);
        dlg.cmdSave->click();
        QVERIFY(!DatabaseSettings::load(dir).server);
        QCOMPARE(localFiles(), local);
    }

    // A password typed at start, kept by no store, stays the local files' password when the setting is
    // saved: on the server (the journal's file) and back on the local files.
    void typedPasswordOutlivesTheSetting() {
        TESTAPP_USE_BACKEND(QStringLiteral("local"));
        const QString typed = QStringLiteral("typed at start");
        DbError err;
        QVERIFY2(DbPassword::change(modMain::sDBConn, modMain::sBUConn, typed, typed, &err),
                 qPrintable(err.description));
        modMain::BuildConnectionStrings(typed, typed);
        const qlonglong client = addClient(QStringLiteral("Kept Client"));

        frmDatabase dlg(nullptr, false);
        dlg.optServer->setChecked(true);
        dlg.txtHost->setText(TestApp::serverDir());
        dlg.txtPort->setValue(5432);
        dlg.txtDatabase->setText(TestApp::serverDatabase());
        dlg.txtUser->setText(kTypist);
        dlg.txtPassword->setText(TestApp::serverPassword(kTypist));
        dlg.cmdSave->click();
        QCOMPARE(modMain::sDBConn, cs(kTypist));
        QCOMPARE(TestApp::scalarOn(modMain::LocalDBConn(),
                                   QStringLiteral("select acctname from jobacct where id=?"), {client}),
                 QVariant(QStringLiteral("Kept Client")));
        dlg.optLocal->setChecked(true);
        dlg.cmdSave->click();
        QVERIFY2(TestApp::shownTexts().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(TestApp::scalar(QStringLiteral("select acctname from jobacct where id=?"), {client}),
                 QVariant(QStringLiteral("Kept Client")));
    }

    // File > Database Password... with the jobs on the server re-keys the local files, which keep the
    // journal and the backup settings; the server and its password stay as they are.
    void passwordChangeOnTheServerKeysTheLocalFiles() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kTypist);
        const QString server = modMain::sDBConn;
        const QString fresh = QStringLiteral("n3w local; key");
        platform::Modal::pushHandler([fresh](QDialog* d) {
            auto* dlg = qobject_cast<frmPassword*>(d);
            QVERIFY(dlg && dlg->mode() == frmPassword::Change);
            dlg->txtPassword->setText(fresh);
            dlg->txtRepeat->setText(fresh);
            dlg->cmdOK->click();
        });
        TestApp::mainWindow()->mnuFileDbPassword->trigger();
        QCOMPARE(platform::Modal::pendingHandlers(), 0);
        QVERIFY2(platform::MessageBox::lastText().startsWith(
                     QStringLiteral("The job database and the backup settings have "
                                    "the new password.")),
                 qPrintable(platform::MessageBox::lastText()));
        QCOMPARE(DbPassword::check(modMain::DBFile(), fresh), DbPassword::Check::Opens);
        QCOMPARE(DbPassword::check(modMain::BUFile(), fresh), DbPassword::Check::Opens);
        QCOMPARE(modMain::sDBConn, server);
        QCOMPARE(Settings::ServerPassword(kTypist), TestApp::serverPassword(kTypist));
        QCOMPARE(scalar(modMain::sDBConn, QStringLiteral("select current_user")).toString(), kTypist);
    }

    // A start on a folder set to the server works on the server, as the role chosen; the crash journal
    // stays in the folder's own job file.
    void startUpUsesTheChosenServer() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kTypist);
        // The local files with the passwords a start finds without asking.
        DbError err;
        QVERIFY2(DbPassword::change(modMain::LocalDBConn(), modMain::sBUConn, Settings::defaultDBPassword(),
                                    Settings::defaultBUPassword(), &err),
                 qPrintable(err.description));
        modMain::sDBConn.clear();
        modMain::sBUConn.clear();

        QVERIFY(StartUp::unlockDatabases());
        QVERIFY(TestApp::shownTexts().isEmpty());
        QCOMPARE(modMain::sDBConn, cs(kTypist));
        QString file, password;
        QVERIFY(Connection::parseConnectionString(modMain::LocalDBConn(), &file, &password));
        QCOMPARE(file, modMain::DBFile());
        // The new folder's local files got a key of their own, kept in the store.
        QCOMPARE(password, Settings::DBPassword());
        QVERIFY(password != Settings::defaultDBPassword());
        QVERIFY(Connection::parseConnectionString(modMain::sBUConn, &file, &password));
        QCOMPARE(file, modMain::BUFile());

        // A job loaded there is journaled in the local file.
        const qlonglong client = addClient(QStringLiteral("Acme"), cs(kOwner));
        const qlonglong type = addType(client, QStringLiteral("Letters"), QStringLiteral("0.1"),
                                       QStringLiteral("Line"), 65, cs(kOwner));
        const qlonglong job = addJob(QDate(2024, 2, 14), client, type, QStringLiteral("R-1"));
        TestApp::jobsWindow()->openJob(job);
        QVERIFY2(TestApp::shownTexts().isEmpty(), qPrintable(TestApp::shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(TestApp::scalarOn(modMain::LocalDBConn(), QStringLiteral("select jobid from journal")),
                 QVariant(job));
        TestApp::resetState();
    }

    // Setting the server up again makes nothing twice and keeps every row.
    void setupAgainKeepsData() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        addClient(QStringLiteral("Acme"));
        QStringList messages;
        QString error;
        const QString url = QStringLiteral("postgresql:///%1?host=%2&port=5432&user=qwadmin")
                                .arg(TestApp::serverDatabase(), TestApp::serverDir());
        QVERIFY2(ServerSchema::prepare(url, QString(), &messages, &error), qPrintable(error));
        QCOMPARE(scalar(modMain::sDBConn, QStringLiteral("select acctname from jobacct")).toString(),
                 QStringLiteral("Acme"));
        QCOMPARE(scalar(cs(TestApp::kServerAdmin),
                        QStringLiteral("select count(*) from pg_policies where tablename='jobs'")),
                 QVariant(qlonglong(2)));
    }

    // Grants and policies taken away (by hand, or a database moved to a server without them) are made
    // again by setting up again: each typist then works on her own jobs only, and the owner backs up.
    void setupAgainMakesGrantsAgain() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        const qlonglong client = addClient(QStringLiteral("Acme"));
        addJob(QDate(2024, 2, 14), client, 1, QStringLiteral("B1"), 0, cs(kOtherTypist));
        const QString admin = cs(TestApp::kServerAdmin);
        QVERIFY(run(admin, QStringLiteral("revoke all on jobacct, accttype, jobs, template from "
                                          "quillwright_typist, quillwright_owner")));
        QVERIFY(run(admin, QStringLiteral("revoke all on all sequences in schema public from "
                                          "quillwright_typist, quillwright_owner")));
        QVERIFY(run(admin, QStringLiteral("drop policy jobs_typist_own on jobs")));
        DbError err;
        QVERIFY(!run(cs(kTypist), QStringLiteral("select count(*) from jobacct"), {}, &err));

        QStringList messages;
        QString error;
        const QString url = QStringLiteral("postgresql:///%1?host=%2&port=5432&user=qwadmin")
                                .arg(TestApp::serverDatabase(), TestApp::serverDir());
        QVERIFY2(ServerSchema::prepare(url, QString(), &messages, &error), qPrintable(error));
        QVERIFY(addJob(QDate(2024, 2, 14), client, 1, QStringLiteral("A1"), 0, cs(kTypist)) > 0);
        QCOMPARE(scalar(cs(kTypist), QStringLiteral("select string_agg(jobreference, ',') from jobs")),
                 QVariant(QStringLiteral("A1")));
        QVERIFY(!run(cs(kTypist), QStringLiteral("insert into jobacct (acctname) values (?)"),
                     {QStringLiteral("B")}, &err));
        QCOMPARE(scalar(cs(kOwner), QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(2)));
        QVERIFY(run(cs(kOwner), QStringLiteral("select setval(pg_get_serial_sequence('jobs', 'id'), "
                                               "(select max(id) from jobs))")));
    }

    // A server set up by an earlier version: setting it up again gives its jobs the rates of their types
    // and its Hourly jobs the minutes their lengths bill, as on the local files; the amounts read as before.
    void setupAgainFillsRatesAndMinutes() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        const qlonglong client = addClient(QStringLiteral("Acme"));
        const qlonglong tapes =
            addType(client, QStringLiteral("Tapes"), QStringLiteral("60"), QStringLiteral("Hourly"));
        const qlonglong letters = addType(client, QStringLiteral("Letters"), QStringLiteral("0.12"));
        const qlonglong h1 = addJob(QDate(2024, 2, 14), client, tapes, QStringLiteral("H1"));
        const qlonglong h2 = addJob(QDate(2024, 2, 14), client, tapes, QStringLiteral("H2"));
        addJob(QDate(2024, 2, 14), client, letters, QStringLiteral("L1"), 15);
        const QString admin = cs(TestApp::kServerAdmin);
        QVERIFY(run(admin, QStringLiteral("update jobs set joblength='20:30' where id=?"), {h1}));
        QVERIFY(run(admin, QStringLiteral("update jobs set joblength='1:0:0' where id=?"), {h2}));
        QVERIFY(run(admin, QStringLiteral("alter table jobs drop column jobrate")));
        QStringList messages;
        QString error;
        const QString url = QStringLiteral("postgresql:///%1?host=%2&port=5432&user=qwadmin")
                                .arg(TestApp::serverDatabase(), TestApp::serverDir());
        QVERIFY2(ServerSchema::prepare(url, QString(), &messages, &error), qPrintable(error));
        Recordset rs =
            rows(modMain::sDBConn,
                 QStringLiteral("select jobs.jobminutes,jobs.jobrate,") + Amounts::jobAmountSql() +
                     QStringLiteral(" from jobs,accttype where jobs.jobtypeid=accttype.id order by jobs.id"));
        QCOMPARE(rs.RecordCount(), 3);
        const QList<QVariant> minutes = {21, 60, QVariant()};
        const QList<qint64> rates = {600000, 600000, 1200}, amounts = {210000, 600000, 18000};
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(rs.value(r, 0).isNull() ? QVariant() : QVariant(rs.value(r, 0).toInt()), minutes.at(r));
            QCOMPARE(rs.value(r, 1).value<Currency>().units, rates.at(r));
            QCOMPARE(rs.value(r, 2).value<Currency>().units, amounts.at(r));
        }
        // A raise of the types' rates no longer moves them.
        QVERIFY(run(admin, QStringLiteral("update accttype set acctrate=acctrate*2")));
        QCOMPARE(scalar(modMain::sDBConn, QStringLiteral("select sum(jobs.jobrate) from jobs"))
                     .value<Currency>()
                     .units,
                 qint64(600000 + 600000 + 1200));
    }

    // A host elsewhere is reached over TLS, whatever the setting says; this machine needs none.
    void tlsUnlessLocal_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("effective");
        QTest::newRow("socket") << "/run/postgresql"
                                << ""
                                << "prefer";
        QTest::newRow("localhost") << "localhost"
                                   << "disable"
                                   << "disable";
        QTest::newRow("loopback") << "127.0.0.1"
                                  << ""
                                  << "prefer";
        QTest::newRow("elsewhere: verified") << "db.agency.example"
                                             << ""
                                             << "verify-full";
        QTest::newRow("elsewhere, asked without") << "db.agency.example"
                                                  << "disable"
                                                  << "verify-full";
        QTest::newRow("elsewhere, prefer") << "10.0.0.5"
                                           << "prefer"
                                           << "verify-full";
        QTest::newRow("elsewhere, verification turned down") << "db.agency.example"
                                                             << "require"
                                                             << "require";
        QTest::newRow("elsewhere, verified") << "db.agency.example"
                                             << "verify-full"
                                             << "verify-full";
    }
    void tlsUnlessLocal() {
        QFETCH(QString, host);
        QFETCH(QString, mode);
        QFETCH(QString, effective);
        PgBackend::ServerAddress a;
        a.host = host;
        a.database = QStringLiteral("agency");
        a.sslMode = mode;
        QCOMPARE(a.effectiveSslMode(), effective);
        // What is verified is checked against the system's authorities unless one is chosen.
        const bool verified = effective.startsWith(QLatin1String("verify"));
        QCOMPARE(a.effectiveCaFile(),
                 verified ? QStringLiteral("/etc/ssl/certs/ca-certificates.crt") : QString());
        a.caFile = QStringLiteral("/srv/agency-ca.pem");
        QCOMPARE(a.effectiveCaFile(), verified ? a.caFile : QString());
        // Kept through the connection string.
        PgBackend::ServerAddress back;
        QVERIFY(Connection::parseServerConnectionString(Connection::makeServerConnectionString(a), &back));
        QCOMPARE(back.caFile, a.caFile);
        QCOMPARE(back.effectiveSslMode(), effective);
    }

    // The statements of the windows as the server reads them.
    void dialect_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("placeholders") << "select a from t where b=? and c=?"
                                      << "select a from t where b=$1 and c=$2";
        QTest::newRow("quoted marks stay") << "select '?', \"a?\" from t where b=?"
                                           << "select '?', \"a?\" from t where b=$1";
        QTest::newRow("quote in a literal") << "select 'it''s?' where x=?"
                                            << "select 'it''s?' where x=$1";
        QTest::newRow("subquery alias") << "SELECT 1 FROM (select x from t where y=?) LIMIT 1"
                                        << "SELECT 1 FROM (select x from t where y=$1) AS qw_sub1 LIMIT 1";
        QTest::newRow("subquery with alias") << "select * from (select 1) q"
                                             << "select * from (select 1) q";
        QTest::newRow("function in from") << "select * from jobs where id in (select 1)"
                                          << "select * from jobs where id in (select 1)";
        QTest::newRow("insert returns id") << "insert into jobs (jobdate) values (?);"
                                           << "insert into jobs (jobdate) values ($1) RETURNING id";
        QTest::newRow("other insert") << "insert into bu (id) values (?)"
                                      << "insert into bu (id) values ($1)";
    }
    void dialect() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(PgBackend::translate(sql), expected);
    }

    // The owner's job list holds every typist's jobs, each typist's together (by name, then by date),
    // with whose they are; the typist filter narrows it to one typist's, and the totals follow.
    void ownerListsEveryTypist_data() {
        QTest::addColumn<QString>("typist");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QStringList>("typists");
        QTest::addColumn<QString>("total");
        QTest::newRow("all typists, grouped")
            << QStringLiteral("All") << QStringList{"A2", "A1", "B1", "O1"}
            << QStringList{kTypist, kTypist, kOtherTypist, kOwner} << QStringLiteral("$6.50");
        QTest::newRow("one typist") << kTypist << QStringList{"A2", "A1"} << QStringList{kTypist, kTypist}
                                    << QStringLiteral("$3.00");
        QTest::newRow("another typist")
            << kOtherTypist << QStringList{"B1"} << QStringList{kOtherTypist} << QStringLiteral("$3.00");
        QTest::newRow("the owner's own jobs")
            << kOwner << QStringList{"O1"} << QStringList{kOwner} << QStringLiteral("$0.50");
    }
    void ownerListsEveryTypist() {
        QFETCH(QString, typist);
        QFETCH(QStringList, references);
        QFETCH(QStringList, typists);
        QFETCH(QString, total);
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        addAgencyJobs(true);
        TestApp::setToday(QDate(2024, 2, 14));
        frmJobs* w = TestApp::jobsWindow();
        QVERIFY(w->ownerView());
        QVERIFY(w->cmbTypist->isVisibleTo(w->frList));
        QCOMPARE(w->lblTypist->text(), QStringLiteral("T&ypist:"));
        QCOMPARE(w->lblTypist->buddy(), w->cmbTypist);
        QStringList offered;
        for (int i = 0; i < w->cmbTypist->count(); ++i)
            offered << w->cmbTypist->itemText(i);
        QCOMPARE(offered, (QStringList{kTypist, kOtherTypist, kOwner, QStringLiteral("All")}));
        QCOMPARE(w->cmbTypist->currentText(), QStringLiteral("All"));

        // The day's list: today's jobs of every typist, with their Typist column.
        w->ShowList(QStringLiteral("job"), QDate());
        QCOMPARE(gridColumn(w, 4), (QStringList{"A1", "O1"}));
        QCOMPARE(gridColumn(w, 12), (QStringList{kTypist, kOwner}));

        pick(w->cmbTypist, typist);
        w->optRange[2]->setChecked(true);
        w->cmdList_Click();
        QCOMPARE(gridColumn(w, 4), references);
        QCOMPARE(gridColumn(w, 12), typists);
        QCOMPARE(w->gridModel()->headerData(12, Qt::Horizontal).toString(), QStringLiteral("Typist"));
        QVERIFY(!w->dgList->isColumnHidden(12));
        QVERIFY(w->dgList->isColumnHidden(10));
        QVERIFY(w->dgList->isColumnHidden(11));
        QCOMPARE(w->txtCount->text(), QString::number(references.size()));
        QCOMPARE(w->txtTotal->text(), total);
        QCOMPARE(w->cmbTypist->currentText(), typist);
        QVERIFY(TestApp::shownTexts().isEmpty());
    }

    // A typist's list and the local files' list have no typist filter and no Typist column: the
    // typist sees their own jobs, the local files every job, in the order of their dates.
    void noTypistPartsButForTheOwner_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QString>("total");
        QTest::newRow("typist on the server")
            << QStringLiteral("server") << QStringList{"A2", "A1"} << QStringLiteral("$3.00");
        QTest::newRow("local files") << QStringLiteral("local") << QStringList{"A2", "B1", "A1", "O1"}
                                     << QStringLiteral("$6.50");
    }
    void noTypistPartsButForTheOwner() {
        QFETCH(QString, backend);
        QFETCH(QStringList, references);
        QFETCH(QString, total);
        TESTAPP_USE_BACKEND(backend, kTypist);
        addAgencyJobs(backend == QLatin1String("server"));
        TestApp::setToday(QDate(2024, 2, 14));
        frmJobs* w = TestApp::jobsWindow();
        QVERIFY(!w->ownerView());
        QVERIFY(!w->cmbTypist->isVisibleTo(w->frList));
        QVERIFY(!w->lblTypist->isVisibleTo(w->frList));
        w->optRange[2]->setChecked(true);
        w->cmdList_Click();
        QCOMPARE(gridColumn(w, 4), references);
        QCOMPARE(w->adoPrimaryRS.FieldCount(), 14);
        QCOMPARE(w->gridModel()->columns().size(), 14);
        QCOMPARE(w->gridModel()->columns().at(9).caption, QStringLiteral("Amount"));
        QCOMPARE(w->gridModel()->columns().constLast().caption, QStringLiteral("STAT"));
        QCOMPARE(w->txtTotal->text(), total);
        QVERIFY(TestApp::shownTexts().isEmpty());
    }

    // File > Database... changes the job database while the workspace is open: the next list is
    // that of whoever the program is now connected as.
    void ownerViewFollowsTheDatabase() {
        if (!m_server)
            QSKIP("no test server");
        TESTAPP_USE_BACKEND(QStringLiteral("local"));
        const QString local = modMain::sDBConn;
        addAgencyJobs(true);
        TestApp::setToday(QDate(2024, 2, 14));
        frmJobs* w = TestApp::jobsWindow();
        w->optRange[2]->setChecked(true);
        struct Step {
            QString connection;
            bool owner;
            int rows;
        };
        for (const Step& step : {Step{cs(kOwner), true, 4}, Step{cs(kTypist), false, 2},
                                 Step{local, false, 0}, Step{cs(kOwner), true, 4}}) {
            modMain::sDBConn = step.connection;
            w->cmdList_Click();
            QCOMPARE(w->ownerView(), step.owner);
            QCOMPARE(w->cmbTypist->isVisibleTo(w->frList), step.owner);
            QCOMPARE(w->gridModel()->rowCount(), step.rows);
            QCOMPARE(w->gridModel()->columns().size(), step.owner ? 15 : 14);
            QCOMPARE(w->cmbTypist->count(), step.owner ? 4 : 1);
            QVERIFY2(TestApp::shownTexts().isEmpty(), qPrintable(TestApp::shownTexts().join('|')));
        }
    }

    // The owner's reports over February: by typist, one row a typist with the count and amount of
    // their jobs; the typist filter narrows either kind to one typist's jobs and says so in the
    // title; the detail names each job's typist last, each typist's jobs together.
    void ownerReports_data() {
        QTest::addColumn<QString>("kind"); // "typist": summary by typist; "summary", "detail": by client
        QTest::addColumn<QString>("typist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileTitle");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("expected");
        const QString month = QStringLiteral(" 2024-02-01 to 2024-02-29");
        QTest::newRow("summary by typist")
            << "typist"
            << "All"
            << "All Typists Summary"
            << "All Typists Summary by Typist" + month << "Job Count,Total Jobs"
            << QStringList{kTypist + "|2|3", kOtherTypist + "|1|3", kOwner + "|1|0.5"};
        QTest::newRow("summary by typist, one typist")
            << "typist" << kOtherTypist << kOtherTypist + " Summary"
            << kOtherTypist + " Summary by Typist" + month << "Job Count,Total Jobs"
            << QStringList{kOtherTypist + "|1|3"};
        QTest::newRow("summary by client, all typists")
            << "summary"
            << "All"
            << "Acme Summary"
            << "Acme Summary by Client" + month << "Job Count,Total Jobs" << QStringList{"4|6.5"};
        QTest::newRow("summary by client, one typist")
            << "summary" << kTypist << "Acme (" + kTypist + ") Summary"
            << "Acme (" + kTypist + ") Summary by Client" + month << "Job Count,Total Jobs"
            << QStringList{"2|3"};
        QTest::newRow("detail, all typists")
            << "detail"
            << "All"
            << "Acme Detail"
            << "Acme Detail by Client" + month << "Total,Typist"
            << QStringList{"A2|2|" + kTypist, "A1|1|" + kTypist, "B1|3|" + kOtherTypist, "O1|0.5|" + kOwner};
        QTest::newRow("detail, one typist")
            << "detail" << kTypist << "Acme (" + kTypist + ") Detail"
            << "Acme (" + kTypist + ") Detail by Client" + month << "Total,Typist"
            << QStringList{"A2|2|" + kTypist, "A1|1|" + kTypist};
    }
    void ownerReports() {
        QFETCH(QString, kind);
        QFETCH(QString, typist);
        QFETCH(QString, title);
        QFETCH(QString, fileTitle);
        QFETCH(QString, header);
        QFETCH(QStringList, expected);
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        addAgencyJobs(true);
        TestApp::setToday(QDate(2024, 2, 14));
        frmReport dlg;
        QVERIFY(dlg.optTypist && dlg.cmbTypist);
        QCOMPARE(dlg.optTypist->text(), QStringLiteral("&By Typist"));
        QCOMPARE(dlg.optTypist->parentWidget(), dlg.Frame1[0]);
        QCOMPARE(dlg.lblTypist->buddy(), dlg.cmbTypist);
        QCOMPARE(dlg.cmbTypist->currentText(), QStringLiteral("All"));
        QCOMPARE(dlg.cmbTypist->count(), 4);
        if (kind == QLatin1String("typist")) {
            dlg.optTypist->setChecked(true);
        } else {
            (kind == QLatin1String("summary") ? dlg.optSummary : dlg.optDetail)->setChecked(true);
            pick(kind == QLatin1String("summary") ? dlg.cmbClientSumm : dlg.cmbClientDet,
                 QStringLiteral("Acme"));
            dlg.chkTotal->setChecked(true);
        }
        pick(dlg.cmbTypist, typist);
        dlg.optRange[2]->setChecked(true);
        frmReport::Request r;
        QVERIFY(dlg.BuildReport(&r));
        QCOMPARE(r.sReportType, kind == QLatin1String("typist")    ? QStringLiteral("Typist Summary")
                                : kind == QLatin1String("summary") ? QStringLiteral("Summary")
                                                                   : QStringLiteral("Detail"));
        QCOMPARE(r.sReportTitle, title);
        QCOMPARE(r.sFileTitle, fileTitle);
        QCOMPARE(r.sHeader, header);
        // The typist is a bound value, never part of the statement.
        QVERIFY(!r.sQry.contains(kTypist));
        QCOMPARE(rowTexts(rows(modMain::sDBConn, r.sQry, r.params)), expected);
    }

    // A typist's report dialog has no typist parts; their reports hold their own jobs only.
    void typistReportsTheirOwnJobs() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kTypist);
        addAgencyJobs(true);
        TestApp::setToday(QDate(2024, 2, 14));
        frmReport dlg;
        QVERIFY(!dlg.optTypist);
        QVERIFY(!dlg.cmbTypist);
        QVERIFY(!dlg.findChild<QWidget*>(QStringLiteral("cmbTypist")));
        pick(dlg.cmbClientSumm, QStringLiteral("Acme"));
        dlg.optRange[2]->setChecked(true);
        frmReport::Request r;
        QVERIFY(dlg.BuildReport(&r));
        QCOMPARE(r.sReportTitle, QStringLiteral("Acme Summary"));
        QCOMPARE(rowTexts(rows(modMain::sDBConn, r.sQry, r.params)), QStringList{"2|3"});
        dlg.optDetail->setChecked(true);
        pick(dlg.cmbClientDet, QStringLiteral("Acme"));
        dlg.chkTotal->setChecked(true);
        QVERIFY(dlg.BuildReport(&r));
        QCOMPARE(r.sHeader, QStringLiteral("Total"));
        QVERIFY(!r.sQry.contains(QLatin1String("jobowner")));
        QStringList found = rowTexts(rows(modMain::sDBConn, r.sQry, r.params));
        found.sort();
        QCOMPARE(found, (QStringList{"A1|1", "A2|2"}));
    }

    // The owner's typist parts fit among the other controls, at the desktop's font and a large one.
    void ownerWindowsAreArranged_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("points");
        for (const char* window : {"workspace", "frmReport"}) {
            QTest::addRow("%s, desktop font", window) << QString::fromLatin1(window) << 0;
            QTest::addRow("%s, 14 pt", window) << QString::fromLatin1(window) << 14;
        }
    }
    void ownerWindowsAreArranged() {
        QFETCH(QString, window);
        QFETCH(int, points);
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        addAgencyJobs(true);
        TestApp::setToday(QDate(2024, 2, 14));
        Arrangement::setFontSize(points);
        const auto normalFont = qScopeGuard([] { Arrangement::setFontSize(0); });
        if (window == QLatin1String("workspace")) {
            frmJobs* w = TestApp::jobsWindow();
            w->ShowList(QStringLiteral("job"), QDate());
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QVERIFY(w->cmbTypist->isVisible());
            QVERIFY_ARRANGED(Arrangement::problems(w));
            QVERIFY_ARRANGED(Arrangement::gridColumnProblems(w->dgList));
        } else {
            frmReport dlg(TestApp::mainWindow());
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QVERIFY(dlg.cmbTypist->isVisible());
            QVERIFY_ARRANGED(Arrangement::problems(&dlg));
            // By Typist below the summary's lists leaves the detail's lists level with them.
            auto top = [&dlg](QWidget* w) { return w->mapTo(&dlg, QPoint()).y(); };
            QCOMPARE(top(dlg.optClient[1]), top(dlg.optClient[0]));
            QCOMPARE(top(dlg.cmbAcctDet), top(dlg.cmbAcctSumm));
            QVERIFY(top(dlg.optTypist) > top(dlg.cmbAcctSumm));
        }
    }

    // The owner's summary by typist, saved and read back: the typist in column A under its header,
    // their count and amount beside it, money in the currency format.
    void ownerSummaryByTypistReadsBack() {
        TESTAPP_USE_BACKEND(QStringLiteral("server"), kOwner);
        addAgencyJobs(true);
        TestApp::setToday(QDate(2024, 2, 14));
        const QString shipped =
            QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../../resources/Report.xls");
        QVERIFY(QFile::copy(shipped, frmReport::ReportWorkbook()));
        frmReport dlg;
        dlg.optTypist->setChecked(true);
        dlg.optRange[2]->setChecked(true);
        dlg.optSave->setChecked(true);
        dlg.cmdProcess->click();
        const QString file = frmReport::ReportFileName(
            QStringLiteral("All Typists Summary by Typist 2024-02-01 to 2024-02-29"));
        QCOMPARE(TestApp::shownTexts(),
                 QStringList{QStringLiteral("Report saved as ") + QDir::toNativeSeparators(file)});

        office::Workbook wb;
        office::Error e = wb.open(file, office::Workbook::OpenMode::AsTemplate);
        if (!e)
            e = wb.activateSheet(QStringLiteral("Report"));
        QVERIFY2(!e, qPrintable(e.description));
        auto at = [&wb](int row, int column) {
            office::CellInfo c;
            wb.cell(row, column, &c);
            return c;
        };
        QCOMPARE(at(1, 1).text, QStringLiteral("All Typists Summary Report"));
        QCOMPARE(at(1, 2).text, QStringLiteral("2/1/2024"));
        QCOMPARE(at(1, 3).text, QStringLiteral("2/29/2024"));
        QCOMPARE(at(3, 1).text, QStringLiteral("Typist"));
        QCOMPARE(at(3, 2).text, QStringLiteral("Job Count"));
        QCOMPARE(at(3, 3).text, QStringLiteral("Total Jobs"));
        const QStringList typists = {kTypist, kOtherTypist, kOwner};
        const QList<double> counts = {2, 1, 1}, amounts = {3.0, 3.0, 0.5};
        for (int i = 0; i < typists.size(); ++i) {
            QCOMPARE(at(4 + i, 1).type, office::CellInfo::Text);
            QCOMPARE(at(4 + i, 1).text, typists.at(i));
            QCOMPARE(at(4 + i, 2).value, counts.at(i));
            QCOMPARE(at(4 + i, 3).type, office::CellInfo::Number);
            QCOMPARE(at(4 + i, 3).value, amounts.at(i));
            QCOMPARE(at(4 + i, 3).numberFormat, TextRules::spreadsheetMoneyFormat(2, 2));
        }
        QCOMPARE(at(7, 1).type, office::CellInfo::Empty);
        wb.close();
    }
};

QTEST_MAIN(tst_server)
#include "tst_server.moc"
