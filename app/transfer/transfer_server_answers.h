#pragma once

#include "platform/errors.h"

#include <QString>
#include <memory>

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

// {"status": status}
nlohmann::ordered_json statusObject(const char *status);

nlohmann::ordered_json errorObject(const QString &error, const QString &message);

// The answer to one upload request.
nlohmann::ordered_json uploadStatus(const QString &sessionId, const QString &fileId, const QString &status,
                                    qint64 bytesReceived, qint64 sizeBytes, const QString &errorMessage);

inline std::string utf8(const QString &text) { return text.toStdString(); }

// A failure whose text is written for the peer and names nothing local.
class PeerFacingError : public platform::QuayletError {
public:
    using QuayletError::QuayletError;
};

// What a 500 answer tells the peer about a failure: the words of failures
// that describe the request itself, general words for the rest, whose own
// texts may name local paths (the user's home folder and login name) and go
// to the log instead.
QString peerTextOf(const std::exception_ptr &failure);

} // namespace quaylet::detail
