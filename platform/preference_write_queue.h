#pragma once

#include "platform/preferences_table.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct sqlite3;

namespace platform::detail {

// Every write of the preferences store at one path, made on a thread of its
// own with the store's one writing connection, in the order they came. A
// write of a key that still waits when a newer one of that key comes takes the
// newer value in its place, and from then on it is committed in one
// transaction with every write queued after it: the store never holds the
// newer value without the writes made before it, and a slow disk never lets
// more writes wait than there are keys. Until a key's last write has ended,
// its value is the one to answer for it.
class PreferenceWriteQueue {
public:
    // For the store at `path`, made already. The connection is opened on the
    // queue's thread at its first write, and folds the journal there, away
    // from any caller.
    explicit PreferenceWriteQueue(QString path);
    // Writes everything queued, then closes the connection.
    ~PreferenceWriteQueue();
    PreferenceWriteQueue(const PreferenceWriteQueue &) = delete;
    PreferenceWriteQueue &operator=(const PreferenceWriteQueue &) = delete;

    // Stores `row` under `key`, or removes the key when there is none. A
    // durable write is on the disk, with every write before it, when it ends.
    // Ends on the queue's thread once its transaction is committed, with the
    // microseconds that took, or fails with the store's FileSystemError, as
    // every write committed with it then does. `heard`: the caller looks at
    // the future; a refusal nobody hears of is logged.
    QFuture<qint64> write(const QString &key, std::optional<StoredPreference> row, bool durable, bool heard);
    // What is queued or being written for `key`: a row, or none for a removal.
    std::optional<std::optional<StoredPreference>> pending(const QString &key) const;
    // Every key with a write queued or running: true for a row, false for a removal.
    QHash<QString, bool> pendingKeys() const;

private:
    struct Write {
        QString key;
        std::optional<StoredPreference> row; // none: the key is removed
        // One for every caller whose value this write carries or took the place of.
        std::vector<QPromise<qint64>> promises;
        bool unheard = false; // one of them does not look at its future
    };
    // Committed together, all or nothing; each key at most once.
    struct Transaction {
        std::vector<Write> writes;
        bool durable = false;
        bool holds(const QString &key) const;
    };
    struct Pending {
        std::optional<StoredPreference> row; // the newest
        int transactions = 0;                // queued or running that hold the key
    };
    void run();
    void commit(sqlite3 *db, Transaction &transaction);
    static int journalGrew(void *foldDue, sqlite3 *db, const char *name, int pages);

    const QString path_;
    mutable std::mutex lock_;
    std::condition_variable work_;
    std::deque<Transaction> waiting_;
    QHash<QString, Pending> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace platform::detail
