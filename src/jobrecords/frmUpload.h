#pragma once

#include <QDate>
#include <QDialog>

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
};
