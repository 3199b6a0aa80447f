#include "workspace/frmJobs.h"

#include "platform/Clock.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/modMain.h"
#include "workspace/GridModel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using platform::MessageBox;

namespace {

// The job list's columns and rows at the desktop's font: what the window opens large enough for.
constexpr int kGridChars = 140;
constexpr int kGridRows = 15;
// No column wider than this many average characters: a longer text is cut, the tool tip shows it all.
constexpr int kWidestColumnChars = 30;
// How many rows the column widths are measured on.
constexpr int kMeasuredRows = 100;

QPixmap downArrow(const QSize& size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    const int w = size.width(), h = size.height();
    const int shaft = w / 4;
    p.drawRect(w / 2 - shaft / 2, 2, shaft, h / 2);
    const QPointF head[3] = {QPointF(4, h / 2.0), QPointF(w - 4, h / 2.0), QPointF(w / 2.0, h - 2)};
    p.drawPolygon(head, 3);
    return pm;
}
} // namespace

frmJobs::frmJobs(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("frmJobs"));
    setWindowTitle(QStringLiteral("Job list"));
    m_model = new GridModel(this);
    buildListParts();
    buildJobFrame();
    buildTemplateFrame();

    // One of the list's header, the catalogue's frame and the job frame is in view above the grid.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_listHeader);
    layout->addWidget(frTemp);
    layout->addWidget(frJob);
    layout->addWidget(dgList, 1);
    // While a job is loaded the grid is hidden: the job frame stays at the top.
    layout->addStretch(0);
    showOverlays();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmJobs::Timer1_Timer);
    Timer1->start();

    // Due times are minutes apart: twice a minute is soon enough to warn and to mark.
    dueTimer = new QTimer(this);
    dueTimer->setObjectName(QStringLiteral("dueTimer"));
    dueTimer->setInterval(30000);
    connect(dueTimer, &QTimer::timeout, this, &frmJobs::checkDueJobs);
}

frmJobs::~frmJobs() = default;

QSize frmJobs::sizeHint() const {
    const QSize laidOut = QWidget::sizeHint();
    const QFontMetrics fm = fontMetrics();
    const int grid = fm.averageCharWidth() * kGridChars;
    const int rows = dgList->verticalHeader()->defaultSectionSize() * kGridRows;
    return QSize(qMax(laidOut.width(), grid), laidOut.height() + rows);
}

void frmJobs::buildListParts() {
    // What stands above the list: its filters, its totals and how to use it. The overlay frames
    // take its place while they are in view.
    m_listHeader = new QWidget(this);
    m_listHeader->setObjectName(QStringLiteral("listHeader"));
    frList = new QGroupBox(QStringLiteral("Job Grid Time Periods"), m_listHeader);
    frList->setObjectName(QStringLiteral("frList"));
    auto* ranges = new QVBoxLayout;
    static const char* const rangeCaptions[5] = {"Today", "This Week", "This Month", "From/To", "Other"};
    for (int i = 0; i < 5; ++i) {
        optRange[i] = new QRadioButton(QString::fromLatin1(rangeCaptions[i]), frList);
        optRange[i]->setObjectName(QStringLiteral("optRange(%1)").arg(i));
        ranges->addWidget(optRange[i]);
    }
    optRange[0]->setChecked(true);
    optDue = new QRadioButton(QStringLiteral("Due"), frList);
    optDue->setObjectName(QStringLiteral("optDue"));
    optDue->setToolTip(QStringLiteral("The jobs not yet submitted: STAT first, then by due time"));
    ranges->addWidget(optDue);

    auto* clientLabel = platform::plainLabel(QStringLiteral("Client:"), frList);
    cmbClient = new QComboBox(frList);
    cmbClient->setObjectName(QStringLiteral("cmbClient"));
    auto* acctLabel = platform::plainLabel(QStringLiteral("Account:"), frList);
    cmbAcct = new QComboBox(frList);
    cmbAcct->setObjectName(QStringLiteral("cmbAcct"));
    lblTypist = platform::plainLabel(QStringLiteral("T&ypist:"), frList);
    lblTypist->setObjectName(QStringLiteral("lblTypist"));
    cmbTypist = new QComboBox(frList);
    cmbTypist->setObjectName(QStringLiteral("cmbTypist"));
    lblTypist->setBuddy(cmbTypist);
    lblTypist->hide();
    cmbTypist->hide();
    for (QComboBox* list : {cmbClient, cmbAcct, cmbTypist}) {
        Layouts::widthInChars(list, 16);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    cmdList = new QPushButton(QStringLiteral("L&ist"), frList);
    cmdList->setObjectName(QStringLiteral("cmdList"));
    connect(cmdList, &QPushButton::clicked, this, &frmJobs::cmdList_Click);

    auto picker = [this](const char* name) {
        auto* d = new QDateEdit(frList);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("M/d/yyyy"));
        return d;
    };
    dtpFrom = picker("dtpFrom");
    dtpTo = picker("dtpTo");
    dtpOther = picker("dtpOther");
    // The periods down the left; the client, account and (for the owner) typist lists with List
    // beside them, the pickers below.
    auto* filters = new QGridLayout;
    filters->addWidget(clientLabel, 0, 0);
    filters->addWidget(cmbClient, 0, 1);
    filters->addWidget(cmdList, 0, 2);
    filters->addWidget(acctLabel, 1, 0);
    filters->addWidget(cmbAcct, 1, 1);
    filters->addWidget(lblTypist, 2, 0);
    filters->addWidget(cmbTypist, 2, 1);
    filters->setRowStretch(3, 1);
    filters->addWidget(dtpFrom, 4, 0);
    filters->addWidget(dtpTo, 4, 1);
    filters->addWidget(dtpOther, 4, 2);
    auto* periods = new QHBoxLayout(frList);
    periods->addLayout(ranges);
    periods->addLayout(filters, 1);
    // Picking a date selects the period it belongs to; it lists nothing by itself.
    connect(dtpFrom, &QDateEdit::userDateChanged, this, [this] { optRange[3]->setChecked(true); });
    connect(dtpTo, &QDateEdit::userDateChanged, this, [this] { optRange[3]->setChecked(true); });
    connect(dtpOther, &QDateEdit::userDateChanged, this, [this] { optRange[4]->setChecked(true); });

    frDisplay = new QFrame(m_listHeader);
    frDisplay->setObjectName(QStringLiteral("frDisplay"));
    txtCount = new QLineEdit(frDisplay);
    txtCount->setObjectName(QStringLiteral("txtCount"));
    txtCount->setReadOnly(true);
    txtTotal = new QLineEdit(frDisplay);
    txtTotal->setObjectName(QStringLiteral("txtTotal"));
    txtTotal->setReadOnly(true);
    auto* totals = new QGridLayout(frDisplay);
    totals->setContentsMargins(0, 0, 0, 0);
    Layouts::labelled(totals, 0, platform::plainLabel(QStringLiteral("Displayed count:"), frDisplay),
                      txtCount);
    Layouts::labelled(totals, 1, platform::plainLabel(QStringLiteral("Displayed amount:"), frDisplay),
                      txtTotal);
    for (QLineEdit* box : {txtCount, txtTotal})
        Layouts::widthInChars(box, 12);

    Image1 = platform::plainLabel(m_listHeader);
    Image1->setObjectName(QStringLiteral("Image1"));
    const int line = fontMetrics().lineSpacing();
    Image1->setFixedSize(2 * line, 3 * line);
    Image1->setPixmap(downArrow(Image1->size()));

    lblGridInstr = platform::plainLabel(QStringLiteral(".."), m_listHeader);
    lblGridInstr->setObjectName(QStringLiteral("lblGridInstr"));
    lblGridInstr->setWordWrap(true);
    lblGridInstr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblGridInstr->setMinimumWidth(fontMetrics().averageCharWidth() * 28);

    // The totals with the arrow and the instructions under them at the left, the filters at the right.
    auto* header = new QGridLayout(m_listHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(frDisplay, 0, 0, 1, 2, Qt::AlignLeft);
    header->addWidget(Image1, 1, 0, Qt::AlignTop);
    header->addWidget(lblGridInstr, 1, 1);
    header->addWidget(frList, 0, 2, 2, 1);
    header->setColumnStretch(1, 1);

    dgList = new QTableView(this);
    dgList->setObjectName(QStringLiteral("dgList"));
    dgList->setModel(m_model);
    dgList->setItemDelegate(new GridDelegate(dgList));
    dgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgList->setSelectionMode(QAbstractItemView::SingleSelection);
    dgList->setWordWrap(false);
    // The columns follow their content (sizeColumns); the last one takes what width is left.
    dgList->horizontalHeader()->setStretchLastSection(true);
    // Columns are sized to the first rows only: measuring every row of a month's or a year's jobs would
    // make each List wait on text measuring. A longer text further down is cut, its tool tip whole.
    dgList->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    dgList->setTextElideMode(Qt::ElideRight);
    connect(dgList, &QTableView::clicked, this, &frmJobs::GridClick);
    connect(dgList, &QTableView::doubleClicked, this, &frmJobs::dgList_DblClick);
    actMoveJob = new QAction(QStringLiteral("Move to Typist..."), dgList);
    actMoveJob->setObjectName(QStringLiteral("actMoveJob"));
    actMoveJob->setVisible(false);
    dgList->addAction(actMoveJob);
    dgList->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actMoveJob, &QAction::triggered, this, &frmJobs::actMoveJob_Click);

    frTemp = new QGroupBox(QStringLiteral("Manage Templates"), this);
    frTemp->setObjectName(QStringLiteral("frTemp"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), frTemp);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &frmJobs::cmdCancel_Click);

    frJob = new QFrame(this);
    frJob->setObjectName(QStringLiteral("frJob"));
    frJob->setAccessibleName(QStringLiteral("Job Frame"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), frJob);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &frmJobs::cmdClose_Click);
}

void frmJobs::Form_Load() {
    PopCombos();
    if (sDGList.isEmpty())
        sDGList = QStringLiteral("job");
    // Filling the pickers is no pick of the user's: it must not select a period.
    const QDate today = platform::Clock::today();
    for (QDateEdit* d : {dtpFrom, dtpTo, dtpOther}) {
        const QSignalBlocker quiet(d);
        d->setDate(today);
    }
    dueTimer->start();
}

bool frmJobs::jobFrameInView() const {
    return m_jobFrameInView;
}
bool frmJobs::templateFrameInView() const {
    return m_templateFrameInView;
}

// A frame out of view is hidden, so that neither the Tab key nor an access key reaches a control the
// user cannot see.
void frmJobs::setJobFrameInView(bool inView) {
    m_jobFrameInView = inView;
    startShortcut->setEnabled(inView);
    showOverlays();
}

void frmJobs::setTemplateFrameInView(bool inView) {
    m_templateFrameInView = inView;
    showOverlays();
}

void frmJobs::showOverlays() {
    // A loaded job stays in view over the catalogue; either takes the place of the list's header.
    frJob->setVisible(m_jobFrameInView);
    frTemp->setVisible(m_templateFrameInView && !m_jobFrameInView);
    m_listHeader->setVisible(!m_templateFrameInView && !m_jobFrameInView);
}

void frmJobs::sizeColumns() {
    dgList->resizeColumnsToContents();
    const int widest = dgList->fontMetrics().averageCharWidth() * kWidestColumnChars;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (dgList->columnWidth(c) > widest)
            dgList->setColumnWidth(c, widest);
}

bool frmJobs::event(QEvent* event) {
    const bool done = QWidget::event(event);
    // A frame coming into view, or a longer text, may need more room than the window has: the
    // window grows to what its controls need, and cannot be made smaller than that.
    if (event->type() == QEvent::LayoutRequest && !isWindow() && parentWidget())
        parentWidget()->setMinimumSize(parentWidget()->minimumSizeHint());
    return done;
}

void frmJobs::closeEvent(QCloseEvent* event) {
    // A loaded job must be closed, saved or deleted first.
    if (jobFrameInView())
        event->ignore();
    else
        event->accept();
}

void frmJobs::cmdCancel_Click() {
    // Leaving the catalogue ends the edit of the template loaded.
    cmdTempReset_Click();
    setTemplateFrameInView(false);
    ShowList(QStringLiteral("job"), QDate());
}

bool frmJobs::hasUnsavedChanges() const {
    if (!m_jobLoaded)
        return false;
    const bool countTyped = (m_job.byLine() && txtChar->isEnabled() && txtChar->text() != fieldCaption(4)) ||
                            (m_job.byQuantity() && txtQty->text() != fieldCaption(5));
    // The clock used: running, run for a while, or reset (Save would then write another length).
    const bool timed = m_job.clock.running() || !m_job.clock.intervals().isEmpty() ||
                       m_job.lengthText() != m_loadedJob.lengthText();
    return timed || countTyped || turnaroundTyped() || !m_job.sameFields(m_loadedJob);
}

void frmJobs::cmdClose_Click() {
    if (hasUnsavedChanges() &&
        MessageBox::show(QStringLiteral("Close this job without saving?"), MessageBox::YesNo,
                         MessageBox::Exclamation, QString(), MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    closeJob();
}

void frmJobs::closeJob() {
    // Nothing of this job (its clock, its start, its fields) carries over to the next one, and no
    // crash can bring it back.
    if (m_journalOn) {
        DbError err;
        if (!Journal::clear(&err))
            modMain::ErrorReport(err, QStringLiteral("cmdClose_Click"), QStringLiteral("frmJobs"));
    }
    m_journalOn = false;
    leaveJob(true);
}

void frmJobs::leaveJob(bool relist) {
    m_journalOn = false;
    m_job = Job();
    m_job.clock.clear();
    showClock();
    m_jobLoaded = false;
    setJobFrameInView(false);
    dgList->setVisible(true);
    cmdStart->setText(QStringLiteral("St&art"));
    Label10->setText(QStringLiteral(".."));
    txtTemplate->clear();
    txtTotal->clear();
    txtCount->clear();
    if (relist)
        ShowList(QStringLiteral("job"), m_listDay);
    ClearJob();
    emit clockChanged(QString(), 0, false);
    emit jobClosed();
}

void frmJobs::loadFailed(const DbError& err) {
    // The database just refused once (a lock, a server away): listing again would only wait again.
    leaveJob(false);
    const QString why =
        err.number == 3021 ? QStringLiteral("it is no longer in the database, or its client or type is gone.")
                           : err.description;
    MessageBox::show(QStringLiteral("The job could not be opened: %1\r\nNothing was changed; open it again "
                                    "when the database answers.")
                         .arg(why),
                     MessageBox::Ok, MessageBox::Exclamation);
}

void frmJobs::ClearJob() {
    for (QLabel* l : lblJob)
        l->clear();
    lblJobTotal->clear();
    txtReceived->clear();
    txtDue->clear();
    chkStat->setChecked(false);
    lblDueState->clear();
}

QString frmJobs::timerState() const {
    switch (m_job.clock.state()) {
    case JobClock::State::Run:
        return QStringLiteral("Run");
    case JobClock::State::Pause:
        return QStringLiteral("Pause");
    case JobClock::State::Reset:
        return QStringLiteral("Reset");
    case JobClock::State::Stop:
        return QStringLiteral("Stop");
    case JobClock::State::Idle:
        break;
    }
    return QString();
}
