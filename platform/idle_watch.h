#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class Clock;
class TimerHandle;

// Calls back once when nothing has happened for `limit`; every touch() starts
// the wait anew. However often it is touched, at most one timer runs, so a
// stream of small chunks does not cost a timer each.
class IdleWatch {
public:
    IdleWatch(Clock &clock, std::chrono::milliseconds limit, std::function<void()> onIdle);
    ~IdleWatch();
    IdleWatch(const IdleWatch &) = delete;
    IdleWatch &operator=(const IdleWatch &) = delete;

    void touch();
    void stop();
    // A new limit, counted from the last touch as the old one was.
    void setLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds limit() const { return std::chrono::milliseconds(limitMicros_ / 1000); }

private:
    void arm(qint64 waitMicros);
    void check();

    Clock &clock_;
    qint64 limitMicros_;
    qint64 lastMicros_;
    std::function<void()> onIdle_;
    std::shared_ptr<TimerHandle> timer_;
    // Lets a timer that fires after the watch is gone do nothing.
    std::shared_ptr<IdleWatch *> self_;
};

} // namespace platform
