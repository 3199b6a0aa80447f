// The data layer, the set-up of an application folder, and the stored amounts of every unit.
#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "domain/Job.h"
#include "domain/TextRules.h"
#include "platform/MessageBox.h"
#include "storage/Database.h"
#include "storage/DbPassword.h"
#include "storage/Schema.h"
#include "storage/modMain.h"
#include "support/TestApp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <openssl/evp.h>
#include <sqlcipher/sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>

using platform::MessageBox;

// Runs the data layer against real database files and checks what callers and users get back:
// stored values, error messages and amounts. Most tests send statements through
// modMain::ActionQry, read results back with TestApp::scalar or TestApp::rows, and look at the
// messages collected by MessageBox. The tests share the connection strings in modMain, above all
// sDBConn, so one that changes a string must put it back. Many checks count rows or read a column
// without a WHERE clause, and so depend on init() starting each run with empty tables and no
// messages.
class tst_storage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestApp::initTestCase(); }
    // QtTest calls init() before each test function and again before each data row, so rows left
    // by one data row cannot reach the next. Checks such as "count(*) is 1" rely on this.
    void init() { TestApp::freshAppFolder(); }

    // The key derivation of the files, read back: new files (and re-keyed ones) derive with
    // PBKDF2-HMAC-SHA512 at 256,000 iterations, which the salt's mark tells, and a key derived
    // independently with those settings opens them; a file made with the engine's settings of before
    // (PBKDF2-HMAC-SHA1, 64,000) reads so, and opens as it always did.
    void keyDerivationReadBack() {
        const QString file = modMain::DBFile();
        const Connection::KeyDerivation made = Connection::keyDerivationOf(file);
        QCOMPARE(made.method, QStringLiteral("PBKDF2-HMAC-SHA512"));
        QCOMPARE(made.iterations, 256000);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // SQLCipher keeps the salt in the clear in the first 16 bytes of the file, so it can be
        // read without the password. Here the first four bytes are a fixed mark and the other
        // twelve are left open.
        const QByteArray salt = f.read(16);
        f.close();
        QVERIFY(salt.startsWith("QWk\x02"));
        QString path, password;
        QVERIFY(Connection::parseConnectionString(modMain::sDBConn, &path, &password));
        const QByteArray pw = password.toUtf8();
        unsigned char key[32];
        // The function returns 1 on success. The key is 32 bytes long, and the salt goes in whole,
        // mark included; leaving the mark out would give another key.
        QCOMPARE(PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(),
                                   reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(),
                                   256000, EVP_sha512(), 32, key),
                 1);
        // SQLCipher's raw key form: 64 hex digits of key and 32 of salt inside x'...', 99
        // characters in all. Given this form, the engine skips its own derivation, so the file
        // opens only if the key worked out above is right.
        const QByteArray raw =
            "x'" + QByteArray(reinterpret_cast<const char*>(key), 32).toHex() + salt.toHex() + "'";
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_key(db, raw.constData(), raw.size()), SQLITE_OK);
        // sqlite3_key reports success even for a wrong key, because it reads no page. This query
        // is the first to decrypt one, and so is the real test of the key.
        QCOMPARE(sqlite3_exec(db, "select count(*) from jobs", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(db);

        // A file of before: the engine's own derivation from the password.
        const QString older = TestApp::appFolder() + QStringLiteral("/older.mdb");
        QCOMPARE(sqlite3_open_v2(older.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr),
                 SQLITE_OK);
        // The plain password, not the x'...' form, so the engine derives the key with its own
        // settings. It has to be set before the first statement touches the file.
        QCOMPARE(sqlite3_key(db, pw.constData(), pw.size()), SQLITE_OK);
        // Creating a table forces the first pages out to disk, and with them the salt that
        // keyDerivationOf reads. The table bears one of the program's own names;
        // unreadableDatabase shows that a database holding just an unrelated table is refused.
        QCOMPARE(sqlite3_exec(db, "create table jobacct (id integer primary key, acctname text)", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close_v2(db);
        const Connection::KeyDerivation before = Connection::keyDerivationOf(older);
        QCOMPARE(before.method, QStringLiteral("PBKDF2-HMAC-SHA1"));
        QCOMPARE(before.iterations, 64000);
        // Opening through Connection needs no re-keying first: the old settings have to be found
        // from the file itself, as the connection string gives just the path and password.
        QCOMPARE(TestApp::scalarOn(Connection::makeConnectionString(older, password),
                                   QStringLiteral("select count(*) from jobacct")),
                 QVariant(qlonglong(0)));

        // Re-keyed, both files derive as new ones do.
        DbError err;
        QVERIFY2(DbPassword::change(modMain::sDBConn, modMain::sBUConn, QStringLiteral("n3w one"),
                                    QStringLiteral("n3w one"), &err),
                 qPrintable(err.description));
        // keyDerivationOf takes a file path and no password, so the result can be read whatever
        // the connection strings hold after the change. Both files are checked because the change
        // covers the main and the backup database.
        for (const QString& f2 : {modMain::DBFile(), modMain::BUFile()})
            QCOMPARE(Connection::keyDerivationOf(f2).iterations, 256000);
    }

    // Once a database is open (its key derived and held), the process dumps no core and is not
    // dumpable for other processes of the user.
    void noCoreDumpsWhileKeysAreHeld() {
        // This query comes first because it opens the database. The limits below are promised from
        // that moment on, not from process start.
        QVERIFY(TestApp::scalar(QStringLiteral("select count(*) from jobs")).isValid());
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        // Started at 1 and not 0, so that zeros found below must have been written by getrlimit.
        struct rlimit core = {1, 1};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
        QCOMPARE(qulonglong(core.rlim_cur), qulonglong(0));
        // The hard limit matters as much as the soft one: a process may raise its soft limit up to
        // the hard limit, but without privileges it cannot raise the hard limit again.
        QCOMPARE(qulonglong(core.rlim_max), qulonglong(0));
    }

    // QtTest pairs a slot ending in _data with the slot of the same name without it. The first
    // fills a table and the second runs once for each row, so the two names must be changed
    // together.
    void textRoundTrip_data();
    void textRoundTrip();
    void newJobDefaults();
    void maxIdAfterInsert();
    void rejectedStatementReportsOnceAndCallerGoesOn();
    void typedNumberIsTestedBeforeRunning_data();
    void typedNumberIsTestedBeforeRunning();
    void numberTooLargeIsRefused_data();
    void numberTooLargeIsRefused();
    void updateMatchingNoRowIsNoFailure();
    void unreadableDatabase_data();
    void unreadableDatabase();
    void refusalsSayWhatToChange_data();
    void refusalsSayWhatToChange();
    void fullDiskIsSaidSo();
    void lockIsWaitedForOnce();
    void valuesComeBackTyped();
    void oneStatementPerCall();

    void setupNeverTouchesExistingDatabases();
    void setupMakesEveryTableAndTheBackupRow();

    // Billing: each unit's amount, exact to the cent, in the job and in the list's expression alike.
    void amountForEveryUnit_data();
    void amountForEveryUnit();
    void firstVersionDatabaseReadsTheSameAmounts();
    void firstVersionDatabaseGetsTheTurnaroundColumns();
};

// The samples hold characters that SQL text would treat specially: quotes, a statement end, a
// comment start and the LIKE wildcards. Bound as parameters, they must come back unchanged, with
// nothing doubled, cut or escaped.
void tst_storage::textRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\" ''twice''");
    QTest::newRow("semicolon and sql") << QStringLiteral("x'; DROP TABLE jobs; --");
    QTest::newRow("percent and underscore") << QStringLiteral("100% _done_");
    QTest::newRow("backslashes") << QStringLiteral("\\Radiology\\chest.doc");
    QTest::newRow("non-Latin") << QStringLiteral("Ærøskøbing Клиника 東京");
    QTest::newRow("empty") << QString();
}

void tst_storage::textRoundTrip() {
    QFETCH(QString, text);
    QVERIFY(modMain::ActionQry(QStringLiteral("insert into jobacct (acctname) values (?)"), {text}));
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctname from jobacct")).toString(), text);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")).toInt(), 0);
    QVERIFY(MessageBox::shown().isEmpty());
}

// Inserts four columns and leaves the rest to the table's defaults. The counts start at 0 and
// jobuploaded at ".", while jobstart and joblength have no default and stay NULL, which keeps "not
// timed" apart from a length of zero.
void tst_storage::newJobDefaults() {
    const long c = TestApp::addClient(QStringLiteral("Acme"));
    const long t =
        TestApp::addType(c, QStringLiteral("Radiology"), QStringLiteral("0.12"), QStringLiteral("Line"), 65);
    QVERIFY(modMain::ActionQry(
        QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference) values (?,?,?,?)"),
        {QDate(2004, 8, 7), qlonglong(c), qlonglong(t), QStringLiteral("R-1")}));
    Recordset rs = TestApp::rows(
        QStringLiteral("select jobchar,joblines,jobuploaded,jobstart,joblength,jobdate from jobs"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Fields(0).toLongLong(), 0);
    QCOMPARE(rs.Fields(1).toLongLong(), 0);
    QCOMPARE(rs.Fields(2).toString(), QStringLiteral("."));
    QVERIFY(rs.Fields(3).isNull());
    QVERIFY(rs.Fields(4).isNull());
    QCOMPARE(rs.Fields(5).toDate(), QDate(2004, 8, 7));
}

// Code that inserts a job and then asks for max(id) must get the row just added. Each of the three
// rounds checks this by reading back the reference stored under that id.
void tst_storage::maxIdAfterInsert() {
    const long c = TestApp::addClient(QStringLiteral("Acme"));
    for (int i = 0; i < 3; ++i) {
        modMain::ActionQry(
            QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference) values (?,?,?,?)"),
            {QDate(2024, 1, 1), qlonglong(c), 1, QString::number(i)});
        const qlonglong id = TestApp::scalar(QStringLiteral("select max(id) from jobs")).toLongLong();
        QCOMPARE(TestApp::scalar(QStringLiteral("select jobreference from jobs where id=?"), {id}).toString(),
                 QString::number(i));
    }
    // Ids are never reused, even after the newest row is deleted.
    const qlonglong last = TestApp::scalar(QStringLiteral("select max(id) from jobs")).toLongLong();
    modMain::ActionQry(QStringLiteral("delete from jobs where id=?"), {last});
    modMain::ActionQry(QStringLiteral("insert into jobs (jobreference) values (?)"), {QStringLiteral("x")});
    // If the last id was 3, the new row must get 4. A plain SQLite integer key takes the highest
    // id still present plus one, and would hand out 3 again after the delete.
    QCOMPARE(TestApp::scalar(QStringLiteral("select max(id) from jobs")).toLongLong(), last + 1);
}

void tst_storage::rejectedStatementReportsOnceAndCallerGoesOn() {
    // A reference longer than the column takes.
    const bool ok = modMain::ActionQry(QStringLiteral("insert into jobs (jobreference) values (?)"),
                                       {QString(300, QLatin1Char('x'))});
    QVERIFY(!ok);
    // One failure gives one box. ActionQry reports the error itself and returns false, so a caller
    // that added its own message would show the user two.
    QCOMPARE(MessageBox::shown().size(), 1);
    const auto box = MessageBox::shown().first();
    QVERIFY2(box.text.startsWith(QStringLiteral("Error ")), qPrintable(box.text));
    // Together with the start checked above, this fixes the form "Error number (description) in
    // procedure ActionQry of Module modMain". The number and description are left open here;
    // refusalsSayWhatToChange checks the descriptions.
    QVERIFY2(box.text.endsWith(QStringLiteral(") in procedure ActionQry of Module modMain")),
             qPrintable(box.text));
    QCOMPARE(box.title, QStringLiteral("Quillwright"));
    QCOMPARE(box.buttons, MessageBox::Ok);
    QCOMPARE(box.icon, MessageBox::NoIcon);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobs")).toInt(), 0);
    // The next statement works as usual.
    QVERIFY(modMain::ActionQry(QStringLiteral("insert into jobs (jobreference) values (?)"),
                               {QStringLiteral("ok")}));
    // Shown boxes add up until they are cleared, so a count still at 1 means the successful insert
    // showed nothing.
    QCOMPARE(MessageBox::shown().size(), 1);
}

// The stored column counts just for accepted rows; refused rows carry 0.0 as a filler that is not
// compared.
void tst_storage::typedNumberIsTestedBeforeRunning_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("stored");
    QTest::newRow("whole") << QStringLiteral("65") << true << 65.0;
    QTest::newRow("decimal") << QStringLiteral("1.5") << true << 1.5;
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << true << 7.0;
    QTest::newRow("negative") << QStringLiteral("-2") << true << -2.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
    // The comma makes the text invalid as a whole. Reading it up to the comma would store 1 where
    // the user meant 1,000.
    QTest::newRow("thousands separator") << QStringLiteral("1,000") << false << 0.0;
    QTest::newRow("injection") << QStringLiteral("1; delete from jobacct") << false << 0.0;
}

void tst_storage::typedNumberIsTestedBeforeRunning() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, stored);
    TestApp::addClient(QStringLiteral("keep me"));
    const bool ok = modMain::ActionQry(
        QStringLiteral(
            "insert into accttype (acctid,accttype,acctrate,acctcharline,acctunit) values (?,?,?,?,?)"),
        {1, QStringLiteral("t"), moneyParam(QStringLiteral("1")), numberParam(typed),
         QStringLiteral("Misc")}); // no per-line limits: only the number's form counts here
    QCOMPARE(ok, accepted);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from accttype")).toInt(), accepted ? 1 : 0);
    // The client added at the start must still be there. In the injection row the typed text asks
    // for all clients to be deleted, which would bring this count to 0.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")).toInt(), 1);
    if (accepted) {
        QCOMPARE(TestApp::scalar(QStringLiteral("select acctcharline from accttype")).toDouble(), stored);
        QVERIFY(MessageBox::shown().isEmpty());
    } else {
        // numberParam reports nothing by itself. The bad text travels on as a parameter and
        // surfaces when ActionQry handles it, which is why the message names ActionQry. Comparing
        // the whole list also proves that a single box was shown.
        QCOMPARE(
            TestApp::shownTexts(),
            QStringList{QStringLiteral("Error 13 (Type mismatch) in procedure ActionQry of Module modMain")});
    }
}

void tst_storage::numberTooLargeIsRefused_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("charLine");
    QTest::newRow("rate beyond the money columns")
        << QStringLiteral("123456789012345") << QStringLiteral("65");
    // Twenty digits, about 1e20, while a signed 64-bit integer ends near 9.22e18.
    QTest::newRow("count beyond a whole number")
        << QStringLiteral("1") << QStringLiteral("99999999999999999999");
}

// A number the columns cannot hold is refused with an error; nothing of it (such as a rate of 0)
// is stored.
void tst_storage::numberTooLargeIsRefused() {
    QFETCH(QString, rate);
    QFETCH(QString, charLine);
    TestApp::addClient(QStringLiteral("keep me"));
    // Each row has one number that is too large and one that is valid: a rate of 1, or 65
    // characters per line, which is within the 1 to 1,000 a Line type allows. The overflow is thus
    // the sole reason for the refusal.
    const bool ok = modMain::ActionQry(
        QStringLiteral(
            "insert into accttype (acctid,accttype,acctrate,acctcharline,acctunit) values (?,?,?,?,?)"),
        {1, QStringLiteral("t"), moneyParam(rate), wholeParam(charLine), QStringLiteral("Line")});
    QVERIFY(!ok);
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from accttype")).toInt(), 0);
    QCOMPARE(TestApp::shownTexts(),
             QStringList{QStringLiteral("Error 6 (Overflow) in procedure ActionQry of Module modMain")});
}

// A true result from ActionQry means the statement ran, not that it changed a row. A caller who
// needs to know whether the row existed has to ask separately.
void tst_storage::updateMatchingNoRowIsNoFailure() {
    QVERIFY(modMain::ActionQry(QStringLiteral("update jobs set joblines=? where id=?"), {5, 999}));
    QVERIFY(modMain::ActionQry(QStringLiteral("delete from jobs where id=?"), {999}));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_storage::unreadableDatabase_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says"); // what the description must contain
    // Begins in the middle of the quoted file name, because the folder before it differs from run
    // to run.
    const QString notOurs = QStringLiteral("dB.mdb' is not a Quillwright database.");
    QTest::newRow("missing file") << QStringLiteral("missing") << QStringLiteral("Could not find file");
    QTest::newRow("not a database") << QStringLiteral("garbage") << notOurs;
    QTest::newRow("zero bytes") << QStringLiteral("empty") << notOurs;
    QTest::newRow("a text file") << QStringLiteral("text") << notOurs;
    QTest::newRow("a database of another program") << QStringLiteral("plain") << notOurs;
    QTest::newRow("an encrypted database without our tables") << QStringLiteral("foreign") << notOurs;
    QTest::newRow("wrong password") << QStringLiteral("password")
                                    << QStringLiteral("The password is not valid, or '");
    QTest::newRow("locked by another process")
        << QStringLiteral("locked") << QStringLiteral("(The database is in use by another program;");
}

void tst_storage::unreadableDatabase() {
    QFETCH(QString, fault);
    const QString file = TestApp::appFolder() + QStringLiteral("/data/dB.mdb");
    // The "password" case overwrites the shared connection string, so the good one is kept here
    // and restored at the end.
    const QString goodConn = modMain::sDBConn;
    // Declared outside the branches so that it outlives them. In the "locked" case its open
    // transaction must still hold the lock when ActionQry runs further down.
    Connection holder;
    if (fault == QLatin1String("missing")) {
        // SQLite's plain open call creates a file that is missing. That would turn a lost database
        // into a new, empty one without a word, so the data layer must fail here and leave no file
        // behind.
        QVERIFY(QFile::remove(file));
    } else if (fault == QLatin1String("garbage") || fault == QLatin1String("empty") ||
               fault == QLatin1String("text")) {
        QFile f(file);
        // Truncating is all the "empty" case needs: nothing is written afterwards and the file
        // stays at zero bytes.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (fault == QLatin1String("garbage"))
            f.write(QByteArray(4096, 'z'));
        else if (fault == QLatin1String("text"))
            f.write("Dear client,\nthe jobs of August.\n");
    } else if (fault == QLatin1String("plain") || fault == QLatin1String("foreign")) {
        // A database file that is sound but not ours: unencrypted, or with the key but other tables.
        QVERIFY(QFile::remove(file));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        if (fault == QLatin1String("foreign")) {
            QString path, password;
            QVERIFY(Connection::parseConnectionString(goodConn, &path, &password));
            const QByteArray key = password.toUtf8();
            // With the right password the "foreign" file decrypts, so it can be refused just for
            // its tables. Without this step it would be the same as the "plain" case.
            QCOMPARE(sqlite3_key(db, key.constData(), key.size()), SQLITE_OK);
        }
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (x TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    } else if (fault == QLatin1String("password")) {
        // The file stays intact and just the connection string is wrong. This is the case where a
        // refused open could harm good data, and the byte comparison below covers it.
        modMain::sDBConn = Connection::makeConnectionString(file, QStringLiteral("not-the-password"));
    } else {
        DbError err;
        QVERIFY(holder.Open(goodConn, &err));
        // The transaction is neither committed nor rolled back in this test, so ActionQry's wait
        // for the lock has to run out. In lockIsWaitedForOnce the lock ends in time and the
        // statement goes through.
        QVERIFY(holder.Execute(QStringLiteral("BEGIN EXCLUSIVE"), {}, &err));
    }
    // Taken after the fault is in place and before the statement runs, so a later difference can
    // come just from the attempt to open or write. A missing file gives an empty array.
    const QByteArray before = QFile::exists(file) ? [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();

    QVERIFY(!modMain::ActionQry(QStringLiteral("insert into jobacct (acctname) values (?)"),
                                {QStringLiteral("x")}));
    QCOMPARE(MessageBox::shown().size(), 1);
    const QString text = MessageBox::lastText();
    QVERIFY2(text.endsWith(QStringLiteral(" in procedure ActionQry of Module modMain")), qPrintable(text));
    QFETCH(QString, says);
    QVERIFY2(text.contains(says), qPrintable(text));
    // The password never appears in a message.
    QVERIFY(!text.contains(QStringLiteral("kqRW3071TeP")));
    QVERIFY(!text.contains(QStringLiteral("not-the-password")));
    // No database file is created, and nothing is written.
    if (fault == QLatin1String("missing"))
        QVERIFY(!QFile::exists(file));
    else if (fault != QLatin1String("locked")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    modMain::sDBConn = goodConn;
}

void tst_storage::refusalsSayWhatToChange_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("description");
    // One character past the limit of 255. The row "255 characters fit" holds the other side of
    // the boundary.
    const QString tooLong(256, QLatin1Char('x'));
    auto limit = [](const char* field) {
        return QStringLiteral("The %1 can hold at most 255 characters.").arg(QLatin1String(field));
    };
    // Links a table column to the words the message uses for it: the user reads "key code", not
    // tempref. A new text column with the same limit needs an entry here.
    struct Column {
        const char* table;
        const char* column;
        const char* field;
    };
    for (const Column& c :
         {Column{"jobacct", "acctname", "client name"}, Column{"accttype", "accttype", "type name"},
          Column{"accttype", "acctunit", "unit"}, Column{"jobs", "jobreference", "reference"},
          Column{"template", "tempname", "template name"}, Column{"template", "tempref", "key code"},
          Column{"template", "tempdesc", "description"}, Column{"template", "temppath", "template path"}})
        QTest::addRow("%s too long", c.column) << QStringLiteral("insert into %1 (%2) values (?)")
                                                      .arg(QLatin1String(c.table), QLatin1String(c.column))
                                               << QVariantList{tooLong} << limit(c.field);
    QTest::newRow("255 characters fit") << QStringLiteral("insert into jobacct (acctname) values (?)")
                                        << QVariantList{QString(255, QLatin1Char('x'))} << QString();

    const QString control = QStringLiteral("A text cannot hold control characters such as a NUL.");
    const QString name = QStringLiteral("insert into jobacct (acctname) values (?)");
    // The NUL is put in as a separate QChar in the middle of the name. Code that treated the text
    // as a C string would stop there and store "Ac".
    QTest::newRow("NUL in a name") << name
                                   << QVariantList{QStringLiteral("Ac") + QChar(0) + QStringLiteral("me")}
                                   << control;
    QTest::newRow("bell in a name") << name << QVariantList{QStringLiteral("Ac\ame")} << control;
    // Tab, carriage return and line feed are control characters too, but ordinary in a text of
    // several lines, so the rule has to let them through.
    QTest::newRow("tab and line breaks in a description")
        << QStringLiteral("insert into template (tempdesc) values (?)")
        << QVariantList{QStringLiteral("one\ttwo\r\nthree")} << QString();
    // A hex escape takes in all hex digits that follow. It ends after 1b because "m" is not one; a
    // text going on with a letter from a to f would change the character.
    QTest::newRow("escape in a name") << name << QVariantList{QStringLiteral("Ac\x1bme")} << control;
    QTest::newRow("DEL in a name") << name << QVariantList{QStringLiteral("Ac\x7fme")} << control;

    const QString type = QStringLiteral(
        "insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline) values (1,'T',?,?,?)");
    const QString perLine = QStringLiteral("A Line type needs from 1 to 1,000 characters per line.");
    QTest::newRow("negative rate") << type << QVariantList{moneyParam("-0.01"), "Report", qlonglong(0)}
                                   << QStringLiteral("The rate cannot be negative.");
    QTest::newRow("rate of zero") << type << QVariantList{moneyParam("0"), "Hourly", qlonglong(0)}
                                  << QString();
    QTest::newRow("no characters per line")
        << type << QVariantList{moneyParam("0.1"), "Line", qlonglong(0)} << perLine;
    // The unit is written in lower case here, so the rule must recognise Line whatever its case,
    // as well as stop at 1,000.
    QTest::newRow("1,001 characters per line")
        << type << QVariantList{moneyParam("0.1"), "line", qlonglong(1001)} << perLine;
    // In SQL a comparison with NULL is neither true nor false, so a range test alone can let an
    // empty value pass. The rule has to cover NULL as well.
    QTest::newRow("characters per line left empty")
        << type << QVariantList{moneyParam("0.1"), "Line", QVariant()} << perLine;
    // Both ends of the range in one statement: the first row uses 1 and the second 1,000.
    QTest::newRow("1 and 1,000 characters per line fit")
        << QStringLiteral("insert into accttype (acctunit,acctcharline) values ('Line',1),('Line',?)")
        << QVariantList{qlonglong(1000)} << QString();
    QTest::newRow("no characters per line for a report")
        << type << QVariantList{moneyParam("12"), "Report", qlonglong(0)} << QString();
    QTest::newRow("rate changed to negative")
        << QStringLiteral("update accttype set acctrate=? where id=1") << QVariantList{moneyParam("-5")}
        << QStringLiteral("The rate cannot be negative.");
    // The existing type is a Report with 0 characters per line, which is allowed. The statement
    // does not mention acctcharline, yet the changed row breaks the Line rule, so the rule must
    // look at the whole row and not just at the columns being set.
    QTest::newRow("unit changed to Line without characters per line")
        << QStringLiteral("update accttype set acctunit='Line' where id=1") << QVariantList{} << perLine;
}

void tst_storage::refusalsSayWhatToChange() {
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, description);
    // Gives the update rows of the table their target: the first type in an empty table has id 1.
    // The same client is the one row expected in jobacct after a refusal.
    TestApp::addType(TestApp::addClient(QStringLiteral("Acme")), QStringLiteral("Cardio"),
                     QStringLiteral("12"), QStringLiteral("Report"), 0);
    // Joins the three values into one text, so a change to the rate, unit or characters per line
    // shows up in a single comparison.
    const QString before =
        TestApp::scalar(QStringLiteral("select acctrate||acctunit||acctcharline from accttype")).toString();
    MessageBox::clear();
    const bool ok = modMain::ActionQry(sql, params);
    // An empty description in the data marks a statement that must be accepted.
    QCOMPARE(ok, description.isEmpty());
    if (ok)
        return;
    QCOMPARE(MessageBox::shown().size(), 1);
    const QString text = MessageBox::lastText();
    QVERIFY2(text.contains(QStringLiteral(" (") + description +
                           QStringLiteral(") in procedure ActionQry of Module modMain")),
             qPrintable(text));
    QVERIFY2(text.startsWith(QStringLiteral("Error ")), qPrintable(text));
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")).toInt(), 1);
    QCOMPARE(
        TestApp::scalar(QStringLiteral("select acctrate||acctunit||acctcharline from accttype")).toString(),
        before);
}

void tst_storage::fullDiskIsSaidSo() {
    // The file may grow no further: the engine's "full" whichever way the room ran out.
    Connection cn;
    DbError err;
    QVERIFY(cn.Open(modMain::sDBConn, &err));
    Recordset pages;
    QVERIFY(pages.Open(cn, QStringLiteral("PRAGMA page_count"), {}, &err));
    // The limit is set to the size the file has now. It belongs to this connection and is not
    // stored in the file, so the inserts below must use cn too; through ActionQry they would not
    // be sure to meet it.
    QVERIFY(
        cn.Execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.Fields(0).toLongLong()), {}, &err));
    QString text;
    // Free space in existing pages may take the first few rows. Fifty rows of 250 characters are
    // 12,500 characters, more than three pages of 4,096 bytes, and 250 stays below the column's
    // limit of 255. The loop stops at the first error, so err still holds it afterwards.
    for (int i = 0; i < 50 && !err.isError(); ++i)
        cn.Execute(QStringLiteral("insert into template (tempdesc) values (?)"),
                   {QString(250, QLatin1Char('d'))}, &err);
    QCOMPARE(err.number, long(SQLITE_FULL));
    QCOMPARE(err.description, QStringLiteral("The disk is full, so the database could not be written."));
}

void tst_storage::lockIsWaitedForOnce() {
    // Another program's lock that ends within the wait: the statement goes through.
    Connection holder;
    DbError err;
    QVERIFY(holder.Open(modMain::sDBConn, &err));
    QVERIFY(holder.Execute(QStringLiteral("BEGIN EXCLUSIVE"), {}, &err));
    // The lock has to be released from a second thread, because ActionQry blocks this one while it
    // waits. The thread has its own DbError, and holder is not touched here until after the join.
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        DbError e;
        holder.Execute(QStringLiteral("COMMIT"), {}, &e);
    });
    const bool ok = modMain::ActionQry(QStringLiteral("insert into jobacct (acctname) values (?)"),
                                       {QStringLiteral("x")});
    // Must come before the checks. A failing QVERIFY returns from the function, and destroying a
    // std::thread that was not joined ends the whole program.
    release.join();
    QVERIFY2(ok, qPrintable(TestApp::shownTexts().join('|')));
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")).toInt(), 1);
}

void tst_storage::valuesComeBackTyped() {
    const long c = TestApp::addClient(QStringLiteral("Acme"));
    const long t =
        TestApp::addType(c, QStringLiteral("Lines"), QStringLiteral("0.1234"), QStringLiteral("Line"), 65);
    TestApp::exec(
        QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,jobstart,joblines) "
                       "values (?,?,?,?,?,?)"),
        {QDate(2004, 8, 7), qlonglong(c), qlonglong(t), QStringLiteral("000123"),
         QDateTime(QDate(2004, 8, 7), QTime(14, 30, 15)), 200001});
    Recordset rs =
        TestApp::rows(QStringLiteral("select jobs.jobdate,jobs.jobstart,accttype.acctrate,"
                                     "jobs.joblines * accttype.acctrate,jobs.jobreference,jobs.joblength "
                                     "from jobs,accttype where jobs.jobtypeid=accttype.id"));
    // SQLite has no date type of its own, so the data layer has to turn the stored value into a
    // QDate.
    QCOMPARE(rs.Fields(0).userType(), int(QMetaType::QDate));
    QCOMPARE(rs.Fields(1).toDateTime(), QDateTime(QDate(2004, 8, 7), QTime(14, 30, 15)));
    // Currency counts in ten-thousandths, so 0.1234 is 1234 units.
    QCOMPARE(rs.Fields(2).value<Currency>(), Currency::fromUnits(1234));
    // 200001 lines at 0.1234 is exactly 24680.1234.
    QCOMPARE(rs.Fields(3).value<Currency>(), Currency::fromUnits(246801234));
    // The zeros in front must survive. A column that treats its content as a number would give
    // back 123.
    QCOMPARE(rs.Fields(4).toString(), QStringLiteral("000123"));
    QVERIFY(rs.Fields(5).isNull());
}

void tst_storage::oneStatementPerCall() {
    // SQLite compiles the first statement of a text and hands back the rest. Ignoring that rest
    // would run the insert and silently drop the delete, so the whole text is refused before any
    // of it runs.
    QVERIFY(!modMain::ActionQry(
        QStringLiteral("insert into jobacct (acctname) values ('a'); delete from jobacct")));
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from jobacct")).toInt(), 0);
    QCOMPARE(MessageBox::shown().size(), 1);
}

void tst_storage::setupNeverTouchesExistingDatabases() {
    TestApp::addClient(QStringLiteral("existing"));
    const QString file = TestApp::appFolder() + QStringLiteral("/data/dB.mdb");
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    QStringList messages;
    // Finding databases already there counts as success: the call returns true and says so in one
    // message for each of the two files.
    QString error;
    // Even with other passwords, nothing is changed.
    QVERIFY(Schema::prepareAppFolder(TestApp::appFolder(), QStringLiteral("other"), QStringLiteral("other2"),
                                     &messages, &error));
    QCOMPARE(messages.size(), 2);
    for (const QString& m : messages)
        QVERIFY2(m.endsWith(QStringLiteral("exists already and was left unchanged")), qPrintable(m));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // This reads through the connection string from before the call, so it also shows that the old
    // password still opens the file.
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctname from jobacct")).toString(),
             QStringLiteral("existing"));
}

void tst_storage::setupMakesEveryTableAndTheBackupRow() {
    const struct {
        const char* table;
        const char* columns;
    } tables[] = {
        {"jobacct", "id,acctname"},
        {"accttype", "id,acctid,accttype,acctrate,acctunit,acctcharline"},
        {"jobs",
         "id,jobdate,jobacctid,jobtypeid,jobreference,jobstart,jobchar,joblines,joblength,jobuploaded"},
        {"template", "ID,tempname,tempref,tempdesc,temppath"},
    };
    for (const auto& t : tables) {
        Recordset rs = TestApp::rows(
            QStringLiteral("select %1 from %2").arg(QLatin1String(t.columns), QLatin1String(t.table)));
        // The select itself fails if a named column is missing. The expected count comes from the
        // same list: "id,acctname" splits into 2.
        QCOMPARE(rs.FieldCount(), QString::fromLatin1(t.columns).split(QLatin1Char(',')).size());
    }
    Recordset bu;
    DbError err;
    // The backup settings live in a database of their own, so they are read through sBUConn.
    QVERIFY(
        bu.Open(modMain::sBUConn, QStringLiteral("select id,dobackup,freq,lastbu,path from bu"), {}, &err));
    QCOMPARE(bu.RecordCount(), 1);
    QCOMPARE(bu.Fields(0).toInt(), 1);
    QCOMPARE(bu.Fields(1), QVariant(false));
    QCOMPARE(bu.Fields(2).toInt(), 7);
    // No backup has been made yet, and NULL says so without an invented date.
    QVERIFY(bu.Fields(3).isNull());
    QCOMPARE(bu.Fields(4).toString(), QStringLiteral("Not set"));
    // The backup database has its own password.
    Connection c;
    QVERIFY(!c.Open(Connection::makeConnectionString(TestApp::appFolder() + QStringLiteral("/data/BU.mdb"),
                                                     QStringLiteral("kqRW3071TeP")),
                    &err));
    QVERIFY(QFileInfo(TestApp::appFolder() + QStringLiteral("/templates")).isDir());
    QVERIFY(QFileInfo(TestApp::appFolder() + QStringLiteral("/reports")).isDir());
}

void tst_storage::amountForEveryUnit_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("seconds");   // the job's length
    QTest::addColumn<int>("increment"); // the type's billing increment, minutes
    QTest::addColumn<qint64>("lines");  // lines, or a Misc quantity
    QTest::addColumn<QString>("amount");

    // Hourly time is rounded up to whole increments. 3601 seconds is just over 60 minutes, so at 6
    // minutes it becomes 66, or 1.1 hours, and 1.1 times 30 is 33.00. Exactly 3600 seconds is
    // already a multiple and stays at 60.
    QTest::newRow("Hourly, 1:00:01 at 6 minutes bills 1.1 h") << "Hourly"
                                                              << "30" << 3601 << 6 << 0LL << "$33.00";
    QTest::newRow("Hourly, exactly an hour") << "Hourly"
                                             << "30" << 3600 << 6 << 0LL << "$30.00";
    QTest::newRow("Hourly, nothing timed bills nothing") << "Hourly"
                                                         << "30" << 0 << 6 << 0LL << "$0.00";
    QTest::newRow("Hourly, one second at 1 minute") << "Hourly"
                                                    << "30" << 1 << 1 << 0LL << "$0.50";
    QTest::newRow("Hourly, 10 minutes at 15") << "Hourly"
                                              << "45" << 600 << 15 << 0LL << "$11.25";
    // 61 minutes pass the first hour, so two full increments of 60 are billed: 2 times 25.
    QTest::newRow("Hourly, 61 minutes at 60") << "Hourly"
                                              << "25" << 3660 << 60 << 0LL << "$50.00";
    // 1200 seconds is 20 minutes, already two increments of 10. A third of 25 is 8.333..., which
    // is shown as 8.33.
    QTest::newRow("Hourly, a third of an hour") << "Hourly"
                                                << "25" << 1200 << 10 << 0LL << "$8.33";
    QTest::newRow("Hourly, lines ignored") << "Hourly"
                                           << "30" << 1800 << 30 << 99LL << "$15.00";
    QTest::newRow("Line, lines at the rate") << "Line"
                                             << "0.12" << 3600 << 1 << 15LL << "$1.80";
    QTest::newRow("Report, the rate") << "Report"
                                      << "7.5" << 3600 << 1 << 1LL << "$7.50";
    QTest::newRow("Misc, quantity at the rate") << "Misc"
                                                << "5" << 3600 << 1 << 12LL << "$60.00";
    QTest::newRow("Misc, nothing typed") << "Misc"
                                         << "5" << 0 << 1 << 0LL << "$0.00";
}

void tst_storage::amountForEveryUnit() {
    QFETCH(QString, unit);
    QFETCH(QString, rate);
    QFETCH(int, seconds);
    QFETCH(int, increment);
    QFETCH(qint64, lines);
    QFETCH(QString, amount);

    Job job;
    job.unit = Units::fromStored(unit);
    Currency r;
    QVERIFY(Currency::parse(rate, &r));
    job.rate = r;
    job.increment = increment;
    job.lines = lines;
    job.clock.setLength(seconds);
    // The total may be absent, so it is tested before the next line dereferences it.
    QVERIFY(job.total());
    QCOMPARE(TextRules::currencyText(*job.total()), amount);

    // The stored job gives the same amount through the one expression every list and report uses.
    const long client = TestApp::addClient(QStringLiteral("Acme"));
    const long type = TestApp::addType(client, QStringLiteral("T"), rate, unit, 65);
    // addType takes no increment, so it is set afterwards.
    TestApp::exec(QStringLiteral("update accttype set acctincrement=? where id=?"),
                  {increment, qlonglong(type)});
    const long id = TestApp::addJob(QDate(2024, 2, 14), client, type, QStringLiteral("R"), long(lines));
    // The rounding to increments is done by Job, and its result is stored as minutes. The SQL
    // expression does not round the time again, so code that saves a job has to store
    // billedMinutes() too.
    TestApp::exec(QStringLiteral("update jobs set jobminutes=? where id=?"),
                  {qlonglong(job.billedMinutes()), qlonglong(id)});
    // jobAmountSql() gives just an expression over columns of jobs and accttype. The query around
    // it must name both tables and join them, or each job would be paired with each type.
    const QVariant stored =
        TestApp::scalar(QStringLiteral("select ") + Amounts::jobAmountSql() +
                        QStringLiteral(" from jobs,accttype where jobs.jobtypeid=accttype.id"));
    QCOMPARE(TextRules::currencyText(stored.value<Currency>()), amount);
}

// A file written before the billing columns existed opens, gets them, and lists every job as it did.
void tst_storage::firstVersionDatabaseReadsTheSameAmounts() {
    // Replaces the folder made by init() with one whose tables lack the later columns.
    TestApp::freshFirstVersionAppFolder();
    // Rows as the first version stored them.
    QVERIFY(TestApp::exec(QStringLiteral("insert into jobacct (acctname) values ('Acme')")));
    // None of these rows names an increment. The ids follow the order of insertion in an empty
    // table, so the jobs below can refer to the types as 1, 2 and 3.
    QVERIFY(
        TestApp::exec(QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline) "
                                     "values (1,'Radiology',0.12,'Line',65),(1,'Consult',25,'Report',0),"
                                     "(1,'Copies',0.5,'Misc',0)")));
    QVERIFY(
        TestApp::exec(QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,joblines) "
                                     "values ('2024-02-14',1,1,'L',15),('2024-02-14',1,2,'R',1),"
                                     "('2024-02-14',1,3,'M',7)")));
    Recordset rs = TestApp::rows(
        QStringLiteral("select jobs.jobreference,") + Amounts::jobAmountSql() +
        QStringLiteral(" from jobs,accttype where jobs.jobtypeid=accttype.id order by jobs.id"));
    QStringList amounts;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        amounts << rs.Fields(0).toString() + QLatin1Char(' ') +
                       TextRules::currencyText(rs.Fields(1).value<Currency>());
    // 15 lines at 0.12 give 1.80, the report costs its rate of 25, and 7 copies at 0.5 give 3.50.
    QCOMPARE(amounts, (QStringList{"L $1.80", "R $25.00", "M $3.50"}));
    // The added column needs a default that fits old rows: an increment of 1 minute.
    QCOMPARE(TestApp::scalar(QStringLiteral("select acctincrement from accttype where id=1")).toInt(), 1);
}

// The same file gets the turnaround columns: no received or due time, not STAT, not finished;
// clients count weekends; nothing has a turnaround of its own.
void tst_storage::firstVersionDatabaseGetsTheTurnaroundColumns() {
    TestApp::freshFirstVersionAppFolder();
    QVERIFY(TestApp::exec(QStringLiteral("insert into jobacct (acctname) values ('Acme')")));
    QVERIFY(
        TestApp::exec(QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctunit,acctcharline) "
                                     "values (1,'Radiology',0.12,'Line',65)")));
    QVERIFY(TestApp::exec(QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference) values "
                                         "('2024-02-14',1,1,'L')")));
    Recordset rs = TestApp::rows(QStringLiteral("select jobreceived,jobdue,jobstat,jobfinished from jobs"));
    // NULL and not a made-up time: a job from before these columns has no known receipt or due
    // time, and a default date would make it look early or overdue.
    QVERIFY(rs.Fields(0).isNull());
    QVERIFY(rs.Fields(1).isNull());
    QCOMPARE(rs.Fields(2).toInt(), 0);
    QVERIFY(rs.Fields(3).isNull());
    rs = TestApp::rows(QStringLiteral("select acctturnaround,acctweekends from jobacct"));
    // NULL here and in accttype below means that no turnaround was set, which differs from a
    // turnaround of zero.
    QVERIFY(rs.Fields(0).isNull());
    QCOMPARE(rs.Fields(1).toInt(), 1);
    rs = TestApp::rows(QStringLiteral("select acctturnaround,acctstat from accttype"));
    QVERIFY(rs.Fields(0).isNull());
    QCOMPARE(rs.Fields(1).toInt(), 0);
    // The due times are indexed, for the warning's look at the coming minutes.
    QCOMPARE(TestApp::scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and "
                                            "name='jobs_jobdue'"))
                 .toInt(),
             1);
}

QTEST_MAIN(tst_storage)
#include "tst_storage.moc"
