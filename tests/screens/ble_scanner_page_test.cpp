// The Bluetooth scanner page over the fake Bluetooth roles.
#include "device_screen_fixture.h"

#include "app/devices/ble_discovery.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_registry.h"
#include "app/screens/ble_scanner_page.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/navigation_stack.h"
#include "platform/errors.h"
#include "tests/devices/fake_ble_roles.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace quaylet;
using namespace devicescreens;
using namespace std::chrono_literals;

namespace {

// The outer optional stays empty until the page's task finishes. The inner optional is empty when
// the page was left without choosing a device.
QCoro::Task<void> keepAnswer(QCoro::Task<std::optional<QString>> page, std::optional<std::optional<QString>> &answer) {
    answer = co_await page;
}

class ScannerFixture : public ScreenFixture {
protected:
    testsupport::FakeBleRoles roles;
    // Discovery runs over the fake roles and the fixture clock, so tests drive radio events
    // through roles.central and time through clock.advance.
    std::shared_ptr<BleDiscovery> discovery = std::make_shared<BleDiscovery>(roles, clock);
    std::optional<std::optional<QString>> answer;
    // Holds the task that awaits the page, so answer gets filled in when the page closes.
    std::optional<QCoro::Task<void>> running;

    BleScannerPage *open(std::shared_ptr<BleDiscovery> with) {
        // Draining events lets the page get pushed and shown. The top of the navigation stack is
        // returned, or null if the top is not a BleScannerPage.
        running.emplace(keepAnswer(openBleScannerPage(home, std::move(with)), answer));
        platform::drainEvents();
        return qobject_cast<BleScannerPage *>(scope.navigation().top());
    }
    BleScannerPage *open() { return open(discovery); }

    // A nearby device publishing `published` as its identity.
    void publish(const QString &id, const QByteArray &published) {
        testsupport::FakeBleDevice nearby;
        nearby.services = {{quaylet::detail::serviceUuid,
                            {{quaylet::detail::identityCharacteristicUuid, QStringLiteral("h-") + id, true}}}};
        // value is the identity text a read of the characteristic returns.
        nearby.value = published;
        // The map is keyed by id, so publishing under an id that already exists replaces that
        // device.
        roles.central->devices[id] = nearby;
    }
    void advertise(const QString &id) {
        // The advertisement carries the name "QL " + id and the short service uuid. Draining
        // events lets the page handle it before the test checks anything.
        roles.central->advertise(id, QStringLiteral("QL ") + id, {quaylet::detail::shortServiceUuid});
        platform::drainEvents();
    }
    static bool shown(BleScannerPage *page, const char *name) {
        // A child that is missing counts as not shown. A child that exists counts only if it would
        // be visible whenever the page is.
        auto *w = page->findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisibleTo(page);
    }
    QDialog *errorDialog() const { return scope.findChild<QDialog *>(QStringLiteral("actionableError")); }
};

// The identity text as a device might publish it: spaced out and with a key
// of its own, so it differs from the record's canonical text.
QByteArray publishedText(const QrPeer &peer) {
    // ordered_json keeps the key order. The extra key and the two-space indent make text that
    // names the same peer but differs from its encoded form.
    nlohmann::ordered_json json = peer.toJson();
    json["extra"] = true;
    return QByteArray::fromStdString(json.dump(2));
}

} // namespace

TEST(BleFailureMessage, TheStateErrorsOwnReasonElseBluetoothUnavailable) {
    const auto english = registeredAppLocalizations(u"en")(QStringLiteral("en"));
    const AppLocalizations &l10n = *english;
    // A non-blank reason from a BluetoothUnavailableError or a StateError is shown as it is. A
    // blank reason, any other error type, or a null exception_ptr falls back to bleUnavailable.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(BluetoothUnavailableError("Bluetooth is turned off.")), "Bluetooth is turned off."},
        {std::make_exception_ptr(BluetoothUnavailableError("")), l10n.bleUnavailable()},
        {std::make_exception_ptr(platform::StateError("the adapter went away")), "the adapter went away"},
        {std::make_exception_ptr(platform::StateError("  ")), l10n.bleUnavailable()},
        {std::make_exception_ptr(platform::NetworkError("timed out", true)), l10n.bleUnavailable()},
        {std::exception_ptr(), l10n.bleUnavailable()},
    };
    for (const auto &[error, message] : cases) EXPECT_EQ(bleFailureMessage(error, l10n), message);
}

TEST_F(ScannerFixture, ListsEachDeviceOnceAndAnswersTheRecordsOwnText) {
    BleScannerPage *page = open();
    ASSERT_TRUE(page);
    EXPECT_TRUE(shown(page, "spinner"));
    const QrPeer phone = device("phone");
    publish("p1", publishedText(phone));
    advertise("p1");
    advertise("p1");
    publish("p2", publishedText(phone)); // the same device id under another radio address
    advertise("p2");
    // p1 advertises twice and p2 once, both publishing the same peer, yet the page lists one row.
    // The list is keyed by the published identity, not by the radio address.
    ASSERT_EQ(page->found().size(), 1);
    EXPECT_FALSE(shown(page, "spinner"));
    EXPECT_TRUE(shown(page, "foundDevices"));

    // A rescan keeps the rows already found, so another advertisement from p1 adds nothing.
    page->startScan(); // Try again keeps what was found
    platform::drainEvents();
    advertise("p1");
    EXPECT_EQ(page->found().size(), 1);

    auto *row = page->findChild<QWidget *>(QStringLiteral("found:phone"));
    ASSERT_TRUE(row);
    QTest::keyClick(row, Qt::Key_Return);
    platform::drainEvents();
    ASSERT_TRUE(answer);
    // The answer is the peer's canonical encoded text, not the bytes the device published; the
    // next check confirms the two differ.
    EXPECT_EQ(*answer, phone.encoded());
    EXPECT_NE(phone.encoded().toUtf8(), publishedText(phone));
    // Every startDiscovery must be matched by a stopDiscovery once the page has closed.
    EXPECT_EQ(roles.central->calls.count("startDiscovery"), roles.central->calls.count("stopDiscovery"))
        << "closing the page stops discovery";
}

TEST_F(ScannerFixture, TheWaitingNoteAppearsAfterEightQuietSecondsAndGoesWithAFind) {
    BleScannerPage *page = open();
    // Eight seconds are 8000 ms: at 7999 ms the note is still hidden, and one more millisecond
    // shows it.
    clock.advance(7999ms);
    EXPECT_FALSE(shown(page, "waitingNote"));
    clock.advance(1ms);
    EXPECT_TRUE(page->waitedLong());
    EXPECT_TRUE(shown(page, "waitingNote"));
    EXPECT_TRUE(shown(page, "spinner")) << "it keeps turning";
    publish("p1", publishedText(device("late")));
    advertise("p1");
    EXPECT_FALSE(shown(page, "waitingNote"));
    EXPECT_EQ(page->found().size(), 1);
}

TEST_F(ScannerFixture, AnErrorShowsItsReasonStopsTheSpinnerAndTryAgainStartsOver) {
    // The central role first reports that Bluetooth is off, so opening the page fails at once.
    roles.centralFirstState = platform::BleState::poweredOff;
    BleScannerPage *page = open();
    ASSERT_TRUE(page->error());
    EXPECT_EQ(*page->error(), QStringLiteral("Bluetooth is turned off."));
    EXPECT_FALSE(page->scanning());
    EXPECT_FALSE(shown(page, "spinner"));
    EXPECT_TRUE(shown(page, "errorBox"));
    QDialog *dialog = errorDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(text(dialog, "message"), QStringLiteral("Bluetooth is turned off."));
    EXPECT_EQ(text(dialog, "suggestion"),
              QStringLiteral("Turn Bluetooth on, keep Quaylet open on both devices, and try scanning again."));
    child<QPushButton>(dialog, "ok")->click();
    // Ten seconds after the error, past the eight-second mark, the waiting note still does not
    // show.
    clock.advance(10s);
    EXPECT_FALSE(shown(page, "waitingNote")) << "never with an error";

    // Still off: the next try fails at once with the same reason, no 20-second wait.
    page->findChild<QPushButton *>(QStringLiteral("tryAgain"))->click();
    platform::drainEvents();
    ASSERT_TRUE(page->error());
    EXPECT_EQ(*page->error(), QStringLiteral("Bluetooth is turned off."));
    // A repeated failure may or may not raise the dialog again, so it is dismissed only when it is
    // there.
    if (QDialog *again = errorDialog()) child<QPushButton>(again, "ok")->click();

    // Turned on: the next try scans.
    roles.central->report(platform::BleState::poweredOn);
    platform::drainEvents();
    page->findChild<QPushButton *>(QStringLiteral("tryAgain"))->click();
    platform::drainEvents();
    EXPECT_FALSE(page->error());
    EXPECT_TRUE(shown(page, "spinner"));
    // The wait restarts with the new scan, so eight seconds after Try again the note shows once
    // more.
    clock.advance(8s);
    EXPECT_TRUE(shown(page, "waitingNote")) << "a new eight-second wait";
    // Leaving closes the page, which completes the task that is waiting for the answer.
    page->leave();
    platform::drainEvents();
}

TEST_F(ScannerFixture, LeavingByBackEscapeOrAltLeftAnswersNothingAndStopsDiscovery) {
    // The three rounds leave by the back button (0), by Escape (1) and by Alt+Left (2). Each must
    // answer nothing, bring the stack back to depth 1, and stop discovery as often as it started.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // The answer is cleared so that each round checks only its own result.
        answer.reset();
        BleScannerPage *page = open();
        ASSERT_TRUE(page);
        if (way == 0) page->findChild<QToolButton *>(QStringLiteral("back"))->click();
        else if (way == 1) QTest::keyClick(page, Qt::Key_Escape);
        else QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
        platform::drainEvents();
        ASSERT_TRUE(answer);
        EXPECT_FALSE(*answer);
        EXPECT_EQ(scope.navigation().depth(), 1);
        EXPECT_EQ(roles.central->calls.count("startDiscovery"), roles.central->calls.count("stopDiscovery"));
    }
}

TEST_F(ScannerFixture, WithoutABluetoothLayerThePageSaysBluetoothIsUnavailable) {
    BleScannerPage *page = open(nullptr);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->error(), AppLocalizations::of(home).bleUnavailable());
    EXPECT_FALSE(shown(page, "spinner"));
    // With no discovery to run, Try again shows the same message again.
    page->findChild<QPushButton *>(QStringLiteral("tryAgain"))->click();
    platform::drainEvents();
    EXPECT_EQ(page->error(), AppLocalizations::of(home).bleUnavailable());
    page->leave();
    platform::drainEvents();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
}

TEST_F(ScannerFixture, TryAgainByKeyboardLeavesTheFocusOnThePage) {
    // The marker lets hasKeyboardFocus tell whether the focus is shown as keyboard focus.
    installKeyboardFocusMarker(*qApp);
    roles.centralFirstState = platform::BleState::poweredOff;
    BleScannerPage *page = open();
    if (QDialog *dialog = errorDialog()) child<QPushButton>(dialog, "ok")->click();
    scope.activateWindow();
    // The window must be active before keyboard focus can be checked, so the test waits up to 2000
    // ms.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scope, 2000));
    roles.central->report(platform::BleState::poweredOn);
    platform::drainEvents();
    auto *tryAgain = page->findChild<QPushButton *>(QStringLiteral("tryAgain"));
    // Focus set by Tab counts as keyboard focus, so pressing Space acts the way a keyboard user
    // would.
    tryAgain->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tryAgain, Qt::Key_Space);
    platform::drainEvents();
    ASSERT_FALSE(page->error());
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && page->isAncestorOf(focus));
    EXPECT_NE(focus, page->findChild<QWidget *>(QStringLiteral("back"))) << "not passed on to the next control";
    EXPECT_TRUE(hasKeyboardFocus(focus)) << "and it shows";
    page->leave();
    platform::drainEvents();
}
