// Backups: the due check on closing, the folder copy, the backup dialog and the shell's drive check.
#include "app/mdiMain.h"
#include "backup/BackupRoutines.h"
#include "backup/Snapshots.h"
#include "backup/frmBackup.h"
#include "backup/frmRestore.h"
#include "domain/TextRules.h"
#include "platform/Background.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Shell.h"
#include "storage/DbPassword.h"
#include "storage/modMain.h"
#include "support/TestApp.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::FileDialog;
using platform::MessageBox;
using platform::Modal;
using platform::Shell;
using TestApp::readFile;
using TestApp::writeFile;

namespace {

// The tests open the copied databases themselves through scalarIn, so they need the passwords of
// both files: this one belongs to data/dB.mdb, the next to data/BU.mdb. This one is also the
// password in use when a snapshot's copy is given another password with DbPassword::rekeyFile.
const QString kDbPassword = QStringLiteral("kqRW3071TeP");
const QString kBuPassword = QStringLiteral("xH203");
const QString kDueFailed = QStringLiteral("Backup failed - please check your backup settings.");
const QString kSuccess = QStringLiteral("Backup was successful.");
// Expected dates and snapshot names are counted from this day. The month before it has 31 days, so
// 30 days back is 15 January, less than a calendar month, and 31 days back is 14 January, exactly
// one.
const QDate kToday(2024, 2, 14);
// The name of a snapshot taken at ten in the morning of kToday, the pinned time.
const QString kSnapshotName = QStringLiteral("Quillwright 2024-02-14 100000");

// Builds the whole report text so that tests can compare it exactly. The number goes in first and
// the description last, so a percent sign in a path cannot be taken for a place marker still to be
// filled.
QString reportText(long number, const QString& description) {
    return QStringLiteral("Error %1 (%2) in procedure BackUpFolders of Module modMain")
        .arg(number)
        .arg(description);
}

// Every entry of a folder with a hash of its content and its modification time, to see that nothing
// in it was changed.
QMap<QString, QString> snapshot(const QString& folder) {
    // Keys are paths relative to the folder and the map keeps them sorted, so two results compare
    // equal whatever order the file system lists the entries in.
    QMap<QString, QString> out;
    // Hidden entries are included so that a half-made folder further down shows as an extra key.
    // The starting folder itself gets no entry, so its own modification time is not compared:
    // something made directly in it and removed again leaves no trace in the map.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        QString value = fi.isDir()
                            ? QStringLiteral("dir")
                            : QString::fromLatin1(
                                  QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex());
        // The time catches a file rewritten with the same bytes. It also makes a subfolder's entry
        // change when something in it was created and deleted again, even though the list of names
        // is the same as before.
        value += QLatin1Char(' ') + QString::number(fi.lastModified().toMSecsSinceEpoch());
        out.insert(QDir(folder).relativeFilePath(path), value);
    }
    return out;
}

QStringList leftovers(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String(".qwcopy-")))
            out << path;
    }
    return out;
}

// Writes the four settings straight into the one row, past the dialog, so that a test starts from
// values the dialog itself would not store. An empty QVariant stands for no value; as lastbu it
// means never backed up. A failed QVERIFY2 leaves only this helper: the test is marked as failed
// but runs on.
void setBu(bool active, const QVariant& freq, const QVariant& lastbu, const QString& path) {
    Connection cn;
    DbError err;
    QVERIFY2(cn.Open(modMain::sBUConn, &err) &&
                 cn.Execute(QStringLiteral("update bu set dobackup=?,freq=?,lastbu=?,path=? where id=1"),
                            {active, freq, lastbu, path}, &err),
             qPrintable(err.description));
}

// The number of snapshots kept; reading the settings first gives an older file its column.
void setKeep(int keep) {
    modMain::BackupSettings settings;
    DbError err;
    Connection cn;
    QVERIFY2(modMain::ReadBackupSettings(&settings, &err) && cn.Open(modMain::sBUConn, &err) &&
                 cn.Execute(QStringLiteral("update bu set bukeep=? where id=1"), {keep}, &err),
             qPrintable(err.description));
}

// Reads one column of the stored settings with a recordset of its own, so a test sees what is in
// the file and not what a dialog holds. The column name is pasted into the statement and must be a
// plain name. On an error the text of the error comes back, so the comparison that follows fails
// and prints the reason.
QVariant bu(const QString& column) {
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sBUConn, QStringLiteral("select ") + column + QStringLiteral(" from bu where id=1"),
                 {}, &err))
        return QStringLiteral("<unreadable: %1>").arg(err.description);
    return rs.Fields(0);
}

// Opens a copied database with its password, as restoring it by hand would.
QVariant scalarIn(const QString& file, const QString& password, const QString& sql) {
    // Runs a query on any database file, not only the application's own. Three outcomes can be
    // told apart: a failure to open or query gives the error as text, a query without rows gives
    // an empty QVariant, and otherwise the first column of the first row comes back.
    Recordset rs;
    DbError err;
    if (!rs.Open(Connection::makeConnectionString(file, password), sql, {}, &err))
        return QStringLiteral("<cannot open: %1>").arg(err.description);
    return rs.Eof() ? QVariant() : rs.Fields(0);
}

// The snapshots in a backup folder, newest first, by name.
QStringList snapshotNames(const QString& folder) {
    QStringList out;
    // The order is the one Snapshots::list gives; nothing is sorted here. Paths pass through
    // QFile::encodeName and decodeName on the way in and out, because the list works with native
    // paths and the tests compare QStrings.
    for (const Snapshots::Info& info : Snapshots::list(QFile::encodeName(folder).toStdString()))
        out << QFile::decodeName(info.path.filename().c_str());
    return out;
}

// Gives a full path ready for a file name to be appended. With no snapshot it gives a readable
// text instead of taking the first element of an empty list, so the file checks that follow fail
// and show why.
QString newestSnapshot(const QString& folder) {
    const QStringList names = snapshotNames(folder);
    return names.isEmpty() ? QStringLiteral("<no snapshot>") : folder + QLatin1Char('/') + names.first();
}

// Entries whose names start with a dot: what an interrupted run would leave.
QStringList hiddenEntries(const QString& folder) {
    // Looks at the direct entries only, not below them. QDir::System brings in broken links and
    // special files, which Qt otherwise leaves out of a listing, so a leftover of that kind is
    // found too.
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// Two names on one file system with the same number are one file, which is how the tests tell a
// hard link from a copy. lstat looks at a link itself and not at its target. The result is 0 when
// the path cannot be examined, so equal numbers mean something only for files that exist.
ino_t inode(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Sets a file's modification time an hour back, as if it had last been written then.
bool writtenAnHourAgo(const QString& path) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    // The real clock is read here, not the pinned one, because the system stamps files with real
    // time. The first element is the access time and the second the modification time; both are
    // set to the same moment.
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Holds the worker of a backup until `ready` says so (or ten seconds have passed), the interface
// thread running meanwhile.
void holdWorkerUntil(std::function<bool(platform::Background::Progress&)> ready) {
    // The callable is copied into the hook because the hook runs later, on the worker, after this
    // function has returned. Whatever it captures by reference must live until the backup is over;
    // cleanup() takes the hook away after each test.
    platform::Background::setWorkerHook([ready](platform::Background::Progress& progress) {
        // The wait is bounded at 1000 rounds of 10 ms, so a condition that does not come true
        // makes the test fail in its checks instead of hanging the run.
        for (int i = 0; i < 1000 && !ready(progress); ++i)
            QThread::msleep(10);
    });
}

// Gives null for another kind of dialog. The handlers check the result with QVERIFY at once, which
// leaves the handler before a member of the dialog is touched.
frmBackup* asBackup(QDialog* d) {
    auto* dlg = qobject_cast<frmBackup*>(d);
    if (!dlg)
        qWarning("the dialog shown is not the backup dialog");
    return dlg;
}

} // namespace

// Runs backups and restores against a fresh application folder and a scratch folder, and checks
// the results on disk, in the databases and in the messages shown. init() prepares both folders
// and pins the clock before each data row; cleanup() drops the hooks and the scratch folder after
// it. Dialogs are driven by handlers queued before the action that opens them, and message boxes
// and folder choices by answers set beforehand. The "_data" slots supply the rows, and the helpers
// above read files, settings and snapshots independently of the code being tested.
class tst_backup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestApp::initTestCase();
        Shell::setTestMode(true);
        // A copy that goes past the file size limit must fail with an error, not end the process.
        std::signal(SIGXFSZ, SIG_IGN);
    }
    void init();
    void cleanup() {
        // The hooks capture local variables of a test by reference, so they must go before the
        // next test starts a backup, or that backup would call into variables that no longer
        // exist. QtTest calls this after each data row, also when the row failed.
        platform::Background::setWorkerHook(nullptr);
        platform::Background::setProgressObserver(nullptr);
        m_work.reset();
    }

    void dueCheck_data();
    void dueCheck();
    void dueRule_data();
    void dueRule();
    void hourlyCheck_data();
    void hourlyCheck();
    void closingTheMainWindowRunsTheCheck();
    void copiesAreWholeAndOpen();
    void copyOverEarlierBackup();
    void trailingSeparator_data();
    void trailingSeparator();
    void noUsableFolder_data();
    void noUsableFolder();
    void insideTheApplicationFolder_data();
    void insideTheApplicationFolder();
    void failurePartWay_data();
    void failurePartWay();
    void leftoversOfAnInterruptedRun();
    void snapshotsRotated();
    void unchangedFilesLinked();
    void unchangedDatabaseLinked_data();
    void unchangedDatabaseLinked();
    void windowRunsDuringTheBackup();
    void cancelLeavesNoSnapshot_data();
    void cancelLeavesNoSnapshot();
    void namesAndLinksKeptAsTheyAre();
    void writerDuringTheBackup();
    void damagedSource_data();
    void damagedSource();
    void keepColumnOnOlderSettings();
    void restoreChosenSnapshot();
    void restoreRefused_data();
    void restoreRefused();
    void unusableSnapshotRefused_data();
    void unusableSnapshotRefused();
    void databaseRemovedDuringTheRestore();
    void linkedDatabaseCopiedAsAFile();
    void snapshotOnAnotherPassword();
    void restoreKilledBetweenSwaps_data();
    void restoreKilledBetweenSwaps();
    void restoreFromAReadOnlyMedium();
    void driveNotReady_data();
    void driveNotReady();
    void settingsUnreadable_data();
    void settingsUnreadable();

    void driveReadiness_data();
    void driveReadiness();
    void documentsFolder();

    void dialogShowsSettings_data();
    void dialogShowsSettings();
    void firstOpeningNotSet();
    void defaultFolderWithoutDocuments();
    void defaultFolderCannotBeMade();
    void changePath_data();
    void changePath();
    void save_data();
    void save();
    void backupNow();
    void backupNowFails();
    void escapeLeavesAsCancel();

private:
    // Makes the named folder in the scratch folder if it is not there and returns its path without
    // a trailing separator.
    QString dest(const QString& name = QStringLiteral("Backup"));
    void fillAppFolder();
    // The filled application folder backed up once into the backup folder of the settings, returned.
    QString backedUpAppFolder();
    QString app() const { return TestApp::appFolder(); }

    // Owns the scratch folder, which holds the backup, Documents and home folders of one data row.
    // Resetting the pointer deletes the folder with everything in it, so nothing may still be
    // mounted in it at that time.
    std::unique_ptr<QTemporaryDir> m_work;
    // What Shell reports as the Documents folder; the dialog's default backup folder, "QWR
    // Backup", is expected in here.
    QString m_docs;
};

void tst_backup::init() {
    TestApp::freshAppFolder();
    TestApp::setToday(kToday);
    Shell::setTestMode(true);
    m_work = std::make_unique<QTemporaryDir>();
    m_docs = m_work->filePath(QStringLiteral("Documents"));
    QDir().mkpath(m_docs);
    // Documents and home both point into the scratch folder, so a default folder that the dialog
    // makes on opening goes away with the test and does not land among the real user's files.
    Shell::setDocumentsFolder(m_docs);
    Shell::setHomeFolder(m_work->filePath(QStringLiteral("home")));
    QDir().mkpath(m_work->filePath(QStringLiteral("home")));
}

QString tst_backup::dest(const QString& name) {
    const QString d = m_work->filePath(name);
    QDir().mkpath(d);
    return d;
}

QString tst_backup::backedUpAppFolder() {
    fillAppFolder();
    const QString to = dest();
    setBu(true, 7, QVariant(), to);
    // BackUpFolders takes its argument by reference and puts a trailing separator on it, so it
    // gets a copy. The value returned stays without one, as newestSnapshot and the listings
    // expect.
    QString path = to;
    if (!modMain::BackUpFolders(path))
        qWarning("the first backup failed");
    return to;
}

void tst_backup::fillAppFolder() {
    // Leaves exactly one client, one type, one job of 42 lines, one template and one report. Tests
    // count from there: one job here and one added later make two. The apostrophe in the client's
    // name would break any statement that pasted the name in as plain text.
    const long client = TestApp::addClient(QStringLiteral("O'Brien"));
    const long type = TestApp::addType(client, QStringLiteral("Clinic notes"), QStringLiteral("0.12"),
                                       QStringLiteral("Line"), 65);
    TestApp::addJob(kToday, client, type, QStringLiteral("R-1"), 42);
    QVERIFY(writeFile(app() + QStringLiteral("/templates/Letters/letter.doc"), "letter body"));
    QVERIFY(writeFile(app() + QStringLiteral("/reports/Summary_0214.xls"), "report body"));
}

// Automatic backup on closing: due only when more days than the interval have passed.
// Automatic backup on closing: daily on any earlier calendar day, weekly after seven days or more,
// monthly after a calendar month or more.
void tst_backup::dueCheck_data() {
    // Each row gives the state of the settings and whether a backup must follow. The days are
    // counted back from kToday, and -1 becomes an empty lastbu.
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("daysAgo"); // -1: never backed up
    QTest::addColumn<bool>("due");
    QTest::newRow("off, long overdue") << false << 1 << 100 << false;
    QTest::newRow("daily, yesterday") << true << 1 << 1 << true;
    QTest::newRow("daily, two days ago") << true << 1 << 2 << true;
    QTest::newRow("weekly, six days ago") << true << 7 << 6 << false;
    QTest::newRow("weekly, seven days ago") << true << 7 << 7 << true;
    // Thirty days before 14 February is 15 January, and a month from there ends on 15 February, so
    // nothing is due yet. The next row starts on 14 January and is due on the day. A rule that
    // only counted thirty days would get this row wrong.
    QTest::newRow("monthly, thirty days ago") << true << 30 << 30 << false;
    QTest::newRow("monthly, one month ago") << true << 30 << 31 << true;
    QTest::newRow("never backed up") << true << 30 << -1 << true;
    QTest::newRow("backed up today") << true << 1 << 0 << false;
}

void tst_backup::dueCheck() {
    QFETCH(bool, active);
    QFETCH(int, freq);
    QFETCH(int, daysAgo);
    QFETCH(bool, due);
    // Late in the evening: only calendar days count, not hours.
    TestApp::setToday(kToday, QTime(23, 59));
    // A negative count becomes an empty value and not a date, since a date of any kind would mean
    // that a backup had been made.
    const QVariant last = daysAgo < 0 ? QVariant() : QVariant(kToday.addDays(-daysAgo));
    const QString to = dest();
    setBu(active, freq, last, to);

    QVERIFY(modMain::GetBackUpInfo());

    // Both outcomes are compared as whole lists, so a check that finds nothing due must also stay
    // silent.
    QCOMPARE(TestApp::shownTexts(), due ? QStringList{kSuccess} : QStringList{});
    // The date moves to today only when a backup was made. The row of a backup made today passes
    // either way here and is decided by the snapshot list below.
    QCOMPARE(bu(QStringLiteral("lastbu")), due ? QVariant(kToday) : last);
    // The name is built from the pinned time, 23:59:00, which gives 235900 at its end.
    QCOMPARE(snapshotNames(to), due ? QStringList{"Quillwright 2024-02-14 235900"} : QStringList{});
    if (due) {
        QVERIFY(QFileInfo::exists(newestSnapshot(to) + QStringLiteral("/data/dB.mdb")));
        // Taking the first box is allowed because the comparison above has shown that there is
        // exactly one. The plain icon sets this message apart from the one about a damaged
        // database, which carries an exclamation mark.
        QCOMPARE(MessageBox::shown().first().icon, MessageBox::NoIcon);
    }
}

// The rule itself at the ends of months and for intervals of no option.
void tst_backup::dueRule_data() {
    QTest::addColumn<int>("freq");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("due");
    // February 2023 has no 31st, so the month that began on 31 January is over on its last day,
    // the 28th. The next row stops one day earlier and is not yet due.
    QTest::newRow("monthly, 31 January to 28 February")
        << 30 << QDate(2023, 1, 31) << QDate(2023, 2, 28) << true;
    QTest::newRow("monthly, 31 January to 27 February")
        << 30 << QDate(2023, 1, 31) << QDate(2023, 2, 27) << false;
    QTest::newRow("monthly, 15 March to 14 April") << 30 << QDate(2024, 3, 15) << QDate(2024, 4, 14) << false;
    QTest::newRow("monthly, 15 March to 15 April") << 30 << QDate(2024, 3, 15) << QDate(2024, 4, 15) << true;
    QTest::newRow("daily, across the new year") << 1 << QDate(2023, 12, 31) << QDate(2024, 1, 1) << true;
    // An interval of 0 is what the dialog stores when no option is chosen. It is treated like a
    // daily backup here: one calendar day is enough.
    QTest::newRow("no interval chosen, yesterday") << 0 << QDate(2024, 2, 13) << QDate(2024, 2, 14) << true;
    // From 1 to 14 February is 13 days, one short of the interval. The interval is not one that
    // the dialog offers, so the rule has to count days for it.
    QTest::newRow("fourteen days, thirteen ago") << 14 << QDate(2024, 2, 1) << QDate(2024, 2, 14) << false;
    // A date ahead of today, as after the clock was set back, gives a negative number of days and
    // starts no backup.
    QTest::newRow("a last backup in the future") << 7 << QDate(2024, 3, 1) << QDate(2024, 2, 14) << false;
}

void tst_backup::dueRule() {
    QFETCH(int, freq);
    QFETCH(QDate, last);
    QFETCH(QDate, today);
    QFETCH(bool, due);
    // The rule gets both dates as arguments and needs neither the settings file nor the clock, so
    // the ends of months can be tried without preparing anything.
    QCOMPARE(modMain::BackupDue(freq, last, today), due);
}

// The check the main window runs every hour: quiet when it succeeds, outspoken when it fails.
void tst_backup::hourlyCheck_data() {
    QTest::addColumn<QString>("path"); // "@" stands for a usable folder
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("outcome");
    QTest::newRow("due and done") << "@" << QStringList() << int(modMain::DueRun::Done);
    // The marker is a relative path and not an existing folder. The report shows it with the
    // separator that was put on the end, and the general failure message follows the report.
    QTest::newRow("due and failed") << "Not set"
                                    << QStringList{reportText(76, "Path not found: Not set/"), kDueFailed}
                                    << int(modMain::DueRun::Failed);
}

void tst_backup::hourlyCheck() {
    QFETCH(QString, path);
    QFETCH(QStringList, shown);
    QFETCH(int, outcome);
    if (path == QLatin1String("@"))
        path = dest();
    // Daily and last done yesterday makes both rows due, so only the folder decides how the run
    // ends.
    setBu(true, 1, kToday.addDays(-1), path);
    // With false the message of success is left out, while the two messages of a failure still
    // appear. The same check on closing does show the success.
    QCOMPARE(int(modMain::RunDueBackup(false)), outcome);
    QCOMPARE(TestApp::shownTexts(), shown);
    // Once done, the next hour finds nothing due.
    if (outcome == int(modMain::DueRun::Done))
        QCOMPARE(int(modMain::RunDueBackup(false)), int(modMain::DueRun::NotDue));
}

void tst_backup::closingTheMainWindowRunsTheCheck() {
    fillAppFolder();
    const QString to = dest();
    // Eight days are more than the weekly interval, so closing has to start a backup.
    setBu(true, 7, kToday.addDays(-8), to);
    mdiMain* m = TestApp::mainWindow();
    m->show();
    // close() gives true only when the window accepted the closing, so this also shows that a
    // backup does not keep the window open.
    QVERIFY(m->close());
    QCOMPARE(TestApp::shownTexts(), QStringList{kSuccess});
    // Opening the copy with its password and reading a saved name proves more than the file's
    // existence: the copy must be a complete database under the same key.
    QCOMPARE(scalarIn(newestSnapshot(to) + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select acctname from jobacct")),
             QVariant(QStringLiteral("O'Brien")));
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(kToday));
}

// The copies are made from closed databases: each opens with its password and holds what was saved.
// A snapshot is one dated folder; the databases in it open with their passwords and pass the check.
void tst_backup::copiesAreWholeAndOpen() {
    fillAppFolder();
    const QString to = dest();
    setBu(true, 1, kToday.addDays(-2), to);
    // Taken before the backup, to be compared with the copy's time at the end: a copy must carry
    // the modification time of its source and not the time of copying.
    const QDateTime letterTime =
        QFileInfo(app() + QStringLiteral("/templates/Letters/letter.doc")).lastModified();

    QVERIFY(modMain::GetBackUpInfo());

    // The listing includes hidden entries, so one name in it also means that the hidden working
    // folder of the run is gone.
    QCOMPARE(QDir(to).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{kSnapshotName});
    const QString snap = to + QLatin1Char('/') + kSnapshotName;
    QCOMPARE(QDir(snap).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"data", "reports", "templates"}));
    const QString copy = snap + QStringLiteral("/data/dB.mdb");
    QCOMPARE(scalarIn(copy, kDbPassword, QStringLiteral("select acctname from jobacct")),
             QVariant(QStringLiteral("O'Brien")));
    QCOMPARE(
        scalarIn(copy, kDbPassword, QStringLiteral("select joblines from jobs where jobreference='R-1'")),
        QVariant(qlonglong(42)));
    // SQLite answers this check with the single text "ok" when it finds nothing wrong, and with
    // descriptions of the problems otherwise.
    QCOMPARE(scalarIn(copy, kDbPassword, QStringLiteral("pragma integrity_check")),
             QVariant(QStringLiteral("ok")));
    // The settings were copied before the new backup date was written.
    const QString buCopy = snap + QStringLiteral("/data/BU.mdb");
    QCOMPARE(scalarIn(buCopy, kBuPassword, QStringLiteral("select path from bu where id=1")), QVariant(to));
    QCOMPARE(scalarIn(buCopy, kBuPassword, QStringLiteral("select lastbu from bu where id=1")),
             QVariant(kToday.addDays(-2)));
    QCOMPARE(readFile(snap + QStringLiteral("/templates/Letters/letter.doc")), QByteArray("letter body"));
    QCOMPARE(readFile(snap + QStringLiteral("/reports/Summary_0214.xls")), QByteArray("report body"));
    QCOMPARE(QFileInfo(snap + QStringLiteral("/templates/Letters/letter.doc")).lastModified(), letterTime);
    QVERIFY(!QFileInfo::exists(snap + QLatin1Char('/') + Snapshots::kDamagedMarker));
}

// A backup folder holding the single copy that earlier versions made: it is left as it is and the
// snapshot goes beside it.
void tst_backup::copyOverEarlierBackup() {
    fillAppFolder();
    const QString to = dest();
    // The old files lie under the names a snapshot uses inside its own folder, so writing into the
    // backup folder itself instead of a dated folder would show at once.
    QVERIFY(writeFile(to + QStringLiteral("/data/dB.mdb"), "an old, unreadable copy"));
    QVERIFY(writeFile(to + QStringLiteral("/data/notes.txt"), "only in the backup"));
    QVERIFY(writeFile(to + QStringLiteral("/templates/Letters/letter.doc"), "old letter"));
    QVERIFY(writeFile(to + QStringLiteral("/reports/Summary_0214.xls"), QByteArray(300 * 1024, 'x')));
    const auto before = snapshot(to);

    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));

    auto after = snapshot(to);
    // The loop has no step in its head because erase already returns the next element. What is
    // removed is the snapshot's folder and everything below it, as all these keys start with its
    // name; what remains must be the old content with its old times.
    for (auto it = after.begin(); it != after.end();)
        it = it.key().startsWith(kSnapshotName) ? after.erase(it) : std::next(it);
    QCOMPARE(after, before);
    QCOMPARE(scalarIn(to + QLatin1Char('/') + kSnapshotName + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select count(*) from jobs")),
             QVariant(qlonglong(1)));
    // BackUpFolders itself reports only failures. The message of success comes from its callers,
    // so none is expected here.
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_backup::trailingSeparator_data() {
    QTest::addColumn<bool>("withSeparator");
    QTest::newRow("without a trailing separator") << false;
    QTest::newRow("with a trailing separator") << true;
}

void tst_backup::trailingSeparator() {
    QFETCH(bool, withSeparator);
    // The blank and the apostrophe in the name go along through the path handling and the listing.
    const QString to = dest(QStringLiteral("O'Brien's backup"));
    QString path = withSeparator ? to + QLatin1Char('/') : to;
    QVERIFY(modMain::BackUpFolders(path));
    // The argument comes back with exactly one separator at its end, whether or not it had one
    // before. Callers that go on using the variable must reckon with that.
    QCOMPARE(path, to + QLatin1Char('/'));
    QCOMPARE(snapshotNames(to), QStringList{kSnapshotName});
    const QString snap = newestSnapshot(to);
    QVERIFY(QFileInfo::exists(snap + QStringLiteral("/data/BU.mdb")));
    // The application folder was not filled in this test, so these checks hold for the bare
    // folders: they belong to a snapshot even without a template or report added by the test.
    QVERIFY(QFileInfo(snap + QStringLiteral("/reports")).isDir());
    QVERIFY(QFileInfo(snap + QStringLiteral("/templates")).isDir());
}

// The due check with a folder that cannot take the backup: the copy's report, then the failure.
void tst_backup::noUsableFolder_data() {
    QTest::addColumn<QString>("path"); // "@" stands for the scratch folder
    QTest::addColumn<QString>("description");
    QTest::newRow("missing folder") << "@gone"
                                    << "Path not found: @gone/";
    QTest::newRow("the marker Not set") << "Not set"
                                        << "Path not found: Not set/";
    // With no text there is no path to name, so the description has a wording of its own.
    QTest::newRow("empty text") << ""
                                << "Path not found: no backup folder given";
    QTest::newRow("a file, not a folder") << "@file.txt"
                                          << "Path not found: @file.txt/";
}

void tst_backup::noUsableFolder() {
    QFETCH(QString, path);
    QFETCH(QString, description);
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("file.txt")), "x"));
    // The place marker is filled in here and not in the table because QtTest calls the "_data"
    // function before init(), when the scratch folder of this row does not exist yet.
    path.replace(QLatin1Char('@'), m_work->path() + QLatin1Char('/'));
    description.replace(QLatin1Char('@'), m_work->path() + QLatin1Char('/'));
    // Forty days are more than a calendar month, so the backup is due in each row and the folder
    // alone makes it fail.
    const QDate last = kToday.addDays(-40);
    setBu(true, 30, last, path);
    const auto before = snapshot(m_work->path());

    // The result tells whether the settings could be read, not whether the backup succeeded. That
    // is why it is true here although the copy fails.
    QVERIFY(modMain::GetBackUpInfo());

    QCOMPARE(TestApp::shownTexts(), (QStringList{reportText(76, description), kDueFailed}));
    // The date stays where it was, so the backup is still due and is tried again at the next
    // check.
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(last));
    QCOMPARE(snapshot(m_work->path()), before);
}

void tst_backup::insideTheApplicationFolder_data() {
    QTest::addColumn<QString>("sub");
    QTest::addColumn<bool>("throughLink"); // named by a link outside that points into the folder
    QTest::newRow("the application folder") << "" << false;
    QTest::newRow("a folder in it") << "/backup" << false;
    QTest::newRow("its data folder") << "/data" << false;
    // The text of this path lies outside the application folder. Only resolving the link shows
    // that the backup would copy the folder into itself.
    QTest::newRow("a link to a folder in it") << "/backup" << true;
    QTest::newRow("a way round through ..") << "/backup/../templates" << false;
}

void tst_backup::insideTheApplicationFolder() {
    QFETCH(QString, sub);
    QFETCH(bool, throughLink);
    QDir().mkpath(app() + sub);
    QString path = app() + sub;
    if (throughLink) {
        const QString link = m_work->filePath(QStringLiteral("looks outside"));
        QVERIFY(QFile::link(path, link));
        path = link;
    }
    // Taken after the subfolder was made, so that the comparison at the end shows only what
    // BackUpFolders did.
    const auto before = snapshot(app());
    QVERIFY(!modMain::BackUpFolders(path));
    // The variable is read after the call, so the expected text names the path as BackUpFolders
    // left it. The refusal has error number 75, while a folder that does not exist is reported
    // with 76.
    QCOMPARE(
        TestApp::shownTexts(),
        QStringList{reportText(75, QStringLiteral("Path/File access error: the backup folder may not be the "
                                                  "application's folder or lie inside it: ") +
                                       path)});
    QCOMPARE(snapshot(app()), before);
}

// A copy that fails part-way: the report names the copy, the application folder is untouched and
// the earlier backup's file of the same name is still whole.
// A snapshot that fails part-way is never named: the earlier snapshot stays whole, nothing half-made
// is left, and the application folder is untouched.
void tst_backup::failurePartWay_data() {
    QTest::addColumn<qlonglong>("limit"); // the largest file the process may write
    QTest::addColumn<QString>("expected");
    // The big template has 512 KiB and cannot be written under a limit of 128 KiB, while the
    // databases pass. Under the limit of 4 KiB in the next row the template would not fit either;
    // that the report then names dB.mdb means the databases are copied before the templates.
    QTest::newRow("full at a large template")
        << qlonglong(128 * 1024) << "Error 61 (Disk full: @templates/big.doc)";
    QTest::newRow("full at a database") << qlonglong(4 * 1024) << "Error 61 (Disk full: @data/dB.mdb)";
}

void tst_backup::failurePartWay() {
    QFETCH(qlonglong, limit);
    QFETCH(QString, expected);
    fillAppFolder();
    const QString to = dest();
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    const QStringList earlier = snapshotNames(to);
    const auto earlierContent = snapshot(to);
    // The template is new since the first snapshot and the job changes the database, so neither
    // can be linked to an earlier copy. Both have to be written again and therefore meet the
    // limit.
    QVERIFY(writeFile(app() + QStringLiteral("/templates/big.doc"), QByteArray(512 * 1024, 'n')));
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    // A later time gives the second run a name of its own, 110000 instead of 100000.
    TestApp::setToday(kToday, QTime(11, 0));
    const auto before = snapshot(app());
    MessageBox::clear();

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    small.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked only after the limit has been put back. A QVERIFY around this
    // call would leave the test on failure with the limit still in force for all tests after it.
    const bool ok = modMain::BackUpFolders(path);
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!ok);
    const QStringList shown = TestApp::shownTexts();
    QCOMPARE(shown.size(), 1);
    // The failing file is named inside the hidden folder of the unfinished snapshot.
    const QString head = expected.section(QLatin1Char('@'), 0, 0);
    const QString tail = expected.section(QLatin1Char('@'), 1) +
                         QStringLiteral(" in procedure BackUpFolders of Module modMain");
    QVERIFY2(shown.first().startsWith(head + to + QStringLiteral("/.Quillwright partial ")),
             qPrintable(shown.first()));
    QVERIFY2(shown.first().endsWith(tail), qPrintable(shown.first()));
    QCOMPARE(snapshot(app()), before);
    QCOMPARE(snapshotNames(to), earlier);
    // This covers contents and times of the earlier snapshot. Files linked between snapshots make
    // it matter: writing through a shared file would change the old snapshot too.
    QCOMPARE(snapshot(to), earlierContent);
    QCOMPARE(hiddenEntries(to), QStringList());
}

// What a run cut off by a crash or a power cut leaves is hidden, and the next run removes it.
void tst_backup::leftoversOfAnInterruptedRun() {
    fillAppFolder();
    const QString to = dest();
    // Two kinds of leftovers are laid out, a partial snapshot in the backup folder and a restore's
    // copy in the application folder. Neither counts as a snapshot, and a single backup has to
    // clear away both.
    QVERIFY(writeFile(to + QStringLiteral("/.Quillwright partial x1y2z3/data/dB.mdb"), "half a copy"));
    QVERIFY(writeFile(app() + QStringLiteral("/.Quillwright restore a1b2c3/data/dB.mdb"), "half a restore"));
    QCOMPARE(snapshotNames(to), QStringList());
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    QCOMPARE(hiddenEntries(to), QStringList());
    QCOMPARE(hiddenEntries(app()), QStringList());
    QCOMPARE(snapshotNames(to), QStringList{kSnapshotName});
}

// "@" stands for the folder of removable media. Only a path where a medium is missing is refused; a
// plain folder that is there and writable is used wherever it lies.
void tst_backup::driveNotReady_data() {
    QTest::addColumn<QString>("mount");  // the medium mounted there; empty: nothing mounted
    QTest::addColumn<QString>("folder"); // the backup folder, made beforehand unless it is the missing one
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("ready");
    QTest::newRow("medium not mounted") << ""
                                        << "@/user/USB STICK/backup" << false << false;
    QTest::newRow("medium mounted") << "@/user/USB STICK"
                                    << "@/user/USB STICK/backup" << true << true;
    QTest::newRow("a plain folder under the media folder") << ""
                                                           << "@/backup" << true << true;
    // Nothing is mounted, but the folder exists, so the path is accepted. The first row differs
    // only in that the folder is missing.
    QTest::newRow("a plain folder where a medium would be") << ""
                                                            << "@/user/USB STICK/backup" << true << true;
}

void tst_backup::driveNotReady() {
    QFETCH(QString, mount);
    QFETCH(QString, folder);
    QFETCH(bool, made);
    QFETCH(bool, ready);
    const QString media = m_work->filePath(QStringLiteral("media"));
    mount.replace(QLatin1Char('@'), media);
    // The replacement works in place, so it is done on a copy of the fetched text.
    const QString to = QString(folder).replace(QLatin1Char('@'), media);
    // The mount point of the medium is there either way.
    QDir().mkpath(media + QStringLiteral("/user/USB STICK"));
    if (made)
        QDir().mkpath(to);
    Shell::setRemovableRoots({media});
    // The lines have the form of the system's mount table: device, mount point, file system,
    // options and two numbers. The first line stands for the system's own disk and is there in
    // each row.
    QString table = QStringLiteral("/dev/vda / ext4 rw,relatime 0 0\n");
    // A blank separates the fields of the table, so one inside a mount point is written as the
    // octal escape \040. The path of the backup folder has an ordinary blank, and the two must
    // still be matched.
    if (!mount.isEmpty())
        table += QStringLiteral("/dev/sdb1 %1 vfat rw 0 0\n")
                     .arg(QString(mount).replace(QLatin1Char(' '), QStringLiteral("\\040")));
    Shell::setMountTable(table);
    const QDate last = kToday.addDays(-3);
    setBu(true, 1, last, to);

    QVERIFY(modMain::GetBackUpInfo());

    if (ready) {
        QCOMPARE(TestApp::shownTexts(), QStringList{kSuccess});
        QVERIFY(QFileInfo::exists(newestSnapshot(to) + QStringLiteral("/data/dB.mdb")));
    } else {
        QCOMPARE(TestApp::shownTexts(), (QStringList{QStringLiteral("Drive is not ready"), kDueFailed}));
        // The folder must not have been made. Creating it on the empty mount point would put the
        // backup on the system's own disk while the user believes it is on the medium.
        QVERIFY(!QFileInfo::exists(to));
        QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(last));
    }
}

// When the settings cannot be read the check reports it and lets the ordinary closing go on.
void tst_backup::settingsUnreadable_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("settings database missing") << "missing";
    QTest::newRow("settings database with another password") << "password";
}

void tst_backup::settingsUnreadable() {
    QFETCH(QString, how);
    const QString file = app() + QStringLiteral("/data/BU.mdb");
    QVERIFY(QFile::remove(file));
    // The job database under the settings' name is a sound file that the settings' password does
    // not open, so opening fails for another reason than a missing file.
    if (how == QLatin1String("password"))
        QVERIFY(QFile::copy(app() + QStringLiteral("/data/dB.mdb"), file));

    // False means that the settings could not be read. A backup that fails still gives true, as
    // noUsableFolder shows.
    QVERIFY(!modMain::GetBackUpInfo());

    const QStringList shown = TestApp::shownTexts();
    QCOMPARE(shown.size(), 1);
    // The number and the description depend on what went wrong with the file, so only the fixed
    // beginning and end of the report are compared.
    QVERIFY2(shown.first().startsWith(QLatin1String("Error ")), qPrintable(shown.first()));
    QVERIFY2(shown.first().endsWith(QLatin1String(") in procedure GetBackUpInfo of Module modMain")),
             qPrintable(shown.first()));
}

// "@" stands for a scratch folder holding the media folders; a mounted medium's folder exists.
void tst_backup::driveReadiness_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ready");
    const QString root = QStringLiteral("/dev/vda / ext4 rw 0 0\n");
    QTest::newRow("ordinary folder") << root << "@/home/user/Documents/QWR Backup" << true;
    QTest::newRow("medium not mounted") << root << "@/media/user/STICK/backup" << false;
    QTest::newRow("medium mounted") << root + "/dev/sdb1 @/media/user/STICK vfat rw 0 0\n"
                                    << "@/media/user/STICK/backup" << true;
    // A medium is mounted beside the one named. It must not make the path ready: the mount point
    // has to contain the path and not merely lie under the same root.
    QTest::newRow("another medium mounted") << root + "/dev/sdb1 @/media/user/OTHER vfat rw 0 0\n"
                                            << "@/media/user/STICK" << false;
    QTest::newRow("medium name with a blank")
        << root + "/dev/sdb1 @/run/media/user/MY\\040STICK vfat rw 0 0\n"
        << "@/run/media/user/MY STICK/b" << true;
    // The path lies below a removable root with nothing mounted on it, so it counts as a drive
    // without a medium.
    QTest::newRow("nothing mounted under /mnt") << root << "@/mnt/backup" << false;
    // The root itself is no medium but an ordinary folder, so it is ready although nothing is
    // mounted below it.
    QTest::newRow("the media folder itself") << root << "@/media" << true;
    // This mount is outside the removable roots and is listed in the table, but its folder is left
    // out when the others are made below. Being listed is not enough: the mount point must also
    // answer.
    QTest::newRow("mount that does not answer") << root + "/dev/sdc1 @/srv/gone ext4 rw 0 0\n"
                                                << "@/srv/gone/backup" << false;
    QTest::newRow("a relative path is no drive") << root << "Not set/" << true;
}

void tst_backup::driveReadiness() {
    QFETCH(QString, table);
    QFETCH(QString, path);
    QFETCH(bool, ready);
    const QString base = m_work->path();
    table.replace(QLatin1Char('@'), base);
    path.replace(QLatin1Char('@'), base);
    // Makes a folder for each mount point in the scratch folder, with the escape turned back into
    // a blank. The line for "/" does not start with the scratch path and the empty piece after the
    // last line break gives no mount point, so both are passed over; /srv/gone is left out on
    // purpose.
    for (const QString& line : table.split(QLatin1Char('\n'))) {
        const QString point =
            line.section(QLatin1Char(' '), 1, 1).replace(QStringLiteral("\\040"), QStringLiteral(" "));
        if (point.startsWith(base) && !point.contains(QLatin1String("/srv/gone")))
            QVERIFY(QDir().mkpath(point));
    }
    Shell::setRemovableRoots({base + "/media", base + "/run/media", base + "/mnt"});
    Shell::setMountTable(table);
    QCOMPARE(Shell::driveReady(path), ready);
}

void tst_backup::documentsFolder() {
    QCOMPARE(modMain::GetMyDocumentsLocation(nullptr), m_docs);
    // A folder that is reported but does not exist gives an empty text, the same as having no
    // Documents folder. The dialog's default folder then goes to the home folder.
    Shell::setDocumentsFolder(m_work->filePath(QStringLiteral("no such folder")));
    QCOMPARE(modMain::GetMyDocumentsLocation(nullptr), QString());
}

void tst_backup::dialogShowsSettings_data() {
    QTest::addColumn<QVariant>("freq");
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<QVariant>("lastbu");
    QTest::addColumn<QString>("shownDate");
    QTest::addColumn<bool>("active");
    // Dates appear as month, day and year without leading zeros, so 15 August 2004 is 8/15/2004.
    QTest::newRow("daily, active") << QVariant(1) << 0 << QVariant(QDate(2004, 8, 15)) << "8/15/2004" << true;
    QTest::newRow("weekly, inactive")
        << QVariant(7) << 1 << QVariant(QDate(2024, 1, 2)) << "1/2/2024" << false;
    QTest::newRow("monthly") << QVariant(30) << 2 << QVariant(QDate(2024, 12, 31)) << "12/31/2024" << true;
    // An interval that matches none of the three options leaves all of them unchecked. It is not
    // moved to the nearest one, and Cancel leaves the stored 14 as it is.
    QTest::newRow("an interval of no option")
        << QVariant(14) << -1 << QVariant(QDate(2024, 2, 1)) << "2/1/2024" << false;
    QTest::newRow("never backed up, no interval") << QVariant() << -1 << QVariant() << "Never" << false;
}

void tst_backup::dialogShowsSettings() {
    QFETCH(QVariant, freq);
    QFETCH(int, selected);
    QFETCH(QVariant, lastbu);
    QFETCH(QString, shownDate);
    QFETCH(bool, active);
    // A path with markup in it is shown as it is typed.
    const QString path = QStringLiteral("/media/x/O'Brien's <b>backup</b>");
    setBu(active, freq, lastbu, path);
    // The handler has to be queued before the menu entry is triggered, because trigger() does not
    // return until the dialog is closed. The handler must therefore also close it.
    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Backup"));
        const QStringList captions{"Daily", "Weekly", "Monthly"};
        const QStringList tags{"1", "7", "30"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dlg->optFreq[i]->objectName(), QStringLiteral("optFreq(%1)").arg(i));
            QCOMPARE(dlg->optFreq[i]->text(), captions.at(i));
            // Each option carries its interval in days as a property. These are the numbers stored
            // as freq, so they join the buttons to the due rule.
            QCOMPARE(dlg->optFreq[i]->property("Tag").toString(), tags.at(i));
            QCOMPARE(dlg->optFreq[i]->isChecked(), i == selected);
        }
        QCOMPARE(dlg->lblBU->text(), shownDate);
        QCOMPARE(dlg->lblPath->text(), path);
        QCOMPARE(dlg->lblPath->textFormat(), Qt::PlainText);
        QCOMPARE(dlg->chkActive->isChecked(), active);
        // No test value was set for the number of snapshots kept, so this is the default. At least
        // one must be kept.
        QCOMPARE(dlg->spnKeep->value(), 10);
        QCOMPARE(dlg->spnKeep->minimum(), 1);
        QVERIFY(dlg->cmdBackup->font().bold());
        QCOMPARE(dlg->cmdClose->text(), QStringLiteral("&Cancel"));
        dlg->cmdClose->click();
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    // No handler left means that the dialog really opened and the checks above ran. Without this
    // line a menu entry that does nothing would pass.
    QCOMPARE(Modal::pendingHandlers(), 0);
    QVERIFY(MessageBox::shown().isEmpty());
    // Cancel with a real folder stores nothing.
    QCOMPARE(bu(QStringLiteral("path")), QVariant(path));
    // The database gives whole numbers back with 64 bits, so the expected value is widened to
    // match. An empty interval must stay empty and not become 0.
    QCOMPARE(bu(QStringLiteral("freq")), freq.isNull() ? QVariant() : QVariant(freq.toLongLong()));
}

void tst_backup::firstOpeningNotSet() {
    const QString folder = m_docs + QStringLiteral("/QWR Backup");
    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->lblPath->text(), QStringLiteral("Not set"));
        // Opening the dialog already makes the default folder, while the label still says "Not
        // set" and nothing has been stored.
        QVERIFY(QFileInfo(folder).isDir());
        dlg->chkActive->setChecked(true);
        // Saving an active backup without a folder is refused: the message appears, the dialog
        // stays open and neither the check mark nor a path reaches the settings.
        dlg->cmdSave->click();
        QCOMPARE(TestApp::shownTexts(), QStringList{"You select a location to backup to."});
        QVERIFY(dlg->isVisible());
        QCOMPARE(bu(QStringLiteral("dobackup")), QVariant(false));
        QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("Not set")));
        dlg->cmdClose->click();
        QVERIFY(!dlg->isVisible());
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    // Cancel replaces the marker "Not set" with the default folder. A real path would be left
    // alone, as dialogShowsSettings checks.
    QCOMPARE(bu(QStringLiteral("path")), QVariant(folder));
    // Cancel stores only the folder.
    QCOMPARE(bu(QStringLiteral("dobackup")), QVariant(false));
    QCOMPARE(bu(QStringLiteral("freq")), QVariant(qlonglong(7)));

    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->lblPath->text(), folder);
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    QCOMPARE(Modal::pendingHandlers(), 0);
}

void tst_backup::defaultFolderWithoutDocuments() {
    // Without a Documents folder the default moves to the home folder, which init() has placed in
    // the scratch folder.
    Shell::setDocumentsFolder(QString());
    const QString folder = m_work->filePath(QStringLiteral("home/QWR Backup"));
    frmBackup dlg;
    QCOMPARE(dlg.DefaultFolder(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    // The dialog is not shown at all here. Its buttons work on a dialog that was only constructed,
    // which saves a handler.
    dlg.cmdClose->click();
    QCOMPARE(bu(QStringLiteral("path")), QVariant(folder));
}

void tst_backup::defaultFolderCannotBeMade() {
    // A file has the name that the default folder needs, so the folder cannot be created.
    QVERIFY(writeFile(m_docs + QStringLiteral("/QWR Backup"), "a file in the way"));
    setBu(false, 7, QDate(2024, 2, 1), m_work->path());
    frmBackup dlg;
    // The message comes while the dialog is being constructed, as nothing has been clicked yet.
    // The default folder is tried although the settings already name another one.
    QCOMPARE(TestApp::shownTexts(),
             QStringList{"The default backup folder could not be created:\r\n" + m_docs + "/QWR Backup"});
    // The dialog still shows the settings.
    QCOMPARE(dlg.lblPath->text(), m_work->path());
    QCOMPARE(dlg.lblBU->text(), QStringLiteral("2/1/2024"));
}

void tst_backup::changePath_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("chosen"); // the folder picked in the browse dialog; empty: cancelled
    QTest::addColumn<QString>("shown");  // "@default" for the default folder
    QTest::newRow("Yes: the default folder") << int(MessageBox::AnswerYes) << ""
                                             << "@default";
    QTest::newRow("No, then a folder chosen") << int(MessageBox::AnswerNo) << "/media/user/STICK/O'Brien"
                                              << "/media/user/STICK/O'Brien";
    QTest::newRow("No, then the browse cancelled") << int(MessageBox::AnswerNo) << ""
                                                   << "/srv/earlier";
}

void tst_backup::changePath() {
    QFETCH(int, answer);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    const QString folder = m_docs + QStringLiteral("/QWR Backup");
    // The default folder depends on the scratch folder, which is made anew for each row, so the
    // table holds only a marker for it.
    if (shown == QLatin1String("@default"))
        shown = folder;
    setBu(true, 30, QDate(2024, 2, 1), QStringLiteral("/srv/earlier"));
    // Both answers are set before the click, since the question and the browse dialog come up one
    // after the other inside it. In the row answered Yes the second answer is not used.
    MessageBox::setNextAnswer(MessageBox::Answer(answer));
    FileDialog::setNextAnswer(chosen);

    frmBackup dlg;
    dlg.cmdPath->click();

    QCOMPARE(dlg.lblPath->text(), shown);
    QCOMPARE(MessageBox::shown().size(), 1);
    const auto box = MessageBox::shown().first();
    QCOMPARE(
        box.text,
        QStringLiteral("It is recommended that you use the default path which copies this program's data,\r\n"
                       "templates and reports folders to your 'My Documents/QWR Backup' folder and \r\n"
                       "backup ALL of your important files at one time. Click 'Yes' to use the \r\n"
                       "default path or 'No' to select another location.  NOTE: This program will\r\n"
                       "not copy directly to a CD Drive."));
    QCOMPARE(box.title, QStringLiteral("Wait a minute!"));
    QCOMPARE(box.buttons, MessageBox::YesNo);
    QCOMPARE(box.icon, MessageBox::Exclamation);
    if (answer == MessageBox::AnswerNo) {
        QCOMPARE(FileDialog::asked().size(), 1);
        const auto asked = FileDialog::asked().first();
        QCOMPARE(asked.kind, QStringLiteral("folder"));
        QCOMPARE(asked.title, QStringLiteral("Browse to drive or folder"));
        QCOMPARE(asked.prompt, QStringLiteral("Select drive or folder you wish to backup to."));
        // Browsing starts in the default folder and not in the folder stored in the settings.
        QCOMPARE(asked.startDir, folder);
        QCOMPARE(dlg.objBD->Root, QStringLiteral("Desktop"));
    } else {
        QVERIFY(FileDialog::asked().isEmpty());
    }
    // Nothing is stored until Save.
    QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("/srv/earlier")));
    // Save is what carries the label's path into the settings. After a cancelled browse this is
    // the earlier path again, so the row also shows that cancelling loses nothing.
    dlg.cmdSave->click();
    QCOMPARE(bu(QStringLiteral("path")), QVariant(shown));
}

void tst_backup::save_data() {
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("option"); // -1: none
    QTest::addColumn<QVariant>("storedFreq");
    QTest::addColumn<qlonglong>("savedFreq");
    QTest::newRow("active, daily") << true << 0 << QVariant(7) << qlonglong(1);
    QTest::newRow("inactive, weekly") << false << 1 << QVariant(1) << qlonglong(7);
    QTest::newRow("active, monthly") << true << 2 << QVariant(1) << qlonglong(30);
    // The stored interval of 12 days matches no option, so none is checked when the dialog opens.
    // Saving in that state writes 0 and does not keep the 12.
    QTest::newRow("no option chosen") << true << -1 << QVariant(12) << qlonglong(0);
}

void tst_backup::save() {
    QFETCH(bool, active);
    QFETCH(int, option);
    QFETCH(QVariant, storedFreq);
    QFETCH(qlonglong, savedFreq);
    const QDate last(2024, 2, 1);
    // The opposite of the wanted check mark is stored first, so a Save that wrote nothing would be
    // noticed.
    setBu(!active, storedFreq, last, QStringLiteral("/srv/O'Brien's backup"));
    bool closed = false;
    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        dlg->chkActive->setChecked(active);
        if (option >= 0)
            dlg->optFreq[option]->setChecked(true);
        // Gives 2, 3, 4 and 5 for the options -1 to 2. Each differs from the default of 10 and
        // respects the minimum of 1.
        dlg->spnKeep->setValue(option + 3);
        dlg->cmdSave->click();
        // Read inside the handler, where the dialog still exists. After trigger() the pointer may
        // no longer be used.
        closed = !dlg->isVisible();
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    QVERIFY(closed);
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(bu(QStringLiteral("dobackup")), QVariant(active));
    QCOMPARE(bu(QStringLiteral("freq")), QVariant(savedFreq));
    QCOMPARE(bu(QStringLiteral("bukeep")), QVariant(qlonglong(option + 3)));
    QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("/srv/O'Brien's backup")));
    // Save must not touch the date of the last backup, or it would put off the next one.
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(last));
}

// Backup now uses the folder shown, saved or not, and discards the other edits.
void tst_backup::backupNow() {
    fillAppFolder();
    const QString to = dest(QStringLiteral("chosen"));
    setBu(false, 7, QDate(2024, 1, 1), QStringLiteral("/srv/stored"));
    // Answering No to the question about the default path leads on to the browse dialog, which
    // returns the folder set in the next line.
    MessageBox::setNextAnswer(MessageBox::AnswerNo);
    FileDialog::setNextAnswer(to);
    int result = -1;
    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        dlg->chkActive->setChecked(true);
        dlg->optFreq[2]->setChecked(true);
        dlg->cmdPath->click();
        QCOMPARE(dlg->lblPath->text(), to);
        // Takes the question about the path off the record, so that the list compared at the end
        // holds only the message of the backup.
        MessageBox::clear();
        dlg->cmdBackup->click();
        QVERIFY(!dlg->isVisible());
        // A backup that succeeds closes the dialog as accepted. The result is taken here, while
        // the dialog is still there.
        result = dlg->result();
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(TestApp::shownTexts(), QStringList{kSuccess});
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(kToday));
    // The check mark and the monthly option were changed in the dialog but not saved, so the
    // stored values must be the old ones. The chosen folder is not stored either; only the date of
    // the last backup moves.
    QCOMPARE(bu(QStringLiteral("dobackup")), QVariant(false));
    QCOMPARE(bu(QStringLiteral("freq")), QVariant(qlonglong(7)));
    QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("/srv/stored")));
    QCOMPARE(scalarIn(newestSnapshot(to) + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select acctname from jobacct")),
             QVariant(QStringLiteral("O'Brien")));
}

// Backup now before any folder was chosen uses the default folder, which the dialog has made, and
// stores it as the folder in use.
void tst_backup::backupNowFails() {
    fillAppFolder();
    const QDate last(2024, 1, 1);
    setBu(true, 7, last, QStringLiteral("Not set"));
    const QString folder = m_docs + QStringLiteral("/QWR Backup");
    bool closed = false;
    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->lblPath->text(), QStringLiteral("Not set"));
        dlg->cmdBackup->click();
        closed = !dlg->isVisible();
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    QVERIFY(closed);
    QCOMPARE(TestApp::shownTexts(), QStringList{kSuccess});
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(kToday));
    // The default folder is stored because the settings held only the marker. In backupNow, where
    // a real path was stored, the folder used is not written back.
    QCOMPARE(bu(QStringLiteral("path")), QVariant(folder));
    QCOMPARE(scalarIn(newestSnapshot(folder) + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select acctname from jobacct")),
             QVariant(QStringLiteral("O'Brien")));
}

void tst_backup::escapeLeavesAsCancel() {
    Modal::pushHandler([](QDialog* d) {
        QVERIFY(asBackup(d));
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    // The stored default folder shows that Escape takes the same way as the Cancel button. Merely
    // closing the dialog would have left "Not set" in the settings.
    QCOMPARE(bu(QStringLiteral("path")), QVariant(m_docs + QStringLiteral("/QWR Backup")));
}

// Four runs keeping two: the newest two stay, named by their time, " (2)" where the name is taken.
void tst_backup::snapshotsRotated() {
    fillAppFolder();
    const QString to = dest();
    setBu(false, 7, QVariant(), to);
    setKeep(2);
    // The first two runs share the same second, so the second needs a suffix. The others fall on
    // later days, and their seconds, 12 and 1, check that the time in the name has two digits for
    // each part.
    const QList<QDateTime> runs{QDateTime(kToday, QTime(9, 0)), QDateTime(kToday, QTime(9, 0)),
                                QDateTime(kToday.addDays(1), QTime(17, 5, 12)),
                                QDateTime(kToday.addDays(2), QTime(8, 0, 1))};
    QStringList seen;
    for (const QDateTime& when : runs) {
        platform::Clock::setNow(when);
        QString path = to;
        QVERIFY(modMain::BackUpFolders(path));
        // The newest name is noted after each run because rotation removes the first two later on.
        // It also shows that the name with " (2)" is listed as newer than the plain one.
        seen << snapshotNames(to).first();
    }
    QCOMPARE(seen, (QStringList{"Quillwright 2024-02-14 090000", "Quillwright 2024-02-14 090000 (2)",
                                "Quillwright 2024-02-15 170512", "Quillwright 2024-02-16 080001"}));
    QCOMPARE(snapshotNames(to),
             (QStringList{"Quillwright 2024-02-16 080001", "Quillwright 2024-02-15 170512"}));
    // The rotated snapshots' files are removed after the backup, on a thread of their own.
    Snapshots::waitForRemovals();
    QCOMPARE(hiddenEntries(to), QStringList());
}

// A second snapshot shares the unchanged files with the first and holds its own copy of the changed.
void tst_backup::unchangedFilesLinked() {
    fillAppFolder();
    const QString to = dest();
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    const QString first = newestSnapshot(to);
    // The report changes in both content and length, while the letter is left alone, so each kind
    // of file appears once in the second snapshot.
    QVERIFY(writeFile(app() + QStringLiteral("/reports/Summary_0214.xls"), "report body, changed"));
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    TestApp::setToday(kToday, QTime(11, 0));
    QVERIFY(modMain::BackUpFolders(path));
    const QString second = newestSnapshot(to);
    QVERIFY(first != second);

    const QString letter = QStringLiteral("/templates/Letters/letter.doc");
    // The same number means a hard link: both snapshots name one file, and its content stays until
    // the last of the names is removed.
    QCOMPARE(inode(second + letter), inode(first + letter));
    QCOMPARE(QFileInfo(second + letter).size(), qint64(11));
    const QString report = QStringLiteral("/reports/Summary_0214.xls");
    QVERIFY(inode(second + report) != inode(first + report));
    QCOMPARE(readFile(second + report), QByteArray("report body, changed"));
    // The older snapshot must still hold the old text. The changed report therefore has to be
    // written as a new file and not into the one that an earlier snapshot holds.
    QCOMPARE(readFile(first + report), QByteArray("report body"));
    // Databases written a moment before a snapshot are copied afresh, never shared with it.
    QVERIFY(inode(second + QStringLiteral("/data/BU.mdb")) != inode(first + QStringLiteral("/data/BU.mdb")));
    QCOMPARE(scalarIn(second + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select count(*) from jobs")),
             QVariant(qlonglong(2)));
    QCOMPARE(scalarIn(first + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select count(*) from jobs")),
             QVariant(qlonglong(1)));
    // The application's own file is never linked to a snapshot.
    QVERIFY(inode(app() + letter) != inode(first + letter));
}

void tst_backup::unchangedDatabaseLinked_data() {
    QTest::addColumn<QString>("change"); // what happens to the job database between the snapshots
    QTest::addColumn<bool>("jobsLinked");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("a job saved") << "job" << false;
    // The file's time is old again, but its content is not that of the first snapshot. An old time
    // alone must not be enough for linking.
    QTest::newRow("a job saved, its time set back") << "job, time back" << false;
    QTest::newRow("a page damaged") << "damage" << false;
    QTest::newRow("written just before the first snapshot") << "recent" << false;
}

// A database unchanged since the last good snapshot is linked to its copy there, neither copied
// nor checked again; a changed one is copied through the engine and checked.
void tst_backup::unchangedDatabaseLinked() {
    QFETCH(QString, change);
    QFETCH(bool, jobsLinked);
    fillAppFolder();
    // The extra clients make the database long enough for the position overwritten below to lie
    // inside it.
    for (int i = 0; i < 200; ++i)
        TestApp::addClient(QStringLiteral("Client %1 with a name long enough to fill pages").arg(i));
    const QString db = app() + QStringLiteral("/data/dB.mdb");
    const QString settingsDb = app() + QStringLiteral("/data/BU.mdb");
    // The settings file is made old in each row and not written again, so it has to be linked each
    // time. It is the counterpart to the job database, whose fate depends on the row. Without the
    // older time even an untouched file would be copied, as unchangedFilesLinked shows.
    QVERIFY(writtenAnHourAgo(settingsDb));
    if (change != QLatin1String("recent"))
        QVERIFY(writtenAnHourAgo(db));
    const QString to = dest();
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    const QString first = newestSnapshot(to);

    if (change.startsWith(QLatin1String("job")))
        TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    if (change == QLatin1String("job, time back"))
        QVERIFY(writtenAnHourAgo(db));
    if (change == QLatin1String("damage")) {
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The position is 3 * 4096 + 100 = 12388, so the 64 bytes lie inside the fourth block of
        // 4096 bytes, away from the start of the file. They are written past the database engine,
        // which learns of the change only when it reads the page. The file is closed at the end of
        // this block, before the backup starts.
        f.seek(3 * 4096 + 100);
        f.write(QByteArray(64, '\x5a'));
    }
    TestApp::setToday(kToday, QTime(11, 0));
    QStringList damaged;
    // A damaged database does not make the backup fail. The result is true, and the damage is
    // reported through the list.
    QVERIFY(modMain::BackUpFolders(path, &damaged));
    const QString second = newestSnapshot(to);
    QVERIFY(first != second);

    QCOMPARE(inode(second + QStringLiteral("/data/BU.mdb")), inode(first + QStringLiteral("/data/BU.mdb")));
    QCOMPARE(inode(second + QStringLiteral("/data/dB.mdb")) == inode(first + QStringLiteral("/data/dB.mdb")),
             jobsLinked);
    QCOMPARE(damaged.size(), change == QLatin1String("damage") ? 1 : 0);
    if (change.startsWith(QLatin1String("job")))
        QCOMPARE(scalarIn(second + QStringLiteral("/data/dB.mdb"), kDbPassword,
                          QStringLiteral("select count(*) from jobs")),
                 QVariant(qlonglong(2)));
    QCOMPARE(
        scalarIn(second + QStringLiteral("/data/BU.mdb"), kBuPassword, QStringLiteral("select id from bu")),
        QVariant(qlonglong(1)));
    // The snapshot's copies are never the live files.
    QVERIFY(inode(second + QStringLiteral("/data/dB.mdb")) != inode(db));
}

// The copy runs on a worker: the interface thread's timers keep ticking while it runs, and the
// hourly due check that falls meanwhile starts no second backup.
void tst_backup::windowRunsDuringTheBackup() {
    fillAppFolder();
    const QString to = dest();
    setBu(true, 1, kToday.addDays(-1), to);
    // The counters are atomic because the worker reads the ticks in its hook while the timer
    // raises them on the interface thread.
    std::atomic<int> ticks{0};
    std::atomic<int> dueMeanwhile{-1};
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] {
        // Yesterday's date and the daily interval make a backup due at this moment. That the check
        // still answers NotDue comes from the backup already running. The starting value of -1
        // would show that the check was not reached.
        if (++ticks == 5)
            dueMeanwhile = int(modMain::RunDueBackup(false));
    });
    timer.start();
    // The worker waits for ten ticks, so the fifth tick with its due check surely falls inside the
    // backup. If BackUpFolders blocked the interface thread, the ticks would not come and the hook
    // would give up after its limit.
    holdWorkerUntil([&ticks](platform::Background::Progress&) { return ticks >= 10; });
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QCOMPARE(dueMeanwhile.load(), int(modMain::DueRun::NotDue));
    QCOMPARE(snapshotNames(to).size(), 1);
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(QFileInfo::exists(newestSnapshot(to) + QStringLiteral("/data/dB.mdb")));
}

void tst_backup::cancelLeavesNoSnapshot_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a backup by hand") << "dialog";
    QTest::newRow("the due backup") << "due";
    QTest::newRow("a restore") << "restore";
}

// Cancel in the progress dialog stops the work: no partial snapshot is left, nothing is named or
// rotated away, no message is shown, and a due backup stays due.
void tst_backup::cancelLeavesNoSnapshot() {
    QFETCH(QString, how);
    fillAppFolder();
    const QString to = dest();
    setBu(true, 1, kToday.addDays(-1), to);
    // With only one snapshot kept, a second run that went through would push the first one out.
    // That its name is still there at the end therefore shows that rotation did not take place.
    setKeep(1);
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    const QStringList before = snapshotNames(to);
    const QMap<QString, QString> appBefore = snapshot(app());
    TestApp::setToday(kToday, QTime(11, 0));

    bool pressed = false;
    // Looks for the progress dialog among the open windows at each report of progress and presses
    // its button once; the flag prevents a second click. The dialog has a single push button of
    // interest, the one that cancels.
    platform::Background::setProgressObserver([&pressed](platform::Background::Progress&) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QProgressDialog*>(w);
            if (!pressed && dlg && dlg->objectName() == QLatin1String("dlgProgress"))
                if (auto* cancel = dlg->findChild<QPushButton*>()) {
                    pressed = true;
                    cancel->click();
                }
        }
    });
    // Holds the work until the click has been noticed. Without this a small backup could finish
    // before the dialog is even found.
    holdWorkerUntil([](platform::Background::Progress& p) { return p.cancelled(); });
    if (how == QLatin1String("dialog")) {
        bool cancelled = false;
        // Both a failure and a cancelled run give false, so the separate flag is what tells the
        // caller to stay quiet.
        QVERIFY(!modMain::BackUpFolders(path, nullptr, &cancelled));
        QVERIFY(cancelled);
    } else if (how == QLatin1String("due")) {
        QCOMPARE(modMain::RunDueBackup(true), modMain::DueRun::Cancelled);
        QCOMPARE(bu(QStringLiteral("lastbu")).toDate(), kToday.addDays(-1));
    } else {
        QVERIFY(!modMain::RestoreSnapshot(newestSnapshot(to), false));
    }
    QVERIFY(pressed);
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(snapshotNames(to), before);
    QCOMPARE(hiddenEntries(to), QStringList());
    QCOMPARE(hiddenEntries(app()), QStringList());
    QCOMPARE(snapshot(app()), appBefore);
}

// Names in any encoding arrive byte for byte, links stay links (never followed), and the office
// suite's lock files and a database's journal are left out.
void tst_backup::namesAndLinksKeptAsTheyAre() {
    fillAppFolder();
    // The byte e9 is an accented letter in Latin-1 but not valid UTF-8 on its own, so a QString
    // cannot be relied on to hold this name. The path is kept as bytes and the file is made with
    // the system's own calls.
    const QByteArray latin1Name = QFile::encodeName(app()) + "/templates/caf\xe9 notes.doc";
    {
        const int fd = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "latin", 5), ssize_t(5));
        ::close(fd);
    }
    const QString outside = m_work->filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/big.bin"), QByteArray(4096, 'o')));
    QVERIFY(QFile::link(outside, app() + QStringLiteral("/templates/Shared")));
    // This link is relative, the one before it is absolute, and the next points to nothing. All
    // three have to arrive as links with their text unchanged.
    QVERIFY(
        QFile::link(QStringLiteral("Letters/letter.doc"), app() + QStringLiteral("/templates/latest.doc")));
    QVERIFY(QFile::link(QStringLiteral("gone.doc"), app() + QStringLiteral("/templates/dangling.doc")));
    for (const char* lock :
         {"/templates/Letters/.~lock.letter.doc#", "/templates/lu12345abc.tmp",
          "/reports/.~lock.Summary_0214.xls#", "/reports/.qw-0123456789abcdef.part", "/data/dB.mdb-journal"})
        QVERIFY(writeFile(app() + QLatin1String(lock), "lock"));
    // The name starts with the same letters as the temporary file lu12345abc.tmp. It must be kept,
    // so the first letters alone may not decide what is left out.
    QVERIFY(writeFile(app() + QStringLiteral("/templates/lunch.doc"), "kept"));
    const QString to = dest();
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    const QString snap = newestSnapshot(to);

    const QByteArray copied = QFile::encodeName(snap) + "/templates/caf\xe9 notes.doc";
    struct stat st;
    // The copy is examined with the bytes of the original name, and its five bytes are the word
    // written above.
    QCOMPARE(::lstat(copied.constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), qint64(5));
    QCOMPARE(QFileInfo(snap + QStringLiteral("/templates/Shared")).symLinkTarget(), outside);
    QVERIFY(QFileInfo(snap + QStringLiteral("/templates/Shared")).isSymLink());
    QVERIFY(!QFileInfo::exists(snap + QStringLiteral("/templates/Shared/big.bin")) ||
            QFileInfo(snap + QStringLiteral("/templates/Shared")).isSymLink());
    // The relative text now leads to the letter inside the snapshot. Had the link been rewritten
    // to a full path, it would lead back into the application folder.
    QCOMPARE(QFile::symLinkTarget(snap + QStringLiteral("/templates/latest.doc")),
             snap + QStringLiteral("/templates/Letters/letter.doc"));
    QVERIFY(QFileInfo(snap + QStringLiteral("/templates/dangling.doc")).isSymLink());
    for (const char* lock :
         {"/templates/Letters/.~lock.letter.doc#", "/templates/lu12345abc.tmp",
          "/reports/.~lock.Summary_0214.xls#", "/reports/.qw-0123456789abcdef.part", "/data/dB.mdb-journal"})
        QVERIFY2(!QFileInfo(snap + QLatin1String(lock)).exists() &&
                     !QFileInfo(snap + QLatin1String(lock)).isSymLink(),
                 lock);
    QCOMPARE(readFile(snap + QStringLiteral("/templates/lunch.doc")), QByteArray("kept"));
}

// Another connection writes pairs of rows, each pair in one transaction, all through the backup: the
// copy holds whole pairs only and passes its check.
void tst_backup::writerDuringTheBackup() {
    const QString to = dest();
    std::atomic<int> committed{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    // The thread opens a connection of its own, since the point is a second writer beside the
    // backup. It records a failure in a flag instead of using QVERIFY, which would only return
    // from this function.
    std::thread writer([&] {
        Connection cn;
        DbError err;
        if (!cn.Open(modMain::sDBConn, &err)) {
            failed = true;
            return;
        }
        while (!stop) {
            // An immediate transaction takes the write lock at the start. If that or a later
            // statement fails because the database is busy, the pair is rolled back, does not
            // count, and the loop tries again.
            bool ok = cn.Execute(QStringLiteral("begin immediate"), {}, &err);
            for (int i = 0; ok && i < 2; ++i)
                ok = cn.Execute(QStringLiteral("insert into jobacct (acctname) values (?)"),
                                {QStringLiteral("pair %1").arg(committed.load())}, &err);
            if (ok && cn.Execute(QStringLiteral("commit"), {}, &err))
                ++committed;
            else
                cn.Execute(QStringLiteral("rollback"), {}, &err);
        }
    });
    // Waits for 20 pairs, so the writer is well under way and the copy cannot be empty. The second
    // condition ends the wait if the writer could not open the database.
    while (committed < 20 && !failed)
        std::this_thread::yield();
    const int before = committed;
    QString path = to;
    const bool ok = modMain::BackUpFolders(path);
    const int after = committed;
    // The thread is stopped and joined before the first check. A QVERIFY that left the function
    // earlier would destroy a thread still running, which ends the whole process.
    stop = true;
    writer.join();
    QVERIFY(!failed);
    QVERIFY(ok);
    const QString copy = newestSnapshot(to) + QStringLiteral("/data/dB.mdb");
    QCOMPARE(scalarIn(copy, kDbPassword, QStringLiteral("pragma integrity_check")),
             QVariant(QStringLiteral("ok")));
    const qlonglong rows =
        scalarIn(copy, kDbPassword, QStringLiteral("select count(*) from jobacct")).toLongLong();
    // Two rows are added per transaction and the database starts without clients, so an odd number
    // would mean that half a transaction was copied.
    QCOMPARE(rows % 2, qlonglong(0));
    // The copy must lie between what was committed before the backup and after it. With 20 pairs
    // before and 50 after, 40 to 100 rows are right.
    QVERIFY2(rows >= 2 * before && rows <= 2 * after,
             qPrintable(QStringLiteral("%1 rows, %2..%3 pairs").arg(rows).arg(before).arg(after)));
    QCOMPARE(hiddenEntries(newestSnapshot(to) + QStringLiteral("/data")), QStringList());
}

void tst_backup::damagedSource_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("an index out of step with its table") << "index";
    QTest::newRow("a page overwritten") << "page";
}

// A job database that fails its own check is still copied, the user is told, and the snapshot is
// marked damaged; it does not count among the snapshots kept.
void tst_backup::damagedSource() {
    QFETCH(QString, how);
    fillAppFolder();
    for (int i = 0; i < 200; ++i)
        TestApp::addClient(QStringLiteral("Client %1 with a name long enough to fill pages").arg(i));
    const QString to = dest();
    setBu(false, 7, QVariant(), to);
    // With one snapshot kept, the good snapshot would be rotated away by the second run if the
    // damaged one counted as its replacement.
    setKeep(1);
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    const QString good = newestSnapshot(to);
    const QString db = app() + QStringLiteral("/data/dB.mdb");
    if (how == QLatin1String("index")) {
        Connection cn;
        DbError err;
        QVERIFY(cn.Open(modMain::sDBConn, &err));
        // The index is first built in the ordinary way on the names. Its definition is then
        // changed to the id column, so the entries no longer agree with the table and the
        // integrity check finds it, although each page is readable.
        QVERIFY(cn.Execute(QStringLiteral("create index jobacct_name on jobacct (acctname)"), {}, &err));
        // The index's definition names another column than the one its entries were made from.
        QCOMPARE(sqlite3_exec(cn.handle(), "pragma writable_schema=on", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(cn.Execute(
            QStringLiteral("update sqlite_master set sql='CREATE INDEX jobacct_name ON jobacct (id)' "
                           "where name='jobacct_name'"),
            {}, &err));
    } else {
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Makes sure that the file is longer than 20480 bytes. The position written below, 12388,
        // then lies inside the data and does not lengthen the file.
        QVERIFY(f.size() > 5 * 4096);
        f.seek(3 * 4096 + 100);
        f.write(QByteArray(64, '\x5a'));
    }
    TestApp::setToday(kToday, QTime(11, 0));
    QStringList damaged;
    // The backup counts as done, because a copy of a damaged database may still be worth having.
    // The caller learns of the damage from the list and has to pass it on.
    QVERIFY(modMain::BackUpFolders(path, &damaged));
    QCOMPARE(damaged.size(), 1);
    QVERIFY2(damaged.first().startsWith(QLatin1String("data/dB.mdb: ")), qPrintable(damaged.first()));
    // The same list decides what the user sees: with an entry in it the message names the file and
    // carries a warning icon.
    modMain::ShowBackupDone(damaged);
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY(MessageBox::shown().first().text.contains(QLatin1String("data/dB.mdb")));
    QCOMPARE(MessageBox::shown().first().icon, MessageBox::Exclamation);

    const QString marked = newestSnapshot(to);
    QVERIFY(marked != good);
    QVERIFY(QFileInfo::exists(marked + QLatin1Char('/') + Snapshots::kDamagedMarker));
    QVERIFY(QFileInfo(marked + QStringLiteral("/data/dB.mdb")).size() > 0);
    const auto listed = Snapshots::list(QFile::encodeName(to).toStdString());
    // Both snapshots are still listed, newest first, so the first element is the damaged one.
    QCOMPARE(listed.size(), 2);
    QVERIFY(listed.at(0).damaged);
    QVERIFY(!listed.at(1).damaged);
    // With one kept, the good snapshot stays: the damaged one does not count.
    QCOMPARE(snapshotNames(to), (QStringList{QFileInfo(marked).fileName(), QFileInfo(good).fileName()}));
}

// A settings file made before snapshots has no column for the number kept: it is added, with its
// default, when the file is opened, and the dialog stores the number chosen.
void tst_backup::keepColumnOnOlderSettings() {
    auto hasColumn = [] {
        Recordset rs;
        DbError err;
        if (!rs.Open(modMain::sBUConn, QStringLiteral("pragma table_info(bu)"), {}, &err))
            return false;
        for (; !rs.Eof(); rs.MoveNext())
            if (rs.Fields(1).toString() == QLatin1String("bukeep"))
                return true;
        return false;
    };
    TestApp::freshFirstVersionAppFolder();
    // setBu names only columns that the older file already has, so it leaves the table as it is.
    // setKeep would add the missing column itself and spoil the test.
    setBu(true, 7, QDate(2024, 2, 1), m_work->path());
    // Constructing the dialog is enough to add the column, as the settings are read in the
    // process. The values already stored must survive it.
    frmBackup dlg;
    QVERIFY(hasColumn());
    QCOMPARE(dlg.spnKeep->value(), 10);
    QCOMPARE(bu(QStringLiteral("freq")), QVariant(qlonglong(7)));
    dlg.spnKeep->setValue(4);
    dlg.cmdSave->click();
    QCOMPARE(bu(QStringLiteral("bukeep")), QVariant(qlonglong(4)));
    // A second dialog reads the number from the file again, which shows that it was stored and not
    // only kept in the first dialog.
    frmBackup again;
    QCOMPARE(again.spnKeep->value(), 4);
}

// Two snapshots, then more work: the older snapshot is chosen and restored. The present state goes
// into a snapshot of its own first; the backup settings stay as they are.
void tst_backup::restoreChosenSnapshot() {
    fillAppFolder();
    const QString to = dest();
    setBu(true, 7, QVariant(), to);
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    QVERIFY(writeFile(app() + QStringLiteral("/templates/Letters/letter.doc"), "letter, second version"));
    TestApp::setToday(kToday, QTime(11, 0));
    QVERIFY(modMain::BackUpFolders(path));
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-3"), 8);
    QVERIFY(writeFile(app() + QStringLiteral("/templates/new since.doc"), "made after both"));
    // The settings are changed after both snapshots, to a daily interval and today's date. The
    // values in the snapshots are weekly and empty, so it can be told later which settings were
    // kept.
    setBu(true, 1, kToday, to);
    TestApp::setToday(kToday, QTime(12, 0));
    MessageBox::clear();

    // The second argument says whether a job is loaded, which would forbid the restore. At this
    // point the snapshots hold one and two jobs and the application three.
    frmRestore dlg(nullptr, false);
    QSignalSpy restored(&dlg, &frmRestore::restored);
    QCOMPARE(dlg.folder(), to);
    QCOMPARE(dlg.lstSnapshots->topLevelItemCount(), 2);
    // The columns read here are the time, the number of jobs and the state. The third column is
    // only checked for not being empty, as its content depends on the size of the files.
    const QStringList rows{
        dlg.lstSnapshots->topLevelItem(0)->text(0) + " | " + dlg.lstSnapshots->topLevelItem(0)->text(1) +
            " | " + dlg.lstSnapshots->topLevelItem(0)->text(3),
        dlg.lstSnapshots->topLevelItem(1)->text(0) + " | " + dlg.lstSnapshots->topLevelItem(1)->text(1) +
            " | " + dlg.lstSnapshots->topLevelItem(1)->text(3)};
    QCOMPARE(rows, (QStringList{"2/14/2024 11:00:00 | 2 | good", "2/14/2024 10:00:00 | 1 | good"}));
    QVERIFY(!dlg.lstSnapshots->topLevelItem(1)->text(2).isEmpty());
    // The list is ordered newest first, so the second entry is the snapshot of 10:00 with one job.
    dlg.lstSnapshots->setCurrentItem(dlg.lstSnapshots->topLevelItem(1));
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    dlg.cmdRestore->click();

    // Two messages are expected, the question and the confirmation. The snapshot that is taken
    // before the restore does not announce itself.
    QCOMPARE(TestApp::shownTexts().size(), 2);
    QVERIFY(TestApp::shownTexts().at(0).startsWith(
        QLatin1String("Restore the snapshot taken 2/14/2024 10:00:00?")));
    QCOMPARE(TestApp::shownTexts().at(1), QStringLiteral("The snapshot was restored."));
    QCOMPARE(restored.count(), 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(1)));
    QCOMPARE(readFile(app() + QStringLiteral("/templates/Letters/letter.doc")), QByteArray("letter body"));
    // A file made after the snapshot must be gone: the folder is replaced as a whole and not
    // merged with the old content.
    QVERIFY(!QFileInfo::exists(app() + QStringLiteral("/templates/new since.doc")));
    // The settings of now, not of the snapshot.
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(kToday));
    QCOMPARE(bu(QStringLiteral("freq")), QVariant(qlonglong(1)));
    // The safety snapshot holds the state before the restore.
    QCOMPARE(snapshotNames(to).size(), 3);
    QCOMPARE(snapshotNames(to).first(), QStringLiteral("Quillwright 2024-02-14 120000"));
    // Three jobs in the newest snapshot prove that it was taken before the folders were replaced.
    // Afterwards it would have held one.
    QCOMPARE(scalarIn(newestSnapshot(to) + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select count(*) from jobs")),
             QVariant(qlonglong(3)));
    QCOMPARE(readFile(newestSnapshot(to) + QStringLiteral("/templates/new since.doc")),
             QByteArray("made after both"));
    QCOMPARE(hiddenEntries(app()), QStringList());
    QCOMPARE(scalarIn(app() + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("pragma integrity_check")),
             QVariant(QStringLiteral("ok")));
}

void tst_backup::restoreRefused_data() {
    QTest::addColumn<bool>("jobLoaded");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shown");
    // The answer is Yes in this row, so a restore that wrongly asked its question would go ahead
    // and be noticed. Only the message about the loaded job may appear.
    QTest::newRow("while a job is loaded")
        << true << int(MessageBox::AnswerYes)
        << "A job is loaded. Save or cancel it before restoring a snapshot.";
    QTest::newRow("the question answered No")
        << false << int(MessageBox::AnswerNo) << "Restore the snapshot taken 2/14/2024 10:00:00?";
}

void tst_backup::restoreRefused() {
    QFETCH(bool, jobLoaded);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    fillAppFolder();
    const QString to = dest();
    setBu(true, 7, QVariant(), to);
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    MessageBox::clear();
    const auto appBefore = snapshot(app());
    const auto backupBefore = snapshot(to);

    frmRestore dlg(nullptr, jobLoaded);
    QSignalSpy restored(&dlg, &frmRestore::restored);
    MessageBox::setNextAnswer(MessageBox::Answer(answer));
    // No entry is selected before the click. In the row answered No the question still names the
    // snapshot of 10:00, so the dialog has chosen it by itself.
    dlg.cmdRestore->click();

    QCOMPARE(TestApp::shownTexts().size(), 1);
    QVERIFY2(TestApp::shownTexts().first().startsWith(shown), qPrintable(TestApp::shownTexts().first()));
    QCOMPARE(restored.count(), 0);
    // Neither folder may have changed, so refusing comes before the snapshot of the present state
    // is taken.
    QCOMPARE(snapshot(app()), appBefore);
    QCOMPARE(snapshot(to), backupBefore);
}

// A snapshot whose job database cannot be put in place: the list calls it unusable with the reason,
// and Restore refuses naming the file and the fault, before any safety snapshot, with the live folders
// as they were.
void tst_backup::unusableSnapshotRefused_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("problem");
    QTest::newRow("damaged") << "damaged"
                             << "it did not pass its integrity check";
    QTest::newRow("wrongly keyed, no password given") << "wrong key"
                                                      << "the password in use does not open it";
    QTest::newRow("truncated") << "truncated"
                               << "the file is cut short";
    // The reason is left open here, as an empty text is contained in any other. Only the name of
    // the file is then checked in the list and in the message.
    QTest::newRow("truncated at a page") << "truncated at a page"
                                         << "";
    QTest::newRow("empty") << "empty"
                           << "the file is empty";
    QTest::newRow("missing") << "missing"
                             << "the file is missing";
    QTest::newRow("a link to a missing file") << "dangling link"
                                              << "a link to a file that is missing";
    QTest::newRow("a folder") << "folder"
                              << "it is a folder";
    QTest::newRow("a FIFO") << "fifo"
                            << "it is not a regular file";
}

void tst_backup::unusableSnapshotRefused() {
    QFETCH(QString, fault);
    QFETCH(QString, problem);
    fillAppFolder();
    // These 40 jobs and the one from fillAppFolder go into the snapshot and make its database
    // larger. With R-2, added later, the live database has 42, the number compared at the end.
    for (int i = 0; i < 40; ++i)
        TestApp::addJob(kToday, 1, 1, QStringLiteral("Bulk-%1").arg(i), i);
    const QString to = dest();
    setBu(true, 7, QVariant(), to);
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    const QString db = newestSnapshot(to) + QStringLiteral("/data/dB.mdb");
    const QByteArray native = QFile::encodeName(db);
    const qint64 size = QFileInfo(db).size();
    // The positions and lengths used below are reckoned from this size, and the damage must fall
    // inside the file.
    QVERIFY(size > 4 * 1024);
    if (fault == QLatin1String("damaged")) {
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Overwrites 300 bytes that end 400 bytes before the end of the file. The length stays the
        // same, so only a check of the content can find it.
        f.seek(size - 700);
        f.write(QByteArray(300, 'x'));
    } else if (fault == QLatin1String("wrong key")) {
        DbError err;
        // The snapshot's copy gets another password while the application keeps its own, so the
        // file is sound but does not open with the password in use.
        QVERIFY2(DbPassword::rekeyFile(db, kDbPassword, QStringLiteral("another one"), &err),
                 qPrintable(err.description));
        Modal::pushHandler([](QDialog*) {}); // the password is asked for, and the dialog cancelled
    } else if (fault == QLatin1String("truncated")) {
        // The additional 100 bytes keep the cut off a page boundary, so the file ends in the
        // middle of a page. The next case cuts it at a round length instead.
        QVERIFY(::truncate(native.constData(), size / 2 + 100) == 0);
    } else if (fault == QLatin1String("truncated at a page")) {
        QVERIFY(::truncate(native.constData(), 2048) == 0);
    } else if (fault == QLatin1String("empty")) {
        QVERIFY(::truncate(native.constData(), 0) == 0);
    } else if (fault == QLatin1String("missing")) {
        QVERIFY(QFile::remove(db));
    } else if (fault == QLatin1String("dangling link")) {
        QVERIFY(QFile::remove(db));
        QVERIFY(QFile::link(m_work->filePath(QStringLiteral("nowhere.mdb")), db));
    } else if (fault == QLatin1String("folder")) {
        QVERIFY(QFile::remove(db));
        QVERIFY(QDir().mkpath(db));
    } else if (fault == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(db));
        // Opening a FIFO for reading waits until somebody writes to it. The kind of file therefore
        // has to be checked before it is opened, or the list would hang.
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    }
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    MessageBox::clear();
    const auto appBefore = snapshot(app());
    // Compared again at the end: an unchanged list of names shows that no snapshot of the present
    // state was taken for a restore that could not work.
    const QStringList namesBefore = snapshotNames(to);

    frmRestore dlg(nullptr, false);
    QCOMPARE(dlg.lstSnapshots->topLevelItemCount(), 1);
    QTreeWidgetItem* item = dlg.lstSnapshots->topLevelItem(0);
    QCOMPARE(item->text(3), QStringLiteral("unusable"));
    // The state column says only "unusable"; the reason is in its tooltip and names the file
    // first. The message after the click must carry the same reason.
    const QString reason = item->toolTip(3);
    QVERIFY2(reason.startsWith(QLatin1String("data/dB.mdb: ")) && reason.contains(problem),
             qPrintable(reason));
    // Yes is prepared so that a restore which did ask its question would run, and the comparisons
    // below would show it.
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    dlg.cmdRestore->click();

    if (fault == QLatin1String("wrong key")) {
        // Cancelling the password leaves everything as it was, with nothing more to say.
        QCOMPARE(Modal::pendingHandlers(), 0);
        QCOMPARE(TestApp::shownTexts(), QStringList());
    } else {
        QCOMPARE(TestApp::shownTexts().size(), 1);
        const QString shown = TestApp::shownTexts().first();
        QVERIFY2(shown.startsWith(QLatin1String("This snapshot cannot be restored; nothing was changed.")) &&
                     shown.contains(QLatin1String("data/dB.mdb: ")) && shown.contains(problem),
                 qPrintable(shown));
    }
    QCOMPARE(snapshot(app()), appBefore);
    QCOMPARE(snapshotNames(to), namesBefore);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(42)));
    QCOMPARE(hiddenEntries(app()), QStringList());
}

// The snapshot's database goes away after the checks: the restore still puts nothing in place.
void tst_backup::databaseRemovedDuringTheRestore() {
    const QString to = backedUpAppFolder();
    const QString chosen = newestSnapshot(to);
    // Shows that the snapshot was good until its database is removed in the next line, so the
    // failure below has that one cause.
    QVERIFY(modMain::SnapshotFaults(chosen).isEmpty());
    QVERIFY(QFile::remove(chosen + QStringLiteral("/data/dB.mdb")));
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    const auto appBefore = snapshot(app());

    DbError err;
    // Snapshots::restore is called directly, below the checks that modMain and the dialog make
    // first. It must therefore notice the missing file itself, before it puts any folder in place.
    QVERIFY(!Snapshots::restore(QFile::encodeName(chosen).toStdString(),
                                QFile::encodeName(app()).toStdString(),
                                {Snapshots::Database{"dB.mdb", kDbPassword, {}}},
                                {Snapshots::Database{"BU.mdb", kBuPassword, {}}}, &err));
    QVERIFY2(err.description.contains(QLatin1String("data/dB.mdb")) &&
                 err.description.contains(QLatin1String("missing")),
             qPrintable(err.description));
    QCOMPARE(snapshot(app()), appBefore);
    QCOMPARE(hiddenEntries(app()), QStringList());
}

// A job database kept elsewhere through a link is backed up as the file it names, and a snapshot
// holding a link is restored as a regular file: the live database never becomes a link.
void tst_backup::linkedDatabaseCopiedAsAFile() {
    fillAppFolder();
    const QString elsewhere = m_work->filePath(QStringLiteral("elsewhere.mdb"));
    // The live database moves out of the folder and a link takes its place, as if the user kept it
    // elsewhere. Links among the templates stay links, but this one has to be followed.
    QVERIFY(QFile::rename(app() + QStringLiteral("/data/dB.mdb"), elsewhere));
    QVERIFY(QFile::link(elsewhere, app() + QStringLiteral("/data/dB.mdb")));
    const QString to = dest();
    setBu(true, 7, QVariant(), to);
    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));
    const QFileInfo copied(newestSnapshot(to) + QStringLiteral("/data/dB.mdb"));
    QVERIFY(!copied.isSymLink());
    QVERIFY(copied.isFile());
    QCOMPARE(scalarIn(copied.filePath(), kDbPassword, QStringLiteral("select count(*) from jobs")),
             QVariant(qlonglong(1)));

    // Now the snapshot's file is a link to a database outside, and the live one a plain file again.
    const QString outside = m_work->filePath(QStringLiteral("outside.mdb"));
    // The roles are turned round: the snapshot's good copy moves out and is replaced by a link to
    // it.
    QVERIFY(QFile::rename(copied.filePath(), outside));
    QVERIFY(QFile::link(outside, copied.filePath()));
    // Removes only the link; the database it pointed to stays and is copied back in the next line
    // as a plain file.
    QVERIFY(QFile::remove(app() + QStringLiteral("/data/dB.mdb")));
    QVERIFY(QFile::copy(elsewhere, app() + QStringLiteral("/data/dB.mdb")));
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    MessageBox::clear();
    QVERIFY(modMain::RestoreSnapshot(newestSnapshot(to), false));
    const QFileInfo live(app() + QStringLiteral("/data/dB.mdb"));
    QVERIFY(!live.isSymLink());
    QVERIFY(live.isFile());
    // One job is the content of the file outside, without R-2, so the link was followed and its
    // target copied.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(1)));
    QCOMPARE(TestApp::shownTexts(), QStringList());
}

// A snapshot taken before the password was changed: Restore asks for its password, and the restored
// file has the password in use, so the running program and the next start read it.
void tst_backup::snapshotOnAnotherPassword() {
    const QString to = backedUpAppFolder();
    const QString older = QStringLiteral("the password before");
    DbError err;
    // Changing the password of the snapshot's copy has the same effect as a password changed in
    // the application after the snapshot was taken.
    QVERIFY(
        DbPassword::rekeyFile(newestSnapshot(to) + QStringLiteral("/data/dB.mdb"), kDbPassword, older, &err));
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    MessageBox::clear();

    frmRestore dlg(nullptr, false);
    // The list tries only the password in use, so it calls the snapshot unusable. Restore still
    // offers it a chance by asking for another password.
    QCOMPARE(dlg.lstSnapshots->topLevelItem(0)->text(3), QStringLiteral("unusable"));
    QString asked;
    // Stands in for the user: keeps the text of the question for the check below, enters the
    // earlier password and accepts. Cancelling at this place is covered by
    // unusableSnapshotRefused.
    Modal::pushHandler([&](QDialog* d) {
        asked = d->findChild<QLabel*>()->text();
        d->findChild<QLineEdit*>(QStringLiteral("txtSnapshotPassword"))->setText(older);
        d->accept();
    });
    MessageBox::setNextAnswer(MessageBox::AnswerYes);
    dlg.cmdRestore->click();
    QVERIFY2(
        asked.startsWith(QLatin1String("The password in use does not open data/dB.mdb of this snapshot")),
        qPrintable(asked));
    QCOMPARE(TestApp::shownTexts().last(), QStringLiteral("The snapshot was restored."));
    // Both directions are checked. The file must open with the password in use and no longer with
    // the earlier one, so it was converted and not just copied.
    QCOMPARE(DbPassword::check(app() + QStringLiteral("/data/dB.mdb"), kDbPassword),
             DbPassword::Check::Opens);
    QCOMPARE(DbPassword::check(app() + QStringLiteral("/data/dB.mdb"), older), DbPassword::Check::Refused);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(1)));
}

namespace {
// The seam is a plain function and can capture nothing, so the row's number reaches it through
// this variable. It is set before the fork and the child inherits it; -1 matches no step.
int gKillAt = -1;
void killAtSeam(int swapped) {
    // Leaves the process at once, without destructors or exit handlers, much as a kill would. The
    // exit code 0 tells the parent that the wanted step was reached.
    if (swapped == gKillAt)
        ::_exit(0);
}
} // namespace

// A restore killed before, between and after its folder swaps: the next start finishes it, so the
// three folders are the snapshot's, and removes the hidden copy. When the copy of a folder not yet
// swapped is gone, the swapped ones go back instead: all three as before.
void tst_backup::restoreKilledBetweenSwaps_data() {
    QTest::addColumn<int>("killAt");
    QTest::addColumn<bool>("copyLost");
    // The number counts the folders already swapped: 0 is after the marker is written and before
    // the first swap, then come reports, data and templates in that order.
    QTest::newRow("after the marker") << 0 << false;
    QTest::newRow("after reports") << 1 << false;
    QTest::newRow("after data") << 2 << false;
    QTest::newRow("after templates") << 3 << false;
    QTest::newRow("after reports, templates' copy lost") << 1 << true;
}

void tst_backup::restoreKilledBetweenSwaps() {
    QFETCH(int, killAt);
    QFETCH(bool, copyLost);
    const QString to = backedUpAppFolder();
    const QString chosen = newestSnapshot(to);
    // One thing is changed in each of the three folders, so the checks at the end can tell for
    // each whether it holds the snapshot or the later state.
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    QVERIFY(writeFile(app() + QStringLiteral("/templates/Letters/letter.doc"), "letter, later"));
    QVERIFY(writeFile(app() + QStringLiteral("/reports/Summary_0214.xls"), "report, later"));

    gKillAt = killAt;
    // The restore runs in a child process, so its sudden end leaves the test itself alive with
    // only the files on disk to look at.
    const pid_t child = ::fork();
    if (child == 0) {
        Snapshots::setSwapSeam(killAtSeam);
        DbError err;
        Snapshots::restore(QFile::encodeName(chosen).toStdString(), QFile::encodeName(app()).toStdString(),
                           {Snapshots::Database{"dB.mdb", kDbPassword, {}}},
                           {Snapshots::Database{"BU.mdb", kBuPassword, {}}}, &err);
        ::_exit(1); // not killed: the seam was not reached
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The child exits with 1 when the restore runs to its end without meeting the seam. Only 0
    // shows that it was stopped at the planned place.
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The marker is what tells the next start that a restore was under way, so it must outlive the
    // child.
    QVERIFY(QFileInfo::exists(app() + QStringLiteral("/.Quillwright restoring")));
    if (copyLost) {
        // The blank at the end of the filter separates the folder of copies, ".Quillwright restore
        // ...", from the marker, ".Quillwright restoring".
        const QStringList copies = hiddenEntries(app()).filter(QStringLiteral(".Quillwright restore "));
        QCOMPARE(copies.size(), 1);
        QDir(app() + QLatin1Char('/') + copies.first() + QStringLiteral("/templates")).removeRecursively();
    }

    // Does what the next start of the application would do. It either completes the remaining
    // swaps or, when a copy needed for them is missing, undoes those already made.
    Snapshots::finishInterrupted(QFile::encodeName(app()).toStdString());
    QCOMPARE(hiddenEntries(app()), QStringList());
    // The database file was exchanged behind this process's back, so keys remembered for the
    // former file are dropped before the new one is opened.
    Connection::forgetDerivedKeys();
    const bool restored = !copyLost;
    // The snapshot has one job, the later state two. The three comparisons have to agree: a
    // mixture of old and new folders is the result that must not occur.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")),
             QVariant(qlonglong(restored ? 1 : 2)));
    QCOMPARE(readFile(app() + QStringLiteral("/templates/Letters/letter.doc")),
             QByteArray(restored ? "letter body" : "letter, later"));
    QCOMPARE(readFile(app() + QStringLiteral("/reports/Summary_0214.xls")),
             QByteArray(restored ? "report body" : "report, later"));
}

// A snapshot on a medium that cannot be written: the safety snapshot goes to the backup folder in use.
void tst_backup::restoreFromAReadOnlyMedium() {
    fillAppFolder();
    const QString medium = dest(QStringLiteral("stick"));
    QString path = medium;
    QVERIFY(modMain::BackUpFolders(path));
    // The backup folder in the settings is another one than the folder with the snapshot, so it
    // can be seen where the snapshot of the present state goes.
    const QString inUse = dest();
    setBu(true, 7, QVariant(), inUse);
    // The folder is mounted onto itself and then mounted again read-only. Linux needs two calls,
    // because the read-only flag is ignored in the call that makes a bind mount. Without the right
    // to mount, the test is skipped.
    if (::mount(QFile::encodeName(medium).constData(), QFile::encodeName(medium).constData(), nullptr,
                MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, QFile::encodeName(medium).constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                nullptr) != 0) {
        ::umount(QFile::encodeName(medium).constData());
        QSKIP("a read-only medium cannot be made here (no right to mount)");
    }
    // Runs however the test ends, also through a failed check, and before cleanup() deletes the
    // scratch folder, which could not be emptied while the read-only mount is there. MNT_DETACH
    // takes the mount away even if a file on it is still open.
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(medium).constData(), MNT_DETACH); });
    TestApp::addJob(kToday, 1, 1, QStringLiteral("R-2"), 7);
    MessageBox::clear();
    QVERIFY(modMain::RestoreSnapshot(newestSnapshot(medium), false));
    QCOMPARE(TestApp::shownTexts(), QStringList());
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")), QVariant(qlonglong(1)));
    QCOMPARE(snapshotNames(inUse).size(), 1);
    // Two jobs are the state before the restore, so this snapshot was taken in time; the live
    // database has gone back to one.
    QCOMPARE(scalarIn(newestSnapshot(inUse) + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select count(*) from jobs")),
             QVariant(qlonglong(2)));
}

// Makes the application object that dialogs and timers need and runs the slots of the class. The
// moc file is included after it because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(tst_backup)
#include "tst_backup.moc"
