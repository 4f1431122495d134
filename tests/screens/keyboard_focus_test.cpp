// A control that turns itself off or goes once pressed keeps the keyboard
// focus in its card, never on the next control (Delete follows Test), and
// shows where it went.
#include "device_screen_fixture.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/compact_action_button.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/device_panes.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/received_browser.h"
#include "app/screens/send_pane.h"
#include "app/screens/transfers_pane.h"
#include "platform/async.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quaylet;
using namespace devicescreens;

namespace {

// Finishes only when the completer is completed, so a refresh built on it keeps running until the
// end of the test that uses it.
QCoro::Task<void> awaitDone(platform::VoidCompleter done) { co_await done; }

// Installs the keyboard focus marker on the application and waits until the scope window is
// active. Focus checks are only meaningful in an active window.
class FocusFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        installKeyboardFocusMarker(*qApp);
        new QVBoxLayout(home);
        scope.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&scope, 2000));
    }
    const AppLocalizations &l10n() const { return AppLocalizations::of(home); }
    template <typename W>
    W *add(W *widget) {
        home->layout()->addWidget(widget);
        widget->show();
        platform::drainEvents();
        return widget;
    }

    // Records, in order, the callbacks the cards fired. pressTwice compares counts of entries in
    // it.
    QStringList calls;
};

// One control pressed by keyboard, and what its press leads to.
struct Press {
    // The widget expected to hold the focus after the press.
    QWidget *card;
    QWidget *control;
    std::function<void()> consequence; // the refresh that follows the press
    QStringList destructive;           // calls a second Space must not make
};

// The ring is a direct child named focusRing that is visible and covers the card's whole rect.
bool ringShows(const QWidget *card) {
    const auto *ring = card->findChild<QWidget *>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly);
    return ring && ring->isVisible() && ring->geometry() == card->rect();
}

// Focuses the control by Tab so it counts as keyboard focus, presses Space, and applies the
// refresh that follows. It then expects the focus on the card with its ring showing. A second
// Space on whatever holds focus must not make any of the destructive calls.
void pressTwice(const Press &press, const QStringList &calls) {
    press.control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(hasKeyboardFocus(press.control));
    QTest::keyClick(press.control, Qt::Key_Space);
    press.consequence();
    platform::drainEvents();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the focus is not lost";
    // Held by the card itself: the next control may be anything, a row that
    // selects or a Delete.
    EXPECT_EQ(focus, press.card) << "on " << focus->metaObject()->className() << " "
                                 << focus->objectName().toStdString();
    EXPECT_TRUE(hasKeyboardFocus(focus));
    EXPECT_TRUE(ringShows(press.card)) << "and it shows";
    // Calls are counted before the second press, so only what the second Space adds is compared.
    const QStringList before = calls;
    QTest::keyClick(focus, Qt::Key_Space);
    platform::drainEvents();
    for (const QString &call : press.destructive) EXPECT_EQ(calls.count(call), before.count(call)) << call.toStdString();
}

// Tab, or focus handed on after a key press, shows keyboard focus; a click, or focus handed on
// after a click, does not. Coming back to the window after a key was pressed elsewhere also shows
// it.
TEST_F(FocusFixture, TheRingFollowsTheKeyboardNotTheMouse) {
    auto *first = add(new QPushButton(QStringLiteral("first"), home));
    auto *second = add(new QPushButton(QStringLiteral("second"), home));
    QWidget other;
    const auto pressKey = [first] { QTest::keyClick(first, Qt::Key_A); };
    const auto pressMouse = [first] { QTest::mousePress(first, Qt::LeftButton); QTest::mouseRelease(first, Qt::LeftButton); };
    const struct {
        const char *what;
        std::function<void()> before;
        std::function<void()> move;
        bool ring;
    } cases[] = {
        {"Tab", [] {}, [second] { second->setFocus(Qt::TabFocusReason); }, true},
        {"a click", [] {}, [second] { QTest::mouseClick(second, Qt::LeftButton); }, false},
        {"handed on after a key", pressKey, [second] { second->setFocus(Qt::OtherFocusReason); }, true},
        {"handed on after a click", pressMouse, [second] { second->setFocus(Qt::OtherFocusReason); }, false},
        {"the window back after a key",
         [&] {
             second->setFocus(Qt::TabFocusReason);
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 2000));
             pressKey();
         },
         [this] {
             scope.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&scope, 2000));
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from mouse focus on first, so the ring state left by the previous case
        // does not carry over.
        first->setFocus(Qt::MouseFocusReason);
        c.before();
        c.move();
        platform::drainEvents();
        EXPECT_TRUE(second->hasFocus());
        EXPECT_EQ(hasKeyboardFocus(second), c.ring);
        other.hide();
    }
}

// While the test of b runs, the Test button turns off. The focus moves to the card, not to Delete,
// and a second Space removes nothing. When the test ends, Test takes the focus back as keyboard
// focus and the card's ring hides.
TEST_F(FocusFixture, TestGoesOffWhileItRunsAndTheFocusStaysInTheCardThenComesBack) {
    auto *card = add(new ConnectedDeviceList(
        l10n(),
        {.onTestPeer = [this](const QrPeer &p) { calls << "test " + p.deviceId(); },
         .onRemovePeer = [this](const QrPeer &p) { calls << "remove " + p.deviceId(); }},
        home));
    const QList<QrPeer> peers = {device("a"), device("b")};
    card->setPeers(peers, QStringLiteral("b"), std::nullopt);
    pressTwice({card, card->testButton(), [&] { card->setPeers(peers, QStringLiteral("b"), QStringLiteral("b")); },
                {"remove b"}},
               calls);
    EXPECT_EQ(calls.count("test b"), 1);
    EXPECT_FALSE(card->deleteButton()->hasFocus());

    card->setPeers(peers, QStringLiteral("b"), std::nullopt); // the test has ended
    EXPECT_TRUE(card->testButton()->hasFocus()) << "Test takes it back";
    EXPECT_TRUE(hasKeyboardFocus(card->testButton()));
    EXPECT_FALSE(ringShows(card));
}

TEST_F(FocusFixture, ADialogThatOpensShowsNoRing) {
    // A dialog gives itself a focus-in as it opens; it holds no focus for a control.
    auto *dialog = new ChooseDeviceDialog(home, clock, {.peers = [] { return QList<QrPeer>{device("a")}; }});
    dialog->show();
    platform::drainEvents();
    EXPECT_FALSE(ringShows(dialog));
    delete dialog;
}

// Each case builds a card, presses the control that goes away or turns off, and deletes the card
// before the next case. The refresh task waits on refreshed, which is completed only after all
// cases, so that refresh stays running throughout.
TEST_F(FocusFixture, EveryControlThatGoesOffWhenPressedKeepsTheFocusInItsCard) {
    const QList<QrPeer> peers = {device("a"), device("b")};
    const SyncConfig first{QStringLiteral("p1"), SyncSource::gallery, QStringLiteral("a"), std::nullopt};
    const SyncConfig second{QStringLiteral("p2"), SyncSource::gallery, QStringLiteral("b"), std::nullopt};
    const LocalFile received{QStringLiteral("a.jpg"), QStringLiteral("/r/a.jpg"), QStringLiteral("a.jpg"), 1,
                             QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)};
    platform::VoidCompleter refreshed;

    const std::vector<std::pair<const char *, std::function<Press()>>> cases = {
        {"Delete a device",
         [&] {
             auto *card = add(new ConnectedDeviceList(
                 l10n(), {.onRemovePeer = [this](const QrPeer &p) { calls << "remove " + p.deviceId(); }}, home));
             card->setPeers(peers, QStringLiteral("a"), std::nullopt);
             // With a selected, Delete is pressed and the list then shows only b. The second Space
             // must not remove b.
             return Press{card, card->deleteButton(),
                          [card, peers] { card->setPeers({peers[1]}, std::nullopt, std::nullopt); },
                          {"remove b"}};
         }},
        {"Delete a sync profile",
         [&] {
             auto *card = add(new SyncProfiles({.onAdd = [] {}, .onDelete = [this](const SyncConfig &p) {
                                                    calls << "delete " + p.id;
                                                }},
                                               home));
             card->setProfiles({first, second}, peers, std::nullopt, false, l10n());
             return Press{card, card->tileOf(first.id)->deleteButton(),
                          [&, card] { card->setProfiles({second}, peers, std::nullopt, false, l10n()); },
                          {"delete p2"}};
         }},
        {"Send, once the queue has gone",
         [&] {
             auto *bar = add(new MediaSendBar(true, home));
             bar->present(1, 10, true, l10n());
             QObject::connect(bar->sendButton(), &QPushButton::clicked, [this] { calls << "send"; });
             // After the press the bar is presented with nothing queued. No call counts as
             // destructive here.
             return Press{bar, bar->sendButton(), [&, bar] { bar->present(0, 0, false, l10n()); }, {}};
         }},
        {"Refresh received files",
         [&] {
             ReceivedBrowserCallbacks callbacks;
             callbacks.onRefresh = [&refreshed] { return awaitDone(refreshed); };
             callbacks.onDelete = [this] { calls << "delete files"; };
             auto *browser = add(new MobileReceivedHome(callbacks, false, nullptr, home));
             ReceivedBrowserState state;
             state.files = {received};
             state.picked = {received.path};
             browser->setState(state);
             return Press{browser, browser->findChild<CompactActionButton *>(QStringLiteral("refresh")), [] {},
                          {"delete files"}};
         }},
        {"Delete received files, which runs, then is off",
         [&] {
             ReceivedBrowserCallbacks callbacks;
             callbacks.onDelete = [this] { calls << "delete files"; };
             callbacks.onOpenFolder = [this](const QString &) { calls << "open folder"; };
             auto *browser = add(new MobileReceivedHome(callbacks, false, nullptr, home));
             ReceivedBrowserState state;
             state.files = {received};
             state.picked = {received.path};
             browser->setState(state);
             // The refresh passes through a busy state and then an empty one, as a delete that
             // runs and finishes. A second Space must not open the folder.
             return Press{browser, browser->findChild<CompactActionButton *>(QStringLiteral("delete")),
                          [browser, state]() mutable {
                              state.busy = true;
                              browser->setState(state);
                              state.busy = false;
                              state.files.clear();
                              state.picked.clear();
                              browser->setState(state);
                          },
                          {"open folder"}};
         }},
    };
    for (const auto &[name, build] : cases) {
        SCOPED_TRACE(name);
        const Press press = build();
        pressTwice(press, calls);
        delete press.card;
    }
    // Completes the pending refresh only now, and drains events so its waiting task ends before
    // the test does.
    refreshed.complete({});
    platform::drainEvents();
}

} // namespace
