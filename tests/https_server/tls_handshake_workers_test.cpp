// A server's TLS handshake (its signature, its key exchange) runs on the
// handshake workers, never on the event loop: with every worker held, a new
// connection waits in its handshake while the server goes on serving the
// connections it has, and one that goes away meanwhile is let go cleanly.
#include "tests/https_server/https_test_support.h"
#include "tests/support/test_support.h"

#include "platform/tls_socket.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <future>

using namespace httptest;

namespace {

// Occupies every thread of a pool until released.
class HeldPool {
public:
    explicit HeldPool(QThreadPool &pool) : pool_(pool) {
        const std::shared_future<void> released = release_.get_future().share();
        for (int i = 0; i < pool.maxThreadCount(); ++i) pool.start([released] { released.wait(); });
        EXPECT_TRUE(waitUntil([&] { return pool.activeThreadCount() == pool.maxThreadCount(); }));
    }
    ~HeldPool() { release(); }
    void release() {
        if (released_) return;
        released_ = true;
        release_.set_value();
        pool_.waitForDone();
    }

private:
    QThreadPool &pool_;
    std::promise<void> release_;
    bool released_ = false;
};

TEST(TlsHandshakeWorkers, AHandshakeWaitsForAWorkerWhileTheServerServesOthersAndOneThatLeavesIsLetGo) {
    platform::HttpsServer server(testIdentity().certificatePem, testIdentity().privateKeyPem);
    server.setHandler(echoHandler(std::make_shared<RequestLog>()));
    server.listen(QHostAddress::LocalHost, 0);
    TlsClient served(server.serverPort());
    ASSERT_TRUE(served.waitEncrypted());
    served.write("GET /before HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(served.nextResponse()); // the server's side of its handshake is done too

    HeldPool held(platform::tlsHandshakePool());
    TlsClient waiting(server.serverPort());
    TlsClient leaving(server.serverPort(), QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 3; }));
    served.write("GET /meanwhile HTTP/1.1\r\nHost: a\r\n\r\n");
    const auto answer = served.nextResponse();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "GET /meanwhile /meanwhile\n");
    for (int round = 0; round < 200; ++round) { // spinEvents() would wait for the held workers
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 2);
    }
    EXPECT_FALSE(waiting.socket().isEncrypted());

    leaving.socket().abort();
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 2; }));

    held.release();
    ASSERT_TRUE(waiting.waitEncrypted());
    waiting.write("GET /after HTTP/1.1\r\nHost: a\r\n\r\n");
    const auto after = waiting.nextResponse();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, "GET /after /after\n");
    spinEvents(); // the step of the connection that left ends without it
    EXPECT_EQ(server.connectionCount(), 2);
}

} // namespace
