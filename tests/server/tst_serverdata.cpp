// The agency's rows on the real server the fixture starts: backed up by pg_dump into a snapshot and
// restored by pg_restore, only by the owner, into empty tables or in place of the rows there; and the
// local files' clients, types and jobs moved into the server in one transaction (File > Database...,
// Move local jobs in).
#include "ServerFixture.h"
#include "backup/BackupRoutines.h"
#include "backup/Snapshots.h"
#include "backup/frmBackup.h"
#include "backup/frmRestore.h"
#include "database/frmDatabase.h"
#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "storage/DatabaseSettings.h"
#include "storage/MoveIn.h"
#include "storage/ServerDump.h"
#include "storage/Settings.h"
#include "storage/modMain.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace ServerFixture;
using platform::MessageBox;
using TestApp::readFile;
using TestApp::writeFile;

namespace {

const QString kRestored = QStringLiteral("qw_restored");
const QString kSnapshotName = QStringLiteral("Quillwright 2024-02-14 100000");

QString typistRefusal(const QString& action, const QString& done) {
    return QStringLiteral("Only the agency's owner can %1 the jobs on the database server. You are connected "
                          "as qw_alice, a typist, so nothing was %2.")
        .arg(action, done);
}

// Everything in a folder, hidden entries too.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString text(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>().toPlainString();
    // A computed hourly amount comes back from the server with more decimals than money keeps.
    if (v.userType() == QMetaType::Double)
        return Currency::fromDouble(v.toDouble()).toPlainString();
    if (v.userType() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    return v.toString();
}

QStringList lines(const QString& connectionString, const QString& sql, const QVariantList& params = {}) {
    QStringList out;
    for (Recordset rs = rows(connectionString, sql, params); !rs.Eof(); rs.MoveNext()) {
        QStringList values;
        for (int c = 0; c < rs.FieldCount(); ++c)
            values << text(rs.Fields(c));
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Every row of the four tables, as the superuser sees them.
QStringList serverRows(const QString& database = kDatabase) {
    QStringList out;
    for (const char* table : {"jobacct", "accttype", "jobs", "template"})
        out << QString::fromLatin1(table) + QStringLiteral(": ") +
                   lines(cs(kAdmin, database), QStringLiteral("select * from %1 order by id").arg(table))
                       .join(QStringLiteral(" / "));
    return out;
}

// The moved jobs with what their amount is made of and the amount itself, by reference; the same
// statement reads the local files and the server.
QStringList jobsWithAmounts(const QString& connectionString) {
    return lines(
        connectionString,
        QStringLiteral(
            "select jobs.jobreference,jobs.jobdate,jobs.jobstart,jobs.joblines,jobs.jobminutes,"
            "jobs.joblength,jobs.jobuploaded,jobs.jobreceived,jobs.jobdue,jobs.jobstat,jobs.jobfinished,"
            "lower(jobacct.acctname),lower(accttype.accttype),") +
            Amounts::jobAmountSql() +
            QStringLiteral(" from jobs,accttype,jobacct where jobs.jobtypeid=accttype.id and "
                           "jobs.jobacctid=jobacct.id and jobs.jobreference like 'L-%' order by "
                           "jobs.jobreference"));
}

// The local files of the moving tests: three clients (one without jobs), three types, five jobs.
struct LocalFiles {
    long acme = 0, beta = 0, gamma = 0, letters = 0, dictation = 0, reports = 0;
};

LocalFiles fillLocalFiles() {
    LocalFiles f;
    f.acme = TestApp::addClient(QStringLiteral("Acme"));
    f.beta = TestApp::addClient(QStringLiteral("Beta"));
    f.gamma = TestApp::addClient(QStringLiteral("Gamma"));
    f.letters = TestApp::addType(f.acme, QStringLiteral("Letters"), QStringLiteral("0.12"),
                                 QStringLiteral("Line"), 65);
    f.dictation = TestApp::addType(f.acme, QStringLiteral("Dictation"), QStringLiteral("30"),
                                   QStringLiteral("Hourly"), 0);
    f.reports = TestApp::addType(f.beta, QStringLiteral("Reports"), QStringLiteral("5.5"),
                                 QStringLiteral("Report"), 0);
    TestApp::addJob(QDate(2024, 2, 1), f.acme, f.letters, QStringLiteral("L-1"), 100);
    TestApp::addJob(QDate(2024, 2, 2), f.acme, f.letters, QStringLiteral("L-2"), 251,
                    QStringLiteral("2024-02-03"));
    const long hourly = TestApp::addJob(QDate(2024, 2, 5), f.acme, f.dictation, QStringLiteral("L-3"));
    TestApp::exec(QStringLiteral("update jobs set jobminutes=45, joblength='0:44:10', jobstart=? where id=?"),
                  {QDateTime(QDate(2024, 2, 5), QTime(9, 15, 30)), qlonglong(hourly)});
    const long stat = TestApp::addJob(QDate(2024, 2, 6), f.beta, f.reports, QStringLiteral("L-4"), 1);
    TestApp::addJob(QDate(2024, 2, 7), f.beta, f.reports, QStringLiteral("L-5"), 1);
    // Turnarounds: a STAT job received, due and finished; Beta's default without weekends, a STAT type.
    TestApp::exec(QStringLiteral("update jobs set jobreceived=?,jobdue=?,jobstat=1,jobfinished=? where id=?"),
                  {QDateTime(QDate(2024, 2, 6), QTime(8, 0)), QDateTime(QDate(2024, 2, 6), QTime(10, 0)),
                   QDateTime(QDate(2024, 2, 6), QTime(9, 40)), qlonglong(stat)});
    TestApp::exec(QStringLiteral("update jobacct set acctturnaround=72,acctweekends=0 where id=?"),
                  {qlonglong(f.beta)});
    TestApp::exec(QStringLiteral("update accttype set acctturnaround=2,acctstat=1 where id=?"),
                  {qlonglong(f.reports)});
    return f;
}

// What the server may hold before a move, made by the owner.
enum ServerHas { AcmeLettersOnly, AllOfThem, LettersAtAnotherRate, Nothing };

void fillServer(ServerHas has) {
    const QString owner = cs(kOwner);
    if (has == Nothing)
        return;
    // The same names in other cases: names compare without regard to case.
    const qlonglong acme = addClient(QStringLiteral("ACME"), owner);
    addType(acme, QStringLiteral("letters"),
            has == LettersAtAnotherRate ? QStringLiteral("0.15") : QStringLiteral("0.12"),
            QStringLiteral("Line"), 70, owner);
    if (has != AllOfThem)
        return;
    addType(acme, QStringLiteral("Dictation"), QStringLiteral("30"), QStringLiteral("Hourly"), 0, owner);
    const qlonglong beta = addClient(QStringLiteral("Beta"), owner);
    addType(beta, QStringLiteral("Reports"), QStringLiteral("5.5"), QStringLiteral("Report"), 0, owner);
    addClient(QStringLiteral("Gamma"), owner);
}

// File > Database... with the server typed in, as `role`.
void typeServer(frmDatabase& dlg, const QString& role) {
    dlg.optServer->setChecked(true);
    dlg.txtHost->setText(serverDir());
    dlg.txtPort->setValue(5432);
    dlg.txtDatabase->setText(kDatabase);
    dlg.txtUser->setText(role);
    dlg.txtPassword->setText(passwordOf(role));
}

} // namespace

class tst_serverdata : public QObject {
    Q_OBJECT

    bool m_server = false;
    std::unique_ptr<QTemporaryDir> m_work;

    QString backupFolder() const { return m_work->filePath(QStringLiteral("Backup")); }

    // A fresh application folder on the server as `role`, and an empty backup folder.
    void useServerAs(const QString& role, const QString& database = kDatabase) {
        if (!m_server)
            QSKIP("no test server");
        QString error;
        QVERIFY2(useServer(TestApp::freshAppFolder(), role, &error, database), qPrintable(error));
    }

    // As the owner: a client, two types, jobs of the owner and of a typist, a template, a file in the
    // templates folder; then a snapshot of it all.
    void backUpAnAgency() {
        useServerAs(kOwner);
        const qlonglong client = addClient(QStringLiteral("O'Brien"));
        const qlonglong lines = addType(client, QStringLiteral("Clinic notes"), QStringLiteral("0.1234"));
        const qlonglong hourly =
            addType(client, QStringLiteral("Dictation"), QStringLiteral("30"), "Hourly", 0);
        QVERIFY(addJob(QDate(2024, 2, 1), client, lines, QStringLiteral("own"), 42) > 0);
        QVERIFY(addJob(QDate(2024, 2, 2), client, lines, QStringLiteral("alice's"), 7, cs(kTypist)) > 0);
        const qlonglong job =
            addJob(QDate(2024, 2, 3), client, hourly, QStringLiteral("bob's"), 0, cs(kOtherTypist));
        QVERIFY(run(modMain::sDBConn, QStringLiteral("update jobs set jobminutes=?, jobstart=? where id=?"),
                    {50, QDateTime(QDate(2024, 2, 3), QTime(8, 0, 5)), job}));
        // Turnarounds go into the snapshot and come back with it.
        QVERIFY(run(
            modMain::sDBConn,
            QStringLiteral("update jobs set jobreceived=?, jobdue=?, jobstat=1, jobfinished=? where id=?"),
            {QDateTime(QDate(2024, 2, 3), QTime(7, 0)), QDateTime(QDate(2024, 2, 3), QTime(9, 0)),
             QDateTime(QDate(2024, 2, 3), QTime(8, 50)), job}));
        QVERIFY(
            run(modMain::sDBConn, QStringLiteral("update jobacct set acctturnaround=24, acctweekends=0")));
        QVERIFY(run(modMain::sDBConn,
                    QStringLiteral("update accttype set acctturnaround=2, acctstat=1 where id=?"), {hourly}));
        QVERIFY(
            run(modMain::sDBConn,
                QStringLiteral("insert into template (tempname,tempref,tempdesc,temppath) values (?,?,?,?)"),
                {QStringLiteral("Letter"), QStringLiteral("L1"), QStringLiteral("a letter"),
                 QStringLiteral("Letters/letter.doc")}));
        QVERIFY(
            writeFile(TestApp::appFolder() + QStringLiteral("/templates/Letters/letter.doc"), "letter body"));
        QString path = backupFolder();
        QVERIFY(modMain::BackUpFolders(path));
        QCOMPARE(entries(backupFolder()), QStringList{kSnapshotName});
        MessageBox::clear();
    }

private slots:
    void initTestCase() {
        QString error;
        m_server = ServerFixture::initTestCase(&error);
        if (!error.isEmpty())
            QFAIL(qPrintable(error));
    }

    void init() {
        m_work = std::make_unique<QTemporaryDir>();
        QDir().mkpath(backupFolder());
        TestApp::freshAppFolder();
        TestApp::setToday(QDate(2024, 2, 14));
        // The backup dialog makes its default folder in the documents folder: one of the test's own.
        platform::Shell::setDocumentsFolder(m_work->filePath(QStringLiteral("Documents")));
        platform::Shell::setHomeFolder(m_work->path());
        if (m_server)
            QVERIFY(
                run(cs(kAdmin),
                    QStringLiteral("truncate jobacct, accttype, jobs, template, business, invoice, invline, "
                                   "invjob, payment restart identity")));
        MessageBox::clear();
    }

    void cleanup() {
        ServerDump::setProgramFolder(QString());
        if (!m_server)
            return;
        // What a test took away or added to the shared database comes back as the set-up makes it.
        run(cs(kAdmin), QStringLiteral("drop trigger if exists qw_forced on jobs"));
        run(cs(kAdmin), QStringLiteral("drop function if exists qw_forced()"));
        QString error;
        QVERIFY2(prepareDatabase(kDatabase, &error), qPrintable(error));
        QVERIFY(dropDatabase(kRestored));
    }

    void cleanupTestCase() {
        TestApp::resetState();
        PgBackend::closeIdle();
    }

    // The owner's snapshot holds the server's rows as a dump, readable by its owner alone, in place of
    // the data folder; restored into an empty database it gives back the same rows, each table's ids
    // going on from where they were, and the folders of the snapshot.
    void ownerSnapshotRestoresIntoAnEmptyDatabase() {
        backUpAnAgency();
        const QString snapshot = backupFolder() + QLatin1Char('/') + kSnapshotName;
        QCOMPARE(entries(snapshot), (QStringList{"reports", "server.dump", "templates"}));
        const QString dump = snapshot + QStringLiteral("/server.dump");
        QCOMPARE(readFile(dump).left(5), QByteArray("PGDMP"));
        QCOMPARE(QFile::permissions(dump) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        const QList<Snapshots::Info> listed =
            Snapshots::list(QFile::encodeName(backupFolder()).toStdString());
        QCOMPARE(listed.size(), 1);
        QVERIFY(listed.first().server);
        QVERIFY(!listed.first().damaged);
        const QStringList before = serverRows();
        QVERIFY(before.at(2).contains(QLatin1String("qw_bob")));

        // A new database prepared for the agency, chosen as the owner's.
        QString error;
        QVERIFY2(prepareDatabase(kRestored, &error), qPrintable(error));
        QVERIFY2(useServer(TestApp::appFolder(), kOwner, &error, kRestored), qPrintable(error));
        QVERIFY(writeFile(TestApp::appFolder() + QStringLiteral("/templates/new since.doc"), "made after"));

        frmRestore dlg(nullptr, false);
        QSignalSpy restored(&dlg, &frmRestore::restored);
        dlg.showFolder(backupFolder());
        QCOMPARE(dlg.lstSnapshots->topLevelItemCount(), 1);
        QCOMPARE(dlg.lstSnapshots->topLevelItem(0)->text(1), QStringLiteral("server"));
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        dlg.cmdRestore->click();
        const QStringList shown = TestApp::shownTexts();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(
            shown.at(0).startsWith(QLatin1String("Restore the snapshot taken 2/14/2024 10:00:00 AM?\r\n\r\nThe "
                                                 "jobs, clients, types and templates of the snapshot go into "
                                                 "the database server")),
            qPrintable(shown.at(0)));
        QCOMPARE(shown.at(1), QStringLiteral("The snapshot was restored."));
        QCOMPARE(restored.count(), 1);

        QCOMPARE(serverRows(kRestored), before);
        QCOMPARE(readFile(TestApp::appFolder() + QStringLiteral("/templates/Letters/letter.doc")),
                 QByteArray("letter body"));
        QVERIFY(!QFile::exists(TestApp::appFolder() + QStringLiteral("/templates/new since.doc")));
        // The data folder is this machine's: it still chooses the new database.
        QCOMPARE(DatabaseSettings::load(TestApp::appFolder()).address.database, kRestored);
        const qlonglong next = addJob(QDate(2024, 2, 14), 1, 1, QStringLiteral("after"));
        QCOMPARE(next, qlonglong(4));
        // The present state was kept first, as a snapshot of its own.
        QCOMPARE(entries(backupFolder()).size(), 2);
    }

    // Rolling back a bad day: the snapshot goes into the agency's own database in place of its rows,
    // the question saying how many rows are replaced, after a safety snapshot of the present rows (which
    // itself restores to them); a restore that fails part-way leaves the rows as they were.
    void restoreIntoTheLiveDatabase() {
        backUpAnAgency();
        const QStringList before = serverRows();
        // The bad day: a job added, one deleted, a client renamed.
        addJob(QDate(2024, 2, 14), 1, 1, QStringLiteral("wrong"), 9);
        QVERIFY(run(modMain::sDBConn, QStringLiteral("delete from jobs where jobreference='own'")));
        QVERIFY(run(modMain::sDBConn, QStringLiteral("update jobacct set acctname='Nobody'")));
        const QStringList badDay = serverRows();
        QVERIFY(badDay != before);

        {
            frmRestore dlg(nullptr, false);
            dlg.showFolder(backupFolder());
            MessageBox::setNextAnswer(MessageBox::AnswerYes);
            dlg.cmdRestore->click();
            const QStringList shown = TestApp::shownTexts();
            QCOMPARE(shown.size(), 2);
            // 1 client, 2 types, 3 jobs and 1 template.
            QVERIFY2(shown.first().endsWith(QLatin1String(
                         "go into the database server, and the reports and templates folders are replaced by "
                         "the snapshot's. The 7 rows of clients, types, jobs and templates on the server now "
                         "are replaced, in one transaction. Their present state is first saved in a snapshot "
                         "of its own.")),
                     qPrintable(shown.first()));
            QCOMPARE(shown.at(1), QStringLiteral("The snapshot was restored."));
        }
        QCOMPARE(serverRows(), before);
        // The ids go on from where the snapshot's stood.
        QCOMPARE(addJob(QDate(2024, 2, 14), 1, 1, QStringLiteral("after")), qlonglong(4));
        QVERIFY(run(modMain::sDBConn, QStringLiteral("delete from jobs where jobreference='after'")));

        // The safety snapshot holds the bad day.
        QStringList snapshots = entries(backupFolder());
        QCOMPARE(snapshots.size(), 2);
        snapshots.removeAll(kSnapshotName);
        const QString safety = backupFolder() + QLatin1Char('/') + snapshots.first();
        QVERIFY(QFile::exists(safety + QStringLiteral("/server.dump")));
        MessageBox::clear();
        QVERIFY(modMain::RestoreSnapshot(safety, false));
        QCOMPARE(serverRows(), badDay);

        // A failure part-way (one of the snapshot's jobs refused) takes the deletes back too.
        QVERIFY(run(
            cs(kAdmin),
            QStringLiteral("create or replace function qw_forced() returns trigger language plpgsql as $f$ "
                           "begin raise exception 'forced failure'; end $f$")));
        QVERIFY(run(cs(kAdmin), QStringLiteral("create trigger qw_forced before insert on jobs for each row "
                                               "when (new.jobreference = 'bob''s') execute function "
                                               "qw_forced()")));
        MessageBox::clear();
        QVERIFY(!modMain::RestoreSnapshot(backupFolder() + QLatin1Char('/') + kSnapshotName, false));
        const QStringList shown = TestApp::shownTexts();
        QVERIFY2(shown.size() == 1 && shown.first().contains(QLatin1String("forced failure")),
                 qPrintable(shown.join('|')));
        QCOMPARE(serverRows(), badDay);
    }

    // A restore that cannot go as asked is refused before anything runs: no safety snapshot, no row,
    // no folder changed.
    void restoreRefused_data() {
        QTest::addColumn<QString>("target"); // the database chosen: "agency", "invoiced", "bare", "empty"
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("restoreOnServer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the database holds invoices")
            << "invoiced" << kOwner << true
            << "The database qw_agency holds invoices, which are never deleted, so a backup of the server is "
               "not restored over it: make a new database, prepare it with quillwright-setup --server, "
               "choose "
               "it in File > Database... and restore into it. Nothing was restored.";
        QTest::newRow("the database has no tables") << "bare" << kOwner << true
                                                    << "The database qw_restored has no Quillwright tables "
                                                       "yet. Prepare it with quillwright-setup --server, "
                                                       "then restore again. Nothing was restored.";
        QTest::newRow("a typist") << "empty" << kTypist << true
                                  << typistRefusal(QStringLiteral("restore"), QStringLiteral("restored"));
        QTest::newRow("on the local files")
            << "agency" << kOwner << false
            << "This snapshot holds the jobs of the agency's database server. To restore it, choose "
               "PostgreSQL "
               "server in File > Database..., as the agency's owner, with a database prepared for it.";
    }
    void restoreRefused() {
        QFETCH(QString, target);
        QFETCH(QString, role);
        QFETCH(bool, restoreOnServer);
        QFETCH(QString, shown);
        const QString local = modMain::sDBConn;
        backUpAnAgency();
        QString error;
        if (target == QLatin1String("bare"))
            QVERIFY(
                run(cs(kAdmin, QStringLiteral("postgres")), QStringLiteral("create database qw_restored")));
        else if (target == QLatin1String("empty"))
            QVERIFY2(prepareDatabase(kRestored, &error), qPrintable(error));
        else if (target == QLatin1String("invoiced"))
            QVERIFY(
                run(cs(kAdmin),
                    QStringLiteral("insert into invoice (invnumber,invyear,invseq,invacctid,invdate,invdue,"
                                   "invsubtotal,invtotal) values ('2024-001',2024,1,1,'2024-02-14',"
                                   "'2024-03-15',10,10)")));
        const QString database =
            target == QLatin1String("agency") || target == QLatin1String("invoiced") ? kDatabase : kRestored;
        if (restoreOnServer)
            QVERIFY2(useServer(TestApp::appFolder(), role, &error, database), qPrintable(error));
        else
            modMain::sDBConn = local;
        QVERIFY(writeFile(TestApp::appFolder() + QStringLiteral("/templates/new since.doc"), "made after"));
        const QStringList rowsBefore = serverRows();

        frmRestore dlg(nullptr, false);
        QSignalSpy restored(&dlg, &frmRestore::restored);
        dlg.showFolder(backupFolder());
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        dlg.cmdRestore->click();
        QCOMPARE(TestApp::shownTexts(), QStringList{shown});
        QCOMPARE(restored.count(), 0);
        // Called directly, the restore refuses as well.
        MessageBox::clear();
        QVERIFY(!modMain::RestoreSnapshot(backupFolder() + QLatin1Char('/') + kSnapshotName, false));
        QCOMPARE(TestApp::shownTexts(), QStringList{shown});

        QCOMPARE(serverRows(), rowsBefore);
        QCOMPARE(entries(backupFolder()), QStringList{kSnapshotName});
        QCOMPARE(readFile(TestApp::appFolder() + QStringLiteral("/templates/new since.doc")),
                 QByteArray("made after"));
        if (target == QLatin1String("empty"))
            QCOMPARE(scalar(cs(kAdmin, kRestored), QStringLiteral("select count(*) from jobs")),
                     QVariant(qlonglong(0)));
    }

    // A snapshot of the local files is not restored over the server's jobs.
    void localSnapshotNotRestoredOnTheServer() {
        if (!m_server)
            QSKIP("no test server");
        TestApp::addJob(QDate(2024, 2, 1), 1, 1, QStringLiteral("local"), 3);
        QString path = backupFolder();
        QVERIFY(modMain::BackUpFolders(path));
        QString error;
        QVERIFY2(useServer(TestApp::appFolder(), kOwner, &error), qPrintable(error));
        MessageBox::clear();
        QVERIFY(!modMain::RestoreSnapshot(backupFolder() + QLatin1Char('/') + kSnapshotName, false));
        QCOMPARE(TestApp::shownTexts(),
                 QStringList{
                     "This snapshot holds the local database files, while the jobs are on the agency's "
                     "database server now. To restore it, choose Local files in File > Database... first."});
        QCOMPARE(entries(backupFolder()), QStringList{kSnapshotName});
        QVERIFY(QFile::exists(TestApp::appFolder() + QStringLiteral("/data/database.ini")));
    }

    // A typist backs up nothing: by hand, from the backup dialog, or when the automatic backup is
    // due, each with one message that says why; the automatic backup tells her once a run, and its
    // later checks ask nothing.
    void typistMayNotBackUp() {
        useServerAs(kTypist);
        addJob(QDate(2024, 2, 1), 0, 0, QStringLiteral("mine"));
        const QString refusal = typistRefusal(QStringLiteral("back up"), QStringLiteral("backed up"));
        QString path = backupFolder();
        QVERIFY(!modMain::BackUpFolders(path));
        QCOMPARE(TestApp::shownTexts(), QStringList{refusal});

        MessageBox::clear();
        DbError err;
        QVERIFY(run(modMain::sBUConn,
                    QStringLiteral("update bu set dobackup=1,freq=1,lastbu=?,path=? where id=1"),
                    {QDate(2024, 2, 1), backupFolder()}, &err));
        QCOMPARE(modMain::RunDueBackup(false), modMain::DueRun::Failed);
        QCOMPARE(TestApp::shownTexts(),
                 QStringList{refusal + QStringLiteral(" The automatic backup does not ask again until "
                                                      "Quillwright is started again.")});
        modMain::BackupSettings settings;
        QVERIFY(modMain::ReadBackupSettings(&settings, &err));
        QCOMPARE(settings.last, QDate(2024, 2, 1));
        // The next hour's check, and the one on closing.
        MessageBox::clear();
        QCOMPARE(modMain::RunDueBackup(false), modMain::DueRun::NotDue);
        QCOMPARE(modMain::RunDueBackup(true), modMain::DueRun::NotDue);
        QCOMPARE(TestApp::shownTexts(), QStringList());

        MessageBox::clear();
        frmBackup dlg;
        dlg.cmdBackup->click();
        QCOMPARE(TestApp::shownTexts(), QStringList{refusal});
        QVERIFY(entries(backupFolder()).isEmpty());
    }

    // A dump that fails leaves no snapshot, not even a hidden part of one, and says why. The program
    // is given the password in its environment only, and the server's address with its TLS mode.
    void failedDumpLeavesNoSnapshot_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("a table the owner may not read") << "revoke"
                                                        << "permission denied for table template";
        QTest::newRow("the program fails part-way") << "stand-in"
                                                    << "the stand-in failed part-way";
    }
    void failedDumpLeavesNoSnapshot() {
        QFETCH(QString, how);
        QFETCH(QString, complaint);
        useServerAs(kOwner);
        addJob(QDate(2024, 2, 1), 0, 0, QStringLiteral("own"));
        const QString standIn = m_work->filePath(QStringLiteral("programs"));
        if (how == QLatin1String("revoke")) {
            QVERIFY(run(cs(kAdmin), QStringLiteral("revoke select on template from quillwright_owner")));
        } else {
            const QString script = standIn + QStringLiteral("/pg_dump");
            QVERIFY(writeFile(script, "#!/bin/sh\n"
                                      "dir=$(dirname \"$0\")\n"
                                      "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"$dir/arguments\"\n"
                                      "printf '%s' \"$PGPASSWORD\" >\"$dir/password\"\n"
                                      "for a in \"$@\"; do case \"$a\" in --file=*) printf 'PGDMP part' "
                                      ">\"${a#--file=}\";; esac; done\n"
                                      "echo 'pg_dump: error: the stand-in failed part-way' >&2\n"
                                      "exit 2\n"));
            QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            ServerDump::setProgramFolder(standIn);
        }
        QString path = backupFolder();
        QVERIFY(!modMain::BackUpFolders(path));
        const QStringList shown = TestApp::shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(
            shown.first().startsWith(QLatin1String("Error 1 (The backup of the database server failed: ")) &&
                shown.first().contains(complaint),
            qPrintable(shown.first()));
        QVERIFY(entries(backupFolder()).isEmpty());
        if (how == QLatin1String("stand-in")) {
            QCOMPARE(readFile(standIn + QStringLiteral("/password")), passwordOf(kOwner).toUtf8());
            const QStringList arguments = QString::fromUtf8(readFile(standIn + QStringLiteral("/arguments")))
                                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY(!arguments.filter(QStringLiteral("secret")).size());
            QCOMPARE(
                arguments.filter(QStringLiteral("--dbname=")),
                QStringList{QStringLiteral("--dbname=host='%1' port='5432' dbname='qw_agency' user='qw_olga' "
                                           "sslmode='prefer' connect_timeout='10' "
                                           "application_name='Quillwright'")
                                .arg(serverDir())});
            QVERIFY(arguments.contains(QStringLiteral("--format=custom")));
        }
    }

    // The dump of a database that is not there fails, and the snapshot with it.
    void dumpOfAMissingDatabaseFails() {
        if (!m_server)
            QSKIP("no test server");
        const PgBackend::ServerAddress nowhere = address(kOwner, QStringLiteral("qw_nonesuch"));
        const Snapshots::Outcome outcome = Snapshots::take(
            QFile::encodeName(TestApp::appFolder()).toStdString(),
            QFile::encodeName(backupFolder()).toStdString(), {}, platform::Clock::now(), 0, &nowhere);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.err.description.contains(QLatin1String("\"qw_nonesuch\" does not exist")),
                 qPrintable(outcome.err.description));
        QVERIFY(entries(backupFolder()).isEmpty());
    }

    // Moving in copies every local job with its amount unchanged, as the connected role's own; clients
    // and types the server has by name are used, not made twice; the owner adds what it lacks.
    void moveIn_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("serverHas");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("done");
        QTest::addColumn<int>("clientsAfter");
        QTest::newRow("the owner adds what the server lacks")
            << kOwner << int(AcmeLettersOnly)
            << "Copy the local jobs into the database qw_agency on the server?\r\n\r\n5 jobs of the local "
               "files "
               "become jobs of qw_olga. 2 clients and 2 types are added to the server. 1 client and 1 type "
               "of the "
               "same names are on the server already and are used as they are.\r\n\r\nThe local files stay "
               "as "
               "they are."
            << "Moved 5 jobs, 2 clients and 2 types into the server. The server had 1 client and 1 type of "
               "the "
               "same names already; the moved jobs use those."
            << 3;
        QTest::newRow("a typist, the server having them all")
            << kTypist << int(AllOfThem)
            << "Copy the local jobs into the database qw_agency on the server?\r\n\r\n5 jobs of the local "
               "files "
               "become jobs of qw_alice. 3 clients and 3 types of the same names are on the server already "
               "and "
               "are used as they are.\r\n\r\nThe local files stay as they are."
            << "Moved 5 jobs, 0 clients and 0 types into the server. The server had 3 clients and 3 types of "
               "the "
               "same names already; the moved jobs use those."
            << 3;
    }
    void moveIn() {
        QFETCH(QString, role);
        QFETCH(int, serverHas);
        QFETCH(QString, asked);
        QFETCH(QString, done);
        QFETCH(int, clientsAfter);
        if (!m_server)
            QSKIP("no test server");
        fillLocalFiles();
        fillServer(ServerHas(serverHas));
        if (role == kTypist)
            addJob(QDate(2024, 1, 31), 1, 1, QStringLiteral("S-1"), 3, cs(kTypist));
        const QStringList local = jobsWithAmounts(modMain::sDBConn);
        QCOMPARE(local.size(), 5);

        frmDatabase dlg(nullptr, false);
        QCOMPARE(dlg.cmdMoveIn->text(), QStringLiteral("&Move local jobs in..."));
        QVERIFY(!dlg.cmdMoveIn->isEnabled());
        typeServer(dlg, role);
        QVERIFY(dlg.cmdMoveIn->isEnabled());
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        dlg.cmdMoveIn->click();
        QCOMPARE(TestApp::shownTexts(), (QStringList{asked, done}));

        QCOMPARE(jobsWithAmounts(cs(kAdmin)), local);
        QVERIFY(local.at(3).contains(QLatin1String("2024-02-06T10:00:00|1|")));
        QCOMPARE(
            scalar(cs(kAdmin), QStringLiteral("select string_agg(distinct jobowner, ',') from jobs where "
                                              "jobreference like 'L-%'")),
            QVariant(role));
        // What the owner adds keeps its turnaround.
        if (role == kOwner)
            QCOMPARE(
                lines(cs(kAdmin), QStringLiteral("select jobacct.acctturnaround,jobacct.acctweekends,"
                                                 "accttype.acctturnaround,accttype.acctstat from jobacct,"
                                                 "accttype where accttype.acctid=jobacct.id and "
                                                 "jobacct.acctname='Beta'")),
                QStringList{QStringLiteral("72|0|2|1")});
        QCOMPARE(scalar(cs(kAdmin), QStringLiteral("select count(*) from jobacct")),
                 QVariant(qlonglong(clientsAfter)));
        QCOMPARE(scalar(cs(kAdmin), QStringLiteral("select count(*) from accttype")), QVariant(qlonglong(3)));
        // The local files are only read, and the setting stays as it was.
        QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(5)));
        QVERIFY(!DatabaseSettings::load(TestApp::appFolder()).server);
    }

    // Each moved job keeps where it came from: a second move of the same local files skips the jobs
    // moved before, says how many, and moves only the new ones; a job the role saved on the server
    // itself is no reason to skip.
    void moveInTwice() {
        if (!m_server)
            QSKIP("no test server");
        const LocalFiles f = fillLocalFiles();
        fillServer(AllOfThem);
        addJob(QDate(2024, 1, 31), 1, 1, QStringLiteral("S-1"), 3, cs(kTypist));
        frmDatabase dlg(nullptr, false);
        typeServer(dlg, kTypist);
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        dlg.cmdMoveIn->click();
        QCOMPARE(TestApp::shownTexts().size(), 2);
        const QString origin = MoveIn::originFile(modMain::sDBConn);
        QVERIFY2(origin.endsWith(QLatin1String("/data/dB.mdb")), qPrintable(origin));
        QCOMPARE(lines(cs(kAdmin),
                       QStringLiteral("select jobreference,joboriginfile=?,joboriginid from jobs "
                                      "order by id"),
                       {origin}),
                 (QStringList{"S-1|NULL|NULL", "L-1|true|1", "L-2|true|2", "L-3|true|3", "L-4|true|4",
                              "L-5|true|5"}));

        TestApp::addJob(QDate(2024, 2, 8), f.acme, f.letters, QStringLiteral("L-6"), 20);
        MessageBox::clear();
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        dlg.cmdMoveIn->click();
        QCOMPARE(
            TestApp::shownTexts(),
            (QStringList{
                "Copy the local jobs into the database qw_agency on the server?\r\n\r\n1 job of the local "
                "files become jobs of qw_alice. 3 clients and 3 types of the same names are on the server "
                "already and are used as they are.\r\n\r\n5 jobs moved in before are on the server "
                "already and are skipped.\r\n\r\nThe local files stay as they are.",
                "Moved 1 job, 0 clients and 0 types into the server. The server had 3 clients and 3 types "
                "of the same names already; the moved jobs use those. Skipped 5 jobs moved in before."}));
        QCOMPARE(lines(cs(kAdmin), QStringLiteral("select jobreference,count(*) from jobs group by "
                                                  "jobreference order by jobreference")),
                 (QStringList{"L-1|1", "L-2|1", "L-3|1", "L-4|1", "L-5|1", "L-6|1", "S-1|1"}));
        QCOMPARE(jobsWithAmounts(cs(kAdmin)), jobsWithAmounts(modMain::sDBConn));

        // A third move has nothing to move, and asks nothing.
        MessageBox::clear();
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        dlg.cmdMoveIn->click();
        QCOMPARE(
            TestApp::shownTexts(),
            QStringList{"The local files hold no jobs, clients or types the server lacks. Skipped 6 jobs "
                        "moved in before."});
        QCOMPARE(scalar(cs(kAdmin), QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(7)));
    }

    // A move that would need what the role may not do, or would change amounts, or meets a damaged
    // local row, is refused before anything is written; the refusal says what to do.
    void moveInRefused_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("serverHas");
        QTest::addColumn<bool>("damagedDate");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a typist, the server lacking clients and types")
            << kTypist << int(AcmeLettersOnly) << false
            << "Nothing was moved.\n\nOnly the agency's owner can add clients and types to the server, and "
               "it "
               "lacks these of the local files:\n- client \"Beta\"\n- client \"Gamma\"\n- type \"Dictation\" "
               "of "
               "\"Acme\"\n- type \"Reports\" of \"Beta\"\nAsk the owner to add them with the same rates and "
               "units, "
               "then move in again.";
        QTest::newRow("a type at another rate")
            << kOwner << int(LettersAtAnotherRate) << false
            << "Nothing was moved.\n\nThese types have another rate or unit on the server, so the moved jobs "
               "would change their amounts:\n- type \"Letters\" of \"Acme\": 0.15 per Line on the server, "
               "0.12 per "
               "Line in the local files\nThe rates and units must agree before the jobs move in.";
        QTest::newRow("a local job with a damaged date")
            << kOwner << int(Nothing) << true
            << "Nothing was moved. The local job 3 (reference \"L-3\") has a date or start time that is not "
               "one "
               "(\"not a date\"); correct it first.";
    }
    void moveInRefused() {
        QFETCH(QString, role);
        QFETCH(int, serverHas);
        QFETCH(bool, damagedDate);
        QFETCH(QString, shown);
        if (!m_server)
            QSKIP("no test server");
        fillLocalFiles();
        if (damagedDate)
            TestApp::exec(QStringLiteral("update jobs set jobdate='not a date' where jobreference='L-3'"));
        fillServer(ServerHas(serverHas));
        const QStringList before = serverRows();

        frmDatabase dlg(nullptr, false);
        typeServer(dlg, role);
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        dlg.cmdMoveIn->click();
        QCOMPARE(TestApp::shownTexts(), QStringList{shown});
        QCOMPARE(serverRows(), before);
    }

    // A failure after part of the move went in (here one of the later jobs is refused by the server)
    // takes all of it back, the clients and types it added too, and says so.
    void moveInFailureTakesAllBack() {
        if (!m_server)
            QSKIP("no test server");
        fillLocalFiles();
        // More jobs than one statement carries, so that rows have gone in when the failure comes.
        QVERIFY(TestApp::exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i<300) insert into jobs "
            "(jobdate,jobacctid,jobtypeid,jobreference,joblines) select '2024-02-08',1,1,'L-many-'||i,i from "
            "n")));
        fillServer(AcmeLettersOnly);
        QVERIFY(run(
            cs(kAdmin),
            QStringLiteral("create or replace function qw_forced() returns trigger language plpgsql as $f$ "
                           "begin raise exception 'forced failure'; end $f$")));
        QVERIFY(run(cs(kAdmin),
                    QStringLiteral("create trigger qw_forced before insert on jobs for each row when "
                                   "(new.jobreference = 'L-many-250') execute function qw_forced()")));
        const QStringList before = serverRows();

        MoveIn::Counts counts;
        DbError err;
        QVERIFY(MoveIn::run(modMain::sDBConn, cs(kOwner), MoveIn::Mode::Check, &counts, &err));
        QCOMPARE(counts.jobs, 305);
        QCOMPARE(counts.clientsAdded, 2);
        frmDatabase dlg(nullptr, false);
        typeServer(dlg, kOwner);
        MessageBox::setNextAnswer(MessageBox::AnswerYes);
        dlg.cmdMoveIn->click();
        const QStringList shown = TestApp::shownTexts();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1),
                 QStringLiteral("Moving in failed, so nothing was moved: the server is as it was.\n\n"
                                "forced failure"));
        QCOMPARE(serverRows(), before);
    }
};

QTEST_MAIN(tst_serverdata)
#include "tst_serverdata.moc"
