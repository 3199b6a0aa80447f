// The password of the two databases: File > Database Password..., the secret store, and the check at
// start that asks for a password no store keeps.
#include "app/StartUp.h"
#include "app/mdiMain.h"
#include "database/frmPassword.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "storage/DbPassword.h"
#include "storage/Settings.h"
#include "storage/modMain.h"
#include "support/TestApp.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::MessageBox;
using platform::Modal;

namespace {

const QString kOwn = QStringLiteral("c0rrect horse \"battery\" ';--");

bool opens(const QString& file, const QString& password) {
    return DbPassword::check(file, password) == DbPassword::Check::Opens;
}

// Both files open with the password given for each, and not with the other.
void expectPasswords(const QString& db, const QString& bu, const QString& notDb, const QString& notBu) {
    QVERIFY(opens(modMain::DBFile(), db));
    QVERIFY(opens(modMain::BUFile(), bu));
    QVERIFY(!opens(modMain::DBFile(), notDb));
    QVERIFY(!opens(modMain::BUFile(), notBu));
}

// What a file holds and when it was last written, to show that it was not touched.
QByteArray fingerprint(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) +
           QByteArray::number(QFileInfo(file).lastModified().toMSecsSinceEpoch());
}

// Types the new password (and its repetition) into the change dialog and clicks OK.
Modal::Handler typeNew(const QString& password, const QString& repeat) {
    return [password, repeat](QDialog* d) {
        auto* dlg = qobject_cast<frmPassword*>(d);
        QVERIFY(dlg && dlg->mode() == frmPassword::Change);
        QCOMPARE(dlg->txtPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg->txtRepeat->echoMode(), QLineEdit::Password);
        dlg->txtPassword->setText(password);
        dlg->txtRepeat->setText(repeat);
        dlg->cmdOK->click();
    };
}

// Holds a write lock on a database file, as another program writing to it would.
class WriteLock {
public:
    // Opened with the key as the file derives it (the engine alone knows only the settings of before).
    WriteLock(const QString& file, const QString& password) {
        DbError err;
        m_ok = m_cn.Open(Connection::makeConnectionString(file, password), &err) &&
               m_cn.Execute(QStringLiteral("BEGIN IMMEDIATE"), {}, &err);
    }
    ~WriteLock() {
        DbError err;
        m_cn.Execute(QStringLiteral("ROLLBACK"), {}, &err);
    }
    bool ok() const { return m_ok; }

private:
    Connection m_cn;
    bool m_ok = false;
};

} // namespace

class tst_passwords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestApp::initTestCase();
        TestApp::mainWindow();
    }
    void init() {
        Settings::setTestStore(nullptr);
        TestApp::freshAppFolder();
    }
    void cleanup() { Settings::setTestStore(nullptr); }

    void changeSetsBothFiles_data();
    void changeSetsBothFiles();
    void changeRefused_data();
    void changeRefused();
    void failureOnTheSecondFileKeepsBoth();
    void killedBetweenTheTwoFiles_data();
    void killedBetweenTheTwoFiles();
    void storeThatRefusesKeepsTheOldPassword();
    void startAsksForAPasswordNoStoreKeeps_data();
    void startAsksForAPasswordNoStoreKeeps();
    void startWithoutAsking_data();
    void startWithoutAsking();
    void unlockDerivesEachKeyOnce_data();
    void unlockDerivesEachKeyOnce();
    void filesWithWorkAreAskedForAKey_data();
    void filesWithWorkAreAskedForAKey();
};

void tst_passwords::changeSetsBothFiles_data() {
    QTest::addColumn<bool>("storeRuns");
    QTest::addColumn<QString>("told"); // what the message says of where the password is kept
    QTest::newRow("secret store") << true << Settings::storeLocation();
    QTest::newRow("no secret store") << false << QStringLiteral("Quillwright asks for it at each start");
}

void tst_passwords::changeSetsBothFiles() {
    QFETCH(bool, storeRuns);
    QFETCH(QString, told);
    Settings::TestStore store;
    if (storeRuns)
        Settings::setTestStore(&store);
    const long client = TestApp::addClient(QStringLiteral("Kept Client"));

    Modal::pushHandler(typeNew(kOwn, kOwn));
    TestApp::mainWindow()->mnuFileDbPassword->trigger();
    QCOMPARE(Modal::pendingHandlers(), 0);

    expectPasswords(kOwn, kOwn, Settings::defaultDBPassword(), Settings::defaultBUPassword());
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::lastText().contains(told), qPrintable(MessageBox::lastText()));
    QVERIFY(!MessageBox::lastText().contains(kOwn));
    if (storeRuns) {
        QCOMPARE(store.entries.value(QStringLiteral("DBPassword")), kOwn);
        QCOMPARE(store.entries.value(QStringLiteral("BUPassword")), kOwn);
    }
    // The application goes on with the new password, its data whole.
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctname from jobacct where id=?"), {qlonglong(client)}),
             QVariant(QStringLiteral("Kept Client")));
    Recordset bu;
    DbError err;
    QVERIFY2(bu.Open(modMain::sBUConn, QStringLiteral("select path from bu where id=1"), {}, &err),
             qPrintable(err.description));
}

void tst_passwords::changeRefused_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << ""
                           << "Type the new password.";
    QTest::newRow("repeated differently")
        << kOwn << kOwn + QLatin1Char('x')
        << "The two passwords are not the same. Type the new password twice.";
}

void tst_passwords::changeRefused() {
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    bool stillOpen = false;
    Modal::pushHandler([&](QDialog* d) {
        typeNew(password, repeat)(d);
        stillOpen = d->isVisible();
    });
    TestApp::mainWindow()->mnuFileDbPassword->trigger();
    QVERIFY(stillOpen);
    QCOMPARE(TestApp::shownTexts(), QStringList{message});
    expectPasswords(Settings::defaultDBPassword(), Settings::defaultBUPassword(), password, password);
}

void tst_passwords::failureOnTheSecondFileKeepsBoth() {
    Settings::TestStore store;
    Settings::setTestStore(&store);
    const QString dbBefore = modMain::sDBConn, buBefore = modMain::sBUConn;
    {
        // Another program is writing to the backup settings: that file cannot be re-keyed.
        WriteLock lock(modMain::BUFile(), Settings::defaultBUPassword());
        QVERIFY(lock.ok());
        Modal::pushHandler(typeNew(kOwn, kOwn));
        TestApp::mainWindow()->mnuFileDbPassword->trigger();
    }
    expectPasswords(Settings::defaultDBPassword(), Settings::defaultBUPassword(), kOwn, kOwn);
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::lastText().contains(QStringLiteral("could not be changed")),
             qPrintable(MessageBox::lastText()));
    QVERIFY(store.entries.isEmpty());
    QCOMPARE(modMain::sDBConn, dbBefore);
    QCOMPARE(modMain::sBUConn, buBefore);
}

namespace {
int gKillAtStep = 0;
void killAtStep(int step) {
    if (step == gKillAtStep)
        ::_exit(0);
}
} // namespace

// A change of password killed at each step between the two files: the next start (which finishes
// or drops what the change left) finds both files on one password, the old one before the marker and
// the new one from it on, and no copy left behind.
void tst_passwords::killedBetweenTheTwoFiles_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("changed");
    QTest::newRow("after the job database's copy") << 1 << false;
    QTest::newRow("after both copies") << 2 << false;
    QTest::newRow("after the marker") << 3 << true;
    QTest::newRow("after the job database is in place") << 4 << true;
}

void tst_passwords::killedBetweenTheTwoFiles() {
    QFETCH(int, step);
    QFETCH(bool, changed);
    TestApp::addClient(QStringLiteral("Acme"));
    const QString dbOld = Settings::defaultDBPassword(), buOld = Settings::defaultBUPassword();
    gKillAtStep = step;
    const pid_t child = ::fork();
    if (child == 0) {
        DbPassword::setStepSeam(killAtStep);
        DbError err;
        DbPassword::change(modMain::LocalDBConn(), modMain::sBUConn, kOwn, kOwn, &err);
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    DbPassword::finishInterrupted(modMain::AppPath() + QStringLiteral("/data"));
    Connection::forgetDerivedKeys();
    if (changed)
        expectPasswords(kOwn, kOwn, dbOld, buOld);
    else
        expectPasswords(dbOld, buOld, kOwn, kOwn);
    const QStringList left =
        QDir(modMain::AppPath() + QStringLiteral("/data"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^\\.")));
    QCOMPARE(left, QStringList());
    QCOMPARE(TestApp::scalarOn(Connection::makeConnectionString(modMain::DBFile(), changed ? kOwn : dbOld),
                               QStringLiteral("select count(*) from jobacct")),
             QVariant(qlonglong(1)));
}

void tst_passwords::storeThatRefusesKeepsTheOldPassword() {
    Settings::TestStore store;
    store.refusesWrites = true;
    Settings::setTestStore(&store);
    Modal::pushHandler(typeNew(kOwn, kOwn));
    TestApp::mainWindow()->mnuFileDbPassword->trigger();
    expectPasswords(Settings::defaultDBPassword(), Settings::defaultBUPassword(), kOwn, kOwn);
    QVERIFY2(MessageBox::lastText().contains(QStringLiteral("keep their old one")),
             qPrintable(MessageBox::lastText()));
    QVERIFY(TestApp::scalar(QStringLiteral("select count(*) from jobs")).isValid());
}

void tst_passwords::startAsksForAPasswordNoStoreKeeps_data() {
    QTest::addColumn<QStringList>("typed"); // one entry a dialog; "<cancel>" cancels it
    QTest::addColumn<bool>("starts");
    QTest::newRow("right at once") << QStringList{kOwn} << true;
    QTest::newRow("right at the third try") << QStringList{"wrong", "", kOwn} << true;
    QTest::newRow("wrong three times") << QStringList{"wrong", "kqRW3071TeP", "xH203"} << false;
    QTest::newRow("cancelled") << QStringList{"<cancel>"} << false;
}

void tst_passwords::startAsksForAPasswordNoStoreKeeps() {
    QFETCH(QStringList, typed);
    QFETCH(bool, starts);
    DbError err;
    QVERIFY2(DbPassword::change(modMain::sDBConn, modMain::sBUConn, kOwn, kOwn, &err),
             qPrintable(err.description));
    // A new start: no store keeps the password, so only the built-in ones are known.
    modMain::BuildConnectionStrings();
    const QByteArray db = fingerprint(modMain::DBFile()), bu = fingerprint(modMain::BUFile());
    const QStringList before = QDir(TestApp::appFolder() + QStringLiteral("/data")).entryList(QDir::Files);

    QStringList messages;
    for (const QString& t : typed)
        Modal::pushHandler([t, &messages](QDialog* d) {
            auto* dlg = qobject_cast<frmPassword*>(d);
            QVERIFY(dlg && dlg->mode() == frmPassword::Ask);
            QCOMPARE(dlg->txtPassword->echoMode(), QLineEdit::Password);
            messages << (dlg->lblMessage->isVisibleTo(dlg) ? dlg->lblMessage->text() : QString());
            if (t == QLatin1String("<cancel>"))
                return dlg->cmdCancel->click();
            dlg->txtPassword->setText(t);
            dlg->cmdOK->click();
        });
    QCOMPARE(StartUp::unlockDatabases(), starts);
    QCOMPARE(Modal::pendingHandlers(), 0);
    QCOMPARE(messages.size(), typed.size());
    QCOMPARE(messages.value(0), QString());
    for (int i = 1; i < messages.size(); ++i)
        QCOMPARE(messages.at(i),
                 QStringLiteral("The password is not valid. Try again (%1 of 3).").arg(i + 1));

    if (starts) {
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(TestApp::scalar(QStringLiteral("select count(*) from jobs")).isValid());
        return;
    }
    if (typed.size() == 3)
        QCOMPARE(TestApp::shownTexts(),
                 QStringList{"The password was not valid 3 times. Quillwright ends; the databases have not "
                             "been changed."});
    QCOMPARE(fingerprint(modMain::DBFile()), db);
    QCOMPARE(fingerprint(modMain::BUFile()), bu);
    QCOMPARE(QDir(TestApp::appFolder() + QStringLiteral("/data")).entryList(QDir::Files), before);
}

void tst_passwords::startWithoutAsking_data() {
    QTest::addColumn<bool>("storeRuns");
    QTest::addColumn<QString>("stored");  // what the store keeps for both files
    QTest::addColumn<QString>("onFiles"); // the files' password; empty: the built-in ones
    QTest::addColumn<bool>("filesMissing");
    QTest::addColumn<bool>("ownKey"); // the new folder's files get a random key, kept in the store
    // Without a store the user is asked to choose a password, and here continues without one.
    QTest::newRow("built-in passwords, no store, continued without one") << false << ""
                                                                         << "" << false << false;
    QTest::newRow("built-in passwords, a store without entries") << true << ""
                                                                 << "" << false << true;
    QTest::newRow("own password in the store") << true << kOwn << kOwn << false << false;
    QTest::newRow("a stale entry, the files back on the built-in ones")
        << true << kOwn << "" << false << true;
    QTest::newRow("files missing") << false << ""
                                   << "" << true << false;
}

void tst_passwords::startWithoutAsking() {
    QFETCH(bool, storeRuns);
    QFETCH(QString, stored);
    QFETCH(QString, onFiles);
    QFETCH(bool, filesMissing);
    QFETCH(bool, ownKey);
    Settings::TestStore store;
    if (!stored.isEmpty()) {
        store.entries.insert(QStringLiteral("DBPassword"), stored);
        store.entries.insert(QStringLiteral("BUPassword"), stored);
    }
    if (storeRuns)
        Settings::setTestStore(&store);
    DbError err;
    if (!onFiles.isEmpty())
        QVERIFY(DbPassword::change(modMain::sDBConn, modMain::sBUConn, onFiles, onFiles, &err));
    if (filesMissing) {
        QVERIFY(QFile::remove(modMain::DBFile()));
        QVERIFY(QFile::remove(modMain::BUFile()));
    }
    modMain::sDBConn.clear();
    modMain::sBUConn.clear();
    const bool asksToChoose = !storeRuns && !filesMissing && onFiles.isEmpty();
    if (asksToChoose)
        MessageBox::setNextChoice(1);

    QVERIFY(StartUp::unlockDatabases());
    QCOMPARE(Modal::shownCount(), 0);
    QCOMPARE(MessageBox::shown().size(), asksToChoose ? 1 : 0);
    if (asksToChoose) {
        QVERIFY2(MessageBox::lastText().startsWith(
                     QLatin1String("No secret store runs on this desktop. The databases "
                                   "are encrypted with the built-in password")),
                 qPrintable(MessageBox::lastText()));
        QCOMPARE(MessageBox::shown().first().choices, (QStringList{QStringLiteral("Choose a password..."),
                                                                   QStringLiteral("Continue without one")}));
    }
    QString file, password;
    const QString dbExpected = ownKey              ? store.entries.value(QStringLiteral("DBPassword"))
                               : onFiles.isEmpty() ? Settings::defaultDBPassword()
                                                   : onFiles;
    const QString buExpected = ownKey              ? store.entries.value(QStringLiteral("BUPassword"))
                               : onFiles.isEmpty() ? Settings::defaultBUPassword()
                                                   : onFiles;
    if (ownKey) {
        QVERIFY(dbExpected != kOwn && dbExpected.size() >= 40);
        QVERIFY(opens(modMain::DBFile(), dbExpected) && opens(modMain::BUFile(), buExpected));
    }
    QVERIFY(Connection::parseConnectionString(modMain::sDBConn, &file, &password));
    QCOMPARE(file, modMain::DBFile());
    QCOMPARE(password, dbExpected);
    QVERIFY(Connection::parseConnectionString(modMain::sBUConn, &file, &password));
    QCOMPARE(password, buExpected);
    QCOMPARE(QFile::exists(modMain::DBFile()), !filesMissing);
    // Continued without one: not asked again for the folder.
    if (asksToChoose) {
        MessageBox::clear();
        QVERIFY(StartUp::unlockDatabases());
        QCOMPARE(MessageBox::shown().size(), 0);
    }
}

// Files with work in them on the built-in password, a store running: the user is asked before they
// get a key of their own, and told where it is kept.
void tst_passwords::filesWithWorkAreAskedForAKey_data() {
    QTest::addColumn<int>("choice");
    QTest::newRow("given a key") << 0;
    QTest::newRow("the built-in password kept") << 1;
}

void tst_passwords::filesWithWorkAreAskedForAKey() {
    QFETCH(int, choice);
    Settings::TestStore store;
    Settings::setTestStore(&store);
    TestApp::addClient(QStringLiteral("Acme"));
    modMain::sDBConn.clear();
    modMain::sBUConn.clear();
    MessageBox::setNextChoice(choice);
    QVERIFY(StartUp::unlockDatabases());
    QVERIFY(MessageBox::shown().first().text.startsWith(QLatin1String(
        "The databases are encrypted with the built-in password that every copy of Quillwright shares")));
    if (choice == 1) {
        QCOMPARE(MessageBox::shown().size(), 1);
        expectPasswords(Settings::defaultDBPassword(), Settings::defaultBUPassword(), kOwn, kOwn);
        QVERIFY(store.entries.isEmpty());
        return;
    }
    QCOMPARE(MessageBox::shown().size(), 2);
    QVERIFY(MessageBox::lastText().startsWith(QLatin1String("The databases have a key of their own now")));
    const QString key = store.entries.value(QStringLiteral("DBPassword"));
    expectPasswords(key, key, Settings::defaultDBPassword(), Settings::defaultBUPassword());
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")), QVariant(qlonglong(1)));
}

void tst_passwords::unlockDerivesEachKeyOnce_data() {
    QTest::addColumn<QString>("stored"); // what the store keeps for both files
    QTest::addColumn<QString>("typed");  // what the user types when asked; empty: not asked
    QTest::addColumn<int>("derived");    // keys derived by the unlock: one a password tried on a file
    QTest::newRow("the store's password opens them") << kOwn << "" << 2;
    QTest::newRow("a stale entry, the password typed at start")
        << QStringLiteral("stale") << kOwn << 6; // the stale one, the built-in one, the typed one
}

// Each key is derived once per run: the unlock's keys that opened the files serve every open that
// follows, and those of refused passwords are not kept.
void tst_passwords::unlockDerivesEachKeyOnce() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(int, derived);
    DbError err;
    QVERIFY(DbPassword::change(modMain::sDBConn, modMain::sBUConn, kOwn, kOwn, &err));
    Settings::TestStore store;
    store.entries.insert(QStringLiteral("DBPassword"), stored);
    store.entries.insert(QStringLiteral("BUPassword"), stored);
    Settings::setTestStore(&store);
    if (!typed.isEmpty())
        Modal::pushHandler([typed](QDialog* d) {
            auto* dlg = qobject_cast<frmPassword*>(d);
            QVERIFY(dlg);
            dlg->txtPassword->setText(typed);
            dlg->cmdOK->click();
        });
    modMain::sDBConn.clear();
    modMain::sBUConn.clear();
    // A new run has derived no key yet.
    Connection::forgetDerivedKeys();
    const int before = Connection::keyDerivations();

    QVERIFY(StartUp::unlockDatabases());
    QCOMPARE(Modal::pendingHandlers(), 0);
    QCOMPARE(Connection::keyDerivations() - before, derived);
    QVERIFY(TestApp::scalar(QStringLiteral("select count(*) from jobs")).isValid());
    QVERIFY(Recordset().Open(modMain::sBUConn, QStringLiteral("select count(*) from bu"), {}, &err));
    QCOMPARE(Connection::keyDerivations() - before, derived);
}

QTEST_MAIN(tst_passwords)
#include "tst_passwords.moc"
