// What the user does to sync profiles and their runs: pause, resume, delete,
// removing the device, Resume on a failed row, adding a profile, and what
// start-up and disposal do with them.
#include "sync_fixture.h"

#include "app/home/pairing_controller.h"
#include "app/home/sending_controller.h"
#include "app/home/startup_controller.h"

using namespace quaylet;
using namespace hometest;

namespace {

// Helpers that start a five-file folder profile and keep it inside the upload of its first file.
class SyncControls : public SyncFixture {
protected:
    // A run of `profile` over 5 files, held in the upload of its first file.
    void startHeld(const SyncConfig &profile) {
        // With holdUploads set the fake device keeps the upload open until release(), so the run
        // stays in mid-file.
        device->holdUploads = true;
        addProfiles({profile});
        sync().toggleSync(profile);
        // Later steps act on a run that is known to be in flight.
        settleUntil([this] { return device->holding(); });
    }
    void releaseAll() {
        // The hold is cleared before the release, so every later upload passes at once.
        device->holdUploads = false;
        device->release();
        settle();
    }
    SyncConfig fiveFiles() { return folderProfile(makeFolder(5)); }
};

TEST_F(SyncControls, APauseWaitsForTheFileInFlightThenHoldsUntilResumed) {
    const SyncConfig profile = fiveFiles();
    startHeld(profile);
    EXPECT_EQ(fields().runningSyncId, profile.id);
    EXPECT_EQ(syncRow()->status, TransferStatus::transferring) << "a sync row runs from the moment it is made";

    // The second toggle asks for a pause, which takes effect only after the file in flight.
    sync().toggleSync(profile);
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Sync will pause after the current file finishes."));
    EXPECT_FALSE(sync().syncPaused()) << "the tile keeps saying Syncing while the file is sent";

    device->holdUploads = false;
    device->release();
    settle();
    // Only the held file went out, so the pause held before file two.
    EXPECT_EQ(device->uploads.size(), 1) << "held before the next file";
    EXPECT_TRUE(sync().syncPaused());
    SyncCheckpoint paused = stored(profile.id);
    EXPECT_EQ(paused.state, QStringLiteral("paused"));
    EXPECT_TRUE(paused.stoppedAt);
    // nextOffset 1 is the index of the next file, the second of five.
    EXPECT_EQ(paused.nextOffset, 1);

    // A third toggle resumes from offset 1 and sends the other four, five in all.
    sync().toggleSync(profile);
    settle();
    EXPECT_EQ(device->uploads.size(), 5);
    EXPECT_EQ(stored(profile.id).state, QStringLiteral("complete"));
    EXPECT_EQ(syncRow()->status, TransferStatus::complete);
}

TEST_F(SyncControls, DeleteIsRefusedWhileRunningAndEndsAPausedRunWithoutAnotherWrite) {
    const SyncConfig profile = fiveFiles();
    startHeld(profile);
    testsupport::run(sync().deleteSyncConfig(profile));
    EXPECT_EQ(fields().syncConfigs.size(), 1) << "not while it runs";

    sync().toggleSync(profile); // pause; the file is still on its way
    testsupport::run(sync().deleteSyncConfig(profile));
    EXPECT_EQ(fields().syncConfigs.size(), 1) << "not while a file is sent";

    device->holdUploads = false;
    device->release();
    settle();
    ASSERT_TRUE(sync().syncPaused());
    // The count before the delete, so the check below shows the delete writes no checkpoint.
    const int writes = prefs.checkpointWrites;
    testsupport::run(sync().deleteSyncConfig(profile));
    settle();
    EXPECT_TRUE(fields().syncConfigs.isEmpty());
    EXPECT_FALSE(syncRow()) << "the run's row goes with it";
    // The delete removes the checkpoint key itself, while a device removal keeps it.
    EXPECT_FALSE(h.preferences.containsKey(SyncCheckpoint::key(profile.id)));
    EXPECT_EQ(prefs.checkpointWrites, writes);
    EXPECT_EQ(device->uploads.size(), 1);
    EXPECT_FALSE(fields().runningSyncId);
}

// The device goes through the Devices pane's remove or through expiry: its
// profiles go, their checkpoints stay, and its running run stops.
class RemovedDevice : public SyncControls, public ::testing::WithParamInterface<bool> {
protected:
    // false removes the peer from the Devices pane; true moves the clock to its expiry time and
    // prunes.
    void removeOffice(bool expires) {
        if (!expires) {
            h.home.pairing->removePeer(office);
            return;
        }
        h.clock.setNow(office.expiresAt());
        h.home.pairing->pruneExpiredPeers();
    }
};

TEST_P(RemovedDevice, StopsItsRunDropsItsProfilesAndKeepsTheirCheckpoints) {
    const bool expires = GetParam();
    const SyncConfig profile = fiveFiles();
    const SyncConfig other = folderProfile(makeFolder(1, QStringLiteral("Other")), QStringLiteral("p2"));
    // Progress stored for the second profile before anything runs; the test expects it back
    // unchanged.
    SyncCheckpoint otherProgress;
    otherProgress.state = QStringLiteral("stopped");
    otherProgress.nextOffset = 1;
    otherProgress.confirmedFiles = {{QStringLiteral("Other/f000.txt"), 1}};
    store(other.id, otherProgress);
    startHeld(profile);
    // startHeld added only profile; this puts other beside it on the same device.
    addProfiles({profile, other}); // both for the same device
    removeOffice(expires);
    // Counted after the removal, so the stopped checkpoint is written at removal and releasing the
    // held upload adds none.
    const int writes = prefs.checkpointWrites;
    releaseAll();
    EXPECT_EQ(device->uploads.size(), 1) << "nothing more goes to the removed device";
    EXPECT_EQ(prefs.checkpointWrites, writes) << "the run ends without another write";
    EXPECT_TRUE(fields().syncConfigs.isEmpty());
    EXPECT_FALSE(fields().runningSyncId);
    EXPECT_FALSE(syncRow());
    ASSERT_TRUE(h.preferences.containsKey(SyncCheckpoint::key(profile.id)));
    EXPECT_EQ(stored(profile.id).state, QStringLiteral("stopped"));
    EXPECT_TRUE(stored(profile.id).stoppedAt);
    // The profile that never ran keeps its stored checkpoint field for field.
    EXPECT_EQ(stored(other.id), otherProgress);
}

// true names the instance Expired, false Removed.
INSTANTIATE_TEST_SUITE_P(Sync, RemovedDevice, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Expired" : "Removed"); });

TEST_F(SyncControls, AnExpiredDeviceTakesItsProfilesAlongAndLeavesTheOthers) {
    // Expires 30 s from now; the clock later moves 60 s, past it.
    const QrPeer expiring = peerNamed(QStringLiteral("old"), h.clock.now().addSecs(30));
    const SyncConfig gone{QStringLiteral("gone"), SyncSource::gallery, expiring.deviceId(), std::nullopt};
    const SyncConfig kept = galleryProfile();
    h.home.state->update([&](HomeFields &f) {
        f.peers = {office, expiring};
        f.syncConfigs = {gone, kept};
    });
    // Both profiles get a checkpoint, so the checks show pruning keeps each stored one.
    store(gone.id, SyncCheckpoint{});
    store(kept.id, SyncCheckpoint{});
    h.clock.advance(std::chrono::seconds(60));
    h.home.pairing->pruneExpiredPeers();
    settle();
    ASSERT_EQ(fields().syncConfigs.size(), 1);
    EXPECT_EQ(fields().syncConfigs[0].id, kept.id);
    EXPECT_TRUE(h.preferences.containsKey(SyncCheckpoint::key(gone.id))) << "its checkpoint stays stored";
    EXPECT_TRUE(h.preferences.containsKey(SyncCheckpoint::key(kept.id)));
}

// Disposal while a run waits (paused) or sends (held): the checkpoint says
// "stopped" at once, since nothing may run after the window goes.
class SyncDisposal : public SyncControls, public ::testing::WithParamInterface<bool> {};

TEST_P(SyncDisposal, StoresTheCheckpointAsStoppedAtItsPosition) {
    // true pauses after the first file is sent; false disposes while that file is still held.
    const bool paused = GetParam();
    const SyncConfig profile = fiveFiles();
    startHeld(profile);
    if (paused) {
        sync().toggleSync(profile);
        device->holdUploads = false;
        device->release();
        settle();
        ASSERT_TRUE(sync().syncPaused());
    }
    h.home.startup->dispose();
    const SyncCheckpoint now = stored(profile.id);
    EXPECT_EQ(now.state, QStringLiteral("stopped"));
    // Held in the first file the offset stays 0; paused after it, 1.
    EXPECT_EQ(now.nextOffset, paused ? 1 : 0);
    EXPECT_FALSE(fields().syncPause) << "a paused run is released";
    // The held upload is let go after disposal to show nothing follows it.
    releaseAll();
    EXPECT_EQ(device->uploads.size(), 1) << "nothing more is sent once the screen went";
    EXPECT_EQ(stored(profile.id).state, QStringLiteral("stopped"));
}

// false runs as WhileSending, true as WhilePaused.
INSTANTIATE_TEST_SUITE_P(Disposal, SyncDisposal, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "WhilePaused" : "WhileSending"; });

TEST_F(SyncControls, OneRunAtATimeAndResumeOnAFailedRowRunsItsProfileAgain) {
    const SyncConfig first = fiveFiles();
    const SyncConfig second = folderProfile(makeFolder(2, QStringLiteral("Second")), QStringLiteral("p2"));
    startHeld(first);
    addProfiles({first, second});
    // A second profile toggled while another runs gets a note and does not start.
    sync().toggleSync(second);
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Another Sync is running. Start this one when it has finished."));
    releaseAll();
    // All five uploads are the first profile's; the second never ran.
    EXPECT_EQ(device->uploads.size(), 5);

    // A run that leaves a file out ends failed; Resume runs the profile again.
    device->afterVerify = [this](const QList<UploadFile> &) { QFile::remove(fileAt(0, QStringLiteral("Second"))); };
    // Started as a task so the test can wait on isReady for its end.
    QCoro::Task<void> failing = sync().syncConfig(second);
    settleUntil([&failing] { return failing.isReady(); });
    auto failedRow = syncRow();
    ASSERT_EQ(failedRow->status, TransferStatus::failed);
    device->afterVerify = {};
    // The file is put back so the resumed run can complete.
    testsupport::writeFile(fileAt(0, QStringLiteral("Second")), "back");
    h.home.sending->resumeTransfer(failedRow);
    // Waits until no sync runs and the row has left transferring, however it ended.
    settleUntil([this] { return !fields().runningSyncId && syncRow()->status != TransferStatus::transferring; });
    EXPECT_EQ(syncRow()->status, TransferStatus::complete);
    EXPECT_FALSE(fields().transfers.contains(failedRow)) << "the failed row makes way for the new run";

    // Once the profile is deleted its row can no longer run again.
    testsupport::run(sync().deleteSyncConfig(second));
    h.home.sending->resumeTransfer(syncRow());
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("That Sync was deleted."));
}

TEST_F(SyncControls, AddingNeedsAPairedDeviceAndStoresTheDraftUnstarted) {
    // Dialogs that count the peers offered and return a gallery draft for the first of them.
    struct Dialogs final : SyncDialogs {
        QCoro::Task<std::optional<SyncDraft>> addSync(QList<QrPeer> peers, QString profileId) override {
            asked = peers.size();
            co_return SyncDraft{{profileId, SyncSource::gallery, peers.first().deviceId(), std::nullopt}};
        }
        // Stays -1 unless addSync is called, so the first check proves no dialog opened.
        int asked = -1;
    };
    auto dialogs = std::make_shared<Dialogs>();
    h.syncDialogs = dialogs;
    h.make();
    testsupport::run(h.home.sync->addSyncConfig());
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Pair a device in Devices before adding a Sync."));
    EXPECT_EQ(dialogs->asked, -1);

    h.home.state->update([this](HomeFields &f) { f.peers = {office}; });
    testsupport::run(h.home.sync->loadSyncConfigs());
    testsupport::run(h.home.sync->addSyncConfig());
    ASSERT_EQ(fields().syncConfigs.size(), 1);
    EXPECT_EQ(fields().syncConfigs[0].peerId, office.deviceId());
    EXPECT_FALSE(fields().runningSyncId);
    // The saved sync_configs text holds the office device id, so the draft was stored.
    EXPECT_NE(h.preferences.getString(QStringLiteral("sync_configs")).value_or(QString()).indexOf(office.deviceId()), -1);
}

TEST_F(SyncControls, StartUpRunsTheSavedProfilesOnceEachAfterAUserStartedRun) {
    // One file per folder: A and B for the saved profiles, Added for the one the user adds.
    for (const char *name : {"A/a.txt", "B/b.txt", "Added/x.txt"}) testsupport::writeFile(dir.file(name), "1");
    const QrPeer office = peerNamed(QStringLiteral("office"), farFutureTime());
    // Saved peers and two folder profiles, a then b, are in preferences before start-up reads
    // them.
    h.preferences.setString(QStringLiteral("saved_peers"), QStringLiteral("[") + office.encoded() + QStringLiteral("]"));
    h.preferences.setString(QStringLiteral("sync_configs"),
                            QStringLiteral(R"([{"id":"a","source":"folder","peerId":"office","folderPath":"%1"},)"
                                           R"({"id":"b","source":"folder","peerId":"office","folderPath":"%2"}])")
                                .arg(dir.file("A"), dir.file("B")));
    h.transfer->identityFailures = 1; // start-up waits at its popup
    device->holdUploads = true;
    h.start();

    // While start-up waits, the user pairs, adds a profile and starts it.
    const SyncConfig added{QStringLiteral("x"), SyncSource::folder, office.deviceId(), dir.file("Added")};
    h.home.state->update([&](HomeFields &f) {
        f.peers = {office};
        f.syncConfigs = {added};
    });
    // The user's run starts while start-up has not yet restored the saved profiles.
    h.home.sync->toggleSync(added);
    settleUntil([this] { return device->holding(); });
    // Closing the popup lets start-up go on and restore a and b beside x.
    h.dialogs->closePopup();
    settle();
    EXPECT_EQ(h.fields().syncConfigs.size(), 3) << "the added profile is kept by the restore";

    device->holdUploads = false;
    device->release();
    // Three uploads, one per profile, with no run left means every profile has run.
    settleUntil([this] { return device->uploads.size() == 3 && !fields().runningSyncId; });
    settle();
    QStringList order;
    for (const auto &upload : device->uploads) order << upload.key;
    EXPECT_EQ(order, (QStringList{"Added/x.txt", "A/a.txt", "B/b.txt"})) << "each profile once, in order";
    // Profile x, made while start-up waited, is in the saved sync_configs afterwards.
    EXPECT_NE(h.preferences.getString(QStringLiteral("sync_configs")).value_or(QString()).indexOf("\"x\""), -1);
}

} // namespace
