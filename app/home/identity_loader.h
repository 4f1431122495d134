#pragma once

#include "platform/async.h"

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

class QuayletHomeState;

// Loads this device's identity for the home screen: start-up, returns to the
// foreground and the receiving operations all go through it.
class IdentityLoader : public std::enable_shared_from_this<IdentityLoader> {
public:
    // When a failed load shows its popup.
    enum class FailurePopup {
        always,
        // Only when the load before it worked: a return to the foreground
        // that fails as the last load did says nothing new.
        whenNew,
    };

    explicit IdentityLoader(std::shared_ptr<QuayletHomeState> state) : state_(std::move(state)) {}

    // Loads the identity (starting the receiving server while receiving is on)
    // and advertises it. Answers whether it worked; a failure is shown as
    // `popup` says. Loads never overlap: one asked for during another runs once
    // more after it, and every caller waiting gets the result of that run.
    QCoro::Task<bool> loadIdentity(FailurePopup popup = FailurePopup::always);
    bool loading() const { return loading_; }
    // Completes once no load runs (at once when none does); starts none.
    QCoro::Task<void> whenIdle();

private:
    QCoro::Task<bool> loadIdentityOnce(FailurePopup popup);

    std::shared_ptr<QuayletHomeState> state_;
    bool loading_ = false;
    // A load asked for while one runs, with the popup rule of its callers
    // (`always` as soon as one of them wants it).
    std::optional<FailurePopup> again_;
    std::vector<platform::Completer<bool>> waiters_;
    std::vector<platform::VoidCompleter> idleWaiters_;
};

} // namespace quaylet::detail
