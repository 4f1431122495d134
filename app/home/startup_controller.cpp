/*
 * Drives the home screen's start-up and lifecycle across the other home controllers. initState
 * starts two coroutines without waiting for them. runStartup loads receiving, identity, devices
 * and sync profiles and then completes startup_. leaveSplash waits on that completion, bounded by
 * a minimum and a maximum timer, before marking the splash done. Each coroutine holds a shared_ptr
 * to the controller across its suspensions. A return to the foreground refreshes files, library
 * and media and may restart the transfer server; dispose tears everything down and unmounts the
 * state last.
 */
#include "app/home/startup_controller.h"

#include "app/home/home_state.h"
#include "app/home/identity_loader.h"
#include "app/home/pairing_controller.h"
#include "app/home/photo_selection_controller.h"
#include "app/home/receiving_controller.h"
#include "app/home/sync_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/transfer/transfer_server.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/errors.h"

namespace quaylet::detail {

namespace {

using namespace std::chrono_literals;

constexpr auto splashAtLeast = 1800ms;
constexpr auto splashAtMost = 3000ms;
constexpr auto prunePeriod = 60s;

// Lets a second completer follow the first. This is how leaveSplash's `ready` completes either
// when start-up ends or from the 3 s cut-off, whichever comes first.
QCoro::Task<void> completeWhenDone(platform::VoidCompleter source, platform::VoidCompleter target) {
    co_await source;
    target.complete({});
}

} // namespace

StartupController::StartupController(std::shared_ptr<QuayletHomeState> state, std::shared_ptr<IdentityLoader> identity,
                                     std::shared_ptr<ReceivingController> receiving,
                                     std::shared_ptr<PairingController> pairing, std::shared_ptr<SyncController> sync,
                                     std::shared_ptr<PhotoSelectionController> photos)
    : state_(std::move(state)), identity_(std::move(identity)), receiving_(std::move(receiving)),
      pairing_(std::move(pairing)), sync_(std::move(sync)), photos_(std::move(photos)) {}

void StartupController::initState() {
    runStartup();
    leaveSplash();
    photos_->loadMedia(false, MediaReload::keepWhenUnchanged);
    // Pairing announcements that the receiving server took; whatever the
    // handling throws is dropped.
    peersSub_ = QObject::connect(&TransferServer::events(), &TransferEvents::peers, state_.get(),
                                 [weak = std::weak_ptr(pairing_)](const nlohmann::ordered_json &announcement) {
                                     // The weak_ptr keeps this connection from holding the pairing
                                     // controller alive; once that controller is gone,
                                     // announcements are ignored.
                                     auto pairing = weak.lock();
                                     if (!pairing) return;
                                     try {
                                         pairing->requestConnection(announcement);
                                     } catch (...) {
                                     }
                                 });
    installDeviceChannelHandler();
    // Every 60 s expired peers are pruned, again through a weak_ptr so the timer never owns the
    // pairing controller; dispose cancels it.
    pruneTimer_ = state_->services().clock->schedule(prunePeriod, [weak = std::weak_ptr(pairing_)] {
        if (auto pairing = weak.lock()) pairing->pruneExpiredPeers();
    }, true);
    askForSharedFiles();
    receiving_->subscribe();
}

void StartupController::installDeviceChannelHandler() {
    platform::MethodChannels *channels = state_->services().channels;
    if (!channels) return;
    channels->setAppHandler(QStringLiteral("quaylet/device"),
                            [weak = std::weak_ptr(state_)](const platform::MethodCall &call, platform::ReplySink reply) {
                                auto state = weak.lock();
                                if (state && state->mounted() && call.method == QLatin1String("receivingStopped")) {
                                    state->snack(state->l10n().androidBackgroundStopped());
                                }
                                // Every call gets a success reply, whatever its method and even
                                // after the state is gone, so the caller is never left waiting.
                                reply(platform::ChannelReply::success());
                            });
}

void StartupController::dispose() {
    state_->finishedBlink().dispose();
    sync_->dispose();
    HomeFields &fields = state_->fieldsWithoutRebuild();
    if (fields.syncPause) {
        // Completing the pause wakes whatever awaits it, so nothing stays suspended on it once the
        // screen goes.
        fields.syncPause->complete({});
        fields.syncPause.reset();
    }
    receiving_->unsubscribe();
    QObject::disconnect(peersSub_);
    if (pruneTimer_) pruneTimer_->cancel();
    pruneTimer_.reset();
    photos_->dispose();
    state_->services().advertiser->dispose();
    // Unmounting comes last, so coroutines still in flight see mounted() as false from here on and
    // skip their state updates.
    state_->unmount();
}

QCoro::Task<void> StartupController::runStartup() {
    auto keep = shared_from_this();
    co_await initializeReceiving();
    // Reached only when initializeReceiving returns normally. If it throws, startup_ stays open
    // and the splash leaves on the 3 s cut-off.
    startup_.complete({});
}

QCoro::Task<void> StartupController::initializeReceiving() {
    auto keep = shared_from_this();
    co_await receiving_->loadDesktopReceivedFolder();
    receiving_->refreshLibrary();
    // Set before the identity loads, so a resume may renew receiving even when the identity step
    // then fails.
    state_->fieldsWithoutRebuild().receivingReady = true;
    std::exception_ptr failure;
    try {
        co_await identity_->loadIdentity();
    } catch (...) {
        // The failure is only captured here because C++ forbids co_await inside a handler; the
        // report follows after the try.
        failure = std::current_exception();
    }
    if (failure) co_await state_->reportFailure(QStringLiteral("Could not start receiving."), failure);
    co_await pairing_->loadSavedPeers();
    co_await pairing_->loadLastDevice();
    co_await sync_->loadSyncConfigs();
    // Not awaited: the saved syncs carry on after the sequence, so startup_ completes without
    // them.
    sync_->startSavedSyncs();
}

QCoro::Task<void> StartupController::leaveSplash() {
    auto keep = shared_from_this();
    platform::Clock &clock = *state_->services().clock;
    platform::VoidCompleter ready;
    auto cutOff = clock.schedule(splashAtMost, [ready]() mutable { ready.complete({}); });
    completeWhenDone(startup_, ready);
    // Example: if start-up finishes at 0.5 s, the splash leaves at 1.8 s; at 2.4 s, it leaves at
    // 2.4 s; if start-up never finishes, the cut-off completes ready at 3 s.
    co_await clock.delay(splashAtLeast);
    co_await ready;
    cutOff->cancel();
    if (state_->mounted()) state_->update([](HomeFields &f) { f.splashDone = true; });
}

void StartupController::didChangeAppLifecycleState(AppLifecycleState lifecycle) {
    if (lifecycle != AppLifecycleState::resumed || !state_->mounted()) return;
    const HomeFields &fields = state_->fields();
    // The server is renewed only once start-up set receivingReady and receiving is on; the other
    // refreshes run on every resume.
    if (fields.receivingReady && fields.receiving) renewReceiving();
    askForSharedFiles();
    receiving_->refreshLibrary();
    photos_->loadMedia(false, MediaReload::keepWhenUnchanged);
}

// Nothing shares files into this desktop application, so the answer is
// always empty and leads to nothing.
QCoro::Task<void> StartupController::askForSharedFiles() {
    auto keep = shared_from_this();
    const auto take = state_->services().takeSharedFiles;
    if (!take) co_return;
    [[maybe_unused]] const QList<IncomingSharedFile> shared = co_await take();
}

// On this desktop every focus change is a return to the foreground. A restart
// cuts every connection, so it is kept for a listener that is down or an
// identity that did not load, and never made while a peer is connected (it may
// be between two files, asking for status or verifying a sync batch).
// Otherwise the identity is loaded again, which is cheap and renews
// advertising; a failure that only repeats the last one shows no new popup.
QCoro::Task<void> StartupController::renewReceiving() {
    auto keep = shared_from_this();
    const HomeServices &services = state_->services();
    const bool wanted = !services.transfer->serverListening() || state_->fields().identityFailed;
    // Example: with the listener down and two open connections, wanted is true but there is no
    // restart, so only the identity reloads. A resume that arrives while a restart runs sees
    // restarting_ and skips the restart too.
    const bool restart = wanted && !restarting_ && services.transfer->openConnections() == 0;
    if (restart) restarting_ = true;
    try {
        if (restart) co_await services.transfer->restartServer();
        co_await identity_->loadIdentity(IdentityLoader::FailurePopup::whenNew);
    } catch (...) {
        qDebug("Quaylet could not restart receiving: %s", qPrintable(platform::describeError(std::current_exception())));
    }
    // The catch swallows any failure, so this line always runs and one failed restart doesn't
    // block later ones.
    if (restart) restarting_ = false;
}

} // namespace quaylet::detail
