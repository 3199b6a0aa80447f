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
    WriteLock(const QString& file, const QString& password) {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray key = password.toUtf8();
        sqlite3_key(m_db, key.constData(), key.size());
        m_ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    bool ok() const { return m_ok; }

private:
    sqlite3* m_db = nullptr;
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
    void storeThatRefusesKeepsTheOldPassword();
    void startAsksForAPasswordNoStoreKeeps_data();
    void startAsksForAPasswordNoStoreKeeps();
    void startWithoutAsking_data();
    void startWithoutAsking();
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
    QTest::addColumn<int>("derived"); // keys derived by the unlock: one a password tried on a file
    QTest::newRow("built-in passwords, no store") << false << ""
                                                  << "" << false << 2;
    QTest::newRow("built-in passwords, a store without entries") << true << ""
                                                                 << "" << false << 2;
    QTest::newRow("own password in the store") << true << kOwn << kOwn << false << 2;
    QTest::newRow("a stale entry, the files back on the built-in ones") << true << kOwn << "" << false << 4;
    QTest::newRow("files missing") << false << ""
                                   << "" << true << 0;
}

void tst_passwords::startWithoutAsking() {
    QFETCH(bool, storeRuns);
    QFETCH(QString, stored);
    QFETCH(QString, onFiles);
    QFETCH(bool, filesMissing);
    QFETCH(int, derived);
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
    // A new run has derived no key yet.
    Connection::forgetDerivedKeys();
    const int before = Connection::keyDerivations();

    QVERIFY(StartUp::unlockDatabases());
    QCOMPARE(Connection::keyDerivations() - before, derived);
    // The keys that opened the files are kept for the run: the work that follows derives none.
    if (!filesMissing) {
        QVERIFY(TestApp::scalar(QStringLiteral("select count(*) from jobs")).isValid());
        QVERIFY(Recordset().Open(modMain::sBUConn, QStringLiteral("select count(*) from bu"), {}, &err));
        QCOMPARE(Connection::keyDerivations() - before, derived);
    }
    QCOMPARE(Modal::shownCount(), 0);
    QVERIFY(MessageBox::shown().isEmpty());
    QString file, password;
    QVERIFY(Connection::parseConnectionString(modMain::sDBConn, &file, &password));
    QCOMPARE(file, modMain::DBFile());
    QCOMPARE(password, onFiles.isEmpty() ? Settings::defaultDBPassword() : onFiles);
    QVERIFY(Connection::parseConnectionString(modMain::sBUConn, &file, &password));
    QCOMPARE(password, onFiles.isEmpty() ? Settings::defaultBUPassword() : onFiles);
    QCOMPARE(QFile::exists(modMain::DBFile()), !filesMissing);
}

QTEST_MAIN(tst_passwords)
#include "tst_passwords.moc"
