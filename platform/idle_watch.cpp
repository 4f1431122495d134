#include "platform/idle_watch.h"

#include "platform/clock.h"

#include <algorithm>

namespace platform {

IdleWatch::IdleWatch(Clock &clock, std::chrono::milliseconds limit, std::function<void()> onIdle)
    : clock_(clock), limitMicros_(qint64(limit.count()) * 1000), lastMicros_(clock.microsecondsSinceEpoch()),
      onIdle_(std::move(onIdle)), self_(std::make_shared<IdleWatch *>(this)) {
    arm(limitMicros_);
}

IdleWatch::~IdleWatch() {
    *self_ = nullptr;
    stop();
}

void IdleWatch::touch() { lastMicros_ = clock_.microsecondsSinceEpoch(); }

void IdleWatch::stop() {
    if (timer_) timer_->cancel();
    timer_.reset();
    onIdle_ = nullptr;
}

void IdleWatch::setLimit(std::chrono::milliseconds limit) {
    const qint64 micros = qint64(limit.count()) * 1000;
    const bool sooner = micros < limitMicros_;
    limitMicros_ = micros;
    // A longer limit is seen when the running timer fires; a shorter one
    // needs a timer of its own.
    if (!sooner || !onIdle_) return;
    if (timer_) timer_->cancel();
    arm(std::max<qint64>(0, limitMicros_ - (clock_.microsecondsSinceEpoch() - lastMicros_)));
}

void IdleWatch::arm(qint64 waitMicros) {
    // Rounded up: a timer that fires a little early would only be armed again.
    const auto wait = std::chrono::milliseconds((waitMicros + 999) / 1000);
    std::weak_ptr<IdleWatch *> weak = self_;
    timer_ = clock_.schedule(wait, [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->check();
    });
}

void IdleWatch::check() {
    if (!onIdle_) return;
    const qint64 quiet = clock_.microsecondsSinceEpoch() - lastMicros_;
    if (quiet < limitMicros_) return arm(limitMicros_ - quiet);
    auto onIdle = std::move(onIdle_);
    onIdle_ = nullptr;
    timer_.reset();
    onIdle();
}

} // namespace platform
