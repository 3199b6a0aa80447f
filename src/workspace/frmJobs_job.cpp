#include "workspace/frmJobs.h"

#include "core/Currency.h"
#include "core/TextRules.h"
#include "core/Twips.h"
#include "core/mdiMain.h"
#include "core/modMain.h"
#include "jobrecords/JobFigures.h"
#include "jobrecords/frmEditJob.h"
#include "platform/Clock.h"
#include "platform/FocusHighlight.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

using platform::MessageBox;
using Twips::place;

// The job frame: loading a job, the job timer, the figures and saving.

void frmJobs::buildJobFrame() {
    auto label = [this](const QString& text, QWidget* parent, int l, int t, int w = 1335, int h = 195) {
        auto* lb = new QLabel(text, parent);
        place(lb, l, t, w, h);
        return lb;
    };
    label(QStringLiteral("Job ID:"), frJob, 120, 240, 510, 195);
    lblJobID = label(QStringLiteral(".."), frJob, 840, 240, 1095);
    lblJobID->setObjectName(QStringLiteral("lblJobID"));
    label(QStringLiteral("Job Reference ID:"), frJob, 2040, 240, 1305, 195);

    static const int lefts[4] = {120, 1680, 3480, 4920};
    static const char* const headings[3][4] = {
        {"Date", "Client", "Account/Type", "Unit"},
        {"Characters", "Lines", "Rate", "Job Total"},
        {"Time Started", nullptr, "Job Length", "Submitted"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (headings[r][c])
                label(QString::fromLatin1(headings[r][c]), frJob, lefts[c], 600 + r * 600);

    for (int i = 0; i < 11; ++i) {
        lblJob[i] = new QLabel(frJob);
        lblJob[i]->setObjectName(QStringLiteral("lblJob(%1)").arg(i));
    }
    for (int i = 0; i < 4; ++i)
        place(lblJob[i], lefts[i], 840, lefts[i] == 4920 ? 1335 : 1695, 255);
    for (int i = 4; i < 7; ++i)
        place(lblJob[i], lefts[i - 4], 1440, 1695, 255);
    place(lblJob[7], 120, 2040, 3240, 255);
    place(lblJob[8], 3480, 2040, 1335, 255);
    place(lblJob[9], 4920, 2040, 2295, 255);
    place(lblJob[10], 3480, 240, 3600, 255);
    lblJob[7]->setText(QStringLiteral(".."));
    lblJob[8]->setText(QStringLiteral(".."));
    lblJob[9]->setText(QStringLiteral("."));
    lblJobTotal = label(QStringLiteral(".."), frJob, 4920, 1440, 1695, 255);
    lblJobTotal->setObjectName(QStringLiteral("lblJobTotal"));

    auto button = [this](const QString& text, const char* name, QWidget* parent, int l, int t, int w, int h) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        place(b, l, t, w, h);
        return b;
    };
    cmdSave = button(QStringLiteral("Save"), "cmdSave", frJob, 7200, 600, 975, 375);
    cmdDeleteJob = button(QStringLiteral("Delete this job"), "cmdDeleteJob", frJob, 7320, 1440, 2055, 375);

    frTimer = new QGroupBox(QStringLiteral("Job Timer"), frJob);
    frTimer->setObjectName(QStringLiteral("frTimer"));
    place(frTimer, 120, 3000, 3375, 1215);
    QFont clockFont = font();
    clockFont.setPointSize(clockFont.pointSize() + 4);
    clockFont.setBold(true);
    auto digit = [&](const QString& text, const QString& name, int left) {
        auto* lb = label(text, frTimer, left, 240, 240, 375);
        lb->setObjectName(name);
        lb->setFont(clockFont);
        lb->setAlignment(Qt::AlignCenter);
        return lb;
    };
    lblHr = digit(QStringLiteral("0"), QStringLiteral("lblHr"), 360);
    lblColon[0] = digit(QStringLiteral(":"), QStringLiteral("lblColon(0)"), 600);
    lblMin = digit(QStringLiteral("0"), QStringLiteral("lblMin"), 840);
    lblColon[1] = digit(QStringLiteral(":"), QStringLiteral("lblColon(1)"), 1080);
    lblSec = digit(QStringLiteral("0"), QStringLiteral("lblSec"), 1320);
    label(QStringLiteral("Char:"), frTimer, 1800, 300, 480, 255);
    txtChar = new QLineEdit(frTimer);
    txtChar->setObjectName(QStringLiteral("txtChar"));
    place(txtChar, 2280, 270, 975, 285);
    cmdStart = button(QStringLiteral("Start"), "cmdStart", frTimer, 120, 720, 975, 375);
    cmdReset = button(QStringLiteral("Reset"), "cmdReset", frTimer, 1200, 720, 975, 375);
    cmdStop = button(QStringLiteral("Stop"), "cmdStop", frTimer, 2280, 720, 975, 375);

    frGetTemp = new QGroupBox(QStringLiteral("Get Template"), frJob);
    frGetTemp->setObjectName(QStringLiteral("frGetTemp"));
    place(frGetTemp, 4920, 2520, 4815, 1695);
    buildGetTemplateFrame();

    connect(cmdSave, &QPushButton::clicked, this, &frmJobs::cmdSave_Click);
    connect(cmdDeleteJob, &QPushButton::clicked, this, &frmJobs::cmdDeleteJob_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmJobs::cmdStart_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmJobs::cmdReset_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmJobs::cmdStop_Click);
    for (int i = 0; i < 11; ++i) {
        lblJob[i]->installEventFilter(this);
        // The fields that open the edit-job dialog show that they can be clicked.
        if (i < 4 || i > 6)
            lblJob[i]->setCursor(Qt::PointingHandCursor);
    }
    txtChar->installEventFilter(this);
    platform::FocusHighlight::install(txtChar);
}

namespace {

const QString kLine = QStringLiteral("Line");

// A field of the job's row as the frame shows it: dates m/d/yyyy, the rate as a plain number.
QString fieldText(const QVariant& v) {
    if (v.userType() == QMetaType::QDate)
        return TextRules::dateText(v.toDate());
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>().toPlainString();
    return v.toString();
}

DbError noCurrentRecord() {
    return DbError{3021, QStringLiteral("No current record")};
}

// The reads of LoadForm, so that DoJob and LoadForm can each name themselves in the error report.
bool fillJobFrame(frmJobs& f, long lID, const QString& sID, long iType, const QDate& dDate, DbError* err) {
    f.lTypeID = iType;
    f.lJobID = lID;
    f.lblJobID->setText(QString::number(lID));
    f.sJobRef = sID;
    f.dJobDate = dDate;
    // A clock value from before this job was loaded is not this job's length.
    f.bClockUsed = false;

    Connection cn;
    if (!cn.Open(modMain::sDBConn, err))
        return false;
    Recordset rs;
    if (!rs.Open(cn, QStringLiteral("select count(*) from accttype where id=? and acctunit=?"),
                 {qlonglong(iType), kLine}, err))
        return false;
    if (rs.Fields(0).toLongLong() > 0) {
        if (!rs.Open(cn, QStringLiteral("select acctcharline from accttype where id=?"), {qlonglong(iType)},
                     err))
            return false;
        f.txtChar->setEnabled(true);
        f.lCharLine = rs.Fields(0).toLongLong();
    } else {
        f.txtChar->setEnabled(false);
    }
    if (!rs.Open(cn,
                 QStringLiteral("select jobs.jobdate,jobacct.acctname,accttype.accttype,accttype.acctunit") +
                     QStringLiteral(",jobs.jobchar,jobs.joblines,accttype.acctrate") +
                     QStringLiteral(",jobs.jobstart,jobs.joblength,jobs.jobuploaded") +
                     QStringLiteral(" from accttype,jobacct,jobs") + QStringLiteral(" where jobs.id=?") +
                     QStringLiteral(" and jobs.jobtypeid=accttype.id") +
                     QStringLiteral(" and jobacct.id=accttype.acctid"),
                 {qlonglong(lID)}, err))
        return false;
    if (rs.Eof()) {
        *err = noCurrentRecord();
        return false;
    }
    for (int i = 0; i < 10; ++i) {
        const QVariant v = rs.Fields(i);
        if (i == 7 || i == 8) {
            // Without a stored value the label keeps what it shows.
            if (v.isNull())
                continue;
            f.lblJob[i]->setText(v.userType() == QMetaType::QDateTime
                                     ? TextRules::dateTimeText24(v.toDateTime())
                                     : v.toString());
        } else {
            f.lblJob[i]->setText(fieldText(v));
        }
    }
    f.CalcForm();
    f.txtChar->setText(f.lblJob[4]->text());
    f.lblJob[10]->setText(sID);
    return true;
}

// Takes the typed character count into the frame: the characters, the lines and the total. False,
// after a message, when the count cannot be taken; then nothing changes.
bool takeCharacters(frmJobs& f) {
    long chars = 0;
    if (!JobFigures::readCharacters(f.txtChar->text(), &chars)) {
        MessageBox::show(QStringLiteral("Please enter the character count as a whole number of 0 or more."));
        return false;
    }
    if (f.lCharLine <= 0) {
        MessageBox::show(
            QStringLiteral("The lines cannot be counted: the account/job type of this job has no "
                           "characters per line.\r\nChoose another type for the job, or close it "
                           "and set the characters per line of its type first."));
        return false;
    }
    f.lblJob[4]->setText(QString::number(chars));
    f.lLines = JobFigures::linesFor(chars, f.lCharLine);
    f.lblJob[5]->setText(QString::number(f.lLines));
    f.CalcForm();
    return true;
}

void showClock(frmJobs& f) {
    f.lblSec->setText(QString::number(f.iSec));
    f.lblMin->setText(QString::number(f.iMin));
    f.lblHr->setText(QString::number(f.iHr));
}

} // namespace

void frmJobs::DoJob() {
    if (adoPrimaryRS.RecordCount() == 0) {
        MessageBox::show(QStringLiteral("You select a row from the data grid that HAS DATA IN IT.\r\n"
                                        "Populate the grid and then make your selection."));
        return;
    }
    if (modMain::bJobRunning) {
        MessageBox::show(QStringLiteral("Only one job may run at a time."));
        return;
    }
    modMain::bJobRunning = true;
    if (mdiMain* main = mdiMain::instance())
        main->lockMenus();
    dgList->setVisible(false);
    setJobFrameInView(true);

    DbError err;
    if (adoPrimaryRS.Eof()) {
        modMain::ErrorReport(noCurrentRecord(), QStringLiteral("DoJob"), QStringLiteral("frmJobs"));
        return;
    }
    const long id = adoPrimaryRS.Fields(0).toLongLong();
    const QString ref = adoPrimaryRS.Fields(4).toString();
    const long type = adoPrimaryRS.Fields(3).toLongLong();
    const QDate date = adoPrimaryRS.Fields(1).toDate();
    if (!fillJobFrame(*this, id, ref, type, date, &err))
        modMain::ErrorReport(err, QStringLiteral("DoJob"), QStringLiteral("frmJobs"));
}

void frmJobs::LoadForm(long lID, const QString& sID, long iType, const QDate& dDate) {
    DbError err;
    if (!fillJobFrame(*this, lID, sID, iType, dDate, &err))
        modMain::ErrorReport(err, QStringLiteral("LoadForm"), QStringLiteral("frmJobs"));
}

void frmJobs::CalcForm() {
    const QString unit = lblJob[3]->text();
    Currency rate;
    const bool hasRate = JobFigures::readAmount(lblJob[6]->text(), &rate);
    Currency total;
    bool hasTotal = false;
    if (unit != kLine) {
        lblJob[4]->hide();
        lblJob[5]->hide();
    } else {
        lblJob[4]->show();
        lblJob[5]->show();
        bool ok = false;
        const qlonglong lines = lblJob[5]->text().trimmed().toLongLong(&ok);
        if (ok && hasRate) {
            total = rate * lines;
            hasTotal = true;
        }
    }
    if (unit == QLatin1String("Report")) {
        lblJob[5]->setText(QStringLiteral("1"));
        total = rate;
        hasTotal = hasRate;
    }
    // The rate is shown with all its decimals, so that the next total uses exactly the stored rate.
    if (hasRate)
        lblJob[6]->setText(JobFigures::rateText(rate));
    if (hasTotal)
        lblJobTotal->setText(TextRules::currencyText(total));
}

long frmJobs::GetAcctID(long lType) {
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn, QStringLiteral("select acctid from accttype where id=?"),
                 {qlonglong(lType)}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("GetAcctID"), QStringLiteral("frmJobs"));
        return 0;
    }
    if (rs.Eof() || rs.Fields(0).isNull()) {
        MessageBox::show(
            QStringLiteral("The account/job type of this job is no longer in the database.\r\n"
                           "Click the client, type or unit to choose another type, then save again."));
        return 0;
    }
    return rs.Fields(0).toLongLong();
}

void frmJobs::cmdStart_Click() {
    if (cmdStart->text() == QLatin1String("Start")) {
        cmdStart->setText(QStringLiteral("Pause"));
        sTimerState = QStringLiteral("Run");
    } else {
        cmdStart->setText(QStringLiteral("Start"));
        sTimerState = QStringLiteral("Pause");
    }
    if (!dStart.isValid())
        dStart = platform::Clock::now();
    lblJob[7]->setText(TextRules::dateTimeTextAmPm(dStart));
    bClockUsed = true;
}

void frmJobs::cmdStop_Click() {
    if (cmdStart->text() != QLatin1String("Pause"))
        return;
    cmdStart->setText(QStringLiteral("Start"));
    sTimerState = QStringLiteral("Stop");
}

void frmJobs::cmdReset_Click() {
    sTimerState = QStringLiteral("Reset");
    iSec = iMin = iHr = 0;
    showClock(*this);
    cmdStart->setText(QStringLiteral("Start"));
    bClockUsed = true;
}

void frmJobs::Timer1_Timer() {
    if (sTimerState != QLatin1String("Run"))
        return;
    if (++iSec == 60) {
        iSec = 0;
        ++iMin;
    }
    if (iMin == 60) {
        iMin = 0;
        ++iHr;
    }
    showClock(*this);
}

void frmJobs::txtChar_LostFocus() {
    platform::FocusHighlight::unhighlight(txtChar);
    if (!lblJob[4]->isHidden() && txtChar->isEnabled())
        takeCharacters(*this);
}

void frmJobs::cmdSave_Click() {
    // A count typed but not yet taken (the box never lost the focus) is saved too, or not at all.
    if (!lblJob[4]->isHidden() && txtChar->isEnabled() && txtChar->text() != lblJob[4]->text() &&
        !takeCharacters(*this))
        return;

    QString length = lblJob[8]->text();
    if (bClockUsed) {
        length = QString::number(iMin) + QLatin1Char(':') + QString::number(iSec);
        if (lblHr->text() != QLatin1String("0"))
            length = QString::number(iHr) + QLatin1Char(':') + length;
    }
    QDate jobDate;
    if (!TextRules::parseDate(lblJob[0]->text(), &jobDate)) {
        MessageBox::show(
            QStringLiteral("The job date is not a date.\r\nClick the date to correct it, then save again."));
        return;
    }
    const long acctId = GetAcctID(lTypeID);
    if (acctId == 0)
        return;

    QString sql = QStringLiteral("update jobs set jobdate=?,jobacctid=?,jobtypeid=?,jobreference=?");
    QVariantList params = {jobDate, qlonglong(acctId), qlonglong(lTypeID), lblJob[10]->text()};
    // A job that was never started gets the moment of saving as its start.
    const QString start = lblJob[7]->text() == QLatin1String("..")
                              ? TextRules::dateTimeTextAmPm(platform::Clock::now())
                              : lblJob[7]->text();
    QDateTime startAt;
    if (TextRules::parseDateTime(start, &startAt)) {
        sql += QStringLiteral(",jobstart=?");
        params << startAt;
    }
    sql += QStringLiteral(",jobchar=?,joblines=?,joblength=?,jobuploaded=? where id=?");
    params << wholeParam(lblJob[4]->text()) << wholeParam(lblJob[5]->text()) << length << lblJob[9]->text()
           << qlonglong(lJobID);
    // A rejected update leaves the job loaded exactly as it was: nothing typed or timed is lost.
    if (!modMain::ActionQry(sql, params))
        return;

    // Saving ends the job as Close does, and lists the day the job now belongs to.
    dJobDate = jobDate;
    cmdClose_Click();
    sTimerState = QStringLiteral("Reset");
}

void frmJobs::cmdDeleteJob_Click() {
    if (MessageBox::show(QStringLiteral("Are you sure you want to delete this job?"), MessageBox::YesNo,
                         MessageBox::Exclamation, QString(), MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    modMain::ActionQry(QStringLiteral("delete from jobs where id=?"), {qlonglong(lJobID)});
    // Leave the job as Close does, so that nothing of the deleted job (its start, its clock, its
    // fields) carries over to the next one.
    cmdClose_Click();
}

void frmJobs::lblJob_Click(int index) {
    if (index < 0 || index > 10 || (index >= 4 && index <= 6))
        return;
    const bool typeField = index >= 1 && index <= 3;
    frmEditJob dlg(mdiMain::instance());
    if (typeField)
        lReturnAcctID = 0;
    dlg.PopForm(typeField ? 2 : index, lblJob[index]->text());
    platform::Modal::exec(&dlg);
    if (!typeField || lReturnAcctID == 0 || lReturnAcctID == lTypeID)
        return;

    // A change of type: the type's client, name, unit, rate and characters per line.
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("select jobacct.acctname,accttype.accttype,accttype.acctunit") +
                     QStringLiteral(",accttype.acctrate,accttype.acctcharline ") +
                     QStringLiteral("from accttype,jobacct") +
                     QStringLiteral(" where jobacct.id=accttype.acctid and ") +
                     QStringLiteral("accttype.id=?"),
                 {qlonglong(lReturnAcctID)}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("lblJob_Click"), QStringLiteral("frmJobs"));
        return;
    }
    if (rs.Eof()) {
        modMain::ErrorReport(noCurrentRecord(), QStringLiteral("lblJob_Click"), QStringLiteral("frmJobs"));
        return;
    }
    lblJob[1]->setText(rs.Fields(0).toString());
    lblJob[2]->setText(rs.Fields(1).toString());
    lblJob[3]->setText(rs.Fields(2).toString());
    const QVariant rate = rs.Fields(3);
    lblJob[6]->setText(rate.userType() == qMetaTypeId<Currency>()
                           ? JobFigures::rateText(rate.value<Currency>())
                           : rate.toString());
    lCharLine = rs.Fields(4).toLongLong();
    lblJobTotal->clear();
    lTypeID = lReturnAcctID;
    const bool byLine = lblJob[3]->text() == kLine;
    txtChar->setEnabled(byLine);
    lblJob[4]->setVisible(byLine);
    lblJob[5]->setVisible(byLine);
    // The figures follow the new type at once, so that Save never writes lines counted for another
    // type: by the line from the characters taken, one for a report.
    long chars = 0;
    if (byLine && lCharLine > 0 && JobFigures::readCharacters(lblJob[4]->text(), &chars)) {
        lLines = JobFigures::linesFor(chars, lCharLine);
        lblJob[5]->setText(QString::number(lLines));
    }
    CalcForm();
}

bool frmJobs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtChar && event->type() == QEvent::FocusOut) {
        // Switching to another window is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtChar_LostFocus();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 11; ++i) {
            if (watched != lblJob[i])
                continue;
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && lblJob[i]->rect().contains(me->position().toPoint())) {
                lblJob_Click(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
