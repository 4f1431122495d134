// HTTP/1.1 over the server's TLS: keep-alive and pipelining, body framing,
// Expect: 100-continue, oversized headers and the 500 safety net.
#include "tests/https_server/https_test_support.h"
#include "tests/support/test_support.h"

#include "platform/clock.h"
#include "platform/errors.h"

#include <QSslConfiguration>
#include <QTcpServer>
#include <nlohmann/json.hpp>

using namespace httptest;
using platform::HttpExchange;
using platform::HttpsServer;
using platform::HttpsServerLimits;

namespace {

// Each start() builds a fresh server on loopback that runs on the fake clock, so timeouts such as
// the drain after an early answer pass only when a test advances clock_.
class HttpsServerHttpTest : public ::testing::Test {
protected:
    // Assigning server_ destroys the previous server only after the new one is built, which lets
    // tests with several cases call start() once per case.
    HttpsServer &start(platform::HttpHandler handler, HttpsServerLimits limits = {}) {
        server_ = std::make_unique<HttpsServer>(testIdentity().certificatePem, testIdentity().privateKeyPem, limits, clock_);
        server_->setHandler(std::move(handler));
        server_->listen(QHostAddress::LocalHost, 0);
        return *server_;
    }
    quint16 port() const { return server_->serverPort(); }

    platform::FakeClock clock_;
    std::unique_ptr<HttpsServer> server_;
    // Shared with echoHandler, which records each request it handles so tests can check which
    // requests reached a handler.
    std::shared_ptr<RequestLog> log_ = std::make_shared<RequestLog>();
};

TEST_F(HttpsServerHttpTest, AnswersSeveralPipelinedRequestsOnOneConnectionInOrder) {
    start(echoHandler(log_));
    TlsClient client(port());
    ASSERT_TRUE(client.waitEncrypted());
    // All three in one write: the second and third must wait for the first answer.
    client.write("GET /api/info?x=1 HTTP/1.1\r\nHost: a\r\n\r\n"
                 "POST /api/pair HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nhello"
                 "POST /api/upload/s%201/f HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc");
    // Each echo body is the method, the request target, the path and a newline, then the body; the
    // query stays in the target but not in the path, and %20 is left encoded in the path.
    const QList<QByteArray> expected{"GET /api/info?x=1 /api/info\n", "POST /api/pair /api/pair\nhello",
                                     "POST /api/upload/s%201/f /api/upload/s%201/f\nabc"};
    for (const QByteArray &body : expected) {
        auto response = client.nextResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->body, body);
        // An empty value means the header is absent, so the server keeps the connection open.
        EXPECT_EQ(response->header("connection"), QByteArray()); // kept open
        EXPECT_EQ(response->header("content-length"), QByteArray::number(body.size()));
    }
    EXPECT_TRUE(client.isConnected());
    // One connection served all three pipelined requests.
    EXPECT_EQ(server_->connectionCount(), 1);

    // A later request on the same connection still works.
    client.write("GET /later HTTP/1.1\r\nHost: a\r\n\r\n");
    auto later = client.nextResponse();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->body, "GET /later /later\n");
    ASSERT_EQ(log_->requests.size(), 4);
    // Index 1 is the POST /api/pair request; header names reach the handler lowercased and in the
    // order they were sent.
    EXPECT_EQ(log_->requests[1].headers.at(0), (QPair<QByteArray, QByteArray>{"host", "a"}));
}

TEST_F(HttpsServerHttpTest, ClosesAfterTheAnswerWhenTheClientDoesNotKeepAlive) {
    struct Case {
        const char *name;
        QByteArray request;
    } cases[] = {
        {"connection close", "GET /a HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"},
        {"http/1.0", "GET /a HTTP/1.0\r\n\r\n"},
    };
    start(echoHandler(log_));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TlsClient client(port());
        ASSERT_TRUE(client.waitEncrypted());
        // The second request follows in the same write and must never be answered once the first
        // closes the connection.
        client.write(c.request + "GET /never HTTP/1.1\r\nHost: a\r\n\r\n");
        auto response = client.nextResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->header("connection"), "close");
        EXPECT_TRUE(client.waitDisconnected());
        // nextResponse consumed the only answer, so anything left in received() would be a reply
        // to /never.
        EXPECT_EQ(client.received(), QByteArray()); // the second request was never answered
    }
    // Only the /a requests ever reached the handler, one per case.
    for (const auto &seen : log_->requests) EXPECT_EQ(seen.path, "/a");
}

TEST_F(HttpsServerHttpTest, ReadsChunkedAndLengthFramedBodiesExactly) {
    struct Case {
        const char *name;
        QByteArray head;
        QByteArray body; // as sent
        QByteArray expected;
    } cases[] = {
        {"content length", "Content-Length: 11\r\n", "hello world", "hello world"},
        {"chunked", "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n1\r\n \r\n5\r\nworld\r\n0\r\n\r\n", "hello world"},
        {"chunked with extension and trailer", "Transfer-Encoding: chunked\r\n",
         "3;name=value\r\nabc\r\n0\r\nX-Checksum: 1\r\n\r\n", "abc"},
        {"empty chunked", "Transfer-Encoding: chunked\r\n", "0\r\n\r\n", ""},
        {"no body", "", "", ""},
    };
    start(echoHandler(log_));
    TlsClient client(port());
    ASSERT_TRUE(client.waitEncrypted());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sent byte by byte across two writes around the framing, then a follow-up request.
        client.write("POST /body HTTP/1.1\r\nHost: a\r\n" + c.head + "\r\n" + c.body.left(2));
        spinEvents(5);
        // The follow-up request shares this write, so its answer is correct only if the body
        // framing stops exactly at its own end.
        client.write(c.body.mid(2) + "GET /next HTTP/1.1\r\nHost: a\r\n\r\n");
        auto response = client.nextResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->body, "POST /body /body\n" + c.expected);
        auto next = client.nextResponse();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->body, "GET /next /next\n");
    }
}

// Waits for the test to open `gate`, then reads the body and echoes it.
QCoro::Task<void> readAfterGate(platform::VoidCompleter gate, std::shared_ptr<int> calls,
                                std::shared_ptr<HttpExchange> exchange) {
    // Counting entry lets the test know the request was dispatched before the gate opens.
    ++*calls;
    co_await gate;
    // Per the test below, asking for the body here is what makes the server send 100 Continue.
    const QByteArray body = (co_await exchange->readAll(1 << 20)).bytes();
    co_await exchange->respond(200, {}, body);
}

TEST_F(HttpsServerHttpTest, SendsContinueOnlyWhenTheHandlerStartsReadingTheBody) {
    platform::VoidCompleter gate;
    auto calls = std::make_shared<int>(0);
    start([gate, calls](std::shared_ptr<HttpExchange> exchange) { return readAfterGate(gate, calls, exchange); });
    TlsClient client(port());
    ASSERT_TRUE(client.waitEncrypted());
    client.write("PUT /up HTTP/1.1\r\nHost: a\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return *calls == 1; }));
    spinEvents();
    // The handler is running, yet no interim answer has gone out because it has not read yet.
    EXPECT_EQ(client.received(), QByteArray()); // no 100 before the handler asks for the body

    gate.complete({});
    auto interim = client.nextResponse();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100);
    client.write("data");
    auto response = client.nextResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "data");
}

// Answers without touching the body.
QCoro::Task<void> refuseAtOnce(std::shared_ptr<HttpExchange> exchange) {
    QList<QPair<QByteArray, QByteArray>> headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    co_await exchange->respond(413, std::move(headers), QByteArrayLiteral("{}"));
}

TEST_F(HttpsServerHttpTest, AnEarlyAnswerToAnExpectingClientSkipsTheContinue) {
    start([](std::shared_ptr<HttpExchange> exchange) { return refuseAtOnce(exchange); });
    TlsClient client(port());
    ASSERT_TRUE(client.waitEncrypted());
    client.write("POST /up HTTP/1.1\r\nHost: a\r\nContent-Length: 100000\r\nExpect: 100-continue\r\n\r\n");
    auto response = client.nextResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 413);
    // The 100000 announced body bytes were never read, so the connection cannot carry another
    // request and is closed.
    EXPECT_EQ(response->header("connection"), "close");
}

// "/fine" answers 204; any other path either throws or returns without answering, depending on
// fail.
QCoro::Task<void> failOrForget(bool fail, std::shared_ptr<HttpExchange> exchange) {
    if (exchange->path() == "/fine") {
        co_await exchange->respond(204, {}, {});
        co_return;
    }
    if (fail) throw platform::FileSystemError(QStringLiteral("No space left on device"), QStringLiteral("/x"));
}

TEST_F(HttpsServerHttpTest, AHandlerThatFailsOrDoesNotAnswerGetsA500AndTheConnectionLivesOn) {
    struct Case {
        const char *name;
        bool fail;
        const char *body;
    } cases[] = {
        {"throws", true, R"({"error":"server_error","message":"No space left on device","details":{}})"},
        {"no answer", false, R"({"error":"server_error","message":"The request was not answered","details":{}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A lambda capture needs a plain variable, so the member is copied out first.
        const bool fail = c.fail;
        start([fail](std::shared_ptr<HttpExchange> exchange) { return failOrForget(fail, exchange); });
        TlsClient client(port());
        ASSERT_TRUE(client.waitEncrypted());
        // The pipelined /fine request proves the connection is still usable after the 500.
        client.write("GET /broken HTTP/1.1\r\nHost: a\r\n\r\nGET /fine HTTP/1.1\r\nHost: a\r\n\r\n");
        auto response = client.nextResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 500);
        EXPECT_EQ(response->header("content-type"), "application/json; charset=utf-8");
        // The thrown error's message becomes the JSON message; when nothing answers, the server
        // supplies its own text.
        EXPECT_EQ(response->body, c.body);
        auto next = client.nextResponse();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->status, 204);
        EXPECT_TRUE(client.isConnected());
    }
}

TEST_F(HttpsServerHttpTest, RefusesAHeaderBlockOverTheLimit) {
    struct Case {
        const char *name;
        qsizetype padding;
        int status;
    } cases[] = {
        {"just under 64 KiB", 63 * 1024, 200},
        {"over 64 KiB", 65 * 1024, 431},
        {"far over", 200 * 1024, 431},
    };
    start(echoHandler(log_));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TlsClient client(port());
        ASSERT_TRUE(client.waitEncrypted());
        client.write("GET /h HTTP/1.1\r\nHost: a\r\nX-Padding: " + QByteArray(c.padding, 'p') + "\r\n\r\n");
        auto response = client.nextResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        if (c.status != 200) {
            EXPECT_EQ(response->header("connection"), "close");
            EXPECT_TRUE(nlohmann::json::parse(response->body.toStdString())["error"] == "header_too_large");
        }
    }
    // Only the first case reached the handler; refused heads are never dispatched.
    EXPECT_EQ(log_->requests.size(), 1);
}

TEST_F(HttpsServerHttpTest, AnswersGarbageWith400AndCloses) {
    // A valid chunked head, so each case fails only in its body.
    const QByteArray chunked = "POST /a HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char *name;
        QByteArray request;
    } cases[] = {
        {"a head that is not HTTP", "NOT HTTP AT ALL\r\n\r\n"},
        // The handler reading the body fails on it, however it reads it.
        {"a chunk size of 2^64-1", chunked + "5\r\nhello\r\nffffffffffffffff\r\n"},
        {"a chunk size that is no number", chunked + "zz\r\nhello\r\n"},
    };
    start(echoHandler(log_));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TlsClient client(port());
        ASSERT_TRUE(client.waitEncrypted());
        client.write(c.request);
        auto response = client.nextResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 400);
        EXPECT_EQ(nlohmann::json::parse(response->body.toStdString())["error"], "bad_request");
        // What may still follow is drained for a while, then the connection ends.
        clock_.advance(std::chrono::milliseconds(HttpsServerLimits{}.drainAfterEarlyAnswerMs));
        EXPECT_TRUE(client.waitDisconnected());
        // The log stays empty in every case, so no request reached the echo handler's log.
        EXPECT_TRUE(log_->requests.isEmpty());
    }
}

// Both cases carry 11 body bytes, one over the limit of 10; the error is recorded and a 200 still
// goes out so the test has an answer to wait for.
QCoro::Task<void> readWithLimit(std::shared_ptr<QString> error, std::shared_ptr<HttpExchange> exchange) {
    try {
        co_await exchange->readAll(10);
    } catch (const platform::QuayletError &e) {
        *error = e.message();
    }
    co_await exchange->respond(200, {}, {});
}

TEST_F(HttpsServerHttpTest, ReadAllRefusesABodyOverItsLimit) {
    struct Case {
        const char *name;
        QByteArray request;
    } cases[] = {
        {"declared length", "POST /a HTTP/1.1\r\nHost: a\r\nContent-Length: 11\r\n\r\nhello world"},
        {"chunked", "POST /a HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nhello \r\n5\r\nworld\r\n0\r\n\r\n"},
    };
    auto error = std::make_shared<QString>();
    start([error](std::shared_ptr<HttpExchange> exchange) { return readWithLimit(error, exchange); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        error->clear();
        TlsClient client(port());
        ASSERT_TRUE(client.waitEncrypted());
        client.write(c.request);
        ASSERT_TRUE(client.nextResponse());
        // The same message for a declared length and for a chunked body that only exceeds the
        // limit once read.
        EXPECT_EQ(*error, QStringLiteral("The request body is larger than the limit of 10 bytes"));
    }
}

TEST_F(HttpsServerHttpTest, ListenFailsWithTheReasonWhenThePortIsTaken) {
    start(echoHandler(log_));
    // A second server on the same clock tries to bind the port the first already holds.
    HttpsServer second(testIdentity().certificatePem, testIdentity().privateKeyPem, {}, clock_);
    try {
        second.listen(QHostAddress::LocalHost, port());
        FAIL() << "a second listener bound the same port";
    } catch (const platform::NetworkError &e) {
        EXPECT_TRUE(e.message().contains(QString::number(port()))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("already in use"))) << e.what();
    }
    // The same for a port held by some other listener on the any-address.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
    // A listener on the any-address blocks the port too, so listen throws there as well.
    EXPECT_THROW(second.listen(QHostAddress::AnyIPv4, other.serverPort()), platform::NetworkError);
}

TEST(HttpsServerIdentityTest, RefusesACertificateOrKeyThatDoesNotParseOrMatch) {
    struct Case {
        const char *name;
        QByteArray certificate;
        QByteArray key;
        const char *message;
    } cases[] = {
        {"bad certificate", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
         testIdentity().privateKeyPem, "The TLS certificate could not be read"},
        {"bad key", testIdentity().certificatePem, "not a key", "The TLS private key could not be read"},
        {"key of another certificate", testIdentity().certificatePem, otherIdentity().privateKeyPem,
         "The TLS private key does not belong to the certificate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Construction alone checks certificate and key, throwing before any listen.
            HttpsServer server(c.certificate, c.key);
            FAIL() << "accepted";
        } catch (const platform::QuayletError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(HttpsServerIdentityTest, AcceptsTls12AndTls13Clients) {
    platform::FakeClock clock;
    HttpsServer server(testIdentity().certificatePem, testIdentity().privateKeyPem, {}, clock);
    server.listen(QHostAddress::LocalHost, 0);
    // The client pins one protocol per case, so a successful handshake proves the server accepts
    // that version.
    for (QSsl::SslProtocol protocol : {QSsl::TlsV1_2, QSsl::TlsV1_3}) {
        SCOPED_TRACE(int(protocol));
        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslConfiguration configuration = socket.sslConfiguration();
        configuration.setProtocol(protocol);
        socket.setSslConfiguration(configuration);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
        // Waiting for either encryption or disconnection makes a refused handshake fail the next
        // assertion instead of waiting out the time limit.
        ASSERT_TRUE(waitUntil([&] { return socket.isEncrypted() || socket.state() == QAbstractSocket::UnconnectedState; }));
        ASSERT_TRUE(socket.isEncrypted());
        EXPECT_EQ(socket.sessionProtocol(), protocol);
    }
}

} // namespace
