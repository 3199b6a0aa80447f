/*
 * Lists the snapshots of a backup folder and restores the one the user picks. showFolder fills the
 * list from the disk and keeps each snapshot's path and kind in its row, from which
 * cmdRestore_Click later reads them. That handler runs a chain of checks, each of which can end
 * it, then asks for confirmation and hands the work to modMain::RestoreSnapshot. Snapshots of the
 * server's rows take a different way through both functions: they hold no job database to open,
 * count or check, and the rows now on the server are counted instead.
 */
#include "backup/frmRestore.h"

#include "backup/BackupRoutines.h"
#include "backup/Snapshots.h"
#include "domain/TextRules.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/PlainLabel.h"
#include "storage/Database.h"
#include "storage/ServerDump.h"
#include "storage/modMain.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::MessageBox;

namespace {

// The values are column indexes, so their order must match the header labels set in the
// constructor.
enum Column { ColDate, ColJobs, ColSize, ColState };
// Both roles are stored on the ColDate cell of a row and must be read from that column.
constexpr int kPathRole = Qt::UserRole;
constexpr int kServerRole = Qt::UserRole + 1;

// The number of jobs in a snapshot's job database; -1 when it does not open.
qlonglong jobCount(const std::filesystem::path& snapshot) {
    // The name of the job database and its password come from the connection in use, and the file
    // of that name is looked for in the snapshot's data folder. With dB.mdb in use, that is
    // data/dB.mdb inside the snapshot. A snapshot kept under another password therefore does not
    // open here and gives -1.
    QString file, password;
    if (!Connection::parseConnectionString(modMain::LocalDBConn(), &file, &password))
        return -1;
    const QString copy = Snapshots::displayPath(snapshot / "data" / QFileInfo(file).fileName().toStdString());
    // Read as it is: a snapshot is never written to, and may lie on a medium that cannot be.
    Connection cn;
    Recordset rs;
    DbError err;
    // The order counts: the query runs only on an open connection, and the record is tested only
    // after a query that worked. A failure is not reported to the user, since the list shows it as
    // a question mark.
    if (!cn.OpenReadOnly(copy, password, &err) ||
        !rs.Open(cn, QStringLiteral("select count(*) from jobs"), {}, &err) || rs.Eof())
        return -1;
    return rs.Fields(0).toLongLong();
}

} // namespace

// jobLoaded is kept for cmdRestore_Click, which then does not go on to the selected snapshot. The
// list can still be looked through.
frmRestore::frmRestore(QWidget* parent, bool jobLoaded)
    : QDialog(parent)
    , m_jobLoaded(jobLoaded) {
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Restore"));

    lblFolder = platform::plainLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setWordWrap(true);

    lstSnapshots = new QTreeWidget(this);
    lstSnapshots->setAccessibleName(QStringLiteral("Snapshots"));
    lstSnapshots->setObjectName(QStringLiteral("lstSnapshots"));
    lstSnapshots->setRootIsDecorated(false);
    lstSnapshots->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSnapshots->setHeaderLabels(
        {QStringLiteral("Taken"), QStringLiteral("Jobs"), QStringLiteral("Size"), QStringLiteral("State")});
    lstSnapshots->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstSnapshots->setMinimumSize(480, 240);

    cmdFolder = new QPushButton(QStringLiteral("&Other folder..."), this);
    cmdFolder->setObjectName(QStringLiteral("cmdFolder"));
    cmdRestore = new QPushButton(QStringLiteral("&Restore"), this);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // A focused button that is auto-default would take Enter itself; switched off, Enter goes to
    // cmdClose, the default button, even from cmdRestore.
    for (QPushButton* b : {cmdFolder, cmdRestore, cmdClose})
        b->setAutoDefault(false);
    // Enter in the list never starts a restore by accident.
    cmdClose->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdFolder);
    buttons->addStretch();
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFolder);
    layout->addWidget(lstSnapshots, 1);
    layout->addLayout(buttons);

    connect(cmdFolder, &QPushButton::clicked, this, &frmRestore::cmdFolder_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmRestore::cmdRestore_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The slot takes none of the signal's arguments and works on the current item, which the
    // double click has just selected. The user still has to confirm, so a double click alone
    // restores nothing.
    connect(lstSnapshots, &QTreeWidget::itemDoubleClicked, this, &frmRestore::cmdRestore_Click);

    // Comes last because it fills the list, the label and the state of cmdRestore, which must all
    // exist by then.
    showFolder(modMain::BackupFolderInUse());
}

// Rebuilds the whole list from the disk, so it also serves as a refresh. The folder is remembered
// for that and as the starting point of the folder dialog. Each snapshot with a data folder has
// its databases opened and checked here, so the time taken grows with the number and size of the
// snapshots.
void frmRestore::showFolder(const QString& folder) {
    m_folder = folder;
    lstSnapshots->clear();
    const QLocale locale;
    // encodeName turns the text into the bytes the file system uses, which is the form Snapshots
    // works with. The list comes newest first and rows are appended in that order, so the top row
    // is the newest.
    for (const Snapshots::Info& info : Snapshots::list(QFile::encodeName(folder).toStdString())) {
        auto* item = new QTreeWidgetItem(lstSnapshots);
        // The rows of a server's dump are not counted without the server.
        const qlonglong jobs = info.server ? -1 : jobCount(info.path);
        // The sequence number tells apart snapshots with the same time in their name: the second
        // gets " (2)" after the date, the first gets nothing.
        item->setText(ColDate,
                      TextRules::dateTimeTextAmPm(info.taken) +
                          (info.sequence > 1 ? QStringLiteral(" (%1)").arg(info.sequence) : QString()) +
                          (info.safety ? QStringLiteral(" (before restore)") : QString()));
        if (info.safety)
            item->setToolTip(ColDate,
                             QStringLiteral("The state before a restore, kept until you delete it or "
                                            "a later restore replaces it"));
        // The server case is tested first, because jobs is -1 there too and would otherwise show
        // as a question mark.
        item->setText(ColJobs, info.server ? QStringLiteral("server")
                               : jobs < 0  ? QStringLiteral("?")
                                           : QString::number(jobs));
        if (info.server)
            item->setToolTip(ColJobs, QStringLiteral("The jobs of the agency's database server"));
        item->setTextAlignment(ColJobs, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(ColSize, locale.formattedDataSize(Snapshots::size(info.path)));
        item->setTextAlignment(ColSize, Qt::AlignRight | Qt::AlignVCenter);
        // A snapshot whose job database would not open or not pass its check cannot be restored.
        const QList<Snapshots::Fault> faults =
            info.server ? QList<Snapshots::Fault>()
                        : modMain::SnapshotFaults(Snapshots::displayPath(info.path));
        // Faults found now take precedence over the damaged mark made when the snapshot was taken.
        // The row is not disabled: the only fault may be another password, which cmdRestore_Click
        // lets the user type.
        if (!faults.isEmpty()) {
            item->setText(ColState, QStringLiteral("unusable"));
            item->setToolTip(ColState, Snapshots::faultText(faults));
            item->setToolTip(ColDate, Snapshots::faultText(faults));
        } else {
            // cmdRestore_Click compares this text to decide on its extra warning, so the word
            // "damaged" must stay the same in both places.
            item->setText(ColState, info.damaged ? QStringLiteral("damaged") : QStringLiteral("good"));
        }
        item->setData(ColDate, kPathRole, Snapshots::displayPath(info.path));
        item->setData(ColDate, kServerRole, info.server);
    }
    // Selecting the top row gives cmdRestore the newest snapshot as its target from the start;
    // with an empty list the button is disabled.
    const bool any = lstSnapshots->topLevelItemCount() > 0;
    if (any)
        lstSnapshots->setCurrentItem(lstSnapshots->topLevelItem(0));
    cmdRestore->setEnabled(any);
    // A folder that is not there is not named as if it held anything.
    if (any)
        lblFolder->setText(QStringLiteral("Snapshots in ") + folder);
    else if (QFileInfo(folder).isDir())
        lblFolder->setText(QStringLiteral("No snapshots yet in %1.").arg(folder));
    else
        lblFolder->setText(QStringLiteral("No snapshots yet: no backup has been made. File > Backup makes "
                                          "one, or Other folder... lists the snapshots of another folder."));
}

void frmRestore::cmdFolder_Click() {
    const QString chosen = platform::FileDialog::getExistingDirectory(
        this, QStringLiteral("Backup folder"), QStringLiteral("Select the folder that holds the snapshots."),
        m_folder);
    // An empty result means the dialog was cancelled, and the present list stays.
    if (!chosen.isEmpty())
        showFolder(QDir::cleanPath(chosen));
}

// Checks what can be checked before asking, so that the user confirms only a restore that has
// passed these tests. Every early return comes before RestoreSnapshot is called for the selected
// snapshot and leaves the dialog open.
void frmRestore::cmdRestore_Click() {
    QTreeWidgetItem* item = lstSnapshots->currentItem();
    if (!item)
        return;
    if (m_jobLoaded) {
        // Called without a path and with the flag for a loaded job set, so nothing of the
        // selection is passed on.
        modMain::RestoreSnapshot(QString(), true);
        return;
    }
    const QString path = item->data(ColDate, kPathRole).toString();
    if (!modMain::MayRestore(path))
        return;
    const bool server = item->data(ColDate, kServerRole).toBool();
    QString replaced;
    if (server) {
        Connection cn;
        DbError err;
        qlonglong rows = 0;
        // Counting the rows also proves that the server can be reached; if either step fails, the
        // error is shown and the restore ends here.
        if (!cn.Open(modMain::sDBConn, &err) || !ServerDump::rowCount(cn, &rows, &err)) {
            modMain::ErrorReport(err, QStringLiteral("cmdRestore_Click"), QStringLiteral("frmRestore"));
            return;
        }
        // Puts the number into the question: 1 gives "The 1 row ... is replaced", 12 gives "The 12
        // rows ... are replaced", and with 0 the sentence is left out.
        if (rows > 0)
            replaced = QStringLiteral(" The %1 of clients, types, jobs and templates on the server now %2 "
                                      "replaced, in one transaction.")
                           .arg(rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows),
                                QLatin1String(rows == 1 ? "is" : "are"));
    }
    QString snapshotPassword;
    if (!server) {
        QList<Snapshots::Fault> faults = modMain::SnapshotFaults(path);
        // Whole but on another password (taken before File > Database Password...): the user may know it.
        if (faults.size() == 1 && faults.first().passwordRefused) {
            // Asked only when the refused password is the single fault; with a second fault
            // another password would not make the snapshot usable.
            snapshotPassword = askSnapshotPassword(faults.first().file);
            if (snapshotPassword.isEmpty())
                return;
            // Checked again with the typed password. If that is wrong too, the faults remain and
            // the message below ends the attempt; to try again the user presses Restore once more.
            faults = modMain::SnapshotFaults(path, snapshotPassword);
        }
        if (!faults.isEmpty()) {
            MessageBox::show(modMain::UnusableSnapshotMessage(faults), MessageBox::Ok,
                             MessageBox::Exclamation);
            return;
        }
    }
    // The date is taken from the row as shown, so a sequence number such as " (2)" also appears in
    // the question.
    QString question =
        QStringLiteral("Restore the snapshot taken %1?\r\n\r\n").arg(item->text(ColDate)) +
        (server ? QStringLiteral(
                      "The jobs, clients, types and templates of the snapshot go into the database "
                      "server, and the reports and templates folders are replaced by the snapshot's.") +
                      replaced
                : QStringLiteral("The reports, data and templates folders are replaced by the snapshot's.")) +
        QStringLiteral(" Their present state is first saved in a snapshot of its own.");
    // A server's tables are empty before a restore into them: only the local files lose anything.
    modMain::RestoreCounts counts;
    // Needs the typed password, as the snapshot's database has to be opened for the comparison. If
    // the counts cannot be had, the question is asked without them.
    if (!server && modMain::RestoreChanges(path, snapshotPassword, &counts))
        question += QStringLiteral("\r\n\r\n") + modMain::RestoreChangesText(counts);
    if (item->text(ColState) == QLatin1String("damaged"))
        question +=
            QStringLiteral("\r\n\r\nThis snapshot is marked damaged: a database in it did not pass its "
                           "integrity check.");
    // The default answer is No, so pressing Enter without reading does not replace anything.
    if (MessageBox::show(question, MessageBox::YesNo, MessageBox::Question, QStringLiteral("Restore"),
                         MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    // The typed password goes along, and is empty when the one in use opened the snapshot. After a
    // failure the list is read again, because the folder may already hold the snapshot of the
    // present state that is saved first.
    if (!modMain::RestoreSnapshot(path, false, snapshotPassword)) {
        showFolder(m_folder);
        return;
    }
    MessageBox::show(QStringLiteral("The snapshot was restored."));
    // Sent while the dialog is still open, before accept() closes it, so directly connected slots
    // run first.
    emit restored();
    accept();
}

// Returns an empty string both for Cancel and for an empty entry; the caller ends the restore in
// either case without a message.
QString frmRestore::askSnapshotPassword(const QString& file) {
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgSnapshotPassword"));
    dlg.setWindowTitle(QStringLiteral("Snapshot Password"));
    QLabel* text = platform::plainLabel(&dlg);
    text->setWordWrap(true);
    text->setText(QStringLiteral("The password in use does not open %1 of this snapshot: it may have been "
                                 "taken before the password was changed. Type the password it was kept with; "
                                 "the restored file gets the password in use.")
                      .arg(file));
    auto* box = new QLineEdit(&dlg);
    box->setObjectName(QStringLiteral("txtSnapshotPassword"));
    box->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(text);
    layout->addWidget(box);
    layout->addWidget(buttons);
    if (platform::Modal::exec(&dlg) != QDialog::Accepted)
        return QString();
    // Given back exactly as typed, without trimming, since spaces can be part of a password. It is
    // read before dlg goes out of scope and destroys the box with it.
    return box->text();
}
