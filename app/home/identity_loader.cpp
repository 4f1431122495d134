/*
 * Runs identity loads one at a time. A call made while a load runs records a rerun in again_ and
 * waits on a completer. The running call loops until no rerun is asked for or the screen is gone.
 * Then it hands its last result, or its failure, to every waiter and releases the idle waiters.
 * Each pass loads the name and peer, stores them, and advertises while receiving; a failure sets
 * identityFailed and may show a popup.
 */
#include "app/home/identity_loader.h"

#include "app/home/home_state.h"
#include "platform/errors.h"

namespace quaylet::detail {

QCoro::Task<bool> IdentityLoader::loadIdentity(FailurePopup popup) {
    auto keep = shared_from_this();
    if (loading_) {
        // Merges the popup rules of waiting callers: whenNew then always gives always, and always
        // is never lowered.
        again_ = again_ == FailurePopup::always ? FailurePopup::always : popup;
        platform::Completer<bool> waiter;
        waiters_.push_back(waiter);
        co_return co_await waiter;
    }
    loading_ = true;
    bool loaded = false;
    std::exception_ptr failure;
    try {
        for (;;) {
            loaded = co_await loadIdentityOnce(popup);
            // Once the screen is gone, a rerun still asked for is dropped and the waiters get this
            // pass's result.
            if (!again_ || !state_->mounted()) break;
            popup = *again_;
            again_.reset();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    loading_ = false;
    again_.reset();
    // The lists are taken and loading_ cleared first, so a load asked for by a resumed waiter
    // starts a new run.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto &waiter : waiters) {
        if (failure) waiter.fail(failure);
        else waiter.complete(loaded);
    }
    for (auto &idle : std::exchange(idleWaiters_, {})) idle.complete({});
    if (failure) std::rethrow_exception(failure);
    co_return loaded;
}

QCoro::Task<void> IdentityLoader::whenIdle() {
    auto keep = shared_from_this();
    if (!loading_) co_return;
    platform::VoidCompleter idle;
    idleWaiters_.push_back(idle);
    co_await idle;
}

QCoro::Task<bool> IdentityLoader::loadIdentityOnce(FailurePopup popup) {
    const HomeServices &services = state_->services();
    std::exception_ptr failure;
    try {
        const QString name = co_await services.transfer->loadDeviceName();
        QrPeer peer = co_await services.transfer->loadLocalPeer(name, state_->fields().receiving);
        // Gone while waiting: no fields change and no failure is recorded.
        if (!state_->mounted()) co_return false;
        state_->update([&peer](HomeFields &f) {
            f.localPeer = peer;
            f.deviceName = peer.deviceName();
            f.identityFailed = false;
        });
        if (state_->fields().receiving) co_await services.advertiser->startAdvertising(peer);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Read before the flag is set, so whenNew compares with the load before: two failed loads in a
    // row only log the second.
    const bool failedBefore = state_->fields().identityFailed;
    if (state_->mounted()) state_->update([](HomeFields &f) { f.identityFailed = true; });
    if (popup == FailurePopup::whenNew && failedBefore) {
        qDebug("Quaylet could not start receiving: %s", qPrintable(platform::describeError(failure)));
        co_return false;
    }
    co_await state_->showErrorPopup(QStringLiteral("Could not start receiving."), failure);
    co_return false;
}

} // namespace quaylet::detail
