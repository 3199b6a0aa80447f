/*
 * Shows the jobs of one job date that still carry the unsubmitted marker and writes a typed date
 * and time over that marker for the selected ones. The constructor fills the date box; choosing a
 * date there, by hand or through choose(), runs cmbDate_Click, which has listReferences fill the
 * list. Each list item carries its job's id, and cmdSave_Click works from those ids, not from the
 * text shown. Changes that took effect gather in m_stamped over all saves of the dialog, so the
 * caller can undo them together.
 */
#include "jobrecords/frmUpload.h"

#include "domain/TextRules.h"
#include "platform/FocusHighlight.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/Database.h"
#include "storage/Invoices.h"
#include "storage/ListedJobs.h"
#include "storage/modMain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MessageBox;

namespace {
// The value of jobuploaded that means unsubmitted. Both queries and the condition of the update
// use it, so they must agree on it.
const QString kNotSubmitted = QStringLiteral(".");
}

frmUpload::frmUpload(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmUpload"));
    setWindowTitle(QStringLiteral("Jobs Submitted"));
    auto label = [this](const QString& text) { return platform::plainLabel(text, this); };
    QLabel* dateHelp = label(QStringLiteral("Select date you wish to display in the list below"));
    cmbDate = new QComboBox(this);
    cmbDate->setObjectName(QStringLiteral("cmbDate"));
    Layouts::widthInChars(cmbDate, 12);
    QLabel* listHelp = label(QStringLiteral("Select jobs you have recently submitted."));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // A click selects or deselects one reference; any number can be selected.
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->setMinimumHeight(8 * List1->fontMetrics().lineSpacing());
    QLabel* stampHelp = label(QStringLiteral("Enter submitted date & time:"));
    QLabel* dateLabel = label(QStringLiteral("Date:"));
    txtDate = new QLineEdit(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    Layouts::widthInChars(txtDate, 10);
    QLabel* timeLabel = label(QStringLiteral("Time:"));
    txtTime = new QLineEdit(this);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    // Each box named by the line above it or beside it.
    dateHelp->setBuddy(cmbDate);
    List1->setAccessibleName(QStringLiteral("Jobs not yet submitted"));
    dateLabel->setBuddy(txtDate);
    timeLabel->setBuddy(txtTime);
    Layouts::widthInChars(txtTime, 8);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Dialog buttons are auto-default unless told otherwise, and a focused one would then take
        // Enter away from the default button.
        b->setAutoDefault(false);
        return b;
    };
    cmdSave = button(QStringLiteral("&Save"), "cmdSave");
    // Enter saves, Escape closes.
    cmdSave->setDefault(true);
    cmdClose = button(QStringLiteral("&Close/Done"), "cmdClose");

    // Top to bottom: the date to list, the references, the stamp to give them, the buttons.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dateHelp);
    layout->addLayout(Layouts::row({cmbDate}));
    layout->addWidget(listHelp);
    // The stretch of 1 gives the list the extra height when the dialog grows.
    layout->addWidget(List1, 1);
    layout->addWidget(stampHelp);
    layout->addLayout(Layouts::row({dateLabel, txtDate, timeLabel, txtTime}));
    layout->addLayout(Layouts::row({cmdSave, cmdClose}, Layouts::Align::Right));

    setTabOrder(cmbDate, List1);
    setTabOrder(List1, txtDate);
    setTabOrder(txtDate, txtTime);
    setTabOrder(txtTime, cmdSave);
    setTabOrder(cmdSave, cmdClose);
    platform::FocusHighlight::install(txtDate);
    platform::FocusHighlight::install(txtTime);

    // Index -1 means that no date is chosen, so there is nothing to list.
    connect(cmbDate, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cmbDate_Click();
    });
    connect(cmdSave, &QPushButton::clicked, this, &frmUpload::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmUpload::cmdClose_Click);

    // Load
    txtTime->setText(QStringLiteral("12:00"));
    PopDateCombo();
}

void frmUpload::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cmbDate->setFocus(Qt::OtherFocusReason);
}

// Appends the dates without clearing the box, so it expects an empty one. If the query fails, the
// error is reported and the box stays without dates.
void frmUpload::PopDateCombo() {
    Recordset rs;
    DbError err;
    // The conditions match those in listReferences apart from the date, so a date is offered only
    // if it had a job to list when the box was filled.
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("select distinct jobs.jobdate") + ListedJobs::fromSql() +
                     QStringLiteral(" and jobs.jobuploaded=?") + Invoices::freeJobCondition(),
                 {kNotSubmitted}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("PopDateCombo"), QStringLiteral("frmUpload"));
        return;
    }
    // The first item added to an empty combo box becomes current and signals it, which would run
    // cmbDate_Click before the user chose anything. The blocker lasts to the end of the method and
    // so covers the reset to -1 too.
    const QSignalBlocker quiet(cmbDate);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QVariant d = rs.Fields(0);
        // Dates are written with dateText because choose() looks them up by that same text. Any
        // other value is shown as stored, and cmbDate_Click refuses it if it can't be parsed.
        cmbDate->addItem(d.userType() == QMetaType::QDate ? TextRules::dateText(d.toDate()) : d.toString());
    }
    cmbDate->setCurrentIndex(-1);
}

// The list is cleared before the query, so a failure leaves it empty rather than showing another
// date's jobs.
void frmUpload::listReferences(const QDate& date) {
    List1->clear();
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("select jobs.id,jobs.jobreference") + ListedJobs::fromSql() +
                     QStringLiteral(" and jobs.jobdate=? and jobs.jobuploaded=?") +
                     Invoices::freeJobCondition(),
                 {date, kNotSubmitted}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmbDate_Click"), QStringLiteral("frmUpload"));
        return;
    }
    // Each job is one item that stamps that job alone. A reference the list holds more than once
    // (compared as the database compares text: ASCII letters without regard to case) shows its job's
    // id, so that the user can tell which is which.
    QHash<QByteArray, int> uses;
    // The first pass only counts, since the first of two equal references can't be known as
    // repeated until all rows are read. For example, AB1 and ab1 share the key ab1 with a count of
    // 2, so both show their job ids.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        ++uses[rs.Fields(1).toString().toUtf8().toLower()];
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QString ref = rs.Fields(1).toString();
        const qlonglong id = rs.Fields(0).toLongLong();
        const bool repeated = uses.value(ref.toUtf8().toLower()) > 1;
        auto* item = new QListWidgetItem(repeated ? ref + QStringLiteral("  (job %1)").arg(id) : ref, List1);
        // The id is what choose() and cmdSave_Click identify the job by; the text may have the job
        // number added.
        item->setData(Qt::UserRole, id);
    }
}

// If the box doesn't offer the day, nothing changes.
void frmUpload::choose(const QDate& day, qlonglong id) {
    const int at = cmbDate->findText(TextRules::dateText(day));
    if (at < 0)
        return;
    {
        // Setting the index signals only when it changes. With the signal blocked and
        // cmbDate_Click called directly, the list is filled exactly once in either case.
        const QSignalBlocker quiet(cmbDate);
        cmbDate->setCurrentIndex(at);
    }
    cmbDate_Click();
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setSelected(List1->item(i)->data(Qt::UserRole).toLongLong() == id);
}

void frmUpload::cmbDate_Click() {
    QDate date;
    if (!TextRules::parseDate(cmbDate->currentText(), &date)) {
        List1->clear();
        MessageBox::show(QStringLiteral("The date in the drop down box is not a date."));
        return;
    }
    listReferences(date);
    // Proposes the job date as the submission date, replacing whatever was typed there before.
    txtDate->setText(cmbDate->currentText());
}

// All checks come before the first update, so a refused entry leaves every job untouched.
void frmUpload::cmdSave_Click() {
    if (cmbDate->currentText().isEmpty() || txtDate->text().isEmpty() || txtTime->text().isEmpty()) {
        MessageBox::show(QStringLiteral(
            "Make sure a date is selected in the drop down box and both a date and time are entered."));
        return;
    }
    // Kept for listing the same job date again after a partial save. Going through cmbDate_Click
    // instead would overwrite the typed submission date.
    QDate listed;
    QDate submitted;
    QTime at;
    if (!TextRules::parseDate(cmbDate->currentText(), &listed)) {
        MessageBox::show(QStringLiteral("The date in the drop down box is not a date."));
        return;
    }
    // The parsed date and time serve only as checks; the stamp is built from the text, so 8/7/2004
    // and 12:00 are stored as "8/7/2004 12:00".
    if (!TextRules::parseDate(txtDate->text(), &submitted)) {
        MessageBox::show(
            QStringLiteral("Please enter the submitted date as month/day/year, for example 8/7/2004."));
        txtDate->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!TextRules::parseTime(txtTime->text(), &at)) {
        MessageBox::show(QStringLiteral("Please enter the submitted time as 2:30 PM or 14:30."));
        txtTime->setFocus(Qt::OtherFocusReason);
        return;
    }

    // The stamp is the date and the time as typed.
    const QString stamp = txtDate->text() + QLatin1Char(' ') + txtTime->text();
    int marked = 0;
    for (int i = 0; i < List1->count(); ++i) {
        QListWidgetItem* item = List1->item(i);
        if (!item->isSelected())
            continue;
        // Only a job whose update took effect counts as marked; Undo gives it back its unsubmitted state.
        RowChanges::Change one = RowChanges::before(modMain::sDBConn, QStringLiteral("jobs"),
                                                    item->data(Qt::UserRole).toLongLong());
        // The condition on the marker keeps a stamp that the job was given since the list was
        // filled from being overwritten.
        if (modMain::ActionQry(QStringLiteral("update jobs set jobuploaded=? where id=? and jobuploaded=?"),
                               {stamp, item->data(Qt::UserRole), kNotSubmitted})) {
            ++marked;
            RowChanges::after(modMain::sDBConn, &one);
            m_stamped += one;
        }
    }
    // Compares with the jobs listed, not those selected: with 3 of 5 stamped the dialog stays open
    // and lists the other 2.
    if (marked == List1->count()) {
        accept();
        emit saved();
        return;
    }
    // The stamped jobs drop out; the date and time stay as typed for the next ones.
    listReferences(listed);
}

// Closing takes back no earlier save; jobs already stamped stay so and remain in stamped().
void frmUpload::cmdClose_Click() {
    reject();
}
