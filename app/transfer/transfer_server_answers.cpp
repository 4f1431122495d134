/*
 * Builds the JSON answers of the transfer API and hands them to an HttpExchange with a JSON
 * content type. Small answers are assembled as ordered_json and dumped compactly in one piece. The
 * two answers that list every file of a session are written by hand as text through listAnswer,
 * whose generator the exchange calls again and again until it yields nullopt. failureAnswerOf
 * turns a caught exception into the status, error code and message of a failure answer.
 */
#include "app/transfer/transfer_server_answers.h"

#include "app/transfer/json_object.h"
#include "app/transfer/received_files_tree.h"
#include "app/transfer/upload_sessions.h"
#include "platform/https_server.h"

#include <utility>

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


// How much of a long answer is made at a time.
constexpr qsizetype answerPieceBytes = 16 * 1024;

// Writes an answer of the shape {<opening>, "<list>":[<entry>,...]} in
// pieces: `opening` makes the text before the first entry, `entry` appends
// the entry at an index, and the list ends the answer. The session is only
// pointed at: one that goes meanwhile ends the answer with a failure.
platform::HttpExchange::AnswerPieces listAnswer(std::weak_ptr<const Session> session,
                                                std::function<QByteArray(const Session &)> opening,
                                                std::function<void(QByteArray &, const Session &, size_t)> entry) {
    // Shared by every call of the returned generator: opened makes the opening appear once, next
    // is the index of the first entry not yet written, and ended makes every later call yield
    // nullopt.
    struct Progress {
        bool opened = false;
        bool ended = false;
        size_t next = 0;
    };
    auto progress = std::make_shared<Progress>();
    return [session = std::move(session), opening = std::move(opening), entry = std::move(entry),
            progress]() -> std::optional<QByteArray> {
        if (progress->ended) return std::nullopt;
        const std::shared_ptr<const Session> records = session.lock();
        // Throwing from a pull ends the answer with a failure rather than a truncated list.
        if (!records) throw platform::QuayletError(QStringLiteral("The session was dropped while its answer was written."));
        QByteArray piece;
        // The loop checks the size only before each entry, so the last entry may carry a piece
        // past answerPieceBytes; the extra room covers that overshoot.
        piece.reserve(answerPieceBytes + 1024);
        if (!std::exchange(progress->opened, true)) piece += opening(*records);
        // The session's size is read on every pull. With entries of about 100 bytes, a piece takes
        // roughly 164 of them before crossing 16384 bytes.
        for (; progress->next < size_t(records->size()) && piece.size() < answerPieceBytes; ++progress->next) {
            // next persists across pieces, so the comma goes before every entry but the very
            // first, even at the start of a later piece.
            if (progress->next > 0) piece += ',';
            entry(piece, *records, progress->next);
        }
        // With no files, the first pull writes the opening and "]}" together, for example
        // {"sessionId":"a","uploadUrls":[]}, and the next pull yields nullopt.
        if (progress->next >= size_t(records->size())) {
            piece += "]}";
            progress->ended = true;
        }
        return piece;
    };
}

} // namespace

QCoro::Task<void> respondSessionOpened(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId,
                                       std::shared_ptr<const Session> session) {
    QByteArray opening = "{\"sessionId\":";
    appendJsonString(opening, sessionId);
    opening += ",\"uploadUrls\":[";
    // Built once; for session "s1" and file "f" the entry's url is /api/upload/s1/f.
    const QString urlStart = QStringLiteral("/api/upload/") + sessionId + QLatin1Char('/');
    auto pieces = listAnswer(
        session, [opening](const Session &) { return opening; },
        [urlStart = urlStart.toUtf8()](QByteArray &text, const Session &records, size_t i) {
            const QByteArrayView fileId = records.fileIdUtf8(qsizetype(i));
            text += "{\"fileId\":";
            appendJsonString(text, fileId);
            text += ",\"url\":";
            QByteArray url = urlStart;
            url += fileId;
            appendJsonString(text, QByteArrayView(url));
            text += '}';
        });
    co_await exchange->respondInPieces(201, jsonHeaders(), std::move(pieces));
}

QCoro::Task<void> respondSessionStatus(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId,
                                       std::shared_ptr<const Session> session) {
    QByteArray start = "{\"sessionId\":";
    appendJsonString(start, sessionId);
    auto pieces = listAnswer(
        session,
        [start](const Session &records) {
            // overallStatus is decided when the first piece is made, while each file's status is
            // read as its own piece is made. A file that completes in between can show "completed"
            // under an "in_progress" overall status.
            return start + (records.allCompleted() ? ",\"overallStatus\":\"completed\",\"files\":["
                                                   : ",\"overallStatus\":\"in_progress\",\"files\":[");
        },
        [](QByteArray &text, const Session &records, size_t at) {
            const qsizetype i = qsizetype(at);
            text += "{\"fileId\":";
            appendJsonString(text, records.fileIdUtf8(i));
            text += records.completedAt(i) ? ",\"status\":\"completed\"" : ",\"status\":\"in_progress\"";
            text += ",\"bytesReceived\":" + QByteArray::number(records.bytesReceivedAt(i));
            text += ",\"sizeBytes\":" + QByteArray::number(records.sizeBytesAt(i));
            // This answer always carries an empty errorMessage for every file.
            text += ",\"errorMessage\":\"\"}";
        });
    co_await exchange->respondInPieces(200, jsonHeaders(), std::move(pieces));
}

QCoro::Task<void> respondJson(std::shared_ptr<platform::HttpExchange> exchange, int status, ordered_json body) {
    co_await exchange->respond(status, jsonHeaders(), compactText(body));
}

QCoro::Task<void> respondJsonText(std::shared_ptr<platform::HttpExchange> exchange, int status, QByteArray text) {
    co_await exchange->respond(status, jsonHeaders(), std::move(text));
}

// Rethrowing lets ordinary catch clauses sort the failure by type. The first clause that matches
// wins, and any type not listed falls through to the generic 500 below.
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
        // The error's own text is not passed on; the peer gets only general wording.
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
    // details is always an empty object here.
    object["details"] = ordered_json::object();
    return object;
}

ordered_json uploadStatus(const QString &sessionId, const QString &fileId, const QString &status,
                          qint64 bytesReceived, qint64 sizeBytes, const QString &errorMessage) {
    // ordered_json keeps insertion order, so the keys appear in the order they are assigned below.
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
