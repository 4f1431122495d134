/*
 * Checks how the home controllers restore and save paired devices, sync profiles and the last send
 * device in an in-memory preferences store on the harness's fake clock, and how they report
 * received-folder failures. Each test builds a Harness, plants stored text or a failing store, and
 * then drives a controller coroutine. It uses testsupport::run to finish one, or starts one and
 * settles when a popup must stay open. Helpers convert peers to JSON and read stored ids back, so
 * expectations are plain id lists. RestoreCase tables run one restore path per case, each on a
 * fresh harness.
 */
#include "home_fakes.h"

#include "app/home/pairing_controller.h"
#include "app/home/receiving_controller.h"
#include "app/home/sync_controller.h"
#include "tests/support/test_support.h"

#include <nlohmann/json.hpp>

using namespace hometest;
using namespace quaylet;

namespace {

// An expiry that no clock advance in these tests reaches, so peers built with it stay valid.
QDateTime farFuture() { return QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC); }

nlohmann::ordered_json peerJson(const QString &id, const QDateTime &expiresAt = farFuture()) {
    return peerNamed(id, expiresAt).toJson();
}

// Compact JSON text, the form the tests write under preference keys.
QString text(const nlohmann::ordered_json &json) { return QString::fromStdString(json.dump()); }

QStringList idsOf(const QList<QrPeer> &peers) {
    QStringList ids;
    for (const auto &peer : peers) ids << peer.deviceId();
    return ids;
}

// Precondition: saved_peers holds a JSON list of objects, each with a deviceId string. Otherwise
// the optional dereference or the parse fails.
QStringList storedPeerIds(const platform::Preferences &preferences) {
    QStringList ids;
    for (const auto &peer : nlohmann::ordered_json::parse(preferences.getString("saved_peers")->toStdString()))
        ids << QString::fromStdString(peer["deviceId"].get<std::string>());
    return ids;
}

} // namespace

// The stored order a, b comes first, and the peer added only in the fields goes after them; b is
// not repeated. The entries for this device, the expired one and the one without a full identity
// are dropped without any popup.
TEST(HomeSavedPeers, RestoresValidUnexpiredDevicesInStoredOrderAheadOfOnesAddedMeanwhile) {
    Harness h;
    h.make();
    h.home.state->update([](HomeFields &f) {
        f.localPeer = peerNamed("me", farFuture());
        f.peers = {peerNamed("added", farFuture()), peerNamed("b", farFuture())};
    });
    auto stored = nlohmann::ordered_json::array();
    stored.push_back(peerJson("a"));
    stored.push_back(peerJson("me"));                                     // this device
    stored.push_back(peerJson("old", h.clock.now().addSecs(-1)));         // expired
    stored.push_back(nlohmann::ordered_json{{"deviceId", "x"}});          // not a valid identity
    stored.push_back(peerJson("b"));
    h.preferences.setString("saved_peers", text(stored));

    testsupport::run(h.home.pairing->loadSavedPeers());
    EXPECT_EQ(idsOf(h.fields().peers), (QStringList{"a", "b", "added"}));
    EXPECT_TRUE(h.dialogs->popups.isEmpty());
}

// What a list's restore met in the store, and what must follow from it.
struct RestoreCase {
    // Passed to SCOPED_TRACE so a failure names its case.
    const char *name;
    std::optional<QString> stored; // text under the key; none: the flag `true`, a value of another kind
    QStringList restored;          // ids restored from it
    bool unreadable;               // the text is not the list: the popup, then a backup
};

// A store whose reads fail while `failing` is set, as a broken database does.
class FailingReads final : public platform::MemoryPreferences {
public:
    std::optional<QString> getString(const QString &key) const override {
        // Only getString is overridden, so writes still reach the memory store and can be read
        // back once failing is cleared.
        if (failing) throw platform::FileSystemError(QStringLiteral("disk I/O error"), QStringLiteral("/prefs.db"));
        return MemoryPreferences::getString(key);
    }
    bool failing = true;
};

// In every case a save made before the restore writes nothing. The restore then saves the early
// peer right after the restored ones, and a later save puts its peer in front. A non-object
// element makes the whole peer list unreadable. Unreadable text is copied to
// saved_peers_unreadable, so three keys remain instead of two, and last_send_device is never
// touched.
TEST(HomeSavedPeers, EveryRestoreLetsLaterSavesThroughAndKeepsUnreadableTextInTheBackup) {
    const QString valid = text(nlohmann::ordered_json::array({peerJson("stored")}));
    const RestoreCase cases[] = {
        {"a valid list", valid, {"stored"}, false},
        {"an element that is not an object", text(nlohmann::ordered_json::array({peerJson("stored"), 5})), {}, true},
        {"broken JSON", QStringLiteral("[{"), {}, true},
        {"a value of another kind", std::nullopt, {}, true},
    };
    for (const RestoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.make();
        if (c.stored) h.preferences.setString("saved_peers", *c.stored);
        else h.preferences.setBool("saved_peers", true);
        h.preferences.setString("last_send_device", "stored");
        // Paired while start-up still runs: the save waits for the restore.
        h.home.state->update([](HomeFields &f) { f.peers = {peerNamed("early", farFuture())}; });
        testsupport::run(h.home.pairing->savePeers());
        // The two writes are the test's own: saved_peers and last_send_device.
        EXPECT_EQ(h.preferences.writeCount(), 2) << "nothing written before the restore";

        // The restore is only started and settled, because an unreadable case shows a popup that
        // stays open until closePopup.
        auto restore = h.home.pairing->loadSavedPeers();
        h.settle();
        EXPECT_EQ(h.dialogs->popups.size(), c.unreadable ? 1 : 0);
        h.dialogs->closePopup();
        QStringList expected = c.restored;
        expected << "early";
        EXPECT_EQ(storedPeerIds(h.preferences), expected) << "the early save is made right after the restore";

        h.home.state->update([](HomeFields &f) { f.peers.prepend(peerNamed("later", farFuture())); });
        testsupport::run(h.home.pairing->savePeers());
        expected.prepend("later");
        EXPECT_EQ(storedPeerIds(h.preferences), expected);
        if (c.unreadable) {
            // value_or("true") because in the bool case the backup is expected to hold the flag as
            // text.
            EXPECT_EQ(h.preferences.getString("saved_peers_unreadable"), c.stored.value_or("true"));
        } else {
            EXPECT_FALSE(h.preferences.containsKey("saved_peers_unreadable"));
        }
        EXPECT_EQ(h.preferences.getString("last_send_device"), QStringLiteral("stored"));
        EXPECT_EQ(h.preferences.keys().size(), c.unreadable ? 3 : 2);
    }
}

// Home is built from services so that it uses the throwing store. When the first read fails, the
// next save is refused with its own popup and the store still holds only "stored". Once reads
// work, the next save merges stored ahead of new.
TEST(HomeSavedPeers, AStoreThatCouldNotBeReadIsReadAgainBeforeASave) {
    Harness h;
    FailingReads preferences;
    preferences.MemoryPreferences::setString("saved_peers", text(nlohmann::ordered_json::array({peerJson("stored")})));
    HomeServices services = h.services();
    services.preferences = &preferences;
    h.home = detail::HomeControllers::make(services);
    auto restore = h.home.pairing->loadSavedPeers();
    h.settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not restore paired devices."});
    h.dialogs->closePopup();

    h.home.state->update([](HomeFields &f) { f.peers = {peerNamed("new", farFuture())}; });
    auto refused = h.home.pairing->savePeers();
    h.settle();
    EXPECT_EQ(h.dialogs->popups.last(), QStringLiteral("Could not save paired devices.")) << "never dropped in silence";
    h.dialogs->closePopup();
    preferences.failing = false;
    // failing is cleared before reading back, since storedPeerIds goes through the overridden
    // getString.
    EXPECT_EQ(storedPeerIds(preferences), QStringList{"stored"});

    testsupport::run(h.home.pairing->savePeers());
    EXPECT_EQ(idsOf(h.fields().peers), (QStringList{"stored", "new"}));
    EXPECT_EQ(storedPeerIds(preferences), (QStringList{"stored", "new"}));
    // The two popups are the failed restore and the refused save; the successful save adds none.
    EXPECT_EQ(h.dialogs->popups.size(), 2);
}

// Writes are refused only after the restore, so the popup comes from the save itself.
TEST(HomeSavedPeers, ARefusedSaveShowsItsPopup) {
    Harness h;
    h.make();
    testsupport::run(h.home.pairing->loadSavedPeers());
    h.preferences.setRefuseWrites(true);
    auto save = h.home.pairing->savePeers();
    h.settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not save paired devices."});
    h.dialogs->closePopup();
}

// Pruning also clears a selection that points at a pruned device and drops the sync profiles that
// name it. It rewrites both stored lists and shows one note with the count 2.
TEST(HomePairing, PruningDropsExpiredDevicesWithTheirProfilesAndSaysHowMany) {
    Harness h;
    h.make();
    testsupport::run(h.home.pairing->loadSavedPeers());
    testsupport::run(h.home.sync->loadSyncConfigs());
    const QDateTime soon = h.clock.now().addSecs(30);
    h.home.state->update([&soon](HomeFields &f) {
        f.peers = {peerNamed("keep", farFuture()), peerNamed("gone1", soon), peerNamed("gone2", soon)};
        f.selectedPeerId = QStringLiteral("gone1");
        f.syncConfigs = {SyncConfig{"s1", SyncSource::gallery, "gone1", std::nullopt},
                         SyncConfig{"s2", SyncSource::folder, "keep", QStringLiteral("/data")}};
    });
    h.home.pairing->pruneExpiredPeers();
    EXPECT_EQ(h.fields().peers.size(), 3) << "nothing has expired yet";

    h.clock.advance(30s); // expiry equal to now counts as expired
    h.home.pairing->pruneExpiredPeers();
    h.settle();
    EXPECT_EQ(idsOf(h.fields().peers), QStringList{"keep"});
    EXPECT_FALSE(h.fields().selectedPeerId);
    ASSERT_EQ(h.fields().syncConfigs.size(), 1);
    EXPECT_EQ(h.fields().syncConfigs.first().id, QStringLiteral("s2"));
    EXPECT_EQ(storedPeerIds(h.preferences), QStringList{"keep"});
    // The expected note comes from the same localizations the fake dialogs give the controllers,
    // so the wording is not written into the test.
    EXPECT_EQ(h.dialogs->notes, QStringList{h.dialogs->localizations().expiredRemoved(2)});
    EXPECT_NE(h.preferences.getString("sync_configs")->indexOf("s2"), -1);
    EXPECT_EQ(h.preferences.getString("sync_configs")->indexOf("s1"), -1);
    // Nothing else could bring these lists back after a power cut.
    EXPECT_TRUE(h.preferences.durableKeys().contains("saved_peers"));
    EXPECT_TRUE(h.preferences.durableKeys().contains("sync_configs"));
}

// The first run finds no key and leaves lastDeviceId empty. The second picks up the value set in
// between.
TEST(HomeLastDevice, RestoresTheDeviceLastSentTo) {
    Harness h;
    h.make();
    testsupport::run(h.home.pairing->loadLastDevice());
    EXPECT_FALSE(h.fields().lastDeviceId);
    h.preferences.setString("last_send_device", "d1");
    testsupport::run(h.home.pairing->loadLastDevice());
    EXPECT_EQ(h.fields().lastDeviceId, QStringLiteral("d1"));
}

// Three scopes, each on its own harness. The entry with a numeric id is dropped and the store is
// rewritten with the two good ones, and sync_peer_id goes even though profiles exist. With no
// profiles, a paired legacy id becomes one gallery profile with the id uuid-1; an unpaired one
// gives none.
TEST(HomeSyncProfiles, RestoreDropsBadEntriesForGoodAndMigratesTheOlderSetting) {
    {
        SCOPED_TRACE("entries that do not parse are dropped from the store");
        Harness h;
        h.make();
        h.preferences.setString("sync_configs",
                                R"([{"id":"p1","source":"gallery","peerId":"d1"},{"id":7},)"
                                R"({"id":"p2","source":"folder","peerId":"d2","folderPath":"/data"}])");
        h.preferences.setString("sync_peer_id", "d1");
        testsupport::run(h.home.sync->loadSyncConfigs());
        ASSERT_EQ(h.fields().syncConfigs.size(), 2);
        EXPECT_EQ(h.fields().syncConfigs[1].folderPath, QStringLiteral("/data"));
        const auto stored = nlohmann::ordered_json::parse(h.preferences.getString("sync_configs")->toStdString());
        EXPECT_EQ(stored.size(), 2u);
        EXPECT_FALSE(h.preferences.containsKey("sync_peer_id")) << "removed even when not used";
    }
    {
        SCOPED_TRACE("no profiles and a paired legacy device: one photo-library profile");
        Harness h;
        h.make();
        h.home.state->update([](HomeFields &f) { f.peers = {peerNamed("d1", farFuture())}; });
        h.preferences.setString("sync_peer_id", "d1");
        testsupport::run(h.home.sync->loadSyncConfigs());
        ASSERT_EQ(h.fields().syncConfigs.size(), 1);
        EXPECT_EQ(h.fields().syncConfigs.first(), (SyncConfig{"uuid-1", SyncSource::gallery, "d1", std::nullopt}));
        EXPECT_TRUE(h.preferences.containsKey("sync_configs"));
        EXPECT_FALSE(h.preferences.containsKey("sync_peer_id"));
    }
    {
        SCOPED_TRACE("a legacy device that is not paired makes nothing");
        Harness h;
        h.make();
        h.preferences.setString("sync_peer_id", "unknown");
        testsupport::run(h.home.sync->loadSyncConfigs());
        EXPECT_TRUE(h.fields().syncConfigs.isEmpty());
    }
}

// Precondition: sync_configs holds a JSON list of objects, each with an id string.
QStringList storedProfileIds(const platform::Preferences &preferences) {
    QStringList ids;
    for (const auto &config : nlohmann::ordered_json::parse(preferences.getString("sync_configs")->toStdString()))
        ids << QString::fromStdString(config["id"].get<std::string>());
    return ids;
}

// Unlike peers, a non-object element among profiles is dropped and the rest are restored without a
// popup. Text that is not a list, broken JSON or a bool value is unreadable. Early and later
// profiles are both appended after the restored ones, whereas later peers go in front.
TEST(HomeSyncProfiles, EveryRestoreLetsLaterSavesThroughAndKeepsUnreadableTextInTheBackup) {
    const RestoreCase cases[] = {
        {"a valid list", QStringLiteral(R"([{"id":"p1","source":"gallery","peerId":"d1"}])"), {"p1"}, false},
        {"an element that is not an object, dropped for good",
         QStringLiteral(R"([{"id":"p1","source":"gallery","peerId":"d1"},5])"), {"p1"}, false},
        {"not a list", QStringLiteral(R"({"id":"p1"})"), {}, true},
        {"broken JSON", QStringLiteral("[{"), {}, true},
        {"a value of another kind", std::nullopt, {}, true},
    };
    for (const RestoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.make();
        if (c.stored) h.preferences.setString("sync_configs", *c.stored);
        else h.preferences.setBool("sync_configs", true);
        // saved_peers is the second counted write, and it lets the test check that the sync
        // restore leaves that key alone.
        h.preferences.setString("saved_peers", "[]");
        // Added while start-up still runs: kept by the restore, saved after it.
        h.home.state->update([](HomeFields &f) { f.syncConfigs = {SyncConfig{"early", SyncSource::gallery, "d2", {}}}; });
        // A save before the restore returns false and writes nothing; the same call after the
        // restore returns true.
        EXPECT_FALSE(testsupport::run(h.home.sync->saveSyncConfigs()));
        EXPECT_EQ(h.preferences.writeCount(), 2) << "nothing written before the restore";

        auto restore = h.home.sync->loadSyncConfigs();
        h.settle();
        EXPECT_EQ(h.dialogs->popups.size(), c.unreadable ? 1 : 0);
        h.dialogs->closePopup();
        QStringList expected = c.restored;
        expected << "early";
        EXPECT_EQ(storedProfileIds(h.preferences), expected);

        h.home.state->update([](HomeFields &f) { f.syncConfigs.append(SyncConfig{"later", SyncSource::gallery, "d3", {}}); });
        EXPECT_TRUE(testsupport::run(h.home.sync->saveSyncConfigs()));
        expected << "later";
        EXPECT_EQ(storedProfileIds(h.preferences), expected);
        if (c.unreadable) {
            EXPECT_EQ(h.preferences.getString("sync_configs_unreadable"), c.stored.value_or("true"));
        } else {
            EXPECT_FALSE(h.preferences.containsKey("sync_configs_unreadable"));
        }
        EXPECT_EQ(h.preferences.getString("saved_peers"), QStringLiteral("[]"));
        EXPECT_EQ(h.preferences.keys().size(), c.unreadable ? 3 : 2);
    }
}

// With writes refused, the migrated profile stays in memory, the save popup is shown and
// sync_peer_id is kept. A second harness with its own store and the same legacy setting then
// migrates and removes the key.
TEST(HomeSyncProfiles, TheOlderSettingStaysUntilItsProfileWasStored) {
    Harness h;
    h.make();
    h.home.state->update([](HomeFields &f) { f.peers = {peerNamed("d1", farFuture())}; });
    h.preferences.setString("sync_peer_id", "d1");
    h.preferences.setRefuseWrites(true);
    auto restore = h.home.sync->loadSyncConfigs();
    h.settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not save Sync jobs."});
    h.dialogs->closePopup();
    EXPECT_EQ(h.fields().syncConfigs.size(), 1);
    EXPECT_TRUE(h.preferences.containsKey("sync_peer_id")) << "the next start migrates it again";

    h.preferences.setRefuseWrites(false);
    Harness next;
    next.make();
    next.home.state->update([](HomeFields &f) { f.peers = {peerNamed("d1", farFuture())}; });
    next.preferences.setString("sync_peer_id", "d1");
    testsupport::run(next.home.sync->loadSyncConfigs());
    EXPECT_EQ(storedProfileIds(next.preferences), QStringList{"uuid-1"});
    EXPECT_FALSE(next.preferences.containsKey("sync_peer_id"));
}

// Both failures are set before make(). The folder popup is closed before the listing so that each
// popup is checked alone. The listing failure also clears libraryLoading and comes with a
// suggested action.
TEST(HomeReceivedFiles, FailuresAreShownWithTheirMessages) {
    Harness h;
    h.transfer->folderFails = true;
    h.transfer->listingFails = true;
    h.make();
    auto folder = h.home.receiving->loadDesktopReceivedFolder();
    h.settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not open the received-files folder."});
    h.dialogs->closePopup();
    auto listing = h.home.receiving->refreshLibrary();
    h.settle();
    EXPECT_FALSE(h.fields().libraryLoading);
    EXPECT_EQ(h.dialogs->popups.last(), QStringLiteral("Could not read the receiving folder."));
    EXPECT_EQ(h.dialogs->suggestions.last(),
              QStringLiteral("Check that the selected folder is mounted and accessible, or choose another folder."));
    h.dialogs->closePopup();
}
