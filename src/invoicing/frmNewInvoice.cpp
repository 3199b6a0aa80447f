/*
 * Lets the user pick a client and a period, lists the jobs that could go on an invoice and turns
 * the ticked ones into one. A change of client, period or date runs listJobs, which refills m_jobs
 * and the rows together; ticking a row runs showTotal, which adds up the ticked amounts. Row i of
 * the list stands for entry i of m_jobs, and both the total and Create rely on that. When Create
 * succeeds, m_created holds the new invoice's id before the dialog is accepted.
 */
#include "invoicing/frmNewInvoice.h"

#include "domain/Periods.h"
#include "domain/TextRules.h"
#include "invoicing/InvoicePdf.h"
#include "platform/Clock.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/ReferenceData.h"
#include "storage/modMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using platform::MessageBox;

frmNewInvoice::frmNewInvoice(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmNewInvoice"));
    setWindowTitle(QStringLiteral("New Invoice"));
    cmbClient = new QComboBox(this);
    cmbClient->setObjectName(QStringLiteral("cmbClient"));
    // A long client name is cut with the whole name as tool tip: the window stays within its screen.
    Layouts::nameList(cmbClient, 30);
    cmbPeriod = new QComboBox(this);
    cmbPeriod->setObjectName(QStringLiteral("cmbPeriod"));
    // The entries stand in the order of the Period enumerators, because the default below is
    // chosen by index while listJobs reads the value stored with the item. Both have to agree:
    // LastMonth is 3 and "Last Month" is the fourth entry.
    const std::pair<const char*, Period> periods[] = {{"Today", Today},
                                                      {"This Week", ThisWeek},
                                                      {"This Month", ThisMonth},
                                                      {"Last Month", LastMonth},
                                                      {"From/To", FromTo},
                                                      {"Other", Other},
                                                      {"All not yet invoiced", AllOpen}};
    for (const auto& p : periods)
        cmbPeriod->addItem(QString::fromLatin1(p.first), p.second);
    cmbPeriod->setCurrentIndex(LastMonth);
    const QDate today = platform::Clock::today();
    dtpFrom = new QDateEdit(today, this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpFrom->setCalendarPopup(true);
    dtpTo = new QDateEdit(today, this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    dtpTo->setCalendarPopup(true);
    dtpFrom->setAccessibleName(QStringLiteral("From"));
    dtpTo->setAccessibleName(QStringLiteral("To"));
    lstJobs = new QTreeWidget(this);
    lstJobs->setObjectName(QStringLiteral("lstJobs"));
    lstJobs->setRootIsDecorated(false);
    lstJobs->setAccessibleName(QStringLiteral("Jobs on no invoice"));
    lstJobs->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Reference"), QStringLiteral("Type"),
                              QStringLiteral("Quantity"), QStringLiteral("Amount")});
    lstJobs->setMinimumWidth(lstJobs->fontMetrics().averageCharWidth() * 80);
    lstJobs->setMinimumHeight(lstJobs->fontMetrics().lineSpacing() * 14);
    lblTotal = platform::plainLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    cmdCreate = new QPushButton(QStringLiteral("C&reate"), this);
    cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
    cmdCreate->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    Layouts::labelled(grid, 0, platform::plainLabel(QStringLiteral("Client:"), this), cmbClient);
    auto* periodRow = new QWidget(this);
    auto* pl = Layouts::row({cmbPeriod, dtpFrom, platform::plainLabel(QStringLiteral("to"), this), dtpTo});
    pl->setContentsMargins(0, 0, 0, 0);
    periodRow->setLayout(pl);
    Layouts::labelled(grid, 1, platform::plainLabel(QStringLiteral("Period:"), this), periodRow);
    grid->addWidget(lstJobs, 2, 0, 1, 2);
    grid->addWidget(lblTotal, 3, 0, 1, 2);
    grid->addLayout(Layouts::row({cmdCreate, cmdCancel}, Layouts::Align::Right), 4, 0, 1, 2);

    // When the clients cannot be read, the error is reported and the dialog still opens. The
    // client box then has no current entry, and listJobs runs no query for it.
    ReferenceData::Items clients;
    DbError err;
    if (!ReferenceData::clientsByName(&clients, &err))
        modMain::ErrorReport(err, QStringLiteral("frmNewInvoice"), QStringLiteral("frmNewInvoice"));
    for (const ReferenceData::Item& c : clients)
        cmbClient->addItem(c.name, c.id);

    // The signals are connected after the boxes have been filled, so filling them does not query
    // the jobs for each item added. The one call to listJobs at the end makes the first list.
    auto relist = [this] { listJobs(); };
    connect(cmbClient, &QComboBox::currentIndexChanged, this, relist);
    connect(cmbPeriod, &QComboBox::currentIndexChanged, this, relist);
    connect(dtpFrom, &QDateEdit::dateChanged, this, relist);
    connect(dtpTo, &QDateEdit::dateChanged, this, relist);
    connect(lstJobs, &QTreeWidget::itemChanged, this, &frmNewInvoice::showTotal);
    connect(cmdCreate, &QPushButton::clicked, this, &frmNewInvoice::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    listJobs();
}

void frmNewInvoice::listJobs() {
    const auto period = Period(cmbPeriod->currentData().toInt());
    // From/To uses both date boxes, Other only the first one as its single day; for the remaining
    // periods the dates are fixed and both boxes are disabled.
    dtpFrom->setEnabled(period == FromTo || period == Other);
    dtpTo->setEnabled(period == FromTo);
    const QDate today = platform::Clock::today();
    // Every job not yet invoiced has no bounds; the other choices are the windows' periods.
    static const Periods::Choice choices[AllOpen] = {Periods::Choice::Today,     Periods::Choice::ThisWeek,
                                                     Periods::Choice::ThisMonth, Periods::Choice::LastMonth,
                                                     Periods::Choice::FromTo,    Periods::Choice::Other};
    // The table above has an entry for each value below AllOpen, so indexes 0 to 5 are valid.
    // AllOpen is 6, one past its end, and must be handled before the table is read.
    const Periods::Span span = period == AllOpen
                                   ? Periods::Span()
                                   : Periods::span(choices[period], today, dtpFrom->date(), dtpTo->date());
    const QDate from = span.first, to = span.last;
    m_jobs.clear();
    DbError err;
    if (cmbClient->currentIndex() >= 0 &&
        !Invoices::candidates(cmbClient->currentData().toLongLong(), from, to, &m_jobs, &err))
        modMain::ErrorReport(err, QStringLiteral("listJobs"), QStringLiteral("frmNewInvoice"));
    // Setting a check state emits itemChanged, which would run showTotal for each row while the
    // list is still half filled. The signals stay blocked until the method returns, so the total
    // is brought up to date by the direct call at the end.
    const QSignalBlocker block(lstJobs);
    lstJobs->clear();
    // The rows are added in the order of m_jobs and the list is not sortable. If sorting were
    // turned on, row numbers would no longer lead to the right job in showTotal and
    // cmdCreate_Click.
    for (const Invoices::Candidate& c : m_jobs) {
        // The blank goes in only when there is a unit word, so a quantity without one does not end
        // in a blank.
        const QString word = Invoicing::unitWord(c.unit, c.quantity);
        auto* item = new QTreeWidgetItem(lstJobs, {TextRules::dateText(c.date), c.reference, c.type,
                                                   Invoicing::quantityText(c.unit, c.quantity) +
                                                       (word.isEmpty() ? QString() : QLatin1Char(' ') + word),
                                                   TextRules::currencyText(c.amount)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int c = 0; c < lstJobs->columnCount(); ++c)
        lstJobs->resizeColumnToContents(c);
    showTotal();
}

// Adds the amounts from m_jobs rather than reading the displayed texts back. With three jobs of
// 10.00, 20.00 and 5.00 and the second one unticked, it reports 2 of 3 jobs and a total of 15.00.
// Create is enabled only while at least one row is ticked.
void frmNewInvoice::showTotal() {
    Currency total;
    int ticked = 0;
    for (int i = 0; i < lstJobs->topLevelItemCount(); ++i)
        if (lstJobs->topLevelItem(i)->checkState(0) == Qt::Checked) {
            total += m_jobs.at(i).amount;
            ++ticked;
        }
    lblTotal->setText(QStringLiteral("%1 of %2 jobs ticked: %3 before taxes")
                          .arg(ticked)
                          .arg(m_jobs.size())
                          .arg(TextRules::currencyText(total)));
    cmdCreate->setEnabled(ticked > 0);
}

void frmNewInvoice::cmdCreate_Click() {
    QList<qlonglong> ids;
    for (int i = 0; i < lstJobs->topLevelItemCount(); ++i)
        if (lstJobs->topLevelItem(i)->checkState(0) == Qt::Checked)
            ids << m_jobs.at(i).jobId;
    // The button is disabled when nothing is ticked, but this method is public and can be called
    // without it, so an empty choice is refused here too.
    if (ids.isEmpty()) {
        MessageBox::show(QStringLiteral("Tick at least one job to invoice."), MessageBox::Ok,
                         MessageBox::Exclamation);
        return;
    }
    Invoices::Invoice invoice;
    DbError err;
    if (!Invoices::create(cmbClient->currentData().toLongLong(), ids, platform::Clock::today(), &invoice,
                          &err)) {
        // After a failure the jobs are read again, so that the list shows what can be invoiced
        // now. Relisting ticks each row, so the user's own choice of ticks is lost.
        modMain::ErrorReport(err, QStringLiteral("cmdCreate_Click"), QStringLiteral("frmNewInvoice"));
        listJobs();
        return;
    }
    m_created = invoice.id;
    // The invoice is made: a PDF that cannot be written now can be written again from the list.
    InvoicePdf::saveAndShow(invoice);
    accept();
}
