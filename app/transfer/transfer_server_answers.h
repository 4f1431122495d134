#pragma once

#include "platform/errors.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace platform {
class HttpExchange;
}

namespace quaylet::detail {

// Every answer of the API: the status, the JSON content type and the compact
// text of one object with its keys in the order they were added.
QCoro::Task<void> respondJson(std::shared_ptr<platform::HttpExchange> exchange, int status,
                              nlohmann::ordered_json body);

// The same with the JSON text already made.
QCoro::Task<void> respondJsonText(std::shared_ptr<platform::HttpExchange> exchange, int status, QByteArray text);

struct Session;

// The answers that list every file of a session, written as the peer takes
// them, a few hundred files a piece, from the session's records: however
// many files a session holds and however many connections ask for it, an
// answer waits in memory only a piece at a time. A session that is dropped
// while its answer is written cuts that answer.
QCoro::Task<void> respondSessionOpened(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId,
                                       std::shared_ptr<const Session> session);
QCoro::Task<void> respondSessionStatus(std::shared_ptr<platform::HttpExchange> exchange, QString sessionId,
                                       std::shared_ptr<const Session> session);

// {"status": status}
nlohmann::ordered_json statusObject(const char *status);

nlohmann::ordered_json errorObject(const QString &error, const QString &message);

// The answer to one upload request.
nlohmann::ordered_json uploadStatus(const QString &sessionId, const QString &fileId, const QString &status,
                                    qint64 bytesReceived, qint64 sizeBytes, const QString &errorMessage);

inline std::string utf8(const QString &text) { return text.toStdString(); }

// The answer to a request whose handling failed: its status and the "error"
// and "message" of its body. A refusal that asking again cannot change is a
// 4xx, so a sender gives up at once with the reason: 400 (bad_request) for a
// request that cannot be read, 413 (payload_too_large) for one larger than
// taken, 422 (cannot_store) for an entry this receiver will not store (too
// deep, every name taken, a link or a file in its way). No room now is 503
// (server_busy); the rest is 500 (server_error). The message tells the peer
// what it can know: the words of failures that describe the request itself,
// general words for the rest, whose own texts may name local paths (the
// user's home folder and login name) and go to the log instead.
struct FailureAnswer {
    int status = 500;
    QString error;
    QString message;
};
FailureAnswer failureAnswerOf(const std::exception_ptr &failure);

} // namespace quaylet::detail
