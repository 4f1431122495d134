#include "app/home/startup_controller.h"

#include "app/home/home_state.h"
#include "app/home/identity_loader.h"
#include "app/home/pairing_controller.h"
#include "app/home/receiving_controller.h"
#include "app/home/sync_controller.h"
#include "app/l10n/app_localizations.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/errors.h"

namespace quaylet::detail {

namespace {

using namespace std::chrono_literals;

constexpr auto splashAtLeast = 1800ms;
constexpr auto splashAtMost = 3000ms;
constexpr auto prunePeriod = 60s;
// How often a return to the foreground looks again whether the uploads it
// waits for have ended.
constexpr auto uploadsPoll = 1s;

QCoro::Task<void> completeWhenDone(platform::VoidCompleter source, platform::VoidCompleter target) {
    co_await source;
    target.complete({});
}

} // namespace

StartupController::StartupController(std::shared_ptr<QuayletHomeState> state, std::shared_ptr<IdentityLoader> identity,
                                     std::shared_ptr<ReceivingController> receiving,
                                     std::shared_ptr<PairingController> pairing, std::shared_ptr<SyncController> sync)
    : state_(std::move(state)), identity_(std::move(identity)), receiving_(std::move(receiving)),
      pairing_(std::move(pairing)), sync_(std::move(sync)) {}

void StartupController::initState() {
    runStartup();
    leaveSplash();
    installDeviceChannelHandler();
    pruneTimer_ = state_->services().clock->schedule(prunePeriod, [weak = std::weak_ptr(pairing_)] {
        if (auto pairing = weak.lock()) pairing->pruneExpiredPeers();
    }, true);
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
                                reply(platform::ChannelReply::success());
                            });
}

void StartupController::dispose() {
    state_->finishedBlink().dispose();
    HomeFields &fields = state_->fieldsWithoutRebuild();
    if (fields.syncPause) {
        fields.syncPause->complete({});
        fields.syncPause.reset();
    }
    receiving_->unsubscribe();
    if (pruneTimer_) pruneTimer_->cancel();
    pruneTimer_.reset();
    state_->services().advertiser->dispose();
    state_->unmount();
}

QCoro::Task<void> StartupController::runStartup() {
    auto keep = shared_from_this();
    co_await initializeReceiving();
    startup_.complete({});
}

QCoro::Task<void> StartupController::initializeReceiving() {
    auto keep = shared_from_this();
    co_await receiving_->loadDesktopReceivedFolder();
    receiving_->refreshLibrary();
    state_->fieldsWithoutRebuild().receivingReady = true;
    std::exception_ptr failure;
    try {
        co_await identity_->loadIdentity();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_await state_->reportFailure(QStringLiteral("Could not start receiving."), failure);
    co_await pairing_->loadSavedPeers();
    co_await pairing_->loadLastDevice();
    co_await sync_->loadSyncConfigs();
}

QCoro::Task<void> StartupController::leaveSplash() {
    auto keep = shared_from_this();
    platform::Clock &clock = *state_->services().clock;
    platform::VoidCompleter ready;
    auto cutOff = clock.schedule(splashAtMost, [ready]() mutable { ready.complete({}); });
    completeWhenDone(startup_, ready);
    co_await clock.delay(splashAtLeast);
    co_await ready;
    cutOff->cancel();
    if (state_->mounted()) state_->update([](HomeFields &f) { f.splashDone = true; });
}

void StartupController::didChangeAppLifecycleState(AppLifecycleState lifecycle) {
    if (lifecycle != AppLifecycleState::resumed || !state_->mounted()) return;
    const HomeFields &fields = state_->fields();
    if (fields.receivingReady && fields.receiving) restartReceivingWhenIdle();
    receiving_->refreshLibrary();
}

// A restart cuts running uploads, and on a desktop the application comes to
// the foreground on every focus change: so it waits until no file arrives.
QCoro::Task<void> StartupController::restartReceivingWhenIdle() {
    auto keep = shared_from_this();
    if (restartWaiting_) co_return;
    restartWaiting_ = true;
    const HomeServices &services = state_->services();
    while (services.transfer->runningUploads() > 0 && state_->mounted()) co_await services.clock->delay(uploadsPoll);
    restartWaiting_ = false;
    if (!state_->mounted() || !state_->fields().receiving) co_return;
    try {
        co_await services.transfer->restartServer();
        co_await identity_->loadIdentity();
    } catch (...) {
        qDebug("Quaylet could not restart receiving: %s", qPrintable(platform::describeError(std::current_exception())));
    }
}

} // namespace quaylet::detail
