#include "platform/file_sync.h"

#include "platform/async.h"
#include "platform/errors.h"
#include "platform/receiver_pool.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Runs on a worker: gets only the path, gives back only text (empty on success).
QString fsyncPath(const QString &path, bool folder) {
    const QByteArray native = QFile::encodeName(path);
    // A file is never reached through a link at its name, nor waited on when
    // something put a pipe there.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : O_NOFOLLOW | O_NONBLOCK));
    if (fd < 0) return QStringLiteral("Cannot open %1 to flush it: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    QString error;
    // fsync rather than fdatasync: the modification time, which sync runs
    // compare, must survive as well as the bytes.
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        error = QStringLiteral("Cannot flush %1 to the disk: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        break;
    }
    ::close(fd);
    return error;
}

QCoro::Task<void> fsyncOnWorker(QThreadPool *pool, QString path, bool folder) {
    const QString error = co_await QtConcurrent::run(pool, fsyncPath, path, folder);
    if (!error.isEmpty()) throw FileSystemError(error, path);
}

} // namespace

struct FolderFlushBatcher::Pending {
    // The callers waiting for the next round; null when none waits.
    std::optional<VoidCompleter> next;
};

FolderFlushBatcher::FolderFlushBatcher(Flush flush) : flush_(std::move(flush)) {}

FolderFlushBatcher::~FolderFlushBatcher() = default;

QCoro::Task<void> FolderFlushBatcher::flush(QString folder) {
    auto &pending = pending_[folder];
    const bool idle = !pending;
    if (idle) pending = std::make_shared<Pending>();
    if (!pending->next) pending->next.emplace();
    const VoidCompleter mine = *pending->next;
    if (idle) auto rounds = runRounds(folder); // runs on by itself until nobody waits
    co_await mine;
}

QCoro::Task<void> FolderFlushBatcher::runRounds(QString folder) {
    const std::shared_ptr<Pending> pending = pending_.value(folder);
    while (pending->next) {
        // Whoever asks from here on waits for the round after this one.
        VoidCompleter round = std::move(*pending->next);
        pending->next.reset();
        std::exception_ptr failure;
        try {
            co_await flush_(folder);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            round.fail(failure);
        } else {
            round.complete({});
        }
    }
    pending_.remove(folder);
}

DiskFileSync::DiskFileSync(QThreadPool &pool)
    : pool_(&pool), folders_([pool = &pool](QString folder) { return fsyncOnWorker(pool, std::move(folder), true); }) {}

QCoro::Task<void> DiskFileSync::syncFile(QString path) { co_await fsyncOnWorker(pool_, std::move(path), false); }

QCoro::Task<void> DiskFileSync::syncFolder(QString path) { co_await folders_.flush(std::move(path)); }

FileSync &diskFileSync() {
    static DiskFileSync disk(receiverPool());
    return disk;
}

} // namespace platform
