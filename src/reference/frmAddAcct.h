#pragma once

#include "storage/RowChanges.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Adds, renames or deletes a client.
class frmAddAcct : public QDialog {
    Q_OBJECT
public:
    explicit frmAddAcct(QWidget* parent = nullptr);

    // Loads a client for editing before the dialog is shown.
    void PopForm(long iID);

    QLabel* Label1 = nullptr;
    QLabel* lblID = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtName = nullptr;
    // Billing details for its invoices; blank terms take the business's default.
    QPlainTextEdit* txtAddress = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtTerms = nullptr;
    // The client's default turnaround in hours (blank: none), used for types without one of their
    // own, and whether the hours run through weekends.
    QLabel* lblTurnaround = nullptr;
    QLineEdit* txtTurnaround = nullptr;
    QCheckBox* chkWeekends = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();

    // What the last Save changed, for Undo, and its name ("Add client Acme"); empty when nothing.
    const RowChanges::Change& change() const { return m_change; }
    QString changeText() const { return m_changeText; }

protected:
    bool event(QEvent* e) override;

signals:
    // The client was added, changed or deleted: lists that show it are out of date.
    void saved();

private:
    void closeAndList();
    long m_iID = 0;
    RowChanges::Change m_change;
    QString m_changeText;
};
