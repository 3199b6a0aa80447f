#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
// How long a later start keeps trying while the first one is still setting up its socket.
constexpr int kConnectMs = 5000;
} // namespace

SingleInstance::SingleInstance(const QString& appFolder, QObject* parent)
    : QObject(parent) {
    // The runtime folder is the user's own (mode 0700); Qt makes a private one when the session has
    // none. The folder's name is hashed: a socket path has a short length limit.
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(appFolder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    m_base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
             QStringLiteral("/quillwright-") + QString::fromLatin1(key);
}

SingleInstance::~SingleInstance() {
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::serverName() const {
    return m_base + QStringLiteral(".socket");
}

bool SingleInstance::claim() {
    // A lock of the system's, held as long as the process lives (however it ends) and written
    // nowhere: no stale lock to judge, and nothing to flush to the medium before the window shows.
    const QByteArray lockPath = QFile::encodeName(m_base + QStringLiteral(".lock"));
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
        // A socket left by a program that crashed would refuse the listen.
        QLocalServer::removeServer(serverName());
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = m_server->nextPendingConnection()) {
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QLocalSocket::readyRead, this, [this, s] {
                    if (s->readAll().contains(kActivate))
                        emit activationRequested();
                });
            }
        });
        m_server->listen(serverName());
        return true;
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    const QDeadlineTimer deadline(kConnectMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(250)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            break;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace platform
