// The server's hold on its connections: back-pressure on bodies, early answers,
// room made at the connection limit, time-outs on a fake clock, and cutting
// connections while handlers are suspended.
#include "tests/https_server/https_test_support.h"
#include "tests/support/test_support.h"

#include "platform/clock.h"
#include "platform/errors.h"

using namespace httptest;
using namespace std::chrono_literals;
using platform::HttpExchange;
using platform::HttpsServer;
using platform::HttpsServerLimits;
using platform::VoidCompleter;

namespace {

// A body whose every byte tells its offset, so lost, doubled or reordered bytes show.
QByteArray patterned(qint64 offset, qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((offset + i) % 251);
    return bytes;
}

bool followsPattern(qint64 offset, const QByteArray &bytes) {
    for (qint64 i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != char((offset + i) % 251)) return false;
    }
    return true;
}

QByteArray uploadHead(qint64 length, const QByteArray &path = "/upload") {
    return "POST " + path + " HTTP/1.1\r\nHost: a\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// What a test-driven handler did, for the test to check and steer.
struct Probe {
    int calls = 0;
    qint64 bytesRead = 0;
    int chunks = 0;
    qint64 largestChunk = 0;
    bool patternIntact = true;
    bool finished = false;
    std::optional<platform::NetworkError> readError;
    bool respondAfterLossThrew = false;
    QList<QByteArray> paths;
    VoidCompleter gate;       // the handler waits here when told to
    VoidCompleter firstChunk; // completed once the first piece is in
};

// Reads one piece, waits for the gate, then reads the rest and answers with the
// byte count. A lost connection is recorded, then answering is tried anyway.
QCoro::Task<void> readSlowly(std::shared_ptr<Probe> probe, std::shared_ptr<HttpExchange> exchange) {
    ++probe->calls;
    probe->paths.append(exchange->path());
    bool waited = false;
    try {
        while (auto chunk = co_await exchange->readChunk()) {
            probe->patternIntact = probe->patternIntact && followsPattern(probe->bytesRead, *chunk);
            probe->bytesRead += chunk->size();
            probe->largestChunk = std::max(probe->largestChunk, qint64(chunk->size()));
            ++probe->chunks;
            probe->firstChunk.complete({});
            if (!waited) {
                waited = true;
                co_await probe->gate;
            }
        }
    } catch (const platform::NetworkError &e) {
        probe->readError = e;
    }
    try {
        co_await exchange->respond(200, {}, QByteArray::number(probe->bytesRead));
    } catch (...) {
        probe->respondAfterLossThrew = true;
    }
    probe->finished = true;
}

QCoro::Task<void> answerAtOnce(std::shared_ptr<Probe> probe, std::shared_ptr<HttpExchange> exchange) {
    ++probe->calls;
    probe->paths.append(exchange->path());
    QList<QPair<QByteArray, QByteArray>> headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    co_await exchange->respond(409, std::move(headers), QByteArrayLiteral(R"({"error":"conflict"})"));
}

// Waits for the gate before answering, without touching the body.
QCoro::Task<void> thinkThenAnswer(std::shared_ptr<Probe> probe, std::shared_ptr<HttpExchange> exchange) {
    ++probe->calls;
    co_await probe->gate;
    co_await exchange->respond(200, {}, QByteArrayLiteral("done"));
}

class HttpsServerConnectionTest : public ::testing::Test {
protected:
    using HandlerFn = QCoro::Task<void> (*)(std::shared_ptr<Probe>, std::shared_ptr<HttpExchange>);

    HttpsServer &start(HandlerFn handler, HttpsServerLimits limits = {}) {
        limits_ = limits;
        server_ = std::make_unique<HttpsServer>(testIdentity().certificatePem, testIdentity().privateKeyPem, limits, clock_);
        auto probe = probe_;
        server_->setHandler([probe, handler](std::shared_ptr<HttpExchange> exchange) { return handler(probe, exchange); });
        server_->listen(QHostAddress::LocalHost, 0);
        return *server_;
    }
    quint16 port() const { return server_->serverPort(); }

    platform::FakeClock clock_;
    HttpsServerLimits limits_;
    std::unique_ptr<HttpsServer> server_;
    std::shared_ptr<Probe> probe_ = std::make_shared<Probe>();
};

TEST_F(HttpsServerConnectionTest, AnUnreadBodyStaysOutOfMemoryUntilTheHandlerAsks) {
    HttpsServerLimits limits;
    limits.bodyChunkBytes = 64 * 1024;
    start(&readSlowly, limits);
    constexpr qint64 size = 48LL * 1024 * 1024;
    TlsClient client(port());
    ASSERT_TRUE(client.waitEncrypted());
    client.write(uploadHead(size) + patterned(0, size));
    ASSERT_TRUE(waitUntil([&] { return probe_->chunks == 1; }));

    // The handler sits on its first piece. The socket may fill its bounded buffer,
    // and nothing beyond that is taken from the client.
    qint64 mostBuffered = 0;
    for (int round = 0; round < 300; ++round) {
        spinEvents(1);
        mostBuffered = std::max(mostBuffered, server_->bufferedRequestBytes());
    }
    EXPECT_LE(mostBuffered, 4 * limits.bodyChunkBytes);
    EXPECT_GT(client.pendingWrite(), size / 2); // the rest waits at the client, held back by TCP
    EXPECT_EQ(probe_->chunks, 1);

    probe_->gate.complete({});
    auto response = client.nextResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, QByteArray::number(size));
    EXPECT_TRUE(probe_->patternIntact);
    EXPECT_LE(probe_->largestChunk, limits.bodyChunkBytes);
    EXPECT_GT(probe_->chunks, int(size / limits.bodyChunkBytes / 2)); // handed out in pieces, not gathered
}

TEST_F(HttpsServerConnectionTest, AnEarlyAnswerDrainsTheUnreadBodyAndNeverParsesItAsARequest) {
    start(&answerAtOnce);
    // A body full of text that reads like requests: none of it may reach the handler.
    QByteArray smuggled;
    while (smuggled.size() < 32 * 1024 * 1024) smuggled += "GET /smuggled HTTP/1.1\r\nHost: a\r\n\r\n";
    TlsClient client(port());
    ASSERT_TRUE(client.waitEncrypted());
    client.write(uploadHead(smuggled.size()) + smuggled.left(64 * 1024));

    auto response = client.nextResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 409);
    EXPECT_EQ(response->body, R"({"error":"conflict"})");
    EXPECT_EQ(response->header("connection"), "close");

    // The client goes on sending; the server reads and discards it all (far more
    // than socket buffers could hold), then closes in order once the drain time is up.
    client.write(smuggled.mid(64 * 1024) + "GET /after HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return client.pendingWrite() == 0; }));
    spinEvents(20);
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(server_->bufferedRequestBytes(), 0);
    clock_.advance(std::chrono::milliseconds(HttpsServerLimits{}.drainAfterEarlyAnswerMs));
    ASSERT_TRUE(client.waitDisconnected());
    EXPECT_EQ(client.lastError(), QAbstractSocket::RemoteHostClosedError);
    EXPECT_EQ(client.received(), QByteArray());
    EXPECT_EQ(probe_->paths, QList<QByteArray>{"/upload"});
    EXPECT_TRUE(waitUntil([&] { return server_->connectionCount() == 0; }));
}

TEST_F(HttpsServerConnectionTest, AnEarlyAnswerEndsAtOnceWhenTheClientHangsUp) {
    start(&answerAtOnce);
    TlsClient client(port());
    ASSERT_TRUE(client.waitEncrypted());
    client.write(uploadHead(1 << 20) + QByteArray(1000, 'x'));
    ASSERT_TRUE(client.nextResponse());
    client.socket().disconnectFromHost();
    EXPECT_TRUE(waitUntil([&] { return server_->connectionCount() == 0; }));
}

TEST_F(HttpsServerConnectionTest, OverTheLimitTheIdlestConnectionMakesRoomAndOneThatEndsFreesItsPlace) {
    HttpsServerLimits limits;
    limits.maxConnections = 3;
    start(&thinkThenAnswer, limits);
    probe_->gate.complete({});
    std::vector<std::unique_ptr<TlsClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<TlsClient>(port()));
        ASSERT_TRUE(clients.back()->waitEncrypted());
        spinEvents(20); // the server's side of the handshake has ended too
        clock_.advance(1s);
    }
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == 3; }));

    TlsClient newcomer(port());
    ASSERT_TRUE(newcomer.waitEncrypted());
    EXPECT_TRUE(clients.front()->waitDisconnected()); // the one idle longest
    EXPECT_EQ(server_->connectionCount(), 3);
    clients.erase(clients.begin());
    clients.push_back(std::make_unique<TlsClient>(port()));
    ASSERT_TRUE(clients.back()->waitEncrypted());
    EXPECT_TRUE(clients.front()->waitDisconnected()); // then the next idlest
    clients.erase(clients.begin());
    for (TlsClient *client : {clients[0].get(), clients[1].get(), &newcomer}) {
        client->write("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
        auto response = client->nextResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
    }

    clients.front()->socket().disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == 2; }));
    TlsClient again(port());
    ASSERT_TRUE(again.waitEncrypted());
    again.write("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(again.nextResponse());
    EXPECT_TRUE(clients.back()->isConnected() && newcomer.isConnected());
}

TEST_F(HttpsServerConnectionTest, ClosesAConnectionWhoseHeaderDoesNotCompleteInTime) {
    start(&thinkThenAnswer);
    TlsClient client(port());
    ASSERT_TRUE(client.waitEncrypted());
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == 1; }));
    // A header that trickles in: activity does not extend the header's time.
    client.write("GET / HTTP/1.1\r\n");
    for (int second = 0; second < 29; ++second) {
        client.write("X-Slow: " + QByteArray::number(second) + "\r\n");
        spinEvents(2);
        clock_.advance(1s);
    }
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(server_->connectionCount(), 1);
    clock_.advance(1s);
    EXPECT_TRUE(client.waitDisconnected());
    EXPECT_EQ(server_->connectionCount(), 0);
    EXPECT_EQ(probe_->calls, 0);
}

TEST_F(HttpsServerConnectionTest, AHandshakeThatNeverStartsIsCutByTheHeaderTimeOut) {
    start(&thinkThenAnswer);
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, port());
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == 1; }));
    clock_.advance(std::chrono::milliseconds(HttpsServerLimits{}.headerTimeoutMs));
    EXPECT_TRUE(waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server_->connectionCount(), 0);
}

TEST_F(HttpsServerConnectionTest, ClosesAKeptAliveConnectionAfterTwoMinutesIdle) {
    start(&thinkThenAnswer);
    probe_->gate.complete({});
    TlsClient client(port());
    ASSERT_TRUE(client.waitEncrypted());
    client.write("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(client.nextResponse());
    clock_.advance(60s);
    client.write("GET / HTTP/1.1\r\nHost: a\r\n\r\n"); // activity restarts the idle time
    ASSERT_TRUE(client.nextResponse());
    clock_.advance(119s);
    EXPECT_TRUE(client.isConnected());
    clock_.advance(1s);
    EXPECT_TRUE(client.waitDisconnected());
    EXPECT_EQ(probe_->calls, 2);
}

TEST_F(HttpsServerConnectionTest, AStalledUploadTimesOutButABusyHandlerDoesNot) {
    // Stalled: the handler waits for body bytes that never come.
    start(&readSlowly);
    probe_->gate.complete({});
    TlsClient stalled(port());
    ASSERT_TRUE(stalled.waitEncrypted());
    stalled.write(uploadHead(1000) + patterned(0, 10));
    ASSERT_TRUE(waitUntil([&] { return probe_->bytesRead == 10; }));
    clock_.advance(120s);
    ASSERT_TRUE(waitUntil([&] { return probe_->finished; }));
    ASSERT_TRUE(probe_->readError);
    EXPECT_TRUE(probe_->readError->timedOut());
    EXPECT_TRUE(stalled.waitDisconnected());

    // Busy: the handler works for five minutes without reading; that is not the client's idleness.
    probe_ = std::make_shared<Probe>();
    start(&thinkThenAnswer);
    TlsClient waiting(port());
    ASSERT_TRUE(waiting.waitEncrypted());
    waiting.write(uploadHead(4) + "data");
    ASSERT_TRUE(waitUntil([&] { return probe_->calls == 1; }));
    clock_.advance(300s);
    EXPECT_TRUE(waiting.isConnected());
    probe_->gate.complete({});
    auto response = waiting.nextResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "done");
}

TEST_F(HttpsServerConnectionTest, ClosingOrDestroyingTheServerCutsRunningUploads) {
    struct Case {
        const char *name;
        bool destroy;
    } cases[] = {{"close", false}, {"destroy", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        probe_ = std::make_shared<Probe>();
        start(&readSlowly);
        TlsClient client(port());
        ASSERT_TRUE(client.waitEncrypted());
        client.write(uploadHead(8 << 20) + patterned(0, 1 << 20));
        ASSERT_TRUE(waitUntil([&] { return probe_->chunks == 1; }));

        if (c.destroy) {
            server_.reset();
        } else {
            server_->close();
            EXPECT_EQ(server_->connectionCount(), 0);
        }
        probe_->gate.complete({}); // the handler goes on reading after the cut
        ASSERT_TRUE(waitUntil([&] { return probe_->finished; }));
        ASSERT_TRUE(probe_->readError);
        EXPECT_FALSE(probe_->respondAfterLossThrew); // answering a lost connection does nothing
        EXPECT_TRUE(client.waitDisconnected());
        EXPECT_EQ(client.received(), QByteArray());
        if (!c.destroy) {
            TlsClient late(port());
            EXPECT_FALSE(late.waitEncrypted()); // no longer listening
        }
    }
}

TEST_F(HttpsServerConnectionTest, AClientThatVanishesMidBodyFailsTheRead) {
    start(&readSlowly);
    probe_->gate.complete({});
    {
        TlsClient client(port());
        ASSERT_TRUE(client.waitEncrypted());
        client.write(uploadHead(1 << 20) + patterned(0, 1000));
        ASSERT_TRUE(waitUntil([&] { return probe_->bytesRead == 1000; }));
        client.socket().abort();
    }
    ASSERT_TRUE(waitUntil([&] { return probe_->finished; }));
    ASSERT_TRUE(probe_->readError);
    EXPECT_FALSE(probe_->readError->timedOut());
    EXPECT_TRUE(waitUntil([&] { return server_->connectionCount() == 0; }));
}

} // namespace
