/*
 * Supplies the real and the test clocks. SystemClock reads the system clock and wraps QTimer in
 * handles whose destruction deletes the timer. FakeClock keeps virtual time in microseconds and a
 * list of scheduled entries, which advance() fires in due-time order. It drains the event loop
 * between firings so that resumed coroutines run before the next timer fires. Each clock's delay()
 * completes a VoidCompleter from a one-shot timer and awaits it.
 */
#include "platform/clock.h"

#include "platform/async.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace platform {

QDateTime Clock::now() const {
    // Integer division drops the sub-millisecond part, so 1,700,000,000,123,999 µs becomes
    // 1,700,000,000,123 ms.
    return QDateTime::fromMSecsSinceEpoch(microsecondsSinceEpoch() / 1000, Qt::UTC);
}

qint64 SystemClock::microsecondsSinceEpoch() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

class QtTimerHandle : public TimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds duration, std::function<void()> callback, bool repeating)
        : timer_(new QTimer), firing_(std::make_shared<bool>(false)) {
        timer_->setSingleShot(!repeating);
        timer_->setTimerType(Qt::PreciseTimer);
        // The flag is shared with this lambda so the destructor can tell whether the callback is
        // on the stack, and then defer deletion of the emitting timer.
        QObject::connect(timer_, &QTimer::timeout, timer_, [cb = std::move(callback), firing = firing_] {
            *firing = true;
            cb();
            *firing = false;
        });
        timer_->start(duration);
    }
    ~QtTimerHandle() override {
        if (!timer_) return;
        // Most handles go before their timer fires (a request's time-outs):
        // those timers go at once. One dropped from inside its own callback,
        // or on another thread, goes once the event loop comes back.
        if (*firing_ || timer_->thread() != QThread::currentThread()) {
            timer_->deleteLater();
        } else {
            delete timer_.data();
        }
    }
    void cancel() override {
        if (timer_) timer_->stop();
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
    std::shared_ptr<bool> firing_;
};

} // namespace

QCoro::Task<void> SystemClock::delay(std::chrono::milliseconds duration) {
    VoidCompleter done;
    QTimer::singleShot(duration, QCoreApplication::instance(), [done]() mutable { done.complete({}); });
    co_await done;
}

std::shared_ptr<TimerHandle> SystemClock::schedule(std::chrono::milliseconds duration,
                                                   std::function<void()> callback, bool repeating) {
    return std::make_shared<QtTimerHandle>(duration, std::move(callback), repeating);
}

Clock &systemClock() {
    static SystemClock clock;
    return clock;
}

struct FakeClock::Entry : TimerHandle {
    qint64 dueMicros = 0;
    qint64 periodMicros = 0;
    std::uint64_t sequence = 0;
    std::function<void()> callback;
    bool active = true;
    void cancel() override { active = false; }
    bool isActive() const override { return active; }
};

FakeClock::FakeClock(QDateTime start) : micros_(start.toMSecsSinceEpoch() * 1000) {}

FakeClock::~FakeClock() = default;

QCoro::Task<void> FakeClock::delay(std::chrono::milliseconds duration) {
    VoidCompleter done;
    schedule(duration, [done]() mutable { done.complete({}); }, false);
    co_await done;
}

std::shared_ptr<TimerHandle> FakeClock::schedule(std::chrono::milliseconds duration,
                                                 std::function<void()> callback, bool repeating) {
    auto entry = std::make_shared<Entry>();
    // Negative durations clamp to zero. A repeating period has a floor of 1000 µs, so a 0 ms
    // repeating timer steps 1 ms per firing instead of staying due at the same instant and
    // refiring forever inside advance().
    const qint64 period = std::max<qint64>(duration.count(), 0) * 1000;
    entry->dueMicros = micros_ + period;
    entry->periodMicros = repeating ? std::max<qint64>(period, 1000) : 0;
    entry->sequence = nextSequence_++;
    entry->callback = std::move(callback);
    entries_.push_back(entry);
    return entry;
}

void FakeClock::advance(std::chrono::milliseconds duration) {
    const qint64 target = micros_ + duration.count() * 1000;
    drainEvents();
    for (;;) {
        // Cancelled and spent one-shot entries are dropped on each pass, so a callback that
        // cancels another timer keeps that timer from firing.
        std::erase_if(entries_, [](const auto &e) { return !e->active; });
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto &a, const auto &b) {
            // Ties on due time go to the lower sequence, which is the earlier scheduled. A
            // repeating entry takes a fresh sequence on each firing, so it queues behind others
            // due at the same instant.
            return a->dueMicros != b->dueMicros ? a->dueMicros < b->dueMicros : a->sequence < b->sequence;
        });
        if (next == entries_.end() || (*next)->dueMicros > target) break;
        auto entry = *next;
        micros_ = std::max(micros_, entry->dueMicros);
        if (entry->periodMicros > 0) {
            entry->dueMicros += entry->periodMicros;
            entry->sequence = nextSequence_++;
        } else {
            // A one-shot entry is marked spent before its callback runs, so isActive already reads
            // false inside the callback.
            entry->active = false;
        }
        entry->callback();
        drainEvents();
    }
    micros_ = target;
    drainEvents();
}

void FakeClock::setNow(const QDateTime &time) { micros_ = time.toMSecsSinceEpoch() * 1000; }

int FakeClock::pendingTimers() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const auto &e) { return e->active; }));
}

void drainEvents() {
    // The loop is capped at 100 rounds so that events which keep reposting cannot spin forever. It
    // stops early once the application object is gone.
    for (int round = 0; round < 100; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!QCoreApplication::instance()) return;
    }
}

} // namespace platform
