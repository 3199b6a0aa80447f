/*
 * Asks for the password of the local database files in one of two ways, chosen by the mode given
 * to the constructor. In Ask mode OK only closes the dialog, and the caller reads password() and
 * tries it. In Change mode OK runs changePassword, which has to keep three places in agreement:
 * the files themselves, the connection strings in modMain and the secret store. The files change
 * first, then the strings, then the store; when a running store refuses the password, the files
 * and strings are set back.
 */
#include "database/frmPassword.h"

#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/DbPassword.h"
#include "storage/Settings.h"
#include "storage/modMain.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MessageBox;

namespace {
const QString kForm = QStringLiteral("frmPassword");
} // namespace

frmPassword::frmPassword(Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_mode(mode) {
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(mode == Change ? QStringLiteral("Database Password") : QStringLiteral("Quillwright"));

    lblPrompt = platform::plainLabel(
        mode == Change
            ? QStringLiteral("The new password protects the job database and the backup settings. Backups "
                             "made until now keep the password they were made with.")
            : QStringLiteral("The databases are protected by a password of your own, and no secret store "
                             "on this desktop keeps it. Type the password to start Quillwright."),
        this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);

    auto passwordBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEchoMode(QLineEdit::Password);
        return box;
    };
    txtPassword = passwordBox("txtPassword");
    auto* form = new QFormLayout;
    form->addRow(platform::plainLabel(
                     mode == Change ? QStringLiteral("&New password:") : QStringLiteral("&Password:"), this),
                 txtPassword);
    // In Ask mode txtRepeat and lblRepeat stay null, so code that touches them must run in Change
    // mode only.
    if (mode == Change) {
        txtRepeat = passwordBox("txtRepeat");
        lblRepeat = platform::plainLabel(QStringLiteral("&Repeat it:"), this);
        form->addRow(lblRepeat, txtRepeat);
    }
    // Rows built from ready-made labels get no buddy from QFormLayout, and without one the &
    // shortcuts in the label texts would not move the focus to their fields.
    for (int i = 0; i < form->rowCount(); ++i)
        if (auto* l = qobject_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)->widget()))
            l->setBuddy(form->itemAt(i, QFormLayout::FieldRole)->widget());

    lblMessage = platform::plainLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->hide();

    auto* buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QDialogButtonBox::Ok);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = buttons->addButton(QDialogButtonBox::Cancel);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmPassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(form);
    layout->addWidget(lblMessage);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

QString frmPassword::password() const {
    return txtPassword->text();
}

// An empty text hides the label, so that it takes no room in the layout; the constructor starts in
// the same state.
void frmPassword::setMessage(const QString& text) {
    lblMessage->setText(text);
    lblMessage->setVisible(!text.isEmpty());
}

void frmPassword::cmdOK_Click() {
    // Nothing is checked here, not even for an empty text: trying the password is left to the
    // caller.
    if (m_mode == Ask) {
        accept();
        return;
    }
    changePassword();
}

void frmPassword::changePassword() {
    const QString typed = txtPassword->text();
    // An empty key would leave the files unencrypted.
    if (typed.isEmpty()) {
        MessageBox::show(QStringLiteral("Type the new password."), MessageBox::Ok, MessageBox::Exclamation);
        txtPassword->setFocus();
        return;
    }
    // Compared exactly, so case and blanks count. Only the repeat is cleared; the first field
    // keeps its text.
    if (typed != txtRepeat->text()) {
        MessageBox::show(QStringLiteral("The two passwords are not the same. Type the new password twice."),
                         MessageBox::Ok, MessageBox::Exclamation);
        txtRepeat->clear();
        txtRepeat->setFocus();
        return;
    }
    // The local files' password: with the jobs on the agency's server the job file still holds the
    // crash journal, and the server keeps its own password.
    const QString oldDb = modMain::LocalDBConn();
    // Both strings are read before anything changes, because the way back below parses the old
    // passwords out of them.
    const QString oldBu = modMain::sBUConn;
    DbError err;
    // Both files get the same password, even if they had different ones. On failure the dialog
    // stays open, with the strings and the store untouched.
    if (!DbPassword::change(oldDb, oldBu, typed, typed, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdOK_Click"), kForm);
        return;
    }
    // The strings carry the password, so they must follow the files before anything connects
    // again, the way back below included.
    modMain::BuildConnectionStrings(typed, typed);

    const QString askedAtStart = QStringLiteral(
        "so it is kept nowhere: Quillwright asks for it at each start. Keep it safe; without it "
        "the databases cannot be opened.");
    QString where;
    if (Settings::storedPasswords().storeRuns) {
        QString why;
        if (Settings::storePasswords(typed, typed, &why)) {
            where = QStringLiteral("It is kept in %1.").arg(Settings::storeLocation());
        } else {
            // A password kept nowhere would have to be typed at every start: set the old ones back.
            QString file, dbOld, buOld;
            // The two old passwords are kept apart, as they may differ; file only takes the path,
            // which is not used.
            Connection::parseConnectionString(oldDb, &file, &dbOld);
            Connection::parseConnectionString(oldBu, &file, &buOld);
            DbError back;
            // The strings are read anew, since the files now open with the new password. If this
            // change fails too, the new password stands, and the message says that it is asked for
            // at each start.
            if (DbPassword::change(modMain::LocalDBConn(), modMain::sBUConn, dbOld, buOld, &back)) {
                modMain::BuildConnectionStrings(dbOld, buOld);
                MessageBox::show(QStringLiteral("The secret store did not keep the new password (%1), so the "
                                                "databases keep their old one.")
                                     .arg(why),
                                 MessageBox::Ok, MessageBox::Exclamation);
                // Without accept the dialog stays open, ready for another try.
                return;
            }
            where = QStringLiteral("The secret store did not keep it (%1), ").arg(why) + askedAtStart;
        }
    } else {
        where = QStringLiteral("No secret store runs on this desktop, ") + askedAtStart;
    }
    MessageBox::show(QStringLiteral("The job database and the backup settings have the new password. ") +
                         where,
                     MessageBox::Ok, MessageBox::Information);
    accept();
}
