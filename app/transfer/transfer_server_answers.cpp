#include "app/transfer/transfer_server_answers.h"

#include "app/transfer/received_files_tree.h"
#include "platform/https_server.h"
#include "platform/receiver_pool.h"

#include <QtConcurrent/QtConcurrentRun>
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

QByteArray sessionOpenedOnWorker(const QString &sessionId, const QStringList &fileIds) {
    ordered_json urls = ordered_json::array();
    for (const QString &fileId : fileIds) {
        ordered_json entry = ordered_json::object();
        entry["fileId"] = utf8(fileId);
        entry["url"] = utf8(QStringLiteral("/api/upload/") + sessionId + QLatin1Char('/') + fileId);
        urls.push_back(std::move(entry));
    }
    ordered_json answer = ordered_json::object();
    answer["sessionId"] = utf8(sessionId);
    answer["uploadUrls"] = std::move(urls);
    return compactText(answer);
}

QByteArray sessionStatusOnWorker(const QString &sessionId, const std::vector<FileState> &files) {
    bool allCompleted = true;
    ordered_json entries = ordered_json::array();
    for (const FileState &file : files) {
        allCompleted = allCompleted && file.completed;
        ordered_json entry = ordered_json::object();
        entry["fileId"] = utf8(file.fileId);
        entry["status"] = file.completed ? "completed" : "in_progress";
        entry["bytesReceived"] = file.bytesReceived;
        entry["sizeBytes"] = file.sizeBytes;
        entry["errorMessage"] = "";
        entries.push_back(std::move(entry));
    }
    ordered_json answer = ordered_json::object();
    answer["sessionId"] = utf8(sessionId);
    answer["overallStatus"] = allCompleted ? "completed" : "in_progress";
    answer["files"] = std::move(entries);
    return compactText(answer);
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

QString peerTextOf(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const PeerFacingError &error) {
        return error.message();
    } catch (const NotRegularFileError &) {
        return NotRegularFileError::peerMessage();
    } catch (const platform::FileSystemError &) {
        return QStringLiteral("Could not store the file.");
    } catch (const platform::FormatError &error) {
        return error.message();
    } catch (const platform::NetworkError &error) {
        return error.message();
    } catch (...) {
    }
    return QStringLiteral("The request could not be completed.");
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
