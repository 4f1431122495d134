/*
 * Makes the HTTPS calls to a paired peer: announcing this device, testing the connection, asking
 * for the sync protocol level, and asking which files it already holds. Each public function
 * builds a PeerRequest and hands it to askCandidateHosts together with a reader for the answer.
 * askCandidateHosts tries the peer's candidate hosts one after another, each with a fresh pinned
 * client, and lets answerWhenNotBusy resend while a host answers busy. It returns what the reader
 * makes of the first 200 answer the reader accepts. Every host's failure goes into HostFailures,
 * which raises the most telling one after a failure text that belongs to the call.
 */
#include "app/transfer/peer_calls.h"

#include "app/transfer/json_object.h"
#include "app/transfer/peer_client.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/https_client.h"

#include <functional>

namespace quaylet {

using nlohmann::ordered_json;

namespace {

// Sent with every POST whose body is JSON.
const platform::HttpHeaders jsonContentType{{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json; charset=utf-8")}};

// The label names the answer in the errors strictJsonObject raises.
ordered_json jsonObject(const QByteArray &body) {
    return strictJsonObject(body, QStringLiteral("The receiver's answer"));
}

// One request to a peer. A non-200 answer is rejected with `statusFailure`
// (its "%1" is the status).
struct PeerRequest {
    QByteArray method;
    QString path;
    // Picks the connect time-out of the client that pinnedClient builds.
    PeerCall kind;
    QString statusFailure;
    QByteArray body = {};
    platform::HttpHeaders headers = {};
    // Requests whose answers grow with what they offer raise this above the default.
    qint64 maxAnswerBytes = smallAnswerBytes;
};

// Asks the peer's candidate hosts in order and gives what `read` makes of the
// first 200 answer it accepts; `read` throws to reject an answer and go on to
// the next host. A host that answers busy is asked again a few times first.
// When every host failed, the most telling failure follows `failure`.
template <typename T>
QCoro::Task<T> askCandidateHosts(TransferContext context, QrPeer peer, PeerRequest request,
                                 std::function<T(const platform::HttpsResponse &)> read, QString failure) {
    // Starts at rank -1 with "No address to try.", so a peer without candidate hosts raises a
    // NetworkError with that text.
    HostFailures failures;
    for (const QString &host : peer.candidateHosts()) {
        // A new client for each host, so nothing of one host's connection carries over to the
        // next.
        auto client = pinnedClient(context, peer, request.kind);
        const QUrl url = platform::httpsUrl(host, peer.port(), request.path);
        // Captures url and request by reference, which holds because answerWhenNotBusy is awaited
        // within this iteration. Each call sends a new request, so every busy retry sends again.
        auto start = [client = client.get(), &url, &request] {
            auto pending = client->send(request.method, url, request.headers, request.body);
            pending->setMaxAnswerBytes(request.maxAnswerBytes);
            return pending;
        };
        try {
            const auto answer = co_await answerWhenNotBusy(context, peer.deviceName(), start);
            // Closed before the status check and the read, so the connection is released whether
            // or not the answer is accepted.
            client->close();
            // For example, a 404 becomes "Receiver answered 404" for /api/info. Like any failure
            // of `read`, it is caught below and the next host is tried.
            if (answer.status != 200) throw platform::QuayletError(request.statusFailure.arg(answer.status));
            co_return read(answer);
        } catch (const std::exception &error) {
            client->close();
            failures.add(error);
        }
    }
    // raise never returns, so the loop needs nothing after it.
    failures.raise(failure);
}

} // namespace

QCoro::Task<void> announcePeer(TransferContext context, ordered_json payload, QrPeer peer) {
    PeerRequest request{QByteArrayLiteral("POST"), QStringLiteral("/api/pair"), PeerCall::announce,
                        QStringLiteral("Receiver rejected pairing (%1)"), QByteArray::fromStdString(payload.dump()),
                        jsonContentType};
    // Any 200 answer is accepted; bool only gives the template a value type.
    co_await askCandidateHosts<bool>(std::move(context), std::move(peer), std::move(request),
                                     [](const platform::HttpsResponse &) { return true; },
                                     QStringLiteral("Could not establish reciprocal discovery: "));
}

QCoro::Task<void> testPeerConnection(TransferContext context, QrPeer peer) {
    PeerRequest request{QByteArrayLiteral("GET"), QStringLiteral("/api/info"), PeerCall::connectionTest,
                        QStringLiteral("Receiver answered %1")};
    co_await askCandidateHosts<bool>(std::move(context), std::move(peer), std::move(request),
                                     [](const platform::HttpsResponse &) { return true; },
                                     QStringLiteral("Could not reach the device: "));
}

// No co_await here: it returns askCandidateHosts' task directly, and context, peer and request are
// moved into it.
QCoro::Task<qint64> syncMetadataVersionForPeer(TransferContext context, QrPeer peer) {
    PeerRequest request{QByteArrayLiteral("GET"), QStringLiteral("/api/info"), PeerCall::syncQuestion,
                        QStringLiteral("Receiver answered %1")};
    // Copied before `peer` is moved away, because the reader still needs it.
    const QString deviceId = peer.deviceId();
    return askCandidateHosts<qint64>(
        std::move(context), std::move(peer), std::move(request),
        [deviceId](const platform::HttpsResponse &answer) -> qint64 {
            const ordered_json info = jsonObject(answer.body);
            const auto id = info.find("deviceId");
            // An answer from another device id is rejected, so the next host is tried.
            if (id == info.end() || !id->is_string() || QString::fromStdString(id->get<std::string>()) != deviceId) {
                throw platform::QuayletError(QStringLiteral("The receiver identity changed."));
            }
            const auto version = info.find("syncMetadataVersion");
            // A missing or non-integer version reads as 0.
            if (version == info.end() || !version->is_number_integer()) return 0;
            // Unsigned values above INT64_MAX are clamped, so 2^64-1 reads as INT64_MAX. Signed
            // values, negatives included, pass as they are.
            return version->is_number_unsigned() ? qint64(std::min<std::uint64_t>(version->get<std::uint64_t>(), INT64_MAX))
                                                 : version->get<qint64>();
        },
        QStringLiteral("Could not verify Sync support: "));
}

namespace {

// The ids of "currentFileIds", each once; absent or null means none.
QStringList currentFileIds(const platform::HttpsResponse &answer) {
    const ordered_json result = jsonObject(answer.body);
    QStringList current;
    const auto ids = result.find("currentFileIds");
    // Any other non-list is a FormatError, recorded as that host's failure.
    if (ids == result.end() || ids->is_null()) return current;
    if (!ids->is_array()) throw platform::FormatError(QStringLiteral("\"currentFileIds\" is not a list."));
    for (const auto &id : *ids) {
        if (!id.is_string()) throw platform::FormatError(QStringLiteral("\"currentFileIds\" holds a value that is not text."));
        current.append(QString::fromStdString(id.get<std::string>()));
    }
    // Removing duplicates keeps the first of each, so the order of the answer stays.
    current.removeDuplicates();
    return current;
}

} // namespace

QCoro::Task<QStringList> verifyReceivedSyncFiles(TransferContext context, QList<UploadFile> files, QString folderName,
                                                 QrPeer peer) {
    // With no files the peer is not contacted at all.
    if (files.isEmpty()) co_return QStringList{};

    ordered_json request;
    request["folderName"] = folderName.toStdString();
    auto entries = ordered_json::array();
    for (const UploadFile &file : files) {
        ordered_json entry;
        entry["fileId"] = file.fileId.toStdString();
        entry["fileName"] = file.fileName.toStdString();
        // Missing optional values go out as JSON null rather than being left out.
        entry["relativePath"] = file.relativePath ? ordered_json(file.relativePath->toStdString()) : ordered_json(nullptr);
        entry["sizeBytes"] = file.sizeBytes;
        entry["modifiedMilliseconds"] = file.modifiedMilliseconds ? ordered_json(*file.modifiedMilliseconds) : ordered_json(nullptr);
        entries.push_back(std::move(entry));
    }
    request["files"] = std::move(entries);

    PeerRequest verify{QByteArrayLiteral("POST"), QStringLiteral("/api/sync/verify"), PeerCall::syncQuestion,
                       QStringLiteral("Bulk Sync verification failed (%1)"), QByteArray::fromStdString(request.dump()),
                       jsonContentType};
    // The answer lists some of the ids asked about.
    for (const UploadFile &file : files) verify.maxAnswerBytes += jsonTextBytes(file.fileId) + 1;
    // Built before `peer` is moved into the call.
    const QString failure = QStringLiteral("Could not verify files on ") + peer.deviceName() + QStringLiteral(": ");
    co_return co_await askCandidateHosts<QStringList>(std::move(context), std::move(peer), std::move(verify),
                                                      currentFileIds, failure);
}

} // namespace quaylet
