/*
 * Tests the home screen's start-up and lifecycle behaviour through a Harness of fakes: splash
 * timing, identity loading and its failure popup, restores that wait for that popup, restarts on
 * return to the foreground, disposal, batching of state changes and the finished blink. Each test
 * builds its own Harness, then calls either start() for the full start-up or make() for
 * controllers without start-up. It drives time with the fake clock and calls settle() between each
 * action and its checks. Failures and delays are injected by setting counters on the fake transfer
 * service before the call that triggers a load, and results are read from fields(), the fake
 * dialogs, the transfer fake and the advertiser.
 */
#include "home_fakes.h"

#include "app/home/pairing_controller.h"
#include "app/home/receiving_controller.h"
#include "app/home/sync_controller.h"
#include "tests/support/test_support.h"

#include <QSignalSpy>

#include <nlohmann/json.hpp>

using namespace hometest;
using namespace quaylet;

namespace {

// A fixed UTC date far ahead, passed as the date argument of peerNamed for every saved peer these
// tests build.
QDateTime farFuture() { return QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC); }

// Serialises peers as one JSON array in list order, the text the tests store under saved_peers;
// ordered_json keeps each peer's keys in the order toJson produced them.
QString peersText(const QList<QrPeer> &peers) {
    auto list = nlohmann::ordered_json::array();
    for (const auto &peer : peers) list.push_back(peer.toJson());
    return QString::fromStdString(list.dump());
}

// Device ids in list order, so restored peers can be compared as a plain string list.
QStringList idsOf(const QList<QrPeer> &peers) {
    QStringList ids;
    for (const auto &peer : peers) ids << peer.deviceId();
    return ids;
}

} // namespace

// One splash case: name becomes the test-name suffix, startupMs is the injected identity delay,
// and leavesAtMs is the first fake-clock time at which the splash must be done.
struct SplashCase {
    const char *name;
    int startupMs; // -1: start-up waits on an error popup
    qint64 leavesAtMs;
};

class SplashTiming : public ::testing::TestWithParam<SplashCase> {};

// Checks the boundary to the millisecond: at leavesAtMs - 1 the splash still shows, and one
// millisecond later it is done.
TEST_P(SplashTiming, LeavesAfterStartupBetweenTheShortestAndLongestStay) {
    const SplashCase c = GetParam();
    Harness h;
    // A negative start-up time injects one identity failure instead of a delay, so start-up blocks
    // on the error popup.
    if (c.startupMs < 0) h.transfer->identityFailures = 1;
    else h.transfer->identityDelay = std::chrono::milliseconds(c.startupMs);
    h.start();
    h.clock.advance(std::chrono::milliseconds(c.leavesAtMs - 1));
    h.settle();
    EXPECT_FALSE(h.fields().splashDone) << "still there 1 ms before " << c.leavesAtMs << " ms";
    h.clock.advance(1ms);
    h.settle();
    EXPECT_TRUE(h.fields().splashDone) << "gone at " << c.leavesAtMs << " ms";
    if (c.startupMs < 0) {
        EXPECT_TRUE(h.dialogs->popupOpen()) << "the popup stays above the home layout";
        // The popup is never closed in this case, so start-up stays incomplete even though the
        // splash has left.
        EXPECT_FALSE(h.home.startup->startup().isCompleted());
    }
}

// The cases pin the rule: a 200 ms start-up still leaves at 1800 ms, a 2500 ms start-up leaves the
// moment it ends, and a start-up stuck on a popup leaves at 3000 ms regardless.
INSTANTIATE_TEST_SUITE_P(Home, SplashTiming,
                         ::testing::Values(SplashCase{"quick", 200, 1800}, SplashCase{"slow", 2500, 2500},
                                           SplashCase{"never", -1, 3000}),
                         [](const auto &info) { return std::string(info.param.name); });

// Peers, last device and sync configs sit in preferences before start; none is restored while the
// identity popup is open, and all three appear once it closes.
TEST(HomeStartup, IdentityFailureShowsOnePopupAndTheRestoresWaitForIt) {
    Harness h;
    const QrPeer saved = peerNamed(QStringLiteral("saved"), farFuture());
    h.preferences.setString(QStringLiteral("saved_peers"), peersText({saved}));
    h.preferences.setString(QStringLiteral("last_send_device"), QStringLiteral("saved"));
    h.preferences.setString(QStringLiteral("sync_configs"),
                            QStringLiteral(R"([{"id":"p1","source":"gallery","peerId":"saved"}])"));
    h.transfer->identityFailures = 1;
    h.start();

    EXPECT_TRUE(h.fields().identityFailed);
    EXPECT_TRUE(h.fields().receivingReady);
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not start receiving."});
    EXPECT_EQ(h.dialogs->popupErrors, QStringList{"port 42443 is taken"});
    EXPECT_TRUE(h.fields().peers.isEmpty());
    EXPECT_FALSE(h.fields().lastDeviceId);
    EXPECT_TRUE(h.fields().syncConfigs.isEmpty());
    // A failed identity load advertises nothing.
    EXPECT_TRUE(h.advertiser->calls.isEmpty());

    // Closing the popup releases the restores that were waiting on it, which completes start-up.
    h.dialogs->closePopup();
    EXPECT_EQ(idsOf(h.fields().peers), QStringList{"saved"});
    EXPECT_EQ(h.fields().lastDeviceId, QStringLiteral("saved"));
    ASSERT_EQ(h.fields().syncConfigs.size(), 1);
    EXPECT_EQ(h.fields().syncConfigs.first().id, QStringLiteral("p1"));
    EXPECT_TRUE(h.home.startup->startup().isCompleted());
    // Restoring after the popup adds no second popup.
    EXPECT_EQ(h.dialogs->popups.size(), 1);
}

// A normal start loads the identity once with the flag true, the same flag that is false when
// receiving is off, and advertises the local device id.
TEST(HomeStartup, StartsReceivingAndAdvertisesTheLoadedIdentity) {
    Harness h;
    h.start();
    ASSERT_TRUE(h.fields().localPeer);
    EXPECT_EQ(h.fields().deviceName, QStringLiteral("Device local-device"));
    EXPECT_EQ(h.fields().receivedFolder, QStringLiteral("/home/user/Documents/Quaylet"));
    EXPECT_FALSE(h.fields().libraryLoading);
    EXPECT_EQ(h.transfer->identityLoads, QList<bool>{true});
    EXPECT_EQ(h.advertiser->calls, QStringList{"start local-device"});
    EXPECT_TRUE(h.dialogs->popups.isEmpty());
}

// A popup requested while another is open is dropped, not queued: Second never appears, and Third
// shows only because First was closed before it.
TEST(HomeStartup, ErrorPopupsShowOneAtATime) {
    Harness h;
    h.make();
    auto error = std::make_exception_ptr(platform::NetworkError(QStringLiteral("down")));
    auto first = h.home.state->showErrorPopup(QStringLiteral("First."), error);
    h.settle();
    auto second = h.home.state->showErrorPopup(QStringLiteral("Second."), error);
    h.settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"First."});
    h.dialogs->closePopup();
    EXPECT_FALSE(h.fields().errorShowing);
    auto third = h.home.state->showErrorPopup(QStringLiteral("Third."), error);
    h.settle();
    EXPECT_EQ(h.dialogs->popups, (QStringList{"First.", "Third."}));
    h.dialogs->closePopup();
}

// Three overlapping calls make exactly two loads and never two at once: the first runs, the other
// two share one follow-up load, and every caller gets true.
TEST(HomeIdentity, LoadsNeverOverlapAndARequestDuringOneRunsOnceMore) {
    Harness h;
    h.transfer->identityDelay = 100ms;
    h.make();
    std::vector<bool> results;
    // Starts the given load and records its answer when it finishes.
    auto collect = [&results](QCoro::Task<bool> task) -> QCoro::Task<void> { results.push_back(co_await task); };
    auto a = collect(h.home.identity->loadIdentity());
    auto b = collect(h.home.identity->loadIdentity());
    auto c = collect(h.home.identity->loadIdentity());
    // 300 ms covers two 100 ms loads run back to back.
    h.clock.advance(300ms);
    h.settle();
    EXPECT_EQ(h.transfer->identityLoads.size(), 2) << "three requests, one load and one more after it";
    EXPECT_EQ(h.transfer->mostIdentityLoadsAtOnce, 1);
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
}

// After a successful start, a failing reload answers false, sets identityFailed and leaves
// localPeer unchanged.
TEST(HomeIdentity, AFailedLoadAnswersFalseAndKeepsThePreviousIdentity) {
    Harness h;
    h.start();
    const auto before = h.fields().localPeer;
    h.transfer->identityFailures = 1;
    bool result = true;
    auto load = [&result, &h]() -> QCoro::Task<void> { result = co_await h.home.identity->loadIdentity(); };
    auto task = load();
    h.settle();
    // The failure opens the error popup, which is closed before the checks.
    h.dialogs->closePopup();
    EXPECT_FALSE(result);
    EXPECT_TRUE(h.fields().identityFailed);
    EXPECT_EQ(h.fields().localPeer, before);
}

// With receiving off before initState, the identity still loads, with the flag false, and nothing
// is advertised.
TEST(HomeIdentity, WithReceivingOffTheListenerStaysClosedAndNothingIsAdvertised) {
    Harness h;
    h.make();
    h.home.state->update([](HomeFields &f) { f.receiving = false; });
    h.home.startup->initState();
    h.settle();
    EXPECT_EQ(h.transfer->identityLoads, QList<bool>{false});
    EXPECT_TRUE(h.fields().localPeer);
    EXPECT_TRUE(h.advertiser->calls.isEmpty());
}

// One return-to-foreground case: the state before resuming plus the expected restarts and extra
// identity loads; the defaults describe a started, receiving, listening app with no connections.
struct ForegroundCase {
    const char *name;
    bool started = true; // start-up has looked up the received folder
    bool receiving = true;
    bool listening = true;
    int connections = 0;
    bool identityFailed = false;
    int restarts = 0;
    int loads = 1; // identity loads the return makes
};

// Per row: a restart only for a down listener or a failed last load, and none while a connection
// is open; one identity load per return unless receiving is off or start-up never ran; the
// received files are listed again in every row.
TEST(HomeLifecycle, ARestartOnlyForADownListenerOrAFailedLoadAndNeverUnderAConnectedPeer) {
    const ForegroundCase cases[] = {
        {.name = "listening, nobody connected: the identity alone"},
        {.name = "listener down", .listening = false, .restarts = 1},
        {.name = "last load failed", .identityFailed = true, .restarts = 1},
        {.name = "last load failed, a peer between two files", .connections = 1, .identityFailed = true},
        {.name = "listening, two peers connected", .connections = 2},
        {.name = "receiving off", .receiving = false, .loads = 0},
        {.name = "before the received folder was looked up", .started = false, .loads = 0},
    };
    for (const ForegroundCase &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // make() skips start-up, so the received folder has not been looked up.
        if (c.started) h.start();
        else h.make();
        h.home.state->update([&c](HomeFields &f) {
            f.receiving = c.receiving;
            f.identityFailed = c.identityFailed;
        });
        h.transfer->listening = c.listening;
        h.transfer->connections = c.connections;
        // Counts are taken after start, so only what the resume adds is compared.
        const int loads = int(h.transfer->identityLoads.size());
        const int listings = h.transfer->listings;
        h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
        h.settle();
        EXPECT_EQ(h.transfer->restarts, c.restarts);
        EXPECT_EQ(h.transfer->identityLoads.size() - loads, c.loads);
        EXPECT_EQ(h.transfer->listings, listings + 1) << "received files are read again on every return";
        EXPECT_TRUE(h.dialogs->popups.isEmpty());
    }
}

// The first resume restarts the listener and the fake then reports listening, so later returns
// only reload the identity: 1 load from start plus 5 from resumes makes 6.
TEST(HomeLifecycle, FiveReturnsWithTheListenerDownRestartItOnce) {
    Harness h;
    h.start();
    h.transfer->listening = false;
    for (int i = 0; i < 5; ++i) {
        h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
        h.settle();
    }
    EXPECT_EQ(h.transfer->restarts, 1);
    EXPECT_TRUE(h.transfer->listening);
    EXPECT_EQ(h.transfer->identityLoads.size(), 6);
}

// Five failing returns in a row give only one popup; a success in between clears identityFailed,
// so the next failure shows a second one.
TEST(HomeLifecycle, AFailingLoadShowsOnePopupForFiveReturnsAndANewFailureAgain) {
    Harness h;
    h.start();
    h.transfer->identityFailures = 5;
    for (int i = 0; i < 5; ++i) {
        h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
        h.settle();
        h.dialogs->closePopup();
    }
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not start receiving."});
    EXPECT_TRUE(h.fields().identityFailed);

    // The five injected failures are used up, so this return loads successfully.
    h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
    h.settle();
    EXPECT_FALSE(h.fields().identityFailed);
    h.transfer->identityFailures = 1;
    h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
    h.settle();
    EXPECT_EQ(h.dialogs->popups.size(), 2) << "it worked in between, so this failure is news";
    h.dialogs->closePopup();
}

// An inactive state causes no restart, load or listing; the single load is the one from start-up.
TEST(HomeLifecycle, OtherLifecycleStatesDoNothing) {
    Harness h;
    h.start();
    const int listings = h.transfer->listings;
    h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::inactive);
    h.settle();
    EXPECT_EQ(h.transfer->restarts, 0);
    EXPECT_EQ(h.transfer->identityLoads.size(), 1);
    EXPECT_EQ(h.transfer->listings, listings);
}

// Shared files are asked for once at start, not on inactive, and on each resume whether receiving
// is on or off: 1 + 2 = 3.
TEST(HomeLifecycle, SharedFilesAreAskedForAtStartUpAndOnEveryReturnToTheForeground) {
    Harness h;
    h.start();
    EXPECT_EQ(h.sharedFileAsks, 1) << "at start-up";
    h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::inactive);
    h.settle();
    EXPECT_EQ(h.sharedFileAsks, 1);
    h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
    h.settle();
    h.home.state->update([](HomeFields &f) { f.receiving = false; });
    h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
    h.settle();
    EXPECT_EQ(h.sharedFileAsks, 3) << "on every return, receiving on or off";
    EXPECT_TRUE(h.fields().picked.isEmpty()) << "none is ever shared in on this desktop";
}

// Disposing while the 500 ms identity load is pending releases a paused sync run and disposes the
// advertiser; after 4 s nothing from start-up has landed, and no change signal or timer is left.
TEST(HomeLifecycle, DisposalDuringAWaitChangesNothingAfterwards) {
    Harness h;
    h.transfer->identityDelay = 500ms;
    h.preferences.setString(QStringLiteral("saved_peers"), peersText({peerNamed("saved", farFuture())}));
    h.start();
    h.home.state->update([](HomeFields &f) { f.syncPause = platform::VoidCompleter(); });
    // Kept as a copy because dispose clears the field, and its completion must still be checked.
    const platform::VoidCompleter pause = *h.fields().syncPause;
    h.settle();
    // The spy is attached after settle, so only changes after dispose are counted.
    QSignalSpy changes(h.home.state.get(), &detail::QuayletHomeState::changed);

    h.home.startup->dispose();
    EXPECT_TRUE(pause.isCompleted()) << "a paused sync run is released";
    EXPECT_FALSE(h.fields().syncPause);
    EXPECT_TRUE(h.advertiser->calls.contains("dispose"));
    h.clock.advance(4s);
    h.settle();
    EXPECT_FALSE(h.fields().localPeer);
    EXPECT_TRUE(h.fields().peers.isEmpty());
    EXPECT_FALSE(h.fields().splashDone);
    EXPECT_TRUE(h.dialogs->popups.isEmpty());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(h.clock.pendingTimers(), 0) << "the prune timer is gone";
}

// A thousand updates in one turn reach the views as a single changed signal carrying the last
// value, 999.
TEST(HomeState, ChangesReachTheViewsOncePerTurn) {
    Harness h;
    h.make();
    QSignalSpy changes(h.home.state.get(), &detail::QuayletHomeState::changed);
    for (int i = 0; i < 1000; ++i) h.home.state->update([i](HomeFields &f) { f.mediaPage = i; });
    h.settle();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(h.fields().mediaPage, 999);
}

// The blink stays on 2 s after the latest start: restarting at 900 ms moves the end to 2900 ms, so
// it is on at 2800 and off at 2900. A later start adds one notification, and dispose drops the
// pending end without notifying, so active() stays true.
TEST(HomeState, FinishedBlinkStaysOnTwoSecondsAfterTheLastStartAndNotifiesTwice) {
    platform::FakeClock clock;
    int notifications = 0;
    FinishedBlink blink(clock, [&notifications] { ++notifications; });
    blink.start();
    EXPECT_TRUE(blink.active());
    clock.advance(900ms);
    blink.start();
    clock.advance(1900ms);
    EXPECT_TRUE(blink.active());
    clock.advance(100ms);
    EXPECT_FALSE(blink.active());
    EXPECT_EQ(notifications, 2);
    blink.start();
    blink.dispose();
    clock.advance(3s);
    EXPECT_TRUE(blink.active()) << "a disposed blink is forgotten without a word";
    EXPECT_EQ(notifications, 3);
}

// The state's blink starts when a tracked row leaves transferring, as seen by syncTransferService;
// a failed row counts too and restarts the window, ending at 900 + 2000 = 2900 ms.
TEST(HomeState, TheBlinkRunsUntilTwoSecondsAfterTheLastTransferEnded) {
    Harness h;
    h.make();
    detail::QuayletHomeState &state = *h.home.state;
    auto send = [&state](const QString &id) {
        auto row = std::make_shared<TransferItem>(id, QStringLiteral("a.txt"), QStringLiteral("Desk"), 10);
        row->status = TransferStatus::transferring;
        state.update([&row](HomeFields &f) { addToHistory(f.transfers, row); });
        // Each status change is followed by syncTransferService, and the blink is read right after
        // it.
        state.syncTransferService();
        return row;
    };
    auto first = send("1");
    EXPECT_FALSE(state.finishedBlink().active());
    first->status = TransferStatus::complete;
    state.syncTransferService();
    EXPECT_TRUE(state.finishedBlink().active());

    h.clock.advance(900ms);
    auto second = send("2");
    second->status = TransferStatus::failed;
    state.syncTransferService();
    h.clock.advance(1900ms);
    EXPECT_TRUE(state.finishedBlink().active());
    h.clock.advance(100ms);
    EXPECT_FALSE(state.finishedBlink().active());

    state.clearHistory();
    EXPECT_TRUE(h.fields().transfers.isEmpty());
}
