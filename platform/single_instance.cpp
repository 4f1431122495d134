/*
 * Keeps one copy per lock folder by taking an fcntl write lock on its lock file. Only once that
 * lock is held does it listen on a local socket whose name derives from the folder. A later copy
 * connects there and sends one line, "activate" optionally followed by a token. The holder reads
 * at most longestRequest bytes per connection and emits activationRequested with the filtered
 * token. The lock lasts until the descriptor closes in the destructor or the process ends.
 */
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray activateCommand = "activate";
// A connection that sends this many bytes without a newline is dropped unanswered.
constexpr qsizetype longestRequest = 1024;
constexpr qsizetype longestToken = 512;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

SingleInstance::SingleInstance(QString folder, QString socketFolder, QObject *parent)
    : QObject(parent), folder_(std::move(folder)), socketFolder_(std::move(socketFolder)) {}

SingleInstance::~SingleInstance() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quaylet");
}

QString SingleInstance::defaultSocketFolder() {
    // $XDG_RUNTIME_DIR, or a private folder Qt makes for this user without one.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::lockFilePath() const { return folder_ + QStringLiteral("/instance.lock"); }

QString SingleInstance::serverName() const {
    // One name per lock file, so copies of different users or test folders never meet.
    const QByteArray digest = QCryptographicHash::hash(QDir(folder_).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    // The 24 hex digits are the first 96 bits of the SHA-256 of the folder's absolute path. Two
    // spellings of the same folder, relative and absolute, therefore give one name.
    return socketFolder_ + QStringLiteral("/quaylet-") + QString::fromLatin1(digest.toHex().left(24)) +
           QStringLiteral(".socket");
}

QString SingleInstance::acceptedActivationToken(const QByteArray &token) {
    if (token.size() > longestToken) return {};
    for (const char c : token) {
        // `char` may be signed, so a byte of 0x80 or above reads as negative and is also rejected.
        // For example, "ab c" is dropped because of its blank, while an empty token passes as
        // empty.
        if (c < 0x21 || c > 0x7E) return {};
    }
    return QString::fromLatin1(token);
}

bool SingleInstance::acquire() {
    // A second call neither reopens the file nor starts a second server.
    if (lockFd_ >= 0) return true;
    if (!QDir().mkpath(folder_)) {
        qWarning().noquote() << QStringLiteral("Quaylet could not create its single-instance lock directory: %1").arg(folder_);
        lockFailure_ = QStringLiteral("its folder cannot be made");
        return false;
    }
    // Close-on-exec: a child process must never inherit (and so keep) the lock.
    const int fd = ::open(QFile::encodeName(lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        lockFailure_ = QStringLiteral("it cannot be opened (%1)").arg(systemError(errno));
        return false;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of 0 locks the whole file however large it grows. F_SETLK fails at once instead of
    // waiting for the holder.
    lock.l_len = 0;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        const int error = errno;
        // POSIX lets a conflicting lock report either EAGAIN or EACCES, so both mean another
        // process holds it.
        lockFailure_ = error == EAGAIN || error == EACCES
                           ? QStringLiteral("another process holds it")
                           : QStringLiteral("it cannot be locked (%1)").arg(systemError(error));
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    lockFailure_.clear();
    // Only the lock holder reaches listen, so any socket file that removeServer finds there
    // belongs to no live holder.
    listen();
    return true;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    // The socket file itself is owner-only, in a folder that is owner-only too.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QDir().mkpath(socketFolder_);
    QLocalServer::removeServer(serverName()); // a socket left by a copy that crashed
    // A failed listen keeps the lock and acquire still answers true. Later copies then fail to
    // connect.
    if (!server_->listen(serverName())) return;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            // Shared with the readyRead handler so that the bytes of several reads add up to one
            // request.
            auto request = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket, request] {
                *request += socket->read(longestRequest + 1 - request->size());
                const qsizetype end = request->indexOf('\n');
                if (end < 0 && request->size() <= longestRequest) return;
                // Each connection carries a single request. Disconnecting then lets the
                // `disconnected` handler delete the socket.
                socket->disconnectFromServer();
                if (end < 0) return; // too long: not a request of ours
                const QList<QByteArray> words = request->left(end).split(' ');
                // Accepts "activate" alone, which gives an empty token, or "activate TOKEN". More
                // words, or another first word, are ignored.
                if (words.value(0) != activateCommand || words.size() > 2) return;
                emit activationRequested(acceptedActivationToken(words.value(1)));
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool SingleInstance::activateRunningInstance(const QString &activationToken, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray request = activateCommand;
    const QString token = acceptedActivationToken(activationToken.toUtf8());
    // A token the filter drops is not sent, so the request is plain "activate".
    if (!token.isEmpty()) request += ' ' + token.toLatin1();
    socket.write(request + '\n');
    // Success means the bytes were written within the timeout; no reply is awaited.
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}

} // namespace platform
