// Backups: the due check on closing, the folder copy, the backup dialog and the shell's drive check.
#include "app/mdiMain.h"
#include "backup/BackupRoutines.h"
#include "backup/frmBackup.h"
#include "core/TextRules.h"
#include "core/modMain.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Shell.h"
#include "support/TestApp.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using platform::FileDialog;
using platform::MessageBox;
using platform::Modal;
using platform::Shell;

namespace {

const QString kDbPassword = QStringLiteral("kqRW3071TeP");
const QString kBuPassword = QStringLiteral("xH203");
const QString kDueFailed = QStringLiteral("Backup failed - please check your backup settings.");
const QString kSuccess = QStringLiteral("Backup was successful.");
const QDate kToday(2024, 2, 14);

QString reportText(long number, const QString& description) {
    return QStringLiteral("Error %1 (%2) in procedure BackUpFolders of Module modMain")
        .arg(number)
        .arg(description);
}

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry of a folder with a hash of its content and its modification time, to see that nothing
// in it was changed.
QMap<QString, QString> snapshot(const QString& folder) {
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        QString value = fi.isDir()
                            ? QStringLiteral("dir")
                            : QString::fromLatin1(
                                  QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex());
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

void setBu(bool active, const QVariant& freq, const QVariant& lastbu, const QString& path) {
    Connection cn;
    DbError err;
    QVERIFY2(cn.Open(modMain::sBUConn, &err) &&
                 cn.Execute(QStringLiteral("update bu set dobackup=?,freq=?,lastbu=?,path=? where id=1"),
                            {active, freq, lastbu, path}, &err),
             qPrintable(err.description));
}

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
    Recordset rs;
    DbError err;
    if (!rs.Open(Connection::makeConnectionString(file, password), sql, {}, &err))
        return QStringLiteral("<cannot open: %1>").arg(err.description);
    return rs.Eof() ? QVariant() : rs.Fields(0);
}

frmBackup* asBackup(QDialog* d) {
    auto* dlg = qobject_cast<frmBackup*>(d);
    if (!dlg)
        qWarning("the dialog shown is not the backup dialog");
    return dlg;
}

} // namespace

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
    void cleanup() { m_work.reset(); }

    void dueCheck_data();
    void dueCheck();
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
    QString dest(const QString& name = QStringLiteral("Backup"));
    void fillAppFolder();
    QString app() const { return TestApp::appFolder(); }

    std::unique_ptr<QTemporaryDir> m_work;
    QString m_docs;
};

void tst_backup::init() {
    TestApp::freshAppFolder();
    TestApp::setToday(kToday);
    Shell::setTestMode(true);
    m_work = std::make_unique<QTemporaryDir>();
    m_docs = m_work->filePath(QStringLiteral("Documents"));
    QDir().mkpath(m_docs);
    Shell::setDocumentsFolder(m_docs);
    Shell::setHomeFolder(m_work->filePath(QStringLiteral("home")));
    QDir().mkpath(m_work->filePath(QStringLiteral("home")));
}

QString tst_backup::dest(const QString& name) {
    const QString d = m_work->filePath(name);
    QDir().mkpath(d);
    return d;
}

void tst_backup::fillAppFolder() {
    const long client = TestApp::addClient(QStringLiteral("O'Brien"));
    const long type = TestApp::addType(client, QStringLiteral("Clinic notes"), QStringLiteral("0.12"),
                                       QStringLiteral("Line"), 65);
    TestApp::addJob(kToday, client, type, QStringLiteral("R-1"), 42);
    QVERIFY(writeFile(app() + QStringLiteral("/templates/Letters/letter.doc"), "letter body"));
    QVERIFY(writeFile(app() + QStringLiteral("/reports/Summary_0214.xls"), "report body"));
}

// Automatic backup on closing: due only when more days than the interval have passed.
void tst_backup::dueCheck_data() {
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("daysAgo"); // -1: never backed up
    QTest::addColumn<bool>("due");
    QTest::newRow("off, long overdue") << false << 1 << 100 << false;
    QTest::newRow("daily, yesterday") << true << 1 << 1 << false;
    QTest::newRow("daily, two days ago") << true << 1 << 2 << true;
    QTest::newRow("weekly, seven days ago") << true << 7 << 7 << false;
    QTest::newRow("weekly, eight days ago") << true << 7 << 8 << true;
    QTest::newRow("monthly, thirty days ago") << true << 30 << 30 << false;
    QTest::newRow("monthly, thirty-one days ago") << true << 30 << 31 << true;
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
    const QVariant last = daysAgo < 0 ? QVariant() : QVariant(kToday.addDays(-daysAgo));
    const QString to = dest();
    setBu(active, freq, last, to);

    QVERIFY(modMain::GetBackUpInfo());

    QCOMPARE(TestApp::shownTexts(), due ? QStringList{kSuccess} : QStringList{});
    QCOMPARE(bu(QStringLiteral("lastbu")), due ? QVariant(kToday) : last);
    QCOMPARE(QFileInfo::exists(to + QStringLiteral("/data/dB.mdb")), due);
    if (due)
        QCOMPARE(MessageBox::shown().first().icon, MessageBox::NoIcon);
}

void tst_backup::closingTheMainWindowRunsTheCheck() {
    fillAppFolder();
    const QString to = dest();
    setBu(true, 7, kToday.addDays(-8), to);
    mdiMain* m = TestApp::mainWindow();
    m->show();
    QVERIFY(m->close());
    QCOMPARE(TestApp::shownTexts(), QStringList{kSuccess});
    QCOMPARE(scalarIn(to + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select acctname from jobacct")),
             QVariant(QStringLiteral("O'Brien")));
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(kToday));
}

// The copies are made from closed databases: each opens with its password and holds what was saved.
void tst_backup::copiesAreWholeAndOpen() {
    fillAppFolder();
    const QString to = dest();
    setBu(true, 1, kToday.addDays(-2), to);
    const QDateTime letterTime =
        QFileInfo(app() + QStringLiteral("/templates/Letters/letter.doc")).lastModified();

    QVERIFY(modMain::GetBackUpInfo());

    const QString copy = to + QStringLiteral("/data/dB.mdb");
    QCOMPARE(scalarIn(copy, kDbPassword, QStringLiteral("select acctname from jobacct")),
             QVariant(QStringLiteral("O'Brien")));
    QCOMPARE(
        scalarIn(copy, kDbPassword, QStringLiteral("select joblines from jobs where jobreference='R-1'")),
        QVariant(qlonglong(42)));
    QCOMPARE(scalarIn(copy, kDbPassword, QStringLiteral("pragma integrity_check")),
             QVariant(QStringLiteral("ok")));
    // The settings were copied before the new backup date was written.
    const QString buCopy = to + QStringLiteral("/data/BU.mdb");
    QCOMPARE(scalarIn(buCopy, kBuPassword, QStringLiteral("select path from bu where id=1")), QVariant(to));
    QCOMPARE(scalarIn(buCopy, kBuPassword, QStringLiteral("select lastbu from bu where id=1")),
             QVariant(kToday.addDays(-2)));
    QCOMPARE(readFile(to + QStringLiteral("/templates/Letters/letter.doc")), QByteArray("letter body"));
    QCOMPARE(readFile(to + QStringLiteral("/reports/Summary_0214.xls")), QByteArray("report body"));
    QCOMPARE(QFileInfo(to + QStringLiteral("/templates/Letters/letter.doc")).lastModified(), letterTime);
    QCOMPARE(QDir(to).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"data", "reports", "templates"}));
    QCOMPARE(leftovers(to), QStringList());
}

void tst_backup::copyOverEarlierBackup() {
    fillAppFolder();
    const QString to = dest();
    QVERIFY(writeFile(to + QStringLiteral("/data/dB.mdb"), "an old, unreadable copy"));
    QVERIFY(writeFile(to + QStringLiteral("/data/notes.txt"), "only in the backup"));
    QVERIFY(writeFile(to + QStringLiteral("/templates/Letters/letter.doc"), "old letter"));
    QVERIFY(writeFile(to + QStringLiteral("/templates/Retired/old.doc"), "retired template"));
    QVERIFY(writeFile(to + QStringLiteral("/reports/Summary_0214.xls"), QByteArray(300 * 1024, 'x')));

    QString path = to;
    QVERIFY(modMain::BackUpFolders(path));

    QCOMPARE(scalarIn(to + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select count(*) from jobs")),
             QVariant(qlonglong(1)));
    QCOMPARE(readFile(to + QStringLiteral("/templates/Letters/letter.doc")), QByteArray("letter body"));
    QCOMPARE(readFile(to + QStringLiteral("/reports/Summary_0214.xls")), QByteArray("report body"));
    QCOMPARE(readFile(to + QStringLiteral("/data/notes.txt")), QByteArray("only in the backup"));
    QCOMPARE(readFile(to + QStringLiteral("/templates/Retired/old.doc")), QByteArray("retired template"));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_backup::trailingSeparator_data() {
    QTest::addColumn<bool>("withSeparator");
    QTest::newRow("without a trailing separator") << false;
    QTest::newRow("with a trailing separator") << true;
}

void tst_backup::trailingSeparator() {
    QFETCH(bool, withSeparator);
    const QString to = dest(QStringLiteral("O'Brien's backup"));
    QString path = withSeparator ? to + QLatin1Char('/') : to;
    QVERIFY(modMain::BackUpFolders(path));
    QCOMPARE(path, to + QLatin1Char('/'));
    QVERIFY(QFileInfo::exists(to + QStringLiteral("/data/BU.mdb")));
    QVERIFY(QFileInfo(to + QStringLiteral("/reports")).isDir());
    QVERIFY(QFileInfo(to + QStringLiteral("/templates")).isDir());
}

// The due check with a folder that cannot take the backup: the copy's report, then the failure.
void tst_backup::noUsableFolder_data() {
    QTest::addColumn<QString>("path"); // "@" stands for the scratch folder
    QTest::addColumn<QString>("description");
    QTest::newRow("missing folder") << "@gone"
                                    << "Path not found: @gone/";
    QTest::newRow("the marker Not set") << "Not set"
                                        << "Path not found: Not set/";
    QTest::newRow("empty text") << ""
                                << "Path not found: no backup folder given";
    QTest::newRow("a file, not a folder") << "@file.txt"
                                          << "Path not found: @file.txt/";
}

void tst_backup::noUsableFolder() {
    QFETCH(QString, path);
    QFETCH(QString, description);
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("file.txt")), "x"));
    path.replace(QLatin1Char('@'), m_work->path() + QLatin1Char('/'));
    description.replace(QLatin1Char('@'), m_work->path() + QLatin1Char('/'));
    const QDate last = kToday.addDays(-40);
    setBu(true, 30, last, path);
    const auto before = snapshot(m_work->path());

    QVERIFY(modMain::GetBackUpInfo());

    QCOMPARE(TestApp::shownTexts(), (QStringList{reportText(76, description), kDueFailed}));
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(last));
    QCOMPARE(snapshot(m_work->path()), before);
}

void tst_backup::insideTheApplicationFolder_data() {
    QTest::addColumn<QString>("sub");
    QTest::newRow("the application folder") << "";
    QTest::newRow("a folder in it") << "/backup";
    QTest::newRow("its data folder") << "/data";
}

void tst_backup::insideTheApplicationFolder() {
    QFETCH(QString, sub);
    QDir().mkpath(app() + sub);
    const auto before = snapshot(app());
    QString path = app() + sub;
    QVERIFY(!modMain::BackUpFolders(path));
    QCOMPARE(
        TestApp::shownTexts(),
        QStringList{reportText(75, QStringLiteral("Path/File access error: the backup folder may not be the "
                                                  "application's folder or lie inside it: ") +
                                       path)});
    QCOMPARE(snapshot(app()), before);
}

// A copy that fails part-way: the report names the copy, the application folder is untouched and
// the earlier backup's file of the same name is still whole.
void tst_backup::failurePartWay_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the medium is full") << "full";
    QTest::newRow("a file in the way of a folder") << "blocked";
}

void tst_backup::failurePartWay() {
    QFETCH(QString, how);
    fillAppFolder();
    QVERIFY(writeFile(app() + QStringLiteral("/templates/big.doc"), QByteArray(512 * 1024, 'n')));
    const QString to = dest();
    QString expected;
    const bool full = how == QLatin1String("full");
    if (full) {
        QVERIFY(writeFile(to + QStringLiteral("/templates/big.doc"), "earlier backup"));
        expected = reportText(61, QStringLiteral("Disk full: ") + to + QStringLiteral("/templates/big.doc"));
    } else {
        QVERIFY(writeFile(to + QStringLiteral("/templates"), "a file named like the folder"));
        expected =
            reportText(58, QStringLiteral("File already exists: ") + to + QStringLiteral("/templates"));
    }
    const auto before = snapshot(app());

    QString path = to;
    bool ok = true;
    if (full) {
        // No file may grow past 128 KB: the databases fit, the big template does not.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 128 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        ok = modMain::BackUpFolders(path);
        setrlimit(RLIMIT_FSIZE, &old);
    } else {
        ok = modMain::BackUpFolders(path);
    }

    QVERIFY(!ok);
    QCOMPARE(TestApp::shownTexts(), QStringList{expected});
    QCOMPARE(snapshot(app()), before);
    if (full)
        QCOMPARE(readFile(to + QStringLiteral("/templates/big.doc")), QByteArray("earlier backup"));
    QCOMPARE(leftovers(to), QStringList());
    // What was copied before the failure stays.
    QCOMPARE(readFile(to + QStringLiteral("/reports/Summary_0214.xls")), QByteArray("report body"));
    QCOMPARE(scalarIn(to + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select count(*) from jobacct")),
             QVariant(qlonglong(1)));
}

void tst_backup::driveNotReady_data() {
    QTest::addColumn<bool>("mounted");
    QTest::newRow("medium not mounted") << false;
    QTest::newRow("medium mounted") << true;
}

void tst_backup::driveNotReady() {
    QFETCH(bool, mounted);
    const QString media = m_work->filePath(QStringLiteral("media"));
    const QString stick = media + QStringLiteral("/user/USB STICK");
    const QString to = stick + QStringLiteral("/backup");
    QDir().mkpath(to);
    Shell::setRemovableRoots({media});
    QString table = QStringLiteral("/dev/vda / ext4 rw,relatime 0 0\n");
    if (mounted)
        table += QStringLiteral("/dev/sdb1 %1 vfat rw 0 0\n")
                     .arg(QString(stick).replace(QLatin1Char(' '), QStringLiteral("\\040")));
    Shell::setMountTable(table);
    const QDate last = kToday.addDays(-3);
    setBu(true, 1, last, to);

    QVERIFY(modMain::GetBackUpInfo());

    if (mounted) {
        QCOMPARE(TestApp::shownTexts(), QStringList{kSuccess});
        QVERIFY(QFileInfo::exists(to + QStringLiteral("/data/dB.mdb")));
    } else {
        QCOMPARE(TestApp::shownTexts(), (QStringList{QStringLiteral("Drive is not ready"), kDueFailed}));
        QCOMPARE(QDir(to).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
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
    if (how == QLatin1String("password"))
        QVERIFY(QFile::copy(app() + QStringLiteral("/data/dB.mdb"), file));

    QVERIFY(!modMain::GetBackUpInfo());

    const QStringList shown = TestApp::shownTexts();
    QCOMPARE(shown.size(), 1);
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
    QTest::newRow("another medium mounted") << root + "/dev/sdb1 @/media/user/OTHER vfat rw 0 0\n"
                                            << "@/media/user/STICK" << false;
    QTest::newRow("medium name with a blank")
        << root + "/dev/sdb1 @/run/media/user/MY\\040STICK vfat rw 0 0\n"
        << "@/run/media/user/MY STICK/b" << true;
    QTest::newRow("nothing mounted under /mnt") << root << "@/mnt/backup" << false;
    QTest::newRow("the media folder itself") << root << "@/media" << true;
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
    Shell::setDocumentsFolder(m_work->filePath(QStringLiteral("no such folder")));
    QCOMPARE(modMain::GetMyDocumentsLocation(nullptr), QString());
}

void tst_backup::dialogShowsSettings_data() {
    QTest::addColumn<QVariant>("freq");
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<QVariant>("lastbu");
    QTest::addColumn<QString>("shownDate");
    QTest::addColumn<bool>("active");
    QTest::newRow("daily, active") << QVariant(1) << 0 << QVariant(QDate(2004, 8, 15)) << "8/15/2004" << true;
    QTest::newRow("weekly, inactive")
        << QVariant(7) << 1 << QVariant(QDate(2024, 1, 2)) << "1/2/2024" << false;
    QTest::newRow("monthly") << QVariant(30) << 2 << QVariant(QDate(2024, 12, 31)) << "12/31/2024" << true;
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
    setBu(active, freq, lastbu, QStringLiteral("/media/x/O'Brien's backup"));
    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Backup"));
        const QStringList captions{"Daily", "Weekly", "Monthly"};
        const QStringList tags{"1", "7", "30"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dlg->optFreq[i]->objectName(), QStringLiteral("optFreq(%1)").arg(i));
            QCOMPARE(dlg->optFreq[i]->text(), captions.at(i));
            QCOMPARE(dlg->optFreq[i]->property("Tag").toString(), tags.at(i));
            QCOMPARE(dlg->optFreq[i]->isChecked(), i == selected);
        }
        QCOMPARE(dlg->lblBU->text(), shownDate);
        QCOMPARE(dlg->lblPath->text(), QStringLiteral("/media/x/O'Brien's backup"));
        QCOMPARE(dlg->chkActive->isChecked(), active);
        QVERIFY(dlg->cmdBackup->font().bold());
        QCOMPARE(dlg->cmdClose->text(), QStringLiteral("&Cancel"));
        dlg->cmdClose->click();
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    QCOMPARE(Modal::pendingHandlers(), 0);
    QVERIFY(MessageBox::shown().isEmpty());
    // Cancel with a real folder stores nothing.
    QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("/media/x/O'Brien's backup")));
    QCOMPARE(bu(QStringLiteral("freq")), freq.isNull() ? QVariant() : QVariant(freq.toLongLong()));
}

void tst_backup::firstOpeningNotSet() {
    const QString folder = m_docs + QStringLiteral("/QWR Backup");
    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        QCOMPARE(dlg->lblPath->text(), QStringLiteral("Not set"));
        QVERIFY(QFileInfo(folder).isDir());
        dlg->chkActive->setChecked(true);
        dlg->cmdSave->click();
        QCOMPARE(TestApp::shownTexts(), QStringList{"You select a location to backup to."});
        QVERIFY(dlg->isVisible());
        QCOMPARE(bu(QStringLiteral("dobackup")), QVariant(false));
        QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("Not set")));
        dlg->cmdClose->click();
        QVERIFY(!dlg->isVisible());
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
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
    Shell::setDocumentsFolder(QString());
    const QString folder = m_work->filePath(QStringLiteral("home/QWR Backup"));
    frmBackup dlg;
    QCOMPARE(dlg.DefaultFolder(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    dlg.cmdClose->click();
    QCOMPARE(bu(QStringLiteral("path")), QVariant(folder));
}

void tst_backup::defaultFolderCannotBeMade() {
    QVERIFY(writeFile(m_docs + QStringLiteral("/QWR Backup"), "a file in the way"));
    setBu(false, 7, QDate(2024, 2, 1), m_work->path());
    frmBackup dlg;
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
    if (shown == QLatin1String("@default"))
        shown = folder;
    setBu(true, 30, QDate(2024, 2, 1), QStringLiteral("/srv/earlier"));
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
        QCOMPARE(asked.startDir, folder);
        QCOMPARE(dlg.objBD->Root, QStringLiteral("Desktop"));
    } else {
        QVERIFY(FileDialog::asked().isEmpty());
    }
    // Nothing is stored until Save.
    QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("/srv/earlier")));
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
    QTest::newRow("no option chosen") << true << -1 << QVariant(12) << qlonglong(0);
}

void tst_backup::save() {
    QFETCH(bool, active);
    QFETCH(int, option);
    QFETCH(QVariant, storedFreq);
    QFETCH(qlonglong, savedFreq);
    const QDate last(2024, 2, 1);
    setBu(!active, storedFreq, last, QStringLiteral("/srv/O'Brien's backup"));
    bool closed = false;
    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        dlg->chkActive->setChecked(active);
        if (option >= 0)
            dlg->optFreq[option]->setChecked(true);
        dlg->cmdSave->click();
        closed = !dlg->isVisible();
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    QVERIFY(closed);
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(bu(QStringLiteral("dobackup")), QVariant(active));
    QCOMPARE(bu(QStringLiteral("freq")), QVariant(savedFreq));
    QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("/srv/O'Brien's backup")));
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(last));
}

// Backup now uses the folder shown, saved or not, and discards the other edits.
void tst_backup::backupNow() {
    fillAppFolder();
    const QString to = dest(QStringLiteral("chosen"));
    setBu(false, 7, QDate(2024, 1, 1), QStringLiteral("/srv/stored"));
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
        MessageBox::clear();
        dlg->cmdBackup->click();
        QVERIFY(!dlg->isVisible());
        result = dlg->result();
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(TestApp::shownTexts(), QStringList{kSuccess});
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(kToday));
    QCOMPARE(bu(QStringLiteral("dobackup")), QVariant(false));
    QCOMPARE(bu(QStringLiteral("freq")), QVariant(qlonglong(7)));
    QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("/srv/stored")));
    QCOMPARE(scalarIn(to + QStringLiteral("/data/dB.mdb"), kDbPassword,
                      QStringLiteral("select acctname from jobacct")),
             QVariant(QStringLiteral("O'Brien")));
}

void tst_backup::backupNowFails() {
    const QDate last(2024, 1, 1);
    setBu(true, 7, last, QStringLiteral("Not set"));
    bool closed = false;
    Modal::pushHandler([&](QDialog* d) {
        frmBackup* dlg = asBackup(d);
        QVERIFY(dlg);
        dlg->cmdBackup->click();
        closed = !dlg->isVisible();
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    QVERIFY(closed);
    QCOMPARE(TestApp::shownTexts(), (QStringList{reportText(76, QStringLiteral("Path not found: Not set/")),
                                                 QStringLiteral("Backup failed.")}));
    QCOMPARE(bu(QStringLiteral("lastbu")), QVariant(last));
    // Backup now closes the dialog without the Cancel step.
    QCOMPARE(bu(QStringLiteral("path")), QVariant(QStringLiteral("Not set")));
}

void tst_backup::escapeLeavesAsCancel() {
    Modal::pushHandler([](QDialog* d) {
        QVERIFY(asBackup(d));
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
    TestApp::mainWindow()->mnuFileBackup->trigger();
    QCOMPARE(bu(QStringLiteral("path")), QVariant(m_docs + QStringLiteral("/QWR Backup")));
}

QTEST_MAIN(tst_backup)
#include "tst_backup.moc"
