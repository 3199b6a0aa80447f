#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// File > Database...: where the job database lives, the encrypted local files or the agency's
// PostgreSQL server (host, port, database, user; the password goes to the secret store). A server
// setting is tested by connecting before it is kept, and the role it connects as is shown. Move in
// copies the jobs of the local files into the server typed (MoveIn), as the jobs of its user.
class frmDatabase : public QDialog {
    Q_OBJECT
public:
    frmDatabase(QWidget* parent, bool jobLoaded);

    // Shows the dialog modally; `changed` runs when a new setting was saved.
    static void open(QWidget* parent, bool jobLoaded, const std::function<void()>& changed);

    QRadioButton* optLocal = nullptr;
    QRadioButton* optServer = nullptr;
    QLineEdit* txtHost = nullptr;
    QSpinBox* txtPort = nullptr;
    QLineEdit* txtDatabase = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QComboBox* cmbTls = nullptr;
    // The certificate authorities that vouch for the server; empty: the system's.
    QLineEdit* txtCaFile = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdTest = nullptr;
    QPushButton* cmdMoveIn = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Connects with what is typed; shows the role and says whether it worked.
    bool cmdTest_Click();
    void cmdSave_Click();
    // Asks, then copies the local clients, types and jobs into the server; says how many moved.
    void cmdMoveIn_Click();

signals:
    void saved();

private:
    void showChoice();
    bool m_jobLoaded;
};
