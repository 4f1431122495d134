#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "platform/errors.h"

namespace platform {

class MemoryAccount;
class MemoryHold;

// A request body read whole, in the pieces it was gathered in, with the part
// of the server's memory account that it holds. The part is given back when
// the last copy of the HeldBody goes, so keep it (not only a copy of its
// bytes) while they are in use.
class HeldBody {
public:
    HeldBody() = default;
    HeldBody(QList<QByteArray> pieces, std::shared_ptr<MemoryHold> hold)
        : pieces_(std::move(pieces)), hold_(std::move(hold)) {}
    const QList<QByteArray> &pieces() const { return pieces_; }
    qint64 size() const;
    // The body in one array, joined when it came in more than one piece: for
    // small bodies.
    QByteArray bytes() const;
    // Hands the pieces to the caller, leaving this body with its part alone,
    // so that a reader can let go of each piece once it has passed it.
    QList<QByteArray> takePieces() { return std::exchange(pieces_, {}); }
    // Makes the part hold `bytes` in all: fewer at once, more when the
    // account has room or can make it; false, holding what it held, when it
    // has none (see memory_account.h: a body read whole is never taken for
    // others). May be called on a worker.
    bool hold(qint64 bytes) const;

private:
    QList<QByteArray> pieces_;
    std::shared_ptr<MemoryHold> hold_;
};

// One HTTP/1.1 request as the handler sees it. The body is a stream: nothing is
// read from the socket beyond what the handler asked for (back-pressure), so an
// upload is never gathered in memory.
class HttpExchange {
public:
    virtual ~HttpExchange() = default;

    virtual QByteArray method() const = 0;           // "GET", "POST", ...
    virtual QByteArray target() const = 0;           // the raw request target, query included
    virtual QByteArray path() const = 0;             // the target without the query, still percent-encoded
    virtual QList<QPair<QByteArray, QByteArray>> headers() const = 0; // names in lower case, in order
    // The remote address (an IPv4 peer of a dual-stack listener as plain
    // IPv4); the limits count it as the host hostShareKey gives.
    virtual QHostAddress peerAddress() const = 0;
    // The server's memory account, where what a request makes the server hold
    // is charged under its host.
    virtual std::shared_ptr<MemoryAccount> memoryAccount() const = 0;
    // Values of one header (name compared case-insensitively), in order.
    QList<QByteArray> headerValues(const QByteArray &name) const;

    // The next piece of the body, or nothing at its end. Throws NetworkError when
    // the connection is lost before the body ends, FormatError when the body
    // cannot be read (its chunked framing is broken).
    virtual QCoro::Task<std::optional<QByteArray>> readChunk() = 0;
    // The whole body; throws BodyTooLargeError when it is longer than `limit`
    // bytes (a declared length over it is refused before a byte is read). The
    // body counts against the budget that all connections share for bodies read
    // whole, with the bytes it holds as they arrive. When no room can be made
    // for them (see memory_account.h for what gives way), or when this body
    // is closed to make room for another, the request is answered 503, the
    // connection closes and ServerBusyError is thrown.
    virtual QCoro::Task<HeldBody> readAll(qint64 limit) = 0;

    // Sends the answer. A handler answers exactly once; an answer sent before the
    // body was read ends the connection gently (the rest of the body is drained
    // for a short while so the client sees the answer, not a reset).
    virtual QCoro::Task<void> respond(int status, QList<QPair<QByteArray, QByteArray>> headers, QByteArray body) = 0;
    // The next piece of an answer's body, or nothing at its end.
    using AnswerPieces = std::function<std::optional<QByteArray>()>;
    // Sends an answer whose body is made piece by piece as the peer takes it
    // (chunked transfer coding), so that a long answer never waits whole in
    // memory: `nextPiece` is called on the event loop whenever the connection
    // has room for more. A piece that cannot be made (it throws) cuts the
    // connection, as the answer cannot be taken back.
    virtual QCoro::Task<void> respondInPieces(int status, QList<QPair<QByteArray, QByteArray>> headers,
                                              AnswerPieces nextPiece) = 0;
    virtual bool responded() const = 0;
};

// A request body longer than its handler accepts.
class BodyTooLargeError : public QuayletError {
public:
    using QuayletError::QuayletError;
};

// The server had no room for a request's body (readAll has answered 503
// itself), or a handler none for what the body holds decoded.
class ServerBusyError : public QuayletError {
public:
    using QuayletError::QuayletError;
};

using HttpHandler = std::function<QCoro::Task<void>(std::shared_ptr<HttpExchange>)>;

struct HttpsServerLimits {
    qint64 maxHeaderBytes = 64 * 1024;
    int headerTimeoutMs = 30'000;
    // Between requests, and while a request's bytes do not move at all.
    int idleTimeoutMs = 120'000;
    // While the server waits on a request's bytes (its head or its body), each
    // next `minPaceBytes` must arrive within `paceWindowMs` of that waiting; the
    // time a handler works itself does not count. While it waits for the peer
    // to take an answer, the peer must take as many in as long.
    int paceWindowMs = 30'000;
    qint64 minPaceBytes = 1024;
    // At the limit the connection idle longest is closed to make room for a
    // new one: first one of a host that holds more than its share.
    int maxConnections = 512;
    // A host's share of the connections (hostShareKey: one IPv6 /64 is one
    // host): maxConnections over the hosts connected, never fewer than this.
    // Beyond it, a new connection from the same host is answered 503 and
    // closed; as many 503 answers at a time and in every 10 s as this, after
    // which its new connections are closed
    // before any handshake.
    int maxConnectionsPerAddress = 32;
    int drainAfterEarlyAnswerMs = 2'000;
    // Largest piece of body handed to readChunk, and the most the socket buffers
    // while the handler has not asked for more.
    qint64 bodyChunkBytes = 256 * 1024;
    // The memory account of everything hosts make the server hold: each
    // connection's buffers (connectionBaseBytes, its read buffer and room for
    // its answer queue), bodies read whole as their bytes arrive and what is
    // decoded from them, and what handlers charge to it. Shared among the
    // hosts present: see memory_account.h.
    qint64 memoryAccountBytes = 64LL * 1024 * 1024;
    // What an open connection holds besides its buffers: its TLS state and
    // its socket's.
    qint64 connectionBaseBytes = 64 * 1024;
    // Answer bytes one connection hands its socket ahead of the peer's reading
    // (TLS records and socket buffers). A longer answer follows as the peer
    // reads, and the next request is not read before an answer is all handed
    // over, so a peer that does not read its answers is not read either.
    qint64 maxQueuedAnswerBytes = 64 * 1024;
};

class Clock;

// A TLS 1.2+ listener that parses HTTP/1.1 (keep-alive, Expect: 100-continue,
// chunked and Content-Length bodies) and hands each request to one handler. A
// handler that throws, or ends without answering, gets a 500 answer (400 when
// its request's body could not be read). Every
// connection is open to any host on the network, so none may hold more than its
// share: see HttpsServerLimits for the per-address limit, the pace a waiting
// request must keep and the budget of bodies read whole.
class HttpsServer : public QObject {
    Q_OBJECT
public:
    // Throws QuayletError when the certificate or key PEM does not parse.
    HttpsServer(const QByteArray &certificatePem, const QByteArray &privateKeyPem,
                HttpsServerLimits limits = {}, QObject *parent = nullptr);
    // The same, with the clock that drives the header, idle, pace and drain time-outs.
    HttpsServer(const QByteArray &certificatePem, const QByteArray &privateKeyPem,
                HttpsServerLimits limits, Clock &clock, QObject *parent = nullptr);
    ~HttpsServer() override;

    void setHandler(HttpHandler handler);
    // Binds without sharing the port; throws NetworkError when it cannot.
    void listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    // Stops listening and cuts every connection at once, uploads included.
    void close();
    int connectionCount() const;
    // Request bytes held in memory across all connections (socket buffers, bytes
    // read but not parsed yet, body pieces not yet taken): a diagnostic that shows
    // back-pressure at work.
    qint64 bufferedRequestBytes() const;
    // Bytes of the memory account that bodies read whole hold now, with what
    // is decoded from them.
    qint64 wholeBodyBytesHeld() const;
    std::shared_ptr<MemoryAccount> memoryAccount() const;
    // Answer bytes handed to sockets that their peers have not taken yet,
    // across all connections: at most maxQueuedAnswerBytes (and its TLS
    // framing) each. The rest of a long answer stays with its handler's bytes.
    qint64 queuedAnswerBytes() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
