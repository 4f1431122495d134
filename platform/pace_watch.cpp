#include "platform/pace_watch.h"

#include "platform/clock.h"

namespace platform {

PaceWatch::PaceWatch(Clock &clock, std::chrono::milliseconds window, qint64 minBytes, std::function<void()> onTooSlow)
    : clock_(clock), windowMicros_(qint64(window.count()) * 1000), minBytes_(minBytes),
      onTooSlow_(std::move(onTooSlow)), self_(std::make_shared<PaceWatch *>(this)) {}

PaceWatch::~PaceWatch() {
    *self_ = nullptr;
    stop();
}

void PaceWatch::wait() {
    if (waiting_ || !onTooSlow_) return;
    waiting_ = true;
    waitingSinceMicros_ = clock_.microsecondsSinceEpoch();
    // A timer left from an earlier wait fires early at worst and is armed again.
    if (!timer_) arm(windowMicros_ - waitedBeforeMicros_);
}

void PaceWatch::pause() {
    if (!waiting_) return;
    waitedBeforeMicros_ = waitedMicros();
    waiting_ = false;
}

void PaceWatch::arrived(qint64 bytes) {
    bytes_ += bytes;
    if (bytes_ < minBytes_) return;
    // Enough for this window; a burst earns no credit for the next one.
    bytes_ = 0;
    waitedBeforeMicros_ = 0;
    waitingSinceMicros_ = clock_.microsecondsSinceEpoch();
}

void PaceWatch::restart() {
    waiting_ = false;
    waitedBeforeMicros_ = 0;
    bytes_ = 0;
    if (timer_) timer_->cancel();
    timer_.reset();
}

void PaceWatch::stop() {
    restart();
    onTooSlow_ = nullptr;
}

qint64 PaceWatch::waitedMicros() const {
    return waitedBeforeMicros_ + (waiting_ ? clock_.microsecondsSinceEpoch() - waitingSinceMicros_ : 0);
}

void PaceWatch::arm(qint64 waitMicros) {
    // Rounded up: a timer that fires a little early would only be armed again.
    const auto wait = std::chrono::milliseconds((std::max<qint64>(waitMicros, 0) + 999) / 1000);
    std::weak_ptr<PaceWatch *> weak = self_;
    timer_ = clock_.schedule(wait, [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->check();
    });
}

void PaceWatch::check() {
    timer_.reset();
    if (!waiting_ || !onTooSlow_) return;
    if (probe_) probe_();
    const qint64 waited = waitedMicros();
    if (waited < windowMicros_) return arm(windowMicros_ - waited);
    auto onTooSlow = std::move(onTooSlow_);
    onTooSlow_ = nullptr;
    onTooSlow();
}

} // namespace platform
