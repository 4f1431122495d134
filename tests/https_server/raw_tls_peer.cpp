/*
 * Runs blocking OpenSSL peers on their own threads against the server under test: RawTlsClient
 * connects to a given port, and RawTlsServer accepts one connection on a loopback port the kernel
 * picks. Both build a context with contextFor, shake hands, optionally write or renegotiate, then
 * read through readToTheEnd until a close notify or a failure, recording into outcome_. Each run
 * sets done_ last, and the destructors join the thread, so the test thread reads outcome_ only
 * after done() holds or after destruction. reason() turns OpenSSL's error queue into the failure
 * text.
 */
#include "tests/https_server/raw_tls_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace httptest {

namespace {

QString reason() {
    // Takes the oldest queued error and clears the rest, so the next failure does not report a
    // stale one.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    // An empty queue means no OpenSSL error, for example a peer that closed without an alert.
    if (code == 0) return QStringLiteral("no OpenSSL error (the connection ended)");
    return QString::fromLatin1(ERR_reason_error_string(code));
}

// A hang guard: a peer that never answers ends the test's thread, not the test.
void guardReads(int fd) {
    // A 20-second receive timeout makes a blocked read fail instead of hanging; writes have no
    // limit.
    const timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

SSL_CTX *contextFor(const SSL_METHOD *method, const RawTlsSettings &settings) {
    SSL_CTX *context = SSL_CTX_new(method);
    if (!context) throw std::runtime_error("SSL_CTX_new");
    // Capping at TLS 1.2 makes the cipher list decide, since it does not govern TLS 1.3 suites.
    if (settings.tls12Only) SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    // Level 0 lets this peer offer the suites the receiver must refuse.
    if (!settings.tls12Suites.isEmpty() &&
        SSL_CTX_set_cipher_list(context, (settings.tls12Suites + ":@SECLEVEL=0").constData()) != 1) {
        throw std::runtime_error("SSL_CTX_set_cipher_list");
    }
    // No verification, so either side accepts the self-signed test identities.
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    return context;
}

// Reads until the stream ends: a close notify, a failure or the socket's end.
void readToTheEnd(SSL *ssl, RawTlsOutcome &outcome, qint64 renegotiateAfter = -1) {
    char buffer[16384];
    for (;;) {
        // Fires only once: renegotiateAfter is reset to -1 right away.
        if (renegotiateAfter >= 0 && outcome.bytesRead >= renegotiateAfter) {
            renegotiateAfter = -1;
            if (SSL_renegotiate(ssl) != 1 || SSL_do_handshake(ssl) != 1) {
                outcome.failure = reason();
                return;
            }
        }
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got > 0) {
            outcome.bytesRead += got;
            // Keeps roughly the first MiB, up to one buffer more; bytesRead counts everything.
            if (outcome.received.size() < 1 << 20) outcome.received.append(buffer, got);
            continue;
        }
        const int error = SSL_get_error(ssl, got);
        // Only a close notify ends cleanly; a plain end of stream or a timeout counts as a
        // failure.
        if (error == SSL_ERROR_ZERO_RETURN) {
            outcome.closeNotify = true;
        } else {
            outcome.failure = reason();
        }
        return;
    }
}

// Closes so that what was written last (an alert) reaches the other side:
// our writing ends first, then whatever still comes is read until its end.
void lingeringClose(int fd) {
    ::shutdown(fd, SHUT_WR);
    char buffer[16384];
    // Draining to end of stream, an error or the timeout first, because closing with unread bytes
    // makes the kernel send a reset that can discard the alert still in flight.
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

} // namespace

RawTlsClient::RawTlsClient(quint16 port, RawTlsSettings settings, QByteArray send, bool renegotiate)
    : thread_([this, port, settings, send, renegotiate] { run(port, settings, send, renegotiate); }) {}

// Blocks until run returns; the read timeout bounds that.
RawTlsClient::~RawTlsClient() { thread_.join(); }

void RawTlsClient::run(quint16 port, RawTlsSettings settings, QByteArray send, bool renegotiate) {
    SSL_CTX *context = contextFor(TLS_client_method(), settings);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    guardReads(fd);
    SSL *ssl = SSL_new(context);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        outcome_.failure = QStringLiteral("connect failed");
    } else {
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) != 1) {
            outcome_.failure = reason();
        } else {
            outcome_.handshook = true;
            // handshook_ is atomic, so the test thread can poll it while outcome_ is still being
            // written.
            handshook_ = true;
            if (!send.isEmpty() && SSL_write(ssl, send.constData(), int(send.size())) <= 0) {
                outcome_.failure = reason();
            } else if (renegotiate && (SSL_renegotiate(ssl) != 1 || SSL_do_handshake(ssl) != 1)) {
                outcome_.failure = reason();
            } else {
                readToTheEnd(ssl, outcome_);
            }
        }
    }
    // SSL_shutdown is never called, so the other side sees the stream end without a close notify
    // from this client.
    SSL_free(ssl);
    lingeringClose(fd);
    SSL_CTX_free(context);
    // Set after every write to outcome_.
    done_ = true;
}

RawTlsServer::RawTlsServer(const TlsIdentity &identity, RawTlsSettings settings, qint64 renegotiateAfter) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 stays zeroed, so the kernel picks a free port and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // Started only after port_ is known; the identity and settings are copied into the thread.
    thread_ = std::thread([this, identity, settings, renegotiateAfter] { run(identity, settings, renegotiateAfter); });
}

RawTlsServer::~RawTlsServer() {
    ::shutdown(listener_, SHUT_RDWR); // ends an accept that never got a connection
    // Joined before close, so accept never runs on a closed descriptor.
    thread_.join();
    ::close(listener_);
}

void RawTlsServer::run(TlsIdentity identity, RawTlsSettings settings, qint64 renegotiateAfter) {
    SSL_CTX *context = contextFor(TLS_server_method(), settings);
    BIO *certificate = BIO_new_mem_buf(identity.certificatePem.constData(), int(identity.certificatePem.size()));
    BIO *key = BIO_new_mem_buf(identity.privateKeyPem.constData(), int(identity.privateKeyPem.size()));
    X509 *x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
    EVP_PKEY *pkey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    // OpenSSL keeps its own references, so freeing the parsed objects below is fine.
    SSL_CTX_use_certificate(context, x509);
    SSL_CTX_use_PrivateKey(context, pkey);
    X509_free(x509);
    EVP_PKEY_free(pkey);
    BIO_free(certificate);
    BIO_free(key);

    // Blocks for the one connection; after the destructor's shutdown it returns -1 and run goes
    // straight to cleanup.
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd >= 0) {
        guardReads(fd);
        SSL *ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            outcome_.failure = reason();
        } else {
            outcome_.handshook = true;
            // Renegotiation mid-stream is asked for only here, once renegotiateAfter bytes have
            // arrived.
            readToTheEnd(ssl, outcome_, renegotiateAfter);
        }
        SSL_free(ssl);
        lingeringClose(fd);
    }
    SSL_CTX_free(context);
    done_ = true;
}

} // namespace httptest
