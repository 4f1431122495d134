#include "platform/tls_socket.h"

#include "platform/openssl_error.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace platform {

namespace {

// One TLS record's payload at most: what SSL_read hands out per call.
constexpr int recordBytes = 16 * 1024;

// Records pass between the kernel and OpenSSL through this buffer, one per
// thread, so that moving them allocates nothing.
constexpr int scratchBytes = 64 * 1024;
char *scratchBuffer() {
    thread_local char buffer[scratchBytes];
    return buffer;
}

QString openSslReason() { return takeOpenSslError(QStringLiteral("the peer broke off the handshake")); }

// With memory buffers OpenSSL never has to wait to write; a call that says so
// anyway is given a few flushes before the connection counts as failed.
constexpr int writeStallsTolerated = 3;

// Counts a call into OpenSSL or the TCP socket, during which bytesWritten is
// told later rather than from inside it.
class Busy {
public:
    explicit Busy(int &depth) : depth_(depth) { ++depth_; }
    ~Busy() { --depth_; }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    int &depth_;
};

} // namespace

TlsSocket::HandshakeStep TlsSocket::runHandshakeStep(std::shared_ptr<SSL> ssl) {
    HandshakeStep step;
    ERR_clear_error();
    step.result = SSL_do_handshake(ssl.get());
    if (step.result != 1) {
        step.error = SSL_get_error(ssl.get(), step.result);
        // The reason is in this thread's error queue, so it is read here.
        if (step.error != SSL_ERROR_WANT_READ && step.error != SSL_ERROR_WANT_WRITE) step.failure = openSslReason();
    }
    ERR_clear_error();
    return step;
}

QThreadPool &tlsHandshakePool() {
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        // Half the machine at most: a flood of handshakes costs the other work
        // of the app (and the uploads' own hashing) no more than that.
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        made->setExpiryTimeout(30'000);
        return made;
    }();
    return *pool;
}

TlsSocket::TlsSocket(std::shared_ptr<TlsContext> context, QObject *parent)
    : QObject(parent), context_(std::move(context)), tcp_(new QTcpSocket(this)) {
    tcp_->setProxy(QNetworkProxy::NoProxy);
    connect(tcp_, &QAbstractSocket::connected, this, &TlsSocket::onTcpConnected);
    connect(tcp_, &QIODevice::readyRead, this, &TlsSocket::onTcpReadable);
    connect(tcp_, &QIODevice::bytesWritten, this, &TlsSocket::onTcpBytesWritten);
    connect(tcp_, &QAbstractSocket::errorOccurred, this, &TlsSocket::onTcpError);
    connect(tcp_, &QAbstractSocket::disconnected, this, &TlsSocket::onTcpDisconnected);
}

TlsSocket::~TlsSocket() {
    QObject::disconnect(tcp_, nullptr, this, nullptr);
    if (ssl_ && !stepRunning_) {
        TlsContext::attach(ssl_, nullptr);
        // A connection we end without a close notify (a finished exchange cut
        // at once) leaves its session resumable; only one that failed in TLS
        // has OpenSSL withdraw it.
        if (encrypted_ && !failed_) SSL_set_shutdown(ssl_, SSL_get_shutdown(ssl_) | SSL_SENT_SHUTDOWN);
    }
    // Frees the SSL object and both memory buffers, or leaves that to a
    // handshake step still running on a worker.
    sslOwner_.reset();
}

bool TlsSocket::makeSsl() {
    SSL *ssl = SSL_new(context_->handle());
    BIO *in = BIO_new(BIO_s_mem());
    BIO *out = BIO_new(BIO_s_mem());
    // An empty memory buffer means "wait for more", not the end of the stream.
    if (!ssl || !in || !out || BIO_set_mem_eof_return(in, -1) != 1) {
        BIO_free(in);
        BIO_free(out);
        SSL_free(ssl);
        failTls(QStringLiteral("TLS set-up failed: ") + takeOpenSslError(QStringLiteral("out of memory")));
        return false;
    }
    SSL_set_bio(ssl, in, out); // the SSL object owns both from here
    sslOwner_ = std::shared_ptr<SSL>(ssl, SSL_free);
    ssl_ = ssl;
    in_ = in;
    out_ = out;
    return true;
}

void TlsSocket::connectToHostEncrypted(const QString &host, quint16 port, CertificateCheck accept) {
    accept_ = std::move(accept);
    if (!makeSsl()) return;
    if (!TlsContext::attach(ssl_, this)) {
        return failTls(QStringLiteral("TLS set-up failed: the certificate check: ") +
                       takeOpenSslError(QStringLiteral("out of memory")));
    }
    SSL_set_connect_state(ssl_);
    // A name OpenSSL will not send as the server's name ("a..b") is no DNS name
    // either: it goes without one, as an address does, and its lookup tells.
    if (QHostAddress(host).isNull() && SSL_set_tlsext_host_name(ssl_, host.toUtf8().constData()) != 1) {
        ERR_clear_error();
    }
    address_ = host + QLatin1Char(':') + QString::number(port);
    const TlsContext::KeptSession kept = context_->takeSession(address_);
    if (kept.session) {
        // A session that cannot be set only costs a full handshake.
        if (accept_ && accept_(kept.fingerprint) && SSL_set_session(ssl_, kept.session) != 1) ERR_clear_error();
        SSL_SESSION_free(kept.session);
    }
    tcp_->connectToHost(host, port, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

bool TlsSocket::setSocketDescriptor(qintptr descriptor) {
    return tcp_->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                     QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void TlsSocket::startServerEncryption() {
    if (!makeSsl()) return;
    SSL_set_accept_state(ssl_);
    // A server's handshake signs with its key and derives the shared secret:
    // about a millisecond each, which a flood of handshakes would take from
    // every transfer on the event loop.
    handshakeOnWorkers_ = true;
    handshaking_ = true; // the client's hello comes with the socket's next readyRead
}

void TlsSocket::setSocketOption(QAbstractSocket::SocketOption option, const QVariant &value) {
    tcp_->setSocketOption(option, value);
}

qintptr TlsSocket::socketDescriptor() const { return tcp_->socketDescriptor(); }

void TlsSocket::setReadBufferSize(qint64 size) {
    readLimit_ = size;
    tcp_->setReadBufferSize(size);
}

QAbstractSocket::SocketState TlsSocket::state() const { return tcp_->state(); }

bool TlsSocket::isSessionResumed() const { return ssl_ && encrypted_ && SSL_session_reused(ssl_) == 1; }

QString TlsSocket::errorString() const { return errorString_.isEmpty() ? tcp_->errorString() : errorString_; }

QByteArray TlsSocket::read(qint64 maxSize) {
    // A copy, while the buffer itself stays with the socket: handing out the
    // buffer would make every chunk fresh memory, which the allocator gives
    // back to the system and maps anew (a page fault per page) more often than not.
    const qsizetype count = qsizetype(std::clamp<qint64>(maxSize, 0, plain_.size()));
    if (count == 0) return {};
    QByteArray taken(plain_.constData(), count);
    if (count == plain_.size()) {
        plain_.resize(0); // keeps its memory
    } else {
        plain_.remove(0, count);
    }
    // Reading stopped at the limit with more waiting: it goes on once the
    // event loop turns (not from inside this call).
    if (stoppedAtLimit_) pullLater();
    return taken;
}

qint64 TlsSocket::skip(qint64 maxSize) { return read(maxSize).size(); }

void TlsSocket::write(const QByteArray &data) {
    if (!context_ && !data.isEmpty()) {
        Busy busy(busy_);
        if (tcp_->state() == QAbstractSocket::ConnectedState && tcp_->write(data) < 0) noteTcpFailure();
        return;
    }
    if (!ssl_ || failed_ || data.isEmpty()) return;
    if (!encrypted_ || !pendingOut_.isEmpty()) {
        pendingOut_ += data; // after what waits already, in order
        return;
    }
    Busy busy(busy_);
    const qsizetype taken = encrypt(data.constData(), data.size());
    if (taken >= 0 && taken < data.size()) pendingOut_ = data.sliced(taken);
}

void TlsSocket::writePending() {
    if (pendingOut_.isEmpty() || !encrypted_ || failed_) return;
    const qsizetype taken = encrypt(pendingOut_.constData(), pendingOut_.size());
    if (taken > 0) pendingOut_.remove(0, taken);
}

qsizetype TlsSocket::encrypt(const char *data, qsizetype size) {
    qsizetype offset = 0;
    int stalls = 0;
    bool fed = false;
    while (offset < size) {
        // A write that had to wait is repeated with the same length.
        const int chunk = retryLength_ > 0 ? retryLength_ : int(std::min<qsizetype>(size - offset, 1 << 20));
        ERR_clear_error();
        const int written = SSL_write(ssl_, data + offset, chunk);
        if (written > 0) {
            retryLength_ = 0;
            stalls = 0;
            offset += written;
            continue;
        }
        const int error = SSL_get_error(ssl_, written);
        flushOut();
        if (error == SSL_ERROR_WANT_WRITE && ++stalls < writeStallsTolerated) {
            retryLength_ = chunk;
            continue;
        }
        if (error == SSL_ERROR_WANT_READ) {
            // TLS must hear from the peer first: what has arrived is fed in,
            // and the rest waits for the peer's next records.
            retryLength_ = chunk;
            if (feedFromTcp()) {
                fed = true;
                continue;
            }
            if (failed_) return -1;
            break;
        }
        failTls(QStringLiteral("TLS write failed: ") + openSslReason());
        return -1;
    }
    flushOut();
    // Records fed in while writing may hold data for the reader.
    if (fed) pullLater();
    return offset;
}

qint64 TlsSocket::bytesToWrite() const {
    const qint64 encrypted = out_ && !stepRunning_ ? qint64(BIO_ctrl_pending(out_)) : 0;
    return pendingOut_.size() + encrypted + tcp_->bytesToWrite();
}

void TlsSocket::disconnectFromHost() {
    if (ssl_ && encrypted_ && !failed_ && !shutdownSent_ && tcp_->state() == QAbstractSocket::ConnectedState) {
        Busy busy(busy_);
        shutdownSent_ = true;
        writePending(); // what was written goes before the close notify
        ERR_clear_error();
        // Queues the close notify; whether the peer answers it does not matter,
        // the connection closes either way.
        SSL_shutdown(ssl_);
        ERR_clear_error();
        flushOut();
    }
    tcp_->disconnectFromHost();
}


void TlsSocket::abort() { tcp_->abort(); }

bool TlsSocket::acceptsCertificate(const QString &fingerprint) {
    fingerprint_ = fingerprint;
    if (accept_ && accept_(fingerprint)) return true;
    certificateRejected_ = true;
    return false;
}

void TlsSocket::sessionIssued(SSL_SESSION *session) {
    // Kept only for a certificate this connection accepted, under its address.
    const QString fingerprint = fingerprintOf(SSL_SESSION_get0_peer(session));
    if (address_.isEmpty() || certificateRejected_ || fingerprint.isEmpty() || !accept_ || !accept_(fingerprint)) {
        SSL_SESSION_free(session);
        return;
    }
    context_->keepSession(address_, session, fingerprint);
}

void TlsSocket::onTcpConnected() {
    QPointer<TlsSocket> alive(this);
    emit connected();
    if (!alive || !ssl_ || tcp_->state() != QAbstractSocket::ConnectedState) return;
    handshaking_ = true;
    advance();
}

void TlsSocket::onTcpReadable() { advance(); }

void TlsSocket::onTcpBytesWritten(qint64 bytes) {
    if (busy_ > 0) {
        // From inside a flush of ours: told once that call has returned, so a
        // listener never re-enters TLS from within it.
        if (writtenLater_ == 0) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const qint64 bytes = std::exchange(writtenLater_, 0);
                    if (bytes > 0) emit bytesWritten(bytes);
                },
                Qt::QueuedConnection);
        }
        writtenLater_ += bytes;
        return;
    }
    emit bytesWritten(bytes);
}

void TlsSocket::onTcpError(QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // What arrived before the end is read first, as a plain socket would.
        QPointer<TlsSocket> alive(this);
        if ((encrypted_ || !context_) && !shutdownSent_) advance(true);
        if (alive) reportPeerClosed();
        return;
    }
    if (failed_ || endReported_) return;
    errorString_.clear();
    emit errorOccurred(error);
}

void TlsSocket::onTcpDisconnected() {
    QPointer<TlsSocket> alive(this);
    if ((encrypted_ || !context_) && !failed_ && !shutdownSent_) advance(true);
    if (alive) reportDisconnected();
}

void TlsSocket::pullLater() {
    if (pullPending_) return;
    pullPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pullPending_ = false;
            advance();
        },
        Qt::QueuedConnection);
}

bool TlsSocket::feedFromTcp() {
    if (!tcp_->isReadable()) return false; // aborted: nothing is left to read
    char *scratch = scratchBuffer();
    const bool connected = tcp_->state() == QAbstractSocket::ConnectedState;
    const qint64 got = tcp_->read(scratch, scratchBytes);
    if (got < 0 && connected) noteTcpFailure();
    if (got <= 0) return false;
    if (BIO_write(in_, scratch, int(got)) != int(got)) {
        failTls(QStringLiteral("TLS failed: the peer's records could not be taken in: ") +
                takeOpenSslError(QStringLiteral("out of memory")));
        return false;
    }
    return true;
}

// An unbuffered QTcpSocket whose read or write fails (a reset connection)
// only drops to the unconnected state, with neither errorOccurred nor
// disconnected: told here, once the event loop turns, as a closed socket would.
void TlsSocket::noteTcpFailure() {
    if (failureNoted_) return;
    failureNoted_ = true;
    QMetaObject::invokeMethod(this, [this] { reportTcpFailure(); }, Qt::QueuedConnection);
}

void TlsSocket::reportTcpFailure() {
    QPointer<TlsSocket> alive(this);
    const QAbstractSocket::SocketError error = tcp_->error();
    if (!failed_ && !endReported_) {
        if (error == QAbstractSocket::RemoteHostClosedError || error == QAbstractSocket::UnknownSocketError) {
            reportPeerClosed();
        } else {
            errorString_ = tcp_->errorString();
            emit errorOccurred(error);
        }
    }
    if (alive) tcp_->abort(); // a failed write leaves the TCP socket thinking itself connected
    if (alive) reportDisconnected();
}

void TlsSocket::flushOut() {
    char *scratch = scratchBuffer();
    for (;;) {
        const int got = BIO_read(out_, scratch, scratchBytes);
        if (got <= 0) return;
        // Unbuffered: straight to the kernel, and only what it cannot take
        // yet is kept (and told by bytesWritten once it has gone).
        if (tcp_->state() == QAbstractSocket::ConnectedState && tcp_->write(scratch, got) < 0) noteTcpFailure();
    }
}

bool TlsSocket::shakeHands(bool &justEncrypted) {
    if (handshakeOnWorkers_) return shakeHandsOnWorker(justEncrypted);
    int stalls = 0;
    for (;;) {
        ERR_clear_error();
        const int result = SSL_do_handshake(ssl_);
        flushOut();
        if (result == 1) break;
        const int error = SSL_get_error(ssl_, result);
        if (error == SSL_ERROR_WANT_READ && feedFromTcp()) continue;
        if (failed_) return false;
        if (error == SSL_ERROR_WANT_READ) return true;
        if (error == SSL_ERROR_WANT_WRITE && ++stalls < writeStallsTolerated) continue;
        failTls(certificateRejected_ ? QStringLiteral("The server's certificate was refused.")
                                     : QStringLiteral("TLS handshake failed: ") + openSslReason());
        return false;
    }
    return handshakeDone(justEncrypted);
}

bool TlsSocket::shakeHandsOnWorker(bool &justEncrypted) {
    if (stepRunning_) return true; // its end advances again
    if (std::optional<HandshakeStep> done = std::exchange(stepDone_, std::nullopt)) {
        flushOut();
        if (done->result == 1) return handshakeDone(justEncrypted);
        if (done->error == SSL_ERROR_WANT_WRITE && ++writeStalls_ < writeStallsTolerated) {
            startHandshakeStep();
            return true;
        }
        if (done->error != SSL_ERROR_WANT_READ) {
            failTls(QStringLiteral("TLS handshake failed: ") + done->failure);
            return false;
        }
    }
    // One buffer's worth of what has arrived at a time: a handshake needs a
    // few KiB, and nobody gets to queue more before it is done.
    if (!feedFromTcp()) return !failed_;
    startHandshakeStep();
    return true;
}

void TlsSocket::startHandshakeStep() {
    stepRunning_ = true;
    auto *watcher = new QFutureWatcher<HandshakeStep>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        stepRunning_ = false;
        stepDone_ = watcher->result();
        advance();
    });
    watcher->setFuture(QtConcurrent::run(&tlsHandshakePool(), runHandshakeStep, sslOwner_));
}

bool TlsSocket::handshakeDone(bool &justEncrypted) {
    encrypted_ = true;
    justEncrypted = true;
    if (!address_.isEmpty()) {
        // A resumed session skips the certificate exchange: its certificate
        // is the one it was made with, checked again here.
        if (!acceptsCertificate(fingerprintOf(SSL_get0_peer_certificate(ssl_)))) {
            failTls(QStringLiteral("The server's certificate was refused."));
            return false;
        }
    }
    writePending();
    return !failed_;
}

bool TlsSocket::decrypt(bool toTheEnd) {
    stoppedAtLimit_ = false;
    int stalls = 0;
    while (!closeNotified_) {
        if (!toTheEnd && readLimit_ > 0 && plain_.size() >= readLimit_) {
            stoppedAtLimit_ = true;
            break;
        }
        const qsizetype at = plain_.size();
        plain_.resize(at + recordBytes);
        ERR_clear_error();
        const int got = SSL_read(ssl_, plain_.data() + at, recordBytes);
        plain_.resize(at + std::max(got, 0));
        if (got > 0) continue;
        const int error = SSL_get_error(ssl_, got);
        if (error == SSL_ERROR_WANT_READ && feedFromTcp()) continue;
        if (failed_) return false;
        if (error == SSL_ERROR_WANT_READ) break;
        if (error == SSL_ERROR_ZERO_RETURN) {
            closeNotified_ = true;
            break;
        }
        if (error == SSL_ERROR_WANT_WRITE && ++stalls < writeStallsTolerated) {
            flushOut();
            continue;
        }
        flushOut();
        failTls(QStringLiteral("TLS read failed: ") + openSslReason());
        return false;
    }
    // What reading produced (a key update's answer, the refusal of a
    // renegotiation), and writes that waited on what has now arrived.
    flushOut();
    writePending();
    return !failed_;
}

void TlsSocket::readPlain(bool toTheEnd) {
    stoppedAtLimit_ = false;
    for (;;) {
        if (!toTheEnd && readLimit_ > 0 && plain_.size() >= readLimit_) {
            stoppedAtLimit_ = tcp_->bytesAvailable() > 0;
            return;
        }
        if (!tcp_->isReadable()) return;
        const qsizetype at = plain_.size();
        plain_.resize(at + recordBytes);
        const bool connected = tcp_->state() == QAbstractSocket::ConnectedState;
        const qint64 got = tcp_->read(plain_.data() + at, recordBytes);
        plain_.resize(at + std::max<qint64>(got, 0));
        if (got < 0 && connected) noteTcpFailure();
        if (got <= 0) return;
    }
}

void TlsSocket::advance(bool toTheEnd) {
    if (!context_) {
        const qsizetype before = plain_.size();
        {
            Busy busy(busy_);
            readPlain(toTheEnd);
        }
        if (plain_.size() > before) emit readyRead();
        return;
    }
    if (!ssl_ || failed_ || !handshaking_) return;
    const qsizetype before = plain_.size();
    bool justEncrypted = false;
    {
        Busy busy(busy_);
        if (!encrypted_ && !shakeHands(justEncrypted)) return;
        if (encrypted_ && !decrypt(toTheEnd)) return;
    }
    QPointer<TlsSocket> alive(this);
    if (justEncrypted) emit encrypted();
    if (alive && plain_.size() > before) emit readyRead();
    if (alive && closeNotified_) {
        // The peer's close notify: the connection ends as if the peer had closed it.
        reportPeerClosed();
        if (alive) tcp_->disconnectFromHost();
    }
}

void TlsSocket::reportDisconnected() {
    if (disconnectReported_) return;
    disconnectReported_ = true;
    emit disconnected();
}

void TlsSocket::failTls(const QString &message) {
    if (failed_) return;
    failed_ = true;
    errorString_ = message;
    if (out_ && !stepRunning_) flushOut(); // the alert that tells the peer why
    QPointer<TlsSocket> alive(this);
    emit errorOccurred(QAbstractSocket::SslHandshakeFailedError);
    // Closed once what is written has gone, so the alert is not cut off; an
    // owner that cannot wait aborts.
    if (alive && tcp_->state() == QAbstractSocket::ConnectedState) tcp_->disconnectFromHost();
}

void TlsSocket::reportPeerClosed() {
    if (endReported_ || failed_) return;
    endReported_ = true;
    errorString_ = QStringLiteral("The remote host closed the connection");
    emit errorOccurred(QAbstractSocket::RemoteHostClosedError);
}

} // namespace platform
