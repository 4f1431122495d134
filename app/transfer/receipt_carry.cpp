// Carrying the received folder's content into a newly chosen folder (declared
// in received_files.h). The entries are handled on a worker: a rename is
// cheap, but a folder on another drive means copying everything.
#include "app/transfer/file_descriptor.h"
#include "app/transfer/received_files.h"
#include "app/transfer/received_files_walk.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quaylet {
namespace {

constexpr qsizetype copyBufferBytes = 1024 * 1024;

// A failed step of a copy; caught per entry, never leaves the worker.
struct CopyFailed {};

void check(bool ok) {
    if (!ok) throw CopyFailed{};
}

std::vector<std::string> childrenOf(const std::string &folder) {
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    check(dir != nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

void keepTimes(const std::string &path, const struct stat &source) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    check(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

void copyRegularFile(const std::string &from, const std::string &to, const struct stat &status) {
    FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    check(in.get() >= 0);
    FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777));
    check(out.get() >= 0);
    std::vector<char> buffer(copyBufferBytes);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        check(got >= 0);
        if (got == 0) break;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out.get(), buffer.data() + written, size_t(got - written));
            if (put < 0 && errno == EINTR) continue;
            check(put > 0);
            written += put;
        }
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    check(::futimens(out.get(), times) == 0);
    check(out.close());
}

// Copies a file, link or whole folder to `to`, which must not exist yet.
void copyEntry(const std::string &from, const std::string &to) {
    struct stat status {};
    check(::lstat(from.c_str(), &status) == 0);
    if (S_ISREG(status.st_mode)) {
        copyRegularFile(from, to, status);
    } else if (S_ISLNK(status.st_mode)) {
        std::vector<char> target(size_t(status.st_size) + 1);
        const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
        check(length >= 0 && size_t(length) < target.size());
        check(::symlink(std::string(target.data(), size_t(length)).c_str(), to.c_str()) == 0);
        keepTimes(to, status);
    } else if (S_ISDIR(status.st_mode)) {
        check(::mkdir(to.c_str(), (status.st_mode & 07777) | S_IRWXU) == 0);
        for (const std::string &name : childrenOf(from)) copyEntry(from + '/' + name, to + '/' + name);
        check(::chmod(to.c_str(), status.st_mode & 07777) == 0);
        keepTimes(to, status); // last: making the children touched it
    } else {
        throw CopyFailed{}; // pipes, sockets and devices do not belong here
    }
}

// Deletes a file, link or folder tree without following links. False when
// something of it stays.
bool removeEntry(const std::string &path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
    if (!S_ISDIR(status.st_mode)) return ::unlink(path.c_str()) == 0;
    bool removed = true;
    try {
        for (const std::string &name : childrenOf(path)) removed = removeEntry(path + '/' + name) && removed;
    } catch (const CopyFailed &) {
        return false;
    }
    return removed && ::rmdir(path.c_str()) == 0;
}

// Copies one entry into the other file system, makes the copy durable, then
// deletes the original. False when the entry stays in the old folder.
bool copyAcross(const std::string &from, const std::string &to, const std::string &newFolder) {
    try {
        copyEntry(from, to);
        FileDescriptor folder(::open(newFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        check(folder.get() >= 0 && ::syncfs(folder.get()) == 0);
    } catch (const CopyFailed &) {
        removeEntry(to); // no half copy is left beside the original
        return false;
    }
    return removeEntry(from);
}

bool isSameFolder(const QString &a, const QString &b) {
    if (a == b) return true;
    struct stat first {}, second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

struct CarryOutcome {
    CarryResult result;
    QString error; // the old folder could not be read
};

CarryOutcome carryEntries(QString oldFolder, QString newFolder) {
    CarryOutcome outcome;
    const detail::EntriesResult entries = detail::directEntries(oldFolder);
    if (!entries.error.isEmpty()) {
        outcome.error = entries.error;
        return outcome;
    }
    for (const QString &name : entries.names) {
        const QString from = oldFolder + QLatin1Char('/') + name;
        if (isSameFolder(from, newFolder)) continue; // the new folder was made inside the old one
        bool moved = false;
        try {
            const QString to = newFolder + QLatin1Char('/') + freeNameIn(newFolder, name);
            const int error = detail::renameWithoutReplacing(from, to);
            moved = error == 0 || (error == EXDEV && copyAcross(QFile::encodeName(from).toStdString(),
                                                                 QFile::encodeName(to).toStdString(),
                                                                 QFile::encodeName(newFolder).toStdString()));
        } catch (const platform::FileSystemError &) {
            // No free name: the entry stays.
        }
        if (!moved) ++outcome.result.left;
    }
    ::rmdir(QFile::encodeName(oldFolder).constData()); // only succeeds when everything moved
    return outcome;
}

} // namespace

QCoro::Task<CarryResult> carryReceipts(QString oldFolder, QString newFolder) {
    // Through a link the two may be one folder, whose entries would each be
    // renamed into itself under a numbered name.
    if (!QFileInfo(oldFolder).isDir() || isSameFolder(oldFolder, newFolder)) co_return CarryResult{};
    if (!QDir().mkpath(newFolder)) {
        throw platform::FileSystemError(QStringLiteral("Cannot create the folder %1").arg(newFolder), newFolder);
    }
    const CarryOutcome outcome = co_await QtConcurrent::run(carryEntries, oldFolder, newFolder);
    if (!outcome.error.isEmpty()) throw platform::FileSystemError(outcome.error, oldFolder);
    co_return outcome.result;
}

} // namespace quaylet
