#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform {
class Clock;
class TimerHandle;
} // namespace platform

namespace quaylet {

// The two-second flag raised when transfers stop being in flight. A start
// while it is on keeps it on for the full time from the new start and
// notifies only once.
class FinishedBlink {
public:
    FinishedBlink(platform::Clock &clock, std::function<void()> onChange,
                  std::chrono::milliseconds duration = std::chrono::seconds(2));
    ~FinishedBlink();
    FinishedBlink(const FinishedBlink &) = delete;
    FinishedBlink &operator=(const FinishedBlink &) = delete;

    bool active() const { return active_; }
    void start();
    // Forgets the running blink without notifying.
    void dispose();

private:
    platform::Clock &clock_;
    std::function<void()> onChange_;
    std::chrono::milliseconds duration_;
    std::shared_ptr<platform::TimerHandle> timer_;
    bool active_ = false;
};

} // namespace quaylet
