#include "app/StartUp.h"

#include "database/frmPassword.h"
#include "platform/Background.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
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
    return true;
}

} // namespace StartUp
