// What a file of a newly opened session already has on disk, so that a send
// resumes across retries, restarts and new sessions.
#include "app/transfer/upload_sessions.h"

#include "app/transfer/received_files.h"
#include "platform/errors.h"
#include "platform/file_sync.h"

#include <QFile>
#include <QFileInfo>

namespace quaylet::detail {

namespace {

void removeFile(const QString &path) {
    QFile file(path);
    if (!file.remove())
        throw platform::FileSystemError(QStringLiteral("Could not delete %1: %2").arg(path, file.errorString()), path);
}

} // namespace

QCoro::Task<bool> restoreProgress(std::shared_ptr<ReceivedFile> file, QString targetPath, QString partPath,
                                  platform::FileSync &sync) {
    // 1. A copy that matches by size and time is taken as it is, unread.
    if (file->verifyByMetadata && file->modifiedMilliseconds &&
        matchesSyncFileMetadata(targetPath, *file->modifiedMilliseconds, file->sizeBytes)) {
        file->completed = true;
        file->bytesReceived = file->sizeBytes;
        if (QFileInfo(partPath).isFile()) removeFile(partPath);
        co_return false;
    }

    // 2. A part file is continued, or completed when it is whole.
    const QFileInfo part(partPath);
    bool movedIn = false;
    if (part.isFile()) {
        const qint64 length = part.size();
        file->bytesReceived = length;
        if (length == file->sizeBytes) {
            file->completed = co_await saveCompletedReceipt(file->sha256, file->modifiedMilliseconds, partPath,
                                                             file->sizeBytes, targetPath, sync);
            movedIn = file->completed;
            if (!file->completed) file->bytesReceived = 0;
        } else if (length > file->sizeBytes) {
            removeFile(partPath);
            file->bytesReceived = 0;
        }
        if (!file->completed) co_return false;
    }

    // 3. A target is the whole file only when its hash, or its metadata where
    // the session asked for that, proves it; else it is received again.
    const QFileInfo target(targetPath);
    if (target.isFile()) {
        const qint64 length = target.size();
        file->bytesReceived = length;
        bool whole = false;
        if (length == file->sizeBytes) {
            if (file->sha256) {
                whole = co_await transferFileSha256(targetPath) == *file->sha256;
                // The request that put it there may have died before its
                // folder was flushed; "completed" must survive a power cut.
                if (whole && !movedIn) co_await sync.syncFolder(target.absolutePath());
            } else {
                whole = file->verifyByMetadata && file->modifiedMilliseconds &&
                        matchesSyncFileMetadata(targetPath, *file->modifiedMilliseconds, file->sizeBytes);
            }
        }
        file->completed = whole;
        if (!whole) file->bytesReceived = 0;
        if (whole) co_return movedIn;
    }

    // 4. An empty file has no bytes to upload, and a sender that takes
    // "holds 0 of 0 bytes" as done never sends it: it is received right here.
    if (!file->completed && file->sizeBytes == 0) {
        co_await createFolderDurably(QFileInfo(partPath).absolutePath(), sync);
        QFile empty(partPath);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw platform::FileSystemError(QStringLiteral("Could not create %1: %2").arg(partPath, empty.errorString()),
                                            partPath);
        empty.close();
        file->completed = co_await saveCompletedReceipt(file->sha256, file->modifiedMilliseconds, partPath, 0,
                                                         targetPath, sync);
        file->bytesReceived = 0;
        co_return file->completed;
    }
    co_return false;
}

} // namespace quaylet::detail
