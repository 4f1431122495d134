/*
 * Tests HttpsClient against FakeReceiver on loopback, each client pinned to one test certificate's
 * fingerprint and driven through testsupport::run or a watching coroutine. The cases cover
 * pinning, the connect, head, body, idle and pace limits driven by a FakeClock, streamed bodies
 * and their flow control, connection reuse and closing, answer size bounds, and how failures are
 * typed and worded. Timing tests move the injected clock to one millisecond short of a limit,
 * drain events to show nothing failed, then move the last millisecond and wait for the failure.
 */
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/https_client.h"
#include "tests/support/test_support.h"
#include "tests/transfer_client/fake_receiver.h"

#include <QTcpServer>
#include <QTest>

using namespace platform;
using testsupport::FakeReceiver;
using testsupport::testCertificate;

namespace {

// The client accepts only the certificate with this fingerprint; the 4000 ms connect timeout is
// what the connect test's message reports as 4 seconds, and a clock is passed only where a test
// moves time itself.
HttpsClientOptions pinnedTo(const QString &fingerprint, Clock *clock = nullptr) {
    HttpsClientOptions options;
    options.connectTimeout = std::chrono::milliseconds(4000);
    options.acceptCertificate = pinnedCertificate(fingerprint);
    options.clock = clock;
    return options;
}

FakeReceiver::Script answerOk() {
    // Every request gets the same 200 with a fixed JSON body, whatever its method or path.
    return [](const FakeReceiver::Request &) { return FakeReceiver::Answer{200, "{\"ok\":true}"}; };
}

TEST(HttpsClient, TalksOnlyToThePinnedCertificate) {
    FakeReceiver receiver(testCertificate(0));
    receiver.setScript(answerOk());
    const QUrl url = httpsUrl(QStringLiteral("127.0.0.1"), receiver.port(), QStringLiteral("/api/info"));

    HttpsClient pinned(pinnedTo(testCertificate(0).fingerprint));
    const HttpsResponse response = testsupport::run(pinned.request("GET", url));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, QByteArray("{\"ok\":true}"));
    EXPECT_EQ(response.peerFingerprint, testCertificate(0).fingerprint);
    // Bytes read after the handshake, taken once the good call is done, so the refused clients
    // below can be shown to add none.
    const qint64 bytesAfterGoodCall = receiver.applicationBytesRead;

    // Another certificate, and the right one spelt in upper case: both refused
    // before a single request byte is written.
    for (const QString &fingerprint : {testCertificate(1).fingerprint, testCertificate(0).fingerprint.toUpper()}) {
        HttpsClient wrong(pinnedTo(fingerprint));
        // The 100000-byte body would raise applicationBytesRead if any of it were written before
        // the certificate check refused the peer; the upper-case fingerprint shows the comparison
        // is exact in case.
        EXPECT_THROW(testsupport::run(wrong.request("POST", url, {}, QByteArray(100'000, 'x'))), NetworkError);
    }
    EXPECT_EQ(receiver.applicationBytesRead, bytesAfterGoodCall);
    EXPECT_EQ(receiver.requests.size(), 1);
}

TEST(HttpsClient, ConnectTimeOutCoversTheHandshake) {
    // Accepts TCP connections but never speaks TLS.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    FakeClock clock;
    HttpsClient client(pinnedTo(testCertificate(0).fingerprint, &clock));
    // send() starts the request without waiting; the coroutine below awaits its response and
    // records how it failed.
    auto request = client.send("GET", httpsUrl(QStringLiteral("127.0.0.1"), silent.serverPort(), QStringLiteral("/")));
    bool failed = false;
    QString message;
    bool timedOut = false;
    auto watcher = [](std::shared_ptr<HttpsRequest> r, bool &failed, QString &message, bool &timedOut) -> QCoro::Task<void> {
        try {
            co_await r->response();
        } catch (const NetworkError &error) {
            message = error.message();
            timedOut = error.timedOut();
        }
        failed = true;
    }(request, failed, message, timedOut);
    // The TCP connection is queued before the clock moves, so the handshake is under way; the
    // 10-second real wait only bounds the test, while the FakeClock alone decides the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 10'000));
    // One millisecond short of the 4000 ms connect limit nothing may fail, though the peer never
    // answers the handshake.
    clock.advance(std::chrono::milliseconds(3999));
    drainEvents();
    EXPECT_FALSE(failed);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }, 10'000));
    EXPECT_TRUE(timedOut);
    // The 4000 ms limit is reported in whole seconds.
    EXPECT_EQ(message, QStringLiteral("Could not connect to 127.0.0.1 within 4 seconds."));
}

TEST(HttpsClient, StreamsBodyChunkByChunkWithItsLength) {
    FakeReceiver receiver(testCertificate(0));
    receiver.setScript(answerOk());
    QByteArray content(3 * 65536 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 251);

    StreamedBody body;
    body.length = content.size();
    // The position lives in a shared_ptr so every copy of the nextChunk function moves one shared
    // cursor.
    auto position = std::make_shared<qint64>(0);
    QList<qint64> taken;
    int chunksHeldAtOnce = 0;
    int outstanding = 0;
    body.nextChunk = [&, position]() -> std::optional<QByteArray> {
        if (*position >= content.size()) return std::nullopt;
        QByteArray chunk = content.mid(*position, 65536);
        *position += chunk.size();
        // outstanding counts chunks handed out and not yet reported taken; its maximum shows
        // whether the client asked for a chunk before the last one had gone.
        chunksHeldAtOnce = std::max(chunksHeldAtOnce, ++outstanding);
        return chunk;
    };
    body.onChunkTaken = [&](qint64 bytes) {
        --outstanding;
        taken.append(bytes);
    };
    HttpsClient client(pinnedTo(testCertificate(0).fingerprint));
    auto request = client.sendStreamed("POST", httpsUrl(QStringLiteral("127.0.0.1"), receiver.port(), QStringLiteral("/up")),
                                       {{"x-file-offset", "0"}}, std::move(body));
    EXPECT_EQ(testsupport::run(request->response()).status, 200);

    ASSERT_EQ(receiver.requests.size(), 1);
    const auto &received = receiver.requests.first();
    EXPECT_EQ(received.body, content);
    EXPECT_EQ(received.header("content-length"), QByteArray::number(content.size()));
    EXPECT_EQ(received.header("x-file-offset"), QByteArray("0"));
    // No content type was set for the streamed body, so none may be sent.
    EXPECT_FALSE(received.headers.contains("content-type"));
    // onChunkTaken reports each chunk once it is taken: 3 × 65536 + 17 bytes come as three full
    // chunks and the 17-byte rest.
    EXPECT_EQ(taken, (QList<qint64>{65536, 65536, 65536, 17}));
    // A maximum of 1 means the client asked for the next chunk only after the previous one was
    // taken, never holding two.
    EXPECT_EQ(chunksHeldAtOnce, 1);
}

TEST(HttpsClient, KeepsOneConnectionUntilTheReceiverClosesIt) {
    FakeReceiver receiver(testCertificate(0));
    bool closeNext = false;
    receiver.setScript([&](const FakeReceiver::Request &request) {
        // Echoing method, path and body lets each step check its answer came from its own request.
        FakeReceiver::Answer answer{200, request.method + ' ' + request.path + ' ' + request.body};
        // closeNext applies to one answer only; exchange resets it so later answers keep the
        // connection open.
        answer.close = std::exchange(closeNext, false);
        return answer;
    });
    HttpsClient client(pinnedTo(testCertificate(0).fingerprint));
    auto url = [&](const char *path) {
        return httpsUrl(QStringLiteral("127.0.0.1"), receiver.port(), QString::fromLatin1(path));
    };
    auto streamed = [](QByteArray content) {
        StreamedBody body;
        body.length = content.size();
        auto given = std::make_shared<bool>(false);
        // The body yields its whole content as one chunk on the first call and nullopt on every
        // later one.
        body.nextChunk = [content, given]() -> std::optional<QByteArray> {
            if (std::exchange(*given, true)) return std::nullopt;
            return content;
        };
        return body;
    };

    struct Step {
        const char *path;
        QByteArray body;
        bool streamedBody;
        bool receiverCloses;
        int connectionsAfter;
    };
    // Steps /a to /c share the first connection whether the body is empty, posted or streamed; the
    // receiver closes after /c, so /d opens a second connection and /e reuses it, giving the
    // counts 1, 1, 1, 2, 2.
    const Step steps[] = {
        {"/a", {}, false, false, 1},       {"/b", "posted", false, false, 1}, {"/c", "streamed", true, true, 1},
        {"/d", "streamed", true, false, 2}, {"/e", {}, false, false, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.path);
        closeNext = step.receiverCloses;
        // An empty body means GET, so /a and /e are GETs and their echoed answers start with GET.
        const QByteArray method = step.body.isEmpty() ? "GET" : "POST";
        const HttpsResponse response =
            step.streamedBody ? testsupport::run(client.sendStreamed(method, url(step.path), {}, streamed(step.body))->response())
                              : testsupport::run(client.request(method, url(step.path), {}, step.body));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, method + ' ' + step.path + ' ' + step.body);
        EXPECT_EQ(response.peerFingerprint, testCertificate(0).fingerprint);
        EXPECT_EQ(receiver.connectionsAccepted, step.connectionsAfter);
    }
}

TEST(HttpsClient, BodyThatEndsShortFailsTheRequest) {
    FakeReceiver receiver(testCertificate(0));
    receiver.setScript(answerOk());
    StreamedBody body;
    // The body promises 1000 bytes but nextChunk gives 600 and then ends.
    body.length = 1000;
    bool given = false;
    body.nextChunk = [&]() -> std::optional<QByteArray> {
        if (given) return std::nullopt;
        given = true;
        return QByteArray(600, 'a');
    };
    HttpsClient client(pinnedTo(testCertificate(0).fingerprint));
    auto request = client.sendStreamed("POST", httpsUrl(QStringLiteral("127.0.0.1"), receiver.port(), QStringLiteral("/")),
                                       {}, std::move(body));
    EXPECT_THROW(testsupport::run(request->response()), QuayletError);
    // No request reached the receiver: the client failed instead of sending one shorter than its
    // declared length.
    EXPECT_TRUE(receiver.requests.isEmpty());
}

TEST(HttpsClient, AbortFailsWithTheCallersFailure) {
    FakeReceiver receiver(testCertificate(0));
    // hold is set, so the receiver takes the request and never answers; only abort() can end it.
    receiver.setScript([](const FakeReceiver::Request &) { return FakeReceiver::Answer{200, {}, true}; });
    HttpsClient client(pinnedTo(testCertificate(0).fingerprint));
    auto request = client.send("POST", httpsUrl(QStringLiteral("127.0.0.1"), receiver.port(), QStringLiteral("/")), {}, "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.requests.size() == 1; }, 10'000));
    // The exception handed to abort() is the one response() rethrows, keeping its FormatError type
    // and message.
    request->abort(std::make_exception_ptr(FormatError(QStringLiteral("stopped by the caller"))));
    try {
        testsupport::run(request->response());
        ADD_FAILURE() << "no failure";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("stopped by the caller"));
    }
}

// How a request that is still running ends, watched without blocking.
struct Outcome {
    bool finished = false;
    QString message;
    bool timedOut = false;
};

// Runs beside the test's event loop; finished turns true on an answer or a NetworkError, while any
// other exception leaves it false.
QCoro::Task<void> watch(std::shared_ptr<HttpsRequest> request, std::shared_ptr<Outcome> outcome) {
    try {
        co_await request->response();
        outcome->message = QStringLiteral("<answered>");
    } catch (const NetworkError &error) {
        outcome->message = error.message();
        outcome->timedOut = error.timedOut();
    }
    outcome->finished = true;
}

TEST(HttpsClient, SilentPeerFailsEachStepAtItsLimitOnTheInjectedClock) {
    using std::chrono::milliseconds;
    // hold makes the receiver stay silent after reading the request.
    const FakeReceiver::Answer silence{200, {}, true};
    const FakeReceiver::Answer bodyStops{200, "{\"a\"", false, false, 100}; // 100 bytes announced, 4 sent
    struct Case {
        const char *name;
        FakeReceiver::Answer answer;
        std::optional<milliseconds> headTimeout, bodyTimeout;
        bool callersFailure;
        milliseconds limit;
        QString message;
        std::optional<milliseconds> answerWait = {}; // from the request's end to the answer's start
        bool withoutPace = false;
    };
    // Without head or body timeouts only the idle limit applies, 60 seconds here; with both set,
    // silence fails on the head limit and the short body on the body limit. answerWait stretches
    // the idle limit to 200 seconds for the silence between the request's end and the answer's
    // start, but once the answer begins the pace limit fails it at 30 seconds.
    const Case cases[] = {
        {"idle", silence, {}, {}, false, milliseconds(60'000), QStringLiteral("Nothing moved to or from 127.0.0.1 for 60 seconds.")},
        {"idle_with_callers_failure", silence, {}, {}, true, milliseconds(60'000), QStringLiteral("No upload progress for 60 seconds.")},
        {"head", silence, milliseconds(400), milliseconds(400), false, milliseconds(400),
         QStringLiteral("127.0.0.1 did not answer within 400 milliseconds.")},
        {"body", bodyStops, milliseconds(400), milliseconds(400), false, milliseconds(400),
         QStringLiteral("The answer of 127.0.0.1 did not end within 400 milliseconds.")},
        {"idle_while_the_body_stalls", bodyStops, {}, {}, false, milliseconds(60'000),
         QStringLiteral("Nothing moved to or from 127.0.0.1 for 60 seconds."), {}, true},
        // Once begun, an answer is held to a least pace, which a stall
        // misses before the idle limit ends.
        {"pace_while_the_body_stalls", bodyStops, {}, {}, false, milliseconds(30'000),
         QStringLiteral("The answer of 127.0.0.1 came at fewer than 1024 bytes in 30 seconds.")},
        {"answer_wait", silence, {}, {}, false, milliseconds(200'000),
         QStringLiteral("Nothing moved to or from 127.0.0.1 for 200 seconds."), milliseconds(200'000)},
        {"answer_wait_with_callers_failure", silence, {}, {}, true, milliseconds(200'000),
         QStringLiteral("No upload progress for 200 seconds."), milliseconds(200'000)},
        {"answer_wait_ends_when_the_answer_begins", bodyStops, {}, {}, false, milliseconds(30'000),
         QStringLiteral("The answer of 127.0.0.1 came at fewer than 1024 bytes in 30 seconds."), milliseconds(200'000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiver receiver(testCertificate(0));
        receiver.setScript([&c](const FakeReceiver::Request &) { return c.answer; });
        FakeClock clock;
        HttpsClientOptions options = pinnedTo(testCertificate(0).fingerprint, &clock);
        options.headTimeout = c.headTimeout;
        options.bodyTimeout = c.bodyTimeout;
        // With no least pace the stalled body can only meet the idle limit, so this case expects
        // 60 seconds.
        if (c.withoutPace) options.minAnswerPaceBytes = 0;
        HttpsClient client(options);
        auto request = client.send("POST", httpsUrl(QStringLiteral("127.0.0.1"), receiver.port(), QStringLiteral("/")), {}, "x");
        if (c.callersFailure) {
            // The caller's failure replaces the client's idle message and is given the limit in
            // force, so the 200-second answer wait reads as 200 seconds.
            request->setIdleFailure([](milliseconds limit) {
                return std::make_exception_ptr(
                    NetworkError(QStringLiteral("No upload progress for %1 seconds.").arg(limit.count() / 1000), true));
            });
        }
        if (c.answerWait) request->setAnswerWait(*c.answerWait);
        auto outcome = std::make_shared<Outcome>();
        auto watcher = watch(request, outcome);
        ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.requests.size() == 1; }, 10'000));
        // Whatever the receiver wrote has arrived before the clock moves.
        QTest::qWait(50);
        // One millisecond before the limit nothing may end, and the last millisecond must end it,
        // which pins each limit to the exact millisecond.
        clock.advance(c.limit - milliseconds(1));
        drainEvents();
        EXPECT_FALSE(outcome->finished);
        clock.advance(milliseconds(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->finished; }, 10'000));
        EXPECT_EQ(outcome->message, c.message);
        EXPECT_TRUE(outcome->timedOut);
    }
}

// Pieces of `pieceBytes` until `total` bytes have gone.
std::function<QByteArray()> piecesOf(qint64 total, qint64 pieceBytes = 16 * 1024) {
    // The bytes left are shared across calls; once they reach zero each call returns an empty
    // piece, which ends the body.
    auto left = std::make_shared<qint64>(total);
    return [left, pieceBytes] {
        const qint64 size = std::min(*left, pieceBytes);
        *left -= size;
        return QByteArray(size, '[');
    };
}

TEST(HttpsClient, AnswerLongerThanItsBoundFailsBeforeItIsHeld) {
    constexpr qint64 bound = 1024 * 1024;
    // 57 MiB, far past the 1 MiB bound, so a client that read the answer whole would show in
    // answerBytesWritten.
    constexpr qint64 huge = 57LL * 1024 * 1024;
    struct Case {
        const char *name;
        FakeReceiver::Answer answer;
        bool fits;
    };
    // An answer exactly at the bound still fits; one declaring more is refused on its
    // content-length, and one of undeclared length is refused as its pieces pass the bound.
    const Case cases[] = {
        {"declared at the bound", {200, QByteArray(bound, 'a')}, true},
        // Refused on its head alone: its body never comes.
        {"declared past the bound", {200, {}, false, false, huge}, false},
        {"of undeclared length", {200, {}, false, false, -1, piecesOf(huge)}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiver receiver(testCertificate(0));
        receiver.setScript([&](const FakeReceiver::Request &) { return c.answer; });
        // The client's own bound is far larger: the request's holds.
        HttpsClientOptions options = pinnedTo(testCertificate(0).fingerprint);
        options.idleTimeout = std::chrono::seconds(5); // ends the wait for a body that never comes
        HttpsClient client(options);
        auto request = client.send("GET", httpsUrl(QStringLiteral("127.0.0.1"), receiver.port(), QStringLiteral("/")));
        // The bound is set on this request alone; 1048576 is the number the expected message
        // names.
        request->setMaxAnswerBytes(bound);
        try {
            EXPECT_EQ(testsupport::run(request->response()).body.size(), bound);
            EXPECT_TRUE(c.fits);
        } catch (const FormatError &error) {
            EXPECT_FALSE(c.fits);
            EXPECT_EQ(error.message(), QStringLiteral("The answer of 127.0.0.1 is longer than 1048576 bytes."));
        }
        // Refused as it passed the bound: little more than the bound was ever
        // sent, let alone held (what the sockets on the way buffer aside).
        if (!c.fits) {
            // 16 MiB of slack leaves room for socket buffers between receiver and client while
            // staying far below the 57 MiB offered.
            EXPECT_LT(receiver.answerBytesWritten, bound + 16 * 1024 * 1024);
        }
    }
}

TEST(HttpsClient, ConnectionClosedBeforeTheHandshakeSaysSo) {
    FakeReceiver receiver(testCertificate(0));
    // Only the first connection is closed before TLS; the second request's new connection
    // succeeds, so the client does not stay broken after that error.
    receiver.closeBeforeHandshake = 1;
    receiver.setScript(answerOk());
    HttpsClient client(pinnedTo(testCertificate(0).fingerprint));
    const QUrl url = httpsUrl(QStringLiteral("127.0.0.1"), receiver.port(), QStringLiteral("/"));
    EXPECT_THROW(testsupport::run(client.request("GET", url)), ClosedBeforeHandshakeError);
    EXPECT_EQ(testsupport::run(client.request("GET", url)).status, 200);
}

TEST(HttpsClient, RequestThatAsksToCloseDoesNotKeepItsConnection) {
    FakeReceiver receiver(testCertificate(0));
    receiver.setScript(answerOk());
    HttpsClient client(pinnedTo(testCertificate(0).fingerprint));
    const QUrl url = httpsUrl(QStringLiteral("127.0.0.1"), receiver.port(), QStringLiteral("/"));
    // A Connection: close request header makes the client drop this connection after its answer,
    // so the second request opens another and the third reuses it, two in all.
    testsupport::run(client.request("GET", url, {{"Connection", "close"}}));
    testsupport::run(client.request("GET", url));
    testsupport::run(client.request("GET", url));
    EXPECT_EQ(receiver.connectionsAccepted, 2);
}

TEST(HttpsClient, RefusedConnectionIsANetworkErrorWithReadableText) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    // Closing the listener after learning its port leaves a loopback port that refuses
    // connections.
    closed.close();
    HttpsClient client(pinnedTo(testCertificate(0).fingerprint));
    try {
        testsupport::run(client.request("GET", httpsUrl(QStringLiteral("127.0.0.1"), port, QStringLiteral("/"))));
        ADD_FAILURE() << "no failure";
    } catch (const NetworkError &error) {
        // The word is matched without regard to case, so the check does not hang on the exact text
        // of the socket error.
        EXPECT_TRUE(error.message().contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << error.what();
    }
}

} // namespace
