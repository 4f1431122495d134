// The blocks of the Devices pane: the paired-device card, the discovery
// actions, the any-device note and the platform icons.
#include "device_screen_fixture.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/clamped_text.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/device_panes.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quaylet;
using namespace devicescreens;

namespace {

// Every row is expected to hold a ClampedText named deviceStatus; the tests compare its text
// against the testing and ready strings.
QString statusOf(QWidget *row) { return row->findChild<ClampedText *>(QStringLiteral("deviceStatus"))->text(); }

} // namespace

// The match ignores case: "MacOS" gives the same icon as "macos". An empty word, "unknown" and any
// unlisted word all fall back to devicesOther.
TEST(PlatformIcon, ByLowerCasedPlatformWordWithAGenericFallback) {
    const std::pair<const char *, icons::Icon> cases[] = {
        {"android", icons::Icon::android},       {"ios", icons::Icon::phoneIphone},
        {"macos", icons::Icon::desktopMac},      {"MacOS", icons::Icon::desktopMac},
        {"windows", icons::Icon::desktopWindows}, {"linux", icons::Icon::terminal},
        {"web", icons::Icon::language},          {"", icons::Icon::devicesOther},
        {"unknown", icons::Icon::devicesOther},  {"beos", icons::Icon::devicesOther},
    };
    // Streaming the platform word names the failing case.
    for (const auto &[platform, icon] : cases) EXPECT_EQ(platformIcon(platform), icon) << platform;
}

// Each callback is recorded as a "verb id" string in calls, and the connect-pair callback stores
// the chosen ids in connected, so a test can check which callback ran, in what order and for which
// device.
class DeviceListFixture : public ScreenFixture {
protected:
    // Compared as a whole list, so both the order of the callbacks and any extra call make a test
    // fail.
    QStringList calls;
    // Stays empty until onConnectPair runs, which lets a test tell a dismissed pairing dialog from
    // a completed one.
    std::optional<std::pair<QString, QString>> connected;
    ConnectedDeviceList *list = nullptr;

    void SetUp() override {
        ScreenFixture::SetUp();
        list = new ConnectedDeviceList(
            AppLocalizations::of(home),
            {.onSelectPeer = [this](const QrPeer &p) { calls << "select " + p.deviceId(); },
             .onTestPeer = [this](const QrPeer &p) { calls << "test " + p.deviceId(); },
             .onRemovePeer = [this](const QrPeer &p) { calls << "remove " + p.deviceId(); },
             .onConnectPair = [this](QrPeer a, QrPeer b) { return connect(a, b); }},
            home);
        list->resize(340, 400);
        // Shown so that the isVisibleTo, focus and geometry checks below see laid-out widgets.
        list->show();
    }
    // Records both ids, then finishes without suspending.
    QCoro::Task<void> connect(QrPeer a, QrPeer b) {
        connected = std::pair{a.deviceId(), b.deviceId()};
        co_return;
    }
    const AppLocalizations &l10n() const { return AppLocalizations::of(home); }
};

TEST_F(DeviceListFixture, HeaderAndActionsFollowTheDevicesTheSelectionAndATestRunning) {
    // peers, selected and testing are passed straight to setPeers; title and the three flags are
    // the expected header text and enabled states of the Test, Delete and Connect buttons.
    struct Case {
        const char *name;
        QList<QrPeer> peers;
        std::optional<QString> selected;
        std::optional<QString> testing;
        QString title;
        bool test, remove, connect;
    };
    // Connect needs at least two peers: one peer keeps it disabled, two enable it. A selected id
    // that is not among the peers ("gone") counts as no selection. When a test runs for "a" while
    // "b" is selected, Test is disabled but Delete stays enabled.
    const std::vector<Case> cases = {
        {"nothing paired", {}, {}, {}, l10n().devicesTitle(), false, false, false},
        {"one, not selected", {device("a")}, {}, {}, l10n().selectADevice(), false, false, false},
        {"two, none selected", {device("a"), device("b")}, {}, {}, l10n().selectADevice(), false, false, true},
        {"a selection no longer paired", {device("a"), device("b")}, QStringLiteral("gone"), {}, l10n().selectADevice(),
         false, false, true},
        {"selected", {device("a"), device("b")}, QStringLiteral("b"), {}, QStringLiteral("Device b"), true, true, true},
        {"a test runs for another device", {device("a"), device("b")}, QStringLiteral("b"), QStringLiteral("a"),
         QStringLiteral("Device b"), false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One list serves every case in turn, so each case also checks that setPeers replaces the
        // state left by the previous one.
        list->setPeers(c.peers, c.selected, c.testing);
        EXPECT_EQ(withoutIsolates(list->title()), c.title);
        EXPECT_EQ(list->testButton()->isEnabled(), c.test);
        EXPECT_EQ(list->deleteButton()->isEnabled(), c.remove);
        EXPECT_EQ(list->connectButton()->isEnabled(), c.connect);
        // The empty-state row is visible only when no peer is paired.
        EXPECT_EQ(child<QWidget>(list, "noDevicesRow")->isVisibleTo(list), c.peers.isEmpty());
        for (const QrPeer &peer : c.peers) {
            QWidget *row = list->rowOf(peer.deviceId());
            ASSERT_TRUE(row);
            const bool isSelected = c.selected == peer.deviceId();
            EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("selectedMark"))->isVisibleTo(row), isSelected);
            // Only the row whose id matches testing shows the testing text; every other row shows
            // the ready text.
            EXPECT_EQ(statusOf(row), c.testing == peer.deviceId() ? l10n().testingConnection() : l10n().peerPinnedReady());
        }
    }
}

TEST_F(DeviceListFixture, RowsSelectByClickAndKeysAndActionsReportTheSelectedDevice) {
    list->setPeers({device("a"), device("b"), device("c")}, QStringLiteral("b"), std::nullopt);
    QWidget *a = list->rowOf("a");
    // A click only reports the row through onSelectPeer. The selection passed to setPeers stays
    // "b", which is why Test and Delete later report b.
    QTest::mouseClick(a, Qt::LeftButton);
    a->setFocus();
    // The arrow key moves focus to the next row and calls nothing back.
    QTest::keyClick(a, Qt::Key_Down);
    EXPECT_EQ(list->window()->focusWidget(), list->rowOf("b"));
    QTest::keyClick(list->rowOf("b"), Qt::Key_Down);
    // Return and Space each select the focused row, which gives the two "select c" entries.
    QTest::keyClick(list->rowOf("c"), Qt::Key_Return);
    QTest::keyClick(list->rowOf("c"), Qt::Key_Space);
    list->testButton()->click();
    list->deleteButton()->click();
    EXPECT_EQ(calls, (QStringList{"select a", "select c", "select c", "test b", "remove b"}));
}

TEST_F(DeviceListFixture, TabGoesThroughTheCardFromTopToBottom) {
    auto *before = new QPushButton(QStringLiteral("before"), home); // made before the rows, as the pane's note is
    list->setPeers({device("a"), device("b")}, QStringLiteral("a"), std::nullopt);
    // The second update puts c before the rows that already exist, so the check shows that Tab
    // follows the list's order and not the order in which the rows were made.
    list->setPeers({device("c"), device("a"), device("b")}, QStringLiteral("a"), std::nullopt);
    const QList<QWidget *> expected = {list->testButton(), list->deleteButton(), list->rowOf("c"), list->rowOf("a"),
                                       list->rowOf("b"), list->connectButton()};
    // For each neighbouring pair, the walk skips widgets that take no Tab focus; the next tab stop
    // reached must be the expected widget.
    for (qsizetype i = 0; i + 1 < expected.size(); ++i) {
        QWidget *next = expected[i]->nextInFocusChain();
        while (next != expected[i + 1] && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i + 1]) << i;
    }
    delete before;
}

// Rows are matched by device id: b keeps its widget, a's row is removed and c's new row is placed
// above b.
TEST_F(DeviceListFixture, UpdatesInPlaceKeepingTheRowsOfDevicesStillPaired) {
    list->setPeers({device("a"), device("b")}, std::nullopt, std::nullopt);
    QWidget *b = list->rowOf("b");
    list->setPeers({device("c"), device("b")}, std::nullopt, std::nullopt);
    EXPECT_EQ(list->rowOf("b"), b);
    EXPECT_FALSE(list->rowOf("a"));
    EXPECT_LT(list->rowOf("c")->y(), b->y()) << "rows follow the list's order";
}

TEST_F(DeviceListFixture, ConnectTwoDevicesPassesTheChosenPairAndClosingCallsNothing) {
    list->setPeers({device("a"), device("b"), device("c")}, std::nullopt, std::nullopt);
    list->connectButton()->click();
    // The dialog opens only after pending events run, so the events are drained before looking for
    // it.
    platform::drainEvents();
    auto *dialog = qobject_cast<ConnectPairDialog *>(openDialog());
    ASSERT_TRUE(dialog);
    // Escape closes the dialog without calling onConnectPair.
    QTest::keyClick(dialog, Qt::Key_Escape);
    platform::drainEvents();
    EXPECT_FALSE(connected);

    list->connectButton()->click();
    platform::drainEvents();
    dialog = qobject_cast<ConnectPairDialog *>(openDialog());
    ASSERT_TRUE(dialog);
    // Toggled as c then a, the pair still arrives as ("a", "c"), not in the order of the taps.
    dialog->toggle("c");
    dialog->toggle("a");
    dialog->connectButton()->click();
    platform::drainEvents();
    ASSERT_TRUE(connected);
    EXPECT_EQ(*connected, (std::pair<QString, QString>{"a", "c"}));
    // Connecting calls none of the select, test or remove callbacks.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ScreenFixture, DiscoveryButtonsCallBackAndAButtonWithoutACallbackIsDisabled) {
    QStringList taps;
    // The third callback is empty, so its receive-code button is expected to be disabled, while
    // the other two report their taps.
    DeviceDiscoveryActions actions(AppLocalizations::of(home), [&taps] { taps << "nearby"; }, [&taps] { taps << "network"; }, {}, home);
    auto *nearby = child<QPushButton>(&actions, "findNearby");
    auto *network = child<QPushButton>(&actions, "scanNetwork");
    auto *qr = child<QPushButton>(&actions, "showReceive");
    ASSERT_TRUE(nearby && network && qr);
    EXPECT_EQ(nearby->toolTip(), AppLocalizations::of(home).deviceNearbyTooltip());
    EXPECT_EQ(qr->toolTip(), AppLocalizations::of(home).showReceiveCode());
    nearby->click();
    network->click();
    EXPECT_FALSE(qr->isEnabled());
    EXPECT_EQ(taps, (QStringList{"nearby", "network"}));
}

// The logos must load and appear in a fixed order; the first is drawn 34 wide and the last 28
// wide.
TEST_F(ScreenFixture, TheAnyDeviceNoteDrawsEveryLogoAndItsLinkOpensTheWebsite) {
    int opened = 0;
    AnyDeviceNote note(AppLocalizations::of(home), true, QUrl(QStringLiteral("https://quaylet.example/get")), [&opened] { ++opened; }, home);
    const QList<OsLogo *> logos = note.findChildren<OsLogo *>();
    QStringList names;
    for (OsLogo *logo : logos) {
        EXPECT_TRUE(logo->isValid()) << logo->asset().toStdString();
        // section('/', -1) keeps only the file name of the asset path.
        names << logo->asset().section(QLatin1Char('/'), -1);
    }
    EXPECT_EQ(names, (QStringList{"apple.svg", "android.svg", "windows.svg", "linux.svg", "ubuntu.svg", "debian.svg",
                                  "fedora.svg", "archlinux.svg", "opensuse.svg"}));
    EXPECT_EQ(logos.first()->width(), 34);
    EXPECT_EQ(logos.last()->width(), 28);
    // The link shows only the host part of the URL it was given.
    EXPECT_EQ(note.link()->text(), QStringLiteral("quaylet.example"));
    note.link()->click();
    // One click calls the open callback exactly once.
    EXPECT_EQ(opened, 1);
}
