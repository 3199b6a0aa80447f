#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Templates" > "Call": calls a template by its key code, as the job frame's "Get Template" does.
class frmCallTemp : public QDialog {
    Q_OBJECT
public:
    explicit frmCallTemp(QWidget* parent = nullptr);

    QLineEdit* txtTemplate = nullptr;
    QPushButton* cmdGetTemp = nullptr;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* Label1 = nullptr;

    void cmdGetTemp_Click();
    void cmdReset_Click();
    void cmdClose_Click();
};
