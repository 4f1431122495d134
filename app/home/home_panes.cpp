/*
 * Maps the four factory slots to the concrete pane classes. The transfers pane gets its actions as
 * closures over the controllers, so the pane itself calls into the state and the sending, sync and
 * receiving controllers without holding the bundle's members directly.
 */
#include "app/home/home_panes.h"

#include "app/home/home_state.h"
#include "app/home/receiving_controller.h"
#include "app/home/sending_controller.h"
#include "app/home/sync_controller.h"
#include "app/screens/device_panes.h"
#include "app/screens/received_browser.h"
#include "app/screens/send_pane.h"
#include "app/screens/transfers_pane.h"

namespace quaylet {

void refreshPane(QWidget *pane) {
    // Widgets that are not a HomePane, such as placeholders, are passed over without effect.
    if (auto *home = dynamic_cast<HomePane *>(pane)) home->refresh();
}

QWidget *makeSendPane(const detail::HomeControllers &controllers, bool desk, QWidget *trailing) {
    return new SendPane(controllers, desk, trailing);
}

QWidget *makeReceivedBrowser(const detail::HomeControllers &controllers, bool compact, QWidget *trailing) {
    return new MobileReceivedHome(controllers, compact, trailing);
}

QWidget *makeDevicesPane(const detail::HomeControllers &controllers, double margin) {
    return new MobileDevices(controllers, margin);
}

QWidget *makeTransfersPane(const detail::HomeControllers &controllers) {
    TransfersPaneActions actions;
    // Copies of the shared pointers, so each action keeps its controller alive as long as the pane
    // holds the action.
    auto state = controllers.state;
    auto sending = controllers.sending;
    auto sync = controllers.sync;
    actions.onResume = [sending](std::shared_ptr<TransferItem> row) { sending->resumeTransfer(std::move(row)); };
    // Dereferences the row, so the pane must pass a non-null one.
    actions.onRemove = [state](std::shared_ptr<TransferItem> row) { state->removeFromHistory(*row); };
    actions.onClear = [state] { state->clearHistory(); };
    actions.onAddSync = [sync] { sync->addSyncConfig(); };
    actions.onDeleteSync = [sync](const SyncConfig &profile) { sync->deleteSyncConfig(profile); };
    actions.onToggleSync = [sync](const SyncConfig &profile) { sync->toggleSync(profile); };
    // Only a weak pointer here: once the receiving controller is gone, the action does nothing.
    actions.onChangeFolder = [receiving = std::weak_ptr<detail::ReceivingController>(controllers.receiving)] {
        if (auto r = receiving.lock()) r->chooseDesktopReceivedFolder();
    };
    return new MobileTransfers(controllers, std::move(actions));
}

HomePaneFactory standardHomePanes() {
    return {makeSendPane, makeReceivedBrowser, makeDevicesPane, makeTransfersPane};
}

} // namespace quaylet
