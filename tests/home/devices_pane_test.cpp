// The Devices pane over the home controllers and their fakes.
#include "home_fakes.h"

#include "app/home/pairing_controller.h"
#include "app/screens/device_panes.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/screen_scope.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace hometest;
using namespace quaylet;

namespace {

// An expiry far in the future for every peer these tests pair.
QDateTime farFuture() { return QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC); }

// Two members are named home: this struct's QWidget window and Harness::home, the controllers. The
// constructor names the latter as this->Harness::home. make() builds the controllers without
// initState, so the fields start from their defaults.
struct PaneHarness : Harness {
    QWidget *home = new QWidget;
    ScreenScope scope{home, clock, {QStringLiteral("en")}};
    MobileDevices *pane = nullptr;

    PaneHarness() {
        make();
        pane = new MobileDevices(this->Harness::home, 16, home);
        scope.resize(420, 800);
        scope.show();
        pane->resize(400, 780);
        pane->show();
        // The pane is refreshed once so its widgets reflect the initial fields before any test
        // reads them.
        pane->refresh();
    }
    // Every test change goes through the state, settles events, then refreshes the pane, so the
    // widgets show the edited fields when read right after.
    void change(const std::function<void(HomeFields &)> &edit) {
        Harness::home.state->update(edit);
        settle();
        pane->refresh();
    }
};

} // namespace

TEST(DevicesPane, TheReceivingStripShowsOnOnlyWithAWorkingIdentity) {
    PaneHarness h;
    const AppLocalizations &l = h.dialogs->localizations();
    // The switch and glyph are on only when receiving is set and the identity did not fail. An
    // identity failure shows the unavailable hint whether receiving is set or not.
    const struct {
        bool receiving, identityFailed, on;
        QString title, hint;
    } cases[] = {
        {true, false, true, l.receivingOn(), l.receiveCodeScan()},
        {false, false, false, l.receivingOff(), l.receiveCodeOff()},
        {true, true, false, l.receivingOff(), l.receivingUnavailable()},
        {false, true, false, l.receivingOff(), l.receivingUnavailable()},
    };
    for (const auto &c : cases) {
        // Each case writes both flags, so no row depends on what the case before it left.
        h.change([&c](HomeFields &f) {
            f.receiving = c.receiving;
            f.identityFailed = c.identityFailed;
        });
        EXPECT_EQ(h.pane->receivingGlyph()->isOn(), c.on);
        EXPECT_EQ(h.pane->receivingSwitch()->isOn(), c.on);
        EXPECT_EQ(h.pane->receivingTitle()->text(), c.title);
        EXPECT_EQ(h.pane->receivingHint()->text(), c.hint);
    }
}

TEST(DevicesPane, SelectingAndTestingGoThroughThePairingControllerAndShowOnRefresh) {
    PaneHarness h;
    h.change([](HomeFields &f) {
        f.localPeer = peerNamed("me", farFuture());
        f.peers = {peerNamed("a", farFuture()), peerNamed("b", farFuture())};
    });
    ConnectedDeviceList *list = h.pane->deviceList();
    // The click selects through the pairing controller. The field changes after settling, but the
    // list title changes only once the pane is refreshed.
    QTest::mouseClick(list->rowOf("b"), Qt::LeftButton);
    h.settle();
    EXPECT_EQ(h.fields().selectedPeerId, QStringLiteral("b"));
    h.pane->refresh();
    EXPECT_EQ(withoutIsolates(list->title()), QStringLiteral("Device b"));

    // With hold set, FakePeerNetwork parks the test call on a completer, leaving it running so the
    // disabled Test button can be observed.
    h.network->hold = true;
    list->testButton()->click();
    h.settle();
    h.pane->refresh();
    EXPECT_FALSE(list->testButton()->isEnabled()) << "while the test runs";
    // hold is cleared before release so nothing new is parked; release then completes the parked
    // call and drains events.
    h.network->hold = false;
    h.network->release();
    h.pane->refresh();
    EXPECT_TRUE(list->testButton()->isEnabled());
    // Exactly one connection test ran, for the selected device b.
    EXPECT_EQ(h.network->tests, QStringList{"b"});

    // After deletion, b has no row, and with no selection the title falls back to the select
    // prompt.
    list->deleteButton()->click();
    h.settle();
    h.pane->refresh();
    EXPECT_FALSE(list->rowOf("b"));
    EXPECT_EQ(list->title(), h.dialogs->localizations().selectADevice());
}

// A Space pressed on Test disables that button. If focus then moved on to Delete, a second Space
// would unpair the device; the test checks it does not.
TEST(DevicesPane, ASpaceAfterTestByKeyboardDeletesNothing) {
    PaneHarness h;
    installKeyboardFocusMarker(*qApp);
    h.scope.activateWindow();
    // Keyboard focus and key clicks only act in the active window, so the test waits for
    // activation before focusing Test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.scope, 2000));
    h.change([](HomeFields &f) {
        f.localPeer = peerNamed("me", farFuture());
        f.peers = {peerNamed("a", farFuture()), peerNamed("b", farFuture())};
        f.selectedPeerId = QStringLiteral("a");
    });
    ConnectedDeviceList *list = h.pane->deviceList();
    h.network->hold = true;
    list->testButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list->testButton(), Qt::Key_Space);
    h.settle();
    h.pane->refresh(); // the test runs: Test is off
    ASSERT_FALSE(list->testButton()->isEnabled());
    EXPECT_FALSE(list->deleteButton()->hasFocus());
    // The second Space goes to whatever widget now holds focus, as a user's next key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    h.settle();
    h.pane->refresh();
    EXPECT_EQ(h.fields().peers.size(), 2) << "the device is still paired";
    h.network->hold = false;
    h.network->release();
    h.pane->refresh();
    // Once the held test completes and Test is enabled again, focus returns to it.
    EXPECT_TRUE(list->testButton()->hasFocus()) << "back on Test once it ran";
}

// findNearby opens the scanner page through the pairing dialogs. That page stays pending until
// answerScan completes it; nullopt ends it as cancelled, so scanNetwork can then start a sweep.
TEST(DevicesPane, DiscoveryButtonsStartTheScannerPageAndTheSweep) {
    PaneHarness h;
    h.change([](HomeFields &f) { f.localPeer = peerNamed("me", farFuture()); });
    h.pane->findChild<QPushButton *>(QStringLiteral("findNearby"))->click();
    h.settle();
    EXPECT_EQ(h.pairingDialogs->scans, 1);
    h.pairingDialogs->answerScan(std::nullopt);
    h.pane->findChild<QPushButton *>(QStringLiteral("scanNetwork"))->click();
    h.settle();
    EXPECT_EQ(h.network->sweeps, 1);
}

// The switch turns receiving off and posts a note. The code button refuses with a note while
// receiving is off. After the switch is turned back on, the same button shows the code dialog
// exactly once.
TEST(DevicesPane, TheSwitchAndTheCodeButtonReachTheReceivingController) {
    PaneHarness h;
    h.change([](HomeFields &f) {
        f.receiving = true;
        f.localPeer = peerNamed("me", farFuture());
    });
    QTest::mouseClick(h.pane->receivingSwitch(), Qt::LeftButton);
    h.settle();
    h.pane->refresh();
    EXPECT_FALSE(h.fields().receiving);
    EXPECT_FALSE(h.pane->receivingSwitch()->isOn());
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Receiving is off. This device is no longer accepting files."));

    QTest::mouseClick(h.pane->findChild<QPushButton *>(QStringLiteral("showReceive")), Qt::LeftButton);
    h.settle();
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Receiving is off. Turn it on before showing your QR code."));
    QTest::mouseClick(h.pane->receivingSwitch(), Qt::LeftButton);
    h.settle();
    EXPECT_TRUE(h.fields().receiving);
    QTest::mouseClick(h.pane->findChild<QPushButton *>(QStringLiteral("showReceive")), Qt::LeftButton);
    h.settle();
    EXPECT_EQ(h.receiveCode->shownFingerprints.size(), 1);
}
