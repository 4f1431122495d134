#pragma once

#include "app/home/restored_list.h"
#include "app/home/sync_run.h"
#include "app/home/transfer_item.h"
#include "app/transfer/sync_checkpoint.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

class QuayletHomeState;

// The sync profiles: their stored list and its one-time migration from the
// older single-device setting, adding and removing profiles, the runs at
// start-up, and starting, pausing and resuming the one run at a time.
class SyncController : public std::enable_shared_from_this<SyncController> {
public:
    explicit SyncController(std::shared_ptr<QuayletHomeState> state);
    ~SyncController();

    // Connected by HomeControllers::make; a run needs at least `upload`.
    SyncLinks links;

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

    // Runs every saved profile once, one after another. A run the user
    // started meanwhile is waited for, and a profile that has run already
    // this session is not run again.
    QCoro::Task<void> startSavedSyncs();
    // The add-Sync dialog; the profile it makes is stored, not started.
    QCoro::Task<void> addSyncConfig();
    // Deletes the profile and its checkpoint. Its run, when it is the running
    // one, must be paused between files; otherwise nothing happens.
    QCoro::Task<void> deleteSyncConfig(SyncConfig profile);
    // Removing paired devices takes their profiles with them; their
    // checkpoints stay stored. A run of one of them stores its checkpoint as
    // stopped, ends at its next check and sends nothing more to that device.
    // Pairing calls this for removed and expired devices.
    void removeProfilesOfDevices(const QSet<QString> &deviceIds);
    // Starts the profile, or pauses or resumes it while it runs. While another
    // profile runs a note says so.
    void toggleSync(const SyncConfig &profile);
    // One run of the profile; completes when it has ended, after any popup of
    // it closed. While another run is going on it returns at once. Never fails.
    QCoro::Task<void> syncConfig(SyncConfig profile);
    // Resume on a failed sync row: its profile runs again.
    void resumeSyncRow(std::shared_ptr<TransferItem> row);
    // The screen goes: a running run's checkpoint is stored as stopped.
    void dispose();

    // A pause is asked for and no sync file is on its way: the run stands.
    bool syncPaused() const;

private:
    void startRun(const SyncConfig &profile);
    // Stops the running run at its next check without another checkpoint
    // write, and takes its row out of the history.
    void stopRunningRun();
    void forgetCheckpoints(const QList<SyncConfig> &profiles);
    // The stored profiles, put ahead of those added meanwhile. Throws when
    // the stored list cannot be read.
    QList<SyncConfig> readSyncConfigs();
    void mergeRestored(QList<SyncConfig> restored);

    std::shared_ptr<QuayletHomeState> state_;
    RestoredList stored_{QStringLiteral("sync_configs"), QStringLiteral("sync_configs_unreadable")};
    bool saveWanted_ = false;
    std::shared_ptr<SyncRun> run_;
    QSet<QString> ranThisSession_; // profiles whose run has started
};

} // namespace quaylet::detail
