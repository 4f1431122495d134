/*
 * Tests FolderFlushBatcher with a flush function that counts flushes per folder and keeps each one
 * running until the test completes or fails it. The test also checks that diskFileSync flushes a
 * real file and folder and reports the path when one is missing. In the batcher test, caller
 * coroutines move forward through drainEvents. The test then ends flushes oldest first and checks
 * which callers each flush answered.
 */
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_sync.h"
#include "tests/support/test_support.h"

#include <QHash>
#include <deque>

using namespace platform;

namespace {

// A flush that stays under way until the test ends it.
struct ControlledFlushes {
    // started counts the flushes begun per folder; running holds the unfinished ones, oldest at
    // the front, each with the completer that ends it.
    QHash<QString, int> started;
    std::deque<std::pair<QString, VoidCompleter>> running;

    FolderFlushBatcher::Flush function() {
        return [this](QString folder) { return flush(this, folder); };
    }
    static QCoro::Task<void> flush(ControlledFlushes *self, QString folder) {
        self->started[folder] += 1;
        self->running.emplace_back(folder, VoidCompleter());
        // The coroutine awaits its own completer object, since finishOldest removes the deque
        // entry before ending it.
        const VoidCompleter done = self->running.back().second;
        co_await done;
    }
    // Expects at least one running flush. drainEvents afterwards lets the answered callers resume,
    // and any follow-up flush start, before the test looks.
    void finishOldest(std::exception_ptr failure = nullptr) {
        auto [folder, done] = running.front();
        running.pop_front();
        failure ? done.fail(failure) : done.complete({});
        drainEvents();
    }
};

// Leaves outcome empty while the caller still waits, then sets it to "flushed" or to the error's
// message.
QCoro::Task<void> flushAndNote(FolderFlushBatcher *batcher, QString folder, QString *outcome) {
    try {
        co_await batcher->flush(folder);
        *outcome = QStringLiteral("flushed");
    } catch (const QuayletError &error) {
        *outcome = error.message();
    }
}

} // namespace

TEST(FolderFlushBatcher, CallersWaitForAFlushBegunAfterThemAndShareIt) {
    ControlledFlushes flushes;
    FolderFlushBatcher batcher(flushes.function());
    QString first, second, third, other;
    auto a = flushAndNote(&batcher, QStringLiteral("/r/Bob"), &first);
    drainEvents();
    // Asked while Bob's first flush runs: both wait for one more, Ann's own starts at once.
    auto b = flushAndNote(&batcher, QStringLiteral("/r/Bob"), &second);
    auto c = flushAndNote(&batcher, QStringLiteral("/r/Bob"), &third);
    auto d = flushAndNote(&batcher, QStringLiteral("/r/Ann"), &other);
    drainEvents();
    // a started Bob's first flush and d started Ann's. b and c only wait, because the flush under
    // way began before they asked.
    EXPECT_EQ(flushes.started.value(QStringLiteral("/r/Bob")), 1);
    EXPECT_EQ(flushes.started.value(QStringLiteral("/r/Ann")), 1);

    flushes.finishOldest();
    EXPECT_EQ(first, QStringLiteral("flushed"));
    EXPECT_TRUE(second.isEmpty()) << "a flush begun before it asked does not count for it";
    // Finishing a's flush answers a alone and starts one new Bob flush for b and c together, so
    // the count goes from 1 to 2.
    EXPECT_EQ(flushes.started.value(QStringLiteral("/r/Bob")), 2);

    flushes.finishOldest(); // Ann's
    EXPECT_EQ(other, QStringLiteral("flushed"));
    // The oldest running flush is now Bob's second; failing it gives b and c the same error
    // message.
    flushes.finishOldest(std::make_exception_ptr(FileSystemError(QStringLiteral("Input/output error"), QStringLiteral("/r/Bob"))));
    EXPECT_EQ(second, QStringLiteral("Input/output error"));
    EXPECT_EQ(third, QStringLiteral("Input/output error"));
    EXPECT_EQ(flushes.started.value(QStringLiteral("/r/Bob")), 2) << "three callers, two flushes";

    // Once idle, the next caller starts a flush of its own again.
    QString later;
    auto e = flushAndNote(&batcher, QStringLiteral("/r/Bob"), &later);
    drainEvents();
    // With nothing running or waiting, e starts Bob's third flush instead of joining one.
    EXPECT_EQ(flushes.started.value(QStringLiteral("/r/Bob")), 3);
    flushes.finishOldest();
    EXPECT_EQ(later, QStringLiteral("flushed"));
}

// Runs against the real disk; the loop tries syncFile and then syncFolder on a path that does not
// exist, and each must throw FileSystemError carrying that path.
TEST(DiskFileSync, FlushesFilesAndFoldersAndFailsWithThePath) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file(QStringLiteral("a.bin")), "bytes");
    testsupport::run(diskFileSync().syncFile(dir.file(QStringLiteral("a.bin"))));
    testsupport::run(diskFileSync().syncFolder(dir.path()));
    const QString missing = dir.file(QStringLiteral("gone"));
    for (bool folder : {false, true}) {
        try {
            testsupport::run(folder ? diskFileSync().syncFolder(missing) : diskFileSync().syncFile(missing));
            ADD_FAILURE() << "a missing path was flushed";
        } catch (const FileSystemError &error) {
            EXPECT_EQ(error.path(), missing);
        }
    }
}
