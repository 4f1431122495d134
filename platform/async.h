#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace platform {

// A one-shot result that a callback fills in and coroutines await. Awaiters are
// resumed from the event loop of the completing thread's application object, never
// inside complete(), so a completion never runs foreign code in the caller's frame.
// Completing twice is ignored.
template <typename T>
class Completer {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    Completer() : state_(std::make_shared<State>()) {}

    bool isCompleted() const { return state_->done; }

    void complete(T value) {
        if (state_->done) return;
        state_->value = std::move(value);
        finish();
    }

    void fail(std::exception_ptr error) {
        if (state_->done) return;
        state_->error = std::move(error);
        finish();
    }

    template <typename E>
    void fail(E error) { fail(std::make_exception_ptr(std::move(error))); }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() {
            if (state->error) std::rethrow_exception(state->error);
            return *state->value;
        }
    };

    Awaiter operator co_await() const { return Awaiter{state_}; }

    // A task that finishes with the completer's result.
    QCoro::Task<T> future() const { co_return co_await *this; }

private:
    void finish() {
        state_->done = true;
        auto waiters = std::move(state_->waiters);
        state_->waiters.clear();
        for (auto h : waiters) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        }
    }

    std::shared_ptr<State> state_;
};

// Completer for operations without a value.
struct Done {};
using VoidCompleter = Completer<Done>;

} // namespace platform
