/*
 * Lets the user choose between the local files and a PostgreSQL server, test the typed address,
 * save the choice and copy the local jobs to the server. The fields are the working state: each
 * button reads them afresh through one helper, so what is tested or moved is what is typed, saved
 * or not. The connection test is the gate for both saving a server and moving jobs in. Saving
 * stores the password first, then the choice, then rebuilds the connection strings and tells the
 * listener.
 */
#include "database/frmDatabase.h"

#include "platform/BusyCursor.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "storage/DatabaseSettings.h"
#include "storage/MoveIn.h"
#include "storage/Settings.h"
#include "storage/modMain.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using platform::MessageBox;

namespace {

// Spaces around the typed values are dropped, except in the password, where they may be part of
// it.
PgBackend::ServerAddress typedAddress(const frmDatabase& d) {
    PgBackend::ServerAddress a;
    a.host = d.txtHost->text().trimmed();
    a.port = d.txtPort->value();
    a.database = d.txtDatabase->text().trimmed();
    a.user = d.txtUser->text().trimmed();
    // The item's data, not its caption: empty for the verified connection, "require" for the
    // unverified one.
    a.sslMode = d.cmbTls->currentData().toString();
    a.caFile = d.txtCaFile->text().trimmed();
    a.password = d.txtPassword->text();
    return a;
}

// The wait cursor only while the move works, not while its answer is shown.
bool moveIn(const QString& local, const QString& server, MoveIn::Mode mode, MoveIn::Counts* counts,
            DbError* err) {
    const platform::BusyCursor busy;
    return MoveIn::run(local, server, mode, counts, err);
}

} // namespace

// Builds the controls, fills them from the saved choice and connects the signals last, so that
// filling the fields triggers no handler.
frmDatabase::frmDatabase(QWidget* parent, bool jobLoaded)
    : QDialog(parent)
    , m_jobLoaded(jobLoaded) {
    setObjectName(QStringLiteral("frmDatabase"));
    setWindowTitle(QStringLiteral("Database"));

    optLocal = new QRadioButton(QStringLiteral("Local files (encrypted)"), this);
    optLocal->setObjectName(QStringLiteral("optLocal"));
    optServer = new QRadioButton(QStringLiteral("PostgreSQL server"), this);
    optServer->setObjectName(QStringLiteral("optServer"));
    txtHost = new QLineEdit(this);
    txtHost->setObjectName(QStringLiteral("txtHost"));
    txtHost->setPlaceholderText(QStringLiteral("db.example.org, or /run/postgresql on this machine"));
    // The hint shows whole at any font.
    txtHost->setMinimumWidth(txtHost->fontMetrics().horizontalAdvance(txtHost->placeholderText()) +
                             4 * txtHost->fontMetrics().averageCharWidth());
    txtPort = new QSpinBox(this);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    // The range must be set before the saved port is loaded: a spin box cuts a value to its range,
    // which is 0 to 99 by default, so 5432 would become 99.
    txtPort->setRange(1, 65535);
    txtDatabase = new QLineEdit(this);
    txtDatabase->setObjectName(QStringLiteral("txtDatabase"));
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmbTls = new QComboBox(this);
    cmbTls->setObjectName(QStringLiteral("cmbTls"));
    // A server elsewhere is verified (its certificate and its name) unless the user turns it down.
    cmbTls->addItem(QStringLiteral("Encrypted, server certificate verified"), QString());
    cmbTls->addItem(QStringLiteral("Encrypted, server not verified (not advised)"),
                    QStringLiteral("require"));
    txtCaFile = new QLineEdit(this);
    txtCaFile->setObjectName(QStringLiteral("txtCaFile"));
    txtCaFile->setPlaceholderText(QStringLiteral("The system's certificate authorities"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    // The status includes the role name the server reports; as plain text it is shown as it is,
    // not read as markup.
    lblStatus->setTextFormat(Qt::PlainText);

    cmdTest = new QPushButton(QStringLiteral("Test"), this);
    cmdTest->setObjectName(QStringLiteral("cmdTest"));
    cmdMoveIn = new QPushButton(QStringLiteral("&Move local jobs in..."), this);
    cmdMoveIn->setObjectName(QStringLiteral("cmdMoveIn"));
    cmdMoveIn->setToolTip(
        QStringLiteral("Copies the clients, types and jobs of the local files into this server"));
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them.
    for (QPushButton* b : {cmdTest, cmdMoveIn, cmdSave, cmdCancel})
        b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Host:"), txtHost);
    form->addRow(QStringLiteral("Port:"), txtPort);
    form->addRow(QStringLiteral("Database:"), txtDatabase);
    form->addRow(QStringLiteral("User:"), txtUser);
    form->addRow(QStringLiteral("Password:"), txtPassword);
    form->addRow(QStringLiteral("Connection:"), cmbTls);
    form->addRow(QStringLiteral("Certificate authority:"), txtCaFile);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdTest);
    buttons->addWidget(cmdMoveIn);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(optLocal);
    layout->addWidget(optServer);
    layout->addLayout(form);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);

    const DatabaseSettings::Choice choice = DatabaseSettings::load(modMain::AppPath());
    (choice.server ? optServer : optLocal)->setChecked(true);
    txtHost->setText(choice.address.host);
    txtPort->setValue(choice.address.port);
    txtDatabase->setText(choice.address.database);
    txtUser->setText(choice.address.user);
    // The password is kept under the user's name, so without a user there is nothing to look up.
    // Typing another user later does not fetch that user's password.
    if (!choice.address.user.isEmpty())
        txtPassword->setText(Settings::ServerPassword(choice.address.user));
    // findData gives -1 for a mode that is not in the list; qMax turns that into 0, the verified
    // connection. A saved "require" gives 1.
    cmbTls->setCurrentIndex(qMax(0, cmbTls->findData(choice.address.sslMode)));
    txtCaFile->setText(choice.address.caFile);
    // The toggled signal is not connected yet, so the enabled state is set here by hand.
    showChoice();

    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // choosing either one toggles optServer.
    connect(optServer, &QRadioButton::toggled, this, &frmDatabase::showChoice);
    connect(cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
    connect(cmdMoveIn, &QPushButton::clicked, this, &frmDatabase::cmdMoveIn_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmDatabase::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Shows the dialog modally and returns when it closes. The callback runs on a successful save,
// while the dialog is still open, and is tied to the parent's lifetime.
void frmDatabase::open(QWidget* parent, bool jobLoaded, const std::function<void()>& changed) {
    frmDatabase dlg(parent, jobLoaded);
    if (changed)
        connect(&dlg, &frmDatabase::saved, parent, changed);
    platform::Modal::exec(&dlg);
}

// Save and Cancel are left out of the list, as they serve the local choice too. The status is
// cleared because it belongs to a test made before the switch.
void frmDatabase::showChoice() {
    for (QWidget* w : std::initializer_list<QWidget*>{txtHost, txtPort, txtDatabase, txtUser, txtPassword,
                                                      cmbTls, txtCaFile, cmdTest, cmdMoveIn})
        w->setEnabled(optServer->isChecked());
    lblStatus->clear();
}

// Returns true only after a connection was made with the typed values. The save and the move call
// it directly and stop on false, relying on it to have told the user why.
bool frmDatabase::cmdTest_Click() {
    const PgBackend::ServerAddress a = typedAddress(*this);
    if (a.database.isEmpty() || a.user.isEmpty()) {
        MessageBox::show(QStringLiteral("Type the database and the user."));
        (a.database.isEmpty() ? txtDatabase : txtUser)->setFocus();
        return false;
    }
    QString role, membership;
    DbError err;
    if (!DatabaseSettings::test(a, &role, &membership, &err)) {
        lblStatus->setText(QStringLiteral("Not connected."));
        MessageBox::show(err.description, MessageBox::Ok, MessageBox::Exclamation);
        return false;
    }
    // The membership only words the status: a role that is neither typist nor owner still passes
    // the test.
    const QString as =
        membership == QLatin1String("owner")    ? QStringLiteral("the agency's owner: sees every job")
        : membership == QLatin1String("typist") ? QStringLiteral("a typist: sees only their own jobs")
                                                : QStringLiteral("neither a typist nor the owner");
    lblStatus->setText(QStringLiteral("Connected as %1, %2.").arg(role, as));
    return true;
}

// Each refusal returns with the dialog still open and the typed values in place, so the user can
// correct them and save again.
void frmDatabase::cmdSave_Click() {
    if (m_jobLoaded) {
        MessageBox::show(QStringLiteral("Close the job you have open first, then change the database."));
        return;
    }
    DatabaseSettings::Choice choice;
    choice.server = optServer->isChecked();
    choice.address = typedAddress(*this);
    // The password is taken out of the choice before that is saved, and goes to the secret store
    // by itself.
    const QString password = choice.address.password;
    choice.address.password.clear();
    // The local choice needs no test. The test reads the fields again, so clearing the password in
    // the choice does not affect it.
    if (choice.server && !cmdTest_Click())
        return;
    // Asked only for a server that is not local and would go unverified; No is the preset answer.
    if (choice.server && !choice.address.isLocal() &&
        choice.address.effectiveSslMode() == QLatin1String("require") &&
        MessageBox::show(
            QStringLiteral("The server's certificate will not be verified: anyone who can take the "
                           "server's place on the network could read the jobs and the password. "
                           "Save without verifying it?"),
            MessageBox::YesNo, MessageBox::Exclamation, QString(),
            MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    QString error;
    bool keptForThisRun = false;
    // Done before the choice is saved, so that when a running store refuses the password, the old
    // setting still stands.
    if (choice.server && !Settings::setServerPassword(choice.address.user, password, &error)) {
        // Without a secret store the password lives only in memory, and is asked for at each start.
        if (Settings::storedPasswords().storeRuns) {
            MessageBox::show(
                QStringLiteral("The secret store did not keep the server's password (%1), so the "
                               "setting was not changed.")
                    .arg(error.isEmpty() ? QStringLiteral("no reason given") : error),
                MessageBox::Ok, MessageBox::Exclamation);
            return;
        }
        Settings::keepServerPasswordForThisRun(choice.address.user, password);
        keptForThisRun = true;
    }
    if (!DatabaseSettings::save(modMain::AppPath(), choice, &error)) {
        MessageBox::show(error, MessageBox::Ok, MessageBox::Exclamation);
        return;
    }
    if (keptForThisRun)
        MessageBox::show(
            QStringLiteral("No secret store runs on this desktop, so the server's password is kept "
                           "only while Quillwright runs: it is asked for at each start."),
            MessageBox::Ok, MessageBox::Information);
    // The strings are rebuilt before the signal, so whoever reloads on it already connects to the
    // newly chosen database.
    PgBackend::closeIdle();
    modMain::RebuildConnectionStrings();
    emit saved();
    accept();
}

// Runs the move twice: in Check mode for the counts the question shows, then in Move mode once the
// user agrees. It uses the typed address, which need not have been saved.
void frmDatabase::cmdMoveIn_Click() {
    if (m_jobLoaded) {
        MessageBox::show(QStringLiteral("Close the job you have open first, then move the local jobs in."));
        return;
    }
    if (!cmdTest_Click())
        return;
    const PgBackend::ServerAddress address = typedAddress(*this);
    const QString server = Connection::makeServerConnectionString(address);
    const QString local = modMain::LocalDBConn();
    MoveIn::Counts plan;
    DbError err;
    if (!moveIn(local, server, MoveIn::Mode::Check, &plan, &err)) {
        MessageBox::show(err.description, MessageBox::Ok, MessageBox::Exclamation);
        return;
    }
    // All three must be zero to stop here: with no jobs but one client to add, the question is
    // still asked.
    if (plan.jobs == 0 && plan.clientsAdded == 0 && plan.typesAdded == 0) {
        MessageBox::show(MoveIn::nothingToMove(plan));
        return;
    }
    if (MessageBox::show(MoveIn::question(plan, address.database), MessageBox::YesNo, MessageBox::Question,
                         QStringLiteral("Move in"), MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    // Counted afresh, so the closing message reports what the second run did and not what the
    // check foresaw.
    MoveIn::Counts moved;
    if (!moveIn(local, server, MoveIn::Mode::Move, &moved, &err)) {
        MessageBox::show(err.description, MessageBox::Ok, MessageBox::Exclamation);
        return;
    }
    MessageBox::show(MoveIn::doneMessage(moved));
}
