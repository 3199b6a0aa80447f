#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;

// File > Restore...: lists the snapshots of the backup folder (date, number of jobs, size, and
// whether good, damaged or unusable, with the reason) and restores the chosen one into the application
// folder, after a snapshot of the present state. Refused while a job is loaded.
class frmRestore : public QDialog {
    Q_OBJECT
public:
    frmRestore(QWidget* parent, bool jobLoaded);

    QLabel* lblFolder = nullptr;
    QTreeWidget* lstSnapshots = nullptr;
    QPushButton* cmdFolder = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdClose = nullptr;

    // The folder whose snapshots are listed.
    QString folder() const { return m_folder; }
    // Lists the snapshots of another backup folder.
    void showFolder(const QString& folder);

    void cmdFolder_Click();
    void cmdRestore_Click();

signals:
    // After a successful restore: the windows reload what they show.
    void restored();

private:
    // Asks for the password of a snapshot the password in use does not open; empty when cancelled.
    QString askSnapshotPassword(const QString& file);

    bool m_jobLoaded;
    QString m_folder;
};
