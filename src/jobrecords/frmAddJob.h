#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds a job for a client and one of its account/job types, with its date and reference. Once accepted,
// newJobId() is the job added, for the workspace to open in its job frame.
class frmAddJob : public QDialog {
    Q_OBJECT
public:
    // jobLoaded: the workspace holds a job already, so none can be added now.
    explicit frmAddJob(QWidget* parent = nullptr, bool jobLoaded = false);

    // The id of the job added, or 0 when none was (or it could not be read back).
    qlonglong newJobId() const { return m_newJobId; }

    void PopComboClient();

    // txtFields(0) the date, txtFields(1) the reference.
    QLineEdit* txtFields[2] = {};
    QLabel* lblLabels[4] = {};
    // Clients; cmbType holds the chosen client's account/job types.
    QComboBox* cmbAcct = nullptr;
    QComboBox* cmbType = nullptr;
    // When the job came in (now unless changed), when it is due (from the type's or else the client's
    // turnaround, blank for none) and whether it is STAT (from the type); all three may be changed.
    QLabel* lblReceived = nullptr;
    QLineEdit* txtReceived = nullptr;
    QLabel* lblDue = nullptr;
    QLineEdit* txtDue = nullptr;
    QCheckBox* chkStat = nullptr;
    // Connected as the agency's owner: whose job it becomes (the owner first, then each typist).
    QLabel* lblTypist = nullptr;
    QComboBox* cmbTypist = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmbAcct_Click();
    // The type's defaults: its due time from the received time, and STAT. A due time the user typed
    // stays as typed.
    void cmbType_Click();
    void cmdSave_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTypists();
    bool m_jobLoaded = false;
    bool m_owner = false;
    qlonglong m_newJobId = 0;
    bool m_dueTyped = false;
};
