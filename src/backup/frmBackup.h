#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The folder-browse dialog held by the backup dialog: set its owner, title, prompt, starting folder
// and root, show it, and read the chosen folder when it says yes.
class BrowseFolder {
public:
    QWidget* Owner = nullptr;
    QString Title;
    QString Prompt;
    QString StartFolder;
    QString Root;
    QString Path;

    // True when a folder was chosen; Path holds it then.
    bool Show();
};

// The backup settings: automatic backup on closing, its interval and folder, how many snapshots are
// kept; a backup at once.
class frmBackup : public QDialog {
    Q_OBJECT
public:
    explicit frmBackup(QWidget* parent = nullptr);
    ~frmBackup() override;

    QCheckBox* chkActive = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optFreq[3] = {};
    QLabel* Label2 = nullptr;
    QLabel* lblBU = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* spnKeep = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblPath = nullptr;
    // Shown while the folder lies on the application folder's disk.
    QLabel* lblSameDisk = nullptr;
    QPushButton* cmdPath = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdBackup = nullptr;
    QPushButton* cmdClose = nullptr;
    std::unique_ptr<BrowseFolder> objBD;

    void cmdPath_Click();
    void cmdSave_Click();
    void cmdBackup_Click();
    void cmdClose_Click();

    // The folder "QWR Backup" in the user's documents folder (in the home folder without one).
    QString DefaultFolder();

    // Escape and the close box leave the dialog as Cancel does.
    void reject() override;

private:
    void Form_Load();
    void newBrowser();
    // Shows or hides the line on the same disk for the folder shown.
    void showSameDisk();
};
