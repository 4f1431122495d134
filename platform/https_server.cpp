#include "platform/https_server.h"

#include "platform/errors.h"
#include "platform/https_connection.h"
#include "platform/tls_context.h"

#include <QTcpServer>
#include <unistd.h>
#include <unordered_map>

namespace platform {

namespace {

// Takes each accepted socket itself, before the TLS handshake, so that a
// connection counts against the limits and the header time-out from its first
// moment (a client that never completes the handshake is cut like any other).
class TlsListener : public QTcpServer {
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

} // namespace

class HttpsServer::Impl {
public:
    Impl(std::shared_ptr<TlsContext> tls, HttpsServerLimits limits, Clock &clock)
        : tls_(std::move(tls)), limits_(limits), clock_(clock) {
        listener_.onIncoming = [this](qintptr descriptor) { accept(descriptor); };
    }

    ~Impl() { close(); }

    void accept(qintptr descriptor) {
        if (int(connections_.size()) >= limits_.maxConnections) {
            ::close(int(descriptor));
            return;
        }
        auto connection = std::make_shared<detail::HttpConnection>(descriptor, tls_, limits_, clock_, handler_);
        connections_.emplace(connection.get(), connection);
        connection->start([this](detail::HttpConnection *ended) { connections_.erase(ended); });
    }

    void close() {
        listener_.close();
        auto connections = std::move(connections_);
        connections_.clear();
        for (auto &[raw, connection] : connections) connection->abort();
    }

    std::shared_ptr<TlsContext> tls_;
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
    : QObject(parent), impl_(std::make_unique<Impl>(TlsContext::server(certificatePem, privateKeyPem), limits, clock)) {}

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
