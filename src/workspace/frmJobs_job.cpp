#include "workspace/frmJobs.h"

#include "core/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Twips::place;

// The job frame: loading a job, the job timer, the figures and saving.

void frmJobs::buildJobFrame()
{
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
}

void frmJobs::DoJob() {}
void frmJobs::LoadForm(long, const QString&, long, const QDate&) {}
void frmJobs::CalcForm() {}
long frmJobs::GetAcctID(long) { return 0; }
void frmJobs::cmdStart_Click() {}
void frmJobs::cmdStop_Click() {}
void frmJobs::cmdReset_Click() {}
void frmJobs::cmdSave_Click() {}
void frmJobs::cmdDeleteJob_Click() {}
void frmJobs::lblJob_Click(int) {}
void frmJobs::Timer1_Timer() {}
void frmJobs::txtChar_LostFocus() {}
bool frmJobs::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }
