// Returns to the foreground against the real receiving server on loopback: a
// connected peer keeps its connection, whatever it is doing on it.
#include "home_fakes.h"

#include "app/home/home_services_io.h"
#include "app/transfer/transfer_server.h"
#include "platform/credentials_memory.h"
#include "platform/network_interfaces.h"
#include "tests/support/test_support.h"

#include <QSslSocket>

using namespace hometest;
using namespace quaylet;

namespace {

using testsupport::waitFor;

// One TLS connection of a peer, driven by hand.
class Peer {
public:
    // The server certificate is not verified. Every readable byte is appended to received_, and
    // construction waits until the TLS handshake is done.
    explicit Peer(quint16 port) {
        socket_.setPeerVerifyMode(QSslSocket::VerifyNone);
        QObject::connect(&socket_, &QSslSocket::readyRead, &socket_, [this] { received_ += socket_.readAll(); });
        socket_.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(waitFor([this] { return socket_.isEncrypted(); }));
    }
    // received_ is cleared first so answered() sees only the reply to this send. The wait covers
    // both the plain and the encrypted write buffers, so the bytes have really left the socket.
    void send(const QByteArray &bytes) {
        received_.clear();
        socket_.write(bytes);
        EXPECT_TRUE(waitFor([this] { return socket_.bytesToWrite() == 0 && socket_.encryptedBytesToWrite() == 0; }));
    }
    // True when a whole JSON answer came on this connection.
    bool answered() {
        // The wait ends when headers and a body ending in '}' arrived, or when the socket is no
        // longer connected. A status line is still required, so a connection closed without a
        // reply gives false.
        return waitFor([this] {
            return (received_.contains("\r\n\r\n") && received_.endsWith("}")) ||
                   socket_.state() != QAbstractSocket::ConnectedState;
        }) && received_.startsWith("HTTP/1.1 ");
    }

private:
    QSslSocket socket_;
    QByteArray received_;
};

// A minimal request that the server answers with JSON, used both to open and to resume a
// connection.
const QByteArray infoRequest = "GET /api/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// What the peer is doing when the user comes back, and how it goes on after.
struct ConnectedCase {
    // Trace label, plus what the peer does before the return to the foreground and what it sends
    // after.
    const char *name;
    void (*before)(Peer &peer);
    void (*after)(Peer &peer);
};

} // namespace

TEST(HomeLifecycleOnLoopback, AReturnNeverCutsAConnectedPeer) {
    const ConnectedCase cases[] = {
        {"a connection just opened, its session not asked for yet", [](Peer &) {},
         [](Peer &peer) { peer.send(infoRequest); }},
        {"idle between two requests, as in a paused batch",
         [](Peer &peer) {
             peer.send(infoRequest);
             EXPECT_TRUE(peer.answered());
         },
         [](Peer &peer) { peer.send(infoRequest); }},
        {"a sync verification whose body is still coming",
         [](Peer &peer) {
             // The declared length is 64. The 9 bytes of {"files": come now; the after step sends
             // "[]}" and 64 - 12 = 52 spaces, so 9 + 3 + 52 completes exactly 64.
             peer.send("POST /api/sync/verify HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                       "Content-Length: 64\r\n\r\n{\"files\":");
         },
         [](Peer &peer) { peer.send("[]}" + QByteArray(64 - 12, ' ')); }},
    };
    Harness h;
    testsupport::TempDir documents;
    platform::MemoryCredentialStore credentials;
    // A single loopback interface named lo.
    platform::FixedNetworkInterfaces interfaces({{QStringLiteral("lo"), QStringLiteral("127.0.0.1"), true}},
                                                QStringLiteral("box"));
    TransferContext context;
    context.preferences = &h.preferences;
    context.credentials = &credentials;
    context.clock = &h.clock;
    // Port 0 lets the system pick a free port; each peer connects to server->port(), the one
    // actually bound.
    context.port = 0;
    context.listenAddress = QHostAddress(QHostAddress::LocalHost);
    context.documentsPath = documents.path();
    context.interfaces = &interfaces;
    HomeServices services = h.services();
    services.transfer = std::make_shared<ContextTransferService>(context);
    h.home = detail::HomeControllers::make(services);
    h.home.startup->initState();
    // The local peer appears only after startup finished loading the identity, so the server
    // exists by then.
    ASSERT_TRUE(waitFor([&h] { return h.fields().localPeer.has_value(); }));
    const std::shared_ptr<TransferServer> server = TransferServer::instance();
    ASSERT_TRUE(server);

    for (const ConnectedCase &c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer(server->port());
        c.before(peer);
        // The case is valid only if the server already counts the peer's connection.
        ASSERT_GT(server->openConnections(), 0);
        // The case in which a restart would be wanted: only the peer holds it back.
        h.home.state->update([](HomeFields &f) { f.identityFailed = true; });
        // Resuming with identityFailed set is the case that would call for a restart; the open
        // connection must hold it back.
        h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
        h.settle();
        // The same instance means the server was not restarted, even though the identity was
        // reloaded.
        EXPECT_EQ(TransferServer::instance(), server);
        c.after(peer);
        EXPECT_TRUE(peer.answered()) << "the peer goes on where it was";
        EXPECT_FALSE(h.fields().identityFailed) << "the identity was loaded again";
    }
    // No case may raise an error popup.
    EXPECT_TRUE(h.dialogs->popups.isEmpty());
    testsupport::run(TransferServer::restart());
    h.settle();
}
