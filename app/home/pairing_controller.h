#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

class QuayletHomeState;
class SyncController;

// The paired devices: their stored list, the last device sent to, and the
// removal of devices whose identity expired.
class PairingController : public std::enable_shared_from_this<PairingController> {
public:
    PairingController(std::shared_ptr<QuayletHomeState> state, std::shared_ptr<SyncController> sync)
        : state_(std::move(state)), sync_(std::move(sync)) {}

    // Restores "saved_peers" ahead of devices added meanwhile. Never fails.
    QCoro::Task<void> loadSavedPeers();
    // Restores the device last sent to. Never fails.
    QCoro::Task<void> loadLastDevice();
    // Drops the devices whose identity expired, with their sync profiles and
    // checkpoints.
    void pruneExpiredPeers();
    // Stores the paired devices. Until they were restored nothing is written,
    // so an early pairing cannot overwrite the stored list; a save asked for
    // meanwhile is made right after a successful restore, and after a failed
    // one the stored text stays as it is. Never fails.
    QCoro::Task<void> savePeers();

private:
    std::shared_ptr<QuayletHomeState> state_;
    std::shared_ptr<SyncController> sync_;
    bool restored_ = false;
    bool saveWanted_ = false;
};

} // namespace quaylet::detail
