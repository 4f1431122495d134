/*
 * Keeps a flag on for a set time after each start and calls onChange only when the flag turns on
 * or off. Each start cancels and replaces the pending timer, so the flag goes off a full duration
 * after the last start.
 */
#include "app/home/finished_blink.h"

#include "platform/clock.h"

namespace quaylet {

FinishedBlink::FinishedBlink(platform::Clock &clock, std::function<void()> onChange, std::chrono::milliseconds duration)
    : clock_(clock), onChange_(std::move(onChange)), duration_(duration) {}

FinishedBlink::~FinishedBlink() { dispose(); }

void FinishedBlink::start() {
    if (timer_) timer_->cancel();
    if (!active_) {
        active_ = true;
        if (onChange_) onChange_();
    }
    timer_ = clock_.schedule(duration_, [this] {
        timer_.reset();
        active_ = false;
        if (onChange_) onChange_();
    });
}

void FinishedBlink::dispose() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

} // namespace quaylet
