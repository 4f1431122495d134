#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QThreadPool;

namespace platform {

// Puts received bytes beyond the reach of a power cut: a file's content and
// metadata, or a folder's entries, flushed to the disk. Failures throw
// FileSystemError; a file's flush fails on a link at its path.
class FileSync {
public:
    virtual ~FileSync() = default;
    virtual QCoro::Task<void> syncFile(QString path) = 0;
    virtual QCoro::Task<void> syncFolder(QString path) = 0;
};

// Shares folder flushes between callers: each caller waits for a flush of its
// folder that began after it asked, and callers that ask while a flush of that
// folder runs share the next one. Many answers completing in one folder thus
// cost one flush per round instead of one each.
class FolderFlushBatcher {
public:
    using Flush = std::function<QCoro::Task<void>(QString)>;
    explicit FolderFlushBatcher(Flush flush);
    ~FolderFlushBatcher();

    QCoro::Task<void> flush(QString folder);

private:
    struct Pending;
    QCoro::Task<void> runRounds(QString folder);

    Flush flush_;
    QHash<QString, std::shared_ptr<Pending>> pending_;
};

// The machine's disks: fsync(2) of the file, of the folder, on a thread of
// `pool`, so a large file's flush never holds the event loop.
class DiskFileSync : public FileSync {
public:
    explicit DiskFileSync(QThreadPool &pool);
    QCoro::Task<void> syncFile(QString path) override;
    QCoro::Task<void> syncFolder(QString path) override;

private:
    QThreadPool *pool_;
    FolderFlushBatcher folders_;
};

// The receiving server's flushes, on its own threads (receiverPool()), so that
// no long job of the rest of the app holds up a file's completion.
FileSync &diskFileSync();

} // namespace platform
