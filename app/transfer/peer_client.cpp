#include "app/transfer/peer_client.h"

#include "platform/https_client.h"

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

std::unique_ptr<platform::HttpsClient> pinnedClient(const TransferContext &context, const QrPeer &peer, PeerCall call) {
    platform::HttpsClientOptions options;
    options.connectTimeout = connectTimeoutFor(call);
    options.idleTimeout = peerIdleTimeout;
    options.acceptCertificate = platform::pinnedCertificate(peer.fingerprint());
    options.clock = context.clock;
    return std::make_unique<platform::HttpsClient>(std::move(options));
}

} // namespace quaylet
