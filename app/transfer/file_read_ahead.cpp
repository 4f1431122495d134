/*
 * Streams a byte range of a file through a short queue of blocks filled on a dedicated thread
 * pool. open checks the file and starts the first read; next hands out slices of the front block
 * and, when one is used up, asks readMore for another; readMore keeps at most one pread running,
 * and only while fewer than blocksAhead blocks wait. arrived, posted back to the application's
 * thread, queues the block, starts the next read and fires the one-shot wake callback.
 */
#include "app/transfer/file_read_ahead.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quaylet {

namespace {

// A pool of its own, so that reads for the network never queue behind
// thumbnail decodes or hashing on the shared pool.
QThreadPool &readPool() {
    // Made once on first use and never deleted, so it outlives every reader; at most four reads
    // run at once across all readers.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(4);
        return p;
    }();
    return *pool;
}

QString failure(const QString &path, int error) {
    return QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

struct FileReadAhead::Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::shared_ptr<FileReadAhead> FileReadAhead::open(const QString &path, qint64 offset, qint64 end) {
    auto descriptor = std::make_shared<Descriptor>();
    descriptor->fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor->fd < 0) throw platform::FileSystemError(failure(path, errno), path);
    struct stat status {};
    if (::fstat(descriptor->fd, &status) != 0) throw platform::FileSystemError(failure(path, errno), path);
    // A directory opens read-only without error, so it is refused here, reported with EISDIR.
    if (S_ISDIR(status.st_mode)) throw platform::FileSystemError(failure(path, EISDIR), path);
    const qint64 size = qint64(status.st_size);
    // A negative offset starts at 0; end is not clamped to the size, since a short read marks the
    // file's end.
    std::shared_ptr<FileReadAhead> reader(
        new FileReadAhead(path, std::move(descriptor), std::max<qint64>(0, offset), end, size));
    // The first block is on its way while the request is still being opened.
    reader->readMore();
    return reader;
}

FileReadAhead::FileReadAhead(QString path, std::shared_ptr<Descriptor> descriptor, qint64 offset, qint64 end,
                             qint64 fileSize)
    : path_(std::move(path)), descriptor_(std::move(descriptor)), readAt_(offset), end_(end), fileSize_(fileSize) {}

// A read still running holds the descriptor; its answer finds no reader and
// is dropped.
FileReadAhead::~FileReadAhead() = default;

std::optional<QByteArray> FileReadAhead::next(qint64 maxBytes) {
    readMore();
    if (blocks_.empty()) {
        // A read is running, so the caller waits for whenReady; nullopt means readMore declined
        // because the range or the file ended.
        if (reading_) return QByteArray();
        return std::nullopt;
    }
    Block &front = blocks_.front();
    // The failed block is never popped, so every later call throws again.
    if (front.error != 0) throw platform::FileSystemError(failure(path_, front.error), path_);
    const qsizetype left = front.bytes.size() - taken_;
    // At least one byte is taken, so a caller always advances; a 262144-byte block asked for
    // 100000 at a time goes out as 100000, 100000 and 62144.
    const qsizetype count = qsizetype(std::min<qint64>(std::max<qint64>(1, maxBytes), left));
    // A whole untouched block is returned as the array itself, sharing its data instead of copying
    // a slice.
    QByteArray chunk = taken_ == 0 && count == front.bytes.size() ? front.bytes : front.bytes.mid(taken_, count);
    taken_ += count;
    if (taken_ == front.bytes.size()) {
        blocks_.pop_front();
        taken_ = 0;
        readMore();
    }
    return chunk;
}

void FileReadAhead::whenReady(std::function<void()> wake) { wake_ = std::move(wake); }

void FileReadAhead::readMore() {
    // readAt_ moves only when a block arrives, so a second read started now would read the same
    // bytes again.
    if (reading_ || finished_ || readAt_ >= end_ || int(blocks_.size()) >= blocksAhead) return;
    reading_ = true;
    const qint64 at = readAt_;
    const qint64 asked = std::min(blockBytes, end_ - readAt_);
    std::weak_ptr<FileReadAhead> weak = weak_from_this();
    // The task holds its own pointer to the descriptor, so the file stays open even if the reader
    // is destroyed mid-read.
    readPool().start([descriptor = descriptor_, at, asked, weak] {
        Block block;
        block.bytes.resize(qsizetype(asked));
        qint64 got = 0;
        while (got < asked) {
            const ssize_t n = ::pread(descriptor->fd, block.bytes.data() + got, size_t(asked - got), off_t(at + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                block.error = errno;
                break;
            }
            if (n == 0) break; // the file ends here
            got += n;
        }
        block.bytes.resize(qsizetype(got));
        // All reader state lives on the application's thread, so the block is handed back there as
        // a queued call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, asked, block = std::move(block)]() mutable {
                if (auto self = weak.lock()) self->arrived(std::move(block), asked);
            },
            Qt::QueuedConnection);
    });
}

void FileReadAhead::arrived(Block block, qint64 asked) {
    reading_ = false;
    // A block shorter than asked means the file ended before end_, as when it shrank; that, or an
    // error, stops further reads.
    if (block.error != 0 || block.bytes.size() < asked) finished_ = true;
    // An empty block without error carries nothing and is dropped; an error block is kept so next
    // can throw it.
    if (block.error != 0 || !block.bytes.isEmpty()) {
        readAt_ += block.bytes.size();
        blocks_.push_back(std::move(block));
    }
    readMore();
    // exchange clears wake_ before the call, so the callback fires once and may set a new one from
    // inside.
    if (wake_) std::exchange(wake_, {})();
}

} // namespace quaylet
