#include "reporting/frmReport.h"

#include "core/Amounts.h"
#include "core/Database.h"
#include "core/ListedJobs.h"
#include "core/Periods.h"
#include "core/ReferenceData.h"
#include "core/TextRules.h"
#include "core/modMain.h"
#include "platform/Clock.h"
#include "platform/FocusHighlight.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using platform::MessageBox;
using Twips::place;

namespace {

const QString kForm = QStringLiteral("frmReport");

// The detail fields in the order they enter the query and the headers.
struct DetailField {
    QCheckBox* frmReport::*box;
    const char* name;
    const char* caption;
    const char* piece;
    const char* header;
};

const DetailField kDetailFields[] = {
    {&frmReport::chkChar, "chkChar", "Character count:", ",jobs.jobchar", "Char #"},
    {&frmReport::chkLine, "chkLine", "Line count:", ",jobs.joblines", "Lines"},
    {&frmReport::chkRate, "chkRate", "Job Rate:", ",accttype.acctrate", "Rate"},
    // The job's amount (Amounts::jobAmountSql).
    {&frmReport::chkTotal, "chkTotal", "Job Total:", nullptr, "Job Total"},
    {&frmReport::chkStart, "chkStart", "Start time:", ",jobs.jobstart", "Job Start"},
    {&frmReport::chkLength, "chkLength", "Job Length:", ",jobs.joblength", "Job Length"},
    {&frmReport::chkSubmitted, "chkSubmitted", "Submitted time:", ",jobs.jobuploaded", "Submitted"},
};

// Where each check box stands inside frInclude: three rows, two, two and three boxes.
const int kFieldLeft[] = {240, 2040, 240, 2040, 240, 2040, 3720};
const int kFieldTop[] = {480, 480, 720, 720, 960, 960, 960};

template <typename T> T* make(QWidget* parent, const QString& name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = make<QRadioButton>(parent, name);
    b->setText(caption);
    return b;
}

QFrame* borderless(QWidget* parent, const QString& name) {
    auto* f = make<QFrame>(parent, name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption) {
    auto* l = make<QLabel>(parent, name);
    l->setTextFormat(Qt::PlainText);
    l->setText(caption);
    return l;
}

QComboBox* dropDownList(QWidget* parent, const QString& name) {
    auto* c = make<QComboBox>(parent, name);
    c->setEditable(false);
    return c;
}

QDateEdit* picker(QWidget* parent, const QString& name) {
    auto* d = make<QDateEdit>(parent, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    d->setDate(platform::Clock::today());
    return d;
}

void setBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

// A frame with a bold caption; its contents are set back to the ordinary font one by one.
QGroupBox* boldFrame(QWidget* parent, const QString& name, const QString& caption) {
    auto* g = make<QGroupBox>(parent, name);
    g->setTitle(caption);
    setBold(g, true);
    return g;
}

} // namespace

frmReport::frmReport(QWidget* parent)
    : QDialog(parent) {
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Configure Report"));
    buildControls();
    Form_Load();
}

void frmReport::buildControls() {
    setFixedSize(Twips::toPx(5895), Twips::toPx(6495));

    Frame2 = borderless(this, QStringLiteral("Frame2"));
    place(Frame2, 120, 0, 5655, 5295);

    optSummary = option(Frame2, QStringLiteral("optSummary"), QStringLiteral("Summary totals by "));
    place(optSummary, 240, 240, 2175, 255);
    setBold(optSummary, true);
    optSummary->setChecked(true);
    optDetail = option(Frame2, QStringLiteral("optDetail"), QStringLiteral("Detail totals by"));
    place(optDetail, 3120, 240, 2175, 255);
    setBold(optDetail, true);

    // The two selection frames differ only in their left edges and list names.
    const int frameLeft[] = {240, 3000};
    const int innerLeft[] = {0, 120};
    const QString clientList[] = {QStringLiteral("cmbClientSumm"), QStringLiteral("cmbClientDet")};
    const QString acctList[] = {QStringLiteral("cmbAcctSumm"), QStringLiteral("cmbAcctDet")};
    QComboBox* clients[2] = {};
    QComboBox* accts[2] = {};
    for (int i = 0; i < 2; ++i) {
        Frame1[i] = borderless(Frame2, QStringLiteral("Frame1(%1)").arg(i));
        place(Frame1[i], frameLeft[i], 480, 2535, 1335);
        const int left = innerLeft[i];
        optClient[i] = option(Frame1[i], QStringLiteral("optClient(%1)").arg(i), QStringLiteral("By Client"));
        place(optClient[i], left, 120, 975, 255);
        optClient[i]->setChecked(true);
        clients[i] = dropDownList(Frame1[i], clientList[i]);
        place(clients[i], left, 360, 2295, 315);
        optAcct[i] = option(Frame1[i], QStringLiteral("optAcct(%1)").arg(i), QStringLiteral("Account/type"));
        place(optAcct[i], left, 720, 1335, 255);
        accts[i] = dropDownList(Frame1[i], acctList[i]);
        place(accts[i], left, 960, 2295, 315);
    }
    cmbClientSumm = clients[0];
    cmbClientDet = clients[1];
    cmbAcctSumm = accts[0];
    cmbAcctDet = accts[1];

    Label3 = label(Frame2, QStringLiteral("Label3"),
                   QStringLiteral("Summary reports include job count and total $ for period only. "));
    place(Label3, 120, 2040, 4350, 255);
    Label4 = label(Frame2, QStringLiteral("Label4"),
                   QStringLiteral("Detail reports include the fields you select below."));
    place(Label4, 120, 2280, 3435, 255);

    frInclude = boldFrame(Frame2, QStringLiteral("frInclude"), QStringLiteral("Fields to include"));
    place(frInclude, 120, 2520, 5415, 1335);
    Label2 = label(frInclude, QStringLiteral("Label2"),
                   QStringLiteral("By default, Reference ID will be included on Detail  reports."));
    place(Label2, 120, 240, 4335, 255);
    setBold(Label2, false);
    for (size_t i = 0; i < std::size(kDetailFields); ++i) {
        const DetailField& f = kDetailFields[i];
        QCheckBox* box = make<QCheckBox>(frInclude, QString::fromLatin1(f.name));
        box->setText(QString::fromLatin1(f.caption));
        // The caption stands to the left of the box.
        box->setLayoutDirection(Qt::RightToLeft);
        setBold(box, false);
        place(box, kFieldLeft[i], kFieldTop[i], 1680, 255);
        this->*f.box = box;
    }

    frPeriod = boldFrame(Frame2, QStringLiteral("frPeriod"), QStringLiteral("Period"));
    place(frPeriod, 120, 3840, 5415, 1335);
    const QString rangeCaption[] = {QStringLiteral("Today"), QStringLiteral("This Week"),
                                    QStringLiteral("This Month"), QStringLiteral("From/To"),
                                    QStringLiteral("Other")};
    const int rangeLeft[] = {240, 1080, 2400, 240, 240};
    const int rangeTop[] = {240, 240, 240, 960, 600};
    const int rangeWidth[] = {840, 1320, 1335, 1080, 1080};
    for (int i = 0; i < 5; ++i) {
        optRange[i] = option(frPeriod, QStringLiteral("optRange(%1)").arg(i), rangeCaption[i]);
        place(optRange[i], rangeLeft[i], rangeTop[i], rangeWidth[i], 255);
        setBold(optRange[i], false);
    }
    optRange[0]->setChecked(true);
    dtpOther = picker(frPeriod, QStringLiteral("dtpOther"));
    place(dtpOther, 1320, 600, 1575, 255);
    dtpFrom = picker(frPeriod, QStringLiteral("dtpFrom"));
    place(dtpFrom, 1320, 960, 1575, 255);
    dtpTo = picker(frPeriod, QStringLiteral("dtpTo"));
    place(dtpTo, 3120, 960, 1575, 255);
    for (QDateEdit* d : {dtpOther, dtpFrom, dtpTo})
        setBold(d, false);

    frControls = borderless(this, QStringLiteral("frControls"));
    place(frControls, 480, 5400, 4695, 975);
    optOpen = option(frControls, QStringLiteral("optOpen"), QStringLiteral("Open to edit"));
    place(optOpen, 0, 0, 1305, 255);
    optOpen->setChecked(true);
    optPrint = option(frControls, QStringLiteral("optPrint"), QStringLiteral("Print Only"));
    place(optPrint, 0, 240, 1305, 255);
    optSave = option(frControls, QStringLiteral("optSave"), QStringLiteral("Save Only"));
    place(optSave, 0, 480, 1305, 255);
    optPrintSave = option(frControls, QStringLiteral("optPrintSave"), QStringLiteral("Print && Save"));
    place(optPrintSave, 0, 720, 1305, 255);
    Label1 = label(frControls, QStringLiteral("Label1"), QStringLiteral("Print Copies:"));
    place(Label1, 1320, 240, 1080, 255);
    txtPrint = make<QLineEdit>(frControls, QStringLiteral("txtPrint"));
    txtPrint->setText(QStringLiteral("1"));
    place(txtPrint, 2400, 240, 375, 285);
    platform::FocusHighlight::install(txtPrint);
    cmdProcess = make<QPushButton>(frControls, QStringLiteral("cmdProcess"));
    cmdProcess->setText(QStringLiteral("&Create Report"));
    place(cmdProcess, 3000, 0, 1455, 375);
    cmdCancel = make<QPushButton>(frControls, QStringLiteral("cmdCancel"));
    cmdCancel->setText(QStringLiteral("C&lose"));
    place(cmdCancel, 3000, 480, 1455, 375);
    // Enter creates the report, Escape closes the dialog.
    cmdProcess->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdProcess->setDefault(true);

    connect(cmdProcess, &QPushButton::clicked, this, &frmReport::cmdProcess_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReport::cmdCancel_Click);
    // Picking a date selects the period it belongs to; the pickers got their dates above, before
    // these connections, so only the user's picks count.
    auto selects = [](QRadioButton* range) {
        return [range] {
            if (!range->isChecked())
                range->setChecked(true);
        };
    };
    connect(dtpFrom, &QDateEdit::dateChanged, this, selects(optRange[3]));
    connect(dtpTo, &QDateEdit::dateChanged, this, selects(optRange[3]));
    connect(dtpOther, &QDateEdit::dateChanged, this, selects(optRange[4]));
}

void frmReport::Form_Load() {
    ReferenceData::Items clients;
    ReferenceData::Items types;
    DbError err;
    const bool ok = ReferenceData::clients(&clients, &err) && ReferenceData::allTypes(&types, &err);
    for (const ReferenceData::Item& c : clients) {
        cmbClientSumm->addItem(c.name, c.id);
        cmbClientDet->addItem(c.name, c.id);
    }
    for (const ReferenceData::Item& t : types) {
        cmbAcctDet->addItem(t.name, t.id);
        cmbAcctSumm->addItem(t.name, t.id);
    }
    for (QComboBox* list : {cmbClientSumm, cmbClientDet, cmbAcctSumm, cmbAcctDet})
        list->setCurrentIndex(-1);
    if (!ok)
        modMain::ErrorReport(err, QStringLiteral("Form_Load"), kForm);
}

QString frmReport::GetPeriod(QVariantList* params) {
    const QDate today = platform::Clock::today();
    auto between = [&](const QDate& first, const QDate& last) {
        *params << first << last;
        m_first = first;
        m_last = last;
        sPeriod1 = TextRules::dateText(first);
        sPeriod2 = TextRules::dateText(last);
        return QStringLiteral(" AND jobdate Between ? and ?");
    };
    if (optRange[0]->isChecked()) {
        *params << today;
        m_first = m_last = today;
        return QStringLiteral(" AND jobs.jobdate=?");
    }
    if (optRange[1]->isChecked())
        return between(Periods::WeekFirst(today), Periods::WeekLast(today));
    if (optRange[2]->isChecked())
        return between(Periods::MonthFirst(today), Periods::MonthLast(today));
    if (optRange[3]->isChecked())
        return between(dtpFrom->date(), dtpTo->date());
    if (optRange[4]->isChecked()) {
        *params << dtpOther->date();
        m_first = m_last = dtpOther->date();
        sPeriod1 = TextRules::dateText(dtpOther->date());
        return QStringLiteral(" AND jobdate=?");
    }
    return QString();
}

bool frmReport::BuildReport(Request* r) {
    sPeriod1.clear();
    sPeriod2.clear();
    *r = Request();

    const bool summary = optSummary->isChecked();
    const int kind = summary ? 0 : 1;
    QComboBox* list = nullptr;
    QString selection;
    if (optClient[kind]->isChecked()) {
        list = summary ? cmbClientSumm : cmbClientDet;
        selection = QStringLiteral(" AND jobs.jobacctid=?");
    } else {
        list = summary ? cmbAcctSumm : cmbAcctDet;
        selection = QStringLiteral(" AND jobs.jobtypeid=?");
    }
    if (list->currentIndex() < 0 || list->currentText().isEmpty()) {
        MessageBox::show(QStringLiteral("You must select from the list."));
        list->setFocus();
        return false;
    }
    const QString name = list->currentText();
    if (optRange[3]->isChecked() && dtpFrom->date() > dtpTo->date()) {
        MessageBox::show(QStringLiteral("The From date is later than the To date."));
        dtpFrom->setFocus();
        return false;
    }

    if (summary) {
        r->sQry = QStringLiteral("SELECT count(jobs.jobreference),") + QStringLiteral("sum(") +
                  Amounts::jobAmountSql() + QStringLiteral(") ") + ListedJobs::fromSql();
        r->sQry += GetPeriod(&r->params) + selection;
        r->sHeader = QStringLiteral("Job Count,Total Jobs");
        r->sReportTitle = name + QStringLiteral(" Summary");
        r->sReportType = QStringLiteral("Summary");
    } else {
        r->sQry = QStringLiteral("SELECT jobs.jobreference");
        for (const DetailField& f : kDetailFields) {
            if (!(this->*f.box)->isChecked())
                continue;
            r->sQry += f.piece ? QString::fromLatin1(f.piece) : QLatin1Char(',') + Amounts::jobAmountSql();
            QString header = QString::fromLatin1(f.header);
            if (f.box == &frmReport::chkTotal && r->sHeader.isEmpty())
                header = QStringLiteral("Total");
            if (!r->sHeader.isEmpty())
                r->sHeader += QLatin1Char(',');
            r->sHeader += header;
        }
        r->sQry += ListedJobs::fromSql();
        r->sQry += GetPeriod(&r->params) + selection;
        r->sReportTitle = name + QStringLiteral(" Detail");
        r->sReportType = QStringLiteral("Detail");
    }
    r->params << list->currentData();

    if (optOpen->isChecked())
        r->sMode = QStringLiteral("Open");
    else if (optPrint->isChecked())
        r->sMode = QStringLiteral("Print");
    else if (optSave->isChecked())
        r->sMode = QStringLiteral("Save");
    else
        r->sMode = QStringLiteral("Both");
    r->sPeriod1 = sPeriod1;
    r->sPeriod2 = sPeriod2;
    r->sFileTitle = FileTitle(r->sReportTitle, optClient[kind]->isChecked(), m_first, m_last);
    return true;
}

void frmReport::cmdProcess_Click() {
    Request r;
    if (!BuildReport(&r))
        return;
    FillReport(r.sReportType, r.sReportTitle, r.sMode, r.sQry, r.params, r.sHeader, r.sPeriod1, r.sPeriod2,
               r.sFileTitle);
}

void frmReport::cmdCancel_Click() {
    close();
}
