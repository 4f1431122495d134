#pragma once

#include "platform/clock.h"
#include "platform/errors.h"

#include <array>
#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace quaylet {

// The waits between the attempts of a send or a sync batch: 2 s after the
// first failure, 6 s after each later one; five attempts in all.
inline constexpr std::array<std::chrono::milliseconds, 4> sendRetryWaits{
    std::chrono::seconds(2), std::chrono::seconds(6), std::chrono::seconds(6), std::chrono::seconds(6)};

// Runs `action` until an attempt succeeds, at most five times, and answers the
// first success's value. After a failed attempt k (1 to 4) of any kind but a
// refusal for good (PeerRefusedError: no later attempt could fare better),
// onRetry(k + 1) is called at once and the loop then waits on `clock` before the
// next attempt. The fifth failure, a refusal, or a failure of onRetry itself
// reaches the caller unchanged. The waits are timer waits: the event loop stays free.
template <typename T>
QCoro::Task<T> withSendRetries(std::function<QCoro::Task<T>()> action, std::function<void(int)> onRetry,
                               platform::Clock &clock = platform::systemClock()) {
    for (int attempt = 1;; ++attempt) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await action();
                co_return;
            } else {
                co_return co_await action();
            }
        } catch (const platform::PeerRefusedError &) {
            throw;
        } catch (...) {
            if (attempt > static_cast<int>(sendRetryWaits.size())) throw;
        }
        onRetry(attempt + 1);
        co_await clock.delay(sendRetryWaits[attempt - 1]);
    }
}

} // namespace quaylet
