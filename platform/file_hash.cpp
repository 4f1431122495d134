#include "platform/file_hash.h"

#include "platform/errors.h"
#include "platform/receiver_pool.h"

#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Large blocks keep the per-read overhead negligible next to the hashing.
constexpr size_t kBlockSize = 1 << 20;

// The calling thread's block, made once and never zero-filled: a tiny file
// costs its read, not a megabyte of fresh pages faulted in and cleared.
char *threadBlock() {
    thread_local const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    return block.get();
}

QString toHex(const unsigned char *digest, unsigned int length) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

struct PrefixResult {
    Sha256Stream stream;
    QString error; // empty on success
};

// Runs on a worker thread: it owns `fd` and closes it, and never throws (a
// worker's exception would not reach the awaiting coroutine). With `length`
// below 0 it reads to the end of the file.
PrefixResult hashDescriptor(int fd, qint64 length, const QString &path) {
    PrefixResult result;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    char *const block = threadBlock();
    off_t at = 0;
    while (length < 0 || at < length) {
        const size_t want = length < 0 ? kBlockSize : size_t(std::min<qint64>(qint64(kBlockSize), length - at));
        const ssize_t n = ::pread(fd, block, want, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = QStringLiteral("Cannot read %1: %2").arg(path, systemErrorText(errno));
            break;
        }
        if (n == 0) {
            if (length >= 0) result.error = QStringLiteral("Cannot read %1: it ended early").arg(path);
            break;
        }
        result.stream.update(QByteArrayView(block, n));
        at += n;
    }
    ::close(fd);
    return result;
}

PrefixResult hashPath(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, QStringLiteral("Cannot read %1: %2").arg(path, systemErrorText(errno))};
    return hashDescriptor(fd, -1, path);
}

// Plain functions, not coroutines: the worker gets its own descriptor before
// the caller's can close.
QFuture<PrefixResult> startHashingPrefix(QThreadPool *pool, int fd, qint64 length, const QString &path) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        PrefixResult failed;
        failed.error = QStringLiteral("Cannot read %1: %2").arg(path, systemErrorText(errno));
        return QtFuture::makeReadyFuture(std::move(failed));
    }
    return QtConcurrent::run(pool, hashDescriptor, own, length, path);
}

// Sources hashed in one worker job: enough that the hand-over is nothing next
// to the reading, few enough that other work of the pool waits little.
constexpr size_t kSourcesPerJob = 256;
constexpr qint64 kBytesPerJob = 8 << 20;

struct JobResult {
    std::vector<QString> digests; // one per source, up to the first failure
    QString error;                // empty on success
    QString errorPath;
};

// Runs on a worker; never throws.
JobResult hashSources(const std::vector<HashSource> &sources) {
    JobResult result;
    result.digests.reserve(sources.size());
    for (const HashSource &source : sources) {
        if (source.bytes) {
            result.digests.push_back(sha256Hex(*source.bytes));
            continue;
        }
        PrefixResult hashed = hashPath(source.path);
        if (!hashed.error.isEmpty()) {
            result.error = std::move(hashed.error);
            result.errorPath = source.path;
            break;
        }
        result.digests.push_back(hashed.stream.hexDigest());
    }
    return result;
}

std::vector<std::vector<HashSource>> jobsOf(std::vector<HashSource> sources) {
    std::vector<std::vector<HashSource>> jobs;
    qint64 jobBytes = 0;
    for (HashSource &source : sources) {
        if (jobs.empty() || jobs.back().size() >= kSourcesPerJob || jobBytes >= kBytesPerJob) {
            jobs.emplace_back();
            jobBytes = 0;
        }
        jobBytes += std::max<qint64>(0, source.sizeHint);
        jobs.back().push_back(std::move(source));
    }
    return jobs;
}

} // namespace

QCoro::Task<QStringList> sha256OfEach(std::vector<HashSource> sources) {
    QStringList digests;
    digests.reserve(qsizetype(sources.size()));
    std::vector<std::vector<HashSource>> jobs = jobsOf(std::move(sources));
    const size_t atOnce = size_t(std::clamp(QThread::idealThreadCount(), 1, 4));
    // Awaited in order, each replaced by the next as it ends; a failure leaves
    // the others to end by themselves, their results unused.
    std::deque<QFuture<JobResult>> running;
    size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < atOnce) {
            running.push_back(QtConcurrent::run(hashSources, std::move(jobs[next++])));
        }
        QFuture<JobResult> oldest = running.front();
        running.pop_front();
        JobResult done = co_await oldest;
        for (QString &digest : done.digests) digests.append(std::move(digest));
        if (!done.error.isEmpty()) throw FileSystemError(done.error, done.errorPath);
    }
    co_return digests;
}

QCoro::Task<Sha256Stream> PoolFileHasher::hashPrefix(int fd, qint64 length, QString path) {
    QFuture<PrefixResult> running = startHashingPrefix(pool_, fd, length, path);
    PrefixResult result = co_await running;
    if (!result.error.isEmpty()) throw FileSystemError(result.error, path);
    co_return std::move(result.stream);
}

void Sha256Stream::Free::operator()(evp_md_ctx_st *ctx) const { EVP_MD_CTX_free(ctx); }

Sha256Stream::Sha256Stream() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) {
        throw QuayletError(QStringLiteral("SHA-256 is not available."));
    }
}

Sha256Stream::~Sha256Stream() = default;

Sha256Stream::Sha256Stream(const Sha256Stream &other) : ctx_(EVP_MD_CTX_new()), length_(other.length_) {
    if (!ctx_ || EVP_MD_CTX_copy_ex(ctx_.get(), other.ctx_.get()) != 1) {
        throw QuayletError(QStringLiteral("SHA-256 is not available."));
    }
}

Sha256Stream &Sha256Stream::operator=(const Sha256Stream &other) {
    if (this != &other) *this = Sha256Stream(other);
    return *this;
}

Sha256Stream::Sha256Stream(Sha256Stream &&other) noexcept = default;
Sha256Stream &Sha256Stream::operator=(Sha256Stream &&other) noexcept = default;

void Sha256Stream::update(QByteArrayView bytes) {
    if (bytes.isEmpty()) return;
    EVP_DigestUpdate(ctx_.get(), bytes.data(), size_t(bytes.size()));
    length_ += bytes.size();
}

QString Sha256Stream::hexDigest() const {
    Sha256Stream finishing(*this);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(finishing.ctx_.get(), digest, &length) != 1) {
        throw QuayletError(QStringLiteral("SHA-256 is not available."));
    }
    return toHex(digest, length);
}

QCoro::Task<QString> sha256OfFile(QString path) {
    const PrefixResult result = co_await QtConcurrent::run(hashPath, path);
    if (!result.error.isEmpty()) throw FileSystemError(result.error, path);
    co_return result.stream.hexDigest();
}

QString sha256Hex(QByteArrayView bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw QuayletError(QStringLiteral("SHA-256 is not available."));
    }
    return toHex(digest, length);
}

struct Sha256Worker::State {
    std::mutex lock;
    std::deque<QByteArray> queue;    // under lock
    // Pieces hashed, freed by the thread that made them: freed in batches on
    // a worker they would make the allocator give memory back and fault it
    // in again for every piece.
    std::vector<QByteArray> hashed;  // under lock
    bool draining = false;           // under lock: a drain job runs
    std::atomic<qint64> queued{0};   // bytes not hashed yet
    Sha256Stream stream;             // only the drain job touches it while one runs
    QFuture<void> lastDrain = QtFuture::makeReadyFuture(); // the event loop's side only

    // One job at a time takes the pieces in the order they came.
    void drain() {
        QByteArray piece;
        while (true) {
            {
                const std::lock_guard guard(lock);
                if (!piece.isNull()) hashed.push_back(std::move(piece));
                if (queue.empty()) {
                    draining = false;
                    return;
                }
                piece = std::move(queue.front());
                queue.pop_front();
            }
            stream.update(piece);
            queued -= piece.size();
        }
    }
};

Sha256Worker::Sha256Worker(Sha256Stream start, QThreadPool &pool, qint64 maxQueuedBytes)
    : state_(std::make_shared<State>()), pool_(&pool), maxQueuedBytes_(maxQueuedBytes) {
    state_->stream = std::move(start);
}

QCoro::Task<void> Sha256Worker::feed(QByteArray bytes) {
    const std::shared_ptr<State> state = state_;
    state->queued += bytes.size();
    bool start = false;
    {
        std::vector<QByteArray> done;
        const std::lock_guard guard(state->lock);
        done.swap(state->hashed);
        state->queue.push_back(std::move(bytes));
        start = !std::exchange(state->draining, true);
    }
    // A running job takes this piece too before it ends, so the job started
    // last ends only once every piece fed so far is hashed.
    if (start) state->lastDrain = QtConcurrent::run(pool_, [state] { state->drain(); });
    if (state->queued > maxQueuedBytes_) {
        QFuture<void> drained = state->lastDrain;
        co_await drained;
    }
}

QCoro::Task<Sha256Stream> Sha256Worker::finish() {
    const std::shared_ptr<State> state = state_;
    // Pieces fed while this waited start a job of their own; the stream is
    // read only once no job runs.
    while (true) {
        QFuture<void> drained = state->lastDrain;
        co_await drained;
        const std::lock_guard guard(state->lock);
        if (!state->draining) break;
    }
    // A copy: QCoro moves from any lvalue that is co_returned.
    Sha256Stream copy(state->stream);
    co_return copy;
}

FileHasher &workerFileHasher() {
    static PoolFileHasher hasher(receiverPool());
    return hasher;
}

} // namespace platform
