#include "app/transfer/upload_client.h"

#include "app/transfer/file_read_ahead.h"
#include "app/transfer/json_object.h"
#include "app/transfer/json_records.h"
#include "app/transfer/peer_client.h"
#include "app/transfer/received_files.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_hash.h"
#include "platform/https_client.h"
#include "platform/preferences.h"
#include "platform/when_finished.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <algorithm>
#include <memory>

namespace quaylet {

using nlohmann::ordered_json;
using platform::FormatError;
using platform::NetworkError;

namespace {

Q_LOGGING_CATEGORY(uploads, "quaylet.uploads")

QString hexSha256(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

ordered_json nullable(const std::optional<QString> &value) {
    return value ? ordered_json(value->toStdString()) : ordered_json(nullptr);
}

// The answer body as a JSON object; an empty body may stand for an empty object.
ordered_json answerObject(const QByteArray &body, bool emptyIsObject) {
    if (emptyIsObject && body.isEmpty()) return ordered_json::object();
    return strictJsonObject(body, QStringLiteral("The receiver's answer"));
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
    const QString id = detail::newSessionId(clockOf(context));
    // Queued, so that a send never waits for the disk the store is busy with
    // (a sync run's checkpoint). A session that cannot be remembered still
    // works; only a retry starts anew.
    (void)context.preferences->setStringQueued(key, id);
    return id;
}

// Once every file is confirmed the session is not needed again. A store that
// refuses to let it go only costs the next send of the same files its old id,
// under which the receiver reports them complete; the delivery stands.
void forgetSession(const TransferContext &context, const QList<UploadFile> &files, const QrPeer &peer) {
    platform::whenFinished(context.preferences->removeQueued(detail::sessionKey(peer, files)), nullptr,
                           [](QFuture<qint64> removal) {
                               try {
                                   removal.waitForFinished();
                               } catch (const std::exception &error) {
                                   qCWarning(uploads, "The finished upload session could not be forgotten: %s",
                                             error.what());
                               }
                           });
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

// What the receiver holds of one file when the session opens.
struct Held {
    qint64 bytes = 0;
    // Its status says "in_progress": even a whole part file is not complete
    // at its target until an upload has finished it.
    bool inProgress = false;
};

// Where one call meets the receiver: the host that accepted the session and
// the client that serves the rest of the call.
struct PeerLink {
    TransferContext context;
    QString deviceName;
    platform::HttpsClient *client = nullptr;
    QString host;
    int port = 0;
};

// The session answer as far as the call needs it.
struct OpenedSession {
    QString sessionId;
    struct Upload {
        qsizetype file; // in the call's list
        std::optional<QString> url; // absent or not text: a failure once it is needed
    };
    std::vector<Upload> uploads; // in the answer's order
};

// Answers that list the offered files grow with them: a session's upload URLs
// name the session and each file, its status gives a few fields per file.
// 1 MiB is left for all else.
qint64 fileListAnswerBytes(const QList<UploadFile> &files, const QString &sessionId) {
    qint64 bytes = 1024 * 1024;
    const qint64 perFile = 256 + jsonTextBytes(sessionId);
    for (const UploadFile &file : files) bytes += perFile + 2 * jsonTextBytes(file.fileId);
    return bytes;
}

// A refusal that asking again cannot change: a request the receiver cannot
// read (400), one larger than it takes (413), or a file it will not store
// (422). The call fails at once, with the receiver's reason.
bool refusedForGood(int status) { return status == 400 || status == 413 || status == 422; }

[[noreturn]] void failRefused(const platform::HttpsResponse &answer, const QString &deviceName) {
    QString reason;
    try {
        const ordered_json body = answerObject(answer.body, false);
        const auto message = body.find("message");
        if (message != body.end() && message->is_string()) reason = QString::fromStdString(message->get<std::string>());
    } catch (const FormatError &) {
    }
    if (reason.isEmpty()) reason = QStringLiteral("it answered %1.").arg(answer.status);
    throw platform::PeerRefusedError(deviceName + QStringLiteral(" refused the transfer: ") + reason);
}

// Opening a session again after the receiver dropped it, as often in a row
// as this without a file ending in between.
constexpr int maxReopensInARow = 3;

QCoro::Task<platform::HttpsResponse> askForSession(PeerLink link, QByteArray requestBody,
                                                   std::chrono::milliseconds answerWait, qint64 maxAnswerBytes) {
    auto start = [&link, &requestBody, answerWait, maxAnswerBytes] {
        platform::HttpHeaders headers;
        headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json; charset=utf-8")});
        auto request = link.client->send(QByteArrayLiteral("POST"),
                                         platform::httpsUrl(link.host, link.port, QStringLiteral("/api/session")),
                                         headers, requestBody);
        // Opening a session, the receiver may check every file it already holds.
        request->setAnswerWait(answerWait);
        request->setMaxAnswerBytes(maxAnswerBytes);
        return request;
    };
    co_return co_await answerWhenNotBusy(link.context, link.deviceName, start);
}

// Decodes the records as they are read; an upload URL for a file that was not
// offered fails the call before anything is sent.
OpenedSession readSessionAnswer(const QByteArray &body, const QString &ownSessionId,
                                const QHash<QString, qsizetype> &offered) {
    OpenedSession opened;
    const ordered_json answer =
        readJsonRecords(body, QStringLiteral("The receiver's answer"), "uploadUrls", [&](ordered_json element) {
            if (!element.is_object()) wrongType("uploadUrls");
            const QString fileId = textField(element, "fileId");
            const auto match = offered.constFind(fileId);
            if (match == offered.cend()) {
                throw FormatError(QStringLiteral("The receiver asked for a file that was not offered (%1).").arg(fileId));
            }
            const auto url = element.find("url");
            opened.uploads.push_back({*match, url != element.end() && url->is_string()
                                                  ? std::optional(QString::fromStdString(url->get<std::string>()))
                                                  : std::nullopt});
        });
    opened.sessionId = ownSessionId;
    if (auto it = answer.find("sessionId"); it != answer.end() && !it->is_null()) {
        if (!it->is_string()) wrongType("sessionId");
        opened.sessionId = QString::fromStdString(it->get<std::string>());
    }
    auto urls = answer.find("uploadUrls");
    if (urls == answer.end() || !urls->is_array()) wrongType("uploadUrls");
    return opened;
}

// The same request as the first, on the host that took it: the receiver
// restores what it holds of every file.
QCoro::Task<OpenedSession> reopenSession(PeerLink link, QByteArray requestBody, std::chrono::milliseconds answerWait,
                                         qint64 maxAnswerBytes, QString ownSessionId,
                                         const QHash<QString, qsizetype> &offered) {
    const platform::HttpsResponse answer = co_await askForSession(link, std::move(requestBody), answerWait, maxAnswerBytes);
    if (refusedForGood(answer.status)) failRefused(answer, link.deviceName);
    if (answer.status != 201) throw NetworkError(QStringLiteral("Receiver rejected the session (%1)").arg(answer.status));
    co_return readSessionAnswer(answer.body, ownSessionId, offered);
}

// What the receiver holds of each offered file; nothing when it does not know
// the session (404). Entries of files not offered are passed over.
QCoro::Task<std::optional<QHash<QString, Held>>> receivedSoFar(PeerLink link, QString sessionId, qint64 maxAnswerBytes,
                                                               const QHash<QString, qsizetype> &offered) {
    const QUrl url = platform::httpsUrl(link.host, link.port, QStringLiteral("/api/session/%1/status").arg(sessionId));
    auto start = [&link, &url, maxAnswerBytes] {
        auto request = link.client->send(QByteArrayLiteral("GET"), url);
        request->setMaxAnswerBytes(maxAnswerBytes);
        return request;
    };
    const platform::HttpsResponse response = co_await answerWhenNotBusy(link.context, link.deviceName, start);
    if (response.status == 404) co_return std::nullopt;
    QHash<QString, Held> counts;
    if (response.status != 200) co_return counts;
    const ordered_json answer =
        readJsonRecords(response.body, QStringLiteral("The receiver's answer"), "files", [&](ordered_json entry) {
            if (!entry.is_object()) wrongType("files");
            const QString fileId = textField(entry, "fileId");
            const qint64 count = countField(entry, "bytesReceived").value_or(0);
            if (!offered.contains(fileId)) return;
            const auto status = entry.find("status");
            const bool inProgress =
                status != entry.end() && status->is_string() && status->get<std::string>() == "in_progress";
            counts.insert(fileId, Held{count, inProgress});
        });
    auto files = answer.find("files");
    if (files != answer.end() && !files->is_null() && !files->is_array()) wrongType("files");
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

    // The reads run ahead on a worker; the network layer waits for them
    // instead of the event loop waiting for the disk.
    auto reader = FileReadAhead::open(*file.path, offset, file.sizeBytes);
    // A file shorter than announced ends its body at its end; the receiver's
    // answer then decides.
    const qint64 end = std::min(file.sizeBytes, reader->fileSize());
    auto position = std::make_shared<qint64>(offset);
    body.length = std::max<qint64>(0, end - offset);
    body.nextChunk = [reader]() { return reader->next(uploadChunkBytes); };
    body.whenReady = [reader](std::function<void()> ready) { reader->whenReady(std::move(ready)); };
    body.onChunkTaken = [position, onChunk](qint64 bytes) {
        *position += bytes;
        onChunk(*position);
    };
    return body;
}

enum class UploadEnd { confirmed, unconfirmed, sessionGone };

// Delivers one file from `offset`, resuming after a 409 that carries the
// receiver's count. A 200 confirms the file; a 409 count at or past the size
// ends it unconfirmed; a 404 says the receiver no longer has the session.
QCoro::Task<UploadEnd> uploadFrom(PeerLink link, UploadFile file, qint64 offset, std::function<void(qint64)> onSent,
                                  QString url) {
    auto start = [&link, &file, &offset, &onSent, &url] {
        platform::HttpHeaders headers;
        headers.append({QByteArrayLiteral("x-file-offset"), QByteArray::number(offset)});
        auto request = link.client->sendStreamed(QByteArrayLiteral("POST"), platform::httpsUrl(link.host, link.port, url),
                                                 headers, chunkedUpload(file, offset, onSent));
        // The client's idle limit is the upload's watchdog: 60 seconds without a
        // byte moving. A receiver may first hash the part it holds before it
        // takes the body, and may hash the whole file before it answers the
        // last byte; those waits grow with the bytes to hash.
        request->setIdleLimit(answerWaitFor(offset));
        request->setAnswerWait(answerWaitFor(file.sizeBytes));
        request->setIdleFailure([](std::chrono::milliseconds limit) {
            return std::make_exception_ptr(
                NetworkError(QStringLiteral("No upload progress for %1 seconds.").arg(limit.count() / 1000), true));
        });
        return request;
    };
    for (int requests = 0;; ++requests) {
        if (requests == 3) throw NetworkError(QStringLiteral("Upload could not resume for ") + file.fileName);
        const platform::HttpsResponse response = co_await answerWhenNotBusy(link.context, link.deviceName, start);

        if (response.status == 200) co_return UploadEnd::confirmed;
        if (response.status == 404) co_return UploadEnd::sessionGone;
        if (refusedForGood(response.status)) failRefused(response, link.deviceName);
        const ordered_json answer = answerObject(response.body, true);
        const std::optional<qint64> count = countField(answer, "bytesReceived");
        if (response.status != 409 || !count) {
            throw NetworkError(QStringLiteral("Upload failed (%1)").arg(response.status));
        }
        if (*count >= file.sizeBytes) co_return UploadEnd::unconfirmed;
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
    QList<UploadFile> one{std::move(file)}; // GCC 12 cannot build the list inside co_await
    const QStringList digests = co_await sha256UploadFiles(std::move(one));
    co_return digests.first();
}

QCoro::Task<QStringList> sha256UploadFiles(QList<UploadFile> files) {
    std::vector<platform::HashSource> sources;
    sources.reserve(size_t(files.size()));
    for (UploadFile &file : files) {
        if (!file.bytes && !file.path) throw platform::QuayletError(QStringLiteral("File bytes are unavailable."));
        sources.push_back({file.path.value_or(QString()), std::move(file.bytes), file.sizeBytes});
    }
    co_return co_await platform::sha256OfEach(std::move(sources));
}

} // namespace detail

QCoro::Task<QStringList> uploadFiles(TransferContext context, QList<UploadFile> files, QString senderName,
                                     UploadProgressCallback onProgress, QrPeer peer, bool verifyChecksum,
                                     UploadDeliveredCallback onDelivered) {
    auto state = std::make_shared<BatchState>();
    state->onProgress = std::move(onProgress);
    state->fileCount = files.size();
    for (const UploadFile &file : files) state->batchTotal += file.sizeBytes;

    QHash<QString, QString> hashes;
    if (verifyChecksum) {
        QList<UploadFile> unhashed;
        for (const UploadFile &file : files) {
            if (file.sha256) {
                hashes.insert(file.fileId, *file.sha256);
            } else {
                unhashed.append(file);
            }
        }
        if (!unhashed.isEmpty()) {
            const QStringList made = co_await detail::sha256UploadFiles(unhashed);
            for (qsizetype i = 0; i < unhashed.size(); ++i) hashes.insert(unhashed[i].fileId, made[i]);
        }
    }

    const QString ownSessionId = sessionIdFor(context, files, peer);
    const QByteArray requestBody = sessionRequestBody(ownSessionId, senderName, files, hashes, verifyChecksum);
    const std::chrono::milliseconds sessionAnswerWait = answerWaitFor(state->batchTotal, files.size());
    const qint64 listAnswerBytes = fileListAnswerBytes(files, ownSessionId);
    // A large batch would otherwise search its list once per file.
    QHash<QString, qsizetype> firstWithId;
    firstWithId.reserve(files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!firstWithId.contains(files[i].fileId)) firstWithId.insert(files[i].fileId, i);
    }

    std::unique_ptr<platform::HttpsClient> client;
    PeerLink link{context, peer.deviceName(), nullptr, {}, peer.port()};
    platform::HttpsResponse sessionAnswer;
    HostFailures failures;
    for (const QString &candidate : peer.candidateHosts()) {
        auto attempt = pinnedClient(context, peer, PeerCall::upload);
        link.client = attempt.get();
        link.host = candidate;
        // The device itself said no: its other addresses would say the same.
        std::optional<platform::HttpsResponse> refusal;
        try {
            platform::HttpsResponse answer = co_await askForSession(link, requestBody, sessionAnswerWait, listAnswerBytes);
            if (answer.status == 201) {
                client = std::move(attempt);
                sessionAnswer = std::move(answer);
                break;
            }
            if (refusedForGood(answer.status)) {
                refusal = std::move(answer);
            } else {
                failures.add(platform::QuayletError(QStringLiteral("Receiver rejected the session (%1)").arg(answer.status)));
            }
        } catch (const std::exception &error) {
            failures.add(error);
        }
        attempt->close();
        if (refusal) failRefused(*refusal, peer.deviceName());
    }
    if (!client) {
        failures.raise(QStringLiteral("Could not reach ") + peer.deviceName() + QStringLiteral(" on any shared address: "));
    }
    OpenedSession session = readSessionAnswer(std::exchange(sessionAnswer.body, {}), ownSessionId, firstWithId);

    QStringList confirmed;
    QSet<QString> ended; // files that ended in this call, confirmed or not
    int reopens = 0;     // since the last file ended
    for (;;) {
        std::optional<QHash<QString, Held>> held = co_await receivedSoFar(link, session.sessionId, listAnswerBytes, firstWithId);
        // A receiver that keeps saying so of the session it has just opened:
        // every file starts from 0.
        if (!held && reopens == maxReopensInARow) held.emplace();

        bool sessionGone = !held;
        for (auto upload = session.uploads.cbegin(); !sessionGone && upload != session.uploads.cend(); ++upload) {
            const UploadFile &file = files[upload->file];
            if (ended.contains(file.fileId)) continue;
            const Held have = held->value(file.fileId);
            const qint64 start = std::clamp<qint64>(have.bytes, 0, file.sizeBytes);
            state->report(file, state->finishedBytes + start, start);
            UploadEnd end = UploadEnd::confirmed;
            // A part file that holds every byte but is still in progress is sent
            // its empty tail: the receiver then completes it (200) or says why not.
            if (start < file.sizeBytes || have.inProgress) {
                if (!upload->url) wrongType("url");
                auto onSent = [state, file](qint64 sent) { state->report(file, state->finishedBytes + sent, sent); };
                end = co_await uploadFrom(link, file, start, onSent, *upload->url);
            }
            sessionGone = end == UploadEnd::sessionGone;
            if (sessionGone) break;
            reopens = 0;
            ended.insert(file.fileId);
            state->filesDone += 1;
            state->finishedBytes += file.sizeBytes;
            state->report(file, state->finishedBytes, file.sizeBytes);
            if (end == UploadEnd::confirmed) {
                confirmed.append(file.fileId);
                if (onDelivered) onDelivered(file);
            }
        }
        if (!sessionGone) break;
        if (reopens == maxReopensInARow) throw NetworkError(QStringLiteral("Upload failed (404)"));
        ++reopens;
        session = co_await reopenSession(link, requestBody, sessionAnswerWait, listAnswerBytes, ownSessionId, firstWithId);
    }

    // Fewer confirmed than offered: the next call reopens this session.
    if (confirmed.size() == firstWithId.size()) forgetSession(context, files, peer);
    client->close();
    co_return confirmed;
}

} // namespace quaylet
