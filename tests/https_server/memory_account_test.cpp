// The one account of what hosts make the receiver hold: free room is anyone's,
// a host within its share loses nothing, and room for one is made from hosts
// over theirs in the order that costs the least.
#include "platform/memory_account.h"

#include <gtest/gtest.h>

using platform::MemoryAccount;
using platform::MemoryHold;
using Kind = MemoryHold::Kind;

namespace {

constexpr qint64 mib = 1024 * 1024;
constexpr qint64 second = 1'000'000;

QHostAddress host(int n) { return QHostAddress(QStringLiteral("192.0.2.%1").arg(n)); }

// A hold that records being taken.
struct Holder {
    Holder(std::shared_ptr<MemoryAccount> account, int hostNumber, Kind kind)
        : hold(std::make_unique<MemoryHold>(std::move(account), host(hostNumber), kind)) {
        hold->setOnTaken([this] { wasTaken = true; });
    }
    std::unique_ptr<MemoryHold> hold;
    bool wasTaken = false;
};

// A body of `expected` bytes of which `bytes` arrived steadily over `seconds` up to `now`.
std::unique_ptr<Holder> body(std::shared_ptr<MemoryAccount> account, int hostNumber, qint64 bytes, qint64 seconds,
                             qint64 now, qint64 expected = 0) {
    auto holder = std::make_unique<Holder>(account, hostNumber, Kind::body);
    holder->hold->startArriving(now - seconds * second, std::max(expected, bytes));
    for (qint64 step = 1; step <= 10 * seconds; ++step) {
        if (!holder->hold->arrived(bytes * step / (10 * seconds), now - (10 * seconds - step) * second / 10)) break;
    }
    return holder;
}

std::unique_ptr<Holder> session(std::shared_ptr<MemoryAccount> account, int hostNumber, qint64 bytes, bool inUse,
                                qint64 lastUsed) {
    auto holder = std::make_unique<Holder>(account, hostNumber, Kind::session);
    holder->hold->setUseProbe([inUse, lastUsed](qint64) { return MemoryHold::Use{inUse, lastUsed}; });
    EXPECT_TRUE(holder->hold->hold(bytes));
    return holder;
}

TEST(MemoryAccount, FreeRoomIsAnyonesAndAHostWithinItsShareLosesNothing) {
    auto account = std::make_shared<MemoryAccount>(100 * mib);
    const qint64 now = 100 * second;
    // Alone, one host may fill the account.
    auto a = session(account, 1, 60 * mib, false, 0);
    auto b = session(account, 2, 30 * mib, false, 0);
    EXPECT_EQ(account->used(), 90 * mib);
    // A third host's need, within its share of a third, is met from the host
    // over its share, down to what the need takes; the host within keeps all.
    auto c = body(account, 3, 20 * mib, 1, now);
    EXPECT_TRUE(a->wasTaken);
    EXPECT_FALSE(b->wasTaken);
    EXPECT_EQ(c->hold->held(), 20 * mib);
    EXPECT_EQ(account->used(), 50 * mib);
    // Beyond its share, a host only gets free room.
    auto more = std::make_unique<Holder>(account, 3, Kind::connection);
    EXPECT_TRUE(more->hold->hold(40 * mib));
    EXPECT_FALSE(more->hold->hold(60 * mib));
    EXPECT_EQ(more->hold->held(), 40 * mib);
    EXPECT_FALSE(b->wasTaken);
    EXPECT_LE(account->mostUsed(), account->total());
}

TEST(MemoryAccount, HostsOverTheirShareGiveIdleSessionsThenBodiesThenSessionsInUse) {
    auto account = std::make_shared<MemoryAccount>(100 * mib);
    const qint64 now = 100 * second;
    account->noteTime(now);
    auto inUse = session(account, 1, 20 * mib, true, now - second);
    auto stalled = body(account, 1, 20 * mib, 1, now - 10 * second); // nothing came for ten seconds
    auto steady = body(account, 1, 20 * mib, 4, now);
    auto idleOld = session(account, 1, 15 * mib, false, now - 100 * second);
    auto idleNew = session(account, 1, 15 * mib, false, now - 50 * second);
    auto decoding = body(account, 1, 5 * mib, 1, now);
    ASSERT_TRUE(decoding->hold->stopArriving(now));
    EXPECT_EQ(account->used(), 95 * mib);

    struct Step {
        qint64 need;
        std::vector<const Holder *> taken; // in all, once the need is met
    };
    auto newcomer = std::make_unique<Holder>(account, 2, Kind::connection);
    const std::vector<Step> steps = {
        {10 * mib, {idleOld.get()}},
        {25 * mib, {idleOld.get(), idleNew.get()}},
        {40 * mib, {idleOld.get(), idleNew.get(), stalled.get()}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.need / mib);
        EXPECT_TRUE(newcomer->hold->hold(step.need));
        for (const Holder *holder : {inUse.get(), stalled.get(), steady.get(), idleOld.get(), idleNew.get(), decoding.get()}) {
            const bool expected = std::find(step.taken.cbegin(), step.taken.cend(), holder) != step.taken.cend();
            EXPECT_EQ(holder->wasTaken, expected);
        }
    }
    // The host is back within its share of half: nothing more is taken from it.
    EXPECT_FALSE(newcomer->hold->hold(60 * mib));
    EXPECT_FALSE(inUse->wasTaken || steady->wasTaken || decoding->wasTaken);
}

TEST(MemoryAccount, AHostsOwnIdleSessionsGiveWayToItsOwnNeedsAndNothingElseOfItDoes) {
    auto account = std::make_shared<MemoryAccount>(100 * mib);
    const qint64 now = 100 * second;
    auto inUse = session(account, 1, 40 * mib, true, now);
    auto idle = session(account, 1, 30 * mib, false, now - 200 * second);
    auto stalled = body(account, 1, 20 * mib, 1, now - 30 * second);
    auto grower = std::make_unique<Holder>(account, 1, Kind::session);
    EXPECT_TRUE(grower->hold->hold(35 * mib));
    EXPECT_TRUE(idle->wasTaken);
    EXPECT_FALSE(grower->hold->hold(50 * mib)) << "its own body and its session in use stay";
    EXPECT_FALSE(inUse->wasTaken || stalled->wasTaken);
}

// A body's cost is how long it would take to end at its pace, what its host
// dropped of late counted as still to come.
TEST(MemoryAccount, ABodyIsNeverClosedForOneThatCostsMoreAndDroppedBodiesCountInTheirHostsCost) {
    struct Case {
        const char *what;
        bool dropsBefore;   // the second host dropped four bodies of 8 MiB in the last three seconds
        bool secondIsTaken; // when the first host's body grows
    };
    for (const Case c : {Case{"a body near its end stays for one that costs more", false, false},
                         Case{"a host that drops bodies and opens new ones gives way", true, true}}) {
        SCOPED_TRACE(c.what);
        auto account = std::make_shared<MemoryAccount>(64 * mib);
        const qint64 now = 100 * second;
        if (c.dropsBefore) {
            for (const qint64 at : {97 * second, 98 * second, 99 * second, 99 * second + second / 2}) {
                body(account, 2, 8 * mib, 1, at, 40 * mib); // goes unfinished
            }
        }
        // The second host's body, over its share of half: 34 of 40 MiB in at 17 MiB/s.
        auto other = body(account, 2, 34 * mib, 2, now, 40 * mib);
        // The first host's: 20 of 40 MiB in at 10 MiB/s, then more than the free room.
        auto paired = body(account, 1, 20 * mib, 2, now, 40 * mib);
        EXPECT_EQ(paired->hold->arrived(31 * mib, now + second / 10), c.secondIsTaken);
        EXPECT_EQ(other->wasTaken, c.secondIsTaken);
        EXPECT_EQ(paired->hold->taken(), !c.secondIsTaken);
    }
}

} // namespace
