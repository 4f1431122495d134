#include "app/transfer/upload_client.h"

#include "app/transfer/received_files.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/https_client.h"
#include "platform/preferences.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>
#include <openssl/evp.h>

#include <qcoro/qcorofuture.h>

namespace quaylet {

using nlohmann::ordered_json;
using platform::FormatError;
using platform::NetworkError;

namespace {

constexpr std::chrono::milliseconds connectTimeout{4000};
constexpr std::chrono::milliseconds inactivityTimeout{60'000};

QString hexSha256(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Runs on a worker with its own copy of the bytes.
QString sha256OfBytes(QByteArray bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

ordered_json nullable(const std::optional<QString> &value) {
    return value ? ordered_json(value->toStdString()) : ordered_json(nullptr);
}

// The answer body as a JSON object: UTF-8 and JSON are checked, and an empty
// body may stand for an empty object.
ordered_json jsonObjectBody(const QByteArray &body, bool emptyIsObject) {
    if (emptyIsObject && body.isEmpty()) return ordered_json::object();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError()) throw FormatError(QStringLiteral("The receiver's answer is not valid UTF-8."));
    ordered_json json;
    try {
        json = ordered_json::parse(body.constData(), body.constData() + body.size());
    } catch (const nlohmann::json::exception &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
    if (!json.is_object()) throw FormatError(QStringLiteral("The receiver's answer is not a JSON object."));
    return json;
}

[[noreturn]] void wrongType(const char *key) {
    throw FormatError(QStringLiteral("The receiver's answer has a value of the wrong type for \"%1\".")
                          .arg(QString::fromLatin1(key)));
}

// A JSON number as a whole count, fraction dropped; nothing when absent or null.
std::optional<qint64> countField(const ordered_json &object, const char *key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_number_integer()) {
        return it->is_number_unsigned() ? qint64(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT64_MAX))
                                        : it->get<std::int64_t>();
    }
    if (it->is_number_float()) {
        const double value = it->get<double>();
        if (!std::isfinite(value)) wrongType(key);
        return qint64(std::clamp(std::trunc(value), -9.2e18, 9.2e18));
    }
    wrongType(key);
}

QString textField(const ordered_json &object, const char *key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) wrongType(key);
    return QString::fromStdString(it->get<std::string>());
}


platform::Clock &clockOf(const TransferContext &context) {
    return context.clock ? *context.clock : platform::systemClock();
}

QString sessionIdFor(const TransferContext &context, const QList<UploadFile> &files, const QrPeer &peer) {
    const QString key = detail::sessionKey(peer, files);
    const std::optional<QString> stored = context.preferences->getString(key);
    if (stored && !stored->isEmpty()) return *stored;
    const QString id = QString::number(clockOf(context).microsecondsSinceEpoch(), 36);
    try {
        context.preferences->setString(key, id);
    } catch (const platform::QuayletError &) {
        // A session that cannot be remembered still works; only a retry starts anew.
    }
    return id;
}

void forgetSession(const TransferContext &context, const QList<UploadFile> &files, const QrPeer &peer) {
    context.preferences->remove(detail::sessionKey(peer, files));
}

QByteArray sessionRequestBody(const QString &sessionId, const QString &senderName, const QList<UploadFile> &files,
                              const QHash<QString, QString> &hashes, bool verifyChecksum) {
    ordered_json body;
    body["sessionId"] = sessionId.toStdString();
    body["senderDeviceId"] = "local";
    body["senderDeviceName"] = senderName.toStdString();
    body["message"] = "";
    body["folderName"] = senderName.toStdString();
    body["verifyByMetadata"] = !verifyChecksum;
    auto entries = ordered_json::array();
    for (const UploadFile &file : files) {
        ordered_json entry;
        entry["fileId"] = file.fileId.toStdString();
        entry["fileName"] = file.fileName.toStdString();
        entry["sizeBytes"] = file.sizeBytes;
        entry["sha256"] = hashes.contains(file.fileId) ? ordered_json(hashes.value(file.fileId).toStdString())
                                                       : ordered_json(nullptr);
        entry["modifiedMilliseconds"] =
            file.modifiedMilliseconds ? ordered_json(*file.modifiedMilliseconds) : ordered_json(nullptr);
        entry["mimeType"] = file.mimeType.toStdString();
        entry["relativePath"] = nullable(file.relativePath);
        entries.push_back(std::move(entry));
    }
    body["files"] = std::move(entries);
    return QByteArray::fromStdString(body.dump());
}

QCoro::Task<QHash<QString, qint64>> receivedSoFar(platform::HttpsClient &client, QString host, int port,
                                                  QString sessionId) {
    const platform::HttpsResponse response = co_await client.request(
        QByteArrayLiteral("GET"), platform::httpsUrl(host, port, QStringLiteral("/api/session/%1/status").arg(sessionId)));
    QHash<QString, qint64> counts;
    if (response.status != 200) co_return counts;
    const ordered_json answer = jsonObjectBody(response.body, false);
    auto files = answer.find("files");
    if (files == answer.end() || files->is_null()) co_return counts;
    if (!files->is_array()) wrongType("files");
    for (const auto &entry : *files) {
        if (!entry.is_object()) wrongType("files");
        counts.insert(textField(entry, "fileId"), countField(entry, "bytesReceived").value_or(0));
    }
    co_return counts;
}

// The body of one upload request from `offset`: chunks of at most 64 KiB, read
// from memory or from the file as the network layer asks for them. `onChunk`
// gets the offset reached after each chunk.
platform::StreamedBody chunkedUpload(const UploadFile &file, qint64 offset, std::function<void(qint64)> onChunk) {
    platform::StreamedBody body;
    if (file.bytes) {
        const QByteArray bytes = *file.bytes;
        auto position = std::make_shared<qint64>(offset);
        body.length = std::max<qint64>(0, bytes.size() - offset);
        body.nextChunk = [bytes, position]() -> std::optional<QByteArray> {
            if (*position >= bytes.size()) return std::nullopt;
            const qint64 end = std::min<qint64>(*position + uploadChunkBytes, bytes.size());
            QByteArray chunk = bytes.mid(*position, end - *position);
            *position = end;
            return chunk;
        };
        body.onChunkTaken = [position, onChunk](qint64) { onChunk(*position); };
        return body;
    }
    if (!file.path) throw platform::QuayletError(QStringLiteral("File bytes are unavailable. Choose the file again."));

    const QString path = *file.path;
    auto handle = std::make_shared<QFile>(path);
    if (!handle->open(QIODevice::ReadOnly)) {
        throw platform::FileSystemError(QStringLiteral("Cannot read %1: %2").arg(path, handle->errorString()), path);
    }
    if (!handle->seek(offset)) {
        throw platform::FileSystemError(QStringLiteral("Cannot read %1: %2").arg(path, handle->errorString()), path);
    }
    // A file shorter than announced ends its body at its end; the receiver's
    // answer then decides.
    const qint64 end = std::min(file.sizeBytes, handle->size());
    auto position = std::make_shared<qint64>(offset);
    body.length = std::max<qint64>(0, end - offset);
    const qint64 sizeBytes = file.sizeBytes;
    body.nextChunk = [handle, position, sizeBytes, path]() -> std::optional<QByteArray> {
        if (!handle->isOpen() || *position >= sizeBytes) {
            handle->close();
            return std::nullopt;
        }
        QByteArray chunk = handle->read(std::min(uploadChunkBytes, sizeBytes - *position));
        if (chunk.isEmpty()) {
            const bool failed = handle->error() != QFileDevice::NoError;
            const QString reason = handle->errorString();
            handle->close();
            if (failed) throw platform::FileSystemError(QStringLiteral("Cannot read %1: %2").arg(path, reason), path);
            return std::nullopt;
        }
        *position += chunk.size();
        return chunk;
    };
    body.onChunkTaken = [position, onChunk](qint64) { onChunk(*position); };
    return body;
}

// The inactivity watchdog of one upload request.
class Watchdog {
public:
    Watchdog(platform::Clock &clock, std::shared_ptr<platform::HttpsRequest> request)
        : clock_(clock), request_(std::move(request)) {}
    ~Watchdog() { cancel(); }

    void arm() {
        cancel();
        std::weak_ptr<platform::HttpsRequest> weak = request_;
        timer_ = clock_.schedule(inactivityTimeout, [weak] {
            if (auto request = weak.lock()) {
                request->abort(std::make_exception_ptr(
                    NetworkError(QStringLiteral("No upload progress for 60 seconds."), true)));
            }
        });
    }
    void cancel() {
        if (timer_) timer_->cancel();
        timer_.reset();
    }

private:
    platform::Clock &clock_;
    std::shared_ptr<platform::HttpsRequest> request_;
    std::shared_ptr<platform::TimerHandle> timer_;
};

QCoro::Task<void> uploadFrom(platform::HttpsClient &client, UploadFile file, QString host, qint64 offset,
                             std::function<void(qint64)> onSent, int port, QString url, platform::Clock &clock) {
    for (int requests = 0;; ++requests) {
        if (requests == 3) throw NetworkError(QStringLiteral("Upload could not resume for ") + file.fileName);

        // The watchdog is created before the body so that chunk callbacks can re-arm it.
        auto watchdog = std::make_shared<std::unique_ptr<Watchdog>>();
        auto onChunk = [onSent, watchdog](qint64 reached) {
            onSent(reached);
            if (*watchdog) (*watchdog)->arm();
        };
        platform::StreamedBody body = chunkedUpload(file, offset, onChunk);
        platform::HttpHeaders headers;
        headers.append({QByteArrayLiteral("x-file-offset"), QByteArray::number(offset)});
        auto request = client.sendStreamed(QByteArrayLiteral("POST"), platform::httpsUrl(host, port, url), headers,
                                           std::move(body));
        *watchdog = std::make_unique<Watchdog>(clock, request);
        (*watchdog)->arm();

        platform::HttpsResponse response;
        try {
            response = co_await request->response();
        } catch (...) {
            (*watchdog)->cancel();
            throw;
        }
        (*watchdog)->cancel();
        watchdog->reset();

        if (response.status == 200) co_return;
        const ordered_json answer = jsonObjectBody(response.body, true);
        const std::optional<qint64> count = countField(answer, "bytesReceived");
        if (response.status != 409 || !count) {
            throw NetworkError(QStringLiteral("Upload failed (%1)").arg(response.status));
        }
        if (*count >= file.sizeBytes) co_return;
        offset = std::max<qint64>(0, *count);
        onSent(offset);
    }
}

struct BatchState {
    qint64 batchTotal = 0;
    qint64 finishedBytes = 0;
    qint64 filesDone = 0;
    qint64 fileCount = 0;
    UploadProgressCallback onProgress;

    void report(const UploadFile &file, qint64 batchBytes, qint64 fileSent) const {
        if (!onProgress) return;
        onProgress(UploadProgress{batchBytes, batchTotal, filesDone, fileCount, file.fileName, fileSent, file.sizeBytes});
    }
};

} // namespace

std::unique_ptr<platform::HttpsClient> detail::pinnedClient(const TransferContext &context, const QrPeer &peer,
                                                            std::chrono::milliseconds connectTimeout) {
    platform::HttpsClientOptions options;
    options.connectTimeout = connectTimeout;
    options.acceptCertificate = platform::pinnedCertificate(peer.fingerprint());
    options.clock = context.clock;
    return std::make_unique<platform::HttpsClient>(std::move(options));
}

QString fileSetSignature(const QList<UploadFile> &files) {
    QStringList parts;
    parts.reserve(files.size());
    for (const UploadFile &file : files) {
        const QString name = file.relativePath ? *file.relativePath : file.fileName;
        const QString modified = file.modifiedMilliseconds ? QString::number(*file.modifiedMilliseconds) : QString();
        parts.append(name + QLatin1Char(':') + QString::number(file.sizeBytes) + QLatin1Char(':') + modified);
    }
    // QString orders by UTF-16 code units.
    std::sort(parts.begin(), parts.end());
    return parts.join(QLatin1Char('|'));
}

namespace detail {

QString sessionKey(const QrPeer &peer, const QList<UploadFile> &files) {
    const QString material = peer.deviceId() + QLatin1Char('|') + fileSetSignature(files);
    return QStringLiteral("session_") + hexSha256(material.toUtf8()).left(16);
}

QCoro::Task<QString> sha256UploadFile(UploadFile file) {
    if (file.bytes) co_return co_await QtConcurrent::run(sha256OfBytes, *file.bytes);
    if (file.path) co_return co_await transferFileSha256(*file.path);
    throw platform::QuayletError(QStringLiteral("File bytes are unavailable."));
}

} // namespace detail

QCoro::Task<void> uploadFiles(TransferContext context, QList<UploadFile> files, QString senderName,
                              UploadProgressCallback onProgress, QrPeer peer, bool verifyChecksum) {
    auto state = std::make_shared<BatchState>();
    state->onProgress = std::move(onProgress);
    state->fileCount = files.size();
    for (const UploadFile &file : files) state->batchTotal += file.sizeBytes;

    QHash<QString, QString> hashes;
    if (verifyChecksum) {
        for (const UploadFile &file : files) {
            if (file.sha256) {
                hashes.insert(file.fileId, *file.sha256);
            } else {
                hashes.insert(file.fileId, co_await detail::sha256UploadFile(file));
            }
        }
    }

    const QString ownSessionId = sessionIdFor(context, files, peer);
    const QByteArray requestBody = sessionRequestBody(ownSessionId, senderName, files, hashes, verifyChecksum);

    std::unique_ptr<platform::HttpsClient> client;
    QString host;
    platform::HttpsResponse sessionAnswer;
    QString lastError;
    for (const QString &candidate : peer.candidateHosts()) {
        auto attempt = detail::pinnedClient(context, peer, connectTimeout);
        try {
            platform::HttpHeaders headers;
            headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json; charset=utf-8")});
            platform::HttpsResponse answer = co_await attempt->request(
                QByteArrayLiteral("POST"), platform::httpsUrl(candidate, peer.port(), QStringLiteral("/api/session")),
                headers, requestBody);
            if (answer.status == 201) {
                client = std::move(attempt);
                host = candidate;
                sessionAnswer = std::move(answer);
                break;
            }
            lastError = QStringLiteral("Receiver rejected the session (%1)").arg(answer.status);
        } catch (const std::exception &error) {
            lastError = platform::describeError(error);
        }
        attempt->close();
    }
    if (!client) {
        throw NetworkError(QStringLiteral("Could not reach ") + peer.deviceName() +
                           QStringLiteral(" on any shared address: ") + lastError);
    }

    const ordered_json answer = jsonObjectBody(sessionAnswer.body, false);
    QString sessionId = ownSessionId;
    if (auto it = answer.find("sessionId"); it != answer.end() && !it->is_null()) {
        if (!it->is_string()) wrongType("sessionId");
        sessionId = QString::fromStdString(it->get<std::string>());
    }

    const QHash<QString, qint64> counts = co_await receivedSoFar(*client, host, peer.port(), sessionId);

    auto urls = answer.find("uploadUrls");
    if (urls == answer.end() || !urls->is_array()) wrongType("uploadUrls");
    platform::Clock &clock = clockOf(context);
    // A large batch would otherwise search its list once per file.
    QHash<QString, qsizetype> firstWithId;
    firstWithId.reserve(files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!firstWithId.contains(files[i].fileId)) firstWithId.insert(files[i].fileId, i);
    }
    for (const auto &element : *urls) {
        if (!element.is_object()) wrongType("uploadUrls");
        const QString fileId = textField(element, "fileId");
        const auto match = firstWithId.constFind(fileId);
        if (match == firstWithId.cend()) {
            throw FormatError(QStringLiteral("The receiver asked for a file that was not offered (%1).").arg(fileId));
        }
        const UploadFile file = files[*match];
        const qint64 start = std::clamp<qint64>(counts.value(fileId, 0), 0, file.sizeBytes);
        state->report(file, state->finishedBytes + start, start);
        if (start < file.sizeBytes) {
            auto onSent = [state, file](qint64 sent) { state->report(file, state->finishedBytes + sent, sent); };
            co_await uploadFrom(*client, file, host, start, onSent, peer.port(), textField(element, "url"), clock);
        }
        state->filesDone += 1;
        state->finishedBytes += file.sizeBytes;
        state->report(file, state->finishedBytes, file.sizeBytes);
    }

    forgetSession(context, files, peer);
    client->close();
}

} // namespace quaylet
