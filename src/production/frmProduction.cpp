/*
 * Shows typing production for a chosen period, client, account and typist as a summary line and
 * four charts, with a table of figures beside each chart. The controls are read into one filter,
 * refresh() queries the figures with it, and showTable() and showChart() put them on screen.
 * Drawing is left to a module loaded at run time; without it a text stands in place of the charts
 * and the tables still fill. The constructor must set the owner flag and the module before
 * building the controls, and the filter signals are connected last, so that building starts no
 * query. Saving, copying and printing take their pictures from the widgets as they stand.
 */
#include "production/frmProduction.h"

#include "domain/JobClock.h"
#include "domain/Periods.h"
#include "domain/TextRules.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/ModuleLoader.h"
#include "platform/PlainLabel.h"
#include "production/chartmodule/ChartModule.h"
#include "storage/ListedJobs.h"
#include "storage/ReferenceData.h"
#include "storage/Settings.h"
#include "storage/modMain.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cmath>

#ifdef QW_HAVE_OFFICE
#include "office/Printing.h"
#endif

using platform::MessageBox;
using ProductionFigures::Day;
using ProductionFigures::TimedLines;

namespace {

const QString kForm = QStringLiteral("frmProduction");
const QString kDot = QStringLiteral(" \u00b7 ");
// Past this many clients the rest are one bar.
constexpr int kClientBars = 8;

// Indexed by the Chart value, as are the three arrays below, so an entry must keep the same
// position in all four. These names also end the object names of the widgets, such as
// "tblLinesPerDay".
const char* const kChartNames[] = {"LinesPerDay", "LinesPerHour", "EarningsByMonth", "EarningsByClient"};
const char* const kChartTitles[] = {"Lines per day", "Lines per hour", "Earnings by month",
                                    "Earnings by client"};
const char* const kFirstColumn[] = {"Day", "Day", "Month", "Client"};
const char* const kSecondColumn[] = {"Lines", "LPH", "Amount", "Amount"};

// The static is set by the first call and shared by later dialogs. A failed load is kept as null
// as well, so it is not tried again while the program runs. The object is a static inside the
// module: callers must not delete it.
production::Charts* loadCharts() {
    static production::Charts* charts = [] {
        using Entry = production::Charts* (*)();
        // The entry is found by its name as text, so the compiler cannot check the cast: name and
        // signature must stay in step with the declaration in ChartModule.h.
        auto entry = reinterpret_cast<Entry>(platform::loadModule(QStringLiteral(QW_CHARTS_MODULE_NAME),
                                                                  QStringLiteral(QW_CHARTS_MODULE_BUILD_PATH),
                                                                  "qw_charts_module"));
        return entry ? entry() : nullptr;
    }();
    return charts;
}

QString number(qlonglong n) {
    return QLocale().toString(n);
}

// "9:45 h": hours and minutes of timed work.
QString hoursText(qlonglong seconds) {
    // Adding 30 rounds to the nearest minute: 35,090 seconds become 585 minutes and read "9:45 h",
    // while 35,130 become 586 and read "9:46 h".
    const qlonglong minutes = (seconds + 30) / 60;
    return QStringLiteral("%1:%2 h").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Rounds to a whole percent, so 1,150 lines against 1,200 give 96. A target of 0 gives 0 instead
// of a division by zero.
int percentOf(qlonglong lines, qlonglong target) {
    return target > 0 ? int(std::lround(100.0 * double(lines) / double(target))) : 0;
}

QString monthText(const QDate& month) {
    return QLocale().toString(month, QStringLiteral("MMM yyyy"));
}

QRadioButton* option(QWidget* parent, int i, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QStringLiteral("optRange(%1)").arg(i));
    return b;
}

QDateEdit* picker(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    d->setDate(platform::Clock::today());
    return d;
}

QComboBox* list(QWidget* parent, const QString& name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    Layouts::widthInChars(c, 16);
    // The size hint follows the minimum contents length and not the longest item, so a long client
    // name does not widen the dialog.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// "All" first, then the items; a refill keeps the choice while it still exists.
void fill(QComboBox* box, const QList<QPair<QString, QVariant>>& items) {
    // Read before clear(), which drops the items together with their data.
    const QVariant chosen = box->currentData();
    // Clearing, adding and selecting would each emit currentIndexChanged and run refresh() on a
    // half-filled list. Since the signals are held back, the caller has to refresh once itself.
    const QSignalBlocker quiet(box);
    box->clear();
    // Added without data, so its currentData() is an invalid QVariant. currentFilter() passes that
    // on as no restriction, and the line for keep below sends it straight back to index 0.
    box->addItem(QStringLiteral("All"));
    for (const auto& i : items)
        box->addItem(i.first, i.second);
    const int keep = chosen.isValid() ? box->findData(chosen) : -1;
    box->setCurrentIndex(keep >= 0 ? keep : 0);
}

} // namespace

frmProduction::frmProduction(QWidget* parent)
    : QDialog(parent) {
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Production"));
    // This and the next line must come before buildControls(), which makes the typist list only
    // for an owner and chooses between chart view and message text by m_charts.
    m_owner = ListedJobs::seesEveryTypist();
    m_charts = loadCharts();
    buildControls();
    refillFilters();
}

frmProduction::~frmProduction() = default;

void frmProduction::buildControls() {
    // Has no parent until the scroll area takes it over near the end of this method. The widgets
    // made in between are its children and go with it.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("body"));

    frPeriod = new QGroupBox(QStringLiteral("Period"), body);
    frPeriod->setObjectName(QStringLiteral("frPeriod"));
    static const char* const captions[5] = {"Today", "This Week", "This Month", "From/To", "Other"};
    // The positions carry meaning: currentFilter() pairs 0 to 3 with its own list of choices and
    // takes 4 as Other, and the date pickers select 3 and 4 by number.
    for (int i = 0; i < 5; ++i)
        optRange[i] = option(frPeriod, i, QString::fromLatin1(captions[i]));
    // Checked before toggled is connected, so no query runs yet. Radio buttons of one parent
    // exclude each other, so from here on one of the five is checked.
    optRange[2]->setChecked(true);
    dtpFrom = picker(frPeriod, QStringLiteral("dtpFrom"));
    dtpTo = picker(frPeriod, QStringLiteral("dtpTo"));
    dtpOther = picker(frPeriod, QStringLiteral("dtpOther"));
    auto* period = new QGridLayout(frPeriod);
    for (int i = 0; i < 3; ++i)
        period->addWidget(optRange[i], 0, i);
    period->addWidget(optRange[3], 1, 0);
    period->addWidget(dtpFrom, 1, 1);
    period->addWidget(dtpTo, 1, 2);
    period->addWidget(optRange[4], 2, 0);
    period->addWidget(dtpOther, 2, 1);
    period->setColumnStretch(3, 1);

    auto* filters = new QGroupBox(QStringLiteral("Jobs of"), body);
    filters->setObjectName(QStringLiteral("frFilter"));
    auto* clientLabel = platform::plainLabel(QStringLiteral("&Client:"), filters);
    cmbClient = list(filters, QStringLiteral("cmbClient"));
    clientLabel->setBuddy(cmbClient);
    auto* acctLabel = platform::plainLabel(QStringLiteral("&Account:"), filters);
    cmbAcct = list(filters, QStringLiteral("cmbAcct"));
    acctLabel->setBuddy(cmbAcct);
    auto* grid = new QGridLayout(filters);
    Layouts::labelled(grid, 0, clientLabel, cmbClient);
    Layouts::labelled(grid, 1, acctLabel, cmbAcct);
    // Later code tests cmbTypist itself and not m_owner, so the pointer has to stay null when this
    // block is skipped.
    if (m_owner) {
        lblTypist = platform::plainLabel(QStringLiteral("T&ypist:"), filters);
        lblTypist->setObjectName(QStringLiteral("lblTypist"));
        cmbTypist = list(filters, QStringLiteral("cmbTypist"));
        lblTypist->setBuddy(cmbTypist);
        Layouts::labelled(grid, 2, lblTypist, cmbTypist);
    }
    grid->setColumnStretch(1, 1);

    lblSummary = platform::plainLabel(body);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    QFont bold = lblSummary->font();
    bold.setBold(true);
    lblSummary->setFont(bold);

    // Sizes below are in characters and text lines, not pixels, so they grow with the user's font.
    const QFontMetrics fm = fontMetrics();
    auto* charts = new QGridLayout;
    for (int c = 0; c < ChartCount; ++c) {
        const QString name = QString::fromLatin1(kChartNames[c]);
        frChart[c] = new QGroupBox(QString::fromLatin1(kChartTitles[c]), body);
        frChart[c]->setObjectName(QStringLiteral("fr") + name);
        if (m_charts) {
            chtChart[c] = m_charts->create(frChart[c]);
            chtChart[c]->setObjectName(QStringLiteral("cht") + name);
        } else {
            // The label takes the chart's slot in chtChart, so sizing and layout below need no
            // second path. Code that treats the slot as a chart has to test m_charts first.
            chtChart[c] = platform::plainLabel(QStringLiteral("The charts could not be loaded."), frChart[c]);
            chtChart[c]->setObjectName(QStringLiteral("cht") + name);
        }
        // Room for a dozen bars with their labels at any font.
        chtChart[c]->setMinimumSize(fm.averageCharWidth() * 36, fm.height() * 14);
        chtChart[c]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

        tblChart[c] = new QTableWidget(0, 2, frChart[c]);
        tblChart[c]->setObjectName(QStringLiteral("tbl") + name);
        // The figures behind the chart, named for a screen reader as its frame is.
        tblChart[c]->setAccessibleName(QString::fromLatin1(kChartTitles[c]));
        tblChart[c]->setHorizontalHeaderLabels(
            {QString::fromLatin1(kFirstColumn[c]), QString::fromLatin1(kSecondColumn[c])});
        tblChart[c]->verticalHeader()->hide();
        tblChart[c]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tblChart[c]->setSelectionBehavior(QAbstractItemView::SelectRows);
        tblChart[c]->horizontalHeader()->setStretchLastSection(true);
        tblChart[c]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tblChart[c]->setWordWrap(false);
        tblChart[c]->setMinimumWidth(fm.averageCharWidth() * 32);
        tblChart[c]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

        cmdSave[c] = new QPushButton(QStringLiteral("Save Image..."), frChart[c]);
        cmdSave[c]->setObjectName(QStringLiteral("cmdSave") + name);
        cmdCopy[c] = new QPushButton(QStringLiteral("Copy"), frChart[c]);
        cmdCopy[c]->setObjectName(QStringLiteral("cmdCopy") + name);
        for (QPushButton* b : {cmdSave[c], cmdCopy[c]}) {
            // Push buttons in a dialog are auto-default, so Enter pressed in a date field could
            // otherwise set one off.
            b->setAutoDefault(false);
            b->setEnabled(m_charts != nullptr);
        }
        // A copy for the lambdas: they run long after the loop variable c is gone.
        const auto chart = Chart(c);
        connect(cmdSave[c], &QPushButton::clicked, this, [this, chart] { cmdSave_Click(chart); });
        connect(cmdCopy[c], &QPushButton::clicked, this, [this, chart] { copyChart(chart); });

        auto* side = new QVBoxLayout;
        side->addWidget(tblChart[c], 1);
        side->addLayout(Layouts::row({cmdSave[c], cmdCopy[c]}));
        auto* inside = new QHBoxLayout(frChart[c]);
        inside->addWidget(chtChart[c], 3);
        inside->addLayout(side, 1);
        // Two charts to a row: chart 2 lands in row 1, column 0.
        charts->addWidget(frChart[c], c / 2, c % 2);
    }

    cmdPrint = new QPushButton(QStringLiteral("&Print"), body);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdClose = new QPushButton(QStringLiteral("C&lose"), body);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {cmdPrint, cmdClose})
        b->setAutoDefault(false);
    connect(cmdPrint, &QPushButton::clicked, this, &frmProduction::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(frPeriod);
    top->addWidget(filters, 1);
    auto* layout = new QVBoxLayout(body);
    layout->addLayout(top);
    layout->addWidget(lblSummary);
    layout->addLayout(charts, 1);
    layout->addLayout(Layouts::row({cmdPrint, cmdClose}, Layouts::Align::Right));

    // The window grows with the charts; on a screen too small for them it scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area now owns body. Its layout has to be in place before this call, or the body
    // would not be laid out and shown properly.
    scroll->setWidget(body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const int decoration = 2 * fm.height();
    // Keeps space for the window frame, which resize() does not count. With a font height of 16,
    // the limit is the free screen area less 16 in width and 32 in height.
    const QSize room = s->availableGeometry().size() - QSize(decoration / 2, decoration);
    // Added in both directions, so that a vertical bar on a low screen takes its width from this
    // reserve and does not bring up a horizontal one too.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    resize((body->sizeHint() + QSize(bar, bar)).boundedTo(room));

    // Every change of a filter redraws; picking a date selects the period it belongs to.
    for (QRadioButton* r : optRange)
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Switching options emits toggled twice, once from the button going off and once from
            // the one going on. Acting on the second alone gives one refresh for one change.
            if (on)
                refresh();
        });
    // Makes the handler for a date picker. If its period is already selected, setChecked(true)
    // would emit nothing, so it refreshes directly; otherwise checking the button emits toggled,
    // and that handler refreshes. Either way the queries run once. The inner lambda copies range
    // because the parameter ends with the outer call.
    auto picks = [this](QRadioButton* range) {
        return [this, range] {
            if (range->isChecked())
                refresh();
            else
                range->setChecked(true);
        };
    };
    connect(dtpFrom, &QDateEdit::dateChanged, this, picks(optRange[3]));
    connect(dtpTo, &QDateEdit::dateChanged, this, picks(optRange[3]));
    connect(dtpOther, &QDateEdit::dateChanged, this, picks(optRange[4]));
    for (QComboBox* box : {cmbClient, cmbAcct, cmbTypist})
        if (box)
            connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &frmProduction::refresh);
}

void frmProduction::refillFilters() {
    ReferenceData::Items clients, types;
    DbError err;
    QStringList typists;
    // The chain stops at the first query that fails, so err belongs to that one and the lists
    // after it stay empty. The boxes are still filled below, if need be with "All" alone, so the
    // dialog remains usable.
    const bool ok = ReferenceData::clients(&clients, &err) && ReferenceData::typesWithClients(&types, &err) &&
                    (!m_owner || ListedJobs::owners(&typists, &err));
    auto items = [](const ReferenceData::Items& from) {
        QList<QPair<QString, QVariant>> out;
        for (const ReferenceData::Item& i : from)
            out.append({i.name, i.id});
        return out;
    };
    fill(cmbClient, items(clients));
    fill(cmbAcct, items(types));
    if (cmbTypist) {
        QList<QPair<QString, QVariant>> roles;
        // The name serves as both text and data, because currentFilter() reads the typist back
        // from the data as a string.
        for (const QString& t : typists)
            roles.append({t, t});
        fill(cmbTypist, roles);
    }
    if (!ok)
        modMain::ErrorReport(err, QStringLiteral("refillFilters"), kForm);
    // Needed because fill() holds back the signals that would otherwise refresh. It also gives the
    // dialog its first figures, as the constructor ends with this method.
    refresh();
}

// Fills f from the controls and returns false when the period runs backwards, such as 3/10 to 3/5.
// A single day, with both ends equal, is valid. The dates are set in f even then, so the caller
// must go by the result.
bool frmProduction::currentFilter(ProductionFigures::Filter* f) const {
    const QDate today = platform::Clock::today();
    *f = ProductionFigures::Filter();
    // The period options in their order; Other when none of the first four is chosen.
    static const Periods::Choice choices[4] = {Periods::Choice::Today, Periods::Choice::ThisWeek,
                                               Periods::Choice::ThisMonth, Periods::Choice::FromTo};
    // Starts from Other; the loop replaces it when one of the first four buttons is checked, so
    // button 4 needs no test of its own.
    Periods::Span span = Periods::span(Periods::Choice::Other, today, dtpOther->date(), QDate());
    for (int i = 0; i < 4; ++i)
        if (optRange[i]->isChecked())
            span = Periods::span(choices[i], today, dtpFrom->date(), dtpTo->date());
    f->first = span.first;
    f->last = span.last;
    // With "All" chosen, the client and account are invalid QVariants and the typist is an empty
    // string.
    f->clientId = cmbClient->currentData();
    f->typeId = cmbAcct->currentData();
    if (cmbTypist)
        f->typist = cmbTypist->currentData().toString();
    return f->first <= f->last;
}

// 450 lines in 5,400 seconds give 300. Without any time the result is 0, so callers that must tell
// "no timed work" from a rate of 0 have to look at the seconds, as summaryText() does.
double frmProduction::linesPerHour(qlonglong lines, qlonglong seconds) {
    return seconds > 0 ? double(lines) * 3600.0 / double(seconds) : 0.0;
}

// Takes its figures as arguments and reads no controls. The hours are summed from days, but the
// rate uses the lines and seconds of timed alone, so lines without timed work do not inflate it.
QString frmProduction::summaryText(const QVector<Day>& days, const QVector<TimedLines>& timed, int target) {
    qlonglong jobs = 0, lines = 0, seconds = 0;
    Currency amount;
    for (const Day& d : days) {
        jobs += d.jobs;
        lines += d.lines;
        seconds += d.timedSeconds;
        amount += d.amount;
    }
    qlonglong timedLines = 0, timedSeconds = 0;
    for (const TimedLines& t : timed) {
        timedLines += t.lines;
        timedSeconds += t.seconds;
    }
    QStringList parts;
    parts << (jobs == 1 ? QStringLiteral("1 job") : number(jobs) + QStringLiteral(" jobs"));
    parts << number(lines) + QStringLiteral(" lines");
    parts << hoursText(seconds);
    // The rate is total lines over total time, not the mean of daily rates: 200 lines in one hour
    // and 600 in two give 267, where the mean of 200 and 300 would be 250. A dash stands for no
    // timed work.
    parts << (timedSeconds > 0 ? number(std::llround(linesPerHour(timedLines, timedSeconds)))
                               : QStringLiteral("\u2013")) +
                 QStringLiteral(" LPH");
    parts << TextRules::currencyText(amount);
    // The average day with jobs against the daily target.
    if (target > 0)
        parts << QStringLiteral("%1% of target").arg(percentOf(lines, qlonglong(target) * days.size()));
    return parts.join(kDot);
}

// Independent of the dialog's choices: the filter has nothing set but today's date at both ends. A
// failed query gives an empty string and no message, so the caller decides what to show.
QString frmProduction::todayText() {
    ProductionFigures::Filter f;
    f.first = f.last = platform::Clock::today();
    QVector<Day> days;
    DbError err;
    if (!ProductionFigures::days(f, &days, &err))
        return QString();
    // value(0) returns a default Day when the list is empty, where at(0) would be out of bounds.
    const Day today = days.value(0);
    QString text = QStringLiteral("Today: ") + number(today.lines) + QStringLiteral(" lines") + kDot +
                   TextRules::currencyText(today.amount);
    const int target = Settings::dailyLineTarget();
    if (target > 0)
        text += kDot + QStringLiteral("%1% of target").arg(percentOf(today.lines, target));
    return text;
}

// The three lists run in parallel and must be equally long: labels sets the number of rows, and
// the other two are read at the same index.
void frmProduction::showTable(Chart c, const QStringList& labels, const QStringList& texts,
                              const QVariantList& values) {
    QTableWidget* t = tblChart[c];
    // A smaller count removes surplus rows of the previous refresh. In the rows that remain,
    // setItem() deletes the old item and takes ownership of the new one.
    t->setRowCount(labels.size());
    for (int r = 0; r < labels.size(); ++r) {
        auto* label = new QTableWidgetItem(labels.at(r));
        // A long name is cut in the table and shown whole in its tool tip.
        label->setToolTip(labels.at(r));
        auto* value = new QTableWidgetItem(texts.at(r));
        // The figure itself, beside its text.
        value->setData(Qt::UserRole, values.at(r));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(r, 0, label);
        t->setItem(r, 1, value);
    }
    t->resizeColumnToContents(0);
    // Caps the width just fitted to the contents at 16 average characters, so a long client name
    // leaves room for the figures.
    t->setColumnWidth(0, qMin(t->columnWidth(0), t->fontMetrics().averageCharWidth() * 16));
}

void frmProduction::showChart(Chart c, const QString& title, const QStringList& labels,
                              const QVector<double>& values, int highlighted, double target, bool across,
                              const QString& format) {
    // Without the module chtChart[c] is a plain label, and there is nothing to draw with.
    if (!m_charts)
        return;
    production::Bars bars;
    bars.title = title;
    bars.labels = labels;
    bars.values = values;
    bars.highlighted = highlighted;
    bars.target = target;
    bars.targetName = QStringLiteral("Target");
    bars.across = across;
    bars.valueFormat = format;
    m_charts->show(chtChart[c], bars);
}

// Reads the controls, runs all the queries and only then fills the tables and charts, so the four
// never mix figures of two filters.
void frmProduction::refresh() {
    ProductionFigures::Filter f;
    // Only the summary line changes here: tables and charts keep the figures of the last valid
    // period.
    if (!currentFilter(&f)) {
        lblSummary->setText(QStringLiteral("The From date is later than the To date."));
        return;
    }
    QVector<Day> days;
    QVector<TimedLines> timed;
    QVector<Currency> months;
    QVector<ProductionFigures::ClientAmount> clients;
    const QDate today = platform::Clock::today();
    DbError err;
    // Stops at the first failure, before anything is drawn. The summary is cleared, while the
    // tables and charts keep their earlier contents.
    if (!ProductionFigures::days(f, &days, &err) || !ProductionFigures::timedLines(f, &timed, &err) ||
        !ProductionFigures::months(f, today, &months, &err) ||
        !ProductionFigures::clients(f, &clients, &err)) {
        lblSummary->clear();
        modMain::ErrorReport(err, QStringLiteral("refresh"), kForm);
        return;
    }
    const int target = Settings::dailyLineTarget();
    lblSummary->setText(summaryText(days, timed, target));
    // Under the bars a day of one month is its number, of a longer period month/day.
    const bool oneMonth = f.first.year() == f.last.year() && f.first.month() == f.last.month();
    // 14 March is "14" within one month and "3/14" in a longer period. The year is compared as
    // well, so March to March of the next year counts as longer.
    auto dayLabel = [oneMonth](const QDate& d) {
        return oneMonth ? QString::number(d.day()) : QStringLiteral("%1/%2").arg(d.month()).arg(d.day());
    };

    // Lines per day: every day of the period, 0 where there were no jobs.
    {
        QStringList labels, texts;
        QVariantList values;
        QVector<double> bars;
        // Index of the first entry in days not yet placed. The walk relies on days being in
        // ascending order with one entry a date: for 3/1 to 3/3 with jobs on the first and third,
        // it goes 0, 1, 1, 2 and the second gets 0. An entry out of order would hold back the ones
        // behind it.
        int next = 0;
        for (QDate d = f.first; d <= f.last; d = d.addDays(1)) {
            qlonglong lines = 0;
            if (next < days.size() && days.at(next).date == d)
                lines = days.at(next++).lines;
            labels << TextRules::dateText(d);
            texts << number(lines);
            values << lines;
            bars << double(lines);
        }
        showTable(LinesPerDay, labels, texts, values);
        QStringList short_;
        // The same walk over the dates again, so the short labels match the bars one for one; the
        // table keeps the full dates.
        for (QDate d = f.first; d <= f.last; d = d.addDays(1))
            short_ << dayLabel(d);
        showChart(LinesPerDay, QStringLiteral("Lines per day"), short_, bars, -1, target, false,
                  QStringLiteral("%.0f"));
    }
    // Lines per hour: only the days with timed line work.
    {
        QStringList labels, short_, texts;
        QVariantList values;
        QVector<double> bars;
        // Days without timed work are left out, not shown as 0, so neighbouring bars may be
        // several days apart.
        for (const TimedLines& t : timed) {
            const double lph = linesPerHour(t.lines, t.seconds);
            labels << TextRules::dateText(t.date);
            short_ << dayLabel(t.date);
            texts << QLocale().toString(lph, 'f', 1);
            values << lph;
            bars << lph;
        }
        showTable(LinesPerHour, labels, texts, values);
        showChart(LinesPerHour, QStringLiteral("Lines per hour"), short_, bars, -1, 0, false,
                  QStringLiteral("%.0f"));
    }
    // Earnings by month: the twelve months to this one, this one set apart.
    {
        QStringList labels, short_, texts;
        QVariantList values;
        QVector<double> bars;
        // With March 2024 as this month, the first bar is April 2023. Months are named by their
        // index from here, so the query has to return them oldest first and without gaps.
        const QDate first = Periods::MonthFirst(today).addMonths(-11);
        for (int m = 0; m < months.size(); ++m) {
            const QDate month = first.addMonths(m);
            labels << monthText(month);
            short_ << QLocale().toString(month, QStringLiteral("MMM"));
            texts << TextRules::currencyText(months.at(m));
            // The table item keeps the exact Currency; the conversion to double below is for
            // drawing alone.
            values << QVariant::fromValue(months.at(m));
            bars << months.at(m).toDouble();
        }
        showTable(EarningsByMonth, labels, texts, values);
        // The last index is the current month. An empty list gives -1, which the chart takes as no
        // bar set apart.
        showChart(EarningsByMonth, QStringLiteral("Earnings by month"), short_, bars, months.size() - 1, 0,
                  false, QStringLiteral("%.0f"));
    }
    // Earnings by client: the largest first, past eight the rest as one.
    {
        QStringList labels, texts;
        QVariantList values;
        QVector<double> bars;
        Currency others;
        for (int i = 0; i < clients.size(); ++i) {
            // Cuts by position, so it relies on the query returning the largest amounts first.
            // Eight clients get a bar each; eleven give eight bars and "Others" with the sum of
            // the last three.
            if (clients.size() > kClientBars && i >= kClientBars) {
                others += clients.at(i).amount;
                continue;
            }
            labels << clients.at(i).name;
            values << QVariant::fromValue(clients.at(i).amount);
        }
        if (clients.size() > kClientBars) {
            labels << QStringLiteral("Others");
            values << QVariant::fromValue(others);
        }
        // Built from values once "Others" is in it, so texts and bars have the same length and
        // order as labels.
        for (const QVariant& v : values) {
            texts << TextRules::currencyText(v.value<Currency>());
            bars << v.value<Currency>().toDouble();
        }
        showTable(EarningsByClient, labels, texts, values);
        showChart(EarningsByClient, QStringLiteral("Earnings by client"), labels, bars, -1, 0, true,
                  QStringLiteral("%.0f"));
    }
}

// The error pointer must not be null; it is written only when the result is false.
bool frmProduction::saveChart(Chart c, const QString& path, QString* error) {
    if (!m_charts) {
        *error = QStringLiteral("The charts could not be loaded.");
        return false;
    }
    // The ending alone decides the format: "svg" in any case goes to the module as a vector
    // drawing, and other endings get a PNG grabbed from the widget at its present size on screen.
    const bool svg = QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
    const bool ok = svg ? m_charts->writeSvg(chtChart[c], path) : chtChart[c]->grab().save(path, "PNG");
    if (!ok)
        *error =
            QStringLiteral("The picture could not be written to %1.").arg(QDir::toNativeSeparators(path));
    return ok;
}

void frmProduction::copyChart(Chart c) {
    // The Copy button is disabled without the module, but the test also keeps a direct call from
    // copying a picture of the message label.
    if (m_charts)
        QApplication::clipboard()->setImage(chtChart[c]->grab().toImage());
}

void frmProduction::cmdSave_Click(Chart c) {
    const QString png = QStringLiteral("PNG picture (*.png)");
    const QString svg = QStringLiteral("SVG picture (*.svg)");
    // Also receives the kind picked in the dialog. It is compared with svg as text below, so the
    // filter offered and the one compared must be the same string.
    QString chosen = png;
    const QString start = QDir(modMain::AppPath())
                              .filePath(QStringLiteral("reports/") + QString::fromLatin1(kChartTitles[c]) +
                                        QStringLiteral(".png"));
    QString path = platform::FileDialog::getSaveFileName(this, QStringLiteral("Save Chart"), start,
                                                         png + QStringLiteral(";;") + svg, &chosen);
    // An empty path means the dialog was cancelled, so nothing is written and no message appears.
    if (path.isEmpty())
        return;
    // A name without an ending gets the one of the kind chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += chosen == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    QString error;
    if (!saveChart(c, path, &error))
        MessageBox::show(error, MessageBox::Ok, MessageBox::Exclamation);
}

void frmProduction::cmdPrint_Click() {
#ifdef QW_HAVE_OFFICE
    // The folder and the PDF in it are deleted when dir goes out of scope, so it has to outlive
    // the call to printPdf().
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("production.pdf"));
    {
        // Writer and painter live in an inner block so that the PDF is complete and closed before
        // it is printed. Orientation and resolution are set before painting begins, since they
        // determine the page size in pixels read from the viewport below.
        QPdfWriter writer(pdf);
        writer.setTitle(windowTitle());
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setResolution(150);
        QPainter painter;
        if (!painter.begin(&writer)) {
            MessageBox::show(QStringLiteral("The page could not be made for printing."), MessageBox::Ok,
                             MessageBox::Exclamation);
            return;
        }
        // The view as it stands, scaled to the page.
        QWidget* body = lblSummary->parentWidget();
        // Grabs the whole body, including parts scrolled out of sight, which a grab of the dialog
        // would miss.
        const QPixmap shot = body->grab();
        const QRect page = painter.viewport();
        // Takes the largest size that fits without distortion: a view of 1200 by 1000 on a page of
        // 1500 by 1100 becomes 1320 by 1100, placed at the top left.
        const QSize fitted = shot.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(page.topLeft(), fitted), shot);
        painter.end();
    }
    const office::Error e = office::printPdf(pdf, 1, windowTitle());
    if (e)
        MessageBox::show(QStringLiteral("The production view could not be printed: %1").arg(e.description),
                         MessageBox::Ok, MessageBox::Exclamation);
#else
    MessageBox::show(QStringLiteral("This build prints nothing: it was made without the office layer."),
                     MessageBox::Ok, MessageBox::Exclamation);
#endif
}
