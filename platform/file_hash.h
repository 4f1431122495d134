#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QThreadPool;
struct evp_md_ctx_st;

namespace platform {

// Lower-case hexadecimal SHA-256 of a file's bytes. The file is streamed on a
// thread of Qt's global pool, so neither the event loop nor memory is held by
// a large file. A file that cannot be read throws FileSystemError.
QCoro::Task<QString> sha256OfFile(QString path);

// Lower-case hexadecimal SHA-256 of bytes in memory.
QString sha256Hex(QByteArrayView bytes);

// One content to hash: the file at `path`, or bytes already in memory.
struct HashSource {
    QString path;
    std::optional<QByteArray> bytes;
    qint64 sizeHint = 0; // the length expected, to share the work out
};

// Lower-case hexadecimal SHA-256 of each source, in their order, on threads of
// Qt's global pool. Small sources are hashed many to a job, a few jobs at a
// time, so a folder of tiny files costs what is read instead of a hand-over to
// a thread each; a large file is streamed as sha256OfFile streams it. The
// first source that cannot be read throws FileSystemError.
QCoro::Task<QStringList> sha256OfEach(std::vector<HashSource> sources);

// The SHA-256 of a stream of bytes fed as they come, so a file written piece
// by piece is hashed without being read again. A copy carries on from the
// state reached so far.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream &other);
    Sha256Stream &operator=(const Sha256Stream &other);
    Sha256Stream(Sha256Stream &&other) noexcept;
    Sha256Stream &operator=(Sha256Stream &&other) noexcept;

    void update(QByteArrayView bytes);
    // How many bytes went in.
    qint64 length() const { return length_; }
    // Lower-case hexadecimal digest of the bytes so far; the stream can go on.
    QString hexDigest() const;

private:
    struct Free {
        void operator()(evp_md_ctx_st *ctx) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> ctx_;
    qint64 length_ = 0;
};

// Feeds a stream on a thread of `pool`, in the order the bytes come, while the
// caller goes on: a file being written is hashed beside the writing instead
// of on the event loop. When more than `maxQueuedBytes` wait to be hashed,
// feed() waits until they are.
class Sha256Worker {
public:
    Sha256Worker(Sha256Stream start, QThreadPool &pool, qint64 maxQueuedBytes = 4 * 1024 * 1024);
    Sha256Worker(const Sha256Worker &) = delete;
    Sha256Worker &operator=(const Sha256Worker &) = delete;

    QCoro::Task<void> feed(QByteArray bytes);
    // The stream once every byte fed so far is in it; may be asked again.
    QCoro::Task<Sha256Stream> finish();

private:
    struct State;
    std::shared_ptr<State> state_;
    QThreadPool *pool_;
    qint64 maxQueuedBytes_;
};

// Hashes the first bytes of open files. Injected where a test must make
// hashing slow; the machine's own runs on a thread of a pool.
class FileHasher {
public:
    virtual ~FileHasher() = default;
    // The stream after the first `length` bytes of the open file `fd`. The
    // descriptor is duplicated before the call returns, so the caller may
    // close its own at once. A file shorter than `length` or a read failure
    // throws FileSystemError naming `path` (used for the message only).
    virtual QCoro::Task<Sha256Stream> hashPrefix(int fd, qint64 length, QString path) = 0;
};

class PoolFileHasher : public FileHasher {
public:
    explicit PoolFileHasher(QThreadPool &pool) : pool_(&pool) {}
    QCoro::Task<Sha256Stream> hashPrefix(int fd, qint64 length, QString path) override;

private:
    QThreadPool *pool_;
};

// The receiving server's hasher, on its own threads (receiverPool()), so that
// no long job of the rest of the app holds up what a sender waits for.
FileHasher &workerFileHasher();

} // namespace platform
