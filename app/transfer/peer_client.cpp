#include "app/transfer/peer_client.h"

#include "platform/errors.h"
#include "platform/https_client.h"

#include <algorithm>

namespace quaylet {

using namespace std::chrono_literals;

std::chrono::milliseconds connectTimeoutFor(PeerCall call) {
    switch (call) {
    case PeerCall::upload:
    case PeerCall::announce: return 4s;
    case PeerCall::connectionTest:
    case PeerCall::syncQuestion: return 6s;
    }
    return 4s;
}

std::chrono::milliseconds answerWaitFor(qint64 bytes) {
    return peerIdleTimeout + std::chrono::seconds(std::max<qint64>(0, bytes) / receiverHashBytesPerSecond);
}

std::unique_ptr<platform::HttpsClient> pinnedClient(const TransferContext &context, const QrPeer &peer, PeerCall call) {
    platform::HttpsClientOptions options;
    options.connectTimeout = connectTimeoutFor(call);
    options.idleTimeout = peerIdleTimeout;
    options.acceptCertificate = platform::pinnedCertificate(peer.fingerprint());
    options.clock = context.clock;
    return std::make_unique<platform::HttpsClient>(std::move(options));
}

namespace {

int tellingRank(const std::exception &failure) {
    if (dynamic_cast<const platform::CertificateMismatchError *>(&failure)) return 3;
    if (dynamic_cast<const platform::HostNotFoundError *>(&failure)) return 0;
    if (dynamic_cast<const platform::NetworkError *>(&failure)) return 1;
    return 2; // the host answered, but not as the call needs
}

} // namespace

void HostFailures::add(const std::exception &failure) {
    const int rank = tellingRank(failure);
    if (rank < rank_) return;
    rank_ = rank;
    text_ = platform::describeError(failure);
}

void HostFailures::raise(const QString &prefix) const {
    if (rank_ == 3) throw platform::CertificateMismatchError(prefix + text_);
    throw platform::NetworkError(prefix + text_);
}

} // namespace quaylet
