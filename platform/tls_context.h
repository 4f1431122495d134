#pragma once

// OpenSSL state shared by all connections of one side. Making a context costs
// about as much as a handshake (OpenSSL 3 fetches its algorithms afresh for
// each), so a client makes one for the whole process and a server one for its
// lifetime, with its key read once.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <mutex>

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;
using SSL_SESSION = struct ssl_session_st;
using X509 = struct x509_st;

namespace platform {

// What one client connection answers to OpenSSL's callbacks during and after
// its handshake; attached to its SSL object with TlsContext::attach.
class TlsClientConnection {
public:
    // The server's certificate, as its fingerprint: false ends the handshake.
    virtual bool acceptsCertificate(const QString &fingerprint) = 0;
    // A session the server issued (the connection takes over its reference).
    virtual void sessionIssued(SSL_SESSION *session) = 0;

protected:
    ~TlsClientConnection() = default;
};

class TlsContext {
public:
    // TLS 1.2 or later (TLS 1.2 with forward-secret AEAD suites only, no
    // renegotiation on either side); no authority is trusted, so the caller's
    // check of the peer's certificate alone decides. Keeps sessions for resumption.
    static std::shared_ptr<TlsContext> client();
    // TLS 1.2 or later, as for the client, with this certificate and key
    // (PEM). Issues session tickets under a key that lives as long as the
    // context and keeps no session state itself. Throws QuayletError when the certificate or the key
    // cannot be read or do not belong together.
    static std::shared_ptr<TlsContext> server(const QByteArray &certificatePem, const QByteArray &privateKeyPem);

    ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    SSL_CTX *handle() const { return context_; }
    // False when OpenSSL could not take it.
    static bool attach(SSL *ssl, TlsClientConnection *connection);

    // A client's session for resuming at `address`, with the fingerprint of the
    // certificate it was made with; each is handed out once (a ticket is not
    // reused). The caller owns the returned reference.
    struct KeptSession {
        SSL_SESSION *session = nullptr;
        QString fingerprint;
    };
    KeptSession takeSession(const QString &address);
    // Keeps `session` (taking over its reference) for the next connection to `address`.
    void keepSession(const QString &address, SSL_SESSION *session, const QString &fingerprint);
    // Forgets every kept session.
    void forgetSessions();

private:
    explicit TlsContext(SSL_CTX *context) : context_(context) {}

    struct Kept {
        KeptSession kept;
        quint64 order = 0; // the oldest goes first when the store is full
    };

    SSL_CTX *context_;
    std::mutex sessionsLock_;
    QHash<QString, Kept> sessions_;
    quint64 keptCount_ = 0;
};

// Lower-case hexadecimal SHA-256 of a DER certificate as OpenSSL holds it.
QString fingerprintOf(const X509 *certificate);

} // namespace platform
