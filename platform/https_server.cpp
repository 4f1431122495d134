#include "platform/https_server.h"

#include "platform/errors.h"
#include "platform/https_connection.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {

namespace {

// Takes each accepted socket itself, before the TLS handshake, so that a
// connection counts against the limits and the header time-out from its first
// moment (a client that never completes the handshake is cut like any other).
class TlsListener : public QSslServer {
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

// A certificate whose key is another one's would make every handshake fail;
// that is a broken identity, reported when the server is made.
bool keyMatchesCertificate(const QByteArray &certificatePem, const QByteArray &privateKeyPem) {
    BIO *certBio = BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size()));
    BIO *keyBio = BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size()));
    X509 *certificate = certBio ? PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY *key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
    const bool matches = certificate && key && X509_check_private_key(certificate, key) == 1;
    EVP_PKEY_free(key);
    X509_free(certificate);
    BIO_free(keyBio);
    BIO_free(certBio);
    return matches;
}

QSslConfiguration tlsConfiguration(const QByteArray &certificatePem, const QByteArray &privateKeyPem) {
    const QSslCertificate certificate(certificatePem, QSsl::Pem);
    if (certificate.isNull()) throw QuayletError(QStringLiteral("The TLS certificate could not be read"));
    const QSslKey key(privateKeyPem, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    if (key.isNull()) throw QuayletError(QStringLiteral("The TLS private key could not be read"));
    if (!keyMatchesCertificate(certificatePem, privateKeyPem)) {
        throw QuayletError(QStringLiteral("The TLS private key does not belong to the certificate"));
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

} // namespace

class HttpsServer::Impl {
public:
    Impl(QSslConfiguration tls, HttpsServerLimits limits, Clock &clock)
        : tls_(std::move(tls)), limits_(limits), clock_(clock) {
        listener_.onIncoming = [this](qintptr descriptor) { accept(descriptor); };
    }

    ~Impl() { close(); }

    void accept(qintptr descriptor) {
        if (int(connections_.size()) >= limits_.maxConnections) {
            ::close(int(descriptor));
            return;
        }
        auto connection = std::make_shared<detail::HttpConnection>(descriptor, &tls_, limits_, clock_, handler_);
        connections_.emplace(connection.get(), connection);
        connection->start([this](detail::HttpConnection *ended) { connections_.erase(ended); });
    }

    void close() {
        listener_.close();
        auto connections = std::move(connections_);
        connections_.clear();
        for (auto &[raw, connection] : connections) connection->abort();
    }

    QSslConfiguration tls_;
    HttpsServerLimits limits_;
    Clock &clock_;
    std::shared_ptr<const HttpHandler> handler_ = std::make_shared<const HttpHandler>();
    TlsListener listener_;
    std::unordered_map<detail::HttpConnection *, std::shared_ptr<detail::HttpConnection>> connections_;
};

HttpsServer::HttpsServer(const QByteArray &certificatePem, const QByteArray &privateKeyPem, HttpsServerLimits limits,
                         QObject *parent)
    : HttpsServer(certificatePem, privateKeyPem, limits, systemClock(), parent) {}

HttpsServer::HttpsServer(const QByteArray &certificatePem, const QByteArray &privateKeyPem, HttpsServerLimits limits,
                         Clock &clock, QObject *parent)
    : QObject(parent), impl_(std::make_unique<Impl>(tlsConfiguration(certificatePem, privateKeyPem), limits, clock)) {}

HttpsServer::~HttpsServer() = default;

void HttpsServer::setHandler(HttpHandler handler) {
    // Connections already open keep the handler they started with.
    impl_->handler_ = std::make_shared<const HttpHandler>(std::move(handler));
}

void HttpsServer::listen(const QHostAddress &address, quint16 port) {
    if (impl_->listener_.isListening()) throw StateError(QStringLiteral("the server is already listening"));
    if (!impl_->listener_.listen(address, port)) {
        throw NetworkError(QStringLiteral("Could not listen on %1 port %2: %3")
                               .arg(address.toString())
                               .arg(port)
                               .arg(impl_->listener_.errorString()));
    }
}

quint16 HttpsServer::serverPort() const { return impl_->listener_.serverPort(); }

void HttpsServer::close() { impl_->close(); }

int HttpsServer::connectionCount() const { return int(impl_->connections_.size()); }

qint64 HttpsServer::bufferedRequestBytes() const {
    qint64 total = 0;
    for (const auto &[raw, connection] : impl_->connections_) total += connection->bufferedBytes();
    return total;
}

} // namespace platform
