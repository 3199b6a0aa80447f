#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The password of the two databases. In Change mode (File > Database Password...) the user sets a
// new one on both files, kept in the desktop's secret store where one runs. In Ask mode the
// application asks at start for the password that no store keeps; the caller tries it.
class frmPassword : public QDialog {
    Q_OBJECT
public:
    enum Mode { Change, Ask };
    explicit frmPassword(Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // Ask mode: what the user typed.
    QString password() const;
    // Ask mode: why the user is asked again.
    void setMessage(const QString& text);

    QLabel* lblPrompt = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblRepeat = nullptr;
    QLineEdit* txtRepeat = nullptr; // Change mode only
    QLabel* lblMessage = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();

private:
    void changePassword();

    Mode m_mode;
};
