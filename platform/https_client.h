#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace platform {

class Clock;

// Lower-case hexadecimal SHA-256 of a certificate's DER encoding.
QString certificateFingerprint(const QSslCertificate &certificate);

// Decides whether a peer's presented certificate is trusted, given its
// fingerprint (as certificateFingerprint gives it). Certificate authorities and
// host names play no part: this callback alone decides.
using CertificateAcceptor = std::function<bool(const QString &fingerprint)>;

// Accepts exactly the certificate whose fingerprint equals `fingerprint`
// (case-sensitive text comparison).
CertificateAcceptor pinnedCertificate(QString fingerprint);

struct HttpsClientOptions {
    // Limits opening a connection: TCP connect and TLS handshake together.
    std::chrono::milliseconds connectTimeout{4000};
    // A request fails once no byte has moved in either direction for this
    // long, so a peer that goes silent cannot hold a call for ever.
    std::chrono::milliseconds idleTimeout{60'000};
    // Optional limits of two later steps: from the request's first byte to the
    // end of the answer's head, and from there to the end of its body.
    std::optional<std::chrono::milliseconds> headTimeout;
    std::optional<std::chrono::milliseconds> bodyTimeout;
    // Answers are held in memory: a longer body fails the request (see
    // HttpsRequest::setMaxAnswerBytes for a request's own bound).
    qint64 maxAnswerBytes = 64LL * 1024 * 1024;
    // Every answer has an end, however its peer spaces its bytes. Once an
    // answer has begun, at least `minAnswerPaceBytes` of it must arrive in
    // each `answerPaceWindow`: a peer that drips it, each byte restarting
    // the idle limit, fails the request. And from the moment the request's
    // last byte has left, the whole answer must have arrived within the
    // answer wait (the idle limit where none is set) plus the time the
    // answer's bound takes at `minAnswerBytesPerSecond`, in whole seconds.
    // Zero turns either off.
    std::chrono::milliseconds answerPaceWindow{30'000};
    qint64 minAnswerPaceBytes = 1024;
    qint64 minAnswerBytesPerSecond = 64 * 1024;
    CertificateAcceptor acceptCertificate;
    Clock *clock = nullptr; // the system clock when null
};

// Accepts every certificate; the caller checks the presented one afterwards
// (HttpsResponse::peerFingerprint).
CertificateAcceptor anyCertificate();

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The peer took the TCP connection and closed it before the TLS handshake
// ended, as a server with no room for one more connection does.
class ClosedBeforeHandshakeError : public NetworkError {
public:
    using NetworkError::NetworkError;
};

struct HttpsResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;
    QString peerFingerprint; // of the certificate the peer presented
    QByteArray header(const QByteArray &name) const;
};

// A request body produced chunk by chunk, so a large file is never held in
// memory. `nextChunk` returns nothing at the end and throws on failure; it is
// called on the event loop whenever the network layer wants more bytes.
// `onChunkTaken` runs once each chunk has been handed over in full.
struct StreamedBody {
    qint64 length = 0; // sent as Content-Length; the stream must deliver exactly this many bytes
    std::function<std::optional<QByteArray>()> nextChunk;
    std::function<void(qint64 chunkBytes)> onChunkTaken;
    // Optional, for a producer that reads ahead on a worker: its empty chunk
    // then means "nothing ready yet", and the client waits for the callback it
    // hands here before it asks again. Without it empty chunks are skipped.
    std::function<void(std::function<void()> ready)> whenReady;
};

class HttpsClient;

// One request in flight. The handle may be dropped; the request keeps running
// until its answer arrives, it fails, or its client is closed.
class HttpsRequest {
public:
    virtual ~HttpsRequest() = default;
    // The whole answer; a failure to connect, a rejected certificate, a time-out
    // or an abort fails it. Answers of any status code succeed.
    virtual QCoro::Task<HttpsResponse> response() = 0;
    // Stops the request at once; response() then fails with `failure`.
    virtual void abort(std::exception_ptr failure) = 0;

    // Makes the failure a request ends with once nothing moved for `limit`.
    using IdleFailure = std::function<std::exception_ptr(std::chrono::milliseconds limit)>;
    // The failure to end with when the request goes idle (see
    // HttpsClientOptions::idleTimeout), in place of the client's own.
    virtual void setIdleFailure(IdleFailure failure) = 0;
    // This request's idle limit in place of the client's.
    virtual void setIdleLimit(std::chrono::milliseconds limit) = 0;
    // This request's bound on its answer's body in place of the client's. An
    // answer that declares a longer body fails the request as soon as its head
    // has arrived; one of undeclared length fails once its bytes pass the
    // bound, so no more than the bound is ever held.
    virtual void setMaxAnswerBytes(qint64 bytes) = 0;
    // The idle limit from the moment the request's last byte has left until
    // the answer's first byte arrives: the time the peer may need to work out
    // its answer. The idle limit holds again once the answer has begun. The
    // answer's deadline (HttpsClientOptions::minAnswerBytesPerSecond) grows
    // with it.
    virtual void setAnswerWait(std::chrono::milliseconds limit) = 0;
};

// One HTTPS client per operation (HTTP/1.1, no proxy, no redirects, no
// caching). Connections are kept between its requests until close(), unless a
// request asks for "connection: close". It speaks
// on its own thread's event loop: a request costs no hand-over to another thread.
class HttpsClient : public QObject {
public:
    explicit HttpsClient(HttpsClientOptions options, QObject *parent = nullptr);
    ~HttpsClient() override;

    std::shared_ptr<HttpsRequest> send(const QByteArray &method, const QUrl &url, HttpHeaders headers = {},
                                       QByteArray body = {});
    std::shared_ptr<HttpsRequest> sendStreamed(const QByteArray &method, const QUrl &url, HttpHeaders headers,
                                               StreamedBody body);

    // Convenience: send and await the answer.
    QCoro::Task<HttpsResponse> request(QByteArray method, QUrl url, HttpHeaders headers = {}, QByteArray body = {});

    // Aborts every request still running and drops every connection at once.
    void close();

private:
    class Request;
    struct IdleConnection;
    std::shared_ptr<Request> start(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
                                   QByteArray body, std::optional<StreamedBody> streamed);
    std::unique_ptr<IdleConnection> takeIdle(const QString &host, int port);

    HttpsClientOptions options_;
    QList<std::weak_ptr<Request>> requests_;
    // Open connections between requests, for the next request to the same address.
    std::vector<std::unique_ptr<IdleConnection>> idle_;
};

// https://<host>:<port><path>, with IPv6 literals bracketed.
QUrl httpsUrl(const QString &host, int port, const QString &path);

} // namespace platform
