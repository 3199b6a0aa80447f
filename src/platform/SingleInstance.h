#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace platform {

// One running program per application folder. The first start for a folder holds a lock in the folder
// itself and one in the user's runtime folder, where it listens on a local socket; a later start asks
// it to come to the front and ends, so that two processes never work on the same databases, also
// when they see different runtime folders (a shell of `su` without XDG_RUNTIME_DIR).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& appFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one for the folder. False when another one is: it has been
    // asked to show itself (or does not answer), and this process should end.
    bool claim();

    // The socket the first instance listens on.
    QString serverName() const;

signals:
    // A later start asked for the running program.
    void activationRequested();

private:
    QString m_base;
    QString m_folderLockPath;
    // The locked files; the system lets go of them when the process ends, however it ends.
    int m_folderLock = -1;
    int m_lock = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace platform
