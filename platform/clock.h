#pragma once

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace platform {

// A running one-shot or periodic timer. Dropping the handle does not stop it;
// cancel() does.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Wall time and timers, injected everywhere a wait or a time stamp matters, so
// tests can move time forward instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    virtual qint64 microsecondsSinceEpoch() const = 0;
    QDateTime now() const; // UTC, millisecond precision

    // Resumes the awaiting coroutine after `duration` (from the event loop).
    virtual QCoro::Task<void> delay(std::chrono::milliseconds duration) = 0;

    // Calls `callback` on the event loop after `duration`, and again every
    // `duration` when `repeating`.
    virtual std::shared_ptr<TimerHandle> schedule(std::chrono::milliseconds duration,
                                                  std::function<void()> callback,
                                                  bool repeating = false) = 0;
};

// The real clock, with QTimer-driven timers.
class SystemClock : public Clock {
public:
    qint64 microsecondsSinceEpoch() const override;
    QCoro::Task<void> delay(std::chrono::milliseconds duration) override;
    std::shared_ptr<TimerHandle> schedule(std::chrono::milliseconds duration,
                                          std::function<void()> callback, bool repeating = false) override;
};

Clock &systemClock();

// A clock for tests: time stands still until advance() moves it; due timers and
// delays fire in time order while it moves.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
    ~FakeClock() override;

    qint64 microsecondsSinceEpoch() const override { return micros_; }
    QCoro::Task<void> delay(std::chrono::milliseconds duration) override;
    std::shared_ptr<TimerHandle> schedule(std::chrono::milliseconds duration,
                                          std::function<void()> callback, bool repeating = false) override;

    // Moves time forward, firing every timer that falls due on the way. Between
    // firings the event loop runs, so coroutines woken by a timer continue
    // before the next one fires.
    void advance(std::chrono::milliseconds duration);
    void setNow(const QDateTime &time);
    int pendingTimers() const;

private:
    struct Entry;
    qint64 micros_;
    std::uint64_t nextSequence_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

// Runs pending events (queued resumptions, zero timers) until none is left.
void drainEvents();

} // namespace platform
