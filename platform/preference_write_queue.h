#pragma once

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::detail {

// The writes that the preferences store at one path does on a thread of its
// own, with a connection of its own (a connection never serves two threads),
// one after another in the order they came. A write that still waits when a
// newer one of its key comes takes the newer value instead, so a slow disk
// never lets them pile up. Until a key's last write has ended, its value is
// the one to answer for it.
class PreferenceWriteQueue {
public:
    explicit PreferenceWriteQueue(QString path);
    // Writes everything queued, then ends the thread.
    ~PreferenceWriteQueue();
    PreferenceWriteQueue(const PreferenceWriteQueue &) = delete;
    PreferenceWriteQueue &operator=(const PreferenceWriteQueue &) = delete;

    // Ends when the value is in the store, with the microseconds its write
    // took, or fails with the store's FileSystemError.
    QFuture<qint64> writeString(const QString &key, const QString &value);
    // The value queued or being written for `key`.
    std::optional<QString> pending(const QString &key) const;
    QStringList pendingKeys() const;
    // Returns once no write of `key` waits or runs, so that a write made
    // elsewhere after it is not overtaken.
    void settle(const QString &key);
    // Folds the journal into the database soon, on the queue's thread.
    void checkpointSoon();

private:
    struct Write;
    struct Pending {
        QString value; // the newest
        int writes = 0; // queued or running
    };
    void startLocked();
    void run();

    const QString path_;
    mutable std::mutex lock_;
    std::condition_variable work_;    // for the thread
    std::condition_variable settled_; // for settle()
    std::deque<Write> queue_;
    QHash<QString, Pending> pending_;
    bool checkpointAsked_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace platform::detail
