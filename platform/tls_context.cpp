#include "platform/tls_context.h"

#include "platform/errors.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace platform {

namespace {

// A client keeps sessions of this many addresses; a sweep's probes must not
// push out the peers a send talks to, but a LAN has rarely more of them.
constexpr qsizetype keptSessionLimit = 64;

int connectionIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

TlsClientConnection *connectionOf(SSL *ssl) {
    return ssl ? static_cast<TlsClientConnection *>(SSL_get_ex_data(ssl, connectionIndex())) : nullptr;
}

// Stands in for chain verification: no authority is trusted, and the
// connection's own check of the certificate decides before the handshake ends.
int checkPeerCertificate(X509_STORE_CTX *store, void *) {
    auto *ssl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    TlsClientConnection *connection = connectionOf(ssl);
    X509 *leaf = X509_STORE_CTX_get0_cert(store);
    if (connection && leaf && connection->acceptsCertificate(fingerprintOf(leaf))) return 1;
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

int sessionIssued(SSL *ssl, SSL_SESSION *session) {
    TlsClientConnection *connection = connectionOf(ssl);
    if (!connection) return 0;
    connection->sessionIssued(session);
    return 1;
}

void check(bool ok, const char *what) {
    if (ok) return;
    ERR_clear_error();
    throw QuayletError(QStringLiteral("TLS set-up failed: %1").arg(QString::fromLatin1(what)));
}

// TLS 1.2 suites with a forward-secret key exchange and authenticated
// encryption only; the TLS 1.3 suites are all such and stay as they are.
constexpr char tls12Suites[] = "ECDHE+AESGCM:ECDHE+CHACHA20";

SSL_CTX *newContext(const SSL_METHOD *method) {
    SSL_CTX *context = SSL_CTX_new(method);
    check(context != nullptr, "context");
    const char *failed = nullptr;
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) {
        failed = "protocol version";
    } else if (SSL_CTX_set_cipher_list(context, tls12Suites) != 1) {
        failed = "cipher suites";
    }
    if (failed) {
        SSL_CTX_free(context);
        check(false, failed);
    }
    // Neither side starts or follows a renegotiation: it would let a peer make
    // us run handshakes in the middle of a transfer, and peers have no need of it.
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    // A write that has to wait for the peer is tried again later from another
    // buffer holding the same bytes.
    SSL_CTX_set_mode(context, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return context;
}

} // namespace

QString fingerprintOf(const X509 *certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!certificate || X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

std::shared_ptr<TlsContext> TlsContext::client() {
    static const std::shared_ptr<TlsContext> shared = [] {
        SSL_CTX *context = newContext(TLS_client_method());
        std::shared_ptr<TlsContext> made(new TlsContext(context));
        check(connectionIndex() >= 0, "connection index");
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_cert_verify_callback(context, checkPeerCertificate, nullptr);
        static const unsigned char alpn[] = "\x08http/1.1";
        check(SSL_CTX_set_alpn_protos(context, alpn, sizeof alpn - 1) == 0, "protocol names"); // 0 is success here
        SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
        SSL_CTX_sess_set_new_cb(context, sessionIssued);
        return made;
    }();
    return shared;
}

std::shared_ptr<TlsContext> TlsContext::server(const QByteArray &certificatePem, const QByteArray &privateKeyPem) {
    BIO *certificateBio = BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size()));
    X509 *certificate = certificateBio ? PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(certificateBio);
    BIO *keyBio = BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size()));
    EVP_PKEY *key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(keyBio);
    ERR_clear_error();
    auto release = [&] {
        EVP_PKEY_free(key);
        X509_free(certificate);
    };
    if (!certificate) {
        release();
        throw QuayletError(QStringLiteral("The TLS certificate could not be read"));
    }
    if (!key) {
        release();
        throw QuayletError(QStringLiteral("The TLS private key could not be read"));
    }
    SSL_CTX *context = nullptr;
    try {
        context = newContext(TLS_server_method());
    } catch (...) {
        release();
        throw;
    }
    std::shared_ptr<TlsContext> made(new TlsContext(context));
    // The context holds its own references; the key is read once and every
    // connection signs with the same object, its blinding set up once.
    const bool loaded = SSL_CTX_use_certificate(context, certificate) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1 &&
                        SSL_CTX_check_private_key(context) == 1;
    release();
    ERR_clear_error();
    if (!loaded) throw QuayletError(QStringLiteral("The TLS private key does not belong to the certificate"));
    // The certificate goes out alone: peers pin it and trust no issuer.
    SSL_CTX_set_mode(context, SSL_MODE_NO_AUTO_CHAIN);
    // Tickets carry the sessions; the server itself keeps none.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    return made;
}

TlsContext::~TlsContext() {
    forgetSessions();
    SSL_CTX_free(context_);
}

bool TlsContext::attach(SSL *ssl, TlsClientConnection *connection) {
    return SSL_set_ex_data(ssl, connectionIndex(), connection) == 1;
}

TlsContext::KeptSession TlsContext::takeSession(const QString &address) {
    std::lock_guard lock(sessionsLock_);
    auto it = sessions_.find(address);
    if (it == sessions_.end()) return {};
    KeptSession kept = it->kept;
    sessions_.erase(it);
    return kept;
}

void TlsContext::keepSession(const QString &address, SSL_SESSION *session, const QString &fingerprint) {
    std::lock_guard lock(sessionsLock_);
    if (auto it = sessions_.find(address); it != sessions_.end()) {
        SSL_SESSION_free(it->kept.session);
        sessions_.erase(it);
    } else if (sessions_.size() >= keptSessionLimit) {
        auto oldest = sessions_.begin();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
            if (it->order < oldest->order) oldest = it;
        }
        SSL_SESSION_free(oldest->kept.session);
        sessions_.erase(oldest);
    }
    sessions_.insert(address, Kept{KeptSession{session, fingerprint}, ++keptCount_});
}

void TlsContext::forgetSessions() {
    std::lock_guard lock(sessionsLock_);
    for (const Kept &kept : std::as_const(sessions_)) SSL_SESSION_free(kept.kept.session);
    sessions_.clear();
}

} // namespace platform
