#include "about/frmAbout.h"

#include "about/AppIcon.h"
#include "about/Components.h"
#include "about/Programs.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using Twips::place;

namespace {
const QString kTitle = QStringLiteral("Quillwright");
const QString kDisclaimer = QStringLiteral(
    "Copyright \u00A9 the Quillwright developers. This program is provided \"as is\", without "
    "warranty of any kind. The authors are not liable for lost work, data or income arising from "
    "its use; keep regular backups of your data.");
} // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + kTitle);
    setFixedSize(Twips::toPx(5760), Twips::toPx(4560));

    picIcon = platform::plainLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    place(picIcon, 240, 240, 480, 480);
    picIcon->setPixmap(AppIcon::icon().pixmap(32, 32));

    auto label = [this](const QString& text, const char* name, int left, int top, int width, int height) {
        auto* l = platform::plainLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(l, left, top, width, height);
        return l;
    };
    lblTitle = label(kTitle, "lblTitle", 1080, 240, 3900, 480);
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = label(QStringLiteral("Version %1.%2.%3")
                           .arg(QW_VERSION_MAJOR)
                           .arg(QW_VERSION_MINOR)
                           .arg(QW_VERSION_REVISION),
                       "lblVersion", 1080, 780, 3900, 255);
    lblDescription = label(kTitle, "lblDescription", 1080, 1140, 3900, 720);
    lblDisclaimer = label(kDisclaimer, "lblDisclaimer", 240, 2040, 3840, 1560);
    lblComponents = label(Components::summary(), "lblComponents", 240, 3660, 5280, 780);

    // An etched separator: a shadow line with a highlight line just below it.
    for (int i = 0; i < 2; ++i) {
        Line1[i] = new QFrame(this);
        Line1[i]->setObjectName(QStringLiteral("Line1(%1)").arg(i));
        Line1[i]->setFrameShape(QFrame::HLine);
        Line1[i]->setFrameShadow(QFrame::Plain);
        Line1[i]->setLineWidth(1);
        QPalette p = Line1[i]->palette();
        p.setColor(QPalette::WindowText, palette().color(i == 0 ? QPalette::Dark : QPalette::Light));
        Line1[i]->setPalette(p);
        place(Line1[i], 120, 1905 + Twips::toTwips(i), 5520, Twips::toTwips(1));
    }

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    place(cmdOK, 4260, 2160, 1260, 375);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);
    place(cmdSysInfo, 4260, 2640, 1260, 375);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::cmdOK_Click() {
    accept();
}
void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

QStringList frmAbout::SysInfoPrograms() {
    // The information centres of the common desktops, then general hardware viewers and monitors.
    return {QStringLiteral("kinfocenter"),
            QStringLiteral("hardinfo2"),
            QStringLiteral("hardinfo"),
            QStringLiteral("lshw-gtk"),
            QStringLiteral("gnome-system-monitor"),
            QStringLiteral("mate-system-monitor")};
}

void frmAbout::StartSysInfo() {
    if (!Programs::startFirstFound(SysInfoPrograms()))
        platform::MessageBox::show(QStringLiteral("System Information Is Unavailable At This Time"));
}
