#include "support/TestApp.h"

#include "app/mdiMain.h"
#include "core/Schema.h"
#include "core/Settings.h"
#include "core/modMain.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/ErrorReport.h"
#include "platform/FileDialog.h"
#include "platform/Idle.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Shell.h"
#include "platform/Sound.h"
#include "platform/WindowPlacement.h"
#include "workspace/frmJobs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <sqlcipher/sqlite3.h>

namespace TestApp {

namespace {
std::unique_ptr<QTemporaryDir> gDir;
mdiMain* gMain = nullptr;
const QString kDbPassword = QStringLiteral("kqRW3071TeP");
const QString kBuPassword = QStringLiteral("xH203");
} // namespace

void initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Settings::setSecretStoreEnabled(false);
    platform::MessageBox::setTestMode(true);
    modMain::setErrorReporter(platform::ErrorReport);
    Connection::setWaitNotifier(platform::BusyCursor::show);
    platform::Modal::setTestMode(true);
    platform::FileDialog::setTestMode(true);
    platform::Shell::setTestMode(true);
    platform::Sound::setTestMode(true);
    platform::Clock::setTestMode(true);
    platform::Idle::setTestMode(true);
    // The user's own settings stay untouched.
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    static QTemporaryDir places;
    platform::WindowPlacement::setSettingsFile(places.filePath(QStringLiteral("windows.ini")));
    setToday(QDate(2024, 2, 14));
}

QString freshAppFolder() {
    resetState();
    // The databases are made once by the set-up code and copied for each test: making them costs a
    // key derivation each.
    static QTemporaryDir pristine;
    static bool made = false;
    QStringList messages;
    QString error;
    if (!made) {
        if (!Schema::prepareAppFolder(pristine.path(), kDbPassword, kBuPassword, &messages, &error))
            qFatal("cannot prepare the application folder: %s", qPrintable(error));
        made = true;
    }
    gDir = std::make_unique<QTemporaryDir>();
    QDir dir(gDir->path());
    for (const char* sub : {"data", "templates", "reports"})
        dir.mkpath(QString::fromLatin1(sub));
    for (const char* db : {"data/dB.mdb", "data/BU.mdb"})
        if (!QFile::copy(QDir(pristine.path()).filePath(QString::fromLatin1(db)),
                         dir.filePath(QString::fromLatin1(db))))
            qFatal("cannot copy %s", db);
    modMain::setAppPath(gDir->path());
    // Window places stay with the test's folder, never in the user's settings.
    platform::WindowPlacement::setSettingsFile(gDir->path() + QStringLiteral("/windows.ini"));
    // The passwords the folder was made with, whatever a test puts in the secret store.
    modMain::BuildConnectionStrings(kDbPassword, kBuPassword);
    return gDir->path();
}

QString freshFirstVersionAppFolder() {
    const QString folder = freshAppFolder();
    // The tables as the first version made them, before any column was added.
    static const char* const jobTables[] = {
        "CREATE TABLE jobacct (id INTEGER PRIMARY KEY AUTOINCREMENT, acctname TEXT COLLATE NOCASE)",
        "CREATE TABLE accttype (id INTEGER PRIMARY KEY AUTOINCREMENT, acctid INTEGER, accttype TEXT COLLATE "
        "NOCASE, acctrate CURRENCY, acctunit TEXT COLLATE NOCASE, acctcharline INTEGER)",
        "CREATE TABLE jobs (id INTEGER PRIMARY KEY AUTOINCREMENT, jobdate DATE, jobacctid INTEGER, jobtypeid "
        "INTEGER, jobreference TEXT COLLATE NOCASE, jobstart DATETIME, jobchar INTEGER DEFAULT 0, joblines "
        "INTEGER DEFAULT 0, joblength TEXT COLLATE NOCASE, jobuploaded TEXT COLLATE NOCASE DEFAULT '.')",
        "CREATE TABLE template (ID INTEGER PRIMARY KEY AUTOINCREMENT, tempname TEXT COLLATE NOCASE, tempref "
        "TEXT COLLATE NOCASE, tempdesc TEXT COLLATE NOCASE, temppath TEXT COLLATE NOCASE)",
    };
    static const char* const settingsTables[] = {
        "CREATE TABLE bu (id INTEGER PRIMARY KEY, dobackup YESNO NOT NULL DEFAULT 0, freq INTEGER, lastbu "
        "DATE, "
        "path TEXT COLLATE NOCASE)",
        "INSERT INTO bu (id, dobackup, freq, lastbu, path) VALUES (1, 0, 7, NULL, 'Not set')",
    };
    struct Db {
        const char* name;
        QString password;
        const char* const* statements;
        int count;
    };
    for (const Db& d :
         {Db{"data/dB.mdb", kDbPassword, jobTables, 4}, Db{"data/BU.mdb", kBuPassword, settingsTables, 2}}) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(d.name));
        const QString made = file + QStringLiteral(".first");
        Connection cn;
        DbError err;
        if (!cn.CreateKeyedLike(made, file, d.password, &err))
            qFatal("cannot make %s: %s", d.name, qPrintable(err.description));
        for (int i = 0; i < d.count; ++i)
            if (!cn.Execute(QString::fromLatin1(d.statements[i]), {}, &err))
                qFatal("cannot make %s: %s", d.name, qPrintable(err.description));
        cn.Close();
        if (!QFile::remove(file) || !QFile::rename(made, file))
            qFatal("cannot replace %s", d.name);
    }
    return folder;
}

QString appFolder() {
    return gDir ? gDir->path() : QString();
}

void resetState() {
    if (frmJobs* jobs = gMain ? gMain->existingJobsWindow() : nullptr) {
        // Force the workspace away even with a job loaded.
        QWidget* sub = jobs->parentWidget();
        if (sub)
            delete sub;
        else
            delete jobs;
    }
    if (gMain)
        gMain->unlockMenus();
    platform::MessageBox::clear();
    platform::Modal::setTestMode(true);
    platform::FileDialog::setTestMode(true);
}

frmJobs* jobs() {
    return gMain ? gMain->existingJobsWindow() : nullptr;
}

frmJobs* jobsWindow() {
    return mainWindow()->jobsWindow();
}

qlonglong loadNewJob(const QDate& day) {
    const long client = addClient(QStringLiteral("Loaded Client"));
    const long type =
        addType(client, QStringLiteral("Loaded Type"), QStringLiteral("0.1"), QStringLiteral("Line"), 65);
    const long id = addJob(day, client, type, QStringLiteral("LOADED-1"));
    jobsWindow()->openJob(id);
    return id;
}

mdiMain* mainWindow() {
    if (!gMain) {
        gMain = new mdiMain;
        gMain->resize(1000, 750);
        gMain->show();
    }
    return gMain;
}

void setToday(const QDate& d, const QTime& t) {
    platform::Clock::setNow(QDateTime(d, t));
}

bool exec(const QString& sql, const QVariantList& params) {
    Connection c;
    DbError err;
    const bool ok = c.Open(modMain::sDBConn, &err) && c.Execute(sql, params, &err);
    if (!ok)
        qWarning("exec failed: %s", qPrintable(err.description));
    return ok;
}

Recordset rows(const QString& sql, const QVariantList& params) {
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn, sql, params, &err))
        qWarning("query failed: %s", qPrintable(err.description));
    return rs;
}

QVariant scalar(const QString& sql, const QVariantList& params) {
    Recordset rs = rows(sql, params);
    return rs.Eof() ? QVariant() : rs.Fields(0);
}

long addClient(const QString& name) {
    exec(QStringLiteral("insert into jobacct (acctname) values (?)"), {name});
    return scalar(QStringLiteral("select max(id) from jobacct")).toLongLong();
}

long addType(long clientId, const QString& name, const QString& rate, const QString& unit, long charLine) {
    // Stored as given, past the rules a change made through the application must keep: tests also
    // need types that earlier versions let in (a Line type with 0 characters per line).
    Connection cn;
    DbError err;
    if (cn.Open(modMain::sDBConn, &err)) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            cn.handle(),
            "insert into accttype (acctid,accttype,acctrate,acctcharline,acctunit) values (?,?,?,?,?)", -1,
            &st, nullptr);
        const QByteArray n = name.toUtf8(), u = unit.toUtf8();
        Currency money;
        Currency::parse(rate, &money);
        sqlite3_bind_int64(st, 1, clientId);
        sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, money.toDouble());
        sqlite3_bind_int64(st, 4, charLine);
        sqlite3_bind_text(st, 5, u.constData(), u.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            qWarning("addType: %s", sqlite3_errmsg(cn.handle()));
        sqlite3_finalize(st);
    }
    return scalar(QStringLiteral("select max(id) from accttype")).toLongLong();
}

long addJob(const QDate& date, long clientId, long typeId, const QString& reference, long lines,
            const QString& uploaded) {
    exec(QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,joblines,jobuploaded) "
                        "values (?,?,?,?,?,?)"),
         {date, qlonglong(clientId), qlonglong(typeId), reference, qlonglong(lines), uploaded});
    return scalar(QStringLiteral("select max(id) from jobs")).toLongLong();
}

QStringList shownTexts() {
    QStringList out;
    for (const auto& s : platform::MessageBox::shown())
        out << s.text;
    return out;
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

} // namespace TestApp
