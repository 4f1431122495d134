#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtDebug>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
const QByteArray activateMessage = "activate\n";
}

SingleInstance::SingleInstance(QString folder, QObject *parent) : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quaylet");
}

QString SingleInstance::lockFilePath() const { return folder_ + QStringLiteral("/instance.lock"); }

QString SingleInstance::serverName() const {
    // One name per lock file, so copies of different users or test folders never meet.
    const QByteArray digest = QCryptographicHash::hash(QDir(folder_).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("quaylet-") + QString::fromLatin1(digest.toHex().left(24));
}

bool SingleInstance::acquire() {
    if (lockFd_ >= 0) return true;
    if (!QDir().mkpath(folder_)) {
        qWarning().noquote() << QStringLiteral("Quaylet could not create its single-instance lock directory: %1").arg(folder_);
        return false;
    }
    // Close-on-exec: a child process must never inherit (and so keep) the lock.
    const int fd = ::open(QFile::encodeName(lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;

    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverName()); // a socket left by a copy that crashed
    if (server_->listen(serverName())) {
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    if (socket->readAll().startsWith(activateMessage.trimmed())) emit activationRequested();
                    socket->disconnectFromServer();
                });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    return true;
}

bool SingleInstance::activateRunningInstance(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(activateMessage);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}

} // namespace platform
