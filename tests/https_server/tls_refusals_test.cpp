// What both sides of the TLS layer refuse, and how the other side learns of
// it: TLS 1.2 suites without forward secrecy, renegotiation in either
// direction; and the server's alert or close notify before it closes.
#include "tests/https_server/raw_tls_peer.h"
#include "tests/support/test_support.h"

#include "platform/clock.h"
#include "platform/https_client.h"
#include "platform/tls_socket.h"

#include <QSslCertificate>

using namespace httptest;
using namespace std::chrono_literals;
using platform::TlsContext;
using platform::TlsSocket;

namespace {

// Fingerprint of the shared test certificate, computed the same way the client's pin check
// compares it, so a pin built from it accepts only that certificate.
QString pinned() {
    return platform::certificateFingerprint(QSslCertificate(testIdentity().certificatePem, QSsl::Pem));
}

// Starts an echoing HTTPS server on a free loopback port with default limits and the given clock,
// so a test that advances its FakeClock drives the server's timeouts; the caller owns the server
// and learns the port from serverPort().
std::unique_ptr<platform::HttpsServer> serve(platform::Clock &clock) {
    auto server = std::make_unique<platform::HttpsServer>(testIdentity().certificatePem, testIdentity().privateKeyPem,
                                                          platform::HttpsServerLimits{}, clock);
    server->setHandler(echoHandler(std::make_shared<RequestLog>()));
    server->listen(QHostAddress::LocalHost, 0);
    return server;
}

// One TLS 1.2 suite offered alone, with whether a handshake with it is expected to succeed.
struct SuiteCase {
    const char *suite;
    bool accepted;
};
// Only the ECDHE suite is expected to pass; the other two have no ephemeral key exchange, so both
// sides must refuse them.
const SuiteCase tls12Suites[] = {
    {"AES128-SHA", false},
    {"AES256-GCM-SHA384", false},
    {"ECDHE-RSA-AES128-GCM-SHA256", true},
};

TEST(TlsRefusals, TheServerRefusesATls12ClientWithoutForwardSecrecyAndTellsItWhy) {
    platform::FakeClock clock;
    auto server = serve(clock);
    // Each suite gets its own raw client against the same server, and SCOPED_TRACE names the suite
    // in any failure report.
    for (const auto &c : tls12Suites) {
        SCOPED_TRACE(c.suite);
        RawTlsClient client(server->serverPort(), {true, c.suite}, "GET /x HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
        ASSERT_TRUE(waitUntil([&] { return client.done(); }));
        EXPECT_EQ(client.outcome().handshook, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(client.outcome().received.startsWith("HTTP/1.1 200")) << client.outcome().received.toStdString();
            // Connection: close makes the server end the connection after its answer, and that
            // close is expected to be preceded by a close notify.
            EXPECT_TRUE(client.outcome().closeNotify);
        } else {
            // The server's alert arrived before its close, not a reset or a bare end.
            EXPECT_EQ(client.outcome().failure, "sslv3 alert handshake failure");
        }
    }
}

TEST(TlsRefusals, TheClientRefusesATls12ServerWithoutForwardSecrecy) {
    for (const auto &c : tls12Suites) {
        SCOPED_TRACE(c.suite);
        // Cached client sessions are dropped before each case so every connection runs a full
        // handshake with the suite under test instead of resuming an earlier one.
        TlsContext::client()->forgetSessions();
        RawTlsServer peer(testIdentity(), {true, c.suite});
        TlsSocket socket(TlsContext::client());
        bool encrypted = false, failed = false;
        QObject::connect(&socket, &TlsSocket::encrypted, [&] {
            encrypted = true;
            // Closing as soon as the connection is encrypted lets the raw peer finish and report
            // its outcome, which is waited for below.
            socket.disconnectFromHost();
        });
        QObject::connect(&socket, &TlsSocket::errorOccurred, [&] { failed = true; });
        const QString pin = pinned();
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), peer.port(),
                                      [pin](const QString &presented) { return presented == pin; });
        // The socket's own result comes first, then the peer's record; the peer's failure text is
        // only read once it is done.
        ASSERT_TRUE(waitUntil([&] { return encrypted || failed; }));
        ASSERT_TRUE(waitUntil([&] { return peer.done(); }));
        EXPECT_EQ(encrypted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(peer.outcome().failure, "no shared cipher"); // none was offered
            EXPECT_TRUE(socket.errorString().contains(QStringLiteral("alert handshake failure"))) << socket.errorString().toStdString();
        }
    }
}

TEST(TlsRefusals, TheServerRefusesAClientsRenegotiationAndServesOthersOn) {
    platform::FakeClock clock;
    auto server = serve(clock);
    RawTlsClient renegotiating(server->serverPort(), {true, {}}, {}, true);
    ASSERT_TRUE(waitUntil([&] { return renegotiating.done(); }));
    EXPECT_TRUE(renegotiating.outcome().handshook);
    EXPECT_EQ(renegotiating.outcome().failure, "no renegotiation");
    // A count back at zero shows the server dropped the renegotiating connection; the next client
    // then shows the listener still serves.
    EXPECT_TRUE(waitUntil([&] { return server->connectionCount() == 0; }));

    RawTlsClient next(server->serverPort(), {true, {}}, "GET /x HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return next.done(); }));
    EXPECT_TRUE(next.outcome().received.startsWith("HTTP/1.1 200"));
}

// An upload in progress when the server asks for a renegotiation: the client
// refuses it and writes on; a server that insists ends the connection with an
// alert, which is what the request fails with.
TEST(TlsRefusals, TheClientRefusesARenegotiationDuringItsUploadAndFailsWithTheServersAnswer) {
    TlsContext::client()->forgetSessions();
    RawTlsServer peer(testIdentity(), {true, {}}, 64 * 1024);
    platform::HttpsClientOptions options;
    options.acceptCertificate = platform::pinnedCertificate(pinned());
    platform::HttpsClient client(options);
    // 4 << 20 is 4,194,304 bytes, sent as 64 chunks of 64 KiB. nextChunk returns nullopt only when
    // *sent equals size exactly, which works because size is a multiple of the chunk.
    constexpr qint64 size = 4 << 20;
    // Shared so the counter keeps its value across copies of the nextChunk callable.
    auto sent = std::make_shared<qint64>(0);
    platform::StreamedBody body;
    body.length = size;
    body.nextChunk = [sent]() -> std::optional<QByteArray> {
        if (*sent == size) return std::nullopt;
        *sent += 64 * 1024;
        return QByteArray(64 * 1024, 'u');
    };
    auto request = client.sendStreamed("POST", platform::httpsUrl(QStringLiteral("127.0.0.1"), peer.port(), "/up"), {},
                                       std::move(body));
    QString failure;
    // The request is expected to throw; if it succeeds instead, failure stays empty and the last
    // check fails.
    try {
        testsupport::run(request->response());
    } catch (const platform::QuayletError &e) {
        failure = e.message();
    }
    ASSERT_TRUE(waitUntil([&] { return peer.done(); }));
    EXPECT_EQ(peer.outcome().failure, "no renegotiation"); // the client's refusal
    EXPECT_GE(peer.outcome().bytesRead, 64 * 1024);
    EXPECT_TRUE(failure.contains(QStringLiteral("alert handshake failure"))) << failure.toStdString();
}

TEST(TlsRefusals, TheServerClosesWithACloseNotify) {
    // advance is how far the fake clock moves to trigger the server's idle, body or head timeout;
    // 0ms where the server closes on its own. An empty answer means nothing is expected before the
    // close, since every text starts with it.
    struct Case {
        const char *name;
        QByteArray send;
        std::chrono::milliseconds advance;
        QByteArray answer; // how what the client read begins
    } cases[] = {
        {"after an answer that closes", "GET /x HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", 0ms, "HTTP/1.1 200"},
        {"idle between requests", "GET /x HTTP/1.1\r\nHost: a\r\n\r\n", 120s, "HTTP/1.1 200"},
        {"a body that does not keep the pace", "POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: 100\r\n\r\nabc", 30s, ""},
        {"a head that does not complete", "GET /x HTTP/1.1\r\n", 30s, ""},
        {"garbage", "NOT HTTP\r\n\r\n", 2s, "HTTP/1.1 400"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh clock and server per case, so a timeout advanced in one case cannot reach the
        // next.
        platform::FakeClock clock;
        auto server = serve(clock);
        RawTlsClient client(server->serverPort(), {}, c.send);
        ASSERT_TRUE(waitUntil([&] { return client.handshook(); }));
        spinEvents(50); // the server has read what was sent, and answered it
        // The clock moves only after the server has read the input, so each timeout runs from what
        // was actually received.
        clock.advance(c.advance);
        ASSERT_TRUE(waitUntil([&] { return client.done(); }));
        // On failure, the client's failure text is printed to show how the connection actually
        // ended.
        EXPECT_TRUE(client.outcome().closeNotify) << client.outcome().failure.toStdString();
        EXPECT_TRUE(client.outcome().received.startsWith(c.answer)) << client.outcome().received.toStdString();
    }
}

} // namespace
