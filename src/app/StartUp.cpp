#include "app/StartUp.h"

#include "database/frmPassword.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "storage/DatabaseSettings.h"
#include "storage/DbPassword.h"
#include "storage/Settings.h"
#include "storage/modMain.h"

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
    for (File& f : files) {
        findPassword(f);
        locked = locked || !f.opens;
    }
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
        for (File& f : files) {
            if (f.opens)
                continue;
            f.opens = DbPassword::check(f.path, typed) == DbPassword::Check::Opens;
            if (f.opens)
                f.password = typed;
            locked = locked || !f.opens;
        }
    }
    // Keys derived from passwords that did not open a file are of no further use.
    Connection::forgetDerivedKeys();
    if (locked) {
        platform::MessageBox::show(
            QStringLiteral("The password was not valid %1 times. Quillwright ends; the "
                           "databases have not been changed.")
                .arg(kTries),
            platform::MessageBox::Ok, platform::MessageBox::Critical);
        return false;
    }
    modMain::BuildConnectionStrings(files[0].password, files[1].password);
    return askServerPassword();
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
