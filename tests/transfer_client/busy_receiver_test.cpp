// The sender against this app's own receiver when the sender's address holds
// every connection the receiver gives one address.
#include "app/transfer/peer_client.h"
#include "app/transfer/transfer_server.h"
#include "app/transfer/upload_client.h"
#include "platform/channels.h"
#include "platform/credentials_memory.h"
#include "platform/errors.h"
#include "platform/https_server.h"
#include "platform/preferences.h"
#include "tests/support/test_support.h"
#include "tests/transfer_client/send_outcome.h"
#include "tests/transfer_client/wait_log_clock.h"

#include <QSslSocket>
#include <QTest>
#include <memory>
#include <vector>

using namespace quaylet;

namespace {

// The connections one address may hold at the receiver while as many other
// hosts are connected as leave it no more than that.
const platform::HttpsServerLimits serverLimits;
const int perAddressLimit = serverLimits.maxConnectionsPerAddress;
const int otherHosts = serverLimits.maxConnections / perAddressLimit - 1;

// Runs a real TransferServer on the loopback address with a clock that never moves, and a sender
// whose WaitLogClock records each wait it asks for, so the test can end the waits one at a time.
class BusyReceiverTest : public ::testing::Test {
protected:
    BusyReceiverTest() {
        serverContext.preferences = &serverPreferences;
        serverContext.credentials = &credentials;
        serverContext.channels = &channels;
        serverContext.clock = &serverClock;
        serverContext.port = 0;
        serverContext.listenAddress = QHostAddress(QHostAddress::LocalHost);
        serverContext.documentsPath = documents.path();
        senderContext.preferences = &senderPreferences;
        senderContext.clock = &senderClock;
        // The sender's random source is pinned at 0.0, so anything it draws is the same on every
        // run.
        senderContext.random = [] { return 0.0; };
        // Waits do not end by themselves: the test's loop advances the clock by each logged wait,
        // after changing the receiver's load when a case calls for it.
        senderClock.waitsEndAtOnce = false;
    }
    ~BusyReceiverTest() override {
        // Closing the held sockets before the restart, then draining events, lets their deletions
        // and the server's teardown run before the next test.
        sockets.clear();
        others.clear();
        testsupport::run(TransferServer::restart());
        platform::drainEvents();
    }

    // TLS connections from `from`, open until `into` lets them go.
    void connect(int count, std::vector<std::unique_ptr<QSslSocket>> &into,
                 const QHostAddress &from = QHostAddress(QStringLiteral("127.0.0.1"))) {
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QSslSocket>();
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            // Binding picks the source address the receiver sees; every 127.0.0.x address is
            // loopback, so each acts as a separate host.
            socket->bind(from);
            socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), server->port());
            into.push_back(std::move(socket));
        }
        // Succeeds only when every socket in `into`, including ones added by earlier calls, has
        // finished its handshake within 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::all_of(into.begin(), into.end(), [](const auto &s) { return s->isEncrypted(); });
        }, 20'000));
    }

    QrPeer peer() const {
        // Points the sender at the running server by its port and certificate fingerprint, under
        // the name Desk that the expected busy message repeats.
        return QrPeer(QStringLiteral("receiver"), QStringLiteral("Desk"), QStringLiteral("linux"), QStringLiteral("127.0.0.1"),
                      server->fingerprint(), {}, server->port(), detail::identityExpiry());
    }

    testsupport::TempDir documents;
    platform::MemoryPreferences serverPreferences, senderPreferences;
    platform::MemoryCredentialStore credentials;
    platform::MethodChannels channels;
    platform::FakeClock serverClock; // stands still: the receiver's limits hold throughout
    testsupport::WaitLogClock senderClock;
    TransferContext serverContext, senderContext;
    std::shared_ptr<TransferServer> server;
    std::vector<std::unique_ptr<QSslSocket>> sockets, others;
};

TEST_F(BusyReceiverTest, ASenderWaitsForRoomAndSaysBusyWhenNoneComes) {
    struct Case {
        const char *name;
        bool refusalsSpent; // the receiver has answered the address busy as often as it will of late
        bool room;          // the held connections end after the sender's second wait
        QString failure;
    };
    const Case cases[] = {
        {"answered busy", false, true, {}},
        {"closed before the handshake", true, true, {}},
        {"never any room", false, false, QStringLiteral("Desk is busy with other transfers; try again shortly.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server = testsupport::run(TransferServer::start(serverContext, QStringLiteral("receiver")));
        senderClock.waits.clear();
        for (int h = 0; h < otherHosts; ++h) connect(1, others, QHostAddress(QStringLiteral("127.0.0.%1").arg(h + 2)));
        connect(perAddressLimit, sockets);
        if (c.refusalsSpent) {
            // Each of these is answered busy.
            std::vector<std::unique_ptr<QSslSocket>> turnedAway;
            connect(perAddressLimit, turnedAway);
            // Bytes arriving on each extra socket show the receiver has answered it; closing them
            // must then bring the count back to the held connections alone.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return std::all_of(turnedAway.begin(), turnedAway.end(), [](const auto &s) { return s->bytesAvailable() > 0; });
            }, 20'000));
            turnedAway.clear();
            ASSERT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == perAddressLimit + otherHosts; }, 20'000));
        }

        UploadFile file;
        file.fileId = QStringLiteral("f");
        file.fileName = QStringLiteral("f.txt");
        file.sizeBytes = 3;
        file.bytes = QByteArray("abc");
        auto outcome = std::make_shared<testsupport::SendOutcome>();
        auto watching = testsupport::watchSend(uploadFiles(senderContext, {file}, QStringLiteral("Laptop"), {}, peer(), true), outcome);
        // Each turn waits for the sender's next wait to be logged, then ends it by advancing the
        // clock. With room, the held sockets close during the second turn (waited == 1), so the
        // third try succeeds and exactly two waits are logged. Without room, the sender waits
        // busyTries - 1 times and then fails.
        for (int waited = 0; waited < busyTries - 1 && !outcome->finished; ++waited) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return senderClock.waits.size() > waited || outcome->finished; }, 20'000));
            if (outcome->finished) break;
            if (c.room && waited == 1) {
                sockets.clear();
                ASSERT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == otherHosts; }, 20'000));
            }
            senderClock.advance(senderClock.waits.last());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->finished; }, 20'000));
        EXPECT_EQ(outcome->failure, c.failure);
        EXPECT_EQ(outcome->busy, !c.failure.isEmpty());
        if (c.room) {
            EXPECT_EQ(outcome->confirmed, QStringList{QStringLiteral("f")});
            EXPECT_EQ(senderClock.waits.size(), 2);
        } else {
            EXPECT_EQ(senderClock.waits.size(), busyTries - 1);
        }
        // Each case starts from a fresh server with no connections and no record of the refusals
        // made in earlier cases.
        sockets.clear();
        others.clear();
        testsupport::run(TransferServer::restart());
        server.reset();
    }
}

} // namespace
