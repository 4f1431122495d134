#pragma once

// One accepted TLS connection of the HTTPS server: reads requests one at a time
// with http_parser, hands each to the handler as an HttpExchange, and writes the
// answers. Internal to https_server.cpp.

#include "platform/async.h"
#include "platform/memory_account.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/https_server.h"
#include "platform/pace_watch.h"
#include "platform/tls_socket.h"

#include <QHostAddress>
#include <deque>
#include <http_parser.h>

namespace platform::detail {

class HttpConnection;

// An error answer of the server itself: {"error", "message", "details": {}}.
QByteArray jsonError(const char *error, const QString &message);
const QList<QPair<QByteArray, QByteArray>> &jsonHeaders();

// The request as the handler sees it. It only points at its connection, so a
// handler that outlives the connection (or the server) finds a lost connection
// instead of freed memory.
class ServerExchange : public HttpExchange {
public:
    ServerExchange(std::weak_ptr<HttpConnection> connection, quint64 sequence, QByteArray method,
                   QByteArray target, QByteArray path, QList<QPair<QByteArray, QByteArray>> headers,
                   std::shared_ptr<MemoryAccount> account, QHostAddress peer, Clock &clock);

    QByteArray method() const override { return method_; }
    QByteArray target() const override { return target_; }
    QByteArray path() const override { return path_; }
    QList<QPair<QByteArray, QByteArray>> headers() const override { return headers_; }
    QHostAddress peerAddress() const override { return peer_; }
    std::shared_ptr<MemoryAccount> memoryAccount() const override { return account_; }
    QCoro::Task<std::optional<QByteArray>> readChunk() override;
    QCoro::Task<HeldBody> readAll(qint64 limit) override;
    QCoro::Task<void> respond(int status, QList<QPair<QByteArray, QByteArray>> headers, QByteArray body) override;
    QCoro::Task<void> respondInPieces(int status, QList<QPair<QByteArray, QByteArray>> headers,
                                      AnswerPieces nextPiece) override;
    bool responded() const override { return responded_; }

private:
    std::weak_ptr<HttpConnection> connection_;
    quint64 sequence_;
    QByteArray method_;
    QByteArray target_;
    QByteArray path_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    std::shared_ptr<MemoryAccount> account_;
    QHostAddress peer_;
    Clock &clock_;
    bool responded_ = false;
};

// The next piece of request `sequence`'s body, or nothing at its end. With a
// `hold`, throws ServerBusyError once the hold was taken to make room.
QCoro::Task<std::optional<QByteArray>> readBodyChunk(std::weak_ptr<HttpConnection> connection, quint64 sequence,
                                                     std::shared_ptr<const MemoryHold> hold);

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    // A null tls serves plain HTTP on the descriptor: only the fuzz target of the
    // request parsing does that, so its inputs need no handshake. `account` is
    // the server's memory account; `peer` the remote address it counts under.
    HttpConnection(qintptr descriptor, std::shared_ptr<TlsContext> tls, const HttpsServerLimits &limits,
                   Clock &clock, std::shared_ptr<const HttpHandler> handler, std::shared_ptr<MemoryAccount> account,
                   QHostAddress peer);
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    // Charges what an open connection holds, with room for its answers; false
    // when the account has none for its host (it is not to be served then).
    bool holdItsMemory();
    // Starts the TLS handshake and the serving loop. `onEnded` runs once when the
    // connection ends by itself (not after abort()).
    void start(std::function<void(HttpConnection *)> onEnded);
    // Before start(): the connection is one too many; it answers 503 as soon as
    // its handshake is done, and closes.
    void refuseAsBusy() { refusing_ = true; }
    // Cuts the connection at once; running handlers see a lost connection.
    void abort();
    // Closes the connection in order (close notify, then FIN) to make room for another.
    void evict();
    bool isClosed() const { return closed_; }
    qint64 bufferedBytes() const;
    // Answer bytes handed to the socket that the peer has not taken yet.
    qint64 queuedAnswerBytes() const;
    // Since when the connection waits on its peer with nothing moving; nothing
    // while its handler works, which is not the peer's idleness.
    std::optional<qint64> idleSinceMicros() const;

    // --- used by ServerExchange and the serving loop ---
    enum class Step { Ready, NeedMore, Rejected, Gone };
    struct BodyStep {
        enum Kind { Chunk, End, NeedMore, Lost, Malformed } kind;
        QByteArray chunk;
    };
    Step readHead();
    // `whole`: the body is read whole (readAll), not streamed.
    BodyStep takeBody(quint64 sequence, bool whole);
    std::shared_ptr<ServerExchange> beginExchange();
    quint64 currentSequence() const { return sequence_; }
    // Writes the answer of request `sequence`; false when that request already ended
    // or the connection is gone.
    void writeAnswer(quint64 sequence, int status, const QList<QPair<QByteArray, QByteArray>> &headers,
                     const QByteArray &body);
    // The same for a body made in pieces as the peer takes them.
    void writeAnswerInPieces(quint64 sequence, int status, const QList<QPair<QByteArray, QByteArray>> &headers,
                             HttpExchange::AnswerPieces nextPiece);
    void answerServerError(const QString &message);
    void endExchange();
    void prepareNextRequest();
    // Resolves at the next socket or timer event (from the event loop).
    VoidCompleter nextEvent();
    // Resumes everything waiting on nextEvent().
    void wake();
    NetworkError lostError() const;

private:
    friend struct ParserCallbacks;

    // The serving loop: one request at a time, in order.
    static QCoro::Task<void> serve(std::shared_ptr<HttpConnection> self);
    // Flushes the answer, drains what the client still sends when the request was
    // not read to its end, then closes; always ends the connection.
    static QCoro::Task<void> closeGently(std::shared_ptr<HttpConnection> self);
    // Until the whole answer is handed to the socket: the next request is not
    // read before, so a peer that does not read its answers stops being read.
    static QCoro::Task<void> waitForAnswerHandedOver(std::shared_ptr<HttpConnection> self);
    void finish();
    void terminate(bool graceful);

    // Sets the socket's read buffer to `bytes`, or to a head's when the account
    // has no room for more.
    void setReadBuffer(qint64 bytes);
    void onReadyRead();
    void onWritten(qint64 bytes);
    // Hands the socket as much of the answer as keeps its queue within the limit.
    void handOverAnswer();
    void waitOnAnswerTaken();
    void notePeerReading();
    void closeForSlowReader();
    void onSocketGone();
    void feed(QByteArray data);
    qint64 headBufferBytes() const;
    QByteArray readFromSocket(qint64 most);
    void resetRequest();
    void sendContinueIfAsked();
    bool waitingOnPeer() const;
    void touch();
    void armIdleTimer(qint64 afterMs);
    void onIdleTimer();
    void armHeaderTimer();
    void cancelTimer(std::shared_ptr<TimerHandle> &timer);
    void cancelTimers();
    void closeForTimeout(const QString &reason);
    void closeForSlowPace();
    void rejectRequest(int status, const char *error, const QString &message);
    void discardInput();
    bool answerHandedOver() const { return outgoing_.empty() && !nextPiece_; }
    // The head of an answer; false when it is not to be written (the request
    // ended, or the answer was given already).
    bool startAnswer(quint64 sequence, int status, const QList<QPair<QByteArray, QByteArray>> &headers,
                     std::optional<qint64> bodyLength, QByteArray &head);
    // Queues the next piece of a body made in pieces, framed as a chunk.
    bool queueNextPiece();
    bool flushed() const;
    void releaseSocket(bool abortive);

    TlsSocket *socket_; // owned; handed to deleteLater when the connection ends
    std::unique_ptr<QObject> context_; // receiver of the socket's signals
    HttpsServerLimits limits_;
    Clock &clock_;
    std::shared_ptr<const HttpHandler> handler_;
    std::shared_ptr<MemoryAccount> account_;
    QHostAddress peer_;
    MemoryHold memory_; // its buffers
    std::function<void(HttpConnection *)> onEnded_;
    bool refusing_ = false;

    http_parser parser_{};
    bool encrypted_ = true;
    bool closed_ = false;
    bool peerGone_ = false;
    std::optional<NetworkError> closeReason_;

    // The request being parsed.
    QByteArray method_;
    QByteArray url_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    bool inHeaderValue_ = false;
    qint64 headerBytes_ = 0;
    bool headerTooLarge_ = false;
    bool messageBegun_ = false;
    bool headersComplete_ = false;
    bool messageComplete_ = false;
    bool keepAlive_ = false;
    bool expectContinue_ = false;
    bool parseFailed_ = false;
    bool malformedBody_ = false;

    // Bytes read but not yet parsed (the parser pauses after each request, so the
    // next pipelined request waits here), and body pieces parsed but not yet taken.
    QByteArray pending_;
    std::deque<QByteArray> body_;
    qint64 bodyBufferedBytes_ = 0;
    // Scratch of one feed(): body spans found in the buffer being parsed.
    const QByteArray *feeding_ = nullptr;
    bool feedIsAllBody_ = false;
    QByteArray feedBody_;

    // Answer pieces not yet handed to the socket; the front one from `outgoingAt_`.
    std::deque<QByteArray> outgoing_;
    qsizetype outgoingAt_ = 0;
    // The rest of an answer made in pieces, while there is a rest.
    HttpExchange::AnswerPieces nextPiece_;

    // The exchange in progress.
    quint64 sequence_ = 0;
    bool exchangeOpen_ = false;
    bool answered_ = false;
    bool closeAfterAnswer_ = false;
    bool headRequest_ = false;

    // Waiting and time-outs.
    std::vector<VoidCompleter> waiters_;
    bool awaitingHead_ = true;
    bool draining_ = false;
    bool awaitingAnswerTaken_ = false; // the peer is to read the answer before the next request is read
    qint64 ackedByPeer_ = -1;          // while it is: what its TCP had acknowledged when last asked
    bool drainExpired_ = false;
    qint64 lastActivityMicros_ = 0;
    std::shared_ptr<TimerHandle> idleTimer_;
    std::shared_ptr<TimerHandle> headerTimer_;
    std::shared_ptr<TimerHandle> drainTimer_;
    PaceWatch pace_; // runs while a request's head or body is awaited
    PaceWatch answerPace_; // runs while the peer is to take the answer
};

} // namespace platform::detail
