#include "platform/file_hash.h"

#include "platform/errors.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Large blocks keep the per-read overhead negligible next to the hashing.
constexpr size_t kBlockSize = 1 << 20;

QString toHex(const unsigned char *digest, unsigned int length) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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
    std::vector<char> block(kBlockSize);
    off_t at = 0;
    while (length < 0 || at < length) {
        const size_t want = length < 0 ? block.size() : size_t(std::min<qint64>(qint64(block.size()), length - at));
        const ssize_t n = ::pread(fd, block.data(), want, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = QStringLiteral("Cannot read %1: %2").arg(path, systemMessage(errno));
            break;
        }
        if (n == 0) {
            if (length >= 0) result.error = QStringLiteral("Cannot read %1: it ended early").arg(path);
            break;
        }
        result.stream.update(QByteArrayView(block.data(), n));
        at += n;
    }
    ::close(fd);
    return result;
}

PrefixResult hashPath(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, QStringLiteral("Cannot read %1: %2").arg(path, systemMessage(errno))};
    return hashDescriptor(fd, -1, path);
}

// Plain functions, not coroutines: the worker gets its own descriptor before
// the caller's can close.
QFuture<PrefixResult> startHashingPrefix(int fd, qint64 length, const QString &path) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        PrefixResult failed;
        failed.error = QStringLiteral("Cannot read %1: %2").arg(path, systemMessage(errno));
        return QtFuture::makeReadyFuture(std::move(failed));
    }
    return QtConcurrent::run(hashDescriptor, own, length, path);
}

class WorkerFileHasher : public FileHasher {
public:
    QCoro::Task<Sha256Stream> hashPrefix(int fd, qint64 length, QString path) override {
        QFuture<PrefixResult> running = startHashingPrefix(fd, length, path);
        PrefixResult result = co_await running;
        if (!result.error.isEmpty()) throw FileSystemError(result.error, path);
        co_return std::move(result.stream);
    }
};

} // namespace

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

FileHasher &workerFileHasher() {
    static WorkerFileHasher hasher;
    return hasher;
}

} // namespace platform
