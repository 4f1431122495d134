#pragma once

#include "app/transfer/qr_identity_io.h"
#include "app/transfer/transfer_context.h"

#include <chrono>
#include <memory>

namespace platform {
class HttpsClient;
}

namespace quaylet {

// The kinds of call made to a paired device; each has its own connect time-out.
enum class PeerCall {
    upload,         // uploadFiles: session, status and upload requests
    announce,       // announcePeer
    connectionTest, // testPeerConnection
    syncQuestion,   // syncMetadataVersionForPeer, verifyReceivedSyncFiles
};

// 4 seconds to send and to announce, 6 seconds to test a connection and to ask
// sync questions.
std::chrono::milliseconds connectTimeoutFor(PeerCall call);

// Any call to a peer fails after this long without a byte in either direction.
inline constexpr std::chrono::milliseconds peerIdleTimeout{60'000};

// The LAN sweep's limit of each step of a probe: opening the connection, the
// answer's head and its whole body.
inline constexpr std::chrono::milliseconds sweepStepTimeout{400};

// A client for one call to `peer` that trusts only the certificate whose
// fingerprint the peer's identity records, on the context's clock.
std::unique_ptr<platform::HttpsClient> pinnedClient(const TransferContext &context, const QrPeer &peer, PeerCall call);

} // namespace quaylet
