// What a file of a newly opened session already has on disk, so that a send
// resumes across retries, restarts and new sessions; and where a file goes
// so that an ordinary send never replaces a different one.
#include "app/transfer/upload_sessions.h"

#include "app/transfer/received_files.h"
#include "platform/errors.h"
#include "platform/file_sync.h"

#include <fcntl.h>

namespace quaylet::detail {


QString numberedRelativePath(const ReceivedFile &file, int number) {
    const QString &offered = file.offeredPath.isEmpty() ? file.relativePath : file.offeredPath;
    return quaylet::numberedRelativePath(offered, number, file.modifiedMilliseconds);
}

QString everyNameTaken(const ReceivedFile &file) {
    const QString &offered = file.offeredPath.isEmpty() ? file.relativePath : file.offeredPath;
    return QStringLiteral("Every name for ") + offered.section(QLatin1Char('/'), -1) + QStringLiteral(" is taken.");
}

QCoro::Task<bool> holdsFile(const ReceivedFile &file, ReceivedEntry at, QString name, platform::FileHasher *hasher) {
    const EntryStatus status = entryStatus(at.folderFd(), name, at.folderPath + QLatin1Char('/') + name);
    if (!status.isFile() || status.size() != file.sizeBytes || !file.sha256) co_return false;
    const FileDescriptor opened = openRegularFile(at, name, O_RDONLY);
    if (!opened.isOpen()) co_return false;
    const platform::Sha256Stream hashed =
        co_await hasher->hashPrefix(opened.get(), file.sizeBytes, at.folderPath + QLatin1Char('/') + name);
    co_return hashed.hexDigest() == *file.sha256;
}

QCoro::Task<bool> chooseTarget(std::shared_ptr<ReceivedFile> file, PathSet *taken, ReceivedTree *tree,
                               platform::FileHasher *hasher) {
    const ReceivedEntry at = tree->locate(file->relativePath);
    if (file->offeredPath.isEmpty()) file->offeredPath = file->relativePath;
    const QString own = file->offeredPath;
    for (int number = 1; number <= lastNumberedName; ++number) {
        const QString candidate = number == 1 ? own : numberedRelativePath(*file, number);
        if (number > 1 && taken->contains(candidate)) continue;
        const QString name = candidate.mid(candidate.lastIndexOf(QLatin1Char('/')) + 1);
        const EntryStatus status =
            at.folderExists() ? entryStatus(at.folderFd(), name, at.folderPath + QLatin1Char('/') + name) : EntryStatus();
        // A link or a folder at the name is not a different file: the name is
        // kept and the file fails there, naming what is in the way.
        bool thisFile = false;
        if (status.isFile()) {
            thisFile = co_await holdsFile(*file, at, name, hasher);
            if (!thisFile) continue;
        }
        file->relativePath = candidate;
        taken->insert(candidate);
        co_return thisFile;
    }
    file->refusal = everyNameTaken(*file);
    co_return false;
}

QCoro::Task<bool> placeCompletedFile(const ReceivedFile &file, ReceivedEntry at, const FileDescriptor *part,
                                     platform::FileSync *sync, std::function<void()> beforeRename) {
    const QString partName = file.partName();
    const QString partPath = at.folderPath + QLatin1Char('/') + partName;
    if (file.modifiedMilliseconds) setModifiedMillisecondsOf(*part, partPath, *file.modifiedMilliseconds);
    // The flush goes by name: a name that holds something else by now is not
    // flushed through, nor moved (the rename looks again).
    requireSameFile(at, partName, *part);
    // "Complete" is a promise that the file survives a power cut: its bytes
    // and time reach the disk before its name says so, and the folder
    // holding the new name before anyone is told.
    co_await sync->syncFile(partPath);
    if (beforeRename) beforeRename();
    if (file.keepsOtherFiles()) {
        if (!renameIfFree(at, partName, file.targetName(), *part)) co_return false;
    } else {
        renameReplacing(at, partName, file.targetName(), *part);
    }
    co_await sync->syncFolder(at.folderPath);
    co_return true;
}

QCoro::Task<bool> saveCompletedReceipt(std::shared_ptr<ReceivedFile> file, ReceivedTree *tree, platform::FileSync *sync,
                                       platform::FileHasher *hasher) {
    const ReceivedEntry at = tree->locate(file->relativePath);
    const QString partName = file->partName();
    const QString partPath = at.folderPath + QLatin1Char('/') + partName;
    const FileDescriptor opened = openRegularFile(at, partName, O_RDONLY);
    if (!opened.isOpen()) co_return false;
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0 || qint64(status.st_size) != file->sizeBytes) co_return false;
    if (file->sha256) {
        const platform::Sha256Stream hashed = co_await hasher->hashPrefix(opened.get(), file->sizeBytes, partPath);
        if (hashed.hexDigest() != *file->sha256) {
            removeFile(at, partName);
            co_return false;
        }
    }
    co_return co_await placeCompletedFile(*file, at, &opened, sync);
}

QCoro::Task<bool> restoreProgress(std::shared_ptr<ReceivedFile> file, ReceivedTree *tree, platform::FileSync *sync,
                                  platform::FileHasher *hasher, bool targetIsThisFile, QSet<QString> *unflushedFolders) {
    const ReceivedEntry at = tree->locate(file->relativePath);
    const QString partName = file->partName();
    const EntryStatus target = entryStatus(at);
    const EntryStatus part =
        at.folderExists() ? entryStatus(at.folderFd(), partName, at.folderPath + QLatin1Char('/') + partName)
                          : EntryStatus();
    if (!target.isMissing() && !target.isFile()) throw NotRegularFileError(at.path());
    if (!part.isMissing() && !part.isFile()) throw NotRegularFileError(at.folderPath + QLatin1Char('/') + partName);

    // 1. A copy that matches by size and time is taken as it is, unread.
    if (file->verifyByMetadata && file->modifiedMilliseconds && target.isFile() &&
        matchesSyncFileMetadata(target, *file->modifiedMilliseconds, file->sizeBytes)) {
        file->completed = true;
        file->bytesReceived = file->sizeBytes;
        if (part.isFile()) removeFile(at, partName);
        co_return false;
    }

    // 2. A part file is continued, or completed when it is whole.
    bool movedIn = false;
    if (part.isFile()) {
        const qint64 length = part.size();
        file->bytesReceived = length;
        if (length == file->sizeBytes) {
            movedIn = co_await saveCompletedReceipt(file, tree, sync, hasher);
            file->completed = movedIn;
            // Gone after a hash mismatch, so received from its start again; a
            // part whose target appeared meanwhile keeps its bytes, and its
            // upload decides where it goes.
            if (!movedIn && entryStatus(at.folderFd(), partName, at.folderPath).isMissing()) file->bytesReceived = 0;
        } else if (length > file->sizeBytes) {
            removeFile(at, partName);
            file->bytesReceived = 0;
        }
        if (!file->completed) co_return false;
    }

    // 3. A target is the whole file only when its hash, or its metadata where
    // the session asked for that, proves it; else it is received again.
    const EntryStatus placed = movedIn ? entryStatus(at) : target;
    if (placed.isFile()) {
        const qint64 length = placed.size();
        file->bytesReceived = length;
        bool whole = false;
        if (length == file->sizeBytes) {
            if (file->sha256) {
                whole = movedIn || targetIsThisFile || co_await holdsFile(*file, at, at.name, hasher);
                // The request that put it there may have died before its
                // folder was flushed; "completed" must survive a power cut.
                if (whole && !movedIn) {
                    if (unflushedFolders) {
                        unflushedFolders->insert(at.folderPath);
                    } else {
                        co_await sync->syncFolder(at.folderPath);
                    }
                }
            } else {
                whole = movedIn || (file->verifyByMetadata && file->modifiedMilliseconds &&
                                    matchesSyncFileMetadata(placed, *file->modifiedMilliseconds, file->sizeBytes));
            }
        }
        file->completed = whole;
        if (!whole) file->bytesReceived = 0;
        if (whole) co_return movedIn;
    }

    // 4. An empty file has no bytes to upload, and a sender that takes
    // "holds 0 of 0 bytes" as done never sends it: it is received right here.
    if (!file->completed && file->sizeBytes == 0) {
        if (file->sha256 && *file->sha256 != platform::sha256Hex({})) co_return false;
        const ReceivedEntry made = co_await tree->locateMaking(file->relativePath, *sync);
        const FileDescriptor empty = createNewFile(made, partName);
        file->completed = co_await placeCompletedFile(*file, made, &empty, sync);
        file->bytesReceived = 0;
        co_return file->completed;
    }
    co_return false;
}

} // namespace quaylet::detail
