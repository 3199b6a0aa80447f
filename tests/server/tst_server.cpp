// The data layer on both backends (the local files and a real PostgreSQL server started by the
// fixture), and what only the server has: row-level security, the row version, many saving at once.
#include "app/mdiMain.h"
#include "backup/frmDatabase.h"
#include "core/Amounts.h"
#include "core/Currency.h"
#include "core/DatabaseSettings.h"
#include "core/PgBackend.h"
#include "core/RowVersion.h"
#include "core/ServerSchema.h"
#include "core/Settings.h"
#include "core/TextRules.h"
#include "core/modMain.h"
#include "office/Office.h"
#include "office/Spreadsheet.h"
#include "platform/MessageBox.h"
#include "reporting/frmReport.h"
#include "support/Arrangement.h"
#include "support/TestApp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <thread>

namespace {

const QString kDatabase = QStringLiteral("qw_agency");
const QString kOwner = QStringLiteral("qw_olga");
const QString kTypist = QStringLiteral("qw_alice");
const QString kOtherTypist = QStringLiteral("qw_bob");

QString serverDir() {
    return QString::fromLocal8Bit(qgetenv("QW_PG_DIR"));
}

QString passwordOf(const QString& role) {
    return role + QStringLiteral("-secret;=x"); // ';' and '=' must survive the connection string
}

PgBackend::ServerAddress address(const QString& role, const QString& database = kDatabase) {
    PgBackend::ServerAddress a;
    a.host = serverDir();
    a.port = 5432;
    a.database = database;
    a.user = role;
    // The fixture's superuser needs no password on the socket.
    a.password = role == QLatin1String("qwadmin") ? QString() : passwordOf(role);
    return a;
}

QString cs(const QString& role) {
    return Connection::makeServerConnectionString(address(role));
}

bool run(const QString& connectionString, const QString& sql, const QVariantList& params = {},
         DbError* err = nullptr, int* affected = nullptr) {
    Connection cn;
    DbError local;
    DbError* e = err ? err : &local;
    const bool ok = cn.Open(connectionString, e) && cn.Execute(sql, params, e);
    if (affected)
        *affected = cn.rowsAffected();
    if (!ok && !err)
        qWarning("%s: %s", qPrintable(sql), qPrintable(local.description));
    return ok;
}

Recordset rows(const QString& connectionString, const QString& sql, const QVariantList& params = {}) {
    Recordset rs;
    DbError err;
    if (!rs.Open(connectionString, sql, params, &err))
        qWarning("%s: %s", qPrintable(sql), qPrintable(err.description));
    return rs;
}

QVariant scalar(const QString& connectionString, const QString& sql, const QVariantList& params = {}) {
    Recordset rs = rows(connectionString, sql, params);
    return rs.Eof() ? QVariant() : rs.Fields(0);
}

// Adds a row as the windows do: the insert, then "select max(id)" on a connection of its own.
qlonglong insert(const QString& table, const QString& sql, const QVariantList& params,
                 const QString& connectionString = modMain::sDBConn) {
    if (!run(connectionString, sql, params))
        return 0;
    return scalar(connectionString, QStringLiteral("select max(id) from ") + table).toLongLong();
}

qlonglong addClient(const QString& name, const QString& connectionString = modMain::sDBConn) {
    return insert(QStringLiteral("jobacct"), QStringLiteral("insert into jobacct (acctname) values (?)"),
                  {name}, connectionString);
}

qlonglong addType(qlonglong client, const QString& name, const QString& rate, const QString& unit = "Line",
                  int charLine = 65, const QString& connectionString = modMain::sDBConn) {
    return insert(QStringLiteral("accttype"),
                  QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctcharline,acctunit) "
                                 "values (?,?,?,?,?)"),
                  {client, name, moneyParam(rate), charLine, unit}, connectionString);
}

qlonglong addJob(const QDate& day, qlonglong client, qlonglong type, const QString& reference, int lines = 0,
                 const QString& connectionString = modMain::sDBConn) {
    return insert(QStringLiteral("jobs"),
                  QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,joblines) "
                                 "values (?,?,?,?,?)"),
                  {day, client, type, reference, lines}, connectionString);
}

// February's jobs of the agency at ten cents a line: Alice's two on either side of Bob's (her later
// one dated first), one the owner saved, and one of Alice's in January. On the local files all are
// the one user's.
const QStringList kFebruaryJobs = {QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("A2"),
                                   QStringLiteral("O1")};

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

    // A fresh application folder whose job database is the local file or the server (as `role`),
    // chosen through the setting and the secret store as the application chooses it.
    void useBackend(const QString& backend, const QString& role = kOwner) {
        const QString dir = TestApp::freshAppFolder();
        if (backend == QLatin1String("server")) {
            if (!m_server)
                QSKIP("no test server");
            DatabaseSettings::Choice choice;
            choice.server = true;
            choice.address = address(role);
            choice.address.password.clear();
            QString error;
            QVERIFY2(DatabaseSettings::save(dir, choice, &error), qPrintable(error));
            QVERIFY(Settings::setServerPassword(role, passwordOf(role), &error));
            modMain::BuildConnectionStrings();
            QVERIFY(Connection::isServerConnectionString(modMain::sDBConn));
            QFile ini(dir + QStringLiteral("/data/database.ini"));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QVERIFY(!ini.readAll().contains("secret"));
        }
    }

    static void backends() {
        QTest::addColumn<QString>("backend");
        QTest::newRow("local") << QStringLiteral("local");
        QTest::newRow("server") << QStringLiteral("server");
    }

private slots:
    void initTestCase() {
        TestApp::initTestCase();
        // The server passwords go to a secret store of the test's own.
        static Settings::TestStore store;
        Settings::setTestStore(&store);
        const QString dir = serverDir();
        if (dir.isEmpty() || QFile::exists(dir + QStringLiteral("/unavailable"))) {
            if (!qEnvironmentVariableIsEmpty("CI"))
                QFAIL("the test server is unavailable");
            qWarning("no test server: the server rows are skipped");
            return;
        }
        const QString admin = Connection::makeServerConnectionString(
            address(QStringLiteral("qwadmin"), QStringLiteral("postgres")));
        if (scalar(admin, QStringLiteral("select count(*) from pg_database where datname=?"), {kDatabase})
                .toLongLong() == 0)
            QVERIFY(run(admin, QStringLiteral("create database qw_agency")));
        QStringList messages;
        QString error;
        const QString url = QStringLiteral("host=%1 port=5432 dbname=%2 user=qwadmin").arg(dir, kDatabase);
        QVERIFY2(ServerSchema::prepare(url, QString(), &messages, &error), qPrintable(error));
        // Roles are the cluster's: made once, their passwords set by the server's own quoting.
        struct Member {
            QString role, group;
        };
        for (const Member& m :
             {Member{kTypist, "quillwright_typist"}, Member{kOtherTypist, "quillwright_typist"},
              Member{kOwner, "quillwright_owner"}}) {
            if (scalar(admin, QStringLiteral("select count(*) from pg_roles where rolname=?"), {m.role})
                    .toLongLong() == 0)
                QVERIFY(run(admin, QStringLiteral("create role %1 login in role %2").arg(m.role, m.group)));
            const QString sql =
                scalar(admin, QStringLiteral("select format('alter role %I password %L', ?, ?)"),
                       {m.role, passwordOf(m.role)})
                    .toString();
            QVERIFY(run(admin, sql));
        }
        m_server = true;
    }

    void init() {
        if (m_server)
            QVERIFY(run(cs(QStringLiteral("qwadmin")),
                        QStringLiteral("truncate jobacct, accttype, jobs, template restart identity")));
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
        useBackend(backend);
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
        QCOMPARE(rs.Fields(3).value<Currency>(), Currency::fromUnits(3702));
        QCOMPARE(rs.Fields(4).value<Currency>(), Currency::fromUnits(1234));
        QCOMPARE(rs.Fields(5), QVariant(qlonglong(0))); // the column's default
        QCOMPARE(rs.Fields(6).toString(), QStringLiteral("."));
        QCOMPARE(rs.Fields(7).userType(), int(QMetaType::LongLong));

        // The report's summary: a count and a sum of money over a period.
        rs = rows(
            modMain::sDBConn,
            QStringLiteral("SELECT count(jobs.jobreference),sum(") + Amounts::jobAmountSql() +
                QStringLiteral(") from jobs,accttype where jobs.jobtypeid=accttype.id AND jobdate Between ? "
                               "and ? AND jobs.jobacctid=?"),
            {QDate(2024, 2, 1), QDate(2024, 2, 29), client});
        QCOMPARE(rs.Fields(0), QVariant(qlonglong(1)));
        QCOMPARE(rs.Fields(1).value<Currency>(), Currency::fromUnits(3702));
        // A null stays null.
        QVERIFY(scalar(modMain::sDBConn, QStringLiteral("select joblength from jobs where id=?"), {job + 1})
                    .isNull());
    }

    // Text compares and sorts without regard to case, and keeps what was typed.
    void textIgnoresCase_data() { backends(); }
    void textIgnoresCase() {
        QFETCH(QString, backend);
        useBackend(backend);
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
        useBackend(backend);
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
        useBackend(backend);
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
        useBackend(backend);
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
        useBackend(QStringLiteral("server"), kOwner);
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

    // A typist sees and changes only their own jobs, whatever SQL they write; the reference tables
    // are read by all and changed only by the owner, who sees every job.
    void typistsSeeOnlyTheirJobs() {
        useBackend(QStringLiteral("server"), kOwner);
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
        useBackend(backend, kTypist);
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
        dlg.txtHost->setText(serverDir());
        dlg.txtPort->setValue(5432);
        dlg.txtDatabase->setText(kDatabase);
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

    // Setting the server up again makes nothing twice and keeps every row.
    void setupAgainKeepsData() {
        useBackend(QStringLiteral("server"), kOwner);
        addClient(QStringLiteral("Acme"));
        QStringList messages;
        QString error;
        const QString url =
            QStringLiteral("postgresql:///%1?host=%2&port=5432&user=qwadmin").arg(kDatabase, serverDir());
        QVERIFY2(ServerSchema::prepare(url, QString(), &messages, &error), qPrintable(error));
        QCOMPARE(scalar(modMain::sDBConn, QStringLiteral("select acctname from jobacct")).toString(),
                 QStringLiteral("Acme"));
        QCOMPARE(scalar(cs(QStringLiteral("qwadmin")),
                        QStringLiteral("select count(*) from pg_policies where tablename='jobs'")),
                 QVariant(qlonglong(2)));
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
        QTest::newRow("elsewhere") << "db.agency.example"
                                   << ""
                                   << "require";
        QTest::newRow("elsewhere, asked without") << "db.agency.example"
                                                  << "disable"
                                                  << "require";
        QTest::newRow("elsewhere, prefer") << "10.0.0.5"
                                           << "prefer"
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
        a.sslMode = mode;
        QCOMPARE(a.effectiveSslMode(), effective);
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
        useBackend(QStringLiteral("server"), kOwner);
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
        useBackend(backend, kTypist);
        addAgencyJobs(backend == QLatin1String("server"));
        TestApp::setToday(QDate(2024, 2, 14));
        frmJobs* w = TestApp::jobsWindow();
        QVERIFY(!w->ownerView());
        QVERIFY(!w->cmbTypist->isVisibleTo(w->frList));
        QVERIFY(!w->lblTypist->isVisibleTo(w->frList));
        w->optRange[2]->setChecked(true);
        w->cmdList_Click();
        QCOMPARE(gridColumn(w, 4), references);
        QCOMPARE(w->adoPrimaryRS.FieldCount(), 12);
        QCOMPARE(w->gridModel()->columns().size(), 10);
        QCOMPARE(w->gridModel()->columns().constLast().caption, QStringLiteral("$$$"));
        QCOMPARE(w->txtTotal->text(), total);
        QVERIFY(TestApp::shownTexts().isEmpty());
    }

    // File > Database... changes the job database while the workspace is open: the next list is
    // that of whoever the program is now connected as.
    void ownerViewFollowsTheDatabase() {
        if (!m_server)
            QSKIP("no test server");
        useBackend(QStringLiteral("local"));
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
            QCOMPARE(w->gridModel()->columns().size(), step.owner ? 13 : 10);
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
        useBackend(QStringLiteral("server"), kOwner);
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
        useBackend(QStringLiteral("server"), kTypist);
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
        useBackend(QStringLiteral("server"), kOwner);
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
        useBackend(QStringLiteral("server"), kOwner);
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
            QCOMPARE(at(4 + i, 3).numberFormat, TextRules::spreadsheetCurrencyFormat());
        }
        QCOMPARE(at(7, 1).type, office::CellInfo::Empty);
        wb.close();
    }
};

QTEST_MAIN(tst_server)
#include "tst_server.moc"
