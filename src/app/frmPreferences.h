#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

// File > Preferences...: the clock's idle pause and long-run reminder, the daily line target the
// production view measures against, how long before a job is due it is warned of, and whether the template
// guide is printed after it is shown. OK keeps them in the user's settings; Cancel changes nothing.
class frmPreferences : public QDialog {
    Q_OBJECT
public:
    explicit frmPreferences(QWidget* parent = nullptr);

    QSpinBox* spnIdleMinutes = nullptr;
    QSpinBox* spnReminderHours = nullptr;
    QSpinBox* spnDailyLineTarget = nullptr;
    QSpinBox* spnDueWarningMinutes = nullptr;
    QCheckBox* chkPrintGuide = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
};
