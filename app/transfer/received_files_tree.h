#pragma once

#include "app/transfer/file_descriptor.h"
#include "platform/errors.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <sys/stat.h>

namespace platform {
class FileSync;
}

// The received folder reached one segment at a time: every folder below the
// root is opened with openat(O_NOFOLLOW | O_DIRECTORY) from the one above it,
// every file with O_NOFOLLOW, so a link that the user, a sync tool or a shared
// folder put inside never leads a write, a read, a status or a delete outside
// it. The root itself may be a link: the user chose it.
namespace quaylet {

// A path under the received folder holds a link, or something else that is
// neither a regular file nor a folder, where a file or folder was expected.
// Nothing was written, read or changed through it.
class NotRegularFileError : public platform::FileSystemError {
public:
    explicit NotRegularFileError(const QString &path);
    // The text a peer may see: it names no local path.
    static QString peerMessage();

protected:
    NotRegularFileError(const QString &message, const QString &path) : platform::FileSystemError(message, path) {}
};

// A part file's name no longer holds the file this receiver wrote under it:
// something replaced it meanwhile (a link, another file). Nothing was moved.
class ReplacedFileError : public NotRegularFileError {
public:
    explicit ReplacedFileError(const QString &path);
    static QString peerMessage();
};

// What one name in a folder is, seen without following a link.
struct EntryStatus {
    enum class Kind { missing, file, folder, other } kind = Kind::missing;
    struct stat status {};
    bool isFile() const { return kind == Kind::file; }
    bool isMissing() const { return kind == Kind::missing; }
    qint64 size() const { return qint64(status.st_size); }
};

// One name under the received folder: its folder, open (or not open when the
// folder does not exist), and the name within it.
struct ReceivedEntry {
    std::shared_ptr<const FileDescriptor> folder;
    QString folderPath; // absolute, for messages and flushes
    QString name;
    QString path() const { return folderPath + QLatin1Char('/') + name; }
    bool folderExists() const { return folder && folder->isOpen(); }
    int folderFd() const { return folder->get(); }
};

class ReceivedTree {
public:
    explicit ReceivedTree(QString root);
    const QString &root() const { return root_; }

    // The folder at a relative path ("" is the root), each segment opened
    // without following links; not open when a segment does not exist.
    // Throws NotRegularFileError when a segment is a link or a file, and
    // FileSystemError when a folder cannot be opened. Folders opened last are
    // kept for the next call, so walking many files of one folder opens it
    // once: a tree serves one operation and is then dropped.
    std::shared_ptr<const FileDescriptor> openFolder(const QString &relativeFolder);
    // The same, making the folders that are missing; each new folder's entry
    // is flushed into its parent before the call ends.
    QCoro::Task<std::shared_ptr<const FileDescriptor>> makeFolder(QString relativeFolder, platform::FileSync &sync);

    // The folder of a relative file path, opened as above, with the name.
    ReceivedEntry locate(const QString &relativePath);
    QCoro::Task<ReceivedEntry> locateMaking(QString relativePath, platform::FileSync &sync);

    QString pathOf(const QString &relativePath) const;

    // Removes the folders that the last makeFolder or locateMaking made,
    // deepest first, while they are empty: what failed to arrive leaves no
    // folders behind, and a folder something else went into meanwhile
    // stays. Never fails.
    void removeMadeFoldersIfEmpty() noexcept;

private:
    // The segments of a relative path ("" has none); a segment that is
    // empty, "." or ".." throws, as nothing below may name the folder itself
    // or climb out.
    static QStringList segmentsOf(const QString &relativePath);
    static QStringList checkedSegments(const QString &relativePath);
    // Opens the folders of `segments` up to `count`, from the deepest cached
    // prefix on; with `sync`, missing ones are made.
    std::shared_ptr<const FileDescriptor> openSegments(const QStringList &segments, bool make,
                                                       QStringList *made);

    QString root_;
    // The folders opened by the last call: the root, then one per segment.
    QStringList openedSegments_;
    std::vector<std::shared_ptr<const FileDescriptor>> opened_;
    // Each folder the last making call made: its parent, open, and its name.
    struct MadeFolder {
        std::shared_ptr<const FileDescriptor> parent;
        QByteArray name;
    };
    std::vector<MadeFolder> made_;
};

// The status of a name in an open folder, without following a link; a
// missing name is `missing`. Throws FileSystemError on other failures.
EntryStatus entryStatus(int folderFd, const QString &name, const QString &pathForMessages);
EntryStatus entryStatus(const ReceivedEntry &entry);

// Opens an existing regular file for reading or for appending; not open when
// it does not exist. Throws NotRegularFileError for a link, a folder or any
// other kind of file (a pipe is never opened so that it could block).
FileDescriptor openRegularFile(const ReceivedEntry &entry, const QString &name, int access);
// Makes a new file that must not exist yet, open for reading and appending.
FileDescriptor createNewFile(const ReceivedEntry &entry, const QString &name);
// Deletes a file (never a folder); a missing one is fine.
void removeFile(const ReceivedEntry &entry, const QString &name);
// Throws ReplacedFileError unless `name` in the entry's folder, seen without
// following a link, is the file open as `file` (same device and inode).
void requireSameFile(const ReceivedEntry &entry, const QString &name, const FileDescriptor &file);
// Renames within the entry's folder, replacing what is at `to` (a folder or
// a link there is refused first, and nothing moves). Only while `from` is
// still the file open as `source`, looked at just before the rename
// (requireSameFile): otherwise ReplacedFileError is thrown and nothing moves.
void renameReplacing(const ReceivedEntry &entry, const QString &from, const QString &to, const FileDescriptor &source);
// Renames within the entry's folder unless `to` exists; answers false then.
// `from` must still be `source`, as above.
bool renameIfFree(const ReceivedEntry &entry, const QString &from, const QString &to, const FileDescriptor &source);

} // namespace quaylet
