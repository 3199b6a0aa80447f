#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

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
    m_folderLockPath = QDir(appFolder).filePath(QStringLiteral(".Quillwright.lock"));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const {
    return m_base + QStringLiteral(".socket");
}

bool SingleInstance::claim() {
    // A lock is stale only when its process is gone, never by age: a program may run for weeks.
    // The first start of an installed copy has no folder yet: the lock is its first file.
    QDir().mkpath(QFileInfo(m_folderLockPath).absolutePath());
    m_folderLock = std::make_unique<QLockFile>(m_folderLockPath);
    m_folderLock->setStaleLockTime(0);
    // A folder that cannot hold the lock (read-only) is left to the runtime folder's lock alone.
    const bool folderFree = m_folderLock->tryLock(0) || m_folderLock->error() == QLockFile::PermissionError;
    m_lock = std::make_unique<QLockFile>(m_base + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    if (folderFree && m_lock->tryLock(0)) {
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
    m_lock.reset();
    m_folderLock.reset();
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
