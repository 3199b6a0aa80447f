#pragma once

#include <QDate>
#include <QDialog>

#include "storage/RowChanges.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Marks jobs as submitted: for a chosen job date it lists the references of the jobs not yet
// submitted, and stamps the selected ones with the submission date and time as typed.
class frmUpload : public QDialog {
    Q_OBJECT
public:
    explicit frmUpload(QWidget* parent = nullptr);

    void PopDateCombo();
    // Chooses the jobs of `day` and selects job `id` among them, as picking them by hand does.
    void choose(const QDate& day, qlonglong id);
    // The jobs stamped, each as it was before and after, for Undo.
    const RowChanges::Change& stamped() const { return m_stamped; }

    QComboBox* cmbDate = nullptr;
    QListWidget* List1 = nullptr;
    QLineEdit* txtDate = nullptr;
    QLineEdit* txtTime = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmbDate_Click();
    void cmdSave_Click();
    void cmdClose_Click();

signals:
    // Every selected job was stamped and the dialog closed.
    void saved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lists the chosen date's unsubmitted references.
    void listReferences(const QDate& date);
    RowChanges::Change m_stamped;
};
