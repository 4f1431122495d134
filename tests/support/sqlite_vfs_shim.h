#pragma once

// SQLite's own file system with hooks, registered as the default while it
// lives (one at a time): for tests that count the flushes SQLite asks of the
// disk, or hold a connection's writes as a slow disk would.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

class SqliteVfsShim {
public:
    SqliteVfsShim();
    ~SqliteVfsShim();
    SqliteVfsShim(const SqliteVfsShim &) = delete;
    SqliteVfsShim &operator=(const SqliteVfsShim &) = delete;

    // Called on the calling thread before each flush of a file.
    std::function<void()> beforeSync;
    // Called on the calling thread before each flush of a database file
    // itself, not of its journal: in WAL mode, a fold of the journal.
    std::function<void()> beforeDatabaseSync;
    // Called on the calling thread before a connection takes the journal's
    // write lock, that is before each write transaction of a WAL database.
    std::function<void()> beforeWriteTransaction;
};

// Write transactions begun on any other thread than the one that made the
// gate wait while it is shut, as on a disk that takes as long as the test
// wants; the test's own thread is never held.
// Made after the store it holds and so gone before it: going, it opens, so
// that the store can finish its writes.
class SqliteWriteGate {
public:
    SqliteWriteGate();
    ~SqliteWriteGate();
    // Lets `count` more write transactions begin, then shuts again.
    void admit(int count);
    void openForGood();
    // How many write transactions wait at the gate now, and began past it so far.
    int waiting() const;
    int admitted() const;

private:
    void pass();

    const std::thread::id owner_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    int allowance_ = 0;
    bool open_ = false;
    int waiting_ = 0;
    int admitted_ = 0;
    SqliteVfsShim shim_; // last, so the hooks go first
};

} // namespace testsupport
