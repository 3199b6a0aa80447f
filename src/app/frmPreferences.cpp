/*
 * Shows the user's preferences for editing and stores them on OK. The constructor fills each
 * control from Settings, so the dialog opens on the values in force, and cmdOK_Click is the one
 * place here that writes them back. Cancel goes straight to reject, which leaves Settings as it
 * was. The dialog's result tells the caller whether anything may have changed.
 */
#include "app/frmPreferences.h"

#include "platform/Layouts.h"
#include "platform/PlainLabel.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

frmPreferences::frmPreferences(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Preferences"));

    // The range must be set before the callers set a value: QSpinBox clamps to its range, which
    // ends at 99 by default, so a stored 240 would otherwise come out as 99.
    auto spin = [this](const char* name, int low, int high, const QString& suffix) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(low, high);
        s->setSuffix(suffix);
        return s;
    };
    spnIdleMinutes = spin("spnIdleMinutes", 0, 240, QStringLiteral(" minutes"));
    // 0 turns the idle pause off.
    spnIdleMinutes->setSpecialValueText(QStringLiteral("Never"));
    spnIdleMinutes->setValue(Settings::idleMinutes());
    spnReminderHours = spin("spnReminderHours", 1, 24, QStringLiteral(" hours"));
    spnReminderHours->setValue(Settings::reminderHours());
    // Unlike the two minute boxes, 0 has no word of its own here and reads "0 lines".
    spnDailyLineTarget = spin("spnDailyLineTarget", 0, 100000, QStringLiteral(" lines"));
    spnDailyLineTarget->setSingleStep(100);
    spnDailyLineTarget->setValue(Settings::dailyLineTarget());
    spnDueWarningMinutes = spin("spnDueWarningMinutes", 0, 1440, QStringLiteral(" minutes"));
    // 0 turns the warning off.
    spnDueWarningMinutes->setSpecialValueText(QStringLiteral("Never"));
    spnDueWarningMinutes->setSingleStep(5);
    spnDueWarningMinutes->setValue(Settings::dueWarningMinutes());
    chkPrintGuide = new QCheckBox(QStringLiteral("&Print the template guide after showing it"), this);
    chkPrintGuide->setObjectName(QStringLiteral("chkPrintGuide"));
    chkPrintGuide->setChecked(Settings::printTemplateGuide());

    // The letter after & in the label moves the focus to its buddy, as a spin box has no caption
    // to carry one.
    auto label = [this](const QString& text, QWidget* buddy) {
        QLabel* l = platform::plainLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    Layouts::labelled(grid, 0, label(QStringLiteral("&Idle pause after:"), spnIdleMinutes), spnIdleMinutes);
    Layouts::labelled(grid, 1, label(QStringLiteral("&Remind of a running clock after:"), spnReminderHours),
                      spnReminderHours);
    Layouts::labelled(grid, 2, label(QStringLiteral("Daily line &target:"), spnDailyLineTarget),
                      spnDailyLineTarget);
    Layouts::labelled(grid, 3, label(QStringLiteral("&Warn of a job due within:"), spnDueWarningMinutes),
                      spnDueWarningMinutes);
    grid->addWidget(chkPrintGuide, 4, 0, 1, 2);
    grid->addLayout(Layouts::row({cmdOK, cmdCancel}, Layouts::Align::Right), 5, 0, 1, 2);
    Layouts::fixedToContents(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmPreferences::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPreferences::cmdOK_Click() {
    // All values are stored before accept: the main window answers Accepted by refreshing its
    // figures, which must find the new settings.
    Settings::setIdleMinutes(spnIdleMinutes->value());
    Settings::setReminderHours(spnReminderHours->value());
    Settings::setDailyLineTarget(spnDailyLineTarget->value());
    Settings::setDueWarningMinutes(spnDueWarningMinutes->value());
    Settings::setPrintTemplateGuide(chkPrintGuide->isChecked());
    accept();
}
