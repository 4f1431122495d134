// Writes of the SQLite preferences: answered at once, stored in order on the
// store's own thread, and what a kill leaves on the disk is always what the
// writes up to some point left, each value whole.
#include "platform/errors.h"
#include "platform/preferences.h"
#include "platform/when_finished.h"
#include "tests/support/sqlite_vfs_shim.h"
#include "tests/support/test_support.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMap>
#include <QThread>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>

using namespace platform;
using testsupport::SqliteWriteGate;

namespace {

const QString key = QStringLiteral("sync_checkpoint_p1");

// What another process finds in the store: what a kill leaves. Every row by
// its key without the prefix.
QMap<QString, QString> onDisk(const QString &path) {
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM preferences", -1, &stmt, nullptr);
    QMap<QString, QString> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString stored = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        rows.insert(stored.mid(QStringLiteral("quaylet.").size()),
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

std::optional<QString> onDisk(const QString &path, const QString &name) {
    const QMap<QString, QString> rows = onDisk(path);
    if (!rows.contains(name)) return std::nullopt;
    return rows.value(name);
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

// Writes land in order: once a later one has, so has every one before it.
void waitForEarlierWrites(Preferences &prefs) { prefs.removeQueued(QStringLiteral("barrier")).waitForFinished(); }

} // namespace

TEST(QueuedPreferences, AreAnsweredAtOnceAndStoredInOrderWhileTheCallerGoesOn) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    SqlitePreferences(path).setString(key, "v0");
    SqlitePreferences prefs(path);
    SqliteWriteGate disk;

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

// Ordinary writes go through the same queue: answered at once, kinds
// included, and the same once they are stored.
TEST(QueuedPreferences, OrdinaryWritesAreAnsweredWithTheirKindBeforeAndAfterTheyLand) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    SqlitePreferences(path).setString("gone", "x");
    SqlitePreferences prefs(path);
    SqliteWriteGate disk;
    QFuture<qint64> held = prefs.setStringQueued(key, "held");
    spinUntil([&] { return disk.waiting() == 1; }, "a write at the disk");

    prefs.setString("text", "t");
    prefs.setBool("flag", true);
    prefs.setStringList("list", {"a", "b"});
    prefs.remove("gone");
    const auto expectAnswers = [&prefs] {
        EXPECT_EQ(prefs.getString("text"), QString("t"));
        EXPECT_THROW(prefs.getBool("text"), FormatError);
        EXPECT_EQ(prefs.getBool("flag"), true);
        EXPECT_THROW(prefs.getString("flag"), FormatError);
        EXPECT_THROW(prefs.getStringList("flag"), FormatError);
        EXPECT_EQ(prefs.getStringList("list"), QStringList({"a", "b"}));
        EXPECT_THROW(prefs.getString("list"), FormatError);
        EXPECT_FALSE(prefs.containsKey("gone"));
        EXPECT_EQ(prefs.getString("gone"), std::nullopt);
        EXPECT_EQ(prefs.keys(), QStringList({"flag", "list", key, "text"}));
    };
    {
        SCOPED_TRACE("queued");
        expectAnswers();
        EXPECT_EQ(onDisk(path), (QMap<QString, QString>{{"gone", "x"}}));
    }
    disk.openForGood();
    waitForEarlierWrites(prefs);
    {
        SCOPED_TRACE("stored");
        expectAnswers();
        EXPECT_EQ(onDisk(path), (QMap<QString, QString>{{"flag", "1"}, {"list", R"(["a","b"])"}, {key, "held"}, {"text", "t"}}));
    }
}

TEST(QueuedPreferences, ARefusedWriteFailsItsFutureAndTheStoredValueIsAnsweredAgain) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    SqlitePreferences prefs(path);
    prefs.setStringQueued(key, "kept").waitForFinished();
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

// A write made after a queued one of its key lands after it, and only a
// durable one waits for that.
TEST(QueuedPreferences, ALaterWriteOfTheKeyLandsAfterAQueuedOneAndOnlyADurableOneWaits) {
    struct Case {
        const char *what;
        std::function<void(Preferences &)> write;
        std::optional<QString> left;
        bool waitsForTheDisk;
    };
    const Case cases[] = {
        {"a removal", [](Preferences &p) { p.remove(key); }, std::nullopt, false},
        {"an ordinary write", [](Preferences &p) { p.setString(key, "after"); }, QString("after"), false},
        {"a durable write", [](Preferences &p) { p.setStringDurably(key, "after"); }, QString("after"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const QString path = dir.file("p.sqlite");
        SqlitePreferences prefs(path);
        SqliteWriteGate disk;
        QFuture<qint64> queued = prefs.setStringQueued(key, "queued");
        spinUntil([&] { return disk.waiting() == 1; }, "the queued write at the disk");

        if (!c.waitsForTheDisk) {
            c.write(prefs); // returns while the disk holds the queued write
            EXPECT_FALSE(queued.isFinished());
            EXPECT_EQ(prefs.getString(key), c.left);
            disk.openForGood();
        } else {
            std::atomic<bool> returned = false;
            std::thread later([&] {
                c.write(prefs);
                returned = true;
            });
            spinUntil([&] { return prefs.getString(key) == c.left; }, "the durable write queued");
            EXPECT_FALSE(returned) << "it cannot have landed while the disk holds the write before it";
            disk.openForGood();
            later.join();
        }
        queued.waitForFinished();
        waitForEarlierWrites(prefs);
        EXPECT_EQ(prefs.getString(key), c.left);
        EXPECT_EQ(onDisk(path, key), c.left);
    }
}

TEST(QueuedPreferences, AStoreThatGoesFinishesItsWritesFirst) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    {
        SqlitePreferences prefs(path);
        for (int i = 0; i < 20; ++i) (void)prefs.setStringQueued(QStringLiteral("k%1").arg(i), QString::number(i));
        prefs.setString("text", "t");
        prefs.setBool("flag", true);
        prefs.setStringList("list", {"a"});
        prefs.remove("k0");
    }
    SqlitePreferences reopened(path);
    EXPECT_EQ(reopened.keys().size(), 22);
    EXPECT_EQ(reopened.getString("k19"), QString("19"));
    EXPECT_FALSE(reopened.containsKey("k0"));
    EXPECT_EQ(reopened.getString("text"), QString("t"));
    EXPECT_EQ(reopened.getBool("flag"), true);
    EXPECT_EQ(reopened.getStringList("list"), QStringList({"a"}));
}

// Folding a grown journal into the database flushes the disk, and so does the
// first write after a fold that emptied the journal. Each call below comes
// only once the fold before it has ended, where a write on the caller's own
// connection would flush: every write is made on the store's thread, so the
// caller never waits for the disk, fold after fold, nor when the store goes.
TEST(QueuedPreferences, TheCallersThreadNeverFlushesTheDisk) {
    testsupport::TempDir dir;
    testsupport::SqliteVfsShim vfs;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> callerSyncs = 0, otherSyncs = 0, folds = 0;
    vfs.beforeSync = [&] { ++(std::this_thread::get_id() == caller ? callerSyncs : otherSyncs); };
    vfs.beforeDatabaseSync = [&] { ++folds; };
    {
        SqlitePreferences prefs(dir.file("p.sqlite"));
        callerSyncs = 0; // opening made the store
        const QString fills = QStringLiteral("abcdef");
        for (const QChar fill : fills) {
            const int before = folds;
            // Alone more pages than the journal keeps before a fold.
            prefs.setString(key, QString(4 << 20, fill));
            spinUntil([&] { return folds > before; }, "the journal folded");
            prefs.setBool("flag", fill.unicode() % 2 == 0);
            EXPECT_EQ(prefs.getString(key)->front(), fill);
            EXPECT_EQ(prefs.keys(), QStringList({"flag", key}));
            prefs.remove("gone");
        }
        waitForEarlierWrites(prefs);
        EXPECT_GE(folds, fills.size());
    }
    EXPECT_EQ(callerSyncs, 0);
    EXPECT_GT(otherSyncs, 0);
}

// Whatever the disk holds is what the writes up to some point left: a write
// that takes the place of a waiting one of its key lands together with every
// write made between them. Checked on the case that once broke it (k1 written
// again behind k2 while a large write held the disk), then on random writes,
// the disk letting one transaction through at a time.
TEST(QueuedPreferences, TheDiskOnlyEverHoldsWhatTheWritesUpToSomePointLeft) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    SqlitePreferences prefs(path);
    SqliteWriteGate disk;

    std::vector<QMap<QString, QString>> states{{}}; // after each write, in the order made
    std::vector<QFuture<qint64>> futures;
    std::size_t reached = 0; // the first writes the disk is known to hold
    const auto write = [&](const QString &name, std::optional<QString> value) {
        QMap<QString, QString> next = states.back();
        if (value) {
            next.insert(name, *value);
            futures.push_back(prefs.setStringQueued(name, *value));
        } else {
            next.remove(name);
            futures.push_back(prefs.removeQueued(name));
        }
        states.push_back(std::move(next));
    };
    const auto allLanded = [&] {
        return std::all_of(futures.cbegin(), futures.cend(), [](const QFuture<qint64> &f) { return f.isFinished(); });
    };
    // Lets one transaction through and checks what the disk holds after it.
    const auto landOne = [&] {
        if (allLanded()) return;
        spinUntil([&] { return disk.waiting() == 1; }, "a write at the disk");
        const int admitted = disk.admitted();
        disk.admit(1);
        spinUntil([&] { return disk.admitted() > admitted && (disk.waiting() == 1 || allLanded()); }, "a write landed");
        const QMap<QString, QString> held = onDisk(path);
        const auto match = std::find(states.cbegin() + std::ptrdiff_t(reached), states.cend(), held);
        QStringList rows;
        for (auto it = held.cbegin(); it != held.cend(); ++it) rows << it.key() + "=" + it.value().left(8);
        ASSERT_NE(match, states.cend()) << "the disk holds what no point of the writes left: "
                                        << rows.join(", ").toStdString();
        reached = std::size_t(match - states.cbegin());
    };

    write("k0", QString(1 << 20, QLatin1Char('z')));
    write("k1", "a");
    write("k2", "b");
    write("k1", "c");
    write("k3", "d");
    write("k2", std::nullopt);
    for (int i = 0; i < 4; ++i) landOne();
    ASSERT_TRUE(allLanded());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    std::mt19937 random(20240611);
    for (int step = 0; step < 400; ++step) {
        if (random() % 4 == 0) {
            landOne();
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "at step " << step;
            continue;
        }
        const QString name = QStringLiteral("k%1").arg(random() % 5);
        if (random() % 5 == 0) {
            write(name, std::nullopt);
        } else {
            write(name, QStringLiteral("s%1").arg(step));
        }
    }
    disk.openForGood();
    for (QFuture<qint64> &f : futures) f.waitForFinished();
    EXPECT_EQ(onDisk(path), states.back());
    EXPECT_LT(disk.admitted(), int(futures.size())) << "waiting writes of a key took one another's place";
}

// Writes that the store's thread finishes while callers on several threads
// learn of their end as the application does, by a watcher on their own event
// loop (a sender forgetting its finished session). Each caller attaches to a
// batch of its writes while the store's thread is ending them one after
// another, where a continuation (then, onFailed) attached instead is run by
// Qt 6.4 with an empty promise now and then: every end is heard once, on the
// caller's thread, and the store keeps each caller's last writes.
TEST(QueuedPreferences, CallersOnManyThreadsHearOfEveryWriteTheStoreFinishes) {
    testsupport::TempDir dir;
    SqlitePreferences prefs(dir.file("p.sqlite"));
    // 4 x 50,000 x (a session stored, forgotten and read) = 600,000 calls.
    constexpr int callers = 4, sends = 50'000, batch = 64;
    std::atomic<int> wrong = 0;
    std::vector<int> heard(callers, 0);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < callers; ++t) {
        threads.emplace_back(QThread::create([&prefs, &wrong, &heard, t] {
            QEventLoop loop;
            QObject context;
            QThread *const self = QThread::currentThread();
            const auto hear = [&wrong, &heard, t, self](const QFuture<qint64> &f) {
                try {
                    if (QThread::currentThread() != self || f.result() < 0) ++wrong;
                } catch (...) {
                    ++wrong;
                }
                ++heard[std::size_t(t)];
            };
            std::vector<QFuture<qint64>> forgetting;
            for (int i = 0; i < sends; ++i) {
                const QString session = QStringLiteral("upload_session_%1_%2").arg(t).arg(i % 8);
                (void)prefs.setStringQueued(session, QString::number(i));
                forgetting.push_back(prefs.removeQueued(session));
                if (prefs.getString(session)) ++wrong;
                if (forgetting.size() < batch && i + 1 < sends) continue;
                const QDeadlineTimer guard(30'000);
                while (!forgetting.front().isFinished() && !guard.hasExpired()) std::this_thread::yield();
                for (const QFuture<qint64> &f : forgetting) whenFinished(f, &context, hear);
                forgetting.clear();
                loop.processEvents();
            }
            prefs.setStringQueued(QStringLiteral("caller_%1").arg(t), QStringLiteral("done")).waitForFinished();
            const QDeadlineTimer guard(60'000);
            while (heard[std::size_t(t)] < sends && !guard.hasExpired()) {
                loop.processEvents();
                std::this_thread::yield();
            }
        }));
        threads.back()->start();
    }
    for (const auto &thread : threads) thread->wait();

    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(heard, std::vector<int>(callers, sends));
    QStringList last;
    for (int t = 0; t < callers; ++t) last << QStringLiteral("caller_%1").arg(t);
    EXPECT_EQ(prefs.keys(), last) << "every session was forgotten";
    EXPECT_EQ(prefs.getString("caller_3"), QString("done"));
}
