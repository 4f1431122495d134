/*
 * Helpers shared by the calls to a peer: a connect time-out per kind of call, how long to wait for
 * an answer, a client pinned to the peer's certificate, and recognising a busy answer.
 * answerWhenNotBusy sends a request and resends it after a random, growing wait while the peer
 * answers busy or closes before the handshake. HostFailures ranks failures so that a call across
 * several hosts reports the one that tells most. Callers feed each host's failure to add and end
 * with raise.
 */
#include "app/transfer/peer_client.h"

#include "app/transfer/json_object.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/https_client.h"

#include <QRandomGenerator>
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
    // Reached only for a value outside the enumerators.
    return 4s;
}

// For example, 120,000,000 bytes and 450 files wait 60 s + 2 s + 2 s = 64 s. Integer division
// drops partial seconds, and negative counts count as 0.
std::chrono::milliseconds answerWaitFor(qint64 bytes, qint64 files) {
    return peerIdleTimeout + std::chrono::seconds(std::max<qint64>(0, bytes) / receiverHashBytesPerSecond) +
           std::chrono::seconds(std::max<qint64>(0, files) / receiverFilesCheckedPerSecond);
}

std::unique_ptr<platform::HttpsClient> pinnedClient(const TransferContext &context, const QrPeer &peer, PeerCall call) {
    platform::HttpsClientOptions options;
    options.connectTimeout = connectTimeoutFor(call);
    options.idleTimeout = peerIdleTimeout;
    options.acceptCertificate = platform::pinnedCertificate(peer.fingerprint());
    options.maxAnswerBytes = smallAnswerBytes;
    options.clock = context.clock;
    return std::make_unique<platform::HttpsClient>(std::move(options));
}

// Counts UTF-8 bytes, so each byte of a non-ASCII character counts once. For example, a"b gives 2
// + 1 + 2 + 1 = 6.
qint64 jsonTextBytes(const QString &text) {
    qint64 bytes = 2; // the quotes
    for (const char byte : text.toUtf8()) {
        // A control character may take a six-byte escape, a quote or a
        // backslash one byte more.
        if (uchar(byte) < 0x20) {
            bytes += 6;
        } else if (byte == '"' || byte == '\\') {
            bytes += 2;
        } else {
            bytes += 1;
        }
    }
    return bytes;
}

std::chrono::milliseconds busyWait(int failedTries, double random) {
    // The shift is clamped to 0..3, so 1 or fewer failed tries wait 0.5 s and 4 or more wait 4 s.
    // With 2 tries and random 0.5 the wait is 1 s + 0.5 s = 1.5 s.
    const std::chrono::milliseconds base = 500ms * (1 << std::clamp(failedTries - 1, 0, 3)); // 0.5, 1, 2, then 4 s
    return base + std::chrono::milliseconds(qint64(double(base.count()) * std::clamp(random, 0.0, 1.0)));
}

QString busyMessage(const QString &deviceName) {
    return deviceName + QStringLiteral(" is busy with other transfers; try again shortly.");
}

bool answersBusy(const platform::HttpsResponse &answer) {
    // A 503 whose body is not a JSON object, or that carries another error, is not busy and goes
    // back to the caller as an ordinary answer.
    if (answer.status != 503) return false;
    try {
        const auto body = strictJsonObject(answer.body, QStringLiteral("The busy answer"));
        const auto error = body.find("error");
        return error != body.end() && error->is_string() && error->get<std::string>() == "server_busy";
    } catch (const platform::FormatError &) {
        return false;
    }
}

QCoro::Task<platform::HttpsResponse> answerWhenNotBusy(TransferContext context, QString deviceName,
                                                       std::function<std::shared_ptr<platform::HttpsRequest>()> start) {
    // A context clock, when set, replaces the system clock, so the waits can be controlled.
    platform::Clock &clock = context.clock ? *context.clock : platform::systemClock();
    for (int tries = 1;; ++tries) {
        try {
            // start() is called on every try, so each try sends a new request.
            platform::HttpsResponse answer = co_await start()->response();
            if (!answersBusy(answer)) co_return answer;
        } catch (const platform::ClosedBeforeHandshakeError &) {
        } catch (const platform::SlowAnswerError &slow) {
            throw platform::SlowAnswerError(deviceName + QStringLiteral(" answered too slowly. ") + slow.message(), true);
        }
        // `tries` counts sends: the sixth busy or closed answer throws, so at most five waits come
        // before it.
        if (tries >= busyTries) throw platform::PeerBusyError(busyMessage(deviceName));
        // A context random source, when set, makes the spread of the wait repeatable.
        const double random = context.random ? context.random() : QRandomGenerator::global()->generateDouble();
        co_await clock.delay(busyWait(tries, random));
    }
}

namespace {

// A higher rank tells more about the failure; the other kinds take 0 to 2.
constexpr int mismatchRank = 5;
constexpr int busyRank = 4;
constexpr int slowRank = 3;

// Types are checked in this order, so a failure that matches several takes the first match.
int tellingRank(const std::exception &failure) {
    if (dynamic_cast<const platform::CertificateMismatchError *>(&failure)) return mismatchRank;
    if (dynamic_cast<const platform::PeerBusyError *>(&failure)) return busyRank;
    if (dynamic_cast<const platform::SlowAnswerError *>(&failure)) return slowRank;
    if (dynamic_cast<const platform::HostNotFoundError *>(&failure)) return 0;
    if (dynamic_cast<const platform::NetworkError *>(&failure)) return 1;
    return 2; // the host answered, but not as the call needs
}

} // namespace

void HostFailures::add(const std::exception &failure) {
    const int rank = tellingRank(failure);
    // Equal ranks replace, so the later of equals is kept.
    if (rank < rank_) return;
    rank_ = rank;
    text_ = platform::describeError(failure);
}

void HostFailures::raise(const QString &prefix) const {
    // Ranks 2, 1, 0 and -1 all end as a NetworkError with the prefix.
    if (rank_ == mismatchRank) throw platform::CertificateMismatchError(prefix + text_);
    if (rank_ == busyRank) throw platform::PeerBusyError(text_);
    if (rank_ == slowRank) throw platform::SlowAnswerError(text_, true);
    throw platform::NetworkError(prefix + text_);
}

} // namespace quaylet
