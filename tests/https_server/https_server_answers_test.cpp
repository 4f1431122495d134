// One request in flight per connection: a peer that does not read its answers
// is not read either, its queued answers stay within their bound, and it is
// waited on as any peer is, while others are served.
#include "tests/https_server/https_test_support.h"
#include "tests/support/test_support.h"

#include "platform/clock.h"

using namespace httptest;
using namespace std::chrono_literals;
using platform::HttpExchange;
using platform::HttpsServer;
using platform::HttpsServerLimits;

namespace {

constexpr qint64 queueLimit = 64 * 1024;
// What TLS adds to a queue's worth of answer: a record's head and tag for each 16 KiB.
constexpr qint64 framing = 4 * 1024;
constexpr qint64 smallAnswerBytes = 2048;

// A large answer, such as the status of a session of many files.
const QByteArray &bigAnswer() {
    static const QByteArray answer = [] {
        QByteArray bytes(8 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
        return bytes;
    }();
    return answer;
}

struct Counter {
    int calls = 0;
    platform::VoidCompleter gate; // "/busy" waits here
};

// What an answer made in pieces has made so far.
struct Pieces {
    int made = 0;
};
constexpr qsizetype pieceBytes = 16 * 1024;
// 32 MiB: more than the kernel's buffers of a connection take.
constexpr int piecesInAnswer = 2048;

// Answers with its path padded to 2 KiB; "/big" with bigAnswer(), "/pieces"
// with the same in pieces of 16 KiB, "/busy" once the gate opens.
QCoro::Task<void> answerByPath(std::shared_ptr<Counter> counter, std::shared_ptr<HttpExchange> exchange,
                               std::shared_ptr<Pieces> pieces) {
    ++counter->calls;
    const QByteArray path = exchange->path();
    if (path == "/pieces") {
        co_return co_await exchange->respondInPieces(200, {}, [pieces]() -> std::optional<QByteArray> {
            if (pieces->made == piecesInAnswer) return std::nullopt;
            const qsizetype at = (pieceBytes * pieces->made++) % bigAnswer().size();
            return bigAnswer().mid(at, pieceBytes);
        });
    }
    if (path == "/busy") co_await counter->gate;
    QByteArray body = path == "/big" ? bigAnswer() : path.leftJustified(smallAnswerBytes, '.');
    co_await exchange->respond(200, {}, std::move(body));
}

QByteArray get(const QByteArray &path) { return "GET " + path + " HTTP/1.1\r\nHost: a\r\n\r\n"; }

class HttpsServerAnswersTest : public ::testing::Test {
protected:
    HttpsServer &start(HttpsServerLimits limits = {}) {
        limits.maxQueuedAnswerBytes = queueLimit;
        server_ = std::make_unique<HttpsServer>(testIdentity().certificatePem, testIdentity().privateKeyPem, limits, clock_);
        auto counter = counter_;
        auto pieces = pieces_;
        server_->setHandler(
            [counter, pieces](std::shared_ptr<HttpExchange> exchange) { return answerByPath(counter, exchange, pieces); });
        server_->listen(QHostAddress::LocalHost, 0);
        return *server_;
    }
    quint16 port() const { return server_->serverPort(); }

    // Runs until the server stops answering `client`, which reads nothing;
    // the most answer bytes the server queued on the way.
    qint64 runUntilStuck() {
        qint64 mostQueued = 0;
        int calls = -1;
        while (calls != counter_->calls) {
            calls = counter_->calls;
            for (int round = 0; round < 50; ++round) {
                spinEvents(1);
                mostQueued = std::max(mostQueued, server_->queuedAnswerBytes());
            }
        }
        return mostQueued;
    }

    platform::FakeClock clock_;
    std::unique_ptr<HttpsServer> server_;
    std::shared_ptr<Counter> counter_ = std::make_shared<Counter>();
    std::shared_ptr<Pieces> pieces_ = std::make_shared<Pieces>();
};

TEST_F(HttpsServerAnswersTest, APipelinerThatReadsNothingIsNotReadAndLaterGetsEveryAnswerInOrder) {
    start();
    constexpr int requests = 10'000;
    constexpr int bigAt = 7'000;
    TlsClient pipeliner(port());
    ASSERT_TRUE(pipeliner.waitEncrypted());
    pipeliner.stopReading();
    QByteArray all;
    for (int i = 0; i < requests; ++i) all += get(i == bigAt ? "/big" : "/n/" + QByteArray::number(i));
    pipeliner.write(all);

    // Once the answers fill what the kernel holds, the server queues no more
    // than its bound and reads no further requests.
    const qint64 mostQueued = runUntilStuck();
    EXPECT_LT(counter_->calls, bigAt);
    EXPECT_GE(server_->queuedAnswerBytes(), queueLimit);
    EXPECT_LE(mostQueued, queueLimit + framing);

    // Others are answered meanwhile.
    TlsClient other(port());
    ASSERT_TRUE(other.waitEncrypted());
    other.write(get("/other"));
    auto answer = other.nextResponse();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, QByteArray("/other").leftJustified(smallAnswerBytes, '.'));

    // Once the pipeliner reads, it gets every answer, whole and in order,
    // while the queue keeps to its bound.
    pipeliner.resumeReading();
    qsizetype at = 0;
    qint64 mostQueuedWhileRead = 0;
    for (int i = 0; i < requests; ++i) {
        std::optional<Response> response;
        ASSERT_TRUE(waitUntil([&] {
            mostQueuedWhileRead = std::max(mostQueuedWhileRead, server_->queuedAnswerBytes());
            response = takeResponse(pipeliner.received(), at);
            return response || !pipeliner.isConnected();
        }));
        ASSERT_TRUE(response) << i;
        ASSERT_EQ(response->status, 200) << i;
        if (i == bigAt) {
            ASSERT_TRUE(response->body == bigAnswer()) << "the large answer arrived changed";
        } else {
            ASSERT_EQ(response->body, ("/n/" + QByteArray::number(i)).leftJustified(smallAnswerBytes, '.'));
        }
    }
    EXPECT_EQ(counter_->calls, requests + 1);
    EXPECT_LE(mostQueuedWhileRead, queueLimit + framing);
    EXPECT_TRUE(pipeliner.isConnected());
}

// A long answer made in pieces waits in memory a piece at a time, however
// long its peer leaves it unread, and arrives whole once the peer reads.
TEST_F(HttpsServerAnswersTest, AnAnswerMadeInPiecesIsMadeOnlyAsThePeerTakesIt) {
    start();
    TlsClient reader(port());
    ASSERT_TRUE(reader.waitEncrypted());
    reader.stopReading();
    reader.write(get("/pieces") + get("/after"));
    const qint64 mostQueued = runUntilStuck();
    spinEvents(50);
    EXPECT_LE(mostQueued, queueLimit + pieceBytes + framing);
    EXPECT_LT(pieces_->made, piecesInAnswer / 2) << "pieces were made ahead of the reading";
    EXPECT_EQ(counter_->calls, 1) << "the next request waits for the answer before it";

    reader.resumeReading();
    std::optional<Response> answer, after;
    ASSERT_TRUE(waitUntil([&] {
        if (!answer) answer = takeResponse(reader.received());
        if (answer && !after) after = takeResponse(reader.received());
        return after || !reader.isConnected();
    }));
    ASSERT_TRUE(answer && after);
    EXPECT_EQ(answer->header("transfer-encoding"), "chunked");
    EXPECT_TRUE(answer->body == bigAnswer().repeated(4)) << "the answer arrived changed";
    EXPECT_EQ(after->body, QByteArray("/after").leftJustified(smallAnswerBytes, '.'));
}

TEST_F(HttpsServerAnswersTest, APeerThatDoesNotTakeItsAnswersIsCutUnlessItTakesThemAtThePace) {
    struct Case {
        const char *name;
        bool readsSome; // a little every 20 s: more than the pace a waiting peer must keep
    } cases[] = {{"takes nothing", false}, {"takes a little every 20 s", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        counter_ = std::make_shared<Counter>();
        start();
        TlsClient client(port());
        ASSERT_TRUE(client.waitEncrypted());
        client.stopReading();
        client.write(get("/big") + get("/big") + get("/big"));
        runUntilStuck();
        ASSERT_GE(server_->queuedAnswerBytes(), queueLimit);

        bool cut = false;
        for (int step = 0; step < 3 && !cut; ++step) {
            if (c.readsSome) {
                qint64 took = 0;
                ASSERT_TRUE(waitUntil([&] {
                    took += client.socket().read(16 * 1024).size();
                    return took >= 256 * 1024;
                }));
            }
            // Requests it sends meanwhile are not read, and keep nothing open.
            client.write(get("/n/1"));
            spinEvents(20);
            clock_.advance(20s);
            spinEvents(5);
            // A client that reads nothing would not see the close: the server tells.
            cut = server_->connectionCount() == 0;
        }
        EXPECT_EQ(cut, !c.readsSome);
        EXPECT_EQ(counter_->calls, 1);
    }
}

TEST_F(HttpsServerAnswersTest, AConnectionWaitingForItsPeerToReadIsTheIdleOneAtTheConnectionLimit) {
    HttpsServerLimits limits;
    limits.maxConnections = 2;
    start(limits);
    TlsClient unread(port());
    ASSERT_TRUE(unread.waitEncrypted());
    unread.stopReading();
    unread.write(get("/big") + get("/big") + get("/big"));
    runUntilStuck();
    clock_.advance(1s);
    TlsClient working(port());
    ASSERT_TRUE(working.waitEncrypted());
    working.write(get("/busy"));
    ASSERT_TRUE(waitUntil([&] { return counter_->calls == 2; }));
    ASSERT_EQ(server_->connectionCount(), 2);

    // The unread answers are the peer's to take, not the server's work: that
    // connection makes room, not the one whose handler works.
    TlsClient newcomer(port());
    ASSERT_TRUE(newcomer.waitEncrypted());
    newcomer.write(get("/n/2"));
    auto answer = newcomer.nextResponse();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(server_->connectionCount(), 2);
    counter_->gate.complete({});
    EXPECT_TRUE(working.nextResponse());
    // The one cut sees its close once it reads again.
    unread.resumeReading();
    EXPECT_TRUE(unread.waitDisconnected());
}

} // namespace
