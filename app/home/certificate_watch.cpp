/*
 * Wraps the home services that call paired devices so that the outcome of each peer call updates
 * the home state's certificate-mismatch marks. watchCertificates builds one shared
 * CertificateMarks and replaces each present service with a decorator. The decorators forward
 * calls that name no peer unchanged and pass peer calls through watched. watched awaits the inner
 * task, clears the mark on success or sets it on a mismatch, and re-throws any failure unchanged.
 */
#include "app/home/certificate_watch.h"

#include "app/home/home_state.h"
#include "platform/errors.h"

#include <QPointer>
#include <type_traits>

namespace quaylet::detail {

namespace {

// Rethrows the stored exception only to sort it by type; anything other than a
// CertificateMismatchError counts as false.
bool isCertificateMismatch(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const platform::CertificateMismatchError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Keeps the home state's certificate marks; outlives the state harmlessly.
class CertificateMarks {
public:
    explicit CertificateMarks(QuayletHomeState &state) : state_(&state) {}

    // Reads the mark before updating, so a success for an unmarked device causes no state update.
    void succeeded(const QrPeer &peer) {
        if (!state_ || !state_->fields().certificateMismatches.contains(peer.deviceId())) return;
        state_->update([&peer](HomeFields &f) { f.certificateMismatches.remove(peer.deviceId()); });
    }

    void failed(const QrPeer &peer, const std::exception_ptr &failure) {
        if (!state_ || !isCertificateMismatch(failure)) return;
        // A device already marked with this same fingerprint is left alone, so a repeated mismatch
        // makes no further update.
        if (state_->fields().certificateMismatches.value(peer.deviceId()) == peer.fingerprint()) return;
        state_->update([&peer](HomeFields &f) { f.certificateMismatches.insert(peer.deviceId(), peer.fingerprint()); });
    }

private:
    // A QPointer, so once the state is destroyed both methods become no-ops.
    QPointer<QuayletHomeState> state_;
};

// The caller creates the inner task before calling watched, and watched awaits it here. Success
// clears the mark before the result, or nothing, is returned. A failure is only stored in the
// catch block and handled after it.
template <typename T>
QCoro::Task<T> watched(std::shared_ptr<CertificateMarks> marks, QrPeer peer, QCoro::Task<T> call) {
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            marks->succeeded(peer);
            co_return;
        } else {
            T result = co_await std::move(call);
            marks->succeeded(peer);
            co_return result;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Sets the mark only for a mismatch, then rethrows the same exception so the awaiting caller
    // still sees the original failure.
    marks->failed(peer, failure);
    std::rethrow_exception(failure);
}

class WatchedUploader final : public HomeUploader {
public:
    WatchedUploader(std::shared_ptr<HomeUploader> inner, std::shared_ptr<CertificateMarks> marks)
        : inner_(std::move(inner)), marks_(std::move(marks)) {}
    // Hashing names no peer, so it is forwarded without watching.
    QCoro::Task<QStringList> sha256(QList<UploadFile> files) override { return inner_->sha256(std::move(files)); }
    QCoro::Task<QStringList> uploadFiles(QList<UploadFile> files, QString senderName, UploadProgressCallback onProgress,
                                         QrPeer peer, bool verifyChecksum, UploadDeliveredCallback onDelivered) override {
        auto call = inner_->uploadFiles(std::move(files), std::move(senderName), std::move(onProgress), peer,
                                        verifyChecksum, std::move(onDelivered));
        return watched(marks_, std::move(peer), std::move(call));
    }

private:
    std::shared_ptr<HomeUploader> inner_;
    std::shared_ptr<CertificateMarks> marks_;
};

class WatchedPeerNetwork final : public PeerNetwork {
public:
    WatchedPeerNetwork(std::shared_ptr<PeerNetwork> inner, std::shared_ptr<CertificateMarks> marks)
        : inner_(std::move(inner)), marks_(std::move(marks)) {}
    QCoro::Task<void> announcePeer(nlohmann::ordered_json payload, QrPeer peer) override {
        auto call = inner_->announcePeer(std::move(payload), peer);
        return watched(marks_, std::move(peer), std::move(call));
    }
    QCoro::Task<void> testPeerConnection(QrPeer peer) override {
        auto call = inner_->testPeerConnection(peer);
        return watched(marks_, std::move(peer), std::move(call));
    }
    // A LAN scan names no paired device, so its result and failures leave the marks untouched.
    QCoro::Task<QStringList> scanLanReceivers() override { return inner_->scanLanReceivers(); }

private:
    std::shared_ptr<PeerNetwork> inner_;
    std::shared_ptr<CertificateMarks> marks_;
};

class WatchedSyncPeerCalls final : public SyncPeerCalls {
public:
    WatchedSyncPeerCalls(std::shared_ptr<SyncPeerCalls> inner, std::shared_ptr<CertificateMarks> marks)
        : inner_(std::move(inner)), marks_(std::move(marks)) {}
    QCoro::Task<qint64> syncMetadataVersion(QrPeer peer) override {
        auto call = inner_->syncMetadataVersion(peer);
        return watched(marks_, std::move(peer), std::move(call));
    }
    QCoro::Task<QStringList> verifyReceivedSyncFiles(QList<UploadFile> files, QString folderName, QrPeer peer) override {
        auto call = inner_->verifyReceivedSyncFiles(std::move(files), std::move(folderName), peer);
        return watched(marks_, std::move(peer), std::move(call));
    }

private:
    std::shared_ptr<SyncPeerCalls> inner_;
    std::shared_ptr<CertificateMarks> marks_;
};

} // namespace

// All three wrappers share one marks object, which lives as long as any of them. A service that is
// null stays null.
void watchCertificates(HomeServices &services, QuayletHomeState &state) {
    auto marks = std::make_shared<CertificateMarks>(state);
    if (services.uploader) services.uploader = std::make_shared<WatchedUploader>(services.uploader, marks);
    if (services.peerNetwork) services.peerNetwork = std::make_shared<WatchedPeerNetwork>(services.peerNetwork, marks);
    if (services.syncPeers) services.syncPeers = std::make_shared<WatchedSyncPeerCalls>(services.syncPeers, marks);
}

} // namespace quaylet::detail
