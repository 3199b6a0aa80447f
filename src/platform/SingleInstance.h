#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace platform {

// One running program per application folder. The first start for a folder holds a lock and listens
// on a local socket, both in the user's runtime folder; a later start asks it to come to the front
// and ends, so that two processes never work on the same databases.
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
    int m_lockFd = -1; // the locked file; the system lets go of it when the process ends
    QLocalServer* m_server = nullptr;
};

} // namespace platform
