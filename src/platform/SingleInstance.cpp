#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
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
    m_folderLockPath = QDir(appFolder).filePath(QStringLiteral(".Quillwright.lock"));
}

namespace {

// A lock of the system's on `path` (made when missing), held until the descriptor is closed: no stale
// lock to judge, and nothing written or flushed to the medium before the window shows. -1 when the
// lock is held elsewhere or the file cannot be made (errno says which).
int lockFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

void release(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

SingleInstance::~SingleInstance() {
    release(m_folderLock);
    release(m_lock);
}

QString SingleInstance::serverName() const {
    return m_base + QStringLiteral(".socket");
}

bool SingleInstance::claim() {
    // The first start of an installed copy has no folder yet: the lock is its first file.
    QDir().mkpath(QFileInfo(m_folderLockPath).absolutePath());
    m_folderLock = lockFile(m_folderLockPath);
    // A folder that cannot hold the lock (read-only) is left to the runtime folder's lock alone.
    const bool folderFree = m_folderLock >= 0 || errno == EACCES || errno == EROFS || errno == EPERM;
    m_lock = folderFree ? lockFile(m_base + QStringLiteral(".lock")) : -1;
    if (folderFree && m_lock >= 0) {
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
    release(m_lock);
    release(m_folderLock);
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
