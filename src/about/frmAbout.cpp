/*
 * Builds the about dialog in one pass: the constructor creates the labels, the two-line separator
 * and the buttons, lays them out on a three-column grid and connects the buttons. OK accepts the
 * dialog. System Info passes an ordered list of program names to the shared launcher and shows a
 * message when that reports failure. The widgets end up as children of the dialog, so Qt deletes
 * them with it.
 */
#include "about/frmAbout.h"

#include "about/AppIcon.h"
#include "about/Components.h"
#include "about/Programs.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
    picIcon = platform::plainLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(AppIcon::icon().pixmap(32, 32));
    picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The text labels share this helper, so they all wrap and start at the top left; a long text
    // then grows downwards instead of widening the dialog.
    auto label = [this](const QString& text, const char* name) {
        auto* l = platform::plainLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    lblTitle = label(kTitle, "lblTitle");
    // A copy of the label's font is changed and set back, so the heading follows the user's font:
    // a 10 point font becomes 15 point bold.
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = label(QStringLiteral("Version %1.%2.%3")
                           .arg(QW_VERSION_MAJOR)
                           .arg(QW_VERSION_MINOR)
                           .arg(QW_VERSION_REVISION),
                       "lblVersion");
    lblDescription = label(kTitle, "lblDescription");
    lblDisclaimer = label(kDisclaimer, "lblDisclaimer");
    // About forty characters a line, as the text was written for.
    lblDisclaimer->setMinimumWidth(lblDisclaimer->fontMetrics().averageCharWidth() * 40);
    lblComponents = label(Components::summary(), "lblComponents");

    // An etched separator: a shadow line with a highlight line just below it.
    auto* separator = new QVBoxLayout;
    separator->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        Line1[i] = new QFrame(this);
        Line1[i]->setObjectName(QStringLiteral("Line1(%1)").arg(i));
        Line1[i]->setFrameShape(QFrame::HLine);
        Line1[i]->setFrameShadow(QFrame::Plain);
        Line1[i]->setLineWidth(1);
        Line1[i]->setFixedHeight(1);
        QPalette p = Line1[i]->palette();
        // A plain frame line is drawn in the WindowText colour, so that role is the one to
        // replace.
        p.setColor(QPalette::WindowText, palette().color(i == 0 ? QPalette::Dark : QPalette::Light));
        Line1[i]->setPalette(p);
        separator->addWidget(Line1[i]);
    }

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Push buttons in a dialog are auto-default, so without this a focused System Info would take
    // the Enter key from OK.
    cmdSysInfo->setAutoDefault(false);

    // The icon beside the title block; below the separator the disclaimer with the buttons at its right.
    auto* grid = new QGridLayout(this);
    grid->addWidget(picIcon, 0, 0, 3, 1);
    grid->addWidget(lblTitle, 0, 1, 1, 2);
    grid->addWidget(lblVersion, 1, 1, 1, 2);
    grid->addWidget(lblDescription, 2, 1, 1, 2);
    grid->addLayout(separator, 3, 0, 1, 3);
    grid->addWidget(lblDisclaimer, 4, 0, 1, 2);
    grid->addLayout(Layouts::column({cmdOK, cmdSysInfo}), 4, 2);
    grid->addWidget(lblComponents, 5, 0, 1, 3);
    // Spare width goes to the middle column; the icon and the buttons keep to their own sides.
    grid->setColumnStretch(1, 1);
    Layouts::fixedToContents(this);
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

// The launcher returns false both when no name is found and when the program found does not start,
// so one message covers both cases.
void frmAbout::StartSysInfo() {
    if (!Programs::startFirstFound(SysInfoPrograms()))
        platform::MessageBox::show(QStringLiteral("System Information Is Unavailable At This Time"));
}
