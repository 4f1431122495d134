// A stream hashed on a worker must come out as if every piece had been fed on
// the spot, in order, whatever the pieces' sizes and however far the worker
// falls behind.
#include "platform/file_hash.h"
#include "platform/receiver_pool.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds repeatable bytes from the index and the seed, so each piece differs from the others and a
// reordering would change the digest. For example, seed 0 gives 0 and then 131 for the first two
// bytes, while seed 1 starts at 7.
QByteArray pattern(qsizetype size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 131 + seed * 7 + i / 251) & 0xff);
    return bytes;
}

// Each feed is awaited before the next one starts, so the worker's queue limit applies between
// pieces. The pieces are taken by value so they can be moved into the worker.
QCoro::Task<QString> feedAll(Sha256Worker *worker, std::vector<QByteArray> pieces) {
    for (QByteArray &piece : pieces) co_await worker->feed(std::move(piece));
    const Sha256Stream done = co_await worker->finish();
    co_return done.hexDigest();
}

TEST(Sha256Worker, HashesThePiecesInTheOrderTheyCame) {
    struct Case {
        const char *what;
        std::vector<qsizetype> sizes;
        qint64 maxQueued;
    };
    // The queue limits run from 1 up to 1 << 30, so one run never reaches its limit and another
    // exceeds it with every piece. The "nothing" case has no pieces, so its digest covers the head
    // alone.
    const Case cases[] = {
        {"nothing", {}, 1 << 20},
        {"many small pieces, never waited for", std::vector<qsizetype>(2000, 97), 1 << 30},
        {"large pieces, waited for at every one", {300'000, 1, 262'144, 70'000, 262'144}, 1},
        {"empty pieces among others", {0, 5000, 0, 0, 12}, 4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The worker starts from a stream that already holds 1234 bytes, so the expected digest
        // covers the head and then the pieces.
        Sha256Stream prefix;
        const QByteArray head = pattern(1234, 99);
        prefix.update(head);
        QByteArray all = head;
        std::vector<QByteArray> pieces;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            pieces.push_back(pattern(c.sizes[i], int(i)));
            all += pieces.back();
        }
        // The result is compared with a one-shot hash of the same bytes concatenated in order.
        Sha256Worker worker(prefix, receiverPool(), c.maxQueued);
        EXPECT_EQ(testsupport::run(feedAll(&worker, pieces)), sha256Hex(all));
        // Asked again, with nothing fed since: the same state.
        const Sha256Stream again = testsupport::run(worker.finish());
        // The length includes the 1234 head bytes, so the "nothing" case gives exactly 1234.
        EXPECT_EQ(again.length(), all.size());
        EXPECT_EQ(again.hexDigest(), sha256Hex(all));
    }
}

TEST(Sha256Worker, GoesOnAfterAFinish) {
    // The second digest covers first + second, which shows that finish hands back the state so far
    // without resetting it.
    Sha256Worker worker(Sha256Stream{}, receiverPool());
    const QByteArray first = pattern(100'000, 1), second = pattern(50'000, 2);
    EXPECT_EQ(testsupport::run(feedAll(&worker, {first})), sha256Hex(first));
    EXPECT_EQ(testsupport::run(feedAll(&worker, {second})), sha256Hex(first + second));
}

} // namespace
