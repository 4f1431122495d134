// No host on the network may take more than its share of the server: a limit
// of connections per address, a pace that a waiting request must keep, room
// made at the global limit by closing the connection idle longest, and one
// budget for all bodies read whole. All time is the fake clock's.
#include "tests/https_server/https_test_support.h"
#include "tests/support/test_support.h"

#include "platform/clock.h"
#include "platform/errors.h"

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

TEST_F(HttpsServerFairnessTest, AFullBudgetClosesTheBodiesThatHoldTheMostForTheFewestBytesASecond) {
    HttpsServerLimits limits;
    limits.wholeBodyBudgetBytes = 3 << 20;
    limits.wholeBodyBudgetPerAddressBytes = 2 << 20;
    start(limits);
    constexpr qint64 mib = 1 << 20;
    const QHostAddress fourth(QStringLiteral("127.0.0.4"));
    // Answered 503, and closed once the drain after an early answer is over.
    auto isRefused = [](TlsClient &client) {
        auto response = client.nextResponse();
        return response && response->status == 503 && response->header("connection") == "close";
    };

    // Bodies of three hosts, sent in bursts a second apart; two stall, the
    // third goes on sending.
    auto stalledLongest = connect(hostile);
    stalledLongest->write(postHead("/echo", 2 * mib) + QByteArray(mib, 'a'));
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == mib; }));
    clock_.advance(1s);
    auto stalled = connect(otherHostile);
    stalled->write(postHead("/echo", 2 * mib) + QByteArray(mib, 'b'));
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 2 * mib; }));
    clock_.advance(1s);
    auto sending = connect(fourth);
    sending->write(postHead("/echo", 2 * mib) + QByteArray(mib / 2, 'c'));
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 5 * mib / 2; }));
    clock_.advance(1s);

    // The paired device's body finds no room: the body stalled longest gives
    // way and is answered 503; the device's body is read, answered and kept.
    TlsClient device(port(), paired);
    ASSERT_TRUE(device.waitEncrypted());
    device.write(postHead("/keep", mib) + QByteArray(mib, 'p'));
    auto answer = device.nextResponse();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(isRefused(*stalledLongest));
    EXPECT_TRUE(stalled->isConnected() && sending->isConnected());
    EXPECT_EQ(server_->wholeBodyBytesHeld(), 5 * mib / 2);

    // The sending body fills the budget. Then the stalled one's next bytes find
    // no room, and as nobody costs more than it, it gives way itself.
    sending->write(QByteArray(mib / 2, 'c'));
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 3 * mib; }));
    clock_.advance(1s);
    stalled->write(QByteArray(1024, 'b'));
    EXPECT_TRUE(isRefused(*stalled));
    EXPECT_TRUE(sending->isConnected());
    EXPECT_EQ(server_->wholeBodyBytesHeld(), 2 * mib);

    // A body read whole is never closed for others any more, and what is
    // decoded from it (on a worker) may close bodies still being read to make
    // room; beyond what they free, it is refused and holds what it held.
    ASSERT_EQ(desk_->kept.size(), 1u);
    const platform::HeldBody &kept = desk_->kept.front();
    auto holdOnWorker = [&kept](qint64 bytes) {
        return std::async(std::launch::async, [&kept, bytes] { return kept.holdAtLeast(bytes); }).get();
    };
    EXPECT_TRUE(holdOnWorker(5 * mib / 2));
    EXPECT_TRUE(isRefused(*sending));
    EXPECT_EQ(server_->wholeBodyBytesHeld(), 5 * mib / 2);
    EXPECT_FALSE(holdOnWorker(3 * mib + 1));
    EXPECT_EQ(server_->wholeBodyBytesHeld(), 5 * mib / 2);
    // A declared length over the request's own limit is refused as too large, and takes nothing.
    EXPECT_EQ(statusOf(paired, postHead("/echo", desk_->wholeBodyLimit + 1)), 500);

    desk_->kept.clear();
    EXPECT_EQ(server_->wholeBodyBytesHeld(), 0);
    EXPECT_EQ(desk_->busyReads, 3);
    clock_.advance(std::chrono::milliseconds(limits.drainAfterEarlyAnswerMs));
    for (auto *refused : {stalledLongest.get(), stalled.get(), sending.get()}) EXPECT_TRUE(refused->waitDisconnected());
}

TEST_F(HttpsServerFairnessTest, AHostHoldingMoreThanItsShareWithSeveralBodiesGivesWayFirst) {
    HttpsServerLimits limits;
    limits.wholeBodyBudgetBytes = 3 << 20;
    limits.wholeBodyBudgetPerAddressBytes = 1 << 20;
    start(limits);
    constexpr qint64 kib = 1024;

    // One host's body stalls for long; another host then sends three bodies at
    // once, more than its share, into room that nobody else needs yet.
    auto loner = connect(hostile);
    loner->write(postHead("/echo", 1 << 20) + QByteArray(512 * kib, 'l'));
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 512 * kib; }));
    clock_.advance(10s);
    std::vector<std::unique_ptr<TlsClient>> greedy;
    for (int i = 0; i < 3; ++i) {
        greedy.push_back(connect(otherHostile));
        greedy.back()->write(postHead("/echo", 1 << 20) + QByteArray(600 * kib, 'g'));
    }
    ASSERT_TRUE(waitUntil([&] { return server_->wholeBodyBytesHeld() == 2312 * kib; }));

    // When the paired device needs room, the host over its share gives it,
    // though the loner's stalled body costs more.
    EXPECT_EQ(statusOf(paired, postHead("/echo", 1 << 20) + QByteArray(1 << 20, 'p')), 200);
    auto answered = [&] {
        return std::count_if(greedy.begin(), greedy.end(), [](auto &client) { return !client->received().isEmpty(); });
    };
    ASSERT_TRUE(waitUntil([&] { return answered() == 1; }));
    spinEvents(20);
    EXPECT_EQ(answered(), 1);
    EXPECT_TRUE(loner->isConnected());
    EXPECT_TRUE(loner->received().isEmpty());
}

} // namespace
