/*
 * Takes the date, amount and note of one payment and stores it with the invoice given to the
 * constructor. Save checks the amount, asks when it exceeds the open balance, and closes the
 * dialog only after the payment has been stored.
 */
#include "invoicing/frmPayment.h"

#include "domain/Amounts.h"
#include "domain/TextRules.h"
#include "platform/Clock.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/modMain.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using platform::MessageBox;

// The invoice is copied into m_invoice, so the caller's list may be refilled while the dialog is
// open. The open balance is the one at the time of opening and is not read again before saving.
frmPayment::frmPayment(const Invoices::Listed& invoice, QWidget* parent)
    : QDialog(parent)
    , m_invoice(invoice) {
    setObjectName(QStringLiteral("frmPayment"));
    setWindowTitle(QStringLiteral("Payment of Invoice %1").arg(invoice.number));
    dtpDate = new QDateEdit(platform::Clock::today(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    // The whole open balance is proposed, so a payment in full needs no typing.
    txtAmount = new QLineEdit(TextRules::currencyText(invoice.open()), this);
    txtAmount->setObjectName(QStringLiteral("txtAmount"));
    Layouts::widthInChars(txtAmount, 14);
    txtNote = new QLineEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    Layouts::widthInChars(txtNote, 36);
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* grid = new QGridLayout(this);
    Layouts::labelled(grid, 0, platform::plainLabel(QStringLiteral("Open:"), this),
                      platform::plainLabel(TextRules::currencyText(invoice.open()), this));
    Layouts::labelled(grid, 1, platform::plainLabel(QStringLiteral("Date:"), this), dtpDate);
    Layouts::labelled(grid, 2, platform::plainLabel(QStringLiteral("Amount:"), this), txtAmount);
    Layouts::labelled(grid, 3, platform::plainLabel(QStringLiteral("Note:"), this), txtNote);
    grid->addLayout(Layouts::row({cmdSave, cmdCancel}, Layouts::Align::Right), 4, 0, 1, 2);
    Layouts::fixedToContents(this);
    connect(cmdSave, &QPushButton::clicked, this, &frmPayment::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPayment::cmdSave_Click() {
    Currency amount;
    // Text that is no amount, zero and negative amounts are refused alike, and the focus returns
    // to the box for a correction.
    if (!TextRules::parseMoney(txtAmount->text(), &amount) || amount.units <= 0) {
        MessageBox::show(QStringLiteral("Please enter the amount paid as a number above 0."), MessageBox::Ok,
                         MessageBox::Exclamation);
        txtAmount->setFocus();
        return;
    }
    // The conversion comes before the comparison, so the amount compared, shown in the question
    // and stored is one and the same.
    amount = Amounts::toCents(amount);
    // With 100.00 open, 100.00 is saved without a question and 120.00 asks first. Any answer but
    // Yes returns to the dialog with the entries kept.
    if (amount.units > m_invoice.open().units &&
        MessageBox::show(QStringLiteral("%1 is more than the %2 still open on invoice %3. Record it anyway?")
                             .arg(TextRules::currencyText(amount), TextRules::currencyText(m_invoice.open()),
                                  m_invoice.number),
                         MessageBox::YesNo, MessageBox::Question, QString(),
                         MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    DbError err;
    // When storing fails, the dialog stays open with what was typed, so that Save can be tried
    // again.
    if (!Invoices::addPayment(m_invoice.id, {dtpDate->date(), amount, txtNote->text().trimmed()}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdSave_Click"), QStringLiteral("frmPayment"));
        return;
    }
    accept();
}
