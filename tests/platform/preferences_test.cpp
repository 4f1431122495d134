#include "platform/errors.h"
#include "platform/preferences.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>
#include <sys/stat.h>

using namespace platform;

TEST(SqlitePreferences, KeepsEveryKindAcrossReopeningBehindItsPrefix) {
    testsupport::TempDir dir;
    const QString path = dir.file("prefs/store.sqlite");
    {
        SqlitePreferences prefs(path);
        prefs.setString("device_id", "abc");
        prefs.setBool("tls_long_lived", true);
        prefs.setStringList("gallery_saved_receipts", {"b/x.jpg", "a \"quoted\" ü"});
        prefs.setString("gone", "x");
        prefs.remove("gone");
    }
    SqlitePreferences prefs(path);
    EXPECT_EQ(prefs.getString("device_id"), QString("abc"));
    EXPECT_EQ(prefs.getBool("tls_long_lived"), true);
    EXPECT_EQ(prefs.getStringList("gallery_saved_receipts"), QStringList({"b/x.jpg", "a \"quoted\" ü"}));
    EXPECT_FALSE(prefs.containsKey("gone"));
    EXPECT_EQ(prefs.getString("missing"), std::nullopt);
    EXPECT_EQ(prefs.keys(), QStringList({"device_id", "gallery_saved_receipts", "tls_long_lived"}));

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM preferences WHERE key NOT LIKE 'quaylet.%'", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(SqlitePreferences, AskingForAnotherKindIsAFormatError) {
    testsupport::TempDir dir;
    SqlitePreferences prefs(dir.file("p.sqlite"));
    prefs.setBool("flag", false);
    EXPECT_THROW(prefs.getString("flag"), FormatError);
    EXPECT_THROW(prefs.getStringList("flag"), FormatError);
    EXPECT_EQ(prefs.getBool("flag"), false);
}

TEST(SqlitePreferences, RefusedWriteIsReported) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    SqlitePreferences prefs(path);
    prefs.setString("a", "1");

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE UPDATE ON preferences BEGIN SELECT RAISE(ABORT, 'disk says no'); END;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    try {
        prefs.setString("a", "2");
        FAIL() << "write should fail";
    } catch (const FileSystemError &e) {
        EXPECT_TRUE(e.message().contains("disk says no")) << e.what();
        EXPECT_EQ(e.path(), path);
    }
    EXPECT_EQ(prefs.getString("a"), QString("1"));
}

TEST(MemoryPreferences, RefusesWritesWhenAsked) {
    MemoryPreferences prefs;
    prefs.setString("a", "1");
    prefs.setRefuseWrites(true);
    EXPECT_THROW(prefs.setString("a", "2"), FileSystemError);
    EXPECT_THROW(prefs.remove("a"), FileSystemError);
    EXPECT_EQ(prefs.getString("a"), QString("1"));
}

TEST(SqlitePreferences, TheStoreAndItsJournalFilesAreOwnerOnly) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    SqlitePreferences prefs(path);
    prefs.setString("device_id", "abc");
    for (const QString &file : {path, path + "-wal", path + "-shm"}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file.toStdString();
    }
}

namespace {

// Counts the flushes SQLite asks of the disk: a shim over the default VFS whose
// files report every xSync.
struct SyncCountingVfs {
    static inline int syncs = 0;
    static inline sqlite3_vfs *real = nullptr;
    static inline sqlite3_vfs shim{};

    struct File {
        sqlite3_file base;
        sqlite3_io_methods methods;
        sqlite3_file *inner() { return reinterpret_cast<sqlite3_file *>(this + 1); }
    };
    static File *of(sqlite3_file *file) { return reinterpret_cast<File *>(file); }

    static int sync(sqlite3_file *file, int flags) {
        ++syncs;
        return of(file)->inner()->pMethods->xSync(of(file)->inner(), flags);
    }
    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) {
        File *f = of(file);
        const int rc = real->xOpen(real, name, f->inner(), flags, outFlags);
        if (rc != SQLITE_OK || !f->inner()->pMethods) {
            file->pMethods = nullptr;
            return rc;
        }
        // Every method forwards to the real file; xSync counts first.
        f->methods = forwarding(*f->inner()->pMethods);
        file->pMethods = &f->methods;
        return rc;
    }
    static sqlite3_io_methods forwarding(const sqlite3_io_methods &m) {
        sqlite3_io_methods out = m;
        out.xClose = [](sqlite3_file *f) { return of(f)->inner()->pMethods->xClose(of(f)->inner()); };
        out.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return of(f)->inner()->pMethods->xRead(of(f)->inner(), b, n, o); };
        out.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) { return of(f)->inner()->pMethods->xWrite(of(f)->inner(), b, n, o); };
        out.xTruncate = [](sqlite3_file *f, sqlite3_int64 s) { return of(f)->inner()->pMethods->xTruncate(of(f)->inner(), s); };
        out.xSync = &sync;
        out.xFileSize = [](sqlite3_file *f, sqlite3_int64 *s) { return of(f)->inner()->pMethods->xFileSize(of(f)->inner(), s); };
        out.xLock = [](sqlite3_file *f, int l) { return of(f)->inner()->pMethods->xLock(of(f)->inner(), l); };
        out.xUnlock = [](sqlite3_file *f, int l) { return of(f)->inner()->pMethods->xUnlock(of(f)->inner(), l); };
        out.xCheckReservedLock = [](sqlite3_file *f, int *r) { return of(f)->inner()->pMethods->xCheckReservedLock(of(f)->inner(), r); };
        out.xFileControl = [](sqlite3_file *f, int op, void *a) { return of(f)->inner()->pMethods->xFileControl(of(f)->inner(), op, a); };
        out.xSectorSize = [](sqlite3_file *f) { return of(f)->inner()->pMethods->xSectorSize(of(f)->inner()); };
        out.xDeviceCharacteristics = [](sqlite3_file *f) { return of(f)->inner()->pMethods->xDeviceCharacteristics(of(f)->inner()); };
        if (m.iVersion >= 2) {
            out.xShmMap = [](sqlite3_file *f, int p, int s, int e, void volatile **pp) { return of(f)->inner()->pMethods->xShmMap(of(f)->inner(), p, s, e, pp); };
            out.xShmLock = [](sqlite3_file *f, int o, int n, int fl) { return of(f)->inner()->pMethods->xShmLock(of(f)->inner(), o, n, fl); };
            out.xShmBarrier = [](sqlite3_file *f) { of(f)->inner()->pMethods->xShmBarrier(of(f)->inner()); };
            out.xShmUnmap = [](sqlite3_file *f, int d) { return of(f)->inner()->pMethods->xShmUnmap(of(f)->inner(), d); };
        }
        if (m.iVersion >= 3) {
            out.xFetch = [](sqlite3_file *f, sqlite3_int64 o, int n, void **pp) { return of(f)->inner()->pMethods->xFetch(of(f)->inner(), o, n, pp); };
            out.xUnfetch = [](sqlite3_file *f, sqlite3_int64 o, void *p) { return of(f)->inner()->pMethods->xUnfetch(of(f)->inner(), o, p); };
        }
        return out;
    }

    SyncCountingVfs() {
        real = sqlite3_vfs_find(nullptr);
        shim = *real;
        shim.zName = "sync-counting";
        shim.szOsFile = int(sizeof(File)) + real->szOsFile;
        shim.xOpen = &open;
        sqlite3_vfs_register(&shim, 1);
    }
    ~SyncCountingVfs() {
        sqlite3_vfs_unregister(&shim);
        sqlite3_vfs_register(real, 1);
    }
};

} // namespace

TEST(SqlitePreferences, DurableWritesReachTheDiskAndOrdinaryOnesStayCheap) {
    testsupport::TempDir dir;
    SyncCountingVfs vfs;
    SqlitePreferences prefs(dir.file("p.sqlite"));
    prefs.setString("sync_checkpoint_1", "warm-up"); // the first write sets up the journal

    struct Step {
        const char *what;
        bool durable;
        bool flushes;
    };
    const Step steps[] = {
        {"an ordinary write (a checkpoint)", false, false},
        {"a durable write (the paired devices)", true, true},
        {"an ordinary write after it", false, false},
    };
    for (const Step &step : steps) {
        SyncCountingVfs::syncs = 0;
        const QString value = QString::fromLatin1(step.what);
        if (step.durable) {
            prefs.setStringDurably("saved_peers", value);
        } else {
            prefs.setString("sync_checkpoint_1", value);
        }
        EXPECT_EQ(SyncCountingVfs::syncs > 0, step.flushes) << step.what;
    }
    EXPECT_EQ(prefs.getString("saved_peers"), QString("a durable write (the paired devices)"));
}
