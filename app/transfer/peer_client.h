#pragma once

#include "app/transfer/qr_identity_io.h"
#include "app/transfer/transfer_context.h"

#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace platform {
class HttpsClient;
class HttpsRequest;
struct HttpsResponse;
} // namespace platform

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

// How many files a receiver is taken to check a second at the least when it
// opens a session: each is looked for on its disk and, when held, hashed,
// and the folders of those it holds are flushed before it answers.
inline constexpr qint64 receiverFilesCheckedPerSecond = 200;

// How long a receiver may stay silent while it may have to check `files`
// holding `bytes` in all before answering: the idle limit, a second per whole
// 50 MB and a second per whole 200 files. A receiver that is gone meanwhile
// is found sooner by the connection's keep-alive probes (tcp_keep_alive.h).
std::chrono::milliseconds answerWaitFor(qint64 bytes, qint64 files = 0);

// The LAN sweep's limit of each step of a probe: opening the connection, the
// answer's head and its whole body.
inline constexpr std::chrono::milliseconds sweepStepTimeout{400};

// The longest answer a peer may give to a call that names no files or only a
// few (an upload's outcome, an identity, a pairing): its requests set more
// when their answers grow with what they offer.
inline constexpr qint64 smallAnswerBytes = 64 * 1024;

// Bytes of `text` written as a JSON string: its UTF-8, the quotes, and the
// escapes it may need at the most.
qint64 jsonTextBytes(const QString &text);

// A client for one call to `peer` that trusts only the certificate whose
// fingerprint the peer's identity records, on the context's clock. Its
// answers are bounded to smallAnswerBytes unless a request sets its own, and
// each must keep the client's least pace and end within the client's
// deadline (HttpsClientOptions), which grow with the request's answer wait
// and bound.
std::unique_ptr<platform::HttpsClient> pinnedClient(const TransferContext &context, const QrPeer &peer, PeerCall call);

// How often a request is sent to a peer that answers it is busy, at most.
inline constexpr int busyTries = 6;

// The wait after the `failedTries`-th busy answer: from half a second,
// doubling up to 4 seconds, and up to as much again by `random` (in [0, 1)),
// so that senders turned away together do not all come back together.
std::chrono::milliseconds busyWait(int failedTries, double random);

// "Desk is busy with other transfers; try again shortly."
QString busyMessage(const QString &deviceName);

// A 503 answer whose "error" is "server_busy": the peer has no room for the
// request now.
bool answersBusy(const platform::HttpsResponse &answer);

// Sends the request that `start` makes and answers its answer. While the peer
// answers busy, or closes the connection before the TLS handshake (what a
// receiver does once it has turned an address away too often of late), it
// waits busyWait on the context's clock and sends it again; after busyTries
// tries it fails with a PeerBusyError carrying busyMessage. An answer too
// slow fails with a SlowAnswerError that names the device. Other failures
// reach the caller at once.
QCoro::Task<platform::HttpsResponse> answerWhenNotBusy(TransferContext context, QString deviceName,
                                                       std::function<std::shared_ptr<platform::HttpsRequest>()> start);

// The failures of one call's candidate hosts, keeping the one that tells most
// about why the call failed: another certificate than the recorded one (maybe
// someone else at that address), then a device that is busy, then one that
// answered too slowly, then an answer the call could not use (a status), then
// a connection that failed (refused, timed out, cut), then a name that could
// not be resolved. Among equals the later one is kept.
class HostFailures {
public:
    void add(const std::exception &failure);

    // Throws the most telling failure: a busy or slow device's error as it
    // is (the device was reached), else its text after `prefix`, as a
    // CertificateMismatchError when it was one, else as a NetworkError.
    [[noreturn]] void raise(const QString &prefix) const;

private:
    int rank_ = -1;
    QString text_ = QStringLiteral("No address to try.");
};

} // namespace quaylet
