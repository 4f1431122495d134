// Whether a received copy is already current, judged by size and times alone.
#include "app/transfer/upload_sessions.h"

#include "app/transfer/received_files.h"
#include "app/transfer/received_files_tree.h"
#include "platform/errors.h"
#include "platform/receiver_pool.h"

#include <QFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <sys/stat.h>

namespace quaylet {

namespace {

// Whole seconds of a time stamp as milliseconds since the epoch divided by
// 1000 with the fraction dropped (toward zero, also before 1970).
qint64 wholeSeconds(const timespec &time) {
    const qint64 milliseconds = qint64(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
    return milliseconds / 1000;
}

} // namespace

bool matchesSyncFileMetadata(const EntryStatus &file, qint64 modifiedMilliseconds, qint64 sizeBytes) {
    if (!file.isFile() || file.size() != sizeBytes) return false;
    const qint64 senderSeconds = modifiedMilliseconds / 1000;
    if (wholeSeconds(file.status.st_mtim) == senderSeconds) return true;
    return wholeSeconds(file.status.st_ctim) > senderSeconds;
}

bool matchesSyncFileMetadata(const QString &path, qint64 modifiedMilliseconds, qint64 sizeBytes) {
    EntryStatus file;
    if (::stat(QFile::encodeName(path).constData(), &file.status) != 0) return false;
    if (S_ISREG(file.status.st_mode)) file.kind = EntryStatus::Kind::file;
    return matchesSyncFileMetadata(file, modifiedMilliseconds, sizeBytes);
}

namespace {

// A file that cannot be examined, or that a link or another kind of file
// stands for, is not current.
bool isCurrent(ReceivedTree &tree, const QString &relativePath, qint64 modifiedMilliseconds, qint64 sizeBytes) {
    try {
        return matchesSyncFileMetadata(entryStatus(tree.locate(relativePath)), modifiedMilliseconds, sizeBytes);
    } catch (const platform::FileSystemError &) {
        return false;
    }
}

QStringList currentFileIds(const std::vector<SyncFileQuery> &files, const std::optional<QString> &folderName,
                           const QString &root) {
    // Where a session of these same entries would have put each one.
    QStringList paths;
    QList<std::optional<qint64>> times;
    paths.reserve(qsizetype(files.size()));
    times.reserve(qsizetype(files.size()));
    for (const auto &file : files) {
        paths.append(safeRelativePath(file.relativePath, folderName, file.fileName));
        times.append(file.modifiedMilliseconds);
    }
    paths = receivedRelativePaths(paths, times);

    ReceivedTree tree(root);
    QStringList ids;
    QSet<QString> seen;
    for (size_t i = 0; i < files.size(); ++i) {
        const SyncFileQuery &file = files[i];
        if (!file.modifiedMilliseconds) continue;
        if (!isCurrent(tree, paths[qsizetype(i)], *file.modifiedMilliseconds, file.sizeBytes)) continue;
        if (seen.contains(file.fileId)) continue;
        seen.insert(file.fileId);
        ids.append(file.fileId);
    }
    return ids;
}

} // namespace

// A plain function, not a coroutine: GCC 12 destroys values moved into a
// lambda inside a co_await expression twice.
QFuture<QStringList> currentFileIdsOnWorker(std::vector<SyncFileQuery> files, std::optional<QString> folderName,
                                            QString root) {
    return QtConcurrent::run(&platform::receiverPool(),
                             [files = std::move(files), folderName = std::move(folderName), root = std::move(root)] {
                                 return currentFileIds(files, folderName, root);
                             });
}

QCoro::Task<QStringList> verifySyncFilesInDirectory(std::vector<SyncFileQuery> files,
                                                    std::optional<QString> folderName, QString root) {
    // A sync batch can name thousands of files: their status is read on a
    // worker so the event loop keeps serving uploads meanwhile.
    QFuture<QStringList> running = currentFileIdsOnWorker(std::move(files), std::move(folderName), std::move(root));
    co_return co_await running;
}

} // namespace quaylet
