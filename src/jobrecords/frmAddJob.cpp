/*
 * Collects the data of a new job and inserts it into the jobs table. Choosing a client fills the
 * type box, and choosing a type fills in STAT and the due time, which is worked out from the
 * received time unless the user typed one. Save checks the entries from the top down and inserts
 * the job, then reads its id into m_newJobId and accepts the dialog. An owner connected to a
 * server can also choose the typist the job is for.
 */
#include "jobrecords/frmAddJob.h"

#include "domain/Job.h"
#include "domain/TextRules.h"
#include "domain/Turnaround.h"
#include "platform/Clock.h"
#include "platform/FocusHighlight.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/Assignments.h"
#include "storage/Database.h"
#include "storage/DatabaseSettings.h"
#include "storage/ReferenceData.h"
#include "storage/modMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using platform::MessageBox;

// Lays out the controls, connects them and then loads the starting values. jobLoaded is only
// remembered here; cmdSave_Click is what refuses the job, so the dialog can be opened and filled
// in either way.
frmAddJob::frmAddJob(QWidget* parent, bool jobLoaded)
    : QDialog(parent)
    , m_jobLoaded(jobLoaded) {
    setObjectName(QStringLiteral("frmAddJob"));
    setWindowTitle(QStringLiteral("Add Job"));

    static const char* const captions[4] = {"Date:", "Client:", "Acct:", "Reference number:"};
    for (int i = 0; i < 4; ++i) {
        lblLabels[i] = platform::plainLabel(QString::fromLatin1(captions[i]), this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
    }
    for (int i = 0; i < 2; ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields(%1)").arg(i));
    }
    Layouts::widthInChars(txtFields[0], 10);
    cmbAcct = new QComboBox(this);
    cmbAcct->setObjectName(QStringLiteral("cmbAcct"));
    Layouts::nameList(cmbAcct, 30);
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    Layouts::nameList(cmbType, 30);
    for (QWidget* wide : {static_cast<QWidget*>(cmbAcct), static_cast<QWidget*>(cmbType),
                          static_cast<QWidget*>(txtFields[1])})
        Layouts::widthInChars(wide, 30);

    lblReceived = platform::plainLabel(QStringLiteral("Received:"), this);
    lblReceived->setObjectName(QStringLiteral("lblReceived"));
    txtReceived = new QLineEdit(this);
    txtReceived->setObjectName(QStringLiteral("txtReceived"));
    lblDue = platform::plainLabel(QStringLiteral("Due:"), this);
    lblDue->setObjectName(QStringLiteral("lblDue"));
    txtDue = new QLineEdit(this);
    txtDue->setObjectName(QStringLiteral("txtDue"));
    txtDue->setPlaceholderText(QStringLiteral("none"));
    for (QLineEdit* box : {txtReceived, txtDue})
        Layouts::widthInChars(box, 22);
    chkStat = new QCheckBox(QStringLiteral("STAT"), this);
    chkStat->setObjectName(QStringLiteral("chkStat"));
    // The owner on the agency's server adds a job for a typist; everyone else adds their own.
    lblTypist = platform::plainLabel(QStringLiteral("Typist:"), this);
    lblTypist->setObjectName(QStringLiteral("lblTypist"));
    cmbTypist = new QComboBox(this);
    cmbTypist->setObjectName(QStringLiteral("cmbTypist"));
    fillTypists();

    // QDialog makes its push buttons auto-default, and such a button takes Enter while it has the
    // focus. Turning that off leaves Save as the one button that Enter presses.
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdSave = button(QStringLiteral("&Save"), "cmdSave");
    // Enter saves, Escape closes.
    cmdSave->setDefault(true);
    cmdClose = button(QStringLiteral("&Close"), "cmdClose");

    auto* grid = new QGridLayout(this);
    // The fields stand in the order of the captions in lblLabels: date, client, type, reference.
    // The two arrays are paired by index, so a change to one needs the same change in the other.
    QWidget* fields[4] = {txtFields[0], cmbAcct, cmbType, txtFields[1]};
    for (int i = 0; i < 4; ++i)
        Layouts::labelled(grid, i, lblLabels[i], fields[i]);
    grid->setAlignment(txtFields[0], Qt::AlignLeft);
    Layouts::labelled(grid, 4, lblReceived, txtReceived);
    grid->setAlignment(txtReceived, Qt::AlignLeft);
    grid->addWidget(lblDue, 5, 0);
    lblDue->setBuddy(txtDue);
    grid->addLayout(Layouts::row({txtDue, chkStat}), 5, 1);
    Layouts::labelled(grid, 6, lblTypist, cmbTypist);
    grid->addLayout(Layouts::row({cmdSave, cmdClose}, Layouts::Align::Right), 7, 0, 1, 2);
    Layouts::fixedToContents(this);

    setTabOrder(txtFields[0], cmbAcct);
    setTabOrder(cmbAcct, cmbType);
    setTabOrder(cmbType, txtFields[1]);
    setTabOrder(txtFields[1], txtReceived);
    setTabOrder(txtReceived, txtDue);
    setTabOrder(txtDue, chkStat);
    setTabOrder(chkStat, cmbTypist);
    setTabOrder(cmbTypist, cmdSave);
    setTabOrder(cmdSave, cmdClose);

    // Clearing the box or setting its index to -1 also emits this signal, with -1. That is no
    // choice of a client, and there is no id to look up types for.
    connect(cmbAcct, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cmbAcct_Click();
    });
    connect(cmbType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cmbType_Click();
    });
    // textEdited comes only from the user's typing, not from setText, so a due time filled in by
    // cmbType_Click does not count as typed. Emptying the box drops the mark again, and the next
    // choice of a type fills in its due time.
    connect(txtDue, &QLineEdit::textEdited, this,
            [this] { m_dueTyped = !txtDue->text().trimmed().isEmpty(); });
    // The due time counts from the received time, so it is worked out again once that box is left
    // or Enter is pressed in it. Without a type there is no turnaround to apply.
    connect(txtReceived, &QLineEdit::editingFinished, this, [this] {
        if (cmbType->currentIndex() >= 0)
            cmbType_Click();
    });
    connect(cmdSave, &QPushButton::clicked, this, &frmAddJob::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAddJob::cmdClose_Click);
    platform::FocusHighlight::install(txtFields[0]);
    cmbType->installEventFilter(this);

    // Load
    txtFields[0]->setText(TextRules::dateText(platform::Clock::today()));
    txtReceived->setText(Turnaround::timeText(platform::Clock::now()));
    PopComboClient();
    txtFields[0]->setFocus(Qt::OtherFocusReason);
}

// Refills the client box. It is cleared before the query, so after a failure it is empty rather
// than showing clients from an earlier call.
void frmAddJob::PopComboClient() {
    cmbAcct->clear();
    ReferenceData::Items clients;
    DbError err;
    if (!ReferenceData::clientsByName(&clients, &err)) {
        modMain::ErrorReport(err, QStringLiteral("PopComboClient"), QStringLiteral("frmAddJob"));
        return;
    }
    // The first item added to an empty combo box becomes the current one and would load that
    // client's types before anyone chose it. The signals therefore stay blocked to the end of the
    // method, and for a single client cmbAcct_Click has to be called directly.
    const QSignalBlocker quiet(cmbAcct);
    for (const ReferenceData::Item& c : clients)
        cmbAcct->addItem(c.name, c.id);
    // The one client there is needs no choosing; its types are offered at once.
    cmbAcct->setCurrentIndex(cmbAcct->count() == 1 ? 0 : -1);
    if (cmbAcct->currentIndex() == 0)
        cmbAcct_Click();
}

// The old types go before the new ones are read: if the query fails, no type of the former client
// can be saved with the new one.
void frmAddJob::cmbAcct_Click() {
    cmbType->clear();
    ReferenceData::Items types;
    DbError err;
    if (!ReferenceData::typesOfClient(cmbAcct->currentData().toLongLong(), &types, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmbAcct_Click"), QStringLiteral("frmAddJob"));
        return;
    }
    for (const ReferenceData::Item& t : types)
        cmbType->addItem(t.name, t.id);
    // Adding items has made the first type current. Setting -1 takes that back, so the user must
    // pick a type, and Save refuses while the box shows none.
    cmbType->setCurrentIndex(-1);
}

void frmAddJob::cmbType_Click() {
    ReferenceData::Type type;
    bool found = false;
    DbError err;
    if (!ReferenceData::type(cmbType->currentData().toLongLong(), &type, &found, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmbType_Click"), QStringLiteral("frmAddJob"));
        return;
    }
    // A type that no longer exists has no defaults to offer; STAT and the due time stay as they
    // are.
    if (!found)
        return;
    chkStat->setChecked(type.stat);
    // A typed due time is kept, but STAT above has already followed the type.
    if (m_dueTyped)
        return;
    QDateTime received;
    const std::optional<int> hours = Turnaround::hoursFor(type.turnaround, type.clientTurnaround);
    // Without a turnaround, or with a received time that cannot be read, no due time can be worked
    // out. The box is cleared so that one from an earlier type does not stay behind.
    if (!hours || !TextRules::parseDateTime(txtReceived->text(), &received)) {
        txtDue->clear();
        return;
    }
    txtDue->setText(Turnaround::timeText(Turnaround::dueTime(received, *hours, type.countWeekends)));
}

// Watches the type box while it is empty. Reaching it then explains that a client comes first and
// moves the focus to the client box; once it has items, its events pass untouched.
bool frmAddJob::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmbType && cmbType->count() == 0) {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Closing a message box or a popup hands the focus back with one of these two reasons.
            // Answering that with another message would show it again and again, so only a real
            // move into the box counts.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                MessageBox::show(QStringLiteral("You must select a client first to populate this list."));
                cmbAcct->setFocus(Qt::OtherFocusReason);
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            // An empty list has nothing to drop down.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The checks run from missing entries through the date and the two times to the job already
// loaded. The first one to fail shows its message and returns, so nothing reaches the database
// until all have passed.
void frmAddJob::cmdSave_Click() {
    const QString dateText = txtFields[0]->text();
    const QString ref = txtFields[1]->text();
    if (dateText.isEmpty() || cmbAcct->currentText().isEmpty() || cmbType->currentText().isEmpty() ||
        ref.isEmpty()) {
        MessageBox::show(QStringLiteral("Please make sure you have entered all information."));
        return;
    }
    QDate jobDate;
    if (!TextRules::parseDate(dateText, &jobDate)) {
        MessageBox::show(QStringLiteral("Please enter the date as month/day/year, for example 8/15/2004."));
        txtFields[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    const Turnaround::TypedTimes times = Turnaround::readTimes(txtReceived->text(), txtDue->text(), true);
    // readTimes returns the message to show, empty when both times are acceptable, and says which
    // of the two boxes is to get the focus.
    if (!times.refusal.isEmpty()) {
        MessageBox::show(times.refusal);
        (times.dueAtFault ? txtDue : txtReceived)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The workspace holds one job at a time.
    if (m_jobLoaded) {
        MessageBox::show(Job::oneAtATimeMessage());
        return;
    }
    // A rejected insert adds no job: the dialog stays open with what was typed.
    const QVariantList values = {jobDate,
                                 cmbAcct->currentData(),
                                 cmbType->currentData(),
                                 ref,
                                 times.received,
                                 times.due.isValid() ? QVariant(times.due) : QVariant(),
                                 chkStat->isChecked() ? 1 : 0};
    // Entry 0 is the owner's own, and such a job is inserted without jobowner just as it is for
    // any other user. Only an entry after it names a typist.
    const bool forTypist = m_owner && cmbTypist->currentIndex() > 0;
    // The values are bound by position, so their order must match both column lists. jobowner
    // stands last in the longer one because the typist's name is appended to the same seven
    // values.
    if (forTypist
            ? !modMain::ActionQry(QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,"
                                                 "jobreference,jobreceived,jobdue,jobstat,jobowner) "
                                                 "values (?,?,?,?,?,?,?,?)"),
                                  values + QVariantList{cmbTypist->currentText()})
            : !modMain::ActionQry(
                  QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,jobreceived,"
                                 "jobdue,jobstat) values (?,?,?,?,?,?,?)"),
                  values))
        return;

    Recordset rs;
    DbError err;
    const bool read = rs.Open(modMain::sDBConn, QStringLiteral("select max(id) from jobs"), {}, &err);
    if (read)
        m_newJobId = rs.Fields(0).toLongLong();
    rs.Close();
    // The dialog is accepted even when the id could not be read: the job has been inserted, and a
    // second Save from an open dialog would add it twice. newJobId() then stays 0.
    accept();
    // Otherwise the job is in the database; it can be picked from the day's list.
    if (!read)
        modMain::ErrorReport(err, QStringLiteral("cmdSave_Click"), QStringLiteral("frmAddJob"));
}

// The tests run from left to right and stop at the first that fails: a connection is opened only
// for a server connection string, and the membership is read only once it is open. If one of them
// fails, the user counts as no owner and the typist row is hidden.
void frmAddJob::fillTypists() {
    Connection cn;
    DbError err;
    QStringList typists;
    const bool owner = Connection::isServerConnectionString(modMain::sDBConn) &&
                       cn.Open(modMain::sDBConn, &err) &&
                       DatabaseSettings::membership(cn) == QLatin1String("owner");
    if (owner && !Assignments::typists(&typists, &err))
        modMain::ErrorReport(err, QStringLiteral("fillTypists"), QStringLiteral("frmAddJob"));
    // First the owner's own, as a job added by anyone else is theirs.
    cmbTypist->addItem(owner ? cn.serverRole() : QString());
    // The typists follow the single entry added above, so they start at index 1. cmdSave_Click
    // relies on this when it takes index 0 for the owner.
    cmbTypist->addItems(typists);
    m_owner = owner;
    lblTypist->setVisible(owner);
    cmbTypist->setVisible(owner);
}

void frmAddJob::cmdClose_Click() {
    reject();
}
