// Whether a received copy is already current, judged by size and times alone.
#include "app/transfer/upload_sessions.h"

#include "app/transfer/received_files.h"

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

bool matchesSyncFileMetadata(const QString &path, qint64 modifiedMilliseconds, qint64 sizeBytes) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return false;
    if (!S_ISREG(status.st_mode) || qint64(status.st_size) != sizeBytes) return false;
    const qint64 senderSeconds = modifiedMilliseconds / 1000;
    if (wholeSeconds(status.st_mtim) == senderSeconds) return true;
    return wholeSeconds(status.st_ctim) > senderSeconds;
}

namespace {

QStringList currentFileIds(const std::vector<SyncFileQuery> &files, const std::optional<QString> &folderName,
                           const QString &root) {
    // Where a session of these same entries would have put each one.
    QStringList paths;
    paths.reserve(qsizetype(files.size()));
    for (const auto &file : files) paths.append(safeRelativePath(file.relativePath, folderName, file.fileName));
    paths = distinctRelativePaths(paths);

    QStringList ids;
    QSet<QString> seen;
    for (size_t i = 0; i < files.size(); ++i) {
        const SyncFileQuery &file = files[i];
        if (!file.modifiedMilliseconds) continue;
        const QString path = root + QLatin1Char('/') + paths[qsizetype(i)];
        if (!matchesSyncFileMetadata(path, *file.modifiedMilliseconds, file.sizeBytes)) continue;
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
    return QtConcurrent::run([files = std::move(files), folderName = std::move(folderName), root = std::move(root)] {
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
