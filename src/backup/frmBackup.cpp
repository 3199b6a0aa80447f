/*
 * Lets the user view and change the backup settings and start a backup at once. The constructor
 * builds the widgets and then calls Form_Load, which fills them from modMain::ReadBackupSettings;
 * from then on the widgets hold the state, and changes reach row id=1 of table bu only through the
 * buttons' update statements. The folder label is both display and state: while it reads kNotSet
 * no folder is chosen, and the Save, Backup and Cancel handlers each test for that. The copying
 * itself is left to modMain::BackUpFolders, whose result decides whether the date of the last
 * backup is stored.
 */
#include "backup/frmBackup.h"

#include "backup/BackupRoutines.h"
#include "domain/TextRules.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/modMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using platform::MessageBox;

namespace {
// Shown in lblPath and also compared with its text to tell whether a folder is chosen, so the
// label must get this constant and not a similar wording.
const QString kNotSet = QStringLiteral("Not set");
const QString kForm = QStringLiteral("frmBackup");

// Runs one statement on the backup-settings database; a failure is shown with the error report.
bool buStatement(const QString& sql, const QVariantList& params, const QString& procedure) {
    // Each call opens a connection of its own. Execute runs only if Open succeeded, so err holds
    // the failure of the step that stopped the statement. The values in params fill the question
    // marks of sql in order.
    Connection cn;
    DbError err;
    if (cn.Open(modMain::sBUConn, &err) && cn.Execute(sql, params, &err))
        return true;
    modMain::ErrorReport(err, procedure, kForm);
    return false;
}
} // namespace

// Path changes only when a folder is chosen; after a cancelled dialog it keeps what it held, so
// callers must look at the result before reading it.
bool BrowseFolder::Show() {
    // The desktop's folder dialog has no tree root of its own to set; Root is kept for the callers.
    const QString chosen = platform::FileDialog::getExistingDirectory(Owner, Title, Prompt, StartFolder);
    if (chosen.isEmpty())
        return false;
    // Brings the path to one plain form before it is shown and stored: "/a//b/../c/" becomes
    // "/a/c".
    Path = QDir::cleanPath(chosen);
    return true;
}

// Builds the widgets, lays them out and connects them before anything is loaded, because Form_Load
// writes straight into them.
frmBackup::frmBackup(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    auto label = [this](const QString& text, const char* name) {
        auto* l = platform::plainLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    chkActive = new QCheckBox(QStringLiteral("Active"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));

    Frame1 = new QGroupBox(QStringLiteral("How often"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* often = new QVBoxLayout(Frame1);
    // The tag is the number stored in bu.freq for the choice. Form_Load finds the button to check
    // by it and cmdSave_Click reads it back, so changing a tag leaves settings already stored
    // without a matching button.
    const struct {
        const char* caption;
        const char* tag;
    } options[3] = {{"Daily", "1"}, {"Weekly", "7"}, {"Monthly", "30"}};
    for (int i = 0; i < 3; ++i) {
        optFreq[i] = new QRadioButton(QString::fromLatin1(options[i].caption), Frame1);
        optFreq[i]->setObjectName(QStringLiteral("optFreq(%1)").arg(i));
        optFreq[i]->setProperty("Tag", QString::fromLatin1(options[i].tag));
        often->addWidget(optFreq[i]);
    }

    Label2 = label(QStringLiteral("Last backup was:"), "Label2");
    lblBU = label(QStringLiteral(".."), "lblBU");
    Label3 = label(QStringLiteral("Snapshots to keep:"), "Label3");
    spnKeep = new QSpinBox(this);
    spnKeep->setObjectName(QStringLiteral("spnKeep"));
    // The lower limit matters: in Snapshots::take a count of 0 means that no old snapshot is
    // removed, and this box cannot give that value.
    spnKeep->setRange(1, 999);
    spnKeep->setValue(modMain::kDefaultSnapshotsKept);
    Label3->setBuddy(spnKeep);
    Label1 = label(QStringLiteral("To where:"), "Label1");
    lblPath = label(kNotSet, "lblPath");
    lblPath->setWordWrap(true);
    lblPath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A folder is the user's own text, and may be long: it wraps, and is never read as markup.
    lblPath->setTextFormat(Qt::PlainText);
    // Room for about 40 average characters, so that a wrapping path does not shrink to a narrow
    // column: at 7 pixels a character the label is at least 280 wide.
    lblPath->setMinimumWidth(lblPath->fontMetrics().averageCharWidth() * 40);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and the one with the focus
        // would then take Enter. Without it Enter goes to cmdSave, the default button, even while
        // cmdBackup has the focus.
        b->setAutoDefault(false);
        return b;
    };
    cmdPath = button(QStringLiteral("Change &path"), "cmdPath");
    cmdSave = button(QStringLiteral("&Save"), "cmdSave");
    // Enter saves, Escape cancels.
    cmdSave->setDefault(true);
    cmdBackup = button(QStringLiteral("&Backup now"), "cmdBackup");
    QFont bold = cmdBackup->font();
    bold.setBold(true);
    cmdBackup->setFont(bold);
    cmdClose = button(QStringLiteral("&Cancel"), "cmdClose");

    // Left: the switch and how often; right: the last backup and how many are kept.
    auto* status = new QVBoxLayout;
    status->addWidget(Label2);
    status->addWidget(lblBU);
    status->addLayout(Layouts::row({Label3, spnKeep}));
    status->addStretch(1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(chkActive, 0, 0, 1, 2);
    grid->addWidget(Frame1, 1, 0, 1, 2);
    grid->addLayout(status, 1, 2);
    grid->addWidget(Label1, 2, 0, Qt::AlignTop);
    grid->addWidget(lblPath, 2, 1, 1, 2);
    grid->addLayout(Layouts::row({cmdPath}), 3, 1, 1, 2);
    grid->addLayout(Layouts::row({cmdSave, cmdBackup, cmdClose}, Layouts::Align::Right), 4, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    Layouts::fixedToContents(this);

    connect(cmdPath, &QPushButton::clicked, this, &frmBackup::cmdPath_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmBackup::cmdSave_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &frmBackup::cmdBackup_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmBackup::cmdClose_Click);

    Form_Load();
}

frmBackup::~frmBackup() = default;

QString frmBackup::DefaultFolder() {
    return modMain::DefaultBackupFolder();
}

// Starts from a fresh object for each browse, so no title or Path of an earlier one is left over.
// Owner is a plain pointer back to this dialog, which owns the browser through objBD.
void frmBackup::newBrowser() {
    objBD = std::make_unique<BrowseFolder>();
    objBD->Owner = this;
}

// Makes the default folder if it is missing, then copies the stored settings into the widgets. A
// folder that cannot be made is reported but does not stop the loading.
void frmBackup::Form_Load() {
    const QString folder = DefaultFolder();
    // One level only: the documents folder itself is the desktop's.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        MessageBox::show(QStringLiteral("The default backup folder could not be created:\r\n") + folder);
    // Made before the settings are read, so that objBD exists even when the read fails and the
    // function returns early.
    newBrowser();

    modMain::BackupSettings settings;
    DbError err;
    // On failure the widgets keep what the constructor gave them: kNotSet as the folder and
    // kDefaultSnapshotsKept as the count.
    if (!modMain::ReadBackupSettings(&settings, &err)) {
        modMain::ErrorReport(err, QStringLiteral("Form_Load"), kForm);
        return;
    }
    // Compared as text, so a stored 7 matches the tag "7" and checks Weekly. A null value, or a
    // number that is no button's tag, leaves all three unchecked.
    for (QRadioButton* opt : optFreq)
        if (!settings.freq.isNull() && opt->property("Tag").toString() == settings.freq.toString())
            opt->setChecked(true);
    lblBU->setText(settings.last.isValid() ? TextRules::dateText(settings.last) : QStringLiteral("Never"));
    // An empty folder would be taken as the root folder: it counts as none chosen.
    lblPath->setText(settings.path.trimmed().isEmpty() ? kNotSet : settings.path);
    chkActive->setChecked(settings.active);
    // The spin box holds the value within its range: a stored 0 is shown as 1.
    spnKeep->setValue(settings.keep);
}

// Changes only the label; the folder is stored when Save is pressed. Yes takes the default folder
// without browsing, any other answer opens the folder dialog, and cancelling that leaves the label
// as it was.
void frmBackup::cmdPath_Click() {
    const QString text =
        QStringLiteral("It is recommended that you use the default path which copies this program's data,\r\n"
                       "templates and reports folders to your 'My Documents/QWR Backup' folder and \r\n"
                       "backup ALL of your important files at one time. Click 'Yes' to use the \r\n"
                       "default path or 'No' to select another location.  NOTE: This program will\r\n"
                       "not copy directly to a CD Drive.");
    if (MessageBox::show(text, MessageBox::YesNo, MessageBox::Exclamation,
                         QStringLiteral("Wait a minute!")) == MessageBox::AnswerYes) {
        lblPath->setText(DefaultFolder());
        return;
    }
    newBrowser();
    objBD->Title = QStringLiteral("Browse to drive or folder");
    objBD->Prompt = QStringLiteral("Select drive or folder you wish to backup to.");
    objBD->StartFolder = DefaultFolder();
    objBD->Root = QStringLiteral("Desktop");
    if (objBD->Show())
        lblPath->setText(objBD->Path);
}

// Writes the switch, interval, folder and count in one statement, so they are stored together or
// not at all.
void frmBackup::cmdSave_Click() {
    const bool active = chkActive->isChecked();
    // Stays 0 when no button is checked; with Weekly checked it becomes 7.
    qlonglong interval = 0;
    for (QRadioButton* opt : optFreq)
        if (opt->isChecked())
            interval = opt->property("Tag").toString().toLongLong();
    // Tested before the update, since the words of kNotSet would otherwise be stored as if they
    // were a folder.
    if (lblPath->text() == kNotSet) {
        MessageBox::show(QStringLiteral("You select a location to backup to."));
        return;
    }
    // On failure the dialog stays open with the settings, so nothing chosen is lost.
    if (buStatement(QStringLiteral("update bu set freq=?,path=?,dobackup=?,bukeep=? where id=1"),
                    {interval, lblPath->text(), active, spnKeep->value()}, QStringLiteral("cmdSave_Click")))
        accept();
}

// Backs up into the folder shown, even if it has not been saved yet. The switch, interval and
// count on the form are not written here; cmdSave_Click does that.
void frmBackup::cmdBackup_Click() {
    // The dialog stays open: its settings can still be changed.
    if (!modMain::MayBackUp())
        return;
    // Before a folder is chosen, the default folder (made when the dialog opened) is the one in use,
    // and it is stored as Cancel would store it.
    const bool notSet = lblPath->text() == kNotSet;
    QString path = notSet ? DefaultFolder() : lblPath->text();
    // The result is not looked at: if the path cannot be stored, the error is shown and the backup
    // still goes ahead into the default folder.
    if (notSet)
        buStatement(QStringLiteral("update bu set path=? where id=1"), {DefaultFolder()},
                    QStringLiteral("cmdBackup_Click"));
    QStringList damaged;
    bool cancelled = false;
    // There are three outcomes: done, stopped by the user, and failed. The date is stored only for
    // the first, so a cancelled or failed run leaves the former date. A finished run may still
    // have entries in damaged, which ShowBackupDone is given to report.
    if (modMain::BackUpFolders(path, &damaged, &cancelled)) {
        buStatement(QStringLiteral("update bu set lastbu=? where id=1"), {platform::Clock::today()},
                    QStringLiteral("cmdBackup_Click"));
        modMain::ShowBackupDone(damaged);
    } else if (cancelled) {
        // The user stopped it: the dialog stays, to try again or close.
        return;
    } else {
        MessageBox::show(QStringLiteral("Backup failed."));
    }
    accept();
}

// Discards what was changed on the form, with one exception: if no folder is chosen, the default
// is stored, so that a path is set afterwards. A folder picked but not saved is dropped, because
// the label then no longer reads kNotSet.
void frmBackup::cmdClose_Click() {
    if (lblPath->text() == kNotSet)
        buStatement(QStringLiteral("update bu set path=? where id=1"), {DefaultFolder()},
                    QStringLiteral("cmdClose_Click"));
    // The base class must be named here: a plain reject() would call the override below, which
    // calls this function again without end.
    QDialog::reject();
}

void frmBackup::reject() {
    cmdClose_Click();
}
