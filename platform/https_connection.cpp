/*
 * Serves HTTP/1.1 on one accepted socket, over TLS when a context is given. Bytes read from the
 * socket go through feed() into http_parser, whose static ParserCallbacks fill the connection's
 * method, target, headers and queued body chunks. serve() loops for each request: readHead() until
 * a head is complete, a ServerExchange handed to the handler, a fallback 400 or 500 when the
 * handler left no answer, then a wait until the answer has left before the next pipelined request
 * is parsed. sequence_ numbers every exchange, so calls through a stale exchange are refused, and
 * coroutines sleep on nextEvent() until wake() runs after socket events, timers or close. Idle,
 * header and drain timers and two pace meters close connections whose peer is too slow; start()
 * must run once after construction to connect the socket and launch serve().
 */
#include "platform/https_connection.h"

#include "platform/errors.h"
#include "platform/tcp_keep_alive.h"

#include <QTimer>
#include <linux/tcp.h> // tcp_info with the bytes the peer acknowledged
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// messageBegin starts headerBytes_ at this allowance, so the request line's fixed parts count
// toward maxHeaderBytes even though on_url reports only the target.
constexpr int kRequestLineAllowance = 16; // method, version and separators
// Added once each time headerField starts a new name/value pair, for the separator and line end
// that the parser never passes to a callback.
constexpr int kHeaderLineAllowance = 4;   // ": " and CRLF
// Caps the read buffer while a head is read; headBufferBytes() takes the smaller of this and
// bodyChunkBytes.
constexpr qint64 headReadBytes = 16 * 1024;
// Read buffer for a body that its handler reads whole; for example a bodyChunkBytes of 1 MiB gives
// 64 KiB here, while a bodyChunkBytes of 32 KiB stays 32 KiB.
constexpr qint64 wholeBodyReadBytes = 64 * 1024;

// For these statuses startAnswer adds no Content-Length or chunked framing, and writeAnswer sends
// no body bytes.
bool statusHasNoBody(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

// A null text, or one beginning with '<', is taken as no known phrase, so the status line reads
// "Unknown" instead.
QByteArray reasonPhrase(int status) {
    const char *reason = http_status_str(static_cast<http_status>(status));
    if (!reason || reason[0] == '<') return QByteArrayLiteral("Unknown");
    return QByteArray(reason);
}

// Rejects empty names and any byte at or below space, a colon or DEL, any of which would break the
// "name: value" line that startAnswer writes.
bool validHeaderName(const QByteArray &name) {
    if (name.isEmpty()) return false;
    for (char c : name) {
        if (c <= ' ' || c == ':' || c == 0x7f) return false;
    }
    return true;
}

// CR, LF or NUL inside a value could end its header line early and start another, so startAnswer
// throws on them.
bool validHeaderValue(const QByteArray &value) {
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// Compares each comma-separated item trimmed and case-insensitively; for example "keep-alive,
// Close" mentions "close", while "closed" does not.
bool mentionsToken(const QByteArray &value, const QByteArray &token) {
    for (const QByteArray &part : value.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Cuts the target at whichever of '?' or '#' comes first, so "/a?b#c" gives "/a". A target that
// still does not begin with '/' is parsed as a URL and its path field returned; when that parse
// fails or finds no path, the cut text is returned as it stands.
QByteArray pathOf(const QByteArray &target) {
    qsizetype end = target.size();
    for (char stop : {'?', '#'}) {
        const qsizetype at = target.indexOf(stop);
        if (at >= 0 && at < end) end = at;
    }
    QByteArray path = target.left(end);
    // An absolute-form target ("https://host/path") names its path after the authority.
    if (!path.startsWith('/')) {
        http_parser_url url;
        http_parser_url_init(&url);
        if (http_parser_parse_url(target.constData(), size_t(target.size()), 0, &url) == 0 &&
            (url.field_set & (1 << UF_PATH))) {
            return target.mid(url.field_data[UF_PATH].off, url.field_data[UF_PATH].len);
        }
    }
    return path;
}

// All the bytes of ours that the peer's TCP has acknowledged; nothing where
// the socket does not tell (not TCP).
std::optional<qint64> bytesAckedByPeer(qintptr descriptor) {
    if (descriptor < 0) return std::nullopt;
    tcp_info info{};
    socklen_t length = sizeof info;
    // Kernels may fill a shorter tcp_info; the returned length must reach past tcpi_bytes_acked,
    // or that field was never written and nothing is reported.
    if (::getsockopt(int(descriptor), IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < socklen_t(offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)) {
        return std::nullopt;
    }
    return qint64(info.tcpi_bytes_acked);
}

// The default close reason: terminate() sets it when no other reason was given, and lostError()
// falls back to it.
NetworkError lostBeforeBodyEnded() {
    return NetworkError(QStringLiteral("The connection was lost before the request body ended"));
}

} // namespace

// ordered_json keeps the keys in the order set, so the body reads as
// {"error":…,"message":…,"details":{}} with details always an empty object.
QByteArray jsonError(const char *error, const QString &message) {
    nlohmann::ordered_json body;
    body["error"] = error;
    body["message"] = message.toStdString();
    body["details"] = nlohmann::ordered_json::object();
    return QByteArray::fromStdString(body.dump());
}

// Built once and shared by every JSON answer that this file writes.
const QList<QPair<QByteArray, QByteArray>> &jsonHeaders() {
    static const QList<QPair<QByteArray, QByteArray>> headers{
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")}};
    return headers;
}

// http_parser calls plain functions; each finds its connection in parser->data.
struct ParserCallbacks {
    // The constructor stores the connection in parser_.data, so each callback reaches its own
    // connection.
    static HttpConnection &of(http_parser *parser) { return *static_cast<HttpConnection *>(parser->data); }

    // A false return makes the calling callback return nonzero, which stops http_parser with an
    // error; feed() then sets parseFailed_, and headerTooLarge_ turns readHead's answer into 431.
    // With maxHeaderBytes 8192, a 40-byte target counts 56 with the allowance.
    static bool countHeaderBytes(HttpConnection &c, size_t length) {
        if (c.headersComplete_) return true; // trailers of a chunked body
        c.headerBytes_ += qint64(length);
        if (c.headerBytes_ > c.limits_.maxHeaderBytes) {
            c.headerTooLarge_ = true;
            return false;
        }
        return true;
    }

    // Runs at a request's first byte. The header timer is re-armed here for each later request,
    // since headersComplete cancels and clears it; touch() marks the activity and pace_.wait()
    // starts measuring how fast the request arrives.
    static int messageBegin(http_parser *parser) {
        auto &c = of(parser);
        c.messageBegun_ = true;
        c.headerBytes_ = kRequestLineAllowance;
        if (!c.headerTimer_) c.armHeaderTimer();
        c.touch();
        c.pace_.wait();
        return 0;
    }

    // A target that spans two reads arrives in several calls and is appended piece by piece.
    static int url(http_parser *parser, const char *at, size_t length) {
        auto &c = of(parser);
        if (!countHeaderBytes(c, length)) return 1;
        c.url_.append(at, qsizetype(length));
        return 0;
    }

    // A new pair starts only after a value or on the first field; further field calls continue the
    // same name when it was split across reads. Fields reported after the head are chunked-body
    // trailers and are ignored.
    static int headerField(http_parser *parser, const char *at, size_t length) {
        auto &c = of(parser);
        if (c.headersComplete_) return 0;
        if (c.inHeaderValue_ || c.headers_.isEmpty()) {
            c.headers_.append(QPair<QByteArray, QByteArray>());
            c.inHeaderValue_ = false;
            if (!countHeaderBytes(c, kHeaderLineAllowance)) return 1;
        }
        if (!countHeaderBytes(c, length)) return 1;
        c.headers_.last().first.append(at, qsizetype(length));
        return 0;
    }

    // A value with no field before it cannot be stored, so the parse is stopped as an error.
    static int headerValue(http_parser *parser, const char *at, size_t length) {
        auto &c = of(parser);
        if (c.headersComplete_) return 0;
        if (c.headers_.isEmpty()) return 1;
        c.inHeaderValue_ = true;
        if (!countHeaderBytes(c, length)) return 1;
        c.headers_.last().second.append(at, qsizetype(length));
        return 0;
    }

    // Names are lower-cased and values trimmed so handlers compare them plainly. Expect:
    // 100-continue is honoured only from HTTP/1.1 on, and sendContinueIfAsked sends the interim
    // answer only once the handler wants body bytes.
    static int headersComplete(http_parser *parser) {
        auto &c = of(parser);
        c.headersComplete_ = true;
        c.cancelTimer(c.headerTimer_);
        c.pace_.pause(); // the handler's turn
        c.method_ = http_method_str(static_cast<http_method>(parser->method));
        c.keepAlive_ = http_should_keep_alive(parser) != 0;
        for (auto &[name, value] : c.headers_) {
            name = name.toLower();
            value = value.trimmed();
            if (name == "expect" && value.compare("100-continue", Qt::CaseInsensitive) == 0 &&
                parser->http_major == 1 && parser->http_minor >= 1) {
                c.expectContinue_ = true;
            }
        }
        return 0;
    }

    // Either the whole buffer is moved into body_ by feed() (no copy), or the pieces are copied
    // into feedBody_, which feed() queues as one chunk after the parse.
    static int body(http_parser *parser, const char *at, size_t length) {
        auto &c = of(parser);
        // The usual case of a plain upload: the whole buffer just read is body, and
        // is handed on without a copy.
        if (c.feeding_ && at == c.feeding_->constData() && qsizetype(length) == c.feeding_->size() &&
            c.feedBody_.isEmpty()) {
            c.feedIsAllBody_ = true;
        } else {
            c.feedBody_.append(at, qsizetype(length));
        }
        return 0;
    }

    // The pause makes http_parser_execute return with HPE_PAUSED; feed() keeps the unparsed rest
    // in pending_, and prepareNextRequest unpauses once the answer has left.
    static int messageComplete(http_parser *parser) {
        auto &c = of(parser);
        c.messageComplete_ = true;
        // The next pipelined request stays unparsed until this one is answered.
        http_parser_pause(parser, 1);
        return 0;
    }

    // The callbacks are static, so one settings table is built on first use and shared by every
    // connection.
    static const http_parser_settings &settings() {
        static const http_parser_settings s = [] {
            http_parser_settings init;
            http_parser_settings_init(&init);
            init.on_message_begin = &messageBegin;
            init.on_url = &url;
            init.on_header_field = &headerField;
            init.on_header_value = &headerValue;
            init.on_headers_complete = &headersComplete;
            init.on_body = &body;
            init.on_message_complete = &messageComplete;
            return init;
        }();
        return s;
    }
};

// ---------------------------------------------------------------------------

ServerExchange::ServerExchange(std::weak_ptr<HttpConnection> connection, quint64 sequence, QByteArray method,
                               QByteArray target, QByteArray path, QList<QPair<QByteArray, QByteArray>> headers,
                               std::shared_ptr<MemoryAccount> account, QHostAddress peer, Clock &clock)
    : connection_(std::move(connection)), sequence_(sequence), method_(std::move(method)),
      target_(std::move(target)), path_(std::move(path)), headers_(std::move(headers)), account_(std::move(account)),
      peer_(std::move(peer)), clock_(clock) {}

// A free coroutine holding only a weak reference across its waits: the
// connection may end (or the server go away) while it is suspended.
QCoro::Task<std::optional<QByteArray>> readBodyChunk(std::weak_ptr<HttpConnection> weak, quint64 sequence,
                                                     std::shared_ptr<const MemoryHold> hold) {
    // Every pass rechecks the connection from scratch, since it may have closed, moved on to
    // another exchange or buffered more body while this coroutine was suspended.
    for (;;) {
        // Declared outside the inner block so the strong reference taken by lock() is released
        // before co_await; only the weak one is held while suspended.
        VoidCompleter wake;
        {
            // Once the memory hold reports that it was taken, the body read fails as a busy server
            // instead of going on to buffer more.
            if (hold && hold->taken()) {
                throw ServerBusyError(QStringLiteral("The request body was closed to make room for others"));
            }
            auto connection = weak.lock();
            if (!connection) throw lostBeforeBodyEnded();
            if (connection->isClosed()) throw connection->lostError();
            // endExchange() bumps sequence_, so an exchange kept after its handler returned finds
            // a different number here and fails.
            if (connection->currentSequence() != sequence) {
                throw StateError(QStringLiteral("the request has already been answered and ended"));
            }
            // A non-null hold means the body is read whole, which makes takeBody use the smaller
            // read buffer.
            auto step = connection->takeBody(sequence, hold != nullptr);
            switch (step.kind) {
            case HttpConnection::BodyStep::Chunk: co_return std::move(step.chunk);
            case HttpConnection::BodyStep::End: co_return std::nullopt;
            case HttpConnection::BodyStep::Lost: throw connection->lostError();
            case HttpConnection::BodyStep::Malformed:
                throw FormatError(QStringLiteral("The request body is malformed"));
            // No bytes yet: the loop registers a waiter with nextEvent() while the connection is
            // still locked, then resumes on the next socket event, timer or close.
            case HttpConnection::BodyStep::NeedMore: break;
            }
            wake = connection->nextEvent();
        }
        co_await wake;
    }
}

// Streams the body in bodyChunkBytes-sized reads, since no memory hold is passed.
QCoro::Task<std::optional<QByteArray>> ServerExchange::readChunk() {
    return readBodyChunk(connection_, sequence_, nullptr);
}

// responded_ is set even when the connection is already gone, so a second call throws; writeAnswer
// itself ignores a request that has already been answered or has ended.
QCoro::Task<void> ServerExchange::respond(int status, QList<QPair<QByteArray, QByteArray>> headers, QByteArray body) {
    if (responded_) throw StateError(QStringLiteral("the request has already been answered"));
    if (auto connection = connection_.lock()) connection->writeAnswer(sequence_, status, headers, body);
    responded_ = true;
    co_return;
}

// Like respond(), but the body comes from nextPiece and leaves as a chunked body, pulled only as
// the socket has room.
QCoro::Task<void> ServerExchange::respondInPieces(int status, QList<QPair<QByteArray, QByteArray>> headers,
                                                  AnswerPieces nextPiece) {
    if (responded_) throw StateError(QStringLiteral("the request has already been answered"));
    if (auto connection = connection_.lock()) {
        connection->writeAnswerInPieces(sequence_, status, headers, std::move(nextPiece));
    }
    responded_ = true;
    co_return;
}

// ---------------------------------------------------------------------------

HttpConnection::HttpConnection(qintptr descriptor, std::shared_ptr<TlsContext> tls, const HttpsServerLimits &limits,
                               Clock &clock, std::shared_ptr<const HttpHandler> handler,
                               std::shared_ptr<MemoryAccount> account, QHostAddress peer)
    : socket_(new TlsSocket(tls)), context_(std::make_unique<QObject>()), limits_(limits), clock_(clock),
      handler_(std::move(handler)), account_(std::move(account)), peer_(std::move(peer)),
      memory_(account_, peer_, MemoryKind::connection),
      pace_(clock, std::chrono::milliseconds(limits.paceWindowMs), limits.minPaceBytes, [this] { closeForSlowPace(); }),
      answerPace_(clock, std::chrono::milliseconds(limits.paceWindowMs), limits.minPaceBytes,
                  [this] { closeForSlowReader(); }) {
    // notePeerReading is given to answerPace_ as its probe; it credits answerPace_ with the bytes
    // the peer's TCP acknowledged since the last look.
    answerPace_.setProbe([this] { notePeerReading(); });
    // The parser reads requests, and parser_.data lets each static callback find this connection.
    http_parser_init(&parser_, HTTP_REQUEST);
    parser_.data = this;
    // Without a TLS context the connection speaks plain HTTP and no handshake is started.
    encrypted_ = tls != nullptr;
    // Each connection begins with the small head buffer; takeBody enlarges it only while a body is
    // read.
    socket_->setReadBufferSize(headBufferBytes());
    // The socket did not take the descriptor, so it is closed here; peerGone_ makes readHead
    // report Gone, and serve() then finishes the connection.
    if (!socket_->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        peerGone_ = true;
        return;
    }
    // An answer leaves in more than one segment (TLS records, a head before a
    // large body); with Nagle's rule the later ones would wait for the
    // client's delayed acknowledgement, about 40 ms per request.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    enableKeepAlive(socket_->socketDescriptor());
}

// Abortive: a connection destroyed without terminate() drops its socket without a graceful close.
HttpConnection::~HttpConnection() { releaseSocket(true); }

namespace {
// Room for an answer: what the socket queues, and the piece being made.
qint64 answerRoom(const HttpsServerLimits &limits) { return limits.maxQueuedAnswerBytes + 16 * 1024; }
} // namespace

// Holds the fixed cost, room for a queued answer and the head buffer together; the result tells
// whether the memory account granted it.
bool HttpConnection::holdItsMemory() {
    return memory_.hold(limits_.connectionBaseBytes + answerRoom(limits_) + headBufferBytes());
}

// Growth beyond the head buffer happens only when the account grants the whole amount; otherwise
// the buffer falls back to the head size and that smaller amount is held. For example, a head
// buffer of 16 KiB with 1 MiB refused leaves 16 KiB.
void HttpConnection::setReadBuffer(qint64 bytes) {
    if (!socket_) return;
    const qint64 fixed = limits_.connectionBaseBytes + answerRoom(limits_);
    if (bytes > headBufferBytes() && !memory_.hold(fixed + bytes)) bytes = headBufferBytes();
    if (bytes <= headBufferBytes()) memory_.hold(fixed + bytes);
    socket_->setReadBufferSize(bytes);
}

// onEnded runs at most once, from terminate(). The signals use context_ as receiver, so
// releaseSocket can cut every one of them with a single disconnect.
void HttpConnection::start(std::function<void(HttpConnection *)> onEnded) {
    onEnded_ = std::move(onEnded);
    TlsSocket *socket = socket_;
    QObject *context = context_.get();
    QObject::connect(socket, &TlsSocket::encrypted, context, [this] { wake(); });
    QObject::connect(socket, &TlsSocket::readyRead, context, [this] { onReadyRead(); });
    QObject::connect(socket, &TlsSocket::bytesWritten, context, [this](qint64 bytes) { onWritten(bytes); });
    QObject::connect(socket, &TlsSocket::disconnected, context, [this] { onSocketGone(); });
    QObject::connect(socket, &TlsSocket::errorOccurred, context, [this](QAbstractSocket::SocketError error) {
        // Socket time-outs do not end the connection here; the connection's own timers decide.
        if (error != QAbstractSocket::SocketTimeoutError) onSocketGone();
    });
    touch();
    // Armed here, the header limit covers the TLS handshake and the first head together.
    armHeaderTimer();
    armIdleTimer(limits_.idleTimeoutMs);
    // A socket that failed to take its descriptor starts no handshake; serve() finds it gone and
    // finishes.
    if (!peerGone_ && encrypted_) socket->startServerEncryption();
    auto serving = serve(shared_from_this()); // runs on by itself; its frame holds the connection
}

// Each turn of the outer loop handles one request; serve() ends on close, a rejected head or an
// answer that asks to close.
QCoro::Task<void> HttpConnection::serve(std::shared_ptr<HttpConnection> self) {
    for (;;) {
        for (;;) {
            // NeedMore suspends until the next event, then rechecks closed_ before reading again.
            const Step step = self->readHead();
            if (step == Step::Ready) break;
            if (step == Step::Gone) {
                self->finish();
                co_return;
            }
            if (step == Step::Rejected) {
                co_await closeGently(self);
                co_return;
            }
            co_await self->nextEvent();
            if (self->closed_) co_return;
        }

        auto exchange = self->beginExchange();
        auto handler = self->handler_;
        bool failed = false;
        QString failure;
        try {
            // A missing handler is treated like a failing one, so the client gets a 500 with this
            // message.
            if (!handler || !*handler) throw QuayletError(QStringLiteral("No request handler is set"));
            co_await (*handler)(exchange);
        } catch (...) {
            failed = true;
            failure = describeError(std::current_exception());
        }
        // Drops serve's own reference; a handler that kept a copy finds it stale once endExchange
        // bumps the sequence.
        exchange.reset();
        if (self->closed_) co_return;
        // If the handler left no answer: a malformed body gets 400, otherwise 500 with the
        // handler's error text or "not answered".
        if (!self->answered_ && self->malformedBody_) {
            // Whatever the handler made of it, the fault lies with the request.
            self->writeAnswer(self->sequence_, 400, jsonHeaders(),
                              jsonError("bad_request", QStringLiteral("The request body is malformed")));
        } else if (!self->answered_) {
            self->answerServerError(failed ? failure : QStringLiteral("The request was not answered"));
        }
        self->endExchange();
        // startAnswer sets closeAfterAnswer_ when keep-alive is off, the body was not read to its
        // end, the peer left, the request upgraded or the answer asked for close.
        if (self->closeAfterAnswer_) {
            co_await closeGently(self);
            co_return;
        }
        // The next pipelined request stays unparsed until this answer has been handed to the
        // socket, so answers leave in request order.
        co_await waitForAnswerHandedOver(self);
        if (self->closed_) co_return;
        // Resets the per-request state and unpauses the parser, so pending_ bytes of a pipelined
        // request are parsed next.
        self->prepareNextRequest();
    }
}

// Clears onEnded_ first, so the owner is not called back, then closes abortively.
void HttpConnection::abort() {
    onEnded_ = nullptr;
    terminate(false);
}

// The reason is recorded before the close, so a body reader still waiting fails with it.
void HttpConnection::evict() {
    closeReason_ = NetworkError(QStringLiteral("The connection was closed to make room for a new one"));
    terminate(true);
}

void HttpConnection::finish() { terminate(true); }

// Runs once: closed_ guards repeats. Timers, pace meters, queued answer and buffered input are
// dropped before wake() so resumed coroutines see closed_ and fail with lostError(); onEnded_ is
// taken out by exchange so it cannot run twice.
void HttpConnection::terminate(bool graceful) {
    if (closed_) return;
    auto self = shared_from_this(); // onEnded_ may drop the last other owner
    closed_ = true;
    if (!closeReason_) closeReason_ = lostBeforeBodyEnded();
    cancelTimers();
    pace_.stop();
    answerPace_.stop();
    outgoing_.clear();
    outgoingAt_ = 0;
    nextPiece_ = nullptr;
    releaseSocket(!graceful);
    body_.clear();
    bodyBufferedBytes_ = 0;
    pending_.clear();
    wake();
    if (auto ended = std::exchange(onEnded_, nullptr)) ended(this);
}

// The signals are cut first so nothing calls into this connection again. An abortive or already
// unconnected socket is aborted and deleted later; otherwise it closes on its own, deleted on
// disconnect or cut after drainAfterEarlyAnswerMs but no less than 1000 ms (500 gives 1000).
void HttpConnection::releaseSocket(bool abortive) {
    TlsSocket *socket = socket_;
    socket_ = nullptr;
    if (!socket) return;
    QObject::disconnect(socket, nullptr, context_.get(), nullptr);
    if (abortive || socket->state() == QAbstractSocket::UnconnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The answer is already flushed; the close itself (TLS close notify, FIN) runs
    // on without the connection and is cut if the peer never completes it.
    QObject::connect(socket, &TlsSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(std::max(limits_.drainAfterEarlyAnswerMs, 1000), socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
    // disconnectFromHost may finish at once when nothing is left to send, in which case no
    // disconnect wait is needed.
    if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
}

// Decrypted input still in the socket, unparsed pipelined bytes and parsed body chunks not yet
// taken.
qint64 HttpConnection::bufferedBytes() const {
    return (socket_ ? socket_->bytesAvailable() : 0) + pending_.size() + bodyBufferedBytes_;
}

qint64 HttpConnection::queuedAnswerBytes() const { return socket_ ? socket_->bytesToWrite() : 0; }

// Nothing while the handler is working (no waiter and no head awaited) or after close, so only a
// wait on the peer counts as idleness.
std::optional<qint64> HttpConnection::idleSinceMicros() const {
    if (closed_ || !waitingOnPeer()) return std::nullopt;
    return lastActivityMicros_;
}

NetworkError HttpConnection::lostError() const { return closeReason_ ? *closeReason_ : lostBeforeBodyEnded(); }

// --- socket events -----------------------------------------------------------

void HttpConnection::onReadyRead() {
    auto self = shared_from_this();
    if (draining_) {
        discardInput(); // what the client still sends after an early answer is not activity
    } else if (!awaitingAnswerTaken_ && (!awaitingHead_ || messageBegun_)) {
        // Between requests only a request's beginning counts (see messageBegin):
        // bytes the parser skips, such as empty lines, must not keep an idle
        // connection open for ever. Nor do requests sent while the answers go
        // unread: they are not read.
        touch();
    }
    wake();
}

// Where TCP acknowledgements can be read (ackedByPeer_ at or above zero) notePeerReading feeds
// answerPace_, so written bytes are counted only otherwise. The freed room lets handOverAnswer
// queue more.
void HttpConnection::onWritten(qint64 bytes) {
    touch();
    if (ackedByPeer_ < 0) answerPace_.arrived(bytes); // where acknowledgements are not told
    handOverAnswer();
    wake();
}

// peerGone_ alone changes nothing; the woken readers see it once buffered input is used up.
void HttpConnection::onSocketGone() {
    peerGone_ = true;
    wake();
}

VoidCompleter HttpConnection::nextEvent() {
    // Time the handler spent on its own work is not the client's idleness.
    if (waiters_.empty() && !awaitingHead_ && !awaitingAnswerTaken_) touch();
    waiters_.emplace_back();
    return waiters_.back();
}

// The list is moved out first, so waiters that nextEvent adds while these complete stay for the
// next wake.
void HttpConnection::wake() {
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto &waiter : waiters) waiter.complete({});
}

// --- parsing -----------------------------------------------------------------

// A head is read in small pieces, and only as much waits decrypted: a peer
// that pipelines requests it does not read the answers of leaves little here.
qint64 HttpConnection::headBufferBytes() const { return std::min(limits_.bodyChunkBytes, headReadBytes); }

// Every byte read counts toward the request's pace.
QByteArray HttpConnection::readFromSocket(qint64 most) {
    QByteArray data = socket_->read(most);
    pace_.arrived(data.size());
    return data;
}

// feeding_ lets the body callback recognise the whole-buffer case; it is cleared after the parse,
// since it points at this local.
void HttpConnection::feed(QByteArray data) {
    feeding_ = &data;
    feedIsAllBody_ = false;
    feedBody_.clear();
    const size_t parsed = http_parser_execute(&parser_, &ParserCallbacks::settings(), data.constData(), size_t(data.size()));
    feeding_ = nullptr;

    const http_errno error = HTTP_PARSER_ERRNO(&parser_);
    // Only messageComplete pauses the parser, so the rest belongs to the next request and is kept
    // in pending_.
    if (error == HPE_PAUSED) {
        if (qsizetype(parsed) < data.size()) pending_ = data.sliced(qsizetype(parsed));
    } else if (error != HPE_OK) {
        parseFailed_ = true;
        if (error == HPE_HEADER_OVERFLOW) headerTooLarge_ = true;
        if (headersComplete_) malformedBody_ = true;
    }
    // Body parsed before an error is still queued for the handler.
    if (feedIsAllBody_) {
        bodyBufferedBytes_ += data.size();
        body_.push_back(std::move(data));
    } else if (!feedBody_.isEmpty()) {
        bodyBufferedBytes_ += feedBody_.size();
        body_.push_back(std::exchange(feedBody_, {}));
    }
}

HttpConnection::Step HttpConnection::readHead() {
    for (;;) {
        if (closed_) return Step::Gone;
        // With TLS, the 503 waits until the handshake has ended so it can be sent encrypted; a
        // plain connection answers at once.
        if (refusing_) {
            if (!encrypted_ || (socket_ && socket_->isEncrypted())) {
                rejectRequest(503, "server_busy", QStringLiteral("Too many connections from this address"));
                return Step::Rejected;
            }
            return peerGone_ || !socket_ ? Step::Gone : Step::NeedMore;
        }
        if (headersComplete_) return Step::Ready;
        if (parseFailed_) {
            if (headerTooLarge_) {
                rejectRequest(431, "header_too_large",
                              QStringLiteral("The request header is larger than %1 bytes").arg(limits_.maxHeaderBytes));
            } else {
                rejectRequest(400, "bad_request",
                              QStringLiteral("The request could not be read: %1")
                                  .arg(QString::fromUtf8(http_errno_description(HTTP_PARSER_ERRNO(&parser_)))));
            }
            return Step::Rejected;
        }
        // pending_ goes first, since those bytes arrived before anything the socket still holds.
        if (!pending_.isEmpty()) {
            feed(std::exchange(pending_, {}));
        } else if (socket_ && socket_->bytesAvailable() > 0) {
            feed(readFromSocket(headBufferBytes()));
        } else if (peerGone_ || !socket_) {
            return Step::Gone;
        } else {
            return Step::NeedMore;
        }
    }
}

// Stale or closed exchanges get Lost. The read buffer is set per call: bodyChunkBytes for a
// streamed body, at most wholeBodyReadBytes for one read whole.
HttpConnection::BodyStep HttpConnection::takeBody(quint64 sequence, bool whole) {
    if (closed_ || sequence != sequence_ || !exchangeOpen_) return {BodyStep::Lost, {}};
    // The socket buffers a body only once its handler reads it: an upload in
    // large pieces, a body read whole in smaller ones, as a slow one of those
    // keeps its buffers for as long as it trickles.
    qint64 buffer = whole ? std::min(limits_.bodyChunkBytes, wholeBodyReadBytes) : limits_.bodyChunkBytes;
    if (socket_ && socket_->readBufferSize() != buffer) {
        setReadBuffer(buffer);
        // Read back, since setReadBuffer may fall back to the head buffer when memory is refused.
        buffer = socket_->readBufferSize();
    }
    for (;;) {
        if (!body_.empty()) {
            QByteArray chunk = std::move(body_.front());
            body_.pop_front();
            bodyBufferedBytes_ -= chunk.size();
            // The meter stops while the handler works on the chunk, so slow processing is not
            // blamed on the client.
            pace_.pause(); // the handler's turn again
            return {BodyStep::Chunk, std::move(chunk)};
        }
        if (messageComplete_) return {BodyStep::End, {}};
        if (parseFailed_) return {BodyStep::Malformed, {}};
        // A client waiting for "100 Continue" gets it only when the handler wants body bytes that
        // are not yet buffered.
        sendContinueIfAsked();
        if (!pending_.isEmpty()) {
            feed(std::exchange(pending_, {}));
        } else if (socket_ && socket_->bytesAvailable() > 0) {
            feed(readFromSocket(buffer));
        } else if (peerGone_ || !socket_) {
            return {BodyStep::Lost, {}};
        } else {
            // The request pace is measured again while waiting on the client.
            pace_.wait();
            return {BodyStep::NeedMore, {}};
        }
    }
}

// One-shot; it is not sent once an answer has begun, since the final answer replaces it.
void HttpConnection::sendContinueIfAsked() {
    if (!expectContinue_) return;
    expectContinue_ = false;
    if (!answered_ && socket_) socket_->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
}

// The bump gives this exchange a number of its own; headRequest_ makes writeAnswer leave out the
// body.
std::shared_ptr<ServerExchange> HttpConnection::beginExchange() {
    ++sequence_;
    exchangeOpen_ = true;
    answered_ = false;
    closeAfterAnswer_ = false;
    awaitingHead_ = false;
    headRequest_ = method_ == "HEAD";
    return std::make_shared<ServerExchange>(weak_from_this(), sequence_, method_, url_, pathOf(url_), headers_, account_,
                                            peer_, clock_);
}

void HttpConnection::endExchange() {
    exchangeOpen_ = false;
    // The buffer shrinks back to the head size for the next head.
    setReadBuffer(headBufferBytes()); // what follows is the next head
    ++sequence_; // an exchange kept past its handler finds its request ended
}

// pending_ is kept on purpose: it holds the next pipelined request, parsed once the pause is
// lifted.
void HttpConnection::prepareNextRequest() {
    method_.clear();
    url_.clear();
    headers_.clear();
    inHeaderValue_ = false;
    headerBytes_ = 0;
    headerTooLarge_ = false;
    messageBegun_ = false;
    headersComplete_ = false;
    messageComplete_ = false;
    keepAlive_ = false;
    expectContinue_ = false;
    body_.clear();
    bodyBufferedBytes_ = 0;
    awaitingHead_ = true;
    touch();
    pace_.restart();
    answerPace_.restart();
    http_parser_pause(&parser_, 0);
}

// --- answers -----------------------------------------------------------------

bool HttpConnection::startAnswer(quint64 sequence, int status, const QList<QPair<QByteArray, QByteArray>> &headers,
                                 std::optional<qint64> bodyLength, QByteArray &head) {
    // A stale, closed or already answered exchange writes nothing and returns false; a bad status
    // or header throws before answered_ is set, so a fallback answer can still follow.
    if (closed_ || !exchangeOpen_ || sequence != sequence_ || answered_) return false;
    if (status < 100 || status > 999) throw QuayletError(QStringLiteral("The answer status %1 is not valid").arg(status));
    bool hasLength = false;
    bool closeAsked = false;
    for (const auto &[name, value] : headers) {
        if (!validHeaderName(name) || !validHeaderValue(value)) {
            throw QuayletError(QStringLiteral("The answer header %1 is not valid").arg(QString::fromUtf8(name)));
        }
        // A caller's own Content-Length or Transfer-Encoding stops the framing added below.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0 ||
            name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            hasLength = true;
        }
        if (name.compare("connection", Qt::CaseInsensitive) == 0 && mentionsToken(value, "close")) closeAsked = true;
    }
    answered_ = true;
    expectContinue_ = false;
    // For example a request whose body the handler never read to its end leaves messageComplete_
    // false, and the connection closes after the answer rather than parse the rest of that body as
    // a request.
    closeAfterAnswer_ = !keepAlive_ || !messageComplete_ || peerGone_ || parser_.upgrade || closeAsked;

    head.reserve(128 + headers.size() * 64);
    head += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers) head += name + ": " + value + "\r\n";
    // A known length gives Content-Length; writeAnswerInPieces passes none and gets chunked
    // framing.
    if (!hasLength && !statusHasNoBody(status)) {
        head += bodyLength ? "Content-Length: " + QByteArray::number(*bodyLength) + "\r\n"
                           : QByteArray("Transfer-Encoding: chunked\r\n");
    }
    if (closeAfterAnswer_ && !closeAsked) head += "Connection: close\r\n";
    head += "\r\n";
    // answered_ is already set, so even when the socket is gone serve() adds no fallback answer.
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void HttpConnection::writeAnswer(quint64 sequence, int status, const QList<QPair<QByteArray, QByteArray>> &headers,
                                 const QByteArray &body) {
    QByteArray head;
    if (!startAnswer(sequence, status, headers, body.size(), head)) return;
    // A HEAD answer keeps the Content-Length of the body but sends none of its bytes.
    const bool withBody = !headRequest_ && !statusHasNoBody(status);
    // Under 64 KiB the body joins the head in one buffer; a 10 KiB body leaves as one write, a 1
    // MiB body as the head then the body.
    if (withBody && body.size() < 64 * 1024) {
        head += body;
        outgoing_.push_back(std::move(head));
    } else {
        outgoing_.push_back(std::move(head));
        if (withBody && !body.isEmpty()) outgoing_.push_back(body);
    }
    handOverAnswer();
}

// Pieces are pulled lazily: handOverAnswer calls queueNextPiece only when the socket has room.
void HttpConnection::writeAnswerInPieces(quint64 sequence, int status,
                                         const QList<QPair<QByteArray, QByteArray>> &headers,
                                         HttpExchange::AnswerPieces nextPiece) {
    QByteArray head;
    if (!startAnswer(sequence, status, headers, std::nullopt, head)) return;
    outgoing_.push_back(std::move(head));
    if (!headRequest_ && !statusHasNoBody(status)) nextPiece_ = std::move(nextPiece);
    handOverAnswer();
}

// Each piece becomes a chunk in hex length form, 255 bytes giving "ff\r\n…\r\n", and the end
// becomes "0\r\n\r\n". A throwing producer closes the connection abortively, since a chunked body
// cannot otherwise show that it failed.
bool HttpConnection::queueNextPiece() {
    std::optional<QByteArray> piece;
    try {
        // Pieces that come out empty are skipped: an empty chunk ends the body.
        do {
            piece = nextPiece_();
        } while (piece && piece->isEmpty());
    } catch (...) {
        nextPiece_ = nullptr;
        closeReason_ = NetworkError(QStringLiteral("The answer could not be made: ") + describeError(std::current_exception()));
        terminate(false);
        return false;
    }
    if (!piece) {
        nextPiece_ = nullptr;
        outgoing_.push_back(QByteArrayLiteral("0\r\n\r\n"));
        return true;
    }
    outgoing_.push_back(QByteArray::number(piece->size(), 16) + "\r\n" + *piece + "\r\n");
    return true;
}

// Writes while the socket's queue is under maxQueuedAnswerBytes. With a bound of 256 KiB, 200 KiB
// queued and a 100 KiB buffer in front, room is 56 KiB: 56 KiB is written, outgoingAt_ marks it,
// and onWritten continues later.
void HttpConnection::handOverAnswer() {
    while (!outgoing_.empty() || nextPiece_) {
        if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
            outgoing_.clear(); // nobody will read it
            outgoingAt_ = 0;
            nextPiece_ = nullptr;
            return;
        }
        // An answer of any size leaves in pieces as the peer takes them: only
        // the queue is bounded.
        const qint64 room = limits_.maxQueuedAnswerBytes - socket_->bytesToWrite();
        if (room <= 0) return;
        if (outgoing_.empty()) {
            if (!queueNextPiece()) return;
            continue;
        }
        QByteArray &front = outgoing_.front();
        const qsizetype left = front.size() - outgoingAt_;
        // A buffer that fits whole is written without taking a slice.
        if (outgoingAt_ == 0 && left <= room) {
            socket_->write(front);
            outgoing_.pop_front();
            continue;
        }
        const qsizetype piece = qsizetype(std::min<qint64>(left, room));
        socket_->write(front.mid(outgoingAt_, piece));
        outgoingAt_ += piece;
        if (outgoingAt_ == front.size()) {
            outgoing_.pop_front();
            outgoingAt_ = 0;
        }
    }
}

// Resets the acknowledgement baseline to -1 so notePeerReading records the current count without
// crediting it.
void HttpConnection::waitOnAnswerTaken() {
    if (awaitingAnswerTaken_) return;
    awaitingAnswerTaken_ = true;
    touch(); // the handler's work ends here; the peer's reading begins
    ackedByPeer_ = -1;
    notePeerReading();
    answerPace_.wait();
}

// The kernel tells that a full socket may take more only once half its buffer
// is free again, which for a peer that reads slowly can take minutes: its
// reading shows sooner in what its TCP acknowledges.
void HttpConnection::notePeerReading() {
    // The first reading only sets the baseline; later ones credit the growth, for example 10000
    // then 14096 counts 4096 bytes and touches the idle clock.
    if (!socket_) return;
    const std::optional<qint64> acked = bytesAckedByPeer(socket_->socketDescriptor());
    if (!acked) return;
    if (ackedByPeer_ >= 0 && *acked > ackedByPeer_) {
        answerPace_.arrived(*acked - ackedByPeer_);
        touch();
    }
    ackedByPeer_ = *acked;
}

// Each wake hands over more of the answer; the answer pace stops once all of it has left.
QCoro::Task<void> HttpConnection::waitForAnswerHandedOver(std::shared_ptr<HttpConnection> self) {
    while (!self->closed_ && !self->answerHandedOver()) {
        self->waitOnAnswerTaken();
        co_await self->nextEvent();
        if (!self->closed_) self->handOverAnswer();
    }
    self->awaitingAnswerTaken_ = false;
    self->answerPace_.pause();
}

void HttpConnection::answerServerError(const QString &message) {
    writeAnswer(sequence_, 500, jsonHeaders(), jsonError("server_error", message));
}

// Opens an exchange itself so writeAnswer's sequence check passes, then sets closeAfterAnswer_
// after endExchange so the connection closes.
void HttpConnection::rejectRequest(int status, const char *error, const QString &message) {
    // The request never reached a handler; answer it as its own exchange.
    pace_.pause();
    ++sequence_;
    exchangeOpen_ = true;
    answered_ = false;
    awaitingHead_ = false;
    writeAnswer(sequence_, status, jsonHeaders(), jsonError(error, message));
    endExchange();
    closeAfterAnswer_ = true;
}

// True once the socket is gone or disconnected, or the whole answer is handed over and Qt's write
// buffer is empty.
bool HttpConnection::flushed() const {
    return !socket_ || socket_->state() != QAbstractSocket::ConnectedState ||
           (answerHandedOver() && socket_->bytesToWrite() == 0);
}

// Drops parsed body and pending bytes, then skips all decrypted input the socket holds.
void HttpConnection::discardInput() {
    body_.clear();
    bodyBufferedBytes_ = 0;
    pending_.clear();
    if (!socket_) return;
    while (socket_->bytesAvailable() > 0) socket_->skip(socket_->bytesAvailable());
}

QCoro::Task<void> HttpConnection::closeGently(std::shared_ptr<HttpConnection> self) {
    // A request whose body was not read to its end must not be parsed further:
    // whatever still arrives is read and thrown away, so the client can finish
    // sending, read the answer and see an orderly close instead of a reset.
    self->draining_ = !self->messageComplete_;
    // A larger buffer swallows the rest of the body in fewer reads.
    if (self->draining_) self->setReadBuffer(self->limits_.bodyChunkBytes);
    self->pace_.pause(); // the drain has its own time limit
    self->discardInput();
    // Waits for the answer to leave, the slow-reader check applying meanwhile.
    while (!self->closed_ && !self->flushed()) {
        self->waitOnAnswerTaken();
        co_await self->nextEvent();
    }
    if (self->closed_) co_return;
    self->awaitingAnswerTaken_ = false;
    self->answerPace_.pause();
    // The drain ends when the peer closes, the timer fires or the connection closes; input keeps
    // being thrown away meanwhile.
    if (self->draining_ && !self->peerGone_) {
        std::weak_ptr<HttpConnection> weak = self;
        self->drainTimer_ = self->clock_.schedule(std::chrono::milliseconds(self->limits_.drainAfterEarlyAnswerMs), [weak] {
            if (auto connection = weak.lock()) {
                connection->drainExpired_ = true;
                connection->wake();
            }
        });
        while (!self->closed_ && !self->peerGone_ && !self->drainExpired_) {
            self->discardInput();
            co_await self->nextEvent();
        }
        if (self->closed_) co_return;
    }
    self->discardInput();
    self->finish();
}

// --- time-outs ---------------------------------------------------------------

bool HttpConnection::waitingOnPeer() const { return awaitingHead_ || !waiters_.empty(); }

void HttpConnection::touch() { lastActivityMicros_ = clock_.microsecondsSinceEpoch(); }

// The timer holds only a weak reference, so it never keeps a finished connection alive.
void HttpConnection::armIdleTimer(qint64 afterMs) {
    cancelTimer(idleTimer_);
    std::weak_ptr<HttpConnection> weak = weak_from_this();
    idleTimer_ = clock_.schedule(std::chrono::milliseconds(afterMs), [weak] {
        if (auto connection = weak.lock()) connection->onIdleTimer();
    });
}

// While the handler works nothing is judged and the full limit starts again. Otherwise, with a
// limit of 60000 ms and 45000 ms since the last activity, the timer is re-armed for 15000 ms.
void HttpConnection::onIdleTimer() {
    if (closed_) return;
    // Acknowledged answer bytes count as activity before idleness is judged.
    if (awaitingAnswerTaken_) notePeerReading();
    if (!waitingOnPeer()) {
        touch();
        armIdleTimer(limits_.idleTimeoutMs);
        return;
    }
    const qint64 idleMs = (clock_.microsecondsSinceEpoch() - lastActivityMicros_) / 1000;
    if (idleMs >= limits_.idleTimeoutMs) {
        closeForTimeout(QStringLiteral("The connection was closed after %1 seconds without data")
                            .arg(limits_.idleTimeoutMs / 1000));
    } else {
        armIdleTimer(limits_.idleTimeoutMs - idleMs);
    }
}

// Fires once the limit after arming; headersComplete cancels it, and a connection whose head is
// complete by then is left alone.
void HttpConnection::armHeaderTimer() {
    cancelTimer(headerTimer_);
    std::weak_ptr<HttpConnection> weak = weak_from_this();
    headerTimer_ = clock_.schedule(std::chrono::milliseconds(limits_.headerTimeoutMs), [weak] {
        auto connection = weak.lock();
        if (!connection || connection->closed_ || connection->headersComplete_) return;
        connection->closeForTimeout(QStringLiteral("No complete request header arrived within %1 seconds")
                                        .arg(connection->limits_.headerTimeoutMs / 1000));
    });
}

void HttpConnection::cancelTimer(std::shared_ptr<TimerHandle> &timer) {
    if (timer) timer->cancel();
    timer.reset();
}

void HttpConnection::cancelTimers() {
    cancelTimer(idleTimer_);
    cancelTimer(headerTimer_);
    cancelTimer(drainTimer_);
}

// A graceful close, so the client sees an orderly end of the stream.
void HttpConnection::closeForTimeout(const QString &reason) {
    closeReason_ = NetworkError(reason, true);
    terminate(true); // in order: the client learns from the close notify that nothing more comes
}

// Pace callbacks may still fire after a close; closed_ stops them from closing twice.
void HttpConnection::closeForSlowReader() {
    if (closed_) return;
    closeForTimeout(QStringLiteral("The connection was closed: the peer took fewer than %1 bytes of the answer "
                                   "in %2 seconds")
                        .arg(limits_.minPaceBytes)
                        .arg(limits_.paceWindowMs / 1000));
}

void HttpConnection::closeForSlowPace() {
    if (closed_) return;
    closeForTimeout(QStringLiteral("The connection was closed: fewer than %1 bytes of the request arrived in %2 seconds")
                        .arg(limits_.minPaceBytes)
                        .arg(limits_.paceWindowMs / 1000));
}

} // namespace platform::detail
