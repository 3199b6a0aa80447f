#include "workspace/frmJobs.h"

#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "domain/DocumentCount.h"
#include "domain/JobFigures.h"
#include "domain/TextRules.h"
#include "domain/Turnaround.h"
#include "jobrecords/frmEditJob.h"
#include "platform/Clock.h"
#include "platform/ElidedLabel.h"
#include "platform/FileDialog.h"
#include "platform/FocusHighlight.h"
#include "platform/Idle.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/PlainLabel.h"
#include "storage/Approvals.h"
#include "storage/Invoices.h"
#include "storage/ReferenceData.h"
#include "storage/RowVersion.h"
#include "storage/Settings.h"
#include "storage/modMain.h"
#include "workspace/DocumentText.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// What a field of the job frame without a value shows.
const QString kNoValue = QStringLiteral("\u2014");
} // namespace

using platform::MessageBox;

// The job frame: loading a job, the job timer, the figures and saving.

void frmJobs::buildJobFrame() {
    auto label = [](const QString& text, QWidget* parent) {
        // The fields show what users typed: never read as markup.
        auto* lb = platform::plainLabel(text, parent);
        return lb;
    };
    auto* grid = new QGridLayout(frJob);
    auto* jobId = label(QStringLiteral("Job ID:"), frJob);
    lblJobID = label(QString(), frJob);
    lblJobID->setObjectName(QStringLiteral("lblJobID"));
    auto* refId = label(QStringLiteral("Job Reference ID:"), frJob);

    static const char* const headings[3][4] = {
        {"Date", "Client", "Account/Type", "Unit"},
        {"Characters", "Lines", "Rate", "Job Total"},
        {"Time Started", nullptr, "Job Length", "Submitted"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (headings[r][c])
                grid->addWidget(label(QString::fromLatin1(headings[r][c]), frJob), 1 + 2 * r, c);

    for (int i = 0; i < 11; ++i) {
        // The client's, the type's and the reference's names may be as long as a name may be: they
        // are cut to the frame's width, whole in the tool tip.
        lblJob[i] = i == 1 || i == 2 || i == 10 ? new platform::ElidedLabel(frJob) : label(QString(), frJob);
        lblJob[i]->setObjectName(QStringLiteral("lblJob(%1)").arg(i));
    }
    lblJob[7]->setText(kNoValue);
    lblJob[8]->setText(kNoValue);
    lblJob[9]->setText(QStringLiteral("Not submitted"));
    lblJobTotal = label(kNoValue, frJob);
    lblJobTotal->setObjectName(QStringLiteral("lblJobTotal"));
    lblBilled = label(QString(), frJob);
    lblBilled->setObjectName(QStringLiteral("lblBilled"));

    auto button = [](const QString& text, const char* name, QWidget* parent) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdSave = button(QStringLiteral("&Save"), "cmdSave", frJob);
    cmdDeleteJob = button(QStringLiteral("Delete this &job"), "cmdDeleteJob", frJob);
    cmdCount = button(QStringLiteral("Co&unt..."), "cmdCount", frJob);
    cmdCount->setToolTip(QStringLiteral("Count the finished document by the type's counting rule (or drop "
                                        "the document on the job)"));
    cmdCount->setEnabled(false);
    lblCounted = new platform::ElidedLabel(frJob);
    lblCounted->setObjectName(QStringLiteral("lblCounted"));
    lblInvoice = label(QString(), frJob);
    lblInvoice->setObjectName(QStringLiteral("lblInvoice"));
    frJob->setAcceptDrops(true);
    frJob->installEventFilter(this);

    // Four columns of headings with the job's fields under them; the buttons at the right.
    grid->addLayout(Layouts::row({jobId, lblJobID}), 0, 0);
    grid->addWidget(refId, 0, 1);
    grid->addWidget(lblJob[10], 0, 2, 1, 2);
    for (int i = 0; i < 4; ++i)
        grid->addWidget(lblJob[i], 2, i);
    for (int i = 4; i < 7; ++i)
        grid->addWidget(lblJob[i], 4, i - 4);
    grid->addWidget(lblJobTotal, 4, 3);
    grid->addWidget(lblJob[7], 6, 0, 1, 2);
    grid->addWidget(lblJob[8], 6, 2);
    grid->addWidget(lblJob[9], 6, 3);
    // An Hourly job's billed hours under its length; what a count found under the start.
    grid->addWidget(lblBilled, 7, 2);
    grid->addWidget(lblCounted, 7, 0, 1, 2);
    grid->addLayout(Layouts::row({cmdSave, cmdClose}, Layouts::Align::Right), 1, 4, 2, 1);
    grid->addLayout(Layouts::row({cmdDeleteJob}, Layouts::Align::Right), 3, 4, 2, 1);
    grid->addWidget(lblInvoice, 5, 4, 1, 1, Qt::AlignRight);

    frTimer = new QGroupBox(QStringLiteral("Job Timer"), frJob);
    frTimer->setObjectName(QStringLiteral("frTimer"));
    QFont clockFont = font();
    clockFont.setPointSize(clockFont.pointSize() + 4);
    clockFont.setBold(true);
    // The digits sit in a row of their own that takes the width they need at any font size.
    auto* clockRow = new QWidget(frTimer);
    clockRow->setObjectName(QStringLiteral("clockRow"));
    auto* clockLayout = new QHBoxLayout(clockRow);
    clockLayout->setContentsMargins(0, 0, 0, 0);
    clockLayout->setSpacing(fontMetrics().averageCharWidth() / 2);
    auto digit = [&](const QString& text, const QString& name) {
        auto* lb = label(text, clockRow);
        lb->setObjectName(name);
        lb->setFont(clockFont);
        lb->setAlignment(Qt::AlignCenter);
        clockLayout->addWidget(lb);
        return lb;
    };
    lblHr = digit(QStringLiteral("0"), QStringLiteral("lblHr"));
    lblColon[0] = digit(QStringLiteral(":"), QStringLiteral("lblColon(0)"));
    lblMin = digit(QStringLiteral("00"), QStringLiteral("lblMin"));
    lblColon[1] = digit(QStringLiteral(":"), QStringLiteral("lblColon(1)"));
    lblSec = digit(QStringLiteral("00"), QStringLiteral("lblSec"));
    lblChar = label(QStringLiteral("Char:"), frTimer);
    lblChar->setObjectName(QStringLiteral("lblChar"));
    txtChar = new QLineEdit(frTimer);
    txtChar->setObjectName(QStringLiteral("txtChar"));
    Layouts::widthInChars(txtChar, 7);
    // A quantity takes the characters' place for the units that bill by the piece.
    txtQty = new QLineEdit(frTimer);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    Layouts::widthInChars(txtQty, 7);
    txtQty->hide();
    cmdStart = button(QStringLiteral("St&art"), "cmdStart", frTimer);
    cmdReset = button(QStringLiteral("R&eset"), "cmdReset", frTimer);
    cmdStop = button(QStringLiteral("St&op"), "cmdStop", frTimer);
    cmdStart->setToolTip(QStringLiteral("Start or pause the clock (Ctrl+Space)"));
    startShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), this);
    startShortcut->setObjectName(QStringLiteral("startShortcut"));
    startShortcut->setEnabled(false);
    connect(startShortcut, &QShortcut::activated, this, [this] {
        if (m_jobLoaded && jobFrameInView())
            cmdStart_Click();
    });
    auto* timer = new QVBoxLayout(frTimer);
    auto* clockAndCount = Layouts::row({clockRow, lblChar, txtChar, txtQty});
    timer->addLayout(clockAndCount);
    timer->addLayout(Layouts::row({cmdStart, cmdReset, cmdStop}, Layouts::Align::Fill));

    frGetTemp = new QGroupBox(QStringLiteral("Get Template"), frJob);
    frGetTemp->setObjectName(QStringLiteral("frGetTemp"));
    buildGetTemplateFrame();
    grid->addWidget(frTimer, 8, 0, 1, 2, Qt::AlignTop);
    grid->addWidget(cmdCount, 8, 2, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(frGetTemp, 8, 3, 1, 2, Qt::AlignTop);
    auto* receivedLabel = label(QStringLiteral("Received:"), frJob);
    txtReceived = new QLineEdit(frJob);
    txtReceived->setObjectName(QStringLiteral("txtReceived"));
    auto* dueLabel = label(QStringLiteral("Due:"), frJob);
    txtDue = new QLineEdit(frJob);
    txtDue->setObjectName(QStringLiteral("txtDue"));
    txtDue->setPlaceholderText(QStringLiteral("none"));
    receivedLabel->setBuddy(txtReceived);
    dueLabel->setBuddy(txtDue);
    for (QLineEdit* box : {txtReceived, txtDue}) {
        Layouts::widthInChars(box, 22);
        platform::FocusHighlight::install(box);
    }
    chkStat = new QCheckBox(QStringLiteral("STAT"), frJob);
    chkStat->setObjectName(QStringLiteral("chkStat"));
    connect(txtReceived, &QLineEdit::editingFinished, this, &frmJobs::followTurnaroundBoxes);
    connect(txtDue, &QLineEdit::editingFinished, this, &frmJobs::followTurnaroundBoxes);
    connect(chkStat, &QCheckBox::clicked, this, &frmJobs::followTurnaroundBoxes);
    lblDueState = label(QString(), frJob);
    lblDueState->setObjectName(QStringLiteral("lblDueState"));
    grid->addLayout(Layouts::row({receivedLabel, txtReceived, dueLabel, txtDue, chkStat, lblDueState}), 9, 0,
                    1, 5);
    grid->setRowStretch(10, 1);
    grid->setColumnStretch(4, 1);

    connect(cmdSave, &QPushButton::clicked, this, &frmJobs::cmdSave_Click);
    connect(cmdDeleteJob, &QPushButton::clicked, this, &frmJobs::cmdDeleteJob_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmJobs::cmdStart_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmJobs::cmdReset_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmJobs::cmdStop_Click);
    connect(cmdCount, &QPushButton::clicked, this, &frmJobs::cmdCount_Click);
    for (int i = 0; i < 11; ++i) {
        lblJob[i]->installEventFilter(this);
        // The fields that open the edit-job dialog show that they can be clicked.
        if (i < 4 || i > 6)
            lblJob[i]->setCursor(Qt::PointingHandCursor);
    }
    for (QLineEdit* box : {txtChar, txtQty}) {
        box->installEventFilter(this);
        platform::FocusHighlight::install(box);
    }
}

namespace {

// The journal follows a running clock at most this far behind: what a crash can lose of it.
constexpr qint64 kJournalEveryMs = 5000;

DbError noCurrentRecord() {
    return DbError{3021, QStringLiteral("No current record")};
}

QVariant optionalParam(const std::optional<qint64>& v) {
    return v ? QVariant(qlonglong(*v)) : QVariant();
}

// What loading a job starts from: its reference, type and date as stored. Not found: the row is
// gone, or the role may not see it.
struct StoredJob {
    bool found = false;
    QString reference;
    long typeId = 0;
    QDate date;
};

bool readStoredJob(qlonglong id, StoredJob* out, DbError* err) {
    Recordset rs;
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("select jobreference,jobtypeid,jobdate from jobs where id=?"), {id}, err))
        return false;
    out->found = !rs.Eof();
    if (out->found) {
        out->reference = rs.Fields(0).toString();
        out->typeId = rs.Fields(1).toLongLong();
        out->date = rs.Fields(2).toDate();
    }
    return true;
}

} // namespace

QString frmJobs::fieldCaption(int index) const {
    const Job& j = m_job;
    switch (index) {
    case 0:
        return j.date.isValid() ? TextRules::dateText(j.date) : QString();
    case 1:
        return j.client;
    case 2:
        return j.type;
    case 3:
        return Units::stored(j.unit);
    case 4:
        return j.characters ? QString::number(*j.characters) : QString();
    case 5:
        return j.lines ? QString::number(*j.lines) : QString();
    case 6:
        // All the rate's decimals, so that the shown rate is exactly the one the total uses.
        return j.rate ? JobFigures::rateText(*j.rate) : QString();
    // A field without a value reads as a dash, a job not submitted as such; the stored "." stays.
    case 7:
        return j.start.isValid() ? TextRules::dateTimeTextAmPm(j.start) : kNoValue;
    case 8: {
        const QString length = JobClock::shownLength(j.lengthText());
        return length.isEmpty() || length == QLatin1String("..") ? kNoValue : length;
    }
    case 9:
        return j.submitted.trimmed().isEmpty() || j.submitted == QLatin1String(".")
                   ? QStringLiteral("Not submitted")
                   : j.submitted;
    case 10:
        return j.reference;
    default:
        return QString();
    }
}

void frmJobs::showTotal() {
    const std::optional<Currency> total = m_job.total();
    lblJobTotal->setText(total ? TextRules::currencyText(*total) : kNoValue);
    lblBilled->setText(m_job.byHour() ? JobFigures::billedHoursText(m_job.billedMinutes()) : QString());
}

void frmJobs::showJob() {
    lblJobID->setText(QString::number(m_job.id));
    // The frame's title names the job, never the list shown before it.
    setWindowTitle(QStringLiteral("%1 \u2013 %2").arg(m_job.reference, m_job.client));
    for (int i = 0; i < 11; ++i)
        lblJob[i]->setText(fieldCaption(i));
    showTotal();
    lblCounted->setText(
        m_job.countedFile.isEmpty()
            ? QString()
            : QStringLiteral("Counted: %1 (%2)")
                      .arg(m_job.countedFile,
                           DocumentCount::ruleName(DocumentCount::ruleFromCode(m_job.countRule)).toLower()) +
                  (m_job.countedChangesAccepted ? QStringLiteral(" (changes accepted)") : QString()));
}

void frmJobs::showClock() {
    const int s = m_job.totalSeconds();
    const QStringList parts = JobClock::clockText(s).split(QLatin1Char(':'));
    lblHr->setText(parts.at(0));
    lblMin->setText(parts.at(1));
    lblSec->setText(parts.at(2));
    lblHr->parentWidget()->adjustSize();
    if (m_jobLoaded) {
        lblJob[8]->setText(fieldCaption(8));
        // An Hourly job's billed time and amount follow its clock, also when it is stopped or reset.
        if (m_job.byHour())
            showTotal();
        emit clockChanged(m_job.reference, s, m_job.clock.running());
    }
}

void frmJobs::showClockState() {
    cmdStart->setText(m_job.clock.running() ? QStringLiteral("P&ause") : QStringLiteral("St&art"));
}

bool frmJobs::readJob(long lID, const QString& sID, long iType, const QDate&, DbError* err) {
    Job& j = m_job;
    // What is read, all of it or part, is the job as loaded: closing it loses nothing yet.
    const auto loaded = qScopeGuard([this] { m_loadedJob = m_job; });
    j.typeId = iType;
    j.id = lID;
    j.reference = sID;
    // The version before the fields: a change in between makes the save ask, never pass unseen.
    if (!RowVersion::read(modMain::sDBConn, QStringLiteral("jobs"), lID, &j.version, err) ||
        !readSavedRow(lID, &m_loadedRow, nullptr, err))
        return false;

    Connection cn;
    if (!cn.Open(modMain::sDBConn, err))
        return false;
    Recordset rs;
    if (!rs.Open(cn, QStringLiteral("select count(*) from accttype where id=? and acctunit=?"),
                 {qlonglong(iType), Units::stored(Unit::Line)}, err))
        return false;
    if (rs.Fields(0).toLongLong() > 0) {
        if (!rs.Open(cn, QStringLiteral("select acctcharline,acctcountrule from accttype where id=?"),
                     {qlonglong(iType)}, err))
            return false;
        txtChar->setEnabled(true);
        j.charLine = rs.Fields(0).toLongLong();
        j.countRule = rs.Fields(1).toInt();
    } else {
        txtChar->setEnabled(false);
    }
    if (!rs.Open(cn, QStringLiteral("select acctincrement from accttype where id=?"), {qlonglong(iType)},
                 err))
        return false;
    j.increment = rs.Eof() ? 1 : rs.Fields(0).toInt();
    if (!rs.Open(cn,
                 QStringLiteral("select jobs.jobdate,jobacct.acctname,accttype.accttype,accttype.acctunit") +
                     QStringLiteral(",jobs.jobchar,jobs.joblines,") + Amounts::jobRateSql() +
                     QStringLiteral(",jobs.jobstart,jobs.joblength,jobs.jobuploaded") +
                     QStringLiteral(",jobs.jobcountfile,jobs.jobcountsha") +
                     QStringLiteral(",jobs.jobreceived,jobs.jobdue,jobs.jobstat") +
                     QStringLiteral(" from accttype,jobacct,jobs") + QStringLiteral(" where jobs.id=?") +
                     QStringLiteral(" and jobs.jobtypeid=accttype.id") +
                     QStringLiteral(" and jobacct.id=accttype.acctid"),
                 {qlonglong(lID)}, err))
        return false;
    if (rs.Eof()) {
        *err = noCurrentRecord();
        return false;
    }
    auto whole = [&rs](int i) {
        const QVariant v = rs.Fields(i);
        return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
    };
    j.date = rs.Fields(0).toDate();
    j.client = rs.Fields(1).toString();
    j.type = rs.Fields(2).toString();
    j.unit = Units::fromStored(rs.Fields(3).toString());
    j.characters = whole(4);
    j.lines = whole(5);
    const QVariant rate = rs.Fields(6);
    j.rate = rate.userType() == qMetaTypeId<Currency>() ? std::optional<Currency>(rate.value<Currency>())
                                                        : std::nullopt;
    const QVariant start = rs.Fields(7);
    j.start = start.userType() == QMetaType::QDateTime ? start.toDateTime() : QDateTime();
    if (!start.isNull() && !j.start.isValid())
        TextRules::parseDateTime(start.toString(), &j.start);
    // Timing a job that has a length goes on from it.
    j.storedLength = rs.Fields(8).toString();
    j.startClockAtStoredLength();
    const QVariant submitted = rs.Fields(9);
    j.submitted = submitted.isNull() ? QStringLiteral(".") : submitted.toString();
    j.countedFile = rs.Fields(10).toString();
    j.countedSha = rs.Fields(11).toString();
    if (!Invoices::invoiceOfJob(lID, &j.invoiceNumber, err) ||
        !Approvals::approvedText(lID, &j.approvedText, err))
        return false;
    j.received = Turnaround::receivedOf(rs.Fields(12).toDateTime(), j.date, j.start);
    j.due = rs.Fields(13).toDateTime();
    j.stat = rs.Fields(14).toInt() != 0;
    showTurnaround();
    CalcForm();
    txtChar->setText(fieldCaption(4));
    txtQty->setText(fieldCaption(5));
    showClock();
    writeJournal();
    return true;
}

// Takes the typed character count into the job: the characters, the lines and the total. False,
// after a message, when the count cannot be taken; then nothing changes.
bool frmJobs::takeCharacters() {
    long chars = 0;
    if (!JobFigures::readCharacters(txtChar->text(), &chars)) {
        MessageBox::show(QStringLiteral("Please enter the character count as a whole number of 0 or more."));
        return false;
    }
    if (m_job.charLine <= 0) {
        MessageBox::show(
            QStringLiteral("The lines cannot be counted: the account/job type of this job has no "
                           "characters per line.\r\nChoose another type for the job, or close it "
                           "and set the characters per line of its type first."));
        return false;
    }
    // A count typed over a counted one no longer comes from the document.
    if (m_job.characters != qint64(chars))
        m_job.countedFile.clear(), m_job.countedSha.clear();
    m_job.characters = chars;
    m_job.lines = JobFigures::linesFor(chars, m_job.charLine);
    CalcForm();
    writeJournal();
    return true;
}

// Takes the typed quantity of a Misc job, as takeCharacters does the characters.
bool frmJobs::takeQuantity() {
    long quantity = 0;
    if (!JobFigures::readCharacters(txtQty->text(), &quantity)) {
        MessageBox::show(QStringLiteral("Please enter the quantity as a whole number of 0 or more."));
        return false;
    }
    m_job.lines = quantity;
    CalcForm();
    writeJournal();
    return true;
}

void frmJobs::showTurnaround() {
    txtReceived->setText(Turnaround::timeText(m_job.received));
    txtDue->setText(Turnaround::timeText(m_job.due));
    chkStat->setChecked(m_job.stat);
    lblDueState->setText(Turnaround::stateText(
        Turnaround::state(m_job.due, m_job.submitted != QLatin1String("."), platform::Clock::now())));
}

void frmJobs::followTurnaroundBoxes() {
    if (!m_jobLoaded || !turnaroundTyped())
        return;
    // Taken into the job (and so into the journal) as soon as they read; a time that does not waits
    // for Save, which says what is wrong.
    const Turnaround::TypedTimes times = Turnaround::readTimes(txtReceived->text(), txtDue->text(), false);
    if (!times.refusal.isEmpty())
        return;
    m_job.received = times.received;
    m_job.due = times.due;
    m_job.stat = chkStat->isChecked();
    writeJournal();
}

bool frmJobs::turnaroundTyped() const {
    return txtReceived->text().trimmed() != Turnaround::timeText(m_job.received) ||
           txtDue->text().trimmed() != Turnaround::timeText(m_job.due) || chkStat->isChecked() != m_job.stat;
}

bool frmJobs::takeTurnaround() {
    if (!turnaroundTyped())
        return true;
    const Turnaround::TypedTimes times = Turnaround::readTimes(txtReceived->text(), txtDue->text(), false);
    if (!times.refusal.isEmpty()) {
        MessageBox::show(times.refusal);
        (times.dueAtFault ? txtDue : txtReceived)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    m_job.received = times.received;
    m_job.due = times.due;
    m_job.stat = chkStat->isChecked();
    showTurnaround();
    return true;
}

bool frmJobs::takePendingFigures() {
    if (m_job.byLine() && txtChar->isEnabled() && txtChar->text() != fieldCaption(4))
        return takeCharacters();
    if (m_job.byQuantity() && txtQty->text() != fieldCaption(5))
        return takeQuantity();
    return true;
}

bool frmJobs::refuseWhileLoaded() {
    if (!m_jobLoaded)
        return false;
    MessageBox::show(Job::oneAtATimeMessage());
    return true;
}

bool frmJobs::beginJob() {
    if (refuseWhileLoaded())
        return false;
    m_jobLoaded = true;
    m_journalOn = true;
    m_journalFailed = false;
    dgList->setVisible(false);
    setJobFrameInView(true);
    emit jobLoaded();
    return true;
}

void frmJobs::DoJob() {
    if (adoPrimaryRS.RecordCount() == 0) {
        MessageBox::show(QStringLiteral("You select a row from the data grid that HAS DATA IN IT.\r\n"
                                        "Populate the grid and then make your selection."));
        return;
    }
    if (!beginJob())
        return;
    DbError err;
    if (adoPrimaryRS.Eof()) {
        loadFailed(noCurrentRecord());
        return;
    }
    const long id = adoPrimaryRS.Fields(0).toLongLong();
    const QString ref = adoPrimaryRS.Fields(4).toString();
    const long type = adoPrimaryRS.Fields(kJobTypeIdColumn).toLongLong();
    const QDate date = adoPrimaryRS.Fields(1).toDate();
    if (!readJob(id, ref, type, date, &err))
        loadFailed(err);
}

bool frmJobs::openJob(qlonglong id) {
    if (!beginJob())
        return false;
    StoredJob stored;
    DbError err;
    const bool read = readStoredJob(id, &stored, &err);
    if (!read || !stored.found) {
        loadFailed(read ? noCurrentRecord() : err);
        return true;
    }
    LoadForm(id, stored.reference, stored.typeId, stored.date);
    return true;
}

void frmJobs::LoadForm(long lID, const QString& sID, long iType, const QDate& dDate) {
    DbError err;
    if (!readJob(lID, sID, iType, dDate, &err))
        loadFailed(err);
}

void frmJobs::CalcForm() {
    lblJob[4]->setVisible(m_job.byLine());
    lblJob[5]->setVisible(m_job.byLine());
    // A Misc job's quantity is typed where a Line job's characters are.
    txtChar->setVisible(!m_job.byQuantity());
    txtQty->setVisible(m_job.byQuantity());
    lblChar->setText(m_job.byQuantity() ? QStringLiteral("Qty:") : QStringLiteral("Char:"));
    lblBilled->setVisible(m_job.byHour());
    cmdCount->setEnabled(m_jobLoaded && m_job.byLine() && txtChar->isEnabled());
    if (m_job.byReport())
        m_job.lines = 1;
    showJob();
    showLock();
}

void frmJobs::showLock() {
    static const QString countTip = cmdCount->toolTip();
    const bool locked = m_jobLoaded && m_job.locked();
    const QString reason = !locked                         ? QString()
                           : m_job.invoiceNumber.isEmpty() ? m_job.approvedText
                                                           : Invoices::onInvoiceText(m_job.invoiceNumber);
    lblInvoice->setText(reason);
    for (QPushButton* b : {cmdSave, cmdDeleteJob, cmdStart, cmdReset, cmdStop}) {
        b->setEnabled(!locked);
        b->setToolTip(reason);
    }
    cmdStart->setToolTip(locked ? reason : QStringLiteral("Start or pause the clock (Ctrl+Space)"));
    if (locked)
        cmdCount->setEnabled(false);
    cmdCount->setToolTip(locked ? reason : countTip);
    for (QLineEdit* box : {txtChar, txtQty, txtReceived, txtDue})
        box->setReadOnly(locked);
    chkStat->setEnabled(!locked);
}

bool frmJobs::refuseLocked() {
    if (!m_jobLoaded || !m_job.locked())
        return false;
    if (m_job.invoiceNumber.isEmpty()) {
        MessageBox::show(
            QStringLiteral("%1: the job can no longer be changed, re-timed, re-counted or deleted. "
                           "Ask the agency's owner to unlock it.")
                .arg(m_job.approvedText),
            MessageBox::Ok, MessageBox::Exclamation);
        return true;
    }
    MessageBox::show(QStringLiteral("%1: the job is kept as it was billed and cannot be changed, re-timed, "
                                    "re-counted or deleted. Cancel the invoice to free it.")
                         .arg(Invoices::onInvoiceText(m_job.invoiceNumber)),
                     MessageBox::Ok, MessageBox::Exclamation);
    return true;
}

long frmJobs::GetAcctID(long lType) {
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn, QStringLiteral("select acctid from accttype where id=?"),
                 {qlonglong(lType)}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("GetAcctID"), QStringLiteral("frmJobs"));
        return 0;
    }
    if (rs.Eof() || rs.Fields(0).isNull()) {
        MessageBox::show(
            QStringLiteral("The account/job type of this job is no longer in the database.\r\n"
                           "Click the client, type or unit to choose another type, then save again."));
        return 0;
    }
    return rs.Fields(0).toLongLong();
}

void frmJobs::cmdStart_Click() {
    if (refuseLocked())
        return;
    if (m_job.clock.away()) {
        // The user is back: the absence is answered, and the clock runs on.
        m_job.clock.comeBack();
        askAboutAbsence(true);
        return;
    }
    m_job.clock.startOrPause();
    m_reminded = false;
    // A job keeps the start it has: re-timing it resumes the work begun then.
    if (!m_job.start.isValid()) {
        m_job.start = platform::Clock::now();
        lblJob[7]->setText(fieldCaption(7));
    }
    showClockState();
    showClock();
    writeJournal();
}

void frmJobs::cmdStop_Click() {
    if (m_job.clock.away()) {
        m_job.clock.comeBack();
        askAboutAbsence(false);
        return;
    }
    if (!m_job.clock.running())
        return;
    m_job.clock.stop();
    showClockState();
    showClock();
    writeJournal();
}

void frmJobs::cmdReset_Click() {
    if (refuseLocked())
        return;
    if (m_job.storedSeconds() > 0 &&
        MessageBox::show(QStringLiteral("This job has a stored length of %1.\r\n"
                                        "Reset the clock to 0:00:00? Saving the job then replaces the "
                                        "stored length.")
                             .arg(JobClock::clockText(m_job.storedSeconds())),
                         MessageBox::YesNo, MessageBox::Exclamation, QString(),
                         MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    m_job.clock.reset();
    showClock();
    showClockState();
    writeJournal();
}

void frmJobs::Timer1_Timer() {
    JobClock& clock = m_job.clock;
    if (!clock.running() && !clock.away())
        return;
    // The desktop is asked only when an answer is needed: for idleness of a running clock, or for the
    // return of a user who is away.
    const qint64 idleLimit = qint64(Settings::idleMinutes()) * 60000;
    const qint64 idle = idleLimit > 0 || clock.away() ? platform::Idle::idleMs() : -1;
    const JobClock::Watch seen = clock.watch(idle, idleLimit);
    if (seen != JobClock::Watch::Nothing) {
        showClockState();
        writeJournal();
    }
    showClock();
    if (seen == JobClock::Watch::CameBack) {
        askAboutAbsence(true);
        return;
    }
    const int hours = Settings::reminderHours();
    if (clock.running() && hours > 0 && !m_reminded && clock.runMs() >= qint64(hours) * 3600000) {
        m_reminded = true;
        emit clockRunningLong(m_job.reference, hours);
    }
    if (platform::Clock::elapsedMs() - m_journaledAt >= kJournalEveryMs)
        writeJournal();
}

namespace {

QString spanText(qint64 ms) {
    const qint64 minutes = (ms + 30000) / 60000;
    return minutes >= 2   ? QStringLiteral("%1 minutes").arg(minutes)
           : minutes == 1 ? QStringLiteral("1 minute")
           : ms < 2000    ? QStringLiteral("1 second")
                          : QStringLiteral("%1 seconds").arg(ms / 1000);
}

} // namespace

void frmJobs::askAboutAbsence(bool runOn) {
    // The whole time away is told, the sleep with it; only the time the machine was awake can be kept,
    // and is asked about when it is a minute or more (less is the moment of falling asleep or waking).
    const qint64 ms = m_job.clock.awayMs();
    const qint64 asleep = m_job.clock.asleepMs();
    const QString span = spanText(ms);
    int answer = 1;
    if (asleep <= 0)
        answer = MessageBox::ask(QStringLiteral("You were away for %1. Keep that time on the job?").arg(span),
                                 {QStringLiteral("Keep"), QStringLiteral("Discard")}, 0);
    else if (ms - asleep >= 60000)
        answer =
            MessageBox::ask(QStringLiteral("You were away for %1, %2 of it with the computer asleep, which "
                                           "is never counted. Keep the other %3 on the job?")
                                .arg(span, spanText(asleep), spanText(ms - asleep)),
                            {QStringLiteral("Keep"), QStringLiteral("Discard")}, 0);
    else
        MessageBox::show(
            QStringLiteral("You were away for %1 with the computer asleep, which is never counted.")
                .arg(span));
    // The job may have left the frame while the question was open.
    if (!m_job.clock.away())
        return;
    m_job.clock.settleAway(answer == 0, runOn);
    m_reminded = false;
    showClockState();
    showClock();
    writeJournal();
}

void frmJobs::writeJournal() {
    if (!m_jobLoaded || !m_journalOn)
        return;
    m_journaledAt = platform::Clock::elapsedMs();
    DbError err;
    if (!Journal::write(m_job, &err) && !m_journalFailed) {
        m_journalFailed = true;
        modMain::ErrorReport(err, QStringLiteral("writeJournal"), QStringLiteral("frmJobs"));
    }
}

void frmJobs::abandonJob() {
    m_journalOn = false;
    DbError err;
    if (!Journal::clear(&err))
        modMain::ErrorReport(err, QStringLiteral("abandonJob"), QStringLiteral("frmJobs"));
}

bool frmJobs::reopenJournaled(const Journal::Entry& entry) {
    const Job& kept = entry.job;
    if (!openJob(kept.id))
        return false;
    if (!m_jobLoaded || m_job.id != kept.id)
        return true;
    if (kept.typeId != m_job.typeId)
        changeType(kept.typeId);
    // The journaled fields were worked on from the row as it was then: a change made elsewhere since
    // must make the save ask, as it would have before the crash.
    if (!kept.version.isEmpty()) {
        m_job.version = kept.version;
        // What the row held then is not known: a save over a change asks for every field that differs.
        m_loadedRow.clear();
    }
    m_job.date = kept.date;
    m_job.reference = kept.reference;
    m_job.start = kept.start;
    m_job.characters = kept.characters;
    m_job.lines = kept.lines;
    m_job.submitted = kept.submitted;
    m_job.clock = kept.clock;
    // A journal from before received times has none: the job keeps the stored ones.
    if (kept.received.isValid()) {
        m_job.received = kept.received;
        m_job.due = kept.due;
        m_job.stat = kept.stat;
    }
    showTurnaround();
    txtChar->setText(fieldCaption(4));
    txtQty->setText(fieldCaption(5));
    CalcForm();
    showClockState();
    showClock();
    writeJournal();
    return true;
}

void frmJobs::txtChar_LostFocus() {
    platform::FocusHighlight::unhighlight(txtChar);
    if (m_jobLoaded && m_job.byLine() && txtChar->isEnabled())
        takeCharacters();
}

void frmJobs::txtQty_LostFocus() {
    platform::FocusHighlight::unhighlight(txtQty);
    if (m_jobLoaded && m_job.byQuantity())
        takeQuantity();
}

void frmJobs::cmdCount_Click() {
    if (refuseLocked() || !cmdCount->isEnabled())
        return;
    const QString file = platform::FileDialog::getOpenFileName(
        window(), QStringLiteral("Count a Document"),
        Settings::lastCountFolder().isEmpty() ? QDir::homePath() : Settings::lastCountFolder(),
        DocumentCount::fileFilter());
    if (!file.isEmpty())
        countDocument(file);
}

bool frmJobs::countDocument(const QString& path) {
    if (refuseLocked() || !m_jobLoaded || !m_job.byLine() || !txtChar->isEnabled())
        return false;
    Settings::setLastCountFolder(QFileInfo(path).absolutePath());
    const DocumentCount::Rule rule = DocumentCount::ruleFromCode(m_job.countRule);
    DocumentText::Read document;
    QString problem;
    const qlonglong counting = m_job.id;
    if (!DocumentText::read(path, rule == DocumentCount::Rule::GrossLines, &document, &problem, window())) {
        // Nothing to say when the user cancelled.
        if (!problem.isEmpty())
            MessageBox::show(problem, MessageBox::Ok, MessageBox::Exclamation);
        return false;
    }
    // The window went on while the office read: the count is only for the job it was asked for.
    if (!m_jobLoaded || m_job.id != counting || !m_job.byLine() || !txtChar->isEnabled())
        return false;
    const QString before = txtChar->text();
    txtChar->setText(QString::number(DocumentText::count(document, rule)));
    if (!takeCharacters()) {
        txtChar->setText(before);
        return false;
    }
    m_job.countedFile = QFileInfo(path).fileName();
    m_job.countedSha = DocumentText::sha256(path);
    m_job.countedChangesAccepted = document.changesAccepted;
    showJob();
    return true;
}

void frmJobs::cmdSave_Click() {
    if (refuseLocked())
        return;
    // A count typed but not yet taken (the box never lost the focus) is saved too, or not at all.
    if (!takePendingFigures() || !takeTurnaround())
        return;

    // Time away is settled before the time is stored.
    if (m_job.clock.away()) {
        m_job.clock.comeBack();
        askAboutAbsence(false);
    }
    const QString length = m_job.lengthText();
    if (!m_job.date.isValid()) {
        MessageBox::show(
            QStringLiteral("The job date is not a date.\r\nClick the date to correct it, then save again."));
        return;
    }
    const long acctId = GetAcctID(m_job.typeId);
    if (acctId == 0)
        return;

    // A job that was never started gets the moment of saving as its start.
    const QDateTime startAt = m_job.start.isValid() ? m_job.start : platform::Clock::now();
    // The first save with the work in it (lines, or an Hourly job's length) is when it was finished,
    // for a job never stamped as submitted.
    const bool worked = m_job.byHour() ? !length.isEmpty() : (m_job.lines && *m_job.lines > 0);
    const QVariantList values = {
        m_job.date, qlonglong(acctId), m_job.typeId, m_job.reference, startAt,
        optionalParam(m_job.characters), m_job.byHour() ? QVariant() : optionalParam(m_job.lines),
        length.isEmpty() ? QVariant() : QVariant(length), m_job.submitted,
        m_job.byHour() ? QVariant(qlonglong(m_job.billedMinutes())) : QVariant(),
        m_job.countedFile.isEmpty() ? QVariant() : QVariant(m_job.countedFile),
        m_job.countedSha.isEmpty() ? QVariant() : QVariant(m_job.countedSha),
        m_job.received.isValid() ? QVariant(m_job.received) : QVariant(),
        m_job.due.isValid() ? QVariant(m_job.due) : QVariant(), m_job.stat ? 1 : 0,
        worked ? QVariant(platform::Clock::now()) : QVariant(),
        // The rate the job is billed at from now on, whatever its type's rate becomes.
        m_job.rate ? QVariant::fromValue(*m_job.rate) : QVariant()};
    // The row as it stood, for Undo; a row that cannot be read is saved all the same, without Undo.
    RowChanges::Change change = RowChanges::before(modMain::sDBConn, QStringLiteral("jobs"), m_job.id);
    if (!saveRow(values, !m_job.start.isValid()))
        return;
    RowChanges::after(modMain::sDBConn, &change);
    emit changeMade(change, QStringLiteral("Save job %1").arg(m_job.reference));

    // Saving ends the job as Close does; the list shows the period chosen.
    closeJob();
    m_job.clock.reset();
}

void frmJobs::cmdDeleteJob_Click() {
    if (refuseLocked())
        return;
    if (MessageBox::show(QStringLiteral("Are you sure you want to delete this job?"), MessageBox::YesNo,
                         MessageBox::Exclamation, QString(), MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    RowChanges::Change change = RowChanges::before(modMain::sDBConn, QStringLiteral("jobs"), m_job.id);
    // Deleting what someone else has just changed would lose their change unseen.
    const RowVersion::Outcome outcome =
        modMain::ActionQry(QStringLiteral("delete from jobs where id=?"), {m_job.id}, m_job.version);
    if (outcome == RowVersion::Outcome::ChangedElsewhere) {
        settleChangedElsewhere(true);
        return;
    }
    if (outcome == RowVersion::Outcome::Saved) {
        RowChanges::after(modMain::sDBConn, &change);
        emit changeMade(change, QStringLiteral("Delete job %1").arg(m_job.reference));
    }
    closeJob();
}

bool frmJobs::saveRow(QVariantList values, bool startUnset) {
    const QString sql =
        QStringLiteral("update jobs set jobdate=?,jobacctid=?,jobtypeid=?,jobreference=?") +
        QStringLiteral(",jobstart=?,jobchar=?,joblines=?,joblength=?,jobuploaded=?,jobminutes=?") +
        QStringLiteral(",jobcountfile=?,jobcountsha=?") +
        QStringLiteral(
            ",jobreceived=?,jobdue=?,jobstat=?,jobfinished=coalesce(jobfinished,?),jobrate=? where id=?");
    QString version = m_job.version;
    QVariantList base = m_loadedRow;
    // A start never set here is no change of it.
    if (startUnset && base.size() == values.size())
        values[SavedStart] = base.at(SavedStart);
    for (;;) {
        QVariantList params = values;
        if (params.at(SavedStart).isNull())
            params[SavedStart] = platform::Clock::now();
        params << m_job.id;
        // A rejected update leaves the job loaded exactly as it was: nothing typed or timed is lost.
        switch (modMain::ActionQry(sql, params, version)) {
        case RowVersion::Outcome::Failed:
            return false;
        case RowVersion::Outcome::NoRow:
            // Nothing was written: the job stays loaded, and so does its journal.
            MessageBox::show(QStringLiteral("The job was not saved: it is no longer in the database.\r\nIts "
                                            "figures stay here until you close it."),
                             MessageBox::Ok, MessageBox::Exclamation);
            return false;
        case RowVersion::Outcome::Saved:
            return true;
        case RowVersion::Outcome::ChangedElsewhere:
            if (!keepBoth(&values, &base, &version))
                return false;
        }
    }
}

void frmJobs::settleChangedElsewhere(bool deleting) {
    StoredJob stored;
    DbError err;
    if (!readStoredJob(m_job.id, &stored, &err)) {
        modMain::ErrorReport(
            err, deleting ? QStringLiteral("cmdDeleteJob_Click") : QStringLiteral("cmdSave_Click"),
            QStringLiteral("frmJobs"));
        return;
    }
    if (!stored.found) {
        // A delete has nothing left to do. A save has no row to go to: the job stays loaded, so that
        // what was typed and timed can still be read off it before it is closed.
        if (deleting)
            closeJob();
        else
            MessageBox::show(QStringLiteral("This job was deleted elsewhere since you opened it, so it "
                                            "cannot be saved."),
                             MessageBox::Ok, MessageBox::Exclamation);
        return;
    }
    // No keeps everything as it is, the version too: a later save asks again while the row is
    // changed, so nothing is overwritten unseen and nothing typed is lost.
    if (MessageBox::show(RowVersion::changedElsewhereQuestion(), MessageBox::YesNo, MessageBox::Question,
                         QString(), MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    reloadJob(stored.reference, stored.typeId, stored.date);
}

void frmJobs::reloadJob(const QString& reference, long typeId, const QDate& date) {
    // The job as stored now, its clock stopped at the stored length: reloading drops what was timed
    // here since the job was loaded, with the rest of what was done here.
    DbError err;
    const qlonglong id = m_job.id;
    m_job = Job();
    m_job.clock.clear();
    m_reminded = false;
    if (!readJob(id, reference, typeId, date, &err))
        modMain::ErrorReport(err, QStringLiteral("LoadForm"), QStringLiteral("frmJobs"));
    showClockState();
}

void frmJobs::lblJob_Click(int index) {
    if (index < 0 || index > 10 || (index >= 4 && index <= 6) || refuseLocked())
        return;
    const bool typeField = index >= 1 && index <= 3;
    frmEditJob dlg(window());
    dlg.PopForm(typeField ? 2 : index, fieldCaption(index));
    if (platform::Modal::exec(&dlg) != QDialog::Accepted)
        return;
    applyEdit(dlg.editedField(), dlg.editedValue());
}

void frmJobs::applyEdit(int field, const QVariant& value) {
    switch (field) {
    case 0:
        m_job.date = value.toDate();
        break;
    case 2:
        changeType(value.toLongLong());
        return;
    case 7:
        m_job.start = value.toDateTime();
        break;
    case 8: {
        // The corrected length is the clock's from now on; a running clock runs on from it.
        int seconds = 0;
        if (JobClock::parseLength(value.toString(), &seconds))
            m_job.clock.setLength(seconds);
        else
            m_job.storedLength = value.toString();
        showClock();
        break;
    }
    case 9:
        m_job.submitted = value.toString();
        break;
    case 10:
        m_job.reference = value.toString();
        break;
    default:
        return;
    }
    showJob();
    writeJournal();
}

void frmJobs::changeType(qlonglong typeId) {
    if (typeId == 0 || typeId == m_job.typeId)
        return;
    ReferenceData::Type t;
    bool found = false;
    DbError err;
    if (!ReferenceData::type(typeId, &t, &found, &err) || !found) {
        modMain::ErrorReport(found ? err : noCurrentRecord(), QStringLiteral("lblJob_Click"),
                             QStringLiteral("frmJobs"));
        return;
    }
    m_job.typeId = t.id;
    m_job.client = t.clientName;
    m_job.type = t.name;
    m_job.unit = t.unit;
    m_job.rate = t.rate;
    m_job.charLine = t.charLine;
    m_job.increment = t.increment;
    // The count came by the former type's rule.
    if (m_job.countRule != t.countRule)
        m_job.countedFile.clear(), m_job.countedSha.clear();
    m_job.countRule = t.countRule;
    txtChar->setEnabled(m_job.byLine());
    // The quantity follows the new unit at once and never carries over from another: lines from the
    // characters, one report, the length for an Hourly job, a Misc quantity typed anew from 0.
    if (m_job.byLine())
        m_job.lines =
            m_job.charLine > 0 && m_job.characters
                ? std::optional<qint64>(JobFigures::linesFor(long(*m_job.characters), m_job.charLine))
                : std::optional<qint64>(0);
    else if (m_job.byQuantity())
        m_job.lines = 0;
    else if (m_job.byHour())
        m_job.lines.reset();
    CalcForm();
    txtQty->setText(fieldCaption(5));
    writeJournal();
}

bool frmJobs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dgList && event->type() == QEvent::KeyPress &&
        gridKeyPressed(static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == dgList->horizontalHeader()->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        m_headerPressed = event->type() == QEvent::MouseButtonPress;
    if (watched == frJob && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
        // One local file dropped on a Line job is counted.
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        const bool one = urls.size() == 1 && urls.first().isLocalFile() && cmdCount->isEnabled();
        if (!one) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            countDocument(urls.first().toLocalFile());
        return true;
    }
    if ((watched == txtChar || watched == txtQty) && event->type() == QEvent::FocusOut) {
        // Switching to another window is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            watched == txtChar ? txtChar_LostFocus() : txtQty_LostFocus();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 11; ++i) {
            if (watched != lblJob[i])
                continue;
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && lblJob[i]->rect().contains(me->position().toPoint())) {
                lblJob_Click(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
