#include "workspace/frmJobs.h"

#include "platform/Clock.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/Settings.h"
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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using platform::MessageBox;

namespace {

// The job list's columns and rows at the desktop's font: what the window opens large enough for.
constexpr int kGridChars = 140;
constexpr int kGridRows = 15;
// No column is narrowed below this many average characters to share the room: beyond that the grid
// scrolls.
constexpr int kNarrowestColumnChars = 20;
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

    auto* clientLabel = platform::plainLabel(QStringLiteral("&Client:"), frList);
    cmbClient = new QComboBox(frList);
    cmbClient->setObjectName(QStringLiteral("cmbClient"));
    clientLabel->setBuddy(cmbClient);
    auto* acctLabel = platform::plainLabel(QStringLiteral("Acco&unt:"), frList);
    cmbAcct = new QComboBox(frList);
    cmbAcct->setObjectName(QStringLiteral("cmbAcct"));
    acctLabel->setBuddy(cmbAcct);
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
    // Alt+I opens the Edit menu.
    cmdList = new QPushButton(QStringLiteral("&List"), frList);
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
    dtpFrom->setAccessibleName(QStringLiteral("From"));
    dtpTo->setAccessibleName(QStringLiteral("To"));
    dtpOther->setAccessibleName(QStringLiteral("Other day"));
    // The list follows every change of its period and filters at once; List lists again. Picking a
    // date selects the period it belongs to, which lists it.
    auto pickPeriod = [this](int option) {
        if (optRange[option]->isChecked())
            filtersChanged();
        else
            optRange[option]->setChecked(true);
    };
    connect(dtpFrom, &QDateEdit::userDateChanged, this, [pickPeriod] { pickPeriod(3); });
    connect(dtpTo, &QDateEdit::userDateChanged, this, [pickPeriod] { pickPeriod(3); });
    connect(dtpOther, &QDateEdit::userDateChanged, this, [pickPeriod] { pickPeriod(4); });
    for (QRadioButton* option : {optRange[0], optRange[1], optRange[2], optRange[3], optRange[4], optDue})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                filtersChanged();
        });
    for (QComboBox* list : {cmbClient, cmbAcct, cmbTypist})
        connect(list, &QComboBox::currentIndexChanged, this, &frmJobs::filtersChanged);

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
    for (QLineEdit* box : {txtCount, txtTotal}) {
        Layouts::widthInChars(box, 12);
        // Read-only in look as well: no frame of a box to type in, no focus by Tab.
        box->setFrame(false);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setBackgroundRole(QPalette::Window);
        box->setAutoFillBackground(false);
        QPalette look = box->palette();
        look.setBrush(QPalette::Base, look.brush(QPalette::Window));
        box->setPalette(look);
    }
    txtCount->setAccessibleName(QStringLiteral("Displayed count"));
    txtTotal->setAccessibleName(QStringLiteral("Displayed amount"));
    // Narrows the shown jobs to those whose reference holds what is typed, as it is typed.
    txtFind = new QLineEdit(frDisplay);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setClearButtonEnabled(true);
    txtFind->setPlaceholderText(QStringLiteral("Reference"));
    Layouts::widthInChars(txtFind, 12);
    auto* findLabel = platform::plainLabel(QStringLiteral("Fi&nd:"), frDisplay);
    findLabel->setBuddy(txtFind);
    Layouts::labelled(totals, 2, findLabel, txtFind);
    connect(txtFind, &QLineEdit::textChanged, this, &frmJobs::findChanged);

    Image1 = platform::plainLabel(m_listHeader);
    Image1->setObjectName(QStringLiteral("Image1"));
    const int line = fontMetrics().lineSpacing();
    Image1->setFixedSize(2 * line, 3 * line);
    Image1->setPixmap(downArrow(Image1->size()));
    // Any cell of a row opens it now: there is no column to point at.
    Image1->hide();

    lblGridInstr = platform::plainLabel(m_listHeader);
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
    dgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgList->setAccessibleName(QStringLiteral("Jobs"));
    dgList->setSortingEnabled(true);
    dgList->horizontalHeader()->setSortIndicatorShown(true);
    // No sort until the user asks for one: the rows keep the order they were listed in.
    dgList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(dgList->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &frmJobs::rememberGrid);
    // Only a width the user drags is kept: the header also resizes its sections when rows come.
    dgList->horizontalHeader()->viewport()->installEventFilter(this);
    connect(dgList->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (m_headerPressed && !m_sizingColumns)
            rememberWidth(column);
    });
    // A double-click or Enter opens the row; a single click only selects it.
    connect(dgList, &QTableView::doubleClicked, this, &frmJobs::dgList_DblClick);
    dgList->installEventFilter(this);
    dgList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dgList, &QWidget::customContextMenuRequested, this, &frmJobs::showGridMenu);
    // What an empty list shows in the grid's place.
    lblEmptyGrid = platform::plainLabel(dgList->viewport());
    lblEmptyGrid->setObjectName(QStringLiteral("lblEmptyGrid"));
    lblEmptyGrid->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblEmptyGrid->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblEmptyGrid->setWordWrap(true);
    lblEmptyGrid->setForegroundRole(QPalette::PlaceholderText);
    auto* hintPlace = new QVBoxLayout(dgList->viewport());
    hintPlace->addWidget(lblEmptyGrid);
    hintPlace->addStretch(1);
    lblEmptyGrid->hide();
    // The owner's, in the grid's menu. Queued: the menu closes before the question opens.
    actMoveJob = new QAction(QStringLiteral("Move to &Typist..."), this);
    actMoveJob->setObjectName(QStringLiteral("actMoveJob"));
    actMoveJob->setVisible(false);
    connect(actMoveJob, &QAction::triggered, this, &frmJobs::actMoveJob_Click, Qt::QueuedConnection);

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
    m_sizingColumns = true;
    const auto done = qScopeGuard([this] { m_sizingColumns = false; });
    dgList->resizeColumnsToContents();
    // A width the user gave a column stays.
    const Settings::GridLayout kept = Settings::gridLayout(gridKey());
    QVector<int> shown;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (dgList->isColumnHidden(c))
            continue;
        const QString caption = m_model->headerData(c, Qt::Horizontal).toString();
        if (kept.widths.contains(caption))
            dgList->setColumnWidth(c, kept.widths.value(caption));
        else
            shown << c;
    }
    int columns = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!dgList->isColumnHidden(c))
            columns += dgList->columnWidth(c);
    fitToColumns(columns);
    // The columns share the room there is: while their content fits, each is as wide as it; beyond,
    // the widest are narrowed to one common width (their text elided, its tool tip whole), never
    // below a few characters.
    int room = dgList->viewport()->width();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!dgList->isColumnHidden(c) && !shown.contains(c))
            room -= dgList->columnWidth(c);
    int need = 0;
    for (int c : qAsConst(shown))
        need += dgList->columnWidth(c);
    const int narrowest = dgList->fontMetrics().averageCharWidth() * kNarrowestColumnChars;
    if (need > room && !shown.isEmpty() && isVisible()) {
        QVector<int> widths;
        for (int c : qAsConst(shown))
            widths << dgList->columnWidth(c);
        std::sort(widths.begin(), widths.end());
        // The common width: the largest cap at which the capped widths still fit.
        int cap = widths.constLast();
        int below = 0;
        for (int i = 0; i < widths.size(); ++i) {
            const int rest = widths.size() - i;
            const int fit = (room - below) / rest;
            if (fit < widths.at(i)) {
                cap = fit;
                break;
            }
            below += widths.at(i);
        }
        cap = qMax(cap, narrowest);
        for (int c : qAsConst(shown))
            if (dgList->columnWidth(c) > cap)
                dgList->setColumnWidth(c, cap);
    }
}

void frmJobs::fitToColumns(int columnsWidth) {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !sub->mdiArea() || !isVisible() || sub->isMaximized() || sub->isMinimized())
        return;
    // What stands around the grid's columns: the grid's frame and row numbers, a scroll bar that may
    // come, the window's margins and the sub-window's frame.
    const int around = width() - dgList->viewport()->width() +
                       dgList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dgList) +
                       sub->width() - width();
    const int room = sub->mdiArea()->viewport()->width() - qMax(0, sub->x());
    const int least = qMax(sub->minimumSizeHint().width(), sizeHint().width() + sub->width() - width());
    const int wanted = qMax(qMin(columnsWidth + around, room), qMin(least, room));
    if (wanted != sub->width())
        sub->resize(wanted, sub->height());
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
    ShowList(QStringLiteral("job"));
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
    Label10->clear();
    txtTemplate->clear();
    txtTotal->clear();
    txtCount->clear();
    if (relist)
        ShowList(QStringLiteral("job"));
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
