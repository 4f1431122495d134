#pragma once

#include "platform/clock.h"

#include <QList>
#include <chrono>

namespace testsupport {

// A fake clock that logs the waits (delay) asked of it. They end at once, so
// a test sees how long a caller meant to wait without moving time, unless
// `waitsEndAtOnce` is off: then they end as the fake clock reaches them.
class WaitLogClock : public platform::FakeClock {
public:
    QCoro::Task<void> delay(std::chrono::milliseconds duration) override {
        waits.append(duration);
        if (!waitsEndAtOnce) co_await FakeClock::delay(duration);
    }

    QList<std::chrono::milliseconds> waits;
    bool waitsEndAtOnce = true;
};

} // namespace testsupport
