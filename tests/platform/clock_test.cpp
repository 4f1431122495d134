/*
 * Tests for the clock and async helpers. FakeClock moves time only when advance is called, firing
 * due timers and resuming awaited delays in time order. Completer hands every future the first
 * result or failure. The system clock's timers stop firing once their handle is released, even
 * from inside their own callback.
 */
#include "platform/async.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {
// Resumes at 2000 ms of clock time and again at 8000 ms, logging each step.
QCoro::Task<void> waitTwice(Clock &clock, std::vector<int> &log) {
    co_await clock.delay(2000ms);
    log.push_back(2);
    co_await clock.delay(6000ms);
    log.push_back(8);
}
} // namespace

TEST(FakeClock, FiresTimersAndDelaysInTimeOrder) {
    FakeClock clock;
    const qint64 start = clock.microsecondsSinceEpoch();
    std::vector<int> log;
    auto task = waitTwice(clock, log);
    int ticks = 0;
    auto periodic = clock.schedule(3000ms, [&] { ++ticks; }, true);
    clock.schedule(1000ms, [&] { log.push_back(1); });

    // At 1999 ms only the 1000 ms timer has fired. One more millisecond reaches the first delay.
    clock.advance(1999ms);
    EXPECT_EQ(log, std::vector<int>({1}));
    clock.advance(1ms);
    EXPECT_EQ(log, std::vector<int>({1, 2}));
    clock.advance(6000ms);
    EXPECT_EQ(log, std::vector<int>({1, 2, 8}));
    EXPECT_TRUE(task.isReady());
    // The 3000 ms periodic timer fired at 3000 and 6000 within the 8000 ms elapsed so far.
    EXPECT_EQ(ticks, 2);
    periodic->cancel();
    clock.advance(10000ms);
    EXPECT_EQ(ticks, 2);
    // 1999 + 1 + 6000 + 10000 ms of advances make 18000 ms, or 18,000,000 µs.
    EXPECT_EQ(clock.microsecondsSinceEpoch() - start, 18'000'000);
}

TEST(Completer, ResumesEveryWaiterOnceWithTheFirstResult) {
    Completer<int> c;
    auto a = c.future();
    auto b = c.future();
    c.complete(7);
    // A second complete is ignored, so both futures see 7.
    c.complete(8);
    EXPECT_EQ(testsupport::run(std::move(a)), 7);
    EXPECT_EQ(testsupport::run(std::move(b)), 7);

    Completer<int> failing;
    failing.fail(std::runtime_error("boom"));
    EXPECT_THROW(testsupport::run(failing.future()), std::runtime_error);
}

TEST(SystemClock, ATimerDroppedBeforeItFiresNeverFiresAndOneDroppedInsideItsCallbackStops) {
    Clock &clock = systemClock();
    int early = 0;
    // Releasing the handle right away means the callback never runs.
    clock.schedule(0ms, [&] { ++early; }).reset(); // dropped at once

    int repeats = 0;
    std::shared_ptr<TimerHandle> repeating;
    repeating = clock.schedule(0ms, [&] {
        ++repeats;
        repeating.reset(); // the handle goes from inside its own callback
    }, true);

    int later = 0;
    auto marker = clock.schedule(0ms, [&] { ++later; });
    // The marker timer, scheduled last at 0 ms, shows the loop has handled the earlier timers. The
    // extra processEvents calls give a released repeating timer the chance to fire again if it
    // were still live.
    ASSERT_TRUE(testsupport::waitFor([&] { return later == 1 && !repeating; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(early, 0);
    EXPECT_EQ(repeats, 1);
}
