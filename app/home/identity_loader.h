#pragma once

#include "platform/async.h"

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

class QuayletHomeState;

// Loads this device's identity for the home screen: start-up, returns to the
// foreground and the receiving operations all go through it.
class IdentityLoader : public std::enable_shared_from_this<IdentityLoader> {
public:
    explicit IdentityLoader(std::shared_ptr<QuayletHomeState> state) : state_(std::move(state)) {}

    // Loads the identity (starting the receiving server while receiving is on)
    // and advertises it. Answers whether it worked; a failure is shown. Loads
    // never overlap: one asked for during another runs once more after it, and
    // every caller waiting gets the result of that run.
    QCoro::Task<bool> loadIdentity();
    bool loading() const { return loading_; }
    // Completes once no load runs (at once when none does); starts none.
    QCoro::Task<void> whenIdle();

private:
    QCoro::Task<bool> loadIdentityOnce();

    std::shared_ptr<QuayletHomeState> state_;
    bool loading_ = false;
    bool again_ = false;
    std::vector<platform::Completer<bool>> waiters_;
    std::vector<platform::VoidCompleter> idleWaiters_;
};

} // namespace quaylet::detail
