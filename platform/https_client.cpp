#include "platform/https_client.h"

#include "platform/async.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/idle_watch.h"
#include "platform/pace_watch.h"
#include "platform/tcp_keep_alive.h"
#include "platform/tls_socket.h"

#include <QCryptographicHash>
#include <QPointer>

#include <http_parser.h>

namespace platform {

QString certificateFingerprint(const QSslCertificate &certificate) {
    if (certificate.isNull()) return {};
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

CertificateAcceptor anyCertificate() {
    return [](const QString &) { return true; };
}

CertificateAcceptor pinnedCertificate(QString fingerprint) {
    return [fingerprint = std::move(fingerprint)](const QString &presented) {
        return !presented.isEmpty() && presented == fingerprint;
    };
}

QByteArray HttpsResponse::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

QUrl httpsUrl(const QString &host, int port, const QString &path) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

namespace {

// Body bytes queued in the socket (before and after encryption) at most: enough
// to keep a fast link busy, little enough that a large file never piles up here.
constexpr qint64 sendAheadBytes = 256 * 1024;
// Answer bytes decrypted ahead of the parser at most.
constexpr qint64 answerPieceBytes = 256 * 1024;

void discard(TlsSocket *socket) {
    if (!socket) return;
    static_cast<QObject *>(socket)->disconnect();
    socket->abort();
    socket->deleteLater();
}

QByteArray hostHeader(const QUrl &url) {
    const QString host = url.host();
    const QByteArray name = host.contains(QLatin1Char(':')) ? '[' + host.toLatin1() + ']' : host.toLatin1();
    return url.port() < 0 ? name : name + ':' + QByteArray::number(url.port());
}

QByteArray requestTarget(const QUrl &url) {
    const QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    return target.isEmpty() ? QByteArrayLiteral("/") : target;
}

// A socket's failure as the kind of error that says where it lies.
std::exception_ptr socketFailure(QAbstractSocket::SocketError error, const QString &text) {
    switch (error) {
    case QAbstractSocket::HostNotFoundError: return std::make_exception_ptr(HostNotFoundError(text));
    // No socket could be made (no file descriptor, no buffer space), no local
    // port was free, or the kernel asked to try again.
    case QAbstractSocket::SocketResourceError:
    case QAbstractSocket::TemporaryError:
    case QAbstractSocket::UnfinishedSocketOperationError: return std::make_exception_ptr(LocalResourceError(text));
    default: return std::make_exception_ptr(NetworkError(text));
    }
}

// "10 seconds", or "400 milliseconds" for a limit of no whole seconds.
QString describeLimit(std::chrono::milliseconds limit) {
    return limit.count() % 1000 == 0 ? QStringLiteral("%1 seconds").arg(limit.count() / 1000)
                                     : QStringLiteral("%1 milliseconds").arg(limit.count());
}

bool asksToClose(const HttpHeaders &headers) {
    for (const auto &[name, value] : headers) {
        if (name.compare("connection", Qt::CaseInsensitive) == 0 &&
            value.trimmed().compare("close", Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QByteArray requestHead(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
                       std::optional<qint64> contentLength) {
    QByteArray head;
    head.reserve(256);
    head += method + ' ' + requestTarget(url) + " HTTP/1.1\r\nHost: " + hostHeader(url) + "\r\n";
    for (const auto &[name, value] : headers) head += name + ": " + value + "\r\n";
    if (contentLength) head += "Content-Length: " + QByteArray::number(*contentLength) + "\r\n";
    head += "\r\n";
    return head;
}

} // namespace

// An open, pinned connection waiting for the next request to its address.
struct HttpsClient::IdleConnection {
    QString host;
    int port = 0;
    TlsSocket *socket = nullptr;
    QString fingerprint;
    ~IdleConnection() { discard(socket); }
};

// One request from its first byte to its answer, on a connection of its own
// (new, or one that a finished request left open).
class HttpsClient::Request : public HttpsRequest, public std::enable_shared_from_this<Request> {
public:
    Request(QUrl url, QByteArray head, QByteArray body, std::optional<StreamedBody> streamed, bool headRequest,
            bool closeAfter, CertificateAcceptor acceptor)
        : url_(std::move(url)), host_(url_.host()), port_(url_.port()), head_(std::move(head)), body_(std::move(body)),
          streamed_(std::move(streamed)), headRequest_(headRequest), closeAfter_(closeAfter),
          accept_(std::move(acceptor)) {
        http_parser_init(&parser_, HTTP_RESPONSE);
        parser_.data = this;
    }

    ~Request() override {
        cancelTimers();
        detach();
        discard(socket_);
    }

    QCoro::Task<HttpsResponse> response() override { co_return co_await completer_; }

    void abort(std::exception_ptr failure) override { fail(std::move(failure)); }

    void setIdleFailure(IdleFailure failure) override { idleFailure_ = std::move(failure); }

    void setIdleLimit(std::chrono::milliseconds limit) override {
        idleLimit_ = limit;
        if (deadline_) armDeadline();
        if (!idle_) return watchIdleness(limit);
        if (!awaitingAnswer_) idle_->setLimit(limit);
    }

    void setMaxAnswerBytes(qint64 bytes) override {
        maxAnswerBytes_ = bytes;
        if (deadline_) armDeadline();
    }

    void setAnswerWait(std::chrono::milliseconds limit) override {
        answerWait_ = limit;
        if (awaitingAnswer_ && idle_) idle_->setLimit(limit);
        if (deadline_) armDeadline();
        noteSent();
    }

    // Reuses `idle` when given, otherwise opens a connection; either way the
    // request is written only once the peer's certificate has been accepted.
    void begin(QPointer<HttpsClient> client, std::unique_ptr<IdleConnection> idle, const HttpsClientOptions &options) {
        client_ = std::move(client);
        self_ = shared_from_this();
        clock_ = options.clock ? options.clock : &systemClock();
        headTimeout_ = options.headTimeout;
        bodyTimeout_ = options.bodyTimeout;
        maxAnswerBytes_ = options.maxAnswerBytes;
        paceWindow_ = options.answerPaceWindow;
        minPaceBytes_ = options.minAnswerPaceBytes;
        minAnswerBytesPerSecond_ = options.minAnswerBytesPerSecond;
        std::weak_ptr<Request> weak = weak_from_this();
        watchIdleness(options.idleTimeout);
        if (idle) {
            socket_ = std::exchange(idle->socket, nullptr);
            fingerprint_ = idle->fingerprint;
            attach();
            QMetaObject::invokeMethod(
                socket_, [weak] { if (auto self = weak.lock()) self->startWriting(); }, Qt::QueuedConnection);
            return;
        }
        socket_ = new TlsSocket(TlsContext::client());
        // An answer is taken in pieces as the parser goes, so one longer than
        // the request allows is refused before much more of it is decrypted.
        socket_->setReadBufferSize(answerPieceBytes);
        attach();
        connectTimer_ = stepTimer<ConnectTimeoutError>(
            options.connectTimeout,
            QStringLiteral("Could not connect to %1 within %2.").arg(host_, describeLimit(options.connectTimeout)));
        QMetaObject::invokeMethod(
            socket_,
            [weak] {
                if (auto self = weak.lock(); self && self->socket_) {
                    // The socket's check runs inside the handshake, before a byte is written.
                    self->socket_->connectToHostEncrypted(self->host_, quint16(self->port_), self->accept_);
                }
            },
            Qt::QueuedConnection);
    }

private:
    // Fails the request with a time-out of the kind Error once `limit` has passed.
    template <typename Error = NetworkError>
    std::shared_ptr<TimerHandle> stepTimer(std::chrono::milliseconds limit, QString message) {
        std::weak_ptr<Request> weak = weak_from_this();
        return clock_->schedule(limit, [weak, message] {
            if (auto self = weak.lock()) self->fail(std::make_exception_ptr(Error(message, true)));
        });
    }

    void watchIdleness(std::chrono::milliseconds limit) {
        idleLimit_ = limit;
        if (limit.count() <= 0) return;
        std::weak_ptr<Request> weak = weak_from_this();
        idle_ = std::make_unique<IdleWatch>(*clock_, limit, [weak] {
            auto self = weak.lock();
            if (!self) return;
            const std::chrono::milliseconds reached = self->idle_->limit();
            self->fail(self->idleFailure_ ? self->idleFailure_(reached)
                                          : std::make_exception_ptr(NetworkError(
                                                QStringLiteral("Nothing moved to or from %1 for %2.")
                                                    .arg(self->host_, describeLimit(reached)),
                                                true)));
        });
    }

    // Once the last byte of the request has left, the peer is working out
    // its answer: the answer wait replaces the idle limit until it begins,
    // and the answer's deadline runs.
    void noteSent() {
        if (!bodyDone_ || !socket_ || socket_->bytesToWrite() > 0) return;
        startDeadline();
        if (awaitingAnswer_ || answerStarted_ || !answerWait_ || !idle_) return;
        awaitingAnswer_ = true;
        idle_->setLimit(*answerWait_);
    }

    void noteAnswerBegun() {
        if (answerStarted_) return;
        answerStarted_ = true;
        if (std::exchange(awaitingAnswer_, false) && idle_) idle_->setLimit(idleLimit_);
        // A peer that answers before it has taken the whole request is
        // bound from here on.
        startDeadline();
        if (paceWindow_.count() > 0 && minPaceBytes_ > 0) {
            std::weak_ptr<Request> weak = weak_from_this();
            pace_ = std::make_unique<PaceWatch>(*clock_, paceWindow_, minPaceBytes_, [weak] {
                if (auto self = weak.lock()) {
                    self->fail(std::make_exception_ptr(SlowAnswerError(
                        QStringLiteral("The answer of %1 came at fewer than %2 bytes in %3.")
                            .arg(self->host_)
                            .arg(self->minPaceBytes_)
                            .arg(describeLimit(self->paceWindow_)),
                        true)));
                }
            });
            pace_->wait();
        }
    }

    void startDeadline() {
        if (deadline_ || minAnswerBytesPerSecond_ <= 0) return;
        deadlineFromMicros_ = clock_->microsecondsSinceEpoch();
        armDeadline();
    }

    // The answer wait, and the answer's bound at the least rate in whole
    // seconds, from the request's last byte.
    std::chrono::milliseconds answerDeadline() const {
        const qint64 seconds = (std::max<qint64>(0, maxAnswerBytes_) + minAnswerBytesPerSecond_ - 1) / minAnswerBytesPerSecond_;
        return answerWait_.value_or(idleLimit_) + std::chrono::seconds(seconds);
    }

    void armDeadline() {
        if (deadline_) deadline_->cancel();
        const std::chrono::milliseconds limit = answerDeadline();
        const qint64 passedMs = (clock_->microsecondsSinceEpoch() - deadlineFromMicros_) / 1000;
        const std::chrono::milliseconds left = std::max(std::chrono::milliseconds(0), limit - std::chrono::milliseconds(passedMs));
        std::weak_ptr<Request> weak = weak_from_this();
        deadline_ = clock_->schedule(left, [weak, limit] {
            if (auto self = weak.lock()) {
                self->fail(std::make_exception_ptr(SlowAnswerError(
                    QStringLiteral("The answer of %1 did not end within %2 of the request.")
                        .arg(self->host_, describeLimit(limit)),
                    true)));
            }
        });
    }

    void touch() {
        if (idle_) idle_->touch();
    }

    void attach() {
        TlsSocket *socket = socket_;
        std::weak_ptr<Request> weak = weak_from_this();
        // Qt drops the slot's surplus arguments; a member taking none still runs.
        // What the socket reports from inside a flush of ours is handled once
        // that flush has returned: TLS is not to be re-entered.
        auto on = [weak](auto member) {
            return [weak, member](auto... args) {
                auto self = weak.lock();
                if (!self) return;
                auto call = [weak, member, args...] {
                    auto self = weak.lock();
                    if (!self) return;
                    if constexpr (std::is_invocable_v<decltype(member), Request *, decltype(args)...>) {
                        (self.get()->*member)(args...);
                    } else {
                        (self.get()->*member)();
                    }
                };
                if (self->flushing_) {
                    QMetaObject::invokeMethod(self->socket_, call, Qt::QueuedConnection);
                } else {
                    call();
                }
            };
        };
        links_ = {
            QObject::connect(socket, &TlsSocket::connected, socket,
                             [socket] {
                                 socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                                 // A peer that vanishes while its answer is awaited is
                                 // found by the kernel's probes.
                                 enableKeepAlive(socket->socketDescriptor());
                             }),
            QObject::connect(socket, &TlsSocket::encrypted, socket, on(&Request::onEncrypted)),
            QObject::connect(socket, &TlsSocket::readyRead, socket, on(&Request::onReadable)),
            QObject::connect(socket, &TlsSocket::bytesWritten, socket, [weak] { pumpAgain(weak); }),
            QObject::connect(socket, &TlsSocket::disconnected, socket, on(&Request::onClosed)),
            QObject::connect(socket, &TlsSocket::errorOccurred, socket, on(&Request::onSocketError)),
        };
    }

    // Room in the socket again. Reported from inside a flush of ours, the
    // writer that flushed goes on by itself.
    static void pumpAgain(const std::weak_ptr<Request> &weak) {
        auto self = weak.lock();
        if (!self) return;
        self->touch();
        if (!self->flushing_) self->pump();
        self->noteSent();
    }

    void detach() {
        for (const auto &link : links_) QObject::disconnect(link);
        links_.clear();
    }

    static void cancel(std::shared_ptr<TimerHandle> &timer) {
        if (timer) timer->cancel();
        timer.reset();
    }

    void cancelTimers() {
        cancel(connectTimer_);
        cancel(stepTimer_);
        cancel(deadline_);
        if (idle_) idle_->stop();
        if (pace_) pace_->stop();
    }

    CertificateMismatchError pinFailure() const {
        return CertificateMismatchError(QStringLiteral("The certificate of %1 is not the one recorded for it.").arg(host_));
    }

    void onEncrypted() {
        fingerprint_ = socket_->peerFingerprint();
        cancel(connectTimer_);
        touch();
        startWriting(); // the socket reports the handshake's end from outside TLS
    }

    void startWriting() {
        if (completer_.isCompleted() || !socket_) return;
        writing_ = true;
        if (headTimeout_) {
            stepTimer_ = stepTimer(*headTimeout_, QStringLiteral("%1 did not answer within %2.")
                                                      .arg(host_, describeLimit(*headTimeout_)));
        }
        if (!streamed_) bodyDone_ = true;
        const QByteArray head = std::exchange(head_, {});
        const QByteArray body = std::exchange(body_, {});
        if (body.size() <= 64 * 1024) {
            write(head + body); // head and a small body in the same packets
        } else {
            write(head);
            if (socket_) write(body);
        }
        pump();
        noteSent();
    }

    // Pulls body chunks while the socket has room for them.
    void pump() {
        if (pumping_ || !writing_ || bodyDone_ || !streamed_ || completer_.isCompleted() || !socket_) return;
        pumping_ = true;
        pumpChunks();
        pumping_ = false;
        if (bodyDone_ || completer_.isCompleted()) streamed_.reset();
    }

    void pumpChunks() {
        qint64 writtenNow = 0;
        while (socket_->bytesToWrite() < sendAheadBytes) {
            // A peer that keeps up would keep this loop going for the whole body:
            // the event loop gets its turn between every few chunks.
            if (writtenNow >= sendAheadBytes) return resumeLater();
            std::optional<QByteArray> next;
            try {
                do {
                    next = streamed_->nextChunk();
                } while (next && next->isEmpty() && !streamed_->whenReady);
            } catch (...) {
                return fail(std::current_exception());
            }
            if (next && next->isEmpty()) return waitForBody();
            if (!next) {
                if (delivered_ != streamed_->length) {
                    return fail(std::make_exception_ptr(QuayletError(QStringLiteral("The request body ended after %1 of %2 bytes.")
                                                                         .arg(delivered_)
                                                                         .arg(streamed_->length))));
                }
                return endBody();
            }
            if (delivered_ + next->size() > streamed_->length) {
                return fail(std::make_exception_ptr(
                    QuayletError(QStringLiteral("The request body is longer than its %1 bytes.").arg(streamed_->length))));
            }
            write(*next);
            if (completer_.isCompleted() || !socket_) return; // the socket failed while writing
            delivered_ += next->size();
            writtenNow += next->size();
            if (streamed_->onChunkTaken) streamed_->onChunkTaken(next->size());
            if (completer_.isCompleted() || !socket_) return; // the callback ended the request
            if (delivered_ == streamed_->length) return endBody();
        }
    }

    // Hands the bytes to TLS and on to the kernel at once. Left to the socket's
    // own deferred flush, every chunk queued up to the send-ahead limit is
    // encrypted in one go through buffers that big, which are mapped and
    // faulted in afresh each time; a chunk at a time they stay small and reused.
    void write(const QByteArray &bytes) {
        flushing_ = true;
        socket_->write(bytes);
        flushing_ = false;
    }

    // The producer has nothing ready: pumping goes on once it says so.
    void waitForBody() {
        std::weak_ptr<Request> weak = weak_from_this();
        streamed_->whenReady([weak] {
            if (auto self = weak.lock()) self->pump();
        });
    }

    void resumeLater() {
        if (resumePending_) return;
        resumePending_ = true;
        std::weak_ptr<Request> weak = weak_from_this();
        QMetaObject::invokeMethod(
            socket_,
            [weak] {
                if (auto self = weak.lock()) {
                    self->resumePending_ = false;
                    self->pump();
                }
            },
            Qt::QueuedConnection);
    }

    void endBody() {
        bodyDone_ = true;
        releaseBody();
        noteSent();
    }

    // Lets the producer close its file now, unless one of its own callbacks
    // is running (a callback that ends the request); pump() then lets it go.
    void releaseBody() {
        if (!pumping_) streamed_.reset();
    }

    void onReadable() {
        if (!socket_ || completer_.isCompleted()) return;
        const QByteArray data = socket_->readAll();
        if (data.isEmpty()) return;
        touch();
        noteAnswerBegun();
        if (pace_) pace_->arrived(data.size());
        const size_t parsed = http_parser_execute(&parser_, &parserSettings(), data.constData(), size_t(data.size()));
        if (completer_.isCompleted()) return;
        if (answerTooLarge_) {
            return fail(std::make_exception_ptr(FormatError(
                QStringLiteral("The answer of %1 is longer than %2 bytes.").arg(host_).arg(maxAnswerBytes_))));
        }
        if (messageComplete_) return finishWithAnswer(parsed < size_t(data.size()));
        if (HTTP_PARSER_ERRNO(&parser_) != HPE_OK) return failMalformed();
    }

    void onClosed() {
        if (!socket_ || completer_.isCompleted()) return;
        onReadable();
        if (completer_.isCompleted()) return;
        // An answer without a length ends with the connection.
        if (headersComplete_) {
            http_parser_execute(&parser_, &parserSettings(), nullptr, 0);
            if (messageComplete_) return finishWithAnswer(true);
        }
        if (!socket_->isEncrypted()) {
            return fail(std::make_exception_ptr(ClosedBeforeHandshakeError(
                QStringLiteral("%1 closed the connection before the TLS handshake ended.").arg(host_))));
        }
        fail(std::make_exception_ptr(
            NetworkError(QStringLiteral("The connection to %1 was closed before the answer ended.").arg(host_))));
    }

    void onSocketError(QAbstractSocket::SocketError error) {
        if (!socket_ || completer_.isCompleted()) return;
        if (error == QAbstractSocket::RemoteHostClosedError) return onClosed();
        if (socket_->certificateRejected()) return fail(std::make_exception_ptr(pinFailure()));
        fail(socketFailure(error, socket_->errorString()));
    }

    void failMalformed() {
        fail(std::make_exception_ptr(NetworkError(QStringLiteral("The answer of %1 is not valid HTTP: %2")
                                                      .arg(host_, QString::fromUtf8(http_errno_description(
                                                                      HTTP_PARSER_ERRNO(&parser_)))))));
    }

    void finishWithAnswer(bool extraBytes) {
        auto keep = std::move(self_);
        cancelTimers();
        detach();
        const bool reusable = bodyDone_ && !extraBytes && !closeAfter_ && http_should_keep_alive(&parser_) != 0 &&
                              socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0;
        if (reusable && client_) {
            auto idle = std::make_unique<IdleConnection>();
            idle->host = host_;
            idle->port = port_;
            idle->socket = std::exchange(socket_, nullptr);
            idle->fingerprint = fingerprint_;
            client_->idle_.push_back(std::move(idle));
        } else {
            discard(std::exchange(socket_, nullptr));
        }
        releaseBody();
        response_.status = int(parser_.status_code);
        response_.peerFingerprint = fingerprint_;
        completer_.complete(std::move(response_));
    }

    void fail(std::exception_ptr failure) {
        if (completer_.isCompleted()) return;
        auto keep = std::move(self_);
        cancelTimers();
        detach();
        discard(std::exchange(socket_, nullptr));
        releaseBody();
        completer_.fail(std::move(failure));
    }

    void startBodyStep() {
        cancel(stepTimer_);
        if (bodyTimeout_) {
            stepTimer_ = stepTimer(*bodyTimeout_, QStringLiteral("The answer of %1 did not end within %2.")
                                                      .arg(host_, describeLimit(*bodyTimeout_)));
        }
    }

    // http_parser calls plain functions; each finds its request in parser->data.
    static Request &of(http_parser *parser) { return *static_cast<Request *>(parser->data); }

    static const http_parser_settings &parserSettings() {
        static const http_parser_settings settings = [] {
            http_parser_settings init;
            http_parser_settings_init(&init);
            init.on_message_begin = [](http_parser *p) {
                Request &r = of(p);
                r.response_.headers.clear();
                r.response_.body.clear();
                r.headersComplete_ = false;
                return 0;
            };
            init.on_header_field = [](http_parser *p, const char *at, size_t length) {
                Request &r = of(p);
                if (!r.inField_) r.response_.headers.append(QPair<QByteArray, QByteArray>());
                r.inField_ = true;
                r.response_.headers.last().first.append(at, qsizetype(length));
                return 0;
            };
            init.on_header_value = [](http_parser *p, const char *at, size_t length) {
                Request &r = of(p);
                r.inField_ = false;
                if (!r.response_.headers.isEmpty()) r.response_.headers.last().second.append(at, qsizetype(length));
                return 0;
            };
            init.on_headers_complete = [](http_parser *p) {
                Request &r = of(p);
                r.inField_ = false;
                r.headersComplete_ = true;
                for (auto &header : r.response_.headers) header.second = header.second.trimmed();
                // A declared length past the bound is refused before a byte of it is read.
                if (p->status_code >= 200 && !r.headRequest_ && (p->flags & F_CONTENTLENGTH) &&
                    p->content_length > quint64(r.maxAnswerBytes_)) {
                    r.answerTooLarge_ = true;
                    http_parser_pause(p, 1);
                    return 0;
                }
                if (p->status_code >= 200) r.startBodyStep();
                return r.headRequest_ ? 1 : 0; // an answer to HEAD has no body
            };
            init.on_body = [](http_parser *p, const char *at, size_t length) {
                Request &r = of(p);
                if (r.response_.body.size() + qint64(length) > r.maxAnswerBytes_) {
                    r.answerTooLarge_ = true;
                    return 1; // stops the parser
                }
                r.response_.body.append(at, qsizetype(length));
                return 0;
            };
            init.on_message_complete = [](http_parser *p) {
                Request &r = of(p);
                if (p->status_code >= 100 && p->status_code < 200) return 0; // an interim answer: the real one follows
                r.messageComplete_ = true;
                http_parser_pause(p, 1);
                return 0;
            };
            return init;
        }();
        return settings;
    }

    QUrl url_;
    QString host_;
    int port_;
    QByteArray head_;
    QByteArray body_;
    std::optional<StreamedBody> streamed_;
    bool headRequest_;
    bool closeAfter_;
    CertificateAcceptor accept_;
    Clock *clock_ = nullptr;
    std::optional<std::chrono::milliseconds> headTimeout_;
    std::optional<std::chrono::milliseconds> bodyTimeout_;
    qint64 maxAnswerBytes_ = 0;
    bool answerTooLarge_ = false;
    std::unique_ptr<IdleWatch> idle_;
    std::chrono::milliseconds idleLimit_{0};
    std::chrono::milliseconds paceWindow_{0};
    qint64 minPaceBytes_ = 0;
    std::unique_ptr<PaceWatch> pace_; // from the answer's first byte
    qint64 minAnswerBytesPerSecond_ = 0;
    std::shared_ptr<TimerHandle> deadline_; // from the request's last byte
    qint64 deadlineFromMicros_ = 0;
    std::optional<std::chrono::milliseconds> answerWait_;
    bool awaitingAnswer_ = false; // the request has left; the answer has not begun
    bool answerStarted_ = false;
    IdleFailure idleFailure_;
    QPointer<HttpsClient> client_;
    TlsSocket *socket_ = nullptr;
    QList<QMetaObject::Connection> links_;
    QString fingerprint_;
    bool writing_ = false;
    bool pumping_ = false;
    bool flushing_ = false;
    bool resumePending_ = false;
    bool bodyDone_ = false;
    qint64 delivered_ = 0;
    http_parser parser_;
    bool inField_ = false;
    bool headersComplete_ = false;
    bool messageComplete_ = false;
    HttpsResponse response_;
    std::shared_ptr<TimerHandle> connectTimer_;
    std::shared_ptr<TimerHandle> stepTimer_; // the answer's head, then its body
    std::shared_ptr<Request> self_; // keeps the request alive while it runs
    Completer<HttpsResponse> completer_;
};

HttpsClient::HttpsClient(HttpsClientOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options)) {}

HttpsClient::~HttpsClient() { close(); }

std::unique_ptr<HttpsClient::IdleConnection> HttpsClient::takeIdle(const QString &host, int port) {
    while (true) {
        auto it = std::find_if(idle_.begin(), idle_.end(),
                               [&](const auto &idle) { return idle->host == host && idle->port == port; });
        if (it == idle_.end()) return nullptr;
        std::unique_ptr<IdleConnection> idle = std::move(*it);
        idle_.erase(it);
        // A connection the peer has closed, or one with unasked bytes, is not used again.
        if (idle->socket->state() == QAbstractSocket::ConnectedState && idle->socket->isEncrypted() &&
            idle->socket->bytesAvailable() == 0) {
            return idle;
        }
    }
}

std::shared_ptr<HttpsClient::Request> HttpsClient::start(const QByteArray &method, const QUrl &url,
                                                         const HttpHeaders &headers, QByteArray body,
                                                         std::optional<StreamedBody> streamed) {
    std::optional<qint64> length;
    if (streamed) {
        length = streamed->length;
    } else if (!body.isEmpty() || method == "POST" || method == "PUT") {
        length = body.size();
    }
    auto request = std::make_shared<Request>(url, requestHead(method, url, headers, length), std::move(body),
                                             std::move(streamed), method == "HEAD", asksToClose(headers),
                                             options_.acceptCertificate);
    requests_.removeIf([](const std::weak_ptr<Request> &r) { return r.expired(); });
    requests_.append(request);
    request->begin(this, takeIdle(url.host(), url.port()), options_);
    return request;
}

std::shared_ptr<HttpsRequest> HttpsClient::send(const QByteArray &method, const QUrl &url, HttpHeaders headers,
                                                QByteArray body) {
    return start(method, url, headers, std::move(body), std::nullopt);
}

std::shared_ptr<HttpsRequest> HttpsClient::sendStreamed(const QByteArray &method, const QUrl &url,
                                                        HttpHeaders headers, StreamedBody body) {
    return start(method, url, headers, {}, std::move(body));
}

QCoro::Task<HttpsResponse> HttpsClient::request(QByteArray method, QUrl url, HttpHeaders headers, QByteArray body) {
    auto pending = send(method, url, std::move(headers), std::move(body));
    co_return co_await pending->response();
}

void HttpsClient::close() {
    const auto requests = std::move(requests_);
    requests_.clear();
    for (const auto &weak : requests) {
        if (auto request = weak.lock()) {
            request->abort(std::make_exception_ptr(NetworkError(QStringLiteral("The connection was closed."))));
        }
    }
    idle_.clear();
}

} // namespace platform
