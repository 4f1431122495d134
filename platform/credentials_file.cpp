/*
 * Stores each secret as one file in a single folder, using POSIX calls directly so that modes and
 * open flags are exact. read, write and remove each validate the name first. A missing file reads
 * as no secret, and removing a missing file is not an error. A write builds the folder chain at
 * 0700, writes and syncs a 0600 temporary, and renames it into place. System errors become
 * FileSystemError carrying the strerror text and the path.
 */
#include "platform/credentials_file.h"

#include "platform/errors.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void failWith(const QString &what, const QString &path, int error) {
    throw FileSystemError(QStringLiteral("%1 %2: %3").arg(what, path, systemMessage(error)), path);
}

void checkName(const QString &name) {
    const bool valid = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // Because '/' and '.' fail this test, a name cannot leave the folder or end in
        // ".secret.new" and collide with another entry's temporary.
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    });
    if (!valid) throw FormatError(QStringLiteral("%1 is not a valid credential name.").arg(name));
}

bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may accept fewer bytes than asked, so the loop resumes from the offset. An
        // interrupted call is retried; any other error returns false and leaves errno for the
        // caller.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

FileCredentialStore::FileCredentialStore(QString folder) : folder_(std::move(folder)) {}

QString FileCredentialStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quaylet/credentials");
}

QString FileCredentialStore::filePath(const QString &name) const { return folder_ + QLatin1Char('/') + name + QStringLiteral(".secret"); }

QCoro::Task<std::optional<QString>> FileCredentialStore::read(QString name) {
    checkName(name);
    const QString path = filePath(name);
    // O_NOFOLLOW makes the open fail when the file is a symbolic link, so a link is never read
    // through.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) co_return std::nullopt;
        failWith(QStringLiteral("Cannot read the credential file"), path, errno);
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved before close, which may overwrite it.
            const int error = errno;
            ::close(fd);
            failWith(QStringLiteral("Cannot read the credential file"), path, error);
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    co_return QString::fromUtf8(bytes);
}

QCoro::Task<void> FileCredentialStore::write(QString name, QString secret) {
    checkName(name);
    const QByteArray folder = QFile::encodeName(folder_);
    // Make every missing parent owner-only too; an existing folder of ours is
    // tightened in case something loosened it.
    for (qsizetype slash = folder.indexOf('/', 1); slash != -1; slash = folder.indexOf('/', slash + 1)) {
        ::mkdir(folder.left(slash).constData(), 0700);
    }
    // Failures in the parent loop are ignored; only this final mkdir must succeed or find the
    // folder already there.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        failWith(QStringLiteral("Cannot create the credential folder"), folder_, errno);
    }
    if (::chmod(folder.constData(), 0700) != 0) failWith(QStringLiteral("Cannot protect the credential folder"), folder_, errno);

    // Written beside the final name and renamed over it, so a crash never leaves
    // a half-written key.
    const QString path = filePath(name);
    const QString temporary = path + QStringLiteral(".new");
    const QByteArray temporaryNative = QFile::encodeName(temporary);
    ::unlink(temporaryNative.constData());
    // With the unlink just before, a leftover temporary from an interrupted write is cleared, and
    // O_EXCL then creates a fresh file with mode 0600 from the start.
    const int fd = ::open(temporaryNative.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) failWith(QStringLiteral("Cannot write the credential file"), temporary, errno);
    // fsync before the rename puts the bytes on disk before the final name points at them.
    if (!writeAll(fd, secret.toUtf8()) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporaryNative.constData());
        failWith(QStringLiteral("Cannot write the credential file"), temporary, error);
    }
    ::close(fd);
    if (::rename(temporaryNative.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryNative.constData());
        failWith(QStringLiteral("Cannot write the credential file"), path, error);
    }
    // Syncing the folder makes the rename itself durable; failing to open the folder is not
    // treated as an error.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    co_return;
}

QCoro::Task<void> FileCredentialStore::remove(QString name) {
    checkName(name);
    const QString path = filePath(name);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        failWith(QStringLiteral("Cannot delete the credential file"), path, errno);
    }
    co_return;
}

} // namespace platform
