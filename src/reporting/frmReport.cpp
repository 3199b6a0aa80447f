/*
 * Lets the user set up a summary, detail or turnaround report and turns the choices into a query,
 * its parameters, headers and titles. The constructor finds out whether the user sees every
 * typist, builds the controls and then fills the lists, in that order, because the first answer
 * decides which typist controls exist. On Create Report, BuildReport or its turnaround branch
 * fills a Request, whose parts go to FillReport. GetPeriod serves all three kinds: it appends the
 * date parameters and leaves the dates in members that the titles use, so it must run before those
 * are read.
 */
#include "reporting/frmReport.h"

#include "domain/Amounts.h"
#include "domain/Periods.h"
#include "domain/TextRules.h"
#include "domain/Unit.h"
#include "platform/Clock.h"
#include "platform/FocusHighlight.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "reporting/TurnaroundReport.h"
#include "storage/Database.h"
#include "storage/ListedJobs.h"
#include "storage/ReferenceData.h"
#include "storage/modMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using platform::MessageBox;

namespace {

const QString kForm = QStringLiteral("frmReport");

// The detail fields in the order they enter the query and the headers.
struct DetailField {
    // A pointer to member lets this constant table name a check box before any dialog exists;
    // buildControls stores the new box through it and BuildReport reads its state back.
    QCheckBox* frmReport::*box;
    const char* name;
    const char* caption;
    // SQL text with its leading comma, appended after jobs.jobreference; null sends BuildReport to
    // computedPiece instead.
    const char* piece;
    const char* header;
};

// BuildReport takes column and header from the same entry, which keeps the two in step. Reordering
// entries moves the report's columns and also the boxes on screen.
const DetailField kDetailFields[] = {
    {&frmReport::chkChar, "chkChar", "Character count:", ",jobs.jobchar", "Char #"},
    {&frmReport::chkLine, "chkLine", "Line count:", ",jobs.joblines", "Lines"},
    // An Hourly job's billed minutes as hours; nothing for the other units.
    {&frmReport::chkHours, "chkHours", "Billed hours:", nullptr, "Billed Hours"},
    // The rate the job is billed at (Amounts::jobRateSql).
    {&frmReport::chkRate, "chkRate", "Job Rate:", nullptr, "Rate"},
    // The job's amount (Amounts::jobAmountSql).
    {&frmReport::chkTotal, "chkTotal", "Job Total:", nullptr, "Job Total"},
    {&frmReport::chkStart, "chkStart", "Start time:", ",jobs.jobstart", "Job Start"},
    {&frmReport::chkLength, "chkLength", "Job Length:", ",jobs.joblength", "Job Length"},
    {&frmReport::chkSubmitted, "chkSubmitted", "Submitted time:", ",jobs.jobuploaded", "Submitted"},
};

// Where each check box stands inside frInclude: three rows of three, two and three boxes.
const int kFieldColumn[] = {0, 1, 2, 0, 1, 0, 1, 2};
// Indexed like kDetailFields, as is the column array, so a new field needs an entry in both, or
// the loop in buildControls reads past their end. Entry 3, chkRate, has row 1 and column 0 and
// lands in grid row 2, because grid row 0 holds Label2.
const int kFieldRow[] = {0, 0, 0, 1, 1, 2, 2, 2};

// The query's piece of a detail field that is computed.
QString computedPiece(QCheckBox* frmReport::*box) {
    // Dividing by 60.0 keeps the fraction: 90 minutes give 1.5. The CASE has no ELSE, so a job of
    // another unit yields NULL.
    if (box == &frmReport::chkHours)
        return QStringLiteral(",CASE WHEN accttype.acctunit='") + Units::stored(Unit::Hourly) +
               QStringLiteral("' THEN jobs.jobminutes / 60.0 END");
    if (box == &frmReport::chkRate)
        return QLatin1Char(',') + Amounts::jobRateSql();
    // A box not matched above ends up here, so a further field with a null piece needs its own
    // branch, or it would show the job amount.
    return QLatin1Char(',') + Amounts::jobAmountSql();
}

template <typename T> T* make(QWidget* parent, const QString& name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// Radio buttons with the same parent exclude each other, so the parent passed here decides the
// group. Summary, detail and turnaround form one in Frame2, while each selection frame, the
// turnaround choice, the period and the output options have their own. Moving a button to another
// frame changes what it switches off.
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

// Copies the current font and changes only the weight. Qt hands a parent's font down to its
// children, so the contents of a bold group box need this call with false.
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
    // Must be known before buildControls and Form_Load, which both act on it: optTypist, lblTypist
    // and cmbTypist are created only when it is true. Code that uses them has to test m_owner or
    // the pointer first, as BuildReport does.
    m_owner = ListedJobs::seesEveryTypist();
    buildControls();
    Form_Load();
}

void frmReport::buildControls() {
    Frame2 = borderless(this, QStringLiteral("Frame2"));
    auto* choices = new QGridLayout(Frame2);
    choices->setContentsMargins(0, 0, 0, 0);

    optSummary = option(Frame2, QStringLiteral("optSummary"), QStringLiteral("Summary totals by "));
    setBold(optSummary, true);
    optSummary->setChecked(true);
    optDetail = option(Frame2, QStringLiteral("optDetail"), QStringLiteral("Detail totals by"));
    setBold(optDetail, true);
    choices->addWidget(optSummary, 0, 0);
    choices->addWidget(optDetail, 0, 1);
    optTurnaround = option(Frame2, QStringLiteral("optTurnaround"), QStringLiteral("Turnaround by"));
    setBold(optTurnaround, true);
    choices->addWidget(optTurnaround, 0, 2);
    frTurnaround = borderless(Frame2, QStringLiteral("frTurnaround"));
    optTurnClient = option(frTurnaround, QStringLiteral("optTurnClient"), QStringLiteral("Every client"));
    optTurnClient->setChecked(true);
    optTurnType = option(frTurnaround, QStringLiteral("optTurnType"), QStringLiteral("Every account/type"));
    auto* turnColumn = new QVBoxLayout(frTurnaround);
    turnColumn->setContentsMargins(0, 0, 0, 0);
    turnColumn->addWidget(optTurnClient);
    turnColumn->addWidget(optTurnType);
    turnColumn->addStretch();
    choices->addWidget(frTurnaround, 1, 2);

    // The two selection frames differ only in their list names.
    const QString clientList[] = {QStringLiteral("cmbClientSumm"), QStringLiteral("cmbClientDet")};
    const QString acctList[] = {QStringLiteral("cmbAcctSumm"), QStringLiteral("cmbAcctDet")};
    QComboBox* clients[2] = {};
    QComboBox* accts[2] = {};
    // Index 0 is the summary's frame and 1 the detail's; BuildReport computes its kind with the
    // same numbering.
    for (int i = 0; i < 2; ++i) {
        Frame1[i] = borderless(Frame2, QStringLiteral("Frame1(%1)").arg(i));
        optClient[i] = option(Frame1[i], QStringLiteral("optClient(%1)").arg(i), QStringLiteral("By Client"));
        optClient[i]->setChecked(true);
        clients[i] = dropDownList(Frame1[i], clientList[i]);
        optAcct[i] = option(Frame1[i], QStringLiteral("optAcct(%1)").arg(i), QStringLiteral("Account/type"));
        accts[i] = dropDownList(Frame1[i], acctList[i]);
        // The option above each list names it.
        clients[i]->setAccessibleName(i == 0 ? QStringLiteral("Client of the summary")
                                             : QStringLiteral("Client of the detail"));
        accts[i]->setAccessibleName(i == 0 ? QStringLiteral("Account/type of the summary")
                                           : QStringLiteral("Account/type of the detail"));
        // Names as long as the lists hold are shown in full, up to a sensible width.
        for (QComboBox* list : {clients[i], accts[i]}) {
            Layouts::widthInChars(list, 24);
            list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        }
        auto* column = new QVBoxLayout(Frame1[i]);
        column->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : {static_cast<QWidget*>(optClient[i]), static_cast<QWidget*>(clients[i]),
                           static_cast<QWidget*>(optAcct[i]), static_cast<QWidget*>(accts[i])})
            column->addWidget(w);
        choices->addWidget(Frame1[i], 1, i);
    }
    cmbClientSumm = clients[0];
    cmbClientDet = clients[1];
    cmbAcctSumm = accts[0];
    cmbAcctDet = accts[1];
    // Row 2 holds the owner's typist filter.
    if (m_owner) {
        optTypist = option(Frame1[0], QStringLiteral("optTypist"), QStringLiteral("&By Typist"));
        // Sharing Frame1[0] makes By Typist exclusive with the summary's By Client and
        // Account/type.
        Frame1[0]->layout()->addWidget(optTypist);
        // The detail's selection stays level with the summary's, at the top.
        static_cast<QVBoxLayout*>(Frame1[1]->layout())->addStretch();
        lblTypist = label(Frame2, QStringLiteral("lblTypist"), QStringLiteral("T&ypist:"));
        cmbTypist = dropDownList(Frame2, QStringLiteral("cmbTypist"));
        lblTypist->setBuddy(cmbTypist);
        Layouts::widthInChars(cmbTypist, 24);
        cmbTypist->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choices->addLayout(Layouts::row({lblTypist, cmbTypist}), 2, 0, 1, 2);
    }

    Label3 = label(Frame2, QStringLiteral("Label3"),
                   QStringLiteral("Summary reports include job count and total $ for period only. "));
    Label4 = label(Frame2, QStringLiteral("Label4"),
                   QStringLiteral("Detail reports include the fields you select below."));
    choices->addWidget(Label3, 3, 0, 1, 3);
    choices->addWidget(Label4, 4, 0, 1, 3);

    frInclude = boldFrame(Frame2, QStringLiteral("frInclude"), QStringLiteral("Fields to include"));
    Label2 = label(frInclude, QStringLiteral("Label2"),
                   QStringLiteral("By default, Reference ID will be included on Detail  reports."));
    setBold(Label2, false);
    auto* fields = new QGridLayout(frInclude);
    fields->addWidget(Label2, 0, 0, 1, 3);
    for (size_t i = 0; i < std::size(kDetailFields); ++i) {
        const DetailField& f = kDetailFields[i];
        QCheckBox* box = make<QCheckBox>(frInclude, QString::fromLatin1(f.name));
        box->setText(QString::fromLatin1(f.caption));
        // The caption stands to the left of the box.
        box->setLayoutDirection(Qt::RightToLeft);
        setBold(box, false);
        fields->addWidget(box, 1 + kFieldRow[i], kFieldColumn[i], Qt::AlignLeft);
        this->*f.box = box;
    }
    choices->addWidget(frInclude, 5, 0, 1, 3);

    frPeriod = boldFrame(Frame2, QStringLiteral("frPeriod"), QStringLiteral("Period"));
    const QString rangeCaption[] = {QStringLiteral("Today"), QStringLiteral("This Week"),
                                    QStringLiteral("This Month"), QStringLiteral("From/To"),
                                    QStringLiteral("Other")};
    // Today, this week and this month on the first row; Other with its date, then From/To with two.
    const int rangeRow[] = {0, 0, 0, 2, 1};
    const int rangeColumn[] = {0, 1, 2, 0, 0};
    auto* period = new QGridLayout(frPeriod);
    // The index carries the period's meaning in GetPeriod: 0 today, 1 this week, 2 this month, 3
    // From/To, 4 Other. The pickers' connections and the date checks also use these numbers, so a
    // button may move on screen but must keep its index.
    for (int i = 0; i < 5; ++i) {
        optRange[i] = option(frPeriod, QStringLiteral("optRange(%1)").arg(i), rangeCaption[i]);
        setBold(optRange[i], false);
        period->addWidget(optRange[i], rangeRow[i], rangeColumn[i]);
    }
    optRange[0]->setChecked(true);
    dtpOther = picker(frPeriod, QStringLiteral("dtpOther"));
    dtpFrom = picker(frPeriod, QStringLiteral("dtpFrom"));
    dtpTo = picker(frPeriod, QStringLiteral("dtpTo"));
    for (QDateEdit* d : {dtpOther, dtpFrom, dtpTo})
        setBold(d, false);
    period->addWidget(dtpOther, 1, 1);
    period->addWidget(dtpFrom, 2, 1);
    period->addWidget(dtpTo, 2, 2);
    period->setColumnStretch(3, 1);
    choices->addWidget(frPeriod, 6, 0, 1, 3);

    frControls = borderless(this, QStringLiteral("frControls"));
    optOpen = option(frControls, QStringLiteral("optOpen"), QStringLiteral("Open to edit"));
    optOpen->setChecked(true);
    optPrint = option(frControls, QStringLiteral("optPrint"), QStringLiteral("Print Only"));
    optSave = option(frControls, QStringLiteral("optSave"), QStringLiteral("Save Only"));
    optPrintSave = option(frControls, QStringLiteral("optPrintSave"), QStringLiteral("Print && Save"));
    Label1 = label(frControls, QStringLiteral("Label1"), QStringLiteral("Print Copies:"));
    txtPrint = make<QLineEdit>(frControls, QStringLiteral("txtPrint"));
    txtPrint->setText(QStringLiteral("1"));
    Layouts::widthInChars(txtPrint, 3);
    platform::FocusHighlight::install(txtPrint);
    cmdProcess = make<QPushButton>(frControls, QStringLiteral("cmdProcess"));
    cmdProcess->setText(QStringLiteral("&Create Report"));
    cmdCancel = make<QPushButton>(frControls, QStringLiteral("cmdCancel"));
    cmdCancel->setText(QStringLiteral("C&lose"));
    // The output options down the left, the copies beside Print Only, the buttons at the right.
    auto* output = new QGridLayout(frControls);
    output->setContentsMargins(0, 0, 0, 0);
    const QWidgetList outputs = {optOpen, optPrint, optSave, optPrintSave};
    for (int i = 0; i < outputs.size(); ++i)
        output->addWidget(outputs.at(i), i, 0);
    output->addLayout(Layouts::row({Label1, txtPrint}), 1, 1);
    Label1->setBuddy(txtPrint);
    output->addWidget(cmdProcess, 0, 2);
    output->addWidget(cmdCancel, 2, 2);
    output->setColumnStretch(1, 1);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("body"));
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(Frame2);
    layout->addWidget(frControls);
    Layouts::contentsOrScrolling(this, body);
    // Enter creates the report, Escape closes the dialog.
    cmdProcess->setAutoDefault(false);
    // QDialog gives its push buttons autoDefault, with which a focused Close button would take
    // Enter for itself; with it off, cmdProcess remains the default.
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

// The loads stop at the first that fails, and err then holds its reason. Lists read before that
// are still filled and the message comes last, so the dialog offers what could be loaded.
void frmReport::Form_Load() {
    ReferenceData::Items clients;
    ReferenceData::Items types;
    DbError err;
    QStringList typists;
    const bool ok = ReferenceData::clients(&clients, &err) && ReferenceData::allTypes(&types, &err) &&
                    (!m_owner || ListedJobs::owners(&typists, &err));
    for (const ReferenceData::Item& c : clients) {
        // The id travels as item data: BuildReport binds it as the query's parameter and uses the
        // visible name for the title.
        cmbClientSumm->addItem(c.name, c.id);
        cmbClientDet->addItem(c.name, c.id);
    }
    for (const ReferenceData::Item& t : types) {
        cmbAcctDet->addItem(t.name, t.id);
        cmbAcctSumm->addItem(t.name, t.id);
    }
    // A combo box selects its first item when it is filled, so the selection is cleared here.
    // BuildReport then refuses to go on until the user has picked an entry.
    for (QComboBox* list : {cmbClientSumm, cmbClientDet, cmbAcctSumm, cmbAcctDet})
        list->setCurrentIndex(-1);
    if (m_owner) {
        for (const QString& typist : typists)
            cmbTypist->addItem(typist, typist);
        // This entry carries no item data, so currentData() reads as an empty string, which
        // BuildReport and BuildTurnaround take as no typist filter.
        cmbTypist->addItem(QStringLiteral("All"));
        cmbTypist->setCurrentIndex(cmbTypist->count() - 1);
    }
    if (!ok)
        modMain::ErrorReport(err, QStringLiteral("Form_Load"), kForm);
}

// Returns the condition on the job date and appends its one or two parameters in the order of the
// placeholders. The text begins with AND, so it must follow a query that already has a WHERE. It
// also sets m_first and m_last for the file title. Call it once for each query, since a second
// call would append the dates again.
QString frmReport::GetPeriod(QVariantList* params) {
    const QDate today = platform::Clock::today();
    // Both ends are included: From 3/1 To 3/31 covers the jobs of the 31st as well. SQL's Between
    // matches nothing when the first date is the later one, hence the callers' check of From/To
    // beforehand.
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
        // For today the period texts stay as BuildReport cleared them; Other sets just sPeriod1,
        // and a range sets both.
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

// Checks the choices, then builds the query of a summary or detail, or leaves the work to
// BuildTurnaround. False means that the user has been told what to change and the focus is on the
// control concerned; *r is then not ready for use.
bool frmReport::BuildReport(Request* r) {
    // GetPeriod does not set these for every period, so the texts of the previous report would
    // otherwise remain, for instance a month's dates under a report for today.
    sPeriod1.clear();
    sPeriod2.clear();
    *r = Request();

    if (optTurnaround->isChecked())
        return BuildTurnaround(r);
    const bool summary = optSummary->isChecked();
    const int kind = summary ? 0 : 1;
    // A summary by typist groups every typist's jobs: there is nothing to pick.
    const bool byTypist = summary && optTypist && optTypist->isChecked();
    // Null exactly when byTypist is set; the naming below relies on this when its else branch
    // reads the list without a test.
    QComboBox* list = nullptr;
    QString selection;
    QString by;
    if (byTypist) {
        by = QStringLiteral("Typist");
    } else if (optClient[kind]->isChecked()) {
        list = summary ? cmbClientSumm : cmbClientDet;
        selection = QStringLiteral(" AND jobs.jobacctid=?");
        by = QStringLiteral("Client");
    } else {
        list = summary ? cmbAcctSumm : cmbAcctDet;
        selection = QStringLiteral(" AND jobs.jobtypeid=?");
        by = QStringLiteral("Type");
    }
    if (list && (list->currentIndex() < 0 || list->currentText().isEmpty())) {
        MessageBox::show(QStringLiteral("You must select from the list."));
        list->setFocus();
        return false;
    }
    // The owner's report of one typist says whose jobs it holds, and is saved under a name of its own.
    const QString typist = m_owner ? cmbTypist->currentData().toString() : QString();
    // For client Acme and typist Ann the name is "Acme (Ann)", with no typist just "Acme"; the
    // title adds Summary or Detail to it.
    QString name;
    if (byTypist)
        name = typist.isEmpty() ? QStringLiteral("All Typists") : typist;
    else
        name = typist.isEmpty() ? list->currentText()
                                : QStringLiteral("%1 (%2)").arg(list->currentText(), typist);
    const QString ofTypist = typist.isEmpty() ? QString() : ListedJobs::ownerCondition();
    if (optRange[3]->isChecked() && dtpFrom->date() > dtpTo->date()) {
        MessageBox::show(QStringLiteral("The From date is later than the To date."));
        dtpFrom->setFocus();
        return false;
    }

    if (summary) {
        // Without grouping, the aggregates give one row even when no job matches, with a count of
        // 0. By typist the owner comes first, and there is one row for each owner with matching
        // jobs.
        r->sQry = QStringLiteral("SELECT ") + (byTypist ? QStringLiteral("jobs.jobowner,") : QString()) +
                  QStringLiteral("count(jobs.jobreference),") + Amounts::amountSumSql() + QLatin1Char(' ') +
                  ListedJobs::fromSql();
        r->sQry += GetPeriod(&r->params) + selection + ofTypist;
        if (byTypist)
            r->sQry += QStringLiteral(" group by jobs.jobowner order by jobs.jobowner");
        r->sHeader = QStringLiteral("Job Count,Total Jobs");
        r->sReportTitle = name + QStringLiteral(" Summary");
        r->sReportType = byTypist ? QStringLiteral("Typist Summary") : QStringLiteral("Summary");
    } else {
        // The reference is selected whatever is ticked and has no entry in sHeader, so the header
        // list begins with the second column.
        r->sQry = QStringLiteral("SELECT jobs.jobreference");
        for (const DetailField& f : kDetailFields) {
            if (!(this->*f.box)->isChecked())
                continue;
            r->sQry += f.piece ? QString::fromLatin1(f.piece) : computedPiece(f.box);
            // Job Total is shortened when no header precedes it: ticked alone it gives "Total",
            // together with the character count "Char #,Job Total". Commas separate the headers,
            // so a caption must not contain one.
            QString header = QString::fromLatin1(f.header);
            if (f.box == &frmReport::chkTotal && r->sHeader.isEmpty())
                header = QStringLiteral("Total");
            if (!r->sHeader.isEmpty())
                r->sHeader += QLatin1Char(',');
            r->sHeader += header;
        }
        // The owner's detail names each job's typist, last, and lists each typist's jobs together.
        if (m_owner) {
            r->sQry += QStringLiteral(",jobs.jobowner");
            r->sHeader += r->sHeader.isEmpty() ? QStringLiteral("Typist") : QStringLiteral(",Typist");
        }
        r->sQry += ListedJobs::fromSql();
        r->sQry += GetPeriod(&r->params) + selection + ofTypist;
        if (m_owner)
            r->sQry += QStringLiteral(" order by jobs.jobowner,jobs.jobdate,jobs.id");
        r->sReportTitle = name + QStringLiteral(" Detail");
        r->sReportType = QStringLiteral("Detail");
    }
    // Parameters must follow the order of the placeholders: the dates from GetPeriod, then the
    // selected id, then the typist. This week for client id 7 and typist Ann gives the week's
    // first day, its last day, 7 and Ann.
    if (list)
        r->params << list->currentData();
    if (!typist.isEmpty())
        r->params << typist;

    r->sMode = outputMode();
    r->sPeriod1 = sPeriod1;
    r->sPeriod2 = sPeriod2;
    // Needs m_first and m_last, which GetPeriod set while the query was built.
    r->sFileTitle = FileTitle(r->sReportTitle, by, m_first, m_last);
    return true;
}

// The four output options exclude each other and one starts checked, so Both is what remains for
// Print && Save.
QString frmReport::outputMode() const {
    if (optOpen->isChecked())
        return QStringLiteral("Open");
    if (optPrint->isChecked())
        return QStringLiteral("Print");
    if (optSave->isChecked())
        return QStringLiteral("Save");
    return QStringLiteral("Both");
}

// Takes in all clients or types, so there is no list selection to check. BuildReport has already
// reset *r and the period texts, which this method counts on.
bool frmReport::BuildTurnaround(Request* r) {
    if (optRange[3]->isChecked() && dtpFrom->date() > dtpTo->date()) {
        MessageBox::show(QStringLiteral("The From date is later than the To date."));
        dtpFrom->setFocus();
        return false;
    }
    const bool byClient = optTurnClient->isChecked();
    const QString typist = m_owner ? cmbTypist->currentData().toString() : QString();
    // Each group's jobs together, in the order of their names.
    const QString group =
        byClient ? QStringLiteral("jobacct.acctname") : QStringLiteral("jobacct.acctname,accttype.accttype");
    // TurnaroundReport::rows starts a new group whenever the name changes, so the order must lead
    // with the group's own columns, or a client would appear in several pieces. By type there are
    // two name columns and by client one, which its byType argument has to match. Ordering by id
    // last settles the order of the jobs within a group.
    r->sQry = QStringLiteral("SELECT ") + group + TurnaroundReport::jobColumnsSql() + ListedJobs::fromSql() +
              GetPeriod(&r->params) + (typist.isEmpty() ? QString() : ListedJobs::ownerCondition()) +
              QStringLiteral(" order by ") + group + QStringLiteral(",jobs.id");
    // GetPeriod added its dates while the query text was put together, so the typist follows them,
    // just as ownerCondition() follows the period.
    if (!typist.isEmpty())
        r->params << typist;
    r->sHeader = TurnaroundReport::headers().join(QLatin1Char(','));
    r->sReportTitle =
        typist.isEmpty() ? QStringLiteral("Turnaround") : QStringLiteral("Turnaround (%1)").arg(typist);
    const QString by = byClient ? QStringLiteral("Client") : QStringLiteral("Type");
    r->sReportType = QStringLiteral("Turnaround by ") + by;
    r->sMode = outputMode();
    r->sPeriod1 = sPeriod1;
    r->sPeriod2 = sPeriod2;
    r->sFileTitle = FileTitle(r->sReportTitle, by, m_first, m_last);
    return true;
}

// When BuildReport returns false the dialog stays as it is, so the user can correct the choice and
// try again.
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
