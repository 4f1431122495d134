#include "app/transfer/received_files_walk.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace quaylet::detail {
namespace {

const QString kSharedImports = QStringLiteral("Quaylet Shared Imports");

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isSkippedName(const QString &name) {
    return name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(".part"));
}

bool isInSharedImports(const QString &relativePath) {
    return relativePath == kSharedImports || relativePath.startsWith(kSharedImports + QLatin1Char('/'));
}

qint64 modifiedMilliseconds(const struct stat &status) {
    return qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec) / 1'000'000;
}

// Calls `each(dirFd, name)` for every entry of one open folder but "." and
// ".."; takes the descriptor. False (with the error set) when the folder
// cannot be read.
template <typename Each>
bool forEachEntryOf(int folderFd, const QString &folder, QString &error, Each each) {
    DirHandle dir(::fdopendir(folderFd));
    if (!dir) {
        error = QStringLiteral("Cannot read the folder %1: %2").arg(folder, platform::systemErrorText(errno));
        ::close(folderFd);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                error = QStringLiteral("Cannot read the folder %1: %2").arg(folder, platform::systemErrorText(errno));
                return false;
            }
            return true;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (!each(::dirfd(dir.get()), name)) return false;
    }
}

template <typename Each>
bool forEachEntry(const QString &folder, QString &error, Each each) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("Cannot read the folder %1: %2").arg(folder, platform::systemErrorText(errno));
        return false;
    }
    return forEachEntryOf(fd, folder, error, each);
}

struct Listed {
    qint64 modified;
    LocalFile file;
};

// Lists one folder and, depth first, the folders in it. Each sub-folder is
// opened from its parent's descriptor without following a link, so a link
// swapped in for a folder while the walk runs leads nowhere.
bool walkFolder(int folderFd, const QString &root, const QString &relativeFolder, int depth,
                std::vector<Listed> &listed, WalkResult &result) {
    const QString folder = relativeFolder.isEmpty() ? (root.isEmpty() ? QStringLiteral("/") : root)
                                                     : root + QLatin1Char('/') + relativeFolder;
    const bool read = forEachEntryOf(folderFd, folder, result.error, [&](int dirFd, const char *nativeName) {
        const QString name = QFile::decodeName(nativeName);
        const QString relativePath = relativeFolder.isEmpty() ? name : relativeFolder + QLatin1Char('/') + name;
        const QString path = root + QLatin1Char('/') + relativePath;
        struct stat status {};
        // Relative to the open folder, so the kernel does not walk the whole path again.
        if (::fstatat(dirFd, nativeName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return true; // removed while we walked
            result.error = QStringLiteral("Cannot read the status of %1: %2").arg(path, platform::systemErrorText(errno));
            result.errorPath = path;
            return false;
        }
        if (S_ISDIR(status.st_mode)) {
            // Nothing inside the shared-imports folder is listed, so it is not read.
            // A file in it would have depth + 2 segments.
            if (isInSharedImports(relativePath) || depth + 2 > maxListedPathSegments) return true;
            const int inner = ::openat(dirFd, nativeName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) {
                if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) return true; // gone, or no folder now
                result.error = QStringLiteral("Cannot read the folder %1: %2").arg(path, platform::systemErrorText(errno));
                result.errorPath = path;
                return false;
            }
            return walkFolder(inner, root, relativePath, depth + 1, listed, result);
        }
        if (!S_ISREG(status.st_mode)) return true; // links and special files
        if (!listedAsReceived(name, relativePath)) return true;
        const qint64 modified = modifiedMilliseconds(status);
        listed.push_back({modified, LocalFile{name, path, relativePath, qint64(status.st_size),
                                              QDateTime::fromMSecsSinceEpoch(modified, Qt::UTC)}});
        return true;
    });
    if (!read && result.errorPath.isEmpty()) result.errorPath = folder;
    return read;
}

} // namespace

bool listedAsReceived(const QString &name, const QString &relativePath) {
    return !isSkippedName(name) && !isInSharedImports(relativePath) &&
           relativePath.count(QLatin1Char('/')) < maxListedPathSegments;
}

QString depthRefusal(const QString &relativePath, const QString &fileName) {
    const qsizetype folders = relativePath.count(QLatin1Char('/'));
    if (folders < maxListedPathSegments) return {};
    return QStringLiteral("Could not store %1: it would lie %2 folders deep, and received files lie at most %3 folders deep.")
        .arg(fileName)
        .arg(folders)
        .arg(maxListedPathSegments - 1);
}

WalkResult walkReceivedFiles(const QString &rootPath) {
    WalkResult result;
    QString root = QDir::cleanPath(QFileInfo(rootPath).absoluteFilePath());
    // The root itself may be a link: the user chose it.
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        result.error = QStringLiteral("Cannot read the folder %1: %2").arg(root, platform::systemErrorText(errno));
        result.errorPath = root;
        return result;
    }
    if (root == QLatin1String("/")) root.clear(); // so root + "/" + name stays one slash
    std::vector<Listed> listed;
    if (!walkFolder(rootFd, root, QString(), 0, listed, result)) return result;
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed &a, const Listed &b) { return a.modified > b.modified; });
    result.files.reserve(qsizetype(listed.size()));
    for (auto &entry : listed) result.files.append(std::move(entry.file));
    return result;
}

EntriesResult directEntries(const QString &folder) {
    EntriesResult result;
    forEachEntry(folder, result.error, [&](int, const char *name) {
        result.names << QFile::decodeName(name);
        return true;
    });
    return result;
}

int renameWithoutReplacing(const QString &from, const QString &to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // Some file systems do not know the no-replace flag; the name was found
    // free a moment ago, so a plain rename after one more look is the best left.
    struct stat status {};
    if (::lstat(target.constData(), &status) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

} // namespace quaylet::detail
