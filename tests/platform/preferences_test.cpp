/*
 * Tests SqlitePreferences: values kept across reopening, reads of the wrong kind, refused writes,
 * file modes and disk flushes. It also tests the refusal switch of MemoryPreferences. Only durable
 * writes return after landing. So waitForEarlierWrites queues a removal and waits for it before a
 * test reads the file or checks the effects of a write. LogCapture collects the warning that a
 * refused ordinary write logs, and the VFS shim lets a test count flushes.
 */
#include "platform/errors.h"
#include "platform/preferences.h"
#include "tests/support/sqlite_vfs_shim.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <sys/stat.h>

using namespace platform;

namespace {

// Writes land in order: once a later one has, so has every one before it.
void waitForEarlierWrites(Preferences &prefs) { prefs.removeQueued(QStringLiteral("barrier")).waitForFinished(); }

// What is logged, from any thread, while it lives.
class LogCapture {
public:
    // lines_ is static because Qt calls a plain function. Clearing it here drops lines left by an
    // earlier capture, and the destructor puts back the handler this one replaced.
    LogCapture() {
        lines_.clear();
        previous_ = qInstallMessageHandler(&LogCapture::take);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    QStringList lines() const {
        const std::lock_guard guard(lock_);
        return lines_;
    }

private:
    // Runs on whichever thread logs, hence the lock; the message type and context are ignored.
    static void take(QtMsgType, const QMessageLogContext &, const QString &message) {
        const std::lock_guard guard(lock_);
        lines_.append(message);
    }
    static inline std::mutex lock_;
    static inline QStringList lines_;
    QtMessageHandler previous_;
};

} // namespace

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
    // Keys come back sorted, without their prefix, and without the removed "gone".
    EXPECT_EQ(prefs.keys(), QStringList({"device_id", "gallery_saved_receipts", "tls_long_lived"}));

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    // Reads the file directly: every stored key carries the "quaylet." prefix, so no row may be
    // without it.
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

// A durable write throws a refusal and a queued one fails its future with it;
// an ordinary one has nobody to tell but the log. Either way the stored value
// is answered again.
TEST(SqlitePreferences, ARefusalReachesWhoeverHearsOfTheWrite) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    SqlitePreferences prefs(path);
    prefs.setStringDurably("a", "1");

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The trigger aborts any UPDATE of an existing row. Rewriting "a" is refused while the store
    // keeps "1".
    sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE UPDATE ON preferences BEGIN SELECT RAISE(ABORT, 'disk says no'); END;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    const auto expectRefusal = [&path](const std::function<void()> &write) {
        try {
            write();
            ADD_FAILURE() << "the refused write succeeded";
        } catch (const FileSystemError &e) {
            EXPECT_TRUE(e.message().contains("disk says no")) << e.what();
            EXPECT_EQ(e.path(), path);
        }
    };
    expectRefusal([&] { prefs.setStringDurably("a", "2"); });
    EXPECT_EQ(prefs.getString("a"), QString("1"));
    // A queued write's refusal comes out of waitForFinished as the exception itself.
    expectRefusal([&] { prefs.setStringQueued("a", "3").waitForFinished(); });
    EXPECT_EQ(prefs.getString("a"), QString("1"));

    LogCapture log;
    prefs.setString("a", "4");
    // setString returns at once, and the refusal shows up only once the barrier has landed. The
    // barrier is a delete, which the UPDATE trigger does not refuse. The result must be exactly
    // one log line that names the key.
    waitForEarlierWrites(prefs);
    EXPECT_EQ(prefs.getString("a"), QString("1"));
    const QStringList logged = log.lines();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("Could not save the preference a") && logged[0].contains("disk says no"))
        << logged[0].toStdString();
}

TEST(MemoryPreferences, RefusesWritesWhenAsked) {
    MemoryPreferences prefs;
    prefs.setString("a", "1");
    // From here on, both setString and remove throw, and the held value stays.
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
    waitForEarlierWrites(prefs);
    // The -wal and -shm files exist only once a write has landed, hence the barrier first. Their
    // permission bits, masked with 0777, must be 0600.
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
    // The first write's journal setup would flush, so it happens before counting starts.
    prefs.setString("sync_checkpoint_1", "warm-up"); // the first write sets up the journal
    waitForEarlierWrites(prefs);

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
        // Counts flushes for each step on its own. A durable write returns only after landing, but
        // an ordinary one needs the barrier before its count is complete.
        syncs = 0;
        const QString value = QString::fromLatin1(step.what);
        if (step.durable) {
            prefs.setStringDurably("saved_peers", value);
        } else {
            prefs.setString("sync_checkpoint_1", value);
            waitForEarlierWrites(prefs);
        }
        EXPECT_EQ(syncs > 0, step.flushes) << step.what;
    }
    EXPECT_EQ(prefs.getString("saved_peers"), QString("a durable write (the paired devices)"));
}
