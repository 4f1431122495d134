/*
 * Reaches names under the received folder through open folder descriptors instead of whole paths,
 * and wraps each failure in a FileSystemError that names the path. ReceivedTree keeps the chain of
 * folders opened by its last call (opened_ beside openedSegments_), so the next call that shares a
 * leading part of the path reopens only the rest. It also keeps made_, the folders its last making
 * call created, so that removeMadeFoldersIfEmpty can take them back. locate and locateMaking turn
 * a relative file path into a ReceivedEntry, and the free functions then work through that entry's
 * folder with *at calls. The two rename functions first compare, by device and inode, the file
 * held open with what its name holds.
 */
#include "app/transfer/received_files_tree.h"

#include "platform/file_sync.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quaylet {
namespace {

// Builds "what path: system text" from the errno value passed in and throws it together with the
// path.
[[noreturn]] void fail(const QString &what, const QString &path, int error) {
    throw platform::FileSystemError(QStringLiteral("%1 %2: %3").arg(what, path, platform::systemErrorText(error)), path);
}

// The name in the local file name encoding, as the system calls take it.
QByteArray native(const QString &name) { return QFile::encodeName(name); }

// An empty segment counts as a dot segment: "a//b" or a trailing slash splits into one.
bool isDotSegment(const QString &segment) {
    return segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..");
}

// A descriptor that is not open, which stands for a folder that does not exist; callers test it
// with folderExists or isOpen.
std::shared_ptr<const FileDescriptor> notOpen() { return std::make_shared<const FileDescriptor>(); }

} // namespace

NotRegularFileError::NotRegularFileError(const QString &path)
    : platform::FileSystemError(QStringLiteral("%1 is not a regular file or folder; nothing was done with it.").arg(path),
                                path) {}

QString NotRegularFileError::peerMessage() {
    return QStringLiteral("Could not store the file: a part of its path on the receiver is not a regular file or folder.");
}

ReplacedFileError::ReplacedFileError(const QString &path)
    : NotRegularFileError(QStringLiteral("%1 was replaced while it was being received; it was not moved into place.").arg(path),
                          path) {}

QString ReplacedFileError::peerMessage() {
    return QStringLiteral("Could not store the file: its part file on the receiver was replaced while it arrived.");
}

ReceivedTree::ReceivedTree(QString root) : root_(std::move(root)) {}

// No check here: "" gives the root itself, and "a/b" gives root + "/a/b".
QString ReceivedTree::pathOf(const QString &relativePath) const {
    return relativePath.isEmpty() ? root_ : root_ + QLatin1Char('/') + relativePath;
}

QStringList ReceivedTree::segmentsOf(const QString &relativePath) {
    // "" would split into one empty segment, which checkedSegments refuses, so the root is handled
    // here as having no segments.
    if (relativePath.isEmpty()) return {};
    return checkedSegments(relativePath);
}

QStringList ReceivedTree::checkedSegments(const QString &relativePath) {
    // split keeps empty parts, so "a//b" or "a/" yields an empty segment and throws below.
    QStringList segments = relativePath.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        // Every relative path here was made safe first; this only guards the
        // rule that nothing below can name the folder itself or climb out.
        if (isDotSegment(segment)) {
            throw platform::FileSystemError(QStringLiteral("The path %1 is not inside the received folder.").arg(relativePath),
                                            relativePath);
        }
    }
    return segments;
}

// Example: the last call opened a/b, so opened_ holds root, a, b. Now a/c shares one segment, so
// opened_ is cut to root and a, and only c is opened, from a.
std::shared_ptr<const FileDescriptor> ReceivedTree::openSegments(const QStringList &segments, bool make,
                                                                 QStringList *made) {
    // The deepest folder of the last call that this path shares.
    qsizetype shared = 0;
    if (!opened_.empty()) {
        while (shared < segments.size() && shared < openedSegments_.size() && segments[shared] == openedSegments_[shared])
            ++shared;
    } else {
        // The root is opened following links, as the user chose it; only the segments below use
        // O_NOFOLLOW.
        int fd = ::open(native(root_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && make) {
            if (!QDir().mkpath(root_)) fail(QStringLiteral("Cannot create the folder"), root_, errno);
            // Only `made` gets the root, so its parent is flushed. made_ does not, so
            // removeMadeFoldersIfEmpty never deletes the root.
            made->append(root_);
            fd = ::open(native(root_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd < 0) {
            // A missing root without making leaves opened_ empty, so the next call tries the root
            // again.
            if (errno == ENOENT) return notOpen();
            fail(QStringLiteral("Cannot open the folder"), root_, errno);
        }
        opened_.push_back(std::make_shared<const FileDescriptor>(fd));
        openedSegments_.clear();
    }
    // Descriptors deeper than the shared part are dropped here; a caller that still holds one
    // keeps it alive through its shared_ptr.
    opened_.resize(size_t(shared) + 1);
    openedSegments_ = segments.mid(0, shared);

    // The absolute path is built only for messages and for the made list.
    QString path = root_;
    for (qsizetype i = 0; i < shared; ++i) path += QLatin1Char('/') + segments[i];
    for (qsizetype i = shared; i < segments.size(); ++i) {
        path += QLatin1Char('/') + segments[i];
        const int parent = opened_.back()->get();
        const QByteArray name = native(segments[i]);
        int fd = -1;
        // At most two opens: when the first finds nothing, the folder is made and opened again.
        // EEXIST from mkdirat means something else made it in between, and the second open takes
        // that folder.
        for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
            fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) break;
            // With O_NOFOLLOW a link gives ELOOP, and a file in the folder's place gives ENOTDIR.
            if (errno == ELOOP || errno == ENOTDIR) throw NotRegularFileError(path);
            if (errno != ENOENT) fail(QStringLiteral("Cannot open the folder"), path, errno);
            // Without making, a missing segment yields not open; the cache still matches the
            // segments opened so far.
            if (!make) return notOpen();
            if (::mkdirat(parent, name.constData(), 0777) == 0) {
                made->append(path);
                // The parent stays open so the later removal goes through that descriptor, not
                // through a path.
                made_.push_back({opened_.back(), name});
            } else if (errno != EEXIST) {
                fail(QStringLiteral("Cannot create the folder"), path, errno);
            }
        }
        if (fd < 0) fail(QStringLiteral("Cannot open the folder"), path, errno);
        opened_.push_back(std::make_shared<const FileDescriptor>(fd));
        openedSegments_.append(segments[i]);
    }
    return opened_.back();
}

std::shared_ptr<const FileDescriptor> ReceivedTree::openFolder(const QString &relativeFolder) {
    return openSegments(segmentsOf(relativeFolder), false, nullptr);
}

QCoro::Task<std::shared_ptr<const FileDescriptor>> ReceivedTree::makeFolder(QString relativeFolder,
                                                                             platform::FileSync &sync) {
    // made_ is cleared, so removeMadeFoldersIfEmpty undoes only this call.
    QStringList made;
    made_.clear();
    std::shared_ptr<const FileDescriptor> folder = openSegments(segmentsOf(relativeFolder), true, &made);
    // A file flushed into a new folder later would vanish with the folder's
    // own entry in a power cut, so each entry is flushed into its parent.
    for (const QString &path : made) co_await sync.syncFolder(QDir::cleanPath(path + QStringLiteral("/..")));
    co_return folder;
}

void ReceivedTree::removeMadeFoldersIfEmpty() noexcept {
    if (made_.empty()) return;
    // Deepest first, because made_ is filled from the top down; the first folder that cannot be
    // removed is not empty, and so neither are its parents.
    for (auto folder = made_.crbegin(); folder != made_.crend(); ++folder) {
        if (::unlinkat(folder->parent->get(), folder->name.constData(), AT_REMOVEDIR) != 0) break;
    }
    made_.clear();
    // The folders kept open may be gone now.
    opened_.clear();
    openedSegments_.clear();
}

// "a/b/c.txt" gives folder "a/b" and name "c.txt"; "c.txt" has slash -1, so the folder is "" and
// mid(0) is the whole name. checkedSegments refuses an empty name, "." and "..".
ReceivedEntry ReceivedTree::locate(const QString &relativePath) {
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : relativePath.left(slash);
    const QString name = relativePath.mid(slash + 1);
    checkedSegments(name);
    return ReceivedEntry{openFolder(folder), pathOf(folder), name};
}

// The same split as locate, but the folders are made and flushed first.
QCoro::Task<ReceivedEntry> ReceivedTree::locateMaking(QString relativePath, platform::FileSync &sync) {
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : relativePath.left(slash);
    const QString name = relativePath.mid(slash + 1);
    checkedSegments(name);
    std::shared_ptr<const FileDescriptor> opened = co_await makeFolder(folder, sync);
    co_return ReceivedEntry{std::move(opened), pathOf(folder), name};
}

EntryStatus entryStatus(int folderFd, const QString &name, const QString &pathForMessages) {
    EntryStatus result;
    if (::fstatat(folderFd, native(name).constData(), &result.status, AT_SYMLINK_NOFOLLOW) != 0) {
        // A missing name gives kind missing with a zeroed status, not an error.
        if (errno == ENOENT) return result;
        fail(QStringLiteral("Cannot read the status of"), pathForMessages, errno);
    }
    if (S_ISREG(result.status.st_mode)) result.kind = EntryStatus::Kind::file;
    else if (S_ISDIR(result.status.st_mode)) result.kind = EntryStatus::Kind::folder;
    else result.kind = EntryStatus::Kind::other;
    return result;
}

EntryStatus entryStatus(const ReceivedEntry &entry) {
    // With no open folder, the name counts as missing.
    if (!entry.folderExists()) return {};
    return entryStatus(entry.folderFd(), entry.name, entry.path());
}

// `access` is the open mode the caller wants, for reading or for appending.
FileDescriptor openRegularFile(const ReceivedEntry &entry, const QString &name, int access) {
    if (!entry.folderExists()) return FileDescriptor();
    const QString path = entry.folderPath + QLatin1Char('/') + name;
    // O_NONBLOCK: opening a pipe planted under the name must not wait for a
    // writer; it is refused below like any other kind of file.
    FileDescriptor file(::openat(entry.folderFd(), native(name).constData(),
                                 access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        if (errno == ENOENT) return file;
        // ELOOP means a link; EISDIR means a folder opened for writing; ENXIO means a pipe opened
        // for writing with no reader, thanks to O_NONBLOCK. A folder opened for reading gets
        // through and is refused by the S_ISREG test.
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO) throw NotRegularFileError(path);
        fail(QStringLiteral("Cannot open"), path, errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) fail(QStringLiteral("Cannot read the status of"), path, errno);
    if (!S_ISREG(status.st_mode)) throw NotRegularFileError(path);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

// Unlike the others, this does not check folderExists: the entry's folder must be open, for
// example from locateMaking.
FileDescriptor createNewFile(const ReceivedEntry &entry, const QString &name) {
    const QString path = entry.folderPath + QLatin1Char('/') + name;
    FileDescriptor file(::openat(entry.folderFd(), native(name).constData(),
                                 O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.isOpen()) {
        // errno is saved because entryStatus below may change it.
        const int error = errno;
        // EEXIST on a link or folder gives NotRegularFileError; EEXIST on a regular file gives a
        // plain FileSystemError.
        if (error == EEXIST && !entryStatus(entry.folderFd(), name, path).isFile()) throw NotRegularFileError(path);
        fail(QStringLiteral("Cannot create"), path, error);
    }
    return file;
}

void removeFile(const ReceivedEntry &entry, const QString &name) {
    if (!entry.folderExists()) return;
    const QString path = entry.folderPath + QLatin1Char('/') + name;
    // Looking first means a link or folder under the name is refused instead of deleted. ENOENT
    // from unlinkat is accepted, since the file may vanish in between.
    const EntryStatus status = entryStatus(entry.folderFd(), name, path);
    if (status.isMissing()) return;
    if (!status.isFile()) throw NotRegularFileError(path);
    if (::unlinkat(entry.folderFd(), native(name).constData(), 0) != 0 && errno != ENOENT)
        fail(QStringLiteral("Cannot delete"), path, errno);
}

void requireSameFile(const ReceivedEntry &entry, const QString &name, const FileDescriptor &file) {
    const QString path = entry.folderPath + QLatin1Char('/') + name;
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) fail(QStringLiteral("Cannot read the status of"), path, errno);
    const EntryStatus named = entryStatus(entry.folderFd(), name, path);
    // A different device or inode, or a name that is no longer a regular file, means the name no
    // longer holds the file this receiver has open.
    if (!named.isFile() || named.status.st_dev != opened.st_dev || named.status.st_ino != opened.st_ino)
        throw ReplacedFileError(path);
}

void renameReplacing(const ReceivedEntry &entry, const QString &from, const QString &to, const FileDescriptor &source) {
    const QString target = entry.folderPath + QLatin1Char('/') + to;
    const EntryStatus status = entryStatus(entry.folderFd(), to, target);
    // A folder or link at the target is refused before anything is checked or moved.
    if (!status.isMissing() && !status.isFile()) throw NotRegularFileError(target);
    // Looked at right before the rename: rename(2) takes names, not
    // descriptors, so only a swap within that instant goes unseen.
    requireSameFile(entry, from, source);
    // rename(2) replaces an existing target in one step, so the target is
    // never missing in between.
    if (::renameat(entry.folderFd(), native(from).constData(), entry.folderFd(), native(to).constData()) != 0) {
        const int error = errno;
        throw platform::FileSystemError(QStringLiteral("Cannot move %1/%2 to %3: %4")
                                            .arg(entry.folderPath, from, target, platform::systemErrorText(error)),
                                        target);
    }
}

// RENAME_NOREPLACE makes the free check and the move one step; EEXIST means the name is taken, and
// the answer is false.
bool renameIfFree(const ReceivedEntry &entry, const QString &from, const QString &to, const FileDescriptor &source) {
    const QString target = entry.folderPath + QLatin1Char('/') + to;
    const QByteArray sourceName = native(from);
    const QByteArray destination = native(to);
    requireSameFile(entry, from, source);
    if (::renameat2(entry.folderFd(), sourceName.constData(), entry.folderFd(), destination.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    if (error == EEXIST) return false;
    // Some file systems do not know the no-replace flag: one more look, then
    // a plain rename is the best left.
    if (error == EINVAL) {
        // This fallback looks and then renames, so a name that appears between the two can still
        // be replaced.
        if (!entryStatus(entry.folderFd(), to, target).isMissing()) return false;
        if (::renameat(entry.folderFd(), sourceName.constData(), entry.folderFd(), destination.constData()) == 0) return true;
        error = errno;
    }
    throw platform::FileSystemError(
        QStringLiteral("Cannot move %1/%2 to %3: %4").arg(entry.folderPath, from, target, platform::systemErrorText(error)), target);
}

} // namespace quaylet
