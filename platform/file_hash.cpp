#include "platform/file_hash.h"

#include "platform/errors.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Large blocks keep the per-read overhead negligible next to the hashing.
constexpr size_t kBlockSize = 1 << 20;

struct DigestResult {
    QString hex;
    QString error; // empty on success
};

QString toHex(const unsigned char *digest, unsigned int length) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

// Runs on a worker thread: it gets only the path and gives back only text, and
// never throws (a worker's exception would not reach the awaiting coroutine).
DigestResult hashFile(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {{}, QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    DigestResult result;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        result.error = QStringLiteral("Cannot start SHA-256 for %1").arg(path);
    } else {
        std::vector<unsigned char> block(kBlockSize);
        for (;;) {
            const ssize_t n = ::read(fd, block.data(), block.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                result.error = QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
            if (n == 0) {
                unsigned char digest[EVP_MAX_MD_SIZE];
                unsigned int length = 0;
                if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
                    result.error = QStringLiteral("Cannot finish SHA-256 for %1").arg(path);
                } else {
                    result.hex = toHex(digest, length);
                }
                break;
            }
            EVP_DigestUpdate(ctx.get(), block.data(), size_t(n));
        }
    }
    ::close(fd);
    return result;
}

} // namespace

QCoro::Task<QString> sha256OfFile(QString path) {
    const DigestResult result = co_await QtConcurrent::run(hashFile, path);
    if (!result.error.isEmpty()) throw FileSystemError(result.error, path);
    co_return result.hex;
}

QString sha256Hex(QByteArrayView bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw QuayletError(QStringLiteral("SHA-256 is not available."));
    }
    return toHex(digest, length);
}

} // namespace platform
