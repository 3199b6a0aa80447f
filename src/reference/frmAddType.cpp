/*
 * Adds an account/job type or edits and deletes a stored one, each as one row of the accttype
 * table tied to a client. The unit chosen steers the form: it decides which boxes are enabled,
 * which checks Save makes and what is stored for the counting rule. PopForm loads a row and
 * remembers its rate and unit; Save compares them with the new ones through settleJobsOfType(),
 * because jobs without a rate of their own are billed at the type's. The statements then run in a
 * fixed order: old rate to the jobs, the type itself, new rate to the jobs.
 */
#include "reference/frmAddType.h"

#include "domain/Currency.h"
#include "domain/DocumentCount.h"
#include "domain/TextRules.h"
#include "domain/Turnaround.h"
#include "domain/Unit.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/Invoices.h"
#include "storage/ListedJobs.h"
#include "storage/ReferenceData.h"
#include "storage/modMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::MessageBox;

namespace {
// The ID of a type not saved yet.
const QString kNoType = QStringLiteral("\u2014");
} // namespace

frmAddType::frmAddType(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddType"));
    setWindowTitle(QStringLiteral("Add Account/Job Type"));

    // Top to bottom: ID, client, name, rate, unit, characters per line.
    static const struct {
        // The number is the index in lblLabels, not the row: the third row, "Name:", is
        // lblLabels(4). Object names follow the index, so rows can move without renaming a label.
        int label;
        const char* caption;
    } rows[6] = {{0, "ID:"}, {1, "Client:"}, {4, "Name:"}, {2, "Rate:"}, {3, "Unit:"}, {5, "Char/line:"}};
    for (int r = 0; r < 6; ++r) {
        const int i = rows[r].label;
        lblLabels[i] = platform::plainLabel(QString::fromLatin1(rows[r].caption), this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
    }
    lblID = platform::plainLabel(kNoType, this);
    // Save and Delete compare this text with kNoType to tell a new type from a loaded one; PopForm
    // replaces the dash with the ID.
    lblID->setObjectName(QStringLiteral("lblID"));
    cmbAcct = new QComboBox(this);
    cmbAcct->setObjectName(QStringLiteral("cmbAcct"));
    Layouts::nameList(cmbAcct, 30);
    for (int i = 0; i < 3; ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields(%1)").arg(i));
    }
    cmbUnit = new QComboBox(this);
    cmbUnit->setObjectName(QStringLiteral("cmbUnit"));
    lblIncrement = platform::plainLabel(QStringLiteral("Billing increment:"), this);
    lblIncrement->setObjectName(QStringLiteral("lblIncrement"));
    cmbIncrement = new QComboBox(this);
    cmbIncrement->setObjectName(QStringLiteral("cmbIncrement"));
    // The minutes travel as item data, which is what Save stores and PopForm looks up. 1 minute
    // stands first because PopForm falls back on index 0.
    for (int minutes : {1, 6, 10, 15, 30, 60})
        cmbIncrement->addItem(
            minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes), minutes);
    lblCountRule = platform::plainLabel(QStringLiteral("Counting rule:"), this);
    lblCountRule->setObjectName(QStringLiteral("lblCountRule"));
    cmbCountRule = new QComboBox(this);
    cmbCountRule->setObjectName(QStringLiteral("cmbCountRule"));
    // The rule's number goes in as item data, so a stored rule is found by its value and not by
    // its place in the list.
    for (DocumentCount::Rule rule : DocumentCount::rules())
        cmbCountRule->addItem(DocumentCount::ruleName(rule), int(rule));
    lblTurnaround = platform::plainLabel(QStringLiteral("Turnaround (hours):"), this);
    lblTurnaround->setObjectName(QStringLiteral("lblTurnaround"));
    txtTurnaround = new QLineEdit(this);
    txtTurnaround->setObjectName(QStringLiteral("txtTurnaround"));
    // A blank box is stored as null, and the grey text tells the user that the client's turnaround
    // then applies.
    txtTurnaround->setPlaceholderText(QStringLiteral("client's"));
    Layouts::widthInChars(txtTurnaround, 10);
    chkStat = new QCheckBox(QStringLiteral("STAT"), this);
    chkStat->setObjectName(QStringLiteral("chkStat"));
    // The client, the name and the counting rule as wide as the longest the lists show in full; rate
    // and characters a number each.
    Layouts::widthInChars(cmbAcct, 36);
    Layouts::widthInChars(txtFields[0], 36);
    Layouts::widthInChars(txtFields[1], 10);
    Layouts::widthInChars(txtFields[2], 10);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, Delete or Cancel would become the default button while it has the focus,
        // and Enter would no longer mean Save.
        b->setAutoDefault(false);
        return b;
    };
    cmdSave = button(QStringLiteral("&Save"), "cmdSave");
    // Enter saves, Escape cancels.
    cmdSave->setDefault(true);
    cmdDelete = button(QStringLiteral("&Delete"), "cmdDelete");
    cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel");

    // Top to bottom as the labels above, then the increment and the counting rule: the wide fields
    // take the whole width, the short ones their own.
    auto* grid = new QGridLayout(this);
    // Runs parallel to rows above: entry r here stands beside the label of rows[r], so the two
    // arrays must be changed together.
    QWidget* fields[6] = {lblID, cmbAcct, txtFields[0], txtFields[1], cmbUnit, txtFields[2]};
    for (int r = 0; r < 6; ++r) {
        // Rows 1 and 2, the client and the name, keep the full width; the others are aligned left,
        // which holds them at their own size.
        Layouts::labelled(grid, r, lblLabels[rows[r].label], fields[r], 2);
        if (r != 1 && r != 2)
            grid->setAlignment(fields[r], Qt::AlignLeft);
    }
    Layouts::labelled(grid, 6, lblIncrement, cmbIncrement, 2);
    grid->setAlignment(cmbIncrement, Qt::AlignLeft);
    Layouts::labelled(grid, 7, lblCountRule, cmbCountRule, 2);
    grid->addWidget(lblTurnaround, 8, 0);
    lblTurnaround->setBuddy(txtTurnaround);
    grid->addLayout(Layouts::row({txtTurnaround, chkStat}), 8, 1, 1, 2);
    grid->addLayout(Layouts::row({cmdSave, cmdDelete, cmdCancel}, Layouts::Align::Right), 9, 0, 1, 3);
    Layouts::fixedToContents(this);
    // Down the form as it reads: the unit before the characters per line it decides on.
    const QWidgetList order = {cmbAcct,      txtFields[0],  txtFields[1], cmbUnit, txtFields[2], cmbIncrement,
                               cmbCountRule, txtTurnaround, chkStat,      cmdSave, cmdDelete,    cmdCancel};
    // Each call links one pair, so the pairs must run from first to last to make a single chain.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    connect(cmdSave, &QPushButton::clicked, this, &frmAddType::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmAddType::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddType::cmdCancel_Click);

    // The client list has to be filled before PopForm can be called, as that looks the type's
    // client up in it.
    PopAcct();
    for (Unit unit : Units::all())
        cmbUnit->addItem(Units::stored(unit), int(unit));
    cmbUnit->setCurrentIndex(0);
    // Only time is billed in increments, and only documents billed by the line are counted.
    auto followUnit = [this] {
        // With Hourly the increment is open and the counting rule greyed, with Line the other way
        // round, and with another unit both are greyed.
        const bool hourly = chosenUnit() == Unit::Hourly;
        lblIncrement->setEnabled(hourly);
        cmbIncrement->setEnabled(hourly);
        const bool byLine = chosenUnit() == Unit::Line;
        lblCountRule->setEnabled(byLine);
        cmbCountRule->setEnabled(byLine);
        // Must come after the rule box is enabled or disabled, because countsGrossLines() reads
        // that state.
        followCountRule();
    };
    connect(cmbUnit, &QComboBox::currentIndexChanged, this, followUnit);
    connect(cmbCountRule, &QComboBox::currentIndexChanged, this, &frmAddType::followCountRule);
    // The units were added before the signal was connected, so the first choice has not been
    // followed yet; this call brings the boxes in line with it.
    followUnit();
    // Nothing is stored yet to delete. PopForm enables the button again.
    cmdDelete->setEnabled(false);
}

// Reads the number stored as item data, so the texts and the order of the list do not matter.
Unit frmAddType::chosenUnit() const {
    return Unit(cmbUnit->currentData().toInt());
}

// The chosen rule counts only while its box is enabled, that is, while the unit is Line. An hourly
// type that still has the gross-line rule selected gives false.
bool frmAddType::countsGrossLines() const {
    return cmbCountRule->isEnabled() &&
           cmbCountRule->currentData().toInt() == int(DocumentCount::Rule::GrossLines);
}

// Runs on a change of the rule and, through the constructor's followUnit, on a change of the unit.
void frmAddType::followCountRule() {
    // A gross-line count is the lines themselves: one "character" makes one line. What was typed
    // comes back when the rule or the unit changes again.
    const bool gross = countsGrossLines();
    // Acts only when the state flips. With 65 typed, choosing gross lines puts 65 aside and shows
    // 1; leaving it brings 65 back. Without the test a second call in the gross state would put
    // the 1 aside and lose the 65.
    if (gross != m_grossShown) {
        if (gross) {
            m_typedCharLine = txtFields[2]->text();
            txtFields[2]->setText(QStringLiteral("1"));
        } else {
            txtFields[2]->setText(m_typedCharLine);
        }
        m_grossShown = gross;
    }
    // Only a Line type's lines are made of characters: the other units ignore the box.
    txtFields[2]->setEnabled(chosenUnit() == Unit::Line && !gross);
}

void frmAddType::PopAcct() {
    ReferenceData::Items clients;
    DbError err;
    if (!ReferenceData::clients(&clients, &err))
        return;
    // The client's ID is the item data: PopForm finds the type's client by it, and Save stores it.
    for (const ReferenceData::Item& c : clients)
        cmbAcct->addItem(c.name, c.id);
    // The one client there is needs no choosing.
    cmbAcct->setCurrentIndex(cmbAcct->count() == 1 ? 0 : -1);
}

// The order of the steps matters, since setting the unit or the rule fires the handlers that
// enable boxes and rewrite the characters per line.
void frmAddType::PopForm(long iID) {
    m_iID = iID;
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("select acctID,accttype,acctrate,acctunit,acctcharline,acctincrement,"
                                "acctcountrule,acctturnaround,acctstat from accttype where id=?"),
                 {qlonglong(iID)}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("PopForm"), QStringLiteral("frmAddType"));
        return;
    }
    if (!rs.Eof()) {
        lblID->setText(QString::number(iID));
        const qlonglong acct = rs.Fields(0).toLongLong();
        // Clears the choice first, so a type whose client is not in the list shows none, and Save
        // then asks for one, instead of showing the single client PopAcct may have preselected.
        cmbAcct->setCurrentIndex(-1);
        for (int i = 0; i < cmbAcct->count(); ++i) {
            // A null client reads as 0 in acct, so the null test keeps it from matching by number.
            if (!rs.Fields(0).isNull() && cmbAcct->itemData(i).toLongLong() == acct) {
                cmbAcct->setCurrentIndex(i);
                break;
            }
        }
        txtFields[0]->setText(rs.Fields(1).toString());
        const QVariant rate = rs.Fields(2);
        // A Currency value needs its own conversion to text; a rate of another type, null
        // included, goes through the variant's.
        txtFields[1]->setText(rate.userType() == qMetaTypeId<Currency>()
                                  ? rate.value<Currency>().toPlainString()
                                  : rate.toString());
        // The rate and unit as stored, kept apart from the boxes: settleJobsOfType() compares
        // against them, and Save gives this rate to jobs that are to stay at the old one.
        m_storedRate = rate;
        m_storedUnit = Units::fromStored(rs.Fields(3).toString());
        const int unit = cmbUnit->findData(int(m_storedUnit));
        if (unit >= 0)
            cmbUnit->setCurrentIndex(unit);
        // Goes in before the counting rule. If that then switches to gross lines,
        // followCountRule() puts this number aside and shows 1; in the opposite order this text
        // would overwrite the 1.
        txtFields[2]->setText(rs.Fields(4).toString());
        const int increment = cmbIncrement->findData(rs.Fields(5).toInt());
        // An increment the list does not offer falls back to the first entry: 20 is not found,
        // gives -1 and shows as 1 minute. A null reads as 0 and ends up there too.
        cmbIncrement->setCurrentIndex(increment >= 0 ? increment : 0);
        cmbCountRule->setCurrentIndex(
            cmbCountRule->findData(int(DocumentCount::ruleFromCode(rs.Fields(6).toInt()))));
        // Null leaves the box blank for the client's turnaround, while a stored 0 would show as
        // "0".
        txtTurnaround->setText(rs.Fields(7).isNull() ? QString() : QString::number(rs.Fields(7).toInt()));
        chkStat->setChecked(rs.Fields(8).toInt() != 0);
    }
    cmdDelete->setEnabled(true);
    setWindowTitle(QStringLiteral("Edit Account/Job Type"));
}

// saved() goes out after the dialog is hidden, and after Save has set the change and its name, so
// a slot can read both.
void frmAddType::closeAndList() {
    accept();
    emit saved();
}

// Works in stages: check the boxes, settle what happens to the type's jobs, note the row as it
// was, write, note it as it is, close. Until the settling is done nothing has been written.
void frmAddType::cmdSave_Click() {
    // Every refusal keeps the dialog open with what was typed, and writes nothing.
    auto refuse = [](QWidget* box, const QString& message) {
        MessageBox::show(message);
        box->setFocus();
        return;
    };
    const bool byLine = chosenUnit() == Unit::Line;
    if (byLine && txtFields[2]->text().trimmed().isEmpty())
        return refuse(txtFields[2], QStringLiteral("Please enter how many characters constitute a line."));
    qint64 charLine = 0;
    // For other units charLine stays 0 and goes unused. For a line type 1 and 1000 pass and 0 and
    // 1001 are refused; a gross-line type passes with the 1 that followCountRule() put in the box.
    if (byLine &&
        (!TextRules::parseWhole(txtFields[2]->text(), &charLine) || charLine < 1 || charLine > 1000))
        return refuse(txtFields[2],
                      QStringLiteral("Characters per line must be a whole number from 1 to 1,000."));
    Currency rate;
    // A blank rate is allowed and stored as null, which is not the same as a rate of 0.
    const bool hasRate = !txtFields[1]->text().trimmed().isEmpty();
    if (hasRate && !TextRules::parseMoney(txtFields[1]->text(), &rate))
        return refuse(txtFields[1], QStringLiteral("Please enter the rate as an amount, for example %1.")
                                        .arg(TextRules::exampleAmount()));
    if (hasRate && rate.units < 0)
        return refuse(txtFields[1], QStringLiteral("The rate cannot be negative."));
    std::optional<int> hours;
    if (!Turnaround::parseHours(txtTurnaround->text(), &hours))
        return refuse(txtTurnaround, Turnaround::hoursRefusal());
    // A type always belongs to a client.
    if (cmbAcct->currentIndex() < 0)
        return refuse(cmbAcct, QStringLiteral("Please choose the client this acct/type belongs to."));
    // The other units do not count lines: they keep a number the box holds, and ignore anything else.
    qint64 typedCharLine = 0;
    // A line type stores the checked number. For the others "65" is kept as 65 and "abc" becomes
    // null without a message, as the limits do not apply to them.
    const QVariant charLineParam = byLine ? QVariant(charLine)
                                   : TextRules::parseWhole(txtFields[2]->text(), &typedCharLine)
                                       ? QVariant(typedCharLine)
                                       : QVariant();
    // The order is that of the columns in both statements below, and the rate is also taken from
    // here by its index 2; moving an entry means changing all of these. A type not billed by the
    // line gets the WithSpaces rule, whatever the greyed box shows.
    const QVariantList values = {cmbAcct->currentData(),
                                 txtFields[0]->text(),
                                 hasRate ? QVariant::fromValue(rate) : QVariant(),
                                 charLineParam,
                                 Units::stored(chosenUnit()),
                                 cmbIncrement->currentData(),
                                 byLine ? cmbCountRule->currentData()
                                        : QVariant(int(DocumentCount::Rule::WithSpaces)),
                                 hours ? QVariant(*hours) : QVariant(),
                                 chkStat->isChecked() ? 1 : 0};
    const bool adding = lblID->text() == kNoType;
    const bool editing = !adding;
    // At most one of these becomes true, and both stay false for a new type, when neither rate nor
    // unit changed, or when no job is free to take a rate.
    bool applyNew = false, pinOld = false;
    if (editing && !settleJobsOfType(values.at(2), &applyNew, &pinOld))
        return;
    // Has to be taken before the type is written, while the old values are still in the table. A
    // new type has no ID yet, so 0 is passed.
    m_change = RowChanges::before(modMain::sDBConn, QStringLiteral("accttype"), adding ? 0 : m_iID);
    // Jobs that have no rate of their own yet are billed at the type's: they keep the old one first.
    if (pinOld && !modMain::ActionQry(
                      QStringLiteral("update jobs set jobrate=? where jobtypeid=? and jobrate is null") +
                          Invoices::freeJobCondition(),
                      {m_storedRate, qlonglong(m_iID)}))
        return;
    const bool saved =
        editing ? modMain::ActionQry(
                      QStringLiteral("update accttype set acctid=?,accttype=?,acctrate=?,acctcharline=?,"
                                     "acctunit=?,acctincrement=?,acctcountrule=?,acctturnaround=?,acctstat=? "
                                     "where ID=?"),
                      values + QVariantList{qlonglong(m_iID)})
                : modMain::ActionQry(
                      QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctcharline,"
                                     "acctunit,acctincrement,acctcountrule,acctturnaround,acctstat) values "
                                     "(?,?,?,?,?,?,?,?,?)"),
                      values);
    // A statement the database refused leaves the dialog open with the type as typed.
    if (!saved) {
        // A refused statement changed nothing, so no change may be left behind for Undo to offer.
        m_change.clear();
        return;
    }
    // Invoiced jobs keep the rate they were billed at.
    if (applyNew && !modMain::ActionQry(QStringLiteral("update jobs set jobrate=? where jobtypeid=?") +
                                            Invoices::freeJobCondition(),
                                        {values.at(2), qlonglong(m_iID)}))
        return;
    // Completes the change begun by before(), so it has to follow the type's own statement.
    RowChanges::after(modMain::sDBConn, &m_change);
    // A new rate given to the type's jobs too is not taken back with the type alone: no Undo for it.
    if (applyNew)
        m_change.clear();
    // The name is set before closeAndList() emits saved(), so that a slot asking for it gets this
    // save's text.
    m_changeText =
        (adding ? QStringLiteral("Add type %1") : QStringLiteral("Edit type %1")).arg(txtFields[0]->text());
    closeAndList();
}

// False means Save must stop, either because the new unit is refused or because a count could not
// be read; the reason has been shown by then. True lets it go on, with one of the flags set if the
// user was asked about the rate.
bool frmAddType::settleJobsOfType(const QVariant& rate, bool* applyNew, bool* pinOld) {
    const bool unitChanged = chosenUnit() != m_storedUnit;
    // Null and a value differ, two nulls do not, and two values are compared as amounts. Going
    // from no rate to a rate of 0 is therefore a change.
    const bool rateChanged = rate.isNull() != m_storedRate.isNull() ||
                             (!rate.isNull() && rate.value<Currency>() != m_storedRate.value<Currency>());
    if (!unitChanged && !rateChanged)
        return true;
    // Every job of the type, listed or not: each is billed by the type's unit.
    Recordset rs;
    DbError err;
    // This count includes invoiced jobs, as a change of unit would touch their amounts too.
    if (!rs.Open(modMain::sDBConn, QStringLiteral("select count(*) from jobs where jobtypeid=?"),
                 {qlonglong(m_iID)}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdSave_Click"), QStringLiteral("frmAddType"));
        return false;
    }
    const qlonglong jobs = rs.Eof() ? 0 : rs.Fields(0).toLongLong();
    if (jobs == 0)
        return true;
    const QString counted = jobs == 1 ? QStringLiteral("1 job") : QStringLiteral("%1 jobs").arg(jobs);
    // The unit is judged before the rate: when both changed, the user gets this refusal and is not
    // asked about the rate.
    if (unitChanged) {
        MessageBox::show(
            QStringLiteral("The unit of this acct/type cannot be changed while it has jobs (it has "
                           "%1): their amounts are billed by it.\r\nSet the unit back to %2, or "
                           "add a new acct/type with the unit you need.")
                .arg(counted, Units::stored(m_storedUnit)),
            MessageBox::Ok, MessageBox::Exclamation);
        cmbUnit->setFocus();
        return false;
    }
    // Only the jobs no invoice holds may take the new rate; with none, there is nothing to ask.
    qlonglong free = 0;
    // With 5 jobs of which 2 are on an invoice, the count above is 5, and the question below
    // speaks of 3.
    if (!Invoices::countFreeJobsOfType(m_iID, &free, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdSave_Click"), QStringLiteral("frmAddType"));
        return false;
    }
    if (free == 0)
        return true;
    // A No does not mean leaving the jobs alone: it sets pinOld, and Save writes the old rate into
    // the free jobs that have none. Otherwise they would follow the type to its new rate.
    const QString freeCounted = free == 1 ? QStringLiteral("1 job") : QStringLiteral("%1 jobs").arg(free);
    *applyNew =
        MessageBox::show(
            QStringLiteral("Apply the new rate to the %1 of this type not on an invoice?").arg(freeCounted),
            MessageBox::YesNo, MessageBox::Question, QString(),
            MessageBox::AnswerNo) == MessageBox::AnswerYes;
    *pinOld = !*applyNew;
    return true;
}

// The invoice check comes before the question, so the user is not asked to confirm a delete that
// would then be refused.
void frmAddType::cmdDelete_Click() {
    if (lblID->text() == kNoType)
        return;
    bool invoiced = false;
    DbError err;
    // When the invoices cannot be read the delete stops, since an unknown answer must not pass for
    // "not invoiced".
    if (!Invoices::typeInvoiced(m_iID, &invoiced, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdDelete_Click"), QStringLiteral("frmAddType"));
        return;
    }
    if (invoiced) {
        MessageBox::show(QStringLiteral("This acct/type has jobs on an invoice, so it cannot be deleted."),
                         MessageBox::Ok, MessageBox::Exclamation);
        return;
    }
    qlonglong jobs = 0;
    // The count goes into the question, so a failed read ends here rather than asking with a wrong
    // number.
    if (!ListedJobs::countOfType(m_iID, &jobs, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdDelete_Click"), QStringLiteral("frmAddType"));
        return;
    }
    if (MessageBox::show(ListedJobs::deleteQuestion(QStringLiteral("acct/type"), jobs), MessageBox::YesNo,
                         MessageBox::Exclamation, QStringLiteral("Just a minute there!"),
                         MessageBox::AnswerNo) == MessageBox::AnswerYes)
        modMain::ActionQry(QStringLiteral("DELETE from accttype where id=?"), {wholeParam(lblID->text())});
    closeAndList();
}

// Closes without writing and without saved(), so lists are not told to read again.
void frmAddType::cmdCancel_Click() {
    reject();
}
