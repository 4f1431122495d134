#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

class QuayletHomeState;

// The sync profiles: their stored list and its one-time migration from the
// older single-device setting.
class SyncController : public std::enable_shared_from_this<SyncController> {
public:
    explicit SyncController(std::shared_ptr<QuayletHomeState> state) : state_(std::move(state)) {}

    // Restores "sync_configs" (dropping entries that do not parse, for good)
    // and migrates "sync_peer_id". Never fails.
    QCoro::Task<void> loadSyncConfigs();
    // Stores the profiles. As with the paired devices, nothing is written
    // before a successful restore; a save asked for earlier is made by it.
    // Never fails.
    QCoro::Task<void> saveSyncConfigs();

private:
    std::shared_ptr<QuayletHomeState> state_;
    bool restored_ = false;
};

} // namespace quaylet::detail
