// The installed program: the install tree and its desktop files, the application folder rule and the
// user's own folder, one program per folder, and copies for showing reports kept with the user.
#include "office/Office.h"
#include "office/Spreadsheet.h"
#include "platform/SingleInstance.h"
#include "storage/AppFolder.h"
#include "storage/Database.h"
#include "storage/Settings.h"
#include "storage/modMain.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Installs the build once into a temporary prefix and then checks what landed there, how the
// program picks its application folder, and how two starts for one user settle who runs. QtTest
// calls initTestCase once and init before each test row, and init points the XDG variables at new
// folders. Because those variables live in the process environment, the checks made in this
// process and the installed programs started as children see the same user. Tests that set
// modMain's application path put it back to empty at their end.
const QString kAppId = QStringLiteral(QW_APP_ID);

// Creates the parent folders first, since opening a file for writing does not make them. The
// result is true only when the number of bytes taken equals the size of the data, so a short write
// counts as a failure.
bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
// A missing or unreadable file comes back as an empty array, the same as an empty file.
// installedTree therefore checks that the installed file has a size above zero before it compares
// contents.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program to its end; its output goes into the failure message.
bool run(const QString& program, const QStringList& args, QString* output) {
    QProcess p;
    // Error output is merged into the standard output, so the one readAll below picks up the
    // tool's complaints too.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Waits up to two minutes. A program that never started or is still running then gives false
    // here, and that alone makes the result false.
    const bool ended = p.waitForFinished(120000);
    *output = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QLatin1Char('\n') +
              QString::fromLocal8Bit(p.readAll());
    // The exit code means something only after a normal exit, so the exit status is tested before
    // it.
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

class tst_install : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void installedTree_data();
    void installedTree();
    void desktopFilesValidate_data();
    void desktopFilesValidate();

    void folderRule_data();
    void folderRule();
    void userFolderMadeAndUsable();
    void laterStartsKeepTheUsersFiles();

    void secondInstanceHandsOver();
    void oneInstanceWithoutTheRuntimeFolder();
    void staleLockAfterACrash();
    void installedProgramMakesItsFolderAndHandsOver();

    void shownCopiesStayWithTheUser();

private:
    QString prefix() const { return m_prefix.path(); }
    QString shipped() const { return prefix() + QStringLiteral("/share/quillwright"); }
    // Holds the install tree for the whole run and is removed together with the test object.
    QTemporaryDir m_prefix;
    std::unique_ptr<QTemporaryDir> m_home; // the XDG folders of one "user"
    // Homes that useHome has replaced. They are kept because a QTemporaryDir deletes its folder
    // when destroyed, and shownCopiesStayWithTheUser looks at the first user's files after it has
    // switched to the second.
    std::vector<std::unique_ptr<QTemporaryDir>> m_earlierHomes;
    void useHome();
    // Spelled out from XDG_DATA_HOME, because Qt's own per-application locations depend on the
    // name of the running program, and here that is the test and not the installed program.
    QString installedFolder() const {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillwright");
    }
    QProcessEnvironment installedEnvironment() const;
    // Starts the installed program for this test's user and waits until it is up.
    bool startInstalled(QProcess& p);
};

// Takes the environment as it stands at the call, so the XDG folders that useHome has set pass to
// the child. Call it after the switch to the user that the child shall run as.
QProcessEnvironment tst_install::installedEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windows come up on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No secret store: the passwords in force are the defaults, as in this test.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    return env;
}

// Polls for two files, since a started process is not yet a usable one: the socket shows that it
// listens for later starts, and BU.mdb that its databases are being made. It gives false when the
// process fails to start, ends early or takes more than 60 seconds. The caller owns the process
// and has to end it.
bool tst_install::startInstalled(QProcess& p) {
    p.setProcessEnvironment(installedEnvironment());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(prefix() + QStringLiteral("/bin/quillwright"), {});
    if (!p.waitForStarted())
        return false;
    // This object is made for its name alone and never claims the folder. The name agrees with the
    // child's because both work from the same folder and the same XDG variables.
    const QString socket = platform::SingleInstance(installedFolder()).serverName();
    QDeadlineTimer deadline(60000);
    while (!(QFileInfo::exists(socket) && QFileInfo::exists(installedFolder() + "/data/BU.mdb"))) {
        // A program that ended will not produce the files any more, so the wait stops then and
        // does not run to the deadline.
        if (deadline.hasExpired() || p.state() != QProcess::Running)
            return false;
        // qWait runs the event loop between two looks, which also lets QProcess notice that the
        // child has ended.
        QTest::qWait(50);
    }
    return true;
}

// A failure here keeps QtTest from running the tests, which is wanted, as nearly everything below
// reads from the installed tree.
void tst_install::initTestCase() {
    // This covers the test process only. The installed program is a process of its own and is kept
    // from the secret store through its environment, in installedEnvironment.
    Settings::setSecretStoreEnabled(false);
    QVERIFY(m_prefix.isValid());
    QString out;
    QVERIFY2(
        run(QStringLiteral(QW_CMAKE),
            {QStringLiteral("--install"), QStringLiteral(QW_BUILD_DIR), QStringLiteral("--prefix"), prefix()},
            &out),
        qPrintable(out));
}

// Every test has a user of its own: data, cache and runtime folders that nobody else uses.
void tst_install::useHome() {
    // Moves the old home aside instead of dropping it, so its files outlive the switch.
    if (m_home)
        m_earlierHomes.push_back(std::move(m_home));
    m_home = std::make_unique<QTemporaryDir>();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
        const QString dir = m_home->filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        // The XDG rules ask for a runtime folder that its owner alone can use, mode 0700. The
        // other three get the same mode.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, QFile::encodeName(dir));
    }
}

void tst_install::init() {
    useHome();
}

void tst_install::installedTree_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << "bin/quillwright";
    QTest::newRow("sound module") << "lib/quillwright/modules/libqw_sound_module.so";
    QTest::newRow("charts module") << "lib/quillwright/modules/libqw_charts_module.so";
    QTest::newRow("report workbook") << "share/quillwright/templates/Report.xls";
    QTest::newRow("guide template") << "share/quillwright/templates/template.xlt";
    QTest::newRow("alert sound") << "share/quillwright/alert.wav";
    QTest::newRow("help") << "share/quillwright/QWR.html";
    QTest::newRow("menu entry") << "share/applications/" + kAppId + ".desktop";
    QTest::newRow("AppStream data") << "share/metainfo/" + kAppId + ".metainfo.xml";
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/" + kAppId + ".svg";
    // Both places of %1 take the size, so 48 gives share/icons/hicolor/48x48/apps/ followed by the
    // application id and .png.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QStringLiteral("icon %1 px").arg(size)))
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
    QTest::newRow("manual page") << "share/man/man1/quillwright.1.gz";
    QTest::newRow("copyright") << "share/doc/quillwright/copyright";
    QTest::newRow("change log") << "share/doc/quillwright/changelog.gz";
}

void tst_install::installedTree() {
    QFETCH(QString, path);
    const QFileInfo file(prefix() + QLatin1Char('/') + path);
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
    if (path.startsWith(QLatin1String("bin/")))
        QVERIFY(file.isExecutable());
    if (path.endsWith(QLatin1String(".png"))) {
        // For an icon, dir is the path that ends in 48x48/apps. The next line goes up one level to
        // 48x48 and takes the part before the x, giving 48.
        const QString dir = file.dir().dirName() == QLatin1String("apps") ? file.dir().path() : QString();
        const int size = QFileInfo(dir).dir().dirName().section(QLatin1Char('x'), 0, 0).toInt();
        // An image that cannot be decoded has the size 0 by 0, so a damaged icon fails here as
        // well as one of the wrong size.
        QCOMPARE(QImage(file.filePath()).size(), QSize(size, size));
    }
    // The shipped files are those of a build's application folder, byte for byte.
    if (path.startsWith(QLatin1String("share/quillwright/"))) {
        // The prefix share/quillwright/ is 18 characters long, so
        // share/quillwright/templates/Report.xls is compared with app/templates/Report.xls in the
        // build folder.
        const QString built = QStringLiteral(QW_BUILD_DIR "/app/") + path.mid(18);
        QCOMPARE(readFile(file.filePath()), readFile(built));
    }
}

void tst_install::desktopFilesValidate_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("menu entry") << "desktop-file-validate"
                                << QStringList{prefix() + "/share/applications/" + kAppId + ".desktop"};
    QTest::newRow("AppStream data") << "appstreamcli"
                                    << QStringList{"validate", "--no-net",
                                                   prefix() + "/share/metainfo/" + kAppId + ".metainfo.xml"};
}

void tst_install::desktopFilesValidate() {
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    const QString exe = QStandardPaths::findExecutable(program);
    // A missing validator fails the test and does not skip it, so the check cannot drop out
    // unnoticed.
    QVERIFY2(!exe.isEmpty(), qPrintable(program + " is not installed (scripts/install-deps.sh)"));
    QString out;
    QVERIFY2(run(exe, args, &out), qPrintable(out));
}

void tst_install::folderRule_data() {
    QTest::addColumn<QString>("layout"); // the executable's folder
    QTest::addColumn<bool>("userFolder");
    QTest::newRow("a build's writable folder keeps its files") << "writable" << false;
    QTest::newRow("an installed copy uses the user's folder") << "installed" << true;
    QTest::newRow("a folder that cannot be written uses the user's folder") << "read-only" << true;
}

// Builds one of three layouts below a temporary root and asks AppFolder which folder a program in
// exeDir would use. In the plain writable layout the answer is exeDir itself; in the other two it
// is the user's folder.
void tst_install::folderRule() {
    QFETCH(QString, layout);
    QFETCH(bool, userFolder);
    QTemporaryDir root;
    QString exeDir = root.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(exeDir));
    if (layout == QLatin1String("installed")) {
        // The bin folder stays writable here, so the share/quillwright folder beside it is what
        // must lead to the user's folder, and not a lack of permission.
        exeDir = root.filePath(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(exeDir));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("usr/share/quillwright"))));
    } else if (layout == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(exeDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Root can write to a folder whatever its mode says, so this layout cannot be built for
        // root. The mode is put back before the skip, because QSKIP returns at once.
        if (QFileInfo(exeDir).isWritable()) {
            QFile::setPermissions(exeDir,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user may write to any folder");
        }
    }
    const QString expected = userFolder
                                 ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 : QDir::cleanPath(exeDir);
    QCOMPARE(AppFolder::forExecutable(exeDir), expected);
    // Checks the expectation itself: it must lie below this test's XDG_DATA_HOME exactly when the
    // user's folder is meant. Otherwise the comparison above could agree on some other place.
    QVERIFY(expected.startsWith(qEnvironmentVariable("XDG_DATA_HOME")) == userFolder);
    QFile::setPermissions(exeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_install::userFolderMadeAndUsable() {
    const QString folder = AppFolder::userFolder();
    // The home is new for this test, so the folder must not exist yet and what is found later was
    // made by prepareUserFolder.
    QVERIFY(!QFileInfo::exists(folder));
    QString error;
    QVERIFY2(AppFolder::prepareUserFolder(folder, shipped(), &error), qPrintable(error));

    for (const char* f : {"QWR.html", "alert.wav", "templates/Report.xls", "templates/template.xlt"})
        QCOMPARE(readFile(folder + QLatin1Char('/') + QLatin1String(f)),
                 readFile(shipped() + QLatin1Char('/') + QLatin1String(f)));
    QVERIFY(QFileInfo(folder + QStringLiteral("/reports")).isDir());
    // Masks out the two read permissions and expects nothing left: neither the group nor others
    // may read the folder.
    QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());

    // Usable: the application writes to it and reads back.
    modMain::setAppPath(folder);
    // Runs after setAppPath, so that the connection strings used below name the databases of this
    // folder.
    modMain::BuildConnectionStrings();
    QVERIFY(modMain::ActionQry(QStringLiteral("INSERT INTO jobacct (acctname) VALUES (?)"), {"Acme Clinic"}));
    DbError err;
    Recordset bu;
    QVERIFY2(bu.Open(modMain::sBUConn, QStringLiteral("SELECT freq FROM bu WHERE id = 1"), {}, &err),
             qPrintable(err.description));
    QCOMPARE(bu.RecordCount(), 1);
    Recordset rs;
    QVERIFY2(rs.Open(modMain::sDBConn, QStringLiteral("SELECT acctname FROM jobacct"), {}, &err),
             qPrintable(err.description));
    QCOMPARE(rs.RecordCount(), 1);
    // The path is state of the whole process and would otherwise carry over into later tests.
    modMain::setAppPath(QString());
}

// A later start completes the folder and brings the program's own files up to date, but leaves the
// user's databases and workbooks as they are.
void tst_install::laterStartsKeepTheUsersFiles() {
    // Works on a copy of the shipped files, because the test changes one of them and the installed
    // prefix is shared with the other tests.
    QTemporaryDir ship;
    QDirIterator it(shipped(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QVERIFY(writeFile(ship.filePath(QDir(shipped()).relativeFilePath(f)), readFile(f)));
    }
    const QString folder = AppFolder::userFolder();
    QString error;
    QVERIFY2(AppFolder::prepareUserFolder(folder, ship.path(), &error), qPrintable(error));
    // Taken after the first preparation, which made the database, so the second can be compared
    // with it byte for byte.
    const QByteArray db = readFile(folder + QStringLiteral("/data/dB.mdb"));
    QVERIFY(writeFile(folder + QStringLiteral("/templates/Report.xls"), "the user's own report"));
    QVERIFY(QFile::remove(folder + QStringLiteral("/alert.wav")));
    // A newer release of the program ships another help file.
    QVERIFY(writeFile(ship.filePath(QStringLiteral("QWR.html")), "<html>new help</html>"));
    QFile newer(ship.filePath(QStringLiteral("QWR.html")));
    // ReadWrite opens the file without emptying it, so the new help text stays while its date is
    // set.
    QVERIFY(newer.open(QIODevice::ReadWrite));
    // A full day ahead leaves no doubt which help file is newer, even where the file system keeps
    // coarse times and both were written within the same moment.
    QVERIFY(newer.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    newer.close();

    QVERIFY2(AppFolder::prepareUserFolder(folder, ship.path(), &error), qPrintable(error));
    QCOMPARE(readFile(folder + QStringLiteral("/templates/Report.xls")), QByteArray("the user's own report"));
    QCOMPARE(readFile(folder + QStringLiteral("/data/dB.mdb")), db);
    QCOMPARE(readFile(folder + QStringLiteral("/alert.wav")),
             readFile(ship.filePath(QStringLiteral("alert.wav"))));
    QCOMPARE(readFile(folder + QStringLiteral("/QWR.html")), QByteArray("<html>new help</html>"));
}

void tst_install::secondInstanceHandsOver() {
    const QString folder = AppFolder::userFolder();
    // Held by pointer so that the first instance can be ended in the middle of the test.
    auto first = std::make_unique<platform::SingleInstance>(folder);
    QVERIFY(first->claim());
    QVERIFY(first->serverName().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')));
    // The spy is attached before the second instance claims, so the request cannot come before
    // anyone listens.
    QSignalSpy asked(first.get(), &platform::SingleInstance::activationRequested);

    platform::SingleInstance second(folder);
    QVERIFY(!second.claim());
    // Both instances live in this thread, and wait runs the event loop that the first one needs to
    // take the request.
    QVERIFY(asked.wait(10000));
    QCOMPARE(asked.count(), 1);

    // Another folder is another program.
    platform::SingleInstance elsewhere(folder + QStringLiteral("-other"));
    QVERIFY(elsewhere.claim());

    // Once the first has ended the next start is the first again.
    first.reset();
    platform::SingleInstance next(folder);
    QVERIFY(next.claim());
}

// Two starts that see different runtime folders (one from a shell of su without XDG_RUNTIME_DIR) are
// still one program: the lock in the application folder tells the second.
void tst_install::oneInstanceWithoutTheRuntimeFolder() {
    const QString folder = AppFolder::userFolder();
    QVERIFY(QDir().mkpath(folder));
    platform::SingleInstance first(folder);
    QVERIFY(first.claim());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Puts the variable back on every way out, also when a QVERIFY below returns early.
    const auto back = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", runtime); });
    qunsetenv("XDG_RUNTIME_DIR");
    platform::SingleInstance second(folder);
    // Makes sure of the premise: the two have different sockets, so the refusal that follows
    // cannot come from the socket.
    QVERIFY(second.serverName() != first.serverName());
    QVERIFY(!second.claim());
}

// The installed program run twice for one user: the first makes the user's folder, the second hands
// over to it and ends.
void tst_install::installedProgramMakesItsFolderAndHandsOver() {
    QProcess first;
    QVERIFY(startInstalled(first));
    QVERIFY(QFileInfo::exists(installedFolder() + QStringLiteral("/QWR.html")));
    modMain::setAppPath(installedFolder());
    modMain::BuildConnectionStrings();
    Connection cn;
    DbError err;
    // Opens the database that the running program has just made, using the connection string of
    // this process.
    QVERIFY2(cn.Open(modMain::sDBConn, &err), qPrintable(err.description));
    modMain::setAppPath(QString());

    QProcess second;
    second.setProcessEnvironment(installedEnvironment());
    second.start(prefix() + QStringLiteral("/bin/quillwright"), {});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // Handing over is a normal end with code 0, and the check after it shows that the first
    // program was not disturbed.
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    QVERIFY(first.waitForFinished(30000));
}

// A program that crashed leaves its lock and socket behind; the next start is the first again.
void tst_install::staleLockAfterACrash() {
    QProcess crashed;
    QVERIFY(startInstalled(crashed));
    // kill ends the process at once with SIGKILL, which leaves it no chance to tidy up.
    crashed.kill();
    QVERIFY(crashed.waitForFinished(30000));
    platform::SingleInstance next(installedFolder());
    // Without the leftover socket the claim below would prove nothing about a crash.
    QVERIFY(QFileInfo::exists(next.serverName()));
    QVERIFY(next.claim());
    platform::SingleInstance later(installedFolder());
    // The claim after the crash is a full one, as a further instance is refused again.
    QVERIFY(!later.claim());
}

// Copies handed to the desktop's program go to each user's own cache, never to one shared name.
void tst_install::shownCopiesStayWithTheUser() {
    QStringList shown;
    // Stands in for the desktop's program and notes the path it would have been given. Returning
    // true reports the file as shown.
    office::setShowHandler([&shown](const QString& file) {
        shown << file;
        return true;
    });
    QStringList caches;
    for (int user = 0; user < 2; ++user) {
        useHome();
        caches << qEnvironmentVariable("XDG_CACHE_HOME");
        office::Workbook wb;
        // An error number of 0 means that the call succeeded.
        QCOMPARE(wb.create().number, 0L);
        QCOMPARE(wb.show().number, 0L);
        QCOMPARE(wb.close().number, 0L);
    }
    QCOMPARE(shown.size(), 2);
    for (int user = 0; user < 2; ++user) {
        // The slash after the cache folder keeps a sibling whose name merely begins the same from
        // passing.
        QVERIFY2(shown[user].startsWith(caches[user] + QLatin1Char('/')), qPrintable(shown[user]));
        // The copy must outlive the workbook, which was closed above, since another program may
        // still be reading it.
        QVERIFY(QFileInfo::exists(shown[user]));
        const QFileInfo folder(QFileInfo(shown[user]).path());
        QCOMPARE(folder.permissions() &
                     (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }
    office::shutdown();
}

QTEST_MAIN(tst_install)
#include "tst_install.moc"
