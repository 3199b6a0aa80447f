/*
 * Adds a client or edits and deletes a stored one, each as one row of the jobacct table. The text
 * of lblID carries the mode: while it shows the dash, Save inserts, and once PopForm has put a
 * row's number there, Save updates that row and Delete can remove it. Save checks the boxes first,
 * then takes the row's state before and after its statement as the change offered for Undo, closes
 * the dialog and emits saved(). PopForm has to run before the dialog is shown, or event() will
 * have switched Delete off.
 */
#include "reference/frmAddAcct.h"

#include "domain/Turnaround.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/Invoices.h"
#include "storage/ListedJobs.h"
#include "storage/modMain.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using platform::MessageBox;

namespace {
// The ID of a client not saved yet.
const QString kNoClient = QStringLiteral("\u2014");
} // namespace

frmAddAcct::frmAddAcct(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddAcct"));
    setWindowTitle(QStringLiteral("Add Client"));

    Label1 = platform::plainLabel(QStringLiteral("ID:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Save, Delete and event() compare this label's text with kNoClient to tell a new client from
    // a loaded one, so no other text than the dash or the ID belongs here.
    lblID = platform::plainLabel(kNoClient, this);
    lblID->setObjectName(QStringLiteral("lblID"));
    Label3 = platform::plainLabel(QStringLiteral("Name:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    // A name as long as the longest the list shows in full.
    Layouts::widthInChars(txtName, 36);
    txtAddress = new QPlainTextEdit(this);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    // Tab moves on to the next box instead of going into the address as a character.
    txtAddress->setTabChangesFocus(true);
    Layouts::widthInChars(txtAddress, 36);
    // Room for three lines of text: with a line spacing of 16 and a frame of 1 the height is 48 +
    // 2 + 8 = 58 pixels.
    txtAddress->setFixedHeight(txtAddress->fontMetrics().lineSpacing() * 3 + 2 * txtAddress->frameWidth() +
                               8);
    txtEmail = new QLineEdit(this);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    txtTerms = new QLineEdit(this);
    txtTerms->setObjectName(QStringLiteral("txtTerms"));
    txtTerms->setPlaceholderText(QStringLiteral("the default"));
    Layouts::widthInChars(txtTerms, 12);
    lblTurnaround = platform::plainLabel(QStringLiteral("Turnaround (hours):"), this);
    lblTurnaround->setObjectName(QStringLiteral("lblTurnaround"));
    txtTurnaround = new QLineEdit(this);
    txtTurnaround->setObjectName(QStringLiteral("txtTurnaround"));
    txtTurnaround->setPlaceholderText(QStringLiteral("none"));
    Layouts::widthInChars(txtTurnaround, 8);
    chkWeekends = new QCheckBox(QStringLiteral("Count weekends"), this);
    chkWeekends->setObjectName(QStringLiteral("chkWeekends"));
    // A new client starts with weekends counted, which is also how PopForm reads a null in the
    // column.
    chkWeekends->setChecked(true);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // A dialog's push buttons are auto-default unless told otherwise: Delete or Cancel would
        // take Enter over from Save while it has the focus.
        b->setAutoDefault(false);
        return b;
    };
    cmdSave = button(QStringLiteral("&Save"), "cmdSave");
    // Enter saves, Escape cancels.
    cmdSave->setDefault(true);
    cmdDelete = button(QStringLiteral("&Delete"), "cmdDelete");
    cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel");

    auto* grid = new QGridLayout(this);
    Layouts::labelled(grid, 0, Label1, lblID);
    Layouts::labelled(grid, 1, Label3, txtName);
    // This cell holds two controls side by side, so the row is put together by hand and its label
    // gets its buddy separately.
    grid->addLayout(Layouts::row({txtTurnaround, chkWeekends}), 2, 1);
    grid->addWidget(lblTurnaround, 2, 0);
    lblTurnaround->setBuddy(txtTurnaround);
    Layouts::labelled(grid, 3, platform::plainLabel(QStringLiteral("Address:"), this), txtAddress);
    Layouts::labelled(grid, 4, platform::plainLabel(QStringLiteral("E-mail:"), this), txtEmail);
    Layouts::labelled(grid, 5, platform::plainLabel(QStringLiteral("Terms (days):"), this), txtTerms);
    grid->addLayout(Layouts::row({cmdSave, cmdDelete, cmdCancel}, Layouts::Align::Fill), 6, 1);
    Layouts::fixedToContents(this);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddAcct::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmAddAcct::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddAcct::cmdCancel_Click);
}

// Delete is switched off here and nowhere on again, so the ID must be in lblID by the first show.
// The base class still has to get the event afterwards, or the dialog would not handle it.
bool frmAddAcct::event(QEvent* e) {
    // Each activation: without a loaded client there is nothing to delete.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && lblID->text() == kNoClient)
        cmdDelete->setEnabled(false);
    return QDialog::event(e);
}

// The ID is kept as a number in m_iID for Save's update and Delete's checks, and as text in lblID
// for the tests of the mode.
void frmAddAcct::PopForm(long iID) {
    m_iID = iID;
    Recordset rs;
    DbError err;
    if (rs.Open(modMain::sDBConn,
                QStringLiteral("select acctname,acctturnaround,acctweekends from jobacct where id=?"),
                {qlonglong(iID)}, &err) &&
        !rs.Eof()) {
        lblID->setText(QString::number(iID));
        txtName->setText(rs.Fields(0).toString());
        Invoices::ClientBilling billing;
        if (Invoices::readClientBilling(iID, &billing, &err)) {
            txtAddress->setPlainText(billing.address);
            txtEmail->setText(billing.email);
            // Days below 0 stand for no terms of the client's own and show as a blank box, which
            // Save turns back into null. 0 is a real value and shows as "0".
            txtTerms->setText(billing.termsDays < 0 ? QString() : QString::number(billing.termsDays));
        }
        txtTurnaround->setText(rs.Fields(1).isNull() ? QString() : QString::number(rs.Fields(1).toInt()));
        // Null counts as ticked; a stored 0 clears the box.
        chkWeekends->setChecked(rs.Fields(2).isNull() || rs.Fields(2).toInt() != 0);
    }
    setWindowTitle(QStringLiteral("Edit Client"));
}

// accept() hides the dialog first, so slots called directly by saved() run with it off the screen.
// Under exec() they still run before the caller gets control back.
void frmAddAcct::closeAndList() {
    accept();
    emit saved();
}

// The checks come before the first statement, so a refusal leaves the database and m_change
// untouched and the dialog open with the focus in the refused box.
void frmAddAcct::cmdSave_Click() {
    std::optional<int> hours;
    if (!Turnaround::parseHours(txtTurnaround->text(), &hours)) {
        MessageBox::show(Turnaround::hoursRefusal());
        txtTurnaround->setFocus();
        return;
    }
    const QString terms = txtTerms->text().trimmed();
    bool whole = true;
    // Blank skips the conversion, so whole stays true and -1 marks "no terms". "30" gives 30;
    // "2.5" clears whole; "-5" converts but is refused as negative, which keeps it apart from the
    // -1 of a blank box.
    const int days = terms.isEmpty() ? -1 : terms.toInt(&whole);
    if (!whole || days > 3650 || (!terms.isEmpty() && days < 0)) {
        MessageBox::show(
            QStringLiteral("Please enter the payment terms as a number of days, or leave them blank "
                           "for the default of the business details."));
        txtTerms->setFocus();
        return;
    }
    // Text of nothing but spaces or line breaks is stored as null, other text without its outer
    // white space.
    auto blankNull = [](const QString& s) {
        return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed());
    };
    const QVariant turnaround = hours ? QVariant(*hours) : QVariant();
    const int weekends = chkWeekends->isChecked() ? 1 : 0;
    // The order is that of the columns in both statements below; the update adds the ID as a
    // seventh value for its where clause.
    const QVariantList fields{txtName->text(),
                              turnaround,
                              weekends,
                              blankNull(txtAddress->toPlainText()),
                              blankNull(txtEmail->text()),
                              days < 0 ? QVariant() : QVariant(days)};
    const bool adding = lblID->text() == kNoClient;
    // Has to be taken before the statement runs, while the old values are still in the table. A
    // new client has no ID yet, so 0 is passed.
    m_change = RowChanges::before(modMain::sDBConn, QStringLiteral("jobacct"), adding ? 0 : m_iID);
    if (!adding)
        modMain::ActionQry(QStringLiteral("update jobacct set acctname=?,acctturnaround=?,acctweekends=?,"
                                          "acctaddress=?,acctemail=?,acctterms=? where ID=?"),
                           fields + QVariantList{qlonglong(m_iID)});
    else
        modMain::ActionQry(
            QStringLiteral("insert into jobacct (acctname,acctturnaround,acctweekends,acctaddress,"
                           "acctemail,acctterms) values (?,?,?,?,?,?)"),
            fields);
    RowChanges::after(modMain::sDBConn, &m_change);
    // The change and its name are both in place before closeAndList() emits saved(), so a slot can
    // read them at once.
    m_changeText =
        (adding ? QStringLiteral("Add client %1") : QStringLiteral("Edit client %1")).arg(txtName->text());
    closeAndList();
}

void frmAddAcct::cmdDelete_Click() {
    if (lblID->text() == kNoClient)
        return;
    // A client billed on an invoice stays: the invoice names it.
    bool invoiced = false;
    DbError err;
    // When the invoices cannot be read the delete stops here, since an unknown answer must not
    // pass for "not invoiced".
    if (!Invoices::clientInvoiced(m_iID, &invoiced, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdDelete_Click"), QStringLiteral("frmAddAcct"));
        return;
    }
    if (invoiced) {
        MessageBox::show(QStringLiteral("This client has jobs on an invoice, so it cannot be deleted."),
                         MessageBox::Ok, MessageBox::Exclamation);
        return;
    }
    // The user learns how many jobs the delete hides before agreeing to it.
    qlonglong jobs = 0;
    if (!ListedJobs::countOfClient(m_iID, &jobs, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdDelete_Click"), QStringLiteral("frmAddAcct"));
        return;
    }
    if (MessageBox::show(ListedJobs::deleteQuestion(QStringLiteral("client"), jobs), MessageBox::YesNo,
                         MessageBox::Exclamation, QStringLiteral("Just a minute there!"),
                         MessageBox::AnswerNo) == MessageBox::AnswerYes)
        modMain::ActionQry(QStringLiteral("DELETE from jobacct where id=?"), {wholeParam(lblID->text())});
    closeAndList();
}

// Closes without saved(), so lists are not told to read again.
void frmAddAcct::cmdCancel_Click() {
    reject();
}
