#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform {
class Clock;
class TimerHandle;
} // namespace platform

namespace quaylet {

// The frames of one animation of the screens: while started, `onFrame` runs
// about 60 times a second on the given clock (the screen scope's, so tests
// move animations forward with a FakeClock instead of waiting).
class FrameTicker {
public:
    static constexpr std::chrono::milliseconds interval{16};

    explicit FrameTicker(std::function<void()> onFrame) : onFrame_(std::move(onFrame)) {}
    ~FrameTicker() { stop(); }
    FrameTicker(const FrameTicker &) = delete;
    FrameTicker &operator=(const FrameTicker &) = delete;

    // Does nothing while already running.
    void start(platform::Clock &clock);
    void stop();
    bool running() const { return timer_ != nullptr; }

private:
    std::function<void()> onFrame_;
    std::shared_ptr<platform::TimerHandle> timer_;
};

} // namespace quaylet
