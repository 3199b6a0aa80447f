/*
 * Lists invoices by client, state and year, with their totals and an aging of what is still open,
 * and starts new invoices, payments, cancellations, PDFs, prints and a spreadsheet of the list.
 * refresh reads the rows that pass the filters into m_listed and builds both tables from them. Row
 * i of lstInvoices is m_listed[i], which is how current turns the selected row into an invoice for
 * the buttons. After a change in storage refresh has to run again, preceded by fillFilters where a
 * client or year may be new.
 */
#include "invoicing/frmInvoices.h"

#include "domain/TextRules.h"
#include "invoicing/InvoicePdf.h"
#include "invoicing/frmNewInvoice.h"
#include "invoicing/frmPayment.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/PlainLabel.h"
#include "storage/ReferenceData.h"
#include "storage/modMain.h"
#ifdef QW_HAVE_OFFICE
#include "office/Printing.h"
#include "office/Spreadsheet.h"
#endif

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

using platform::MessageBox;

namespace {

// In a dialog push buttons are auto-default unless told otherwise, and Enter would then press one
// of them.
QPushButton* button(QWidget* parent, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Sorting stays off, as QTreeWidget has it at first: select and current match rows of lstInvoices
// to m_listed by position, and a sorted table would act on the wrong invoice.
QTreeWidget* table(QWidget* parent, const char* name, const QStringList& headers, int rows) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setRootIsDecorated(false);
    t->setHeaderLabels(headers);
    t->setMinimumHeight(t->fontMetrics().lineSpacing() * rows);
    return t;
}

// The rows of the aging: one a client with an open balance, its amount in each bucket and in all.
struct AgingRow {
    // One for each name in Invoicing::agingBuckets and in the same order, since headings and
    // amounts meet only by column position.
    Currency buckets[5];
    Currency total;
};

} // namespace

frmInvoices::frmInvoices(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmInvoices"));
    setWindowTitle(QStringLiteral("Invoices"));
    cmbClient = new QComboBox(this);
    cmbClient->setObjectName(QStringLiteral("cmbClient"));
    Layouts::nameList(cmbClient, 20);
    cmbState = new QComboBox(this);
    cmbState->setObjectName(QStringLiteral("cmbState"));
    cmbYear = new QComboBox(this);
    cmbYear->setObjectName(QStringLiteral("cmbYear"));
    // refresh fills the cells in this order and right-aligns columns 4 to 6, the three amounts; a
    // column added or moved here has to be changed there too, and in the rows of
    // cmdSaveList_Click.
    lstInvoices = table(this, "lstInvoices",
                        {QStringLiteral("Number"), QStringLiteral("Date"), QStringLiteral("Client"),
                         QStringLiteral("Due"), QStringLiteral("Total"), QStringLiteral("Paid"),
                         QStringLiteral("Open"), QStringLiteral("State")},
                        8);
    lstInvoices->setMinimumWidth(lstInvoices->fontMetrics().averageCharWidth() * 60);
    lstInvoices->setAccessibleName(QStringLiteral("Invoices"));
    lblTotals = platform::plainLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblPayments = platform::plainLabel(this);
    lblPayments->setObjectName(QStringLiteral("lblPayments"));
    lblPayments->setWordWrap(true);
    QStringList agingHeaders{QStringLiteral("Client")};
    agingHeaders << Invoicing::agingBuckets() << QStringLiteral("Open");
    lstAging = table(this, "lstAging", agingHeaders, 4);
    lstAging->setAccessibleName(QStringLiteral("Aging of the open balances"));
    cmdNew = button(this, QStringLiteral("&New..."), "cmdNew");
    cmdPayment = button(this, QStringLiteral("&Payment..."), "cmdPayment");
    cmdCancelInvoice = button(this, QStringLiteral("Cance&l Invoice"), "cmdCancelInvoice");
    cmdShow = button(this, QStringLiteral("&Show PDF"), "cmdShow");
    cmdPrint = button(this, QStringLiteral("P&rint"), "cmdPrint");
    cmdSaveList = button(this, QStringLiteral("Save &List..."), "cmdSaveList");
    cmdClose = button(this, QStringLiteral("&Close"), "cmdClose");

    auto* grid = new QGridLayout(this);
    auto* filters = Layouts::row({platform::plainLabel(QStringLiteral("Client:"), this), cmbClient,
                                  platform::plainLabel(QStringLiteral("State:"), this), cmbState,
                                  platform::plainLabel(QStringLiteral("Year:"), this), cmbYear});
    grid->addLayout(filters, 0, 0);
    grid->addWidget(lstInvoices, 1, 0);
    grid->addWidget(lblTotals, 2, 0);
    grid->addWidget(platform::plainLabel(QStringLiteral("Aging of the open balances (days past due):"), this),
                    3, 0);
    grid->addWidget(lstAging, 4, 0);
    grid->addWidget(lblPayments, 5, 0, 1, 2);
    grid->addLayout(Layouts::column({cmdNew, cmdPayment, cmdCancelInvoice, cmdShow, cmdPrint, cmdSaveList}),
                    1, 1, Qt::AlignTop);
    grid->addLayout(Layouts::row({cmdClose}, Layouts::Align::Right), 6, 0, 1, 2);

    // The boxes are filled before their signals are connected, so the list is first read by the
    // single refresh at the end.
    fillFilters();
    for (QComboBox* c : {cmbClient, cmbState, cmbYear})
        connect(c, &QComboBox::currentIndexChanged, this, &frmInvoices::refresh);
    connect(lstInvoices, &QTreeWidget::currentItemChanged, this, &frmInvoices::selectionChanged);
    connect(cmdNew, &QPushButton::clicked, this, &frmInvoices::cmdNew_Click);
    connect(cmdPayment, &QPushButton::clicked, this, &frmInvoices::cmdPayment_Click);
    connect(cmdCancelInvoice, &QPushButton::clicked, this, &frmInvoices::cmdCancelInvoice_Click);
    connect(cmdShow, &QPushButton::clicked, this, &frmInvoices::cmdShow_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmInvoices::cmdPrint_Click);
    connect(cmdSaveList, &QPushButton::clicked, this, &frmInvoices::cmdSaveList_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

// Rebuilds the client and year boxes and keeps their choices where the entries still exist. The
// signals are blocked meanwhile, or refresh would run on half-filled boxes; the caller refreshes
// afterwards.
void frmInvoices::fillFilters() {
    const QVariant client = cmbClient->currentData(), year = cmbYear->currentData();
    const QSignalBlocker b1(cmbClient), b2(cmbState), b3(cmbYear);
    cmbClient->clear();
    cmbClient->addItem(QStringLiteral("All"), 0);
    ReferenceData::Items clients;
    DbError err;
    if (!ReferenceData::clientsByName(&clients, &err))
        modMain::ErrorReport(err, QStringLiteral("fillFilters"), QStringLiteral("frmInvoices"));
    for (const ReferenceData::Item& c : clients)
        cmbClient->addItem(c.name, c.id);
    // findData gives -1 for a choice that is gone, which qMax turns into 0, the "All" entry.
    cmbClient->setCurrentIndex(qMax(0, cmbClient->findData(client)));
    // The states do not change while the dialog is open, so this box is filled once and keeps its
    // choice.
    if (cmbState->count() == 0) {
        cmbState->addItem(QStringLiteral("All"), -1);
        for (Invoicing::State s : Invoicing::allStates())
            cmbState->addItem(Invoicing::stateName(s), int(s));
    }
    QVector<Invoices::Listed> all;
    if (!Invoices::list(0, 0, &all, &err))
        modMain::ErrorReport(err, QStringLiteral("fillFilters"), QStringLiteral("frmInvoices"));
    // This year is offered even with no invoice in it. The set drops repeats: invoices of 2022,
    // 2024 and 2022 seen in 2025 give 2025, 2024, 2022 after the sort.
    QSet<int> years{platform::Clock::today().year()};
    for (const Invoices::Listed& l : all)
        years.insert(l.date.year());
    QList<int> sorted = years.values();
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    cmbYear->clear();
    cmbYear->addItem(QStringLiteral("All"), 0);
    for (int y : sorted)
        cmbYear->addItem(QString::number(y), y);
    cmbYear->setCurrentIndex(qMax(0, cmbYear->findData(year)));
}

void frmInvoices::refresh() {
    // Copied before m_listed is cleared, because current points into it.
    const QString selected = current() ? current()->number : QString();
    QVector<Invoices::Listed> rows;
    DbError err;
    if (!Invoices::list(cmbClient->currentData().toLongLong(), cmbYear->currentData().toInt(), &rows, &err))
        modMain::ErrorReport(err, QStringLiteral("refresh"), QStringLiteral("frmInvoices"));
    // Client and year are narrowed by the query, where 0 stands for all; the state is compared
    // here for each row, and -1 lets all of them through.
    const int state = cmbState->currentData().toInt();
    m_listed.clear();
    for (const Invoices::Listed& l : rows)
        if (state < 0 || int(l.state()) == state)
            m_listed.append(l);

    // Holds to the end of the method. Otherwise clearing and refilling would call
    // selectionChanged, with its query for payments, while rows and m_listed do not match yet.
    const QSignalBlocker block(lstInvoices);
    lstInvoices->clear();
    Currency billed, paid, open;
    const QDate today = platform::Clock::today();
    // Keyed by client name, which also puts the rows in name order; clients of the same name share
    // a row.
    QMap<QString, AgingRow> aging;
    for (const Invoices::Listed& l : m_listed) {
        auto* item = new QTreeWidgetItem(
            lstInvoices, {l.number, TextRules::dateText(l.date), l.client, TextRules::dateText(l.due),
                          TextRules::currencyText(l.total), TextRules::currencyText(l.paid),
                          TextRules::currencyText(l.open()), Invoicing::stateName(l.state())});
        for (int c = 4; c <= 6; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // A cancelled invoice keeps its row but counts neither in the totals nor in the aging.
        if (l.cancelled)
            continue;
        billed += l.total;
        paid += l.paid;
        open += l.open();
        // Invoices of 200 with 50 paid and 100 with 100 paid add 300 billed, 150 paid and 150
        // open, but only the first reaches the aging, with its 150 in one bucket and in the
        // client's total.
        if (l.open().units > 0) {
            AgingRow& a = aging[l.client];
            a.buckets[Invoicing::agingBucket(l.due, today)] += l.open();
            a.total += l.open();
        }
    }
    for (int c = 0; c < lstInvoices->columnCount(); ++c)
        lstInvoices->resizeColumnToContents(c);
    lblTotals->setText(QStringLiteral("Billed: %1    Paid: %2    Open: %3")
                           .arg(TextRules::currencyText(billed), TextRules::currencyText(paid),
                                TextRules::currencyText(open)));
    lstAging->clear();
    AgingRow all;
    auto addAging = [this](const QString& client, const AgingRow& a) {
        QStringList cells{client};
        for (const Currency& c : a.buckets)
            cells << TextRules::currencyText(c);
        cells << TextRules::currencyText(a.total);
        auto* item = new QTreeWidgetItem(lstAging, cells);
        for (int c = 1; c < cells.size(); ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (auto it = aging.cbegin(); it != aging.cend(); ++it) {
        addAging(it.key(), it.value());
        for (int b = 0; b < 5; ++b)
            all.buckets[b] += it.value().buckets[b];
        all.total += it.value().total;
    }
    QFont bold = lstAging->font();
    bold.setBold(true);
    // The sum over the clients comes last, and is shown even when nothing is open.
    QTreeWidgetItem* totalRow = addAging(QStringLiteral("All"), all);
    for (int c = 0; c < lstAging->columnCount(); ++c) {
        totalRow->setFont(c, bold);
        lstAging->resizeColumnToContents(c);
    }
    // If the invoice selected before no longer passes the filters, no row becomes current and the
    // call below turns its buttons off. The first row is taken only when nothing was selected
    // before.
    if (!selected.isEmpty())
        select(selected);
    else if (lstInvoices->topLevelItemCount() > 0)
        lstInvoices->setCurrentItem(lstInvoices->topLevelItem(0));
    selectionChanged();
}

// False when the invoice is not among the rows the filters let through; the selection then stays
// as it was.
bool frmInvoices::select(const QString& number) {
    for (int i = 0; i < m_listed.size(); ++i)
        if (m_listed.at(i).number == number) {
            lstInvoices->setCurrentItem(lstInvoices->topLevelItem(i));
            // Called directly because refresh gets here with the table's signals blocked.
            selectionChanged();
            return true;
        }
    return false;
}

// The pointer leads into m_listed and holds only until the next refresh; null when no row is
// selected.
const Invoices::Listed* frmInvoices::current() const {
    const int row =
        lstInvoices->currentItem() ? lstInvoices->indexOfTopLevelItem(lstInvoices->currentItem()) : -1;
    return row >= 0 && row < m_listed.size() ? &m_listed.at(row) : nullptr;
}

// A cancelled invoice can still be shown and printed, but takes no payment and cannot be cancelled
// again. With no row selected the payments are not queried and the label is emptied.
void frmInvoices::selectionChanged() {
    const Invoices::Listed* l = current();
    const bool live = l && !l->cancelled;
    cmdPayment->setEnabled(live);
    cmdCancelInvoice->setEnabled(live);
    cmdShow->setEnabled(l);
    cmdPrint->setEnabled(l);
    QVector<Invoices::Payment> paid;
    DbError err;
    if (l && !Invoices::payments(l->id, &paid, &err))
        modMain::ErrorReport(err, QStringLiteral("selectionChanged"), QStringLiteral("frmInvoices"));
    QStringList parts;
    for (const Invoices::Payment& p : paid)
        parts << (TextRules::dateText(p.date) + QLatin1Char(' ') + TextRules::currencyText(p.amount) +
                  (p.note.isEmpty() ? QString() : QStringLiteral(" (") + p.note + QLatin1Char(')')));
    // Number and payments go into one arg call, which fills both places at once, so a "%1" or "%2"
    // within a payment's note is left as typed.
    lblPayments->setText(
        !l ? QString()
        : parts.isEmpty()
            ? QStringLiteral("No payments recorded for %1.").arg(l->number)
            : QStringLiteral("Payments of %1: %2").arg(l->number, parts.join(QStringLiteral("; "))));
}

void frmInvoices::cmdNew_Click() {
    frmNewInvoice dlg(this);
    if (platform::Modal::exec(&dlg) != QDialog::Accepted)
        return;
    // The new invoice can bring in a client or a year the boxes do not have yet.
    fillFilters();
    refresh();
    Invoices::Invoice made;
    DbError err;
    // The dialog gives only the id, while select looks for the number, so the invoice is read
    // back. Where the filters hide it, the earlier selection stays.
    if (Invoices::read(dlg.createdInvoiceId(), &made, &err))
        select(made.number);
}

void frmInvoices::cmdPayment_Click() {
    const Invoices::Listed* l = current();
    if (!l || l->cancelled)
        return;
    frmPayment dlg(*l, this);
    if (platform::Modal::exec(&dlg) == QDialog::Accepted)
        refresh();
}

void frmInvoices::cmdCancelInvoice_Click() {
    const Invoices::Listed* l = current();
    if (!l || l->cancelled)
        return;
    // No is the default answer, so Enter alone cancels nothing.
    if (MessageBox::show(
            QStringLiteral("Cancel invoice %1? It keeps its number and its PDF, and its jobs can be "
                           "invoiced again. Nothing is deleted.")
                .arg(l->number),
            MessageBox::YesNo, MessageBox::Question, QString(),
            MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    const qlonglong id = l->id;
    DbError err;
    Invoices::Invoice inv;
    // Read after the cancelling, so that inv carries the cancelled state the PDF is marked by.
    // Should only the reading fail, the invoice is cancelled already, and the refresh below shows
    // it so.
    if (!Invoices::cancel(id, &err) || !Invoices::read(id, &inv, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdCancelInvoice_Click"), QStringLiteral("frmInvoices"));
        refresh();
        return;
    }
    // A new copy marked CANCELLED beside the first.
    InvoicePdf::saveAndShow(inv, false);
    refresh();
}

void frmInvoices::cmdShow_Click() {
    const Invoices::Listed* l = current();
    Invoices::Invoice inv;
    DbError err;
    // The row has only the list's columns; the PDF needs the whole invoice from storage.
    if (!l || !Invoices::read(l->id, &inv, &err)) {
        if (l)
            modMain::ErrorReport(err, QStringLiteral("cmdShow_Click"), QStringLiteral("frmInvoices"));
        return;
    }
    InvoicePdf::saveAndShow(inv);
}

void frmInvoices::cmdPrint_Click() {
    const Invoices::Listed* l = current();
    Invoices::Invoice inv;
    DbError err;
    if (!l || !Invoices::read(l->id, &inv, &err)) {
        if (l)
            modMain::ErrorReport(err, QStringLiteral("cmdPrint_Click"), QStringLiteral("frmInvoices"));
        return;
    }
    // Printing works from the saved file, so it is written first, without opening the viewer. An
    // empty path means saveAndShow has already told the reason.
    const QString path = InvoicePdf::saveAndShow(inv, false);
    if (path.isEmpty())
        return;
#ifdef QW_HAVE_OFFICE
    platform::BusyCursor busy;
    const office::Error e = office::printPdf(path, 1, QStringLiteral("Invoice %1").arg(inv.number));
    // Ends the busy cursor before a message waits for an answer.
    busy.release();
    if (e)
        MessageBox::show(e.description, MessageBox::Ok, MessageBox::Exclamation);
#else
    MessageBox::show(QStringLiteral("This build has no printing."), MessageBox::Ok, MessageBox::Exclamation);
#endif
}

void frmInvoices::cmdSaveList_Click() {
#ifdef QW_HAVE_OFFICE
    // The heading row, then the rows of m_listed: the sheet has what the filters show at the
    // moment, cancelled invoices included. Dates and amounts go in as values rather than formatted
    // text, so they can be sorted and added up.
    QVector<QVector<QVariant>> rows{
        {QStringLiteral("Number"), QStringLiteral("Date"), QStringLiteral("Client"), QStringLiteral("Due"),
         QStringLiteral("Total"), QStringLiteral("Paid"), QStringLiteral("Open"), QStringLiteral("State")}};
    for (const Invoices::Listed& l : m_listed)
        rows.append({l.number, l.date, l.client, l.due, l.total.toDouble(), l.paid.toDouble(),
                     l.open().toDouble(), Invoicing::stateName(l.state())});
    // The name holds only the day, so a second list saved on the same day goes to the same path.
    const QString path =
        QDir(modMain::AppPath())
            .filePath(QStringLiteral("reports/Invoices %1.xls")
                          .arg(platform::Clock::today().toString(QStringLiteral("yyyy-MM-dd"))));
    platform::BusyCursor busy;
    office::Workbook book;
    // Each step runs only while e is clear, so the first error skips the rest and is the one
    // reported.
    office::Error e = book.create();
    // "@" is the spreadsheet's text format. It has to be set before the values, or an invoice
    // number such as 007 could be turned into the number 7.
    if (!e)
        e = book.setColumnNumberFormat(1, QStringLiteral("@"));
    if (!e)
        e = book.setValues(1, 1, rows);
    // The eight cells of the heading row, one for each column above.
    if (!e)
        e = book.setBold(1, 1, 1, 8);
    if (!e)
        e = book.fitColumns();
    if (!e)
        e = book.saveCopyAs(path);
    if (!e)
        e = book.show();
    busy.release();
    if (e)
        MessageBox::show(e.description, MessageBox::Ok, MessageBox::Exclamation);
#else
    MessageBox::show(QStringLiteral("This build has no office to write spreadsheets."), MessageBox::Ok,
                     MessageBox::Exclamation);
#endif
}
