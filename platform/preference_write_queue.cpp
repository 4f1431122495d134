/*
 * Runs the writes to the preferences store on one worker thread, which the first write() starts.
 * write() either appends a new transaction holding one key, or folds the new value into an earlier
 * queued transaction that still holds the key and merges into it every transaction queued after
 * it. pending_ keeps the newest row for each key, together with the number of queued or running
 * writes of that key; reads answer from it until that number reaches zero. The worker commits
 * transactions one at a time without holding the lock. It ends each promise with the elapsed
 * microseconds or with the exception, then folds the journal when the WAL hook has asked for it.
 */
#include "platform/preference_write_queue.h"

#include "platform/errors.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>

namespace platform::detail {

namespace {

Q_LOGGING_CATEGORY(preferenceWrites, "quaylet.preferences")

// The journal is folded into the database once it holds this many pages, as
// SQLite does by itself, but once the writes' futures have ended: the fold
// flushes the disk.
constexpr int foldJournalPages = 1000;

QString keysOf(const std::vector<QString> &keys) {
    return QStringList(keys.cbegin(), keys.cend()).join(QStringLiteral(", "));
}

void execute(sqlite3 *db, const QString &path, const char *sql, const QString &what) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) failPreference(db, path, what);
}

} // namespace

bool PreferenceWriteQueue::Transaction::holds(const QString &key) const {
    return std::any_of(writes.cbegin(), writes.cend(), [&key](const Write &w) { return w.key == key; });
}

PreferenceWriteQueue::PreferenceWriteQueue(QString path) : path_(std::move(path)) {}

// stopping_ is set under the lock; the worker leaves its loop only once waiting_ is empty, so join
// returns after every queued transaction is committed.
PreferenceWriteQueue::~PreferenceWriteQueue() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
}

// SQLite calls this after each commit on the writing connection with the journal's page count; it
// only raises the flag, so the fold happens in run() once the promises have ended.
int PreferenceWriteQueue::journalGrew(void *foldDue, sqlite3 *, const char *, int pages) {
    if (pages >= foldJournalPages) *static_cast<bool *>(foldDue) = true;
    return SQLITE_OK;
}

QFuture<qint64> PreferenceWriteQueue::write(const QString &key, std::optional<StoredPreference> row, bool durable,
                                            bool heard) {
    QPromise<qint64> promise;
    promise.start();
    QFuture<qint64> future = promise.future();
    {
        const std::lock_guard guard(lock_);
        // The row is always the newest value, whichever path follows; the counter below rises only
        // when a new Write entry is made, so it counts Write entries of the key across queued and
        // running transactions.
        Pending &entry = pending_[key];
        entry.row = row;
        const auto holder =
            std::find_if(waiting_.begin(), waiting_.end(), [&key](const Transaction &t) { return t.holds(key); });
        // Example: writes A=1, B=1, A=2 give T1{A} and T2{B}; the third finds A in T1 and moves
        // T2's write into T1, so T1 commits A=2 and B=1 together and A's two promises end
        // together. A transaction that is already running is no longer in waiting_, so a new write
        // of its key starts a new transaction.
        if (holder == waiting_.end()) {
            ++entry.transactions;
            Transaction transaction;
            transaction.durable = durable;
            transaction.writes.push_back(Write{key, std::move(row), {}, !heard});
            transaction.writes.back().promises.push_back(std::move(promise));
            waiting_.push_back(std::move(transaction));
        } else {
            // The waiting write takes the newer value, so what was queued after
            // it must land with it.
            for (auto later = std::next(holder); later != waiting_.end(); ++later) {
                std::move(later->writes.begin(), later->writes.end(), std::back_inserter(holder->writes));
                holder->durable = holder->durable || later->durable;
            }
            // Every transaction after the holder has been emptied into it, so each key sits in at
            // most one waiting transaction.
            waiting_.erase(std::next(holder), waiting_.end());
            holder->durable = holder->durable || durable;
            Write &waiting = *std::find_if(holder->writes.begin(), holder->writes.end(),
                                           [&key](const Write &w) { return w.key == key; });
            waiting.row = std::move(row);
            waiting.promises.push_back(std::move(promise));
            waiting.unheard = waiting.unheard || !heard;
        }
        // Started under the lock, so only one worker is ever made, however many threads write at
        // once.
        if (!thread_.joinable()) thread_ = std::thread(&PreferenceWriteQueue::run, this);
    }
    work_.notify_one();
    return future;
}

std::optional<std::optional<StoredPreference>> PreferenceWriteQueue::pending(const QString &key) const {
    const std::lock_guard guard(lock_);
    const auto it = pending_.constFind(key);
    if (it == pending_.cend()) return std::nullopt;
    return it->row;
}

QHash<QString, bool> PreferenceWriteQueue::pendingKeys() const {
    const std::lock_guard guard(lock_);
    QHash<QString, bool> keys;
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) keys.insert(it.key(), it->row.has_value());
    return keys;
}

void PreferenceWriteQueue::run() {
    sqlite3 *db = nullptr;
    std::exception_ptr unopened;
    try {
        // A failure to open is kept rather than thrown, so the loop still runs and every future
        // fails with that error instead of never ending.
        db = openPreferencesTable(path_);
    } catch (...) {
        unopened = std::current_exception();
    }
    bool foldDue = false;
    if (db) sqlite3_wal_hook(db, &PreferenceWriteQueue::journalGrew, &foldDue);
    std::unique_lock guard(lock_);
    for (;;) {
        work_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
        // waiting_ can be empty here only when stopping_ is set, so queued work is always drained
        // before the thread ends.
        if (waiting_.empty()) break;
        Transaction transaction = std::move(waiting_.front());
        waiting_.pop_front();
        // The lock is released for the commit, so write() and pending() never wait on the disk.
        guard.unlock();

        std::exception_ptr failure = unopened;
        QElapsedTimer took;
        took.start();
        if (!failure) {
            try {
                commit(db, transaction);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        const qint64 micros = took.nsecsElapsed() / 1000;

        guard.lock();
        // From here a read of these keys finds the store's own rows: the new
        // values, or after a failure the ones before them.
        for (const Write &write : transaction.writes) {
            const auto it = pending_.find(write.key);
            // Each Write lowers its key's count once, and the entry goes only at zero. Example: A
            // running in T1 and queued again in T2 makes a count of 2; after T1 it drops to 1, and
            // pending() still answers T2's row.
            if (it != pending_.end() && --it->transactions == 0) pending_.erase(it);
        }
        guard.unlock();
        const bool unheard = std::any_of(transaction.writes.cbegin(), transaction.writes.cend(),
                                         [](const Write &w) { return w.unheard; });
        // Logged only when some caller does not look at its future; every other caller learns of
        // the failure through its own future.
        if (failure && unheard) qCWarning(preferenceWrites, "%s", qPrintable(describeError(failure)));
        // The promises end after pending_ has been cleared, so code that reads on completion
        // already finds the store's own row.
        for (Write &write : transaction.writes) {
            for (QPromise<qint64> &promise : write.promises) {
                if (failure) {
                    promise.setException(failure);
                } else {
                    promise.addResult(micros);
                }
                promise.finish();
            }
        }
        // Folded only after the promises have ended, so the callers waiting on them are not held
        // up by the disk flush.
        if (foldDue) {
            foldDue = false;
            // Passive: it neither waits for nor holds up a reader.
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        guard.lock();
    }
    guard.unlock();
    // The store's last connection: closing folds what the journal still holds, here too.
    sqlite3_close(db);
}

void PreferenceWriteQueue::commit(sqlite3 *db, Transaction &transaction) {
    std::vector<QString> keys;
    for (const Write &write : transaction.writes) keys.push_back(write.key);
    const QString what = (keys.size() == 1 ? QStringLiteral("Could not save the preference ")
                                           : QStringLiteral("Could not save the preferences ")) +
                         keysOf(keys);
    // In WAL mode FULL flushes the journal at this commit, and with it every
    // commit before; ordinary writes go back to NORMAL whatever happens here.
    if (transaction.durable) execute(db, path_, "PRAGMA synchronous=FULL", what);
    // Its destructor puts synchronous back to NORMAL when the function leaves, whether it returns
    // or throws, whenever FULL was asked for.
    struct BackToNormal {
        sqlite3 *db;
        bool durable;
        ~BackToNormal() {
            if (durable) sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        }
    } backToNormal{db, transaction.durable};
    // IMMEDIATE takes the write lock at once, so the transaction cannot fail partway through for
    // want of it.
    execute(db, path_, "BEGIN IMMEDIATE", what);
    try {
        for (const Write &write : transaction.writes) {
            if (write.row) {
                writePreference(db, path_, write.key, write.row->first, write.row->second);
            } else {
                removePreference(db, path_, write.key);
            }
        }
        execute(db, path_, "COMMIT", what);
    } catch (...) {
        // Undoes the rows already written, so a transaction lands whole or not at all, then
        // rethrows so that run() fails every promise in it.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace platform::detail
