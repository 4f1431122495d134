// Pairing end to end on loopback: the home controllers with the real peer
// calls against receiver harnesses in other processes, and the real
// receiving server raising the real request dialog.
#include "home_fakes.h"

#include "app/home/home_services_io.h"
#include "app/home/pairing_controller.h"
#include "app/screens/screen_scope.h"
#include "app/transfer/transfer_server.h"
#include "platform/channels.h"
#include "platform/credentials_memory.h"
#include "platform/network_interfaces.h"
#include "tests/support/receiver_process.h"
#include "tests/support/test_support.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QPushButton>
#include <QStandardPaths>

using namespace hometest;
using namespace quaylet;
using testsupport::ReceiverProcess;
using nlohmann::ordered_json;

namespace {

// Runs the event loop until `done` holds or `limit` passed: the other side
// answers from another process or socket, in real time.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Parses the JSON text and returns its deviceId, or an empty string when the key is absent, so a
// mismatch fails the comparison instead of throwing; malformed JSON makes nlohmann's parse throw.
QString deviceIdOf(const QString &json) {
    return QString::fromStdString(ordered_json::parse(json.toStdString()).value("deviceId", ""));
}

// Each receiver gets its own state directory named by `name` under the temp dir, so two receivers
// started from one TempDir keep separate identities. The received subfolder is created first and
// passed as the receive target, and --print-announcements makes the harness report each
// announcement it gets, which fills `announcements`.
bool startReceiver(ReceiverProcess &receiver, const testsupport::TempDir &dir, const QString &name) {
    const QString state = dir.file(name);
    QDir().mkpath(state + QStringLiteral("/received"));
    return receiver.start(testsupport::receiverProgram(), state + QStringLiteral("/received"), state,
                          {QStringLiteral("--print-announcements")});
}

// The home controllers over fakes, but for pairing calls that really go out,
// with the sweep asking only `probe` on loopback.
struct LoopbackPairing : Harness {
    TransferContext context;

    // With `sweepPort` given, the sweep probes that port instead of the default in
    // LanSweepOptions; the introduction test passes nothing because it never sweeps.
    explicit LoopbackPairing(std::optional<int> sweepPort = std::nullopt) {
        context.preferences = &preferences;
        context.clock = &platform::systemClock();
        LanSweepOptions sweep;
        sweep.probeHosts = {QStringLiteral("127.0.0.1")};
        if (sweepPort) sweep.port = quint16(*sweepPort);
        HomeServices s = services();
        // Only the peer network is swapped for the real context-backed one; every other service
        // still comes from the harness fakes, so notes and popups land in `dialogs`.
        s.peerNetwork = std::make_shared<ContextPeerNetwork>(context, sweep);
        home = detail::HomeControllers::make(s);
        // This identity must be set before any pairing call: without a local peer the controller
        // only notes that the device is getting ready. Its id "me" and name "Desk" are what the
        // receivers later see in announcements and introductions, and the 2099 expiry keeps it
        // valid under the system clock.
        home.state->update([](HomeFields &f) {
            f.localPeer = QrPeer(QStringLiteral("me"), QStringLiteral("Desk"), QStringLiteral("linux"),
                                 QStringLiteral("127.0.0.1"), QString(64, QLatin1Char('d')), {}, 9,
                                 QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC));
        });
        // Restores the saved list first so the controller writes later changes to preferences.
        testsupport::run(home.pairing->loadSavedPeers());
    }
};

} // namespace

TEST(PairingOnLoopback, ASweepPairsAndAnnouncesThenTheTestPassesUntilTheReceiverStops) {
    if (testsupport::receiverProgram().isEmpty()) GTEST_SKIP() << "the receiver harness is not built";
    testsupport::TempDir dir;
    ReceiverProcess receiver;
    ASSERT_TRUE(startReceiver(receiver, dir, "a")) << receiver.process.readAllStandardError().toStdString();
    // The receiver listens on its own port, which the sweep must probe.
    LoopbackPairing h(receiver.port);
    // A single answering device is taken without a pick dialog, which is why exactly one peer is
    // expected next.
    testsupport::run(h.home.pairing->scanNetwork());
    ASSERT_EQ(h.fields().peers.size(), 1) << h.dialogs->notes.join(" | ").toStdString();
    const QrPeer paired = h.fields().peers.first();
    EXPECT_EQ(paired.deviceId(), deviceIdOf(receiver.identity));
    // Compares the pinned fingerprint with the one the receiver reports, not with anything inside
    // the sweep answer text.
    EXPECT_EQ(paired.fingerprint(), receiver.fingerprint) << "pinned to the certificate its answer came over";
    EXPECT_EQ(h.dialogs->notes.last(), h.dialogs->localizations().networkAsked(paired.deviceName()));
    ASSERT_TRUE(receiver.waitForAnnouncements(2)) << "the quiet announcement and the awaited one";
    for (const QString &announcement : receiver.announcements) EXPECT_EQ(deviceIdOf(announcement), "me");

    // While the receiver still runs, the test ends in the success note.
    testsupport::run(h.home.pairing->testPeer(paired));
    EXPECT_EQ(h.dialogs->notes.last(), h.dialogs->localizations().peerTestOk(paired.deviceName()));
    receiver.stop();
    // The failing test runs in real time against a stopped process, so the task is kept in
    // `failing` and driven by waitUntil on the popup instead of testsupport::run.
    auto failing = h.home.pairing->testPeer(paired);
    ASSERT_TRUE(waitUntil([&h] { return !h.dialogs->popups.isEmpty(); }));
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not connect to " + paired.deviceName() + "."});
    // Only the prefix is compared because the text after it comes from the failed connection.
    EXPECT_TRUE(h.dialogs->popupErrors.first().startsWith("Could not reach the device: "));
    h.dialogs->closePopup();
    // testingPeerId must be clear once the failure popup is closed.
    EXPECT_FALSE(h.fields().testingPeerId);
}

TEST(PairingOnLoopback, TwoPairedReceiversAreIntroducedToEachOther) {
    if (testsupport::receiverProgram().isEmpty()) GTEST_SKIP() << "the receiver harness is not built";
    testsupport::TempDir dir;
    // Built without a sweep port because this test pairs by identity, not by sweeping.
    LoopbackPairing h;
    ReceiverProcess first;
    ReceiverProcess second;
    ASSERT_TRUE(startReceiver(first, dir, "first"));
    ASSERT_TRUE(startReceiver(second, dir, "second"));
    // Both identities are parsed from what the receivers printed, using the harness clock for the
    // expiry check.
    const QrPeer a = QrPeer::parse(first.identity, h.clock);
    const QrPeer b = QrPeer::parse(second.identity, h.clock);
    // connectPair announces to the second device first, carrying an introduction of the first.
    // Only when that fails does it try the reverse, so a success leaves the first receiver with no
    // announcements.
    testsupport::run(h.home.pairing->connectPair(a, b));
    EXPECT_EQ(h.dialogs->notes, QStringList{h.dialogs->localizations().pairDone(a.deviceName(), b.deviceName())});
    ASSERT_TRUE(second.waitForAnnouncements(1));
    const ordered_json introduction = ordered_json::parse(second.announcements.first().toStdString());
    EXPECT_EQ(QString::fromStdString(introduction["deviceId"].get<std::string>()), a.deviceId());
    EXPECT_EQ(introduction["introducedBy"], "me");
    EXPECT_EQ(introduction["introducedByName"], "Desk");
    EXPECT_TRUE(first.announcements.isEmpty()) << "the first direction worked";
}

TEST(PairingOnLoopback, AnAnnouncementPostedByCurlRaisesTheRequestDialogAndAcceptStoresTheDevice) {
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) GTEST_SKIP() << "curl is not installed";
    testsupport::TempDir dir;
    platform::MemoryPreferences preferences;
    platform::MemoryCredentialStore credentials;
    platform::MethodChannels channels;
    platform::FixedNetworkInterfaces interfaces; // never the machine's own
    TransferContext context;
    context.preferences = &preferences;
    context.credentials = &credentials;
    context.channels = &channels;
    context.clock = &platform::systemClock();
    // Port 0 lets the system choose a free port; the real one is read later from
    // TransferServer::instance().
    context.port = 0;
    // Binds to loopback only, so the curl request below is the only traffic it expects.
    context.listenAddress = QHostAddress(QHostAddress::LocalHost);
    context.documentsPath = dir.file(QStringLiteral("Documents"));
    context.interfaces = &interfaces;

    auto *screen = new QWidget;
    ScreenScope scope(screen, platform::systemClock(), {QStringLiteral("en")});
    scope.resize(1280, 820);
    scope.show();
    HomeServices services;
    services.transfer = std::make_shared<ContextTransferService>(context);
    // Built with nullptr.
    services.advertiser = std::make_shared<BleIdentityAdvertiser>(nullptr);
    services.dialogs = std::make_shared<WidgetDialogs>(screen);
    services.peerNetwork = std::make_shared<ContextPeerNetwork>(context);
    services.pairingDialogs = std::make_shared<WidgetPairingDialogs>(screen);
    services.preferences = &preferences;
    services.channels = &channels;
    services.clock = &platform::systemClock();
    // A fixed UUID keeps generated ids predictable in this test.
    services.newUuid = [] { return QStringLiteral("uuid"); };
    auto home = detail::HomeControllers::make(services);
    // initState brings up the identity and the transfer server asynchronously. Both must exist
    // before curl can post, hence the wait on the local peer and on the server singleton.
    home.startup->initState();
    ASSERT_TRUE(waitUntil([&home] { return home.state->fields().localPeer.has_value() && TransferServer::instance(); }));

    // The phone's identity points at loopback and expires in 2099, so the request is neither stale
    // nor dropped as this device's own.
    const QrPeer phone(QStringLiteral("phone-1"), QStringLiteral("Maya’s phone"), QStringLiteral("ios"),
                       QStringLiteral("127.0.0.1"), QString(64, QLatin1Char('f')), {}, 9,
                       QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC));
    // Arguments: -s silences progress and -k accepts the server's certificate without verifying
    // it. The body is discarded and -w prints only the HTTP status, so standard output is exactly
    // the code. The encoded phone identity is posted as JSON to /api/pair on the server's actual
    // port.
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-sk"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                QStringLiteral("%{http_code}"), QStringLiteral("-H"), QStringLiteral("content-type: application/json"),
                QStringLiteral("--data-binary"), phone.encoded(),
                QStringLiteral("https://127.0.0.1:%1/api/pair").arg(TransferServer::instance()->port())});
    QDialog *request = nullptr;
    // The dialog is looked up by object name on every pass, because it appears only once the
    // server has handed the request to the controller.
    ASSERT_TRUE(waitUntil([&] {
        request = scope.findChild<QDialog *>(QStringLiteral("connectionRequest"));
        return request && request->isVisible();
    }));
    // curl finishes while the dialog is still unanswered, so the 200 confirms the server replies
    // before the user decides.
    ASSERT_TRUE(waitUntil([&curl] { return curl.state() == QProcess::NotRunning; }));
    EXPECT_EQ(curl.readAllStandardOutput(), "200");
    // Accepting through the real button runs the same path a user click would.
    request->findChild<QPushButton *>(QStringLiteral("accept"))->click();
    ASSERT_TRUE(waitUntil([&home] { return !home.state->fields().peers.isEmpty(); }));
    // The peer shows in state before it is saved, so the stored list gets its own wait.
    ASSERT_TRUE(waitUntil([&preferences] { return preferences.getString("saved_peers").has_value(); }));
    const auto stored = ordered_json::parse(preferences.getString("saved_peers")->toStdString());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["deviceId"], "phone-1");

    // Teardown order: dispose the controllers, then restart the shared TransferServer singleton,
    // then drain queued events so nothing from this test runs during a later one.
    home.startup->dispose();
    testsupport::run(TransferServer::restart());
    platform::drainEvents();
}
