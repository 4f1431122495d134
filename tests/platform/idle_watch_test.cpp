/*
 * Tests IdleWatch on a fake clock. The callback fires exactly once, a full limit after the last
 * touch, and repeated touches share one timer. A watch that is stopped or destroyed never fires.
 */
#include "platform/clock.h"
#include "platform/idle_watch.h"
#include "tests/support/test_support.h"

using namespace platform;
using namespace std::chrono_literals;

TEST(IdleWatch, FiresOnceAfterTheLimitCountedFromTheLastTouch) {
    FakeClock clock;
    int fired = 0;
    IdleWatch watch(clock, 60'000ms, [&] { ++fired; });
    clock.advance(30'000ms);
    for (int i = 0; i < 1000; ++i) watch.touch();
    EXPECT_EQ(clock.pendingTimers(), 1); // touches cost no timer each
    clock.advance(59'999ms); // 89.999 s in: 59.999 s since the touch
    EXPECT_EQ(fired, 0);
    clock.advance(1ms);
    EXPECT_EQ(fired, 1);
    // Ten more limits pass without a touch, and the callback still does not fire again.
    clock.advance(600'000ms);
    EXPECT_EQ(fired, 1);
}

TEST(IdleWatch, StoppedOrDestroyedWatchStaysQuiet) {
    FakeClock clock;
    int fired = 0;
    IdleWatch stopped(clock, 1000ms, [&] { ++fired; });
    stopped.stop();
    { IdleWatch destroyed(clock, 1000ms, [&] { ++fired; }); }
    clock.advance(5000ms);
    EXPECT_EQ(fired, 0);
}
