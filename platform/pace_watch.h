#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class Clock;
class TimerHandle;

// Calls back once a peer we wait on takes more than `window` of our waiting to
// deliver `minBytes`: the count starts again each time that many have arrived.
// Only the time we spend waiting counts; while we work (pause) the peer cannot
// be blamed for sending nothing. At most one timer runs, however often bytes
// arrive.
class PaceWatch {
public:
    PaceWatch(Clock &clock, std::chrono::milliseconds window, qint64 minBytes, std::function<void()> onTooSlow);
    ~PaceWatch();
    PaceWatch(const PaceWatch &) = delete;
    PaceWatch &operator=(const PaceWatch &) = delete;

    // From now on we wait on the peer.
    void wait();
    // We work; the time until the next wait() does not count.
    void pause();
    void arrived(qint64 bytes);
    // A new start: nothing waited, nothing arrived, not waiting.
    void restart();
    void stop();
    // Asked before the peer is judged too slow, to report through arrived()
    // what came without an event telling it.
    void setProbe(std::function<void()> probe) { probe_ = std::move(probe); }

private:
    qint64 waitedMicros() const;
    void arm(qint64 waitMicros);
    void check();

    Clock &clock_;
    qint64 windowMicros_;
    qint64 minBytes_;
    std::function<void()> onTooSlow_;
    std::function<void()> probe_;
    bool waiting_ = false;
    qint64 waitingSinceMicros_ = 0;
    qint64 waitedBeforeMicros_ = 0; // waiting time of earlier spans since the count began
    qint64 bytes_ = 0;
    std::shared_ptr<TimerHandle> timer_;
    // Lets a timer that fires after the watch is gone do nothing.
    std::shared_ptr<PaceWatch *> self_;
};

} // namespace platform
