#pragma once

#include "app/transfer/qr_identity_io.h"
#include "app/transfer/transfer_context.h"

#include <QString>
#include <chrono>
#include <exception>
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

// How fast a receiver is taken to hash what it holds at the least: it may
// read a file again before it answers.
inline constexpr qint64 receiverHashBytesPerSecond = 50'000'000;

// How long a receiver may stay silent while it may have to hash `bytes`
// before answering: the idle limit plus a second per whole 50 MB.
std::chrono::milliseconds answerWaitFor(qint64 bytes);

// The LAN sweep's limit of each step of a probe: opening the connection, the
// answer's head and its whole body.
inline constexpr std::chrono::milliseconds sweepStepTimeout{400};

// A client for one call to `peer` that trusts only the certificate whose
// fingerprint the peer's identity records, on the context's clock.
std::unique_ptr<platform::HttpsClient> pinnedClient(const TransferContext &context, const QrPeer &peer, PeerCall call);

// The failures of one call's candidate hosts, keeping the one that tells most
// about why the call failed: another certificate than the recorded one (maybe
// someone else at that address), then an answer the call could not use (a
// status), then a connection that failed (refused, timed out, cut), then a
// name that could not be resolved. Among equals the later one is kept.
class HostFailures {
public:
    void add(const std::exception &failure);

    // Throws the most telling failure's text after `prefix`: a
    // CertificateMismatchError when it was one, else a NetworkError.
    [[noreturn]] void raise(const QString &prefix) const;

private:
    int rank_ = -1;
    QString text_ = QStringLiteral("No address to try.");
};

} // namespace quaylet
