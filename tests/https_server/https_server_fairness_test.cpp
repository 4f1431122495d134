// No host on the network may take more than its share of the server: a share
// of the connections, a pace that a waiting request must keep, room made at
// the global limit by closing the connection idle longest, and one memory
// account for what hosts make it hold. All time is the fake clock's.
#include "tests/https_server/https_test_support.h"
#include "tests/support/test_support.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/memory_account.h"

#include <future>
#include <nlohmann/json.hpp>

using namespace httptest;
using namespace std::chrono_literals;
using platform::HttpExchange;
using platform::HttpsServer;
using platform::HttpsServerLimits;

namespace {

const QHostAddress paired(QStringLiteral("127.0.0.1"));
const QHostAddress hostile(QStringLiteral("127.0.0.2"));
const QHostAddress otherHostile(QStringLiteral("127.0.0.3"));

QByteArray postHead(const QByteArray &path, qint64 length) {
    return "POST " + path + " HTTP/1.1\r\nHost: a\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

QByteArray chunkedHead(const QByteArray &path) {
    return "POST " + path + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";
}

QByteArray chunk(qint64 size) { return QByteArray::number(size, 16) + "\r\n" + QByteArray(size, 'c') + "\r\n"; }

// What the handlers did, for the test to check and steer.
struct Desk {
    int busyCalls = 0;
    platform::VoidCompleter gate;          // "/busy" waits here
    std::vector<platform::HeldBody> kept;  // "/keep" holds its body here after answering
    qint64 wholeBodyLimit = 4 << 20;
    int busyReads = 0;                     // reads that failed with ServerBusyError
};

// "/busy" works until the gate opens, without reading; "/echo", "/keep" and
// "/session" read the body whole and answer its size ("/session" with 201);
// anything else answers at once.
QCoro::Task<void> serveDesk(std::shared_ptr<Desk> desk, std::shared_ptr<HttpExchange> exchange) {
    const QByteArray path = exchange->path();
    if (path == "/busy") {
        ++desk->busyCalls;
        co_await desk->gate;
    } else if (path == "/echo" || path == "/keep" || path == "/session") {
        platform::HeldBody body;
        try {
            body = co_await exchange->readAll(desk->wholeBodyLimit);
        } catch (const platform::ServerBusyError &) {
            ++desk->busyReads;
            throw;
        }
        const QByteArray size = QByteArray::number(body.bytes().size());
        if (path == "/keep") desk->kept.push_back(std::move(body));
        co_return co_await exchange->respond(path == "/session" ? 201 : 200, {}, size);
    }
    co_await exchange->respond(200, {}, QByteArrayLiteral("ok"));
}

class HttpsServerFairnessTest : public ::testing::Test {
protected:
    HttpsServer &start(HttpsServerLimits limits) {
        server_ = std::make_unique<HttpsServer>(testIdentity().certificatePem, testIdentity().privateKeyPem, limits, clock_);
        auto desk = desk_;
        server_->setHandler([desk](std::shared_ptr<HttpExchange> exchange) { return serveDesk(desk, exchange); });
        server_->listen(QHostAddress::AnyIPv4, 0);
        return *server_;
    }
    quint16 port() const { return server_->serverPort(); }

    std::unique_ptr<TlsClient> connect(const QHostAddress &from) {
        auto client = std::make_unique<TlsClient>(port(), from);
        EXPECT_TRUE(client->waitEncrypted());
        return client;
    }

    // A request answered on a connection of its own.
    int statusOf(const QHostAddress &from, const QByteArray &request) {
        TlsClient client(port(), from);
        if (!client.waitEncrypted()) return 0;
        client.write(request);
        auto response = client.nextResponse();
        return response ? response->status : 0;
    }

    platform::FakeClock clock_;
    std::shared_ptr<Desk> desk_ = std::make_shared<Desk>();
    std::unique_ptr<HttpsServer> server_;
};

TEST_F(HttpsServerFairnessTest, OneAddressGetsItsShareOfConnectionsAndTricklersLoseTheirsWhileAnotherHostIsServed) {
    HttpsServerLimits limits;
    limits.maxConnectionsPerAddress = 3;
    limits.maxConnections = 7;
    start(limits);

    // With the paired device connected, the hostile host's share is half the
    // connections: three are served; each trickles an upload's body, a few
    // bytes at a time.
    auto present = connect(paired);
    present->write("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(present->nextResponse());
    std::vector<std::unique_ptr<TlsClient>> tricklers;
    for (int i = 0; i < 3; ++i) {
        tricklers.push_back(connect(hostile));
        tricklers.back()->write(postHead("/echo", 1 << 20) + "first bytes");
    }
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == 4; }));

    // The next three are answered 503 and closed; while those are being
    // answered, the host's further connections are closed before any handshake.
    std::vector<std::unique_ptr<TlsClient>> refused;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        refused.push_back(connect(hostile));
        auto response = refused.back()->nextResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 503);
        EXPECT_EQ(response->header("connection"), "close");
        EXPECT_EQ(nlohmann::json::parse(response->body.toStdString())["error"], "server_busy");
    }
    TlsClient closedAtOnce(port(), hostile);
    EXPECT_FALSE(closedAtOnce.waitEncrypted());
    // Nor does the host get more 503 answers once those have ended, until 10 s have passed.
    for (auto &client : refused) client->socket().abort();
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == 4; }));
    TlsClient stillClosed(port(), hostile);
    EXPECT_FALSE(stillClosed.waitEncrypted());
    clock_.advance(10s);
    EXPECT_EQ(statusOf(hostile, "GET / HTTP/1.1\r\nHost: a\r\n\r\n"), 503);

    // Meanwhile the paired device's upload is served as if nothing were going on.
    const QByteArray upload(1 << 20, 'u');
    TlsClient device(port(), paired);
    ASSERT_TRUE(device.waitEncrypted());
    device.write(postHead("/echo", upload.size()) + upload);
    auto answer = device.nextResponse();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, QByteArray::number(upload.size()));

    // The tricklers keep under 1 KiB in 30 s: once 30 s of waiting on them have
    // passed (10 of them already), each is closed, and its host may connect again.
    for (int second = 10; second < 30; second += 10) {
        for (auto &trickler : tricklers) trickler->write(QByteArray(100, 't'));
        spinEvents(20);
        for (auto &trickler : tricklers) EXPECT_TRUE(trickler->isConnected()) << second;
        clock_.advance(10s);
    }
    for (auto &trickler : tricklers) EXPECT_TRUE(trickler->waitDisconnected());
    EXPECT_TRUE(device.isConnected());
    EXPECT_EQ(statusOf(hostile, "GET / HTTP/1.1\r\nHost: a\r\n\r\n"), 200);
}

TEST_F(HttpsServerFairnessTest, APeerThatKeepsThePaceOrAHandlerThatWorksIsNeverCutButATricklerIs) {
    struct Case {
        const char *name;
        QByteArray head;
        QByteArray piece;      // sent every step
        std::chrono::seconds step;
        int steps;             // before the rest follows
        bool cut;              // closed before the steps are over
    } cases[] = {
        {"body below the pace", postHead("/echo", 1 << 20), QByteArray(300, 'b'), 10s, 4, true},
        {"chunked body below the pace", chunkedHead("/echo"), chunk(300), 10s, 4, true},
        {"body at the pace", postHead("/echo", 1 << 20), QByteArray(1024, 'b'), 25s, 10, false},
        // Empty lines are no request: between requests they keep nothing open
        // past the idle time.
        {"empty lines between requests", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", "\r\n", 50s, 3, true},
        // A head is cut by its own time limit, however it trickles.
        {"head trickled", "POST /echo HTTP/1.1\r\n", "X-Slow: " + QByteArray(2000, 's') + "\r\n", 10s, 4, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start({});
        auto client = connect(paired);
        client->write(c.head);
        bool cutEarly = false;
        for (int i = 0; i < c.steps && !cutEarly; ++i) {
            client->write(c.piece);
            spinEvents(20);
            clock_.advance(c.step);
            spinEvents(5);
            cutEarly = !client->isConnected();
        }
        if (c.cut) {
            EXPECT_TRUE(client->waitDisconnected());
        } else {
            EXPECT_TRUE(client->isConnected());
        }
    }

    // A handler that works for minutes before it reads is the server's time, not the peer's.
    start({});
    auto waiting = connect(paired);
    waiting->write(postHead("/busy", 10) + "0123456789");
    ASSERT_TRUE(waitUntil([&] { return desk_->busyCalls == 1; }));
    clock_.advance(300s);
    spinEvents(20);
    EXPECT_TRUE(waiting->isConnected());
    desk_->gate.complete({});
    auto response = waiting->nextResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
}

TEST_F(HttpsServerFairnessTest, AtTheGlobalLimitTheConnectionIdleLongestMakesRoom) {
    HttpsServerLimits limits;
    limits.maxConnections = 4;
    limits.maxConnectionsPerAddress = 2;
    start(limits);

    // The oldest is busy in its handler, which is not idleness; the others went
    // idle after their answers, one second apart.
    auto busy = connect(paired);
    busy->write("GET /busy HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return desk_->busyCalls == 1; }));
    std::vector<std::unique_ptr<TlsClient>> idle;
    for (const QHostAddress &from : {paired, hostile, otherHostile}) {
        clock_.advance(1s);
        idle.push_back(connect(from));
        idle.back()->write("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
        ASSERT_TRUE(idle.back()->nextResponse());
    }
    ASSERT_EQ(server_->connectionCount(), 4);

    clock_.advance(1s);
    EXPECT_EQ(statusOf(otherHostile, "GET / HTTP/1.1\r\nHost: a\r\n\r\n"), 200);
    EXPECT_TRUE(idle[0]->waitDisconnected()); // idle longest
    EXPECT_TRUE(idle[1]->isConnected());
    EXPECT_TRUE(idle[2]->isConnected());
    EXPECT_TRUE(busy->isConnected());
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == 3; })); // the newcomer hung up

    // A newcomer from an address at its own limit pushes nobody out.
    auto second = connect(hostile);
    ASSERT_TRUE(waitUntil([&] { return server_->connectionCount() == 4; }));
    TlsClient overItsLimit(port(), hostile);
    EXPECT_FALSE(overItsLimit.waitEncrypted());
    EXPECT_TRUE(idle[1]->isConnected() && idle[2]->isConnected() && second->isConnected());

    // When every handler is at work, nobody is pushed out either.
    for (auto *client : {idle[1].get(), idle[2].get(), second.get()}) client->write("GET /busy HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return desk_->busyCalls == 4; }));
    TlsClient late(port(), paired);
    EXPECT_FALSE(late.waitEncrypted());
    EXPECT_EQ(server_->connectionCount(), 4);
    desk_->gate.complete({});
    for (auto *client : {busy.get(), idle[1].get(), idle[2].get(), second.get()}) EXPECT_TRUE(client->nextResponse());
}

TEST_F(HttpsServerFairnessTest, TrickledBodiesHoldWhatArrivedNotWhatTheyDeclareAndAThirdHostIsServed) {
    start({});
    desk_->wholeBodyLimit = 32 << 20;
    constexpr qint64 declared = 32 << 20;
    const QByteArray piece(1100, 't');

    // Two hosts each start two session-sized bodies and trickle them, keeping
    // the pace a waiting request must keep.
    std::vector<std::unique_ptr<TlsClient>> tricklers;
    for (const QHostAddress &from : {hostile, otherHostile}) {
        for (int i = 0; i < 2; ++i) {
            tricklers.push_back(connect(from));
            tricklers.back()->write(postHead("/echo", declared) + piece);
        }
    }
    qint64 sent = piece.size();
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 4 * sent; }));
    for (int step = 0; step < 6; ++step) {
        clock_.advance(20s);
        for (auto &trickler : tricklers) trickler->write(piece);
        sent += piece.size();
        ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 4 * sent; })) << step;
    }

    // A third host's session request is read whole beside them and answered,
    // and nobody had to give way for it.
    const QByteArray session(24 << 20, 's');
    TlsClient third(port(), QHostAddress(QStringLiteral("127.0.0.4")));
    ASSERT_TRUE(third.waitEncrypted());
    third.write(postHead("/session", session.size()) + session);
    auto answer = third.nextResponse();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 201);
    EXPECT_EQ(answer->body, QByteArray::number(session.size()));
    for (auto &trickler : tricklers) {
        EXPECT_TRUE(trickler->isConnected());
        EXPECT_TRUE(trickler->received().isEmpty());
    }
    EXPECT_EQ(server_->wholeBodyBytesHeld(), 4 * sent);
}

// The memory account is shared among the hosts present: a host within its
// share loses nothing, and room for it comes from bodies of hosts over theirs,
// the costliest first; what is decoded from a body on a worker is charged the
// same way.
TEST_F(HttpsServerFairnessTest, AFullAccountTakesFromHostsOverTheirShareOnly) {
    HttpsServerLimits limits;
    limits.memoryAccountBytes = 6 << 20;
    start(limits);
    constexpr qint64 mib = 1 << 20;
    const QHostAddress fourth(QStringLiteral("127.0.0.4"));
    // Answered 503, and closed once the drain after an early answer is over.
    auto isRefused = [](TlsClient &client) {
        auto response = client.nextResponse();
        return response && response->status == 503 && response->header("connection") == "close";
    };

    // One host sends two bodies that stall; the one that stalled longest
    // costs the most. Another host's body stalls too, within its share.
    auto stalledLongest = connect(hostile);
    stalledLongest->write(postHead("/echo", 4 * mib) + QByteArray(2 * mib, 'a'));
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 2 * mib; }));
    clock_.advance(2s);
    auto stalled = connect(hostile);
    stalled->write(postHead("/echo", 4 * mib) + QByteArray(2 * mib, 'b'));
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 4 * mib; }));
    auto within = connect(otherHostile);
    within->write(postHead("/echo", 4 * mib) + QByteArray(mib, 'c'));
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 5 * mib; }));
    clock_.advance(1s);

    // The paired device's body finds no room free: the host over its share of
    // a third gives its costliest body; the device's is read, answered and kept.
    TlsClient device(port(), paired);
    ASSERT_TRUE(device.waitEncrypted());
    device.write(postHead("/keep", mib) + QByteArray(mib, 'p'));
    auto answer = device.nextResponse();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(isRefused(*stalledLongest));
    EXPECT_TRUE(stalled->isConnected() && within->isConnected());
    EXPECT_EQ(server_->wholeBodyBytesHeld(), 4 * mib);

    // What is decoded from a body read whole (on a worker) is charged to its
    // host too: up to its share it finds room, beyond what is free and its
    // share it is refused and holds what it held.
    ASSERT_EQ(desk_->kept.size(), 1u);
    const platform::HeldBody &kept = desk_->kept.front();
    auto holdOnWorker = [&kept](qint64 bytes) {
        return std::async(std::launch::async, [&kept, bytes] { return kept.hold(bytes); }).get();
    };
    const std::shared_ptr<platform::MemoryAccount> account = server_->memoryAccount();
    const qint64 ownConnection = account->heldBy(paired) - mib;
    EXPECT_TRUE(holdOnWorker(account->shareOf(paired) - ownConnection));
    const qint64 held = account->heldBy(paired);
    EXPECT_FALSE(holdOnWorker(limits.memoryAccountBytes));
    EXPECT_EQ(account->heldBy(paired), held);

    // A fourth host's body, within its share of a quarter, takes the stalled
    // body of the host over its share; once past its own share with no room
    // free, it is refused itself. The host within its share loses nothing, nor
    // does a body read whole.
    auto newcomer = connect(fourth);
    newcomer->write(postHead("/echo", 4 * mib) + QByteArray(2 * mib, 'n'));
    EXPECT_TRUE(isRefused(*stalled));
    EXPECT_TRUE(isRefused(*newcomer));
    EXPECT_TRUE(within->isConnected() && within->received().isEmpty());
    EXPECT_EQ(account->heldBy(paired), held);
    EXPECT_LE(account->mostUsed(), limits.memoryAccountBytes);
    // A declared length over the request's own limit is refused as too large, and takes nothing.
    EXPECT_EQ(statusOf(paired, postHead("/echo", desk_->wholeBodyLimit + 1)), 500);

    desk_->kept.clear();
    clock_.advance(std::chrono::milliseconds(limits.drainAfterEarlyAnswerMs));
    EXPECT_TRUE(stalledLongest->waitDisconnected());
}

} // namespace
