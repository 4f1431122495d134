#pragma once

#include "platform/async.h"

#include <QMetaObject>
#include <memory>

#include <qcoro/qcorotask.h>

namespace platform {
class TimerHandle;
}

namespace quaylet::detail {

class IdentityLoader;
class PairingController;
class PhotoSelectionController;
class QuayletHomeState;
class ReceivingController;
class SyncController;

enum class AppLifecycleState { resumed, inactive };

// Start-up, the splash and the application's lifecycle.
class StartupController : public std::enable_shared_from_this<StartupController> {
public:
    StartupController(std::shared_ptr<QuayletHomeState> state, std::shared_ptr<IdentityLoader> identity,
                      std::shared_ptr<ReceivingController> receiving, std::shared_ptr<PairingController> pairing,
                      std::shared_ptr<SyncController> sync, std::shared_ptr<PhotoSelectionController> photos);

    // Starts the start-up sequence, the splash's wait and the background work.
    void initState();
    // The screen goes: timers stop, a running sync stores its checkpoint as
    // stopped, a paused one is released, Bluetooth stops. The receiving
    // server keeps running.
    void dispose();
    void didChangeAppLifecycleState(AppLifecycleState state);

    // The start-up sequence: received folder, received files, identity, saved
    // devices, last device, sync profiles, then the saved syncs start (not
    // waited for). Each step shows its own failure and waits for that popup to
    // close before the next one runs.
    QCoro::Task<void> initializeReceiving();
    // Leaves the splash once start-up finished, but not before 1.8 s and not
    // after 3 s.
    QCoro::Task<void> leaveSplash();

    // Completes when the start-up sequence has ended.
    const platform::VoidCompleter &startup() const { return startup_; }

private:
    QCoro::Task<void> runStartup();
    QCoro::Task<void> renewReceiving();
    QCoro::Task<void> askForSharedFiles();
    void installDeviceChannelHandler();

    std::shared_ptr<QuayletHomeState> state_;
    std::shared_ptr<IdentityLoader> identity_;
    std::shared_ptr<ReceivingController> receiving_;
    std::shared_ptr<PairingController> pairing_;
    std::shared_ptr<SyncController> sync_;
    std::shared_ptr<PhotoSelectionController> photos_;
    platform::VoidCompleter startup_;
    std::shared_ptr<platform::TimerHandle> pruneTimer_;
    QMetaObject::Connection peersSub_;
    bool restarting_ = false; // a return to the foreground restarts the server
};

} // namespace quaylet::detail
