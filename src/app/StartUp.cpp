#include "app/StartUp.h"

#include "database/frmPassword.h"
#include "platform/Background.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "storage/DatabaseSettings.h"
#include "storage/DbPassword.h"
#include "storage/Settings.h"
#include "storage/modMain.h"

#include <QRandomGenerator>
#include <QStringList>

namespace StartUp {

namespace {
constexpr int kTries = 3;

struct File {
    QString path;
    QStringList candidates; // the stored password first, then the built-in one
    QString password;
    bool opens = false;
};

// The first candidate that is not refused. A file that is missing or in use cannot tell: it keeps its
// first candidate, and the first command that needs it reports why it does not open.
void findPassword(File& f) {
    f.candidates.removeAll(QString());
    f.password = f.candidates.value(0);
    for (const QString& c : qAsConst(f.candidates)) {
        if (DbPassword::check(f.path, c) != DbPassword::Check::Refused) {
            f.password = c;
            f.opens = true;
            return;
        }
    }
}
} // namespace

bool unlockDatabases() {
    const Settings::StoredPasswords stored = Settings::storedPasswords();
    File files[] = {{modMain::DBFile(), {stored.db, Settings::defaultDBPassword()}, {}},
                    {modMain::BUFile(), {stored.bu, Settings::defaultBUPassword()}, {}}};
    bool locked = false;
    // Deriving a key takes a good part of a tenth of a second: the window keeps painting meanwhile.
    // The keys that open the files stay for the run; refused ones are forgotten as they fail.
    platform::Background::wait([&files] {
        for (File& f : files)
            findPassword(f);
    });
    for (const File& f : files)
        locked = locked || !f.opens;
    for (int attempt = 1; locked && attempt <= kTries; ++attempt) {
        frmPassword dlg(frmPassword::Ask);
        if (attempt > 1)
            dlg.setMessage(
                QStringLiteral("The password is not valid. Try again (%1 of %2).").arg(attempt).arg(kTries));
        if (platform::Modal::exec(&dlg) != QDialog::Accepted) {
            Connection::forgetDerivedKeys();
            return false;
        }
        const QString typed = dlg.password();
        locked = false;
        platform::Background::wait([&files, &typed] {
            for (File& f : files) {
                if (f.opens)
                    continue;
                f.opens = DbPassword::check(f.path, typed) == DbPassword::Check::Opens;
                if (f.opens)
                    f.password = typed;
            }
        });
        for (const File& f : files)
            locked = locked || !f.opens;
    }
    if (locked) {
        platform::MessageBox::show(
            QStringLiteral("The password was not valid %1 times. Quillwright ends; the "
                           "databases have not been changed.")
                .arg(kTries),
            platform::MessageBox::Ok, platform::MessageBox::Critical);
        return false;
    }
    modMain::BuildConnectionStrings(files[0].password, files[1].password);
    const auto onBuiltIn = [](const File& f, const QString& builtIn) {
        return f.password == builtIn && DbPassword::check(f.path, f.password) == DbPassword::Check::Opens;
    };
    if (onBuiltIn(files[0], Settings::defaultDBPassword()) &&
        onBuiltIn(files[1], Settings::defaultBUPassword()))
        offerOwnKey();
    return askServerPassword();
}

namespace {

// The job database holds nothing yet: the first start of a new folder.
bool freshFiles() {
    Recordset rs;
    DbError err;
    return rs.Open(modMain::LocalDBConn(),
                   QStringLiteral("select (select count(*) from jobacct)+(select count(*) from accttype)+"
                                  "(select count(*) from jobs)"),
                   {}, &err) &&
           rs.Fields(0).toLongLong() == 0;
}

// A key nobody chose: 32 random bytes, as text.
QString randomKey() {
    QByteArray bytes(32, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString key =
        QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    bytes.fill('\0');
    return key;
}

} // namespace

void offerOwnKey() {
    if (DatabaseSettings::builtInPasswordKept(modMain::AppPath()))
        return;
    const QString shared =
        QStringLiteral("The databases are encrypted with the built-in password that every copy of "
                       "Quillwright shares: anyone "
                       "with a copy of the files (a snapshot on a stick among them) can read them.");
    if (!Settings::storedPasswords().storeRuns) {
        const int answer = platform::MessageBox::ask(
            QStringLiteral("No secret store runs on this desktop. ") + shared +
                QStringLiteral(
                    "\r\n\r\nChoose a password of your own (Quillwright asks for it at each start), "
                    "or continue with the built-in one (not advised)?"),
            {QStringLiteral("Choose a password..."), QStringLiteral("Continue without one")}, 0);
        if (answer != 0) {
            DatabaseSettings::setBuiltInPasswordKept(modMain::AppPath());
            return;
        }
        frmPassword dlg(frmPassword::Change);
        platform::Modal::exec(&dlg);
        return;
    }
    // A new folder gets its key without a word; files with work in them are asked first.
    const bool fresh = freshFiles();
    if (!fresh &&
        platform::MessageBox::ask(
            shared + QStringLiteral("\r\n\r\nGive them a key of their own, made at random and "
                                    "kept in %1?")
                         .arg(Settings::storeLocation()),
            {QStringLiteral("Give them a key"), QStringLiteral("Keep the built-in password")}, 0) != 0) {
        DatabaseSettings::setBuiltInPasswordKept(modMain::AppPath());
        return;
    }
    const QString key = randomKey();
    DbError err;
    if (!DbPassword::change(modMain::LocalDBConn(), modMain::sBUConn, key, key, &err)) {
        modMain::ErrorReport(err, QStringLiteral("offerOwnKey"), QStringLiteral("StartUp"));
        return;
    }
    QString why;
    if (!Settings::storePasswords(key, key, &why)) {
        // A key kept nowhere would lock the files: back to the built-in passwords.
        DbError back;
        DbPassword::change(Connection::makeConnectionString(modMain::DBFile(), key),
                           Connection::makeConnectionString(modMain::BUFile(), key),
                           Settings::defaultDBPassword(), Settings::defaultBUPassword(), &back);
        return;
    }
    modMain::BuildConnectionStrings(key, key);
    if (!fresh)
        platform::MessageBox::show(QStringLiteral("The databases have a key of their own now, kept in %1.")
                                       .arg(Settings::storeLocation()));
}

bool askServerPassword() {
    DatabaseSettings::Choice choice = DatabaseSettings::load(modMain::AppPath());
    if (!choice.server || choice.address.user.isEmpty() ||
        !Settings::ServerPassword(choice.address.user).isEmpty())
        return true;
    // No secret store keeps it: asked as the databases' password is, for this run only.
    frmPassword dlg(frmPassword::Ask);
    dlg.setWindowTitle(QStringLiteral("Database Server Password"));
    dlg.setMessage(
        QStringLiteral("No secret store keeps the password of %1 on the database server %2. Type it "
                       "for this run, or Cancel to start without the server (the jobs cannot be "
                       "read until File > Database... has one).")
            .arg(choice.address.user, choice.address.host));
    if (platform::Modal::exec(&dlg) != QDialog::Accepted)
        return true;
    Settings::keepServerPasswordForThisRun(choice.address.user, dlg.password());
    modMain::RebuildConnectionStrings();
    return true;
}

} // namespace StartUp
