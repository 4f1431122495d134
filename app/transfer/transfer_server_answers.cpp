#include "app/transfer/transfer_server_answers.h"

#include "app/transfer/json_object.h"
#include "app/transfer/received_files_tree.h"
#include "app/transfer/upload_sessions.h"
#include "platform/https_server.h"
#include "platform/receiver_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace quaylet::detail {

using nlohmann::ordered_json;

namespace {

// Kept out of the coroutine: GCC 12 miscompiles braced lists inside one.
QList<QPair<QByteArray, QByteArray>> jsonHeaders() {
    return {{"content-type", "application/json; charset=utf-8"}};
}

// Texts that reach an answer come from valid JSON or from QString, but an
// error message may quote raw request bytes: those are replaced rather than
// failing the answer.
QByteArray compactText(const ordered_json &body) {
    const std::string text = body.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}


// The answers that list every file are written as text, value by value: a
// document of a hundred thousand entries would take tens of megabytes.
QByteArray sessionOpenedOnWorker(const QString &sessionId, const QStringList &fileIds) {
    QByteArray text;
    text.reserve(64 + fileIds.size() * (2 * sessionId.size() + 80));
    text += "{\"sessionId\":";
    appendJsonString(text, sessionId);
    text += ",\"uploadUrls\":[";
    const QString urlStart = QStringLiteral("/api/upload/") + sessionId + QLatin1Char('/');
    for (qsizetype i = 0; i < fileIds.size(); ++i) {
        text += i == 0 ? "{\"fileId\":" : ",{\"fileId\":";
        appendJsonString(text, fileIds[i]);
        text += ",\"url\":";
        appendJsonString(text, urlStart + fileIds[i]);
        text += '}';
    }
    text += "]}";
    return text;
}

QByteArray sessionStatusOnWorker(const QString &sessionId, const std::vector<FileState> &files) {
    const bool allCompleted =
        std::all_of(files.cbegin(), files.cend(), [](const FileState &file) { return file.completed; });
    QByteArray text;
    text.reserve(qsizetype(96 + files.size() * 150));
    text += "{\"sessionId\":";
    appendJsonString(text, sessionId);
    text += allCompleted ? ",\"overallStatus\":\"completed\",\"files\":[" : ",\"overallStatus\":\"in_progress\",\"files\":[";
    for (size_t i = 0; i < files.size(); ++i) {
        const FileState &file = files[i];
        text += i == 0 ? "{\"fileId\":" : ",{\"fileId\":";
        appendJsonString(text, file.fileId);
        text += file.completed ? ",\"status\":\"completed\"" : ",\"status\":\"in_progress\"";
        text += ",\"bytesReceived\":" + QByteArray::number(file.bytesReceived);
        text += ",\"sizeBytes\":" + QByteArray::number(file.sizeBytes);
        text += ",\"errorMessage\":\"\"}";
    }
    text += "]}";
    return text;
}

} // namespace

QCoro::Task<void> respondJson(std::shared_ptr<platform::HttpExchange> exchange, int status, ordered_json body) {
    co_await exchange->respond(status, jsonHeaders(), compactText(body));
}

QCoro::Task<void> respondJsonText(std::shared_ptr<platform::HttpExchange> exchange, int status, QByteArray text) {
    co_await exchange->respond(status, jsonHeaders(), std::move(text));
}

QCoro::Task<QByteArray> sessionOpenedText(QString sessionId, QStringList fileIds) {
    co_return co_await QtConcurrent::run(&platform::receiverPool(), sessionOpenedOnWorker, std::move(sessionId),
                                         std::move(fileIds));
}

QCoro::Task<QByteArray> sessionStatusText(QString sessionId, std::vector<FileState> files) {
    co_return co_await QtConcurrent::run(&platform::receiverPool(), sessionStatusOnWorker, std::move(sessionId),
                                         std::move(files));
}

FailureAnswer failureAnswerOf(const std::exception_ptr &failure) {
    const auto badRequest = [](const QString &message) { return FailureAnswer{400, QStringLiteral("bad_request"), message}; };
    const auto cannotStore = [](const QString &message) { return FailureAnswer{422, QStringLiteral("cannot_store"), message}; };
    try {
        std::rethrow_exception(failure);
    } catch (const platform::ServerBusyError &) {
        return {503, QStringLiteral("server_busy"),
                QStringLiteral("The receiver is busy with other requests; try again shortly")};
    } catch (const platform::BodyTooLargeError &error) {
        return {413, QStringLiteral("payload_too_large"), error.message()};
    } catch (const EntryRefusedError &error) {
        return cannotStore(error.message());
    } catch (const ReplacedFileError &) {
        return cannotStore(ReplacedFileError::peerMessage());
    } catch (const NotRegularFileError &) {
        return cannotStore(NotRegularFileError::peerMessage());
    } catch (const platform::FormatError &error) {
        return badRequest(error.message());
    } catch (const platform::FileSystemError &) {
        return {500, QStringLiteral("server_error"), QStringLiteral("Could not store the file.")};
    } catch (const platform::NetworkError &error) {
        return {500, QStringLiteral("server_error"), error.message()};
    } catch (...) {
    }
    return {500, QStringLiteral("server_error"), QStringLiteral("The request could not be completed.")};
}

ordered_json statusObject(const char *status) {
    ordered_json object = ordered_json::object();
    object["status"] = status;
    return object;
}

ordered_json errorObject(const QString &error, const QString &message) {
    ordered_json object = ordered_json::object();
    object["error"] = utf8(error);
    object["message"] = utf8(message);
    object["details"] = ordered_json::object();
    return object;
}

ordered_json uploadStatus(const QString &sessionId, const QString &fileId, const QString &status,
                          qint64 bytesReceived, qint64 sizeBytes, const QString &errorMessage) {
    ordered_json object = ordered_json::object();
    object["sessionId"] = utf8(sessionId);
    object["fileId"] = utf8(fileId);
    object["status"] = utf8(status);
    object["bytesReceived"] = bytesReceived;
    object["sizeBytes"] = sizeBytes;
    object["errorMessage"] = utf8(errorMessage);
    return object;
}

} // namespace quaylet::detail
