#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds a job for a client and one of its account/job types, with its date and reference, and hands
// the new job to the workspace's job frame for timing.
class frmAddJob : public QDialog {
    Q_OBJECT
public:
    explicit frmAddJob(QWidget* parent = nullptr);

    void PopComboClient();

    // txtFields(0) the date, txtFields(1) the reference.
    QLineEdit* txtFields[2] = {};
    QLabel* lblLabels[4] = {};
    // Clients; cmbType holds the chosen client's account/job types.
    QComboBox* cmbAcct = nullptr;
    QComboBox* cmbType = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmbAcct_Click();
    void cmdSave_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
