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

    // Writes the text `value` under `key`, or removes the key when there is
    // none. Ends once that is in the store, with the microseconds it took, or
    // fails with the store's FileSystemError.
    QFuture<qint64> write(const QString &key, std::optional<QString> value);
    // What is queued or being written for `key`: a text, or none for a removal.
    std::optional<std::optional<QString>> pending(const QString &key) const;
    // Every key with a write queued or running: true for a text, false for a removal.
    QHash<QString, bool> pendingKeys() const;
    // Returns once no write of `key` waits or runs, so that a write made
    // elsewhere after it is not overtaken.
    void settle(const QString &key);
    // Folds the journal into the database soon, on the queue's thread.
    void checkpointSoon();

private:
    struct Write;
    struct Pending {
        std::optional<QString> value; // the newest
        int writes = 0;               // queued or running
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
