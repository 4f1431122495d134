/*
 * Derives the home screen frame's view state from the shared home state, and writes the user's tab
 * and view choices back through its update call. Most queries read the current fields on every
 * call. Only the side column's sync hold lives here, in seenSyncRun_ and asideHeldForSync_, so
 * shownAsideTab must be called to notice a sync run starting or ending. Operations of other
 * controllers arrive through the operations struct and may be empty. Each wrapper checks before
 * calling and falls back to false, zero or an empty list.
 */
#include "app/home/layout_controller.h"

#include "app/build_settings.h"
#include "app/home/home_state.h"
#include "app/home/receiving_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/media_filter.h"
#include "app/screens/legal.h"

#include <algorithm>

namespace quaylet::detail {

LayoutController::LayoutController(std::shared_ptr<QuayletHomeState> state,
                                   std::shared_ptr<ReceivingController> receiving)
    : state_(std::move(state)), receiving_(std::move(receiving)) {}

bool LayoutController::narrow() const {
    const auto &width = state_->services().windowWidth;
    // An empty width callback counts as wide. Otherwise the window is narrow at 720 pixels or
    // less: 720 gives true, 721 gives false.
    return width && isNarrowLayout(width());
}

void LayoutController::selectMobileTab(int index) {
    state_->update([index](HomeFields &f) { f.mobileTab = index; });
    // Tab 0 reloads the photo library only once that operation is connected. Tab 1 always asks the
    // receiving controller to list again. Tabs 2 and 3 only store the index.
    if (index == 0 && operations.loadMedia) operations.loadMedia();
    if (index == 1) receiving_->refreshLibrary();
}

QString LayoutController::mobileTitle() const {
    const AppLocalizations &l10n = state_->l10n();
    switch (state_->fields().mobileTab) {
    case 0:
        return l10n.myFilesTitle();
    case 1:
        return l10n.receivedTitle();
    case 2:
        return l10n.devicesTitle();
    default:
        // Tab 3, and any index outside 0 to 2, falls through to the Transfers title.
        return l10n.navTransfers();
    }
}

void LayoutController::selectDeskSource(DeskSource source) {
    state_->update([source](HomeFields &f) { f.deskSource = source; });
}

void LayoutController::selectAsideTab(AsideTab tab) {
    // Clearing the hold lets the user's choice show at once, even while a sync run is still going.
    asideHeldForSync_ = false;
    state_->update([tab](HomeFields &f) { f.asideTab = tab; });
}

// Not const, because it records the last sync id it saw; the hold is taken or dropped only when
// runningSyncId changes. Example: the id goes from none to a run, so Transfers shows. The user
// then picks another tab, which clears the hold for as long as the id stays the same. When the id
// returns to none, the hold stays cleared.
AsideTab LayoutController::shownAsideTab() {
    const HomeFields &f = state_->fields();
    if (f.runningSyncId != seenSyncRun_) {
        // A run that starts takes the column once; its end gives it back.
        seenSyncRun_ = f.runningSyncId;
        // A change straight from one run's id to another's takes the column again.
        asideHeldForSync_ = f.runningSyncId.has_value();
    }
    return asideHeldForSync_ ? AsideTab::transfers : f.asideTab;
}

bool LayoutController::showingReceived() const {
    const HomeFields &f = state_->fields();
    // Narrow asks about the Received tab (index 1), wide about the received desk source; the other
    // arrangement's choice is ignored.
    return narrow() ? f.mobileTab == 1 : f.deskSource == DeskSource::received;
}

bool LayoutController::listMode() const {
    const HomeFields &f = state_->fields();
    return showingReceived() ? f.receivedListMode : f.sendListMode;
}

void LayoutController::toggleListMode() {
    if (showingReceived()) toggleReceivedListMode();
    else toggleSendListMode();
}

void LayoutController::toggleSendListMode() {
    state_->update([](HomeFields &f) { f.sendListMode = !f.sendListMode; });
}

void LayoutController::toggleReceivedListMode() {
    state_->update([](HomeFields &f) { f.receivedListMode = !f.receivedListMode; });
}

std::optional<TransferBlink> LayoutController::transferBlink() const {
    // Transfers in flight take precedence over the finished blink; with neither, there is no
    // blink.
    if (transfersInFlight(state_->fields().transfers)) return TransferBlink::inFlight;
    if (state_->finishedBlink().active()) return TransferBlink::finished;
    return std::nullopt;
}

QList<AppMenuAction> LayoutController::bannerActions() {
    const AppLocalizations &l10n = state_->l10n();
    const bool list = listMode();
    // The toggle entry holds only a weak pointer, so a menu kept past this controller does
    // nothing. The other entries copy the operation functions as they are now, so an operation
    // connected later appears only when bannerActions is called again.
    const std::weak_ptr<LayoutController> weak = weak_from_this();
    const std::shared_ptr<HomeDialogs> dialogs = state_->services().dialogs;
    // Without a URL opener the website entry gets an empty function.
    platform::UrlOpener *opener = state_->services().urlOpener;
    return {
        {icons::Icon::devices, l10n.sendToDevice(), operations.openChooseDevice},
        {list ? icons::Icon::gridView : icons::Icon::viewList, list ? l10n.menuGridView() : l10n.menuListView(),
         [weak] {
             if (auto self = weak.lock()) self->toggleListMode();
         }},
        {icons::Icon::qrCode, l10n.showReceiveCode(), operations.showReceive},
        {icons::Icon::edit, l10n.menuEditDeviceName(), operations.editDeviceName},
        {icons::Icon::privacyTip, l10n.privacyTitle(), [dialogs] { dialogs->openLegalPage(); }},
        {icons::Icon::language, appWebsite().host(),
         opener ? std::function<void()>([opener] { openAppWebsite(opener); }) : std::function<void()>()},
    };
}

bool LayoutController::bannerBlinks() const {
    // Blinks only in the narrow arrangement, on My Files, while the peer list is empty.
    return narrow() && state_->fields().mobileTab == 0 && state_->fields().peers.isEmpty();
}

QList<MediaAsset> LayoutController::visibleMedia() const {
    const HomeFields &f = state_->fields();
    QList<MediaAsset> visible;
    for (const MediaAsset &asset : f.assets) {
        // Keeps the library's order and only the assets that match the current filter.
        if (mediaFilterMatches(f.mediaFilter, asset)) visible.append(asset);
    }
    return visible;
}

bool LayoutController::allVisibleMediaQueued() const {
    // With no queue check connected the answer is false, so the narrow select button offers Select
    // all.
    if (!operations.isMediaAssetQueued) return false;
    const QList<MediaAsset> visible = visibleMedia();
    // An empty visible list gives false, where std::all_of alone would give true.
    return !visible.isEmpty() && std::all_of(visible.begin(), visible.end(), operations.isMediaAssetQueued);
}

QList<LocalFile> LayoutController::visibleReceivedFiles() const {
    return operations.visibleReceivedFiles ? operations.visibleReceivedFiles() : QList<LocalFile>{};
}

bool LayoutController::allVisibleReceivedSelected() const {
    // Same rule as for media: no selection check, or nothing visible, means not all selected.
    if (!operations.isReceivedSelected) return false;
    const QList<LocalFile> visible = visibleReceivedFiles();
    return !visible.isEmpty() && std::all_of(visible.begin(), visible.end(), operations.isReceivedSelected);
}

int LayoutController::selectedReceivedCount() const {
    return operations.selectedReceivedCount ? operations.selectedReceivedCount() : 0;
}

} // namespace quaylet::detail
