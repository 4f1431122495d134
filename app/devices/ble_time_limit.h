/*
 * Helpers that race a task against a timer on the clock. forwardResult moves a task's value or
 * exception into a completer. withTimeLimit starts forwardResult without awaiting it and lets the
 * timer fail the same completer. The caller awaits that completer.
 */
#pragma once

#include "platform/async.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <chrono>

namespace quaylet::detail {

template <typename T>
QCoro::Task<void> forwardResult(QCoro::Task<T> task, platform::Completer<T> result) {
    try {
        // The value or exception goes into the completer, and the awaiting side receives it from
        // there.
        result.complete(co_await task);
    } catch (...) {
        result.fail(std::current_exception());
    }
}

inline QCoro::Task<void> forwardResult(QCoro::Task<void> task, platform::VoidCompleter result) {
    try {
        co_await task;
        result.complete({});
    } catch (...) {
        result.fail(std::current_exception());
    }
}

// `task`'s result, or a time-out failure with `message` once `limit` passed on
// `clock`. The task itself runs on; its late result is dropped.
template <typename T>
QCoro::Task<T> withTimeLimit(platform::Clock &clock, QCoro::Task<T> task, std::chrono::milliseconds limit,
                             QString message) {
    // The task and the timer race on this completer; the caller sees whichever settles it first.
    platform::Completer<T> result;
    auto timer = clock.schedule(limit, [result, message]() mutable {
        result.fail(platform::NetworkError(message, true));
    });
    forwardResult(std::move(task), result);
    try {
        T value = co_await result;
        // The timer is cancelled on both paths, so a finished call never leaves a pending time-out
        // behind.
        timer->cancel();
        co_return value;
    } catch (...) {
        timer->cancel();
        throw;
    }
}

// Same as the template above, for tasks without a value.
inline QCoro::Task<void> withTimeLimit(platform::Clock &clock, QCoro::Task<void> task,
                                       std::chrono::milliseconds limit, QString message) {
    platform::VoidCompleter result;
    auto timer = clock.schedule(limit, [result, message]() mutable {
        result.fail(platform::NetworkError(message, true));
    });
    forwardResult(std::move(task), result);
    try {
        co_await result;
    } catch (...) {
        timer->cancel();
        throw;
    }
    timer->cancel();
}

} // namespace quaylet::detail
