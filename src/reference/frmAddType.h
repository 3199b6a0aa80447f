#pragma once

#include "domain/Unit.h"

#include "storage/RowChanges.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds, edits or deletes an account/job type of a client: its name, rate, billing unit and, for work
// billed by the line, the characters that make one line.
class frmAddType : public QDialog {
    Q_OBJECT
public:
    explicit frmAddType(QWidget* parent = nullptr);

    // Loads a type for editing before the dialog is shown.
    void PopForm(long iID);
    void PopAcct();

    QLabel* lblLabels[6] = {};
    QLabel* lblID = nullptr;
    QComboBox* cmbAcct = nullptr;
    QLineEdit* txtFields[3] = {};
    QComboBox* cmbUnit = nullptr;
    // An Hourly type's billing increment in minutes (the item data); enabled for Hourly only.
    QLabel* lblIncrement = nullptr;
    QComboBox* cmbIncrement = nullptr;
    // How a Line type's documents are counted (the item data is the stored rule); enabled for Line only.
    QLabel* lblCountRule = nullptr;
    QComboBox* cmbCountRule = nullptr;
    // The type's own turnaround in hours (blank: the client's default) and whether its jobs are STAT.
    QLabel* lblTurnaround = nullptr;
    QLineEdit* txtTurnaround = nullptr;
    QCheckBox* chkStat = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();

    // What the last Save changed, for Undo, and its name ("Add type Radiology"); empty when nothing.
    const RowChanges::Change& change() const { return m_change; }
    QString changeText() const { return m_changeText; }

signals:
    // The account/job type was added, changed or deleted: lists that show it are out of date.
    void saved();

private:
    void closeAndList();
    bool countsGrossLines() const;
    // The unit chosen in the unit box.
    Unit chosenUnit() const;
    void followCountRule();
    // Settles what a change of the stored type's unit or rate means for its jobs before it is saved: a
    // unit does not change under jobs; a new rate is applied to them or not, as the user answers.
    // False when the save is not to go ahead. *pinOld: the jobs keep the old rate.
    bool settleJobsOfType(const QVariant& rate, bool* applyNew, bool* pinOld);
    QString m_typedCharLine;
    // The box shows the 1 of a gross-line count in place of what was typed.
    bool m_grossShown = false;
    long m_iID = 0;
    RowChanges::Change m_change;
    QString m_changeText;
    // The type as it was loaded.
    Unit m_storedUnit = Unit::None;
    QVariant m_storedRate;
};
