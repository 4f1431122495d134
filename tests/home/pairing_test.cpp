// The pairing operations of the home controller over fakes: adding devices,
// connection requests, the network sweep, introductions, tests and removal.
#include "home_fakes.h"

#include "app/home/pairing_controller.h"
#include "app/home/sync_controller.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/peer_label.h"
#include "app/transfer/transfer_events.h"
#include "tests/support/test_support.h"

using namespace hometest;
using namespace quaylet;
using nlohmann::ordered_json;

namespace {

// A fixed expiry far ahead of any test clock, so identities built with it never expire during a
// test.
QDateTime farFuture() { return QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC); }

QrPeer device(const QString &id, const QString &fingerprintChar = QStringLiteral("a"),
              const QString &host = QStringLiteral("192.168.1.20"), const QDateTime &expiresAt = farFuture()) {
    return QrPeer(id, QStringLiteral("Device ") + id, QStringLiteral("linux"), host,
                  QString(64, fingerprintChar.at(0)), {host}, 42443, expiresAt);
}

// Keeps list order because the expectations check ordering, such as new devices going to the
// front.
QStringList idsOf(const QList<QrPeer> &peers) {
    QStringList ids;
    for (const auto &peer : peers) ids << peer.deviceId();
    return ids;
}

// Recipient ids in call order with duplicates kept, so two announcements to one device read as
// {"a", "a"}.
QStringList calledIds(const FakePeerNetwork &network) {
    QStringList ids;
    for (const auto &a : network.announcements) ids << a.to;
    return ids;
}

// Adding introducedBy and introducedByName turns a plain announcement into an introduction, which
// requestConnection handles differently: for a known device it announces back, and for an unknown
// one it queues a reciprocal request.
ordered_json introductionOf(const QrPeer &peer) {
    ordered_json json = peer.toJson();
    json["introducedBy"] = "introducer";
    json["introducedByName"] = "Introducer";
    return json;
}

// Controllers over fakes with this device's identity loaded and the saved
// list restored, so saves are written.
struct Paired : Harness {
    // The identity must be set before loadSavedPeers and loadSyncConfigs so that later saves and
    // announcements have a local peer. The fingerprint 'm' sets it apart from the default 'a'
    // devices.
    Paired() {
        make();
        home.state->update([](HomeFields &f) { f.localPeer = device(QStringLiteral("me"), QStringLiteral("m")); });
        testsupport::run(home.pairing->loadSavedPeers());
        testsupport::run(home.sync->loadSyncConfigs());
    }
    const AppLocalizations &l10n() const { return dialogs->localizations(); }
    // Writes the list straight into state without saving it, so saved_peers stays unwritten until
    // the controller itself saves. The failed-add cases rely on that.
    void setPeers(QList<QrPeer> peers) {
        home.state->update([&peers](HomeFields &f) { f.peers = peers; });
    }
    // Precondition: saved_peers must have been written, because the optional is dereferenced
    // without a check. The ids come back in stored order.
    QStringList storedIds() const {
        QStringList ids;
        for (const auto &peer : ordered_json::parse(preferences.getString("saved_peers")->toStdString()))
            ids << QString::fromStdString(peer["deviceId"].get<std::string>());
        return ids;
    }
};

} // namespace

TEST(HomeAddPeer, Cases) {
    struct Case {
        const char *name;
        QList<QrPeer> before;
        std::function<QString(Paired &)> text;
        bool reciprocal;
        bool added;
        QStringList after;
        std::function<QString(Paired &)> note;
        QStringList announcedTo;
    };
    // `now` is read from a throwaway harness so the expired case can build an identity one second
    // in the past.
    const QDateTime now = Paired().clock.now();
    const std::vector<Case> cases = {
        {"a new device goes to the front, is stored, noted and told about this device",
         {device("a")}, [](Paired &) { return device("b").encoded(); }, true, true, {"b", "a"},
         [](Paired &h) { return h.l10n().peerPinned("Device b"); }, {"b"}},
        {"without reciprocal nothing is announced",
         {}, [](Paired &) { return device("b").encoded(); }, false, true, {"b"},
         [](Paired &h) { return h.l10n().peerPinned("Device b"); }, {}},
        {"the same id moves to the front once, with its new identity",
         {device("a"), device("b")}, [](Paired &) { return device("b", "c", "10.0.0.9").encoded(); }, true, true,
         {"b", "a"}, [](Paired &h) { return h.l10n().peerPinned("Device b"); }, {"b"}},
        {"this device's own code changes nothing",
         {device("a")}, [](Paired &) { return device("me", "m").encoded(); }, true, false, {"a"},
         [](Paired &h) { return h.l10n().thisDeviceQr(); }, {}},
        {"an expired identity is told with the record's own message",
         {device("a")},
         [now](Paired &) { return device("b", "a", "192.168.1.20", now.addSecs(-1)).encoded(); }, true, false,
         {"a"}, [](Paired &) { return QString::fromLatin1(expiredIdentityMessage); }, {}},
        {"a malformed code is told as such",
         {device("a")}, [](Paired &) { return QStringLiteral("{\"deviceId\":1}"); }, true, false, {"a"},
         [](Paired &) { return QString::fromLatin1(invalidReceiverCodeMessage); }, {}},
    };
    // Each case gets a fresh harness, so notes, announcements and preferences never carry over
    // between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Paired h;
        h.setPeers(c.before);
        // addPeer reports synchronously whether the device was taken; settle then lets the save
        // and the announcement finish before the checks.
        const bool added = h.home.pairing->addPeer(c.text(h), c.reciprocal);
        h.settle();
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(idsOf(h.fields().peers), c.after);
        EXPECT_EQ(h.dialogs->notes, QStringList{c.note(h)});
        EXPECT_EQ(calledIds(*h.network), c.announcedTo);
        // A successful add stores exactly the new list order; a refused one must not write
        // saved_peers at all.
        if (c.added) {
            EXPECT_EQ(h.storedIds(), c.after);
        } else {
            EXPECT_FALSE(h.preferences.containsKey("saved_peers"));
        }
    }
}

TEST(HomeAddPeer, TheNewIdentityReplacesTheOldAndAnnouncesThisDevicesIdentity) {
    Paired h;
    h.setPeers({device("b")});
    h.home.pairing->addPeer(device("b", "c", "10.0.0.9").encoded());
    h.settle();
    ASSERT_EQ(h.fields().peers.size(), 1);
    EXPECT_EQ(h.fields().peers.first().fingerprint(), QString(64, 'c'));
    EXPECT_EQ(h.fields().peers.first().host(), QStringLiteral("10.0.0.9"));
    ASSERT_EQ(h.network->announcements.size(), 1u);
    EXPECT_EQ(h.network->announcements[0].host, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(h.network->announcements[0].payload, h.fields().localPeer->toJson());
}

// "old" expires at now+10 and the clock moves exactly 10 s, so an identity at its expiry instant
// counts as expired. The add prunes it from the list but leaves its sync profile.
TEST(HomeAddPeer, ExpiredOthersLeaveTheListButKeepTheirProfiles) {
    Paired h;
    const QDateTime soon = h.clock.now().addSecs(10);
    h.setPeers({device("old", "a", "192.168.1.20", soon), device("a")});
    h.home.state->update([](HomeFields &f) { f.syncConfigs = {SyncConfig{"s1", SyncSource::gallery, "old", {}}}; });
    h.clock.advance(std::chrono::seconds(10));
    h.home.pairing->addPeer(device("b").encoded());
    h.settle();
    EXPECT_EQ(idsOf(h.fields().peers), (QStringList{"b", "a"}));
    ASSERT_EQ(h.fields().syncConfigs.size(), 1);
    EXPECT_EQ(h.fields().syncConfigs.first().peerId, QStringLiteral("old"));
}

// Three announcements from one id merge into one pending request and one question.
TEST(HomeRequests, OneDeviceAnnouncingThreeTimesIsAskedOnceAndAcceptPairsIt) {
    Paired h;
    for (int i = 0; i < 3; ++i) h.home.pairing->requestConnection(device("x").toJson());
    h.settle();
    EXPECT_EQ(h.pairingDialogs->asked, QStringList{"x"});
    EXPECT_EQ(h.fields().pendingRequests.size(), 1);
    EXPECT_TRUE(h.fields().askingRequests);
    h.pairingDialogs->answerQuestion(true);
    EXPECT_EQ(idsOf(h.fields().peers), QStringList{"x"});
    EXPECT_TRUE(h.fields().pendingRequests.isEmpty());
    EXPECT_FALSE(h.fields().askingRequests);
    EXPECT_EQ(h.storedIds(), QStringList{"x"});
    // A plain announcement is not reciprocal, so accepting it sends nothing back.
    EXPECT_TRUE(h.network->announcements.empty()) << "the announcer knows this device already";
    // Answering does not ask again about the merged duplicates.
    EXPECT_EQ(h.pairingDialogs->asked, QStringList{"x"});
}

// Requests queue in arrival order, and only one question is open at a time.
TEST(HomeRequests, TwoDevicesAreAskedInArrivalOrderAndDenyOrDismissPairsNothing) {
    Paired h;
    h.home.pairing->requestConnection(device("x").toJson());
    h.home.pairing->requestConnection(device("y").toJson());
    h.settle();
    EXPECT_EQ(h.pairingDialogs->asked, QStringList{"x"}) << "the second waits for the first answer";
    h.pairingDialogs->answerQuestion(std::nullopt); // dismissed: counts as Deny
    EXPECT_EQ(h.pairingDialogs->asked, (QStringList{"x", "y"}));
    h.pairingDialogs->answerQuestion(false);
    EXPECT_TRUE(h.fields().peers.isEmpty());
    EXPECT_TRUE(h.fields().pendingRequests.isEmpty());
    EXPECT_FALSE(h.fields().askingRequests);
    EXPECT_TRUE(h.network->announcements.empty());

    // A denied device that announces again is asked again.
    h.home.pairing->requestConnection(device("x").toJson());
    h.settle();
    EXPECT_EQ(h.pairingDialogs->asked.size(), 3);
    // Answered so that no question is left open when the harness goes away.
    h.pairingDialogs->answerQuestion(false);
}

TEST(HomeRequests, KnownDevicesAreNotAskedAndAnIntroductionAnswersThePinnedIdentity) {
    Paired h;
    h.setPeers({device("k", "a", "192.168.1.30")});
    {
        SCOPED_TRACE("a plain announcement of a known device changes nothing");
        // A plain announcement never overwrites the pinned identity: the certificate stays 'a'
        // despite the 'e' on offer.
        h.home.pairing->requestConnection(device("k", "e", "10.9.9.9").toJson());
        h.settle();
        EXPECT_TRUE(h.pairingDialogs->asked.isEmpty());
        EXPECT_TRUE(h.network->announcements.empty());
        EXPECT_EQ(h.fields().peers.first().fingerprint(), QString(64, 'a'));
    }
    {
        SCOPED_TRACE("its introduction makes this device announce itself to the stored identity");
        h.home.pairing->requestConnection(introductionOf(device("k", "e", "10.9.9.9")));
        h.settle();
        EXPECT_TRUE(h.pairingDialogs->asked.isEmpty());
        ASSERT_EQ(h.network->announcements.size(), 1u);
        EXPECT_EQ(h.network->announcements[0].host, QStringLiteral("192.168.1.30"));
        EXPECT_EQ(h.network->announcements[0].payload, h.fields().localPeer->toJson());
        EXPECT_EQ(h.fields().peers.first().host(), QStringLiteral("192.168.1.30"));
    }
    {
        SCOPED_TRACE("an unknown device's introduction is a request that answers back once accepted");
        h.home.pairing->requestConnection(introductionOf(device("n")));
        h.settle();
        ASSERT_EQ(h.fields().pendingRequests.size(), 1);
        EXPECT_TRUE(h.fields().pendingRequests.first().reciprocal);
        h.pairingDialogs->answerQuestion(true);
        // "k" comes from the previous block; "n" is the answer sent once the reciprocal request
        // was accepted.
        EXPECT_EQ(calledIds(*h.network), (QStringList{"k", "n"}));
    }
}

// Dropped without a question or a note: a record without host, a JSON array, this device's own id,
// and an identity expiring exactly now.
TEST(HomeRequests, InvalidOwnAndOverflowingAnnouncementsAreDroppedQuietly) {
    Paired h;
    ordered_json missingHost = device("bad").toJson();
    missingHost.erase("host");
    h.home.pairing->requestConnection(missingHost);
    h.home.pairing->requestConnection(ordered_json::array({1, 2}));
    h.home.pairing->requestConnection(device("me", "m").toJson());
    h.home.pairing->requestConnection(device("old", "a", "192.168.1.20", h.clock.now()).toJson());
    h.settle();
    EXPECT_TRUE(h.pairingDialogs->asked.isEmpty());
    EXPECT_TRUE(h.dialogs->notes.isEmpty());

    // Floods past the cap by four. The earliest requests are kept and the later ones dropped, so
    // the last pending id is flood-(maxPendingRequests − 1).
    for (int i = 0; i < detail::PairingController::maxPendingRequests + 4; ++i) {
        h.home.pairing->requestConnection(device(QStringLiteral("flood-%1").arg(i)).toJson());
    }
    h.settle();
    EXPECT_EQ(h.fields().pendingRequests.size(), detail::PairingController::maxPendingRequests);
    EXPECT_EQ(h.fields().pendingRequests.last().peer.deviceId(),
              QStringLiteral("flood-%1").arg(detail::PairingController::maxPendingRequests - 1));
    // Answering the open question frees one slot, which "late" then takes at the end of the queue.
    h.pairingDialogs->answerQuestion(false);
    h.home.pairing->requestConnection(device("late").toJson());
    h.settle();
    EXPECT_EQ(h.fields().pendingRequests.last().peer.deviceId(), QStringLiteral("late")) << "room again after an answer";
    while (h.pairingDialogs->questionOpen()) h.pairingDialogs->answerQuestion(false);
}

// The 30 s identity is checked again on Accept; after 31 s it is refused with the expiry message
// and nothing is paired.
TEST(HomeRequests, AnIdentityThatExpiresWhileItsDialogIsOpenEndsInTheExpiryNote) {
    Paired h;
    h.home.pairing->requestConnection(device("x", "a", "192.168.1.20", h.clock.now().addSecs(30)).toJson());
    h.settle();
    h.clock.advance(std::chrono::seconds(31));
    h.pairingDialogs->answerQuestion(true);
    EXPECT_TRUE(h.fields().peers.isEmpty());
    EXPECT_EQ(h.dialogs->notes, QStringList{QString::fromLatin1(expiredIdentityMessage)});
}

// A bare Harness with start(), not Paired: the subscription to TransferEvents exists only after
// startup and ends on dispose.
TEST(HomeRequests, TheServersAnnouncementsReachTheRequestsAfterInitState) {
    Harness h;
    h.start();
    TransferEvents::instance().sendPeer(device("x").toJson());
    h.settle();
    EXPECT_EQ(h.pairingDialogs->asked, QStringList{"x"});
    h.pairingDialogs->answerQuestion(false);
    h.home.startup->dispose();
    TransferEvents::instance().sendPeer(device("y").toJson());
    h.settle();
    EXPECT_EQ(h.pairingDialogs->asked, QStringList{"x"}) << "disposal ends the subscription";
}

TEST(HomeScanNetwork, Cases) {
    // The same id "a" answers from two hosts, which must collapse into one entry; `self` answers
    // must be ignored.
    const QString self = device("me", "m").encoded();
    const QString a = device("a").encoded();
    const QString b = device("b", "b", "192.168.1.21").encoded();
    const QString aElsewhere = device("a", "a", "10.0.0.5").encoded();
    struct Case {
        const char *name;
        QList<QrPeer> paired;
        QStringList answers;
        bool sweepFails;
        // the devices offered in the list dialog (none: no dialog) and the pick
        std::optional<QStringList> offered;
        std::optional<int> pick;
        QStringList unreachable;
        QStringList peersAfter;
        QStringList notes;    // after "Looking…"
        QStringList popups;
    };
    // Used only for localized strings while building the table; each case below gets its own
    // harness.
    Paired probe;
    const AppLocalizations &l = probe.l10n();
    const std::vector<Case> cases = {
        {"the sweep fails", {}, {}, true, {}, {}, {}, {}, {}, {l.networkFailed()}},
        {"only this device answered", {}, {self}, false, {}, {}, {}, {}, {l.networkNone()}, {}},
        {"nothing valid answered", {}, {"{}", "not json"}, false, {}, {}, {}, {}, {l.networkNone()}, {}},
        {"one new device is taken without asking and asked to pair", {}, {self, a}, false, {}, {}, {}, {"a"},
         {l.peerPinned("Device a"), l.networkAsked("Device a")}, {}},
        {"one device on two addresses is one entry", {}, {a, aElsewhere}, false, {}, {}, {}, {"a"},
         {l.peerPinned("Device a"), l.networkAsked("Device a")}, {}},
        {"two devices: the user picks the second", {}, {a, b}, false, QStringList{"a", "b"}, 1, {}, {"b"},
         {l.peerPinned("Device b"), l.networkAsked("Device b")}, {}},
        {"two devices: dismissed picks nothing", {}, {a, b}, false, QStringList{"a", "b"}, std::nullopt, {}, {}, {}, {}},
        {"a paired id under another certificate is never taken without the user", {device("a", "f")}, {a}, false,
         QStringList{"a"}, std::nullopt, {}, {}, {}, {}},
        {"picked, it replaces the pinned identity", {device("a", "f")}, {a}, false, QStringList{"a"}, 0, {}, {"a"},
         {l.peerPinned("Device a"), l.networkAsked("Device a")}, {}},
        {"the chosen device does not answer the announcement", {}, {a}, false, {}, {}, {"a"}, {"a"},
         {l.peerPinned("Device a")}, {l.networkNoAnswer("Device a")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Paired h;
        h.setPeers(c.paired);
        h.network->sweepAnswers = c.answers;
        h.network->sweepFails = c.sweepFails;
        for (const QString &id : c.unreachable) h.network->unreachable.insert(id);
        auto sweep = h.home.pairing->scanNetwork();
        h.settle();
        // With two or more candidates, or a paired id under another certificate, the list dialog
        // is shown and the case's pick (index, or nullopt for dismiss) answers it.
        if (c.offered) {
            ASSERT_TRUE(h.pairingDialogs->pickOpen());
            EXPECT_EQ(h.pairingDialogs->pickTitles, QStringList{l.networkDevicesTitle()});
            EXPECT_EQ(idsOf(h.pairingDialogs->picks.first()), *c.offered);
            h.pairingDialogs->answerPick(c.pick);
        } else {
            EXPECT_FALSE(h.pairingDialogs->pickOpen());
        }
        // An empty peersAfter means the list must stay exactly as paired.
        EXPECT_EQ(idsOf(h.fields().peers), c.peersAfter.isEmpty() ? idsOf(c.paired) : c.peersAfter);
        // Only "a" has its certificate checked, confirming that the swept identity ('a') replaced
        // a pinned 'f' one after the pick.
        if (c.peersAfter == QStringList{"a"}) {
            EXPECT_EQ(h.fields().peers.first().fingerprint(), QString(64, 'a'));
        }
        // Every case starts with the "Looking…" note, even when the sweep fails.
        EXPECT_EQ(h.dialogs->notes, QStringList{l.networkLooking()} + c.notes);
        EXPECT_EQ(h.dialogs->popups, c.popups);
        if (!c.popups.isEmpty()) h.dialogs->closePopup();
        // The sweeping flag is cleared after every outcome, including failure and dismissal.
        EXPECT_FALSE(h.home.pairing->sweeping());
    }
}

// With `hold` set, the fake network parks each call until release(). The second press arrives
// while the first sweep is parked, so only one sweep is made.
TEST(HomeScanNetwork, AnnouncesTwiceToTheChosenDeviceAndASecondPressWhileItRunsDoesNothing) {
    Paired h;
    h.network->sweepAnswers = {device("a").encoded()};
    h.network->hold = true;
    auto first = h.home.pairing->scanNetwork();
    auto second = h.home.pairing->scanNetwork();
    h.settle();
    EXPECT_EQ(h.network->sweeps, 1);
    h.network->release(); // the sweep answers; the quiet announcement and the awaited one wait
    h.network->release();
    h.network->hold = false;
    h.network->release();
    EXPECT_EQ(calledIds(*h.network), (QStringList{"a", "a"}));
    // Sweeping ends only after both announcements to "a" have completed.
    EXPECT_FALSE(h.home.pairing->sweeping());
    EXPECT_EQ(h.dialogs->notes.last(), h.l10n().networkAsked("Device a"));
}

// No local identity has been set, so the sweep is refused before any network call.
TEST(HomeScanNetwork, NotReadyWithoutThisDevicesIdentity) {
    Harness h;
    h.make();
    testsupport::run(h.home.pairing->scanNetwork());
    EXPECT_EQ(h.network->sweeps, 0);
    EXPECT_EQ(h.dialogs->notes, QStringList{h.dialogs->localizations().deviceGettingReady()});
}

// A nullopt scan result, meaning the user left the scanner page, adds nothing; a scanned identity
// is added and announced to, as a reciprocal add.
TEST(HomeScanBle, AnIdentityFromTheScannerPageIsAddedAndLeavingAddsNothing) {
    Paired h;
    auto scan = h.home.pairing->scanBle();
    h.settle();
    EXPECT_EQ(h.pairingDialogs->scans, 1);
    h.pairingDialogs->answerScan(std::nullopt);
    EXPECT_TRUE(h.fields().peers.isEmpty());
    auto again = h.home.pairing->scanBle();
    h.settle();
    h.pairingDialogs->answerScan(device("n").encoded());
    EXPECT_EQ(idsOf(h.fields().peers), QStringList{"n"});
    EXPECT_EQ(calledIds(*h.network), QStringList{"n"});
}

// Case outcomes: the first announcement always goes to the second device, carrying the first's
// introduction. If it fails, the first device is tried with the second's introduction. When both
// fail, the popup error is the last attempt's and the suggestion quotes the first attempt's.
TEST(HomeConnectPair, TriesBothDirectionsAndReportsTheFirstFailureToo) {
    struct Case {
        const char *name;
        QStringList unreachable;
        QStringList calls; // devices announced to, in order
        bool done;
    };
    const std::vector<Case> cases = {
        {"the second device takes the introduction", {}, {"second"}, true},
        {"the second is unreachable, the first takes the other way", {"second"}, {"second", "first"}, true},
        {"both are unreachable", {"second", "first"}, {"second", "first"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Paired h;
        const QrPeer first = device("first");
        const QrPeer second = device("second");
        for (const QString &id : c.unreachable) h.network->unreachable.insert(id);
        auto connect = h.home.pairing->connectPair(first, second);
        h.settle();
        EXPECT_EQ(calledIds(*h.network), c.calls);
        // Every case makes at least one announcement, so indexing [0] is guarded.
        ASSERT_FALSE(h.network->announcements.empty());
        EXPECT_EQ(h.network->announcements[0].payload, introductionPayload(first, *h.fields().localPeer));
        if (c.calls.size() == 2) {
            EXPECT_EQ(h.network->announcements[1].payload, introductionPayload(second, *h.fields().localPeer));
        }
        if (c.done) {
            EXPECT_EQ(h.dialogs->notes, QStringList{h.l10n().pairDone("Device first", "Device second")});
            EXPECT_TRUE(h.dialogs->popups.isEmpty());
        } else {
            EXPECT_EQ(h.dialogs->popups, QStringList{h.l10n().pairFailed("Device first", "Device second")});
            EXPECT_EQ(h.dialogs->popupErrors.first(), "Could not establish reciprocal discovery: refused by first");
            EXPECT_EQ(h.dialogs->suggestions.first(),
                      "Make sure both devices are online and on the same network, then try pairing again. "
                      "First attempt: Could not establish reciprocal discovery: refused by second");
            h.dialogs->closePopup();
        }
    }
    // Without a local identity connectPair only notes that it is not ready and announces nothing.
    Harness notReady;
    notReady.make();
    testsupport::run(notReady.home.pairing->connectPair(device("a"), device("b")));
    EXPECT_EQ(notReady.dialogs->notes, QStringList{notReady.dialogs->localizations().pairNotReady()});
    EXPECT_TRUE(notReady.network->announcements.empty());
}

TEST(HomeTestPeer, ShowsTheTestRunningThenANoteOrThePopup) {
    Paired h;
    // Holding the network keeps the first test in flight, so testingPeerId can be observed and a
    // second test shown to be ignored.
    h.network->hold = true;
    auto test = h.home.pairing->testPeer(device("a"));
    h.settle();
    EXPECT_EQ(h.fields().testingPeerId, QStringLiteral("a"));
    auto other = h.home.pairing->testPeer(device("b"));
    h.settle();
    EXPECT_EQ(h.network->tests, QStringList{"a"}) << "one test at a time";
    h.network->hold = false;
    h.network->release();
    EXPECT_FALSE(h.fields().testingPeerId);
    EXPECT_EQ(h.dialogs->notes, QStringList{h.l10n().peerTestOk("Device a")});

    // Marking "a" unreachable makes the fake fail with a timeout, which fills the popup, its error
    // and its suggestion.
    h.network->unreachable.insert("a");
    auto failing = h.home.pairing->testPeer(device("a"));
    h.settle();
    EXPECT_FALSE(h.fields().testingPeerId) << "cleared after a failure too";
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not connect to Device a."});
    EXPECT_EQ(h.dialogs->popupErrors, QStringList{"Could not reach the device: timed out"});
    EXPECT_EQ(h.dialogs->suggestions,
              QStringList{"Make sure both devices are online and on the same network, then try again. If needed, "
                          "reconnect the device."});
    h.dialogs->closePopup();
}

// Removal clears the selection and drops the device's sync profiles from state and storage, but
// lastDeviceId keeps pointing at it.
TEST(HomeRemovePeer, ForgetsTheDeviceItsSelectionAndItsProfilesButKeepsTheLastDevice) {
    Paired h;
    h.setPeers({device("a"), device("b")});
    h.home.state->update([](HomeFields &f) {
        f.selectedPeerId = QStringLiteral("a");
        f.lastDeviceId = QStringLiteral("a");
        f.syncConfigs = {SyncConfig{"s1", SyncSource::gallery, "a", {}}, SyncConfig{"s2", SyncSource::gallery, "b", {}}};
    });
    h.home.pairing->removePeer(device("a"));
    h.settle();
    EXPECT_EQ(idsOf(h.fields().peers), QStringList{"b"});
    EXPECT_FALSE(h.fields().selectedPeerId);
    EXPECT_EQ(h.fields().lastDeviceId, QStringLiteral("a"));
    ASSERT_EQ(h.fields().syncConfigs.size(), 1);
    EXPECT_EQ(h.fields().syncConfigs.first().id, QStringLiteral("s2"));
    EXPECT_EQ(h.storedIds(), QStringList{"b"});
    // Checks the raw stored JSON text: "s1" must not appear anywhere in it.
    EXPECT_EQ(h.preferences.getString("sync_configs")->indexOf("s1"), -1);
    EXPECT_EQ(h.dialogs->notes, QStringList{h.l10n().peerRemoved("Device a")});
}

TEST(HomePeerNames, NotesCutLongNamesPutThemOnOneLineAndIsolateThem) {
    Paired h;
    // The name is 60 x's, a newline, "line two " and 60 y's, so it is both too long and spread
    // over two lines.
    QrPeer longName(QStringLiteral("l"), QString(60, 'x') + QStringLiteral("\nline two ") + QString(60, 'y'),
                    QStringLiteral("linux"), QStringLiteral("192.168.1.2"), QString(64, 'a'), {}, 42443, farFuture());
    h.home.pairing->removePeer(longName);
    // notes gets one line with an ellipsis; shownNotes holds the exact localized text built from
    // shortPeerName.
    const QString note = h.dialogs->notes.first();
    EXPECT_FALSE(note.contains(QLatin1Char('\n')));
    EXPECT_TRUE(note.contains(QStringLiteral("…")));
    const QString shown = shortPeerName(longName.deviceName());
    EXPECT_EQ(h.dialogs->shownNotes.first(), h.l10n().peerRemoved(shown));
    EXPECT_TRUE(isWholeIsolate(shown)) << "reads as written in a right-to-left sentence too";
    // With the isolate marks removed, the text is exactly shortPeerNameLength long and keeps both
    // ends, so the cut falls in the middle.
    const QString read = withoutIsolates(shown);
    EXPECT_EQ(read.size(), shortPeerNameLength);
    EXPECT_TRUE(read.startsWith(QStringLiteral("xxx")) && read.endsWith(QStringLiteral("yyy")));
}
