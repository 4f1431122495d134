#include "platform/https_server.h"

#include "platform/errors.h"
#include "platform/host_connections.h"
#include "platform/https_connection.h"
#include "platform/memory_account.h"
#include "platform/tls_context.h"

#include <QTcpServer>
#include <sys/socket.h>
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

constexpr qint64 refusalWindowMicros = 10'000'000;

QHostAddress peerAddressOf(qintptr descriptor) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&address), &length) != 0) return {};
    QHostAddress peer(reinterpret_cast<const sockaddr *>(&address));
    // One host is one host, whether it reaches an IPv4 or a dual-stack listener.
    bool isIpv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4) : peer;
}

} // namespace

class HttpsServer::Impl {
public:
    Impl(std::shared_ptr<TlsContext> tls, HttpsServerLimits limits, Clock &clock)
        : tls_(std::move(tls)), limits_(limits), clock_(clock),
          account_(std::make_shared<MemoryAccount>(limits.memoryAccountBytes)),
          hosts_(limits.maxConnectionsPerAddress, limits.maxConnections, refusalWindowMicros) {
        listener_.onIncoming = [this](qintptr descriptor) { accept(descriptor); };
    }

    ~Impl() { close(); }

    struct Entry {
        std::shared_ptr<detail::HttpConnection> connection;
        QHostAddress address;
        bool refused = false;
    };

    void accept(qintptr descriptor) {
        const QHostAddress peer = peerAddressOf(descriptor);
        const auto admission = hosts_.admit(peer, clock_.microsecondsSinceEpoch());
        const bool refuse = admission == detail::HostConnections::Admission::answerBusy;
        const bool full = int(connections_.size()) >= limits_.maxConnections;
        // Room is made for a connection to serve, never for a refusal.
        if (admission == detail::HostConnections::Admission::close || (full && (refuse || !evictIdlest(peer)))) {
            ::close(int(descriptor));
            return;
        }
        auto connection =
            std::make_shared<detail::HttpConnection>(descriptor, tls_, limits_, clock_, handler_, account_, peer);
        // A host over its share of memory, with none free, is not served more.
        if (!connection->holdItsMemory()) {
            connection->abort();
            return;
        }
        if (refuse) connection->refuseAsBusy();
        connections_.emplace(connection.get(), Entry{connection, peer, refuse});
        hosts_.opened(peer, refuse);
        connection->start([this](detail::HttpConnection *ended) { forget(ended); });
    }

    // Closes the connection that has waited on its peer longest with nothing
    // moving, one of a host over its share if there is one, to make room for
    // `peer`; false when every connection's handler is at work.
    bool evictIdlest(const QHostAddress &peer) {
        auto idlestWhere = [this](auto may) {
            detail::HttpConnection *idlest = nullptr;
            qint64 idleSince = 0;
            for (const auto &[raw, entry] : connections_) {
                const std::optional<qint64> since = raw->idleSinceMicros();
                if (since && may(entry) && (!idlest || *since < idleSince)) {
                    idlest = raw;
                    idleSince = *since;
                }
            }
            return idlest;
        };
        detail::HttpConnection *idlest =
            idlestWhere([&](const Entry &entry) { return hosts_.isOverItsShare(entry.address, peer); });
        if (!idlest) idlest = idlestWhere([](const Entry &) { return true; });
        if (!idlest) return false;
        idlest->evict(); // ends it, and forget() drops it
        return true;
    }

    void forget(detail::HttpConnection *ended) {
        auto it = connections_.find(ended);
        if (it == connections_.end()) return;
        hosts_.ended(it->second.address, it->second.refused);
        connections_.erase(it);
    }

    void close() {
        listener_.close();
        auto connections = std::move(connections_);
        connections_.clear();
        hosts_.clear();
        for (auto &[raw, entry] : connections) entry.connection->abort();
    }

    std::shared_ptr<TlsContext> tls_;
    HttpsServerLimits limits_;
    Clock &clock_;
    std::shared_ptr<MemoryAccount> account_;
    std::shared_ptr<const HttpHandler> handler_ = std::make_shared<const HttpHandler>();
    TlsListener listener_;
    std::unordered_map<detail::HttpConnection *, Entry> connections_;
    detail::HostConnections hosts_;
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
    for (const auto &[raw, entry] : impl_->connections_) total += entry.connection->bufferedBytes();
    return total;
}

qint64 HttpsServer::wholeBodyBytesHeld() const {
    return impl_->account_->heldAs({MemoryKind::body, MemoryKind::decoding});
}

std::shared_ptr<MemoryAccount> HttpsServer::memoryAccount() const { return impl_->account_; }

qint64 HttpsServer::queuedAnswerBytes() const {
    qint64 total = 0;
    for (const auto &[raw, entry] : impl_->connections_) total += entry.connection->queuedAnswerBytes();
    return total;
}

} // namespace platform
