/*
 * Edits one field of a job at a time. PopForm shows the frame of the field asked for and fills it
 * from the current value; Apply checks the entry, puts the field number and new value into m_field
 * and m_value and accepts the dialog. Date and time boxes are also checked when the focus leaves
 * them: eventFilter notes a bad box in m_refused and sends the focus back, and Apply and Cancel do
 * nothing while that box is still wrong. PopForm has to be called before the dialog is shown, as
 * the frames start hidden.
 */
#include "jobrecords/frmEditJob.h"

#include "domain/Currency.h"
#include "domain/JobFigures.h"
#include "domain/TextRules.h"
#include "platform/FocusHighlight.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/Database.h"
#include "storage/modMain.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using platform::MessageBox;

namespace {

// The field numbers that have a frame. They index frEdit and cmdApply and are the numbers PopForm
// and cmdApply_Click switch on; PopForm ignores the numbers between them. A new field needs an
// entry here, a caption in buildFrames and a case in both methods.
const int kIndexes[6] = {0, 2, 7, 8, 9, 10};

const QString kDateHelp = QStringLiteral("Enter values above as follows:\r\n"
                                         "     Date - enter 8/15/2004\r\n"
                                         "     Time - enter 2:30 PM or 14:30\r\n"
                                         "\r\n"
                                         "You must enter the / and :");

// A column of the type list: the text with blanks after it, cut to the column's width.
QString column(const QString& text, int blanks, int width) {
    // For example, "Smith" with 14 blanks is 19 characters long and is cut to 16, so the next
    // column starts at the same place in each such row. A longer name loses its end. The text and
    // the blanks together must reach the width for the column to be full.
    return (text + QString(blanks, QLatin1Char(' '))).left(width);
}

// Both forms match the help text beside the boxes: 15 August 2004 becomes 08/15/2004, and 2:30 PM
// becomes 14:30.
QString shortDate(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}
QString shortTime(const QTime& t) {
    return t.toString(QStringLiteral("HH:mm"));
}

} // namespace

frmEditJob::frmEditJob(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditJob"));
    setWindowTitle(QStringLiteral("Edit Job"));
    buildFrames();

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    // One field's frame at a time, all in the same place: the dialog is as large as the largest.
    auto* frames = new QStackedLayout;
    // In this mode the layout does not switch its pages by itself. The frames are hidden below,
    // and PopForm then shows the one wanted.
    frames->setStackingMode(QStackedLayout::StackAll);
    for (int i : kIndexes)
        frames->addWidget(frEdit[i]);
    for (int i : kIndexes)
        frEdit[i]->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(Layouts::row({cmdCancel}, Layouts::Align::Right));
    Layouts::fixedToContents(this);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditJob::cmdCancel_Click);

    for (QLineEdit* box :
         {txtJobDate, txtStartDate, txtStartTime, txtHr, txtMin, txtSec, txtDateSub, txtTimeSub, txtRefId})
        platform::FocusHighlight::install(box);
    // These five boxes must be the same ones isValidated names, since eventFilter acts only on a
    // box that is in both.
    for (QLineEdit* box : {txtJobDate, txtStartDate, txtStartTime, txtDateSub, txtTimeSub})
        box->installEventFilter(this);
}

// Builds the six frames with their controls and Apply buttons. The captions are indexed by field
// number, with nullptr where a number has no frame.
void frmEditJob::buildFrames() {
    static const char* const captions[11] = {
        "Job Date",       nullptr,      "Job Type",           nullptr,           nullptr, nullptr, nullptr,
        "Job Start Time", "Job Length", "Job Submitted Time", "Job Reference ID"};
    for (int i : kIndexes) {
        frEdit[i] = new QGroupBox(QString::fromLatin1(captions[i]), this);
        frEdit[i]->setObjectName(QStringLiteral("frEdit(%1)").arg(i));
        cmdApply[i] = new QPushButton(QStringLiteral("&Apply"), frEdit[i]);
        cmdApply[i]->setObjectName(QStringLiteral("cmdApply(%1)").arg(i));
        cmdApply[i]->setAutoDefault(false);
        // The field number is captured by value, so each button keeps its own after the loop has
        // moved on.
        connect(cmdApply[i], &QPushButton::clicked, this, [this, i] { cmdApply_Click(i); });
    }

    auto label = [](const QString& text, const char* name, QWidget* parent) {
        auto* lb = platform::plainLabel(text, parent);
        lb->setObjectName(QString::fromLatin1(name));
        return lb;
    };
    auto box = [](const char* name, QWidget* parent, int chars) {
        auto* b = new QLineEdit(parent);
        b->setObjectName(QString::fromLatin1(name));
        Layouts::widthInChars(b, chars);
        return b;
    };
    // Each frame: its controls from the top, its Apply button at the bottom right.
    auto frame = [this](int i, QLayout* controls) {
        auto* l = new QVBoxLayout(frEdit[i]);
        l->addLayout(controls);
        l->addStretch(1);
        l->addLayout(Layouts::row({cmdApply[i]}, Layouts::Align::Right));
    };

    // Job date
    Label1 = label(QStringLiteral("Date:"), "Label1", frEdit[0]);
    txtJobDate = box("txtJobDate", frEdit[0], 10);
    Label15 =
        label(QStringLiteral(
                  "Enter the date above as follows:\r\n     Date - enter 8/15/2004\r\nYou must enter the /"),
              "Label15", frEdit[0]);
    auto* date = new QVBoxLayout;
    date->addLayout(Layouts::row({Label1, txtJobDate}));
    date->addWidget(Label15);
    frame(0, date);

    // Job type
    QFont fixed(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint and the fixed pitch ask for another font with
    // characters of equal width. PopList pads its columns by counting characters, and they would
    // not line up in a proportional font.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    Label7 =
        label(QStringLiteral("Client            Acct/Type         Unit         Rate"), "Label7", frEdit[2]);
    Label7->setFont(fixed);
    List1 = new QListWidget(frEdit[2]);
    List1->setAccessibleName(QStringLiteral("Account/job types"));
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(fixed);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A row is as wide as the heading above it: 16 + 15 + 10 + 7 characters and their gaps.
    List1->setMinimumWidth(List1->fontMetrics().horizontalAdvance(QString(56, QLatin1Char('0'))) +
                           List1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    List1->setMinimumHeight(8 * List1->fontMetrics().lineSpacing());
    Label6 = label(QStringLiteral("Select from the list and click 'apply' ."), "Label6", frEdit[2]);
    auto* type = new QVBoxLayout;
    type->addWidget(Label7);
    type->addWidget(List1, 1);
    type->addWidget(Label6);
    frame(2, type);

    // Start time and submitted time: a date box, a time box and the help text.
    auto dateTimeFrame = [&](QGroupBox* fr, const char* dateLabel, const char* dateBox, const char* timeLabel,
                             const char* timeBox, const char* help, QLabel** dl, QLineEdit** db, QLabel** tl,
                             QLineEdit** tb, QLabel** hl) {
        *dl = label(QStringLiteral("Date:"), dateLabel, fr);
        *db = box(dateBox, fr, 10);
        *tl = label(QStringLiteral("Time:"), timeLabel, fr);
        *tb = box(timeBox, fr, 8);
        *hl = label(kDateHelp, help, fr);
        auto* l = new QVBoxLayout;
        l->addLayout(Layouts::row({*dl, *db, *tl, *tb}));
        l->addWidget(*hl);
        // This helper is used for frames 7 and 9 only, so a frame that is not 7 must be 9. Using
        // it for a third frame needs the number passed in.
        frame(fr == frEdit[7] ? 7 : 9, l);
    };
    // The controls are handed back through pointers to the members, because PopForm,
    // cmdApply_Click and the focus checks work with those members.
    dateTimeFrame(frEdit[7], "Label8", "txtStartDate", "Label2", "txtStartTime", "Label3", &Label8,
                  &txtStartDate, &Label2, &txtStartTime, &Label3);
    dateTimeFrame(frEdit[9], "Label5", "txtDateSub", "Label9", "txtTimeSub", "Label4", &Label5, &txtDateSub,
                  &Label9, &txtTimeSub, &Label4);

    // Job length
    Label13 = label(QStringLiteral("Hours     Min      Secs"), "Label13", frEdit[8]);
    Label10 = label(QStringLiteral("Job length:"), "Label10", frEdit[8]);
    txtHr = box("txtHr", frEdit[8], 3);
    Label11 = label(QStringLiteral(":"), "Label11", frEdit[8]);
    txtMin = box("txtMin", frEdit[8], 3);
    Label12 = label(QStringLiteral(":"), "Label12", frEdit[8]);
    txtSec = box("txtSec", frEdit[8], 3);
    // The heading stands over the three boxes.
    auto* length = new QGridLayout;
    length->addWidget(Label13, 0, 1, 1, 5);
    length->addWidget(Label10, 1, 0);
    length->addLayout(Layouts::row({txtHr, Label11, txtMin, Label12, txtSec}), 1, 1, 1, 5);
    // The empty last column takes up the spare width, so the three boxes stay together at the left
    // under their heading.
    length->setColumnStretch(6, 1);
    frame(8, length);

    // Reference
    Label14 = label(QStringLiteral("Job Reference ID:"), "Label14", frEdit[10]);
    txtRefId = box("txtRefId", frEdit[10], 24);
    txtRefId->setToolTip(QStringLiteral("For instance (12/25/2004)"));
    frame(10, Layouts::row({Label14, txtRefId}, Layouts::Align::Fill));
}

// Shows the frame for lblIndex and fills it from lblValue, the value as it now stands. A number
// out of range or without a frame changes nothing.
void frmEditJob::PopForm(int lblIndex, const QVariant& lblValue) {
    if (lblIndex < 0 || lblIndex > 10 || !frEdit[lblIndex])
        return;
    for (int i : kIndexes) {
        const bool inView = i == lblIndex;
        frEdit[i]->setVisible(inView);
        // Enter applies the field shown, Escape cancels.
        cmdApply[i]->setDefault(inView);
    }
    const QString value = lblValue.toString();
    QDate d;
    QDateTime dt;
    QWidget* first = nullptr;
    switch (lblIndex) {
    case 0:
        // A caption that is no date leaves the box empty for a new one.
        if (TextRules::parseDate(value, &d))
            txtJobDate->setText(shortDate(d));
        first = txtJobDate;
        break;
    case 2:
        PopList();
        first = List1;
        break;
    case 7:
    case 9:
        // A value that is no date and time, such as the "." of a job not yet submitted, sets
        // neither box.
        if (TextRules::parseDateTime(value, &dt)) {
            (lblIndex == 7 ? txtStartDate : txtDateSub)->setText(shortDate(dt.date()));
            (lblIndex == 7 ? txtStartTime : txtTimeSub)->setText(shortTime(dt.time()));
        }
        first = lblIndex == 7 ? txtStartDate : txtDateSub;
        break;
    case 8:
        // A length without ":" is no length to correct: the boxes stay empty.
        if (value != QLatin1String("..") && value.contains(QLatin1Char(':'))) {
            // "1:02:03" fills all three boxes, while "45:30" is minutes and seconds and leaves the
            // hours untouched. The test for a colon guarantees at least two parts, so reading the
            // second one is within range.
            const QStringList parts = value.split(QLatin1Char(':'));
            if (parts.size() == 3) {
                txtHr->setText(parts.at(0));
                txtMin->setText(parts.at(1));
                txtSec->setText(parts.at(2));
            } else {
                txtMin->setText(parts.at(0));
                txtSec->setText(parts.at(1));
            }
        }
        first = txtHr;
        break;
    case 10:
        txtRefId->setText(value);
        first = txtRefId;
        break;
    }
    // A box that holds no date or time yet would refuse to be left at once, Cancel included: then the
    // frame's Apply button takes the focus first.
    if (auto* box = qobject_cast<QLineEdit*>(first); box && isValidated(box) && !holdsValue(box))
        first = cmdApply[lblIndex];
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

// Lists each account type with its client, unit and rate. The columns are read by their position
// in the select, so a change to that list must be followed in the Fields calls below.
void frmEditJob::PopList() {
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("select accttype.id,jobacct.acctname,accttype.accttype,") +
                     QStringLiteral("accttype.acctunit,accttype.acctrate from jobacct,accttype") +
                     QStringLiteral(
                         " where jobacct.id=accttype.acctid order by jobacct.acctname,accttype.accttype asc"),
                 {}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("PopList"), QStringLiteral("frmEditJob"));
        return;
    }
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // A rate that arrives as Currency is formatted as a rate; one of another type is shown as
        // its plain text.
        const QVariant rate = rs.Fields(4);
        const QString rateText = rate.userType() == qMetaTypeId<Currency>()
                                     ? JobFigures::rateText(rate.value<Currency>())
                                     : rate.toString();
        const QString text = column(rs.Fields(1).toString(), 14, 16) + QStringLiteral("  ") +
                             column(rs.Fields(2).toString(), 13, 15) + QStringLiteral("  ") +
                             column(rs.Fields(3).toString(), 9, 10) + QStringLiteral("  ") +
                             column(rateText, 4, 7);
        auto* item = new QListWidgetItem(text, List1);
        // The row's text is cut and padded for display, so the type's id is kept with the item. It
        // is what Apply hands back for this field.
        item->setData(Qt::UserRole, rs.Fields(0).toLongLong());
    }
}

bool frmEditJob::isDateBox(const QLineEdit* box) const {
    return box == txtJobDate || box == txtStartDate || box == txtDateSub;
}

// eventFilter casts a watched object to QLineEdit once this returns true, so only line edits may
// be named here.
bool frmEditJob::isValidated(const QObject* box) const {
    return box == txtJobDate || box == txtStartDate || box == txtStartTime || box == txtDateSub ||
           box == txtTimeSub;
}

// Whatever is not a date box is read as a time, so this is meant for the five boxes isValidated
// names.
bool frmEditJob::holdsValue(const QLineEdit* box) const {
    QDate d;
    QTime t;
    return isDateBox(box) ? TextRules::parseDate(box->text(), &d) : TextRules::parseTime(box->text(), &t);
}

// Puts the user back into the box and says what is missing. m_refused is set here as well because
// checkBoxes calls this directly, without a focus change before it.
void frmEditJob::refuse(QLineEdit* box) {
    m_refused = box;
    box->setFocus(Qt::OtherFocusReason);
    platform::FocusHighlight::highlight(box);
    MessageBox::show(isDateBox(box) ? QStringLiteral("Please insert a date in this field.")
                                    : QStringLiteral("Please insert a time in this field."));
}

// Stops at the first box without a usable value, so the user sees one message and stands in the
// box it speaks of.
bool frmEditJob::checkBoxes(std::initializer_list<QLineEdit*> boxes) {
    for (QLineEdit* box : boxes) {
        if (!holdsValue(box)) {
            refuse(box);
            return false;
        }
    }
    return true;
}

// Tells Apply and Cancel whether to ignore their click. The value is tested again each time, so a
// box corrected since it was refused no longer holds them up, and the mark is cleared.
bool frmEditJob::pendingRefusal() {
    // The click that tried to leave a refused box does not happen.
    if (m_refused && !holdsValue(m_refused))
        return true;
    m_refused = nullptr;
    return false;
}

// Checks a date or time box as the focus leaves it. It returns false on each path of its own,
// because the box still has to handle the focus change itself.
bool frmEditJob::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || !isValidated(watched))
        return QDialog::eventFilter(watched, event);
    auto* box = static_cast<QLineEdit*>(watched);
    // Only a move to another control of this dialog leaves the box; another window taking the focus
    // (a message box, the user switching programs) does not.
    QWidget* next = QApplication::focusWidget();
    if (!isVisible() || !next || next == box || !isAncestorOf(next))
        return false;
    // A box with a good value can be left. The mark is cleared only if it was for this box, so one
    // set for another box stays.
    if (holdsValue(box)) {
        if (m_refused == box)
            m_refused = nullptr;
        return false;
    }
    // Taking the focus back inside the focus change would fight it; do it right after.
    m_refused = box;
    // By the time the timer fires, the dialog may have been closed or the box destroyed. The guard
    // turns null with the box, the visibility test covers a closed dialog, and a destroyed dialog
    // cancels the timer because it is its context object.
    QPointer<QLineEdit> guard(box);
    QTimer::singleShot(0, this, [this, guard] {
        if (guard && isVisible())
            refuse(guard);
    });
    return false;
}

// Checks the frame's entries and turns them into the field's new value. Each refusal returns
// before m_field and m_value are touched, and the dialog stays open.
void frmEditJob::cmdApply_Click(int index) {
    if (pendingRefusal())
        return;
    QVariant value;
    switch (index) {
    case 0: {
        if (!checkBoxes({txtJobDate}))
            return;
        QDate date;
        // checkBoxes has just read the same text as a date, so the result of this second reading
        // is not tested.
        TextRules::parseDate(txtJobDate->text(), &date);
        value = date;
        break;
    }
    case 2: {
        const QList<QListWidgetItem*> chosen = List1->selectedItems();
        if (chosen.isEmpty()) {
            MessageBox::show(
                QStringLiteral("Please select an account/job type from the list, then click Apply."));
            List1->setFocus();
            return;
        }
        value = chosen.first()->data(Qt::UserRole).toLongLong();
        break;
    }
    case 7: {
        if (!checkBoxes({txtStartDate, txtStartTime}))
            return;
        QDateTime dt;
        // Date and time are joined by one blank and read as a whole, for instance "8/15/2004 2:30
        // PM". Trimming keeps stray blanks out of the joined text.
        TextRules::parseDateTime(
            txtStartDate->text().trimmed() + QLatin1Char(' ') + txtStartTime->text().trimmed(), &dt);
        value = dt;
        break;
    }
    case 8: {
        // The pattern also accepts an empty box, since hours may be left out. A sign, a decimal
        // point or a blank is refused.
        static const QRegularExpression digits(QStringLiteral("^\\d*$"));
        for (QLineEdit* box : {txtHr, txtMin, txtSec}) {
            if (!digits.match(box->text()).hasMatch()) {
                box->setFocus(Qt::OtherFocusReason);
                platform::FocusHighlight::highlight(box);
                MessageBox::show(
                    QStringLiteral("Please enter the hours, minutes and seconds as whole numbers."));
                return;
            }
        }
        // Hours of nothing, "0" or "00" are left out, so 0, 45 and 30 give "45:30", while 1, 45
        // and 30 give "1:45:30". PopForm splits both forms back into the right boxes. Without
        // hours, an empty minutes box counts as "00".
        const QString hr = txtHr->text();
        QString length;
        if (hr == QLatin1String("00") || hr == QLatin1String("0") || hr.isEmpty())
            length = (txtMin->text().isEmpty() ? QStringLiteral("00") : txtMin->text()) + QLatin1Char(':') +
                     txtSec->text();
        else
            length = hr + QLatin1Char(':') + txtMin->text() + QLatin1Char(':') + txtSec->text();
        value = length;
        break;
    }
    case 9:
        // Both boxes empty leave the job unsubmitted ("."); anything typed must be a date and a time.
        if (txtDateSub->text().isEmpty() && txtTimeSub->text().isEmpty()) {
            value = QStringLiteral(".");
            break;
        }
        if (!checkBoxes({txtDateSub, txtTimeSub}))
            return;
        // Handed over as text, as the "." above is, whereas the start time goes out as a
        // QDateTime. Code that takes the value must expect both kinds.
        value = txtDateSub->text() + QLatin1Char(' ') + txtTimeSub->text();
        break;
    case 10:
        // The reference is taken exactly as typed, blanks and an empty text included.
        value = txtRefId->text();
        break;
    default:
        return;
    }
    // Set together and only when the entry has passed its checks, just before accept(), so an
    // accepted dialog has a field number that matches its value.
    m_field = index;
    m_value = value;
    accept();
}

// The click on Cancel itself takes the focus out of a box. If that box was refused for it, the
// dialog stays open until the box holds a value.
void frmEditJob::cmdCancel_Click() {
    if (pendingRefusal())
        return;
    reject();
}
