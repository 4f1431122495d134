/*
 * Bundles the home state with one controller per concern, each behind a shared pointer, so every
 * copy of the bundle shares the same objects. Panes and the layout keep such a copy and reach the
 * controllers through it.
 */
#pragma once

#include "app/home/home_services.h"

#include <memory>

namespace quaylet::detail {

class IdentityLoader;
class LayoutController;
class PairingController;
class PhotoSelectionController;
class QuayletHomeState;
class ReceivingController;
class SendingController;
class StartupController;
class SyncController;

// The home state and one controller per concern, wired to each other.
struct HomeControllers {
    // The state the controllers change and the panes read when they refresh.
    std::shared_ptr<QuayletHomeState> state;
    std::shared_ptr<IdentityLoader> identity;
    std::shared_ptr<ReceivingController> receiving;
    std::shared_ptr<SyncController> sync;
    std::shared_ptr<PairingController> pairing;
    std::shared_ptr<StartupController> startup;
    std::shared_ptr<SendingController> sending;
    std::shared_ptr<PhotoSelectionController> photos;
    std::shared_ptr<LayoutController> layout;

    static HomeControllers make(HomeServices services);
};

} // namespace quaylet::detail
