#pragma once

#include "app/home/restored_list.h"
#include "app/transfer/sync_checkpoint.h"

#include <QList>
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
    // ahead of profiles added meanwhile, and migrates "sync_peer_id", which
    // goes only once its profile was stored. Never fails.
    QCoro::Task<void> loadSyncConfigs();
    // Stores the profiles, under the same rule as the paired devices: nothing
    // is written before the stored list was read, a save asked for earlier is
    // made right after it, and text that could not be read as the list is kept
    // under "sync_configs_unreadable". Answers whether the profiles were
    // stored; a failure is shown, never passed on.
    QCoro::Task<bool> saveSyncConfigs();

private:
    // The stored profiles, put ahead of those added meanwhile. Throws when
    // the stored list cannot be read.
    QList<SyncConfig> readSyncConfigs();
    void mergeRestored(QList<SyncConfig> restored);

    std::shared_ptr<QuayletHomeState> state_;
    RestoredList stored_{QStringLiteral("sync_configs"), QStringLiteral("sync_configs_unreadable")};
    bool saveWanted_ = false;
};

} // namespace quaylet::detail
