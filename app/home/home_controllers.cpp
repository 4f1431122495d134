/*
 * Creates the home screen's controllers over one shared state and wires the calls between them.
 * make builds them in dependency order, each taking the ones made before it, then fills the
 * callback slots on sync, sending, receiving and layout. Most callbacks hold weak pointers and do
 * nothing once their target is gone, except the sync upload, which throws a StateError. The
 * returned HomeControllers owns every controller through shared pointers.
 */
#include "app/home/home_controllers.h"

#include "app/home/home_state.h"
#include "app/home/identity_loader.h"
#include "app/home/layout_controller.h"
#include "app/home/pairing_controller.h"
#include "app/home/photo_selection_controller.h"
#include "app/home/received_files_controller.h"
#include "app/home/receiving_controller.h"
#include "app/home/sending_controller.h"
#include "app/home/startup_controller.h"
#include "app/home/sync_controller.h"
#include "platform/errors.h"

namespace quaylet::detail {

namespace {

// An already finished task, returned when the pairing controller is gone so that callers of
// savePeers still get something to await.
QCoro::Task<void> nothingToDo() { co_return; }

// A sync run uploads through sending and stores refreshed devices through
// pairing; a failed sync row resumes its profile.
void connectSync(const HomeControllers &c) {
    SyncLinks &links = c.sync->links;
    std::weak_ptr<SendingController> sending = c.sending;
    // A weak pointer, because sending's resumeSyncRow holds sync, and a shared pointer here would
    // make the two controllers own each other.
    links.upload = [sending](QrPeer peer, std::shared_ptr<TransferItem> row, QList<PickedFile> files,
                             UploadOptions options) -> QCoro::Task<void> {
        auto self = sending.lock();
        // The lambda is not itself a coroutine, since it only returns the task, so this error is
        // thrown to the caller at the moment of the call rather than when the task is awaited.
        if (!self) throw platform::StateError(QStringLiteral("the home screen is gone"));
        return self->upload(std::move(peer), std::move(row), std::move(files), std::move(options));
    };
    std::weak_ptr<PairingController> pairing = c.pairing;
    links.savePeers = [pairing]() -> QCoro::Task<void> {
        if (auto self = pairing.lock()) return self->savePeers();
        return nothingToDo();
    };
    std::weak_ptr<SyncController> sync = c.sync;
    c.sending->resumeSyncRow = [sync](std::shared_ptr<TransferItem> row) {
        if (auto self = sync.lock()) self->resumeSyncRow(std::move(row));
    };
}

} // namespace

HomeControllers HomeControllers::make(HomeServices services) {
    HomeControllers c;
    // The order is required: each constructor takes only controllers made above it; for example
    // pairing takes sync, so sync is made first, and startup takes five others.
    c.state = std::make_shared<QuayletHomeState>(std::move(services));
    c.identity = std::make_shared<IdentityLoader>(c.state);
    c.sync = std::make_shared<SyncController>(c.state);
    c.pairing = std::make_shared<PairingController>(c.state, c.sync);
    c.receiving = std::make_shared<ReceivingController>(c.state, c.identity, c.pairing);
    c.photos = std::make_shared<PhotoSelectionController>(c.state, c.receiving);
    c.startup = std::make_shared<StartupController>(c.state, c.identity, c.receiving, c.pairing, c.sync, c.photos);
    c.sending = std::make_shared<SendingController>(c.state, c.pairing, c.receiving);
    // A changed received list reads the library again, keeping it when it is as it was.
    c.receiving->setLibraryChangedHook([photos = std::weak_ptr(c.photos)] {
        if (auto p = photos.lock()) p->loadMedia(false, MediaReload::keepWhenUnchanged);
    });
    c.layout = std::make_shared<LayoutController>(c.state, c.receiving);
    // The frame's controls call into the other controllers through
    // c.layout->operations; each is connected here once its controller exists.
    c.layout->operations.openChooseDevice = [sending = c.sending] { sending->openChooseDevice(); };
    connectSync(c);
    LayoutOperations &ops = c.layout->operations;
    const std::weak_ptr<ReceivingController> receiving = c.receiving;
    const std::weak_ptr<QuayletHomeState> state = c.state;
    ops.showReceive = [receiving] {
        if (auto r = receiving.lock()) r->showReceive();
    };
    ops.editDeviceName = [receiving] {
        if (auto r = receiving.lock()) r->editDeviceName();
    };
    // These state queries give an empty list, false or 0 once the state is gone.
    ops.visibleReceivedFiles = [state] {
        const auto s = state.lock();
        return s ? detail::visibleReceivedFiles(s->fields()) : QList<LocalFile>();
    };
    ops.isReceivedSelected = [state](const LocalFile &file) {
        const auto s = state.lock();
        return s && detail::isReceivedSelected(s->fields(), file);
    };
    ops.selectedReceivedCount = [state] {
        const auto s = state.lock();
        return s ? int(detail::selectedReceivedCount(s->fields())) : 0;
    };
    ops.selectAllReceipts = [receiving](QList<LocalFile> files) {
        if (auto r = receiving.lock()) r->selectAllReceipts(files);
    };
    ops.deleteSelectedReceipts = [receiving] {
        if (auto r = receiving.lock()) r->deleteSelectedReceipts();
    };
    // The flag is passed through to receiving unchanged.
    ops.moveSelectedReceipts = [receiving](bool choice) {
        if (auto r = receiving.lock()) r->moveSelectedReceipts(choice);
    };
    // The send-to-device dialog's own ways to pair a device first.
    c.sending->findNearby = [pairing = c.pairing] { return pairing->scanBle(); };
    c.sending->scanNetwork = [pairing = c.pairing] { return pairing->scanNetwork(); };
    // Reloads the media with the same arguments as the received-list hook, keeping the library
    // when nothing changed.
    c.layout->operations.loadMedia = [photos = c.photos] { photos->loadMedia(false, MediaReload::keepWhenUnchanged); };
    c.layout->operations.isMediaAssetQueued = [photos = c.photos](const MediaAsset &asset) {
        return photos->isMediaAssetQueued(asset);
    };
    c.layout->operations.selectVisibleMedia = [photos = c.photos](QList<MediaAsset> assets) {
        photos->selectVisibleMedia(assets);
    };
    return c;
}

} // namespace quaylet::detail
