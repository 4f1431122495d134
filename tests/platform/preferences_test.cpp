#include "platform/errors.h"
#include "platform/preferences.h"
#include "tests/support/sqlite_vfs_shim.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>
#include <atomic>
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

TEST(SqlitePreferences, DurableWritesReachTheDiskAndOrdinaryOnesStayCheap) {
    testsupport::TempDir dir;
    testsupport::SqliteVfsShim vfs;
    std::atomic<int> syncs = 0;
    vfs.beforeSync = [&syncs] { ++syncs; };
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
        syncs = 0;
        const QString value = QString::fromLatin1(step.what);
        if (step.durable) {
            prefs.setStringDurably("saved_peers", value);
        } else {
            prefs.setString("sync_checkpoint_1", value);
        }
        EXPECT_EQ(syncs > 0, step.flushes) << step.what;
    }
    EXPECT_EQ(prefs.getString("saved_peers"), QString("a durable write (the paired devices)"));
}
