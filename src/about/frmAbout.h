#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The about box: the application's name, icon, version, description, legal notice and licence, the
// components it runs on, and a way to the desktop's system-information program.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* lblComponents = nullptr; // the licence and the versions of Qt, SQLCipher and LibreOffice
    QFrame* Line1[2] = {};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    void cmdOK_Click();
    void cmdSysInfo_Click();

    // Starts the first system-information program found, or says that there is none.
    void StartSysInfo();

    // The programs looked for, in this order.
    static QStringList SysInfoPrograms();
};
