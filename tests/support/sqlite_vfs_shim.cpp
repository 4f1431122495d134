/*
 * Puts a copy of SQLite's default VFS in place as the new default, under another name. Its xOpen
 * opens the real file in the space right after a File header and gives SQLite a method table that
 * forwards each call. Before forwarding, xSync and xShmLock call hooks of the one live
 * SqliteVfsShim, found through active. SqliteWriteGate sets the write-transaction hook, which
 * blocks every thread but its owner on a condition variable until admit or openForGood lets it go.
 */
#include "tests/support/sqlite_vfs_shim.h"

#include <sqlite3.h>

#include <atomic>

namespace testsupport {

namespace {

// Atomic because SQLite's threads read it while the test thread sets and clears it.
std::atomic<SqliteVfsShim *> active{nullptr};
sqlite3_vfs *real = nullptr;
sqlite3_vfs shim{};

// A file of the shim: its own methods, with the real file right behind it.
struct File {
    // First member, so SQLite's sqlite3_file pointer is also a File pointer.
    sqlite3_file base;
    sqlite3_io_methods methods;
    bool database;
    // The real file sits right after the File; szOsFile reserves that room.
    sqlite3_file *inner() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};
File *of(sqlite3_file *file) { return reinterpret_cast<File *>(file); }
sqlite3_file *in(sqlite3_file *file) { return of(file)->inner(); }

int sync(sqlite3_file *f, int flags) {
    if (SqliteVfsShim *hooks = active; hooks && hooks->beforeSync) hooks->beforeSync();
    if (SqliteVfsShim *hooks = active; hooks && hooks->beforeDatabaseSync && of(f)->database) hooks->beforeDatabaseSync();
    return in(f)->pMethods->xSync(in(f), flags);
}

int shmLock(sqlite3_file *f, int offset, int n, int flags) {
    // Slot 0 of the shared memory locks is the journal's write lock.
    const bool writeLock = offset == 0 && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE);
    if (SqliteVfsShim *hooks = active; writeLock && hooks && hooks->beforeWriteTransaction) hooks->beforeWriteTransaction();
    return in(f)->pMethods->xShmLock(in(f), offset, n, flags);
}

// Every method forwards to the real file; flushes and the write lock tell first.
sqlite3_io_methods forwarding(const sqlite3_io_methods &m) {
    // Starts from a copy, so iVersion matches the real table; captureless lambdas turn into plain
    // function pointers.
    sqlite3_io_methods out = m;
    out.xClose = [](sqlite3_file *f) { return in(f)->pMethods->xClose(in(f)); };
    out.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return in(f)->pMethods->xRead(in(f), b, n, o); };
    out.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
        return in(f)->pMethods->xWrite(in(f), b, n, o);
    };
    out.xTruncate = [](sqlite3_file *f, sqlite3_int64 s) { return in(f)->pMethods->xTruncate(in(f), s); };
    out.xSync = &sync;
    out.xFileSize = [](sqlite3_file *f, sqlite3_int64 *s) { return in(f)->pMethods->xFileSize(in(f), s); };
    out.xLock = [](sqlite3_file *f, int l) { return in(f)->pMethods->xLock(in(f), l); };
    out.xUnlock = [](sqlite3_file *f, int l) { return in(f)->pMethods->xUnlock(in(f), l); };
    out.xCheckReservedLock = [](sqlite3_file *f, int *r) { return in(f)->pMethods->xCheckReservedLock(in(f), r); };
    out.xFileControl = [](sqlite3_file *f, int op, void *a) { return in(f)->pMethods->xFileControl(in(f), op, a); };
    out.xSectorSize = [](sqlite3_file *f) { return in(f)->pMethods->xSectorSize(in(f)); };
    out.xDeviceCharacteristics = [](sqlite3_file *f) { return in(f)->pMethods->xDeviceCharacteristics(in(f)); };
    if (m.iVersion >= 2) {
        out.xShmMap = [](sqlite3_file *f, int p, int s, int e, void volatile **pp) {
            return in(f)->pMethods->xShmMap(in(f), p, s, e, pp);
        };
        out.xShmLock = &shmLock;
        out.xShmBarrier = [](sqlite3_file *f) { in(f)->pMethods->xShmBarrier(in(f)); };
        out.xShmUnmap = [](sqlite3_file *f, int d) { return in(f)->pMethods->xShmUnmap(in(f), d); };
    }
    if (m.iVersion >= 3) {
        out.xFetch = [](sqlite3_file *f, sqlite3_int64 o, int n, void **pp) { return in(f)->pMethods->xFetch(in(f), o, n, pp); };
        out.xUnfetch = [](sqlite3_file *f, sqlite3_int64 o, void *p) { return in(f)->pMethods->xUnfetch(in(f), o, p); };
    }
    return out;
}

int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) {
    File *f = of(file);
    const int rc = real->xOpen(real, name, f->inner(), flags, outFlags);
    if (rc != SQLITE_OK || !f->inner()->pMethods) {
        // With no methods set, SQLite does not call xClose on a file whose open failed.
        file->pMethods = nullptr;
        return rc;
    }
    f->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // The table lives in the File itself, so it lasts exactly as long as the open file.
    f->methods = forwarding(*f->inner()->pMethods);
    file->pMethods = &f->methods;
    return rc;
}

} // namespace

SqliteVfsShim::SqliteVfsShim() {
    // Whatever is the default at this moment becomes the real one.
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "test-shim";
    shim.szOsFile = int(sizeof(File)) + real->szOsFile;
    shim.xOpen = &open;
    sqlite3_vfs_register(&shim, 1);
    active = this;
}

SqliteVfsShim::~SqliteVfsShim() {
    active = nullptr;
    sqlite3_vfs_unregister(&shim);
    // Registering it again makes the real one the default once more.
    sqlite3_vfs_register(real, 1);
}

SqliteWriteGate::SqliteWriteGate() : owner_(std::this_thread::get_id()) {
    shim_.beforeWriteTransaction = [this] { pass(); };
}

// Waits until no thread is left in pass, so none touches the members once they are gone.
SqliteWriteGate::~SqliteWriteGate() {
    openForGood();
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return waiting_ == 0; });
}

// Admits one caller per unit of allowance: after admit(2) with three waiters, two pass and leave
// allowance at 0 while the third waits. While open, allowance is left untouched.
void SqliteWriteGate::pass() {
    if (std::this_thread::get_id() == owner_) return;
    std::unique_lock guard(lock_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(guard, [this] { return open_ || allowance_ > 0; });
    if (!open_) --allowance_;
    --waiting_;
    ++admitted_;
    // Wakes the destructor, which waits for waiting_ to fall to zero.
    changed_.notify_all();
}

void SqliteWriteGate::admit(int count) {
    {
        const std::lock_guard guard(lock_);
        allowance_ += count;
    }
    // Notified after the lock is released, so woken threads need not wait for it.
    changed_.notify_all();
}

void SqliteWriteGate::openForGood() {
    {
        const std::lock_guard guard(lock_);
        open_ = true;
    }
    changed_.notify_all();
}

int SqliteWriteGate::waiting() const {
    const std::lock_guard guard(lock_);
    return waiting_;
}

int SqliteWriteGate::admitted() const {
    const std::lock_guard guard(lock_);
    return admitted_;
}

} // namespace testsupport
