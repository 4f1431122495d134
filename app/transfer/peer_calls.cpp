#include "app/transfer/peer_calls.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/https_client.h"

#include <chrono>

namespace quaylet {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const platform::HttpHeaders jsonContentType{{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json; charset=utf-8")}};

// Parses a body as one JSON object; malformed UTF-8 or JSON is a format error.
ordered_json jsonObject(const QByteArray &body) {
    ordered_json value;
    try {
        value = ordered_json::parse(body.constData(), body.constData() + body.size());
    } catch (const std::exception &e) {
        throw platform::FormatError(QStringLiteral("The receiver's answer is not valid JSON: ") + QString::fromUtf8(e.what()));
    }
    if (!value.is_object()) throw platform::FormatError(QStringLiteral("The receiver's answer is not a JSON object."));
    return value;
}

} // namespace

QCoro::Task<void> announcePeer(TransferContext context, ordered_json payload, QrPeer peer) {
    const QByteArray body = QByteArray::fromStdString(payload.dump());
    QString lastError = QStringLiteral("No address to try.");
    for (const QString &host : peer.candidateHosts()) {
        auto client = detail::pinnedClient(context, peer, 4s);
        try {
            const auto answer = co_await client->request(QByteArrayLiteral("POST"),
                                                         platform::httpsUrl(host, peer.port(), QStringLiteral("/api/pair")),
                                                         jsonContentType, body);
            client->close();
            if (answer.status == 200) co_return;
            lastError = QStringLiteral("Receiver rejected pairing (%1)").arg(answer.status);
        } catch (const std::exception &error) {
            client->close();
            lastError = platform::describeError(error);
        }
    }
    throw platform::NetworkError(QStringLiteral("Could not establish reciprocal discovery: ") + lastError);
}

QCoro::Task<void> testPeerConnection(TransferContext context, QrPeer peer) {
    QString lastError = QStringLiteral("No address to try.");
    for (const QString &host : peer.candidateHosts()) {
        auto client = detail::pinnedClient(context, peer, 6s);
        try {
            const auto answer = co_await client->request(QByteArrayLiteral("GET"),
                                                         platform::httpsUrl(host, peer.port(), QStringLiteral("/api/info")));
            client->close();
            if (answer.status == 200) co_return;
            lastError = QStringLiteral("Receiver answered %1").arg(answer.status);
        } catch (const std::exception &error) {
            client->close();
            lastError = platform::describeError(error);
        }
    }
    throw platform::NetworkError(QStringLiteral("Could not reach the device: ") + lastError);
}

QCoro::Task<qint64> syncMetadataVersionForPeer(TransferContext context, QrPeer peer) {
    QString lastError = QStringLiteral("No address to try.");
    for (const QString &host : peer.candidateHosts()) {
        auto client = detail::pinnedClient(context, peer, 6s);
        try {
            const auto answer = co_await client->request(QByteArrayLiteral("GET"),
                                                         platform::httpsUrl(host, peer.port(), QStringLiteral("/api/info")));
            client->close();
            if (answer.status != 200) {
                lastError = QStringLiteral("Receiver answered %1").arg(answer.status);
                continue;
            }
            const ordered_json info = jsonObject(answer.body);
            const auto id = info.find("deviceId");
            if (id == info.end() || !id->is_string() || QString::fromStdString(id->get<std::string>()) != peer.deviceId()) {
                lastError = QStringLiteral("The receiver identity changed.");
                continue;
            }
            const auto version = info.find("syncMetadataVersion");
            if (version == info.end() || !version->is_number_integer()) co_return 0;
            co_return version->is_number_unsigned() ? qint64(std::min<std::uint64_t>(version->get<std::uint64_t>(), INT64_MAX))
                                                    : version->get<qint64>();
        } catch (const std::exception &error) {
            client->close();
            lastError = platform::describeError(error);
        }
    }
    throw platform::NetworkError(QStringLiteral("Could not verify Sync support: ") + lastError);
}

QCoro::Task<QStringList> verifyReceivedSyncFiles(TransferContext context, QList<UploadFile> files, QString folderName,
                                                 QrPeer peer) {
    if (files.isEmpty()) co_return QStringList{};

    ordered_json request;
    request["folderName"] = folderName.toStdString();
    auto entries = ordered_json::array();
    for (const UploadFile &file : files) {
        ordered_json entry;
        entry["fileId"] = file.fileId.toStdString();
        entry["fileName"] = file.fileName.toStdString();
        entry["relativePath"] = file.relativePath ? ordered_json(file.relativePath->toStdString()) : ordered_json(nullptr);
        entry["sizeBytes"] = file.sizeBytes;
        entry["modifiedMilliseconds"] = file.modifiedMilliseconds ? ordered_json(*file.modifiedMilliseconds) : ordered_json(nullptr);
        entries.push_back(std::move(entry));
    }
    request["files"] = std::move(entries);
    const QByteArray body = QByteArray::fromStdString(request.dump());

    QString lastError = QStringLiteral("No address to try.");
    for (const QString &host : peer.candidateHosts()) {
        auto client = detail::pinnedClient(context, peer, 6s);
        try {
            const auto answer = co_await client->request(
                QByteArrayLiteral("POST"), platform::httpsUrl(host, peer.port(), QStringLiteral("/api/sync/verify")),
                jsonContentType, body);
            client->close();
            if (answer.status != 200) {
                lastError = QStringLiteral("Bulk Sync verification failed (%1)").arg(answer.status);
                continue;
            }
            const ordered_json result = jsonObject(answer.body);
            QStringList current;
            const auto ids = result.find("currentFileIds");
            if (ids != result.end() && !ids->is_null()) {
                if (!ids->is_array()) throw platform::FormatError(QStringLiteral("\"currentFileIds\" is not a list."));
                for (const auto &id : *ids) {
                    if (!id.is_string()) throw platform::FormatError(QStringLiteral("\"currentFileIds\" holds a value that is not text."));
                    const QString text = QString::fromStdString(id.get<std::string>());
                    if (!current.contains(text)) current.append(text);
                }
            }
            co_return current;
        } catch (const std::exception &error) {
            client->close();
            lastError = platform::describeError(error);
        }
    }
    throw platform::NetworkError(QStringLiteral("Could not verify files on ") + peer.deviceName() + QStringLiteral(": ") + lastError);
}

} // namespace quaylet
