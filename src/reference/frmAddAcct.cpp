#include "reference/frmAddAcct.h"

#include "core/ListedJobs.h"
#include "core/modMain.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::MessageBox;
using Twips::place;

namespace {
const QString kNoClient = QStringLiteral("..");
}

frmAddAcct::frmAddAcct(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddAcct"));
    setWindowTitle(QStringLiteral("Add Client"));
    setFixedSize(Twips::toPx(4800), Twips::toPx(1800));

    Label1 = platform::plainLabel(QStringLiteral("ID:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 240, 240, 600, 255);
    lblID = platform::plainLabel(kNoClient, this);
    lblID->setObjectName(QStringLiteral("lblID"));
    place(lblID, 960, 240, 1200, 255);
    Label3 = platform::plainLabel(QStringLiteral("Name:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    place(Label3, 240, 660, 600, 255);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    place(txtName, 960, 630, 3600, 315);

    auto button = [this](const QString& text, const char* name, int left) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        place(b, left, 1200, 1095, 375);
        return b;
    };
    cmdSave = button(QStringLiteral("&Save"), "cmdSave", 960);
    // Enter saves, Escape cancels.
    cmdSave->setDefault(true);
    cmdDelete = button(QStringLiteral("&Delete"), "cmdDelete", 2160);
    cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel", 3360);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddAcct::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmAddAcct::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddAcct::cmdCancel_Click);
}

bool frmAddAcct::event(QEvent* e) {
    // Each activation: without a loaded client there is nothing to delete.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && lblID->text() == kNoClient)
        cmdDelete->setEnabled(false);
    return QDialog::event(e);
}

void frmAddAcct::PopForm(long iID) {
    m_iID = iID;
    Recordset rs;
    DbError err;
    if (rs.Open(modMain::sDBConn, QStringLiteral("select acctname from jobacct where id=?"), {qlonglong(iID)},
                &err) &&
        !rs.Eof()) {
        lblID->setText(QString::number(iID));
        txtName->setText(rs.Fields(0).toString());
    }
    setWindowTitle(QStringLiteral("Edit Client"));
}

void frmAddAcct::closeAndList() {
    accept();
    emit saved();
}

void frmAddAcct::cmdSave_Click() {
    if (lblID->text() != kNoClient)
        modMain::ActionQry(QStringLiteral("update jobacct set acctname=? where ID=?"),
                           {txtName->text(), qlonglong(m_iID)});
    else
        modMain::ActionQry(QStringLiteral("insert into jobacct (acctname) values (?)"), {txtName->text()});
    closeAndList();
}

void frmAddAcct::cmdDelete_Click() {
    if (lblID->text() == kNoClient)
        return;
    // The user learns how many jobs the delete hides before agreeing to it.
    qlonglong jobs = 0;
    DbError err;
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

void frmAddAcct::cmdCancel_Click() {
    reject();
}
