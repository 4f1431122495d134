/*
 * Schedules onFrame_ on the given clock at each interval until stop cancels the handle; holding
 * the handle makes a second start a no-op.
 */
#include "app/screens/frame_ticker.h"

#include "platform/clock.h"

namespace quaylet {

void FrameTicker::start(platform::Clock &clock) {
    if (timer_) return;
    timer_ = clock.schedule(interval, [this] { onFrame_(); }, true);
}

void FrameTicker::stop() {
    if (!timer_) return;
    timer_->cancel();
    timer_.reset();
}

} // namespace quaylet
