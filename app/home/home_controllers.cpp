#include "app/home/home_controllers.h"

#include "app/home/home_state.h"
#include "app/home/identity_loader.h"
#include "app/home/layout_controller.h"
#include "app/home/pairing_controller.h"
#include "app/home/receiving_controller.h"
#include "app/home/sending_controller.h"
#include "app/home/startup_controller.h"
#include "app/home/sync_controller.h"

namespace quaylet::detail {

HomeControllers HomeControllers::make(HomeServices services) {
    HomeControllers c;
    c.state = std::make_shared<QuayletHomeState>(std::move(services));
    c.identity = std::make_shared<IdentityLoader>(c.state);
    c.receiving = std::make_shared<ReceivingController>(c.state);
    c.sync = std::make_shared<SyncController>(c.state);
    c.pairing = std::make_shared<PairingController>(c.state, c.sync);
    c.startup = std::make_shared<StartupController>(c.state, c.identity, c.receiving, c.pairing, c.sync);
    c.sending = std::make_shared<SendingController>(c.state, c.pairing, c.receiving);
    c.layout = std::make_shared<LayoutController>(c.state, c.receiving);
    // The frame's controls call into the other controllers through
    // c.layout->operations; each is connected here once its controller exists.
    c.layout->operations.openChooseDevice = [sending = c.sending] { sending->openChooseDevice(); };
    // The send-to-device dialog's own ways to pair a device first.
    c.sending->findNearby = [pairing = c.pairing] { return pairing->scanBle(); };
    c.sending->scanNetwork = [pairing = c.pairing] { return pairing->scanNetwork(); };
    return c;
}

} // namespace quaylet::detail
