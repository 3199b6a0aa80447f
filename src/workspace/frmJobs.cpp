#include "workspace/frmJobs.h"

#include "core/modMain.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "platform/Twips.h"
#include "workspace/GridModel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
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

using platform::MessageBox;
using Twips::place;

namespace {

// The window's inner area at creation.
constexpr int kInnerWidth = 10125;
constexpr int kInnerHeight = 8640;
constexpr int kGridTop = 1920;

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

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmJobs::Timer1_Timer);
    Timer1->start();
}

frmJobs::~frmJobs() = default;

QSize frmJobs::sizeHint() const {
    return QSize(Twips::toPx(kInnerWidth), Twips::toPx(kInnerHeight));
}

void frmJobs::buildListParts() {
    frList = new QGroupBox(QStringLiteral("Job Grid Time Periods"), this);
    frList->setObjectName(QStringLiteral("frList"));
    place(frList, 4200, 120, 5775, 1455);
    static const char* const ranges[5] = {"Today", "This Week", "This Month", "From/To", "Other"};
    for (int i = 0; i < 5; ++i) {
        optRange[i] = new QRadioButton(QString::fromLatin1(ranges[i]), frList);
        optRange[i]->setObjectName(QStringLiteral("optRange(%1)").arg(i));
        place(optRange[i], 120, 200 + i * 240, 1260, 240);
    }
    optRange[0]->setChecked(true);

    auto label = [](const QString& text, QWidget* parent, int l, int t, int w, int h) {
        auto* lb = platform::plainLabel(text, parent);
        place(lb, l, t, w, h);
        return lb;
    };
    label(QStringLiteral("Client:"), frList, 1440, 270, 700, 255);
    cmbClient = new QComboBox(frList);
    cmbClient->setObjectName(QStringLiteral("cmbClient"));
    place(cmbClient, 2160, 240, 2160, 315);
    label(QStringLiteral("Account:"), frList, 1440, 630, 700, 255);
    cmbAcct = new QComboBox(frList);
    cmbAcct->setObjectName(QStringLiteral("cmbAcct"));
    place(cmbAcct, 2160, 600, 2160, 315);
    cmdList = new QPushButton(QStringLiteral("L&ist"), frList);
    cmdList->setObjectName(QStringLiteral("cmdList"));
    place(cmdList, 4440, 240, 1215, 375);
    connect(cmdList, &QPushButton::clicked, this, &frmJobs::cmdList_Click);

    auto picker = [this](const char* name, int l, int t, int w) {
        auto* d = new QDateEdit(frList);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("M/d/yyyy"));
        place(d, l, t, w, 315);
        return d;
    };
    dtpFrom = picker("dtpFrom", 1440, 1020, 1380);
    dtpTo = picker("dtpTo", 2940, 1020, 1380);
    dtpOther = picker("dtpOther", 4440, 1020, 1215);
    // Picking a date selects the period it belongs to; it lists nothing by itself.
    connect(dtpFrom, &QDateEdit::userDateChanged, this, [this] { optRange[3]->setChecked(true); });
    connect(dtpTo, &QDateEdit::userDateChanged, this, [this] { optRange[3]->setChecked(true); });
    connect(dtpOther, &QDateEdit::userDateChanged, this, [this] { optRange[4]->setChecked(true); });

    frDisplay = new QFrame(this);
    frDisplay->setObjectName(QStringLiteral("frDisplay"));
    place(frDisplay, 360, 120, 3135, 640);
    label(QStringLiteral("Displayed count:"), frDisplay, 0, 30, 1440, 255);
    txtCount = new QLineEdit(frDisplay);
    txtCount->setObjectName(QStringLiteral("txtCount"));
    txtCount->setReadOnly(true);
    place(txtCount, 1500, 0, 1560, 285);
    label(QStringLiteral("Displayed amount:"), frDisplay, 0, 360, 1440, 255);
    txtTotal = new QLineEdit(frDisplay);
    txtTotal->setObjectName(QStringLiteral("txtTotal"));
    txtTotal->setReadOnly(true);
    place(txtTotal, 1500, 330, 1560, 285);

    Image1 = platform::plainLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    place(Image1, 120, 775, 540, 855);
    Image1->setPixmap(downArrow(Image1->size()));

    lblGridInstr = platform::plainLabel(QStringLiteral(".."), this);
    lblGridInstr->setObjectName(QStringLiteral("lblGridInstr"));
    lblGridInstr->setWordWrap(true);
    lblGridInstr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblGridInstr, 705, 775, 3375, 775);

    dgList = new QTableView(this);
    dgList->setObjectName(QStringLiteral("dgList"));
    dgList->setModel(m_model);
    dgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgList->setSelectionMode(QAbstractItemView::SingleSelection);
    dgList->setWordWrap(false);
    dgList->verticalHeader()->setDefaultSectionSize(Twips::toPx(285));
    place(dgList, 120, kGridTop, 11100, kInnerHeight - kGridTop - 30);
    connect(dgList, &QTableView::clicked, this, &frmJobs::GridClick);
    connect(dgList, &QTableView::doubleClicked, this, &frmJobs::dgList_DblClick);

    frTemp = new QGroupBox(QStringLiteral("Manage Templates"), this);
    frTemp->setObjectName(QStringLiteral("frTemp"));
    // An overlay frame covers what lies under it.
    frTemp->setAutoFillBackground(true);
    place(frTemp, Twips::kInView, 0, 9855, 1815);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), frTemp);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel, 8640, 360, 975, 375);
    connect(cmdCancel, &QPushButton::clicked, this, &frmJobs::cmdCancel_Click);

    frJob = new QFrame(this);
    frJob->setObjectName(QStringLiteral("frJob"));
    frJob->setAccessibleName(QStringLiteral("Job Frame"));
    frJob->setAutoFillBackground(true);
    place(frJob, Twips::kOutOfView, 0, 9855, 4335);
    frJob->hide();
    cmdClose = new QPushButton(QStringLiteral("&Close"), frJob);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    place(cmdClose, 8520, 600, 975, 375);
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
}

bool frmJobs::jobFrameInView() const {
    return Twips::isInView(frJob);
}
bool frmJobs::templateFrameInView() const {
    return Twips::isInView(frTemp);
}

// A frame out of view is hidden too, and the catalogue's frame under a loaded job is disabled, so
// that neither the Tab key nor an access key reaches a control the user cannot see.
void frmJobs::setJobFrameInView(bool inView) {
    Twips::setLeft(frJob, inView ? Twips::kInView : Twips::kOutOfView);
    startShortcut->setEnabled(inView);
    frJob->setVisible(inView);
    frTemp->setEnabled(!inView);
    if (inView)
        frJob->raise();
}

void frmJobs::setTemplateFrameInView(bool inView) {
    Twips::setLeft(frTemp, inView ? Twips::kInView : Twips::kOutOfView);
    frTemp->setVisible(inView);
    // A job that is loaded stays on top of the catalogue.
    if (inView && !jobFrameInView())
        frTemp->raise();
}

void frmJobs::setGridWidthTwips(int twips) {
    dgList->resize(Twips::toPx(twips), dgList->height());
}

void frmJobs::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = height() - Twips::toPx(kGridTop) - Twips::toPx(30);
    if (h >= 0)
        dgList->resize(dgList->width(), h);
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
    return timed || countTyped || !m_job.sameFields(m_loadedJob);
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
    ShowList(QStringLiteral("job"), m_listDay);
    ClearJob();
    emit clockChanged(QString(), 0, false);
    emit jobClosed();
}

void frmJobs::ClearJob() {
    for (QLabel* l : lblJob)
        l->clear();
    lblJobTotal->clear();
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
