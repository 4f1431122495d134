// A paired device that presents another certificate than the recorded one
// says so in its row until a call to it succeeds again.
#include "home_fakes.h"

#include "app/screens/device_panes.h"
#include "app/screens/clamped_text.h"
#include "app/screens/screen_scope.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

using namespace hometest;
using namespace quaylet;

namespace {

// Every call to a device ends with the outcome set for the next one.
class ScriptedCalls final : public PeerNetwork, public HomeUploader, public SyncPeerCalls {
public:
    std::exception_ptr next; // none: success

    QCoro::Task<void> announcePeer(nlohmann::ordered_json, QrPeer) override { co_await outcome(); }
    QCoro::Task<void> testPeerConnection(QrPeer) override { co_await outcome(); }
    // Neither scanLanReceivers nor sha256 reads next, so they cannot be scripted to fail; sha256
    // answers one empty string per file given.
    QCoro::Task<QStringList> scanLanReceivers() override { co_return QStringList{}; }
    QCoro::Task<QStringList> sha256(QList<UploadFile> files) override { co_return QStringList(files.size(), QString()); }
    // The scripted outcome is awaited before anything is returned, so a failure replaces the empty
    // result instead of following it.
    QCoro::Task<QStringList> uploadFiles(QList<UploadFile>, QString, UploadProgressCallback, QrPeer, bool,
                                         UploadDeliveredCallback) override {
        co_await outcome();
        co_return QStringList{};
    }
    // The value 2 is returned only on success and is not checked by this test; only whether the
    // call throws matters.
    QCoro::Task<qint64> syncMetadataVersion(QrPeer) override {
        co_await outcome();
        co_return 2;
    }
    QCoro::Task<QStringList> verifyReceivedSyncFiles(QList<UploadFile>, QString, QrPeer) override {
        co_await outcome();
        co_return QStringList{};
    }

private:
    // outcome() takes the scripted failure with std::exchange, which also resets next to null, so
    // a failure is thrown by exactly one call and every later call succeeds until the test sets
    // next again. Because outcome is a coroutine, the rethrow surfaces in the caller only when it
    // co_awaits the returned task.
    QCoro::Task<void> outcome() {
        if (const std::exception_ptr failure = std::exchange(next, nullptr)) std::rethrow_exception(failure);
        co_return;
    }
};

// The fingerprint is one character repeated 64 times, so desk('a') and desk('b') differ only in
// fingerprint, with the same id, name and addresses. The expiry is set far in the future.
QrPeer desk(QChar fingerprint) {
    return QrPeer(QStringLiteral("desk"), QStringLiteral("Desk"), QStringLiteral("linux"), QStringLiteral("10.0.0.2"),
                  QString(64, fingerprint), {QStringLiteral("10.0.0.2"), QStringLiteral("desk.local")}, 42443,
                  QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC));
}

// A single ScriptedCalls object serves as peer network, uploader and sync peer calls, so every
// step's outcome comes from the same next field, whichever service the step uses.
struct RowHarness : Harness {
    std::shared_ptr<ScriptedCalls> calls = std::make_shared<ScriptedCalls>();
    QWidget *window = new QWidget;
    ScreenScope scope{window, clock, {QStringLiteral("en")}};
    MobileDevices *pane = nullptr;

    RowHarness() {
        // services() copies the Harness fields uploader and syncPeers, so these must be set before
        // it is called. peerNetwork has to be replaced afterwards, because services() fills it
        // from network.
        uploader = calls;
        syncPeers = calls;
        HomeServices s = services();
        s.peerNetwork = calls;
        home = detail::HomeControllers::make(s);
        pane = new MobileDevices(home, 16, window);
        scope.show();
        pane->show();
    }
    // Pending events are settled and the pane refreshed before the status is read. A missing row
    // yields "<no row>", so the comparison fails with a readable value instead of dereferencing
    // null.
    QString rowStatus() {
        settle();
        pane->refresh();
        QWidget *row = pane->deviceList()->rowOf(QStringLiteral("desk"));
        return row ? row->findChild<ClampedText *>(QStringLiteral("deviceStatus"))->text() : QStringLiteral("<no row>");
    }
};

} // namespace

TEST(DeviceCertificateStatus, AMismatchShowsInTheRowUntilACallSucceedsOrTheDeviceIsPairedAnew) {
    RowHarness h;
    h.home.state->update([](HomeFields &f) { f.peers = {desk('a')}; });
    const QString changed = h.dialogs->localizations().peerCertificateChanged();
    const QString ready = h.dialogs->localizations().peerPinnedReady();
    // Each call makes a fresh exception_ptr holding a certificate mismatch, so every step carries
    // its own copy.
    const auto mismatch = [] {
        return std::make_exception_ptr(platform::CertificateMismatchError(
            QStringLiteral("Could not reach the device: The certificate of 10.0.0.2 is not the one recorded for it.")));
    };
    // A plain network error, unlike a certificate one, serves to show that an unrelated failure
    // leaves the changed status standing.
    const auto refused = [] { return std::make_exception_ptr(platform::NetworkError(QStringLiteral("Connection refused"))); };
    const HomeServices &services = h.home.state->services();
    const QrPeer peer = desk('a');
    struct Step {
        const char *name;
        std::function<QCoro::Task<void>()> call;
        std::exception_ptr outcome;
        QString status;
    };
    // Failures from the awaited task are swallowed so that testsupport::run does not fail on a
    // scripted exception; only the row status is checked.
    const auto ignore = [](auto task) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const std::exception &) {
        }
    };
    // Order matters: each expected status follows from the steps before. A mismatch shows changed,
    // a refused call keeps it, a success through any service returns it to ready, and a mismatch
    // met by another service shows changed again.
    const std::vector<Step> steps = {
        {"connection test meets another certificate", [&] { return ignore(services.peerNetwork->testPeerConnection(peer)); },
         mismatch(), changed},
        {"an announcement is refused", [&] { return ignore(services.peerNetwork->announcePeer({}, peer)); }, refused(), changed},
        {"an upload succeeds", [&] { return ignore(services.uploader->uploadFiles({}, QStringLiteral("Me"), {}, peer, true, {})); }, nullptr, ready},
        {"the sync level meets another certificate", [&] { return ignore(services.syncPeers->syncMetadataVersion(peer)); },
         mismatch(), changed},
        {"a sync check succeeds", [&] { return ignore(services.syncPeers->verifyReceivedSyncFiles({}, QStringLiteral("Me"), peer)); }, nullptr,
         ready},
        {"an upload meets another certificate", [&] { return ignore(services.uploader->uploadFiles({}, QStringLiteral("Me"), {}, peer, true, {})); },
         mismatch(), changed},
    };
    // Before any call, the freshly paired device shows as ready.
    EXPECT_EQ(h.rowStatus(), ready);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // The outcome is scripted for the step's single call, which is then run to completion
        // before the row is read.
        h.calls->next = step.outcome;
        testsupport::run(step.call());
        EXPECT_EQ(h.rowStatus(), step.status);
    }

    // Paired again, with the certificate the device has now.
    h.home.state->update([](HomeFields &f) { f.peers = {desk('b')}; });
    // Replacing the peer with one of a new fingerprint clears the changed status without any call
    // succeeding.
    EXPECT_EQ(h.rowStatus(), ready);
}
