#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

class QuayletHomeState;

// The receiving side of the home screen: where received files go and what is
// there.
class ReceivingController : public std::enable_shared_from_this<ReceivingController> {
public:
    explicit ReceivingController(std::shared_ptr<QuayletHomeState> state) : state_(std::move(state)) {}

    // Looks up the received-files folder; a failure is shown, never passed on.
    QCoro::Task<void> loadDesktopReceivedFolder();
    // Lists the received files again. Several may run at once; the last to
    // finish wins. Never fails.
    QCoro::Task<void> refreshLibrary();

    // Told after each listing of the received files.
    std::function<void()> afterListing;

private:
    std::shared_ptr<QuayletHomeState> state_;
};

} // namespace quaylet::detail
