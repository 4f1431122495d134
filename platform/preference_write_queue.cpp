#include "platform/preference_write_queue.h"

#include "platform/preferences_table.h"

#include <QElapsedTimer>
#include <QPromise>
#include <sqlite3.h>

#include <vector>

namespace platform::detail {

struct PreferenceWriteQueue::Write {
    QString key;
    std::optional<QString> value; // none: the key is removed
    // One for every caller whose value this write carries or took the place of.
    std::vector<QPromise<qint64>> promises;
};

PreferenceWriteQueue::PreferenceWriteQueue(QString path) : path_(std::move(path)) {}

PreferenceWriteQueue::~PreferenceWriteQueue() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
}

QFuture<qint64> PreferenceWriteQueue::write(const QString &key, std::optional<QString> value) {
    QPromise<qint64> promise;
    promise.start();
    QFuture<qint64> future = promise.future();
    {
        const std::lock_guard guard(lock_);
        Pending &entry = pending_[key];
        entry.value = value;
        auto waiting = std::find_if(queue_.begin(), queue_.end(), [&key](const Write &w) { return w.key == key; });
        if (waiting != queue_.end()) {
            waiting->value = value;
            waiting->promises.push_back(std::move(promise));
        } else {
            ++entry.writes;
            Write write{key, value, {}};
            write.promises.push_back(std::move(promise));
            queue_.push_back(std::move(write));
        }
        startLocked();
    }
    work_.notify_one();
    return future;
}

std::optional<std::optional<QString>> PreferenceWriteQueue::pending(const QString &key) const {
    const std::lock_guard guard(lock_);
    const auto it = pending_.constFind(key);
    if (it == pending_.cend()) return std::nullopt;
    return it->value;
}

QHash<QString, bool> PreferenceWriteQueue::pendingKeys() const {
    const std::lock_guard guard(lock_);
    QHash<QString, bool> keys;
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) keys.insert(it.key(), it->value.has_value());
    return keys;
}

void PreferenceWriteQueue::settle(const QString &key) {
    std::unique_lock guard(lock_);
    settled_.wait(guard, [this, &key] { return !pending_.contains(key); });
}

void PreferenceWriteQueue::checkpointSoon() {
    {
        const std::lock_guard guard(lock_);
        checkpointAsked_ = true;
        startLocked();
    }
    work_.notify_one();
}

void PreferenceWriteQueue::startLocked() {
    if (!thread_.joinable()) thread_ = std::thread(&PreferenceWriteQueue::run, this);
}

void PreferenceWriteQueue::run() {
    sqlite3 *db = nullptr;
    std::exception_ptr unopened;
    try {
        db = openPreferencesTable(path_);
    } catch (...) {
        unopened = std::current_exception();
    }
    std::unique_lock guard(lock_);
    for (;;) {
        work_.wait(guard, [this] { return stopping_ || checkpointAsked_ || !queue_.empty(); });
        if (queue_.empty()) {
            if (checkpointAsked_) {
                checkpointAsked_ = false;
                guard.unlock();
                // Passive: it neither waits for nor holds up a writer.
                if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                guard.lock();
                continue;
            }
            if (stopping_) break;
            continue;
        }
        Write write = std::move(queue_.front());
        queue_.pop_front();
        guard.unlock();

        std::exception_ptr failure = unopened;
        QElapsedTimer took;
        took.start();
        if (!failure) {
            try {
                if (write.value) {
                    writePreference(db, path_, write.key, PreferenceKind::string, *write.value);
                } else {
                    removePreference(db, path_, write.key);
                }
            } catch (...) {
                failure = std::current_exception();
            }
        }
        const qint64 micros = took.nsecsElapsed() / 1000;

        guard.lock();
        // From here a read of the key finds the store's own row: the new
        // value, or after a failure the one before it.
        if (const auto it = pending_.find(write.key); it != pending_.end() && --it->writes == 0) pending_.erase(it);
        settled_.notify_all();
        guard.unlock();
        for (QPromise<qint64> &promise : write.promises) {
            if (failure) {
                promise.setException(failure);
            } else {
                promise.addResult(micros);
            }
            promise.finish();
        }
        guard.lock();
    }
    guard.unlock();
    sqlite3_close(db);
}

} // namespace platform::detail
