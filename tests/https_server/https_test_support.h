#pragma once

// Fixtures for the HTTPS server tests: a throwaway TLS identity, a raw TLS
// client on loopback and a helper that runs the event loop until something holds.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSslSocket>
#include <functional>
#include <optional>

namespace httptest {

struct TlsIdentity {
    QByteArray certificatePem;
    QByteArray privateKeyPem; // PKCS #8 "BEGIN PRIVATE KEY"
};

// Made once per test binary (RSA key generation takes a moment).
const TlsIdentity &testIdentity();
// A second, unrelated identity.
const TlsIdentity &otherIdentity();

// Runs the event loop until `condition` holds; false when it still does not
// hold after a generous safety limit (a hang guard, not a measured time).
bool waitUntil(const std::function<bool()> &condition);
// Lets the event loop run `rounds` times, each after the server's handshake
// workers are done, so a misbehaving server has every chance to do what a
// check says it must not.
void spinEvents(int rounds = 200);

struct Response {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray &name) const;
};

// Parses one response from the front of `buffer` and removes it; nothing while
// it is incomplete.
std::optional<Response> takeResponse(QByteArray &buffer);
// The same from `offset` on, which moves past it: for a long stream of answers.
std::optional<Response> takeResponse(const QByteArray &buffer, qsizetype &offset);

class TlsClient {
public:
    // From `from` when given (any loopback address: 127.0.0.2 is another host to the server).
    explicit TlsClient(quint16 port, const QHostAddress &from = {});
    bool waitEncrypted();
    void write(const QByteArray &bytes);
    // The next whole response, or nothing when none arrives.
    std::optional<Response> nextResponse();
    bool waitDisconnected();
    // Takes nothing more from the connection until resumeReading(): what the
    // server sends waits in the kernel's buffers, and then in the server's.
    void stopReading();
    void resumeReading();
    bool isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    qint64 pendingWrite() const { return socket_.bytesToWrite() + socket_.encryptedBytesToWrite(); }
    QAbstractSocket::SocketError lastError() const { return lastError_; }
    QByteArray &received() { return received_; }
    QSslSocket &socket() { return socket_; }

private:
    QSslSocket socket_;
    QByteArray received_;
    QAbstractSocket::SocketError lastError_ = QAbstractSocket::UnknownSocketError;
    bool sawError_ = false;
    bool reading_ = true;
};

} // namespace httptest

#include "platform/async.h"
#include "platform/https_server.h"

#include <memory>

namespace httptest {

// What an echoing handler saw of each request.
struct SeenRequest {
    QByteArray method, target, path, body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct RequestLog {
    QList<SeenRequest> requests;
};

// Answers 200 with the request's method, target, path and body.
platform::HttpHandler echoHandler(std::shared_ptr<RequestLog> log);

} // namespace httptest
