/*
 * Keeps the sync profiles in the home state and in preferences, and runs them one at a time.
 * Loading reads the stored list through RestoredList, merges it ahead of profiles added meanwhile,
 * and saves straight after; saves that cannot write yet are deferred through saveWanted_. A run is
 * a SyncRun held in run_. Its ended() completer, together with runningSyncId in the fields,
 * decides whether another run may start. Pausing and stopping work through the shared syncPause
 * completer and syncStopRequested. ranThisSession_ keeps the start-up pass from repeating a
 * profile that has already run.
 */
#include "app/home/sync_controller.h"

#include "app/home/home_state.h"
#include "app/l10n/app_localizations.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <QSet>
#include <algorithm>

#include <nlohmann/json.hpp>

namespace quaylet::detail {

namespace {

constexpr auto legacySyncPeerKey = "sync_peer_id";

QList<SyncConfig> parseSyncConfigs(const QString &text) {
    // Parsing with exceptions off yields a discarded value on bad text, which becomes a
    // FormatError here. Within a valid array, elements that fromJson rejects are dropped, so
    // [valid, 5] gives one profile.
    const auto list = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (list.is_discarded() || !list.is_array()) {
        throw platform::FormatError(QStringLiteral("The saved Sync jobs are not a list."));
    }
    QList<SyncConfig> configs;
    for (const auto &element : list) {
        if (auto config = SyncConfig::fromJson(element)) configs.append(std::move(*config));
    }
    return configs;
}

// Returns the first peer with that device id, or none.
std::optional<QrPeer> peerWithId(const QList<QrPeer> &peers, const QString &deviceId) {
    const auto it = std::find_if(peers.cbegin(), peers.cend(), [&deviceId](const QrPeer &p) { return p.deviceId() == deviceId; });
    if (it == peers.cend()) return std::nullopt;
    return *it;
}

} // namespace

SyncController::SyncController(std::shared_ptr<QuayletHomeState> state) : state_(std::move(state)) {}

SyncController::~SyncController() = default;

QList<SyncConfig> SyncController::readSyncConfigs() {
    const auto text = stored_.read(*state_->services().preferences);
    // No stored text means an empty list, not an error.
    if (!text) return {};
    try {
        return parseSyncConfigs(*text);
    } catch (...) {
        // Marked before the exception is passed on, so the store records that this text could not
        // be read.
        stored_.markUnreadable(*text);
        throw;
    }
}

void SyncController::mergeRestored(QList<SyncConfig> restored) {
    // Stored profiles come first and win on a shared id. Example: restored [A, B] with fields [B′,
    // C] becomes [A, B, C].
    state_->update([&restored](HomeFields &f) {
        QSet<QString> ids;
        for (const SyncConfig &config : restored) ids.insert(config.id);
        for (const SyncConfig &added : f.syncConfigs) {
            if (!ids.contains(added.id)) restored.append(added);
        }
        f.syncConfigs = std::move(restored);
    });
    stored_.markRestored();
}

QCoro::Task<void> SyncController::loadSyncConfigs() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        platform::Preferences &preferences = *state_->services().preferences;
        QList<SyncConfig> configs = readSyncConfigs();
        std::optional<QString> legacyPeer;
        // The older single-device setting is consulted only when no profiles are stored. It
        // becomes a gallery profile only if that device is still among the paired peers.
        if (configs.isEmpty()) legacyPeer = preferences.getString(QString::fromLatin1(legacySyncPeerKey));
        const auto &peers = state_->fields().peers;
        if (legacyPeer && std::any_of(peers.cbegin(), peers.cend(),
                                      [&legacyPeer](const QrPeer &p) { return p.deviceId() == *legacyPeer; })) {
            configs.append(SyncConfig{state_->services().newUuid(), SyncSource::gallery, *legacyPeer, std::nullopt});
        }
        // Checked after the reads, so a screen that has gone gets no merge.
        if (!state_->mounted()) co_return;
        mergeRestored(std::move(configs));
        // Every time: entries that did not parse leave the store for good. The
        // older setting goes only once the profile made from it is stored; a
        // refused removal only leaves it behind, read no more once profiles are.
        if (co_await saveSyncConfigs()) preferences.remove(QString::fromLatin1(legacySyncPeerKey));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception is taken out of the catch because co_await cannot appear inside a handler.
    qDebug("Quaylet could not restore Sync profiles: %s", qPrintable(platform::describeError(failure)));
    co_await state_->reportFailure(QStringLiteral("Could not restore Sync jobs."), failure);
    // A save that was asked for while writing was refused is made now, if the store allows
    // writing.
    if (saveWanted_ && stored_.mayWrite()) co_await saveSyncConfigs();
}

QCoro::Task<bool> SyncController::saveSyncConfigs() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    // A failed re-read is held and reported below, instead of the save being quietly deferred.
    if (stored_.readFailed()) {
        // The store could not be read at start-up: read it now, or this save
        // fails where the user sees it.
        try {
            QList<SyncConfig> restored = readSyncConfigs();
            if (state_->mounted()) mergeRestored(std::move(restored));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // There are three outcomes. If the store is not writable and nothing failed, the save is
    // marked as wanted and the answer is false. If it is not writable after a failed re-read, that
    // failure is reported. If it is writable, the whole list is written and the answer is true
    // unless the write throws.
    if (!stored_.mayWrite()) {
        if (!failure) {
            saveWanted_ = true;
            co_return false;
        }
    } else {
        saveWanted_ = false;
        try {
            auto list = nlohmann::ordered_json::array();
            for (const SyncConfig &config : state_->fields().syncConfigs) list.push_back(config.toJson());
            stored_.write(*state_->services().preferences, QString::fromStdString(list.dump()));
            co_return true;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    qDebug("Quaylet could not save Sync profiles: %s", qPrintable(platform::describeError(failure)));
    co_await state_->reportFailure(QStringLiteral("Could not save Sync jobs."), failure);
    co_return false;
}

QCoro::Task<void> SyncController::startSavedSyncs() {
    auto keep = shared_from_this();
    // A copy, since the fields may change while runs are awaited.
    const QList<SyncConfig> profiles = state_->fields().syncConfigs;
    for (const SyncConfig &profile : profiles) {
        if (!state_->mounted()) co_return;
        // A run the user started goes first; this one follows it.
        for (;;) {
            // The loop re-checks after each wait because another run may have started while the
            // last one ended.
            const std::shared_ptr<SyncRun> running = run_;
            if (!running || running->ended().isCompleted()) break;
            co_await running->ended();
            if (!state_->mounted()) co_return;
        }
        const QList<SyncConfig> &now = state_->fields().syncConfigs;
        const bool kept = std::any_of(now.cbegin(), now.cend(), [&profile](const SyncConfig &c) { return c.id == profile.id; });
        // Profiles deleted meanwhile, or already run this session, are skipped.
        if (!kept || ranThisSession_.contains(profile.id)) continue;
        co_await syncConfig(profile);
    }
}

QCoro::Task<void> SyncController::addSyncConfig() {
    auto keep = shared_from_this();
    if (!state_->mounted()) co_return;
    const QList<QrPeer> peers = state_->fields().peers;
    if (peers.isEmpty()) {
        state_->snack(QStringLiteral("Pair a device in Devices before adding a Sync."));
        co_return;
    }
    auto dialogs = state_->services().syncDialogs;
    // Without a dialog service nothing is asked and nothing changes.
    if (!dialogs) co_return;
    QCoro::Task<std::optional<SyncDraft>> asking = dialogs->addSync(peers, state_->services().newUuid());
    const std::optional<SyncDraft> draft = co_await std::move(asking);
    if (!draft || !state_->mounted()) co_return;
    state_->update([&draft](HomeFields &f) { f.syncConfigs.append(draft->config); });
    co_await saveSyncConfigs();
}

QCoro::Task<void> SyncController::deleteSyncConfig(SyncConfig profile) {
    auto keep = shared_from_this();
    const HomeFields &f = state_->fields();
    if (f.runningSyncId == profile.id) {
        // A running profile is deleted only while paused between files; otherwise the call returns
        // with nothing changed.
        if (!f.syncPause || f.syncFileInFlight) co_return;
        stopRunningRun();
    }
    state_->update([&profile](HomeFields &fields) {
        fields.syncConfigs.removeIf([&profile](const SyncConfig &c) { return c.id == profile.id; });
    });
    co_await saveSyncConfigs();
    // Checkpoints are forgotten after the save has been awaited, whether or not it stored.
    forgetCheckpoints({profile});
}

void SyncController::removeProfilesOfDevices(const QSet<QString> &deviceIds) {
    QList<SyncConfig> gone;
    for (const SyncConfig &profile : state_->fields().syncConfigs) {
        if (deviceIds.contains(profile.peerId)) gone.append(profile);
    }
    if (gone.isEmpty()) return;
    const std::optional<QString> &running = state_->fields().runningSyncId;
    if (running && std::any_of(gone.cbegin(), gone.cend(), [&running](const SyncConfig &c) { return c.id == *running; })) {
        // Its checkpoint stays stored, so it is left saying where the run stopped.
        if (run_) run_->saveStopped();
        stopRunningRun();
    }
    state_->update([&deviceIds](HomeFields &f) {
        f.syncConfigs.removeIf([&deviceIds](const SyncConfig &c) { return deviceIds.contains(c.peerId); });
    });
    // Not awaited; saveSyncConfigs reports its own failure. The checkpoints of these profiles stay
    // stored.
    saveSyncConfigs();
}

void SyncController::stopRunningRun() {
    state_->update([](HomeFields &f) {
        f.syncStopRequested = true;
        // Completing the pause wakes anything waiting on it, so it no longer waits on a pause that
        // is being cleared.
        if (f.syncPause) f.syncPause->complete({});
        f.syncPause.reset();
        if (f.syncItem) quaylet::removeFromHistory(f.transfers, *f.syncItem);
    });
}

void SyncController::forgetCheckpoints(const QList<SyncConfig> &profiles) {
    for (const SyncConfig &profile : profiles) {
        try {
            // Each removal is tried on its own; a failing one is logged and the rest still run.
            state_->services().preferences->remove(SyncCheckpoint::key(profile.id));
        } catch (...) {
            qDebug("Quaylet could not remove a Sync checkpoint: %s",
                   qPrintable(platform::describeError(std::current_exception())));
        }
    }
}

void SyncController::toggleSync(const SyncConfig &profile) {
    if (!state_->mounted()) return;
    const HomeFields &f = state_->fields();
    if (f.runningSyncId == profile.id) {
        // If not yet paused, a fresh completer is the pause request, and the note depends on
        // whether a file is on its way. If already paused, completing and clearing the completer
        // resumes the run.
        if (!f.syncPause) {
            const bool fileInFlight = f.syncFileInFlight;
            state_->update([](HomeFields &fields) { fields.syncPause = platform::VoidCompleter(); });
            state_->snack(fileInFlight ? QStringLiteral("Sync will pause after the current file finishes.")
                                       : QStringLiteral("Sync paused. Click Resume Sync to continue."));
        } else {
            state_->update([](HomeFields &fields) {
                fields.syncPause->complete({});
                fields.syncPause.reset();
            });
        }
        return;
    }
    startRun(profile);
}

void SyncController::startRun(const SyncConfig &profile) {
    // A run of this profile that is ending needs no second start.
    if (run_ && !run_->ended().isCompleted() && run_->profile().id == profile.id) return;
    // Any other running or still-ending run refuses the start with a note.
    if (state_->fields().runningSyncId || (run_ && !run_->ended().isCompleted())) {
        state_->snack(QStringLiteral("Another Sync is running. Start this one when it has finished."));
        return;
    }
    syncConfig(profile);
}

QCoro::Task<void> SyncController::syncConfig(SyncConfig profile) {
    auto keep = shared_from_this();
    // One run at a time, also while the last one takes its end steps.
    if (state_->fields().runningSyncId || (run_ && !run_->ended().isCompleted())) co_return;
    // A home without the sync services (a gallery scene) runs nothing.
    const HomeServices &services = state_->services();
    // With any of these missing, the call ends without a note.
    if (!services.syncPeers || !services.syncFolders || !links.upload) co_return;
    const std::optional<QrPeer> peer = peerWithId(state_->fields().peers, profile.peerId);
    if (!peer) {
        state_->snack(QStringLiteral("Reconnect the device configured for this Sync."));
        co_return;
    }
    state_->update([&profile](HomeFields &f) {
        f.runningSyncId = profile.id;
        f.syncStopRequested = false;
    });
    // Inserted before the run is awaited, so the start-up pass skips this profile even while it
    // runs.
    ranThisSession_.insert(profile.id);
    auto run = std::make_shared<SyncRun>(state_, links, profile, *peer);
    run_ = run;
    co_await run->run();
    // Cleared only if run_ still points at this run.
    if (run_ == run) run_.reset();
}

void SyncController::resumeSyncRow(std::shared_ptr<TransferItem> row) {
    if (!state_->mounted() || !row || !row->syncProfileId) return;
    const QString id = *row->syncProfileId;
    const QList<SyncConfig> &profiles = state_->fields().syncConfigs;
    const auto profile = std::find_if(profiles.cbegin(), profiles.cend(), [&id](const SyncConfig &c) { return c.id == id; });
    if (profile == profiles.cend()) {
        state_->snack(QStringLiteral("That Sync was deleted."));
        return;
    }
    if (state_->fields().runningSyncId == id) return;
    const SyncConfig chosen = *profile;
    // The failed row leaves the history only when no run is going on, which is when startRun will
    // actually start this one.
    if (!state_->fields().runningSyncId && !(run_ && !run_->ended().isCompleted())) state_->removeFromHistory(*row);
    startRun(chosen);
}

void SyncController::dispose() {
    // Only a run that has not ended yet stores its checkpoint as stopped.
    if (run_ && !run_->ended().isCompleted()) run_->saveStopped();
}

bool SyncController::syncPaused() const {
    const HomeFields &f = state_->fields();
    // A pause asked for while a file is in flight reads false until that file finishes.
    return f.syncPause.has_value() && !f.syncFileInFlight;
}

} // namespace quaylet::detail
