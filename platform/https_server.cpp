#include "platform/https_server.h"

#include "platform/errors.h"
#include "platform/https_connection.h"
#include "platform/memory_account.h"
#include "platform/tls_context.h"

#include <QHash>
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
          account_(std::make_shared<MemoryAccount>(limits.memoryAccountBytes)) {
        listener_.onIncoming = [this](qintptr descriptor) { accept(descriptor); };
    }

    ~Impl() { close(); }

    // Connections of one remote address: those served, and those being answered
    // 503 because there were too many, with the 503 answers of late.
    struct AddressCount {
        int served = 0;
        int refused = 0;
        int recentRefusals = 0;
        qint64 refusalsSinceMicros = 0;
    };

    struct Entry {
        std::shared_ptr<detail::HttpConnection> connection;
        QHostAddress address;
        bool refused = false;
    };

    void accept(qintptr descriptor) {
        const QHostAddress peer = peerAddressOf(descriptor);
        const bool refuse = counts_.value(peer).served >= connectionShare(peer);
        const bool full = int(connections_.size()) >= limits_.maxConnections;
        // Room is made for a connection to serve, never for a refusal.
        if ((refuse && !mayAnswerBusy(counts_[peer])) || (full && (refuse || !evictIdlest(peer)))) {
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
        AddressCount &counted = counts_[peer];
        if (refuse) {
            ++counted.refused;
            ++counted.recentRefusals;
        } else {
            ++counted.served;
        }
        connection->start([this](detail::HttpConnection *ended) { forget(ended); });
    }

    // Answering 503 costs a handshake: an address gets as many of those at a
    // time, and in every few seconds, as it may hold connections; beyond that
    // its connections are closed at once.
    bool mayAnswerBusy(AddressCount &count) {
        const qint64 now = clock_.microsecondsSinceEpoch();
        if (now - count.refusalsSinceMicros >= refusalWindowMicros) {
            count.refusalsSinceMicros = now;
            count.recentRefusals = 0;
        }
        return count.refused < limits_.maxConnectionsPerAddress &&
               count.recentRefusals < limits_.maxConnectionsPerAddress;
    }

    // The connections a host may hold: an equal part of the server's among
    // the hosts connected, `peer` counted, and never fewer than the limit per
    // address. A device alone may send as much at once as the server serves;
    // beside others, each keeps its part.
    int connectionShare(const QHostAddress &peer) const {
        int hosts = counts_.value(peer).served > 0 ? 0 : 1;
        for (const AddressCount &count : counts_) hosts += count.served > 0 ? 1 : 0;
        return std::max(limits_.maxConnectionsPerAddress, limits_.maxConnections / hosts);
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
        const int share = connectionShare(peer);
        detail::HttpConnection *idlest = idlestWhere([&](const Entry &entry) {
            return entry.address != peer && counts_.value(entry.address).served > share;
        });
        if (!idlest) idlest = idlestWhere([](const Entry &) { return true; });
        if (!idlest) return false;
        idlest->evict(); // ends it, and forget() drops it
        return true;
    }

    void forget(detail::HttpConnection *ended) {
        auto it = connections_.find(ended);
        if (it == connections_.end()) return;
        auto counted = counts_.find(it->second.address);
        if (counted != counts_.end()) {
            (it->second.refused ? counted->refused : counted->served) -= 1;
            if (counted->served <= 0 && counted->refused <= 0) counts_.erase(counted);
        }
        connections_.erase(it);
    }

    void close() {
        listener_.close();
        auto connections = std::move(connections_);
        connections_.clear();
        counts_.clear();
        for (auto &[raw, entry] : connections) entry.connection->abort();
    }

    std::shared_ptr<TlsContext> tls_;
    HttpsServerLimits limits_;
    Clock &clock_;
    std::shared_ptr<MemoryAccount> account_;
    std::shared_ptr<const HttpHandler> handler_ = std::make_shared<const HttpHandler>();
    TlsListener listener_;
    std::unordered_map<detail::HttpConnection *, Entry> connections_;
    QHash<QHostAddress, AddressCount> counts_;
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
