// Queued writes of the SQLite preferences: answered at once, stored in order
// on the store's own thread, and what a kill leaves on the disk is always a
// value that was written whole.
#include "platform/errors.h"
#include "platform/preferences.h"
#include "tests/support/sqlite_vfs_shim.h"
#include "tests/support/test_support.h"

#include <QDeadlineTimer>
#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace platform;
using testsupport::SqliteWriteGate;

namespace {

const QString key = QStringLiteral("sync_checkpoint_p1");

// What another process finds in the store: what a kill leaves.
std::optional<QString> onDisk(const QString &path, const QString &name) {
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM preferences WHERE key = ?1", -1, &stmt, nullptr);
    const QByteArray stored = ("quaylet." + name).toUtf8();
    sqlite3_bind_text(stmt, 1, stored.constData(), stored.size(), SQLITE_TRANSIENT);
    std::optional<QString> value;
    if (sqlite3_step(stmt) == SQLITE_ROW) value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Spins until `done` holds, failing the test instead of hanging.
template <typename Done>
void spinUntil(Done done, const char *what) {
    const QDeadlineTimer guard(30'000);
    while (!done()) {
        if (guard.hasExpired()) {
            ADD_FAILURE() << "never happened: " << what;
            return;
        }
        std::this_thread::yield();
    }
}

} // namespace

TEST(QueuedPreferences, AreAnsweredAtOnceAndStoredInOrderWhileTheCallerGoesOn) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    SqlitePreferences prefs(path);
    SqliteWriteGate disk;
    prefs.setString(key, "v0");

    QFuture<qint64> first = prefs.setStringQueued(key, "v1");
    spinUntil([&] { return disk.waiting() == 1; }, "the first write at the disk");
    const QString other = QStringLiteral("sync_checkpoint_p2");
    QFuture<qint64> second = prefs.setStringQueued(key, "v2");
    QFuture<qint64> third = prefs.setStringQueued(key, "v3");
    QFuture<qint64> elsewhere = prefs.setStringQueued(other, "w1");

    EXPECT_EQ(prefs.getString(key), QString("v3"));
    EXPECT_TRUE(prefs.containsKey(other));
    EXPECT_EQ(prefs.keys(), QStringList({key, other}));
    QFuture<qint64> gone = prefs.removeQueued(other);
    EXPECT_FALSE(prefs.containsKey(other));
    EXPECT_EQ(prefs.keys(), QStringList({key}));
    EXPECT_THROW(prefs.getBool(key), FormatError);
    EXPECT_EQ(onDisk(path, key), QString("v0")) << "nothing is stored before its write ends";
    EXPECT_FALSE(first.isFinished());

    disk.admit(1);
    first.waitForFinished();
    EXPECT_GE(first.result(), 0);
    EXPECT_EQ(onDisk(path, key), QString("v1"));
    EXPECT_EQ(prefs.getString(key), QString("v3")) << "the newest value is still answered";

    disk.openForGood();
    third.waitForFinished();
    gone.waitForFinished();
    EXPECT_TRUE(second.isFinished()) << "a waiting write takes the newer value's place";
    EXPECT_TRUE(elsewhere.isFinished());
    EXPECT_EQ(onDisk(path, key), QString("v3"));
    EXPECT_EQ(onDisk(path, other), std::nullopt);
    EXPECT_EQ(disk.admitted(), 3) << "neither v2 nor w1 was written on its own";
    EXPECT_EQ(prefs.getString(key), QString("v3"));
}

TEST(QueuedPreferences, ARefusedWriteFailsItsFutureAndTheStoredValueIsAnsweredAgain) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    SqlitePreferences prefs(path);
    prefs.setString(key, "kept");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE UPDATE ON preferences BEGIN SELECT RAISE(ABORT, 'disk says no'); END;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    QFuture<qint64> refused = prefs.setStringQueued(key, "lost");
    try {
        refused.waitForFinished();
        ADD_FAILURE() << "the refused write succeeded";
    } catch (const FileSystemError &error) {
        EXPECT_TRUE(error.message().contains("disk says no")) << error.what();
        EXPECT_EQ(error.path(), path);
    }
    EXPECT_EQ(prefs.getString(key), QString("kept"));
}

// A write made on the caller's side after a queued one of its key is not
// overtaken by it, whichever ends first.
TEST(QueuedPreferences, ALaterWriteOfTheKeyIsNeverUndoneByAQueuedOne) {
    struct Case {
        const char *what;
        std::function<void(Preferences &)> write;
        std::optional<QString> left;
    };
    const Case cases[] = {
        {"a removal", [](Preferences &p) { p.remove(key); }, std::nullopt},
        {"an ordinary write", [](Preferences &p) { p.setString(key, "after"); }, QString("after")},
        {"a durable write", [](Preferences &p) { p.setStringDurably(key, "after"); }, QString("after")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const QString path = dir.file("p.sqlite");
        SqlitePreferences prefs(path);
        SqliteWriteGate disk;
        QFuture<qint64> queued = prefs.setStringQueued(key, "queued");
        spinUntil([&] { return disk.waiting() == 1; }, "the queued write at the disk");

        std::atomic<bool> writing = false;
        std::thread later([&] {
            writing = true;
            c.write(prefs);
        });
        spinUntil([&] { return writing.load(); }, "the later write begun");
        disk.openForGood();
        later.join();
        queued.waitForFinished();
        EXPECT_EQ(prefs.getString(key), c.left);
        EXPECT_EQ(onDisk(path, key), c.left);
    }
}

TEST(QueuedPreferences, AStoreThatGoesFinishesItsQueuedWritesFirst) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    {
        SqlitePreferences prefs(path);
        for (int i = 0; i < 20; ++i) (void)prefs.setStringQueued(QStringLiteral("k%1").arg(i), QString::number(i));
    }
    SqlitePreferences reopened(path);
    EXPECT_EQ(reopened.keys().size(), 20);
    EXPECT_EQ(reopened.getString("k19"), QString("19"));
}

// Folding a grown journal into the database flushes the disk: it is done on
// the store's thread, never in the caller's write.
TEST(QueuedPreferences, TheJournalIsFoldedAwayFromTheCaller) {
    testsupport::TempDir dir;
    testsupport::SqliteVfsShim vfs;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> callerSyncs = 0, otherSyncs = 0;
    vfs.beforeSync = [&] { ++(std::this_thread::get_id() == caller ? callerSyncs : otherSyncs); };
    SqlitePreferences prefs(dir.file("p.sqlite"));
    prefs.setString(key, "setting up the journal flushes");
    callerSyncs = 0;
    // Together more pages than the journal keeps before a fold.
    for (char fill : {'a', 'b', 'c'}) prefs.setString(key, QString(3 << 20, QLatin1Char(fill)));
    EXPECT_EQ(callerSyncs, 0);
    spinUntil([&] { return otherSyncs > 0; }, "the journal folded on the store's thread");
}
