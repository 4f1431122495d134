// What a file of a newly opened session already has on disk, so that a send
// resumes across retries, restarts and new sessions.
#include "app/transfer/upload_sessions.h"

#include "app/transfer/received_files.h"
#include "platform/errors.h"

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

QCoro::Task<bool> restoreProgress(std::shared_ptr<ReceivedFile> file, QString targetPath, QString partPath) {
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
                                                             file->sizeBytes, targetPath);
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
    if (!target.isFile()) co_return false;
    const qint64 length = target.size();
    file->bytesReceived = length;
    bool whole = false;
    if (length == file->sizeBytes) {
        if (file->sha256) {
            whole = co_await transferFileSha256(targetPath) == *file->sha256;
        } else {
            whole = file->verifyByMetadata && file->modifiedMilliseconds &&
                    matchesSyncFileMetadata(targetPath, *file->modifiedMilliseconds, file->sizeBytes);
        }
    }
    file->completed = whole;
    if (!whole) file->bytesReceived = 0;
    co_return movedIn && whole;
}

} // namespace quaylet::detail
