// The received-files browser as the home screen's pane: it reads the home
// state when the frame refreshes it and reports to the receiving controller.
#include "app/home/home_controllers.h"
#include "app/home/home_state.h"
#include "app/home/received_files_controller.h"
#include "app/home/receiving_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/received_browser.h"

namespace quaylet {

namespace {

// Gives the browser's callbacks weak references to the home state and the receiving controller.
// Any callback fired after either one is gone does nothing. In compact mode onOpenFolder and
// onMove are left unset.
ReceivedBrowserCallbacks paneCallbacks(const detail::HomeControllers &c, bool compact) {
    const std::weak_ptr<detail::QuayletHomeState> state = c.state;
    const std::weak_ptr<detail::ReceivingController> receiving = c.receiving;
    // Changes reach the home fields only while the state still exists and is mounted, so a late
    // call during teardown is dropped.
    const auto update = [state](std::function<void(HomeFields &)> change) {
        if (const auto s = state.lock(); s && s->mounted()) s->update(change);
    };
    ReceivedBrowserCallbacks callbacks;
    callbacks.onFolderChanged = [update](const QString &folder) {
        update([folder](HomeFields &f) { f.receivedSubfolder = folder; });
    };
    if (!compact) {
        callbacks.onOpenFolder = [receiving](const QString &folder) {
            if (const auto r = receiving.lock()) r->openReceivedFolder(folder);
        };
        callbacks.onMove = [receiving] {
            if (const auto r = receiving.lock()) r->moveSelectedReceipts(false);
        };
    }
    callbacks.onListModeChanged = [update](bool listMode) {
        update([listMode](HomeFields &f) { f.receivedListMode = listMode; });
    };
    callbacks.onSelectAll = [receiving](const QList<LocalFile> &files) {
        if (const auto r = receiving.lock()) r->selectAllReceipts(files);
    };
    callbacks.onDelete = [receiving] {
        if (const auto r = receiving.lock()) r->deleteSelectedReceipts();
    };
    callbacks.onCategoryChanged = [update](FileCategory category) {
        update([category](HomeFields &f) { f.receivedCategory = category; });
    };
    callbacks.videoFrame = c.state->services().readVideoFrame;
    callbacks.onToggle = [receiving](const LocalFile &file) {
        if (const auto r = receiving.lock()) r->toggleQueued(file);
    };
    // Every call yields a task: the controller's refresh, or one that finishes at once when the
    // controller is gone. An awaiting caller never has to check for absence.
    callbacks.onRefresh = [receiving]() -> QCoro::Task<void> {
        if (const auto r = receiving.lock()) return r->refreshLibrary();
        return []() -> QCoro::Task<void> { co_return; }();
    };
    return callbacks;
}

} // namespace

// Delegates to the callback constructor, then installs readState_, which refresh uses to rebuild
// the browser's state from the home fields.
MobileReceivedHome::MobileReceivedHome(const detail::HomeControllers &controllers, bool compact, QWidget *trailing,
                                       QWidget *parent)
    : MobileReceivedHome(paneCallbacks(controllers, compact), compact, trailing, parent) {
    readState_ = [state = std::weak_ptr<detail::QuayletHomeState>(controllers.state), compact, this] {
        ReceivedBrowserState shown;
        const auto s = state.lock();
        // With the state gone, the browser gets a default ReceivedBrowserState.
        if (!s) return shown;
        const HomeFields &f = s->fields();
        shown.files = f.receivedFiles;
        // The paths are worked out again only when the pick list changed.
        if (!f.picked.isSharedWith(pickedSource_)) {
            pickedSource_ = f.picked;
            pickedPaths_ = detail::pickedPaths(f);
        }
        shown.picked = pickedPaths_;
        shown.loading = f.libraryLoading;
        shown.busy = f.receiptsBusy;
        shown.title = AppLocalizations::of(this).receivedTitle();
        // Compact mode leaves folderPath empty.
        if (!compact) shown.folderPath = f.receivedFolder;
        shown.listMode = f.receivedListMode;
        shown.category = f.receivedCategory;
        return shown;
    };
}

void MobileReceivedHome::refresh() {
    // Before readState_ is set, refresh does nothing.
    if (readState_) setState(readState_());
}

} // namespace quaylet
