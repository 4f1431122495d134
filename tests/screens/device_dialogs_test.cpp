// The device dialogs: introductions, the pairing questions, connect two
// devices, the receive code and the send-to-device dialog.
#include "device_screen_fixture.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/qr_code.h"
#include "platform/async.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace quaylet;
using namespace devicescreens;
using nlohmann::ordered_json;

namespace {

// Builds a queued file whose id and name are both the given string, so summaries can be checked
// from size and count alone.
PickedFile queued(const QString &id, qint64 size) {
    PickedFile file;
    file.id = id;
    file.file.name = id;
    file.file.size = size;
    file.queued = true;
    return file;
}

// Completes once the dialog's task did, with its value.
template <typename T>
struct Running {
    // value is written only after the awaited task finishes, and done is set after it, so a test
    // checks done before reading value.
    std::optional<T> value;
    bool done = false;
};

// Awaits a dialog's task and records its result. The test keeps the returned task in a local while
// it runs the event loop with drainEvents.
template <typename T>
QCoro::Task<void> keep(QCoro::Task<T> task, Running<T> &running) {
    running.value = co_await task;
    running.done = true;
}

// The void form of keep: it only records that the task finished.
QCoro::Task<void> keepVoid(QCoro::Task<void> task, bool &done) {
    co_await task;
    done = true;
}

} // namespace

// The payload's keys are the peer's identity keys in their own order, followed by introducedBy and
// introducedByName. Parsing the payload still gives back the same peer.
TEST(PairingIntroduction, FollowsTheIdentityKeysAndIsRecognisedByANonNullIntroducer) {
    const QrPeer peer = device("p");
    const QrPeer introducer = device("i");
    const ordered_json payload = introductionPayload(peer, introducer);
    std::vector<std::string> keys;
    for (const auto &item : payload.items()) keys.push_back(item.key());
    std::vector<std::string> expected;
    const ordered_json identity = peer.toJson();
    for (const auto &item : identity.items()) expected.push_back(item.key());
    expected.push_back("introducedBy");
    expected.push_back("introducedByName");
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(payload["introducedBy"], "i");
    EXPECT_EQ(payload["introducedByName"], "Device i");
    EXPECT_EQ(QrPeer::parse(QString::fromStdString(payload.dump())), peer) << "still a valid identity of the peer";

    EXPECT_TRUE(answersIntroduction(payload));
    EXPECT_FALSE(answersIntroduction(peer.toJson()));
    // Only a JSON object with an introducedBy key whose value is not null counts as an answer. The
    // value's type is not checked, so 7 and "" count. Arrays, bare strings and empty objects do
    // not.
    const std::pair<const char *, bool> cases[] = {
        {R"({"introducedBy":null})", false}, {R"({"introducedBy":7})", true}, {R"({"introducedBy":""})", true},
        {R"(["introducedBy"])", false},      {R"("introducedBy")", false},    {R"({})", false},
    };
    for (const auto &[request, answer] : cases) EXPECT_EQ(answersIntroduction(ordered_json::parse(request)), answer) << request;
}

TEST(ReceiveQrSide, FollowsTheWindow) {
    // A window at least 600 pixels each way gets a 240 side. A window under 600 in either
    // direction gets up to 360, less in narrow widths: 420 wide gives 280 and 250 wide gives 160.
    const std::pair<QSize, int> cases[] = {
        {{1280, 820}, 240}, {{600, 600}, 240}, {{500, 900}, 360}, {{599, 900}, 360},
        {{420, 900}, 280}, {{250, 900}, 160}, {{1280, 599}, 360},
    };
    for (const auto &[window, side] : cases) EXPECT_EQ(receiveQrSide(window), side) << window.width() << "x" << window.height();
}

TEST_F(ScreenFixture, TheReceiveCodeDecodesToTheIdentityTextAtEverySide) {
    // Decoding uses the external zbarimg tool, so the test is skipped where it is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) GTEST_SKIP() << "zbarimg is not installed";
    const QrPeer peer(QStringLiteral("3f1c2a9e-8b4d-4e6f-9a7b-1c2d3e4f5a6b"), QStringLiteral("Ana’s Studio Workstation"),
                      QStringLiteral("linux"), QStringLiteral("192.168.178.34"), QString(64, QLatin1Char('e')),
                      {QStringLiteral("192.168.178.34"), QStringLiteral("10.8.0.12"), QStringLiteral("172.17.0.1"),
                       QStringLiteral("ana-studio-workstation.local")},
                      42443, farFuture(), 2);
    // The same identity with a plain-ASCII name takes the other way through the encoder.
    const QrPeer ascii(peer.deviceId(), QStringLiteral("Ana's Studio Workstation"), peer.platform(), peer.host(),
                       peer.fingerprint(), peer.hosts(), peer.port(), peer.expiresAt(), peer.syncMetadataVersion());
    // Each code is checked at every side, for both a name with a typographic apostrophe and the
    // same identity with a plain ASCII one.
    testsupport::TempDir dir;
    for (const int side : {160, 240, 360}) for (const QrPeer &peer : {peer, ascii}) {
        SCOPED_TRACE(side);
        SCOPED_TRACE(peer.deviceName().toStdString());
        auto *dialog = new ReceiveQrDialog(home, peer, side);
        const QPixmap code = dialog->code();
        ASSERT_FALSE(code.isNull());
        EXPECT_EQ(code.width(), side);
        // The code is drawn on a white page with a 20-pixel border, because the code itself has a
        // transparent ground.
        QImage page(code.size() + QSize(40, 40), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.drawPixmap(20, 20, code);
        }
        // The file name uses the side and a hash of the device name, so each case writes its own
        // image.
        const QString file = dir.file(QStringLiteral("code-%1-%2.png").arg(side).arg(qHash(peer.deviceName())));
        ASSERT_TRUE(page.save(file));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
        ASSERT_TRUE(zbar.waitForFinished(20000));
        // The decoded text must equal the peer's encoded identity exactly, with only surrounding
        // whitespace trimmed.
        EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), peer.encoded());
        delete dialog;
    }
}

TEST(QrCode, ModulesAreWholePixelsAndTheSmallestVersionIsUsed) {
    const auto small = encodeQr(QStringLiteral("hello"));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 21) << "version 1";
    // A 160 side with a 10-pixel margin leaves 140 pixels. 140 / 21 rounds down to 6 pixels per
    // module, 126 in all, and (160 - 126) / 2 gives an offset of 17.
    const QImage image = renderQr(*small, 160, 10).toImage();
    // 140 pixels for 21 modules: 6 pixels each, the code centred in the rest.
    const int module = 6;
    const int offset = (160 - module * 21) / 2;
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            // Each module is sampled at its centre pixel: a dark module is fully opaque, a light
            // one is not.
            const bool dark = qAlpha(image.pixel(offset + x * module + module / 2, offset + y * module + module / 2)) == 255;
            ASSERT_EQ(dark, small->at(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0) << "transparent ground";
    // 3000 characters is more than the largest QR version can hold, so encodeQr gives no code.
    EXPECT_FALSE(encodeQr(QString(3000, QLatin1Char('x')))) << "longer than any version holds";
}

TEST_F(ScreenFixture, AnIdentityTooLongForAQrCodeShowsALineInstead) {
    QStringList hosts;
    // Two hundred host names make the identity too long for any QR version, so the dialog shows a
    // text line in place of the code.
    for (int i = 0; i < 200; ++i) hosts << QStringLiteral("host-%1.example.local").arg(i);
    const QrPeer huge(QStringLiteral("id"), QStringLiteral("Big"), QStringLiteral("linux"), hosts.first(),
                      QString(64, QLatin1Char('a')), hosts, 42443, farFuture());
    ReceiveQrDialog dialog(home, huge, 240);
    EXPECT_TRUE(dialog.code().isNull());
    EXPECT_TRUE(text(&dialog, "qrCode").contains(QStringLiteral("too long")));
}

TEST_F(ScreenFixture, ReceiveDialogAnswersResetOnlyFromItsResetButton) {
    // "done" and "reset" are push buttons and "close" is a tool button, hence the fallback lookup.
    // Only "reset" makes the task return true.
    for (const char *button : {"done", "reset", "close"}) {
        SCOPED_TRACE(button);
        Running<bool> shown;
        auto run = keep(showReceiveQrDialog(home, device("me")), shown);
        platform::drainEvents();
        QDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(text(dialog, "deviceName"), QStringLiteral("Device me"));
        if (auto *push = child<QPushButton>(dialog, button)) push->click();
        else child<QToolButton>(dialog, button)->click();
        platform::drainEvents();
        ASSERT_TRUE(shown.done);
        EXPECT_EQ(*shown.value, QByteArray(button) == "reset");
    }
}

TEST_F(ScreenFixture, ConnectionRequestDeniesByDefaultFocusAndAStrayEnterAcceptsNothing) {
    struct Case {
        const char *name;
        std::function<void(QDialog *)> act;
        std::optional<bool> answer;
    };
    // Accept gives true and Deny gives false. Escape gives no answer, which is kept apart from an
    // explicit denial.
    const std::vector<Case> cases = {
        {"Accept", [](QDialog *d) { child<QPushButton>(d, "accept")->click(); }, true},
        {"Deny", [](QDialog *d) { child<QPushButton>(d, "deny")->click(); }, false},
        {"Space on the focused Deny", [](QDialog *d) { QTest::keyClick(d->focusWidget(), Qt::Key_Space); }, false},
        {"Escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Running<std::optional<bool>> asked;
        auto run = keep(askConnectionRequest(home, device("x")), asked);
        platform::drainEvents();
        QDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(AppLocalizations::of(home).connectRequestBody("Device x").startsWith(text(dialog, "question")));
        EXPECT_TRUE(text(dialog, "question").contains("Device x"));
        // Focus starts on Deny and no push button is the default, so a stray Return triggers
        // nothing and the task keeps running.
        EXPECT_EQ(dialog->focusWidget(), child<QPushButton>(dialog, "deny"));
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) EXPECT_FALSE(button->isDefault());
        QTest::keyClick(dialog, Qt::Key_Return);
        platform::drainEvents();
        EXPECT_FALSE(asked.done) << "Enter closed the question";
        c.act(dialog);
        platform::drainEvents();
        ASSERT_TRUE(asked.done);
        EXPECT_EQ(*asked.value, c.answer);
    }
}

TEST_F(ScreenFixture, DeviceListPicksByClickEnterOrSpaceAndShowsWhereEachIsPinned) {
    // Device a has a 64-character fingerprint, shown as its first eight characters. Device b's
    // four-character fingerprint is shown whole.
    const QList<QrPeer> devices = {device("a", "linux", QString(64, 'a'), "10.0.0.1"),
                                   device("b", "linux", QStringLiteral("1234"), "10.0.0.2")};
    // Key 0 stands for a mouse click on row 1. The other keys are sent with row 1 current. Escape
    // goes to the dialog and cancels; Return and Space pick the row.
    for (const int key : {0, int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_Escape)}) {
        SCOPED_TRACE(key);
        Running<std::optional<int>> picked;
        auto run = keep(pickDeviceFromList(home, QStringLiteral("Devices on this network"), devices), picked);
        platform::drainEvents();
        QDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        auto *list = child<QListWidget>(dialog, "devices");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(withoutIsolates(list->item(0)->text()), QStringLiteral("Device a\n10.0.0.1 · pinned aaaaaaaa"));
        EXPECT_EQ(withoutIsolates(list->item(1)->text()), QStringLiteral("Device b\n10.0.0.2 · pinned 1234"))
            << "a short fingerprint whole";
        if (key == 0) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        } else {
            list->setCurrentRow(1);
            QTest::keyClick(key == Qt::Key_Escape ? static_cast<QWidget *>(dialog) : list, Qt::Key(key));
        }
        platform::drainEvents();
        ASSERT_TRUE(picked.done);
        EXPECT_EQ(*picked.value, key == Qt::Key_Escape ? std::nullopt : std::optional<int>(1));
    }
}

// At most two devices can be ticked; a third tick is undone. The pair comes back in list order,
// not the order they were ticked: C was ticked first but then cleared, so the result is A then B.
TEST_F(ScreenFixture, ConnectTwoDevicesKeepsToTwoAndAnswersInListOrder) {
    const QList<QrPeer> peers = {device("A"), device("B"), device("C")};
    Running<std::optional<std::pair<QrPeer, QrPeer>>> chosen;
    auto run = keep(chooseDevicesToConnect(home, peers), chosen);
    platform::drainEvents();
    auto *dialog = qobject_cast<ConnectPairDialog *>(openDialog());
    ASSERT_TRUE(dialog);
    QListWidget *list = dialog->list();
    const auto tick = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    EXPECT_FALSE(dialog->connectButton()->isEnabled());
    tick(2); // C first
    tick(0);
    tick(1); // a third: refused
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(dialog->isChosen("A") && dialog->isChosen("C"));
    EXPECT_TRUE(dialog->connectButton()->isEnabled());
    tick(2); // clear C, then B by keyboard
    EXPECT_FALSE(dialog->connectButton()->isEnabled());
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    dialog->connectButton()->click();
    platform::drainEvents();
    ASSERT_TRUE(chosen.done && chosen.value->has_value());
    EXPECT_EQ((*chosen.value)->first.deviceId(), "A");
    EXPECT_EQ((*chosen.value)->second.deviceId(), "B");

    Running<std::optional<std::pair<QrPeer, QrPeer>>> cancelled;
    auto again = keep(chooseDevicesToConnect(home, peers), cancelled);
    platform::drainEvents();
    auto *fresh = qobject_cast<ConnectPairDialog *>(openDialog());
    // A new dialog starts with nothing chosen, and Escape gives no pair.
    EXPECT_TRUE(fresh->chosenPeers().isEmpty()) << "nothing chosen when it opens again";
    QTest::keyClick(fresh, Qt::Key_Escape);
    platform::drainEvents();
    ASSERT_TRUE(cancelled.done);
    EXPECT_FALSE(*cancelled.value);
}

// The send-to-device dialog over readers the test changes.
class ChooseDeviceFixture : public ScreenFixture {
protected:
    // The input lambdas read these fields each time they are called, so a test can change peers or
    // queue after the dialog has opened and see the effect at the next refresh.
    QList<QrPeer> peers;
    QList<PickedFile> queue;
    QStringList sent;
    QStringList selected;
    int findNearby = 0;
    std::optional<platform::VoidCompleter> action;

    // onFindNearby and onScanNetwork both go to waitForAction, so findNearby counts either action.
    ChooseDeviceDialog::Inputs inputs(std::optional<QString> last = std::nullopt) {
        return {.peers = [this] { return peers; },
                .queue = [this] { return queue; },
                .lastDeviceId = std::move(last),
                .onSend = [this](const QrPeer &p) { sent << p.deviceId(); },
                .onFindNearby = [this]() { return waitForAction(); },
                .onScanNetwork = [this]() { return waitForAction(); },
                .onSelected = [this](const QrPeer &p) { selected << p.deviceId(); }};
    }
    // Creates a new completer and waits on it, so the action stays pending until the test calls
    // action->complete.
    QCoro::Task<void> waitForAction() {
        ++findNearby;
        action = platform::VoidCompleter();
        co_await *action;
    }
};

TEST_F(ChooseDeviceFixture, PreselectsTheLastDeviceWhileItIsPairedElseTheFirst) {
    const struct {
        QList<QrPeer> peers;
        std::optional<QString> last;
        std::optional<QString> selected;
    } cases[] = {
        {{device("a"), device("b")}, QStringLiteral("b"), QStringLiteral("b")},
        {{device("a"), device("b")}, QStringLiteral("gone"), QStringLiteral("a")},
        {{device("a")}, std::nullopt, QStringLiteral("a")},
        {{}, QStringLiteral("a"), std::nullopt},
    };
    for (const auto &c : cases) {
        peers = c.peers;
        ChooseDeviceDialog dialog(home, clock, inputs(c.last));
        EXPECT_EQ(dialog.selectedId(), c.selected);
        EXPECT_EQ(dialog.sendButton()->isEnabled(), c.selected.has_value());
        EXPECT_EQ(child<QWidget>(&dialog, "nothingPaired") != nullptr, c.peers.isEmpty());
        if (c.peers.isEmpty()) {
            auto *note = child<QFrame>(&dialog, "anyDeviceNote");
            ASSERT_TRUE(note);
            EXPECT_FALSE(note->property("card").toBool()) << "the muted style";
        } else {
            EXPECT_EQ(dialog.selector()->currentData().toString(), *c.selected);
        }
    }
}

TEST_F(ChooseDeviceFixture, SummaryCountsTheQueueInFixedEnglish) {
    // 1536 bytes gives "1.5 KB" and 3 × 1024 gives "3.0 KB". An empty queue shows the catalogue's
    // no-files text.
    const std::pair<QList<PickedFile>, QString> cases[] = {
        {{queued("one", 1536)}, QStringLiteral("1 file · 1.5 KB")},
        {{queued("a", 1024), queued("b", 1024), queued("c", 1024)}, QStringLiteral("3 files · 3.0 KB")},
        {{}, AppLocalizations::of(home).sendNoFiles()},
    };
    for (const auto &[files, summary] : cases) {
        queue = files;
        ChooseDeviceDialog dialog(home, clock, inputs());
        EXPECT_EQ(text(&dialog, "summary"), summary);
    }
}

TEST_F(ChooseDeviceFixture, FollowsTheDevicesAndQueueWithinTwoSecondsAndStopsWhenClosed) {
    peers = {device("a"), device("b")};
    queue = {queued("f", 10)};
    bool closed = false;
    auto run = keepVoid(showChooseDeviceDialog(home, inputs(QStringLiteral("b"))), closed);
    platform::drainEvents();
    auto *dialog = qobject_cast<ChooseDeviceDialog *>(openDialog());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->selectedId(), QStringLiteral("b"));

    peers = {device("a")}; // b removed elsewhere
    queue.clear();
    // The refresh runs every 2 seconds: at 1999 ms the removed device b is still selected, and the
    // refresh at 2000 ms falls back to a.
    clock.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(dialog->selectedId(), QStringLiteral("b"));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(dialog->selectedId(), QStringLiteral("a"));
    EXPECT_EQ(text(dialog, "summary"), AppLocalizations::of(home).sendNoFiles());
    // An empty queue does not disable Send; only the lack of a selected device does.
    EXPECT_TRUE(dialog->sendButton()->isEnabled()) << "an empty queue is the send's own business";

    peers.clear();
    clock.advance(ChooseDeviceDialog::refreshPeriod);
    EXPECT_FALSE(dialog->selectedId());
    EXPECT_FALSE(dialog->sendButton()->isEnabled());

    child<QPushButton>(dialog, "cancel")->click();
    platform::drainEvents();
    EXPECT_TRUE(closed);
    // Closing must also stop the refresh timer, leaving the test clock with no pending timers.
    EXPECT_EQ(clock.pendingTimers(), 0) << "the refresh timer is cancelled";
}

TEST_F(ChooseDeviceFixture, ChoosingAndSendingReportTheDevice) {
    peers = {device("a"), device("b")};
    bool closed = false;
    auto run = keepVoid(showChooseDeviceDialog(home, inputs()), closed);
    platform::drainEvents();
    auto *dialog = qobject_cast<ChooseDeviceDialog *>(openDialog());
    ASSERT_TRUE(dialog);
    dialog->selector()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal is emitted here as a user's
    // choice would emit it.
    emit dialog->selector()->activated(1);
    EXPECT_EQ(selected, QStringList{"b"});
    dialog->sendButton()->click();
    platform::drainEvents();
    EXPECT_EQ(sent, QStringList{"b"});
    EXPECT_TRUE(closed);
}

TEST_F(ChooseDeviceFixture, ADiscoveryActionStepsAsideAndADevicePairedByItShowsAtOnce) {
    bool closed = false;
    auto run = keepVoid(showChooseDeviceDialog(home, inputs()), closed);
    platform::drainEvents();
    auto *dialog = qobject_cast<ChooseDeviceDialog *>(openDialog());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(child<QWidget>(dialog, "nothingPaired"));
    // The action hides the dialog without closing it, and the dialog comes back when the action's
    // task completes.
    child<QPushButton>(child<QWidget>(dialog, "nothingPaired"), "findNearby")->click();
    platform::drainEvents();
    EXPECT_EQ(findNearby, 1);
    EXPECT_FALSE(dialog->isVisible()) << "out of the way of the scanner page";
    EXPECT_FALSE(closed);
    peers = {device("n")};
    action->complete({});
    platform::drainEvents();
    EXPECT_TRUE(dialog->isVisible());
    // Completing the action refreshes the device list at once, before the next timer tick.
    EXPECT_EQ(dialog->selectedId(), QStringLiteral("n")) << "without waiting for the timer";
    EXPECT_FALSE(child<QWidget>(dialog, "nothingPaired")->isVisible());
    child<QPushButton>(dialog, "cancel")->click();
    platform::drainEvents();
    EXPECT_TRUE(closed);
}

TEST_F(ChooseDeviceFixture, TheRefreshLeavesAnOpenSelectorItsHighlightAndTheChoice) {
    peers = {device("a"), device("b"), device("c")};
    bool closed = false;
    auto run = keepVoid(showChooseDeviceDialog(home, inputs()), closed);
    platform::drainEvents();
    auto *dialog = qobject_cast<ChooseDeviceDialog *>(openDialog());
    ASSERT_TRUE(dialog);
    QComboBox *selector = dialog->selector();
    selector->showPopup();
    QAbstractItemView *list = selector->view();
    ASSERT_TRUE(list->isVisible());
    // The popup's highlight is moved to c without changing the chosen item, which stays a.
    list->setCurrentIndex(selector->model()->index(2, 0)); // the user moved down to c
    const auto highlighted = [list] { return list->currentIndex().data(Qt::UserRole).toString(); };

    const struct {
        const char *what;
        QList<QrPeer> devices;
    } refreshes[] = {
        {"nothing changed", {device("a"), device("b"), device("c")}},
        {"a device paired meanwhile", {device("n"), device("a"), device("b"), device("c")}},
    };
    for (const auto &refresh : refreshes) {
        SCOPED_TRACE(refresh.what);
        peers = refresh.devices;
        clock.advance(ChooseDeviceDialog::refreshPeriod);
        platform::drainEvents();
        EXPECT_TRUE(list->isVisible()) << "still open";
        EXPECT_EQ(highlighted(), QStringLiteral("c"));
        EXPECT_EQ(dialog->selectedId(), QStringLiteral("a"));
        EXPECT_EQ(selector->currentData().toString(), QStringLiteral("a"));
        EXPECT_EQ(selector->count(), refresh.devices.size());
    }
    selector->hidePopup();
    child<QPushButton>(dialog, "cancel")->click();
    platform::drainEvents();
    EXPECT_TRUE(closed);
}

TEST_F(ChooseDeviceFixture, TabGoesAsTheDialogReads) {
    // Follows the focus chain from a widget to the next one that takes Tab focus. It stops if the
    // chain comes back to the start.
    const auto nextStop = [](QWidget *from) {
        QWidget *next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        return next;
    };
    for (const bool paired : {true, false}) {
        SCOPED_TRACE(paired);
        peers = paired ? QList<QrPeer>{device("a")} : QList<QrPeer>{};
        auto *dialog = new ChooseDeviceDialog(home, clock, inputs());
        QWidget *panel = child<QWidget>(dialog, paired ? "devices" : "nothingPaired");
        QList<QWidget *> expected = {child<QWidget>(dialog, "close")};
        if (paired) expected << dialog->selector();
        // The expected order is close, then the selector when there are devices, then the panel's
        // buttons (plus the website link when nothing is paired), then Cancel and Send.
        expected << child<QWidget>(panel, "findNearby") << child<QWidget>(panel, "scanNetwork");
        if (!paired) expected << child<QWidget>(panel, "websiteLink");
        expected << child<QWidget>(dialog, "cancel") << dialog->sendButton();
        for (qsizetype i = 0; i + 1 < expected.size(); ++i) {
            ASSERT_TRUE(expected[i]) << i;
            EXPECT_EQ(nextStop(expected[i]), expected[i + 1]) << i;
        }
        delete dialog;
    }
}
