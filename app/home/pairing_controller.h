#pragma once

#include "app/home/restored_list.h"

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
    // Drops the devices whose identity expired, with their sync profiles.
    void pruneExpiredPeers();
    // Stores the paired devices. Until the stored list was read nothing is
    // written, so an early pairing cannot overwrite it; a save asked for
    // meanwhile is made right after the restore. Stored text that could not be
    // read as the list is kept under "saved_peers_unreadable" by the next
    // save. Never fails.
    QCoro::Task<void> savePeers();

private:
    // Reads the stored list and puts it ahead of the devices added meanwhile;
    // throws when it cannot.
    void restoreSavedPeers();

    std::shared_ptr<QuayletHomeState> state_;
    std::shared_ptr<SyncController> sync_;
    RestoredList savedPeers_{QStringLiteral("saved_peers"), QStringLiteral("saved_peers_unreadable")};
    bool saveWanted_ = false;
};

} // namespace quaylet::detail
